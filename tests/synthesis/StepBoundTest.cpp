// The bound of a synthesis step: a drag to any length builds no more than a step may hold, in
// both table modes; a step beyond the bound is refused with a message and the last result, the
// graph and the handles stay as they were; memory that runs out in a step is reported, not thrown.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/Fakes.h"
#include "synthesis/SynthesisDrivers.h"
#include "tests/synthesis/SynthesisTestUtil.h"

namespace {

class StepBound : public synthtest::SynthesisRoadTest {
protected:
    void SetUp() override
    {
        SynthesisRoadTest::SetUp();
        g_autoCor = 0.08f;  // the panel's start value
        g_uniformSlicing = true;
    }

    // Every global back to the fixture's start, no box recorded, and "large table" as given: one
    // case of a table over both solvers.
    void startAfresh(bool largeTable)
    {
        synthtest::resetAllGlobals();
        SetUp();
        sink.messages.clear();
        g_largeTable = largeTable;
    }

    // A w x 40 box on the two-node layout with `slices` uniform slice positions.
    static std::unique_ptr<CMultiPolygon> initBox(double w, int slices)
    {
        auto set = std::make_unique<CMultiPolygon>();
        set->addLine(synthtest::makeRect(0, 0, w, 40).release(), true);
        set->synthesis().m_sliceNum = slices;
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        if (!set->initSynthesis())
            return nullptr;
        return set;
    }

    // A 1000 x 40 box with five 20 x 20 holes (no cut runs along a side of one), initialised with
    // 100 uniform slice positions; null when refused.
    static std::unique_ptr<CMultiPolygon> initBoxWithFiveHoles()
    {
        auto outer = synthtest::makeRect(0, 0, 1000, 40);
        for (int i = 0; i < 5; ++i) {
            const double x0 = 55 + 180 * i;
            auto hole = synthtest::makeRect(x0, 10, x0 + 20, 30);
            hole->reverse();
            outer->m_holes.push_back(PolygonPtr(hole.release()));
        }
        outer->update(true);
        auto set = std::make_unique<CMultiPolygon>();
        set->addLine(outer.release(), true);
        set->synthesis().m_sliceNum = 100;
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        if (!set->initSynthesis())
            return nullptr;
        return set;
    }

    // The triangular ring 40 wide on the triangle layout: three cages.
    static std::unique_ptr<CMultiPolygon> ring()
    {
        auto set = std::make_unique<CMultiPolygon>();
        auto outer = synthtest::triangularRingOutline();
        outer->update(true);
        set->addLine(outer.release(), true);
        return set;
    }

    // The graph drag of the view: node 1 moved away from its anchor along their edge until the
    // edge is `factor` times as long as built, then the interactive re-synthesis.
    static void drag(CMultiPolygon& set, double factor)
    {
        SynthesisContext& S = set.synthesis();
        const int anchor = S.m_nodeNeighbours[1][0];
        const Point2D a = S.m_ArtiGraph_V[static_cast<size_t>(anchor)], b = S.m_ArtiGraph_V[1];
        const Point2D to = a + (b - a) * factor;
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        S.m_selectedNode = 1;
        set.moveGraphNodeAlongDirection(b.x - a.x, b.y - a.y, to.x, to.y);
        set.resynthesizeAllCages(true);
    }

    // What the solvers hold after a step: every cage's search graph and node list as reserved,
    // the table at its peak in its last solve, the cyclic solver's layers.
    static double searchBytes(const SynthesisContext& S)
    {
        double bytes = 0.0;
        for (const SearchGraph& g : S.m_searchGraphs) {
            bytes += static_cast<double>(g.edges.capacity() * sizeof(SearchEdge) +
                                         g.nodes.capacity() * sizeof(SearchNode));
            for (const SearchNode& n : g.nodes)
                bytes += static_cast<double>(n.outEdges.capacity() * sizeof(int));
        }
        for (const auto& list : S.m_searchNodeLists)
            bytes += static_cast<double>(list.capacity() * sizeof(SearchNode));
        return bytes;
    }
    static double solverBytes(const SynthesisContext& S)
    {
        double bytes = searchBytes(S) + static_cast<double>(S.m_DPtable.stats.peakBytes);
        for (const auto& layer : S.m_DPsolver.pred)
            bytes += static_cast<double>(layer.capacity() * (sizeof(int) + sizeof(float)));
        return bytes;
    }

