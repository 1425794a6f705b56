// Length statistics, filtering and uniform resampling of a line set.
#include "tests/linedrawing/AnalysisTestUtil.h"

namespace {

using analysistest::AnalysisTest;
using analysistest::hline;

// This fixture adds nothing of its own; it reuses the shared set, sink and helpers of
// AnalysisTest.
class LineStats : public AnalysisTest {};

TEST_F(LineStats, HistogramCountsLinesLongerThanEachThreshold)
{
    for (double len : {50.0, 60.0, 61.0, 200.0})
        set.addLine(hline(0, len, 0, len), true);
    qmtest::StdoutCapture cap;
    set.printLengthStatistics(nullptr);
    std::string expected = "$Len Statisitic on 4 Lines% \n";
    for (int k = 0; k < 24; ++k)
        expected += "( " + std::to_string(k == 0 ? 2 : 1) + " > " + std::to_string(60 + 5 * k) + " )\t";
    expected += "\n$done%\n";
    EXPECT_EQ(cap.take(), expected);
}

TEST_F(LineStats, HistogramOverAListCountsOnlyListedLines)
{
    for (double len : {62.0, 67.0, 200.0})
        set.addLine(hline(0, len, 0, len), true);
    const std::vector<int> list{1};
    qmtest::StdoutCapture cap;
    set.printLengthStatistics(&list);
    const std::string out = cap.take();
    EXPECT_EQ(out.rfind("$Len Statisitic on 1 Lines% \n( 1 > 60 )\t( 1 > 65 )\t( 0 > 70 )\t", 0), 0u) << out;
}

TEST_F(LineStats, LengthRangesPrintMinimumAndMaximumWithLines)
{
    set.addLine(hline(0, 30, 0, 10), true);
    set.addLine(hline(0, 4, 5, 2), true);
    set.addLine(hline(0, 40, 9, 8), true);
    qmtest::StdoutCapture cap;
    set.computeLineLengthRange(true);
    EXPECT_EQ(set.computeEdgeLengthRange(true), 2.0f);
    EXPECT_EQ(cap.take(),
              "#:  4(L 1)\t < Line Len < \t40(L 2).\n"
              "#:  2(L 1)\t < Edge Len < \t10(L 0).\n");
    // The line lengths are kept in index order, and the largest edge is stored in m_maxEdgeLen.
    EXPECT_EQ(set.m_lineLens, (std::vector<float>{30.f, 4.f, 40.f}));
    EXPECT_EQ(set.m_maxEdgeLen, 10.0f);
}

TEST_F(LineStats, FilteringByLengthAndVertexCountReports)
{
    set.addLine(hline(0, 10, 0, 10), true);
    set.addLine(hline(0, 20, 1, 10), true);
    set.addLine(hline(0, 20, 2, 20), true);
    qmtest::StdoutCapture cap;
    // Each filter returns the number of lines removed and prints that number next to the count
    // that remain.
    EXPECT_EQ(set.filterByLength(20.0f), 1);
    EXPECT_EQ(set.getLineNum(), 2);
    // The line with 2 vertices is removed and the one with 3 stays. A threshold of 0 removes
    // nothing.
    EXPECT_EQ(set.filterByVertexNum(3), 1);
    EXPECT_EQ(set.filterByVertexNum(0), 0);
    EXPECT_EQ(cap.take(),
              "Filtering by Line Len<=20; 1 filtered, 2 remain.\n"
              "Filtering by Num.V()<=3; 1 filtered, 1 remain.\n");
    ASSERT_EQ(set.getLineNum(), 1);
    EXPECT_EQ(set.getLine(0)->getVertexNum(), 3);
}

TEST_F(LineStats, ResamplingBelowUnitLengthWarnsAndChangesNothing)
{
    set.addLine(hline(0, 10, 0, 2), true);
    // The segment length used is twice the argument: 0.4 gives 0.8. Being under 1, it raises the
    // warning box and leaves the line at 6 vertices. g_samplingSegLen still records 0.8.
    set.resampleUniformly(0.4f, 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Resampling failed : sampling seg len(0.800) too small."});
    EXPECT_FLOAT_EQ(g_samplingSegLen, 0.8f);
    EXPECT_EQ(set.getLine(0)->getVertexNum(), 6);

    qmtest::StdoutCapture cap;
    // An argument of 2.5 gives a length of 5, so the 10-long line is resampled to 3 vertices.
    set.resampleUniformly(2.5f, 0);
    EXPECT_EQ(cap.take(), "Uniformly Re-sample all the lines with AvgSegLen = 5..done.\n");
    EXPECT_EQ(set.getLine(0)->getVertexNum(), 3);
}

TEST_F(LineStats, DividingRejectsThresholdsOutOfRangeSilently)
{
    set.addLine(hline(0, 10, 0), true);
    qmtest::StdoutCapture cap;
    // Each of these thresholds makes the call return 0 without dividing anything and without
    // printing.
    EXPECT_EQ(set.divideLines(1.0f, 2, false), 0);
    EXPECT_EQ(set.divideLines(0.0f, 0, false), 0);
    EXPECT_EQ(set.Dividing(0.0f), 0);
    EXPECT_EQ(cap.take(), "");
}

TEST_F(LineStats, DividingAtAnAcuteAngleAddsThePiece)
{
    // The line turns back sharply at (20, 0), which is where an acute-angle cut is expected.
    set.addLine(linesettest::makeLine({{0, 0}, {10, 0}, {20, 0}, {11, 2}, {2, 4}}), true);
    qmtest::StdoutCapture cap;
    const int added = set.divideLines(60.0f, 0, false);
    const std::string out = cap.take();
    ASSERT_GE(added, 1);
    EXPECT_EQ(out, "Divide lines by [Acute Angle], with [thred=60]: " + std::to_string(added) + " lines added.\n");
    EXPECT_EQ(set.getLineNum(), 1 + added);
    // The pieces together hold the vertices of the line, each cut vertex in two pieces.
    EXPECT_EQ(set.getTotalVertexNum(), 5 + added);
}

TEST_F(LineStats, NearestLineToPoint)
{
    set.addLine(hline(0, 10, 0), true);
    set.addLine(hline(0, 10, 5), true);
    EXPECT_EQ(set.nearestLineToPoint(3, 4, nullptr), 1);
    EXPECT_EQ(set.nearestLineToOrigin(nullptr), 0);
    const std::vector<int> none;
    EXPECT_EQ(set.nearestLineToPoint(3, 4, &none), -1);
}

}  // namespace

namespace {

using analysistest::AnalysisTest;
using analysistest::hline;

// This fixture also adds nothing to AnalysisTest.
class WholeSetOps : public AnalysisTest {};

TEST_F(WholeSetOps, DividingAHairpinAtItsOffsetCrossingsEnds)
{
    // A narrow hairpin: the offset twins of each arm run into the other arm.
    set.addLine(linesettest::makeLine({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {31, 1}, {30, 2}, {20, 2}, {10, 2}, {0, 2}}),
                true);
    qmtest::StdoutCapture cap;
    // Dividing prints its scale first and the number of added lines last. Every resulting piece
    // keeps at least two vertices.
    const int added = set.Dividing(3.0f);
    const std::string out = cap.take();
    EXPECT_GE(added, 1);
    EXPECT_EQ(set.getLineNum(), 1 + added);
    EXPECT_EQ(out.rfind("Dividing : scale=3; ", 0), 0u) << out;
    EXPECT_NE(out.find(std::to_string(added) + " new lines added.\n"), std::string::npos) << out;
    for (int i = 0; i < set.getLineNum(); ++i)
        EXPECT_GE(set.getLine(i)->getVertexNum(), 2);
}

TEST_F(WholeSetOps, PcaBoxesToggleAndLinesPlacedOnTheFirstLine)
{
    set.addLine(hline(0, 10, 0), true);
    set.addLine(hline(0, 4, 7), true);
    set.addLine(hline(0, 4, 9), true);
    // Passing false flips the set's flag and every line's box. Passing true flips only the set's
    // flag and leaves the lines' boxes off.
    set.togglePcaBoxes(false);
    EXPECT_TRUE(set.m_pcaBoxesShown);
    EXPECT_TRUE(set.getLine(1)->m_showPCABBox);
    set.togglePcaBoxes(false);
    EXPECT_FALSE(set.m_pcaBoxesShown);
    EXPECT_FALSE(set.getLine(1)->m_showPCABBox);
    set.togglePcaBoxes(true);
    EXPECT_TRUE(set.m_pcaBoxesShown);
    EXPECT_FALSE(set.getLine(1)->m_showPCABBox);

    set.placeLinesOnFirstLine();
    // Line i's anchor moves onto vertex i - 1 of line 0.
    for (int i = 1; i < 3; ++i) {
        // Handle 8 is the anchor that placeLinesOnFirstLine moves.
        const Point2D anchor = set.getLine(i)->getHandle(8);
        EXPECT_NEAR(anchor.x, i - 1, 1e-9);
        EXPECT_NEAR(anchor.y, 0.0, 1e-9);
    }
}

}  // namespace
