#pragma once
// The dynamic-programming table of the cage synthesis: a layered program over (step, last
// piece) cells, each cell holding the partial chains that differ in topology (components,
// closed components, holes and the cross-sections their open components occupy). solveOpen
// serves chains from the start handle to the end handle, solveLoopy closed loops; both list the
// complete chains in endInfos, and the backtracking picks the cheapest one of a wanted topology.
//
// Speed: the merge of a piece with a chain depends only on the piece and the chain's groups, so
// group sets are interned and merges memoised; a chain's topology class is looked up through a
// hash once per (parent topology, cell), not compared state by state; a state's chain is the walk
// of its parents (prefixes are shared, not copied). With a repetition weight, the chains and
// per-shift sums of the layer being extended are kept (two layers at a time), so a new state
// costs O(length) instead of O(length^2) exponentials with bit-identical costs, and a chain
// whose lower bound cannot beat its cell's incumbent is dropped before its penalty is formed.
// Each layer forms the lower bounds of all (parent, cell) pairs row by row in loops the compiler
// vectorizes, with each parent kind's lowest bound per cell and, with a weight, a cap on its
// costs: only the parents whose bounds stay under the cap are costed.
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "support/Stopwatch.h"
#include "synthesis/dp/DPRepetition.h"
#include "synthesis/dp/DPTopology.h"

// The open groups and (in loops) start groups of a state, shared by every state that has them.
struct DPgroupSet {
    std::vector<DPgroup> openGroups;
    std::vector<DPgroup> startGroups;
    int id = -1;        // position in the owning table's pool; -1 outside a table
    int shapeKey = -1;  // within one table: equal keys <=> equal cross-section lists of openGroups
};

// One partial chain.
struct DPstate {
    float cost = 0.0f;       // accumulated cost
    int holes = 0;           // holes closed so far
    int parentCell = -1;     // candidate index of the previous piece; -1 at step 0
    int parentIndex = 0;     // index of the parent state in that cell
    const DPgroupSet* groups = nullptr;  // open groups at the right cut (and start groups); null = none
    int components = 0;        // components so far, open and closed
    int closedComponents = 0;  // components no longer reaching the right cut
    bool isRing = false;       // loops: set by closeLoop when every component is a ring
    float length = 0.0f;       // summed widths of the chain's pieces
    bool reached = false;      // the length is within the tolerance of the target
    float slide = 0.0f;        // accumulated slide (sliding connection mode)
    int scratch = -1;          // the state's slot in its layer's work buffers while the table is built

    const std::vector<DPgroup>& openGroups() const;
    const std::vector<DPgroup>& startGroups() const;
    // Equal components, closed components and holes, and the same cross-section lists of the
    // open groups position by position. Labels, start groups, costs and lengths do not count.
    bool isEquivalent(const DPstate& other) const;
    // Joins the loop's last right cut to its first left cut: updates holes, components, isRing.
    void closeLoop();
};

// A complete chain: `parentCell`/`parentIndex` name its last state (cell at `step`); `groups` is null.
struct DPendInfo : DPstate {
    int step = 0;
};

class DPtable {
public:
    DPtable();
    ~DPtable();
    DPtable(DPtable&&) noexcept;
    DPtable& operator=(DPtable&&) noexcept;

    int nCandidates = 0;  // C
    int nSteps = 0;       // T
    std::deque<int> path;  // the chosen chain as candidate indices, first piece first
    float cost = 0.0f;     // its cost
    // T layers of C cells of states; the layers after the last one any chain reaches hold no cells.
    std::vector<std::vector<std::vector<DPstate>>> table;
    std::vector<DPendInfo> endInfos;                         // the complete chains, in the order found
    std::deque<float> slidings;  // m_Slidings as the last rebuildPath wrote it (sliding mode)

    DPparams params;  // the options of the next solve and backtracking
    // Computes the repetition penalty with the direct formula over the whole chain for every new
    // state (reference for tests and benchmarks). Same results, O(length^2) per state.
    bool directRepetitionPenalty = false;
    // Keeps the leading layers of the last solve when the next one differs only in its step count
    // and target length, with no repetition weight, and no chain of those layers comes near
    // either target length (a drag step): the same results as a fresh solve, most layers not rebuilt.
    bool reuseLayers = false;

    struct Stats {
        long long states = 0;        // states stored in the table after the solve
        long long extensions = 0;    // new states formed (before the equivalence test)
        long long penalties = 0;     // repetition penalties computed
        long long groupSets = 0;     // distinct group sets
        long long merges = 0;        // merges actually run (the rest came from the memo)
        std::size_t peakBytes = 0;   // largest memory held by states, groups and work buffers
        double work = 0.0;           // (parent, cell) pairs looked at, and states formed
        // The states per cell of each layer built (also of a table given up over its budget).
        std::vector<double> layerStates;
    };
    Stats stats;
    // True when the last solve ran out of memory and was abandoned (the table is then empty).
    bool outOfMemory = false;
    // The most a solve may build: peak bytes and work (Stats); 0 = no bound. A solve that passes
    // either is abandoned after the layer that passed it, with overBudget set and the table empty.
    double budgetBytes = 0.0;
    double budgetWork = 0.0;
    bool overBudget = false;

    // Inputs: the cage, the candidate list (piece indices, ascending), the minimum step count,
    // the step count T and the target length L. Empty endInfos = no chain.
    void solveOpen(const DPcageView& cage, const std::vector<int>& candidates, int minSteps, int steps, float L);
    void solveLoopy(const DPcageView& cage, const std::vector<int>& candidates, int minSteps, int steps, float L);
    void clear();

    // The cheapest complete chain of the wanted topology; false (nothing changed) when none.
    bool backtrackFixedTopology(int components, int holes, float& width, bool ringOnly);
    bool backtrackAutoComponents(int& components, int holes, float& width, bool ringOnly);
    bool backtrackAutoHoles(int components, int& holes, float& width, bool ringOnly);
    bool backtrackAutoTopology(int& components, int& holes, float& width, bool ringOnly);
    // Reads the chain of `e` back into path, cost and (sliding mode) slidings. False when `e`
    // does not lead back through this table.
    bool rebuildPath(const DPendInfo& e);

    // The candidate indices of the chain ending at state `index` of cell (step, cell).
    std::vector<int> chainOf(int step, int cell, int index) const;

private:
    class Builder;
    friend class Builder;
    struct Work;
    std::unique_ptr<Work> m_work;  // the work buffers of the last solve, kept for the next one

    void solve(bool loopy, const DPcageView& cage, const std::vector<int>& candidates, int minSteps, int steps,
               float L);
    template <class Eligible>
    bool backtrack(Eligible eligible, bool ringOnly, int& chosen);

    // Empties the table, keeping the cells' storage for the next solve: filling a table then
    // allocates (almost) nothing, where fresh cells would cost one allocation each.
    void recycleCells();
    // The number of leading layers of the last solve that the next solve may keep (0: none).
    int keptLayers(bool loopy, const DPcageView& cage, const std::vector<int>& candidates, int T, float L) const;
    // Gives layer t its C empty cells, recycled ones first.
    void openLayer(int t);

    StopwatchWin32 m_clock;
    std::vector<std::vector<DPstate>> m_spareCells;  // emptied cells of earlier solves
    std::vector<std::unique_ptr<DPgroupSet>> m_groupPool;  // owned group sets of the last solve
};

namespace dp_testing {
// Test hook: the n-th state stored from now on raises std::bad_alloc, as if memory ran out
// (n >= 1); 0 turns the hook off.
void failStateAllocationAfter(long long n);
}  // namespace dp_testing
