// The bundled ladder laid along curves on the bundled sheet through the real "3d curve" dialog:
// "output" refuses exactly the curves along which the bent slab would cover part of the sheet
// twice, measured on the slab itself bent by the bender, and "synth" warns along them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "curves/CurveBender.h"
#include "curves/CurveGlobals.h"
#include "curves/CurveOutput.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/Mosk2DDoc.h"
#include "linedrawing/MultiPolygon.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/core/Text.h"
#include "polygon/Polygon.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/BentSlabMeasure.h"
#include "tests/curves/CurveDialogFixture.h"
#include "tests/curves/LadderOnSheet.h"

using namespace curvedlg;

namespace sheetfold {

class CurveFoldOnSheet : public curvetest::LadderOnSheet {
protected:
    // The bundled ladder initialised and linked to the view, and a curve through the sheet's
    // vertices nearest to `points` (sheet x, y; the sheet's grid is 7.5 units), closed or open.
    void linkLadderAndDraw(const std::vector<std::pair<double, double>>& points, bool closed)
    {
        ASSERT_NO_FATAL_FAILURE(curvetest::openAndLinkLadder(ladder, samples));
        std::vector<int> vertices;
        for (const auto& [x, y] : points)
            vertices.push_back(curvetest::sheetVertex(x, y));
        ASSERT_NO_FATAL_FAILURE(drawThrough(vertices, closed));
    }
    // The messages from `first` on whose text starts with `start`.
    int countStartingWith(size_t first, const std::string& start) const
    {
        int n = 0;
        for (size_t i = first; i < messages.messages.size(); ++i)
            n += messages.messages[i].text.rfind(start, 0) == 0;
        return n;
    }
    // "synth" warns with `warning`; "output" refuses with `refusal`, as plain and with overlap
    // avoidance, and nothing is written or loaded, not even the pieces file for "resume_output".
    void synthWarnsAndOutputRefusesWritingNothing(const std::string& warning, const std::string& refusal)
    {
        press(IDC_SYNTH);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].title, "WARNING");
        EXPECT_EQ(messages.messages[0].text, warning);
        press(IDC_OUTPUT);
        ASSERT_EQ(messages.messages.size(), 2u);
        EXPECT_EQ(messages.messages[1].title, "ERROR");
        EXPECT_EQ(messages.messages[1].text, refusal);
        EXPECT_EQ(g_paramCurve->m_curveMesh, nullptr);
        EXPECT_FALSE(std::filesystem::exists(curveOutputMeshPath()));

        click(IDC_OVERLAP);
        ASSERT_TRUE(g_overlapAvoidance);
        press(IDC_OUTPUT);
        ASSERT_EQ(messages.messages.size(), 3u);
        EXPECT_EQ(messages.messages[2].text, refusal);
        EXPECT_FALSE(std::filesystem::exists(curveOutputPiecesPath()));
        press(IDC_RESUME_OUTPUT);
        EXPECT_EQ(messages.messages.size(), 3u);
        EXPECT_EQ(g_paramCurve->m_curveMesh, nullptr);
        EXPECT_FALSE(std::filesystem::exists(curveOutputMeshPath()));
    }
    // The slab "output" builds from the regions laid last, bent along the curve on `surface` as
    // "real mesh" bends it; the area of the surface one of its faces covers twice.
    double bentSlabOverlap(Surface surface)
    {
        return sheetfold::bentSlabOverlap(ladder.lines()->synthesis(), dir.file("measured.obj"), surface);
    }
};

const char* const kOutputFold = "CDLG_3DCurve::onOutput() has quit. The walls would fold over themselves: ";
const char* const kSynthFold = "The walls laid along this curve would fold over themselves: ";

// What the bent slab shows along a curve: asserted too, so that the table keeps both kinds. Round
// loops are only held to the measure: whether their walls cover the sheet twice depends on how
// round the curve through their points runs.
enum class Walls { built, refused, asMeasured };

struct SheetCase {
    std::string name;
    bool closed;
    std::vector<std::pair<double, double>> points;
    Walls walls;
    // The place both "synth" and "output" name, where it is asserted.
    std::string place = {};
    Surface surface = Surface::sheet;
};

