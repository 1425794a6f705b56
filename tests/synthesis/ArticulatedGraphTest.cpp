// The articulated graph: layouts, the rows of its least-squares system, and node drags solved
// against an optimum computed by hand.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/testing/Fakes.h"
#include "synthesis/RankRevealingSolve.h"
#include "tests/synthesis/SynthesisTestUtil.h"

namespace {

class ArticulatedGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        synthtest::resetAllGlobals();
        set.addLine(synthtest::makeRect(10, 20, 110, 80).release(), true);
    }
    void TearDown() override { synthtest::resetAllGlobals(); }

    void build()
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        set.initAritulatedGraph();
        set.initSimilarDeformEqu();
        outText = out.take();
        errText = err.take();
    }

    CMultiPolygon set;
    std::string outText, errText;
};

TEST_F(ArticulatedGraph, LayoutFiveIsOneEdgeThroughTheMiddle)
{
    build();
    EXPECT_EQ(outText, "initAritulatedGraph...done\n");
    EXPECT_EQ(errText, "initSimilarDeformEqu...done.\n");
    const SynthesisContext& S = set.synthesis();
    ASSERT_EQ(S.m_nodeNum, 2);
    EXPECT_EQ(S.m_ArtiGraph_V[0].x, 10.0);
    EXPECT_EQ(S.m_ArtiGraph_V[0].y, 50.0);
    EXPECT_EQ(S.m_ArtiGraph_V[1].x, 110.0);
    EXPECT_EQ(S.m_ArtiGraph_V[1].y, 50.0);
    ASSERT_EQ(S.m_edgeNum, 1);
    EXPECT_EQ(S.m_ArtiGraph_E[0], std::make_pair(0, 1));
    EXPECT_EQ(S.m_sliceCageShapeParams[0], (std::array<float, 3>{62.0f, 0.02f, 0.02f}));
    EXPECT_EQ(S.m_nodeEdges, (std::vector<std::vector<int>>{{0}, {0}}));
    // The horizontal line through the nodes, as the Cartesian kernel writes it (from node 1 to 0).
    EXPECT_EQ(S.m_edgeLines[0], (std::array<double, 3>{0.0, -1.0, 50.0}));
    EXPECT_EQ(S.m_edgeDirs[0].x, 1.0);
}

TEST_F(ArticulatedGraph, TheRowsOfTheSystem)
{
    build();
    const SynthesisContext& S = set.synthesis();
    // 1 edge + 2 x 2 node rows + 4 position rows over 4 unknowns.
    EXPECT_EQ(S.m_graphRowNum, 5);
    EXPECT_EQ(S.m_graphExtraRows, 4);
    EXPECT_EQ(S.m_graphVarNum, 4);
    ASSERT_EQ(S.m_graphRows.nrows(), 9);
    EXPECT_EQ(S.m_graphRows.ncols, 4);
    auto row = [&](int r) {
        std::map<int, double> nz;
        for (const auto& [c, v] : S.m_graphRows.rows[static_cast<size_t>(r)])
            if (v != 0.0)
                nz[c] = v;
        return nz;
    };
    // Direction (1, 0): the x rows vanish, the y rows tie y0 to y1.
    EXPECT_TRUE(row(0).empty());
    EXPECT_EQ(row(1), (std::map<int, double>{{1, 1.0}, {3, -1.0}}));
    EXPECT_TRUE(row(2).empty());
    EXPECT_EQ(row(3), (std::map<int, double>{{1, -1.0}, {3, 1.0}}));
    // The length row, weight 0.001 (stored as a float).
    const double w = static_cast<double>(0.001f);
    EXPECT_EQ(row(4), (std::map<int, double>{{0, -w}, {2, w}}));
    EXPECT_DOUBLE_EQ(S.m_graphRhs[4], w * 100.0);
    for (int r = 5; r < 9; ++r)
        EXPECT_TRUE(row(r).empty());
    EXPECT_EQ(S.m_lastMovedNode, -1);
    EXPECT_EQ(S.m_lastAnchorNode, -1);
}

