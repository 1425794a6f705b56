// Loading line sets of 2,000, 32,000 and 256,000 two-vertex lines: a polygon set file (".sply")
// and a polyline file (".arc") loaded and then appended once more. The reference reads the same
// file and converts every number in it with strtod, building nothing; each run prints the time per
// line (of which destroy_us_per_line frees the set), the page faults per line (faults_per_line:
// pages the set touched for the first time) and the ratio to the reference, which stays
// flat when loading grows linearly; after the table, a ratio line per run (as bench/RatioLines.h prints them) and the growth of the time per
// line from the smallest set to the largest. The allocator is set up as the workbench sets it at
// start-up (support/Allocator.h).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "bench/RatioLines.h"
#include "linedrawing/MultiPolygon.h"
#include "support/Allocator.h"

namespace {

// Sends standard output to /dev/null while alive (the loaders print a line each).
class Quiet {
public:
    Quiet()
    {
        std::fflush(nullptr);
        m_saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~Quiet()
    {
        std::fflush(nullptr);
        dup2(m_saved, 1);
        close(m_saved);
    }

private:
    int m_saved;
};

// A temporary folder for the files, removed with everything in it when the program ends.
struct TempFolder {
    std::string path;
    TempFolder()
    {
        char pattern[] = "/tmp/qm_load_bench_XXXXXX";
        if (const char* made = mkdtemp(pattern))
            path = made;
    }
    ~TempFolder()
    {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

std::string folder()
{
    static TempFolder dir;
    return dir.path.empty() ? std::string("/tmp") : dir.path;
}

double coordinate(int line, int k) { return (line % 977) * 1.5 + k * 0.75 + (line / 977) * 0.125; }

// A polygon set file of n two-vertex lines, written by the line set itself.
std::string polygonFile(int n)
{
    const std::string path = folder() + "/lines" + std::to_string(n) + ".sply";
    std::ifstream exists(path);
    if (exists)
        return path;
    CMultiPolygon set;
    for (int i = 0; i < n; ++i) {
        auto* p = new CPolygon();
        p->m_pts.push_back(new Point2D(coordinate(i, 0), coordinate(i, 1)));
        p->m_pts.push_back(new Point2D(coordinate(i, 2), coordinate(i, 3)));
        p->update(true);
        set.addLine(p, true);
    }
    set.updateLineIndices();
    set.savePolygons(path.c_str());
    return path;
}

// A polyline file of n two-point polylines.
std::string arcFile(int n)
{
    const std::string path = folder() + "/lines" + std::to_string(n) + ".arc";
    std::ifstream exists(path);
    if (exists)
        return path;
    std::ofstream out(path);
    char buf[64];
    for (int i = 0; i < n; ++i) {
        out << "P" << i << "\n";
        for (int k = 0; k < 2; ++k) {
            std::snprintf(buf, sizeof buf, "%.4f,%.4f\n", coordinate(i, 2 * k), coordinate(i, 2 * k + 1));
            out << buf;
        }
        out << "END\n";
    }
    out << "END\n";
    return path;
}

// The reference: read the file and convert every number in it.
double readNumbers(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    double sum = 0.0;
    const char* p = s.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-') {
            char* end = nullptr;
            sum += std::strtod(p, &end);
            p = end > p ? end : p + 1;
        } else {
            ++p;
        }
    }
    return sum;
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Per benchmark name and line count: ours and reference in ms per run, microseconds per line.
struct Result {
    double ours = 0.0, reference = 0.0, perLine = 0.0;
};
std::map<std::string, std::map<int, Result>>& results()
{
    static std::map<std::string, std::map<int, Result>> r;
    return r;
}

template <class Load>
void compare(benchmark::State& state, const char* name, const std::string& path, int reads, Load load)
{
    using clock = std::chrono::steady_clock;
    double ours = 0.0, reference = 0.0, destroy = 0.0;
    long runs = 0, faults = 0;
    int lines = 0;
    for (auto _ : state) {
        const long f0 = minorFaults();
        auto t0 = clock::now();
        {
            Quiet quiet;
            auto set = std::make_unique<CMultiPolygon>();
            load(*set);
            lines = set->getLineNum();
            auto td = clock::now();
            set.reset();
            destroy += std::chrono::duration<double>(clock::now() - td).count();
        }
        auto t1 = clock::now();
        faults += minorFaults() - f0;
        double sum = 0.0;
        for (int r = 0; r < reads; ++r)
            sum += readNumbers(path);
        benchmark::DoNotOptimize(sum);
        auto t2 = clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        ours += s;
        reference += std::chrono::duration<double>(t2 - t1).count();
        ++runs;
        state.SetIterationTime(s);
    }
    if (runs > 0) {
        state.counters["lines"] = lines;
        state.counters["destroy_us_per_line"] = lines > 0 ? 1e6 * destroy / runs / lines : 0.0;
        state.counters["faults_per_line"] = lines > 0 ? static_cast<double>(faults) / runs / lines : 0.0;
        state.counters["ours_ms"] = 1e3 * ours / runs;
        state.counters["us_per_line"] = lines > 0 ? 1e6 * ours / runs / lines : 0.0;
        state.counters["ratio"] = reference > 0 ? ours / reference : 0.0;
        results()[name][static_cast<int>(state.range(0))] =
            Result{1e3 * ours / runs, 1e3 * reference / runs, lines > 0 ? 1e6 * ours / runs / lines : 0.0};
    }
}

void BM_LoadPolygonsFile(benchmark::State& state)
{
    const std::string path = polygonFile(static_cast<int>(state.range(0)));
    compare(state, "polygon set load", path, 1, [&](CMultiPolygon& set) { set.loadPolygonsFile(path.c_str(), false); });
}

void BM_LoadArcFileAndAppend(benchmark::State& state)
{
    const std::string path = arcFile(static_cast<int>(state.range(0)));
    compare(state, "polyline load and append", path, 2, [&](CMultiPolygon& set) {
        set.loadArcFile(path.c_str(), false, 1000);
        set.loadArcFile(path.c_str(), true, 1000);
    });
}

}  // namespace

BENCHMARK(BM_LoadPolygonsFile)->Arg(2000)->Arg(32000)->Arg(256000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadArcFileAndAppend)->Arg(2000)->Arg(32000)->Arg(256000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The allocator as the workbench sets it at start-up.
    tuneAllocator();
    if (!benchratio::runBenchmarks(argc, argv))
        return 1;
    for (const auto& [name, runs] : results()) {
        for (const auto& [n, r] : runs)
            benchratio::printRatioLine(name + "/" + std::to_string(n), r.ours, r.reference);
        if (runs.size() > 1 && runs.begin()->second.perLine > 0)
            std::printf("%s: %.3f us per line at %d lines, %.3f at %d, growth %.2f\n", name.c_str(),
                        runs.begin()->second.perLine, runs.begin()->first, runs.rbegin()->second.perLine,
                        runs.rbegin()->first, runs.rbegin()->second.perLine / runs.begin()->second.perLine);
    }
    std::fflush(stdout);
    return 0;
}
