// The raster mask of a polygon with a hole: our row fill (each row filled from the sorted
// crossings of the edges that span it, integer points counted the way pixels are filled) against
// Qt's QPainterPath::contains asked cell by cell over the same points and path. The reference's
// counts differ on boundary points; the speed is what is compared. A final line prints the ratio
// of the two.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include <QPainterPath>

#include "polygon/Polygon.h"

namespace {

// A star with a square hole; `n` vertices on the outline, about 200 x 200 units.
std::unique_ptr<CPolygon> star(int n)
{
    auto p = std::make_unique<CPolygon>();
    p->m_closed = true;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        const double r = (i % 2 == 0) ? 100.0 : 60.0;
        p->m_pts.push_back(new Point2D(100.0 + r * std::cos(a), 100.0 + r * std::sin(a)));
    }
    auto hole = std::make_unique<CPolygon>();
    hole->m_closed = true;
    for (const auto& v : {Point2D(80, 80), Point2D(80, 120), Point2D(120, 120), Point2D(120, 80)})
        hole->m_pts.push_back(new Point2D(v));
    hole->update(true);
    p->m_holes.push_back(std::move(hole));
    p->update(true);
    return p;
}

void ourMask(CPolygon& p)
{
    std::vector<int> mask;
    int w = 0, h = 0;
    p.rasterMask(mask, w, h);
    benchmark::DoNotOptimize(mask.data());
}

void referenceMask(const CPolygon& p)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    auto addRing = [&path](const CPolygon& ring) {
        path.moveTo(ring.m_pts[0]->x, ring.m_pts[0]->y);
        for (size_t i = 1; i < ring.m_pts.size(); ++i)
            path.lineTo(ring.m_pts[i]->x, ring.m_pts[i]->y);
        path.closeSubpath();
    };
    addRing(p);
    addRing(*p.m_holes[0]);
    const int x0 = static_cast<int>(p.m_minX - 0.5), x1 = static_cast<int>(p.m_maxX + 0.5);
    const int y0 = static_cast<int>(p.m_minY - 0.5), y1 = static_cast<int>(p.m_maxY + 0.5);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::vector<int> mask(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int c = 0; c < w; ++c)
        for (int r = 0; r < h; ++r)
            if (path.contains(QPointF(x0 + c, y0 + r)))
                mask[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)] = 1;
    benchmark::DoNotOptimize(mask.data());
}

void BM_RasterMask(benchmark::State& state)
{
    auto p = star(static_cast<int>(state.range(0)));
    for (auto _ : state)
        ourMask(*p);
}

void BM_ReferenceQPainterPathContains(benchmark::State& state)
{
    auto p = star(static_cast<int>(state.range(0)));
    for (auto _ : state)
        referenceMask(*p);
}

template <class Fn>
double secondsOf(Fn&& fn, int runs)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / runs;
}

}  // namespace

BENCHMARK(BM_RasterMask)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_ReferenceQPainterPathContains)->Arg(16)->Arg(256)->Arg(4096);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto p = star(256);
    const double ours = secondsOf([&] { ourMask(*p); }, 5);
    const double reference = secondsOf([&] { referenceMask(*p); }, 5);
    std::printf("raster mask, 256-vertex star with a hole: ours / QPainterPath::contains = %.2f\n", ours / reference);
    return 0;
}
