// Minimum-weight perfect matching: our blossom code against LEMON's weighted perfect matching
// on the same graphs of 400 to 4,000 nodes. Each run reports both times and their ratio.
#include <benchmark/benchmark.h>

#include <lemon/list_graph.h>
#include <lemon/matching.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "linedrawing/matching/PerfectMatching.h"

namespace {

using matching::match_int;

// An edge list: edge e joins ends[2e] and ends[2e+1] and weighs weights[e], and both solvers below
// read it this way.
struct BenchGraph {
    int n = 0;
    std::vector<int> ends;
    std::vector<match_int> weights;
    void add(int u, int v, match_int w)
    {
        ends.push_back(u);
        ends.push_back(v);
        weights.push_back(w);
    }
};

// Random edges of degree about 8 over a hidden perfect matching, weights 0..1000.
BenchGraph randomGraph(int n, unsigned seed)
{
    std::mt19937_64 rng(seed);
    BenchGraph g;
    g.n = n;
    std::vector<int> perm(n);
    for (int i = 0; i < n; ++i)
        perm[i] = i;
    std::shuffle(perm.begin(), perm.end(), rng);
    // Pairs perm[0] with perm[1], perm[2] with perm[3] and so on, so a perfect matching always
    // exists; n must be even.
    for (int i = 0; i < n; i += 2)
        g.add(perm[i], perm[i + 1], (match_int)(rng() % 1001));
    // 4n tries at two ends each average 8 edge ends per node; self-loops are dropped, repeated
    // edges kept.
    for (int i = 0; i < 4 * n; ++i) {
        int u = (int)(rng() % n), v = (int)(rng() % n);
        if (u != v)
            g.add(u, v, (match_int)(rng() % 1001));
    }
    return g;
}

// Points in the unit square joined to their 6 nearest neighbours, weights the distances scaled
// to 1e6: close to the gap-filling graphs of contour detection.
BenchGraph geometricGraph(int n, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> coord(0.0, 1.0);
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = coord(rng);
        y[i] = coord(rng);
    }
    BenchGraph g;
    g.n = n;
    std::vector<std::pair<double, int>> d(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            d[j] = {std::hypot(x[i] - x[j], y[i] - y[j]), j};
        // d[0] is normally the point itself at distance 0, so k = 1..6 are its six nearest; n must
        // be at least 7.
        std::partial_sort(d.begin(), d.begin() + 7, d.end());
        // The j > i test keeps each pair once, so an edge to a lower-index neighbour appears only
        // if that neighbour also lists i.
        for (int k = 1; k < 7; ++k)
            if (d[k].second > i)
                g.add(i, d[k].second, (match_int)(d[k].first * 1e6));
    }
    // Keep a perfect matching among the edges: pair consecutive points.
    for (int i = 0; i < n; i += 2)
        g.add(i, i + 1, (match_int)(std::hypot(x[i] - x[i + 1], y[i] - y[i + 1]) * 1e6));
    return g;
}

match_int ourMatching(const BenchGraph& g)
{
    matching::MatchGraph mg;
    // -1 marks a failed build or solve.
    match_int sum = -1;
    if (matching::build_graph(&mg, g.n, (int)g.weights.size(), g.ends.data(), g.weights.data()) == 0 &&
        matching::perfect_matching(&mg) == 0) {
        sum = 0;
        // Each matched edge is met from both of its ends, so its weight is added twice; e.g. one
        // edge of weight 5 gives 10, halved to 5.
        for (int v = 0; v < g.n; ++v)
            sum += g.weights[mg.nodes[v].match];
        sum /= 2;
    }
    // Freed whether or not the build and solve succeeded.
    matching::free_graph(&mg);
    return sum;
}

match_int lemonMatching(const BenchGraph& g)
{
    lemon::ListGraph lg;
    std::vector<lemon::ListGraph::Node> nodes;
    for (int i = 0; i < g.n; ++i)
        nodes.push_back(lg.addNode());
    lemon::ListGraph::EdgeMap<long long> w(lg);
    for (size_t e = 0; e < g.weights.size(); ++e)
        w[lg.addEdge(nodes[g.ends[2 * e]], nodes[g.ends[2 * e + 1]])] = -g.weights[e];
    lemon::MaxWeightedPerfectMatching<lemon::ListGraph, lemon::ListGraph::EdgeMap<long long>> mwpm(lg, w);
    // No perfect matching gives -1, the same value ourMatching returns on failure.
    if (!mwpm.run())
        return -1;
    return -mwpm.matchingWeight();
}

void compare(benchmark::State& state, const BenchGraph& g)
{
    using clock = std::chrono::steady_clock;
    double ours = 0.0, lemon = 0.0;
    long runs = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        match_int a = ourMatching(g);
        auto t1 = clock::now();
        match_int b = lemonMatching(g);
        auto t2 = clock::now();
        // Only total weights are compared: two different optimal matchings of equal weight still
        // pass.
        if (a != b) {
            state.SkipWithError("the two matchings differ in weight");
            return;
        }
        double s = std::chrono::duration<double>(t1 - t0).count();
        ours += s;
        lemon += std::chrono::duration<double>(t2 - t1).count();
        ++runs;
        // Only our time goes to the framework, so the reported time is ours and LEMON's appears
        // only in the counters.
        state.SetIterationTime(s);
    }
    if (runs > 0) {
        state.counters["ours_ms"] = 1e3 * ours / runs;
        state.counters["lemon_ms"] = 1e3 * lemon / runs;
        // Below 1 means ours was faster, e.g. 2 ms against 4 ms gives 0.5.
        state.counters["ratio"] = lemon > 0 ? ours / lemon : 0.0;
    }
}

void BM_MatchingRandom(benchmark::State& state)
{
    // A fixed seed gives the same graph on every run.
    BenchGraph g = randomGraph((int)state.range(0), 7);
    compare(state, g);
}

void BM_MatchingGeometric(benchmark::State& state)
{
    BenchGraph g = geometricGraph((int)state.range(0), 11);
    compare(state, g);
}

}  // namespace

// UseManualTime makes each iteration's time the one passed to SetIterationTime.
BENCHMARK(BM_MatchingRandom)->Arg(400)->Arg(1000)->Arg(2000)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchingGeometric)->Arg(400)->Arg(1000)->Arg(2000)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
