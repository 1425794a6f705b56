// "Init synthesis": the whole preparation of the synthesis model of a line set, the analysis of
// every piece, and the operations on all pieces at once.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "linedrawing/ShapeDefects.h"
#include "linedrawing/SynthesisReplaceGuard.h"
#include "platform/core/Text.h"
#include "polygon/ExactGeometry.h"
#include "support/Messages.h"
#include "synthesis/ConsoleLine.h"
#include "synthesis/InitRefusal.h"
#include "synthesis/StripFilter.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

using Line = ConsoleLine;

const char* const kLoneRegionWarning = "it should not get any lone region by using reeb graph slicing detection!";

// The first closed outline or hole of the set that crosses itself, as "the outline of line 2" or
// "hole 1 of line 2"; empty when none does.
std::string firstSelfCrossing(const CMultiPolygon& set);

// The "#Slice:" setting that cuts a shape into at most `most` uniform slice positions: "3" or "a
// number from 3 to N".
std::string sliceCountsThatFit(int most)
{
    return most <= 3 ? std::string("3") : "a number from 3 to " + std::to_string(most);
}

// Why fewer than three slice positions were found, and what would work instead. An outline that
// crosses itself confuses the strip decomposition, which then finds too few: that is named first.
// Uniform slices are advised in the counts the shape's cages hold as it stands.
std::string tooFewPositions(CMultiPolygon& set, int positions)
{
    const std::string crossing = firstSelfCrossing(set);
    if (!crossing.empty())
        return "Init synthesis: " + crossing +
               " crosses itself, so the shape cannot be cut where its parts change. Mend the outline: a shape "
               "to synthesize needs outlines that do not cross themselves.";
    const std::string head = "Init synthesis: " + std::to_string(positions) +
                             " slice position(s) cut the shape; at least 3 are needed. The shape cannot be "
                             "synthesized at the places where its parts change";
    const UniformSliceLimit limit = uniformSliceLimit(set);
    if (limit.noCageLength || limit.positions < 3)
        return head + ", nor cut into equal slices: it has no length along its cages.";
    return head + "; tick \"uniform\" and set \"#Slice:\" to " + sliceCountsThatFit(limit.positions) +
           " to cut it into equal slices instead.";
}

bool refuse(CMultiPolygon& set, SynthesisContext& S, size_t positions)
{
    S.dropModel();
    showWarningMessage("%s", tooFewPositions(set, static_cast<int>(positions)).c_str());
    return false;
}

// True when the closed ring crosses or touches itself (repeated consecutive points aside).
bool ringCrossesItself(const CPolygon& ring)
{
    ExactPolygon2 exact;
    for (const Point2D* p : ring.vertices()) {
        if (!p || !exactgeom::isFinite(*p))
            return false;  // not a crossing: the region checks of the cutting report it
        exact.push_back(exactgeom::toExact(*p));
    }
    exact = exactgeom::withoutRepeatedPoints(exact);
    return exact.size() >= 3 && !CGAL::is_simple_2(exact.vertices_begin(), exact.vertices_end(), ExactKernel());
}

std::string firstSelfCrossing(const CMultiPolygon& set)
{
    for (int i = 0; i < set.getLineNum(); ++i) {
        const CPolygon* line = set.getLine(i);
        if (!line || !line->closed())
            continue;
        if (ringCrossesItself(*line))
            return "the outline of line " + std::to_string(i + 1);
        for (size_t h = 0; h < line->m_holes.size(); ++h)
            if (line->m_holes[h] && ringCrossesItself(*line->m_holes[h]))
                return "hole " + std::to_string(h + 1) + " of line " + std::to_string(i + 1);
    }
    return std::string();
}

// A positive size to three significant digits, rounded up or down.
double threeDigits(double v, bool up)
{
    if (!(v > 0.0) || !std::isfinite(v))
        return v;
    const double unit = std::pow(10.0, std::floor(std::log10(v)) - 2.0);
    return (up ? std::ceil(v / unit) : std::floor(v / unit)) * unit;
}

