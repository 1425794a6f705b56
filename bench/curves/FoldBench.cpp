// The fold check in a drag step of shown walls: each bend of the slab along the curve asks
// findCurveFold whether the bent walls fold over themselves. BM_Bend is the whole step (the bend
// with its check), BM_FoldCheck the check alone on the same slab's edges. A slab of 1,800 x h
// units (squares of 5 units, two triangles each) along a 1,900-unit curve on a waving strip; walls
// 60 units high are sampled every half unit, walls 6 units high ten times as finely (up to the
// 16,000 samples). The ratio lines give the check's share of a step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/QuietStdout.h"
#include "bench/RatioLines.h"
#include "curves/CurveBender.h"
#include "curves/CurveFold.h"
#include "curves/MeshParamMap.h"
#include "curves/ParamCurve.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "tests/curves/ParamCurveTestUtil.h"

namespace {

constexpr double kSlabLength = 1800.0;
constexpr double kCell = 5.0;

param3DCurve& curveAlongTheStrip()
{
    static param3DCurve* curve = [] {
        QuietStdout quiet;
        auto* c = new param3DCurve;
        c->setSurfaceMap(curvetest::gridStrip(
            200, 10, [](double u, double v) { return Point3D(u, v, 40.0 * std::sin(u / 60.0)); }));
        for (int i = 5; i <= 195; i += 38)
            c->addCtrlPts_idx(5 * 201 + i);
        return c;
    }();
    return *curve;
}

// The slab's grid: columns every kCell units along x, rows every kCell units from y = 0 to -height.
struct Slab {
    std::unique_ptr<Enriched_polyhedron> mesh;
    std::vector<FlatEdge> edges;
};

Slab slab(double height)
{
    const int columns = static_cast<int>(kSlabLength / kCell) + 1;
    const int rows = static_cast<int>(height / kCell) + 1;
    auto at = [](int i, int r) { return std::pair<double, double>(kCell * i, -kCell * r); };
    std::string obj;
    for (int i = 0; i < columns; ++i)
        for (int r = 0; r < rows; ++r)
            obj += "v " + std::to_string(at(i, r).first) + " " + std::to_string(at(i, r).second) + " 0\n";
    Slab s;
    auto edge = [&s, &at](int i0, int r0, int i1, int r1) {
        s.edges.push_back({at(i0, r0).first, at(i0, r0).second, at(i1, r1).first, at(i1, r1).second});
    };
    for (int i = 0; i < columns; ++i)
        for (int r = 0; r < rows; ++r) {
            if (i + 1 < columns)
                edge(i, r, i + 1, r);
            if (r + 1 < rows)
                edge(i, r, i, r + 1);
            if (i + 1 < columns && r + 1 < rows) {
                edge(i, r, i + 1, r + 1);
                const int a = i * rows + r + 1, b = (i + 1) * rows + r + 1;
                obj += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(b + 1) + "\n";
                obj += "f " + std::to_string(a) + " " + std::to_string(b + 1) + " " + std::to_string(b) + "\n";
            }
        }
    QuietStdout quiet;
    Enriched_polyhedron* mesh = nullptr;
    if (LoadMeshFromMemory(obj, "slab.obj", mesh, false, 1.0, true))
        s.mesh.reset(mesh);
    return s;
}

void BM_Bend(benchmark::State& state)
{
    Slab s = slab(static_cast<double>(state.range(0)));
    if (!s.mesh) {
        state.SkipWithError("the slab did not load");
        return;
    }
    CCurveBender bender;
    bender.attach(s.mesh.get(), &curveAlongTheStrip(), 0.0, 0.0);
    QuietStdout quiet;
    for (auto _ : state)
        bender.bendAlongSpaceCurve(false);
}

void BM_FoldCheck(benchmark::State& state)
{
    const Slab s = slab(static_cast<double>(state.range(0)));
    param3DCurve& curve = curveAlongTheStrip();
    const SlabLayout layout = stripLayout(curve.curveLength(), 0.0, 0.0, 0.0, kSlabLength);
    for (auto _ : state)
        benchmark::DoNotOptimize(findCurveFold(curve, layout, s.edges));
}

BENCHMARK(BM_Bend)->Arg(60)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FoldCheck)->Arg(60)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return benchratio::runWithRatioLines(argc, argv, {{"fold check vs whole bend", "BM_FoldCheck", "BM_Bend"}});
}
