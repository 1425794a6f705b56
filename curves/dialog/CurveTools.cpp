#include "curves/dialog/CurveTools.h"

#include <GL/gl.h>

#include "curves/dialog/CurveDlg.h"
#include "linedrawing/MultiPolygon.h"
#include "mesh3d/MeshDrawing.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"

DocCurveTools::DocCurveTools() = default;

DocCurveTools::~DocCurveTools()
{
    dialog.reset();
    bindCurveSet(&curves);
    if (curveMesh) {
        releaseMeshFromCurves(curveMesh.get());
        bender.releaseMesh(curveMesh.get());
    }
    releaseCurveSet(&curves);
}

DocCurveTools& curveToolsOf(CMosk_3Ddoc& doc)
{
    if (!doc.m_curveTools)
        doc.m_curveTools = std::make_shared<DocCurveTools>();
    auto* tools = static_cast<DocCurveTools*>(doc.m_curveTools.get());
    bindCurveSet(&tools->curves);
    return *tools;
}

DocCurveTools* existingCurveToolsOf(CMosk_3Ddoc& doc)
{
    if (!doc.m_curveTools)
        return nullptr;
    auto* tools = static_cast<DocCurveTools*>(doc.m_curveTools.get());
    bindCurveSet(&tools->curves);
    return tools;
}

void replaceCurveMesh(DocCurveTools& tools, std::unique_ptr<Enriched_polyhedron> mesh)
{
    bindCurveSet(&tools.curves);
    if (tools.curveMesh) {
        releaseMeshFromCurves(tools.curveMesh.get());
        tools.bender.releaseMesh(tools.curveMesh.get());
    }
    tools.curveMesh = std::move(mesh);
    tools.curves.paramCurve.m_curveMesh = tools.curveMesh.get();
}

void CurveWallAdapter::localFrame_s(float s, WallFrame& f)
{
    if (!m_curve)
        return;
    curveFrame c;
    m_curve->localFrame_s(s, c);
    f = {c.side.x, c.side.y, c.side.z, c.tangent.x, c.tangent.y, c.tangent.z, c.normal.x, c.normal.y, c.normal.z};
}

CurveOutputSteps& curveOutputSteps()
{
    static CurveOutputSteps steps;
    return steps;
}

CMultiPolygon* linkedLineSet(CMosk_3Dview& view)
{
    if (CMultiPolygon* set = view.synthesisSet())
        return set;
    const Mesh3DViewHooks& hooks = mesh3DViewHooks();
    if (!hooks.lineSetDocuments || !hooks.lineSetOf)
        return nullptr;
    for (platform::Document* doc : hooks.lineSetDocuments()) {
        CMultiPolygon* set = hooks.lineSetOf(doc);
        if (set && set->hasSynthesis()) {
            view.setSynthesisLink(doc);
            return set;
        }
    }
    return nullptr;
}

namespace {

DocCurveTools* toolsOfView(CMosk_3Dview& view)
{
    CMosk_3Ddoc* doc = view.document();
    return doc ? existingCurveToolsOf(*doc) : nullptr;
}

Point3D toPoint(const Vec3& v) { return Point3D(v[0], v[1], v[2]); }

}  // namespace

void storeCurveRenderStyle(CMosk_3Dview& view)
{
    if (!g_currentCurve || !g_isParamCurve)
        return;
    const RenderStyle& v = view.m_style;
    CurveRenderStyle& c = g_paramCurve->m_style;
    c.blend = v.blend;
    c.smoothShading = v.smooth;
    c.cullFace = v.cullBack;
    for (int k = 0; k < 4; ++k) {
        c.lightAmbient[k] = v.lightAmbient[k];
        c.lightDiffuse[k] = v.lightDiffuse[k];
        c.lightSpecular[k] = v.lightSpecular[k];
        c.frontAmbient[k] = v.frontAmbient[k];
        c.frontDiffuse[k] = v.frontDiffuse[k];
        c.frontSpecular[k] = v.frontSpecular[k];
        c.frontEmission[k] = v.frontEmission[k];
    }
    c.shininess = v.shininess;
}

