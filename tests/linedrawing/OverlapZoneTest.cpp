// Overlap zones of a line pair: the covered-set rules and the zones on real lines.
#include "linedrawing/LineAnalysisUtil.h"
#include "tests/linedrawing/AnalysisTestUtil.h"

namespace {

using analysistest::AnalysisTest;
using analysistest::hline;

// Builds the inclusive run a..b, so range(0, 5) holds six values; with a greater than b the loop
// never runs and the set is empty.
std::set<int> range(int a, int b)
{
    std::set<int> s;
    for (int i = a; i <= b; ++i)
        s.insert(i);
    return s;
}

TEST(CoveredSet, ClosingTheEnds)
{
    struct Case {
        std::set<int> in;
        int n;
        std::set<int> out;
    };
    // As the cases show, a covered index one or two steps from an end pulls the run out to that
    // end: 2 fills 0..1, 8 of 10 fills 9, and 5 of 7 fills 6. An index three steps away (3 or 7 of
    // 10) is left as it is, and an empty set stays empty.
    const Case cases[] = {
        {{2, 3, 4, 5}, 10, range(0, 5)}, {{2, 3, 4, 5}, 7, range(0, 6)}, {{3, 4, 5}, 10, {3, 4, 5}},
        {{1, 8}, 10, {0, 1, 8, 9}},      {{1, 7}, 10, {0, 1, 7}},        {{}, 10, {}},
    };
    for (const Case& c : cases) {
        std::set<int> s = c.in;
        closeCoveredEnds(s, c.n);
        EXPECT_EQ(s, c.out);
    }
}

TEST(CoveredSet, SevenTenthsRuleTakenInDouble)
{
    std::set<int> s = range(3, 7);
    EXPECT_TRUE(isContiguous(s));
    s.insert(9);
    EXPECT_FALSE(isContiguous(s));
    // 14 of 20 (exactly 0.7) lies above the single-precision 0.7; 13 of 20 does not.
    std::set<int> fourteen = range(3, 9);
    for (int i = 11; i <= 17; ++i)
        fourteen.insert(i);
    ASSERT_EQ(fourteen.size(), 14u);
    EXPECT_TRUE(coversMostOfLine(fourteen, 20));
    std::set<int> thirteen = fourteen;
    thirteen.erase(17);
    EXPECT_FALSE(coversMostOfLine(thirteen, 20));
    // 0..6 is seven of ten, the same 0.7 ratio, so it passes too.
    EXPECT_TRUE(coversMostOfLine(range(0, 6), 10));
}

TEST(CoveredSet, LongestSectionFirstOfEqualRunsWins)
{
    // The runs are 0-2 (three long) and 5-11 (seven long), so the longer, later run is returned.
    EXPECT_EQ(longestSection({0, 1, 2, 5, 6, 7, 8, 9, 10, 11}), std::make_pair(5, 11));
    // Both runs are two long; the first one found is kept.
    EXPECT_EQ(longestSection({1, 2, 5, 6}), std::make_pair(1, 2));
    // An empty set gives (0, -1), a section whose end lies before its start.
    EXPECT_EQ(longestSection({}), std::make_pair(0, -1));
}

class OverlapZone : public AnalysisTest {};

TEST_F(OverlapZone, ParallelLinesAreCoveredEntirely)
{
    set.addLine(hline(0, 10, 0), true);
    set.addLine(hline(0, 10, 1), true);
    // The lines lie 1 apart, within the distance of 2, so every one of the 11 vertices on each
    // line ends up in its zone.
    set.computeLineCoverage(0, 1, 2.0f, true);
    EXPECT_EQ(set.getLine(0)->m_selectedVertices.size(), 11u);
    EXPECT_EQ(set.getLine(1)->m_selectedVertices.size(), 11u);
}

TEST_F(OverlapZone, EndToEndOverlapGivesTheSharedStretch)
{
    set.addLine(hline(0, 20, 0), true);
    set.addLine(hline(15, 35, 0.5), true);
    set.computeLineCoverage(0, 1, 1.0f, false);
    EXPECT_EQ(set.getLine(0)->m_selectedVertices, (std::vector<int>{15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(set.getLine(1)->m_selectedVertices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(OverlapZone, ASingleTouchLeavesBothZonesEmpty)
{
    set.addLine(hline(0, 100, 0, 20), true);
    set.addLine(hline(100, 200, 0, 20), true);
    // The preset zone is not kept: the lines meet only at x = 100, and a single shared vertex
    // leaves both zones empty.
    set.getLine(0)->m_selectedVertices = {1};
    set.computeLineCoverage(0, 1, 5.0f, false);
    EXPECT_TRUE(set.getLine(0)->m_selectedVertices.empty());
    EXPECT_TRUE(set.getLine(1)->m_selectedVertices.empty());
}

}  // namespace
