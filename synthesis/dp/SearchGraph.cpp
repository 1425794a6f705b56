// The search graph of open cages, its reversal, the shortest path and the cage search set-up.
#include "synthesis/dp/SearchGraph.h"

#include <algorithm>
#include <cfloat>
#include <deque>
#include <new>

#include "support/Messages.h"
#include "synthesis/dp/DPRepetition.h"
#include "synthesis/dp/MinHeap.h"

namespace {

// Only a full match counts: a run that is a prefix or an extension of the chain does not.
bool isRejectedRun(const std::vector<int>& chain, const DPrunList& runs)
{
    for (const std::deque<int>& run : runs)
        if (run.size() == chain.size() && std::equal(run.begin(), run.end(), chain.begin()))
            return true;
    return false;
}

// Set by `failNextGraphBuild`; the next build clears it and then throws, so only one build fails.
bool g_failGraphBuild = false;

// Requires every edge's `from` to name a node. Each out-edge list is replaced by a fresh one of
// exact capacity, then filled with edge indices in edge order.
void rebuildOutEdges(SearchGraph& g)
{
    // Each list is reserved at its size: a node's out-edges take no more than they hold.
    std::vector<int> count(g.nodes.size(), 0);
    for (const SearchEdge& e : g.edges)
        ++count[static_cast<size_t>(e.from)];
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        // Swapping with an empty vector releases the old capacity, which `clear` would keep.
        std::vector<int>().swap(g.nodes[i].outEdges);
        g.nodes[i].outEdges.reserve(static_cast<size_t>(count[i]));
    }
    for (size_t e = 0; e < g.edges.size(); ++e)
        g.nodes[static_cast<size_t>(g.edges[e].from)].outEdges.push_back(static_cast<int>(e));
}

// A Dijkstra search with lazy deletion: a node may sit in the heap several times, and only the
// entry matching its current distance is expanded. The penalty depends on the predecessor chain at
// the moment `u` is popped.
void search(SearchGraph& graph, int source, std::vector<float>& dist, std::vector<int>& pred,
            const DPrunList& runs, bool singleObject, int entryCount, const DPparams& params, bool direct)
{
    const int N = static_cast<int>(graph.nodes.size());
    dist.assign(static_cast<size_t>(N), FLT_MAX);
    pred.resize(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i) {
        pred[static_cast<size_t>(i)] = i;
        graph.nodes[static_cast<size_t>(i)].index = i;
    }
    // An out-of-range source leaves every node unreached, with its predecessor set to itself.
    if (source < 0 || source >= N)
        return;
    const float weight = params.g_autoCor;
    const bool avoidRuns = singleObject && !runs.empty();
    const bool chainNeeded = avoidRuns || weight != 0.0f;
    // The incremental penalty and the pruning below are used only for a non-negative weight. A
    // negative weight falls back to the direct formula.
    const bool fast = !direct && weight >= 0.0f;

    DPexpTable e;
    int maxPiece = 0;
    for (const SearchNode& n : graph.nodes)
        maxPiece = std::max(maxPiece, n.piece);
    // The table is sized by the largest piece index among the nodes.
    if (chainNeeded && fast)
        e.ensure(maxPiece + 1);  // pieces are non-negative indices

    MinHeap heap;
    heap.allocate();
    heap.push(source, 0.0f);
    dist[static_cast<size_t>(source)] = 0.0f;
    pred[static_cast<size_t>(source)] = source;

    std::vector<int> chain, rc;  // the chain of u, first entry first, and last entry first
    std::vector<float> sums, next;
    std::deque<int> dchain;
    while (!heap.empty()) {
        const MinHeap::Item top = heap.pop();
        const int u = top.node;
        // A stale entry: `u` was pushed again later with a smaller key.
        if (top.key > dist[static_cast<size_t>(u)])
            continue;
        dist[static_cast<size_t>(u)] = top.key;
        const float du = dist[static_cast<size_t>(u)];

        int len = 0;
        if (chainNeeded) {
            rc.clear();
            int x = u;
            // Walks predecessors from `u` back to the source, collecting pieces last-first into
            // `rc`. The guard stops after N+1 nodes should the predecessor links ever form a
            // cycle.
            for (int guard = 0; guard <= N; ++guard) {
                rc.push_back(graph.nodes[static_cast<size_t>(x)].piece);
                if (x == source)
                    break;
                x = pred[static_cast<size_t>(x)];
            }
            len = static_cast<int>(rc.size());
            chain.assign(rc.rbegin(), rc.rend());
            if (fast && weight != 0.0f) {
                // Shift sums of the chain, built entry by entry in the direct formula's order.
                sums.clear();
                for (int m = 1; m < len; ++m) {
                    next.resize(static_cast<size_t>(m));
                    extendRepetitionSums(e, &rc[static_cast<size_t>(len - m)], sums.data(), m,
                                         chain[static_cast<size_t>(m)], next.data(), 1, 0);
                    sums.swap(next);
                }
            }
        }
        for (int ei : graph.nodes[static_cast<size_t>(u)].outEdges) {
            const SearchEdge& edge = graph.edges[static_cast<size_t>(ei)];
            const int v = edge.to;
            const int pv = graph.nodes[static_cast<size_t>(v)].piece;
            float rep = 0.0f;
            if (chainNeeded) {
                chain.push_back(pv);
                bool skip = avoidRuns && isRejectedRun(chain, runs);
                if (!skip && weight != 0.0f) {
                    // The largest shift is one less than the extended chain's length, capped by
                    // `entryCount`. For example, with `len` 3 and `entryCount` 10 the shifts are
                    // 2..3. With `len` 1 (u is the source), the direct loop runs no shift and
                    // `rep` stays 0.
                    const int kHi = std::min(len + 1, entryCount) - 1;
                    if (fast) {
                        // The penalty never lowers the cost: skip it when the edge cannot improve v.
                        if (!(du + edge.weight < dist[static_cast<size_t>(v)]))
                            skip = true;
                        else
                            rep = extendedRepetitionMax(e, rc.data(), sums.data(), len, pv, 2, kHi);
                    } else {
                        dchain.assign(chain.begin(), chain.end());
                        for (int k = 2; k <= kHi; ++k)
                            rep = std::max(rep, repetitionPenalty(dchain, k));
                    }
                }
                chain.pop_back();
                if (skip)
                    continue;
            }
            // Relaxation is strict, so of two equal costs the first found keeps the predecessor.
            const float c = du + edge.weight + weight * rep;
            if (c < dist[static_cast<size_t>(v)]) {
                dist[static_cast<size_t>(v)] = c;
                pred[static_cast<size_t>(v)] = u;
                // Pushes a duplicate rather than updating the key; the older entry is later
                // skipped as stale.
                heap.push(v, c);
            }
        }
    }
}

}  // namespace

