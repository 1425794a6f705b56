// The cage solvers on synthetic cages: one table solve against the step count T, the candidate
// count C, the repetition weight and the hole bound, with the states kept and the memory they
// took; the incremental repetition penalty against the direct formula (same results) for the
// table, the cyclic solver and the shortest path, printed as speed-ups before the benchmarks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "synthesis/dp/DPSolver.h"
#include "synthesis/dp/DPTable.h"
#include "synthesis/dp/SearchGraph.h"

namespace {

// Turns each section k into end groups: a non-empty left list goes to end 0 and a non-empty right
// list to end 1, both tagged with k, and endSections1 counts the sections that have a right list.
// For {{0},{0,1}}, {{1},{}} this gives endGroups[0] = (0,{0}), (1,{1}), endGroups[1] = (0,{0,1})
// and endSections1 = 1.
DPpieceView makePiece(float width, std::vector<DPsectionView> sections)
{
    DPpieceView p;
    p.width = width;
    p.sections = std::move(sections);
    for (size_t k = 0; k < p.sections.size(); ++k) {
        if (!p.sections[k].left.empty())
            p.endGroups[0].push_back(DPgroup{static_cast<int>(k), p.sections[k].left});
        if (!p.sections[k].right.empty()) {
            p.endGroups[1].push_back(DPgroup{static_cast<int>(k), p.sections[k].right});
            ++p.endSections1;
        }
    }
    return p;
}

// C candidate pieces of width 0.9..1.1 between two end entries. The mixed cage has mostly two
// bars, with pieces that split, join and bridge them, so that its cells hold chains of many
// topologies (about 20 per cell); the simple cage is a band with a few pieces that open and
// close a hole, as a plain shape gives.
DPcageView syntheticCage(int C, unsigned seed, bool simple = false)
{
    // A fixed seed gives the same cage on every call, so the benchmarks and the speed-up table
    // that pass the same seed solve identical cages.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> width(0.9f, 1.1f), unit(0.0f, 1.0f), slide(-0.5f, 0.5f);
    DPcageView cage;
    // Empty pieces at index 0 and index C + 1 are the two end entries; candidates 1..C lie between
    // them.
    cage.pieces.push_back(DPpieceView{});
    for (int k = 0; k < C; ++k) {
        const float w = width(rng);
        if (simple) {
            switch (k % 10) {
                case 3: cage.pieces.push_back(makePiece(w, {{{0}, {0, 1}}})); break;  // a U opens
                case 7: cage.pieces.push_back(makePiece(w, {{{0, 1}, {0}}})); break;  // and closes
                default: cage.pieces.push_back(makePiece(w, {{{0}, {0}}})); break;
            }
            continue;
        }
        switch (k % 5) {
            case 0: cage.pieces.push_back(makePiece(w, {{{0}, {0}}, {{1}, {1}}})); break;      // two bars
            case 1: cage.pieces.push_back(makePiece(w, {{{0, 1}, {0, 1}}})); break;            // a bridge
            case 2: cage.pieces.push_back(makePiece(w, {{{0}, {0, 1}}, {{1}, {}}})); break;    // split, end
            case 3: {  // two bars around an island
                cage.pieces.push_back(makePiece(w, {{{0}, {0}}, {{1}, {1}}}));
                cage.pieces.back().loneRegions = 1;
                break;
            }
            default: cage.pieces.push_back(makePiece(w, {{{0}, {0}}, {{1}, {1}}, {{}, {2}}})); break;  // a third starts
        }
    }
    cage.pieces.push_back(DPpieceView{});
    const int n = C + 2;
    // The merge tables are (C + 2) x (C + 2) and cover the end entries too.
    cage.mergeCost.assign(n, std::vector<float>(n));
    cage.mergeSlide.assign(n, std::vector<float>(n));
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            // About one pair in ten gets -1; the rest get a cost in [0, 1). A second draw is taken
            // only in that case, so the generator's sequence depends on the first draw.
            cage.mergeCost[a][b] = unit(rng) < 0.1f ? -1.0f : unit(rng);
            cage.mergeSlide[a][b] = slide(rng);
        }
    // The same one-ended handle serves both start and end: two sections, one per bar, on the mixed
    // cage and a single section on the simple cage.
    DPpieceView handle;
    handle.twoEnds = false;
    handle.sections = {{{0}, {}}, {{1}, {}}};
    handle.endGroups[0] = {{0, {0}}, {1, {1}}};
    if (simple) {
        handle.sections = {{{0}, {}}};
        handle.endGroups[0] = {{0, {0}}};
    }
    cage.startHandle = handle;
    cage.endHandle = handle;
    return cage;
}

// Indices 1..C, which are exactly the pieces between the two end entries of a cage built with C
// candidates.
std::vector<int> candidates(int C)
{
    std::vector<int> cand;
    for (int p = 1; p <= C; ++p)
        cand.push_back(p);
    return cand;
}

