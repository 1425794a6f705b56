// Nearest-neighbour queries over the vertices of one line: the owning, k-clamping tree of the
// line set against an ANN tree built and queried directly on the same points. A final line
// prints the ratio of the two.
#include <benchmark/benchmark.h>

#include <ANN/ANN.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "linedrawing/LineKdTree.h"

namespace {

// Radius 10 + a at angle a, in steps of 0.05 radians, so neighbouring points are at least about
// 0.5 apart and the spiral widens outward.
std::vector<Point2D> spiral(int n)
{
    std::vector<Point2D> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 0.05 * i;
        pts.emplace_back((10.0 + a) * std::cos(a), (10.0 + a) * std::sin(a));
    }
    return pts;
}

constexpr int kPoints = 4000;
constexpr int kNeighbours = 8;

double oursOnce(const LineKdTree& tree, const std::vector<Point2D>& queries)
{
    int idx[kNeighbours];
    double d2[kNeighbours];
    double sum = 0.0;
    for (const Point2D& q : queries) {
        // Each query is offset by (0.3, −0.2) from a vertex so that it never sits exactly on a
        // point; the last slot of the result is summed so the work cannot be dropped.
        tree.kSearch(q.x + 0.3, q.y - 0.2, kNeighbours, idx, d2);
        sum += d2[kNeighbours - 1];
    }
    return sum;
}

double annOnce(ANNkd_tree& tree, const std::vector<Point2D>& queries)
{
    ANNidx idx[kNeighbours];
    ANNdist d2[kNeighbours];
    double sum = 0.0;
    for (const Point2D& q : queries) {
        double p[2] = {q.x + 0.3, q.y - 0.2};
        // An error bound of 0.0 asks ANN for exact neighbours, the same task the line tree
        // answers.
        tree.annkSearch(p, kNeighbours, idx, d2, 0.0);
        sum += d2[kNeighbours - 1];
    }
    return sum;
}

// `pts` is declared before `ours`, so the points exist when the tree is built from them; the ANN
// copy is filled in the constructor.
struct Fixture {
    std::vector<Point2D> pts = spiral(kPoints);
    LineKdTree ours{pts};
    ANNpointArray annPts = nullptr;
    ANNkd_tree* ann = nullptr;
    Fixture()
    {
        annPts = annAllocPts(kPoints, 2);
        for (int i = 0; i < kPoints; ++i) {
            annPts[i][0] = pts[static_cast<size_t>(i)].x;
            annPts[i][1] = pts[static_cast<size_t>(i)].y;
        }
        // Bucket size 1 with ANN's suggested splitting rule.
        ann = new ANNkd_tree(annPts, kPoints, 2, 1, ANN_KD_SUGGEST);
    }
    ~Fixture()
    {
        // The tree is deleted before the point array it indexes.
        delete ann;
        annDeallocPts(annPts);
    }
};

Fixture& fixture()
{
    // Built once, on first use, and shared by both benchmarks and by the final ratio in main.
    static Fixture f;
    return f;
}

void BM_LineKdTree(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(oursOnce(f.ours, f.pts));
    // One item per query, so items per second are queries per second.
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_LineKdTree);

void BM_AnnDirect(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(annOnce(*f.ann, f.pts));
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_AnnDirect);

template <typename F>
double seconds(F&& f, int reps)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i)
        benchmark::DoNotOptimize(f());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Fixture& f = fixture();
    // After the table, both searches are timed over 20 full passes each, and the ratio printed is
    // line tree time over ANN time: above 1 means the line tree is slower.
    const double ours = seconds([&] { return oursOnce(f.ours, f.pts); }, 20);
    const double ann = seconds([&] { return annOnce(*f.ann, f.pts); }, 20);
    std::printf("LineKdTree / ANN direct: %.2f\n", ours / ann);
    benchmark::Shutdown();
    return 0;
}
