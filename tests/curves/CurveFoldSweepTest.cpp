// Random loops clicked on a deep bowl, with the bundled ladder laid along them through the real
// "3d curve" dialog: "synth" warns and "output" refuses exactly where the slab bent along the loop
// covers more than a trace of the bowl twice, measured on its own, the loop clicked either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "curves/CurveGlobals.h"
#include "curves/CurveOutput.h"
#include "curves/dialog/CurveDlg.h"
#include "linedrawing/MultiPolygon.h"
#include "synthesis/SynthesisContext.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/BentSlabMeasure.h"
#include "tests/curves/LadderOnSheet.h"

using namespace curvedlg;

namespace {

const char* const kSynthFold = "The walls laid along this curve would fold over themselves: ";
const char* const kOutputFold = "CDLG_3DCurve::onOutput() has quit. The walls would fold over themselves: ";
const char* const kNoAssembly = "No assembly of the shape fits the curve: ";

// A loop as a user clicks it: the sheet's vertices nearest to the clicks, none twice in a row.
struct RandomLoop {
    std::string name;
    std::vector<int> vertices;
};

// The sheet's point of vertex v, as "(x, y)".
std::string vertexPlace(int v)
{
    std::ostringstream s;
    s << "(" << -180.0 + 7.5 * (v % 49) << ", " << -120.0 + 7.5 * (v / 49) << ")";
    return s.str();
}

std::string clicksOf(const RandomLoop& loop)
{
    std::string text;
    for (int v : loop.vertices)
        text += (text.empty() ? "" : " ") + vertexPlace(v);
    return text;
}

// Uniform in [lo, hi) from the generator's raw output, the same with every standard library.
double uniform(std::mt19937& rng, double lo, double hi)
{
    return lo + (hi - lo) * (static_cast<double>(rng()) / 4294967296.0);
}

// `count` loops drawn from `seed`: 8 to 16 clicks round a centre (the sheet's own for half of
// them, up to 30 units aside in x and 20 in y for the others) at a radius of 72.5 to 100 units,
// each click up to 12% nearer or further and up to 0.3 of a step ahead or behind its even share of
// the turn, from any angle, counter-clockwise or clockwise.
std::vector<RandomLoop> randomLoops(std::uint32_t seed, int count)
{
    std::mt19937 rng(seed);
    std::vector<RandomLoop> loops;
    for (int i = 0; i < count; ++i) {
        const int clicks = 8 + static_cast<int>(rng() % 9);
        const bool aside = rng() % 2 == 1;
        const double cx = aside ? uniform(rng, -30.0, 30.0) : 0.0, cy = aside ? uniform(rng, -20.0, 20.0) : 0.0;
        const double radius = uniform(rng, 72.5, 100.0);
        const double from = uniform(rng, 0.0, 360.0);
        const double sense = rng() % 2 == 1 ? -1.0 : 1.0;
        RandomLoop loop{"loop" + std::to_string(i), {}};
        for (int k = 0; k < clicks; ++k) {
            const double degrees = from + sense * (k + uniform(rng, -0.3, 0.3)) * 360.0 / clicks;
            const double a = degrees * 3.141592653589793 / 180.0;
            const double r = radius * uniform(rng, 0.88, 1.12);
            const int v = curvetest::sheetVertex(cx + r * std::cos(a), cy + r * std::sin(a));
            if (loop.vertices.empty() || loop.vertices.back() != v)
                loop.vertices.push_back(v);
        }
        if (loop.vertices.front() == loop.vertices.back())
            loop.vertices.pop_back();
        loops.push_back(loop);
    }
    return loops;
}

constexpr std::uint32_t kSeed = 20261216u;
constexpr int kLoops = 129;

// What "synth" does along a loop: no assembly fits it, or it lays the ladder quietly, or it warns
// of a fold (and "output" refuses).
enum class Verdict { skipped, built, refused };

// The bundled ladder along loops on the deep bowl (the sheet's z times -2.5, 75 units deep).
class DeepBowlLoops : public curvetest::LadderOnSheet {
protected:
    std::string surfaceFile() override
    {
        return writtenSurface(sheetfold::reshapedSheet(samples + "sheet.off", sheetfold::Surface::deepBowl));
    }
    // The current curve emptied and clicked anew through `loop`'s vertices, then closed.
    void drawLoop(const RandomLoop& loop)
    {
        press(IDC_CLEAR);
        if (g_paramCurve->m_closed)
            press(IDC_CLOSE_OPEN);
        ASSERT_NO_FATAL_FAILURE(drawThrough(loop.vertices, true));
    }

