// Loading line sets of 2,000, 32,000 and 256,000 two-vertex lines: a polygon set file (".sply")
// and a polyline file (".arc") loaded and then appended once more. The reference reads the same
// file and converts every number in it with strtod, building nothing.
//
// Every run takes the set's memory from the system, as the first open after start-up does: the
// heap is trimmed before each run (outside the time), so the page faults per line are the same at
// every size and the growth of the time per line from the smallest set to the largest shows what
// grows with the set. On a virtual machine a page touched for the first time costs about a
// microsecond, close to a line's whole work: a table whose small sets reuse the memory of the run
// before and whose largest set (one run, beyond what the allocator keeps) takes fresh pages shows
// that cost as growth. Each row gives the time per line (of which destroy_us_per_line frees the
// set), the page faults per line (faults_per_line) and the ratio to the reference; after the table,
// a ratio line per run (as bench/RatioLines.h prints them) and the growth. Last, the same growth
// for the first load in a new process (the median of three processes per size), which the trimmed
// runs should match.
// The allocator is set up as the workbench sets it at start-up (support/Allocator.h).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RatioLines.h"
#include "bench/TempFolder.h"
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

// The files go to a folder removed when the program ends (bench/TempFolder.h).
benchtemp::Folder& folder()
{
    return benchtemp::folder("qm-loadbench-");
}

double coordinate(int line, int k) { return (line % 977) * 1.5 + k * 0.75 + (line / 977) * 0.125; }

