// Grouping after gathering, the PCA-box merge criterion and the attraction of vertices.
#include <cmath>

#include "tests/linedrawing/AnalysisTestUtil.h"

namespace {

using analysistest::AnalysisTest;
using analysistest::hline;
using linesettest::makeLine;

class Grouping : public AnalysisTest {};

TEST_F(Grouping, ThreeSeparatedDoubleStrokesGiveThreeGroups)
{
    for (int s = 0; s < 3; ++s) {
        set.addLine(hline(0, 20, 100.0 * s), true);
        set.addLine(hline(0, 20, 100.0 * s + 1.0), true);
    }
    qmtest::StdoutCapture cap;
    set.GroupingAfterGathering();
    EXPECT_EQ(cap.take(),
              "####GroupingAfterGathering :\n"
              "\tbuild search tree and other stuff.....done\n"
              "\tfind for every V's nearest other poly idx.....done\n"
              "start to scan the near-relationship to form the Group-Bag.....done\n"
              "Totally 3 non-zero groups have been found.\n");
    EXPECT_EQ(set.m_groups, (std::vector<std::vector<int>>{{0, 1}, {2, 3}, {4, 5}}));
    EXPECT_EQ(set.m_groupNum, 3);
    EXPECT_EQ(set.m_lineGroup, (std::vector<int>{0, 0, 1, 1, 2, 2}));
    EXPECT_TRUE(set.m_groupsValid);
    EXPECT_TRUE(sink.messages.empty());

    set.buildGroupHulls();
    ASSERT_EQ(set.m_groupHulls.size(), 3u);
    EXPECT_NE(set.m_groupHulls[1], nullptr);
}

TEST_F(Grouping, ChainOfNearestLinesEndsInOneGroup)
{
    // A votes for B, B for C, C for B; bags that meet are merged and the empty one not counted.
    set.addLine(hline(0, 10, 0), true);
    set.addLine(hline(0, 10, 3), true);
    set.addLine(hline(0, 10, 4), true);
    set.addLine(hline(0, 10, 40), true);
    set.addLine(hline(0, 10, 41), true);
    qmtest::StdoutCapture cap;
    set.GroupingAfterGathering();
    cap.take();
    EXPECT_EQ(set.m_groups, (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4}}));
    EXPECT_EQ(set.m_groupNum, static_cast<int>(set.m_groups.size()));
}

TEST_F(Grouping, OneLineDrawingReportsAndKeepsRunning)
{
    set.addLine(hline(0, 10, 0), true);
    qmtest::StdoutCapture cap;
    set.GroupingAfterGathering();
    cap.take();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"the 0 poly has no nearest poly? not right..",
                                                    "the 0 poly's nearest poly is not in valid range.."}));
    EXPECT_EQ(set.m_groups, (std::vector<std::vector<int>>{{0}}));
}

