// OpenGL drawing of the curve on a surface: the curve, its samples, frames and control points,
// the normal ball and the lighting the view sets up for the walls along the curve.
#include <GL/gl.h>
#include <GL/glu.h>

#include "curves/CurveGlobals.h"
#include "curves/CurveSampling.h"
#include "curves/ParamCurve.h"
#include "mesh3d/core/RenderStyleGL.h"

namespace {

void vertex(const Point3D& p)
{
    glVertex3d(p.x, p.y, p.z);
}

// Red through green to blue along the curve.
void rampColor(float t)
{
    if (t < 0.5f)
        glColor3f(1.0f - 2.0f * t, 2.0f * t, 0.0f);
    else
        glColor3f(0.0f, 1.0f - 2.0f * (t - 0.5f), 2.0f * (t - 0.5f));
}

}  // namespace

void param3DCurve::draw()
{
    if (!m_map || numCtrlPts() < 1)
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    if (m_samples.size() >= 2) {
        const float L = curveLength();
        if (m_showCurve) {
            glColor3f(0.72f, 0.48f, 0.34f);
            glLineWidth(4.0f);
            glBegin(GL_LINE_STRIP);
            for (float s : arcLengthSteps(L, 1000.0f))
                vertex(point_s(s));
            vertex(m_samples.back().point());
            glEnd();
        }
        if (m_showEdgePoint) {
            glColor3f(1.0f, 0.0f, 0.0f);
            glPointSize(8.0f);
            glBegin(GL_POINTS);
            for (const curveSample& s : m_samples)
                vertex(s.point());
            glEnd();
        }
        if (m_showLocalFrame) {
            glLineWidth(1.0f);
            glBegin(GL_LINES);
            for (float s : arcLengthSteps(L, g_framesToShow)) {
                const Point3D p = point_s(s);
                // The axis length is given in window pixels.
                const double a = pixelsAt(p, m_frameAxisLength);
                curveFrame f;
                localFrame_s(s, f);
                glColor3f(1.0f, 0.0f, 0.0f);
                vertex(p);
                vertex(p + f.tangent * a);
                glColor3f(0.0f, 1.0f, 0.0f);
                vertex(p);
                vertex(p + f.side * a);
                if (m_gaussianFilter) {
                    glColor3f(0.0f, 0.0f, 1.0f);
                    vertex(p);
                    vertex(p + normal_s(s).normalized() * a);
                    glColor3f(0.0f, 1.0f, 1.0f);
                    vertex(p);
                    vertex(p + f.normal * (2.0 * a));
                } else {
                    glColor3f(0.0f, 0.0f, 1.0f);
                    vertex(p);
                    vertex(p + f.normal * a);
                }
            }
            glEnd();
        }
        if (m_showCtrlPts) {
            glPointSize(8.0f);
            glBegin(GL_POINTS);
            for (int i = 0; i < numCtrlPts(); ++i) {
                Point3D p;
                if (!ctrlPt3D(i, p))
                    continue;
                if (i == m_selectedCtrlPt)
                    glColor3f(1.0f, 0.0f, 0.0f);
                else
                    glColor3f(0.0f, 0.0f, 1.0f);
                vertex(p);
            }
            glEnd();
            Point3D first;
            if (ctrlPt3D(0, first)) {
                glPointSize(18.0f);
                glBegin(GL_POINTS);
                if (m_selectedCtrlPt == 0)
                    glColor3f(1.0f, 0.0f, 0.0f);
                else
                    glColor3f(0.0f, 0.0f, 0.0f);
                vertex(first);
                glEnd();
            }
        }
    }
    glPopAttrib();
}

void param3DCurve::drawNormalBall()
{
    if (!m_smoothNormal || !m_normalCurve || !(m_normalCurve->curveLength() > 0.0f))
        return;
    // Drawn off to the side in wire mode; everything it changes is put back afterwards, so what
    // the view draws next (walls, curve mesh, borders, picks) is neither moved nor in wire mode.
    // Its sizes are window pixels at the model's origin: the ball looks the same at every zoom.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const double pixel = pixelsAt(Point3D(0.0, 0.0, 0.0), 1.0);
    glScaled(pixel, pixel, pixel);
    glTranslated(-1000.0, 0.0, 0.0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (GLUquadric* q = gluNewQuadric()) {
        gluSphere(q, 100.0, 300, 300);
        gluDeleteQuadric(q);
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(2.0f);
    const std::vector<float> steps = arcLengthSteps(curveLength(), 1000.0f);
    if (m_showNormalCurve) {
        glColor3f(0.0f, 0.0f, 0.0f);
        glBegin(GL_LINE_STRIP);
        for (float s : steps)
            vertex(m_normalCurve->point_t(paramAt(s)) * 100.0);
        glEnd();
    }
    // The unsmoothed normals, with smoothing off for the strip.
    auto unsmoothed = [this](float s) {
        const bool keep = m_smoothNormal;
        m_smoothNormal = false;
        const Point3D n = normal_s(s).normalized();
        m_smoothNormal = keep;
        return n;
    };
    if (m_colorSmoothNormal) {
        glColor3f(1.0f, 0.0f, 0.0f);
        glBegin(GL_LINE_STRIP);
        for (float s : steps)
            vertex(m_normalCurve->point_t(paramAt(s)).normalized() * 100.0);
        glEnd();
        glBegin(GL_LINE_STRIP);
        for (float s : steps) {
            rampColor(paramAt(s));
            vertex(unsmoothed(s) * 100.0 + Point3D(200.0, 200.0, 200.0));
        }
        glEnd();
    }
    if (m_showMeshNormal) {
        glColor3f(0.0f, 1.0f, 0.0f);
        glBegin(GL_LINE_STRIP);
        for (float s : steps)
            vertex(unsmoothed(s) * 100.0);
        glEnd();
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void param3DCurve::setupLighting()
{
    glFrontFace(GL_CCW);
    applyRenderStyle(m_style);
}