// Only the first min(pairs, weights) entries are read; out-of-range pairs are dropped without
// shifting the pairing of pairs and weights. Always resets `reversed` to false.
void buildSearchGraph(SearchGraph& graph, const std::vector<SearchNode>& nodeList,
                      const std::vector<std::pair<int, int>>& pairs, const std::vector<float>& weights)
{
    graph.nodes = nodeList;
    // The edges of an earlier, larger graph are given back, and the new ones reserved at once.
    std::vector<SearchEdge>().swap(graph.edges);
    if (g_failGraphBuild) {
        g_failGraphBuild = false;
        throw std::bad_alloc();
    }
    // Reserving the smaller count is exact when no pair is dropped.
    graph.edges.reserve(std::min(pairs.size(), weights.size()));
    const int N = static_cast<int>(nodeList.size());
    for (size_t k = 0; k < pairs.size() && k < weights.size(); ++k) {
        const auto [from, to] = pairs[k];
        if (from < 0 || from >= N || to < 0 || to >= N)
            continue;
        graph.edges.push_back(SearchEdge{from, to, weights[k], 0});
    }
    rebuildOutEdges(graph);
    graph.reversed = false;
}

namespace search_testing {
void failNextGraphBuild(bool fail)
{
    g_failGraphBuild = fail;
}
}  // namespace search_testing

// Edge indices stay the same, so reversing twice restores the original graph.
void reverseSearchGraph(SearchGraph& graph)
{
    for (SearchEdge& e : graph.edges)
        std::swap(e.from, e.to);
    rebuildOutEdges(graph);
}

// Any std::bad_alloc raised by the search is caught here. The outputs are then reset to the same
// unreached form the search starts from, and the error is shown.
bool shortestPath(SearchGraph& graph, int source, std::vector<float>& dist, std::vector<int>& pred,
                  const DPrunList& rejectedRuns, bool singleObject, int entryCount, const DPparams& params,
                  bool direct)
{
    try {
        search(graph, source, dist, pred, rejectedRuns, singleObject, entryCount, params, direct);
        return true;
    } catch (const std::bad_alloc&) {
        // Leave every node unreached: the caller reports the cage as having no path.
        const size_t N = graph.nodes.size();
        dist.assign(N, FLT_MAX);
        pred.resize(N);
        for (size_t i = 0; i < N; ++i)
            pred[i] = static_cast<int>(i);
        showErrorMessage("Not enough memory for the shortest-path search of this cage; its synthesis was abandoned.");
        return false;
    }
}

