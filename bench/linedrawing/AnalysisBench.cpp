// The multi-scale hierarchy ("All") on synthetic drawings, its three stages timed apart (the
// segment-distance matrix, the pair tests of the candidate pairs, the edge collapse), and one
// attraction pass over 10^5 vertices. The segment-distance matrix is compared with a plain
// reference loop (point-segment distances of both edge sets, no geometry library) in the same run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/QuietStdout.h"
#include "bench/RatioLines.h"
#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/LineNodeGraph.h"
#include "linedrawing/MultiPolygon.h"

namespace {

// `strokes` lines of 10 vertices in a square whose side grows with the count; every other
// stroke is drawn twice, 1.5 apart, so that the hierarchy has pairs to merge.
void fillDrawing(CMultiPolygon& set, int strokes, unsigned seed = 7)
{
    // The fixed seed gives every benchmark and every run of one size the same drawing.
    std::mt19937 rng(seed);
    // The side grows with the square root of the count so that each stroke gets the same 1600
    // units of area at every size: 250 strokes give a side of about 632.5.
    const double side = 40.0 * std::sqrt(static_cast<double>(strokes));
    std::uniform_real_distribution<double> pos(0.0, side), ang(0.0, 6.283185307179586);
    for (int s = 0; s < strokes;) {
        const double x0 = pos(rng), y0 = pos(rng), a = ang(rng);
        const double dx = std::cos(a), dy = std::sin(a);
        // An even index with a stroke left after it starts a pair. With 5 strokes, indices 0–1 and
        // 2–3 are pairs and index 4 is single, because 5 < 5 fails.
        const int copies = (s % 2 == 0 && s + 1 < strokes) ? 2 : 1;
        // The stroke index `s` advances here, once per copy, which is why the outer loop has no
        // increment.
        for (int c = 0; c < copies; ++c, ++s) {
            auto* line = new CPolygon();
            const double off = 1.5 * c;
            for (int i = 0; i < 10; ++i)
                line->addVertex(x0 + 2.0 * i * dx - off * dy, y0 + 2.0 * i * dy + off * dx);
            set.addLine(line, true);
        }
    }
}

// The index list 0 … n−1 of every line in the set, in the form the matrix and graph builders take.
std::vector<int> allLines(const CMultiPolygon& set)
{
    std::vector<int> l(static_cast<size_t>(set.getLineNum()));
    for (int i = 0; i < set.getLineNum(); ++i)
        l[static_cast<size_t>(i)] = i;
    return l;
}

// The scale passed to the pair tests, the collapse and the hierarchy; the candidate cut-off below
// is 1.05 times it, 3.15, which the copies 1.5 apart fall within.
constexpr float kScale = 3.0f;

void BM_SegmentDistanceMatrix(benchmark::State& state)
{
    CMultiPolygon set;
    fillDrawing(set, static_cast<int>(state.range(0)));
    const std::vector<int> lines = allLines(set);
    for (auto _ : state) {
        // The matrix is rebuilt in full each iteration, and the result is kept alive through its
        // data pointer.
        set.buildSegmentDistanceMatrix(&lines, false);
        benchmark::DoNotOptimize(set.m_segDistMat.data());
    }
    state.counters["pairs"] = static_cast<double>(set.m_segDistMat.size());
}

double pointSegmentSq(const Point2D& p, const Point2D& a, const Point2D& b)
{
    const Point2D d = b - a;
    const double len2 = d.squaredLength();
    const double t = len2 > 0.0 ? std::clamp((p - a).dot(d) / len2, 0.0, 1.0) : 0.0;
    return p.squaredDistance(a + d * t);
}

// Reference: the same matrix from plain point-segment distances (valid for edges that do not
// cross, which is all the reference needs to time the same amount of work).
void BM_SegmentDistanceMatrixReference(benchmark::State& state)
{
    CMultiPolygon set;
    fillDrawing(set, static_cast<int>(state.range(0)));
    const int n = set.getLineNum();
    std::vector<float> out;
    for (auto _ : state) {
        // One slot per unordered pair, row by row (i < j): 250 lines give 31,125 slots, and `pos`
        // walks them in that order.
        out.assign(static_cast<size_t>(n) * static_cast<size_t>(n - 1) / 2, 0.0f);
        size_t pos = 0;
        for (int i = 0; i < n; ++i) {
            const auto& vi = set.getLine(i)->vertices();
            for (int j = i + 1; j < n; ++j, ++pos) {
                const auto& vj = set.getLine(j)->vertices();
                double best = 1e300;
                // For every pair of edges, the smallest of the four endpoint-to-other-segment
                // distances; this equals the segment distance when the edges do not cross.
                for (size_t e = 0; e + 1 < vi.size(); ++e)
                    for (size_t f = 0; f + 1 < vj.size(); ++f)
                        best = std::min({best, pointSegmentSq(*vi[e], *vj[f], *vj[f + 1]),
                                         pointSegmentSq(*vi[e + 1], *vj[f], *vj[f + 1]),
                                         pointSegmentSq(*vj[f], *vi[e], *vi[e + 1]),
                                         pointSegmentSq(*vj[f + 1], *vi[e], *vi[e + 1])});
                // The square root is taken once per line pair, on the smallest squared distance.
                out[pos] = static_cast<float>(std::sqrt(best));
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_PairTests(benchmark::State& state)
{
    CMultiPolygon set;
    fillDrawing(set, static_cast<int>(state.range(0)));
    const std::vector<int> lines = allLines(set);
    // The matrix and search trees are built once, outside the timed loop; the pair tests run
    // against them.
    set.buildSegmentDistanceMatrix(&lines, false);
    set.buildSearchTrees(false);
    const int n = set.getLineNum();
    std::vector<std::pair<int, int>> candidates;
    // Candidates are the pairs whose matrix entry is at most 3.15, so only close pairs reach the
    // timed tests.
    for (int p = 0; p < n; ++p)
        for (int q = p + 1; q < n; ++q)
            if (set.m_segDistMat[static_cast<size_t>(CMultiPolygon::PositionInPairDistanceMatrix(p, q, n))] <=
                1.05f * kScale)
                candidates.emplace_back(p, q);
    // Declared outside the loop so that the last iteration's count reaches the counter.
    int passed = 0;
    for (auto _ : state) {
        passed = 0;
        for (const auto& [p, q] : candidates)
            passed += set.testLinePair(p, q, kScale, false) ? 1 : 0;
        benchmark::DoNotOptimize(passed);
    }
    state.counters["candidates"] = static_cast<double>(candidates.size());
    state.counters["passed"] = passed;
}

void BM_Collapse(benchmark::State& state)
{
    for (auto _ : state) {
        // Everything but the collapse runs paused: resetting the globals, a fresh set, and the
        // graph build that fills g_lineNodeGraph.
        state.PauseTiming();
        resetLineDrawingGlobals();
        auto set = std::make_unique<CMultiPolygon>();
        set->m_fitMerged = false;
        fillDrawing(*set, static_cast<int>(state.range(0)));
        std::vector<int> lines = allLines(*set);
        {
            QuietStdout quiet;
            set->buildLineNodeGraph(kScale, lines);
        }
        // The edge count of the global graph just before it is collapsed.
        state.counters["edges"] = static_cast<double>(boost::num_edges(g_lineNodeGraph));
        state.ResumeTiming();
        // Only the collapse is timed.
        set->collapseLineNodeGraph(kScale, lines);
        state.PauseTiming();
        // The line count after the collapse minus the number of strokes drawn.
        state.counters["merged"] = static_cast<double>(set->getLineNum() - static_cast<int>(state.range(0)));
        // The set is freed while timing is paused, so its destruction is not counted.
        set.reset();
        state.ResumeTiming();
    }
}

void BM_HierarchyAll(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        resetLineDrawingGlobals();
        auto set = std::make_unique<CMultiPolygon>();
        set->m_fitMerged = false;
        fillDrawing(*set, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        {
            QuietStdout quiet;
            // The whole hierarchy build is timed, with its standard output silenced.
            set->buildClusterHierarchy(kScale, 3, true, 0);
        }
        state.PauseTiming();
        state.counters["simple"] = static_cast<double>(set->m_topLevelLines.size());
        set.reset();
        state.ResumeTiming();
    }
}

void BM_AttractionPass(benchmark::State& state)
{
    CMultiPolygon set;
    // 10^4 strokes of 10 vertices.
    fillDrawing(set, 10000);
    int k = 23;
    // With Iterations(1) the pass runs once on the freshly drawn set.
    for (auto _ : state)
        set.attractLines(true, k, 20.0f, 3.0f, true, 0.2f);
    state.counters["vertices"] = set.getTotalVertexNum();
}

}  // namespace

// Each size runs a single iteration, since one build at 2000 lines is already long.
BENCHMARK(BM_SegmentDistanceMatrix)->Arg(250)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegmentDistanceMatrixReference)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairTests)->Arg(250)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Collapse)->Arg(250)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HierarchyAll)->Arg(250)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttractionPass)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The matrix benchmark and its reference are named as a pair, so a ratio line of the two is
    // printed after the run.
    return benchratio::runWithRatioLines(
        argc, argv, {{"segment-distance matrix", "BM_SegmentDistanceMatrix", "BM_SegmentDistanceMatrixReference"}});
}