    struct Judged {
        Verdict verdict = Verdict::skipped;
        double twice = 0.0;
        std::string said;
    };
    // "synth" along the current curve: skipped when it finds no assembly at the curve's length,
    // otherwise whether it warns of a fold, and the area the slab of what it laid covers twice.
    Judged synthAndMeasure(const std::string& what)
    {
        messages.messages.clear();
        press(IDC_SYNTH);
        Judged j;
        if (messages.messages.size() == 1 && messages.messages[0].text.rfind(kNoAssembly, 0) == 0)
            return j;
        EXPECT_LE(messages.messages.size(), 1u) << what;
        j.said = messages.messages.empty() ? std::string() : messages.messages[0].text;
        EXPECT_TRUE(j.said.empty() || j.said.rfind(kSynthFold, 0) == 0) << what << ": " << j.said;
        j.verdict = j.said.empty() ? Verdict::built : Verdict::refused;
        j.twice = sheetfold::bentSlabOverlap(ladder.lines()->synthesis(), dir.file("measured.obj"),
                                             sheetfold::Surface::deepBowl);
        return j;
    }
    // "output" after that "synth": refused with the place "synth" named, or the curve mesh built
    // and written.
    void outputAgrees(const Judged& j, const std::string& what)
    {
        messages.messages.clear();
        press(IDC_OUTPUT);
        if (j.verdict == Verdict::refused) {
            ASSERT_EQ(messages.messages.size(), 1u) << what;
            EXPECT_EQ(messages.messages[0].title, "ERROR") << what;
            const std::string place = j.said.substr(std::string(kSynthFold).size());
            EXPECT_EQ(messages.messages[0].text,
                      kOutputFold + place.substr(0, place.size() - std::string(", before \"output\".").size()) +
                          ". Nothing is written or loaded.")
                << what;
            EXPECT_EQ(g_paramCurve->m_curveMesh, nullptr) << what;
        } else {
            EXPECT_TRUE(messages.messages.empty()) << what << ": " << messages.messages[0].text;
            EXPECT_NE(g_paramCurve->m_curveMesh, nullptr) << what;
            EXPECT_TRUE(std::filesystem::exists(curveOutputMeshPath())) << what;
        }
    }
};

// The slab covers the bowl twice where the measure finds more than this (square units): a trace
// of the ladder's walls, some 60.9 units high.
constexpr double kTrace = 1.03;

}  // namespace

// 129 random loops clicked on the deep bowl, each as clicked and then turned round with "reverse":
// "synth" warns exactly where the slab of the ladder it laid, bent along the loop, covers more than
// a trace of the bowl twice in one of its faces, and is quiet elsewhere. A loop and its reverse do
// not carry the same walls (the ring starts at the loop's other end and its rungs fall elsewhere),
// so each is held to its own measure. Every tenth loop is taken on to "output", which refuses with
// the place "synth" named, or builds the curve mesh. Loops the ladder has no assembly for are
// skipped; most are judged.
TEST_F(DeepBowlLoops, SynthWarnsAndOutputRefusesExactlyWhereTheSlabCoversTheBowlTwiceEitherWay)
{
    ASSERT_NO_FATAL_FAILURE(curvetest::openAndLinkLadder(ladder, samples));
    int judged = 0, skipped = 0, refused = 0, built = 0;
    const std::vector<RandomLoop> loops = randomLoops(kSeed, kLoops);
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const RandomLoop& loop = loops[i];
        ASSERT_NO_FATAL_FAILURE(drawLoop(loop));
        for (const bool reversed : {false, true}) {
            if (reversed)
                press(IDC_REVERSE);
            const std::string named = loop.name + (reversed ? " reversed" : "");
            const std::string what = named + ", clicks " + clicksOf(loop);
            const Judged j = synthAndMeasure(what);
            if (j.verdict == Verdict::skipped) {
                ++skipped;
                continue;
            }
            ++judged;
            (j.verdict == Verdict::refused ? refused : built)++;
            std::cout << "[ loop ] " << named << ": length " << g_paramCurve->curveLength() << ", covered twice "
                      << j.twice << ", " << (j.verdict == Verdict::refused ? "refused" : "built") << "\n";
            EXPECT_EQ(j.verdict == Verdict::refused, j.twice > kTrace)
                << what << ": length " << g_paramCurve->curveLength() << ", covered twice " << j.twice << "\n"
                << j.said;
            if (i % 10 == 0)
                outputAgrees(j, what);
        }
    }
    std::cout << "[ sweep ] " << judged << " judged (" << refused << " refused, " << built << " built), " << skipped
              << " skipped\n";
    EXPECT_GE(judged, 2 * kLoops * 3 / 4);
    EXPECT_GT(refused, 0);
    EXPECT_GT(built, 0);
}