// cage.size() - 2 recovers C from the two added end entries. The last argument scales with T: for
// T = 100 it is 95.
void solveTable(DPtable& t, const DPcageView& cage, int T)
{
    t.params.mosk_jumpBound = 1e9f;  // the random slides would cut chains short
    t.solveOpen(cage, candidates(cage.size() - 2), 1, T, 0.95f * static_cast<float>(T));
}

// Args: T, C, weight x 100, hole bound.
void BM_TableSolve(benchmark::State& state)
{
    // Arguments are T, C, the weight times 100 and the hole bound, so a third argument of 8 sets a
    // weight of 0.08.
    const int T = static_cast<int>(state.range(0)), C = static_cast<int>(state.range(1));
    const DPcageView cage = syntheticCage(C, 11);
    DPtable t;
    t.params.g_autoCor = static_cast<float>(state.range(2)) / 100.0f;
    t.params.g_dpCounterBound = static_cast<int>(state.range(3));
    // The table is reused across iterations, so the counters below are read after the last solve
    // only.
    for (auto _ : state) {
        solveTable(t, cage, T);
        benchmark::DoNotOptimize(t.endInfos.data());
    }
    state.counters["states"] = static_cast<double>(t.stats.states);
    state.counters["peakMB"] = static_cast<double>(t.stats.peakBytes) / (1024.0 * 1024.0);
    state.counters["ends"] = static_cast<double>(t.endInfos.size());
    state.counters["extensions"] = static_cast<double>(t.stats.extensions);
    state.counters["penalties"] = static_cast<double>(t.stats.penalties);
}
// Every combination of the lists runs: 3 x 2 x 2 x 2 = 24 cases.
BENCHMARK(BM_TableSolve)
    ->ArgsProduct({{20, 100, 300}, {10, 40}, {0, 8}, {10, 30}})
    ->Unit(benchmark::kMillisecond);

// The same on the simple cage.
void BM_TableSolveSimple(benchmark::State& state)
{
    const int T = static_cast<int>(state.range(0)), C = static_cast<int>(state.range(1));
    const DPcageView cage = syntheticCage(C, 11, true);
    DPtable t;
    t.params.g_autoCor = static_cast<float>(state.range(2)) / 100.0f;
    t.params.g_dpCounterBound = static_cast<int>(state.range(3));
    for (auto _ : state) {
        solveTable(t, cage, T);
        benchmark::DoNotOptimize(t.endInfos.data());
    }
    state.counters["states"] = static_cast<double>(t.stats.states);
    state.counters["peakMB"] = static_cast<double>(t.stats.peakBytes) / (1024.0 * 1024.0);
    state.counters["ends"] = static_cast<double>(t.endInfos.size());
}
BENCHMARK(BM_TableSolveSimple)
    ->ArgsProduct({{20, 100, 300}, {10, 40}, {0, 8}, {10, 30}})
    ->Unit(benchmark::kMillisecond);

// The same solve with the direct formula for every new state (T <= 100: it grows as T^3).
void BM_TableSolveDirect(benchmark::State& state)
{
    const int T = static_cast<int>(state.range(0)), C = static_cast<int>(state.range(1));
    // The weight is fixed at 0.08 and the hole bound keeps the table's default. Only T up to 100
    // is run.
    const DPcageView cage = syntheticCage(C, 11);
    DPtable t;
    t.params.g_autoCor = 0.08f;
    t.directRepetitionPenalty = true;
    for (auto _ : state) {
        solveTable(t, cage, T);
        benchmark::DoNotOptimize(t.endInfos.data());
    }
    state.counters["states"] = static_cast<double>(t.stats.states);
    state.counters["penalties"] = static_cast<double>(t.stats.penalties);
}
BENCHMARK(BM_TableSolveDirect)->ArgsProduct({{20, 100}, {10, 40}})->Unit(benchmark::kMillisecond);

// The arguments are the level count, C, and a flag choosing the direct formula.
void BM_CyclicSolve(benchmark::State& state)
{
    const int levels = static_cast<int>(state.range(0)), C = static_cast<int>(state.range(1));
    const DPcageView cage = syntheticCage(C, 5);
    DPsolver s;
    s.params.g_autoCor = 0.08f;
    s.directRepetitionPenalty = state.range(2) != 0;
    for (auto _ : state) {
        // setup runs in every iteration before solve, so its cost is part of the timing; the
        // cyclic solver gets the merge costs and the candidates but not the pieces.
        s.setup(levels, C);
        s.solve(cage.mergeCost, C, candidates(C), {}, false);
        benchmark::DoNotOptimize(s.cost.data());
    }
}
BENCHMARK(BM_CyclicSolve)->ArgsProduct({{20, 100}, {10, 40}, {0, 1}})->Unit(benchmark::kMillisecond);

