/*
 * Checks the affine transforms of CPolygon, their anchor-based and drag-driven forms, mirroring
 * and the view transform against hand-computed vertices. Each case starts from a fresh triangle,
 * sets the anchor, applies one call and then checks the vertices, the anchor handle, the box
 * minimum and the screen points, so every transform must refresh that derived state. Further tests
 * follow holes, box handles and the PCA box through the same calls.
 */
#include <cmath>
#include <functional>

#include "PolygonTestUtil.h"

using polytest::Coords;
using polytest::expectCoords;
using polytest::makePoly;
using TransformTest = polytest::PolygonTest;

namespace {
const double kPi = 3.14159265358979323846;

// Shoelace sum, positive for counterclockwise order; the closing edge counts only if vertexAt
// wraps index n back to vertex 0.
double signedArea(const CPolygon& p)
{
    double a = 0;
    int n = p.getVertexNum();
    for (int i = 0; i < n; ++i) {
        const Point2D& u = *p.vertexAt(i);
        const Point2D& v = *p.vertexAt(i + 1);
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}
}  // namespace

// Worked traces: shearX(0.5, 1) adds 0.5 * (y - 1) to x, taking (3, 2) to 3.5. shearY(2, 1) adds 2
// * (x - 1) to y, taking (3, 2) to 6. mirrorX(0) negates x and reverses the order, so the box x
// -3..-1, y 0..2 centres the anchor at (-2, 1). rotateByDrag from (11, 0) to (1, 10) turns 90
// degrees about (1, 0), taking (3, 0) to (1, 2).
TEST_F(TransformTest, TransformTableWithHandComputedResults)
{
    // Triangle (1,0) (3,0) (3,2); anchor moved to (1, 0) before each transform.
    struct Case {
        const char* name;
        std::function<void(CPolygon&)> apply;
        Coords expected;
        Point2D anchor;
    } cases[] = {
        {"translate", [](CPolygon& p) { p.translate(2, -1); }, {{3, -1}, {5, -1}, {5, 1}}, {3, -1}},
        {"shearX", [](CPolygon& p) { p.shearX(0.5, 1); }, {{0.5, 0}, {2.5, 0}, {3.5, 2}}, {0.5, 0}},
        {"shearY", [](CPolygon& p) { p.shearY(2, 1); }, {{1, 0}, {3, 4}, {3, 6}}, {1, 0}},
        {"rotate", [](CPolygon& p) { p.rotate(kPi / 2, 0, 0); }, {{0, 1}, {0, 3}, {-2, 3}}, {0, 1}},
        {"scaleX", [](CPolygon& p) { p.scaleX(2, 1); }, {{1, 0}, {5, 0}, {5, 2}}, {1, 0}},
        {"scaleY", [](CPolygon& p) { p.scaleY(-1, 1); }, {{1, 2}, {3, 2}, {3, 0}}, {1, 2}},
        {"scale", [](CPolygon& p) { p.scale(2, 3, 0, 0); }, {{2, 0}, {6, 0}, {6, 6}}, {2, 0}},
        {"scaleXAboutAnchor", [](CPolygon& p) { p.scaleXAboutAnchor(2); }, {{1, 0}, {5, 0}, {5, 2}}, {1, 0}},
        {"scaleAboutAnchor", [](CPolygon& p) { p.scaleAboutAnchor(2, 0.5); }, {{1, 0}, {5, 0}, {5, 1}}, {1, 0}},
        {"rotateAboutAnchor", [](CPolygon& p) { p.rotateAboutAnchor(kPi); }, {{1, 0}, {-1, 0}, {-1, -2}}, {1, 0}},
        {"shearXAboutAnchor", [](CPolygon& p) { p.shearXAboutAnchor(1); }, {{1, 0}, {3, 0}, {5, 2}}, {1, 0}},
        {"shearYAboutAnchor", [](CPolygon& p) { p.shearYAboutAnchor(1); }, {{1, 0}, {3, 2}, {3, 4}}, {1, 0}},
        // Mirrors reverse the order and put the anchor at the new box centre.
        {"mirrorX", [](CPolygon& p) { p.mirrorX(0); }, {{-3, 2}, {-3, 0}, {-1, 0}}, {-2, 1}},
        {"mirrorYAboutAnchor", [](CPolygon& p) { p.mirrorYAboutAnchor(); }, {{3, -2}, {3, 0}, {1, 0}}, {2, -1}},
        // Drags: factors from the anchor (1, 0); the world pick tolerance is 4.
        {"scaleByDrag", [](CPolygon& p) { p.scaleByDrag(6, 5, 11, 10); }, {{1, 0}, {5, 0}, {5, 4}}, {1, 0}},
        {"scaleIsotropicByDrag",
         [](CPolygon& p) { p.scaleIsotropicByDrag(6, 10, 11, -5); },
         {{1, 0}, {0, 0}, {0, -1}},
         {1, 0}},
        {"scaleXByDrag near anchor", [](CPolygon& p) { p.scaleXByDrag(2, 30); }, {{1, 0}, {3, 0}, {3, 2}}, {1, 0}},
        {"shearXByDrag", [](CPolygon& p) { p.shearXByDrag(0, 10, 5, 10); }, {{1, 0}, {3, 0}, {4, 2}}, {1, 0}},
        {"rotateByDrag", [](CPolygon& p) { p.rotateByDrag(11, 0, 1, 10); }, {{1, 0}, {1, 2}, {-1, 2}}, {1, 0}},
    };
    // The factor 2 expected from scaleByDrag on both axes is the second point's offset from the
    // anchor over the first's: (11 - 1) / (6 - 1) and 10 / 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = makePoly({{1, 0}, {3, 0}, {3, 2}}, true);
        p->setAnchor(Point2D(1, 0));
        c.apply(*p);
        expectCoords(*p, c.expected, 1e-12);
        // Handle 8 is compared with each case's expected anchor.
        EXPECT_NEAR(p->getHandle(8).x, c.anchor.x, 1e-12);
        EXPECT_NEAR(p->getHandle(8).y, c.anchor.y, 1e-12);
        // Box, normals and screen points follow the new vertices.
        double minX = 1e9;
        for (const auto& v : p->m_pts)
            minX = std::min(minX, v->x);
        // The stored box minimum must match a fresh scan of the moved vertices.
        EXPECT_NEAR(p->m_minX, minX, 1e-12);
        ASSERT_EQ(p->m_screenPts.size(), 3u);
        // Screen points are floats, hence the looser 1e-6.
        EXPECT_NEAR(p->m_screenPts[2].X, p->m_pts[2]->x, 1e-6);
    }
}

