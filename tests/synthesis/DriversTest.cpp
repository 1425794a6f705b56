// The cage synthesis drivers end to end, as the 2D document drives them: a shape is loaded,
// its resizable parts found, the synthesis initialised, graph node 1 dragged along x to a
// target length and every cage re-synthesized; then the path, the status and the cost, the
// assembled and deformed result, its regions and the result files.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/testing/Fakes.h"
#include "synthesis/SynthesisCanvas.h"
#include "synthesis/SynthesisDrivers.h"
#include "tests/synthesis/AllocationFailure.h"
#include "tests/synthesis/SynthesisTestUtil.h"

namespace {

using Outcome = SynthesisContext::CageOutcome;

class Drivers : public synthtest::SynthesisRoadTest {
protected:

    // "Init synthesis" on a fixture (the strip decomposition first); null when refused.
    std::unique_ptr<CMultiPolygon> init(const std::string& fixture) { return synthtest::initFixture(fixture); }

    // A box from the origin with one clockwise hole, and any further lines, initialised with
    // five uniform slice positions (cuts at x = 2% ... 98% of the box); null when refused.
    static std::unique_ptr<CMultiPolygon> initBoxWithHoleUniform(double w, double h, std::array<double, 4> hole,
                                                                 std::unique_ptr<CPolygon> extra = nullptr)
    {
        auto set = std::make_unique<CMultiPolygon>();
        auto box = synthtest::makeRect(0, 0, w, h);
        auto inner = synthtest::makeRect(hole[0], hole[1], hole[2], hole[3]);
        inner->reverse();  // holes run clockwise
        box->m_holes.push_back(PolygonPtr(inner.release()));
        box->update(true);
        set->addLine(box.release(), true);
        if (extra)
            set->addLine(extra.release(), true);
        g_uniformSlicing = true;
        set->synthesis().m_sliceNum = 5;
        if (!set->initSynthesis())
            return nullptr;
        return set;
    }

    // A 100 x 40 box with a 10 x 10 hole inside its second slice, five uniform slice positions
    // (cuts at x = 2, 26, 50, 74, 98): piece 2 holds the hole whole.
    // A 100 x 60 box with a hole all but its width and a bar across the hole that misses its sides
    // by half a unit: an island in every result. Quietly initialised as initBoxWithHoleUniform.
    std::unique_ptr<CMultiPolygon> initBarAcrossTheHole()
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        return initBoxWithHoleUniform(100, 60, {1, 10, 99, 50}, synthtest::makeRect(1.5, 25, 98.5, 35));
    }

    std::unique_ptr<CMultiPolygon> initBoxWithHole() { return initBoxWithHoleUniform(100, 40, {32, 15, 42, 25}); }

    // A triangular ring 40 wide on the triangle layout: three cages between three handles, five
    // uniform slice positions per cage; with `holeInCage1` a small hole across a cut of the level
    // cage 1 sets that cage apart from the other two.
    std::unique_ptr<CMultiPolygon> initTriangularRing(bool holeInCage1 = false)
    {
        auto set = std::make_unique<CMultiPolygon>();
        auto outer = synthtest::triangularRingOutline();
        if (holeInCage1) {
            auto hole = synthtest::makeRect(300, 360, 326, 370);  // across the cut at x = 313.2
            hole->reverse();
            outer->m_holes.push_back(PolygonPtr(hole.release()));
        }
        outer->update(true);
        set->addLine(outer.release(), true);
        g_uniformSlicing = true;
        g_graphLayout = 0;
        set->synthesis().m_sliceNum = 5;
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        if (!set->initSynthesis())
            return nullptr;
        return set;
    }

    // A 100 x 60 box with an 80 x 40 hole and a bar 76 x 10 inside the hole, five uniform slice
    // positions (cuts at x = 2, 26, 50, 74, 98): the bar never reaches the outermost crossings of
    // a cut, so every result holds it as an island besides the box.
    std::unique_ptr<CMultiPolygon> initBarInAHole()
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        return initBoxWithHoleUniform(100, 60, {10, 10, 90, 50}, synthtest::makeRect(12, 25, 88, 35));
    }

    // The graph drag of the view: node 1 moved along x to (its built x + dx), then the
    // interactive re-synthesis. Returns the error stream of the step.
    std::string step(CMultiPolygon& set, double dx)
    {
        SynthesisContext& S = set.synthesis();
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        S.m_selectedNode = 1;
        set.moveGraphNodeAlongDirection(1.0, 0.0, S.m_ArtiGraph_V[1].x + dx, S.m_ArtiGraph_Vcur[1].y);
        set.resynthesizeAllCages(true);
        out.take();
        return err.take();
    }

    static std::vector<int> path(CMultiPolygon& set, int cage = 0)
    {
        const auto& p = set.synthesis().m_cagePath[static_cast<size_t>(cage)];
        return std::vector<int>(p.begin(), p.end());
    }

    // Outer outlines (counterclockwise) and holes among the traced regions of the result.
    static std::pair<int, int> collectRegions(CMultiPolygon& set)
    {
        qmtest::StderrCapture err;
        set.assembleResultPieces();
        set.regionize(true, false);
        int outer = 0, holes = 0;
        for (CPolygon* r : set.synthesis().m_Regions)
            (r->isCounterClockwise() ? outer : holes) += 1;
        return {outer, holes};
    }

    platform::testing::RecordingMessageSink sink;
};

// ==== The interactive step =========================================================================

