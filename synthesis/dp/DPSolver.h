#pragma once
// The cyclic path solver of closed-loop cages: a plain layered dynamic program (one layer per
// placed piece, one node per candidate) minimising the summed merge costs plus the repetition
// penalty, then a search for the cheapest chain that returns to the piece it started from.
// Components and holes are not tracked here.
#include <deque>
#include <vector>

#include "synthesis/dp/DPRepetition.h"
#include "synthesis/dp/DPTopology.h"

class DPsolver {
public:
    int nNodes = 0;   // nodes per layer = number of candidates
    int nLevels = 0;  // layers = pieces to place + 1
    std::deque<int> path;                   // the chosen chain as candidate indices, first layer first
    std::vector<std::vector<int>> pred;     // best predecessor in the layer below; -1 = unreached
    std::vector<std::vector<float>> cost;   // best cost of a chain ending at the node; FLT_MAX = unreached
    std::vector<std::deque<int>> cyclicPaths;  // the cyclic chains of the last search
    float pathCost = 0.0f;                     // cost of the node last read back; -1 without a chain

    DPparams params;          // g_autoCor is the repetition weight
    bool printSwitch = false;  // per-node messages of printNode (off; nothing sets it)
    // Recomputes every repetition penalty with the direct formula (reference for tests and benchmarks).
    bool directRepetitionPenalty = false;

    // Fills pred and cost for all layers. mergeCost: the cage's n x n table; pieceCount: the
    // cage's real pieces (n - 2); candidates: piece indices; rejectedRuns: runs of piece indices
    // that "single object" forbids.
    void solve(const std::vector<std::vector<float>>& mergeCost, int pieceCount, const std::vector<int>& candidates,
               const DPrunList& rejectedRuns, bool singleObject);
    // Reads the chain ending at (level, node) into path and sets pathCost.
    void printNode(int level, int node);
    // Collects every chain ending in `level` whose first and last nodes agree; false (with the
    // console line "DPsolver::backTracking_allCyclicToTopPath, no cyclic path.") when there is none.
    bool backTracking_allCyclicToTopPath(int level);
    // The cheapest of those chains into path; false when there is none.
    bool searchCyclicPath(int level);
    void setup(int levels, int nodes);
    // Empties every list and sets the counts to 0.
    void clear();
    // True when the last solve ran out of memory and was abandoned.
    bool outOfMemory = false;

private:
    void solveLayers(const std::vector<std::vector<float>>& M, int pieceCount, const std::vector<int>& cand,
                     const DPrunList& runs, bool singleObject);
};
