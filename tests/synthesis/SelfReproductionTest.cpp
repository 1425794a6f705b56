// A shape reproduces itself: every shape that "Init synthesis" accepts has an assembly at its
// own length with its own numbers of components and holes (its own chain of pieces is one).
// The shapes are hand-made letter and digit outlines: several holes, narrow and pointed ends,
// serifs, and cages of two slices.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/Fakes.h"
#include "synthesis/SynthesisDrivers.h"
#include "tests/synthesis/SynthesisTestUtil.h"

namespace {

struct Glyph {
    const char* name;
    std::vector<Point2D> outer;
    std::vector<std::vector<Point2D>> holes;
};

// Outlines in a 100-unit em, x to the right, y down.
const std::vector<Glyph>& glyphs()
{
    // clang-format off
    static const std::vector<Glyph> table = {
        {"8: two holes, rounded narrow ends",
         {{15, 0}, {45, 0}, {55, 10}, {55, 35}, {48, 48}, {58, 60}, {60, 75}, {58, 90},
          {45, 100}, {15, 100}, {2, 90}, {0, 75}, {2, 60}, {12, 48}, {5, 35}, {5, 10}},
         {{{18, 8}, {42, 8}, {45, 18}, {45, 32}, {38, 42}, {22, 42}, {15, 32}, {15, 18}},
          {{17, 58}, {43, 58}, {49, 66}, {49, 84}, {42, 92}, {18, 92}, {11, 84}, {11, 66}}}},
        {"B: stem and two bowls",
         {{0, 0}, {40, 0}, {52, 6}, {56, 16}, {56, 34}, {48, 46}, {58, 56}, {60, 70}, {60, 86},
          {52, 96}, {40, 100}, {0, 100}},
         {{{16, 14}, {36, 14}, {41, 20}, {41, 32}, {36, 38}, {16, 38}},
          {{16, 54}, {38, 54}, {44, 62}, {44, 80}, {38, 86}, {16, 86}}}},
        {"A: serifed feet, one hole",
         {{0, 100}, {24, 100}, {24, 94}, {18, 94}, {22, 78}, {48, 78}, {52, 94}, {46, 94},
          {46, 100}, {70, 100}, {70, 94}, {64, 94}, {40, 0}, {30, 0}, {6, 94}, {0, 94}},
         {{{26, 64}, {44, 64}, {35, 26}}}},
        {"4: a triangular counter",
         {{34, 0}, {48, 0}, {48, 62}, {60, 62}, {60, 74}, {48, 74}, {48, 100}, {34, 100},
          {34, 74}, {0, 74}, {0, 62}},
         {{{14, 62}, {34, 62}, {34, 24}}}},
        {"0: pointed ends",
         {{20, 0}, {40, 0}, {54, 12}, {60, 50}, {54, 88}, {40, 100}, {20, 100}, {6, 88},
          {0, 50}, {6, 12}},
         {{{24, 14}, {36, 14}, {45, 28}, {46, 50}, {45, 72}, {36, 86}, {24, 86}, {15, 72},
           {14, 50}, {15, 28}}}},
        {"E with a slot: serifed arms",
         {{0, 0}, {60, 0}, {60, 22}, {54, 22}, {54, 12}, {20, 12}, {20, 44}, {44, 44}, {44, 56},
          {20, 56}, {20, 88}, {54, 88}, {54, 78}, {60, 78}, {60, 100}, {0, 100}},
         {{{6, 20}, {12, 20}, {12, 80}, {6, 80}}}},
        {"O in a wide box: two slices",
         {{0, 0}, {200, 0}, {200, 60}, {0, 60}},
         {{{40, 20}, {160, 20}, {160, 40}, {40, 40}}}},
    };
    // clang-format on
    return table;
}

std::unique_ptr<CPolygon> ring(const std::vector<Point2D>& pts, bool counterClockwise)
{
    auto p = synthtest::makeLine(pts, true);
    if (p->isCounterClockwise() != counterClockwise)
        p->reverse();
    return p;
}

// The glyph upright, or turned a quarter so that its height runs along the cage; its outline
// drawn counterclockwise and its holes clockwise unless asked otherwise.
std::unique_ptr<CMultiPolygon> glyphSet(const Glyph& g, bool turned, bool outerCcw = true, bool holesCcw = false)
{
    auto turn = [turned](std::vector<Point2D> pts) {
        if (turned)
            for (Point2D& p : pts)
                p = Point2D(p.y, 100.0 - p.x);
        return pts;
    };
    auto set = std::make_unique<CMultiPolygon>();
    auto outer = ring(turn(g.outer), outerCcw);
    for (const auto& h : g.holes)
        outer->m_holes.push_back(PolygonPtr(ring(turn(h), holesCcw).release()));
    outer->update(true);
    set->addLine(outer.release(), true);
    return set;
}

class SelfReproduction : public ::testing::Test {
protected:
    void SetUp() override { synthtest::resetAllGlobals(); }
    void TearDown() override { synthtest::resetAllGlobals(); }