TEST_F(ArticulatedGraph, ADragAlongTheEdgeReachesTheWeightedLeastSquaresOptimum)
{
    build();
    SynthesisContext& S = set.synthesis();
    S.m_selectedNode = 1;
    set.moveGraphNodeAlongDirection(1.0, 0.1, 150.0, 60.0);
    EXPECT_EQ(S.m_selectedEdge, 0);
    EXPECT_EQ(S.m_anchorNode, 0);
    // Projected onto the edge's line.
    EXPECT_DOUBLE_EQ(S.m_ArtiGraph_Vcur[1].x, 150.0);
    EXPECT_DOUBLE_EQ(S.m_ArtiGraph_Vcur[1].y, 50.0);
    EXPECT_EQ(S.m_lastMovedNode, 1);
    EXPECT_EQ(S.m_lastAnchorNode, 0);
    set.solveGraphDeformation();

    // By hand: the y rows hold y0 = y1 = 50 exactly. For x, minimise
    //   a (x0 - 10)^2 + a (x1 - 150)^2 + w^2 (x1 - x0 - 100)^2,  a = 0.1^2, w = 0.001.
    // The two normal equations add to x0 + x1 = 160 and subtract to
    //   a (d - 140) + 2 w^2 (d - 100) = 0  for d = x1 - x0.
    const double a = 0.01, w2 = static_cast<double>(0.001f) * static_cast<double>(0.001f);
    const double d = (a * 140.0 + 2.0 * w2 * 100.0) / (a + 2.0 * w2);
    const double x1 = (160.0 + d) / 2.0;
    EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].x, x1, 1e-7);
    EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].y, 50.0, 1e-9);
    EXPECT_LT(S.m_ArtiGraph_Vcur[1].x, 150.0);  // the weak length row pulls back a little
    // The anchor keeps its position; the edge vector follows the solved node.
    EXPECT_EQ(S.m_ArtiGraph_Vcur[0].x, 10.0);
    EXPECT_NEAR(S.m_edgeVectors[0].x, x1 - 10.0, 1e-7);
}

TEST_F(ArticulatedGraph, ADragAcrossEveryEdgeMovesNothing)
{
    build();
    SynthesisContext& S = set.synthesis();
    S.m_selectedNode = 1;
    set.moveGraphNodeAlongDirection(0.0, 1.0, 150.0, 60.0);
    EXPECT_EQ(S.m_selectedEdge, -1);
    EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x, 110.0);
    EXPECT_EQ(S.m_lastMovedNode, -1);
    // No node selected: nothing at all.
    S.m_selectedNode = -1;
    set.moveGraphNodeAlongDirection(1.0, 0.0, 150.0, 60.0);
    EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x, 110.0);
    // A free drag puts the node where the mouse is.
    S.m_selectedNode = 1;
    S.m_freeDrag = true;
    set.moveGraphNodeAlongDirection(1.0, 0.0, 150.0, 60.0);
    EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x, 150.0);
    EXPECT_EQ(S.m_ArtiGraph_Vcur[1].y, 60.0);
}

TEST_F(ArticulatedGraph, ADragExactlyAlongASlantedEdgeIsNotLostToRounding)
{
    build();
    SynthesisContext& S = set.synthesis();
    // An edge along (1, 5): the unit vector's dot product with itself rounds to 1 + 2^-52.
    const Point2D dir = Point2D(1.0, 5.0) / std::sqrt(26.0);
    ASSERT_GT(dir.dot(dir), 1.0);
    S.m_ArtiGraph_V = {{0.0, 0.0}, {10.0, 50.0}};
    S.m_ArtiGraph_Vcur = S.m_ArtiGraph_V;
    S.m_edgeDirs = {dir};
    S.m_edgeVectors = {{10.0, 50.0}};
    S.m_edgeLines = {{-50.0, 10.0, 0.0}};
    S.m_selectedNode = 1;
    S.m_freeDrag = true;
    set.moveGraphNodeAlongDirection(1.0, 5.0, 20.0, 100.0);
    EXPECT_EQ(S.m_selectedEdge, 0);
    EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x, 20.0);
}

