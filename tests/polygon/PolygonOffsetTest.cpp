// Offset twins and the band region between them.
#include "PolygonTestUtil.h"

using polytest::coords;
using polytest::expectCoords;
using polytest::makePoly;
using OffsetTest = polytest::PolygonTest;

TEST_F(OffsetTest, ZeroDistanceTwinsEqualThePolygonAndKeepItsTransform)
{
    auto p = makePoly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    p->setViewTransform(2.0f, 3.0f, 4.0f);
    // Calling twice replaces the twins; the test expects one pair with both flags set.
    p->makeOffsetTwins(0.0f);
    p->makeOffsetTwins(0.0f);  // again: the old twins are replaced
    ASSERT_NE(p->m_offsetTwinPlus, nullptr);
    ASSERT_NE(p->m_offsetTwinMinus, nullptr);
    EXPECT_TRUE(p->m_hasOffsetTwins);
    EXPECT_TRUE(p->m_showOffsetTwins);
    // At distance 0 each twin copies the vertices and closedness, and it gets no holes. It also
    // takes the view transform, so vertex 2 at (10, 10) maps to 2 · 10 + 3 = 23 and 2 · 10 + 4 =
    // 24.
    for (const CPolygon* twin : {p->m_offsetTwinPlus.get(), p->m_offsetTwinMinus.get()}) {
        EXPECT_EQ(coords(*twin), coords(*p));
        EXPECT_TRUE(twin->closed());
        EXPECT_EQ(twin->m_scale, 2.0f);
        EXPECT_EQ(twin->m_offsetX, 3.0f);
        EXPECT_EQ(twin->m_offsetY, 4.0f);
        EXPECT_EQ(twin->m_screenPts[2].X, 23.0f);
        EXPECT_EQ(twin->m_screenPts[2].Y, 24.0f);
        EXPECT_TRUE(twin->m_holes.empty());
    }
}

TEST_F(OffsetTest, TwinsMoveAlongTheVertexNormals)
{
    auto p = makePoly({{0, 0}, {10, 0}, {20, 0}}, false);
    p->makeOffsetTwins(2.5f);
    // For a line along +x, the plus twin lies on +y and the minus twin on −y.
    expectCoords(*p->m_offsetTwinPlus, {{0, 2.5}, {10, 2.5}, {20, 2.5}});
    expectCoords(*p->m_offsetTwinMinus, {{0, -2.5}, {10, -2.5}, {20, -2.5}});
    EXPECT_FALSE(p->m_offsetTwinPlus->closed());
}

TEST_F(OffsetTest, OpenLineBandCountsPointsAlongTheWholeLine)
{
    auto p = std::make_unique<CPolygon>();
    for (int i = 0; i <= 10; ++i)
        p->addVertex(10.0 * i, 0.0);
    p->makeOffsetRegion(10.0f);
    // 11 vertices make 22 region points: the plus twin, then the minus twin in reverse. Index 11
    // is therefore the last vertex shifted down to (100, −10).
    ASSERT_EQ(p->m_offsetRegion.size(), 22u);
    EXPECT_EQ(p->m_offsetRegion[11].x, 100);  // the minus twin runs backwards
    EXPECT_EQ(p->m_offsetRegion[11].y, -10);
    // (5, 0), (50, 5), (95, -5) and (50, 0) lie in the band; (50, 20) and (150, 0) do not.
    auto q = makePoly({{5, 0}, {50, 5}, {95, -5}, {50, 20}, {150, 0}, {50, 0}}, false);
    EXPECT_FLOAT_EQ(p->fractionInRegion(*q), 4.0f / 6.0f);
}

TEST_F(OffsetTest, ClosedBandIsTheRingBetweenTheTwins)
{
    auto p = makePoly({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
    // Corner normals are diagonal, so 10 · √2 moves each corner 10 along both axes. The band then
    // lies between the squares −10..110 and 10..90. (0, 50) and (−5, 50) are in it, (50, 50) is in
    // the inner gap and (200, 200) is outside, so 2 of 4 points count.
    p->makeOffsetRegion(14.142136f);  // corners move by 10 along both axes
    auto q = makePoly({{0, 50}, {-5, 50}, {50, 50}, {200, 200}}, false);
    EXPECT_FLOAT_EQ(p->fractionInRegion(*q), 0.5f);
}

TEST_F(OffsetTest, NoBandOrNoPointsGiveZero)
{
    auto p = makePoly({{0, 0}, {10, 0}}, false);
    auto q = makePoly({{1, 0}}, false);
    EXPECT_EQ(p->fractionInRegion(*q), 0.0f);  // no region made yet
    p->makeOffsetRegion(5.0f);
    CPolygon empty;
    // An empty polygon has no points to count and gives 0.
    EXPECT_EQ(p->fractionInRegion(empty), 0.0f);
}
