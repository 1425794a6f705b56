// "Init synthesis" against the input's vertex count: a wavy bar with two holes of 1,000, 10,000
// and 50,000 vertices, cut into 10 and 40 uniform slices. Every step of the initialisation is
// timed on its own; the counters give the share of the exact geometry (the region intersection
// with the cages, the handle and piece slicing, the cut crossings) in the whole, and the same
// exact steps against the rest of the initialisation (the reference in this binary), and the
// seconds of each exact step.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "linedrawing/MultiPolygon.h"
#include "platform/core/MessageSink.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

// The console lines of the initialisation would swamp the report: both streams go to
// /dev/null while a step runs.
class Silence {
public:
    Silence()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        m_out = dup(1);
        m_err = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
    ~Silence()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_out, 1);
        dup2(m_err, 2);
        close(m_out);
        close(m_err);
    }

private:
    int m_out, m_err;
};

class NoBoxes final : public platform::MessageSink {
public:
    int show(platform::MessageKind, const std::string&, const std::string&) override { return platform::kOk; }
};

// A bar 400 x 60 whose long sides are waves, with two rectangular holes; n vertices in all.
std::unique_ptr<CPolygon> wavyBar(int n)
{
    auto bar = std::make_unique<CPolygon>();
    const int side = (n - 8) / 2;
    for (int i = 0; i < side; ++i) {
        const double x = 400.0 * i / (side - 1);
        bar->addVertex(x, 3.0 * std::sin(x / 7.0));
    }
    for (int i = side - 1; i >= 0; --i) {
        const double x = 400.0 * i / (side - 1);
        bar->addVertex(x, 60.0 + 3.0 * std::sin(x / 5.0));
    }
    bar->setClosed();
    for (double x0 : {110.0, 260.0}) {
        auto hole = std::make_shared<CPolygon>();
        hole->addVertex(x0, 20.0);
        hole->addVertex(x0, 40.0);
        hole->addVertex(x0 + 30.0, 40.0);
        hole->addVertex(x0 + 30.0, 20.0);
        hole->setClosed();
        hole->update(true);
        bar->m_holes.push_back(hole);
    }
    bar->update(true);
    return bar;
}

using Clock = std::chrono::steady_clock;

double timed(const std::function<void()>& step)
{
    const auto t0 = Clock::now();
    step();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_InitSynthesis(benchmark::State& state)
{
    const int vertices = static_cast<int>(state.range(0));
    const int slices = static_cast<int>(state.range(1));
    NoBoxes sink;
    platform::MessageSink* previous = platform::setMessageSink(&sink);
    resetSynthesisGlobals();
    g_uniformSlicing = true;
    double exact = 0.0, total = 0.0, cages = 0.0, handles = 0.0, crossings = 0.0, pieces = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto owned = std::make_unique<CMultiPolygon>();
        CMultiPolygon& set = *owned;
        set.addLine(wavyBar(vertices).release(), true);
        set.synthesis().m_sliceNum = slices + 1;
        state.ResumeTiming();
        Silence quiet;
        // The steps of initSynthesis, in its order, the exact ones timed apart.
        double t = 0.0, e = 0.0;
        t += timed([&] {
            g_seamless = false;
            set.resetSynthesis();
            set.orientAllLines();
            set.initAritulatedGraph();
            set.initSimilarDeformEqu();
            set.formSliceCage();
        });
        double step = timed([&] { set.formSliceCageSubLine(); });
        cages += step;
        e += step;
        t += timed([&] { set.formHandleCage(); });
        step = timed([&] { set.formHandleShape(); });
        handles += step;
        e += step;
        step = timed([&] { set.initIntersection(); });
        crossings += step;
        e += step;
        t += timed([&] { set.rankIntersectionFromTop(); });
        step = timed([&] { set.formIndividualPieceShapes(); });
        pieces += step;
        e += step;
        t += timed([&] {
            set.analyze();
            set.initAllPieceMergeCost();
        });
        exact += e;
        total += t + e;
        state.PauseTiming();
        owned.reset();
        state.ResumeTiming();
    }
    state.counters["exact_share"] = total > 0.0 ? exact / total : 0.0;
    state.counters["exact_per_rest"] = total > exact ? exact / (total - exact) : 0.0;
    state.counters["vertices"] = vertices;
    // Seconds per initialisation of each exact step.
    const double runs = static_cast<double>(state.iterations());
    state.counters["s_cages"] = cages / runs;
    state.counters["s_handles"] = handles / runs;
    state.counters["s_crossings"] = crossings / runs;
    state.counters["s_pieces"] = pieces / runs;
    platform::setMessageSink(previous);
    resetSynthesisGlobals();
}

BENCHMARK(BM_InitSynthesis)
    ->ArgsProduct({{1000, 10000, 50000}, {10, 40}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
