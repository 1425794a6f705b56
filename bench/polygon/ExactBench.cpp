// Exact region operations on shapes of 100, 1,000 and 10,000 vertices: our intersectRegion and
// sliceRegionByLine (orientation, cleaning, validation, conversion back to CPolygon) against the
// bare CGAL Boolean calls on the same exact polygons (rawIntersectionAndDifference). Each "ours"
// line is followed by its reference line; the difference is the cost of our preparation and
// validation. The "Holes" benchmarks do the same for a disc of 1,000 vertices with 10, 30 and
// 100 holes of 12 vertices each (the validation of regions with holes at every cut), the
// "SizedHoles" ones for discs of 100, 1,000 and 10,000 vertices with 10 such holes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iterator>
#include <list>
#include <memory>
#include <vector>

#include "bench/RatioLines.h"
#include "polygon/ExactGeometry.h"
#include "polygon/Polygon.h"

namespace {

// A wavy disc of n vertices around (cx, cy), counterclockwise.
std::unique_ptr<CPolygon> wavyDisc(int n, double cx, double cy)
{
    auto p = std::make_unique<CPolygon>();
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        const double r = 10.0 + 0.7 * std::sin(7.0 * a);
        p->m_pts.push_back(new Point2D(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    p->setClosed();
    p->update(true);
    return p;
}

ExactPolygonWithHoles exactOf(const CPolygon& p)
{
    ExactPolygon2 ring;
    for (const Point2D* v : p.m_pts)
        ring.push_back(ExactPoint2(v->x, v->y));
    return ExactPolygonWithHoles(ring);
}

void destroy(std::vector<CPolygon*>& list)
{
    for (CPolygon* p : list)
        delete p;
    list.clear();
}

// The rectangle that stands for the half-plane left of P -> Q, far beyond the shapes.
ExactPolygonWithHoles halfPlaneRect(const ExactPoint2& P, const ExactPoint2& Q)
{
    const auto d = Q - P;
    const auto nrm = d.perpendicular(CGAL::COUNTERCLOCKWISE);
    ExactPolygon2 rect;
    rect.push_back(P - d * 10);
    rect.push_back(Q + d * 10);
    rect.push_back(Q + d * 10 + nrm * 10);
    rect.push_back(P - d * 10 + nrm * 10);
    const ExactPolygonWithHoles re(rect);
    return re;
}

// Times the bare CGAL intersection and difference of two exact regions.
void timeRawIntersection(benchmark::State& state, const ExactPolygonWithHoles& pe, const ExactPolygonWithHoles& qe)
{
    for (auto _ : state) {
        size_t inter = 0, diff = 0;
        exactgeom::rawIntersectionAndDifference(pe, qe, inter, diff);
        benchmark::DoNotOptimize(inter + diff);
    }
}

void BM_Intersect_Ours(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto p = wavyDisc(n, 0, 0), q = wavyDisc(n, 6, 1);
        std::vector<CPolygon*> inter, diff;
        state.ResumeTiming();
        p->intersectRegion(q.get(), inter, diff);
        state.PauseTiming();
        destroy(inter);
        destroy(diff);
        state.ResumeTiming();
    }
}

void BM_Intersect_RawCgal(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto p = wavyDisc(n, 0, 0), q = wavyDisc(n, 6, 1);
    const ExactPolygonWithHoles pe = exactOf(*p), qe = exactOf(*q);
    timeRawIntersection(state, pe, qe);
}

void BM_Slice_Ours(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto p = wavyDisc(n, 0, 0);
        std::vector<CPolygon*> first, second;
        state.ResumeTiming();
        p->sliceRegionByLine(1.0, -20.0, 1.5, 20.0, first, second);
        state.PauseTiming();
        destroy(first);
        destroy(second);
        state.ResumeTiming();
    }
}

void BM_Slice_RawCgal(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto p = wavyDisc(n, 0, 0);
    const ExactPolygonWithHoles pe = exactOf(*p);
    // The same half-plane rectangle as ours: left of (1, -20) -> (1.5, 20), far beyond the disc.
    const ExactPoint2 P(1.0, -20.0), Q(1.5, 20.0);
    const ExactPolygonWithHoles re = halfPlaneRect(P, Q);
    timeRawIntersection(state, pe, re);
}

// A wavy disc of n vertices and radius 100 with `holes` clockwise 12-gons of radius 2 on a grid
// inside it.
std::unique_ptr<CPolygon> discWithHoles(int n, int holes, double cx, double cy)
{
    auto p = std::make_unique<CPolygon>();
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        const double r = 100.0 + 3.0 * std::sin(7.0 * a);
        p->m_pts.push_back(new Point2D(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(holes))));
    const double step = 120.0 / side;
    for (int h = 0; h < holes; ++h) {
        const double hx = cx - 60.0 + step * (h % side + 0.5), hy = cy - 60.0 + step * (h / side + 0.5);
        auto hole = std::make_shared<CPolygon>();
        for (int i = 0; i < 12; ++i) {
            const double a = -2.0 * M_PI * i / 12;  // clockwise
            hole->m_pts.push_back(new Point2D(hx + 2.0 * std::cos(a), hy + 2.0 * std::sin(a)));
        }
        hole->setClosed();
        hole->update(true);
        p->m_holes.push_back(hole);
    }
    p->setClosed();
    p->update(true);
    return p;
}

