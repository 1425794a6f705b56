// The local frames of a curve on a surface with the Gaussian filter at its widest (num 1000), as
// the 3D view asks for them in one paint: 1,000 and 10,000 frames. BM_PaintAgain is a paint after
// the first (the filtered normals are kept until the curve or its parameters change);
// BM_FirstPaint is the paint right after a change of the parameters; the reference,
// BM_FilterAtEveryFrame, sums the filter at every frame of every paint. The ratio lines compare
// each with the reference.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/QuietStdout.h"
#include "bench/RatioLines.h"
#include "curves/MeshParamMap.h"
#include "curves/ParamCurve.h"
#include "tests/curves/ParamCurveTestUtil.h"

namespace {

// A strip 2000 x 100 of 200 x 10 squares (two triangles each) waving in z, so the normals turn
// along the curve.
std::unique_ptr<meshParamMap> wavyStrip()
{
    return curvetest::gridStrip(200, 10, [](double u, double v) { return Point3D(u, v, 40.0 * std::sin(u / 60.0)); });
}

param3DCurve& filteredCurve()
{
    static param3DCurve* curve = [] {
        QuietStdout quiet;
        auto* c = new param3DCurve;
        c->setSurfaceMap(wavyStrip());
        // Along the middle row, from one end of the strip to the other.
        for (int i = 5; i <= 195; i += 38)
            c->addCtrlPts_idx(5 * 201 + i);
        c->m_gaussianFilter = true;
        c->setGaussianParams({2.0, param3DCurve::kMaxGaussianHalfWidth, 400.0});
        return c;
    }();
    return *curve;
}

void paint(param3DCurve& c, int frames)
{
    const float L = c.curveLength();
    for (int i = 0; i < frames; ++i) {
        curveFrame f;
        c.localFrame_s(L * static_cast<float>(i) / static_cast<float>(frames), f);
        benchmark::DoNotOptimize(f);
    }
}

void BM_PaintAgain(benchmark::State& state)
{
    param3DCurve& c = filteredCurve();
    paint(c, static_cast<int>(state.range(0)));
    for (auto _ : state)
        paint(c, static_cast<int>(state.range(0)));
}

void BM_FirstPaint(benchmark::State& state)
{
    param3DCurve& c = filteredCurve();
    double sigma = 400.0;
    for (auto _ : state) {
        sigma = sigma == 400.0 ? 401.0 : 400.0;  // a change of the parameters
        c.m_gaussian.sigma = sigma;
        paint(c, static_cast<int>(state.range(0)));
    }
}

void BM_FilterAtEveryFrame(benchmark::State& state)
{
    param3DCurve& c = filteredCurve();
    const int frames = static_cast<int>(state.range(0));
    const float L = c.curveLength();
    for (auto _ : state)
        for (int i = 0; i < frames; ++i) {
            const float s = L * static_cast<float>(i) / static_cast<float>(frames);
            benchmark::DoNotOptimize(c.gaussianFilterNormal(c.m_gaussian, s));
            benchmark::DoNotOptimize(c.tangent_s(s));
        }
}

BENCHMARK(BM_PaintAgain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterAtEveryFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return benchratio::runWithRatioLines(argc, argv,
                                         {{"paint again vs filter at every frame", "BM_PaintAgain",
                                           "BM_FilterAtEveryFrame"},
                                          {"first paint vs filter at every frame", "BM_FirstPaint",
                                           "BM_FilterAtEveryFrame"}});
}
