#include "curves/dialog/CurveTools.h"

#include <GL/gl.h>

#include <algorithm>
#include <iostream>
#include <string>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>

#include "curves/CurveOutput.h"
#include "curves/MeshParamMap.h"
#include "curves/dialog/CurveDlg.h"
#include "linedrawing/MultiPolygon.h"
#include "mesh3d/MeshDrawing.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/MeshPicking.h"
#include "mesh3d/ViewHooks.h"
#include "numerics/SmallMatrix.h"
#include "platform/core/StatusPanes.h"
#include "platform/core/Text.h"
#include "platform/qt/ModifierKeys.h"
#include "platform/qt/UnsavedWorkQuestion.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "polygon/Polygon.h"
#include "res/Resources.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

DocCurveTools::DocCurveTools() = default;

DocCurveTools::~DocCurveTools()
{
    // A dialog shown goes with its document's window; none comes in its place.
    if (dialog && dialog->isVisible()) {
        rememberCurveDialogPlace(*dialog);
        curveDialogShowing().withActiveWindow = false;
    }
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
    tools.curveMeshAlong = tools.curveMesh && tools.curves.currentCurve ? tools.curves.currentCurve->identity() : 0;
    tools.curveMeshShape.clear();
    if (tools.curveMesh && tools.curves.currentCurve)
        tools.curveMeshShape = curveShapeKey(*tools.curves.currentCurve);
}

void putAwayCurveMesh(DocCurveTools& tools)
{
    replaceCurveMesh(tools, nullptr);
    g_realMesh = false;  // the tools' set is bound
}

void attachCurveToCurrentMesh(CMosk_3Ddoc& doc, DocCurveTools& tools)
{
    if (!tools.dialog || !doc.m_pMesh)
        return;
    bindCurveSet(&tools.curves);
    const meshParamMap* map = tools.curves.paramCurve.surfaceMap();
    if (map && map->mesh() == doc.m_pMesh)
        return;
    tools.curves.paramCurve.setMesh(doc.m_pMesh);
}

void CurveWallAdapter::localFrame_s(float s, WallFrame& f)
{
    if (!m_curve)
        return;
    curveFrame c;
    m_curve->localFrame_s(s, c);
    f = {c.side.x, c.side.y, c.side.z, c.tangent.x, c.tangent.y, c.tangent.z, c.normal.x, c.normal.y, c.normal.z};
}

std::vector<double> curveShapeKey(spaceCurve_Base& curve)
{
    std::vector<double> key{static_cast<double>(curve.numCtrlPts()), static_cast<double>(curve.m_closed)};
    if (curve.numCtrlPts() < 1)
        return key;
    const float L = curve.curveLength();
    key.push_back(L);
    constexpr int kSamples = 16;
    for (int i = 0; i <= kSamples; ++i) {
        const Point3D p = curve.point_s(L * static_cast<float>(i) / kSamples);
        key.insert(key.end(), {p.x, p.y, p.z});
    }
    return key;
}

void noteCurveSaved(DocCurveTools& tools, spaceCurve_Base& curve)
{
    tools.savedShapes[&curve] = curveShapeKey(curve);
}

bool curveUnsaved(const DocCurveTools& tools, spaceCurve_Base& curve)
{
    if (curve.numCtrlPts() < 1)
        return false;
    const auto saved = tools.savedShapes.find(&curve);
    return saved == tools.savedShapes.end() || saved->second != curveShapeKey(curve);
}

bool replaceDespiteUnsavedCurve(const CMosk_3Ddoc& doc, const DocCurveTools& tools, spaceCurve_Base& curve,
                                const char* verb)
{
    if (!curveUnsaved(tools, curve))
        return true;
    return platform::goOnDespiteUnsavedWork({platform::unsavedCurvesLine(platform::questionNameOf(doc), 1)}, verb);
}

std::vector<double> shapeStateKey(CMultiPolygon& set)
{
    std::vector<double> key;
    if (!set.hasSynthesis())
        return key;
    const SynthesisContext& S = set.synthesis();
    for (const Point2D& p : S.m_ArtiGraph_Vcur)
        key.insert(key.end(), {p.x, p.y});
    key.push_back(static_cast<double>(S.m_Piece.size()));
    for (const std::vector<CPiece>& cage : S.m_Piece)
        key.push_back(static_cast<double>(cage.size()));
    key.push_back(S.m_cagePath.empty() || S.m_cagePath[0].empty() ? 0.0 : 1.0);
    return key;
}

namespace {

LaidAlongCurve shapeAlongCurve(CMultiPolygon& set, spaceCurve_Base& curve)
{
    return LaidAlongCurve{&set, curve.identity(), curveShapeKey(curve), shapeStateKey(set)};
}

// True while `set` and `curve` stand as `along` took them.
bool standsAsTaken(const LaidAlongCurve& along, CMultiPolygon& set, spaceCurve_Base& curve)
{
    return along.set == &set && curveStandsAsKept(curve, along.curve, along.curveShape) &&
           along.shapeState == shapeStateKey(set);
}

}  // namespace

void noteLaidAlongCurve(DocCurveTools& tools, CMultiPolygon& set, spaceCurve_Base& curve)
{
    tools.laid = shapeAlongCurve(set, curve);
    tools.foundNothing = SynthFoundNothing();
}

void noteNothingLaidAlongCurve(DocCurveTools& tools, CMultiPolygon& set, spaceCurve_Base& curve, bool givenUp,
                               const std::string& found)
{
    tools.foundNothing = SynthFoundNothing{shapeAlongCurve(set, curve), givenUp, found};
}

