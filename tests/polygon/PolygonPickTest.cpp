/*
 * Checks how CPolygon picks at screen coordinates: vertex hits, edge hits with their parameter,
 * and containment that counts holes, handles and the anchor. It also checks the codes hitHandle
 * returns for each kind of hit.
 */
#include <cmath>

#include "PolygonTestUtil.h"

using polytest::makePoly;
using PickTest = polytest::PolygonTest;

TEST_F(PickTest, HitVertexFindsTheLowestIndexWithinSixPixels)
{
    auto p = makePoly({{0, 0}, {100, 0}, {103, 0}, {100, 100}}, false);
    // (104, 3) is within 6 of both vertex 1 (distance 5) and vertex 2 (about 3.2); the lower index
    // wins, not the nearer one.
    EXPECT_EQ(p->hitVertex(104, 3), 1);
    EXPECT_EQ(p->hitVertex(108, 0), 2);
    EXPECT_EQ(p->hitVertex(50, 50), -1);
    CPolygon empty;
    EXPECT_EQ(empty.hitVertex(0, 0), -1);
}

TEST_F(PickTest, HitEdgeIsAnEllipseAroundEachEdge)
{
    auto line = makePoly({{0, 0}, {100, 0}}, false);
    double t = -1;
    // The expectations fit a hit when the distances to both ends sum to at most the edge length
    // plus 6. That sum is 2 · 52.2 ≤ 106 at (50, 15) and 103 + 3 = 106 at (103, 0), while 104 + 4
    // = 108 misses. t is the distance to the start over the edge length.
    EXPECT_EQ(line->hitEdge(t, 50, 15), 0);
    EXPECT_DOUBLE_EQ(t, std::sqrt(50.0 * 50 + 15 * 15) / 100);
    EXPECT_EQ(line->hitEdge(t, 103, 0), 0);
    EXPECT_DOUBLE_EQ(t, 1.03);
    t = -1;
    EXPECT_EQ(line->hitEdge(t, 104, 0), -1);
    // A miss leaves t untouched.
    EXPECT_EQ(t, -1);
    auto tri = makePoly({{0, 0}, {100, 0}, {0, 100}}, true);
    // Edge 2 runs from (0, 100) back to (0, 0), and (0, 50) lies 50 of 100 along it.
    EXPECT_EQ(tri->hitEdge(t, 0, 50), 2);  // the closing edge
    EXPECT_DOUBLE_EQ(t, 0.5);
    auto one = makePoly({{5, 5}}, false);
    // A single vertex has no edge.
    EXPECT_EQ(one->hitEdge(t, 5, 5), -1);
}

TEST_F(PickTest, ContainsHandlesInsideOutlineAndOpenLines)
{
    auto sq = makePoly({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
    sq->m_holes.push_back(makePoly({{40, 40}, {40, 60}, {60, 60}, {60, 40}}, true));
    // Holes count as inside. The anchor sits at the centre (50, 50) after update: move it away
    // and click off every handle, so that only the region rule can answer.
    sq->setAnchor(Point2D(90, 10));
    for (int k = 0; k < 9; ++k)
        ASSERT_GT(std::hypot(sq->m_screenHandles[k].X - 45.0, sq->m_screenHandles[k].Y - 55.0), 20.0) << k;
    EXPECT_TRUE(sq->contains(45, 55));
    EXPECT_TRUE(sq->contains(50, 50));
    EXPECT_TRUE(sq->contains(20, 80));
    EXPECT_FALSE(sq->contains(150, 50));
    // Handle 5 is the box's (maxX, midY) point, and 4 pixels away still counts.
    EXPECT_TRUE(sq->contains(104, 50));  // handle 5 at (100, 50)

    auto open = makePoly({{0, 0}, {100, 0}, {100, 100}}, false);
    open->setAnchor(Point2D(300, 300));
    EXPECT_TRUE(open->contains(301, 302));  // the anchor counts though no box is drawn
    EXPECT_TRUE(open->contains(50, 3));
    EXPECT_FALSE(open->contains(30, 60));  // open: inside the hull is not on the line

    auto two = makePoly({{0, 0}, {100, 0}}, true);
    // A two-point closed polygon has no area, so containment comes from being near its segment.
    EXPECT_TRUE(two->contains(20, 2));
    auto one = makePoly({{5, 5}}, false);
    one->setAnchor(Point2D(50, 50));
    // (9, 9) is about 5.7 from the vertex, within 6; (12, 5) is 7 away.
    EXPECT_TRUE(one->contains(9, 9));
    EXPECT_FALSE(one->contains(12, 5));
}

TEST_F(PickTest, HitHandleCodes)
{
    auto one = makePoly({{5, 5}}, false);
    one->setAnchor(Point2D(50, 50));
    // Codes: 0–7 are box handles, 8 the anchor, 10 a hit on the polygon itself and 11 nothing.
    EXPECT_EQ(one->hitHandle(51, 50), 8);
    EXPECT_EQ(one->hitHandle(5, 6), 10);
    EXPECT_EQ(one->hitHandle(30, 30), 11);

    auto sq = makePoly({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
    EXPECT_EQ(sq->hitHandle(1, 1), 0);
    EXPECT_EQ(sq->hitHandle(0, 50), 1);
    EXPECT_EQ(sq->hitHandle(50, 100), 3);
    EXPECT_EQ(sq->hitHandle(100, 0), 6);
    // The anchor at the centre is found here, not the region hit that would give 10.
    EXPECT_EQ(sq->hitHandle(50, 50), 8);
    EXPECT_EQ(sq->hitHandle(20, 70), 10);
    EXPECT_EQ(sq->hitHandle(200, 70), 11);
}
