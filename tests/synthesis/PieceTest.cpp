// The piece analysis: sections and lone regions, runs and sub-lines, crossings, per-end tables,
// broken pieces, and copies that own their polygons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/testing/Fakes.h"
#include "support/Messages.h"
#include "tests/synthesis/SynthesisTestUtil.h"

namespace {

using synthtest::makeLine;
using synthtest::makeRect;
using synthtest::makeSegment;

constexpr double kH = 50.0;  // height of the cut lines

// A slice between x = 0 (end 0) and x = 10 (end 1): cut lines run from low to high y, the end-0
// cut reversed; each end's record lists the crossings from its cut's first vertex.
CPiece makeSlice(const std::vector<double>& crossingYs)
{
    CPiece piece;
    piece.m_width = 10.0f;
    piece.addCut(makeSegment(0, kH, 0, 0));
    piece.addCut(makeSegment(10, 0, 10, kH));
    CPieceCut end0, end1;
    for (auto it = crossingYs.rbegin(); it != crossingYs.rend(); ++it)
        end0.m_points.push_back({0.0, *it, 0.0});
    for (double y : crossingYs)
        end1.m_points.push_back({10.0, y, 0.0});
    piece.m_cutRecords = {end0, end1};
    return piece;
}

std::vector<std::pair<int, int>> pairs(const CPieceSection& s)
{
    return s.m_cutPairs;
}

std::vector<Point2D> points(const CPolygon* p)
{
    std::vector<Point2D> out;
    for (const Point2D* v : p->vertices())
        out.push_back(*v);
    return out;
}

MATCHER_P2(IsPoint, x, y, "")
{
    return arg.x == x && arg.y == y;
}

class PieceAnalysis : public ::testing::Test {
protected:
    void SetUp() override { synthtest::resetAllGlobals(); }
    void TearDown() override { synthtest::resetAllGlobals(); }
    platform::testing::RecordingMessageSink sink;
};

TEST_F(PieceAnalysis, ABarCrossingTheSlice)
{
    CPiece piece = makeSlice({10, 20});
    piece.addOutline(makeRect(0, 10, 10, 20));
    piece.analyze();
    ASSERT_EQ(piece.m_sections.size(), 1u);
    EXPECT_TRUE(piece.m_loneRegions.empty());
    const CPieceSection& s = piece.m_sections[0];
    EXPECT_EQ(pairs(s), (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
    EXPECT_EQ(s.m_runNum, 2);
    // The bottom edge runs from end 0 to end 1, the top edge back.
    ASSERT_EQ(s.m_subLines[0][1].size(), 1u);
    ASSERT_EQ(s.m_subLines[1][0].size(), 1u);
    EXPECT_THAT(points(s.m_subLines[0][1][0]), ::testing::ElementsAre(IsPoint(0, 10), IsPoint(10, 10)));
    EXPECT_THAT(points(s.m_subLines[1][0][0]), ::testing::ElementsAre(IsPoint(10, 20), IsPoint(0, 20)));
    // Crossings: the bottom edge starts at end-0 crossing 1 and ends at end-1 crossing 0.
    EXPECT_EQ(s.m_subLineCrossings[0][1], (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(s.m_subLineCrossings[1][0], (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_FALSE(piece.isBroken());
    EXPECT_EQ(piece.m_crossSectionOwner, (std::vector<std::vector<int>>{{0}, {0}}));
    EXPECT_EQ(s.m_crossSections, (std::vector<std::vector<int>>{{0}, {0}}));
    ASSERT_EQ(piece.m_endGroups.size(), 2u);
    ASSERT_EQ(piece.m_endGroups[0].size(), 1u);
    EXPECT_EQ(piece.m_endGroups[0][0].crossSections, std::vector<int>{0});
    EXPECT_EQ(piece.m_otherEndCrossSections[0], (std::vector<std::vector<int>>{{0}}));
    // Per-end maps: both crossings of each end, each with the sub-line through it.
    ASSERT_EQ(piece.m_endMaps[0].size(), 2u);
    EXPECT_EQ(piece.m_endMaps[0].find(1)->second.line, s.m_subLines[0][1][0]);
    EXPECT_TRUE(piece.m_endMaps[0].find(1)->second.starts);
    EXPECT_FALSE(piece.m_endMaps[0].find(0)->second.starts);
    // Drawables: the two sub-lines; their vertices saved; frames at every crossing.
    EXPECT_EQ(piece.m_drawables.size(), 2u);
    EXPECT_EQ(piece.m_savedVertices.size(), 2u);
    EXPECT_EQ(piece.m_cutRecords[0].m_frames.size(), 2u);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(PieceAnalysis, TheRunsDoNotDependOnTheOutlinesStartVertex)
{
    // The same bar, its outline starting at its upper right corner.
    CPiece piece = makeSlice({10, 20});
    piece.addOutline(makeLine({{10, 20}, {0, 20}, {0, 10}, {10, 10}}, true));
    piece.analyze();
    ASSERT_EQ(piece.m_sections.size(), 1u);
    const CPieceSection& s = piece.m_sections[0];
    EXPECT_EQ(pairs(s), (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
    ASSERT_EQ(s.m_subLines[0][1].size(), 1u);
    EXPECT_THAT(points(s.m_subLines[0][1][0]), ::testing::ElementsAre(IsPoint(0, 10), IsPoint(10, 10)));
    EXPECT_THAT(points(s.m_subLines[1][0][0]), ::testing::ElementsAre(IsPoint(10, 20), IsPoint(0, 20)));
    EXPECT_FALSE(piece.isBroken());
}

TEST_F(PieceAnalysis, ABumpOnOneCutIsBroken)
{
    CPiece piece = makeSlice({10, 20});
    piece.addOutline(makeRect(0, 10, 5, 20));
    piece.analyze();
    ASSERT_EQ(piece.m_sections.size(), 1u);
    const CPieceSection& s = piece.m_sections[0];
    EXPECT_EQ(pairs(s), (std::vector<std::pair<int, int>>{{0, 0}}));
    ASSERT_EQ(s.m_subLines[0][0].size(), 1u);
    // "resample" (on) keeps the corners and halves the 10-unit edge (mean spacing 20 / 3).
    EXPECT_THAT(points(s.m_subLines[0][0][0]), ::testing::ElementsAre(IsPoint(0, 10), IsPoint(5, 10), IsPoint(5, 15),
                                                                      IsPoint(5, 20), IsPoint(0, 20)));
    EXPECT_TRUE(piece.isBroken());
}

TEST_F(PieceAnalysis, AnIslandIsALoneRegion)
{
    CPiece piece = makeSlice({});
    piece.addOutline(makeRect(3, 12, 6, 15));
    piece.analyze();
    EXPECT_TRUE(piece.m_sections.empty());
    ASSERT_EQ(piece.m_loneRegions.size(), 1u);
    EXPECT_EQ(piece.m_loneRegions[0], piece.m_outlines[0]);
    EXPECT_EQ(piece.m_drawables, piece.m_loneRegions);
    EXPECT_TRUE(piece.isBroken());
}

TEST_F(PieceAnalysis, TwoBarsOwnOneCrossSectionEachAtEachEnd)
{
    CPiece piece = makeSlice({10, 20, 30, 40});
    piece.addOutline(makeRect(0, 10, 10, 20));
    piece.addOutline(makeRect(0, 30, 10, 40));
    piece.analyze();
    ASSERT_EQ(piece.m_sections.size(), 2u);
    EXPECT_FALSE(piece.isBroken());
    // Counted from the top (low y) at both ends: the first bar is cross-section 0.
    EXPECT_EQ(piece.m_crossSectionOwner, (std::vector<std::vector<int>>{{0, 1}, {0, 1}}));
    for (int end = 0; end < 2; ++end) {
        ASSERT_EQ(piece.m_endGroups[static_cast<size_t>(end)].size(), 2u);
        EXPECT_EQ(piece.m_endGroups[static_cast<size_t>(end)][0].section, 0);
        EXPECT_EQ(piece.m_endGroups[static_cast<size_t>(end)][0].crossSections, std::vector<int>{0});
        EXPECT_EQ(piece.m_endGroups[static_cast<size_t>(end)][1].section, 1);
        EXPECT_EQ(piece.m_endGroups[static_cast<size_t>(end)][1].crossSections, std::vector<int>{1});
        EXPECT_EQ(piece.m_endSections[static_cast<size_t>(end)], (std::set<int>{0, 1}));
    }
    EXPECT_EQ(piece.m_sections[0].m_crossSections, (std::vector<std::vector<int>>{{0}, {0}}));
    EXPECT_EQ(piece.m_sections[1].m_crossSections, (std::vector<std::vector<int>>{{1}, {1}}));
    EXPECT_EQ(piece.m_otherEndCrossSections[0], (std::vector<std::vector<int>>{{0}, {1}}));
    // The outer sub-lines touch the first or last crossing of a record; the inner ones do not.
    EXPECT_TRUE(piece.m_sections[0].m_subLines[0][1][0]->m_solid);   // y = 10
    EXPECT_FALSE(piece.m_sections[0].m_subLines[1][0][0]->m_solid);  // y = 20
    EXPECT_FALSE(piece.m_sections[1].m_subLines[0][1][0]->m_solid);  // y = 30
    EXPECT_TRUE(piece.m_sections[1].m_subLines[1][0][0]->m_solid);   // y = 40
}

TEST_F(PieceAnalysis, AHoleGoesWithItsSection)
{
    CPiece piece = makeSlice({10, 40});
    auto bar = makeRect(0, 10, 10, 40);
    bar->m_holes.push_back(PolygonPtr(makeLine({{3, 20}, {3, 30}, {7, 30}, {7, 20}}, true).release()));
    piece.addOutline(std::move(bar));
    piece.analyze();
    ASSERT_EQ(piece.m_sections.size(), 1u);
    ASSERT_EQ(piece.m_sections[0].m_outlineHoles.size(), 1u);
    // Drawables: the two sub-lines, then the hole.
    ASSERT_EQ(piece.m_drawables.size(), 3u);
    EXPECT_EQ(piece.m_drawables[2], piece.m_sections[0].m_outlineHoles[0]);
}

TEST_F(PieceAnalysis, AnOddCrossingCountIsReportedOncePerOperation)
{
    const std::string odd = " CPiece::categorize(): odd number of intersections on close polygon!!";
    {
        // A triangle touching the end-0 cut at one vertex only, in three pieces.
        MessageCollector operation("analyze");
        for (int i = 0; i < 3; ++i) {
            CPiece piece = makeSlice({10, 20});
            piece.addOutline(makeLine({{0, 15}, {8, 10}, {8, 20}}, true));
            piece.analyze();
            EXPECT_EQ(piece.m_sections.size(), 1u);  // the section is still built
        }
        EXPECT_TRUE(sink.messages.empty());
        ASSERT_EQ(operation.messages().size(), 1u);
        EXPECT_EQ(operation.messages()[0].count, 3);
    }
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "ERROR");
    EXPECT_EQ(sink.messages[0].text, "analyze\n" + odd + " (3 times)");

    // An open line ending on a cut is no fault. Crossing the slice from a crossing of end 0 to
    // one of end 1, it runs from cut to cut.
    CPiece open = makeSlice({10});
    open.m_cutRecords[1].m_points = {{10.0, 12.0, 0.0}};
    open.addOutline(makeLine({{0, 10}, {10, 12}}, false));
    open.analyze();
    EXPECT_EQ(sink.messages.size(), 1u);
    ASSERT_EQ(open.m_sections.size(), 1u);
    EXPECT_EQ(pairs(open.m_sections[0]), (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_FALSE(open.isBroken());
    // Ending on cut 1 where its record has no crossing (the line stops there), its end is free:
    // one run from its crossing at end 0, nothing tied to the crossing at y = 10 of end 1.
    CPiece ending = makeSlice({10});
    ending.addOutline(makeLine({{0, 10}, {10, 12}}, false));
    ending.analyze();
    EXPECT_EQ(sink.messages.size(), 1u);
    ASSERT_EQ(ending.m_sections.size(), 1u);
    EXPECT_EQ(pairs(ending.m_sections[0]), (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(ending.m_sections[0].m_subLineCrossings[0][0], (std::vector<std::pair<int, int>>{{0, -1}}));
    EXPECT_TRUE(ending.m_endMaps[1].empty());
    EXPECT_TRUE(ending.isBroken());
}

TEST_F(PieceAnalysis, CopiesOwnIndependentPolygons)
{
    std::vector<CPiece> result;
    {
        CPiece piece = makeSlice({10, 20, 30, 40});
        piece.m_refPoint[0] = 5.0;
        piece.addOutline(makeRect(0, 10, 10, 20));
        auto bar = makeRect(0, 30, 10, 40);
        bar->m_holes.push_back(PolygonPtr(makeLine({{3, 32}, {3, 38}, {7, 38}, {7, 32}}, true).release()));
        piece.addOutline(std::move(bar));
        piece.addOutline(makeRect(2, 24, 4, 26));  // a lone region
        piece.analyze();
        ASSERT_EQ(piece.m_loneRegions.size(), 1u);

        // A chain that repeats the piece: full copies, and an assignment into a used slot.
        result.push_back(piece);
        result.push_back(piece);
        CPiece other = makeSlice({});
        other.m_refPoint[0] = 99.0;
        other.addOutline(makeRect(1, 1, 2, 2));
        other.analyze();
        other = piece;  // lone regions, sections, maps and records; not the reference point
        EXPECT_DOUBLE_EQ(other.m_refPoint[0], 99.0);
        result.push_back(std::move(other));

        for (const CPiece& r : result) {
            EXPECT_EQ(r.m_drawables.size(), piece.m_drawables.size());
            for (size_t i = 0; i < r.m_drawables.size(); ++i)
                EXPECT_NE(r.m_drawables[i], piece.m_drawables[i]);
            // The end maps point at the copy's own sub-lines.
            for (const auto& map : r.m_endMaps)
                for (const auto& [k, e] : map) {
                    (void)k;
                    const auto lines = r.m_sections[static_cast<size_t>(e.section)].orderedSubLines();
                    EXPECT_NE(std::find(lines.begin(), lines.end(), e.line), lines.end());
                }
        }
        // Moving one copy moves nothing else.
        result[0].translate(100.0, 0.0);
        EXPECT_EQ(piece.m_drawables[0]->getVertex(0)->x, 2.0);
        EXPECT_EQ(result[1].m_drawables[0]->getVertex(0)->x, 2.0);
        EXPECT_EQ(result[0].m_drawables[0]->getVertex(0)->x, 102.0);
    }
    // The source is gone: the copies are whole (ASan checks every access).
    for (CPiece& r : result) {
        r.translate(1.0, 1.0);
        r.restoreDrawables();
        EXPECT_EQ(r.m_sections[1].m_outlineHoles[0]->getVertexNum(), 4);
    }
    EXPECT_EQ(result[0].m_drawables[0]->getVertex(0)->x, 2.0);
    result.clear();
}

TEST(PieceHelpers, ResampleKeepingVerticesSplitsOnlyEdgesLongerThanTheMeanSpacing)
{
    struct Case {
        std::vector<Point2D> in, out;
    };
    const std::vector<Case> cases{
        // Spacing 10 / 2 = 5: the 9-unit edge in two, the corner stays.
        {{{0, 0}, {1, 0}, {1, 9}}, {{0, 0}, {1, 0}, {1, 4.5}, {1, 9}}},
        // Spacing 12 / 2 = 6: the 10-unit edge in two, the 2-unit edge whole.
        {{{0, 0}, {0, 2}, {10, 2}}, {{0, 0}, {0, 2}, {5, 2}, {10, 2}}},
        // Equal edges, a single edge, a line of no length: unchanged.
        {{{0, 0}, {3, 0}, {3, 3}}, {{0, 0}, {3, 0}, {3, 3}}},
        {{{0, 0}, {7, 0}}, {{0, 0}, {7, 0}}},
        {{{1, 1}, {1, 1}, {1, 1}}, {{1, 1}, {1, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        auto line = makeLine(c.in, false);
        resampleKeepingVertices(*line);
        const std::vector<Point2D> got = points(line.get());
        ASSERT_EQ(got.size(), c.out.size());
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_THAT(got[k], IsPoint(c.out[k].x, c.out[k].y)) << k;
    }
}

TEST(PieceHelpers, RotateAboutCentre)
{
    std::vector<std::array<double, 3>> pts{{2.0, 1.0, 5.0}, {1.0, 1.0, 5.0}};
    rotateAboutCentre(pts, 1.0, 1.0, 0.0, static_cast<float>(M_PI / 2));
    EXPECT_NEAR(pts[0][0], 1.0, 1e-6);
    EXPECT_NEAR(pts[0][1], 2.0, 1e-6);
    EXPECT_EQ(pts[0][2], 0.0);
    EXPECT_EQ(pts[1][0], 1.0);
}

// The regions of a slice between x 0 and 10 follow its cuts to the join records (positions
// before its move by d): squeezed, stretched or moved along the cage as the records lie, and left
// alone where the records lie as the cuts do or would turn them inside out. The regions of a
// handle from its cut at x 10 to its node at x 20 follow its cut, the node staying.
TEST(PieceHelpers, TheRegionsOfAPieceAreSqueezedAsItsCutsAre)
{
    auto record = [](double x) {
        CPieceCut c;
        c.m_points = {{x, 40.0, 0.0}, {x, 10.0, 0.0}};
        return c;
    };
    const Point2D d(100.0, 7.0);
    const struct {
        const char* name;
        double start, end;  // the join records' x, before the move by d
        double lo, hi;      // the region's x range after the squeeze (2 to 8 when left alone)
    } cases[] = {
        {"at its own width", 0.0, 10.0, 2.0, 8.0},     {"squeezed to its start", 0.0, 5.0, 1.0, 4.0},
        {"squeezed about its middle", 2.5, 7.5, 3.5, 6.5}, {"stretched", -5.0, 15.0, -1.0, 11.0},
        {"moved whole", 3.0, 13.0, 5.0, 11.0},        {"turned inside out", 8.0, 2.0, 2.0, 8.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPiece piece = makeSlice({10.0, 40.0});
        auto region = makeRect(2, 20, 8, 30);
        piece.m_loneRegions.push_back(region.get());
        piece.squeezeRegions(squeezeOfPiece(piece, record(c.start + d.x), record(c.end + d.x), d));
        region->computeBoundingBox();
        EXPECT_NEAR(region->m_minX, c.lo, 1e-9);
        EXPECT_NEAR(region->m_maxX, c.hi, 1e-9);
        EXPECT_NEAR(region->m_minY, 20.0, 1e-9);
        EXPECT_NEAR(region->m_maxY, 30.0, 1e-9);
        piece.m_loneRegions.clear();
    }
    CPiece handle;
    handle.m_cutRecords = {record(10.0)};
    auto region = makeRect(12, 20, 18, 30);
    handle.m_loneRegions.push_back(region.get());
    handle.squeezeRegions(squeezeOfHandle(handle, Point2D(20.0, 25.0), {record(15.0 + d.x)}, d));
    region->computeBoundingBox();
    EXPECT_NEAR(region->m_minX, 16.0, 1e-9);
    EXPECT_NEAR(region->m_maxX, 19.0, 1e-9);
    handle.m_loneRegions.clear();
}

}  // namespace
