// The fold check in a drag step of shown walls: each bend of the slab along the curve asks
// findBentSlabFold whether the bent walls cover part of the surface twice. BM_Bend is the whole
// step (the bend with its check), BM_FoldCheck the check alone on the same slab bent the same
// way. A slab of 1,800 x h units (squares of c tenths of a unit, two triangles each) along a
// 1,900-unit curve on a waving strip: 6 units high in squares of 5 units (722 vertices, about the
// bundled ladder's slabs on the bundled sheet, which have 300 to 650), 60 units high in squares of
// 5 units (4,693 vertices) and in squares of 0.6 units (303,101 vertices, a slab 40 times the
// bundled sheet's size). The ratio lines give the check's share of a step. BM_FoldCheck's third
// argument is the number of faces the check judges: 1 for the slab as above, 2 for a slab of
// that face and a second one 20 units below it (as "output" writes the slab), twice the vertices.
// BM_BendTwoFaced is the whole step on that two-faced slab, with its side walls. The counter
// us_per_vertex is the time per vertex in microseconds. BM_FoldCheckUnfolded and BM_FoldCheckFolded
// check the fine slab (60 units high in squares of 0.6 units, 606,000 triangles a face) along a
// plane snake of half turns alternately right and left: of radius 200 its walls cover nothing
// twice; of radius 40 they reach 60 units into every left turn and fold there, and the walls
// outside the right turns meet those of the next right turn: a widely folded slab.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/QuietStdout.h"
#include "bench/RatioLines.h"
#include "curves/BentSlab.h"
#include "curves/CurveBender.h"
#include "curves/CurveFold.h"
#include "curves/MeshParamMap.h"
#include "curves/ParamCurve.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "tests/curves/MockCurves.h"
#include "tests/curves/ParamCurveTestUtil.h"

