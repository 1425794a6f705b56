// The strip decomposition: column sections, resizable parts, boundary records and the slice
// positions of "rsp analyze".
#include <gtest/gtest.h>

#include "linedrawing/SelectionBox.h"
#include "platform/testing/Fakes.h"
#include "tests/synthesis/SynthesisTestUtil.h"

namespace {

using synthtest::loadFixture;

class StripDecomposition : public ::testing::Test {
protected:
    void SetUp() override { synthtest::resetAllGlobals(); }
    void TearDown() override { synthtest::resetAllGlobals(); }
};

// A mask from rows of '#' (inside) and '.', top row first = row 0.
CStripDecomposer fromPicture(const std::vector<std::string>& rows)
{
    CStripDecomposer d;
    d.m_height = static_cast<int>(rows.size());
    d.m_width = static_cast<int>(rows[0].size());
    for (const std::string& r : rows)
        for (char c : r)
            d.m_mask.push_back(c == '#' ? 1 : 0);
    return d;
}

struct BoundaryText {
    int x0, y0, y1;
    std::vector<int> in, out;
    bool operator==(const BoundaryText& o) const
    {
        return x0 == o.x0 && y0 == o.y0 && y1 == o.y1 && in == o.in && out == o.out;
    }
};

std::vector<BoundaryText> boundaries(const CStripDecomposer& d)
{
    std::vector<BoundaryText> out;
    for (const StripBoundary& b : d.m_boundaries) {
        EXPECT_EQ(b.x1, b.x0 + 1.0f);
        out.push_back(BoundaryText{static_cast<int>(b.x0), static_cast<int>(b.y0), static_cast<int>(b.y1), b.incoming,
                                   b.outgoing});
    }
    return out;
}

TEST_F(StripDecomposition, ASplitAndAMergeAroundAHole)
{
    CStripDecomposer d = fromPicture({
        "......",
        ".#####",
        ".#..##",
        ".#####",
    });
    qmtest::StdoutCapture out;
    d.scanStrips_v();
    d.resizableDecompose_v();
    EXPECT_EQ(out.take(), "4 resizable parts found.\n");
    ASSERT_EQ(d.m_columnSections.size(), 6u);
    EXPECT_TRUE(d.m_columnSections[0].empty());
    EXPECT_EQ(d.m_columnSections[2], (std::vector<std::pair<int, int>>{{1, 1}, {3, 3}}));
    // Part 0 starts in column 1 (a new section), splits in column 2 into parts 1 and 2, which
    // merge into part 3 in column 4; part 3 ends at the right edge.
    EXPECT_EQ(boundaries(d), (std::vector<BoundaryText>{{0, 1, 3, {}, {0}},
                                                         {1, 1, 3, {0}, {1, 2}},
                                                         {3, 1, 3, {1, 2}, {3}},
                                                         {5, 1, 3, {3}, {}}}));
    EXPECT_EQ(CStripDecomposer::classify(d.m_boundaries[0]), 0);
    EXPECT_EQ(CStripDecomposer::classify(d.m_boundaries[1]), 2);
    EXPECT_EQ(CStripDecomposer::classify(d.m_boundaries[2]), 3);
    EXPECT_EQ(CStripDecomposer::classify(d.m_boundaries[3]), 1);
    ASSERT_EQ(d.m_resizableParts.size(), 4u);
    EXPECT_EQ(d.m_resizableParts[1].startColumn, 2);
    EXPECT_EQ(d.m_resizableParts[1].lastColumn, 3);
    EXPECT_EQ(d.m_resizableParts[1].sections, (std::vector<std::pair<int, int>>{{1, 1}, {1, 1}}));
    EXPECT_EQ(d.m_resizableParts[1].startBoundary, 1);
    EXPECT_EQ(d.m_resizableParts[1].endBoundary, 2);
    EXPECT_EQ(d.m_resizableParts[3].endBoundary, 3);
    EXPECT_EQ(d.m_columnSections.size(), 6u);  // the appended empty column is gone again
}

TEST_F(StripDecomposition, PartsStartingInColumnZeroAndAnEmptyMask)
{
    CStripDecomposer d = fromPicture({
        "##.",
        "...",
        "###",
    });
    qmtest::StdoutCapture out;
    d.scanStrips_v();
    d.resizableDecompose_v();
    EXPECT_EQ(out.take(), "2 resizable parts found.\n");
    EXPECT_EQ(boundaries(d), (std::vector<BoundaryText>{{-1, 0, 0, {}, {0}},
                                                         {-1, 2, 2, {}, {1}},
                                                         {1, 0, 0, {0}, {}},
                                                         {2, 2, 2, {1}, {}}}));

    CStripDecomposer empty;
    qmtest::StdoutCapture out2;
    empty.scanStrips_v();
    empty.resizableDecompose_v();
    EXPECT_EQ(out2.take(), "0 resizable parts found.\n");
    EXPECT_TRUE(empty.m_boundaries.empty());
}

struct Analysis {
    std::string out, err;
    std::vector<float> positions;
    std::vector<int> classes;
};

Analysis analyze(CMultiPolygon& set)
{
    Analysis a;
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    set.analyzeResizableParts();
    a.out = out.take();
    a.err = err.take();
    const SynthesisContext& S = set.synthesis();
    a.positions = S.m_slicePositions;
    for (const StripBoundary& b : S.m_stripDecomposer.m_boundaries)
        a.classes.push_back(b.classId);
    return a;
}

TEST_F(StripDecomposition, ARectangleGivesOnePositionBetweenItsStartAndItsEnd)
{
    auto set = loadFixture("synth_bar.sply");
    ASSERT_TRUE(set);
    Analysis a = analyze(*set);
    EXPECT_EQ(a.err, "slice pos:\n");
    EXPECT_EQ(a.out, "1 resizable parts found.\n59.6667, ");
    EXPECT_EQ(a.classes, (std::vector<int>{0, 1}));
    const SynthesisContext& S = set->synthesis();
    // Start at column -1 of the threefold raster, end after its last inside column (the pixels
    // on the right border are outside), in model units.
    ASSERT_EQ(S.m_stripDecomposer.m_boundaries.size(), 2u);
    EXPECT_FLOAT_EQ(S.m_stripDecomposer.m_boundaries[0].x0, -1.0f / 3.0f);
    EXPECT_FLOAT_EQ(S.m_stripDecomposer.m_boundaries[1].x0, 120.0f - 1.0f / 3.0f);
    EXPECT_EQ(S.m_stripDecomposer.m_boundaries[0].color, 0xFF008000u);  // group 0: green
    EXPECT_EQ(S.m_stripDecomposer.m_boundaries[1].color, 0xFFFF0000u);  // group 1: red
    EXPECT_EQ(S.m_sliceNum, 1);
    ASSERT_EQ(S.m_sliceLines.size(), 1u);
    EXPECT_DOUBLE_EQ(S.m_sliceLines[0]->getVertex(0)->y, -9999.0);
    EXPECT_DOUBLE_EQ(S.m_sliceLines[0]->getVertex(1)->y, 9999.0);
    EXPECT_DOUBLE_EQ(S.m_sliceLines[0]->getVertex(1)->x, static_cast<double>(a.positions[0]));
}

TEST_F(StripDecomposition, AHoleSplitsAndMergesThePart)
{
    auto set = loadFixture("synth_bar_hole.sply");
    ASSERT_TRUE(set);
    Analysis a = analyze(*set);
    EXPECT_EQ(a.err, "slice pos:\n");
    EXPECT_EQ(a.out, "4 resizable parts found.\n24.6667, 59.6667, 94.6667, ");
    EXPECT_EQ(a.classes, (std::vector<int>{0, 2, 3, 1}));
    EXPECT_EQ(set->synthesis().m_sliceNum, 3);
}

TEST_F(StripDecomposition, BoundariesCloserThanTheStripLengthShareAGroup)
{
    // A hole 4 units wide: its split and its merge fall into one group.
    auto set = std::make_unique<CMultiPolygon>();
    auto bar = synthtest::makeRect(0, 0, 120, 30);
    bar->m_holes.push_back(PolygonPtr(synthtest::makeLine({{58, 10}, {58, 20}, {62, 20}, {62, 10}}, true).release()));
    set->addLine(bar.release(), true);
    Analysis a = analyze(*set);
    EXPECT_EQ(a.classes, (std::vector<int>{0, 2, 3, 1}));
    EXPECT_EQ(a.out, "4 resizable parts found.\n29.6667, 89.6667, ");
    EXPECT_EQ(set->synthesis().m_sliceNum, 2);

    // With a strip length of 3 they fall apart again.
    g_stripLength = 3.0f;
    a = analyze(*set);
    EXPECT_EQ(a.positions.size(), 3u);
}

TEST_F(StripDecomposition, HandleSlicesAndGapGroups)
{
    auto set = loadFixture("synth_bar_hole.sply");
    ASSERT_TRUE(set);
    g_handleSlice = true;
    Analysis a = analyze(*set);
    // Between the outer boundaries and the box edges, the left one shifted by half a unit.
    ASSERT_EQ(a.positions.size(), 5u);
    EXPECT_FLOAT_EQ(a.positions.front(), (-1.0f / 3.0f + 0.0f + 1.0f) / 2.0f);
    EXPECT_FLOAT_EQ(a.positions.back(), (120.0f - 1.0f / 3.0f + 120.0f) / 2.0f);

    // Gap groups: midpoints between the last x0 of a group and the first of the next.
    g_handleSlice = false;
    g_gapGroup = true;
    set->synthesis().m_stripDecomposer.m_boundaries.clear();
    a = analyze(*set);
    EXPECT_EQ(a.positions.size(), 3u);
}

TEST_F(StripDecomposition, GroupingAndPositionsOfTheBoundaries)
{
    // A bar 120 x 30 with a hole 4 units wide: its split (x0 = 58 - 1/3) and merge (x0 = 62 - 1/3)
    // share a group, so gap groups and group means give different positions.
    auto narrowHole = [] {
        auto bar = synthtest::makeRect(0, 0, 120, 30);
        bar->m_holes.push_back(
            PolygonPtr(synthtest::makeLine({{58, 10}, {58, 20}, {62, 20}, {62, 10}}, true).release()));
        return bar;
    };
    // Two bars 4 units apart: the end of the first and the start of the second lie closer than
    // the strip length, yet a start next to an end always separates.
    auto twoBars = [] {
        std::vector<std::unique_ptr<CPolygon>> v;
        v.push_back(synthtest::makeRect(0, 0, 50, 30));
        v.push_back(synthtest::makeRect(54, 0, 100, 30));
        return v;
    };
    struct Case {
        const char* name;
        std::vector<std::unique_ptr<CPolygon>> lines;
        bool gapGroup;
        std::vector<int> classes;
        std::string out;
    };
    std::vector<Case> cases;
    {
        std::vector<std::unique_ptr<CPolygon>> v;
        v.push_back(narrowHole());
        cases.push_back({"group means", std::move(v), false, {0, 2, 3, 1}, "4 resizable parts found.\n29.6667, 89.6667, "});
    }
    {
        std::vector<std::unique_ptr<CPolygon>> v;
        v.push_back(narrowHole());
        cases.push_back({"gap groups", std::move(v), true, {0, 2, 3, 1}, "4 resizable parts found.\n28.6667, 90.6667, "});
    }
    cases.push_back({"start next to an end", twoBars(), false, {0, 1, 0, 1},
                     "2 resizable parts found.\n24.6667, 51.6667, 76.6667, "});
    {
        // An open stroke beside a box bounds no region: the box alone decides.
        std::vector<std::unique_ptr<CPolygon>> v;
        v.push_back(synthtest::makeRect(0, 0, 100, 40));
        v.push_back(synthtest::makeLine({{100, 5}, {130, 5}, {130, 35}, {100, 35}}, false));
        cases.push_back({"open stroke beside a box", std::move(v), false, {0, 1}, "1 resizable parts found.\n49.6667, "});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        synthtest::resetAllGlobals();
        g_gapGroup = c.gapGroup;
        CMultiPolygon set;
        for (auto& line : c.lines)
            set.addLine(line.release(), true);
        Analysis a = analyze(set);
        EXPECT_EQ(a.classes, c.classes);
        EXPECT_EQ(a.out, c.out);
        EXPECT_EQ(a.err, "slice pos:\n");
    }
}

TEST_F(StripDecomposition, TheLinesKeepTheirCoordinatesAndNothingStaysSelected)
{
    auto set = loadFixture("synth_l.sply");
    ASSERT_TRUE(set);
    CSelectionBox box;
    box.setOwner(set.get());
    set->m_pSelBox = &box;
    box.addToSelection(0);
    set->setViewTransform(2.0f, 5.0f, 7.0f);
    std::vector<Point2D> before;
    for (const Point2D* p : set->getLine(0)->vertices())
        before.push_back(*p);

    analyze(*set);
    EXPECT_EQ(box.getSelectedNum(), 0);
    EXPECT_FLOAT_EQ(set->m_scale, 1.0f);
    EXPECT_FLOAT_EQ(set->m_offsetX, 0.0f);
    ASSERT_EQ(set->getLine(0)->getVertexNum(), static_cast<int>(before.size()));
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(set->getLine(0)->vertices()[i]->x, before[i].x);
        EXPECT_EQ(set->getLine(0)->vertices()[i]->y, before[i].y);
    }
    set->m_pSelBox = nullptr;
}

TEST_F(StripDecomposition, AnEmptySetDoesNothing)
{
    CMultiPolygon set;
    Analysis a = analyze(set);
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(a.err, "");
    EXPECT_TRUE(a.positions.empty());
}

}  // namespace
