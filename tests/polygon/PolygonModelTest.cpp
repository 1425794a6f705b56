/*
 * Checks the CPolygon model without drawing anything. It covers the default style and how that
 * style follows the g_polygonDefault* settings, the sized constructor, cyclic vertex lookup, and
 * style copying with shared pens and brushes. It also covers the bounding box with its handles,
 * anchor moves, drag factors, the world/screen transform, destruction with holes, and the reset of
 * the module's globals. Each test builds polygons with polytest::makePoly or the constructors,
 * then asserts on public members and getters.
 */
#include "PolygonTestUtil.h"

#include "platform/testing/Fakes.h"

using polytest::makePoly;
using ModelTest = polytest::PolygonTest;

// Expected defaults: filled, solid, no vertices, a pen and fill brush built from the style
// colours, no texture brush and scale 1. On an empty polygon, getVertex(0) gives nullptr.
TEST_F(ModelTest, NewPolygonTakesTheDefaultStyle)
{
    CPolygon p;
    EXPECT_FALSE(p.closed());
    EXPECT_EQ(p.getVertexNum(), 0);
    EXPECT_TRUE(p.m_bFill);
    EXPECT_TRUE(p.m_solid);
    EXPECT_EQ(p.fillColor(), 0x64C8FAFAu);  // ARGB (100, 200, 250, 250)
    EXPECT_EQ(p.lineColor(), 0xFF000000u);
    EXPECT_EQ(p.vertexColor(), 0xFFFF4500u);  // (255, 255, 69, 0)
    EXPECT_EQ(p.m_penWidth, 1.0f);
    EXPECT_EQ(p.m_dashStyle, 0);
    ASSERT_TRUE(p.m_pen && p.m_texturePen && p.m_fillBrush);
    EXPECT_EQ(p.m_pen->color, 0xFF000000u);
    EXPECT_EQ(p.m_pen->width, 1.0f);
    EXPECT_EQ(p.m_fillBrush->color, 0x64C8FAFAu);
    EXPECT_FALSE(p.m_textureBrush);
    EXPECT_EQ(p.m_scale, 1.0f);
    EXPECT_FALSE(p.m_plg);
    EXPECT_EQ(p.getVertex(0), nullptr);
}

TEST_F(ModelTest, DefaultStyleFollowsTheSettings)
{
    // The settings are read when a polygon is constructed, so they are changed before p is built.
    // makeColorRef carries no alpha, and the line colour comes back opaque as 0xFF010203.
    g_polygonDefaultFill = 0;
    g_polygonDefaultLineRGB = makeColorRef(1, 2, 3).value;
    g_polygonDefaultPenWidth = 3;
    CPolygon p;
    EXPECT_FALSE(p.m_bFill);
    EXPECT_EQ(p.lineColor(), 0xFF010203u);
    EXPECT_EQ(p.m_penWidth, 3.0f);
}

TEST_F(ModelTest, SizedConstructorMakesAWorkPolygon)
{
    // A sized polygon gets n zero vertices, n screen points and a black vertex colour instead of
    // the default one.
    CPolygon p(4);
    EXPECT_EQ(p.getVertexNum(), 4);
    EXPECT_EQ(p.vertexColor(), 0xFF000000u);
    for (const Point2D* v : p.m_pts)
        EXPECT_TRUE(v->isZero());
    EXPECT_EQ(p.m_screenPts.size(), 4u);
    // A negative size is treated as zero.
    CPolygon none(-3);
    EXPECT_EQ(none.getVertexNum(), 0);
}