namespace {

struct ClickedLoop {
    std::string name;
    std::vector<std::pair<double, double>> clicks;
    bool reversed;
    Verdict verdict;
};

void PrintTo(const ClickedLoop& c, std::ostream* os)
{
    *os << c.name;
}

class DeepBowlSingleTurnedTriangle : public DeepBowlLoops, public ::testing::WithParamInterface<ClickedLoop> {};

}  // namespace

// Two loops of the sweep, each on its own, along which the slab folds by one triangle turned over
// between two flat neighbours it shares an edge with, on the bowl's slope of some 40 degrees near
// its rim: the lower face along loop47 as clicked, the upper face along loop52 turned round. It is
// a Z-fold: the flat triangles lie one over the other along the bowl's normal, joined by the steep
// one, and the three cover one place of the bowl. Seen straight down the slope's parallax sets the
// flat ones apart (loop47's cover a fifth of a square unit twice that way), along the normal they
// cover about a trace twice: loop52's 1.10 square units (the union of its pairs' overlaps), more
// than a trace of 1.03, and "synth" warns, "output" refuses; loop47's 0.99, less, and the walls
// are built. The measure agrees.
TEST_P(DeepBowlSingleTurnedTriangle, SynthWarnsAndOutputRefusesExactlyWhereTheSlabCoversTheBowlTwice)
{
    const ClickedLoop& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(curvetest::openAndLinkLadder(ladder, samples));
    RandomLoop loop{c.name, {}};
    for (const auto& [x, y] : c.clicks)
        loop.vertices.push_back(curvetest::sheetVertex(x, y));
    ASSERT_NO_FATAL_FAILURE(drawThrough(loop.vertices, true));
    if (c.reversed)
        press(IDC_REVERSE);
    const std::string what = c.name + ", clicks " + clicksOf(loop);
    const Judged j = synthAndMeasure(what);
    ASSERT_NE(j.verdict, Verdict::skipped) << what;
    std::cout << "[ loop ] " << c.name << ": length " << g_paramCurve->curveLength() << ", covered twice " << j.twice
              << ", " << (j.verdict == Verdict::refused ? "refused" : "built") << "\n";
    EXPECT_EQ(j.verdict, c.verdict) << what << ": covered twice " << j.twice << "\n" << j.said;
    EXPECT_EQ(j.verdict == Verdict::refused, j.twice > kTrace) << what << ": covered twice " << j.twice << "\n"
                                                                 << j.said;
    outputAgrees(j, what);
}

INSTANTIATE_TEST_SUITE_P(
    Sweep, DeepBowlSingleTurnedTriangle,
    ::testing::Values(ClickedLoop{"loop47",
                                  {{-37.5, 52.5},
                                   {-52.5, 45.0},
                                   {-82.5, 15.0},
                                   {-82.5, -30.0},
                                   {-60.0, -60.0},
                                   {-37.5, -75.0},
                                   {-15.0, -90.0},
                                   {30.0, -82.5},
                                   {60.0, -45.0},
                                   {67.5, -30.0},
                                   {67.5, 7.5},
                                   {45.0, 45.0},
                                   {0.0, 60.0}},
                                  false,
                                  Verdict::built},
                      ClickedLoop{"loop52_reversed",
                                  {{82.5, -7.5},
                                   {60.0, 52.5},
                                   {7.5, 82.5},
                                   {-37.5, 60.0},
                                   {-67.5, 30.0},
                                   {-82.5, -30.0},
                                   {-30.0, -67.5},
                                   {30.0, -60.0}},
                                  true,
                                  Verdict::refused}),
    [](const ::testing::TestParamInfo<ClickedLoop>& info) { return info.param.name; });
