// The PCA bounding box of a polygon.
#include "PolygonTestUtil.h"
#include "platform/testing/Fakes.h"

using polytest::expectCoords;
using polytest::makePoly;
using PcaBoxTest = polytest::PolygonTest;

TEST_F(PcaBoxTest, FlatTwoPointLineGivesAFlatBox)
{
    auto p = makePoly({{0, 0}, {4, 0}}, false);
    p->setViewTransform(2.0f, 1.0f, 1.0f);
    p->computePCABBox();
    // A second call replaces the box instead of adding one.
    p->computePCABBox();  // again: still one box
    EXPECT_TRUE(p->m_showPCABBox);
    EXPECT_DOUBLE_EQ(p->m_PCABBoxCenter.x, 2.0);
    EXPECT_DOUBLE_EQ(p->m_PCABBoxCenter.y, 0.0);
    // The axis lengths are the full extents: 4 along the line and 0 across it.
    EXPECT_DOUBLE_EQ(p->m_PCABBoxAxisLen.x, 4.0);
    EXPECT_DOUBLE_EQ(p->m_PCABBoxAxisLen.y, 0.0);
    EXPECT_DOUBLE_EQ(p->m_PCABBoxAxes[0].x, 1.0);
    EXPECT_DOUBLE_EQ(p->m_PCABBoxAxes[0].y, 0.0);
    EXPECT_DOUBLE_EQ(p->m_PCABBoxAxes[1].x, 0.0);
    EXPECT_DOUBLE_EQ(p->m_PCABBoxAxes[1].y, 1.0);
    ASSERT_NE(p->m_pcaBoxPolygon, nullptr);
    // The box outline has five points, with the first repeated at the end, and it is not marked
    // closed. It takes the parent's transform, so 2 · 4 + 1 = 9 on screen.
    expectCoords(*p->m_pcaBoxPolygon, {{4, 0}, {4, 0}, {0, 0}, {0, 0}, {4, 0}});
    EXPECT_FALSE(p->m_pcaBoxPolygon->closed());
    EXPECT_EQ(p->m_pcaBoxPolygon->m_scale, 2.0f);
    EXPECT_EQ(p->m_pcaBoxPolygon->m_screenPts[0].X, 9.0f);
    // The PCA working rows are cleared once the box is computed.
    EXPECT_TRUE(p->m_pcaRows.empty());
}

TEST_F(PcaBoxTest, RectangleBoxAndSinglePointWarning)
{
    auto r = makePoly({{8, 4}, {12, 4}, {12, 6}, {8, 6}}, true);
    r->computePCABBox();
    // The axes come out of the analysis only up to rounding, hence the tolerance.
    EXPECT_NEAR(r->m_PCABBoxCenter.x, 10.0, 1e-5);
    EXPECT_NEAR(r->m_PCABBoxCenter.y, 5.0, 1e-5);
    EXPECT_NEAR(r->m_PCABBoxAxisLen.x, 4.0, 1e-5);
    EXPECT_NEAR(r->m_PCABBoxAxisLen.y, 2.0, 1e-5);

    platform::testing::RecordingMessageSink sink;
    auto one = makePoly({{3, 7}}, false);
    one->computePCABBox();
    // A single point gives one warning message and a degenerate box at that point.
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Warning, only 1 point when calc PCA Bounding Box!");
    expectCoords(*one->m_pcaBoxPolygon, {{3, 7}, {3, 7}, {3, 7}, {3, 7}, {3, 7}});

    CPolygon empty;
    empty.computePCABBox();
    // With no vertices, no box is built and the show flag stays off.
    EXPECT_EQ(empty.m_pcaBoxPolygon, nullptr);
    EXPECT_FALSE(empty.m_showPCABBox);
}