TEST_F(ModelTest, GetVertexIsCyclicOnClosedPolygonsOnly)
{
    auto open = makePoly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, false);
    auto closed = makePoly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, true);
    // On an open polygon, indices outside 0..4 give nullptr.
    EXPECT_EQ(open->getVertex(-1), nullptr);
    EXPECT_EQ(open->getVertex(5), nullptr);
    EXPECT_EQ(open->getVertex(4)->x, 4);
    // A closed polygon wraps indices modulo 5: 7 → 2, −1 → 4 and −11 → −11 + 15 = 4.
    EXPECT_EQ(closed->getVertex(-1)->x, 4);
    EXPECT_EQ(closed->getVertex(7)->x, 2);
    EXPECT_EQ(closed->getVertex(-11)->x, 4);
    // vertexAt wraps even on an open polygon, so 7 gives vertex 2.
    EXPECT_EQ(open->vertexAt(7)->x, 2);
    EXPECT_EQ(open->lastVertex()->x, 4);
    EXPECT_EQ(open->firstVertex()->x, 0);
}

TEST_F(ModelTest, CopyStyleSharesPensAndBrushes)
{
    CPolygon a, b;
    a.setLineColor(10, 20, 30, 255);
    a.setFillColor(makeColorRef(1, 2, 3), 50);
    b.copyStyle(a);
    // 10, 20 and 30 are 0x0A, 0x14 and 0x1E; the fill alpha 50 is 0x32.
    EXPECT_EQ(b.lineColor(), 0xFF0A141Eu);
    EXPECT_EQ(b.fillColor(), 0x32010203u);
    b.setLineWidth(3);
    // The outline of a is drawn with the shared pen, whose width changed; a's own member did not.
    EXPECT_EQ(a.m_pen->width, 3.0f);
    EXPECT_EQ(a.m_penWidth, 1.0f);
    b.setLineColor(0xFF00FF00u);
    EXPECT_EQ(a.m_pen->color, 0xFF00FF00u);
    // lineColor() reads a's own colour member, so it keeps the old value while the shared pen
    // shows the new one.
    EXPECT_EQ(a.lineColor(), 0xFF0A141Eu);
    // The texture pen keeps its colour.
    EXPECT_EQ(a.m_texturePen->color, 0xFF000000u);
}

TEST_F(ModelTest, CopyStyleLeavesTheIdToTheCaller)
{
    // The id is the polygon's index in its line set: copying a style does not renumber.
    CPolygon a, b;
    a.m_id = 7;
    b.m_id = 3;
    b.copyStyle(a);
    EXPECT_EQ(b.m_id, 3);
}

TEST_F(ModelTest, CopyStyleReachesTheHoles)
{
    CPolygon source;
    source.setLineColor(makeColorRef(9, 8, 7));
    source.setDashStyle(2);
    auto target = makePoly({{0, 0}, {10, 0}, {10, 10}}, true);
    auto hole = std::make_shared<CPolygon>();
    target->m_holes.push_back(hole);
    // copyStyle reaches into the holes: the hole ends up with source's very pen object and its
    // dash style, and that style is also on the pen itself.
    target->copyStyle(source);
    EXPECT_EQ(hole->lineColor(), 0xFF090807u);
    EXPECT_EQ(hole->m_pen, source.m_pen);
    EXPECT_EQ(hole->m_dashStyle, 2);
    EXPECT_EQ(source.m_pen->dashStyle, 2);
}

TEST_F(ModelTest, ColourSettersTakeLowBytes)
{
    CPolygon p;
    // 257 keeps only its low byte, 1.
    p.setLineColor(256 + 1, 2, 3, 255);
    EXPECT_EQ(p.lineColor(), 0xFF010203u);
    p.setFillColor(makeColorRef(200, 100, 50), 7);
    // 200, 100 and 50 are 0xC8, 0x64 and 0x32, with alpha 7 in the top byte; the brush holds the
    // same value.
    EXPECT_EQ(p.fillColor(), 0x07C86432u);
    EXPECT_EQ(p.m_fillBrush->color, 0x07C86432u);
}

