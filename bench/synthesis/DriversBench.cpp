// One interactive step of the 2D view's graph drag: graph node 1 moved along x, then every cage
// re-synthesized (CMultiPolygon::resynthesizeAllCages(true): the graph solve, the table solve and
// backtracking, the result points and the deformation of the junctions). Shapes: a wavy bar with
// two holes of 100 and 1,000 vertices, cut into 10 and 40 uniform slices; targets of 10, 100 and
// 300 steps (pieces). The drag alternates between T and T - 1 pieces so that every step solves.
// The reference in the same run is a table solved from scratch and backtracked alone
// (CMultiPolygon::printDpPath with a rebuild, no layers kept from the step): counter
// "table_share" is its time against the step's (above 1 when the step keeps layers).
// Goal: under 16 ms per step for T <= 100 and under 33 ms for T <= 300.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "BenchFixture.h"
#include "linedrawing/MultiPolygon.h"
#include "polygon/PolygonGlobals.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

using synthbench::NoBoxes;
using synthbench::Silence;
using synthbench::wavyBar;

struct Prepared {
    std::unique_ptr<CMultiPolygon> set;
    float sliceWidth = 0.0f;
    double baseLength = 0.0;  // cage length before the drag
};

Prepared prepare(int vertices, int slices)
{
    resetPolygonGlobals();
    resetSynthesisGlobals();
    g_uniformSlicing = true;
    g_targetComponents = 1;  // the panel's start values
    g_targetHoles = 1;
    Prepared p;
    p.set = std::make_unique<CMultiPolygon>();
    p.set->addLine(wavyBar(vertices).release(), true);
    p.set->synthesis().m_sliceNum = slices + 1;
    {
        Silence quiet;
        p.set->initSynthesis();
    }
    SynthesisContext& S = p.set->synthesis();
    if (!S.m_sliceWidths.empty() && !S.m_sliceWidths[0].empty())
        p.sliceWidth = S.m_sliceWidths[0][0];
    if (!S.m_cageAxis0.empty())
        p.baseLength = (S.m_cageAxis0[0][1] - S.m_cageAxis0[0][0]).length();
    return p;
}

// Node 1 to the position where the cage holds `steps` slices (and half a slice more).
void drag(Prepared& p, int steps)
{
    SynthesisContext& S = p.set->synthesis();
    const double dx = (steps + 0.5) * static_cast<double>(p.sliceWidth) - p.baseLength;
    S.m_selectedNode = 1;
    p.set->moveGraphNodeAlongDirection(1.0, 0.0, S.m_ArtiGraph_V[1].x + dx, S.m_ArtiGraph_Vcur[1].y);
}

using Clock = std::chrono::steady_clock;

void BM_InteractiveStep(benchmark::State& state)
{
    const int vertices = static_cast<int>(state.range(0));
    const int slices = static_cast<int>(state.range(1));
    const int T = static_cast<int>(state.range(2));
    NoBoxes sink;
    platform::MessageSink* previous = platform::setMessageSink(&sink);
    Prepared p = prepare(vertices, slices);
    double table = 0.0, total = 0.0;
    int solved = 0;
    bool odd = false;
    for (auto _ : state) {
        Silence quiet;
        const auto t0 = Clock::now();
        drag(p, odd ? T - 1 : T);
        p.set->resynthesizeAllCages(true);
        const auto t1 = Clock::now();
        total += std::chrono::duration<double>(t1 - t0).count();
        solved += g_hasSolution ? 1 : 0;
        // The reference: the same cage's table solve from scratch and backtracking alone.
        state.PauseTiming();
        const auto r0 = Clock::now();
        p.set->synthesis().m_DPtable.clear();  // no layers kept from the step
        p.set->printDpPath(0, true);
        table += std::chrono::duration<double>(Clock::now() - r0).count();
        state.ResumeTiming();
        odd = !odd;
    }
    state.counters["table_share"] = total > 0.0 ? table / total : 0.0;
    state.counters["solved"] = static_cast<double>(solved) / static_cast<double>(state.iterations());
    state.counters["chains"] = static_cast<double>(p.set->synthesis().m_DPtable.endInfos.size());
    state.counters["states"] = static_cast<double>(p.set->synthesis().m_DPtable.stats.states);
    state.counters["count"] = p.set->synthesis().m_cagePieceNum.empty() ? 0 : p.set->synthesis().m_cagePieceNum[0];
    state.counters["pieces"] = static_cast<double>(p.set->synthesis().m_cagePath[0].size());
    platform::setMessageSink(previous);
    resetSynthesisGlobals();
}

BENCHMARK(BM_InteractiveStep)
    ->ArgsProduct({{100, 1000}, {10, 40}, {10, 100, 300}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