// A polygon set file of n two-vertex lines, written by the line set itself.
std::string polygonFile(int n)
{
    const std::string path = folder().file("lines" + std::to_string(n) + ".sply");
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
    const std::string path = folder().file("lines" + std::to_string(n) + ".arc");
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

// The two loads timed, by the name a new process is told to run.
void loadPolygons(CMultiPolygon& set, const std::string& path) { set.loadPolygonsFile(path.c_str(), false); }
void loadArcAndAppend(CMultiPolygon& set, const std::string& path)
{
    set.loadArcFile(path.c_str(), false, 1000);
    set.loadArcFile(path.c_str(), true, 1000);
}
using LoadFn = void (*)(CMultiPolygon&, const std::string&);
struct Kind {
    const char* label;  // as the ratio and growth lines name it
    const char* key;    // as a new process is told it
    LoadFn load;
    std::string (*file)(int);
    int reads;  // reads of the file the reference makes
};
const Kind kKinds[] = {{"polygon set load", "sply", loadPolygons, polygonFile, 1},
                       {"polyline load and append", "arc", loadArcAndAppend, arcFile, 2}};

// One load of a new set into memory taken from the system, and its freeing, with standard output
// silenced; the seconds it took, the page faults it made and the lines it held.
struct LoadRun {
    double seconds = 0.0, destroySeconds = 0.0;
    long faults = 0;
    int lines = 0;
};
LoadRun timeLoad(LoadFn load, const std::string& path)
{
    using clock = std::chrono::steady_clock;
    LoadRun run;
    malloc_trim(0);
    const long f0 = minorFaults();
    const auto t0 = clock::now();
    {
        Quiet quiet;
        auto set = std::make_unique<CMultiPolygon>();
        load(*set, path);
        run.lines = set->getLineNum();
        const auto td = clock::now();
        set.reset();
        run.destroySeconds = std::chrono::duration<double>(clock::now() - td).count();
    }
    run.seconds = std::chrono::duration<double>(clock::now() - t0).count();
    run.faults = minorFaults() - f0;
    return run;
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

void compare(benchmark::State& state, const Kind& kind)
{
    const std::string path = kind.file(static_cast<int>(state.range(0)));
    double ours = 0.0, reference = 0.0, destroy = 0.0;
    long runs = 0, faults = 0;
    int lines = 0;
    for (auto _ : state) {
        const LoadRun run = timeLoad(kind.load, path);
        lines = run.lines;
        destroy += run.destroySeconds;
        faults += run.faults;
        const auto t1 = std::chrono::steady_clock::now();
        double sum = 0.0;
        for (int r = 0; r < kind.reads; ++r)
            sum += readNumbers(path);
        benchmark::DoNotOptimize(sum);
        ours += run.seconds;
        reference += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        ++runs;
        state.SetIterationTime(run.seconds);
    }
    if (runs > 0) {
        state.counters["lines"] = lines;
        state.counters["destroy_us_per_line"] = lines > 0 ? 1e6 * destroy / runs / lines : 0.0;
        state.counters["faults_per_line"] = lines > 0 ? static_cast<double>(faults) / runs / lines : 0.0;
        state.counters["ours_ms"] = 1e3 * ours / runs;
        state.counters["us_per_line"] = lines > 0 ? 1e6 * ours / runs / lines : 0.0;
        state.counters["ratio"] = reference > 0 ? ours / reference : 0.0;
        results()[kind.label][static_cast<int>(state.range(0))] =
            Result{1e3 * ours / runs, 1e3 * reference / runs, lines > 0 ? 1e6 * ours / runs / lines : 0.0};
    }
}

void BM_LoadPolygonsFile(benchmark::State& state) { compare(state, kKinds[0]); }
void BM_LoadArcFileAndAppend(benchmark::State& state) { compare(state, kKinds[1]); }

// The first load in a new process: this program run again as "--first-load KIND PATH", which
// prints the microseconds and page faults per line of one load and its freeing; the median of
// three processes. False when a process could not be run or said nothing.
bool firstLoadInNewProcess(const Kind& kind, const std::string& path, double& usPerLine, double& faultsPerLine)
{
    std::vector<std::pair<double, double>> runs;
    for (int k = 0; k < 3; ++k) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string self = "/proc/self/exe", flag = "--first-load", key = kind.key, file = path;
        char* args[] = {self.data(), flag.data(), key.data(), file.data(), nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string said;
        char buf[256];
        for (ssize_t got; (got = read(out[0], buf, sizeof buf)) > 0;)
            said.append(buf, static_cast<size_t>(got));
        close(out[0]);
        if (spawned != 0)
            return false;
        int status = 0;
        waitpid(pid, &status, 0);
        double us = 0.0, faults = 0.0;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(said.c_str(), "%lf %lf", &us, &faults) != 2)
            return false;
        runs.emplace_back(us, faults);
    }
    std::sort(runs.begin(), runs.end());
    usPerLine = runs[1].first;
    faultsPerLine = runs[1].second;
    return true;
}

// The new process's side: one load, its figures written to standard output.
int runFirstLoad(const char* key, const std::string& path)
{
    for (const Kind& kind : kKinds) {
        if (std::string(key) != kind.key)
            continue;
        const LoadRun run = timeLoad(kind.load, path);
        if (run.lines <= 0)
            return 1;
        const std::string line = std::to_string(1e6 * run.seconds / run.lines) + " " +
                                 std::to_string(static_cast<double>(run.faults) / run.lines) + "\n";
        return write(1, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1;
    }
    return 1;
}

void printGrowth(const char* what, const std::string& label, int smallN, double small, int largeN, double large)
{
    if (small > 0)
        std::printf("%s%s: %.3f us per line at %d lines, %.3f at %d, growth %.2f\n", what, label.c_str(), small, smallN,
                    large, largeN, large / small);
}

}  // namespace

BENCHMARK(BM_LoadPolygonsFile)->Arg(2000)->Arg(32000)->Arg(256000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadArcFileAndAppend)->Arg(2000)->Arg(32000)->Arg(256000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The allocator as the workbench sets it at start-up.
    tuneAllocator();
    if (argc == 4 && std::string(argv[1]) == "--first-load")
        return runFirstLoad(argv[2], argv[3]);
    if (!benchratio::runBenchmarks(argc, argv))
        return 1;
    for (const auto& [name, runs] : results()) {
        for (const auto& [n, r] : runs)
            benchratio::printRatioLine(name + "/" + std::to_string(n), r.ours, r.reference);
        if (runs.size() > 1)
            printGrowth("", name, runs.begin()->first, runs.begin()->second.perLine, runs.rbegin()->first,
                        runs.rbegin()->second.perLine);
    }
    // The first load in a new process, at the sizes the table ran.
    for (const Kind& kind : kKinds) {
        const auto ran = results().find(kind.label);
        if (ran == results().end() || ran->second.size() < 2)
            continue;
        const int smallN = ran->second.begin()->first, largeN = ran->second.rbegin()->first;
        double small = 0.0, large = 0.0, smallFaults = 0.0, largeFaults = 0.0;
        if (!firstLoadInNewProcess(kind, kind.file(smallN), small, smallFaults) ||
            !firstLoadInNewProcess(kind, kind.file(largeN), large, largeFaults)) {
            std::printf("first load in a new process: %s: could not run this program again\n", kind.label);
            continue;
        }
        std::printf("first load in a new process: %s: %.2f and %.2f page faults per line\n", kind.label, smallFaults,
                    largeFaults);
        printGrowth("first load in a new process: ", kind.label, smallN, small, largeN, large);
    }
    std::fflush(stdout);
    return 0;
}
