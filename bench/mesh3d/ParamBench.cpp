// The mesh tools on generated disks (parameterization, fixed and natural border) and disks and
// spheres (harmonic field) of 10k to 100k vertices. Each benchmark runs our solve and the same
// system solved by calling UMFPACK (general systems) or CHOLMOD (the harmonic field's normal
// equations) directly, in the same run; the ratio is printed as a counter.
// The weight slider of the dialog re-solves the fixed border: its step is BM_FixedBorderResolve.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <cholmod.h>
#include <umfpack.h>

#include "bench/RatioLines.h"
#include "bench/TempFolder.h"
#include "mesh3d/HarmonicField.h"
#include "mesh3d/MeshPicking.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "mesh3d/core/MeshParameterization.h"
#include "numerics/NumericsGlobals.h"
#include "numerics/SparseMatrix.h"
#include "platform/core/Text.h"

namespace {

// The meshes go to a folder removed when the program ends (bench/TempFolder.h).
std::string writeTemp(const std::string& name, const std::string& text)
{
    const std::string path = benchtemp::folder("qm-parambench-").file(name);
    std::ofstream(path) << text;
    return path;
}

// A slightly domed disk of about `vertices` vertices (rings x sectors around a centre).
Enriched_polyhedron* disk(int vertices)
{
    static std::map<int, Enriched_polyhedron*> made;
    if (auto it = made.find(vertices); it != made.end())
        return it->second;
    const int rings = static_cast<int>(std::sqrt(vertices / 4.0)), sectors = 4 * rings;
    std::ostringstream p, f;
    p.precision(12);
    int facets = 0;
    p << "0 0 0.3\n";
    for (int r = 1; r <= rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            const double a = 2 * M_PI * s / sectors, rad = static_cast<double>(r) / rings;
            p << rad * std::cos(a) << " " << rad * std::sin(a) << " " << 0.3 * (1 - rad * rad) << "\n";
        }
    auto id = [sectors](int r, int s) { return r == 0 ? 0 : 1 + (r - 1) * sectors + (s % sectors); };
    for (int s = 0; s < sectors; ++s, ++facets)
        f << "3 0 " << id(1, s) << " " << id(1, s + 1) << "\n";
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < sectors; ++s, facets += 2) {
            f << "3 " << id(r, s) << " " << id(r + 1, s) << " " << id(r + 1, s + 1) << "\n";
            f << "3 " << id(r, s) << " " << id(r + 1, s + 1) << " " << id(r, s + 1) << "\n";
        }
    const std::string path =
        writeTemp("disk" + std::to_string(vertices) + ".off", "OFF\n" + std::to_string(1 + rings * sectors) + " " +
                                                                   std::to_string(facets) + " 0\n" + p.str() + f.str());
    Enriched_polyhedron* mesh = nullptr;
    LoadMesh(path, mesh, false, 1.0, true);
    return made[vertices] = mesh;
}