// The arguments are P, C, and a flag passed as the last argument of shortestPath.
void BM_ShortestPath(benchmark::State& state)
{
    const int P = static_cast<int>(state.range(0)), C = static_cast<int>(state.range(1));
    const DPcageView cage = syntheticCage(C, 3);
    DPparams params;
    params.g_autoCor = 0.08f;
    SearchGraph g;
    std::vector<SearchNode> nodes;
    DPsolver solver;
    std::vector<int> cand;
    // The search graph is built once, outside the loop, so only shortestPath is timed.
    buildCageSearch(cage, P, {}, {}, params, g, nodes, solver, cand);
    std::vector<float> dist;
    std::vector<int> pred;
    for (auto _ : state) {
        shortestPath(g, 0, dist, pred, {}, false, cage.size(), params, state.range(2) != 0);
        benchmark::DoNotOptimize(dist.data());
    }
}
BENCHMARK(BM_ShortestPath)->ArgsProduct({{20, 100}, {10, 40}, {0, 1}})->Unit(benchmark::kMillisecond);

// Returns the fastest of the repeats, which filters out runs slowed by other load; the initial
// 1e30 is replaced by the first run, and with no repeats it is returned as is.
template <class F>
double bestSeconds(F f, int repeats)
{
    double best = 1e30;
    for (int r = 0; r < repeats; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        best = std::min(best, d.count());
    }
    return best;
}

// Uses seeds 11, 5 and 3, the same as the table, cyclic and shortest-path benchmarks, so each line
// compares the same cages as the benchmarks do.
void printSpeedUps()
{
    std::printf("Incremental repetition penalty against the direct formula (weight 0.08, best of 3):\n");
    for (int T : {20, 100})
        for (int C : {10, 40}) {
            const DPcageView cage = syntheticCage(C, 11);
            DPtable fast, direct;
            fast.params.g_autoCor = direct.params.g_autoCor = 0.08f;
            direct.directRepetitionPenalty = true;
            // Each table solves three times; the states and peak memory printed come from the fast
            // table after its last solve.
            const double a = bestSeconds([&] { solveTable(fast, cage, T); }, 3);
            // The speed-up is b / a, the direct time over the incremental one, so a value above 1
            // means the incremental penalty is faster.
            const double b = bestSeconds([&] { solveTable(direct, cage, T); }, 3);
            std::printf("  table T=%3d C=%2d: %9.3f ms against %9.3f ms, speed-up %6.1fx; states %lld, peak %.2f MB\n",
                        T, C, a * 1e3, b * 1e3, b / a, fast.stats.states,
                        static_cast<double>(fast.stats.peakBytes) / (1024.0 * 1024.0));
        }
    for (int levels : {20, 100})
        for (int C : {10, 40}) {
            const DPcageView cage = syntheticCage(C, 5);
            DPsolver fast, direct;
            fast.params.g_autoCor = direct.params.g_autoCor = 0.08f;
            direct.directRepetitionPenalty = true;
            auto run = [&](DPsolver& s) {
                s.setup(levels, C);
                s.solve(cage.mergeCost, C, candidates(C), {}, false);
            };
            const double a = bestSeconds([&] { run(fast); }, 3);
            const double b = bestSeconds([&] { run(direct); }, 3);
            std::printf("  cyclic solver levels=%3d C=%2d: %9.3f ms against %9.3f ms, speed-up %6.1fx\n", levels, C,
                        a * 1e3, b * 1e3, b / a);
        }
    for (int P : {20, 100})
        for (int C : {10, 40}) {
            const DPcageView cage = syntheticCage(C, 3);
            DPparams params;
            params.g_autoCor = 0.08f;
            SearchGraph g;
            std::vector<SearchNode> nodes;
            DPsolver solver;
            std::vector<int> cand;
            buildCageSearch(cage, P, {}, {}, params, g, nodes, solver, cand);
            std::vector<float> dist;
            std::vector<int> pred;
            // The same graph, distances and predecessors are reused by both timings; only the
            // trailing true differs, and it is the timing divided by in the speed-up.
            const double a = bestSeconds([&] { shortestPath(g, 0, dist, pred, {}, false, cage.size(), params); }, 3);
            const double b =
                bestSeconds([&] { shortestPath(g, 0, dist, pred, {}, false, cage.size(), params, true); }, 3);
            std::printf("  shortest path P=%3d C=%2d: %9.3f ms against %9.3f ms, speed-up %6.1fx\n", P, C, a * 1e3,
                        b * 1e3, b / a);
        }
    std::fflush(stdout);
}

}  // namespace

// --skip_speedups runs the benchmarks only.
int main(int argc, char** argv)
{
    // --skip_speedups is removed from argv before benchmark::Initialize, because
    // ReportUnrecognizedArguments would otherwise reject it and end the run. argv[0] stays, which
    // is why kept starts at 1.
    bool speedUps = true;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--skip_speedups")
            speedUps = false;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The speed-up lines are printed before the benchmark report.
    if (speedUps)
        printSpeedUps();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