TEST_F(Drivers, OwnLengthReproducesTheTopologyLongerTargetsRepeatPiecesAndAMissIsReported)
{
    // The bar 120 x 30 with two holes: four slices of 22.5 between the handles (cage length 90).
    auto set = init("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();

    // Its own length: four pieces, one component with both holes.
    step(*set, 0.0);
    EXPECT_FLOAT_EQ(S.m_cageLength[0], 90.0f);
    EXPECT_EQ(path(*set).size(), 4u);
    EXPECT_TRUE(g_hasSolution);
    EXPECT_TRUE(S.m_hasSolution);  // the set keeps its own answer for its status line
    const Outcome own = S.m_cageOutcomes[0];
    EXPECT_TRUE(own.ran && own.found);
    EXPECT_EQ(own.components, 1);
    EXPECT_EQ(own.holes, 2);
    EXPECT_TRUE(std::isfinite(own.cost));
    EXPECT_EQ(collectRegions(*set), std::make_pair(1, 2));

    // Two slices longer (135): six pieces; every pair of a hole's halves closes one more hole.
    step(*set, 45.0);
    EXPECT_NEAR(S.m_cageLength[0], 135.0f, 0.01f);
    const std::vector<int> longer = path(*set);
    ASSERT_EQ(longer.size(), 6u);
    EXPECT_TRUE(g_hasSolution);
    EXPECT_EQ(S.m_cageOutcomes[0].components, 1);
    EXPECT_EQ(S.m_cageOutcomes[0].holes, 3);
    EXPECT_EQ(std::set<int>(longer.begin(), longer.end()).size() < longer.size(), true);  // repeated pieces
    EXPECT_EQ(collectRegions(*set), std::make_pair(1, 3));
    // One result point per piece, evenly along the axis from its start.
    ASSERT_EQ(S.m_resultPoints[0].size(), 6u);
    for (size_t k = 1; k < 6; ++k)
        EXPECT_NEAR(S.m_resultPoints[0][k].x - S.m_resultPoints[0][k - 1].x, 22.5, 0.01);

    // 150 is no sum of slice widths within the tolerance: no chain; the result stays.
    step(*set, 60.0);
    EXPECT_FALSE(g_hasSolution);
    EXPECT_FALSE(S.m_hasSolution);
    EXPECT_TRUE(S.m_cageOutcomes[0].ran);
    EXPECT_FALSE(S.m_cageOutcomes[0].found);
    EXPECT_EQ(path(*set), longer);
    EXPECT_EQ(collectRegions(*set), std::make_pair(1, 3));
    EXPECT_TRUE(sink.messages.empty());
}

// The status line of the canvas after each solver: red with the counts sought when it chose a
// chain, grey "... has no solution!" when it missed one, and nothing before the first search.
TEST_F(Drivers, EverySolverTellsTheStatusLineWhetherItFoundAChain)
{
    auto statusLine = [](CMultiPolygon& set) {
        gdi::RecordingGraphics g;
        drawTopologyStatus(set, g);
        return g.calls.empty() ? std::string("(none)")
                               : g.calls[0].text + (g.calls[0].brush.color == 0xffff0000u   ? " [red]"
                                                    : g.calls[0].brush.color == 0xff808080u ? " [grey]"
                                                                                            : " [other]");
    };
    struct Case {
        const char* solver;
        bool largeTable, notLoopy, reverse;
        double dx;
        const char* status;
    };
    const Case cases[] = {
        {"shortest path", false, true, false, 45.0, "Num.Components = 1, Num.Holes = 1 [red]"},
        {"shortest path reversed", false, true, true, 45.0, "Num.Components = 1, Num.Holes = 1 [red]"},
        {"cyclic", false, false, false, 0.0, "Num.Components = 1, Num.Holes = 1 [red]"},
        // The table under "Auto" holes tells the count it chose.
        {"table", true, true, false, 45.0, "Num.Components = 1, Num.Holes = 3 [red]"},
        {"table, no chain of this length", true, true, false, 60.0,
         "Num.Components = 1, Num.Holes = 1 has no solution! [grey]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solver);
        synthtest::resetAllGlobals();
        SetUp();
        g_largeTable = c.largeTable;
        g_notLoopy = c.notLoopy;
        g_reverseSynthesis = c.reverse;
        auto set = init("synth_bar_two_holes.sply");
        ASSERT_TRUE(set);
        EXPECT_EQ(statusLine(*set), "(none)");
        step(*set, c.dx);
        EXPECT_EQ(statusLine(*set), c.status);
    }

    // The search that runs out of paths in the single-object loop: its last search missed.
    synthtest::resetAllGlobals();
    SetUp();
    g_singleObject = true;
    g_largeTable = false;
    std::unique_ptr<CMultiPolygon> set = initBarAcrossTheHole();
    ASSERT_TRUE(set);
    const std::string err = step(*set, 30.0);
    ASSERT_NE(err.find("0 has no path\n"), std::string::npos) << err;
    EXPECT_EQ(statusLine(*set), "Num.Components = 1, Num.Holes = 1 has no solution! [grey]");
}

TEST_F(Drivers, TheSearchSolversPlaceFinitePointsForwardAndReversed)
{
    // Without the table the chosen chain's width was never set (or belonged to another cage):
    // the points divided by it. Each cage's own path width is used.
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reverse" : "forward");
        synthtest::resetAllGlobals();
        g_targetComponents = 1;
        g_targetHoles = 1;
        g_largeTable = false;
        g_reverseSynthesis = reverse;
        auto set = init("synth_bar_two_holes.sply");
        ASSERT_TRUE(set);
        const std::string err = step(*set, 45.0);
        EXPECT_EQ(err.find("has no path"), std::string::npos);
        EXPECT_EQ(err.find("rev_synth..") != std::string::npos, reverse);
        SynthesisContext& S = set->synthesis();
        // The graph solvers place m_cagePieceNum pieces (the cage's four).
        ASSERT_EQ(path(*set).size(), 4u);
        for (int p : path(*set))
            EXPECT_TRUE(p >= 1 && p <= 4);
        ASSERT_EQ(S.m_resultPoints[0].size(), 4u);
        for (const Point2D& p : S.m_resultPoints[0]) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            EXPECT_DOUBLE_EQ(p.y, 15.0);
        }
        // Spread over the dragged length: 4 pieces of 33.75.
        EXPECT_NEAR(S.m_resultPoints[0][1].x - S.m_resultPoints[0][0].x, 33.75, 0.01);
        EXPECT_EQ(g_chainWidth, 0.0f);
        EXPECT_TRUE(S.m_cageOutcomes[0].found);
    }
}

TEST_F(Drivers, UniformSlicingSolvesForItsPieceCountAndFillsThePathFromIt)
{
    // Uniform slicing used to set the solution flag without solving and to copy the path of
    // whatever table was solved last.
    auto set = initBoxWithHole();
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    EXPECT_TRUE(path(*set).empty());
    step(*set, 50.0);  // cage axis 96 -> 146: six slices of 24
    EXPECT_EQ(S.m_cagePieceNum[0], 6);
    ASSERT_EQ(path(*set).size(), 6u);
    EXPECT_TRUE(g_hasSolution);
    ASSERT_EQ(S.m_resultPoints[0].size(), 6u);
    EXPECT_NEAR(S.m_resultPoints[0][0].x, 2.0 + 146.0 / 12.0, 1e-3);

    // A long chain: with the length tolerance of the options (5 %), a chain one slice short of
    // 21 would already count as long enough and never grow to 21 pieces.
    step(*set, 21.5 * 24.0 - 96.0);
    EXPECT_EQ(S.m_cagePieceNum[0], 21);
    EXPECT_EQ(path(*set).size(), 21u);
    EXPECT_TRUE(g_hasSolution);

    // A one-slice step that wants more holes than a chain may carry ("max!" bounds them at 10;
    // every copy of the second slice brings its whole hole): no solution, the path stays.
    g_autoHoles = false;
    g_targetHoles = g_dpCounterBound + 1;
    const std::vector<int> before = path(*set);
    step(*set, 24.0);
    EXPECT_FALSE(g_hasSolution);
    EXPECT_EQ(path(*set), before);
}

TEST_F(Drivers, ATargetOutlineDrivesTheLengthThroughItsSpline)
{
    auto set = init("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    // A straight target of length 165 (the spline through it is the same line): node 1 goes to
    // x = 165, the cage between the handles' cuts to 135.
    auto target = synthtest::makeLine({{0, 15}, {55, 15}, {110, 15}, {165, 15}}, false);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        set->synthesizeForTarget(*target, true);
    }
    ASSERT_TRUE(S.m_guideCurve);
    EXPECT_NEAR(S.m_guideCurve->length(), 165.0f, 0.01f);
    EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].x, 165.0, 0.5);
    ASSERT_EQ(path(*set).size(), 6u);
    // Target points at the pieces' lengths from node 0 (its built x is 0), normals apart.
    ASSERT_EQ(S.m_TargetPiecePoints.size(), 6u);
    ASSERT_EQ(S.m_TargetPieceNormals.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_NEAR(S.m_TargetPiecePoints[k].x, S.m_resultPoints[0][k].x, 0.01);
        EXPECT_NEAR(S.m_TargetPiecePoints[k].y, 15.0, 1e-6);
    }
    ASSERT_EQ(S.m_TargetEndPoints.size(), 2u);
    ASSERT_EQ(S.m_TargetEndNormals.size(), 2u);
    EXPECT_NEAR(S.m_TargetEndPoints[0].x, 0.0, 1e-6);
    EXPECT_NEAR(S.m_TargetEndPoints[1].x, S.m_cageAxis[0][1].x, 0.01);

    // Fewer than two vertices, or a guide curve no longer than 1: nothing happens.
    S.m_guideCurve = nullptr;
    const std::vector<int> before = path(*set);
    auto dot = synthtest::makeLine({{5, 5}}, false);
    set->synthesizeForTarget(*dot, true);
    auto tiny = synthtest::makeLine({{0, 0}, {0.5, 0}}, false);
    set->synthesizeForTarget(*tiny, true);
    EXPECT_EQ(path(*set), before);
}

