// The cyclic path solver: the layered program and the search for chains that close on themselves.
#include "synthesis/dp/DPSolver.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <new>

#include "support/Messages.h"

namespace {

// True when the chain (candidate indices, read through cand; -1 stays -1) equals one of the runs
// of piece indices.
template <class Chain>
bool isRejected(const Chain& chain, const std::vector<int>& cand, const DPrunList& runs)
{
    // Only runs of the same length as the chain are compared. A candidate index outside cand maps
    // to -1, so it matches only a -1 in the run.
    for (const std::deque<int>& run : runs) {
        if (run.size() != chain.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < run.size() && same; ++i) {
            const int c = chain[i];
            const int piece = c >= 0 && static_cast<size_t>(c) < cand.size() ? cand[static_cast<size_t>(c)] : -1;
            same = piece == run[i];
        }
        if (same)
            return true;
    }
    return false;
}

}  // namespace

// Only records the sizes. The tables are allocated by solve.
void DPsolver::setup(int levels, int nodes)
{
    nLevels = levels;
    nNodes = nodes;
    pathCost = 0.0f;
}

void DPsolver::clear()
{
    path.clear();
    pred.clear();
    cost.clear();
    cyclicPaths.clear();
    nNodes = 0;
    nLevels = 0;
}

// A failed allocation anywhere in the layers frees both tables, returning their memory. printNode
// then treats the solver as unsolved, and outOfMemory reports the failure.
void DPsolver::solve(const std::vector<std::vector<float>>& mergeCost, int pieceCount,
                     const std::vector<int>& candidates, const DPrunList& rejectedRuns, bool singleObject)
{
    outOfMemory = false;
    try {
        solveLayers(mergeCost, pieceCount, candidates, rejectedRuns, singleObject);
    } catch (const std::bad_alloc&) {
        pred.clear();
        pred.shrink_to_fit();
        cost.clear();
        cost.shrink_to_fit();
        outOfMemory = true;
        showErrorMessage("Not enough memory for the cyclic synthesis of this cage (%d levels, %d nodes); "
                         "its synthesis was abandoned.",
                         nLevels, nNodes);
    }
}

