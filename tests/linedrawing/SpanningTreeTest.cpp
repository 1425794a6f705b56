// Spanning-tree ordering of points and the directed cycle search.
#include <gtest/gtest.h>

#include "linedrawing/SpanningTree.h"
#include "tests/common/TestUtil.h"

namespace {

// Three points on the x axis one unit apart give the unit edges 0-1 and 1-2, so the degrees are 1,
// 2, 1: vertex 1 is the most linked, and vertex 0, the first of the two with degree 1, the least.
TEST(SpanningTree, CollinearPointsPrintTreeDegreesAndOrder)
{
    // The sevens show that the call replaces the vector's contents rather than appending to them.
    std::vector<int> out{7, 7, 7, 7};
    qmtest::StdoutCapture cap;
    buildLineMst({0.f, 1.f, 2.f}, {0.f, 0.f, 0.f}, out, true);
    EXPECT_EQ(cap.take(),
              "\nThe generated MSTree's edges: \n"
              "0<-->1 with weight of 1\n"
              "1<-->2 with weight of 1\n"
              "the Linked Edge Density : \n"
              "1, 2, 1, \n"
              "MaxDenseLinkedLine : 1\n"
              "MinDenseLinkedLine : 0\n");
    EXPECT_EQ(out, (std::vector<int>{0, 1, 2}));
}

TEST(SpanningTree, KruskalOnTieFreeFixtureAndDepthFirstOrder)
{
    // Distances 0-1 = 1, 2-4 = 1.5, 1-2 = 2, 0-2 = 3, 1-4 = 3.5, 0-3 = 3.7, all others larger and
    // no two equal: the tree takes them in that order, skipping 0-2 and 1-4.
    std::vector<float> x{0.f, 1.f, 3.f, 0.f, 4.5f};
    std::vector<float> y{0.f, 0.f, 0.f, 3.7f, 0.f};
    std::vector<int> out;
    qmtest::StdoutCapture cap;
    buildLineMst(x, y, out, true);
    EXPECT_EQ(cap.take(),
              "\nThe generated MSTree's edges: \n"
              "0<-->1 with weight of 1\n"
              "2<-->4 with weight of 1.5\n"
              "1<-->2 with weight of 2\n"
              "0<-->3 with weight of 3.7\n"
              "the Linked Edge Density : \n"
              "2, 2, 2, 1, 1, \n"
              "MaxDenseLinkedLine : 0\n"
              "MinDenseLinkedLine : 3\n");
    // Depth first from 0: its first neighbour 1, then 2 and 4 below it, and 3, hanging off 0,
    // comes last. Degrees 2, 2, 2, 1, 1 make 0 the most linked and 3 the least, the lowest index
    // winning each tie.
    EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 4, 3}));
}

TEST(SpanningTree, OneOrNoPointPrintsNothing)
{
    std::vector<int> out{5, 5};
    qmtest::StdoutCapture cap;
    buildLineMst({3.f}, {4.f}, out, true);
    // One point still yields the order {0}; no points empty the vector, and neither case prints a
    // line.
    EXPECT_EQ(out, std::vector<int>{0});
    buildLineMst({}, {}, out, true);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(cap.take(), "");
}

TEST(GraphCycle, TriangleRecordsClosingVertexThenPathUpwards)
{
    // 0 -> 1 -> 2 -> 0: the edge from 2 back to 0 closes the cycle, so 0 is recorded first and the
    // path then walks back from 2 to 1.
    EXPECT_TRUE(findGraphCycle({{1}, {2}, {0}}));
    EXPECT_EQ(g_cyclePath, (std::vector<int>{0, 2, 1}));
}

TEST(GraphCycle, ChainHasNoCycleAndLeavesPathEmpty)
{
    // Seeding the path shows that a search which finds no cycle clears it.
    g_cyclePath = {9};
    EXPECT_FALSE(findGraphCycle({{1}, {2}, {}}));
    EXPECT_TRUE(g_cyclePath.empty());
}

TEST(GraphCycle, FinishedBranchesAreNotCyclesAndLaterStartsAreSearched)
{
    // 0 -> 1, 0 -> 2, 2 -> 1: a diamond, no cycle; then 3 -> 4 -> 3 from a later start.
    EXPECT_FALSE(findGraphCycle({{1, 2}, {}, {1}}));
    EXPECT_TRUE(findGraphCycle({{1, 2}, {}, {1}, {4}, {3}}));
    EXPECT_EQ(g_cyclePath, (std::vector<int>{3, 4}));
    // A self loop closes at once; successors out of range are ignored.
    EXPECT_TRUE(findGraphCycle({{7, -1, 0}}));
    EXPECT_EQ(g_cyclePath, std::vector<int>{0});
}

TEST(GraphCycle, DeepChainDoesNotExhaustTheStack)
{
    const int n = 200000;
    std::vector<std::vector<int>> succ(n);
    for (int i = 0; i + 1 < n; ++i)
        succ[i].push_back(i + 1);
    EXPECT_FALSE(findGraphCycle(succ));
    succ[n - 1].push_back(0);
    EXPECT_TRUE(findGraphCycle(succ));
    // As in the triangle, the path is 0, then n-1 down to 1, so it holds all n vertices.
    ASSERT_EQ(static_cast<int>(g_cyclePath.size()), n);
    EXPECT_EQ(g_cyclePath.front(), 0);
    EXPECT_EQ(g_cyclePath[1], n - 1);
    EXPECT_EQ(g_cyclePath.back(), 1);
}

}  // namespace