std::string lastSynthFoundNothingText(const DocCurveTools& tools, CMultiPolygon& set, spaceCurve_Base& curve)
{
    const SynthFoundNothing& last = tools.foundNothing;
    if (!last.along.set || !standsAsTaken(last.along, set, curve))
        return "";
    if (last.givenUp)
        return "The last \"synth\" along this curve was given up (its box said why), and nothing is laid along it.";
    return "The last \"synth\" found no assembly of the shape that fits this curve: " + last.found;
}

bool curveStandsAsKept(spaceCurve_Base& curve, std::uint64_t identity, const std::vector<double>& shape)
{
    return identity == curve.identity() && shape == curveShapeKey(curve);
}

bool laidAlongCurve(const DocCurveTools& tools, CMultiPolygon& set, spaceCurve_Base& curve)
{
    return standsAsTaken(tools.laid, set, curve);
}

bool curveMeshMadeAlong(const DocCurveTools& tools, spaceCurve_Base& curve)
{
    return tools.curveMesh && curveStandsAsKept(curve, tools.curveMeshAlong, tools.curveMeshShape);
}

std::string curveMeshStaleText(const DocCurveTools& tools, spaceCurve_Base& curve)
{
    if (!tools.curveMesh || curveMeshMadeAlong(tools, curve))
        return "";
    const double now = curve.curveLength();
    // The key holds the curve's length third, when the curve had a point.
    if (tools.curveMeshAlong != curve.identity() || tools.curveMeshShape.size() < 3)
        return platform::formatString("the walls were made along another curve (this one is %g units long)", now);
    return platform::formatString("the walls were made along the curve when it was %g units long, and it is now %g "
                                  "units long",
                                  tools.curveMeshShape[2], now);
}

namespace {

const char* const kCurveClosedText = "the curve is closed: its last point joins its first";
const char* const kCurveOpenText = "the curve is open";

}  // namespace

const char* curveClosureText(const spaceCurve_Base& curve)
{
    return curve.m_closed ? kCurveClosedText : kCurveOpenText;
}

namespace {

// The view whose curve's closure the status bar said last, when it came to the front. Focus
// coming back to it (from a file dialog or a box) leaves the status bar as it is: what a command
// said there stays.
QPointer<CMosk_3Dview>& curveStateToldFor()
{
    static QPointer<CMosk_3Dview> view;
    return view;
}

// A window without curves of its own came to the front: what the status bar said of the curve of
// the window before it goes.
void forgetCurveStateShown()
{
    curveStateToldFor() = nullptr;
    const platform::StatusPanes* bar = platform::statusPanes();
    if (!bar)
        return;
    const std::string shown = bar->paneText(0);
    if (shown == kCurveOpenText || shown == kCurveClosedText)
        platform::setStatusPaneText(0, res::loadString(res::IDS_IDLE_MESSAGE));
}

}  // namespace

void tellCurveStatus(CMosk_3Dview* view, const std::string& text)
{
    platform::setStatusPaneText(0, text);
    // The status bar speaks of this window now: its coming back to the front from the command's
    // own file dialog or box is no change of window.
    if (view)
        curveStateToldFor() = view;
}

namespace {

// Steps 2 and 3 of "output": the open chain re-synthesized as a strip, a closed curve's ring
// against the target circle of its length; then the pieces assembled and regionized.
void synthesizeForOutput(CMultiPolygon& set, bool ring, float curveLength)
{
    if (!ring) {
        set.resynthesizeAllCages(true);
        set.assembleResultPieces();
        set.regionize(true, false);
        return;
    }
    std::unique_ptr<CPolygon> circle = ringTargetCircle(curveLength);
    SynthesisContext& S = set.synthesis();
    // The circle serves this operation only: the guide curve chosen before ("set", "load") comes back.
    CPolygon* const chosen = S.m_guideCurve;
    const bool chosenSet = S.m_guideCurveSet;
    S.setGuideCurve(circle.get());
    set.synthesizeForTarget(*circle, false);
    set.assembleResultPieces();
    set.regionizeLoop(false);
    S.m_guideCurve = chosen;
    S.m_guideCurveSet = chosenSet;
    if (!chosen || !chosenSet)
        return;
    // The result is laid along the chosen guide again, so the canvas does not draw the chain
    // along the circle. The assembled ring and its regions, which the output reads next, stay.
    std::vector<CPiece> handles;
    std::vector<std::vector<CPiece>> pieces;
    std::vector<CPolygon*> regions;
    handles.swap(S.m_ResultHandle);
    pieces.swap(S.m_ResultPiece);
    regions.swap(S.m_Regions);
    set.synthesizeForTarget(CPolygon(), false);
    S.m_ResultHandle.swap(handles);
    S.m_ResultPiece.swap(pieces);
    S.m_Regions.swap(regions);
}

}  // namespace

CurveOutputSteps defaultCurveOutputSteps()
{
    CurveOutputSteps steps;
    steps.synthesizeForOutput = synthesizeForOutput;
    return steps;
}

std::function<void()>& curveOptionsChanged()
{
    static std::function<void()> hook;
    return hook;
}

CurveOutputSteps& curveOutputSteps()
{
    static CurveOutputSteps steps = defaultCurveOutputSteps();
    return steps;
}