TEST_F(TransformTest, ShearAboutAnchorMovesTheBoxHandles)
{
    auto p = makePoly({{0, 4}, {0, 2}, {2, 2}}, false);
    p->setAnchor(Point2D(0, 2));
    // Shearing about the anchor (0, 2) moves (0, 4) by 0.5 * (4 - 2) = 1 in x.
    p->shearXAboutAnchor(0.5);
    EXPECT_DOUBLE_EQ(p->m_pts[0]->x, 1.0);
    EXPECT_EQ(p->getHandle(8).x, 0);
    EXPECT_EQ(p->getHandle(8).y, 2);
    // The sheared points are (1, 4), (0, 2) and (2, 2), so handle 4 sits at the box corner of
    // largest x and y, (2, 4).
    EXPECT_EQ(p->getHandle(4).x, 2);
    EXPECT_EQ(p->getHandle(4).y, 4);
}

TEST_F(TransformTest, MirrorKeepsCounterclockwiseOrientation)
{
    auto p = makePoly({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, true);
    ASSERT_GT(signedArea(*p), 0);
    p->setAnchor(Point2D(7, 7));
    // Mirroring about y = 7 maps y to 14 - y, so the box y 0..2 becomes 12..14 with centre 13.
    // Reversing the order keeps the area positive.
    p->mirrorYAboutAnchor();
    EXPECT_GT(signedArea(*p), 0);
    EXPECT_EQ(p->getHandle(8).x, 2);
    EXPECT_EQ(p->getHandle(8).y, 13);
}

TEST_F(TransformTest, TransformsReachTheHoles)
{
    auto p = makePoly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    p->m_holes.push_back(makePoly({{2, 2}, {2, 4}, {4, 4}}, true));
    p->translate(1, 1);
    EXPECT_EQ(p->m_holes[0]->m_pts[0]->x, 3);
    p->rotate(kPi, 0, 0);
    EXPECT_NEAR(p->m_holes[0]->m_pts[0]->x, -3, 1e-12);
    // Hole vertex (2, 2) went to (3, 3), then (-3, -3). The mirror gives (3, -3), (3, -5), (5,
    // -5), and the reversal puts (5, -5) first.
    p->mirrorX(0);
    // The mirrored hole is reversed too.
    EXPECT_NEAR(p->m_holes[0]->m_pts[0]->x, 5, 1e-12);
    EXPECT_NEAR(p->m_holes[0]->m_pts[0]->y, -5, 1e-12);
}

TEST_F(TransformTest, SetViewTransformReachesHolesAndSetsThePickTolerance)
{
    auto p = makePoly({{1, 1}, {3, 1}, {3, 3}}, true);
    p->m_holes.push_back(makePoly({{2, 2}, {2, 2.5}, {2.5, 2.5}}, true));
    // Scale 2 and offset (10, 20): (1, 1) maps to 2 * 1 + 10 = 12 and 2 * 1 + 20 = 22, the hole's
    // (2, 2) maps to 14, and the box's right edge x = 3 maps to handle X 16.
    p->setViewTransform(2, 10, 20);
    // The pick tolerance is global and set by this call; 4 at scale 2 and 2 at scale -4 both match
    // 8 / |scale|.
    EXPECT_EQ(g_worldPickTolerance, 4.0);
    EXPECT_EQ(p->m_screenPts[0].X, 12.0f);
    EXPECT_EQ(p->m_screenPts[0].Y, 22.0f);
    EXPECT_EQ(p->m_holes[0]->m_screenPts[0].X, 14.0f);
    EXPECT_EQ(p->m_holes[0]->m_scale, 2.0f);
    EXPECT_EQ(p->m_screenHandles[4].X, 16.0f);
    // One figure for the outline and one for the hole.
    ASSERT_EQ(p->path().figures.size(), 2u);
    p->setViewTransform(-4, 0, 0);
    EXPECT_EQ(g_worldPickTolerance, 2.0);  // a mirrored view keeps a positive tolerance
    EXPECT_EQ(p->m_screenPts[0].X, -4.0f);
    EXPECT_TRUE(p->path().figures[0].closed);
}

TEST_F(TransformTest, TranslateMovesThePcaBoxButRotateDoesNot)
{
    auto p = makePoly({{0, 0}, {4, 0}}, false);
    p->m_pcaBoxPolygon = makePoly({{0, -1}, {4, -1}}, false);
    p->m_showPCABBox = true;
    p->translate(1, 2);
    EXPECT_EQ(p->m_pcaBoxPolygon->m_pts[0]->x, 1);
    EXPECT_EQ(p->m_pcaBoxPolygon->m_pts[0]->y, 1);
    EXPECT_EQ(p->getHandle(8).x, 3);  // the anchor moved with the shape
    p->rotate(kPi, 0, 0);
    // Rotation leaves the PCA box where translate put it.
    EXPECT_EQ(p->m_pcaBoxPolygon->m_pts[0]->x, 1);
}