    static std::vector<int> path(const CMultiPolygon& set, int cage = 0)
    {
        const auto& p = const_cast<CMultiPolygon&>(set).synthesis().m_cagePath[static_cast<size_t>(cage)];
        return std::vector<int>(p.begin(), p.end());
    }

    // What a step given up must leave as it was: the graph's nodes, the handle of node 1, the
    // cage's length and count, its path and its result points.
    struct Pose {
        std::vector<Point2D> nodes;
        Point2D handle;
        float length = 0.0f;
        int pieces = 0;
        std::vector<int> path;
        std::vector<Point2D> points;
    };
    static Pose poseOf(CMultiPolygon& set)
    {
        SynthesisContext& S = set.synthesis();
        return Pose{S.m_ArtiGraph_Vcur, *S.m_handleCages[1]->getVertex(0), S.m_cageLength[0],
                    g_uniformSlicing || !g_largeTable ? S.m_cagePieceNum[0] : S.m_cageMaxPieces[0], path(set),
                    S.m_resultPoints[0]};
    }
    static void expectPose(CMultiPolygon& set, const Pose& pose)
    {
        const Pose now = poseOf(set);
        ASSERT_EQ(now.nodes.size(), pose.nodes.size());
        for (size_t k = 0; k < pose.nodes.size(); ++k) {
            EXPECT_EQ(now.nodes[k].x, pose.nodes[k].x) << k;
            EXPECT_EQ(now.nodes[k].y, pose.nodes[k].y) << k;
        }
        EXPECT_EQ(now.handle.x, pose.handle.x);
        EXPECT_EQ(now.handle.y, pose.handle.y);
        EXPECT_EQ(now.length, pose.length);
        EXPECT_EQ(now.pieces, pose.pieces);
        EXPECT_EQ(now.path, pose.path);
        ASSERT_EQ(now.points.size(), pose.points.size());
        for (size_t k = 0; k < pose.points.size(); ++k)
            EXPECT_EQ(now.points[k].x, pose.points[k].x) << k;
    }

