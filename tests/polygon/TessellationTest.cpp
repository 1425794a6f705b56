// Tessellation through the GLU tessellator, headless: the triangles collected on the CPU, the
// capacities of the vertex arrays with their messages, and the winding rule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "polygon/Tessellation.h"
#include "tests/common/TestUtil.h"

namespace {

class TessellationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetPolygonGlobals();
        resetTessellationState();
    }
    void TearDown() override
    {
        resetPolygonGlobals();
        resetTessellationState();
    }
};

// A polygon with the 3D points of its vertices at z = 0.
std::unique_ptr<CPolygon> polygon3D(const std::vector<Point2D>& pts)
{
    auto p = std::make_unique<CPolygon>();
    for (const Point2D& v : pts) {
        p->addVertex(v.x, v.y);
        p->push3DPoint(Point3D(v.x, v.y, 0.0));
    }
    p->setClosed();
    return p;
}

std::vector<Point2D> square(double x, double y, double size)
{
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

std::vector<Point2D> regularPolygon(int n, double radius, double cx = 0.0, double cy = 0.0)
{
    std::vector<Point2D> pts;
    for (int i = 0; i < n; ++i) {
        double a = 2.0 * M_PI * i / n;
        pts.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    return pts;
}

double trianglesArea()
{
    double area = 0.0;
    for (size_t i = 0; i + 2 < g_tessTriangles.size(); i += 3) {
        const Point3D &a = g_tessTriangles[i], &b = g_tessTriangles[i + 1], &c = g_tessTriangles[i + 2];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5;
    }
    return area;
}

TEST_F(TessellationTest, SquareWithoutContextGivesTwoTrianglesAndNoList)
{
    auto p = polygon3D(square(0, 0, 10));
    EXPECT_EQ(tessellatePolygon(*p, 0, 0, 1), 0u);
    EXPECT_EQ(g_tessTriangles.size(), 6u);
    EXPECT_DOUBLE_EQ(trianglesArea(), 100.0);
    EXPECT_EQ(g_tessellator, nullptr);
}

TEST_F(TessellationTest, SquareWithHoleLeavesTheHoleEmpty)
{
    auto p = polygon3D(square(0, 0, 10));
    std::vector<Point2D> hole = square(3, 3, 4);
    std::reverse(hole.begin(), hole.end());
    p->m_holes.push_back(PolygonPtr(polygon3D(hole).release()));
    tessellatePolygon(*p, 0, 0, 1);
    EXPECT_EQ(g_tessTriangles.size(), 8u * 3u);
    EXPECT_DOUBLE_EQ(trianglesArea(), 84.0);
}

TEST_F(TessellationTest, TwoDisjointSquaresGiveFourTriangles)
{
    // Each outer polygon is a contour of its own: joined into one contour the squares crossed
    // and, without a combine callback, nothing was drawn.
    auto a = polygon3D(square(0, 0, 1));
    auto b = polygon3D(square(5, 0, 1));
    {
        qmtest::StderrCapture err;
        tessellatePolygons({a.get(), b.get()}, {}, 0, 0, 1);
        EXPECT_EQ(err.take().find("[ERROR]"), std::string::npos);
    }
    EXPECT_EQ(g_tessTriangles.size(), 4u * 3u);
    EXPECT_DOUBLE_EQ(trianglesArea(), 2.0);
    EXPECT_EQ(g_tessOuterSizes, (std::vector<std::int32_t>{4, 4}));
    EXPECT_EQ(g_tessContourVertexCount, 8);
}

// An open polyline with the 3D points of its vertices at z = 0.
std::unique_ptr<CPolygon> openLine3D(const std::vector<Point2D>& pts)
{
    auto p = polygon3D(pts);
    p->setOpen();
    return p;
}

TEST_F(TessellationTest, OpenThreeLineSectionTessellatesIntoOneRing)
{
    // Three open sub-lines end to end, the ring closed by the tessellator: a 10 x 5 rectangle.
    auto bottom = openLine3D({{0, 0}, {10, 0}});
    auto right = openLine3D({{10, 0}, {10, 5}});
    auto top = openLine3D({{10, 5}, {5, 5}, {0, 5}});
    qmtest::StderrCapture err;
    tessellatePolygons({bottom.get(), right.get(), top.get()}, {}, 0, 0, 1);
    EXPECT_EQ(err.take().find("[ERROR]"), std::string::npos);
    EXPECT_NEAR(trianglesArea(), 50.0, 1e-9);
    EXPECT_EQ(g_tessOuterSizes, (std::vector<std::int32_t>{5}));  // shared end points once
}

TEST_F(TessellationTest, BarSectionOfTwoSidesGivesTheQuadrilateral)
{
    // The two sides of a bar between two cuts share no point: joined they bound the bar.
    auto lower = openLine3D({{0, 0}, {4, 0}, {8, 0}});
    auto upper = openLine3D({{8, 2}, {0, 2}});
    auto hole = polygon3D({{1, 0.5}, {1, 1.5}, {2, 1.5}, {2, 0.5}});
    tessellatePolygons({lower.get(), upper.get()}, {hole.get()}, 0, 0, 1);
    EXPECT_NEAR(trianglesArea(), 16.0 - 1.0, 1e-9);
    EXPECT_EQ(g_tessOuterSizes, (std::vector<std::int32_t>{5}));
    EXPECT_GT(g_tessTriangles.size(), 0u);
}

TEST_F(TessellationTest, ClosedOutersStaySeparateBesideAnOpenChain)
{
    // A closed square, then an open chain back to its start (the repeated start is dropped),
    // then another closed square: three contours, each filled on its own.
    auto a = polygon3D(square(0, 0, 1));
    auto first = openLine3D({{5, 0}, {7, 0}, {7, 2}});
    auto second = openLine3D({{7, 2}, {5, 2}, {5, 0}});
    auto b = polygon3D(square(10, 0, 1));
    tessellatePolygons({a.get(), first.get(), second.get(), b.get()}, {}, 0, 0, 1);
    EXPECT_EQ(g_tessOuterSizes, (std::vector<std::int32_t>{4, 4, 4}));
    EXPECT_NEAR(trianglesArea(), 1.0 + 4.0 + 1.0, 1e-9);
}

TEST_F(TessellationTest, SelfCrossingContourIsCombined)
{
    // A bow tie: the combine callback supplies the crossing point.
    auto p = polygon3D({{0, 0}, {2, 2}, {2, 0}, {0, 2}});
    qmtest::StderrCapture err;
    tessellatePolygon(*p, 0, 0, 1);
    EXPECT_EQ(err.take(), "");
    EXPECT_EQ(g_tessTriangles.size(), 2u * 3u);
    EXPECT_DOUBLE_EQ(trianglesArea(), 2.0);
}

TEST_F(TessellationTest, WindingRuleDecidesWhatOverlapsFill)
{
    // Two overlapping squares of the same orientation: the overlap (1 x 1) is filled under the
    // non-zero rule and left empty under the odd rule; 5 is no rule and leaves GLU's odd.
    struct Case {
        int rule;
        double area;
    };
    for (Case c : {Case{0, 6.0}, Case{1, 7.0}, Case{2, 7.0}, Case{4, 1.0}, Case{5, 6.0}}) {
        g_tessWindingRule = c.rule;
        auto a = polygon3D(square(0, 0, 2));
        auto b = polygon3D(square(1, 1, 2));
        tessellatePolygons({a.get(), b.get()}, {}, 0, 0, 1);
        EXPECT_NEAR(trianglesArea(), c.area, 1e-9) << "rule " << c.rule;
    }
}

TEST_F(TessellationTest, NonFiniteInputIsRefusedWithAMessage)
{
    // A NaN or an infinite coordinate in an outer contour, in a hole, or in the normal: nothing
    // is handed to GLU and the last triangles are dropped.
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        double outerX, holeY, normalZ;
    } cases[] = {{"outer", nan, 3, 1}, {"hole", 1, inf, 1}, {"normal", 1, 3, nan}};
    for (const auto& c : cases) {
        auto sound = polygon3D(square(0, 0, 2));
        tessellatePolygon(*sound, 0, 0, 1);
        ASSERT_FALSE(g_tessTriangles.empty());
        auto outer = polygon3D({{0, 0}, {10, 0}, {10, 10}, {c.outerX, 10}});
        outer->m_pts3D[3].x = c.outerX;
        auto hole = polygon3D({{2, 2}, {2, 4}, {4, 4}, {4, 2}});
        hole->m_pts3D[1].y = c.holeY;
        outer->m_holes.push_back(PolygonPtr(hole.release()));
        qmtest::StderrCapture err;
        EXPECT_EQ(tessellatePolygon(*outer, 0, 0, c.normalZ), 0u) << c.what;
        EXPECT_EQ(err.take(), "[WARNING] The polygon is not tessellated: a point or the normal has a coordinate that is "
                              "not a finite number.\n")
            << c.what;
        EXPECT_TRUE(g_tessTriangles.empty()) << c.what;
    }
}

TEST_F(TessellationTest, ContourCapacityGrowsOnceWithAMessage)
{
    auto p = polygon3D(regularPolygon(301, 10.0));
    {
        qmtest::StderrCapture err;
        tessellatePolygon(*p, 0, 0, 1);
        EXPECT_EQ(err.take(), "tess data array enlarged: #maxContour V 401 #maxHoles: 50.\n");
    }
    EXPECT_EQ(g_tessMaxContourVertices, 401);
    EXPECT_EQ(g_tessContour.size(), 401u);
    EXPECT_EQ(g_tessTriangles.size(), 299u * 3u);
    {
        qmtest::StderrCapture err;
        tessellatePolygon(*p, 0, 0, 1);
        EXPECT_EQ(err.take(), "");
    }
}

TEST_F(TessellationTest, HoleCapacityAndLargeHoles)
{
    auto p = polygon3D(square(0, 0, 1000));
    for (int k = 0; k < 51; ++k) {
        std::vector<Point2D> h = square(10 + 15 * (k % 10), 10 + 15 * (k / 10), 5);
        std::reverse(h.begin(), h.end());
        p->m_holes.push_back(PolygonPtr(polygon3D(h).release()));
    }
    {
        qmtest::StderrCapture err;
        tessellatePolygon(*p, 0, 0, 1);
        EXPECT_EQ(err.take(), "tess data array enlarged: #maxContour V 300 #maxHoles: 61.\n");
    }
    EXPECT_EQ(g_tessMaxHoles, 61);
    EXPECT_EQ(g_tessHoles.size(), 61u);
    EXPECT_NEAR(trianglesArea(), 1000.0 * 1000.0 - 51 * 25.0, 1e-6);

    // A hole of 350 vertices grows its own array to 450 records, silently.
    auto q = polygon3D(square(-100, -100, 200));
    std::vector<Point2D> big = regularPolygon(350, 50.0);
    std::reverse(big.begin(), big.end());
    q->m_holes.push_back(PolygonPtr(polygon3D(big).release()));
    qmtest::StderrCapture err;
    tessellatePolygon(*q, 0, 0, 1);
    EXPECT_EQ(err.take(), "");
    EXPECT_EQ(g_tessHoles[0].size(), 450u);
    EXPECT_EQ(g_tessHoleSizes[0], 350);
}

TEST_F(TessellationTest, MissingThreeDPointsAreNotRead)
{
    auto p = polygon3D(square(0, 0, 1));
    p->addVertex(0.5, 2.0);  // five vertices, four 3D points
    qmtest::StderrCapture err;
    tessellatePolygon(*p, 0, 0, 1);
    EXPECT_NE(err.take().find("has only 4 3D points"), std::string::npos);
    EXPECT_DOUBLE_EQ(trianglesArea(), 1.0);
}

}  // namespace
