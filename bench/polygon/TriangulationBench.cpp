// Triangulating regions of 10k, 100k and 1M points: triangulateRegions (input from the polygons,
// hole markers, constrained Delaunay triangulation, domain) beside CGAL's constrained Delaunay
// triangulation called directly on the same points and segments, which then also sorts out the
// triangles outside the region and in its holes (nesting levels by flood fill), so both do the
// same work. Both run in every iteration, back to back; the ratio lines are printed at the end.
#include <benchmark/benchmark.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/RatioLines.h"
#include "polygon/Polygon.h"
#include "polygon/Triangulation.h"

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
// Each face keeps its nesting level: 0 outside, one more across each constraint; odd is inside.
struct FaceLevel {
    int nesting = -1;
};
using Vb = CGAL::Triangulation_vertex_base_2<K>;
using Fbb = CGAL::Triangulation_face_base_with_info_2<FaceLevel, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbb>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;

// Flood fill from the infinite face; returns the number of faces inside the region.
std::size_t markInside(CDT& cdt)
{
    for (CDT::Face_handle f : cdt.all_face_handles())
        f->info().nesting = -1;
    std::vector<CDT::Edge> border;
    std::vector<CDT::Face_handle> stack;
    auto fill = [&](CDT::Face_handle start, int level) {
        stack.assign(1, start);
        while (!stack.empty()) {
            CDT::Face_handle f = stack.back();
            stack.pop_back();
            if (f->info().nesting != -1)
                continue;
            f->info().nesting = level;
            for (int i = 0; i < 3; ++i) {
                CDT::Face_handle n = f->neighbor(i);
                if (n->info().nesting != -1)
                    continue;
                if (cdt.is_constrained(CDT::Edge(f, i)))
                    border.emplace_back(f, i);
                else
                    stack.push_back(n);
            }
        }
    };
    fill(cdt.infinite_face(), 0);
    for (std::size_t k = 0; k < border.size(); ++k) {
        CDT::Face_handle n = border[k].first->neighbor(border[k].second);
        if (n->info().nesting == -1)
            fill(n, border[k].first->info().nesting + 1);
    }
    std::size_t inside = 0;
    for (CDT::Face_handle f : cdt.finite_face_handles())
        inside += f->info().nesting % 2 == 1;
    return inside;
}

// A wavy disc of radius about 1000 with nine round holes; 90% of the points on the outline.
struct Region {
    std::unique_ptr<CPolygon> outer;
    std::vector<K::Point_2> points;
    std::vector<std::pair<std::size_t, std::size_t>> segments;
};

void addRing(Region& r, CPolygon& target, int n, double cx, double cy, double radius, double wave, bool clockwise)
{
    std::size_t base = r.points.size();
    for (int i = 0; i < n; ++i) {
        double a = 2.0 * M_PI * i / n * (clockwise ? -1.0 : 1.0);
        double rr = radius * (1.0 + wave * std::sin(37.0 * a));
        double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
        target.m_pts.push_back(new Point2D(x, y));
        r.points.emplace_back(x, -y);
        r.segments.emplace_back(base + i, base + (i + 1) % n);
    }
    target.setClosed();
    target.update(true);  // once for the whole ring: point by point would be quadratic
}

std::shared_ptr<Region> makeRegion(int total)
{
    auto r = std::make_shared<Region>();
    r->outer = std::make_unique<CPolygon>();
    int holeSize = total / 90;
    addRing(*r, *r->outer, total - 9 * holeSize, 0, 0, 1000, 0.05, false);
    for (int k = 0; k < 9; ++k) {
        auto hole = std::make_shared<CPolygon>();
        addRing(*r, *hole, holeSize, -500 + 500 * (k % 3), -500 + 500 * (k / 3), 150, 0.02, true);
        r->outer->m_holes.push_back(hole);
    }
    return r;
}

std::shared_ptr<Region> regionOf(int total)
{
    static std::map<int, std::shared_ptr<Region>> cache;
    auto& r = cache[total];
    if (!r)
        r = makeRegion(total);
    return r;
}

// Totals per size, ms: ours and CGAL's, over the same iterations.
struct Totals {
    double ours = 0.0, cgal = 0.0;
    long runs = 0;
};
std::map<int, Totals>& totals()
{
    static std::map<int, Totals> t;
    return t;
}

// Ours and CGAL's back to back in every iteration, so that the load of a shared machine weighs
// on both alike; the reported time is ours.
void BM_TriangulateRegions(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    const int size = static_cast<int>(state.range(0));
    auto region = regionOf(size);
    std::vector<CPolygon*> list{region->outer.get()};
    Totals& t = totals()[size];
    for (auto _ : state) {
        const auto t0 = clock::now();
        bool ok = triangulateRegions(list, 1e12, true);
        benchmark::DoNotOptimize(ok);
        const auto t1 = clock::now();
        state.counters["triangles"] = g_triangleOut.numberoftriangles;
        resetTriangulationState();
        const auto t2 = clock::now();
        {
            CDT cdt;
            cdt.insert_constraints(region->points.begin(), region->points.end(), region->segments.begin(),
                                   region->segments.end());
            state.counters["cgal_triangles"] = static_cast<double>(markInside(cdt));
        }
        const auto t3 = clock::now();
        const double ours = std::chrono::duration<double>(t1 - t0).count();
        t.ours += 1e3 * ours;
        t.cgal += 1e3 * std::chrono::duration<double>(t3 - t2).count();
        ++t.runs;
        state.SetIterationTime(ours);
    }
}

BENCHMARK(BM_TriangulateRegions)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!benchratio::runBenchmarks(argc, argv))
        return 1;
    for (const auto& [size, t] : totals())
        if (t.runs > 0)
            benchratio::printRatioLine("triangulateRegions against CGAL CDT/" + std::to_string(size), t.ours / t.runs,
                                       t.cgal / t.runs);
    std::fflush(stdout);
    return 0;
}
