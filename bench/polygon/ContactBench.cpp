// The own contacts of an outline of 1,000 to 200,000 vertices (a wavy ellipse, as a synthesis
// result of a long shape): our check through the edge index (selfContactCount) against the plain
// test of every pair of edges, with a box test first and the orientation signs in doubles. The
// reference grows as n^2: at 200,000 vertices one run takes minutes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/RatioLines.h"
#include "polygon/EdgeContacts.h"
#include "polygon/Point.h"

namespace {

struct Outline {
    std::vector<std::unique_ptr<Point2D>> owned;
    std::vector<Point2D*> points;
};

// An ellipse 300 x 80 with a ripple along it, n vertices, counterclockwise.
const Outline& outlineOf(int n)
{
    static std::vector<std::pair<int, std::unique_ptr<Outline>>> made;
    for (const auto& [size, outline] : made)
        if (size == n)
            return *outline;
    auto o = std::make_unique<Outline>();
    const double pi = std::acos(-1.0);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * pi * i / n;
        const double r = 1.0 + 0.02 * std::sin(40.0 * a);
        o->owned.push_back(std::make_unique<Point2D>(150.0 * r * std::cos(a), 40.0 * r * std::sin(a)));
        o->points.push_back(o->owned.back().get());
    }
    made.emplace_back(n, std::move(o));
    return *made.back().second;
}

double turn(const Point2D& a, const Point2D& b, const Point2D& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool crossing(const Point2D& a, const Point2D& b, const Point2D& c, const Point2D& d)
{
    if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
        std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
        return false;
    const double d1 = turn(a, b, c), d2 = turn(a, b, d), d3 = turn(c, d, a), d4 = turn(c, d, b);
    return ((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0));
}

// Every pair of edges that are not neighbours.
long long pairwiseCrossings(const std::vector<Point2D*>& v)
{
    const size_t n = v.size();
    long long count = 0;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue;
            if (crossing(*v[i], *v[(i + 1) % n], *v[j], *v[(j + 1) % n]))
                ++count;
        }
    return count;
}

void BM_OwnContacts(benchmark::State& state)
{
    const Outline& o = outlineOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(selfContactCount(o.points, true));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReferenceEveryPair(benchmark::State& state)
{
    const Outline& o = outlineOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(pairwiseCrossings(o.points));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_OwnContacts)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceEveryPair)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchratio::runWithRatioLines(argc, argv,
                                         {{"own contacts of an outline", "BM_OwnContacts", "BM_ReferenceEveryPair"}});
}
