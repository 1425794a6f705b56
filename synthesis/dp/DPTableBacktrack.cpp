// Choosing a complete chain of the wanted topology and reading it back from the table.
#include <cfloat>
#include <iostream>
#include <locale>
#include <sstream>

#include "synthesis/dp/DPTable.h"

// Scans every end record and keeps the cheapest one that passes `ringOnly` and `eligible`. The
// comparison is strict and starts from FLT_MAX, so a record whose cost is FLT_MAX is never chosen.
// When the log switch is on, the clock starts here and the callers read it only after a successful
// rebuild. Returns false, with `chosen` at -1, when no record qualifies.
template <class Eligible>
bool DPtable::backtrack(Eligible eligible, bool ringOnly, int& chosen)
{
    if (params.g_backtrackOption1519)
        m_clock.start();
    float best = FLT_MAX;
    chosen = -1;
    for (size_t k = 0; k < endInfos.size(); ++k) {
        const DPendInfo& e = endInfos[k];
        if (ringOnly && !e.isRing)
            continue;
        if (!eligible(e))
            continue;
        if (e.cost < best) {  // ties keep the first; a cost that is not a number never wins
            best = e.cost;
            chosen = static_cast<int>(k);
        }
    }
    return chosen >= 0;
}

namespace {
void logBacktrackTime(bool log, const StopwatchWin32& clock)
{
    if (!log)
        return;
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << clock.elapsed() * 1000.0f;
    std::cout << "time for backtracking: " << s.str() << "ms\n" << std::flush;
}
}  // namespace

// Only records with exactly this component and hole count qualify. On failure, `width` and the
// path are left untouched.
bool DPtable::backtrackFixedTopology(int components, int holes, float& width, bool ringOnly)
{
    int chosen;
    if (!backtrack([&](const DPendInfo& e) { return e.components == components && e.holes == holes; }, ringOnly,
                   chosen))
        return false;
    // The winning record is copied before the path is rebuilt from it.
    const DPendInfo e = endInfos[static_cast<size_t>(chosen)];
    width = e.length;
    rebuildPath(e);
    logBacktrackTime(params.g_backtrackOption1519, m_clock);
    return true;
}

// Fixes only the hole count and reports back the component count of the cheapest qualifying
// record.
bool DPtable::backtrackAutoComponents(int& components, int holes, float& width, bool ringOnly)
{
    int chosen;
    if (!backtrack([&](const DPendInfo& e) { return e.holes == holes; }, ringOnly, chosen))
        return false;
    const DPendInfo e = endInfos[static_cast<size_t>(chosen)];
    width = e.length;
    components = e.components;
    rebuildPath(e);
    logBacktrackTime(params.g_backtrackOption1519, m_clock);
    return true;
}

// Fixes only the component count and reports back the hole count of the cheapest qualifying
// record.
bool DPtable::backtrackAutoHoles(int components, int& holes, float& width, bool ringOnly)
{
    int chosen;
    if (!backtrack([&](const DPendInfo& e) { return e.components == components; }, ringOnly, chosen))
        return false;
    const DPendInfo e = endInfos[static_cast<size_t>(chosen)];
    width = e.length;
    holes = e.holes;
    rebuildPath(e);
    logBacktrackTime(params.g_backtrackOption1519, m_clock);
    return true;
}

// Every record qualifies, subject only to `ringOnly`, so the globally cheapest end is taken.
bool DPtable::backtrackAutoTopology(int& components, int& holes, float& width, bool ringOnly)
{
    int chosen;
    if (!backtrack([](const DPendInfo&) { return true; }, ringOnly, chosen))
        return false;
    const DPendInfo e = endInfos[static_cast<size_t>(chosen)];
    width = e.length;
    components = e.components;
    holes = e.holes;
    rebuildPath(e);
    logBacktrackTime(params.g_backtrackOption1519, m_clock);
    return true;
}

// Follows parent links from the record's cell down to layer 0 and fills `path` with one cell per
// layer, 0 to `e.step`. It also fills `slidings` with one more entry than that, the record's own
// slide coming last. For example, `e.step` 2 gives 3 cells and 4 slides.
bool DPtable::rebuildPath(const DPendInfo& e)
{
    // Check the walk first, so that a record from elsewhere leaves the path as it was.
    {
        int cell = e.parentCell, index = e.parentIndex;
        if (e.step < 0 || static_cast<size_t>(e.step) >= table.size())
            return false;
        // This walk follows the same links as the rebuild below. Any cell or index outside its
        // layer returns false before `path`, `slidings` or `cost` change.
        for (int s = e.step; s >= 0; --s) {
            const auto& layer = table[static_cast<size_t>(s)];
            if (cell < 0 || static_cast<size_t>(cell) >= layer.size() || index < 0 ||
                static_cast<size_t>(index) >= layer[static_cast<size_t>(cell)].size())
                return false;
            const DPstate& st = layer[static_cast<size_t>(cell)][static_cast<size_t>(index)];
            cell = st.parentCell;
            index = st.parentIndex;
        }
    }
    // Outside sliding mode, `slidings` keeps its previous contents.
    const bool sliding = params.sliding();
    path.clear();
    if (sliding)
        slidings.clear();
    cost = e.cost;
    int cell = e.parentCell, index = e.parentIndex;
    path.push_back(cell);
    if (sliding)
        slidings.push_back(e.slide);
    for (int s = e.step; s >= 0; --s) {
        const DPstate& st = table[static_cast<size_t>(s)][static_cast<size_t>(cell)][static_cast<size_t>(index)];
        if (sliding)
            slidings.push_front(st.slide);
        path.push_front(st.parentCell);
        cell = st.parentCell;
        index = st.parentIndex;
    }
    // Drops the parent of the layer-0 state, which names no cell and is never range-checked.
    path.pop_front();
    return true;
}
