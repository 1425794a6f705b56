// Drawing of the Bézier spline, probed on rendered pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "curves/Bezier3DSpline.h"
#include "curves/CurveGlobals.h"
#include "tests/curves/CurveGLFixture.h"

namespace {

qmtest::CurveGLFixture& gl()
{
    // One fixture, built on first use, serves every test in the file, so any GL state one test
    // leaves behind is seen by the next.
    static qmtest::CurveGLFixture fixture;
    return fixture;
}

// An arch in the plane z = 0 from x = -40 to 40.
void buildArch(Bezier3DSpline& s, int points)
{
    const Point3D all[] = {{-40, -20, 0}, {0, 20, 0}, {40, -20, 0}};
    // Takes the first `points` of the three arch points, each with the handle (-8, 0, 0). `points`
    // must not exceed 3.
    for (int i = 0; i < points; ++i)
        s.addCtrlPts_t(all[i], {-8, 0, 0});
}

}  // namespace

TEST(BezierDraw, TwoPointsEvaluateButDrawNothingThreeDraw)
{
    ASSERT_TRUE(gl().ok());
    resetCurveGlobals();
    Bezier3DSpline s;
    s.m_showCurve = 1;
    buildArch(s, 2);
    // Two points already give a positive length, yet draw() leaves no pixel.
    EXPECT_GT(s.curveLength(), 0.0f);
    gl().begin(-50, 50, -50, 50);
    s.draw();
    EXPECT_EQ(qmtest::CurveGLFixture::drawnPixels(gl().grab()), 0);

    s.clear();
    buildArch(s, 3);
    s.m_showLocalFrame = 0;
    s.m_showCtrlPts = 0;
    gl().begin(-50, 50, -50, 50);
    s.draw();
    const QImage image = gl().grab();
    EXPECT_GT(qmtest::CurveGLFixture::pixelsNear(image, 184, 122, 87), 40);  // the curve colour
    // The arch's top at (0, 20) is on the curve: pixel column 32, row 64 - 44.8.
    int hits = 0;
    // With -50 to 50 spread over 64 pixels, y = 20 lies 44.8 pixels up, which is row 19.2 from the
    // top. Rows 17 to 21 allow about two pixels either way for line width and rounding.
    for (int y = 17; y <= 21; ++y)
        hits += (image.pixel(32, y) & 0xFFFFFFu) != 0xFFFFFFu;
    EXPECT_GT(hits, 0);
}

TEST(BezierDraw, ControlPointsAndSelectionColours)
{
    ASSERT_TRUE(gl().ok());
    resetCurveGlobals();
    Bezier3DSpline s;
    buildArch(s, 3);
    s.m_showLocalFrame = 0;
    gl().begin(-50, 50, -50, 50);
    s.draw();
    QImage image = gl().grab();
    EXPECT_GT(qmtest::CurveGLFixture::pixelsNear(image, 0, 0, 255), 10);   // points c
    EXPECT_GT(qmtest::CurveGLFixture::pixelsNear(image, 0, 255, 0), 10);   // handles
    EXPECT_GT(qmtest::CurveGLFixture::pixelsNear(image, 255, 128, 39), 10); // the first point
    EXPECT_EQ(qmtest::CurveGLFixture::pixelsNear(image, 255, 0, 0, 20), 0);
    // Picking part 2 of point 1 must make red appear, where before the pick there was none.
    s.pickCtrlPts_by_idx(1, 2);
    gl().begin(-50, 50, -50, 50);
    s.draw();
    image = gl().grab();
    EXPECT_GT(qmtest::CurveGLFixture::pixelsNear(image, 255, 0, 0, 20), 10);
}

TEST(BezierDraw, DrawingFramesLeavesTheCallersTransportAndTheGLStateAlone)
{
    ASSERT_TRUE(gl().ok());
    resetCurveGlobals();
    Bezier3DSpline s;
    buildArch(s, 3);
    curveFrame f;
    s.localFrame_s(30.0f, f);
    const FrameTransport before = s.transport();

    // Lighting and a line width of 2 are set before drawing, so the checks below can see whether
    // draw() restores them.
    glEnable(GL_LIGHTING);
    glLineWidth(2.0f);
    gl().begin(-50, 50, -50, 50);
    glEnable(GL_LIGHTING);
    s.draw();
    const QImage image = gl().grab();
    EXPECT_GT(qmtest::CurveGLFixture::pixelsNear(image, 255, 0, 0, 20), 10);  // tangents
    EXPECT_EQ(s.transport().lastArcLength, before.lastArcLength);
    EXPECT_EQ(s.transport().twistAngle, before.twistAngle);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f);
    glDisable(GL_LIGHTING);
    // Defaults are put back, because the shared context carries its state into later tests.
    glLineWidth(1.0f);
}

TEST(BezierDraw, AFrameCountOfZeroDrawsNoFramesAndReturns)
{
    ASSERT_TRUE(gl().ok());
    resetCurveGlobals();
    Bezier3DSpline s;
    buildArch(s, 3);
    s.m_showCtrlPts = 0;
    // Both a zero and a negative count must draw no frames.
    for (float count : {0.0f, -5.0f}) {
        g_framesToShow = count;
        gl().begin(-50, 50, -50, 50);
        s.draw();
        const QImage image = gl().grab();
        // Only the black end axes are left of the frames.
        EXPECT_EQ(qmtest::CurveGLFixture::pixelsNear(image, 255, 0, 0, 20), 0);
    }
    // This sets g_framesToShow back for the tests that follow.
    resetCurveGlobals();
}
