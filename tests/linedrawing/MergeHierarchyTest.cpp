// Merging line pairs and the multi-scale simplification hierarchy.
#include <cmath>
#include <limits>

#include "linedrawing/LineNodeGraph.h"
#include "tests/linedrawing/AnalysisTestUtil.h"

namespace {

using analysistest::AnalysisTest;
using analysistest::hline;

// Fitting and length weighting are turned off, so merged vertices are plain averages that can be
// compared exactly.
class MergePairs : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        set.m_fitMerged = false;
        set.m_lenWeighted = false;
    }
};

TEST_F(MergePairs, TwoParallelStrokesMergeHalfway)
{
    set.addLine(hline(0, 10, 0), true);
    set.addLine(hline(0, 10, 5), true);
    ASSERT_TRUE(set.testLinePair(0, 1, 10.0f, false));
    ASSERT_TRUE(set.mergeLinePair(0, 1, 10.0f, false));
    ASSERT_EQ(set.getLineNum(), 3);
    const CPolygon* merged = set.getLine(2);
    ASSERT_EQ(merged->getVertexNum(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_DOUBLE_EQ(merged->vertices()[static_cast<size_t>(i)]->x, i);
        EXPECT_DOUBLE_EQ(merged->vertices()[static_cast<size_t>(i)]->y, 2.5);
    }
    // The sources are unchanged and the new line has its own search tree.
    EXPECT_DOUBLE_EQ(set.getLine(1)->vertices()[3]->y, 5.0);
    // The merge builds a search tree for the new line as well, leaving three trees, and the result
    // can be tested again as a pair.
    EXPECT_TRUE(set.m_treesBuilt);
    ASSERT_EQ(set.m_kdTrees.size(), 3u);
    EXPECT_TRUE(set.testLinePair(2, 0, 10.0f, false));
}

TEST_F(MergePairs, MinorLineRunningAgainstTheMajorIsReversedFirst)
{
    set.addLine(hline(0, 10, 0), true);
    std::vector<Point2D> back;
    for (int x = 10; x >= 0; --x)
        back.emplace_back(x, 5);
    set.addLine(linesettest::makeLine(back), true);
    // The minor line's copy is reversed before pairing, so vertex i pairs with x = i and the
    // result equals the parallel case.
    ASSERT_TRUE(set.mergeLinePair(0, 1, 10.0f, false));
    const CPolygon* merged = set.getLine(2);
    ASSERT_EQ(merged->getVertexNum(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_NEAR(merged->vertices()[static_cast<size_t>(i)]->x, i, 1e-9);
        EXPECT_NEAR(merged->vertices()[static_cast<size_t>(i)]->y, 2.5, 1e-9);
    }
    // The source keeps its own direction.
    EXPECT_DOUBLE_EQ(set.getLine(1)->vertices()[0]->x, 10.0);
}

TEST_F(MergePairs, ContinuingLinesKeepHeadRampAndTail)
{
    set.addLine(hline(0, 20, 0), true);
    set.addLine(hline(15, 35, 0.5), true);
    ASSERT_TRUE(set.mergeLinePair(0, 1, 1.0f, false));
    const CPolygon* merged = set.getLine(2);
    // Head 0..14 of line 0, six blended vertices, tail 21..35 of line 1.
    ASSERT_EQ(merged->getVertexNum(), 15 + 6 + 15);
    EXPECT_DOUBLE_EQ(merged->vertices()[14]->y, 0.0);
    EXPECT_DOUBLE_EQ(merged->vertices()[21]->y, 0.5);
    // The ramp from line 0 into line 1: ((F - k) y_M + (k + 1) y_m) / (F + 1), F = 6.
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(merged->vertices()[static_cast<size_t>(15 + k)]->y, (k + 1) * 0.5 / 7.0, 1e-6) << k;
}

TEST_F(MergePairs, ShortLineBesideALongOneBecomesABump)
{
    set.addLine(hline(0, 20, 0), true);
    set.addLine(hline(8, 12, 1), true);
    ASSERT_TRUE(set.mergeLinePair(0, 1, 1.5f, false));
    const CPolygon* merged = set.getLine(2);
    // The long line's head 0..6 and tail 14..20 around seven blended vertices; the ramp rises to
    // the average (y = 0.5) and falls back: with h = 3, ((k+1) A + (h-k) P) / (h+1), then
    // ((F-h-j) A + (j+1) P) / (F-h+1).
    ASSERT_EQ(merged->getVertexNum(), 21);
    // Here A is 0.5 and P is 0. On the rise, k = 0 gives (1·0.5 + 3·0)/4 = 0.125. On the fall,
    // with F = 7, j = 0 gives (4·0.5 + 1·0)/5 = 0.4.
    const double expected[7] = {0.125, 0.25, 0.375, 0.4, 0.3, 0.2, 0.1};
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR(merged->vertices()[static_cast<size_t>(7 + k)]->y, expected[k], 1e-6) << k;
    EXPECT_EQ(merged->vertices()[6]->y, 0.0);
    EXPECT_EQ(merged->vertices()[14]->y, 0.0);
}

TEST_F(MergePairs, ContinuationAtTooLargeAnAngleIsRefused)
{
    set.addLine(hline(0, 10, 0), true);
    // Leaves line 0's end at 45 degrees: the zones run along the two directions.
    set.addLine(linesettest::makeLine({{9, 0}, {10, 1}, {11, 2}, {12, 3}, {13, 4}}), true);
    set.m_crossAngleLimit = 10.0f;
    // The 45-degree turn exceeds the 10-degree limit, so the merge is refused and the set keeps 2
    // lines.
    EXPECT_FALSE(set.mergeLinePair(0, 1, 1.5f, false));
    EXPECT_NEAR(set.angleBetweenLines(0, 1), 45.0f, 1e-3);
    EXPECT_EQ(set.getLineNum(), 2);
}

// Unlike MergePairs, only fitting is turned off here; length weighting keeps its default.
class Hierarchy : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        set.m_fitMerged = false;
    }
};

