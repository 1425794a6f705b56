// Closed-contour detection on synthetic drawings of 500, 2,000 and 5,000 fragments: the time to
// build the gap graph, and the time of one ratio iteration (weights, building the matching graph,
// the perfect matching and the labelling of the best cycle). The iteration is compared in the same
// run with LEMON's weighted perfect matching of the same graph (graph building and matching); its
// ratio is printed as a counter.
#include <benchmark/benchmark.h>
#include <lemon/list_graph.h>
#include <lemon/matching.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "linedrawing/ContourGraph.h"
#include "linedrawing/RatioCycle.h"

namespace {

// Squares of side 10 on a grid of pitch 14, each side a fragment shortened by 0.5 at both ends
// and jittered a little; fragments are listed square by square until `count` are made.
std::vector<Fragment> drawing(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    std::vector<Fragment> f;
    const int perRow = static_cast<int>(std::ceil(std::sqrt(count / 4.0)));
    for (int s = 0; static_cast<int>(f.size()) < count; ++s) {
        const double ox = (s % perRow) * 14.0, oy = (s / perRow) * 14.0;
        const double c[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
        for (int k = 0; k < 4 && static_cast<int>(f.size()) < count; ++k) {
            const double dx = (c[k + 1][0] - c[k][0]) / 20.0, dy = (c[k + 1][1] - c[k][1]) / 20.0;
            f.push_back(Fragment{ox + c[k][0] + dx + jitter(rng), oy + c[k][1] + dy + jitter(rng),
                                 ox + c[k + 1][0] - dx + jitter(rng), oy + c[k + 1][1] - dy + jitter(rng)});
        }
    }
    return f;
}

// Sends a standard stream to /dev/null while alive (the graph building and the search report
// their steps).
class Quiet {
public:
    explicit Quiet(int fd) : m_fd(fd)
    {
        std::fflush(nullptr);
        m_saved = dup(fd);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, fd);
        close(null);
    }
    ~Quiet()
    {
        std::fflush(nullptr);
        dup2(m_saved, m_fd);
        close(m_saved);
    }

private:
    int m_fd;
    int m_saved;
};

std::vector<ContourEdge> scaledGraph(const std::vector<Fragment>& f)
{
    Quiet quiet(1);
    double w1 = 0, w2 = 0;
    std::vector<ContourEdge> e = buildContourGraphEdges(f, 0.1, 1.0, 2.5, w1, w2);
    scaleContourEdges(e, w1, w2);
    return e;
}

void BM_BuildContourGraph(benchmark::State& state)
{
    const std::vector<Fragment> f = drawing(static_cast<int>(state.range(0)), 7);
    std::size_t edges = 0;
    for (auto _ : state) {
        Quiet quiet(1);
        double w1 = 0, w2 = 0;
        std::vector<ContourEdge> e = buildContourGraphEdges(f, 0.1, 1.0, 2.5, w1, w2);
        edges = e.size();
        benchmark::DoNotOptimize(e.data());
    }
    state.counters["edges"] = static_cast<double>(edges);
}

// One iteration of the ratio search on the first cycle: the weights are the doubled area terms.
void BM_RatioIterationMatching(benchmark::State& state)
{
    const std::vector<Fragment> f = drawing(static_cast<int>(state.range(0)), 7);
    const std::vector<ContourEdge> edges = scaledGraph(f);
    const int n = 4 * static_cast<int>(f.size());
    const int m = static_cast<int>(edges.size());
    int* ends = nullptr;
    ratio_int *area = nullptr, *cost = nullptr;
    int* type = nullptr;
    if (getedgelist_n2(edges, n, m, &ends, &area, &cost, &type) != 0) {
        state.SkipWithError("edge conversion failed");
        return;
    }
    std::vector<ratio_int> weights(static_cast<std::size_t>(m)), doubledCost(static_cast<std::size_t>(m));
    for (int e = 0; e < m; ++e) {
        weights[e] = (type[e] & 1) ? 0 : 2 * area[e];
        doubledCost[e] = (type[e] & 1) ? 0 : 2 * cost[e];
    }
    std::vector<int> labels(static_cast<std::size_t>(m));
    ratio_int S = 0, C = 0, A = 0;
    using clock = std::chrono::steady_clock;
    double ours = 0.0, lemon = 0.0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        matching::MatchGraph g;
        std::memset(&g, 0, sizeof(g));
        if (matching::build_graph(&g, n, m, ends, weights.data()) != 0 || matching::perfect_matching(&g) != 0) {
            matching::free_graph(&g);
            state.SkipWithError("matching failed");
            break;
        }
        ratio_int matched = 0;
        for (int v = 0; v < n; ++v)
            matched += weights[static_cast<std::size_t>(g.nodes[v].match)];
        match_labelling(&g, weights.data(), doubledCost.data(), weights.data(), type, &S, &C, &A, labels.data());
        matching::free_graph(&g);
        const auto t1 = clock::now();
        // The reference: the same graph's minimum-weight perfect matching by LEMON (loops left
        // out: they are never matched).
        lemon::ListGraph lg;
        std::vector<lemon::ListGraph::Node> nodes;
        nodes.reserve(static_cast<std::size_t>(n));
        for (int v = 0; v < n; ++v)
            nodes.push_back(lg.addNode());
        lemon::ListGraph::EdgeMap<long long> w(lg);
        for (int e = 0; e < m; ++e)
            if (ends[2 * e] != ends[2 * e + 1])
                w[lg.addEdge(nodes[ends[2 * e]], nodes[ends[2 * e + 1]])] = -static_cast<long long>(weights[e]);
        lemon::MaxWeightedPerfectMatching<lemon::ListGraph, lemon::ListGraph::EdgeMap<long long>> reference(lg, w);
        const bool solved = reference.run();
        const auto t2 = clock::now();
        if (!solved || -reference.matchingWeight() != matched / 2) {
            state.SkipWithError("the two matchings differ in weight");
            break;
        }
        const double s = std::chrono::duration<double>(t1 - t0).count();
        ours += s;
        lemon += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(s);
    }
    if (state.iterations() > 0) {
        state.counters["ours_ms"] = 1e3 * ours / static_cast<double>(state.iterations());
        state.counters["lemon_ms"] = 1e3 * lemon / static_cast<double>(state.iterations());
        state.counters["ratio"] = lemon > 0 ? ours / lemon : 0.0;
    }
    state.counters["nodes"] = n;
    state.counters["edges"] = m;
    state.counters["best_cycle_area"] = static_cast<double>(A);
    std::free(ends);
    std::free(area);
    std::free(cost);
    std::free(type);
}

// The whole search for five contours, for scale.
void BM_FindFiveContours(benchmark::State& state)
{
    const std::vector<Fragment> f = drawing(static_cast<int>(state.range(0)), 7);
    const std::vector<ContourEdge> edges = scaledGraph(f);
    const int n = 4 * static_cast<int>(f.size());
    for (auto _ : state) {
        std::vector<std::vector<int>> cycles, gaps;
        Quiet quiet(2);
        findRatioCycles(edges, n, static_cast<int>(edges.size()), 5, cycles, gaps);
        benchmark::DoNotOptimize(cycles.data());
    }
}

}  // namespace

BENCHMARK(BM_BuildContourGraph)->Arg(500)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RatioIterationMatching)->Arg(500)->Arg(2000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFiveContours)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
