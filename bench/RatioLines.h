#pragma once
// The ratio lines of benchmarks that time our code and its reference as two benchmarks with the
// same arguments: after the usual table, one line per pair and argument,
//   "<label>/<arg>: ours <t> ms, reference <t> ms, ratio <ours / reference>"
// from the real times per iteration of the two runs. Use runWithRatioLines as the main body.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchratio {

struct Pair {
    std::string label;      // printed at the start of the line
    std::string ours;       // benchmark names without the argument
    std::string reference;
};

// One ratio line: "<label>: ours <t> ms, reference <t> ms, ratio <ours / reference>".
inline void printRatioLine(const std::string& label, double oursMs, double referenceMs)
{
    if (referenceMs > 0.0)
        std::printf("%s: ours %.3f ms, reference %.3f ms, ratio %.2f\n", label.c_str(), oursMs, referenceMs,
                    oursMs / referenceMs);
}

class Reporter : public benchmark::ConsoleReporter {
public:
    explicit Reporter(std::vector<Pair> pairs) : m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            const std::string base = name.substr(0, slash);
            std::string arg;
            if (slash != std::string::npos) {
                const auto end = name.find('/', slash + 1);
                arg = name.substr(slash + 1, end == std::string::npos ? std::string::npos : end - slash - 1);
            }
            // Milliseconds per iteration, whatever unit the table uses.
            m_ms[base][arg] = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Pair& p : m_pairs) {
            const auto ours = m_ms.find(p.ours), reference = m_ms.find(p.reference);
            if (ours == m_ms.end() || reference == m_ms.end())
                continue;
            for (const auto& [arg, t] : ours->second) {
                const auto r = reference->second.find(arg);
                if (r == reference->second.end() || r->second <= 0.0)
                    continue;
                printRatioLine(p.label + (arg.empty() ? "" : "/") + arg, t, r->second);
            }
        }
        std::fflush(stdout);
    }

private:
    // Arguments in numeric order: a shorter string of digits is the smaller number.
    struct ArgOrder {
        bool operator()(const std::string& a, const std::string& b) const
        {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        }
    };
    std::vector<Pair> m_pairs;
    std::map<std::string, std::map<std::string, double, ArgOrder>> m_ms;
};

// The usual run with the console reporter, for programs that time both sides in one benchmark
// and print their ratio lines afterwards; false for arguments the library does not know.
inline bool runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

inline int runWithRatioLines(int argc, char** argv, std::vector<Pair> pairs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchratio
