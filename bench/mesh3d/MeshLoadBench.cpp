// Mesh loading, OBJ and OFF, on generated height fields of about 10k, 100k and 1M triangles.
// OBJ: our parse (file read into memory, points and facets) beside tinyobjloader's LoadObj
// (doubles); OFF: our parse beside CGAL's OFF read into the same polyhedron type (stream
// parse and incremental build). Our whole load (LoadMesh: parse, polyhedron, preparation with
// normals, counts and vertex buffers) is timed in parts. Ratios are printed at the end.
//
// Heap conditions: a large load spends much of its time on the first touch of fresh memory,
// so a side that finds freed pages still mapped from an earlier case runs much faster than one
// that does not. Every timed iteration therefore starts from a trimmed heap (malloc_trim, not
// timed), and the whole-load ratio comes from BM_OffWholeLoad, which times our load and CGAL's
// read in turns (the order swapping every iteration, after an untimed turn of each) and counts
// the page faults of each.
#include <benchmark/benchmark.h>

#include <CGAL/IO/Polyhedron_iostream.h>
#include <tiny_obj_loader.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/QuietStdout.h"
#include "bench/TempFolder.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"

namespace {

// The meshes go to a folder removed when the program ends (bench/TempFolder.h).
benchtemp::Folder& folder()
{
    return benchtemp::folder("qm-meshbench-");
}

void append(std::string& out, double v)
{
    char buffer[32];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 9).ptr);
}

// A wavy height field of about `triangles` triangles, written as OBJ and OFF; returns the path
// without extension.
std::string meshFiles(int triangles)
{
    static std::map<int, std::string> made;
    auto it = made.find(triangles);
    if (it != made.end())
        return it->second;
    const int cells = static_cast<int>(std::lround(std::sqrt(triangles / 2.0)));
    const int side = cells + 1;
    std::string points, offPoints, objFacets, offFacets;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const double x = i * 0.01, y = j * 0.01, z = 0.05 * std::sin(7 * x) * std::cos(5 * y);
            points += "v ";
            std::string p;
            append(p, x);
            p += ' ';
            append(p, y);
            p += ' ';
            append(p, z);
            points += p + "\n";
            offPoints += p + "\n";
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const int a = j * side + i, b = a + 1, c = a + side + 1, d = a + side;
            const int tri[2][3] = {{a, b, c}, {a, c, d}};
            for (const auto& t : tri) {
                objFacets += "f " + std::to_string(t[0] + 1) + " " + std::to_string(t[1] + 1) + " " + std::to_string(t[2] + 1) + "\n";
                offFacets += "3 " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) + "\n";
            }
        }
    const std::string name = "grid" + std::to_string(triangles);
    const std::string base = folder().path() + "/" + name;
    std::ofstream(folder().file(name + ".obj"), std::ios::binary) << points << objFacets;
    std::ofstream(folder().file(name + ".off"), std::ios::binary)
        << "OFF\n" << side * side << " " << 2 * cells * cells << " 0\n" << offPoints << offFacets;
    made[triangles] = base;
    return base;
}

// Gives the freed memory back to the system outside the timing, so that every iteration starts
// from the same heap conditions.
void trimHeap(benchmark::State& state)
{
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

void BM_ObjParse(benchmark::State& state)
{
    const std::string path = meshFiles(static_cast<int>(state.range(0))) + ".obj";
    for (auto _ : state) {
        trimHeap(state);
        std::string data;
        readWholeFile(path, data);
        MeshSoup soup;
        MeshReadReport report;
        parseObj(data, soup, report);
        benchmark::DoNotOptimize(soup.points.data());
    }
}

void BM_TinyObjLoad(benchmark::State& state)
{
    const std::string path = meshFiles(static_cast<int>(state.range(0))) + ".obj";
    for (auto _ : state) {
        trimHeap(state);
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr, true);
        benchmark::DoNotOptimize(attrib.vertices.data());
    }
}

void BM_OffParse(benchmark::State& state)
{
    const std::string path = meshFiles(static_cast<int>(state.range(0))) + ".off";
    for (auto _ : state) {
        trimHeap(state);
        std::string data;
        readWholeFile(path, data);
        MeshSoup soup;
        MeshReadReport report;
        parseOff(data, soup, report);
        benchmark::DoNotOptimize(soup.points.data());
    }
}

