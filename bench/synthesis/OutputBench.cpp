// "output" of a large synthesis result as the 2D panel runs it: an ellipse 300 x 80 of 100,000
// vertices, uniform slicing with "#Slice:" 10, "Init synthesis", a drag of node 1 by one and a
// half slices, then the result file. BM_WriteAfterDrag times the write right after the drag;
// BM_WriteAssembled times the write of the same result once it has been written before (the
// pieces already assembled), the reference of the ratio line. Most of the difference is the
// first deformation of every sub-line, which sets up and factorises its local-frame systems.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchFixture.h"
#include "bench/RatioLines.h"
#include "bench/TempFolder.h"
#include "linedrawing/MultiPolygon.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

using synthbench::NoBoxes;
using synthbench::Silence;

constexpr int kVertices = 100000;

// An ellipse 300 x 80, n vertices, counterclockwise.
std::unique_ptr<CPolygon> ellipse(int n)
{
    std::vector<Point2D> pts;
    pts.reserve(static_cast<size_t>(n));
    const double pi = std::acos(-1.0);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * pi * i / n;
        pts.emplace_back(150.0 * std::cos(a), 40.0 * std::sin(a));
    }
    auto e = std::make_unique<CPolygon>();
    e->addVertices(pts);
    e->setClosed();
    e->update(true);
    return e;
}

// The set after "Init synthesis" and the drag, as the panel leaves it.
std::unique_ptr<CMultiPolygon> draggedResult()
{
    resetSynthesisGlobals();
    g_uniformSlicing = true;
    g_targetComponents = 1;  // the panel's start values
    g_targetHoles = 1;
    auto set = std::make_unique<CMultiPolygon>();
    set->addLine(ellipse(kVertices).release(), true);
    Silence quiet;
    set->analyzeResizableParts();
    SynthesisContext& S = set->synthesis();
    S.m_sliceNum = 10;
    if (!set->initSynthesis())
        return nullptr;
    float width = 30.0f;
    if (!S.m_sliceWidths.empty() && !S.m_sliceWidths[0].empty())
        width = S.m_sliceWidths[0][0];
    S.m_selectedNode = 1;
    set->moveGraphNodeAlongDirection(1.0, 0.0, S.m_ArtiGraph_V[1].x + 1.5 * static_cast<double>(width),
                                     S.m_ArtiGraph_Vcur[1].y);
    set->resynthesizeAllCages(true);
    return set;
}

bool write(CMultiPolygon& set, const std::string& path)
{
    Silence quiet;
    return set.writeResultPolygonsFile(path.c_str(), false);
}

void timeWrite(benchmark::State& state, bool writtenBefore)
{
    NoBoxes sink;
    platform::MessageSink* previous = platform::setMessageSink(&sink);
    const std::string path = benchtemp::folder("qm-outputbench-").file("result.sply");
    for (auto _ : state) {
        state.PauseTiming();
        auto set = draggedResult();
        if (!set) {
            state.SkipWithError("Init synthesis refused the ellipse");
            break;
        }
        if (writtenBefore && !write(*set, path)) {
            state.SkipWithError("the first write failed");
            break;
        }
        state.ResumeTiming();
        if (!write(*set, path)) {
            state.SkipWithError("the write failed");
            break;
        }
        state.PauseTiming();
        set.reset();
        state.ResumeTiming();
    }
    platform::setMessageSink(previous);
    resetSynthesisGlobals();
}

void BM_WriteAfterDrag(benchmark::State& state)
{
    timeWrite(state, false);
}

void BM_WriteAssembled(benchmark::State& state)
{
    timeWrite(state, true);
}

BENCHMARK(BM_WriteAfterDrag)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WriteAssembled)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return benchratio::runWithRatioLines(
        argc, argv, {{"output after a drag against an assembled result", "BM_WriteAfterDrag", "BM_WriteAssembled"}});
}
