// The cyclic solver, the search graph, the shortest path (against Boost's Dijkstra) and the heap.
#include <gtest/gtest.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "platform/testing/Fakes.h"
#include "synthesis/dp/DPSolver.h"
#include "synthesis/dp/MinHeap.h"
#include "synthesis/dp/SearchGraph.h"
#include "tests/common/TestUtil.h"
#include "tests/synthesis/DPFixtures.h"

namespace {

// Returns the float's raw bit pattern so tests can demand identical results: unlike ==, it tells
// 0.0 from -0.0 and treats two identical NaNs as equal.
std::uint32_t bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Builds an n by n join-cost table with entry [a][b] = cost(a, b), indexed by piece; the tests use
// negative entries for forbidden joins.
std::vector<std::vector<float>> costTable(int n, const std::function<float(int, int)>& cost)
{
    std::vector<std::vector<float>> m(static_cast<size_t>(n), std::vector<float>(static_cast<size_t>(n)));
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            m[static_cast<size_t>(a)][static_cast<size_t>(b)] = cost(a, b);
    return m;
}

// ---- cyclic solver ----

TEST(DPsolver, OneLevelHasNoCyclicPath)
{
    DPsolver s;
    // A chain of a single level has nothing to close on, so the search must fail, print its
    // message and leave the path empty.
    s.setup(1, 3);
    s.solve(costTable(5, [](int, int) { return 0.1f; }), 3, {1, 2, 3}, {}, false);
    // The capture starts after solve, so only what searchCyclicPath prints is compared.
    qmtest::StdoutCapture out;
    EXPECT_FALSE(s.searchCyclicPath(0));
    EXPECT_EQ(out.take(), "DPsolver::backTracking_allCyclicToTopPath, no cyclic path.\n");
    EXPECT_TRUE(s.path.empty());
}

TEST(DPsolver, AllJoinsForbiddenLeaveTheUpperLayersUnreached)
{
    DPsolver s;
    s.setup(3, 2);
    // Every join costs -1, so nothing reaches levels 1 and 2: each node keeps the predecessor -1
    // and the cost FLT_MAX, and no chain exists to close.
    s.solve(costTable(4, [](int, int) { return -1.0f; }), 2, {1, 2}, {}, false);
    for (int l = 1; l < 3; ++l)
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(s.pred[l][i], -1);
            EXPECT_EQ(s.cost[l][i], FLT_MAX);
        }
    qmtest::StdoutCapture out;
    EXPECT_FALSE(s.searchCyclicPath(2));
    EXPECT_EQ(out.take(), "DPsolver::backTracking_allCyclicToTopPath, no cyclic path.\n");
}

TEST(DPsolver, ChoosesTheCheapestChainThatClosesOnItself)
{
    // Pieces 1..3 (candidates 0..2), three levels. 1 -> 2 -> 1 and 2 -> 1 -> 2 cost 0.1 + 0.1 and
    // close; the cheapest chain overall, 1 -> 2 -> 3 (0.1 + 0.01), does not.
    const auto M = costTable(5, [](int a, int b) {
        if ((a == 1 && b == 2) || (a == 2 && b == 1))
            return 0.1f;
        if (a == 2 && b == 3)
            return 0.01f;
        return 0.9f;
    });
    DPsolver s;
    s.setup(3, 3);
    s.solve(M, 3, {1, 2, 3}, {}, false);
    // The table keeps the overall cheapest way into piece 3 at level 2 (1 -> 2 -> 3); the exact
    // sum also shows that level 0 adds nothing to a chain's cost.
    EXPECT_EQ(s.cost[2][2], 0.1f + 0.01f);
    ASSERT_TRUE(s.searchCyclicPath(2));
    // Only the two alternating chains close; both cost 0.2, and the first one found becomes the
    // path.
    ASSERT_EQ(s.cyclicPaths.size(), 2u);
    EXPECT_EQ(s.path, (std::deque<int>{0, 1, 0}));  // equal costs: the first found
    EXPECT_EQ(s.pathCost, 0.1f + 0.1f);
    EXPECT_EQ(s.cyclicPaths[1], (std::deque<int>{1, 0, 1}));
}