    platform::testing::RecordingMessageSink sink;
};

// ==== Drags at the accepted slice limit ==========================================================

TEST_F(StepBound, DragStepsAtTheSliceLimitBuildNoMoreThanTheBound)
{
    // Each shape at its accepted "#Slice:" limit, dragged from one length to the next: a step is
    // taken within the bound, by its estimate and by the work its solvers did (the table's count
    // of pairs, the edges the search built), or refused with nothing changed.
    enum Outcome { kTaken, kRefused, kEither };
    struct Case {
        bool largeTable;
        double factor;
        Outcome outcome;
    };
    struct Shape {
        const char* name;
        int limit;
        std::vector<Case> cases;
    };
    const Shape shapes[] = {
        {"box",
         211,
         {{false, 2.0, kRefused},
          {false, 4.0, kRefused},
          {false, 1.05, kTaken},
          {true, 2.0, kTaken},
          {true, 4.0, kTaken},
          {true, 1.05, kTaken}}},
        // The ring's first tables are taken, or given up as they pass the bound when a cage's
        // table holds many states per cell (one more per layer where a cut meets the ring's
        // outline where its parts may come apart).
        {"ring", 153, {{true, 2.0, kEither}}},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        synthtest::resetAllGlobals();
        SetUp();
        std::unique_ptr<CMultiPolygon> set;
        if (std::string(shape.name) == "box") {
            set = std::make_unique<CMultiPolygon>();
            set->addLine(synthtest::makeRect(0, 0, 1000, 40).release(), true);
        } else {
            g_graphLayout = 0;
            set = ring();
        }
        ASSERT_EQ(maxUniformSliceNum(*set), shape.limit);
        set->synthesis().m_sliceNum = shape.limit;
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            ASSERT_TRUE(set->initSynthesis());
        }
        SynthesisContext& S = set->synthesis();
        for (const Case& c : shape.cases) {
            SCOPED_TRACE(std::string(c.largeTable ? "large table" : "search") + " x" + std::to_string(c.factor));
            g_largeTable = c.largeTable;
            sink.messages.clear();
            const std::vector<int> before = path(*set);
            drag(*set, c.factor);
            EXPECT_LE(solverBytes(S), kMaxStepBytes);
            // A table given up passes the bound by no more than its last layer.
            EXPECT_LE(S.m_stepWork, 1.05 * kMaxStepWork);
            if (c.outcome != kEither) {
                EXPECT_EQ(sink.messages.empty(), c.outcome == kTaken);
            }
            if (sink.messages.empty()) {
                EXPECT_LE(S.m_stepWork, kMaxStepWork);
                double bytes = 0.0, work = 0.0, searched = 0.0;
                for (int cage = 0; cage < static_cast<int>(S.m_Piece.size()); ++cage) {
                    const CageStepEstimate e = estimateCageStep(S, cage);
                    bytes += e.bytes;
                    work += e.work;
                    if (!c.largeTable)
                        searched +=
                            searchWork(static_cast<double>(S.m_searchGraphs[static_cast<size_t>(cage)].edges.size()),
                                       S.m_cagePieceNum[static_cast<size_t>(cage)], true);
                }
                EXPECT_LE(bytes, kMaxStepBytes);
                EXPECT_LE(work, kMaxStepWork);
                if (c.largeTable) {
                    EXPECT_GT(S.m_stepWork, 0.0);
                    EXPECT_LE(S.m_stepWork, work);
                } else {
                    EXPECT_LE(searchBytes(S), bytes);
                    EXPECT_GT(searched, 0.0);
                    EXPECT_LE(searched, work);
                }
                EXPECT_FALSE(path(*set).empty());
            } else {
                ASSERT_EQ(sink.messages.size(), 1u);
                EXPECT_EQ(sink.messages[0].title, "WARNING");
                EXPECT_NE(sink.messages[0].text.find("more than a step can handle"), std::string::npos);
                EXPECT_EQ(path(*set), before);
            }
        }
    }
}