// `count` points on the circle of `radius` about the sheet's centre, from +x counter-clockwise.
std::vector<std::pair<double, double>> circle(double radius, int count)
{
    std::vector<std::pair<double, double>> points;
    for (int k = 0; k < count; ++k) {
        const double a = 6.283185307179586 * k / count;
        points.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return points;
}

// `count` points on the circle of `radius` about (cx, cy), from `from` degrees counter-clockwise
// every `step` degrees.
std::vector<std::pair<double, double>> arc(double cx, double cy, double radius, int count, double from, double step)
{
    std::vector<std::pair<double, double>> points;
    for (int k = 0; k < count; ++k) {
        const double a = (from + step * k) * 3.141592653589793 / 180.0;
        points.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    return points;
}

// An open curve of some 520 units through the sheet's centre twice, round a loop to its right.
std::vector<std::pair<double, double>> crossing()
{
    return {{-120.0, -60.0}, {0.0, 0.0}, {60.0, 45.0}, {105.0, 0.0}, {60.0, -45.0}, {0.0, 0.0}, {-60.0, 60.0}};
}

// A loop of some 150 x 80 units about the sheet's centre with a dent in its lower side.
std::vector<std::pair<double, double>> kidney()
{
    return {{-75.0, 0.0}, {-52.5, 37.5}, {0.0, 45.0}, {52.5, 37.5},
            {75.0, 0.0},  {52.5, -37.5}, {0.0, -7.5}, {-52.5, -37.5}};
}

// The place a fold message names: from after its first ": " to the first ". ".
std::string namedPlace(const std::string& text)
{
    const size_t from = text.find(": ");
    const size_t to = text.find(". ", from);
    return from == std::string::npos || to == std::string::npos ? std::string() : text.substr(from + 2, to - from - 2);
}

// Round loops clicked on the sheet: 15 about its centre and 15 about (-10, 5), of 8 to 16 points
// on circles of radius 75 to 100.
std::vector<SheetCase> roundLoops()
{
    // Radii for 8, 9, ..., 16, 8, ..., 13 points; the ladder has no assembly for loops of some 520
    // to 525 and 585 to 590 units, which the radii avoid.
    const double centred[15] = {75.0, 95.0, 82.5, 100.0, 90.0, 80.0, 97.5, 87.5,
                                77.5, 95.0, 85.0, 75.0,  92.5, 82.5, 100.0};
    const double aside[15] = {75.0, 92.5, 80.0, 100.0, 90.0, 80.0, 97.5, 87.5,
                              77.5, 95.0, 85.0, 75.0,  97.5, 77.5, 100.0};
    std::vector<SheetCase> loops;
    for (int i = 0; i < 30; ++i) {
        const int j = i % 15;
        const int count = 8 + j % 9;
        const double radius = i < 15 ? centred[j] : aside[j];
        const double cx = i < 15 ? 0.0 : -10.0, cy = i < 15 ? 0.0 : 5.0;
        std::string name = "loop" + std::to_string(count) + "_r" + std::to_string(static_cast<int>(radius * 10.0)) +
                           (i < 15 ? "_centre" : "_aside");
        loops.push_back({name, true, arc(cx, cy, radius, count, 0.0, 360.0 / count), Walls::asMeasured});
    }
    return loops;
}

void PrintTo(const SheetCase& c, std::ostream* os)
{
    *os << c.name;
}

class CurveFoldTable : public CurveFoldOnSheet, public ::testing::WithParamInterface<SheetCase> {
protected:
    std::string surfaceFile() override
    {
        if (GetParam().surface == Surface::sheet)
            return CurveFoldOnSheet::surfaceFile();
        return writtenSurface(reshapedSheet(samples + "sheet.off", GetParam().surface));
    }
};

}  // namespace sheetfold

using sheetfold::CurveFoldOnSheet;
using sheetfold::CurveFoldTable;
using sheetfold::SheetCase;
using sheetfold::Walls;

// "synth", then "output": the output is refused exactly when the slab of the regions it laid,
// bent along the curve by the bender, covers more than a square unit of the surface twice in
// either face, and "synth" warns along exactly those curves, naming the same place. On the
// sheet: rings of 9 to 12 regions along
// round loops are never refused, nor are a four-point loop, a loop of 8 points near a small
// circle and a long rectangle, smooth across their joins. Refused are a loop of 16 points through
// vertices near a small circle, which turns tightly between them, a kidney with a dent, an open
// "C" three quarters round a 90-unit diamond, and curves whose walls run over their own far along
// the curve: an open curve crossing itself, a dumbbell with a 60-unit waist, open curves once
// round a circle to their start and 20 degrees past it, an open curve with a loop in its middle.
// The same curves on the bowl (where the face lying above the bowl is squeezed: the slab's lower
// face, which a check of its upper face alone misses, so that the dumbbell was built), the deeper
// bowl and the saddle; rings on a saddle curved alike both ways, where a ring folds by one triangle
// turned over steeply in each face.
TEST_P(CurveFoldTable, OutputIsRefusedExactlyWhereTheBentSlabCoversTheSheetTwice)
{
    const SheetCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(linkLadderAndDraw(c.points, c.closed));
    press(IDC_SYNTH);
    const size_t afterSynth = messages.messages.size();
    const int synthWarnings = countStartingWith(0, sheetfold::kSynthFold);
    ASSERT_EQ(static_cast<int>(afterSynth), synthWarnings) << messages.messages[0].text;
    press(IDC_OUTPUT);
    const bool refused = countStartingWith(afterSynth, sheetfold::kOutputFold) == 1;
    EXPECT_EQ(messages.messages.size(), afterSynth + (refused ? 1 : 0));
    const int regions = static_cast<int>(ladder.lines()->synthesis().m_Regions.size());
    const double twice = bentSlabOverlap(c.surface);
    std::cout << "[ case ] " << c.name << ": length " << g_paramCurve->curveLength() << ", " << regions
              << " regions, covered twice " << twice << ", output " << (refused ? "refused" : "built") << ", synth "
              << (synthWarnings ? "warned" : "quiet") << "\n";
    if (refused)
        std::cout << "         " << messages.messages.back().text << "\n";
    EXPECT_EQ(refused, twice > 1.0) << twice;
    EXPECT_EQ(g_paramCurve->m_curveMesh != nullptr, !refused);
    EXPECT_EQ(std::filesystem::exists(curveOutputMeshPath()), !refused);
    EXPECT_EQ(synthWarnings, refused ? 1 : 0);
    if (c.walls != sheetfold::Walls::asMeasured) {
        EXPECT_EQ(refused, c.walls == sheetfold::Walls::refused);
    }
    // Both name the same place, the one expected where the table gives it.
    if (refused && synthWarnings == 1) {
        const std::string place = sheetfold::namedPlace(messages.messages.back().text);
        std::cout << "         synth: " << messages.messages[0].text << "\n";
        EXPECT_EQ(sheetfold::namedPlace(messages.messages[0].text), place);
        if (!c.place.empty()) {
            EXPECT_EQ(place, c.place);
        }
    }
    if (c.walls == sheetfold::Walls::built) {
        EXPECT_EQ(twice, 0.0);
    }
    if (!refused && c.closed) {
        EXPECT_GE(regions, 9);
    }
}

namespace sheetfold {

// Curves clicked on the sheet, with what their walls do there.
std::vector<SheetCase> sheetCases()
{
    return {
        SheetCase{"round12_r70", true, circle(70.0, 12), Walls::built},
        SheetCase{"round12_r75", true, circle(75.0, 12), Walls::built},
        SheetCase{"round12_r85", true, circle(85.0, 12), Walls::built},
        SheetCase{"round12_r95", true, circle(95.0, 12), Walls::built},
        SheetCase{"round8_r95", true, circle(95.0, 8), Walls::built},
        SheetCase{"round16_r95", true, circle(95.0, 16), Walls::built},
        SheetCase{"corners160x100", true, {{-82.5, -52.5}, {82.5, -52.5}, {82.5, 52.5}, {-82.5, 52.5}}, Walls::built},
        SheetCase{"fourPoints", true, {{60.0, 75.0}, {-82.5, 75.0}, {-82.5, -45.0}, {52.5, -67.5}}, Walls::built},
        SheetCase{"wobbly8_r70", true, circle(70.0, 8), Walls::built},
        SheetCase{"wobbly16_r67", true, circle(67.5, 16), Walls::refused},
        SheetCase{"kidney", true, kidney(), Walls::refused},
        SheetCase{"rectangle", true, {{-82.5, -22.5}, {82.5, -22.5}, {82.5, 22.5}, {-82.5, 22.5}}, Walls::built},
        SheetCase{"openC", false, {{0.0, 45.0}, {-45.0, 0.0}, {0.0, -45.0}, {45.0, 0.0}}, Walls::refused},
        SheetCase{
            "openWideC", false, {{45.0, 0.0}, {0.0, 45.0}, {-45.0, 0.0}, {0.0, -45.0}, {45.0, 0.0}}, Walls::refused},
        SheetCase{"openC_longArms",
                  false,
                  {{60.0, 45.0}, {0.0, 45.0}, {-45.0, 0.0}, {0.0, -45.0}, {60.0, -45.0}},
                  Walls::built},
        // Walls of stretches far apart along the curve that run over each other.
        SheetCase{"openCrossing", false, crossing(), Walls::refused,
                  "the walls at 135.9 units from its start meet those at 435.5 units"},
        SheetCase{"dumbbell",
                  true,
                  {{0.0, 30.0},
                   {45.0, 37.5},
                   {90.0, 37.5},
                   {112.5, 0.0},
                   {90.0, -37.5},
                   {45.0, -37.5},
                   {0.0, -30.0},
                   {-45.0, -37.5},
                   {-90.0, -37.5},
                   {-112.5, 0.0},
                   {-90.0, 37.5},
                   {-45.0, 37.5}},
                  Walls::refused,
                  "the walls at 8.0 units from its start meet those at 267.0 units"},
        SheetCase{"openRoundToItsStart", false, arc(0.0, 0.0, 55.0, 16, 0.0, 24.0), Walls::refused,
                  "the walls at 5.1 units from its start meet those at 338.2 units"},
        SheetCase{"openRoundPastItsStart", false, arc(0.0, 0.0, 55.0, 16, 0.0, 380.0 / 15.0), Walls::refused,
                  "the walls at 11.6 units from its start meet those at 354.1 units"},
        SheetCase{"openLoopInTheMiddle",
                  false,
                  {{-150.0, -52.5},
                   {-75.0, -37.5},
                   {0.0, -7.5},
                   {45.0, 37.5},
                   {0.0, 82.5},
                   {-45.0, 37.5},
                   {0.0, -7.5},
                   {75.0, -37.5},
                   {150.0, -52.5}},
                  Walls::refused,
                  "the walls at 140.4 units from its start meet those at 422.7 units"}};
}

// `cases` on another surface but those named in `left`: held to the measure only, except those
// named in `expected`.
std::vector<SheetCase> onSurface(Surface surface, const std::vector<SheetCase>& cases,
                                 const std::vector<std::string>& left,
                                 const std::vector<std::pair<std::string, Walls>>& expected)
{
    std::vector<SheetCase> kept;
    for (SheetCase c : cases) {
        if (std::find(left.begin(), left.end(), c.name) != left.end())
            continue;
        c.surface = surface;
        c.walls = Walls::asMeasured;
        c.place.clear();
        for (const auto& [name, walls] : expected)
            if (c.name == name)
                c.walls = walls;
        kept.push_back(c);
    }
    return kept;
}

std::vector<SheetCase> operator+(std::vector<SheetCase> a, const std::vector<SheetCase>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string caseName(const ::testing::TestParamInfo<SheetCase>& info)
{
    return info.param.name;
}

}  // namespace sheetfold

INSTANTIATE_TEST_SUITE_P(Sheet, CurveFoldTable, ::testing::ValuesIn(sheetfold::sheetCases()), sheetfold::caseName);

INSTANTIATE_TEST_SUITE_P(RoundLoops, CurveFoldTable, ::testing::ValuesIn(sheetfold::roundLoops()), sheetfold::caseName);

using sheetfold::Surface;

// On the bowls and the saddle, curves through the same vertices are longer or shorter: those for
// which the ladder has no assembly there are left out. The walls of the dumbbell, of the kidney
// and of the open curves round a circle are refused on every surface; the round loops of 12
// points are built.
const std::vector<std::pair<std::string, Walls>> kOnEverySurface{
    {"dumbbell", Walls::refused},  {"kidney", Walls::refused},
    {"openC", Walls::refused},     {"openRoundToItsStart", Walls::refused},
    {"round12_r70", Walls::built}, {"round12_r95", Walls::built}};

INSTANTIATE_TEST_SUITE_P(Bowl, CurveFoldTable,
                         ::testing::ValuesIn(sheetfold::onSurface(Surface::bowl,
                                                                  sheetfold::sheetCases() + sheetfold::roundLoops(), {},
                                                                  kOnEverySurface)),
                         sheetfold::caseName);
INSTANTIATE_TEST_SUITE_P(DeepBowl, CurveFoldTable,
                         ::testing::ValuesIn(sheetfold::onSurface(
                             Surface::deepBowl, sheetfold::sheetCases() + sheetfold::roundLoops(),
                             {"openRoundPastItsStart", "openLoopInTheMiddle", "loop9_r925_aside"}, kOnEverySurface)),
                         sheetfold::caseName);
namespace sheetfold {

// On the saddle curved alike both ways, curves whose walls cross its slopes: rings of 12 to 16
// clicks round circles of radius 75 to 95 about (-10, 5) and the sheet's centre, from 0 or 45
// degrees (the ring of 14 clicks of radius 85 about (-10, 5) from 45 degrees folds a little: in
// each face one triangle is turned over and stands steeply, and the two either side of it, which
// share a corner, overlap), and two stadiums of 225 x 75 units clicked 12 times, one on the
// sheet's centre and one about (-10, 5) turned 30 degrees, which folds a little like that ring.
std::vector<SheetCase> evenSaddleCases()
{
    std::vector<SheetCase> cases;
    for (auto [count, radius, from, aside] : std::vector<std::tuple<int, double, double, bool>>{
             {14, 85.0, 45.0, true}, {14, 75.0, 45.0, true}, {16, 75.0, 0.0, true}, {14, 85.0, 0.0, true},
             {12, 85.0, 45.0, true}, {16, 95.0, 45.0, false}, {14, 95.0, 0.0, false}})
        cases.push_back({"ring" + std::to_string(count) + "_r" + std::to_string(static_cast<int>(radius)) + "_" +
                             std::to_string(static_cast<int>(from)) + (aside ? "_aside" : "_centre"),
                         true, arc(aside ? -10.0 : 0.0, aside ? 5.0 : 0.0, radius, count, from, 360.0 / count),
                         Walls::asMeasured, {}, Surface::evenSaddle});
    cases[0].walls = Walls::refused;
    // A stadium of 225 x 75 units (its ends half circles of radius 37.5) clicked 12 times.
    const double r = 37.5, c = 75.0, d = r / std::sqrt(2.0);
    cases.push_back({"stadium225x75", true,
                     {{-c, -r}, {0.0, -r}, {c, -r}, {c + d, -d}, {c + r, 0.0}, {c + d, d}, {c, r}, {0.0, r}, {-c, r},
                      {-c - d, d}, {-c - r, 0.0}, {-c - d, -d}},
                     Walls::asMeasured, {}, Surface::evenSaddle});
    // The stadium about (-10, 5), its long axis turned 30 degrees counter-clockwise, clicked at
    // even steps along its outline from half a step along its lower straight side: in each face
    // one triangle is turned over and stands steeply where it turns at its upper right end.
    cases.push_back({"stadium225x75_turned30_aside", true,
                     {{-37.5, -52.5}, {0.0, -30.0}, {37.5, -7.5}, {75.0, 15.0}, {90.0, 52.5}, {60.0, 82.5},
                      {15.0, 67.5}, {-22.5, 45.0}, {-60.0, 22.5}, {-97.5, 0.0}, {-112.5, -45.0}, {-75.0, -67.5}},
                     Walls::refused,
                     "at 186.7 units from its start the curve turns with a radius of 29.4 units, and the slab "
                     "reaches 30.7 units toward the inside of that turn",
                     Surface::evenSaddle});
    return cases;
}

}  // namespace sheetfold

INSTANTIATE_TEST_SUITE_P(EvenSaddle, CurveFoldTable, ::testing::ValuesIn(sheetfold::evenSaddleCases()),
                         sheetfold::caseName);

INSTANTIATE_TEST_SUITE_P(Saddle, CurveFoldTable,
                         ::testing::ValuesIn(sheetfold::onSurface(
                             Surface::saddle, sheetfold::sheetCases() + sheetfold::roundLoops(),
                             {"corners160x100", "openRoundPastItsStart", "loop9_r925_aside"}, kOnEverySurface)),
                         sheetfold::caseName);

// Along the kidney (a loop of some 150 x 80 units with a dent in one long side): "synth" lays the
// ladder and warns; "output" refuses with a box naming where, how tight the turn is and how far
// the slab reaches into it, and nothing is written or loaded, with overlap avoidance too (no pieces
// file for "resume_output").
TEST_F(CurveFoldOnSheet, OutputAlongTheKidneyIsRefusedWithWhereAndHowTightAndNothingIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(linkLadderAndDraw(sheetfold::kidney(), true));
    synthWarnsAndOutputRefusesWritingNothing(
        "The walls laid along this curve would fold over themselves: at 230.0 units from its start the curve "
        "turns with a radius of 11.2 units, and the slab reaches 30.9 units toward the inside of that turn. "
        "Draw the curve with wider turns there, or a larger loop, before \"output\".",
        "CDLG_3DCurve::onOutput() has quit. The walls would fold over themselves: at 230.0 units from its start the "
        "curve turns with a radius of 11.2 units, and the slab reaches 30.9 units toward the inside of that turn. "
        "Draw the curve with wider turns there, or a larger loop. Nothing is written or loaded.");
}

// Along an open curve that crosses itself (its walls far apart along it meet where it crosses):
// "synth" warns and "output" refuses naming both places, and nothing is written or loaded, with
// overlap avoidance too (no pieces file for "resume_output").
TEST_F(CurveFoldOnSheet, OutputAlongACurveCrossingItselfIsRefusedWithBothPlacesAndNothingIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(linkLadderAndDraw(sheetfold::crossing(), false));
    synthWarnsAndOutputRefusesWritingNothing(
        "The walls laid along this curve would fold over themselves: the walls at 135.9 units from its start "
        "meet those at 435.5 units. Draw those stretches of the curve further apart, before \"output\".",
        "CDLG_3DCurve::onOutput() has quit. The walls would fold over themselves: the walls at 135.9 units from its "
        "start meet those at 435.5 units. Draw those stretches of the curve further apart. Nothing is written or "
        "loaded.");
}

// Along an open curve once round a circle of radius 55 to its start: the curve turns tightly at
// both ends, but the walls of its end run back over those of its start, which covers more of the
// sheet twice than either turn; both places are named.
TEST_F(CurveFoldOnSheet, AnOpenCurveEndingOnItsStartIsRefusedNamingWhereItsEndMeetsItsStart)
{
    ASSERT_NO_FATAL_FAILURE(linkLadderAndDraw(sheetfold::arc(0.0, 0.0, 55.0, 16, 0.0, 24.0), false));
    synthWarnsAndOutputRefusesWritingNothing(
        "The walls laid along this curve would fold over themselves: the walls at 5.1 units from its start "
        "meet those at 338.2 units. Draw those stretches of the curve further apart, before \"output\".",
        "CDLG_3DCurve::onOutput() has quit. The walls would fold over themselves: the walls at 5.1 units from its "
        "start meet those at 338.2 units. Draw those stretches of the curve further apart. Nothing is written or "
        "loaded.");
}

// The walls built along a round loop and shown ("real mesh", "synthing"), then the loop edited:
// a point added at the sheet's centre pulls it into a deep dent, and the bent walls fold there,
// which is said once; a further point that keeps the fold says nothing more.
TEST_F(CurveFoldOnSheet, ACurveEditedIntoAFoldUnderTheShownWallsSaysSoOnce)
{
    ASSERT_NO_FATAL_FAILURE(linkLadderAndDraw(sheetfold::circle(95.0, 12), true));
    press(IDC_SYNTH);
    press(IDC_OUTPUT);
    ASSERT_NE(g_paramCurve->m_curveMesh, nullptr);
    click(IDC_SYNTHING);
    press(IDC_REAL_MESH);
    ASSERT_TRUE(g_curveSynthing && g_realMesh);
    ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;

    auto addPointAt = [this](int vertex) {
        view->m_lastVertex = vertex;
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        mesh3DViewHooks().curveEditClick(*view, 10, 10);
    };
    addPointAt(16 * 49 + 24);  // (0, 0)
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "WARNING");
    // The slab keeps the ring's distances from its axis; the loop, longer now, puts its axis
    // further out, so it reaches further into the dent.
    EXPECT_EQ(messages.messages[0].text,
              "The curve mesh folds over itself: at 0.25 units from its start the curve turns with a radius of 9.5 "
              "units, and the slab reaches 55.6 units toward the inside of that turn. Draw the curve with wider turns "
              "there, or a larger loop.");
    EXPECT_GT(sheetfold::areaCoveredTwice(*g_paramCurve->m_curveMesh, sheetfold::Surface::sheet), 1.0);
    addPointAt(15 * 49 + 26);  // (15, -7.5)
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_GT(sheetfold::areaCoveredTwice(*g_paramCurve->m_curveMesh, sheetfold::Surface::sheet), 1.0);
}

// The measure's surfaces in closed form are the ones the tables load: every vertex of the sheet's
// file, reshaped for each surface, lies on it (to the four decimals the file keeps), its slopes are
// those of its heights, and a point at some height over a place along the surface's normal there,
// either side of it, is taken back to that place.
TEST(BentSlabMeasure, TheSurfacesAreTheLoadedOnesAndAPointIsTakenToThePlaceItLiesOverAlongTheNormal)
{
    const std::string samples = curvetest::bundledSamples();
    ASSERT_FALSE(samples.empty());
    for (const Surface surface :
         {Surface::sheet, Surface::bowl, Surface::deepBowl, Surface::saddle, Surface::evenSaddle}) {
        SCOPED_TRACE(static_cast<int>(surface));
        std::istringstream text(sheetfold::reshapedSheet(samples + "sheet.off", surface));
        text.imbue(std::locale::classic());
        std::string header;
        int vertices = 0, faces = 0, edges = 0;
        text >> header >> vertices >> faces >> edges;
        ASSERT_EQ(header, "OFF");
        ASSERT_EQ(vertices, 49 * 33);
        double worst = 0.0;
        for (int v = 0; v < vertices; ++v) {
            double x = 0.0, y = 0.0, z = 0.0;
            text >> x >> y >> z;
            worst = std::max(worst, std::abs(z - sheetfold::heightOf(surface, x, y).z));
        }
        EXPECT_LT(worst, 2e-4);
        for (const auto& [x, y] : std::vector<std::pair<double, double>>{
                 {0.0, 0.0}, {-13.0, -95.0}, {150.0, 100.0}, {-170.0, 40.0}, {60.0, -110.0}}) {
            const sheetfold::SurfaceHeight s = sheetfold::heightOf(surface, x, y);
            const double e = 1e-4;
            EXPECT_NEAR(s.dx,
                        (sheetfold::heightOf(surface, x + e, y).z - sheetfold::heightOf(surface, x - e, y).z) / (2 * e),
                        1e-6);
            EXPECT_NEAR(s.dy,
                        (sheetfold::heightOf(surface, x, y + e).z - sheetfold::heightOf(surface, x, y - e).z) / (2 * e),
                        1e-6);
            const double length = std::sqrt(1.0 + s.dx * s.dx + s.dy * s.dy);
            for (const double h : {-20.0, 20.0, 38.0}) {
                double fx = 0.0, fy = 0.0;
                ASSERT_TRUE(sheetfold::footOf(surface, x - h * s.dx / length, y - h * s.dy / length,
                                              s.z + h / length, fx, fy));
                EXPECT_NEAR(fx, x, 1e-6) << "(" << x << ", " << y << ") at " << h;
                EXPECT_NEAR(fy, y, 1e-6) << "(" << x << ", " << y << ") at " << h;
            }
        }
    }
}