TEST(DPsolver, NoCyclicChainBelowTheLargestFloatIsAFailure)
{
    // A cyclic chain whose cost is the largest float (only reachable by hand) is not a result.
    DPsolver s;
    // Written by hand: level 1's only node has a predecessor but the cost FLT_MAX, and path holds
    // a leftover entry that a failed search must clear.
    s.setup(2, 1);
    s.pred = {{-1}, {0}};
    s.cost = {{0.0f}, {FLT_MAX}};
    s.path = {5};
    EXPECT_FALSE(s.searchCyclicPath(1));
    EXPECT_TRUE(s.path.empty());
    // A NaN cost must fail the same way as FLT_MAX.
    s.cost = {{0.0f}, {std::numeric_limits<float>::quiet_NaN()}};
    EXPECT_FALSE(s.searchCyclicPath(1));
}

TEST(DPsolver, RejectedRunsAreComparedAsPieceIndices)
{
    // Candidates are pieces 3 and 5; the run (5, 3) of piece indices forbids the chain of
    // candidate indices (1, 0), the cheapest way into piece 3 at level 1.
    const auto M = costTable(7, [](int a, int b) {
        // Only piece 5 -> piece 3 is cheap, so without rejection the best way into candidate 0 at
        // level 1 comes from candidate 1.
        if (a == 5 && b == 3)
            return 0.1f;
        return 0.5f;
    });
    DPsolver s;
    s.setup(2, 2);
    s.solve(M, 5, {3, 5}, {{5, 3}}, false);
    // With the last argument false, the run list is not applied and the cheap join is still taken.
    EXPECT_EQ(s.pred[1][0], 1);
    s.solve(M, 5, {3, 5}, {{5, 3}}, true);
    // With it true, the run (5, 3) is forbidden, so piece 3 must follow itself at 0.5.
    EXPECT_EQ(s.pred[1][0], 0);
    EXPECT_EQ(s.cost[1][0], 0.5f);
    // The same run in candidate indices (1, 0) names pieces that are not candidates: nothing is forbidden.
    s.solve(M, 5, {3, 5}, {{1, 0}}, true);
    EXPECT_EQ(s.pred[1][0], 1);
}

TEST(DPsolver, IncrementalPenaltyEqualsTheDirectFormula)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        const int n = 8 + trial;
        // About one join in ten is forbidden (-1); the others draw a second number as their cost.
        const auto M = costTable(n, [&](int, int) { return unit(rng) < 0.1f ? -1.0f : unit(rng); });
        std::vector<int> cand;
        for (int p = 1; p <= n - 2; ++p)
            cand.push_back(p);
        // Runs are in piece indices, all within the candidates 1 .. n-2.
        const DPrunList runs = {{1, 2, 1}, {2, 3, 4, 2}};
        DPsolver fast, direct;
        for (DPsolver* s : {&fast, &direct}) {
            s->params.g_autoCor = trial % 2 ? 0.08f : 0.7f;
            s->setup(12, static_cast<int>(cand.size()));
        }
        // Only this solver recomputes the penalty from the whole chain; every level and node must
        // match the incremental solver bit for bit.
        direct.directRepetitionPenalty = true;
        fast.solve(M, n - 2, cand, runs, trial % 3 == 0);
        direct.solve(M, n - 2, cand, runs, trial % 3 == 0);
        for (int l = 0; l < 12; ++l)
            for (size_t i = 0; i < cand.size(); ++i) {
                ASSERT_EQ(bits(fast.cost[l][i]), bits(direct.cost[l][i])) << l << " " << i;
                ASSERT_EQ(fast.pred[l][i], direct.pred[l][i]);
            }
    }
}

// ---- search graph ----

