// Factorise-and-solve times of SparseSolver / SparseLeastSquares against UMFPACK / CHOLMOD called
// directly on the same arrays, on cotangent-Laplacian-like systems built from triangulated grids
// of about 10k, 100k and 300k unknowns. Prints our time over the direct time for every size, the
// BLAS thread policy, and a sweep of BLAS thread counts for our least-squares path.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <cholmod.h>
#include <umfpack.h>

#include "numerics/NumericsGlobals.h"
#include "numerics/SparseSolver.h"

namespace {

const int kSides[] = {100, 317, 548};  // 10,000, 100,489 and 300,304 unknowns

// Symmetric positive weights on the edges of a k x k grid split into triangles along one diagonal,
// varying across the grid like cotangent weights of an irregular mesh.
struct Grid {
    explicit Grid(int k) : k(k), n(k * k) {}
    int k, n;
    int id(int i, int j) const { return i * k + j; }
    double weight(int a, int b) const
    {
        const int lo = std::min(a, b), hi = std::max(a, b);
        return 0.6 + 0.4 * std::sin(0.37 * lo + 0.11 * hi) * std::sin(0.37 * lo + 0.11 * hi);
    }
    template <class F>
    void forNeighbours(int i, int j, F f) const
    {
        static const int di[6] = {-1, 1, 0, 0, -1, 1};
        static const int dj[6] = {0, 0, -1, 1, -1, 1};
        for (int t = 0; t < 6; ++t) {
            const int ni = i + di[t], nj = j + dj[t];
            if (ni >= 0 && nj >= 0 && ni < k && nj < k)
                f(id(ni, nj));
        }
    }
    bool onBorder(int i, int j) const { return i == 0 || j == 0 || i == k - 1 || j == k - 1; }
};

// The fixed-border system of a parameterisation: Laplacian rows inside, identity rows on the
// border (unsymmetric), type 11.
CsrMatrix squareSystem(int k)
{
    Grid g(k);
    RowMat M;
    M.ncols = g.n;
    M.rows.resize(g.n);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            const int v = g.id(i, j);
            auto& row = M.rows[v];
            if (g.onBorder(i, j)) {
                row[v] = 1.0;
                continue;
            }
            double sum = 0;
            g.forNeighbours(i, j, [&](int u) {
                const double w = g.weight(v, u);
                row[u] = -w;
                sum += w;
            });
            row[v] = sum;
        }
    CsrMatrix C;
    rowMatToCsr(C, M);
    return C;
}

// The least-squares system of a Laplacian deformation: one Laplacian row per vertex and a weighted
// anchor row for every 97th vertex.
CsrMatrix leastSquaresSystem(int k)
{
    Grid g(k);
    RowMat M;
    M.ncols = g.n;
    M.rows.resize(g.n);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            const int v = g.id(i, j);
            auto& row = M.rows[v];
            double sum = 0;
            g.forNeighbours(i, j, [&](int u) {
                const double w = g.weight(v, u);
                row[u] = -w;
                sum += w;
            });
            row[v] = sum;
        }
    for (int v = 0; v < g.n; v += 97) {
        M.rows.emplace_back();
        M.rows.back()[v] = 10.0;
    }
    CsrMatrix C;
    rowMatToCsr(C, M);
    return C;
}

std::vector<double> rhs(int count)
{
    std::vector<double> b(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        b[i] = std::sin(0.001 * i) + 0.5;
    return b;
}

// The systems are built once per size and shared by every run.
const CsrMatrix& cachedSystem(bool leastSquares, int k)
{
    static std::map<std::pair<bool, int>, CsrMatrix> cache;
    auto key = std::make_pair(leastSquares, k);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, leastSquares ? leastSquaresSystem(k) : squareSystem(k)).first;
    return it->second;
}

void setThreads(int threads)
{
    g_blasThreadCount = threads;
    applyBlasThreadPolicy();
}

// ---- ours and the libraries called directly ----

bool runOursGeneral(const CsrMatrix& A, const std::vector<double>& b, std::vector<double>& x)
{
    SparseSolver solver;
    return solver.factorize(A) && solver.solve(b.data(), x.data(), 1);
}

bool runOursLeastSquares(const CsrMatrix& A, const std::vector<double>& b, std::vector<double>& x)
{
    SparseLeastSquares lsq;
    return lsq.factorize(A) && lsq.solve(b.data(), x.data(), 1);
}