    // "Init synthesis" as the panel runs it, at the strip positions or uniformly.
    static bool init(CMultiPolygon& set)
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        if (!g_uniformSlicing)
            set.analyzeResizableParts();
        return set.initSynthesis();
    }

    // The view's drag of node 1 to the shape's own length, then the re-synthesis. Uniform cages
    // are re-synthesized only when their count changes: there the panel's re-run follows.
    static void dragToOwnLength(CMultiPolygon& set)
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        SynthesisContext& S = set.synthesis();
        S.m_selectedNode = 1;
        set.moveGraphNodeAlongDirection(1.0, 0.0, S.m_ArtiGraph_V[1].x, S.m_ArtiGraph_Vcur[1].y);
        set.resynthesizeAllCages(true);
        if (g_uniformSlicing)
            set.synthesizeAllCages(true);
    }

    // Expects an assembly of one component with `holes` holes at the shape's own length, under
    // the table and under the search.
    static void expectOwnAssembly(CMultiPolygon& set, int holes)
    {
        const SynthesisContext& S = set.synthesis();
        const int own = static_cast<int>(S.m_Piece[0].size()) - 2;
        for (bool largeTable : {true, false}) {
            SCOPED_TRACE(largeTable ? "table" : "search");
            g_largeTable = largeTable;
            g_autoComponents = g_autoHoles = false;
            g_targetComponents = 1;
            g_targetHoles = holes;
            dragToOwnLength(set);
            ASSERT_EQ(S.m_cageOutcomes.size(), 1u);
            EXPECT_TRUE(S.m_cageOutcomes[0].found);
            // The piece counts of the step admit the shape's own chain.
            if (g_uniformSlicing) {
                EXPECT_EQ(S.m_cagePieceNum[0], own);
                EXPECT_EQ(static_cast<int>(S.m_cagePath[0].size()), own);
            } else if (largeTable) {
                EXPECT_LE(S.m_cageMinPieces[0], own);
                EXPECT_GE(S.m_cageMaxPieces[0], own);
                EXPECT_FALSE(S.m_cagePath[0].empty());
            } else {
                EXPECT_EQ(static_cast<int>(S.m_cagePath[0].size()), own);
            }
            if (largeTable) {
                EXPECT_EQ(S.m_cageOutcomes[0].components, 1);
                EXPECT_EQ(S.m_cageOutcomes[0].holes, holes);
            }
        }
    }

    platform::testing::RecordingMessageSink sink;
};