CMultiPolygon* linkedLineSet(CMosk_3Dview& view)
{
    // The link is checked at every use: a document that closed or whose synthesis was dropped
    // gives way to the first initialised one.
    if (CMultiPolygon* set = view.synthesisSet(); set && hasSynthesisModel(*set))
        return set;
    const Mesh3DViewHooks& hooks = mesh3DViewHooks();
    if (!hooks.lineSetDocuments || !hooks.lineSetOf)
        return nullptr;
    for (platform::Document* doc : hooks.lineSetDocuments()) {
        CMultiPolygon* set = hooks.lineSetOf(doc);
        if (set && hasSynthesisModel(*set)) {
            view.setSynthesisLink(doc);
            return set;
        }
    }
    return nullptr;
}

const char* const kNoInitialisedSynthesis =
    "No 2D document's synthesis is initialised: open a shape in a 2D document and press \"Init synthesis\" in "
    "its \"Polygon and Region\" panel first.";

namespace {

DocCurveTools* toolsOfView(CMosk_3Dview& view)
{
    CMosk_3Ddoc* doc = view.document();
    return doc ? existingCurveToolsOf(*doc) : nullptr;
}

Point3D toPoint(const Vec3& v) { return Point3D(v[0], v[1], v[2]); }

// After a control-point edit, with "synthing" on: bend the curve mesh again ("real mesh") or lay
// the synthesis along the edited curve. False when the synthesis gave the step up (its box said
// why; the shape is as it was). At a step of a drag, walls of the curve mesh that fold over
// themselves are said in the status bar only: a box would take the drag's further mouse steps.
// The box comes when the button is released (endCurveDrag).
bool synthesisRefresh(CMosk_3Dview& view, DocCurveTools& tools, bool dragStep = false)
{
    if (!g_curveSynthing)
        return true;
    if (g_realMesh && dragStep) {
        tools.bender.bendAlongSpaceCurve(false);
        tools.foldUntoldInDrag = true;
        if (const std::optional<CurveFold>& fold = tools.bender.lastFold(); fold && tools.bender.mesh())
            tellCurveStatus(&view, "The curve mesh folds over itself: " + curveFoldPlace(*fold, "slab") + ".");
    } else if (g_realMesh) {
        tools.bender.bendAlongSpaceCurve();
    } else if (CMultiPolygon* set = linkedLineSet(view)) {
        const unsigned refused = set->synthesis().m_refusedSteps;
        const bool wasOpen = g_notLoopy;
        CurveWallAdapter curve(g_currentCurve);
        if (synthesizeAlongSpaceCurve(*set, &curve, g_wallThickness, g_doubleSide))
            noteLaidAlongCurve(tools, *set, *g_currentCurve);
        // Laid along this curve, the shape is a ring or a strip as the curve is closed or open: the
        // panels show the option in force.
        if (g_notLoopy != wasOpen && curveOptionsChanged())
            curveOptionsChanged()();
        return set->synthesis().m_refusedSteps == refused;
    }
    return true;
}

// What a drag step changes of the current curve: the spline's records, or the selected control
// point of the curve on a surface in its parameter domain.
struct CurveShape {
    std::vector<BezierRecord> records;
    int paramPoint = -1;
    Point2D uv;
};

CurveShape shapeOfCurrentCurve()
{
    CurveShape shape;
    if (!g_isParamCurve) {
        shape.records = g_bezierCurve->records();
    } else if (g_paramCurve->ctrlPtUV(g_paramCurve->m_selectedCtrlPt, shape.uv)) {
        shape.paramPoint = g_paramCurve->m_selectedCtrlPt;
    }
    return shape;
}

void restoreCurrentCurve(const CurveShape& shape)
{
    if (!g_isParamCurve) {
        g_bezierCurve->records() = shape.records;
        g_bezierCurve->markStale();
    } else if (shape.paramPoint >= 0) {
        g_paramCurve->setCtrlPtUV(shape.paramPoint, shape.uv);
    }
}

bool leftControlDown()
{
    return platform::modifierKeys() && platform::isModifierDown(platform::VK_LCONTROL);
}

// The facet under the click as the view draws the mesh: with back faces culled ("cullback") a
// facet turned away is not drawn and the ray passes it; with back faces drawn it is what the user
// sees there, and the point goes on it rather than through it onto a facet behind.
int facetUnderClick(CMosk_3Dview& view, Enriched_polyhedron& mesh, const Vec3& O, const Vec3& d)
{
    const bool passTurnedAway = view.m_style.cullBack;
    return pickFacet(mesh, O, d, passTurnedAway, view.m_frontValue, view.m_removePicks);
}

// The view's document's dialog is shown: its clicks add and drag curve points.
bool curveDialogShownFor(const CMosk_3Dview& view)
{
    CMosk_3Ddoc* doc = view.document();
    const auto* tools = doc ? static_cast<const DocCurveTools*>(doc->m_curveTools.get()) : nullptr;
    return tools && tools->dialog && tools->dialog->isVisible();
}

// Why a click that meant to add a point of the curve on a surface added none: at facet `facet`
// (-1: the ray met no facet) or, for a click on a vertex, at vertex `vertex` of `mesh`.
std::string whyNoSurfacePoint(const Enriched_polyhedron& mesh, int facet, int vertex)
{
    const meshParamMap* map = g_paramCurve->surfaceMap();
    if (!map)
        return "the curve has no surface to lie on (the mesh shown cannot carry it)";
    if (map->mesh() != &mesh)
        return "the curve lies on another mesh than the one clicked";
    if (vertex >= 0)
        return vertex < map->vertexCount() ? "the vertex clicked could not be added"
                                           : "the vertex clicked is not on the surface the curve lies on";
    if (g_paramCurve->m_addAfterMode &&
        (g_paramCurve->m_selectedCtrlPt < 0 || g_paramCurve->m_selectedCtrlPt >= g_paramCurve->numCtrlPts()))
        return "no control point is selected to add after";
    if (facet < 0)
        return "the click is off the mesh";
    if (!map->validFacet(facet))
        return "the facet clicked is not on the surface the curve lies on";
    return "the point clicked could not be mapped into the parameter domain of the mesh";
}

// Says on the console and in the status bar why a click in `view` added no curve point.
void tellNoCurvePoint(CMosk_3Dview& view, const std::string& why)
{
    const std::string text = "No curve point added: " + why + ".";
    std::cout << text << "\n";
    tellCurveStatus(&view, text);
}

}  // namespace