TEST_F(StepBound, ATableOfManyStatesPerCellIsRefusedBeforeItIsBuilt)
{
    // A 1000 x 40 box with five square holes, 100 slices: a cell of its table holds a state per
    // count of holes a chain can have made (up to the bound of the count), some ten once the first
    // layers have filled up. The first drag learns that; a drag to ten times the length would then
    // build more than the bound holds, and is refused before any table is built.
    g_largeTable = true;
    auto boxSet = initBoxWithFiveHoles();
    ASSERT_TRUE(boxSet);
    CMultiPolygon& set = *boxSet;
    SynthesisContext& S = set.synthesis();
    drag(set, 1.05);
    ASSERT_TRUE(sink.messages.empty());
    ASSERT_EQ(S.m_cagePieceNum[0], 104);
    ASSERT_EQ(S.m_cageTableStates.size(), 1u);
    const SynthesisContext::TableStates learned = S.m_cageTableStates[0];
    EXPECT_GT(learned.base, 9.0);
    EXPECT_LT(learned.base, 11.0);
    EXPECT_EQ(learned.growth, 0.0);
    // The step just taken, estimated again with what its table held: no less than the work the
    // table counted, and not far above it.
    const double counted = S.m_stepWork;
    EXPECT_GE(estimateCageStep(S, 0).work, counted);
    EXPECT_LE(estimateCageStep(S, 0).work, 1.2 * counted);

    const std::vector<int> result = path(set);
    const DPtable::Stats last = S.m_DPtable.stats;
    drag(set, 10.0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "WARNING");
    EXPECT_EQ(sink.messages[0].text,
              "Synthesis: cage 0 would build chains of up to 1027 pieces from 99 candidates, more than a step can "
              "handle within about 1 GB of memory and a few seconds. Drag to a shorter length, or set fewer slices "
              "in \"#Slice:\"; the last result stays.");
    // No table was built: the step did no work, and the table is the one of the last step.
    EXPECT_EQ(S.m_stepWork, 0.0);
    EXPECT_EQ(S.m_DPtable.stats.work, last.work);
    EXPECT_EQ(S.m_DPtable.stats.states, last.states);
    EXPECT_EQ(S.m_cagePieceNum[0], 104);
    EXPECT_EQ(path(set), result);

    // Without its holes the box's table holds one state per cell: the same drags are taken.
    sink.messages.clear();
    auto plain = initBox(1000, 100);
    ASSERT_TRUE(plain);
    drag(*plain, 1.05);
    EXPECT_EQ(plain->synthesis().m_cageTableStates[0].base, 1.0);
    drag(*plain, 10.0);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(plain->synthesis().m_cagePieceNum[0], 1027);
    EXPECT_EQ(path(*plain).size(), 1027u);
}

// ==== A refused step =============================================================================

TEST_F(StepBound, ARefusedDragKeepsTheLastResultTheGraphAndTheHandles)
{
    for (bool largeTable : {true, false}) {
        SCOPED_TRACE(largeTable);
        startAfresh(largeTable);
        // 99 slices of 9.7. The search would place some 1440 pieces among 99 at 14 times the
        // length (14 million edges, each walking a chain of 1440 pieces); the table, which costs
        // the square of the candidates per piece, chains of 41000 pieces at 400 times.
        const double far = largeTable ? 400.0 : 14.0;
        auto set = initBox(1000, 100);
        ASSERT_TRUE(set);
        SynthesisContext& S = set->synthesis();
        drag(*set, 1.5);
        ASSERT_TRUE(sink.messages.empty());
        const int pieces = S.m_cagePieceNum[0];
        EXPECT_EQ(pieces, 150);
        const std::vector<int> result = path(*set);
        ASSERT_EQ(result.size(), 150u);
        const std::vector<Point2D> nodes = S.m_ArtiGraph_Vcur;
        const std::vector<Point2D> points = S.m_resultPoints[0];
        const float length = S.m_cageLength[0];
        const Point2D handle = *S.m_handleCages[1]->getVertex(0);

        drag(*set, far);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].title, "WARNING");
        EXPECT_EQ(sink.messages[0].text,
                  std::string("Synthesis: cage 0 would ") +
                      (largeTable ? "build chains of up to 41242" : "place 1439") +
                      " pieces from 99 candidates, more than a step can handle within about 1 GB of memory and a "
                      "few seconds. Drag to a shorter length, or set fewer slices in \"#Slice:\"; the last result "
                      "stays.");
        EXPECT_EQ(path(*set), result);
        EXPECT_EQ(S.m_cagePieceNum[0], pieces);
        EXPECT_EQ(S.m_cageLength[0], length);
        ASSERT_EQ(S.m_ArtiGraph_Vcur.size(), nodes.size());
        for (size_t k = 0; k < nodes.size(); ++k) {
            EXPECT_EQ(S.m_ArtiGraph_Vcur[k].x, nodes[k].x);
            EXPECT_EQ(S.m_ArtiGraph_Vcur[k].y, nodes[k].y);
        }
        ASSERT_EQ(S.m_resultPoints[0].size(), points.size());
        for (size_t k = 0; k < points.size(); ++k)
            EXPECT_EQ(S.m_resultPoints[0][k].x, points[k].x);
        EXPECT_EQ(S.m_handleCages[1]->getVertex(0)->x, handle.x);
        EXPECT_LE(solverBytes(S), kMaxStepBytes);

        // The graph goes on from where it was: a step back within the bound is taken.
        sink.messages.clear();
        drag(*set, 1.2);
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(S.m_cagePieceNum[0], 119);
        EXPECT_EQ(path(*set).size(), 119u);
        EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].x, 1200.0, 0.1);
    }
}