// A UV sphere of about `vertices` vertices.
Enriched_polyhedron* sphere(int vertices)
{
    static std::map<int, Enriched_polyhedron*> made;
    if (auto it = made.find(vertices); it != made.end())
        return it->second;
    const int stacks = static_cast<int>(std::sqrt(vertices / 2.0)), slices = 2 * stacks;
    std::ostringstream p, f;
    p.precision(12);
    p << "0 0 1\n0 0 -1\n";
    for (int i = 1; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const double t = M_PI * i / stacks, a = 2 * M_PI * j / slices;
            p << std::sin(t) * std::cos(a) << " " << std::sin(t) * std::sin(a) << " " << std::cos(t) << "\n";
        }
    auto id = [slices](int i, int j) { return 2 + (i - 1) * slices + (j % slices); };
    int facets = 0;
    for (int j = 0; j < slices; ++j, facets += 2) {
        f << "3 0 " << id(1, j) << " " << id(1, j + 1) << "\n";
        f << "3 1 " << id(stacks - 1, j + 1) << " " << id(stacks - 1, j) << "\n";
    }
    for (int i = 1; i < stacks - 1; ++i)
        for (int j = 0; j < slices; ++j, facets += 2) {
            f << "3 " << id(i, j) << " " << id(i + 1, j) << " " << id(i + 1, j + 1) << "\n";
            f << "3 " << id(i, j) << " " << id(i + 1, j + 1) << " " << id(i, j + 1) << "\n";
        }
    const std::string path = writeTemp("sphere" + std::to_string(vertices) + ".off",
                                       "OFF\n" + std::to_string(2 + (stacks - 1) * slices) + " " +
                                           std::to_string(facets) + " 0\n" + p.str() + f.str());
    Enriched_polyhedron* mesh = nullptr;
    LoadMesh(path, mesh, false, 1.0, true);
    return made[vertices] = mesh;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// UMFPACK on a general CSR system (rows read as the columns of the transpose), nrhs solves.
bool umfpackDirect(const CsrMatrix& A, const std::vector<std::vector<double>>& b)
{
    applyBlasThreadPolicy();
    const int n = A.nrows;
    double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
    umfpack_di_defaults(control);
    void* symbolic = nullptr;
    void* numeric = nullptr;
    int status =
        umfpack_di_symbolic(n, n, A.rowStarts.data(), A.colIdx.data(), A.values.data(), &symbolic, control, info);
    if (status == UMFPACK_OK)
        status =
            umfpack_di_numeric(A.rowStarts.data(), A.colIdx.data(), A.values.data(), symbolic, &numeric, control, info);
    std::vector<double> x(n);
    for (const auto& rhs : b)
        if (status == UMFPACK_OK)
            status = umfpack_di_solve(UMFPACK_At, A.rowStarts.data(), A.colIdx.data(), A.values.data(), x.data(),
                                      rhs.data(), numeric, control, info);
    umfpack_di_free_symbolic(&symbolic);
    umfpack_di_free_numeric(&numeric);
    return status == UMFPACK_OK;
}

// CHOLMOD on the normal equations A'A x = A'b, nrhs solves.
bool cholmodDirect(const CsrMatrix& A, const std::vector<std::vector<double>>& b)
{
    applyBlasThreadPolicy();
    const int n = A.ncols, m = A.nrows;
    cholmod_common cc;
    cholmod_start(&cc);
    cc.print = 0;
    cholmod_sparse F;
    std::memset(&F, 0, sizeof F);
    F.nrow = n;
    F.ncol = m;
    F.nzmax = A.values.size();
    F.p = const_cast<int*>(A.rowStarts.data());
    F.i = const_cast<int*>(A.colIdx.data());
    F.x = const_cast<double*>(A.values.data());
    F.itype = CHOLMOD_INT;
    F.xtype = CHOLMOD_REAL;
    F.dtype = CHOLMOD_DOUBLE;
    F.sorted = 1;
    F.packed = 1;
    cholmod_factor* L = cholmod_analyze(&F, &cc);
    bool ok = L && cholmod_factorize(&F, L, &cc) && cc.status == CHOLMOD_OK;
    for (const auto& rhs : b) {
        if (!ok)
            break;
        cholmod_dense* B = cholmod_zeros(m, 1, CHOLMOD_REAL, &cc);
        std::memcpy(B->x, rhs.data(), sizeof(double) * m);
        cholmod_dense* Atb = cholmod_zeros(n, 1, CHOLMOD_REAL, &cc);
        double one[2] = {1, 0}, zero[2] = {0, 0};
        cholmod_sdmult(&F, 0, one, zero, B, Atb, &cc);
        cholmod_dense* X = cholmod_solve(CHOLMOD_A, L, Atb, &cc);
        ok = X != nullptr;
        cholmod_free_dense(&X, &cc);
        cholmod_free_dense(&Atb, &cc);
        cholmod_free_dense(&B, &cc);
    }
    cholmod_free_factor(&L, &cc);
    cholmod_finish(&cc);
    return ok;
}

// Per label and arguments: ours and the direct call, ms per iteration.
std::map<std::string, std::pair<double, double>>& ratioTable()
{
    static std::map<std::string, std::pair<double, double>> table;
    return table;
}

// Our solve against the direct call on the same system, back to back in every iteration; which
// of the two goes first alternates, so that neither always meets the memory the other freed.
template <class Ours, class Direct>
void compare(benchmark::State& state, const std::string& label, Ours ours, Direct direct)
{
    double oursTotal = 0.0, directTotal = 0.0;
    long k = 0;
    for (auto _ : state) {
        double tOurs = 0.0, tDirect = 0.0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn == 0) == (k % 2 == 0);
            const auto t0 = std::chrono::steady_clock::now();
            if (oursNow ? !ours() : !direct()) {
                state.SkipWithError(oursNow ? "our solve failed" : "direct solve failed");
                return;
            }
            (oursNow ? tOurs : tDirect) = seconds(t0, std::chrono::steady_clock::now());
        }
        ++k;
        oursTotal += tOurs;
        directTotal += tDirect;
        state.SetIterationTime(tOurs);
    }
    state.counters["ours_ms"] = 1000.0 * oursTotal / state.iterations();
    state.counters["direct_ms"] = 1000.0 * directTotal / state.iterations();
    state.counters["ratio"] = directTotal > 0.0 ? oursTotal / directTotal : 0.0;
    ratioTable()[label] = {1000.0 * oursTotal / state.iterations(), 1000.0 * directTotal / state.iterations()};
}