void storeCurveRenderStyle(CMosk_3Dview& view);

// A picking click while point setting is on: a click beside the mesh's vertices adds a control
// point where the ray meets the facet (curve on a surface, left Ctrl up), a click on a vertex adds
// that vertex (with a tangent along the screen's x direction for the spline).
void curveEditClick(CMosk_3Dview& view, int x, int y)
{
    curveDialogFollows(view);
    // A dialog put away takes no clicks: the view picks as its option form shows.
    if (!curveDialogShownFor(view))
        return;
    DocCurveTools* tools = toolsOfView(view);
    // A press: a drag that was given up is over.
    if (tools)
        tools->dragGivenUp = false;
    Enriched_polyhedron* mesh = view.currentMesh();
    if (!tools || !mesh || !g_currentCurve)
        return;
    bool added = false;
    const int pointsBefore = g_currentCurve->numCtrlPts();
    // The facet (or vertex) a click on the curve on a surface went to, for saying why it added nothing.
    int facetClicked = -1, vertexClicked = -1;
    Vec3 O, d;
    if (view.m_settingPoints && view.m_pickType == 1) {
        if (view.m_lastVertex == -1) {
            if (!leftControlDown() && g_isParamCurve) {
                view.computePickRay(x, y, O, d);
                const int f = facetUnderClick(view, *mesh, O, d);
                facetClicked = f;
                if (g_paramCurve->m_addAfterMode)
                    g_paramCurve->addAfterSelectCtrPt(toPoint(O), f, toPoint(d));
                else
                    g_currentCurve->addCtrlPts(toPoint(O), f, toPoint(d));
                added = true;
            } else if (!leftControlDown()) {
                tellNoCurvePoint(view, "the \"3d bezier\" curve takes its points at the mesh's vertices; click on a vertex");
            }
        } else {
            mesh->ensureIndexed();
            const int v = view.m_lastVertex;
            if (v < 0 || v >= static_cast<int>(mesh->m_vertexHandles.size()))
                return;
            const auto& p = mesh->m_vertexHandles[v]->point();
            const auto& nv = mesh->m_vertexHandles[v]->normal();
            const Point3D P(p.x(), p.y(), p.z()), n(nv.x(), nv.y(), nv.z());
            if (g_isParamCurve) {
                vertexClicked = v;
                g_currentCurve->addCtrlPts_idx(v);
            } else {
                Vec3 w, q;
                Point3D t(1, 0, 0);
                // One pixel is less than normalized()'s threshold on a small fitted mesh.
                if (view.projectPoint({P.x, P.y, P.z}, w) && view.unprojectPoint(w[0] + 1.0, w[1], w[2], q)) {
                    const Point3D step = toPoint(q) - P;
                    if (step.length() > 0.0)
                        t = step / step.length();
                }
                // The handle is 20 window pixels long before it is laid into the tangent plane.
                const Point3D a = t * (-20.0 * view.pixelScale().at({P.x, P.y, P.z}));
                g_currentCurve->addCtrlPts_t(P, a - n * a.dot(n));
            }
            added = true;
        }
    } else if (g_isParamCurve && g_paramCurve->m_addAfterMode) {
        view.computePickRay(x, y, O, d);
        const int f = facetUnderClick(view, *mesh, O, d);
        std::cout << "aaaaaaaaaaaaaaaaaa\n";
        facetClicked = f;
        g_paramCurve->addAfterSelectCtrPt(toPoint(O), f, toPoint(d));
        added = true;
    }
    if (!added)
        return;
    if (g_isParamCurve && g_currentCurve->numCtrlPts() == pointsBefore) {
        tellNoCurvePoint(view, whyNoSurfacePoint(*mesh, facetClicked, vertexClicked));
        return;
    }
    if (g_currentCurve->numCtrlPts() == 1)
        storeCurveRenderStyle(view);
    synthesisRefresh(view, *tools);
}