// A step given up when the table of a later cage passes the bound, after the first cages chose
// their chains (under "Auto" rewriting the wanted topology): the status line and the wanted
// counts go back with the result.
TEST_F(StepBound, AStepGivenUpByALaterCagesTableRestoresTheStatusAndTheTargets)
{
    g_largeTable = true;
    g_graphLayout = 0;
    auto outer = synthtest::triangularRingOutline();
    for (const std::array<double, 4>& r : {std::array<double, 4>{300, 360, 326, 370}, {150, 360, 160, 370}}) {
        auto hole = synthtest::makeRect(r[0], r[1], r[2], r[3]);
        hole->reverse();
        outer->m_holes.push_back(PolygonPtr(hole.release()));
    }
    outer->update(true);
    CMultiPolygon set;
    set.addLine(outer.release(), true);
    SynthesisContext& S = set.synthesis();
    S.m_sliceNum = 100;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        ASSERT_TRUE(set.initSynthesis());
    }
    auto state = [&] {
        std::string s = "status " + std::to_string(S.m_topologyStatus.solved) + " " +
                        std::to_string(S.m_topologyStatus.components) + " " + std::to_string(S.m_topologyStatus.holes) +
                        " " + std::to_string(S.m_hasSolution) + ", targets " + std::to_string(g_targetComponents) +
                        " " + std::to_string(g_targetHoles);
        for (size_t c = 0; c < S.m_cagePath.size(); ++c)
            s += ", cage " + std::to_string(c) + ": " + std::to_string(S.m_cagePath[c].size());
        return s;
    };
    const std::string before = "status 0 0 0 0, targets 1 1, cage 0: 0, cage 1: 0, cage 2: 0";
    ASSERT_EQ(state(), before);
    drag(set, 8.0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text,
              "Synthesis: cage 1 would build chains of up to 1088 pieces from 99 candidates, more than a step can "
              "handle within about 1 GB of memory and a few seconds. Drag to a shorter length, or set fewer slices "
              "in \"#Slice:\"; the last result stays.");
    EXPECT_EQ(S.m_stepRefusedCage, 1);  // cage 0 had chosen its chain
    EXPECT_EQ(state(), before);
}

// ==== Memory that runs out =======================================================================

TEST_F(StepBound, AnAllocationFailureInAStepIsReportedAndTheResultStays)
{
    for (bool largeTable : {true, false}) {
        SCOPED_TRACE(largeTable);
        startAfresh(largeTable);
        auto set = initBox(100, 11);
        ASSERT_TRUE(set);
        drag(*set, 1.5);
        ASSERT_TRUE(sink.messages.empty());
        const std::vector<int> result = path(*set);
        ASSERT_EQ(result.size(), 15u);
        SynthesisContext& S = set->synthesis();
        const Pose pose = poseOf(*set);
        const unsigned refused = S.m_refusedSteps;
        if (largeTable)
            dp_testing::failStateAllocationAfter(1);
        else
            search_testing::failNextGraphBuild(true);
        EXPECT_NO_THROW(drag(*set, 2.0));
        dp_testing::failStateAllocationAfter(0);
        search_testing::failNextGraphBuild(false);
        // Given up like a step over the bound: counted once, with the graph, the handles, the
        // counts and the result points as they were (not the last chain stretched along).
        EXPECT_EQ(S.m_refusedSteps, refused + 1);
        expectPose(*set, pose);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].title, "ERROR");
        EXPECT_EQ(sink.messages[0].text,
                  largeTable ? "Not enough memory for the synthesis table of this cage (20 steps, 10 candidates); its "
                               "synthesis was abandoned."
                             : "Not enough memory to synthesize cage 0; its last result stays.");
        EXPECT_EQ(path(*set), result);
        // The next step builds afresh.
        sink.messages.clear();
        drag(*set, 1.2);
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(path(*set).size(), 12u);
    }
}