TEST(SearchGraph, ReversingTwiceRestoresTheGraph)
{
    std::vector<SearchNode> nodes(4);
    for (int i = 0; i < 4; ++i)
        nodes[i].piece = 10 + i;
    SearchGraph g;
    // Six pairs with parallel weights 1 to 6; (0, 9) names no node and is dropped, leaving five
    // edges in order.
    buildSearchGraph(g, nodes, {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {1, 2}, {0, 9}}, {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(g.edges.size(), 5u);  // the pair naming no node is left out
    const SearchGraph before = g;
    reverseSearchGraph(g);
    // Reversal flips each edge in place: edge 0, once 0 -> 1, is now 1 -> 0 at the same index.
    EXPECT_EQ(g.edges[0].from, 1);
    EXPECT_EQ(g.edges[0].to, 0);
    // Node 3 was the head of edges 2 (1 -> 3) and 3 (2 -> 3), which now leave it; node 0 had no
    // incoming edges, so it has no outgoing ones.
    EXPECT_EQ(g.nodes[3].outEdges, (std::vector<int>{2, 3}));
    EXPECT_TRUE(g.nodes[0].outEdges.empty());
    reverseSearchGraph(g);
    ASSERT_EQ(g.edges.size(), before.edges.size());
    for (size_t e = 0; e < g.edges.size(); ++e) {
        EXPECT_EQ(g.edges[e].from, before.edges[e].from);
        EXPECT_EQ(g.edges[e].to, before.edges[e].to);
        EXPECT_EQ(g.edges[e].weight, before.edges[e].weight);
    }
    for (size_t v = 0; v < g.nodes.size(); ++v) {
        EXPECT_EQ(g.nodes[v].outEdges, before.nodes[v].outEdges);
        EXPECT_EQ(g.nodes[v].piece, before.nodes[v].piece);
    }
}

TEST(BuildCageSearch, LayersEdgesSlotsAndBrokenPieces)
{
    // Pieces 0 (start), 1, 2 (broken), 3 (end). Joins cost 0.5 except 1 -> 1 (-1, removed) and
    // 1 -> 3 (-0.25, a negative weight).
    DPcageView cage = dpfix::cage({dpfix::bar(1), dpfix::bar(1)}, [](int a, int b) {
        if (a == 1 && b == 1)
            return -1.0f;
        if (a == 1 && b == 3)
            return -0.25f;
        return 0.5f;
    });
    // Without g_noBrokenPiece the broken piece still gets nodes, as the first node list shows.
    cage.pieces[2].broken = true;
    DPparams params;
    SearchGraph g;
    std::vector<SearchNode> nodes;
    DPsolver solver;
    std::vector<int> cand;
    buildCageSearch(cage, 2, {}, {}, params, g, nodes, solver, cand);
    std::vector<int> pieces;
    for (const SearchNode& n : g.nodes)
        pieces.push_back(n.piece);
    // Start, one node per candidate in each of the two layers, then end: nodes 1 and 3 are piece
    // 1, nodes 2 and 4 piece 2.
    EXPECT_EQ(pieces, (std::vector<int>{0, 1, 2, 1, 2, 3}));
    // 0->{1,2}: 2 edges; {1,2}->{1,2}: 3 (1->1 removed); {1,2}->3: 2.
    EXPECT_EQ(g.edges.size(), 7u);
    EXPECT_FALSE(g.reversed);

    std::vector<float> dist;
    std::vector<int> pred;
    shortestPath(g, 0, dist, pred, {}, false, cage.size(), params);
    // The negative weight is used as it stands: 0 -> 2 -> 1 -> 3 costs 0.75, while 0 -> 1 -> 2 ->
    // 3 costs 1.5 and 1 -> 1 is no edge. In node numbers the path is 0, 2, 3, 5.
    EXPECT_EQ(dist[5], 0.5f + 0.5f + -0.25f);  // 0 -> 2 -> 1 -> 3
    EXPECT_EQ(pred[5], 3);
    EXPECT_EQ(pred[3], 2);

    // A slot fixed to the broken piece with "no broken piece" on empties its layer: no path.
    params.g_noBrokenPiece = true;
    buildCageSearch(cage, 2, {{1, 2}}, {}, params, g, nodes, solver, cand);
    pieces.clear();
    for (const SearchNode& n : g.nodes)
        pieces.push_back(n.piece);
    // The broken piece leaves every layer, so the free layer keeps only piece 1, the layer fixed
    // to piece 2 has no node, and the end node is unreachable.
    EXPECT_EQ(pieces, (std::vector<int>{0, 1, 3}));
    shortestPath(g, 0, dist, pred, {}, false, cage.size(), params);
    // An unreached node is its own predecessor and keeps the distance FLT_MAX.
    EXPECT_EQ(pred.back(), static_cast<int>(g.nodes.size()) - 1);
    EXPECT_EQ(dist.back(), FLT_MAX);

    // Loops set up the cyclic solver instead.
    params.g_notLoopy = false;
    // With loops the search graph stays empty; the broken piece is still excluded, so piece 1 is
    // the only candidate, and the argument 3 gives four levels.
    buildCageSearch(cage, 3, {}, {}, params, g, nodes, solver, cand);
    EXPECT_TRUE(g.nodes.empty());
    EXPECT_EQ(cand, (std::vector<int>{1}));
    EXPECT_EQ(solver.nLevels, 4);
    EXPECT_EQ(solver.nNodes, 1);
    ASSERT_EQ(solver.cost.size(), 4u);
}

TEST(ShortestPath, RepetitionIsPenalisedFromShiftTwoAndRejectedRunsAreAvoided)
{
    // Layers: start 0 | 1,2 | 1,2 | 1,2 | end 3; all joins 0.1.
    DPcageView cage = dpfix::cage({dpfix::bar(1), dpfix::bar(1)}, [](int, int) { return 0.1f; });
    DPparams params;
    // A weight of 1 adds each penalty to the distance unscaled.
    params.g_autoCor = 1.0f;
    SearchGraph g;
    std::vector<SearchNode> nodes;
    DPsolver solver;
    std::vector<int> cand;
    buildCageSearch(cage, 3, {}, {}, params, g, nodes, solver, cand);
    const int N = static_cast<int>(g.nodes.size());
    std::vector<float> dist;
    std::vector<int> pred;
    shortestPath(g, 0, dist, pred, {}, false, cage.size(), params);
    // Into layer 1 the chain has 2 entries: no shift is penalised (shift 1 never is).
    EXPECT_EQ(dist[1], 0.1f);
    // Into layer 2: chain (0, p, q), shift 2 compares 0 with q.
    EXPECT_EQ(dist[3], 0.1f + 0.1f + std::exp(-2.0f));
    // Rebuilds the pieces of the chain ending at node v by following predecessors back to node 0,
    // start first; it stops only on reaching node 0.
    auto chainTo = [&](int v) {
        std::deque<int> c;
        for (int x = v;; x = pred[x]) {
            c.push_front(g.nodes[x].piece);
            if (x == 0)
                break;
        }
        return c;
    };
    const std::deque<int> best = chainTo(N - 1);
    // The start, one piece per layer and the end.
    ASSERT_EQ(best.size(), 5u);

    // Forbid that chain: the search takes another one.
    params.g_autoCor = 0.0f;
    shortestPath(g, 0, dist, pred, {}, false, cage.size(), params);
    const std::deque<int> plain = chainTo(N - 1);
    // The plain best chain, passed as a rejected run with rejection on, must give way to another
    // chain into the end node.
    shortestPath(g, 0, dist, pred, {plain}, true, cage.size(), params);
    EXPECT_NE(chainTo(N - 1), plain);
    // The end is still reached, since an unreached node would be its own predecessor.
    EXPECT_EQ(pred[N - 1] != N - 1, true);
}

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;

// Random layered graphs with non-negative weights, checked against Boost's Dijkstra; because of
// ties, predecessors are checked only for lying on some shortest path.
TEST(ShortestPath, WithoutPenaltyItIsDijkstra)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 25; ++trial) {
        SCOPED_TRACE(trial);
        std::uniform_int_distribution<int> width(1, 6), layersD(2, 8);
        std::uniform_real_distribution<float> weight(0.0f, 2.0f), unit(0.0f, 1.0f);
        const int layers = layersD(rng);
        std::vector<std::pair<int, int>> ranges;
        std::vector<SearchNode> nodes;
        for (int l = 0; l < layers; ++l) {
            // As in a cage search, the first and last layers have one node each.
            const int w = l == 0 || l == layers - 1 ? 1 : width(rng);
            ranges.emplace_back(static_cast<int>(nodes.size()), static_cast<int>(nodes.size()) + w);
            for (int k = 0; k < w; ++k) {
                SearchNode n;
                // Pieces are indices within a layer, so the same piece repeats across layers.
                n.piece = k;
                nodes.push_back(n);
            }
        }
        std::vector<std::pair<int, int>> pairs;
        std::vector<float> weights;
        for (int l = 0; l + 1 < layers; ++l)
            for (int u = ranges[l].first; u < ranges[l].second; ++u)
                for (int v = ranges[l + 1].first; v < ranges[l + 1].second; ++v)
                    if (unit(rng) < 0.7f) {
                        pairs.emplace_back(u, v);
                        // Every fifth trial uses floor(w * 2), the whole weights 0 to 3, giving
                        // many ties and zero-weight edges.
                        weights.push_back(trial % 5 == 0 ? std::floor(weight(rng) * 2) : weight(rng));
                    }
        SearchGraph g;
        buildSearchGraph(g, nodes, pairs, weights);
        std::vector<float> dist;
        std::vector<int> pred;
        shortestPath(g, 0, dist, pred, {}, false, 100, DPparams());

        const int N = static_cast<int>(nodes.size());
        BoostGraph bg(N);
        for (size_t e = 0; e < pairs.size(); ++e)
            boost::add_edge(pairs[e].first, pairs[e].second, weights[e], bg);
        std::vector<float> bdist(N);
        std::vector<BoostGraph::vertex_descriptor> bpred(N);
        boost::dijkstra_shortest_paths(bg, 0, boost::distance_map(bdist.data()).predecessor_map(bpred.data()));
        for (int v = 0; v < N; ++v) {
            // Boost leaves unreached vertices at the largest float; here they must carry FLT_MAX
            // and point to themselves.
            if (bdist[v] == std::numeric_limits<float>::max()) {
                EXPECT_EQ(dist[v], FLT_MAX) << v;
                EXPECT_EQ(pred[v], v);
                continue;
            }
            // Compared within a few ulps, since an equally short path reached another way may
            // round differently.
            EXPECT_FLOAT_EQ(dist[v], bdist[v]) << v;
            // The predecessor lies on a shortest path.
            if (v != 0) {
                // w stays -1 unless an edge pred[v] -> v exists, so the assertion also proves the
                // predecessor is a real neighbour.
                float w = -1;
                for (size_t e = 0; e < pairs.size(); ++e)
                    if (pairs[e].first == pred[v] && pairs[e].second == v)
                        w = weights[e];
                ASSERT_GE(w, 0.0f);
                EXPECT_FLOAT_EQ(dist[pred[v]] + w, dist[v]);
            }
        }
    }
}