TEST_F(Drivers, OnCurveTheJunctionsAreLaidAcrossTheGuideCurve)
{
    g_onCurve = true;
    auto set = init("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    g_seamless = true;  // the initialisation turns it off
    SynthesisContext& S = set->synthesis();
    // A straight guide at 45 degrees, 165 long: node 1 goes to x = 165 as for a level target.
    const double s = 165.0 / std::sqrt(2.0);
    auto target = synthtest::makeLine({{0, 15}, {s / 3, 15 + s / 3}, {2 * s / 3, 15 + 2 * s / 3}, {s, 15 + s}}, false);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        set->synthesizeForTarget(*target, true);
    }
    ASSERT_EQ(path(*set).size(), 6u);
    ASSERT_EQ(S.m_JoinCuts[0].size(), 7u);
    ASSERT_EQ(S.m_JoinTargetPoints.size(), 7u);
    for (size_t j = 0; j < 7; ++j) {
        const CPieceCut& c = S.m_JoinCuts[0][j];
        ASSERT_GE(c.m_points.size(), 2u);
        // The cut's middle (the bar's mid-height) lands on the guide ...
        double mx = 0.0, my = 0.0;
        for (const auto& p : c.m_points) {
            mx += p[0];
            my += p[1];
        }
        mx /= static_cast<double>(c.m_points.size());
        my /= static_cast<double>(c.m_points.size());
        const Point2D P = S.m_JoinTargetPoints[j];
        EXPECT_NEAR(mx, P.x, 1e-3);
        EXPECT_NEAR(my, P.y, 1e-3);
        EXPECT_NEAR(P.y - 15.0, P.x, 1e-3);  // on the guide
        // ... and the cut runs across it (perpendicular to the guide's direction (1, 1)).
        const auto& a = c.m_points.front();
        const auto& b = c.m_points.back();
        EXPECT_NEAR((b[0] - a[0]) + (b[1] - a[1]), 0.0, 1e-3);
        // Both sides of a junction carry the same points.
        const auto& r = S.m_JoinCutsRev[0][j].m_points;
        EXPECT_NEAR(r.back()[0], a[0], 1e-9);
        EXPECT_NEAR(r.back()[1], a[1], 1e-9);
    }
    qmtest::StderrCapture err;
    set->assembleResultPieces();
    EXPECT_EQ(S.m_ResultPiece[0].size(), 6u);
}

TEST_F(Drivers, EveryEntryPointIsSafeWithoutAModel)
{
    // A set that was never initialised (or whose initialisation was refused): nothing to do.
    CMultiPolygon set;
    set.addLine(synthtest::makeRect(0, 0, 10, 10).release(), true);
    auto target = synthtest::makeLine({{0, 0}, {50, 0}}, false);
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    set.resynthesizeAllCages(true);
    set.synthesizeAllCages(true);
    set.synthesizeAllCagesAndDeform();
    set.synthesizeSingleObjectAllCages();
    set.synthesizeSingleObject(0);
    set.synthesizeForTarget(*target, true);
    EXPECT_FALSE(set.rev_synth(0, true));
    EXPECT_FALSE(set.printDpPath(3, true));
    set.placeResultPoints();
    set.updateDeformation();
    set.bendResultAlongTarget();
    set.fairSlidingsOpen();
    set.fairSlidingsLoop();
    set.fairDictateOffsets();
    set.assembleResultPieces();
    EXPECT_FALSE(set.regionize(false, false));
    set.regionizeLoop(false);
    EXPECT_TRUE(set.synthesis().m_Regions.empty());
    EXPECT_TRUE(sink.messages.empty());
}

// ==== Assembly and deformation =====================================================================