TEST_F(SelfReproduction, EveryAcceptedGlyphHasAnAssemblyAtItsOwnLength)
{
    // At the strip positions, and cut uniformly into a few counts: those of 7 and 9 cross every
    // hole; fewer slices leave holes of several glyphs wholly inside one slice (counted below).
    int acceptedAtStrips = 0;
    std::set<std::string> withUncutHoles;
    for (const Glyph& g : glyphs())
        for (bool turned : {false, true})
            for (int uniform : {0, 3, 4, 5, 7, 9}) {
                SCOPED_TRACE(std::string(g.name) + (turned ? ", turned" : "") +
                             (uniform ? ", uniform " + std::to_string(uniform) : ", at the strip positions"));
                synthtest::resetAllGlobals();
                sink.messages.clear();
                g_uniformSlicing = uniform != 0;
                auto set = glyphSet(g, turned);
                set->synthesis().m_sliceNum = uniform;
                if (!init(*set)) {
                    // Refused, and said why: nothing to reproduce.
                    EXPECT_FALSE(g_uniformSlicing);
                    EXPECT_EQ(sink.messages.size(), 1u);
                    continue;
                }
                acceptedAtStrips += uniform == 0;
                for (const CPiece& p : set->synthesis().m_Piece[0])
                    for (const CPieceSection& s : p.m_sections)
                        if (!s.m_outlineHoles.empty())
                            withUncutHoles.insert(g.name);
                expectOwnAssembly(*set, static_cast<int>(g.holes.size()));
            }
    // The upright "8" and "E" change too little along x to be cut at their strips.
    EXPECT_EQ(acceptedAtStrips, 12);
    // "8", "B", "A" and "E" keep a hole uncut at some of the smaller counts.
    EXPECT_EQ(withUncutHoles.size(), 4u);
}

// A user draws outlines and holes either way round. "Init synthesis" turns the outline
// counterclockwise and every hole clockwise, says nothing about it, and the shape reproduces
// itself as when it was drawn the expected way.
TEST_F(SelfReproduction, AGlyphDrawnEitherWayRoundReproducesItself)
{
    const struct {
        const char* name;
        bool outerCcw, holesCcw;
    } ways[] = {
        {"outline clockwise, holes counterclockwise", false, true},
        {"outline and holes counterclockwise", true, true},
        {"outline and holes clockwise", false, false},
    };
    for (const Glyph& g : glyphs()) {
        for (const auto& way : ways)
            for (int uniform : {0, 5}) {
                SCOPED_TRACE(std::string(g.name) + ", " + way.name + (uniform ? ", uniform" : ""));
                synthtest::resetAllGlobals();
                g_uniformSlicing = uniform != 0;
                auto expected = glyphSet(g, true);
                expected->synthesis().m_sliceNum = uniform;
                const bool accepted = init(*expected);
                sink.messages.clear();
                auto set = glyphSet(g, true, way.outerCcw, way.holesCcw);
                set->synthesis().m_sliceNum = uniform;
                ASSERT_EQ(init(*set), accepted);
                EXPECT_TRUE(sink.messages.empty()) << sink.messages.front().text;
                sink.messages.clear();
                CPolygon* outline = set->getLine(0);
                EXPECT_TRUE(outline->isCounterClockwise());
                for (const auto& hole : outline->m_holes)
                    EXPECT_FALSE(hole->isCounterClockwise());
                EXPECT_TRUE(sink.messages.empty());
                if (!accepted)
                    continue;
                ASSERT_EQ(set->synthesis().m_Piece[0].size(), expected->synthesis().m_Piece[0].size());
                expectOwnAssembly(*set, static_cast<int>(g.holes.size()));
            }
    }
}