void DPsolver::solveLayers(const std::vector<std::vector<float>>& M, int pieceCount, const std::vector<int>& cand,
                           const DPrunList& runs, bool singleObject)
{
    // Negative counts act as 0. Every node starts unreached, and layer 0 costs 0 at each node, so
    // a chain may start at any candidate.
    const int L = std::max(nLevels, 0);
    const int N = std::max(nNodes, 0);
    pred.assign(static_cast<size_t>(L), std::vector<int>(static_cast<size_t>(N), -1));
    cost.assign(static_cast<size_t>(L), std::vector<float>(static_cast<size_t>(N), FLT_MAX));
    if (L == 0)
        return;
    std::fill(cost[0].begin(), cost[0].end(), 0.0f);
    // On bad input, the tables are left with layer 0 only reached.
    if (static_cast<int>(cand.size()) < N) {
        showErrorMessage("The cyclic solver was given %d candidates for %d nodes.", static_cast<int>(cand.size()), N);
        return;
    }
    for (int i = 0; i < N; ++i) {
        const int p = cand[static_cast<size_t>(i)];
        // Every candidate's piece must have a row that is at least as long as the table. Then
        // M[cand[j]][cand[i]] is in range for every pair.
        if (p < 0 || static_cast<size_t>(p) >= M.size() || M[static_cast<size_t>(p)].size() < M.size()) {
            showErrorMessage("The cyclic solver was given a candidate outside the cage's merge costs.");
            return;
        }
    }
    const float weight = params.g_autoCor;
    const bool chainNeeded = weight != 0.0f || singleObject;
    // The fast path keeps the chain and the shift sums of every reached node of the layer below
    // (the chain last entry first); a node still at FLT_MAX cannot lead to a cheaper node when the
    // weight is not negative.
    const bool fast = !directRepetitionPenalty && weight >= 0.0f;
    DPexpTable e;
    // Candidate indices lie in 0..N-1, so every distance fits in the table.
    e.ensure(N);
    // chainsBelow holds one block of l entries per node, last entry first. At l=1 each block is
    // just the node itself. sumsBelow holds l-1 shift sums per node, and is empty at l=1.
    std::vector<int> chainsBelow(static_cast<size_t>(N)), chainsHere;
    std::vector<float> sumsBelow, sumsHere;
    for (int j = 0; j < N; ++j)
        chainsBelow[static_cast<size_t>(j)] = j;
    std::vector<float> work;
    std::vector<int> chain;

    for (int l = 1; l < L; ++l) {
        const std::vector<float>& below = cost[static_cast<size_t>(l - 1)];
        for (int i = 0; i < N; ++i) {
            const int pi = cand[static_cast<size_t>(i)];
            float& best = cost[static_cast<size_t>(l)][static_cast<size_t>(i)];
            int& bestPred = pred[static_cast<size_t>(l)][static_cast<size_t>(i)];
            for (int j = 0; j < N; ++j) {
                // The cost of placing candidate i's piece after candidate j's piece.
                const float c = M[static_cast<size_t>(cand[static_cast<size_t>(j)])][static_cast<size_t>(pi)];
                float rep = 0.0f;
                if (fast) {
                    if (c < 0.0f || below[static_cast<size_t>(j)] == FLT_MAX)
                        continue;  // the candidate cost is FLT_MAX or more: never strictly below
                    if (chainNeeded) {
                        const int* rc = &chainsBelow[static_cast<size_t>(j) * static_cast<size_t>(l)];
                        if (singleObject && !runs.empty()) {
                            // The chain is rebuilt first entry first, with i appended, to compare
                            // it with the runs.
                            chain.resize(static_cast<size_t>(l) + 1);
                            for (int m = 0; m < l; ++m)
                                chain[static_cast<size_t>(m)] = rc[l - 1 - m];
                            chain[static_cast<size_t>(l)] = i;
                            if (isRejected(chain, cand, runs))
                                continue;
                        }
                        if (weight != 0.0f) {
                            // Adding a penalty never lowers the cost: skip it when the pair cannot win.
                            if (!(below[static_cast<size_t>(j)] + c < best))
                                continue;
                            const float* sums = l > 1 ? &sumsBelow[static_cast<size_t>(j) * static_cast<size_t>(l - 1)]
                                                      : nullptr;
                            // Shifts run from 2 to min(l+1, pieceCount)-1 over the chain once it
                            // is extended to length l+1. For example, with l=3 and pieceCount 10,
                            // shifts 2 and 3 are checked.
                            rep = extendedRepetitionMax(e, rc, sums, l, i, 2, std::min(l + 1, pieceCount) - 1);
                        }
                    }
                } else if (chainNeeded) {
                    // The chain is read back through pred from node j in layer l-1. A -1 stops the
                    // walk and stays at the front, so isRejected and the penalty see it.
                    chain.assign({j, i});
                    for (int k = l - 1; k >= 1; --k) {
                        if (chain.front() == -1)
                            break;
                        chain.insert(chain.begin(), pred[static_cast<size_t>(k)][static_cast<size_t>(chain.front())]);
                    }
                    if (singleObject && isRejected(chain, cand, runs))
                        continue;
                    if (weight != 0.0f) {
                        const int len = static_cast<int>(chain.size());
                        // The same shift range as the fast path, but taken over the length
                        // actually recovered.
                        for (int k = 2; k <= std::min(len, pieceCount) - 1; ++k)
                            rep = std::max(rep, repetitionPenaltyOfVector(chain, k));
                    }
                }
                // A negative merge cost makes the pair unusable.
                const float candidate = c >= 0.0f ? weight * rep + below[static_cast<size_t>(j)] + c : FLT_MAX;
                // The comparison is strict, so among equal costs the lowest j is kept.
                if (candidate < best) {
                    best = candidate;
                    bestPred = j;
                }
            }
        }
        // Each reached node's chain is its predecessor's chain with i put in front. Passing kLo=1
        // and kHi=0 writes every sum and ignores the returned maximum.
        if (fast && chainNeeded) {
            // Chains and shift sums of this layer's reached nodes, from their predecessors'.
            chainsHere.assign(static_cast<size_t>(N) * static_cast<size_t>(l + 1), -1);
            sumsHere.assign(static_cast<size_t>(N) * static_cast<size_t>(l), 0.0f);
            for (int i = 0; i < N; ++i) {
                const int j = pred[static_cast<size_t>(l)][static_cast<size_t>(i)];
                if (j < 0 || cost[static_cast<size_t>(l)][static_cast<size_t>(i)] == FLT_MAX)
                    continue;
                const int* rc = &chainsBelow[static_cast<size_t>(j) * static_cast<size_t>(l)];
                int* out = &chainsHere[static_cast<size_t>(i) * static_cast<size_t>(l + 1)];
                out[0] = i;
                std::copy(rc, rc + l, out + 1);
                const float* sums = l > 1 ? &sumsBelow[static_cast<size_t>(j) * static_cast<size_t>(l - 1)] : nullptr;
                extendRepetitionSums(e, rc, sums, l, i, &sumsHere[static_cast<size_t>(i) * static_cast<size_t>(l)], 1,
                                     0);
            }
            chainsBelow.swap(chainsHere);
            sumsBelow.swap(sumsHere);
        }
    }
}

