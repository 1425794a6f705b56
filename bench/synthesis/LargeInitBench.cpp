// "Init synthesis" of a large outline the way the panel runs it: the strip analysis ("rsp
// analyze") and then the initialisation at the strip positions. The outline is a wavy bar
// 1000 x 100 without holes, of 10,000 and 100,000 vertices. The counters give the seconds of the
// analysis and of the initialisation; a final line prints how much longer the larger outline
// takes. Both outlines cover the same box, so the raster of the analysis has the same cells: a
// cost in proportion to the vertices gives a ratio near 10, the fixed share of the cells brings
// it lower, and a cost of cells times vertices shows in the milliseconds rather than the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "BenchFixture.h"
#include "linedrawing/MultiPolygon.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

using synthbench::NoBoxes;
using synthbench::Silence;

using Clock = std::chrono::steady_clock;

// A bar 1000 x 100 whose long sides are waves; n vertices in all.
std::unique_ptr<CPolygon> longWavyBar(int n)
{
    std::vector<Point2D> pts;
    const int side = n / 2;
    for (int i = 0; i < side; ++i) {
        const double x = 1000.0 * i / (side - 1);
        pts.emplace_back(x, 4.0 * std::sin(x / 9.0));
    }
    for (int i = side - 1; i >= 0; --i) {
        const double x = 1000.0 * i / (side - 1);
        pts.emplace_back(x, 100.0 + 4.0 * std::sin(x / 6.0));
    }
    auto bar = std::make_unique<CPolygon>();
    bar->addVertices(pts);  // at once: one update, not one per vertex
    bar->setClosed();
    bar->update(true);
    return bar;
}

std::map<int, double> g_secondsByVertices;

void BM_PanelInitSynthesis(benchmark::State& state)
{
    const int vertices = static_cast<int>(state.range(0));
    NoBoxes sink;
    platform::MessageSink* previous = platform::setMessageSink(&sink);
    resetSynthesisGlobals();
    g_uniformSlicing = false;
    double analysis = 0.0, init = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto owned = std::make_unique<CMultiPolygon>();
        CMultiPolygon& set = *owned;
        set.addLine(longWavyBar(vertices).release(), true);
        state.ResumeTiming();
        Silence quiet;
        const auto t0 = Clock::now();
        set.analyzeResizableParts();
        const auto t1 = Clock::now();
        set.initSynthesis();
        const auto t2 = Clock::now();
        analysis += std::chrono::duration<double>(t1 - t0).count();
        init += std::chrono::duration<double>(t2 - t1).count();
        state.PauseTiming();
        owned.reset();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["s_analysis"] = analysis / runs;
    state.counters["s_init"] = init / runs;
    g_secondsByVertices[vertices] = (analysis + init) / runs;
    platform::setMessageSink(previous);
    resetSynthesisGlobals();
}

BENCHMARK(BM_PanelInitSynthesis)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto small = g_secondsByVertices.find(10000), large = g_secondsByVertices.find(100000);
    if (small != g_secondsByVertices.end() && large != g_secondsByVertices.end() && small->second > 0.0)
        std::printf("init growth 10000 -> 100000 vertices: %.3f ms -> %.3f ms, ratio %.2f\n", small->second * 1e3,
                    large->second * 1e3, large->second / small->second);
    return 0;
}
