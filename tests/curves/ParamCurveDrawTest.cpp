// Drawing of the curve on a surface, probed on rendered pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "curves/CurveGlobals.h"
#include "curves/ParamCurve.h"
#include "polygon/PolygonGlobals.h"
#include "tests/curves/CurveGLFixture.h"
#include "tests/curves/ParamCurveTestUtil.h"

namespace {

qmtest::CurveGLFixture& gl()
{
    static qmtest::CurveGLFixture fixture;
    return fixture;
}

void addOnFlatHalf(param3DCurve& c, double u, double v)
{
    int f;
    double w[3];
    ASSERT_TRUE(c.surfaceMap()->locate({u, v}, f, w));
    c.addCtrlPts({u, v, 10}, f, {0, 0, -1});
}

// A curve on the folded strip from the flat half over the fold: its normal turns.
void curveOverTheFold(param3DCurve& c)
{
    c.setSurfaceMap(curvetest::foldedStrip());
    addOnFlatHalf(c, 20, 50);
    int f;
    double w[3];
    ASSERT_TRUE(c.surfaceMap()->locate({150, 50}, f, w));
    c.addCtrlPts({-10, 50, 50}, f, {1, 0, 0});
}

}  // namespace

TEST(ParamCurveDraw, OneControlPointDrawsNothingTwoDrawTheCurveAndPoints)
{
    ASSERT_TRUE(gl().ok());
    resetCurveGlobals();
    resetPolygonGlobals();
    param3DCurve c;
    c.draw();  // no surface: nothing, no failure
    c.setSurfaceMap(curvetest::foldedStrip());
    c.m_showCurve = 1;
    c.m_showLocalFrame = 0;
    addOnFlatHalf(c, 20, 50);
    gl().begin(0, 100, 0, 100);  // the flat half seen from above
    c.draw();
    EXPECT_EQ(qmtest::CurveGLFixture::drawnPixels(gl().grab()), 0);

    addOnFlatHalf(c, 80, 50);
    gl().begin(0, 100, 0, 100);
    c.draw();
    const QImage image = gl().grab();
    EXPECT_GT(qmtest::CurveGLFixture::pixelsNear(image, 184, 122, 87), 10);  // the curve
    EXPECT_GT(qmtest::CurveGLFixture::pixelsNear(image, 0, 0, 0, 30), 40);   // the first point, size 18
    EXPECT_GT(qmtest::CurveGLFixture::pixelsNear(image, 0, 0, 255, 30), 10); // the second point
}

TEST(ParamCurveDraw, FramesAtACountOfZeroAreLeftOut)
{
    ASSERT_TRUE(gl().ok());
    resetCurveGlobals();
    param3DCurve c;
    c.setSurfaceMap(curvetest::foldedStrip());
    c.m_showCtrlPts = 0;
    addOnFlatHalf(c, 20, 50);
    addOnFlatHalf(c, 80, 50);
    gl().begin(0, 100, 0, 100);
    c.draw();
    EXPECT_GT(qmtest::CurveGLFixture::pixelsNear(gl().grab(), 255, 0, 0, 20), 10);  // tangents
    g_framesToShow = 0.0f;
    gl().begin(0, 100, 0, 100);
    c.draw();
    EXPECT_EQ(qmtest::CurveGLFixture::drawnPixels(gl().grab()), 0);
    resetCurveGlobals();
}

TEST(ParamCurveDraw, NormalBallOnlyWithSmoothNormals)
{
    ASSERT_TRUE(gl().ok());
    resetCurveGlobals();
    param3DCurve c;
    curveOverTheFold(c);
    c.m_smoothNormal = false;
    gl().begin(-1200, -800, -200, 200);
    glColor3f(0.5f, 0.5f, 0.5f);
    c.drawNormalBall();
    EXPECT_EQ(qmtest::CurveGLFixture::drawnPixels(gl().grab()), 0);
    c.m_smoothNormal = true;
    gl().begin(-1200, -800, -200, 200);
    glColor3f(0.5f, 0.5f, 0.5f);
    c.drawNormalBall();
    const QImage image = gl().grab();
    EXPECT_GT(qmtest::CurveGLFixture::drawnPixels(image), 100);  // the wire sphere and the curve
}