// A Ctrl drag of the selected control points: the spline's move with the screen motion, the curve
// on a surface's selected point to where the ray meets the mesh. With "synthing", a step whose
// synthesis is given up ends the drag (one box for the gesture, as the 2D drags): the curve goes
// back to where the synthesis was last laid and the drag's further moves do nothing.
void dragControlPoints(CMosk_3Dview& view, int x, int y, int dx, int dy)
{
    if (!curveDialogShownFor(view))
        return;
    DocCurveTools* tools = toolsOfView(view);
    Enriched_polyhedron* mesh = view.currentMesh();
    if (!tools || !mesh || !g_currentCurve || tools->dragGivenUp)
        return;
    const CurveShape before = g_curveSynthing ? shapeOfCurrentCurve() : CurveShape();
    if (!g_isParamCurve) {
        // The points follow the mouse in the plane through the last selected point (in perspective
        // the pixel spans more model units farther from the eye).
        Vec3 at{0.0, 0.0, 0.0};
        const auto& entries = g_bezierCurve->selection().entries();
        const auto& records = g_bezierCurve->records();
        if (g_currentCurve == g_bezierCurve && !entries.empty() && entries.back().first >= 0 &&
            entries.back().first < static_cast<int>(records.size())) {
            const BezierRecord& r = records[entries.back().first];
            const Vec3f& p = entries.back().second == 0 ? r.a : entries.back().second == 1 ? r.b : r.c;
            at = {p.x, p.y, p.z};
        }
        const double s = view.modelUnitsPerPixel(&at);
        Matrix3x3 M;
        if (Trackball* tb = view.trackball())
            tb->getRotation3x3(M);
        double m[9];
        for (int i = 0; i < 9; ++i)
            m[i] = M[i];
        g_currentCurve->dragSelectedCtrlPts(dx * s, -dy * s, m);
    } else {
        Vec3 O, d;
        view.computePickRay(x, y, O, d);
        const int f = facetUnderClick(view, *mesh, O, d);
        g_currentCurve->moveCtrlPt(toPoint(O), f, toPoint(d));
    }
    tools->curveDragged = true;
    if (!synthesisRefresh(view, *tools, true)) {
        tools->dragGivenUp = true;
        restoreCurrentCurve(before);
    }
}

namespace {

void endCurveDrag(CMosk_3Dview& view)
{
    DocCurveTools* tools = toolsOfView(view);
    if (!tools)
        return;
    const bool dragged = tools->curveDragged;
    tools->curveDragged = false;
    if (tools->foldUntoldInDrag) {
        tools->foldUntoldInDrag = false;
        // The slab is bent once more along the curve where the drag left it, and a fold there is
        // said (once, as the bender says it).
        if (g_realMesh && tools->bender.mesh())
            tools->bender.bendAlongSpaceCurve(true);
    }
    if (!dragged || !g_currentCurve)
        return;
    // "real mesh" shows the slab made along the curve before the drag: bent along the curve as the
    // drag left it with "synthing" on, left where it was bent before the drag without. The status
    // bar says which, and how to get walls along the curve.
    if (g_realMesh) {
        const std::string stale = curveMeshStaleText(*tools, *g_currentCurve);
        if (stale.empty())
            return;
        const std::string shown = g_curveSynthing
                                      ? "The walls shown are bent along the changed curve: "
                                      : "The walls shown stay where they were before the drag (\"synthing\" is off): ";
        tellCurveStatus(&view, shown + stale + ". Press \"synth\", then \"output\", for walls along it.");
        return;
    }
    // Without "synthing" the walls laid along the curve before the drag stay where they were.
    if (g_curveSynthing)
        return;
    CMultiPolygon* set = linkedLineSet(view);
    const CurveWallAdapter curve(g_currentCurve);
    if (!set || !wallsBuiltAlong(*set, curve) ||
        curveStandsAsKept(*g_currentCurve, tools->laid.curve, tools->laid.curveShape))
        return;
    tellCurveStatus(&view, platform::formatString("The walls shown stay where they were laid before the drag "
                                                  "(\"synthing\" is off): they were laid along the curve when it "
                                                  "was %g units long, and it is now %g units long. Press \"synth\" "
                                                  "for walls along it.",
                                                  static_cast<double>(set->synthesis().m_WallCurveLength),
                                                  static_cast<double>(g_currentCurve->curveLength())));
}

// The view's window became the active one: the status bar says its own curve's closure, not the
// one of the window active before.
void tellCurveStateOfView(CMosk_3Dview& view)
{
    if (toolsOfView(view) && g_currentCurve) {
        if (curveStateToldFor() == &view)
            return;
        curveStateToldFor() = &view;
        platform::setStatusPaneText(0, curveClosureText(*g_currentCurve));
        return;
    }
    forgetCurveStateShown();
}

}  // namespace

void storeCurveRenderStyle(CMosk_3Dview& view)
{
    if (!g_currentCurve || !g_isParamCurve)
        return;
    g_paramCurve->m_style.copyLitStyleFrom(view.m_style);
}

void loadCurveRenderStyle(CMosk_3Dview& view)
{
    if (!g_currentCurve || !g_isParamCurve || g_currentCurve->numCtrlPts() < 1)
        return;
    view.m_style.copyLitStyleFrom(g_paramCurve->m_style);
}

QPoint firstCurveDialogPlace(QSize frame, const QRect& screen, const QRect& mainFrame, const QRect& mainClient,
                             const QRect& view, const std::vector<QRect>& toolBars)
{
    auto onScreen = [&](QPoint at) {
        at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - frame.width())));
        at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - frame.height())));
        return at;
    };
    auto area = [](const QRect& a, const QRect& b) {
        const QRect c = a.intersected(b);
        return c.isEmpty() ? 0LL : static_cast<long long>(c.width()) * c.height();
    };
    // At the main window's right edge, as low as it fits (the middle of the view, where a mesh is
    // drawn, stays clear) and below the tool buttons there.
    const int right = mainClient.right() + 1 - frame.width();
    int belowTools = std::min(mainClient.bottom(), screen.bottom()) + 1 - frame.height();
    for (const QRect& bar : toolBars)
        if (bar.intersects(QRect(right, mainClient.top(), frame.width(), mainClient.height())))
            belowTools = std::max(belowTools, bar.bottom() + 1);
    // Beside the main window, beside the view, then at the right edge; the first of
    // those that covers least of the view (a tool button covered counts four times its area).
    const QPoint candidates[] = {{mainFrame.right() + 1, view.top()},
                                 {mainFrame.left() - frame.width(), view.top()},
                                 {view.right() + 1, view.top()},
                                 {view.left() - frame.width(), view.top()},
                                 {right, belowTools}};
    QPoint best;
    long long bestCost = -1;
    for (const QPoint& c : candidates) {
        const QPoint at = onScreen(c);
        const QRect r(at, frame);
        long long cost = area(r, view);
        for (const QRect& bar : toolBars)
            cost += 4 * area(r, bar);
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            best = at;
        }
    }
    return best;
}