ExactPolygonWithHoles exactWithHolesOf(const CPolygon& p)
{
    ExactPolygonWithHoles e = exactOf(p);
    for (const PolygonPtr& h : p.m_holes) {
        ExactPolygon2 ring;
        for (const Point2D* v : h->m_pts)
            ring.push_back(ExactPoint2(v->x, v->y));
        e.add_hole(ring);
    }
    return e;
}

void timeHolesIntersect(benchmark::State& state, int n, int holes)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto p = discWithHoles(n, holes, 0, 0), q = discWithHoles(n, holes, 37, 11);
        std::vector<CPolygon*> inter, diff;
        state.ResumeTiming();
        p->intersectRegion(q.get(), inter, diff);
        state.PauseTiming();
        if (inter.empty())
            state.SkipWithError("no intersection");
        destroy(inter);
        destroy(diff);
        state.ResumeTiming();
    }
}

void timeHolesIntersectRaw(benchmark::State& state, int n, int holes)
{
    auto p = discWithHoles(n, holes, 0, 0), q = discWithHoles(n, holes, 37, 11);
    const ExactPolygonWithHoles pe = exactWithHolesOf(*p), qe = exactWithHolesOf(*q);
    timeRawIntersection(state, pe, qe);
}

// Several cuts of one shape with holes, as the synthesis cuts a shape by its slicing lines:
// every cut validates the whole region again.
void timeHolesSlice(benchmark::State& state, int n, int holes)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto p = discWithHoles(n, holes, 0, 0);
        std::vector<CPolygon*> first, second;
        state.ResumeTiming();
        p->sliceRegionByLine(1.0, -200.0, 1.5, 200.0, first, second);
        state.PauseTiming();
        if (first.empty() || second.empty())
            state.SkipWithError("the cut missed");
        destroy(first);
        destroy(second);
        state.ResumeTiming();
    }
}

void timeHolesSliceRaw(benchmark::State& state, int n, int holes)
{
    auto p = discWithHoles(n, holes, 0, 0);
    const ExactPolygonWithHoles pe = exactWithHolesOf(*p);
    const ExactPoint2 P(1.0, -200.0), Q(1.5, 200.0);
    const ExactPolygonWithHoles re = halfPlaneRect(P, Q);
    timeRawIntersection(state, pe, re);
}

// A disc of 1,000 vertices with state.range(0) holes.
void BM_HolesIntersect_Ours(benchmark::State& state)
{
    timeHolesIntersect(state, 1000, static_cast<int>(state.range(0)));
}

void BM_HolesIntersect_RawCgal(benchmark::State& state)
{
    timeHolesIntersectRaw(state, 1000, static_cast<int>(state.range(0)));
}

void BM_HolesSlice_Ours(benchmark::State& state)
{
    timeHolesSlice(state, 1000, static_cast<int>(state.range(0)));
}

void BM_HolesSlice_RawCgal(benchmark::State& state)
{
    timeHolesSliceRaw(state, 1000, static_cast<int>(state.range(0)));
}

// A disc of state.range(0) vertices with 10 holes.
void BM_SizedHolesIntersect_Ours(benchmark::State& state)
{
    timeHolesIntersect(state, static_cast<int>(state.range(0)), 10);
}

void BM_SizedHolesIntersect_RawCgal(benchmark::State& state)
{
    timeHolesIntersectRaw(state, static_cast<int>(state.range(0)), 10);
}

void BM_SizedHolesSlice_Ours(benchmark::State& state)
{
    timeHolesSlice(state, static_cast<int>(state.range(0)), 10);
}

void BM_SizedHolesSlice_RawCgal(benchmark::State& state)
{
    timeHolesSliceRaw(state, static_cast<int>(state.range(0)), 10);
}

}  // namespace

BENCHMARK(BM_HolesIntersect_Ours)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HolesIntersect_RawCgal)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HolesSlice_Ours)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HolesSlice_RawCgal)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SizedHolesIntersect_Ours)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SizedHolesIntersect_RawCgal)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SizedHolesSlice_Ours)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SizedHolesSlice_RawCgal)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Intersect_Ours)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Intersect_RawCgal)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Slice_Ours)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Slice_RawCgal)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    return benchratio::runWithRatioLines(argc, argv,
                                         {{"intersect", "BM_Intersect_Ours", "BM_Intersect_RawCgal"},
                                          {"slice", "BM_Slice_Ours", "BM_Slice_RawCgal"},
                                          {"intersect with holes", "BM_HolesIntersect_Ours", "BM_HolesIntersect_RawCgal"},
                                          {"slice with holes", "BM_HolesSlice_Ours", "BM_HolesSlice_RawCgal"},
                                          {"intersect with 10 holes", "BM_SizedHolesIntersect_Ours",
                                           "BM_SizedHolesIntersect_RawCgal"},
                                          {"slice with 10 holes", "BM_SizedHolesSlice_Ours", "BM_SizedHolesSlice_RawCgal"}});
}