// What the set's size alone says: the strip raster of the analysis, and the uniform slice
// positions its cages hold (when the raster fits).
struct SizeCheck {
    StripRasterSize raster;
    UniformSliceLimit limit;
    bool tooLarge() const { return !raster.fits; }
    bool tooSmall() const { return raster.fits && !limit.noCageLength && limit.positions < 3; }
};

SizeCheck sizeCheck(CMultiPolygon& set)
{
    SizeCheck c;
    c.raster = stripRasterSize(set);
    if (c.raster.fits)
        c.limit = uniformSliceLimit(set);
    return c;
}

// The set's lines scaled by f about the centre of their box, as a user scales the whole shape.
std::unique_ptr<CMultiPolygon> scaledCopy(CMultiPolygon& set, double f)
{
    auto copy = std::make_unique<CMultiPolygon>();
    set.computeBoundingBox();
    for (const CPolygon* line : set.m_lines) {
        std::unique_ptr<CPolygon> c = line->clone(false);
        c->scale(f, f, set.m_centerX, set.m_centerY);
        copy->addLine(c.release(), true);
    }
    copy->computeBoundingBox();
    return copy;
}

// The raster up to which a refusal looks for the strip positions of a scaled shape: a tenth of a
// second of analysis or less, on a raster where the positions of all but very long or finely
// parted shapes have stopped changing with the size (a 5:1 box of some 380 x 76 units; the parts
// of a shape 8 units apart, the strip length, are cut apart).
constexpr double kAdviceRasterPixels = 262144.0;  // 2^18

// Whether "Init synthesis" takes the set scaled by f with the slicing given: uniform slices of
// `sliceNum` positions (0: at the strip positions). Slicing at the strip positions is checked
// by the analysis itself, on rasters up to kAdviceRasterPixels; a larger one counts as refused.
bool takenAtScale(CMultiPolygon& set, double f, int sliceNum)
{
    const std::unique_ptr<CMultiPolygon> copy = scaledCopy(set, f);
    const SizeCheck size = sizeCheck(*copy);
    if (size.tooLarge() || size.tooSmall())
        return false;
    if (sliceNum > 0)
        return sliceNum >= 3 && !size.limit.noCageLength && sliceNum <= size.limit.positions;
    if (size.raster.columns * size.raster.rows > kAdviceRasterPixels)
        return false;
    return stripPositionsKeptAtScale(set, f).size() >= 3;
}

// The uniform slice positions the cages of the set scaled by f hold.
int uniformPositionsAtScale(CMultiPolygon& set, double f)
{
    const std::unique_ptr<CMultiPolygon> copy = scaledCopy(set, f);
    const UniformSliceLimit limit = uniformSliceLimit(*copy);
    return limit.noCageLength ? 0 : limit.positions;
}

// The smallest factor above `from` (where `taken` does not hold) and up to `to` at which it
// holds, to a thousandth; 0 when it holds nowhere up to `to`. The factors are tried doubling
// from `from`, then halved between the last two.
double smallestFactor(double from, double to, const std::function<bool(double)>& taken)
{
    double lo = from, hi = 0.0;
    for (double f = 2.0 * from; hi == 0.0; f *= 2.0) {
        const bool last = f >= to;
        f = std::min(f, to);
        if (taken(f))
            hi = f;
        else if (last)
            return 0.0;
        else
            lo = f;
    }
    while (hi > lo * 1.001) {
        const double mid = std::sqrt(lo * hi);
        (taken(mid) ? hi : lo) = mid;
    }
    return hi;
}

// The smallest factor above `from` from which on the set is cut at its strip positions at every
// size tried up to the largest raster the refusal analyses, `most` at the largest; 0 when it is
// not cut there. On small rasters the positions come and go with the pixels a part happens to
// cover, so the sizes are tried from the top down, each a tenth below the last, up to the first
// that is not cut.
double smallestStripFactor(CMultiPolygon& set, double from, double most)
{
    auto pixels = [&set](double f) {
        const StripRasterSize r = stripRasterSize(*scaledCopy(set, f));
        return r.fits ? r.columns * r.rows : HUGE_VAL;
    };
    double top = most;
    if (pixels(top) > kAdviceRasterPixels) {
        double lo = from;
        while (top > lo * 1.001) {
            const double mid = std::sqrt(lo * top);
            (pixels(mid) <= kAdviceRasterPixels ? lo : top) = mid;
        }
        top = lo;
    }
    if (!(top > from) || !takenAtScale(set, top, 0))
        return 0.0;
    double f = top;
    for (double next = f / 1.1; next > from && takenAtScale(set, next, 0); next /= 1.1)
        f = next;
    return f;
}