std::function<QMargins(const QWidget&)>& curveDialogFrameMargins()
{
    static std::function<QMargins(const QWidget&)> margins = [](const QWidget& dialog) {
        const QRect f = dialog.frameGeometry(), c = dialog.geometry();
        return QMargins(c.left() - f.left(), c.top() - f.top(), f.right() - c.right(), f.bottom() - c.bottom());
    };
    return margins;
}

CurveDialogShowing& curveDialogShowing()
{
    static CurveDialogShowing showing;
    return showing;
}

void rememberCurveDialogPlace(const CDLG_3DCurve& dialog)
{
    // The client area's corner: the frame the window system adds is not known before a window is
    // first shown, and a place taken with it would move each new dialog by the height of its
    // title bar.
    curveDialogShowing().place = dialog.geometry().topLeft();
}

void curveDialogClosedByUser(const CDLG_3DCurve& dialog)
{
    if (dialog.isVisible())
        curveDialogShowing().withActiveWindow = false;
}

namespace {

std::vector<CDLG_3DCurve*> curveDialogs()
{
    std::vector<CDLG_3DCurve*> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<CDLG_3DCurve*>(w))
            dialogs.push_back(d);
    return dialogs;
}

// Input that reaches a dialog after it was hidden. The window system sends a click to the window
// that is under the pointer when the user clicks; a click made while the program was still
// bringing another 3D window to the front (hiding this dialog and showing that window's one at
// the same place) reaches this dialog after it was hidden. A hidden dialog never acts: the click
// goes to the dialog shown under the pointer, the one the user sees there now (or nowhere), and
// keys are dropped.
class HiddenDialogInput : public QObject {
public:
    explicit HiddenDialogInput(CDLG_3DCurve* dialog) : QObject(dialog), m_dialog(dialog)
    {
        dialog->installEventFilter(this);
        for (QWidget* w : dialog->findChildren<QWidget*>())
            w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::ContextMenu:
                break;
            default:
                return false;
        }
        if (m_dialog->isVisible())
            return false;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
            event->type() == QEvent::MouseButtonDblClick)
            passToShownDialog(*static_cast<QMouseEvent*>(event));
        return true;
    }

private:
    void passToShownDialog(const QMouseEvent& event) const;

    CDLG_3DCurve* m_dialog;
};

// Hides every dialog but `keep` (a shown one leaves its place behind as it hides).
void hideCurveDialogsBut(const CDLG_3DCurve* keep)
{
    for (CDLG_3DCurve* d : curveDialogs())
        if (d != keep && d->isVisible())
            d->hide();
}

void HiddenDialogInput::passToShownDialog(const QMouseEvent& event) const
{
    const QPoint global = event.globalPosition().toPoint();
    for (CDLG_3DCurve* d : curveDialogs()) {
        if (d == m_dialog || !d->isVisible() || !d->geometry().contains(global))
            continue;
        QWidget* target = d->childAt(d->mapFromGlobal(global));
        if (!target)
            target = d;
        QMouseEvent copy(event.type(), target->mapFromGlobal(event.globalPosition()), event.globalPosition(),
                         event.button(), event.buttons(), event.modifiers());
        QApplication::sendEvent(target, &copy);
        return;
    }
}

// What the first place of a dialog is chosen from: the screen's free area and, while its 3D window
// is shown, the main window, the view and the tool bars in it. `beside` is false when the window is
// not shown: the dialog then goes to the middle of the screen.
struct FirstPlaceSetting {
    QRect screen;
    bool beside = false;
    QRect mainFrame, mainClient, view;
    std::vector<QRect> toolBars;
};

