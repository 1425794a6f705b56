// OpenGL drawing of the Bézier spline: the curve, its transported frames, the Frenet axes at both
// ends and the control points with their handles.
#include <GL/gl.h>

#include "curves/Bezier3DSpline.h"
#include "curves/CurveGlobals.h"
#include "curves/CurveSampling.h"

namespace {

void vertex(const Vec3f& p)
{
    glVertex3f(p.x, p.y, p.z);
}

void vertex(const Point3D& p)
{
    glVertex3d(p.x, p.y, p.z);
}

Point3D axisForDrawing(const Point3D& axis)
{
    return g_normalizeFrameAxes ? normalizeVec3(axis) : axis;
}

Vec3f axisForDrawing(const Vec3f& axis)
{
    return g_normalizeFrameAxes ? normalize3f(axis) : axis;
}

// On the screen: the arrows of the frames along the curve, and the normalised axes at its ends.
constexpr double kFrameArrowPixels = 20.0;
constexpr double kEndAxisPixels = 30.0;

}  // namespace

void Bezier3DSpline::draw()
{
    if (numCtrlPts() < 3)
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);

    const float length = curveLength();
    if (m_showCurve) {
        glColor3f(0.72f, 0.48f, 0.34f);
        glLineWidth(4.0f);
        glBegin(GL_LINE_STRIP);
        for (float s : arcLengthSteps(length, 1000.0f))
            vertex(point_s(s));
        glEnd();
    }

    if (m_showLocalFrame) {
        // The frames drawn here are transported on their own, so drawing never moves the frames
        // that other callers of localFrame_s are walking along.
        FrameTransport drawing;
        glLineWidth(1.0f);
        glBegin(GL_LINES);
        for (float s : arcLengthSteps(length, g_framesToShow)) {
            const Point3D p = point_s(s);
            curveFrame f;
            transportFrame(s, f, drawing);
            const double arrow = pixelsAt(p, kFrameArrowPixels);
            glColor3f(1.0f, 0.0f, 0.0f);
            vertex(p);
            vertex(p + axisForDrawing(f.tangent) * arrow);
            glColor3f(0.0f, 1.0f, 0.0f);
            vertex(p);
            vertex(p + axisForDrawing(f.side) * arrow);
            glColor3f(0.0f, 0.0f, 1.0f);
            vertex(p);
            vertex(p + axisForDrawing(f.normal) * arrow);
        }
        glEnd();

        glLineWidth(3.0f);
        glColor3f(0.0f, 0.0f, 0.0f);
        glBegin(GL_LINES);
        for (float t : {0.0f, 1.0f}) {
            const Vec3f p = m_curve.point(t);
            // Normalised, these axes have a length on the screen; otherwise they scale with the curve.
            const float axisLength =
                g_normalizeFrameAxes ? static_cast<float>(pixelsAt(toPoint3D(p), kEndAxisPixels)) : 0.2f;
            for (const Vec3f& axis : {m_curve.firstDerivative(t), m_curve.principalNormal(t), m_curve.binormal(t)}) {
                vertex(p);
                vertex(p + axisForDrawing(axis) * axisLength);
            }
        }
        glEnd();
    }

    if (m_showCtrlPts) {
        const std::vector<BezierRecord>& r = m_curve.records();
        glLineWidth(1.0f);
        glColor3f(0.0f, 1.0f, 0.0f);
        glBegin(GL_LINES);
        for (const BezierRecord& rec : r) {
            vertex(rec.a);
            vertex(rec.c);
            vertex(rec.b);
            vertex(rec.c);
        }
        glEnd();
        glPointSize(8.0f);
        glBegin(GL_POINTS);
        for (const BezierRecord& rec : r) {
            glColor3f(0.0f, 1.0f, 0.0f);
            vertex(rec.a);
            vertex(rec.b);
            glColor3f(0.0f, 0.0f, 1.0f);
            vertex(rec.c);
        }
        glColor3f(1.0f, 0.5f, 0.153f);
        vertex(r.front().c);
        glColor3f(1.0f, 0.0f, 0.0f);
        for (const CurveSelection::Entry& e : m_selection.entries()) {
            if (e.first < 0 || e.first >= static_cast<int>(r.size()))
                continue;
            BezierRecord rec = r[e.first];
            vertex(part(rec, e.second));
        }
        glEnd();
    }
    glPopAttrib();
}

void Bezier3DSpline::drawTwistKeys()
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 0.0f, 0.0f);
    glPointSize(18.0f);
    glLineWidth(3.0f);
    glBegin(GL_POINTS);
    for (const auto& key : m_twistKeys)
        vertex(m_curve.point(key.first));
    glEnd();
    glPopAttrib();
}