bool runDirectUmfpack(const CsrMatrix& A, const std::vector<double>& b, std::vector<double>& x)
{
    applyBlasThreadPolicy();
    const int n = A.nrows;
    double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
    umfpack_di_defaults(control);
    void* symbolic = nullptr;
    void* numeric = nullptr;
    // Compressed rows of A are the compressed columns of A': solve (A')' x = b.
    int status =
        umfpack_di_symbolic(n, n, A.rowStarts.data(), A.colIdx.data(), A.values.data(), &symbolic, control, info);
    if (status == UMFPACK_OK)
        status =
            umfpack_di_numeric(A.rowStarts.data(), A.colIdx.data(), A.values.data(), symbolic, &numeric, control, info);
    if (status == UMFPACK_OK)
        status = umfpack_di_solve(UMFPACK_At, A.rowStarts.data(), A.colIdx.data(), A.values.data(), x.data(), b.data(),
                                  numeric, control, info);
    umfpack_di_free_symbolic(&symbolic);
    umfpack_di_free_numeric(&numeric);
    return status == UMFPACK_OK;
}

bool runDirectCholmod(const CsrMatrix& A, const std::vector<double>& b, std::vector<double>& x)
{
    applyBlasThreadPolicy();
    const int n = A.ncols, m = A.nrows;
    cholmod_common cc;
    cholmod_start(&cc);
    cc.print = 0;
    // Compressed rows of A (m x n) are the compressed columns of F = A' (n x m); CHOLMOD
    // factorises F F' = A'A from it.
    cholmod_sparse F;
    std::memset(&F, 0, sizeof F);
    F.nrow = n;
    F.ncol = m;
    F.nzmax = A.values.size();
    F.p = const_cast<int*>(A.rowStarts.data());
    F.i = const_cast<int*>(A.colIdx.data());
    F.x = const_cast<double*>(A.values.data());
    F.stype = 0;
    F.itype = CHOLMOD_INT;
    F.xtype = CHOLMOD_REAL;
    F.dtype = CHOLMOD_DOUBLE;
    F.sorted = 1;
    F.packed = 1;
    cholmod_factor* L = cholmod_analyze(&F, &cc);
    bool ok = L && cholmod_factorize(&F, L, &cc) && cc.status == CHOLMOD_OK;
    if (ok) {
        cholmod_dense* B = cholmod_zeros(m, 1, CHOLMOD_REAL, &cc);
        std::memcpy(B->x, b.data(), sizeof(double) * m);
        cholmod_dense* Atb = cholmod_zeros(n, 1, CHOLMOD_REAL, &cc);
        double one[2] = {1, 0}, zero[2] = {0, 0};
        cholmod_sdmult(&F, 0, one, zero, B, Atb, &cc);
        cholmod_dense* X = cholmod_solve(CHOLMOD_A, L, Atb, &cc);
        ok = X != nullptr;
        if (X)
            std::memcpy(x.data(), X->x, sizeof(double) * n);
        cholmod_free_dense(&X, &cc);
        cholmod_free_dense(&Atb, &cc);
        cholmod_free_dense(&B, &cc);
    }
    cholmod_free_factor(&L, &cc);
    cholmod_finish(&cc);
    return ok;
}

using Runner = bool (*)(const CsrMatrix&, const std::vector<double>&, std::vector<double>&);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