TEST(ShortestPath, IncrementalPenaltyEqualsTheDirectFormula)
{
    std::mt19937 rng(5);
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE(trial);
        const DPcageView cage = dpfix::randomCage(rng, 5 + trial, 1.0f, 2.0f, 0.1);
        DPparams params;
        params.g_autoCor = trial % 2 ? 0.08f : 0.6f;
        SearchGraph g;
        std::vector<SearchNode> nodes;
        DPsolver solver;
        std::vector<int> cand;
        buildCageSearch(cage, 7, {}, {}, params, g, nodes, solver, cand);
        const DPrunList runs = {{0, 1, 2}, {0, 2, 1, 3}};
        std::vector<float> d1, d2;
        std::vector<int> p1, p2;
        shortestPath(g, 0, d1, p1, runs, trial % 3 == 0, cage.size(), params);
        // The only difference is the trailing true; distances and predecessors must agree bit for
        // bit, with rejection on in every third trial.
        shortestPath(g, 0, d2, p2, runs, trial % 3 == 0, cage.size(), params, true);
        ASSERT_EQ(d1.size(), d2.size());
        for (size_t v = 0; v < d1.size(); ++v) {
            ASSERT_EQ(bits(d1[v]), bits(d2[v])) << v;
            ASSERT_EQ(p1[v], p2[v]);
        }
    }
}