// The previous graph and node list are always released first, so an early return leaves both
// empty. `pieceNum` zero or negative does nothing more.
void buildCageSearch(const DPcageView& cage, int pieceNum, const std::map<int, int>& placeSlots,
                     const DPrunList& rejectedRuns, const DPparams& params, SearchGraph& graph,
                     std::vector<SearchNode>& nodeList, DPsolver& solver, std::vector<int>& candidates)
{
    // The last graph is given back before the new one is built: the two are never held at once.
    std::vector<SearchNode>().swap(graph.nodes);
    std::vector<SearchEdge>().swap(graph.edges);
    graph.reversed = false;
    std::vector<SearchNode>().swap(nodeList);
    const int n = cage.size();
    const int P = pieceNum;
    if (P <= 0)
        return;
    if (!cage.consistent({})) {
        showErrorMessage("The search set-up was given inconsistent cage data (%d pieces).", n);
        return;
    }
    // Broken pieces are excluded only when `g_noBrokenPiece` is on.
    auto usable = [&](int p) { return !(params.g_noBrokenPiece && cage.pieces[static_cast<size_t>(p)].broken); };

    // Closed loops use the cyclic solver over the middle pieces 1..n-2, since the end entries 0
    // and n-1 are never candidates. No graph is built.
    if (!params.g_notLoopy) {
        solver.clear();
        solver.params = params;
        solver.setup(P + 1, 0);
        candidates.clear();
        for (int p = 1; p <= n - 2; ++p)
            if (usable(p))
                candidates.push_back(p);
        solver.nNodes = static_cast<int>(candidates.size());
        solver.solve(cage.mergeCost, n - 2, candidates, rejectedRuns, params.g_singleObject);
        return;
    }
    // With fewer than two pieces there are no two distinct end entries to join.
    if (n < 2)
        return;

    // Layers 0..P+1 as ranges of the node list.
    std::vector<std::pair<int, int>> layers;
    auto addNode = [&](int piece) {
        SearchNode node;
        node.piece = piece;
        node.index = static_cast<int>(nodeList.size());
        nodeList.push_back(node);
    };
    layers.emplace_back(0, 1);
    addNode(0);
    for (int k = 0; k < P; ++k) {
        const int begin = static_cast<int>(nodeList.size());
        auto slot = placeSlots.find(k);
        // A free position gets every usable middle piece. A fixed one gets only its piece, and
        // only when that piece is in [0, n) and usable; otherwise the layer stays empty and no
        // path crosses it. For example, n=5, P=2 and no slots give layers [0,1), [1,4), [4,7),
        // [7,8).
        if (slot == placeSlots.end()) {
            for (int p = 1; p <= n - 2; ++p)
                if (usable(p))
                    addNode(p);
        } else if (slot->second >= 0 && slot->second < n && usable(slot->second)) {
            addNode(slot->second);
        }
        layers.emplace_back(begin, static_cast<int>(nodeList.size()));
    }
    layers.emplace_back(static_cast<int>(nodeList.size()), static_cast<int>(nodeList.size()) + 1);
    addNode(n - 1);

    std::vector<std::pair<int, int>> pairs;
    std::vector<float> weights;
    // In that example, 1·3 + 3·3 + 3·1 = 15 pairs.
    size_t most = 0;  // every pair of nodes of successive layers
    for (size_t l = 0; l + 1 < layers.size(); ++l)
        most += static_cast<size_t>(layers[l].second - layers[l].first) *
                static_cast<size_t>(layers[l + 1].second - layers[l + 1].first);
    pairs.reserve(most);
    weights.reserve(most);
    for (size_t l = 0; l + 1 < layers.size(); ++l)
        for (int u = layers[l].first; u < layers[l].second; ++u)
            for (int v = layers[l + 1].first; v < layers[l + 1].second; ++v) {
                const float w = cage.mergeCost[static_cast<size_t>(nodeList[static_cast<size_t>(u)].piece)]
                                              [static_cast<size_t>(nodeList[static_cast<size_t>(v)].piece)];
                // Only a cost of exactly -1 drops a pair; every other value, negatives included,
                // becomes an edge.
                if (w == -1.0f)
                    continue;
                pairs.emplace_back(u, v);
                weights.push_back(w);
            }
    // `nodeList` keeps its own copy of the nodes, with empty out-edge lists; only the graph's copy
    // gets them.
    buildSearchGraph(graph, nodeList, pairs, weights);
}