FirstPlaceSetting firstPlaceSetting(CMosk_3Ddoc& doc)
{
    FirstPlaceSetting s;
    CMosk_3Dview* view = doc.view();
    const QWidget* owner = view ? view->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    s.screen = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (owner && owner->isVisible() && view->isVisible()) {
        s.beside = true;
        for (const QToolBar* bar : owner->findChildren<QToolBar*>())
            if (bar->isVisible() && bar->window() == owner)
                s.toolBars.emplace_back(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        s.mainFrame = owner->frameGeometry();
        s.mainClient = owner->geometry();
        s.view = QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
    }
    return s;
}

// The client area of a dialog of `client` size whose frame has the given margins, at its first
// place: the frame where it covers least of the view, whole on the screen.
QRect firstClientRect(QSize client, const QMargins& frame, const FirstPlaceSetting& s)
{
    const QSize outer = client.grownBy(frame);
    QRect r(QPoint(0, 0), client);
    if (s.beside) {
        r.moveTopLeft(firstCurveDialogPlace(outer, s.screen, s.mainFrame, s.mainClient, s.view, s.toolBars) +
                      QPoint(frame.left(), frame.top()));
    } else {
        QRect f(QPoint(0, 0), outer);
        f.moveCenter(s.screen.center());
        r.moveTopLeft(f.topLeft() + QPoint(frame.left(), frame.top()));
    }
    return r;
}

// Watches a dialog put at its first place with a guessed frame: once the window manager has mapped
// it and its real frame is known, the dialog goes to the first place for that frame, so that the
// frame is whole on the screen (a title bar or border taller than guessed would end below the
// screen). It acts once, as soon as the frame is known (before the user can have moved the dialog),
// and gives up when the dialog is hidden or after a second without a frame (no window manager).
class FirstPlaceByRealFrame : public QObject {
public:
    FirstPlaceByRealFrame(CDLG_3DCurve& dialog, CMosk_3Ddoc& doc) : QObject(&dialog), m_dialog(dialog), m_doc(doc)
    {
        dialog.installEventFilter(this);
        m_timer.setInterval(25);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::Show:
                m_ticks = 0;
                m_timer.start();
                check();
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Paint:
            case QEvent::WindowActivate:
                check();
                break;
            case QEvent::Hide:
                deleteLater();
                break;
            default:
                break;
        }
        return false;
    }

private:
    void check()
    {
        if (m_done || !m_dialog.isVisible())
            return;
        const QMargins frame = curveDialogFrameMargins()(m_dialog);
        if (frame.isNull()) {
            if (++m_ticks > 40)
                finish();
            return;
        }
        curveDialogShowing().frame = frame;
        const QRect r = firstClientRect(m_dialog.size(), frame, firstPlaceSetting(m_doc));
        if (r != m_dialog.geometry())
            m_dialog.setGeometry(r);
        finish();
    }
    void finish()
    {
        m_done = true;
        m_timer.stop();
        deleteLater();
    }

    CDLG_3DCurve& m_dialog;
    CMosk_3Ddoc& m_doc;
    QTimer m_timer;
    int m_ticks = 0;
    bool m_done = false;
};

// Puts `dialog` at the user's place before it shows; before the user had one, at its first place
// (firstCurveDialogPlace), with the frame guessed from the last dialog a window manager framed, or
// from the style's title bar, and corrected once the real frame is known. The program places it
// itself either way: the window system then leaves it where it was asked to be, and the place read
// back from it later is where it stands.
void placeCurveDialog(CDLG_3DCurve& dialog, CMosk_3Ddoc& doc)
{
    QRect r(QPoint(0, 0), dialog.size());
    if (const std::optional<QPoint>& at = curveDialogShowing().place) {
        r.moveTopLeft(*at);
        dialog.setGeometry(r);
        return;
    }
    const QMargins guessed =
        curveDialogShowing().frame.value_or(QMargins(0, dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog), 0, 0));
    dialog.setGeometry(firstClientRect(dialog.size(), guessed, firstPlaceSetting(doc)));
    new FirstPlaceByRealFrame(dialog, doc);
}

// Shows the document's dialog, made on first use; false when none could be made (`quiet`: a mesh
// the curve on a surface cannot lie on makes none, and nothing is said).
bool showCurveDialog(CMosk_3Ddoc& doc, bool quiet)
{
    DocCurveTools& tools = curveToolsOf(doc);
    hideCurveDialogsBut(tools.dialog.get());
    bool shown = true;
    if (!tools.dialog) {
        tools.dialog = std::make_unique<CDLG_3DCurve>(doc.view(), &doc);
        new HiddenDialogInput(tools.dialog.get());
        if (CMosk_3Dview* v = doc.view())
            v->keepAboveMainWindow(tools.dialog.get());
        placeCurveDialog(*tools.dialog, doc);
        if (!tools.dialog->createModeless(quiet)) {
            tools.dialog.reset();
            shown = false;
        }
    } else {
        if (!tools.dialog->isVisible())
            placeCurveDialog(*tools.dialog, doc);
        tools.dialog->reopen();
    }
    if (CMosk_3Dview* v = doc.view())
        v->repaintNow();
    return shown;
}

}  // namespace

void openCurveDialog(CMosk_3Ddoc& doc)
{
    curveDialogShowing().withActiveWindow = true;
    showCurveDialog(doc, false);
}

bool curveDialogFollows(CMosk_3Dview& view)
{
    CMosk_3Ddoc* doc = view.document();
    if (!doc || doc->isClosing())
        return false;
    // Only the active window's view: a window behind it may still hold the focus of its own.
    for (QWidget* w = view.parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            if (sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub)
                return false;
            break;
        }
    DocCurveTools* mine = existingCurveToolsOf(*doc);
    CDLG_3DCurve* own = mine ? mine->dialog.get() : nullptr;
    // The dialog of a window that is closing goes with it; hiding it tells that no other comes in
    // its place (curveDialogWentWithItsWindow).
    for (CDLG_3DCurve* d : curveDialogs())
        if (d != own && d->isVisible() && d->document() && d->document()->isClosing())
            d->hide();
    if (!curveDialogShowing().withActiveWindow)
        return false;
    if (own && own->isVisible()) {
        hideCurveDialogsBut(own);
        return false;
    }
    if (!own && !view.currentMesh()) {
        hideCurveDialogsBut(nullptr);
        return false;
    }
    const bool shown = showCurveDialog(*doc, true);
    // The view's document's curves are the ones worked on from here.
    existingCurveToolsOf(*doc);
    return shown;
}