// The largest factor up to 1 at which `fits` holds, to a thousandth.
double largestFactor(const std::function<bool(double)>& fits)
{
    if (fits(1.0))
        return 1.0;
    double hi = 1.0, lo = 0.5;
    while (!fits(lo) && lo > 1e-300) {
        hi = lo;
        lo /= 2.0;
    }
    while (hi > lo * 1.001) {
        const double mid = std::sqrt(lo * hi);
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

// A positive size as the box writes it, to three significant digits, rounded up or down; the
// number returned is the one the text shows.
double threeDigitSize(double v, bool up)
{
    const double rounded = threeDigits(v, up);
    return std::strtod(platform::formatClassic("%g", rounded).c_str(), nullptr);
}

// A size to scale a refused shape to, and the slicing with which Init then takes it.
struct SizeAdvice {
    bool found = false;
    double width = 0.0, height = 0.0;  // as written: at least the width, or at most the box
    bool tickUniform = false;
    int mostSlices = 0;  // a "#Slice:" of 3 to this to set, 0 none
    bool noSize = false;  // no size is both analysed and cut
};

// The advice's settings after its size: ", tick "uniform"" and ", set "#Slice:" to ...".
std::string settingsText(const SizeAdvice& a)
{
    std::string text;
    if (a.tickUniform)
        text += ", tick \"uniform\"";
    if (a.mostSlices > 0)
        text += ", set \"#Slice:\" to " + sliceCountsThatFit(a.mostSlices);
    return text;
}

// The width to scale a shape too small to cut up to: the smallest, with a margin, at which Init
// takes it with the slicing in force (uniform slices of `sliceNum` positions, or the strip
// positions when `sliceNum` is 0); where none is taken that way, the smallest at which it takes
// uniform slices, with the counts that then fit. Every size advised is checked as written.
SizeAdvice upscaleAdvice(CMultiPolygon& set, int sliceNum)
{
    SizeAdvice a;
    set.computeBoundingBox();
    const double w = set.m_boxWidth;
    if (!(w > 0.0))
        return a;
    // The largest factor the strip raster allows: doubling until it no longer fits, then halving
    // back.
    const double maxFactor = [&set] {
        double lo = 1.0, hi = 2.0;
        while (stripRasterSize(*scaledCopy(set, hi)).fits && hi < 1e300) {
            lo = hi;
            hi *= 2.0;
        }
        while (hi > lo * 1.001) {
            const double mid = std::sqrt(lo * hi);
            (stripRasterSize(*scaledCopy(set, mid)).fits ? lo : hi) = mid;
        }
        return lo;
    }();
    auto takenWith = [&set](int slices) { return [&set, slices](double f) { return takenAtScale(set, f, slices); }; };
    // The slicing in force, then uniform slices of three positions.
    struct Try {
        int slices;
        bool tickUniform, nameSlices;
    };
    std::vector<Try> tries;
    if (g_uniformSlicing && sliceNum >= 3)
        tries.push_back({sliceNum, false, false});
    if (!g_uniformSlicing)
        tries.push_back({0, false, false});
    tries.push_back({3, !g_uniformSlicing, true});
    for (const Try& t : tries) {
        const double f = t.slices == 0 ? smallestStripFactor(set, 1.0, maxFactor)
                                       : smallestFactor(1.0, maxFactor, takenWith(t.slices));
        if (f == 0.0)
            continue;
        // A hundredth more, written to three digits; up by further hundredths where the size as
        // written is not taken.
        double width = threeDigitSize(w * f * 1.01, true);
        for (int k = 0; k < 20 && !takenWith(t.slices)(width / w); ++k)
            width = threeDigitSize(width * 1.01, true);
        if (!takenWith(t.slices)(width / w))
            continue;
        a.found = true;
        a.width = width;
        a.tickUniform = t.tickUniform;
        if (t.nameSlices)
            a.mostSlices = uniformPositionsAtScale(set, width / w);
        return a;
    }
    return a;
}

// The box to scale a shape too large to analyse down to: the largest, with a margin, whose
// strip raster fits, and the slicing with which Init takes it there. Uniform slices are checked
// at that size; the strip positions on the largest raster the refusal analyses, short of it (the
// positions that the filter keeps grow in number as the parts of a shape move apart).
SizeAdvice downscaleAdvice(CMultiPolygon& set, int sliceNum)
{
    SizeAdvice a;
    set.computeBoundingBox();
    const double w = set.m_boxWidth, h = set.m_boxHeight;
    auto fits = [&set](double f) { return stripRasterSize(*scaledCopy(set, f)).fits; };
    const double f = largestFactor(fits);
    // The factor a box as written stands for: the one that brings the shape within both sides.
    auto factorOf = [w, h](double width, double height) {
        if (w > 0.0 && h > 0.0)
            return std::min(width / w, height / h);
        return w > 0.0 ? width / w : height / h;
    };
    double width = threeDigitSize(w * f * 0.99, false), height = threeDigitSize(h * f * 0.99, false);
    for (int k = 0; k < 20 && !fits(factorOf(width, height)); ++k) {
        width = threeDigitSize(width * 0.99, false);
        height = threeDigitSize(height * 0.99, false);
    }
    const double g = factorOf(width, height);
    if (!(g > 0.0) || !fits(g))
        return a;
    // A shape thin across its cages that is long the other way: brought within the raster's
    // sides, its cages hold no three slice positions.
    if (sizeCheck(*scaledCopy(set, g)).tooSmall()) {
        a.noSize = true;
        return a;
    }
    a.found = true;
    a.width = width;
    a.height = height;
    const int most = uniformPositionsAtScale(set, g);
    bool taken = false;
    if (g_uniformSlicing) {
        taken = sliceNum >= 3 && sliceNum <= most;
    } else {
        const double budget =
            largestFactor([&set, g](double k) {
                const StripRasterSize r = stripRasterSize(*scaledCopy(set, g * k));
                return r.columns * r.rows <= kAdviceRasterPixels;
            });
        taken = takenAtScale(set, g * budget, 0);
        a.tickUniform = !taken;
    }
    if (!taken)
        a.mostSlices = most;
    return a;
}

// How the user scales the shape with the selection box of the "Polygon and Region" panel. A large
// shape is scaled as one about the centre of the group's box. The group's box is taken on whole
// units and its corners move the shape only from 4 units away from its centre: a shape too small
// to cut is scaled line by line, each line's own box being exact and its corners taken within a
// few pixels at the zoom in force; a shape of one line is then scaled about its centre.
constexpr const char* kScaleAsOne =
    " To scale it, press \"All\" in the \"Polygon and Region\" panel, tick \"Group\" and drag a right corner of "
    "the selection box inwards with Shift held.";
constexpr const char* kScaleLineByLine =
    " To scale it, press \"All\" in the \"Polygon and Region\" panel with \"Group\" unticked and drag a right "
    "corner of a line's box outwards with Shift held (each line scales about its own centre).";
// A corner dragged across the view scales a line about one and a half times, and the view keeps
// its zoom: the next corner lies outside it, and the wheel brings a view fitted to a small shape
// back out by a hundredth at a time. A shape that must grow more is drawn or opened at its size.
constexpr double kGrowthOfOneDrag = 1.5;

// A box whose strip raster is too large: its size, the raster's, and the box to scale it to.
std::string tooLargeToAnalyse(CMultiPolygon& set, const StripRasterSize& raster, int sliceNum)
{
    const double w = set.m_boxWidth, h = set.m_boxHeight;
    const SizeAdvice a = downscaleAdvice(set, sliceNum);
    const bool tooManyPixels = raster.columns * raster.rows > kMaxStripRasterPixels;
    std::string text = platform::formatClassic(
        "Init synthesis: the shape is too large to analyse: its box of %g x %g units makes a strip raster of %g x %g "
        "pixels (three per unit), more than the %.3g %s the analysis can hold.",
        w, h, raster.columns, raster.rows, tooManyPixels ? kMaxStripRasterPixels : kMaxStripRasterSide,
        tooManyPixels ? "pixels" : "columns or rows");
    if (a.noSize)
        return text + " No size of the shape is both analysed and cut into three slice positions; nothing was changed.";
    if (!a.found)
        return text + " Nothing was changed.";
    return text +
           platform::formatClassic(" Scale the shape about its centre down to at most %g x %g units", a.width,
                                   a.height) +
           settingsText(a) + " and press \"Init synthesis\" again; nothing was changed." + kScaleAsOne;
}

// A shape whose cages hold fewer than the three slice positions of a cage, with slices no narrower
// than a pixel of the strip raster: the width to scale it up to.
std::string tooSmallToCut(CMultiPolygon& set, const UniformSliceLimit& limit, int sliceNum)
{
    const SizeAdvice a = upscaleAdvice(set, sliceNum);
    std::string text = platform::formatClassic(
        "Init synthesis: the shape is too small to cut: its cages are %g units long and a slice is at least a third "
        "of a unit wide, so %d slice position%s where Init needs 3.",
        limit.shortestCage, limit.positions, limit.positions == 1 ? " fits" : "s fit");
    if (!a.found)
        return text + " Nothing was changed.";
    const double growth = a.width / set.m_boxWidth;
    if (growth <= kGrowthOfOneDrag)
        return text +
               platform::formatClassic(" Scale the shape about its centre up to at least %g units wide", a.width) +
               settingsText(a) + " and press \"Init synthesis\" again; nothing was changed." + kScaleLineByLine;
    return text +
           platform::formatClassic(
               " It must be at least %g units wide, %g times its size, more than the mouse scales it by (a right "
               "corner of a line's box dragged across the view with Shift held scales it about 1.5 times, and the "
               "view keeps its zoom): draw the shape again at least that wide (a right double-click in the view "
               "shows one unit per pixel) or open a file that holds it at that size",
               a.width, threeDigits(growth, false)) +
           settingsText(a) + " and press \"Init synthesis\" again; nothing was changed.";
}

// Why the set's size keeps it from being analysed or cut, whatever the slicing (empty when it
// does not): the strip analysis that "Init synthesis" runs first cannot hold its raster, or its
// cages cannot hold three slice positions. The advice follows the slicing in force.
std::string sizeRefusal(CMultiPolygon& set, int sliceNum)
{
    const SizeCheck size = sizeCheck(set);
    if (size.tooLarge())
        return tooLargeToAnalyse(set, size.raster, sliceNum);
    if (size.tooSmall())
        return tooSmallToCut(set, size.limit, sliceNum);
    return std::string();
}

// Why the set cannot be initialised as it stands, checked before anything is reset (empty when
// it can): a defective shape, a shape too large or too small, a slice count that gives too few or
// too many cuts, or too few strip positions.
std::string refusal(CMultiPolygon& set)
{
    const SynthesisContext& S = set.synthesis();
    if (std::string defect = initSynthesisShapeRefusal(set, S.m_sliceNum); !defect.empty())
        return defect;
    if (g_uniformSlicing) {
        const UniformSliceLimit limit = uniformSliceLimit(set);
        if (S.m_sliceNum < 3 && !limit.noCageLength)
            return "Init synthesis: #Slice " + std::to_string(S.m_sliceNum) +
                   " gives too few slice positions; at least 3 are needed. Set \"#Slice:\" to " +
                   sliceCountsThatFit(limit.positions) + "; nothing was changed.";
        if (limit.noCageLength)
            return "Init synthesis: the shape has no length along its cages (its outline is no wider than a "
                   "point where the cages run), so it cannot be cut into slices. Nothing was changed.";
        if (S.m_sliceNum > limit.positions && limit.byStep)
            return platform::formatString(
                "Init synthesis: #Slice %d is more than a drag step can handle on this shape; at most %d slice "
                "positions keep a step within about 1 GB of memory and a few seconds. Nothing was changed.",
                S.m_sliceNum, limit.positions);
        if (S.m_sliceNum > limit.positions)
            return platform::formatString(
                "Init synthesis: #Slice %d is more than this shape's cages can hold; at most %d slice positions "
                "fit (a slice no narrower than a third of a unit). Nothing was changed.",
                S.m_sliceNum, limit.positions);
    } else if (S.m_slicePositions.size() < 3) {
        return tooFewPositions(set, static_cast<int>(S.m_slicePositions.size()));
    } else if (const size_t kept = stripPositionsTheFilterKeeps(set).size(); kept < 3) {
        return tooFewPositions(set, static_cast<int>(kept));
    }
    return std::string();
}

void sliceWidthBounds(const SynthesisContext& S, float& minWidth, float& maxWidth)
{
    if (S.m_sliceWidths.empty() || S.m_sliceWidths[0].empty()) {
        minWidth = maxWidth = 0.0f;
        return;
    }
    // The smallest and largest inner slice width of cage 0 (with two slices, the last one).
    const std::vector<float>& w = S.m_sliceWidths[0];
    if (w.size() <= 2) {
        minWidth = maxWidth = w.back();
    } else {
        const auto [lo, hi] = std::minmax_element(w.begin() + 1, w.end() - 1);
        minWidth = *lo;
        maxWidth = *hi;
    }
    // The step bounds floor((1 + r) L / min) and floor((1 - r) L / max) must admit the cage's own
    // chain: all its slices, whose widths add up to L. End slices narrower than every inner one
    // (left out above) or a cage of two slices would cap it below its own count. The mean width
    // L / count lies between the smallest and the largest width of all; where the inner range
    // leaves it out, the range is widened to it, and no further. The mean is taken a hair low
    // on the minimum's side, so that the rounding of the cage length cannot take a piece off.
    double sum = 0.0;
    for (float x : w)
        sum += static_cast<double>(x);
    const double mean = sum / static_cast<double>(w.size());
    if (mean < static_cast<double>(minWidth))
        minWidth = static_cast<float>(mean * (1.0 - 1e-5));
    if (mean > static_cast<double>(maxWidth))
        maxWidth = static_cast<float>(mean);
}

}  // namespace

std::string initSynthesisShapeRefusal(CMultiPolygon& set, int sliceNum)
{
    const std::string defect = firstShapeDefect(set);
    if (defect.empty())
        return sizeRefusal(set, sliceNum);
    return "Init synthesis: " + defect + ". Mend the shape and press \"Init synthesis\" again; nothing was changed.";
}

bool CMultiPolygon::initSynthesis()
{
    // Every box the steps raise (a refused region, an odd crossing count, lone regions) is
    // gathered into one box for the whole initialisation.
    MessageCollector messages("Init synthesis");
    // Refused before anything is reset: the model stays as it was.
    if (const std::string why = refusal(*this); !why.empty()) {
        showWarningMessage("%s", why.c_str());
        return false;
    }
    // The model built before, and the result synthesized from it, go: their owner may keep them.
    if (hasSynthesis() && !synthesisMayBeReplaced(*this, "Init synthesis"))
        return false;
    g_seamless = false;
    resetSynthesis();
    SynthesisContext& S = synthesis();
    // The model is built of every line of the set: removing any of them drops it (forgetLine).
    S.m_modelLines.insert(m_lines.begin(), m_lines.end());
    S.m_seamlessCuts = false;
    orientAllLines();
    initAritulatedGraph();
    initSimilarDeformEqu();
    S.m_selectedNode = S.m_selectedEdge = S.m_anchorNode = -1;
    // A cage needs three cut lines at least: two slices, so that an inner cut divides its lines.
    // The filter of the strip positions keeps what refusal() found it would keep; should it ever
    // keep fewer than three, no cages are built on them.
    if (!g_uniformSlicing) {
        resliceAndFilter();
        if (S.m_slicePositions.size() < 3)
            return refuse(*this, S, S.m_slicePositions.size());
    }
    formSliceCage();
    formSliceCageSubLine();
    formHandleCage();
    formHandleShape();
    initIntersection();
    rankIntersectionFromTop();
    formIndividualPieceShapes();
    analyze();
    initAllPieceMergeCost();
    return true;
}

void CMultiPolygon::analyze()
{
    SynthesisContext& S = synthesis();
    MessageCollector messages("analyze");
    std::fputs("analyze ...", stderr);
    for (size_t i = 0; i < S.m_Handle.size(); ++i) {
        CPiece& h = S.m_Handle[i];
        h.analyze();
        if (!h.m_loneRegions.empty()) {
            (Line() << "handle " << i << " has " << h.m_loneRegions.size() << " lone regions.\n").toErr();
            if (!g_uniformSlicing)
                showWarningMessage("%s", kLoneRegionWarning);
        }
        (Line() << "m_Handle[i].m_width " << h.m_width << "\n").toErr();
    }
    std::fputs("handle done...\n", stderr);

    g_brokenPieceCount = 0;
    float maxWidth = 0.0f;
    for (size_t i = 0; i < S.m_Piece.size(); ++i)
        for (size_t j = 1; j + 1 < S.m_Piece[i].size(); ++j) {
            CPiece& p = S.m_Piece[i][j];
            p.analyze();
            if (p.isBroken()) {
                (Line() << "cage " << i << " piece " << j << " broken.\n").toErr();
                ++g_brokenPieceCount;
            }
            if (!p.m_loneRegions.empty()) {
                (Line() << "cage " << i << " piece " << j << " has " << p.m_loneRegions.size() << " lone regions.\n")
                    .toErr();
                if (!g_uniformSlicing)
                    showWarningMessage("%s", kLoneRegionWarning);
            }
            maxWidth = std::max(maxWidth, p.m_width);
            (Line() << "m_Piece[i][j].m_width " << p.m_width << "\n").toErr();
        }
    (Line() << "maxWidth " << maxWidth << "\n").toErr();

    // The end entries carry the cross-sections of the handles they stand for.
    for (size_t h = 0; h < S.m_Handle.size() && h < S.m_nodeEdges.size(); ++h) {
        const auto& edges = S.m_nodeEdges[h];
        for (size_t k = 0; k < edges.size() && k < S.m_Handle[h].m_cutRecords.size(); ++k) {
            const size_t e = static_cast<size_t>(edges[k]);
            if (e >= S.m_Piece.size() || S.m_Piece[e].size() < 2)
                continue;
            const CPieceCut& rec = S.m_Handle[h].m_cutRecords[k];
            if (S.m_ArtiGraph_E[e].first == static_cast<int>(h)) {
                CPiece& entry = S.m_Piece[e].front();
                entry.m_cutRecords.resize(std::max<size_t>(entry.m_cutRecords.size(), 2));
                entry.m_cutRecords[1] = rec;
            } else {
                CPiece& entry = S.m_Piece[e].back();
                entry.m_cutRecords.resize(std::max<size_t>(entry.m_cutRecords.size(), 2));
                entry.m_cutRecords[0] = rec;
            }
        }
    }

    sliceWidthBounds(S, g_minSliceWidth, g_maxSliceWidth);
    std::fputs("piece done.\n", stderr);
}

void CMultiPolygon::restoreAllPieceShapes()
{
    SynthesisContext& S = synthesis();
    for (auto& cage : S.m_Piece)
        for (size_t j = 1; j + 1 < cage.size(); ++j)
            cage[j].restoreDrawables();
    for (CPiece& h : S.m_Handle)
        h.restoreDrawables();
    S.m_seamlessCuts = false;
}

void CMultiPolygon::reinitializePieceShapeDeformation()
{
    SynthesisContext& S = synthesis();
    std::fputs("reinitializePieceShapeDeformation...", stderr);
    for (CPiece& h : S.m_Handle)
        h.reinitSectionDeformation();
    for (auto& cage : S.m_Piece)
        for (size_t j = 1; j + 1 < cage.size(); ++j)
            cage[j].reinitSectionDeformation();
    std::fputs("done.\n", stderr);
}