// ---- heap ----

TEST(MinHeap, PopsInKeyOrderAndTheEarlierOfTwoEqualKeysFirst)
{
    MinHeap h;
    h.allocate();
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> key(0, 20);
    for (int i = 0; i < 200; ++i)
        h.push(i, static_cast<float>(key(rng)), 100 + i);
    float last = -1;
    while (!h.empty()) {
        const MinHeap::Item it = h.pop();
        EXPECT_EQ(it.tag, 100 + it.node);
        EXPECT_GE(it.key, last);
        last = it.key;
    }
    // Popping an empty heap returns an all-zero item instead of failing.
    const MinHeap::Item none = h.pop();
    EXPECT_EQ(none.node, 0);
    EXPECT_EQ(none.key, 0.0f);
    EXPECT_EQ(none.tag, 0);

    // Equal keys leave in push order (node 4 before node 9), then the larger key follows.
    h.push(4, 1.0f);
    h.push(9, 1.0f);
    h.push(2, 3.0f);
    EXPECT_EQ(h.pop().node, 4);
    EXPECT_EQ(h.pop().node, 9);
    EXPECT_EQ(h.pop().node, 2);
}

TEST(MinHeap, EachHeapGrowsOnItsOwn)
{
    MinHeap big, small;
    big.allocate();
    small.allocate();
    for (int i = 0; i < 1000; ++i)
        big.push(i, static_cast<float>(1000 - i));
    small.push(1, 1.0f);
    // The big heap's growth must not enlarge the small one.
    EXPECT_GE(big.capacity(), 1000);
    EXPECT_LT(small.capacity(), 1000);
    EXPECT_EQ(big.count(), 1000);
    // The last push, node 999 with key 1, is the minimum.
    EXPECT_EQ(big.pop().node, 999);
}

}  // namespace
