#pragma once
// The layered search graph of an open cage and its shortest path. Layer 0 holds the cage's first
// end entry, each next layer the candidates for one chain position, the last layer the last end
// entry; edge weights are merge costs. A path-dependent repetition penalty is added during the
// search, so the search is a label-setting (Dijkstra-style) search whose labels are not strictly
// Markovian. The cage set-up also prepares the cyclic solver of closed loops.
#include <map>
#include <utility>
#include <vector>

#include "synthesis/dp/DPSolver.h"
#include "synthesis/dp/DPTopology.h"

struct SearchEdge {
    int from = 0;  // node indices in the graph's node list
    int to = 0;
    float weight = 0.0f;  // the merge cost
    unsigned char flag = 0;
};

struct SearchNode {
    int piece = 0;               // index into the cage's piece list
    int index = 0;               // position in the node list, rewritten before each search
    std::vector<int> outEdges;   // indices of the edges leaving the node, in edge order
};

struct SearchGraph {
    std::vector<SearchNode> nodes;
    std::vector<SearchEdge> edges;
    bool reversed = false;  // the edges currently run backwards
};

// Builds `graph` from a node list (copied) and (from, to) node-index pairs with their weights;
// pairs naming no node are left out.
void buildSearchGraph(SearchGraph& graph, const std::vector<SearchNode>& nodeList,
                      const std::vector<std::pair<int, int>>& pairs, const std::vector<float>& weights);

// Swaps from and to of every edge and rebuilds every node's outEdges in edge order.
void reverseSearchGraph(SearchGraph& graph);

// The search from `source`. dist: FLT_MAX = unreached; pred: the predecessor, the node itself
// for the source and for unreached nodes. With "single object" on, chains equal to a rejected
// run (piece indices) are not taken; with a non-zero repetition weight (params.g_autoCor) every
// edge adds weight x the largest repetition penalty of the chain at shifts 2..min(length,
// entryCount) - 1. entryCount: the size of the cage's piece list. `direct` recomputes the
// penalties with the direct formula (reference for tests and benchmarks).
// False when memory ran out (said in an ERROR box; every node is left unreached).
bool shortestPath(SearchGraph& graph, int source, std::vector<float>& dist, std::vector<int>& pred,
                  const DPrunList& rejectedRuns, bool singleObject, int entryCount, const DPparams& params,
                  bool direct = false);

// The search set-up of one cage. pieceNum: the pieces to place (m_cagePieceNum). Loops
// (params.g_notLoopy off): clears and solves `solver` over the candidates and leaves the graph
// empty. Open chains: builds the layers (a position fixed in placeSlots holds only its piece)
// and the graph. `candidates` is refilled for loops.
void buildCageSearch(const DPcageView& cage, int pieceNum, const std::map<int, int>& placeSlots,
                     const DPrunList& rejectedRuns, const DPparams& params, SearchGraph& graph,
                     std::vector<SearchNode>& nodeList, DPsolver& solver, std::vector<int>& candidates);

namespace search_testing {
// Test hook: the next buildSearchGraph raises std::bad_alloc, as if memory ran out.
void failNextGraphBuild(bool fail);
}  // namespace search_testing
