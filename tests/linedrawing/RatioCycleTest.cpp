// Minimum-ratio alternate cycles on small hand-made graphs of solid and dashed edges.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "linedrawing/RatioCycle.h"
#include "tests/common/TestUtil.h"

namespace {

typedef std::vector<std::vector<int>> Lists;

// Fragment k owns nodes 4k..4k+3; its two solid edges join the increasing and the decreasing
// direction nodes.
void addFragment(std::vector<ContourEdge>& edges, int k)
{
    edges.push_back({4.0 * k, 4.0 * k + 2, 0.0, 0.0, 1.0});
    edges.push_back({4.0 * k + 1, 4.0 * k + 3, 0.0, 0.0, 1.0});
}

// A gap from the right end of fragment i to the left end of fragment j: the forward direction
// encloses `area` (negative for the contour wanted), the backward one -area.
void addGap(std::vector<ContourEdge>& edges, int i, int j, double area, double cost)
{
    edges.push_back({4.0 * i + 2, 4.0 * j, area, cost, 0.0});
    edges.push_back({4.0 * i + 3, 4.0 * j + 1, -area, cost, 0.0});
}

// A triangle of three fragments first, first+1, first+2 closed by three gaps.
void addTriangle(std::vector<ContourEdge>& edges, int first, double area, double cost)
{
    for (int k = 0; k < 3; ++k)
        addFragment(edges, first + k);
    addGap(edges, first, first + 1, area, cost);
    addGap(edges, first + 1, first + 2, area, cost);
    addGap(edges, first + 2, first, area, cost);
}

struct SearchResult {
    Lists fragments, gaps;
    std::string err;
};

SearchResult search(const std::vector<ContourEdge>& edges, int nodes, int N)
{
    SearchResult r;
    qmtest::StderrCapture capture;
    EXPECT_EQ(0, findRatioCycles(edges, nodes, (int)edges.size(), N, r.fragments, r.gaps));
    r.err = capture.take();
    return r;
}

TEST(RatioCycle, TwoEqualTrianglesComeOneAfterTheOther)
{
    std::vector<ContourEdge> edges;
    addTriangle(edges, 0, -100.0, 10.0);
    addTriangle(edges, 3, -100.0, 10.0);
    SearchResult r = search(edges, 24, 3);
    // Equal ratios: the cycle holding the smaller node wins first; its ends are then penalised,
    // so the second search finds the other triangle and the third finds nothing.
    EXPECT_EQ((Lists{{0, 1, 2}, {3, 4, 5}, {}}), r.fragments);
    EXPECT_EQ((Lists{{0, 1, 1, 2, 2, 0}, {3, 4, 4, 5, 5, 3}, {}}), r.gaps);
    EXPECT_EQ(
        "# of node = 24, # of solid-edges = 12, # of dashed-edges= 12.\n"
        "# edges(nodes) in MRC = 6\n"
        "# edges(nodes) in MRC = 6\n"
        "# edges(nodes) in MRC = 0\n",
        r.err);
}

// Two triangles sharing fragment 0: 0-1-2 encloses more area (the first matching takes it),
// 0-3-4 less area at a far better ratio.
std::vector<ContourEdge> sharedTriangles()
{
    std::vector<ContourEdge> edges;
    for (int k = 0; k < 5; ++k)
        addFragment(edges, k);
    addGap(edges, 0, 1, -100.0, 50.0);
    addGap(edges, 1, 2, -100.0, 50.0);
    addGap(edges, 2, 0, -100.0, 50.0);
    addGap(edges, 0, 3, -40.0, 5.0);
    addGap(edges, 3, 4, -40.0, 5.0);
    addGap(edges, 4, 0, -40.0, 5.0);
    return edges;
}

TEST(RatioCycle, SmallestAreaPerCostWins)
{
    SearchResult r = search(sharedTriangles(), 20, 2);
    // The ratio iteration moves from the larger triangle to the better one; the second search
    // then finds nothing that avoids the penalised ends of fragment 0.
    ASSERT_EQ(2u, r.fragments.size());
    EXPECT_EQ((std::vector<int>{0, 3, 4}), r.fragments[0]);
    EXPECT_EQ((std::vector<int>{0, 3, 3, 4, 4, 0}), r.gaps[0]);
}

TEST(RatioCycle, ContourWithoutGapCostIsFound)
{
    // Fragments that touch have gaps of cost 0: the ratio is unbounded, the negative cycle wins.
    std::vector<ContourEdge> edges;
    addTriangle(edges, 0, -100.0, 0.0);
    SearchResult r = search(edges, 12, 2);
    EXPECT_EQ((Lists{{0, 1, 2}, {}}), r.fragments);
}

TEST(RatioCycle, CycleOverBothDirectionsOfAFragmentIsRefused)
{
    // Fragment 0 is joined to fragment 1 at both its ends, in both directions: the alternate cycle
    // 0 -> 2 -> 4 -> 6 -> 3 -> 1 -> 0 runs fragment 0 forwards and backwards along two solid edges.
    std::vector<ContourEdge> edges;
    addFragment(edges, 0);
    addFragment(edges, 1);
    edges.push_back({2, 4, -50.0, 1.0, 0.0});
    edges.push_back({6, 3, -50.0, 1.0, 0.0});
    edges.push_back({1, 0, -50.0, 1.0, 0.0});
    // A proper triangle elsewhere with a worse ratio.
    addTriangle(edges, 2, -30.0, 10.0);
    SearchResult r = search(edges, 20, 1);
    EXPECT_EQ((Lists{{2, 3, 4}}), r.fragments);
}

TEST(RatioCycle, GraphWithoutGapsGivesEmptyCycles)
{
    std::vector<ContourEdge> edges;
    addFragment(edges, 0);
    addFragment(edges, 1);
    SearchResult r = search(edges, 8, 2);
    EXPECT_EQ((Lists{{}, {}}), r.fragments);
    EXPECT_EQ((Lists{{}, {}}), r.gaps);
    EXPECT_EQ(
        "# of node = 8, # of solid-edges = 4, # of dashed-edges= 0.\n"
        "# edges(nodes) in MRC = 0\n"
        "# edges(nodes) in MRC = 0\n",
        r.err);
}

TEST(RatioCycle, NoCyclesWantedEmptiesTheOutputs)
{
    std::vector<ContourEdge> edges;
    addTriangle(edges, 0, -100.0, 10.0);
    Lists fragments{{7}}, gaps{{7, 7}};
    qmtest::StderrCapture capture;
    findRatioCycles(edges, 12, (int)edges.size(), 0, fragments, gaps);
    capture.take();
    EXPECT_TRUE(fragments.empty());
    EXPECT_TRUE(gaps.empty());
}

TEST(RatioCycle, OddNodeCountEndsTheSearch)
{
    std::vector<ContourEdge> edges;
    addTriangle(edges, 0, -100.0, 10.0);
    SearchResult r = search(edges, 13, 2);
    EXPECT_EQ((Lists{{}, {}}), r.fragments);
    EXPECT_EQ(
        "# of node = 13, # of solid-edges = 6, # of dashed-edges= 6.\n"
        "problem has an odd number of nodes\n"
        "build_graph failed\n",
        r.err);
}

TEST(RatioCycle, BadEdgeRecordsAreRefusedBeforeTheSearch)
{
    struct Case {
        const char* name;
        ContourEdge bad;
        int nodes;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"node outside", {0, 12, -1.0, 1.0, 0.0}, 12},
        {"negative node", {-1, 2, -1.0, 1.0, 0.0}, 12},
        {"area not a number", {2, 4, nan, 1.0, 0.0}, 12},
        {"infinite cost", {2, 4, -1.0, std::numeric_limits<double>::infinity(), 0.0}, 12},
        {"huge area", {2, 4, -1e300, 1.0, 0.0}, 12},
    };
    for (const Case& c : cases) {
        std::vector<ContourEdge> edges;
        addTriangle(edges, 0, -100.0, 10.0);
        edges.push_back(c.bad);
        Lists fragments{{9}}, gaps;
        qmtest::StderrCapture capture;
        findRatioCycles(edges, c.nodes, (int)edges.size(), 1, fragments, gaps);
        EXPECT_EQ("getedgelist_n2 failed\n", capture.take()) << c.name;
        EXPECT_EQ((Lists{{9}}), fragments) << c.name;
    }
    // An edge count beyond the vector.
    std::vector<ContourEdge> edges;
    addTriangle(edges, 0, -100.0, 10.0);
    Lists fragments, gaps;
    qmtest::StderrCapture capture;
    findRatioCycles(edges, 12, (int)edges.size() + 1, 1, fragments, gaps);
    EXPECT_EQ("getedgelist_n2 failed\n", capture.take());
}

TEST(RatioCycle, IterationCapKeepsTheBestCycleReached)
{
    // Capped after one matching, the search keeps the cycle of that matching and says so.
    std::vector<ContourEdge> edges = sharedTriangles();
    int* ends = nullptr;
    ratio_int *area = nullptr, *cost = nullptr;
    int* type = nullptr;
    ASSERT_EQ(0, getedgelist_n2(edges, 20, (int)edges.size(), &ends, &area, &cost, &type));
    Lists fragments, gaps;
    qmtest::StderrCapture capture;
    EXPECT_EQ(0, ratio_cycle_driver(20, (int)edges.size(), ends, area, cost, type, 1, fragments, gaps, 1));
    EXPECT_EQ(
        "# of node = 20, # of solid-edges = 10, # of dashed-edges= 12.\n"
        "ratio iteration stopped after 1 matchings\n"
        "# edges(nodes) in MRC = 6\n",
        capture.take());
    EXPECT_EQ((Lists{{0, 1, 2}}), fragments);
    free(ends);
    free(area);
    free(cost);
    free(type);
}

}  // namespace