TEST_F(ArticulatedGraph, UniformPieceCountsFollowTheCageLength)
{
    build();
    SynthesisContext& S = set.synthesis();
    g_uniformSlicing = true;
    S.m_cageAxis0 = {{Point2D(12, 50), Point2D(64, 50)}};
    S.m_sliceWidths = {{5.0f, 5.0f}};
    S.m_cagePieceNum = {0};
    set.solveGraphDeformation();
    EXPECT_FLOAT_EQ(S.m_cageLength[0], 52.0f);
    EXPECT_EQ(S.m_cagePieceNum[0], 10);
    EXPECT_EQ(S.m_cagesToSynthesize, std::vector<int>{0});
    set.solveGraphDeformation();  // unchanged: not to synthesize again
    EXPECT_TRUE(S.m_cagesToSynthesize.empty());

    // Not uniform: the bounds come from the slice widths; a zero width never divides.
    g_uniformSlicing = false;
    g_minSliceWidth = 4.0f;
    g_maxSliceWidth = 8.0f;
    set.solveGraphDeformation();
    EXPECT_EQ(S.m_cageMaxPieces[0], static_cast<int>(1.05f * 52.0f / 4.0f));
    EXPECT_EQ(S.m_cageMinPieces[0], static_cast<int>(0.95f * 52.0f / 8.0f));
    g_minSliceWidth = g_maxSliceWidth = 0.0f;
    set.solveGraphDeformation();
    EXPECT_EQ(S.m_cageMaxPieces[0], 0);
    EXPECT_EQ(S.m_cageMinPieces[0], 0);
}

TEST(GraphLayouts, TheFixedLayoutsAndAnUnknownOne)
{
    synthtest::resetAllGlobals();
    CMultiPolygon set;
    set.addLine(synthtest::makeRect(0, 0, 10, 10).release(), true);
    qmtest::StdoutCapture out;
    const int nodes[] = {3, 5, 6, 8, 2};
    const int edges[] = {3, 6, 7, 9, 1};
    for (int layout = 0; layout <= 4; ++layout) {
        g_graphLayout = layout;
        set.initAritulatedGraph();
        const SynthesisContext& S = set.synthesis();
        EXPECT_EQ(S.m_nodeNum, nodes[layout]);
        EXPECT_EQ(S.m_edgeNum, edges[layout]);
        size_t incident = 0;
        for (const auto& e : S.m_nodeEdges)
            incident += e.size();
        EXPECT_EQ(incident, 2u * static_cast<size_t>(edges[layout]));  // every edge seen from both nodes
    }
    // Layout 1: node 1's neighbours 4, 2, 0 are reached by edges 3, 2, 0.
    g_graphLayout = 1;
    set.initAritulatedGraph();
    EXPECT_EQ(set.synthesis().m_nodeEdges[1], (std::vector<int>{3, 2, 0}));
    EXPECT_EQ(set.edgeSlotOfNode(1, 2), 1);
    EXPECT_EQ(set.edgeSlotOfNode(1, 5), -1);
    g_graphLayout = 9;
    set.initAritulatedGraph();
    EXPECT_EQ(set.synthesis().m_nodeNum, 0);
    EXPECT_EQ(set.synthesis().m_edgeNum, 0);
    out.take();
    synthtest::resetAllGlobals();
}

TEST(GraphSolve, ARankDeficientSystemIsSolvedInTheLeastSquaresSense)
{
    // x0 + x1 = 2 twice, and x2 free: the normal equations are singular.
    RowMat M;
    M.ncols = 3;
    M.rows.resize(3);
    M.rows[0] = {{0, 1.0}, {1, 1.0}};
    M.rows[1] = {{0, 1.0}, {1, 1.0}};
    M.rows[2] = {{0, 2.0}, {1, 2.0}};
    CsrMatrix A;
    ASSERT_TRUE(rowMatToCsr(A, M));
    const double b[3] = {2.0, 2.0, 4.0};
    {
        qmtest::StdoutCapture quiet;
        SparseLeastSquares normal;
        EXPECT_FALSE(normal.factorize(A));
    }
    double x[3] = {7.0, 7.0, 7.0};
    ASSERT_TRUE(solveLeastSquaresRankRevealing(A, b, x));
    EXPECT_NEAR(x[0] + x[1], 2.0, 1e-12);
    EXPECT_TRUE(std::isfinite(x[2]));
}

}  // namespace