template <bool obj>
void BM_ParseAndBuild(benchmark::State& state)
{
    const std::string path = meshFiles(static_cast<int>(state.range(0))) + (obj ? ".obj" : ".off");
    for (auto _ : state) {
        trimHeap(state);
        std::string data;
        readWholeFile(path, data);
        MeshSoup soup;
        MeshReadReport report;
        if (obj)
            parseObj(data, soup, report);
        else
            parseOff(data, soup, report);
        Enriched_polyhedron mesh;
        buildMesh(soup, mesh, report);
        benchmark::DoNotOptimize(mesh.size_of_facets());
    }
}

template <bool obj>
void BM_LoadMesh(benchmark::State& state)
{
    const std::string path = meshFiles(static_cast<int>(state.range(0))) + (obj ? ".obj" : ".off");
    QuietStdout quiet;
    for (auto _ : state) {
        trimHeap(state);
        Enriched_polyhedron* mesh = nullptr;
        LoadMesh(path, mesh, true, 1.0, true);
        benchmark::DoNotOptimize(mesh);
        delete mesh;
    }
}

void BM_CgalOffRead(benchmark::State& state)
{
    const std::string path = meshFiles(static_cast<int>(state.range(0))) + ".off";
    for (auto _ : state) {
        trimHeap(state);
        Enriched_polyhedron mesh;
        std::ifstream in(path);
        in.imbue(std::locale::classic());
        in >> static_cast<Enriched_polyhedron::Base&>(mesh);
        benchmark::DoNotOptimize(mesh.size_of_facets());
    }
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// What BM_OffWholeLoad adds up for one side: wall and processor milliseconds, page faults.
struct SideTotals {
    double ms = 0;
    double cpuMs = 0;
    double faults = 0;
};

// One timed side of BM_OffWholeLoad, from a trimmed heap.
template <class Load>
void timeSide(Load load, SideTotals& totals)
{
    malloc_trim(0);
    const long faultsBefore = minorFaults();
    const double cpuBefore = processCpuMs();
    const auto start = std::chrono::steady_clock::now();
    load();
    totals.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    totals.cpuMs += processCpuMs() - cpuBefore;
    totals.faults += static_cast<double>(minorFaults() - faultsBefore);
}

// Our whole load and CGAL's OFF read in turns, each from a trimmed heap, the order swapping every
// iteration; the counters hold each side's mean wall and processor time and page faults. The
// processor time (kernel time for the page faults included) is what other work on a shared
// machine disturbs least.
void BM_OffWholeLoad(benchmark::State& state)
{
    const std::string path = meshFiles(static_cast<int>(state.range(0))) + ".off";
    QuietStdout quiet;
    SideTotals ours, cgal;
    auto loadOurs = [&] {
        Enriched_polyhedron* mesh = nullptr;
        LoadMesh(path, mesh, true, 1.0, true);
        benchmark::DoNotOptimize(mesh);
        delete mesh;
    };
    auto readCgal = [&] {
        Enriched_polyhedron mesh;
        std::ifstream in(path);
        in.imbue(std::locale::classic());
        in >> static_cast<Enriched_polyhedron::Base&>(mesh);
        benchmark::DoNotOptimize(mesh.size_of_facets());
    };
    // One untimed turn of each first: the first large load in a process runs much slower (the
    // system finds fresh memory for it), whichever side makes it.
    SideTotals untimed;
    timeSide(loadOurs, untimed);
    timeSide(readCgal, untimed);
    std::int64_t turn = 0;
    for (auto _ : state) {
        if (turn++ % 2 == 0) {
            timeSide(loadOurs, ours);
            timeSide(readCgal, cgal);
        } else {
            timeSide(readCgal, cgal);
            timeSide(loadOurs, ours);
        }
    }
    const double n = static_cast<double>(turn);
    state.counters["ours_ms"] = ours.ms / n;
    state.counters["cgal_ms"] = cgal.ms / n;
    state.counters["ours_cpu_ms"] = ours.cpuMs / n;
    state.counters["cgal_cpu_ms"] = cgal.cpuMs / n;
    state.counters["ours_faults"] = ours.faults / n;
    state.counters["cgal_faults"] = cgal.faults / n;
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ObjParse)->Apply(sizes);
BENCHMARK(BM_TinyObjLoad)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_ParseAndBuild, true)->Name("BM_ObjBuild")->Apply(sizes);
BENCHMARK_TEMPLATE(BM_LoadMesh, true)->Name("BM_ObjLoadMesh")->Apply(sizes);
BENCHMARK(BM_OffParse)->Apply(sizes);
BENCHMARK(BM_CgalOffRead)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_ParseAndBuild, false)->Name("BM_OffBuild")->Apply(sizes);
BENCHMARK_TEMPLATE(BM_LoadMesh, false)->Name("BM_OffLoadMesh")->Apply(sizes);
// Whole pairs, an even count so that each side goes first equally often.
BENCHMARK(BM_OffWholeLoad)->Arg(10000)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffWholeLoad)->Arg(100000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffWholeLoad)->Arg(1000000)->Iterations(6)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            if (slash == std::string::npos)
                continue;
            const std::string size = name.substr(slash + 1, name.find('/', slash + 1) - slash - 1);
            const std::string family = name.substr(0, slash);
            m_times[family][std::stoi(size)] = run.GetAdjustedRealTime();
            for (const auto& [counter, value] : run.counters)
                m_times[family + "." + counter][std::stoi(size)] = value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto t = [&](const char* name, int size) {
            auto a = m_times.find(name);
            if (a == m_times.end())
                return 0.0;
            auto b = a->second.find(size);
            return b == a->second.end() ? 0.0 : b->second;
        };
        for (int size : {10000, 100000, 1000000}) {
            const double objParse = t("BM_ObjParse", size), tiny = t("BM_TinyObjLoad", size);
            const double objBuild = t("BM_ObjBuild", size), objLoad = t("BM_ObjLoadMesh", size);
            const double offParse = t("BM_OffParse", size), cgal = t("BM_CgalOffRead", size);
            const double offBuild = t("BM_OffBuild", size), offLoad = t("BM_OffLoadMesh", size);
            std::printf("%7d triangles\n", size);
            if (tiny > 0 && objParse > 0)
                std::printf("  OBJ: parse %.1f ms, polyhedron %.1f ms, preparation %.1f ms, whole load %.1f ms; "
                            "tinyobjloader %.1f ms; parse ratio %.2f, whole-load ratio %.2f\n",
                            objParse, objBuild - objParse, objLoad - objBuild, objLoad, tiny, objParse / tiny,
                            objLoad / tiny);
            if (cgal > 0 && offParse > 0)
                std::printf("  OFF: parse %.1f ms, polyhedron %.1f ms, preparation %.1f ms, whole load %.1f ms; "
                            "CGAL OFF read %.1f ms; parse ratio %.2f, parse+polyhedron ratio %.2f\n",
                            offParse, offBuild - offParse, offLoad - offBuild, offLoad, cgal, offParse / cgal,
                            offBuild / cgal);
            const double ours = t("BM_OffWholeLoad.ours_ms", size), reference = t("BM_OffWholeLoad.cgal_ms", size);
            const double oursCpu = t("BM_OffWholeLoad.ours_cpu_ms", size);
            const double referenceCpu = t("BM_OffWholeLoad.cgal_cpu_ms", size);
            if (ours > 0 && reference > 0 && referenceCpu > 0)
                std::printf("  OFF in turns: whole load %.1f ms (processor %.1f ms, %.0f page faults), CGAL OFF read "
                            "%.1f ms (processor %.1f ms, %.0f page faults); whole-load ratio %.2f (processor time), "
                            "%.2f (wall time)\n",
                            ours, oursCpu, t("BM_OffWholeLoad.ours_faults", size), reference, referenceCpu,
                            t("BM_OffWholeLoad.cgal_faults", size), oursCpu / referenceCpu, ours / reference);
        }
    }

private:
    std::map<std::string, std::map<int, double>> m_times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