TEST_F(Drivers, FairingOffAndLevelJunctionsGiveARigidMove)
{
    g_fairing = false;
    auto set = init("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    // The sub-lines of the pieces as built.
    std::vector<std::vector<std::vector<Point2D>>> built(S.m_Piece[0].size());
    for (size_t p = 0; p < S.m_Piece[0].size(); ++p)
        for (const CPieceSection& s : S.m_Piece[0][p].m_sections)
            for (const CPolygon* line : s.orderedSubLines()) {
                std::vector<Point2D> v;
                for (const Point2D* q : line->vertices())
                    v.push_back(*q);
                built[p].push_back(v);
            }
    step(*set, 45.0);
    {
        qmtest::StderrCapture err;
        set->assembleResultPieces();
    }
    const std::vector<int> chain = path(*set);
    ASSERT_EQ(S.m_ResultPiece[0].size(), chain.size());
    for (size_t j = 0; j < chain.size(); ++j) {
        const CPiece& src = S.m_Piece[0][static_cast<size_t>(chain[j])];
        const Point2D d = S.m_resultPoints[0][j] - Point2D(src.m_refPoint[0], src.m_refPoint[1]);
        size_t k = 0;
        for (const CPieceSection& s : S.m_ResultPiece[0][j].m_sections)
            for (const CPolygon* line : s.orderedSubLines()) {
                const auto& ref = built[static_cast<size_t>(chain[j])][k++];
                ASSERT_EQ(static_cast<size_t>(line->getVertexNum()), ref.size());
                for (size_t v = 0; v < ref.size(); ++v) {
                    EXPECT_NEAR(line->vertexAt(static_cast<int>(v))->x, ref[v].x + d.x, 1e-3);
                    EXPECT_NEAR(line->vertexAt(static_cast<int>(v))->y, ref[v].y + d.y, 1e-3);
                }
            }
    }
}

TEST_F(Drivers, JunctionRecordsAndTheFairingOfAChainWithoutSlidings)
{
    auto set = init("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    step(*set, 45.0);
    const size_t n = path(*set).size();
    ASSERT_EQ(n, 6u);
    // n + 1 junctions; point k of a record is point m-1-k of its reverse.
    ASSERT_EQ(S.m_JoinCuts[0].size(), n + 1);
    ASSERT_EQ(S.m_JoinCutsRev[0].size(), n + 1);
    for (size_t j = 0; j <= n; ++j) {
        const auto& a = S.m_JoinCuts[0][j].m_points;
        const auto& b = S.m_JoinCutsRev[0][j].m_points;
        ASSERT_EQ(a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k)
            EXPECT_EQ(a[k], b[a.size() - 1 - k]);
    }
    // The first junction is the start handle's cut, moved with node 0 (not at all).
    EXPECT_EQ(S.m_HandleCuts[0][0].m_points, S.m_JoinCuts[0][0].m_points);
    EXPECT_EQ(S.m_HandleCuts[1][0].m_points, S.m_JoinCutsRev[0][n].m_points);
    // The last junction sits on the dragged end.
    EXPECT_NEAR(S.m_JoinCuts[0][n].m_points[0][0], S.m_cageAxis[0][1].x, 0.01);

    // Rotation mode 1 (the default): level joins of equal frames carry one frame on both sides
    // (the cosine of their normals is above "frameAlign*"); mode 0 writes no frames.
    for (size_t j = 0; j <= n; ++j) {
        const auto& a = S.m_JoinCuts[0][j];
        const auto& b = S.m_JoinCutsRev[0][j];
        ASSERT_EQ(a.m_frames.size(), a.m_points.size());
        const size_t m = a.m_frames.size();
        for (size_t k = 0; k < m && j > 0 && j < n; ++k)
            EXPECT_EQ(a.m_frames[k], b.m_frames[m - 1 - k]);
    }
    g_linearRotation = 0;
    set->updateDeformation();
    for (size_t j = 0; j <= n; ++j) {
        EXPECT_TRUE(S.m_JoinCuts[0][j].m_frames.empty());
        EXPECT_TRUE(S.m_JoinCutsRev[0][j].m_frames.empty());
        EXPECT_FALSE(S.m_JoinCuts[0][j].m_points.empty());
    }
    g_linearRotation = 1;

    // A chain left without slidings (a run in another connection mode): the fairing sizes the
    // list itself. Level cuts give all-zero offsets and a last offset of 0.
    S.m_Slidings.clear();
    g_connectionMode = 1;
    g_fairing = true;
    set->updateDeformation();
    ASSERT_EQ(S.m_Slidings.size(), n + 1);
    for (float v : S.m_Slidings)
        EXPECT_NEAR(v, 0.0f, 1e-4f);

    // A cut without crossings gives its fairing row nothing to average (no division by 0):
    // the other rows still fix every offset.
    S.m_Handle[0].m_cutRecords[0].m_points.clear();
    S.m_Slidings.assign(n + 1, 7.0f);
    set->fairSlidingsOpen();
    ASSERT_EQ(S.m_Slidings.size(), n + 1);
    for (float v : S.m_Slidings)
        EXPECT_NEAR(v, 0.0f, 1e-4f);
}

TEST_F(Drivers, ARepeatedPieceGivesIndependentCopies)
{
    auto set = init("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    step(*set, 45.0);
    const std::vector<int> chain = path(*set);
    size_t a = 0, b = 0;
    bool found = false;
    for (size_t i = 0; i < chain.size() && !found; ++i)
        for (size_t j = i + 1; j < chain.size() && !found; ++j)
            if (chain[i] == chain[j]) {
                a = i;
                b = j;
                found = true;
            }
    ASSERT_TRUE(found);
    {
        qmtest::StderrCapture err;
        set->assembleResultPieces();
    }
    CPiece& A = S.m_ResultPiece[0][a];
    CPiece& B = S.m_ResultPiece[0][b];
    ASSERT_FALSE(A.m_drawables.empty());
    ASSERT_EQ(A.m_drawables.size(), B.m_drawables.size());
    for (CPolygon* p : A.m_drawables)
        for (CPolygon* q : B.m_drawables)
            EXPECT_NE(p, q);
    const double bx = B.m_drawables[0]->vertexAt(0)->x;
    A.translate(1000.0, 0.0);
    EXPECT_DOUBLE_EQ(B.m_drawables[0]->vertexAt(0)->x, bx);
    // Assembling again and releasing everything frees each copy once (the sanitizer checks).
    {
        qmtest::StderrCapture err;
        set->assembleResultPieces();
        set->assembleResultPieces();
    }
    set.reset();
}

TEST_F(Drivers, SeamlessOffMovesWholePiecesRigidly)
{
    auto set = init("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    step(*set, 45.0);
    // "seamless*" turned off as its box does: the pieces' own shapes back.
    g_seamless = false;
    set->restoreAllPieceShapes();
    {
        qmtest::StderrCapture err;
        set->assembleResultPieces();
    }
    const std::vector<int> chain = path(*set);
    for (size_t j = 0; j < chain.size(); ++j) {
        const CPiece& src = S.m_Piece[0][static_cast<size_t>(chain[j])];
        const CPiece& out = S.m_ResultPiece[0][j];
        ASSERT_EQ(out.m_drawables.size(), src.m_drawables.size());
        const double dx = S.m_resultPoints[0][j].x - src.m_refPoint[0];
        for (size_t k = 0; k < src.m_drawables.size(); ++k)
            EXPECT_NEAR(out.m_drawables[k]->vertexAt(0)->x, src.m_drawables[k]->vertexAt(0)->x + dx, 1e-9);
    }
    // The handles move with their nodes: handle 1 by the drag.
    ASSERT_EQ(S.m_ResultHandle.size(), 2u);
    const double d1 = S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_V[1].x;
    EXPECT_NEAR(S.m_ResultHandle[1].m_drawables[0]->vertexAt(0)->x, S.m_Handle[1].m_drawables[0]->vertexAt(0)->x + d1,
                1e-9);
}

// ==== Regions and the single-object loop ===========================================================

TEST_F(Drivers, RegionsCheckModeAndASecondRunWithoutAssembly)
{
    auto set = init("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    step(*set, 0.0);
    qmtest::StderrCapture err;
    set->assembleResultPieces();
    EXPECT_FALSE(set->regionize(false, false));  // one object: nothing found
    EXPECT_TRUE(S.m_RejectedRuns[0].empty());
    set->assembleResultPieces();
    EXPECT_TRUE(set->regionize(true, false));
    EXPECT_EQ(S.m_Regions.size(), 3u);
    // The tracing consumed the end maps: a second run traces nothing.
    EXPECT_TRUE(set->regionize(true, false));
    EXPECT_EQ(S.m_Regions.size(), 0u);
    EXPECT_EQ(err.take(), "regionize..3 regions..done\nregionize..0 regions..done\n");
}

TEST_F(Drivers, ASingleObjectLoopWhoseFirstResultIsOneObjectStopsAtOnce)
{
    g_singleObject = true;
    auto set = init("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    const std::string err = step(*set, 45.0);
    EXPECT_EQ(err.find("dead lock!"), std::string::npos);
    EXPECT_EQ(err.find("overkilled"), std::string::npos);
    EXPECT_EQ(err.find("another"), std::string::npos);
    EXPECT_EQ(path(*set).size(), 6u);
    EXPECT_TRUE(g_seamless);
}

TEST_F(Drivers, TheSingleObjectLoopOnAFalseAndOnARealAlarm)
{
    // A false alarm: the ring is one object over three cages (one outline, one hole); check mode
    // must not take its outer outline, which spans no cage alone, for an isolated part.
    {
        g_singleObject = true;
        auto ring = initTriangularRing();
        ASSERT_TRUE(ring);
        const std::string err = step(*ring, 60.0);
        EXPECT_EQ(err.find("another"), std::string::npos) << err;
        EXPECT_EQ(err.find("dead lock!"), std::string::npos);
        const SynthesisContext& S = ring->synthesis();
        for (size_t c = 0; c < 3; ++c) {
            EXPECT_TRUE(S.m_RejectedRuns[c].empty()) << c;
            EXPECT_EQ(path(*ring, static_cast<int>(c)).size(), 5u) << c;
        }
        {
            qmtest::StderrCapture e;
            ring->assembleResultPieces();
            EXPECT_FALSE(ring->regionize(false, false));
        }
        EXPECT_EQ(collectRegions(*ring), std::make_pair(1, 1));
    }
    // A real alarm: the bar inside the hole is an island in every result. The loop rejects the
    // island's run and searches again, under both solvers.
    for (bool largeTable : {false, true}) {
        SCOPED_TRACE(largeTable);
        synthtest::resetAllGlobals();
        // The table counts the bar as a second component.
        g_targetComponents = largeTable ? 2 : 1;
        g_targetHoles = 1;
        g_singleObject = true;
        g_largeTable = largeTable;
        auto set = initBarInAHole();
        ASSERT_TRUE(set);
        const std::string err = step(*set, 30.0);  // cage axis 96 -> 126: five slices of 24
        EXPECT_NE(err.find("another island  "), std::string::npos) << err;
        // The new search repeats the path: the loop stops there.
        EXPECT_NE(err.find("dead lock!\n"), std::string::npos) << err;
        EXPECT_EQ(err.find("overkilled"), std::string::npos) << err;
        EXPECT_FALSE(set->synthesis().m_RejectedRuns[0].empty());
        EXPECT_EQ(path(*set).size(), 5u) << err;
    }
}

// Memory that runs out in the single-object loop, after the loop has turned "onCurve" off and
// "out 2 2d" on for the assembly, leaves both as the user set them; the step is given up and the
// graph and the result go back to where they were. Each allocation after the first island is made
// to fail in turn until one fails outside the solvers (which report their own and keep the
// cage's path).
TEST_F(Drivers, TheSingleObjectLoopPutsItsSwitchesBackWhenMemoryRunsOutPartWay)
{
    bool reached = false;
    for (long long n = 1; n <= 400 && !reached; ++n) {
        SCOPED_TRACE(n);
        synthtest::resetAllGlobals();
        g_targetComponents = 1;
        g_targetHoles = 1;
        g_singleObject = true;
        g_largeTable = false;
        auto set = initBarInAHole();
        ASSERT_TRUE(set);
        g_onCurve = true;
        g_outTo2d = false;
        SynthesisContext& S = set->synthesis();
        const std::vector<int> result = path(*set);
        const Point2D node = S.m_ArtiGraph_Vcur[1];
        sink.messages.clear();
        {
            synthtest::FailAllocationAtErrorText failing("another island", n);
            step(*set, 30.0);
            ASSERT_TRUE(failing.armed());
        }
        EXPECT_TRUE(g_onCurve);
        EXPECT_FALSE(g_outTo2d);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].title, "ERROR");
        if (sink.messages[0].text != "Not enough memory to finish the synthesis; it was abandoned.")
            continue;  // a solver ran out: the loop ended there
        reached = true;
        EXPECT_EQ(path(*set), result);
        EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x, node.x);
    }
    EXPECT_TRUE(reached);
}

TEST_F(Drivers, ASingleObjectLoopThatRunsOutOfPathsIsOverkilled)
{
    // The bar spans the hole but for half a unit at each end: an island in every result. The
    // search avoids each rejected run in turn until no path is left.
    g_singleObject = true;
    g_largeTable = false;
    std::unique_ptr<CMultiPolygon> set = initBarAcrossTheHole();
    ASSERT_TRUE(set);
    const std::string err = step(*set, 30.0);  // cage axis 96 -> 126: five slices of 24
    EXPECT_NE(err.find("another island  "), std::string::npos) << err;
    EXPECT_NE(err.find("0 has no path\n"), std::string::npos) << err;
    EXPECT_NE(err.find("overkilled\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("dead lock!"), std::string::npos) << err;
    const SynthesisContext& S = set->synthesis();
    EXPECT_FALSE(S.m_RejectedRuns[0].empty());
    // The last successful search stays the result.
    EXPECT_EQ(path(*set).size(), 5u);
    EXPECT_TRUE(g_seamless);
}

TEST_F(Drivers, ARerunWithoutRebuildUsesTheSolverStateOfItsOwnCage)
{
    auto ring = initTriangularRing(true);
    ASSERT_TRUE(ring);
    CMultiPolygon& set = *ring;
    SynthesisContext& S = set.synthesis();
    step(set, 60.0);
    qmtest::StderrCapture err;
    // The cyclic solver ("large table" off, "loopy" on), each cage set up afresh.
    g_largeTable = false;
    g_notLoopy = false;
    std::vector<std::vector<int>> own(3);
    std::vector<float> cost(3);
    for (int c = 0; c < 3; ++c) {
        S.m_cagePath[static_cast<size_t>(c)].clear();
        set.rev_synth(c, true);
        own[static_cast<size_t>(c)] = path(set, c);
        cost[static_cast<size_t>(c)] = S.m_cageOutcomes[static_cast<size_t>(c)].cost;
    }
    // The hole across a cut leaves cage 1 without a closed chain; the others have one.
    EXPECT_TRUE(own[1].empty());
    EXPECT_EQ(own[0].size(), 5u);
    EXPECT_EQ(own[2].size(), 5u);
    // Asked again without a rebuild, each right after another cage's set-up.
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const int other = (c + 1) % 3;
        set.rev_synth(other, true);
        S.m_cagePath[static_cast<size_t>(c)].clear();
        set.rev_synth(c, false);
        EXPECT_EQ(path(set, c), own[static_cast<size_t>(c)]);
        EXPECT_EQ(S.m_cageOutcomes[static_cast<size_t>(c)].cost, cost[static_cast<size_t>(c)]);
    }
    // The table reads its own cage's candidates even after the cyclic solver refilled the list
    // for another cage, whose list differs: with "no broken piece" on, cage 2's piece 3 (taken
    // for broken here) is no candidate there.
    g_noBrokenPiece = true;
    S.m_Piece[2][3].m_broken = 1;
    S.m_cageViewsValid = false;
    g_largeTable = true;
    g_notLoopy = true;
    ASSERT_TRUE(set.printDpPath(1, true));
    const std::vector<int> table = path(set, 1);
    ASSERT_TRUE(std::any_of(table.begin(), table.end(), [](int p) { return p >= 3; }));  // read otherwise there
    g_largeTable = false;
    g_notLoopy = false;
    set.rev_synth(2, true);
    EXPECT_EQ(S.m_candidatesCage, 2);
    EXPECT_EQ(S.m_candidates, (std::vector<int>{1, 2, 4}));
    g_largeTable = true;
    g_notLoopy = true;
    EXPECT_TRUE(set.printDpPath(1, false));
    EXPECT_EQ(path(set, 1), table);
    EXPECT_EQ(S.m_candidatesCage, 1);
}

TEST_F(Drivers, HandleCagesFollowTheirNodesByTheStepSinceTheLastMove)
{
    auto set = initBoxWithHole();
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    ASSERT_EQ(S.m_handleCages.size(), 2u);
    auto corner = [&](size_t h) { return *S.m_handleCages[h]->vertexAt(0); };
    const Point2D c0 = corner(0), c1 = corner(1);
    const Point2D node1 = S.m_ArtiGraph_V[1];
    struct Move {
        bool selected;
        Point2D nodeShift;  // node 1's place relative to where it was built
        Point2D expected;   // handle 1's cage relative to where it was built
    };
    const std::vector<Move> moves{
        {false, {30, 5}, {0, 0}},  // no node selected: nothing moves
        {true, {30, 5}, {30, 5}},
        {true, {30, 5}, {30, 5}},  // the same place again: no second step
        {true, {-10, 0}, {-10, 0}},
        {true, {0, 0}, {0, 0}},
    };
    for (size_t k = 0; k < moves.size(); ++k) {
        SCOPED_TRACE(k);
        S.m_selectedNode = moves[k].selected ? 1 : -1;
        S.m_ArtiGraph_Vcur[1] = node1 + moves[k].nodeShift;
        set->moveHandleCages();
        EXPECT_NEAR(corner(1).x, c1.x + moves[k].expected.x, 1e-9);
        EXPECT_NEAR(corner(1).y, c1.y + moves[k].expected.y, 1e-9);
        EXPECT_EQ(corner(0).x, c0.x);
        EXPECT_EQ(corner(0).y, c0.y);
    }
    // Open chains only: "loopy" leaves the cages where they are.
    g_notLoopy = false;
    S.m_selectedNode = 1;
    S.m_ArtiGraph_Vcur[1] = node1 + Point2D(7, 0);
    set->moveHandleCages();
    EXPECT_EQ(corner(1).x, c1.x);
}

TEST_F(Drivers, AClosedRingTargetWithTheCyclicSolver)
{
    // A loop of the bar's pieces: the cyclic solver chains m_cagePieceNum pieces that return to
    // the first; the seam junction lies at the start of the cage's axis.
    g_notLoopy = false;
    g_largeTable = false;
    auto set = init("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    step(*set, 0.0);
    const std::vector<int> ring = path(*set);
    ASSERT_EQ(ring.size(), 4u);
    for (int p : ring)
        EXPECT_TRUE(p >= 1 && p <= 4);
    ASSERT_EQ(S.m_JoinCuts[0].size(), 4u);
    for (const auto& p : S.m_JoinCuts[0][0].m_points)
        EXPECT_DOUBLE_EQ(p[0], S.m_cageAxis[0][0].x);
    qmtest::StderrCapture err;
    g_onCurve = true;
    set->assembleResultPieces();
    set->regionizeLoop(false);
    // The ring's two boundaries and its holes.
    EXPECT_GE(S.m_Regions.size(), 2u);
}

TEST_F(Drivers, AClosedRingTargetThroughTheTable)
{
    // The same loop through the topology table. A loop uses no handles: its chain must fill the
    // whole node-to-node length of the cage, here 120, with slices 22.5 wide. Five slices (112.5)
    // and six (135) both miss 120 by more than the 5% tolerance, so the bar at its own length has
    // no ring; at 135 six slices close into one ring. The four slices alternate between one and
    // two cross-sections at their cuts, so only odd -> even and even -> odd joins are possible,
    // the closing join included.
    g_notLoopy = false;
    auto set = init("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    step(*set, 0.0);
    EXPECT_FLOAT_EQ(S.m_cageLength[0], 120.0f);
    EXPECT_TRUE(S.m_DPtable.endInfos.empty());
    EXPECT_FALSE(S.m_cageOutcomes[0].found);
    EXPECT_FALSE(g_hasSolution);

    step(*set, 15.0);
    EXPECT_EQ(S.m_cageMaxPieces[0], 6);
    ASSERT_FALSE(S.m_DPtable.endInfos.empty());
    for (const DPendInfo& e : S.m_DPtable.endInfos) {
        EXPECT_EQ(e.step, 5);
        EXPECT_EQ(e.components, 1);
        EXPECT_EQ(e.holes, 4);  // the three closed between slices and the ring's own
        EXPECT_TRUE(e.isRing);
    }
    EXPECT_TRUE(S.m_cageOutcomes[0].found);
    EXPECT_TRUE(g_hasSolution);
    const std::vector<int> ring = path(*set);
    ASSERT_EQ(ring.size(), 6u);
    for (size_t k = 0; k < ring.size(); ++k)
        EXPECT_NE(ring[k] % 2, ring[(k + 1) % ring.size()] % 2) << "slice " << k;
    ASSERT_EQ(S.m_resultPoints[0].size(), 6u);
}

TEST_F(Drivers, SectionSubLinesKeepTheCornersOfTheOutline)
{
    // Handle 0 of the box holds the left end (x from 0 to 2): its sub-line runs from the top
    // crossing of cut 0 round the two left corners to the bottom crossing, 44 units over three
    // edges. "resample" (on by default) keeps every corner and splits the 40-unit edge so that no
    // edge is longer than the mean spacing 44 / 3; off, the sub-line is the outline's own run.
    struct Case {
        bool resample;
        std::vector<Point2D> points;
    };
    const double third = 40.0 / 3.0;
    const std::vector<Case> cases{
        {true, {{2, 40}, {0, 40}, {0, 40 - third}, {0, third}, {0, 0}, {2, 0}}},
        {false, {{2, 40}, {0, 40}, {0, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resample);
        synthtest::resetAllGlobals();
        ASSERT_TRUE(g_resample);
        g_resample = c.resample;
        auto set = initBoxWithHole();
        ASSERT_TRUE(set);
        const CPiece& handle = set->synthesis().m_Handle[0];
        ASSERT_EQ(handle.m_sections.size(), 1u);
        const auto lines = handle.m_sections[0].orderedSubLines();
        ASSERT_EQ(lines.size(), 1u);
        const CPolygon* line = lines[0];
        ASSERT_EQ(line->getVertexNum(), static_cast<int>(c.points.size()));
        for (int k = 0; k < line->getVertexNum(); ++k) {
            EXPECT_NEAR(line->vertexAt(k)->x, c.points[static_cast<size_t>(k)].x, 1e-6) << k;
            EXPECT_NEAR(line->vertexAt(k)->y, c.points[static_cast<size_t>(k)].y, 1e-6) << k;
            if (c.resample && k > 0) {
                EXPECT_LE((*line->vertexAt(k) - *line->vertexAt(k - 1)).length(), 44.0 / 3.0 + 1e-6);
            }
        }
        // What the piece saved and restores is the resampled line.
        ASSERT_FALSE(handle.m_savedVertices.empty());
        EXPECT_EQ(handle.m_savedVertices.back().size(), c.points.size());
    }
}

// ==== Result files =================================================================================

TEST_F(Drivers, TheResultFileReadsBackWithTheCountItStates)
{
    auto set = init("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    step(*set, 45.0);
    qmtest::TempDir dir;
    CMultiPolygon back;
    synthtest::writeResultAndReadBack(*set, dir.file("result.sply"), "regionize..4 regions..done\n", 1, back);
    ASSERT_EQ(back.getLineNum(), 1);
    EXPECT_EQ(back.getLine(0)->m_holes.size(), 3u);  // hole 2 is taken twice
    EXPECT_TRUE(sink.messages.empty());
}

// Each outline is written with the holes it holds inside its own record, as shapes are drawn: the
// box with its hole, placed as drawn, is written as one record holding the hole, reads back as
// one line with one hole and is taken by Init as the box was.
TEST_F(Drivers, TheResultFileWritesEachOutlineWithItsHolesAndInitTakesItBack)
{
    auto set = initBoxWithHole();
    ASSERT_TRUE(set);
    synthtest::placeChainAsBuilt(set->synthesis(), 0, {1, 2, 3, 4});
    g_seamless = true;
    set->updateDeformation();
    qmtest::TempDir dir;
    CMultiPolygon back;
    const std::string text = synthtest::writeResultAndReadBack(*set, dir.file("result.sply"),
                                                               "regionize..2 regions..done\n", 1, back);
    // The outline runs through the cuts' points; y = 0 comes out of the deformation as a few
    // units of rounding below zero on three of them.
    EXPECT_EQ(text,
              "# PLY -- polygons file\n# synthesis result\n\n1\n"
              "18\t1,1\n1\t(200,250,250),100\n1.000000\t0 (0,0,0)\n"
              "26.000000 40.000000\n2.000000 40.000000\n0.000000 40.000000\n0.000000 26.666667\n"
              "0.000000 13.333333\n0.000000 -0.000000\n2.000000 0.000000\n26.000000 0.000000\n"
              "50.000000 0.000000\n74.000000 0.000000\n98.000000 -0.000000\n100.000000 -0.000000\n"
              "100.000000 13.333333\n100.000000 26.666667\n100.000000 40.000000\n98.000000 40.000000\n"
              "74.000000 40.000000\n50.000000 40.000000\n"
              "4\t1,0\n1\t(200,250,250),100\n1.000000\t0 (0,0,0)\n"
              "32.000000 25.000000\n42.000000 25.000000\n42.000000 15.000000\n32.000000 15.000000\n");
    EXPECT_TRUE(sink.messages.empty());
    ASSERT_EQ(back.getLineNum(), 1);
    EXPECT_EQ(back.getLine(0)->m_holes.size(), 1u);
    g_uniformSlicing = true;
    back.synthesis().m_sliceNum = 5;
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    EXPECT_TRUE(back.initSynthesis());
    EXPECT_EQ(back.synthesis().m_Piece.size(), set->synthesis().m_Piece.size());
    EXPECT_EQ(back.synthesis().m_Piece[0].size(), set->synthesis().m_Piece[0].size());
    EXPECT_TRUE(sink.messages.empty());
}

// Closed lines that lie within one slice beside or over the bar come out of the pieces as lone
// regions, with their holes. Each region is written once: in its own record, or as a hole of the
// smallest region whose material holds it (a closed region held by an odd number of others), and
// every hole runs clockwise. An island in a hole of another line is that line's neighbour, not its
// hole, with or without a hole of its own; a region with holes of its own is never written as a
// hole; a closed line lying over the bar's material is a hole of the bar by that rule, turned
// clockwise. The file reads back with the records its header counts.
TEST_F(Drivers, TheResultFileWritesEachRegionOnceAndEveryHoleClockwise)
{
    using Rect = std::array<double, 4>;
    struct Line {
        Rect outline;
        std::vector<Rect> holes;
    };
    const std::string head = "# PLY -- polygons file\n# synthesis result\n\n";
    const std::string style = "1\t(200,250,250),100\n1.000000\t0 (0,0,0)\n";
    // The bar's outline through the cuts' points, with `holes` holes.
    auto bar = [&style](int holes) {
        return "20\t1," + std::to_string(holes) + "\n" + style +
               "25.440001 30.000000\n2.400000 30.000000\n0.000000 30.000000\n0.000000 20.000000\n"
               "0.000000 10.000000\n0.000000 0.000000\n2.400000 0.000000\n25.440001 0.000000\n"
               "48.480002 0.000000\n71.520003 0.000000\n94.560004 0.000000\n117.600000 0.000000\n"
               "120.000000 0.000000\n120.000000 10.000000\n120.000000 20.000000\n120.000000 30.000000\n"
               "117.600000 30.000000\n94.560004 30.000000\n71.520003 30.000000\n48.480002 30.000000\n";
    };
    // A record of four corners with `holes` holes.
    auto four = [&style](int holes, const std::string& corners) {
        return "4\t1," + std::to_string(holes) + "\n" + style + corners;
    };
    const std::string ring = "50.000000 60.000000\n50.000000 40.000000\n70.000000 40.000000\n70.000000 60.000000\n";
    const std::string ringHole = "53.000000 57.000000\n67.000000 57.000000\n67.000000 43.000000\n53.000000 43.000000\n";
    const std::string island = "57.000000 53.000000\n57.000000 47.000000\n63.000000 47.000000\n63.000000 53.000000\n";
    const struct {
        const char* name;
        std::vector<Line> lines;  // besides the bar 120 x 30
        std::string file;
        std::vector<size_t> holes;  // of each line read back
    } cases[] = {
        {"an island in the hole of a ring",
         {{{50, 40, 70, 60}, {{53, 43, 67, 57}}}, {{57, 47, 63, 53}, {}}},
         head + "3\n" + bar(0) + four(1, ring) + four(0, ringHole) + four(0, island),
         {0, 1, 0}},
        {"an island holding a hole in the hole of a ring",
         {{{50, 40, 70, 60}, {{53, 43, 67, 57}}}, {{57, 47, 63, 53}, {{59, 49, 61, 51}}}},
         head + "3\n" + bar(0) + four(1, ring) + four(0, ringHole) + four(1, island) +
             four(0, "59.000000 51.000000\n61.000000 51.000000\n61.000000 49.000000\n59.000000 49.000000\n"),
         {0, 1, 1}},
        {"a ring lying over the bar",
         {{{52, 5, 68, 25}, {{55, 10, 65, 20}}}},
         head + "2\n" + bar(0) +
             four(1, "52.000000 25.000000\n52.000000 5.000000\n68.000000 5.000000\n68.000000 25.000000\n") +
             four(0, "55.000000 20.000000\n65.000000 20.000000\n65.000000 10.000000\n55.000000 10.000000\n"),
         {0, 1}},
        {"a box lying over the bar",
         {{{55, 10, 65, 20}, {}}},
         head + "1\n" + bar(1) +
             four(0, "65.000000 20.000000\n65.000000 10.000000\n55.000000 10.000000\n55.000000 20.000000\n"),
         {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = std::make_unique<CMultiPolygon>();
        set->addLine(synthtest::makeRect(0, 0, 120, 30).release(), true);
        for (const Line& l : c.lines) {
            auto line = synthtest::makeRect(l.outline[0], l.outline[1], l.outline[2], l.outline[3]);
            for (const Rect& h : l.holes) {
                auto hole = synthtest::makeRect(h[0], h[1], h[2], h[3]);
                hole->reverse();
                line->m_holes.push_back(PolygonPtr(hole.release()));
            }
            line->update(true);
            set->addLine(line.release(), true);
        }
        g_uniformSlicing = true;
        set->synthesis().m_sliceNum = 6;  // cuts at 2.4, 25.44, 48.48, 71.52, 94.56 and 117.6
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            ASSERT_TRUE(set->initSynthesis());
        }
        synthtest::placeChainAsBuilt(set->synthesis(), 0, {1, 2, 3, 4, 5});
        qmtest::TempDir dir;
        CMultiPolygon back;
        const std::string text =
            synthtest::writeResultAndReadBack(*set, dir.file("result.sply"),
                                              "regionize.." + std::to_string(c.lines.size() + 1) + " regions..done\n",
                                              static_cast<int>(c.holes.size()), back);
        EXPECT_EQ(text, c.file);
        for (int i = 0; i < back.getLineNum() && i < static_cast<int>(c.holes.size()); ++i)
            EXPECT_EQ(back.getLine(i)->m_holes.size(), c.holes[static_cast<size_t>(i)]) << "line " << i + 1;
        EXPECT_TRUE(sink.messages.empty());
        sink.messages.clear();
    }
}

TEST_F(Drivers, PieceByPieceCountsEveryRecordItWritesAlsoSectionHoles)
{
    auto set = initBoxWithHole();
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    // Piece 2 holds the hole as a section hole.
    ASSERT_EQ(S.m_Piece[0][2].m_sections.size(), 1u);
    ASSERT_EQ(S.m_Piece[0][2].m_sections[0].m_outlineHoles.size(), 1u);
    step(*set, 26.0);  // one slice more: the cage is synthesized again
    ASSERT_FALSE(path(*set).empty());
    g_savePieceByPiece = true;
    qmtest::TempDir dir;
    const std::string file = dir.file("pieces.sply");
    ASSERT_TRUE(set->writeResultPolygonsFile(file.c_str(), false));
    size_t drawables = 0;
    for (const CPiece& h : S.m_ResultHandle)
        drawables += h.m_drawables.size();
    for (const CPiece& p : S.m_ResultPiece[0])
        drawables += p.m_drawables.size();
    const std::string text = qmtest::readFile(file);
    const std::string head = "# PLY -- polygons file\n# synthesis result\n\n" + std::to_string(drawables) + "\n";
    EXPECT_EQ(text.rfind(head, 0), 0u);
    CMultiPolygon back;
    {
        qmtest::StdoutCapture out;
        ASSERT_TRUE(back.loadPolygonsFile(file.c_str(), false));
    }
    EXPECT_EQ(back.getLineNum(), static_cast<int>(drawables));
    EXPECT_TRUE(sink.messages.empty());
}

// A chain whose pieces make no region is no result: "output" writes no file of no records.
TEST_F(Drivers, AChainThatMakesNoRegionIsNotWrittenAsAResult)
{
    auto set = init("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    // A closed loop (no handles in the result) whose one position names no piece.
    g_notLoopy = false;
    S.m_cagePath[0] = {-1};
    S.m_resultPoints[0] = {Point2D(0.0, 0.0)};
    qmtest::TempDir dir;
    const std::string file = dir.file("empty.sply");
    qmtest::StderrCapture err;
    qmtest::StdoutCapture out;
    EXPECT_FALSE(set->writeResultPolygonsFile(file.c_str(), false));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "ERROR");
    EXPECT_EQ(sink.messages[0].text,
              "CMultiPolygon::writeResultPolygonsFile() has quit. The result is empty: the chain of pieces makes no "
              "region; " +
                  file + " is not written.");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Drivers, AnEmptyResultWritesTheHeaderAndZeroAndAnUnwritableFileIsReported)
{
    auto set = init("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    // A chain of the bar's own slices at their own places (seamless off: the pieces are copied
    // rigidly). A set without any chain writes no result (ResultRoadTest).
    synthtest::placeChainAsBuilt(set->synthesis(), 0, {1, 2, 3, 4});
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("keep.sply"), "old");
    qmtest::StderrCapture err;
    const std::string bad = dir.file("no/such/folder/out.sply");
    EXPECT_FALSE(set->writeResultPolygonsFile(bad.c_str(), false));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "ERROR");
    EXPECT_EQ(sink.messages[0].text, "Cannot open file: " + bad + "!");
    EXPECT_FALSE(set->writePolygonsFile(""));
    EXPECT_EQ(sink.messages.size(), 2u);

    // A result of nothing at all: a set without synthesis data.
    CMultiPolygon empty;
    const std::string file = dir.file("empty.sply");
    ASSERT_TRUE(empty.writeResultPolygonsFile(file.c_str(), false));
    EXPECT_EQ(qmtest::readFile(file), "# PLY -- polygons file\n# synthesis result\n\n0\n");

    // Writes onto an existing file that fail leave it as it was: a raw dump without pieces, and
    // a result holding a coordinate that is not a finite number (piece by piece and by region).
    const std::string keep = dir.file("keep.sply");
    sink.messages.clear();
    EXPECT_FALSE(empty.writePolygonsFile(keep.c_str()));
    EXPECT_EQ(qmtest::readFile(keep), "old");
    set->synthesis().m_Handle[0].m_drawables[0]->vertexAt(0)->x = std::nan("");
    for (bool pieceByPiece : {true, false}) {
        SCOPED_TRACE(pieceByPiece);
        g_savePieceByPiece = pieceByPiece;
        EXPECT_FALSE(set->writeResultPolygonsFile(keep.c_str(), false));
        EXPECT_EQ(qmtest::readFile(keep), "old");
    }
    ASSERT_EQ(sink.messages.size(), 3u);
    EXPECT_EQ(sink.messages[0].text,
              "CMultiPolygon::writePolygonsFile() has quit. There are no pieces: run Init synthesis first; " + keep +
                  " is not written.");
    EXPECT_EQ(sink.messages[1].text,
              "CMultiPolygon::writeResultPolygonsFile() has quit. A result polygon has a coordinate that is not a "
              "finite number; " +
                  keep + " is not written.");
    EXPECT_EQ(sink.messages[2].text, sink.messages[1].text);
}

TEST_F(Drivers, TheRawDumpPlacesThePiecesApart)
{
    auto set = init("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    const size_t n = S.m_Piece[0].size();
    const double h1 = S.m_Handle[1].m_drawables[0]->vertexAt(0)->x;
    const double p1 = S.m_Piece[0][1].m_drawables[0]->vertexAt(0)->x;
    qmtest::TempDir dir;
    const std::string file = dir.file("raw.sply");
    ASSERT_TRUE(set->writePolygonsFile(file.c_str()));
    CMultiPolygon back;
    {
        qmtest::StdoutCapture out;
        ASSERT_TRUE(back.loadPolygonsFile(file.c_str(), false));
    }
    size_t count = S.m_Handle[0].m_drawables.size() + S.m_Handle[1].m_drawables.size();
    for (const CPiece& p : S.m_Piece[0])
        count += p.m_drawables.size();
    ASSERT_EQ(back.getLineNum(), static_cast<int>(count));
    // Handle 0 where it stands, piece 1 at 5 x 2, handle 1 at 5 x (n + 1); the pieces move back.
    const size_t h0 = S.m_Handle[0].m_drawables.size();
    EXPECT_NEAR(back.getLine(static_cast<int>(h0))->vertexAt(0)->x, p1 + 10.0, 1e-5);
    EXPECT_NEAR(back.getLine(static_cast<int>(count - 1))->vertexAt(0)->x,
                S.m_Handle[1].m_drawables.back()->vertexAt(0)->x + 5.0 * static_cast<double>(n + 1), 1e-5);
    EXPECT_DOUBLE_EQ(S.m_Handle[1].m_drawables[0]->vertexAt(0)->x, h1);
    EXPECT_DOUBLE_EQ(S.m_Piece[0][1].m_drawables[0]->vertexAt(0)->x, p1);
}

TEST_F(Drivers, SeveralCagesEachSolveTheirOwnTableAndTheRegionsCloseAcrossThem)
{
    auto ring = initTriangularRing();
    ASSERT_TRUE(ring);
    CMultiPolygon& set = *ring;
    SynthesisContext& S = set.synthesis();
    ASSERT_EQ(S.m_Piece.size(), 3u);
    // Slices of a cage that runs leftwards or aslant are as wide as its axis says.
    for (size_t cg = 0; cg < 3; ++cg) {
        ASSERT_FALSE(S.m_sliceWidths[cg].empty());
        EXPECT_GT(S.m_sliceWidths[cg][0], 55.0f);
    }
    // Node 1 dragged along the level edge 1-2: cage 1 grows by a slice and is solved.
    step(set, 60.0);
    EXPECT_EQ(S.m_cagePieceNum[1], 5);
    ASSERT_EQ(path(set, 1).size(), 5u);
    for (int p : path(set, 1))
        EXPECT_TRUE(p >= 1 && p <= 4);
    EXPECT_TRUE(S.m_cageOutcomes[1].found);
    ASSERT_EQ(S.m_resultPoints[1].size(), 5u);
    // The slanted cages 0 and 2 grew by a slice too. Their cuts rise along the axis, but the band
    // is as wide and as far from the axis at every cut: the joins of any two slices need no slide,
    // so a repeated slice stays within the jump bound and both cages find a chain.
    for (int cg : {0, 2}) {
        SCOPED_TRACE(cg);
        EXPECT_EQ(S.m_cagePieceNum[cg], 5);
        EXPECT_TRUE(S.m_cageOutcomes[cg].found);
        EXPECT_EQ(path(set, cg).size(), 5u);
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j) {
                EXPECT_GE(S.m_mergeCost[cg][i][j], 0.0f);
                EXPECT_NEAR(S.m_mergeSlide[cg][i][j], 0.0f, 1e-3f) << i << " -> " << j;
            }
    }
    // Cage 2 was solved after cage 1: asking cage 1 again without a rebuild re-solves its own
    // table instead of reading cage 2's.
    const std::vector<int> own = path(set, 1);
    {
        qmtest::StderrCapture err;
        ASSERT_EQ(S.m_tableCage, 2);
        EXPECT_TRUE(set.printDpPath(1, false));
    }
    EXPECT_EQ(S.m_tableCage, 1);
    EXPECT_EQ(path(set, 1), own);

    // Cages whose paths are empty join their handles directly: the ring's two boundaries.
    for (auto& p : S.m_cagePath)
        p.clear();
    g_seamless = false;
    set.restoreAllPieceShapes();  // as the "seamless*" box does
    EXPECT_EQ(collectRegions(set), std::make_pair(1, 1));
    EXPECT_TRUE(sink.messages.empty());
}

// ==== Small helpers ================================================================================

TEST(DriverHelpers, CompleteFrameMatrixAndFrameFromDirections)
{
    double m[3][3] = {{0.6, 0.8, 7.0}, {9, 9, 9}, {9, 9, 9}};
    completeFrameMatrix(m);
    EXPECT_EQ(m[1][0], 0.8);
    EXPECT_EQ(m[1][1], -0.6);
    EXPECT_EQ(m[1][2], 0.0);
    EXPECT_EQ(m[2][0], 0.0);
    EXPECT_EQ(m[2][1], 0.0);
    EXPECT_EQ(m[2][2], 1.0);
    const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
    const LocalFrame f = CPieceCut::frameFromDirections(a, b);
    const double r = std::sqrt(0.5);
    EXPECT_NEAR(f[0], r, 1e-12);
    EXPECT_NEAR(f[1], r, 1e-12);
    EXPECT_NEAR(f[3], r, 1e-12);
    EXPECT_NEAR(f[4], -r, 1e-12);
    EXPECT_EQ(f[8], 1.0);
    // Opposite directions have no mean: the first one is kept.
    const double c[3] = {-1, 0, 0};
    const LocalFrame g = CPieceCut::frameFromDirections(a, c);
    EXPECT_EQ(g[0], 1.0);
    EXPECT_EQ(g[4], -1.0);
}

}  // namespace
