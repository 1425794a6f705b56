// Measures one drag step at the accepted "#Slice:" limit: the time of the step and the peak
// memory of the process while it runs (VmHWM, reset before the step), with "large table" on and
// off, at several drag lengths. Shapes: a 1000 x 40 box on the two-node layout, the same box with
// five 20 x 20 holes ("holes"), and a triangular ring 40 wide on the three-cage triangle layout.
// Not a Google Benchmark: one step per case is all a step of this size allows, so each case runs
// once and prints one line.
// With "raw" the cages are solved without the step bound (the solvers called directly), which
// shows what the bound keeps a step from; the estimate of the bound is printed beside it.
// Each line ends with the work the step's tables counted, in units of the bound, and the states
// per cell of each cage's last table as a line over its layers. QM_SLICES sets another "#Slice:"
// count, QM_AUTOCOR another repetition weight (the panel's 0.08 by default), QM_ONE_SET drags one
// set through the factors in turn.
//   bench_synthesis_steplimit [box|holes|ring] [on|off] [bounded|raw] [factor...]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchFixture.h"
#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/MultiPolygon.h"
#include "polygon/PolygonGlobals.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisDrivers.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/synthesis/RingFixture.h"

namespace {

long peakKiB()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::unique_ptr<CPolygon> rect(double x1, double y1)
{
    auto p = std::make_unique<CPolygon>();
    for (auto [x, y] : {std::pair{0.0, 0.0}, {x1, 0.0}, {x1, y1}, {0.0, y1}})
        p->m_pts.push_back(new Point2D(x, y));
    p->m_closed = true;
    p->update(true);
    return p;
}

std::unique_ptr<CPolygon> line(const std::vector<Point2D>& pts)
{
    auto p = std::make_unique<CPolygon>();
    for (const Point2D& v : pts)
        p->m_pts.push_back(new Point2D(v));
    p->m_closed = true;
    p->update(true);
    return p;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string shape = argc > 1 ? argv[1] : "box";
    const bool large = !(argc > 2 && std::strcmp(argv[2], "off") == 0);
    const bool raw = argc > 3 && std::strcmp(argv[3], "raw") == 0;
    std::vector<double> factors;
    for (int i = 4; i < argc; ++i)
        factors.push_back(std::stod(argv[i]));
    if (factors.empty())
        factors = {1.05, 2.0, 4.0};
    struct CountingBoxes final : public platform::MessageSink {
        int count = 0;
        int show(platform::MessageKind, const std::string&, const std::string&) override
        {
            ++count;
            return platform::kOk;
        }
    } sink;
    platform::setMessageSink(&sink);
    // With QM_ONE_SET the factors are drags of one set in turn (what its tables held is known to
    // the next step), else each factor drags a set of its own.
    const bool oneSet = std::getenv("QM_ONE_SET") != nullptr;
    std::unique_ptr<CMultiPolygon> owned;
    for (double f : factors) {
        if (!oneSet || !owned) {
            owned.reset();
            resetPolygonGlobals();
            resetLineDrawingGlobals();
            resetSynthesisGlobals();
            // The panel's start values.
            g_targetComponents = 1;
            g_targetHoles = 1;
            g_autoCor = std::getenv("QM_AUTOCOR") ? std::stof(std::getenv("QM_AUTOCOR")) : 0.08f;
            g_uniformSlicing = true;
            g_largeTable = large;
            owned = std::make_unique<CMultiPolygon>();
            if (shape == "ring") {
                g_graphLayout = 0;
                const auto outerCorners = synthtest::ringTriangle(20), innerCorners = synthtest::ringTriangle(-20);
                auto outer = line({outerCorners.begin(), outerCorners.end()});
                auto inner = line({innerCorners.begin(), innerCorners.end()});
                inner->reverse();
                outer->m_holes.push_back(PolygonPtr(inner.release()));
                outer->update(true);
                owned->addLine(outer.release(), true);
            } else if (shape == "holes") {
                auto outer = rect(1000, 40);
                for (int i = 0; i < 5; ++i) {
                    auto hole =
                        line({{55.0 + 180 * i, 10}, {75.0 + 180 * i, 10}, {75.0 + 180 * i, 30}, {55.0 + 180 * i, 30}});
                    hole->reverse();
                    outer->m_holes.push_back(PolygonPtr(hole.release()));
                }
                outer->update(true);
                owned->addLine(outer.release(), true);
            } else {
                owned->addLine(rect(1000, 40).release(), true);
            }
            SynthesisContext& S = owned->synthesis();
            S.m_sliceNum = std::getenv("QM_SLICES") ? std::atoi(std::getenv("QM_SLICES")) : maxUniformSliceNum(*owned);
            bool ok = false;
            {
                synthbench::Silence quiet;
                ok = owned->initSynthesis();
            }
            if (!ok) {
                std::printf("%s: init refused\n", shape.c_str());
                return 1;
            }
        }
        CMultiPolygon& set = *owned;
        SynthesisContext& S = set.synthesis();
        // Node 1 away from its anchor along their edge, the edge f times its length as built.
        const int anchor = S.m_nodeNeighbours[1][0];
        const Point2D a = S.m_ArtiGraph_V[static_cast<size_t>(anchor)], b = S.m_ArtiGraph_V[1];
        const Point2D to = a + (b - a) * f;
        S.m_selectedNode = 1;
        set.moveGraphNodeAlongDirection(b.x - a.x, b.y - a.y, to.x, to.y);
        {
            synthbench::Silence quiet;
            set.solveGraphDeformation();
        }
        double bytes = 0.0, work = 0.0;
        for (int c : S.m_cagesToSynthesize) {
            const CageStepEstimate e = estimateCageStep(S, c);
            bytes += e.bytes;
            work += e.work;
        }
        // The step below solves the graph again: the cages must still look changed to it.
        const std::vector<int> changed = S.m_cagesToSynthesize;
        for (int c : changed)
            S.m_cagePieceNum[static_cast<size_t>(c)] = -1;
        sink.count = 0;
        resetPeak();
        const long before = peakKiB();
        const auto t0 = std::chrono::steady_clock::now();
        {
            synthbench::Silence quiet;
            if (raw) {
                set.solveGraphDeformation();
                for (int c : changed) {
                    if (g_largeTable) {
                        set.printDpPath(c, true);
                    } else {
                        set.buildCageSearch(c);
                        set.rev_synth(c, false);
                    }
                }
            } else {
                set.resynthesizeAllCages(true);
            }
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::string pieces, states;
        for (size_t c = 0; c < S.m_cagePieceNum.size(); ++c)
            pieces += (c ? "," : "") + std::to_string(S.m_cagePieceNum[c]);
        char line[64];
        for (size_t c = 0; c < S.m_cageTableStates.size(); ++c) {
            std::snprintf(line, sizeof line, "%s%.3g + %.3g t", c ? ", " : "", S.m_cageTableStates[c].base,
                          S.m_cageTableStates[c].growth);
            states += line;
        }
        std::printf(
            "%s slices %d large table %s %s x%.2f: pieces %s, estimate %.3f GB %.3g visits; %.2f s, "
            "peak %.2f GB (%.2f GB before), table peak %.3f GB, table work %.3g (step %.3g "
            "units), states per cell %s, %d box(es)\n",
            shape.c_str(), S.m_sliceNum, large ? "on" : "off", raw ? "raw" : "bounded", f, pieces.c_str(),
            bytes / 1073741824.0, work, s, static_cast<double>(peakKiB()) / 1048576.0,
            static_cast<double>(before) / 1048576.0, static_cast<double>(S.m_DPtable.stats.peakBytes) / 1073741824.0,
            S.m_DPtable.stats.work, S.m_stepWork, states.c_str(), sink.count);
        std::fflush(stdout);
    }
    platform::setMessageSink(nullptr);
    return 0;
}