void DPsolver::printNode(int level, int node)
{
    // Only layers 1..nLevels-1 hold predecessors.
    if (level < 1 || level > nLevels - 1 || node < 0 || node >= nNodes)
        return;
    if (static_cast<size_t>(level) >= pred.size() ||
        static_cast<size_t>(node) >= pred[static_cast<size_t>(level)].size())
        return;  // not solved
    path.clear();
    auto noPredecessor = [&]() {
        pathCost = -1.0f;
        if (printSwitch)
            std::cout << " **no predecessor**\n" << std::flush;
    };
    if (pred[static_cast<size_t>(level)][static_cast<size_t>(node)] == -1) {
        noPredecessor();
        return;
    }
    path.push_back(node);
    // Walking pred down to layer 1 prepends one node per layer, so a complete path holds level+1
    // nodes, starting at layer 0. A -1 met on the way leaves path empty and pathCost at -1.
    for (int k = level; k >= 1; --k) {
        const int p = pred[static_cast<size_t>(k)][static_cast<size_t>(path.front())];
        if (p == -1) {
            noPredecessor();
            path.clear();
            return;
        }
        path.push_front(p);
    }
    pathCost = cost[static_cast<size_t>(level)][static_cast<size_t>(node)];
    if (printSwitch)
        std::cout << " cost of given node : " << pathCost << "\n" << std::flush;
}

bool DPsolver::backTracking_allCyclicToTopPath(int level)
{
    if (level < 0 || level > nLevels - 1)
        return false;
    cyclicPaths.clear();
    for (int i = 0; i < nNodes; ++i) {
        printNode(level, i);
        // A chain is cyclic when its layer-0 node and its node at `level` are the same candidate.
        if (!path.empty() && path.front() == path.back())
            cyclicPaths.push_back(path);
    }
    if (!cyclicPaths.empty())
        return true;
    std::cout << "DPsolver::backTracking_allCyclicToTopPath, no cyclic path.\n" << std::flush;
    return false;
}

bool DPsolver::searchCyclicPath(int level)
{
    if (!backTracking_allCyclicToTopPath(level))
        return false;
    pathCost = FLT_MAX;
    int chosen = -1;
    // Chains are compared by the cost of their end node. The comparison is strict, so the first of
    // several equal cheapest chains is kept.
    for (size_t k = 0; k < cyclicPaths.size(); ++k) {
        const float c = cost[static_cast<size_t>(level)][static_cast<size_t>(cyclicPaths[k].back())];
        if (c < pathCost) {
            pathCost = c;
            chosen = static_cast<int>(k);
        }
    }
    if (chosen < 0) {
        // No cyclic chain is cheaper than the largest float: there is nothing to use.
        path.clear();
        return false;
    }
    path = cyclicPaths[static_cast<size_t>(chosen)];
    return true;
}