// range(1): the step in ten-thousandths of the weight (the slider's unit): 10 for a key step,
// 500 for a drag across a twentieth of the range.
void BM_FixedBorderResolve(benchmark::State& state)
{
    Enriched_polyhedron* mesh = disk(static_cast<int>(state.range(0)));
    const double step = state.range(1) / 10000.0;
    MeshParameterization p(mesh);
    p.setupFixedBorder();
    p.solveFixedBorder();
    const CsrMatrix csr = p.m_combined;
    state.counters["vertices"] = p.m_vertexCount;
    double w = 0.5;
    compare(
        state, "fixed border re-solve/" + std::to_string(state.range(0)) + "/" + std::to_string(state.range(1)),
        [&] {
            p.m_w = (w = w == 0.5 ? 0.5 + step : 0.5);  // a slider step: a new weight
            return p.solveFixedBorder();
        },
        [&] {
            return umfpackDirect(csr, {p.m_bu, p.m_bv});
        });
}

void BM_NaturalBorder(benchmark::State& state)
{
    Enriched_polyhedron* mesh = disk(static_cast<int>(state.range(0)));
    MeshParameterization p(mesh);
    p.setupNaturalBorder();
    clearPickedVertices(*mesh);
    p.solveNaturalBorder();
    const CsrMatrix csr = p.m_combined;
    state.counters["vertices"] = p.m_vertexCount;
    compare(
        state, "natural border/" + std::to_string(state.range(0)), [&] { return p.solveNaturalBorder(); }, [&] { return umfpackDirect(csr, {p.m_naturalRhs}); });
}

void BM_FixedBorderSetup(benchmark::State& state)
{
    Enriched_polyhedron* mesh = disk(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MeshParameterization p(mesh);
        benchmark::DoNotOptimize(p.setupFixedBorder());
    }
}

// first: every build is a new field's first (nothing kept from an earlier build); otherwise one
// field is built again and again, as the dialog does when it is shown again.
void harmonic(benchmark::State& state, const std::string& label, Enriched_polyhedron* mesh, bool first)
{
    HarmonicField field(mesh);
    RowMat L;
    std::vector<double> b[3];
    field.assemble(L, b);
    CsrMatrix csr;
    rowMatToCsr(csr, L);
    state.counters["vertices"] = static_cast<double>(mesh->size_of_vertices());
    compare(
        state, label + "/" + std::to_string(state.range(0)),
        [&] {
            if (!first)
                return field.build();
            HarmonicField fresh(mesh);
            return fresh.build();
        },
        [&] {
            return cholmodDirect(csr, {b[0], b[1], b[2]});
        });
}

void BM_HarmonicDisk(benchmark::State& state)
{
    harmonic(state, "harmonic field, disk, with rebuilds", disk(static_cast<int>(state.range(0))), false);
}

void BM_HarmonicSphere(benchmark::State& state)
{
    harmonic(state, "harmonic field, sphere, with rebuilds", sphere(static_cast<int>(state.range(0))), false);
}

void BM_HarmonicDiskFirstBuild(benchmark::State& state)
{
    harmonic(state, "harmonic field, disk, first build", disk(static_cast<int>(state.range(0))), true);
}

void BM_HarmonicSphereFirstBuild(benchmark::State& state)
{
    harmonic(state, "harmonic field, sphere, first build", sphere(static_cast<int>(state.range(0))), true);
}

}  // namespace

BENCHMARK(BM_FixedBorderSetup)->Arg(10000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedBorderResolve)
    ->Args({10000, 10})
    ->Args({25000, 10})
    ->Args({100000, 10})
    ->Args({25000, 500})
    ->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_NaturalBorder)->Arg(10000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
// The field is built again on the same mesh and picks (as the dialog does when it is shown again):
// the large sizes run four builds rather than the one that the minimum time would allow.
BENCHMARK(BM_HarmonicDisk)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_HarmonicDisk)->Arg(100000)->Iterations(4)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_HarmonicSphere)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_HarmonicSphere)->Arg(100000)->Iterations(4)->Unit(benchmark::kMillisecond)->UseManualTime();
// A new field each time: the first build alone, with no factorisation to reuse.
BENCHMARK(BM_HarmonicDiskFirstBuild)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_HarmonicDiskFirstBuild)->Arg(100000)->Iterations(4)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_HarmonicSphereFirstBuild)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_HarmonicSphereFirstBuild)->Arg(100000)->Iterations(4)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv)
{
    platform::useClassicNumericLocale();
    if (!benchratio::runBenchmarks(argc, argv))
        return 1;
    for (const auto& [label, t] : ratioTable())
        benchratio::printRatioLine(label, t.first, t.second);
    std::fflush(stdout);
    return 0;
}