// ==== Absurd lengths ==============================================================================

TEST_F(StepBound, ADragToAnAbsurdLengthIsRefusedAndTheNodeStaysWhereItWas)
{
    // From about 1e10 times its length a cage holds more pieces than an int counts, and a drag to a
    // point that is no finite number gives a length that is none: either is refused like any step
    // beyond the bound, with the node, the counts and the result as they were.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        bool uniform;
        bool largeTable;
        double factor;  // of the edge's length; infinite or no number: the point dragged to
    };
    const Case cases[] = {
        {"uniform, search, 1e10", true, false, 1e10},  {"uniform, table, 1e10", true, true, 1e10},
        {"uniform, search, 1e15", true, false, 1e15},  {"uniform, table, 1e300", true, true, 1e300},
        {"uniform, search, inf", true, false, inf},    {"uniform, table, nan", true, true, nan},
        {"strips, table, 1e10", false, true, 1e10},    {"strips, table, inf", false, true, inf},
        // Strips without the table: the search's count stays that of the initialisation, the
        // bound reads the count the length asks for.
        {"strips, search, 1e9", false, false, 1e9},    {"strips, search, 1e300", false, false, 1e300},
        {"strips, search, inf", false, false, inf},    {"strips, search, -inf", false, false, -inf},
        {"strips, search, nan", false, false, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh(c.largeTable);
        g_uniformSlicing = c.uniform;
        // Cut at the strips of the bar with two holes, or uniformly.
        auto set = c.uniform ? initBox(1000, 100) : synthtest::initFixture("synth_bar_two_holes.sply");
        ASSERT_TRUE(set);
        SynthesisContext& S = set->synthesis();
        drag(*set, 1.05);
        ASSERT_TRUE(sink.messages.empty());
        const Pose pose = poseOf(*set);
        const unsigned refused = S.m_refusedSteps;
        if (std::isfinite(c.factor)) {
            drag(*set, c.factor);
        } else {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            S.m_selectedNode = 1;
            const Point2D a = S.m_ArtiGraph_V[0], b = S.m_ArtiGraph_V[1];
            set->moveGraphNodeAlongDirection(b.x - a.x, b.y - a.y, c.factor, b.y);
            set->resynthesizeAllCages(true);
        }
        EXPECT_EQ(S.m_refusedSteps, refused + 1);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].title, "WARNING");
        const int candidates = estimateCageStep(S, 0).candidates;
        EXPECT_EQ(sink.messages[0].text,
                  std::string("Synthesis: cage 0 would ") + (c.largeTable ? "build chains of up to" : "place") +
                      " 2147483647 pieces from " + std::to_string(candidates) +
                      " candidates, more than a step can handle within about 1 GB of memory and a few seconds. "
                      "Drag to a shorter length, or " +
                      (c.uniform ? "set fewer slices in \"#Slice:\"" : "cut the shape into fewer slices (a larger "
                                                                         "\"thickness\")") +
                      "; the last result stays.");
        expectPose(*set, pose);
        for (const Point2D& p : S.m_ArtiGraph_Vcur)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_LE(solverBytes(S), kMaxStepBytes);

        // The graph goes on from where it was.
        sink.messages.clear();
        drag(*set, 1.2);
        EXPECT_TRUE(sink.messages.empty());
        const Point2D a = S.m_ArtiGraph_V[0], b = S.m_ArtiGraph_V[1];
        EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].x, a.x + (b.x - a.x) * 1.2, 0.1);
    }
}