TEST(ParamCurveDraw, NormalBallLeavesTheStateItFoundForWhatIsDrawnAfterIt)
{
    // The ball is drawn off to the side in wire mode; the walls, the curve mesh and the picks
    // drawn after it must land where they belong, filled.
    ASSERT_TRUE(gl().ok());
    resetCurveGlobals();
    param3DCurve c;
    curveOverTheFold(c);
    c.m_showMeshNormal = true;
    c.m_colorSmoothNormal = true;
    gl().begin(-200, 200, -200, 200);
    glEnable(GL_LIGHTING);
    glLineWidth(1.0f);
    GLdouble before[16], after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, before);
    c.drawNormalBall();
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(modes[1], GL_FILL);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLfloat width = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
    // A red square over the middle quarter of the view, drawn after the ball, fills it.
    glDisable(GL_LIGHTING);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex3d(-100, -100, 0);
    glVertex3d(100, -100, 0);
    glVertex3d(100, 100, 0);
    glVertex3d(-100, 100, 0);
    glEnd();
    EXPECT_GT(qmtest::CurveGLFixture::pixelsNear(gl().grab(), 255, 0, 0), 32 * 32 * 9 / 10);
}

TEST(ParamCurveDraw, WallLightingIsTheStoredViewStyle)
{
    // The curve keeps the view's style for the walls: what setupLighting sets is the view's
    // light, front material (the back at half of it), shininess, culling and shading.
    ASSERT_TRUE(gl().ok());
    RenderStyle view;
    view.cullBack = true;
    view.smooth = false;
    view.shininess = 42.0f;
    for (int k = 0; k < 4; ++k) {
        view.lightDiffuse[k] = 0.1f * (k + 1);
        view.frontDiffuse[k] = 0.2f * (k + 1);
    }
    view.background[0] = 0.7f;
    param3DCurve c;
    EXPECT_FALSE(c.m_style.cullBack);  // no culling until the view stores its style
    c.m_style.copyLitStyleFrom(view);
    EXPECT_EQ(c.m_style.background[0], 0.0f);  // not part of what the curve keeps
    gl().begin(0, 1, 0, 1);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    c.setupLighting();
    GLfloat light[4], front[4], back[4], shininess = 0.0f;
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, light);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, front);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, back);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    GLint shade = 0, frontFace = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    const bool culling = glIsEnabled(GL_CULL_FACE);
    glPopAttrib();
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(light[k], 0.1f * (k + 1)) << k;
        EXPECT_FLOAT_EQ(front[k], 0.2f * (k + 1)) << k;
        EXPECT_FLOAT_EQ(back[k], 0.1f * (k + 1)) << k;
    }
    EXPECT_FLOAT_EQ(shininess, 42.0f);
    EXPECT_EQ(shade, GL_FLAT);
    EXPECT_EQ(frontFace, GL_CCW);
    EXPECT_TRUE(culling);
}

// With the Gaussian filter on, a paint draws g_framesToShow frames; the filtered normals are
// computed at the first paint after a change, and the paints after it draw the same frames
// without computing them again.
TEST(ParamCurveDraw, FilteredFramesAreComputedAtTheFirstPaintAfterAChange)
{
    ASSERT_TRUE(gl().ok());
    resetCurveGlobals();
    resetPolygonGlobals();
    param3DCurve c;
    curveOverTheFold(c);
    c.m_showLocalFrame = 1;
    c.m_gaussianFilter = true;
    ASSERT_TRUE(c.setGaussianParams({2.0, 40, 8.0}));
    g_framesToShow = 300.0f;
    const size_t before = c.filteredNormalComputations();
    gl().begin(0, 100, 0, 100);
    c.draw();
    const QImage first = gl().grab();
    // 300 frames (or 301 with the curve's end); the frame at arc length 0 may come from the
    // parameters' own check, which tried them at the samples.
    const size_t perPaint = c.filteredNormalComputations() - before;
    EXPECT_GE(perPaint, 299u);
    EXPECT_LE(perPaint, 301u);
    EXPECT_GT(qmtest::CurveGLFixture::drawnPixels(first), 0);
    for (int paint = 0; paint < 3; ++paint) {
        gl().begin(0, 100, 0, 100);
        c.draw();
        EXPECT_EQ(gl().grab(), first);
    }
    EXPECT_EQ(c.filteredNormalComputations(), before + perPaint);
    // New parameters: the next paint computes them once more.
    ASSERT_TRUE(c.setGaussianParams({2.5, 40, 8.0}));
    const size_t changed = c.filteredNormalComputations();
    for (int paint = 0; paint < 2; ++paint) {
        gl().begin(0, 100, 0, 100);
        c.draw();
    }
    EXPECT_EQ(c.filteredNormalComputations(), changed + perPaint);
}