TEST_F(SelfReproduction, AnOutlineWithStrokesInsideIsOnePart)
{
    // Strokes drawn inside the bar 120 x 30 with two holes are lines the shape carries, not parts
    // of their own: the shape is still one part with two holes ("#part*" 1, "#hole*" 2).
    const struct {
        const char* name;
        std::vector<std::vector<Point2D>> strokes;
        bool withinAStrip;  // wholly inside one slice at the strip positions
    } cases[] = {
        {"from the left handle to the third slice", {{{5, 25}, {70, 25}}}, false},
        {"the same drawn leftwards", {{{70, 25}, {5, 25}}}, false},
        {"from handle to handle", {{{5, 25}, {115, 25}}}, false},
        {"bent, past both holes", {{{10, 5}, {60, 5}, {110, 27}}}, false},
        {"short, within a slice", {{{50, 4}, {56, 6}}}, true},
        {"two strokes", {{{5, 25}, {70, 25}}, {{20, 5}, {100, 5}}}, false},
    };
    for (const auto& c : cases)
        for (int uniform : {0, 7}) {
            SCOPED_TRACE(std::string(c.name) + (uniform ? ", uniform" : ", at the strip positions"));
            synthtest::resetAllGlobals();
            g_uniformSlicing = uniform != 0;
            auto set = synthtest::loadFixture("synth_bar_two_holes.sply");
            ASSERT_TRUE(set);
            for (const auto& s : c.strokes)
                set->addLine(synthtest::makeLine(s, false).release(), true);
            set->synthesis().m_sliceNum = uniform;
            ASSERT_TRUE(init(*set));
            expectOwnAssembly(*set, 2);
            // A stroke wholly inside a slice is a lone outline of its piece, which the analysis
            // reports at the strip positions.
            if (c.withinAStrip && !uniform) {
                ASSERT_EQ(sink.messages.size(), 1u);
                EXPECT_EQ(sink.messages[0].text,
                          "it should not get any lone region by using reeb graph slicing detection!");
            } else {
                EXPECT_TRUE(sink.messages.empty());
            }
            sink.messages.clear();
        }
}

// The bundled sample shapes, in the order scripts/run picks the first one.
std::vector<std::string> bundledSamples()
{
    const char* src = std::getenv("QM_SOURCE_DIR");
    std::vector<std::string> files;
    if (!src)
        return files;
    for (const auto& e : std::filesystem::directory_iterator(std::string(src) + "/data/samples"))
        if (e.path().extension() == ".sply")
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(SelfReproduction, EveryBundledSampleReproducesItself)
{
    const std::vector<std::string> files = bundledSamples();
    ASSERT_GE(files.size(), 2u);  // the ladder that scripts/run opens, and the L
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        synthtest::resetAllGlobals();
        auto set = std::make_unique<CMultiPolygon>();
        ASSERT_TRUE(set->loadPolygonsFile(file.c_str(), false));
        ASSERT_TRUE(init(*set));
        ASSERT_EQ(set->getLineNum(), 1);
        expectOwnAssembly(*set, static_cast<int>(set->getLine(0)->m_holes.size()));
    }
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(SelfReproduction, DraggingTheFirstSampleGivesAssembliesEveryFewTensOfUnits)
{
    // What a newcomer sees: "Init synthesis" on the shape scripts/run opens, with the panel's
    // start values (one part, "Auto" holes), then node 1 dragged in steps of 10 units.
    const std::vector<std::string> files = bundledSamples();
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(std::filesystem::path(files[0]).filename(), "ladder.sply");
    auto set = std::make_unique<CMultiPolygon>();
    ASSERT_TRUE(set->loadPolygonsFile(files[0].c_str(), false));
    ASSERT_TRUE(init(*set));
    g_offsetRatio = 0.05f;
    g_targetComponents = 1;
    g_targetHoles = 1;
    SynthesisContext& S = set->synthesis();
    std::vector<int> found;
    std::set<int> holes;
    for (int dx = -150; dx <= 200; dx += 10) {
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            S.m_selectedNode = 1;
            set->moveGraphNodeAlongDirection(1.0, 0.0, S.m_ArtiGraph_V[1].x + dx, S.m_ArtiGraph_Vcur[1].y);
            set->resynthesizeAllCages(true);
        }
        if (S.m_cageOutcomes[0].found) {
            found.push_back(dx);
            holes.insert(S.m_cageOutcomes[0].holes);
        }
    }
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), -150);
    EXPECT_GE(found.back(), 190);
    for (size_t k = 1; k < found.size(); ++k)
        EXPECT_LE(found[k] - found[k - 1], 30) << "no assembly between " << found[k - 1] << " and " << found[k];
    EXPECT_GE(holes.size(), 5u);  // from two holes at the shortest to seven at the longest
    EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