// ==== The slice limit and the bound ===============================================================

TEST_F(StepBound, TheSliceLimitPromisesWhatTheBoundTakes)
{
    // Each shape at its "#Slice:" limit is taken at a tenth over its length with either solver:
    // the limit counts the pieces such a drag gives each cage (the nodes move apart by a tenth of
    // each edge, all of which the cage's axis takes) and estimates them as the bound does.
    struct Shape {
        const char* name;
        int limit;
    };
    for (const Shape& shape : {Shape{"box", 211}, Shape{"ring", 153}}) {
        SCOPED_TRACE(shape.name);
        for (bool largeTable : {false, true}) {
            SCOPED_TRACE(largeTable);
            startAfresh(largeTable);
            std::unique_ptr<CMultiPolygon> set;
            if (std::string(shape.name) == "box") {
                set = std::make_unique<CMultiPolygon>();
                set->addLine(synthtest::makeRect(0, 0, 1000, 40).release(), true);
            } else {
                g_graphLayout = 0;
                set = ring();
            }
            const int limit = maxUniformSliceNum(*set);
            EXPECT_EQ(limit, shape.limit);
            set->synthesis().m_sliceNum = limit;
            bool initialised = false;
            {
                qmtest::StdoutCapture out;
                qmtest::StderrCapture err;
                initialised = set->initSynthesis();
            }
            ASSERT_TRUE(initialised);
            drag(*set, kSliceLimitStretch);
            EXPECT_TRUE(sink.messages.empty());
            EXPECT_FALSE(path(*set).empty());
        }
    }
}

// ==== The table's own budget ======================================================================

TEST_F(StepBound, AFirstTableOfManyStatesPerCellIsGivenUpAtTheBoundOfTheStep)
{
    // The box with five holes, initialised afresh at 100 slices and dragged straight to ten times
    // its length: before any table of it was built the estimate takes one state per cell and lets
    // the step go on; the table holds some ten per cell and is given up as it passes the bound of
    // the step, with the result, the graph and the counts as they were.
    g_largeTable = true;
    auto boxSet = initBoxWithFiveHoles();
    ASSERT_TRUE(boxSet);
    CMultiPolygon& set = *boxSet;
    SynthesisContext& S = set.synthesis();
    const std::vector<int> result = path(set);
    const std::vector<Point2D> nodes = S.m_ArtiGraph_Vcur;
    const unsigned refused = S.m_refusedSteps;
    ASSERT_LT(estimateCageStep(S, 0).work, kMaxStepWork);  // the first drag's estimate, at 1x
    drag(set, 10.0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "WARNING");
    EXPECT_EQ(sink.messages[0].text,
              "Synthesis: cage 0 would build chains of up to 1027 pieces from 99 candidates, more than a step can "
              "handle within about 1 GB of memory and a few seconds. Drag to a shorter length, or set fewer slices "
              "in \"#Slice:\"; the last result stays.");
    EXPECT_EQ(S.m_refusedSteps, refused + 1);
    // Given up at the bound, within its last layer.
    EXPECT_GE(S.m_stepWork, kMaxStepWork);
    EXPECT_LE(S.m_stepWork, 1.05 * kMaxStepWork);
    EXPECT_LE(solverBytes(S), kMaxStepBytes);
    // It learnt what the table held: some ten states per cell.
    EXPECT_GT(S.m_cageTableStates[0].base, 9.0);
    EXPECT_EQ(path(set), result);
    EXPECT_EQ(S.m_cagePieceNum[0], 99);
    ASSERT_EQ(S.m_ArtiGraph_Vcur.size(), nodes.size());
    for (size_t k = 0; k < nodes.size(); ++k)
        EXPECT_EQ(S.m_ArtiGraph_Vcur[k].x, nodes[k].x) << k;
}

}  // namespace