TEST_F(Grouping, PcaBoxMergeOfTouchingCollinearSegments)
{
    set.addLine(makeLine({{0, 0}, {5, 0}, {10, 0}}), true);
    set.addLine(makeLine({{10, 0}, {15, 0}, {20, 0}, {25, 0}}), true);
    qmtest::StdoutCapture cap;
    set.testPcaBoxMerge(0, 1);
    const std::string out = cap.take();
    EXPECT_NE(out.find("最大轴偏角 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("加权轴偏角 0\n"), std::string::npos) << out;
    EXPECT_FALSE(set.getLine(0)->m_showPCABBox);
}

TEST_F(Grouping, PcaBoxMergeOfLinesLargerThanTheOldScratchBuffer)
{
    set.addLine(hline(0, 1500, 0), true);
    set.addLine(hline(0, 1500, 2), true);
    qmtest::StdoutCapture cap;
    set.testPcaBoxMerge(0, 1);
    EXPECT_NE(cap.take().find("Merged AxisLen\t:\t[1500,\t2]\n"), std::string::npos);
    EXPECT_GE(set.m_fitPoints.size(), 3002u);
}

class Attraction : public AnalysisTest {
protected:
    // n lines of m vertices each, 1 apart, of growing length.
    void fill(int lines, int vertices)
    {
        for (int l = 0; l < lines; ++l)
            set.addLine(hline(0, vertices - 1, 3.0 * l), true);
    }
};

TEST_F(Attraction, NeighbourCountTable)
{
    struct Case {
        int lines, vertices, k, K;
    };
    for (const Case& c : {Case{3, 10, 23, 15}, Case{4, 50, 23, 23}, Case{4, 50, 5, 20}, Case{1, 3, 23, 1}}) {
        set.reset();
        fill(c.lines, c.vertices);
        int k = c.k;
        set.attractLines(true, k, 20.0f, 3.0f, true, 0.2f);
        EXPECT_EQ(k, c.K) << c.lines * c.vertices;
    }
}

TEST_F(Attraction, LinesOfOneLengthAllMoveAndStayFinite)
{
    set.addLine(hline(0, 9, 0), true);
    set.addLine(hline(0, 9, 1), true);
    int k = 10;
    set.attractLines(true, k, 20.0f, 0.1f, true, 0.2f);
    EXPECT_EQ(set.m_lenWeights, (std::vector<float>{1.0f, 1.0f}));
    for (int l = 0; l < 2; ++l)
        for (const Point2D* p : set.getLine(l)->vertices())
            ASSERT_TRUE(std::isfinite(p->x) && std::isfinite(p->y));
    EXPECT_NEAR(set.getLine(0)->vertices()[0]->y, 0.1, 1e-6);  // drag 0.2 is a float
    EXPECT_NEAR(set.getLine(1)->vertices()[0]->y, 0.9, 1e-6);
}

TEST_F(Attraction, LongestLineHoldsStillAndWeightsFollowLineCount)
{
    set.addLine(hline(0, 19, 0), true);
    set.addLine(hline(0, 9, 1), true);
    int k = 20;
    set.attractLines(true, k, 20.0f, 0.0f, false, 0.2f);
    for (const Point2D* p : set.getLine(0)->vertices())
        EXPECT_EQ(p->y, 0.0);
    EXPECT_LT(set.getLine(1)->vertices()[0]->y, 1.0);
    // A line added later gets its weight on the next pass.
    set.addLine(hline(0, 4, 2), true);
    set.attractLines(true, k, 20.0f, 0.0f, false, 0.2f);
    EXPECT_EQ(set.m_lenWeights.size(), 3u);
}

TEST_F(Attraction, RadiusModeSkipsSparseNeighbourhoodsAndThresholdHoldsNearVertices)
{
    // Five vertices within reach: nothing moves.
    set.addLine(makeLine({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 3}}), true);
    set.addLine(makeLine({{0, 9}, {1, 9}}), true);
    int k = 0;
    set.attractLines(false, k, 5.5f, 0.0f, true, 1.0f);
    EXPECT_EQ(set.getLine(0)->vertices()[4]->y, 3.0);
}

TEST_F(Attraction, ThresholdIsComparedWithTheSquaredOffset)
{
    // A dense long line on y = 0 (weight 0: it never moves) and a short line of two vertices
    // above it (weight 1). With 20 nearest neighbours each vertex's local line is horizontal
    // through the mean height of the neighbourhood: y = 1.5 / 20 under (10, 1.5) and 2 / 20
    // under (30, 2). Threshold 3: offset 1.425 (squared 2.03) stays, offset 1.9 (squared 3.61)
    // moves by drag x offset. Compared with the offset itself, neither would move.
    std::vector<Point2D> dense;
    for (int i = 0; i < 400; ++i)
        dense.emplace_back(0.1 * i, 0.0);
    set.addLine(makeLine(dense), true);
    set.addLine(makeLine({{10, 1.5}, {30, 2.0}}), true);
    int k = 20;
    set.attractLines(true, k, 20.0f, 3.0f, true, 0.5f);
    EXPECT_EQ(k, 20);
    const CPolygon* shortLine = set.getLine(1);
    EXPECT_EQ(shortLine->vertices()[0]->y, 1.5);
    EXPECT_NEAR(shortLine->vertices()[1]->y, 2.0 - 0.5 * 1.9, 1e-6);
    EXPECT_NEAR(shortLine->vertices()[1]->x, 30.0, 1e-6);
    for (const Point2D* p : set.getLine(0)->vertices())
        ASSERT_EQ(p->y, 0.0);
}

}  // namespace