namespace {

constexpr double kSlabLength = 1800.0;

param3DCurve& curveAlongTheStrip()
{
    static param3DCurve* curve = [] {
        QuietStdout quiet;
        auto* c = new param3DCurve;
        c->setSurfaceMap(
            curvetest::gridStrip(200, 10, [](double u, double v) { return Point3D(u, v, 40.0 * std::sin(u / 60.0)); }));
        for (int i = 5; i <= 195; i += 38)
            c->addCtrlPts_idx(5 * 201 + i);
        return c;
    }();
    return *curve;
}

// A snake in the plane z = 0 of `length` units: half circles of radius r, the first from the origin
// heading +y and turning right round (r, 0), the next turning left round (3r, 0), and so on; the
// side points to the left of the tangent, the normal is +z.
class SnakeCurve : public curvetest::UnpickableCurve {
public:
    SnakeCurve(double radius, double length) : m_r(radius), m_length(length) { m_closed = 0; }
    int numCtrlPts() const override { return 4; }
    Point3D in() override { return point_s(0.0f); }
    Point3D out() override { return point_s(curveLength()); }
    Point3D inNormal() override { return Point3D(0, 0, 1); }
    Point3D outNormal() override { return Point3D(0, 0, 1); }
    float curveLength() override { return static_cast<float>(m_length); }
    void localFrame_t(float t, curveFrame& f) override { localFrame_s(t * curveLength(), f); }
    void localFrame_s(float s, curveFrame& f) override
    {
        const auto [k, phi] = arc(s);
        f.tangent = Point3D(std::sin(phi), k % 2 == 0 ? std::cos(phi) : -std::cos(phi), 0.0);
        f.side = Point3D(-f.tangent.y, f.tangent.x, 0.0);
        f.normal = Point3D(0, 0, 1);
    }
    Point3D point_t(float t) override { return point_s(t * curveLength()); }
    Point3D point_s(float s) override
    {
        const auto [k, phi] = arc(s);
        const double centre = (2.0 * static_cast<double>(k) + 1.0) * m_r;
        return Point3D(centre - m_r * std::cos(phi), (k % 2 == 0 ? m_r : -m_r) * std::sin(phi), 0.0);
    }
    Point3D normal_t(float) override { return Point3D(0, 0, 1); }
    Point3D normal_s(float) override { return Point3D(0, 0, 1); }
    void setClosed(bool) override {}
    void reverse() override {}

private:
    // The half circle of arc length s and the angle along it.
    std::pair<long, double> arc(double s) const
    {
        const double half = 3.14159265358979323846 * m_r;
        const long k = static_cast<long>(std::floor(std::clamp(s, 0.0, m_length) / half));
        return {k, (s - static_cast<double>(k) * half) / m_r};
    }
    double m_r, m_length;
};

// The slab's grid: columns every `cell` units along x, rows every `cell` units from y = 0 to -height.
struct Slab {
    std::unique_ptr<Enriched_polyhedron> mesh;
    std::vector<Point3D> points;
    std::vector<std::array<int, 3>> triangles;
};

// The slab's grid as "output" writes a slab: with `thickness`, a lower face that far below the upper
// one (its triangles facing down) and side walls along the outline joining the two.
Slab slab(double height, double cell, double thickness = 0.0)
{
    const int columns = static_cast<int>(kSlabLength / cell) + 1;
    const int rows = static_cast<int>(height / cell) + 1;
    auto at = [cell](int i, int r) { return std::pair<double, double>(cell * i, -cell * r); };
    Slab s;
    std::string obj;
    for (int i = 0; i < columns; ++i)
        for (int r = 0; r < rows; ++r) {
            obj += "v " + std::to_string(at(i, r).first) + " " + std::to_string(at(i, r).second) + " 0\n";
            s.points.emplace_back(at(i, r).first, at(i, r).second, 0.0);
        }
    for (int i = 0; i + 1 < columns; ++i)
        for (int r = 0; r + 1 < rows; ++r) {
            const int a = i * rows + r, b = (i + 1) * rows + r;
            s.triangles.push_back({a, a + 1, b + 1});
            s.triangles.push_back({a, b + 1, b});
        }
    std::vector<std::array<int, 3>> faces = s.triangles;
    if (thickness > 0.0) {
        const int n = columns * rows;
        for (int i = 0; i < columns; ++i)
            for (int r = 0; r < rows; ++r) {
                obj += "v " + std::to_string(at(i, r).first) + " " + std::to_string(at(i, r).second) + " " +
                       std::to_string(-thickness) + "\n";
                s.points.emplace_back(at(i, r).first, at(i, r).second, -thickness);
            }
        for (const std::array<int, 3>& t : s.triangles)
            faces.push_back({t[0] + n, t[2] + n, t[1] + n});
        // The outline of the upper face, each edge as its triangle runs it, and a wall under each.
        std::vector<std::pair<int, int>> outline;
        for (int r = 0; r + 1 < rows; ++r) {
            outline.emplace_back(r, r + 1);
            outline.emplace_back((columns - 1) * rows + r + 1, (columns - 1) * rows + r);
        }
        for (int i = 0; i + 1 < columns; ++i) {
            outline.emplace_back((i + 1) * rows, i * rows);
            outline.emplace_back(i * rows + rows - 1, (i + 1) * rows + rows - 1);
        }
        for (const auto& [u, v] : outline) {
            faces.push_back({v, u, u + n});
            faces.push_back({v, u + n, v + n});
        }
    }
    for (const std::array<int, 3>& t : faces)
        obj += "f " + std::to_string(t[0] + 1) + " " + std::to_string(t[1] + 1) + " " + std::to_string(t[2] + 1) + "\n";
    QuietStdout quiet;
    Enriched_polyhedron* mesh = nullptr;
    if (LoadMeshFromMemory(obj, "slab.obj", mesh, false, 1.0, true))
        s.mesh.reset(mesh);
    return s;
}

double height(const benchmark::State& state)
{
    return static_cast<double>(state.range(0));
}
double cell(const benchmark::State& state)
{
    return static_cast<double>(state.range(1)) / 10.0;
}

// The bend of the slab along the curve with the check of its faces, as the bender makes it at a
// drag step; `thickness` 0 is the one-faced slab, otherwise the two-faced one with its side walls.
void bendAlongTheStrip(benchmark::State& state, double thickness)
{
    Slab s = slab(height(state), cell(state), thickness);
    if (!s.mesh) {
        state.SkipWithError("the slab did not load");
        return;
    }
    CCurveBender bender;
    bender.attach(s.mesh.get(), &curveAlongTheStrip(), 0.0, 0.0);
    QuietStdout quiet;
    // The first step of a drag also reads the slab from the mesh and sizes the storage the steps
    // keep: the steps after it are what a drag repeats, and what is timed.
    bender.bendAlongSpaceCurve(false);
    for (auto _ : state)
        bender.bendAlongSpaceCurve(false);
    const double vertices = static_cast<double>(s.points.size());
    state.counters["vertices"] = vertices;
    state.counters["us_per_vertex"] = benchmark::Counter(vertices * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}

void BM_Bend(benchmark::State& state)
{
    bendAlongTheStrip(state, 0.0);
}

// A drag step of the slab "output" writes: 20 units thick, both faces and the side walls.
void BM_BendTwoFaced(benchmark::State& state)
{
    bendAlongTheStrip(state, 20.0);
}

// The slab of the state's arguments (one face or two, by its third) bent along `curve`, its check
// timed; its verdict (none also when the slab could not be bent).
std::optional<CurveFold> timeTheCheck(benchmark::State& state, spaceCurve_Base& curve, FlatSlab& flat)
{
    Slab s = slab(height(state), cell(state));
    flat = state.range(2) == 2 ? twoFacedSlab(s.points, s.triangles, -20.0) : flatSlab(s.points, s.triangles);
    const SlabLayout layout = slabLayout(false, curve.curveLength(), flat.points, 0.0, 0.0);
    std::vector<Point3D> bent;
    float badArc = 0.0f;
    if (!bendSlabPoints(curve, layout, flat.points, bent, badArc)) {
        state.SkipWithError("the slab could not be bent");
        return std::nullopt;
    }
    // Once before the timing, as a drag's first step sizes the storage the check keeps.
    std::optional<CurveFold> fold = findBentSlabFold(curve, layout, flat, bent);
    for (auto _ : state) {
        fold = findBentSlabFold(curve, layout, flat, bent);
        benchmark::DoNotOptimize(fold);
    }
    return fold;
}

void BM_FoldCheck(benchmark::State& state)
{
    FlatSlab flat;
    const std::optional<CurveFold> fold = timeTheCheck(state, curveAlongTheStrip(), flat);
    const double vertices = static_cast<double>(flat.points.size());
    state.counters["vertices"] = vertices;
    // The time per vertex, in microseconds.
    state.counters["us_per_vertex"] = benchmark::Counter(vertices * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
    // The area the bent walls cover twice (0 when the check finds nothing).
    state.counters["twice"] = fold ? fold->area : 0.0;
}

// The check of the slab of BM_FoldCheck's arguments along the snake of half turns of `radius`.
void checkAlongTheSnake(benchmark::State& state, double radius)
{
    SnakeCurve curve(radius, 1900.0);
    FlatSlab flat;
    const std::optional<CurveFold> fold = timeTheCheck(state, curve, flat);
    state.counters["triangles"] = static_cast<double>(flat.upper.size() + flat.lower.size());
    state.counters["twice"] = fold ? fold->area : 0.0;
}

void BM_FoldCheckFolded(benchmark::State& state)
{
    checkAlongTheSnake(state, 40.0);
}

void BM_FoldCheckUnfolded(benchmark::State& state)
{
    checkAlongTheSnake(state, 200.0);
}

// The bend of the one-faced slab (its third argument only pairs it with the check's rows).
BENCHMARK(BM_Bend)->Args({60, 50, 1})->Args({6, 50, 1})->Args({60, 6, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BendTwoFaced)->Args({60, 50, 2})->Args({6, 50, 2})->Args({60, 6, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FoldCheck)
    ->Args({60, 50, 1})
    ->Args({6, 50, 1})
    ->Args({60, 6, 1})
    ->Args({60, 50, 2})
    ->Args({6, 50, 2})
    ->Args({60, 6, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FoldCheckFolded)->Args({60, 6, 1})->Args({60, 6, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FoldCheckUnfolded)->Args({60, 6, 1})->Args({60, 6, 2})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return benchratio::runWithRatioLines(argc, argv,
                                         {{"fold check vs whole bend", "BM_FoldCheck", "BM_Bend"},
                                          {"fold check of both faces vs whole bend of both", "BM_FoldCheck",
                                           "BM_BendTwoFaced"},
                                          {"fold check of the folded fine slab vs the same slab unfolded",
                                           "BM_FoldCheckFolded", "BM_FoldCheckUnfolded"}});
}