TEST_F(ModelTest, BoundingBoxAndHandles)
{
    // A one-point polygon has a zero-size box, so all eight handles and the box centre coincide at
    // the point.
    auto single = makePoly({{2, 3}}, false);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(single->getHandle(k).x, 2);
        EXPECT_EQ(single->getHandle(k).y, 3);
    }
    EXPECT_EQ(single->m_bboxCenter.x, 2);
    auto p = makePoly({{0, 0}, {4, 0}, {4, 2}}, true);
    // Handles run from (minX, minY) up the left side, across the top, down the right side and back
    // along the bottom. For the box (0,0)–(4,2), handle 1 is (0, 1) and handle 7 is (2, 0).
    const double expected[8][2] = {{0, 0}, {0, 1}, {0, 2}, {2, 2}, {4, 2}, {4, 1}, {4, 0}, {2, 0}};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(p->getHandle(k).x, expected[k][0]) << k;
        EXPECT_EQ(p->getHandle(k).y, expected[k][1]) << k;
    }
    EXPECT_EQ(p->getHandle(8).x, 2);  // anchor at the box centre after update(true)
    EXPECT_EQ(p->getHandle(8).y, 1);
    CPolygon empty;
    // An empty polygon leaves the box at its start values, min 99999 and max −99999.
    empty.computeBoundingBox();
    EXPECT_EQ(empty.m_minX, 99999);
    EXPECT_EQ(empty.m_maxX, -99999);
    // Beyond the empty box's values, on either side.
    for (const double c : {150000.0, -250000.0}) {
        // The centre is (c + c + 10) / 2 = c + 5.
        auto far = makePoly({{c, c}, {c + 10, c}, {c + 10, c + 4}}, true);
        EXPECT_EQ(far->m_minX, c) << c;
        EXPECT_EQ(far->m_minY, c) << c;
        EXPECT_EQ(far->m_maxX, c + 10) << c;
        EXPECT_EQ(far->m_maxY, c + 4) << c;
        EXPECT_EQ(far->m_bboxCenter.x, c + 5) << c;
    }
}

TEST_F(ModelTest, AnchorOperations)
{
    auto p = makePoly({{0, 0}, {4, 0}, {4, 2}}, true);
    // Screen = scale · world + offset, so vertex 1 (4, 0) maps to 2 · 4 + 10 = 18.
    p->setViewTransform(2, 10, 20);
    p->setAnchorToVertex(1);
    EXPECT_EQ(p->getHandle(8).x, 4);
    EXPECT_EQ(p->m_screenHandles[8].X, 18.0f);
    // moveAnchor adds its argument: the anchor goes from (4, 0) to (5, 1), whose screen y is 2 · 1
    // + 20 = 22.
    p->moveAnchor(Point2D(1, 1));
    EXPECT_EQ(p->getHandle(8).y, 1);
    EXPECT_EQ(p->m_screenHandles[8].Y, 22.0f);
    // Handle 2 is the box's (minX, maxY) corner, (0, 2).
    p->setAnchorToHandle(2);
    EXPECT_EQ(p->getHandle(8).x, 0);
    EXPECT_EQ(p->getHandle(8).y, 2);
    // The box centre is (2, 1).
    p->setAnchorToCenter();
    EXPECT_EQ(p->getHandle(8).x, 2);
    p->setAnchorToFirstVertex();
    EXPECT_EQ(p->getHandle(8).x, 0);
    p->setAnchorToVertex(99);  // cyclic on a closed polygon: vertex 0
    EXPECT_EQ(p->getHandle(8).x, 0);
}