TEST_F(Hierarchy, DirectRunMergesSideBySideLines)
{
    set.addLine(hline(0, 10, 0), true);
    set.addLine(hline(0, 10, 5), true);
    qmtest::StdoutCapture cap;
    set.buildClusterHierarchy(10.0f, 3, false, 0);
    EXPECT_EQ(cap.take(),
              "\n----Cluster Begin: scale=10 Directly. \n"
              "\t2 lines to simplify.\n"
              "Line Node Graph's initiated. it has 1 edges.\n"
              "Edge Collapsing Starts ... finished.----\n"
              "Simplification result:  totally 3 lines,  the Simple Set has 1 lines.\n");
    // The merged line, index 2, is the only top-level line. A group lists its top line first and
    // then its sources, and m_lineGroup maps all three lines to group 0.
    EXPECT_EQ(set.m_topLevelLines, std::vector<int>{2});
    ASSERT_EQ(set.m_groups.size(), 1u);
    EXPECT_EQ(set.m_groups[0], (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(set.m_lineGroup, (std::vector<int>{0, 0, 0}));

    // A second direct run first drops the merged line, then gives the same result.
    set.buildClusterHierarchy(10.0f, 3, false, 0);
    EXPECT_EQ(set.getLineNum(), 3);
    EXPECT_EQ(set.m_groups[0], (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(g_lineNodes.size(), 3u);
}

TEST_F(Hierarchy, LinesFartherThanTheScaleStayAlone)
{
    set.addLine(hline(0, 10, 0), true);
    set.addLine(hline(0, 10, 50), true);
    qmtest::StdoutCapture cap;
    set.buildClusterHierarchy(10.0f, 3, false, 0);
    // The lines are 50 apart, which exceeds the scale of 10, so no graph edge joins them and each
    // line forms its own group.
    EXPECT_NE(cap.take().find("it has 0 edges."), std::string::npos);
    EXPECT_EQ(set.m_topLevelLines, (std::vector<int>{0, 1}));
    EXPECT_EQ(set.m_groups, (std::vector<std::vector<int>>{{0}, {1}}));
}

TEST_F(Hierarchy, ProgressiveRunsBuildOrderedLevels)
{
    set.addLine(hline(0, 10, 0), true);
    set.addLine(hline(0, 10, 14), true);
    qmtest::StdoutCapture cap;
    set.buildClusterHierarchy(10.0f, 3, true, 0);
    EXPECT_EQ(set.m_topLevelLines, (std::vector<int>{0, 1}));
    set.buildClusterHierarchy(20.0f, 3, true, 0);
    EXPECT_EQ(set.m_topLevelLines, std::vector<int>{2});
    set.buildClusterHierarchy(15.0f, 3, true, 0);
    const std::string out = cap.take();
    // The run at 15 started from the level of scale 10 (two lines) and merged them again.
    EXPECT_EQ(set.m_topLevelLines, std::vector<int>{3});
    std::vector<float> scales;
    std::vector<size_t> sizes;
    for (const LineLevel& l : set.m_levels) {
        scales.push_back(l.scale);
        sizes.push_back(l.lines.size());
    }
    EXPECT_EQ(scales, (std::vector<float>{0.f, 10.f, 15.f, 20.f}));
    EXPECT_EQ(sizes, (std::vector<size_t>{2, 2, 1, 1}));
    EXPECT_NE(out.find("\tHierarchy holds 4 levels:\n"
                       "level scale=0\t includes 2 lines.\n"
                       "level scale=10\t includes 2 lines.\n"
                       "level scale=15\t includes 1 lines.\n"
                       "level scale=20\t includes 1 lines.\n"
                       "6 out of 4 lines(population in forest) are in the hierarchy.\t###\n"),
              std::string::npos)
        << out;
}

TEST_F(Hierarchy, DirectRunDropsLevelsNamingRemovedLines)
{
    // Two double strokes far apart.
    set.addLine(hline(0, 10, 0), true);
    set.addLine(hline(0, 10, 5), true);
    set.addLine(hline(0, 10, 100), true);
    set.addLine(hline(0, 10, 105), true);
    qmtest::StdoutCapture cap;
    set.buildClusterHierarchy(10.0f, 3, true, 0);
    ASSERT_EQ(set.m_topLevelLines, (std::vector<int>{4, 5}));
    // A direct run at a small scale removes the merged lines 4 and 5 and merges nothing.
    set.buildClusterHierarchy(1.0f, 3, false, 0);
    ASSERT_EQ(set.getLineNum(), 4);
    ASSERT_EQ(set.m_levels.size(), 1u);
    EXPECT_EQ(set.m_levels.front().lines, (std::vector<int>{0, 1, 2, 3}));
    // The next progressive run starts from the input level, not from lines that are gone.
    set.buildClusterHierarchy(20.0f, 3, true, 0);
    const std::string out = cap.take();
    EXPECT_NE(out.find("scale=20 Progressively. \n\t4 lines to simplify.\n"), std::string::npos) << out;
    // The new merged lines reuse indices 4 and 5, since the earlier ones are gone. Only the levels
    // at scale 0 and 20 remain.
    EXPECT_EQ(set.m_topLevelLines, (std::vector<int>{4, 5}));
    ASSERT_EQ(set.m_groups.size(), 2u);
    EXPECT_EQ(set.m_groups[0], (std::vector<int>{4, 0, 1}));
    EXPECT_EQ(set.m_groups[1], (std::vector<int>{5, 2, 3}));
    std::vector<float> scales;
    for (const LineLevel& l : set.m_levels)
        scales.push_back(l.scale);
    EXPECT_EQ(scales, (std::vector<float>{0.f, 20.f}));
}

TEST_F(Hierarchy, RunWithUndefinedWeightsStillEnds)
{
    set.addLine(hline(0, 10, 0), true);
    set.addLine(hline(0, 10, 5), true);
    set.addLine(hline(0, 10, 8), true);
    // With a NaN weight, no pair gets an edge, so nothing merges and all three lines stay at the
    // top level.
    set.m_mergeWeight = std::numeric_limits<float>::quiet_NaN();
    qmtest::StdoutCapture cap;
    set.buildClusterHierarchy(10.0f, 3, false, 0);
    const std::string out = cap.take();
    EXPECT_NE(out.find("it has 0 edges."), std::string::npos) << out;
    EXPECT_EQ(set.m_topLevelLines, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(boost::num_edges(g_lineNodeGraph), 0u);
}

TEST_F(Hierarchy, SimplifiedLinesAreRefreshedWithTheirAnchorAtTheBoxCentre)
{
    set.addLine(hline(0, 10, 0), true);
    set.addLine(hline(0, 10, 50), true);
    set.getLine(0)->setAnchor(Point2D(-7, 3));
    qmtest::StdoutCapture cap;
    set.buildClusterHierarchy(10.0f, 3, false, 0);
    cap.take();
    ASSERT_EQ(set.m_topLevelLines, (std::vector<int>{0, 1}));
    const Point2D anchor = set.getLine(0)->getHandle(8);
    EXPECT_DOUBLE_EQ(anchor.x, 5.0);
    EXPECT_DOUBLE_EQ(anchor.y, 0.0);
}

TEST_F(Hierarchy, PairCostOfASingleVertexZoneIsTheCeiling)
{
    set.addLine(hline(0, 10, 0), true);
    set.addLine(hline(0, 10, 1), true);
    set.getLine(0)->m_selectedVertices = {0, 1, 2};
    set.getLine(1)->m_selectedVertices = {4};
    // A zone of a single selected vertex gives sqrt(1e7) plus 0.1 times 90. The factor 0.1 matches
    // the default m_mergeWeight.
    EXPECT_FLOAT_EQ(set.pairMergeCost(0, 1), std::sqrt(1e7f) + 0.1f * 90.0f);
    set.getLine(1)->m_selectedVertices = {0, 1, 2};
    // With three-vertex zones on both lines, parallel lines one unit apart cost 1.0, which equals
    // their gap.
    EXPECT_FLOAT_EQ(set.pairMergeCost(0, 1), 1.0f);
}

TEST_F(Hierarchy, FittedRunRefitsLoneLinesAndKeepsTheirTrees)
{
    set.addLine(hline(0, 10, 0, 0.5), true);
    set.addLine(hline(0, 10, 50, 0.5), true);
    set.m_fitMerged = true;
    set.m_fitTolerance = 0.9995f;
    g_samplingSegLen = 2.0f;
    qmtest::StdoutCapture cap;
    set.buildClusterHierarchy(10.0f, 3, false, 0);
    // Fitting adds "fit polygon" to the run's header line, and no message box is raised.
    EXPECT_NE(cap.take().find("scale=10 fit polygon,  Directly. \n"), std::string::npos);
    EXPECT_TRUE(sink.messages.empty());
    // Each lone line became one straight run resampled at 2.
    EXPECT_EQ(set.getLine(0)->getVertexNum(), 6);
    EXPECT_EQ(set.getLine(1)->getVertexNum(), 6);
    ASSERT_EQ(set.m_kdTrees.size(), 2u);
    // The trees are rebuilt for the refitted lines, so tree 0 holds the new 6 vertices.
    EXPECT_EQ(set.m_kdTrees[0]->size(), 6);
}

TEST_F(Hierarchy, CheckGraphPrintsVerticesAndEdges)
{
    g_lineNodeGraph = LineNodeGraph(3);
    // The graph is built by hand (3 vertices, one edge from 0 to 2 weighted 1.5), so checkGraph is
    // tested without running a merge.
    boost::add_edge(0, 2, 1.5f, g_lineNodeGraph);
    qmtest::StdoutCapture cap;
    checkGraph(true);
    EXPECT_EQ(cap.take(),
              "\n\t**CHECKING GRAPH**\nnum of vertices = 3 :\n0, 1, 2, \nnum of edges = 1 :\n(0,2)=1.5, "
              "\n\t**CHECKING END**\n");
}

}  // namespace
