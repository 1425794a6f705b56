// The bound of a synthesis step: a drag to any length builds no more than a step may hold, in
// both table modes; a step beyond the bound is refused with a message and the last result, the
// graph and the handles stay as they were; memory that runs out in a step is reported, not thrown.
#include <algorithm>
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

    platform::testing::RecordingMessageSink sink;
};

// ==== Drags at the accepted slice limit ==========================================================

TEST_F(StepBound, DragStepsAtTheSliceLimitBuildNoMoreThanTheBound)
{
    // Each shape at its accepted "#Slice:" limit, dragged from one length to the next; a step is
    // either taken, within the bound and its estimate, or refused with nothing built.
    struct Case {
        bool largeTable;
        double factor;
    };
    struct Shape {
        const char* name;
        int limit;
        std::vector<Case> cases;
    };
    const Shape shapes[] = {
        {"box", 297, {{false, 2.0}, {false, 4.0}, {false, 1.05}, {true, 2.0}, {true, 4.0}, {true, 1.05}}},
        {"ring", 205, {{true, 2.0}}},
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
            if (sink.messages.empty()) {
                // Taken: within what the bound estimated.
                double bytes = 0.0, work = 0.0;
                for (int cage = 0; cage < static_cast<int>(S.m_Piece.size()); ++cage) {
                    const CageStepEstimate e = estimateCageStep(S, cage);
                    bytes += e.bytes;
                    work += e.work;
                }
                EXPECT_LE(bytes, kMaxStepBytes);
                EXPECT_LE(work, kMaxStepWork);
                if (!c.largeTable) {
                    EXPECT_LE(searchBytes(S), bytes);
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

// ==== A refused step =============================================================================

TEST_F(StepBound, ARefusedDragKeepsTheLastResultTheGraphAndTheHandles)
{
    for (bool largeTable : {true, false}) {
        SCOPED_TRACE(largeTable);
        synthtest::resetAllGlobals();
        SetUp();
        sink.messages.clear();
        g_largeTable = largeTable;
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

// ==== Memory that runs out =======================================================================

TEST_F(StepBound, AnAllocationFailureInAStepIsReportedAndTheResultStays)
{
    for (bool largeTable : {true, false}) {
        SCOPED_TRACE(largeTable);
        synthtest::resetAllGlobals();
        SetUp();
        sink.messages.clear();
        g_largeTable = largeTable;
        auto set = initBox(100, 11);
        ASSERT_TRUE(set);
        drag(*set, 1.5);
        ASSERT_TRUE(sink.messages.empty());
        const std::vector<int> result = path(*set);
        ASSERT_EQ(result.size(), 15u);
        if (largeTable)
            dp_testing::failStateAllocationAfter(1);
        else
            search_testing::failNextGraphBuild(true);
        EXPECT_NO_THROW(drag(*set, 2.0));
        dp_testing::failStateAllocationAfter(0);
        search_testing::failNextGraphBuild(false);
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

}  // namespace