void loadCurveRenderStyle(CMosk_3Dview& view)
{
    if (!g_currentCurve || !g_isParamCurve || g_currentCurve->numCtrlPts() < 1)
        return;
    RenderStyle& v = view.m_style;
    const CurveRenderStyle& c = g_paramCurve->m_style;
    v.blend = c.blend;
    v.smooth = c.smoothShading;
    v.cullBack = c.cullFace;
    for (int k = 0; k < 4; ++k) {
        v.lightAmbient[k] = c.lightAmbient[k];
        v.lightDiffuse[k] = c.lightDiffuse[k];
        v.lightSpecular[k] = c.lightSpecular[k];
        v.frontAmbient[k] = c.frontAmbient[k];
        v.frontDiffuse[k] = c.frontDiffuse[k];
        v.frontSpecular[k] = c.frontSpecular[k];
        v.frontEmission[k] = c.frontEmission[k];
    }
    v.shininess = c.shininess;
    v.halveBackMaterial();
}

void installCurveHooks()
{
    Mesh3DViewHooks& hooks = mesh3DViewHooks();
    hooks.drawCurve = [](CMosk_3Dview& view) {
        if (toolsOfView(view) && g_currentCurve)
            g_currentCurve->draw();
    };
    hooks.drawNormalBall = [](CMosk_3Dview& view) {
        if (toolsOfView(view))
            g_paramCurve->drawNormalBall();
    };
    hooks.drawCurveMeshOrWalls = [](CMosk_3Dview& view) {
        DocCurveTools* tools = toolsOfView(view);
        if (!tools)
            return;
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(g_curveMeshOffsetFactor, g_curveMeshOffsetUnits);
        Enriched_polyhedron* curveMesh = g_paramCurve->m_curveMesh;
        if (curveMesh && g_realMesh) {
            applyMaterial(*curveMesh);
            glDisable(GL_TEXTURE_2D);
            drawFacets(*curveMesh, true, view.m_useNormals, false);
        } else if (g_currentCurve && g_currentCurve->curveLength() > 0.0f) {
            g_paramCurve->setupLighting();
            if (CMultiPolygon* set = view.synthesisSet()) {
                CurveWallAdapter curve(g_currentCurve);
                drawWalls3D(*set, &curve);
            }
        }
    };
    hooks.storeStyleIntoCurve = [](CMosk_3Dview& view) {
        if (!toolsOfView(view) || !g_isParamCurve || !g_paramCurve->m_curveColor)
            return false;
        view.storeRenderStyle(g_paramCurve->m_curveMesh);
        storeCurveRenderStyle(view);
        return true;
    };
    hooks.pickControlPoint = [](CMosk_3Dview& view, const Vec3& O, const Vec3& d, float radius, bool remove) {
        if (!toolsOfView(view) || !g_currentCurve)
            return -1;
        Point3D dir = toPoint(d);
        return g_currentCurve->pickCtrlPts_by_ray(toPoint(O), dir, radius, remove);
    };
    hooks.pickControlPointsInBox = [](CMosk_3Dview& view, const Vec3& A, const Vec3& e1, const Vec3& e2,
                                      const Vec3& e3, bool remove) {
        if (!toolsOfView(view) || !g_currentCurve)
            return 0;
        return g_currentCurve->pickCtrlPts_by_column(toPoint(A), toPoint(e1), toPoint(e2), toPoint(e3), true, remove);
    };
    hooks.spaceCurveCommand = [](CMosk_3Ddoc& doc) {
        DocCurveTools& tools = curveToolsOf(doc);
        if (!tools.dialog) {
            tools.dialog = std::make_unique<CDLG_3DCurve>(doc.view(), &doc);
            if (!tools.dialog->createModeless())
                tools.dialog.reset();
        } else {
            tools.dialog->show();
            tools.dialog->raise();
        }
        if (CMosk_3Dview* v = doc.view())
            v->update();
    };
    hooks.meshReleased = [](CMosk_3Ddoc& doc, Enriched_polyhedron* mesh) {
        if (DocCurveTools* tools = existingCurveToolsOf(doc)) {
            releaseMeshFromCurves(mesh);
            tools->bender.releaseMesh(mesh);
        }
    };
}
