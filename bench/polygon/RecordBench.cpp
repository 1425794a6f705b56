// Reading a polygon record: our checked reader against a bare sscanf loop over the same text
// (the reference does no checking and builds nothing but a vector of points).
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/RatioLines.h"
#include "platform/core/Text.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonText.h"

namespace {

// Builds a closed polygon of n points, x stepping by 0.5 and y cycling through 17 values in steps
// of 1.25, and returns its record text, so both benchmarks parse the same string; for n = 1000 the
// last point is (499.5, 12.5).
std::string recordOf(int n)
{
    CPolygon p;
    p.m_closed = true;
    for (int i = 0; i < n; ++i)
        p.m_pts.push_back(new Point2D(i * 0.5, (i % 17) * 1.25));
    return p.recordText();
}

void BM_ReadRecord(benchmark::State& state)
{
    const std::string text = recordOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A fresh reader and polygon in each iteration make every read start from the top of the
        // text, and their construction is timed with the read.
        PolygonTextReader reader;
        reader.setText(text, "bench");
        CPolygon p;
        benchmark::DoNotOptimize(p.readText(reader));
    }
    // One item per point, so the reported rate is points read per second for either reader.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReferenceSscanf(benchmark::State& state)
{
    const std::string text = recordOf(static_cast<int>(state.range(0)));
    // sscanf's %lf follows the decimal point of the current C locale; the scope is held around the
    // whole loop.
    platform::ClassicLocaleScope classic;
    for (auto _ : state) {
        std::vector<Point2D> pts;
        const char* s = text.c_str();
        int n = 0, c = 0, h = 0, used = 0;
        // The header is taken as a count and two integers joined by a comma; %n stores the
        // characters consumed so s can step past them.
        std::sscanf(s, "%d %d,%d\n%n", &n, &c, &h, &used);
        s += used;
        // The next two lines are skipped unread.
        for (int line = 0; line < 2; ++line)
            while (*s && *s++ != '\n') {
            }
        pts.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            double x, y;
            // The only check: the loop stops at the first line that does not yield two numbers.
            if (std::sscanf(s, "%lf %lf\n%n", &x, &y, &used) < 2)
                break;
            s += used;
            pts.emplace_back(x, y);
        }
        benchmark::DoNotOptimize(pts.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ReadRecord)->Arg(1000)->Arg(20000);
BENCHMARK(BM_ReferenceSscanf)->Arg(1000)->Arg(20000);
int main(int argc, char** argv)
{
    return benchratio::runWithRatioLines(argc, argv, {{"read record", "BM_ReadRecord", "BM_ReferenceSscanf"}});
}