// One iteration runs our wrapper and the library called directly on the same system, back to back,
// so that both see the same machine load; the reported time is the sum, the counters hold the medians of
// each side and their ratio.
void pairedBenchmark(benchmark::State& state, bool leastSquares, Runner ours, Runner direct)
{
    setThreads(kDefaultBlasThreadCount);
    const CsrMatrix& A = cachedSystem(leastSquares, static_cast<int>(state.range(0)));
    const std::vector<double> b = rhs(A.nrows);
    std::vector<double> x(static_cast<size_t>(A.ncols)), y(x.size());
    std::vector<double> oursMs, directMs;
    using Clock = std::chrono::steady_clock;
    bool oursFirst = true;
    for (auto _ : state) {
        // The order alternates so that neither side always runs on a warm allocator and cache.
        double tOurs = 0, tDirect = 0;
        bool ok = true;
        for (int side = 0; side < 2; ++side) {
            const bool runOurs = (side == 0) == oursFirst;
            const auto t0 = Clock::now();
            ok = (runOurs ? ours(A, b, x) : direct(A, b, y)) && ok;
            const double t = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            (runOurs ? tOurs : tDirect) = t;
        }
        oursFirst = !oursFirst;
        if (!ok) {
            state.SkipWithError("a solver failed");
            break;
        }
        oursMs.push_back(tOurs);
        directMs.push_back(tDirect);
        state.SetIterationTime((tOurs + tDirect) / 1000.0);
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
    }
    if (oursMs.empty())
        return;
    double maxDiff = 0;
    for (size_t i = 0; i < x.size(); ++i)
        maxDiff = std::max(maxDiff, std::fabs(x[i] - y[i]));
    state.counters["unknowns"] = A.ncols;
    state.counters["ours_ms"] = median(oursMs);
    state.counters["direct_ms"] = median(directMs);
    state.counters["ratio"] = median(oursMs) / median(directMs);
    // The best times are the steadier measure on a shared machine.
    const double bestOurs = *std::min_element(oursMs.begin(), oursMs.end());
    const double bestDirect = *std::min_element(directMs.begin(), directMs.end());
    state.counters["best_ratio"] = bestOurs / bestDirect;
    state.counters["max_diff"] = maxDiff;
}

void BM_General(benchmark::State& state)
{
    pairedBenchmark(state, false, runOursGeneral, runDirectUmfpack);
}

void BM_LeastSquares(benchmark::State& state)
{
    pairedBenchmark(state, true, runOursLeastSquares, runDirectCholmod);
}

// Our least-squares path alone at a given BLAS/OpenMP thread count.
void BM_LeastSquaresThreads(benchmark::State& state)
{
    setThreads(static_cast<int>(state.range(1)));
    const CsrMatrix& A = cachedSystem(true, static_cast<int>(state.range(0)));
    const std::vector<double> b = rhs(A.nrows);
    std::vector<double> x(static_cast<size_t>(A.ncols));
    for (auto _ : state) {
        if (!runOursLeastSquares(A, b, x))
            state.SkipWithError("solver failed");
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["unknowns"] = A.ncols;
    setThreads(kDefaultBlasThreadCount);
}

// Keeps the console output and remembers the counters of every paired run for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.counters.count("ratio"))
                rows.push_back({r.run_name.function_name, r.counters.at("unknowns"), r.counters.at("ours_ms"),
                                r.counters.at("direct_ms"), r.counters.at("ratio"), r.counters.at("best_ratio")});
        ConsoleReporter::ReportRuns(runs);
    }
    struct Row {
        std::string name;
        double unknowns, ours, direct, ratio, bestRatio;
    };
    std::vector<Row> rows;
};

}  // namespace

int main(int argc, char** argv)
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const int rounds[] = {15, 5, 4};
    for (int s = 0; s < 3; ++s) {
        benchmark::RegisterBenchmark("SparseSolver vs UMFPACK", BM_General)
            ->Arg(kSides[s])
            ->Iterations(rounds[s])
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("SparseLeastSquares vs CHOLMOD", BM_LeastSquares)
            ->Arg(kSides[s])
            ->Iterations(rounds[s])
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    // The measurement behind the thread policy, one run each at 10k unknowns: above one thread,
    // CHOLMOD's OpenMP regions took seconds instead of milliseconds on a loaded machine (at 100k
    // unknowns, minutes; too long to repeat here).
    for (int t : {1, 2, 4, cores})
        benchmark::RegisterBenchmark("SparseLeastSquares threads", BM_LeastSquaresThreads)
            ->Args({kSides[0], t})
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    applyBlasThreadPolicy();
    std::printf("\nBLAS thread policy: %s, g_blasThreadCount = %d, threads in force = %d (cores: %d)\n",
                blasThreadPolicyName(), g_blasThreadCount, blasThreadsInForce(), cores);
    std::printf("Ours over direct (goal <= 1.1): medians, and best times of each side.\n");
    std::printf("%-32s %10s %12s %12s %8s %8s\n", "system", "unknowns", "ours [ms]", "direct [ms]", "ratio", "best");
    for (const auto& r : reporter.rows)
        std::printf("%-32s %10.0f %12.2f %12.2f %8.3f %8.3f\n", r.name.c_str(), r.unknowns, r.ours, r.direct, r.ratio,
                    r.bestRatio);
    return 0;
}