void curveDialogsStepAside()
{
    hideCurveDialogsBut(nullptr);
    forgetCurveStateShown();
}

void curveDialogWentWithItsWindow(const CDLG_3DCurve& dialog)
{
    if (dialog.document() && dialog.document()->isClosing())
        curveDialogShowing().withActiveWindow = false;
}

void installCurveHooks()
{
    Mesh3DViewHooks& hooks = mesh3DViewHooks();
    hooks.drawCurve = [](CMosk_3Dview& view) {
        if (toolsOfView(view) && g_currentCurve) {
            g_currentCurve->m_pixelScale = view.pixelScale();
            g_currentCurve->draw();
        }
    };
    hooks.drawNormalBall = [](CMosk_3Dview& view) {
        if (toolsOfView(view)) {
            g_paramCurve->m_pixelScale = view.pixelScale();
            g_paramCurve->drawNormalBall();
        }
    };
    hooks.drawCurveMeshOrWalls = [](CMosk_3Dview& view) {
        DocCurveTools* tools = toolsOfView(view);
        if (!tools)
            return;
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(g_curveMeshOffsetFactor, g_curveMeshOffsetUnits);
        Enriched_polyhedron* curveMesh = g_paramCurve->m_curveMesh;
        if (curveMesh && g_realMesh) {
            // Shaded as the view shades its meshes ("平滑渲染").
            const bool smooth = view.m_style.smooth;
            applyMaterial(*curveMesh);
            if (view.m_facesAndEdges) {
                // The faces lie nearer by the curve-mesh offset, so edges drawn as plain lines
                // would hide behind them: the edges are the facets' outlines, offset a step more
                // (and by the slope, as lines and faces meet a pixel at different depths).
                glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
                glEnable(GL_LIGHTING);
                drawFacets(*curveMesh, smooth, true, false);
                glDisable(GL_LIGHTING);
                glColor3f(0.45f, 0.45f, 0.45f);
                glLineWidth(1.3f);
                glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
                glEnable(GL_POLYGON_OFFSET_LINE);
                glPolygonOffset(g_curveMeshOffsetFactor - 1.0f, g_curveMeshOffsetUnits - 1.0f);
                drawFacets(*curveMesh, smooth, false, false);
                glPopAttrib();
            } else {
                glDisable(GL_TEXTURE_2D);
                drawFacets(*curveMesh, smooth, view.m_useNormals, false);
            }
        } else if (g_currentCurve && g_currentCurve->curveLength() > 0.0f) {
            g_paramCurve->setupLighting();
            if (CMultiPolygon* set = linkedLineSet(view)) {
                CurveWallAdapter curve(g_currentCurve);
                drawWalls3D(*set, &curve);
            }
        }
    };
    hooks.shownCurveMesh = [](CMosk_3Dview& view) -> Enriched_polyhedron* {
        // Drawn in place of the walls (drawCurveMeshOrWalls).
        return toolsOfView(view) && g_realMesh ? g_paramCurve->m_curveMesh : nullptr;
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
        const PixelScale pixels = view.pixelScale();
        return g_currentCurve->pickCtrlPts_by_ray(toPoint(O), dir, radius, remove, &pixels);
    };
    hooks.pickControlPointsInBox = [](CMosk_3Dview& view, const Vec3& A, const Vec3& e1, const Vec3& e2,
                                      const Vec3& e3, bool remove) {
        if (!toolsOfView(view) || !g_currentCurve)
            return 0;
        return g_currentCurve->pickCtrlPts_by_column(toPoint(A), toPoint(e1), toPoint(e2), toPoint(e3), true, remove);
    };
    hooks.pickControlPointById = [](CMosk_3Dview& view, int index, int part) {
        return toolsOfView(view) && g_currentCurve && g_currentCurve->pickCtrlPts_by_idx(index, part);
    };
    hooks.curveEditClick = curveEditClick;
    hooks.dragControlPoints = dragControlPoints;
    hooks.curveEditing = curveDialogShownFor;
    hooks.spaceCurveCommand = [](CMosk_3Ddoc& doc) { openCurveDialog(doc); };
    hooks.viewActivated = [](CMosk_3Dview& view) {
        curveDialogFollows(view);
        tellCurveStateOfView(view);
    };
    hooks.curveEditRelease = [](CMosk_3Dview& view) { endCurveDrag(view); };
    hooks.currentMeshReplaced = [](CMosk_3Ddoc& doc) {
        DocCurveTools* tools = existingCurveToolsOf(doc);
        if (tools && !tools->holdSurface)
            attachCurveToCurrentMesh(doc, *tools);
    };
    // The curve on a surface lies on the current mesh: it goes when the mesh is replaced (released
    // with it, or laid anew on the new one). The tools are read as they are, not bound: after "No"
    // the curves the dialogs and views work on stay as they were.
    hooks.replaceMeshesDespiteWork = [](CMosk_3Ddoc& doc, const std::string& verb) {
        auto* tools = static_cast<DocCurveTools*>(doc.m_curveTools.get());
        return !tools || replaceDespiteUnsavedCurve(doc, *tools, tools->curves.paramCurve, verb.c_str());
    };
    hooks.meshReleased = [](CMosk_3Ddoc& doc, Enriched_polyhedron* mesh) {
        if (DocCurveTools* tools = existingCurveToolsOf(doc)) {
            releaseMeshFromCurves(mesh);
            tools->bender.releaseMesh(mesh);
        }
    };
}
