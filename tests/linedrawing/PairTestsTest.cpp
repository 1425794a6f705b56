// The group tests of a line pair and the obvious-gap test.
#include "tests/linedrawing/AnalysisTestUtil.h"

namespace {

using analysistest::AnalysisTest;
using analysistest::hline;
using linesettest::makeLine;

class PairTests : public AnalysisTest {
protected:
    std::string run(int a, int b, float dist, bool expected)
    {
        qmtest::StdoutCapture cap;
        const bool passed = set.testLinePair(a, b, dist, true);
        EXPECT_EQ(passed, expected);
        return cap.take();
    }
};

TEST_F(PairTests, ParallelLinesPassAllFourTests)
{
    set.addLine(hline(0, 10, 0), true);
    set.addLine(hline(0, 10, 5), true);
    EXPECT_EQ(run(0, 1, 10.0f, true),
              "0 1\n"
              "Far End test PASS!\n"
              "Sufficient test PASS!\n"
              "overlapping zone continuity test PASS!\n"
              "Fork test PASS!\n");
    // The tests leave the overlap zones untouched.
    EXPECT_TRUE(set.getLine(0)->m_selectedVertices.empty());
}

TEST_F(PairTests, LinesTouchingAtOneVertexAreTooShort)
{
    set.addLine(hline(0, 100, 0, 20), true);
    set.addLine(makeLine({{100, 0}, {100, 20}, {100, 40}, {100, 60}}), true);
    EXPECT_EQ(run(0, 1, 5.0f, false),
              "0 1\n"
              "Far End test PASS!\n"
              "overlapped zone on line 0 by line 1 is too short!\n");
}

TEST_F(PairTests, TooManyFarEnds)
{
    set.addLine(hline(0, 10, 0), true);
    set.addLine(hline(0, 10, 50), true);
    EXPECT_EQ(run(1, 0, 5.0f, false), "1 0\nLine 1 and 0 has too many far end V!\n");
}

TEST_F(PairTests, SecondLineTooShortAndBothSidesIncontinuous)
{
    // Five vertices of line 0 crowd around the first vertex of line 1.
    set.addLine(makeLine({{4, 0}, {4.5, 0}, {5, 0}, {5.5, 0}, {6, 0}}), true);
    set.addLine(makeLine({{5, 0.5}, {5, 30}, {5, 60}}), true);
    EXPECT_EQ(run(0, 1, 1.2f, false),
              "0 1\n"
              "Far End test PASS!\n"
              "overlapped zone on line 1 by line 0 is too short!\n");
    // Two lines that meet at both ends and bulge apart in the middle: 6 of 10 covered, twice.
    std::vector<Point2D> up, down;
    for (int i = 0; i < 10; ++i) {
        const bool bulge = i >= 3 && i <= 6;
        up.emplace_back(2.0 * i, bulge ? 10.0 : 0.0);
        down.emplace_back(2.0 * i, bulge ? -10.0 : 0.5);
    }
    set.addLine(makeLine(up), true);
    set.addLine(makeLine(down), true);
    EXPECT_EQ(run(2, 3, 1.0f, false),
              "2 3\n"
              "Far End test PASS!\n"
              "Sufficient test PASS!\n"
              "coverage of Line 2 by line 3 is incontinuous.\n"
              "coverage of Line 3 by line 2 is incontinuous.\n"
              "both side incontinuous, invalid group.\n");
}

TEST_F(PairTests, LinesLeavingTheSharedStretchOnTheSameSideAreAFork)
{
    // Both run from x = 0 to 10 side by side, then both leave to the right, one up and one down.
    set.addLine(makeLine({{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}, {20, -30}, {30, -60}}), true);
    set.addLine(makeLine({{0, 1}, {2, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}, {20, 31}, {30, 61}}), true);
    EXPECT_EQ(run(0, 1, 3.0f, false),
              "0 1\n"
              "Far End test PASS!\n"
              "Sufficient test PASS!\n"
              "overlapping zone continuity test PASS!\n"
              "overlapped zone on line 1 by line 0 is a Fork!\n");
}

TEST_F(PairTests, EndToEndContinuationPassesTheForkTest)
{
    set.addLine(hline(0, 20, 0), true);
    set.addLine(hline(15, 35, 0.5), true);
    const std::string out = run(0, 1, 1.0f, true);
    EXPECT_NE(out.find("Fork test PASS!\n"), std::string::npos) << out;
}

TEST_F(PairTests, SevenOfTenCoveredInTwoRunsIsContinuous)
{
    // Line 0's vertices 0-2 and 6-9 lie next to line 1; 3-5 bulge away.
    set.addLine(makeLine({{0, 0}, {1, 0}, {2, 0}, {3, 9}, {4, 9}, {5, 9}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}), true);
    set.addLine(hline(0, 9, 0.5), true);
    const std::string out = run(0, 1, 1.0f, true);
    EXPECT_NE(out.find("coverage of Line 0 by line 1 is incontinuous.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("overlapping zone continuity test PASS!\n"), std::string::npos) << out;
}

TEST_F(PairTests, ObviousGapBetweenLinesMeetingEndToEnd)
{
    set.addLine(hline(0, 10, 0), true);
    set.addLine(hline(11, 21, 0), true);
    set.getLine(0)->m_selectedVertices = {9, 10};
    set.getLine(1)->m_selectedVertices = {0, 1};
    {
        qmtest::StdoutCapture cap;
        EXPECT_TRUE(set.hasObviousGap(0, 1));
        EXPECT_EQ(cap.take(), "obvious gap.\n");
    }
    // Side by side over several vertices: the key vertex of one is nearest an inner vertex.
    set.addLine(hline(5, 15, 0.5), true);
    set.computeLineCoverage(0, 2, 1.0f, false);
    qmtest::StdoutCapture cap;
    EXPECT_FALSE(set.hasObviousGap(0, 2));
    EXPECT_EQ(cap.take(), "");
}

}  // namespace