TEST_F(ModelTest, DragFactorsAreNeutralNearTheAnchor)
{
    CPolygon p;
    // With the anchor at (1, 2), the expected scale factors fit (new − anchor) / (old − anchor)
    // per axis, e.g. (11 − 1) / (6 − 1) = 2 and (7 − 2) / (12 − 2) = 0.5.
    p.setAnchor(Point2D(1, 2));
    EXPECT_EQ(p.scaleFactorX(1 + 1e-9, 5), 1.0);
    // A shear factor is 0 when the start point lies on the anchor's line: y = 2 for shearScaleX, x
    // = 1 for shearScaleY.
    EXPECT_EQ(p.shearScaleX(0, 2, 5, 2), 0.0);
    EXPECT_EQ(p.shearScaleY(1, 0, 5, 2), 0.0);
    EXPECT_DOUBLE_EQ(p.scaleFactorX(6, 11), 2.0);
    EXPECT_DOUBLE_EQ(p.scaleFactorY(12, 7), 0.5);
    // Otherwise the expected shear is the cross-axis move over the distance from the anchor: (5 −
    // 0) / (12 − 2) = 0.5.
    EXPECT_DOUBLE_EQ(p.shearScaleX(0, 12, 5, 12), 0.5);
    EXPECT_DOUBLE_EQ(p.shearScaleY(11, 0, 11, 5), 0.5);
    // Within the world pick tolerance (4 at start) the factors stay neutral.
    EXPECT_EQ(p.scaleFactorX(4.9, 10), 1.0);
    // Seen from the anchor (1, 2), the point (2, 2) lies along +x and (1, 3) along +y, so the
    // angle is a quarter turn.
    EXPECT_NEAR(p.rotationAngle(2, 2, 1, 3), 3.14159265358979 / 2, 1e-12);
}

TEST_F(ModelTest, ScreenTransform)
{
    CPolygon p;
    p.setViewTransform(2, 10, 20);
    // 2 · 1 + 10 = 12 and 2 · 1 + 20 = 22.
    PointF s = p.worldToScreen(1.0, 1.0);
    EXPECT_EQ(s.X, 12.0f);
    EXPECT_EQ(s.Y, 22.0f);
    double x, y;
    // The inverse transform gives (14 − 10) / 2 = 2 and (26 − 20) / 2 = 3.
    p.screenToWorldInt(14, 26, x, y);
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(y, 3.0);
}

TEST_F(ModelTest, DestroyingAPolygonEmptiesButKeepsItsHoles)
{
    std::shared_ptr<CPolygon> hole = makePoly({{1, 1}, {1, 2}, {2, 2}}, true);
    {
        auto outer = makePoly({{0, 0}, {5, 0}, {5, 5}}, true);
        outer->m_holes.push_back(hole);
        outer->m_pcaBoxPolygon = std::make_unique<CPolygon>();
    }
    // After outer is destroyed, only this test holds the hole, and the hole has been emptied of
    // its vertices.
    EXPECT_EQ(hole.use_count(), 1);
    EXPECT_EQ(hole->getVertexNum(), 0);
}

TEST_F(ModelTest, VertexCountWithHoles)
{
    auto outer = makePoly({{0, 0}, {5, 0}, {5, 5}}, true);
    outer->m_holes.push_back(makePoly({{1, 1}, {1, 2}, {2, 2}, {2, 1}}, true));
    // 3 outer vertices plus 4 in the hole.
    EXPECT_EQ(outer->getVertexNumWithHoles(), 7);
}

TEST_F(ModelTest, GlobalsResetToTheirStartValues)
{
    g_screenHitTolerance = 1;
    g_worldPickTolerance = 9;
    g_linearRotation = 0;
    g_splineSampleStep = 1;
    g_localFrameParam2 = 3;
    g_reunifyLocalFrame = true;
    g_outTo2d = false;
    g_outTo3d = false;
    g_localFrameRebuild = true;
    // Every global is expected at its start value afterwards, whether or not it was changed above.
    resetPolygonGlobals();
    EXPECT_EQ(g_screenHitTolerance, 6.0);
    EXPECT_EQ(g_pickRadius, 4.0);
    EXPECT_EQ(g_worldPickTolerance, 4.0);
    EXPECT_EQ(g_linearRotation, 1);
    EXPECT_EQ(g_localFrameFalloff, 0.5f);
    EXPECT_EQ(g_splineSampleStep, 5.0);
    EXPECT_FALSE(g_useFitDirection);
    EXPECT_EQ(g_localFrameParam2, 1.0f);
    EXPECT_FALSE(g_reunifyLocalFrame);
    EXPECT_FALSE(g_localFrameRebuild);
    EXPECT_TRUE(g_outTo2d);
    EXPECT_TRUE(g_outTo3d);
}
