// "Init synthesis": the whole preparation of the synthesis model of a line set, the analysis of
// every piece, and the operations on all pieces at once.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "linedrawing/ShapeDefects.h"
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

// Why fewer than three slice positions were found, and what would work instead. An outline that
// crosses itself confuses the strip decomposition, which then finds too few: that is named first.
std::string tooFewPositions(const CMultiPolygon& set, int positions)
{
    const std::string crossing = firstSelfCrossing(set);
    if (!crossing.empty())
        return "Init synthesis: " + crossing +
               " crosses itself, so the shape cannot be cut where its parts change. Mend the outline: a shape "
               "to synthesize needs outlines that do not cross themselves.";
    return "Init synthesis: " + std::to_string(positions) +
           " slice position(s) cut the shape; at least 3 are needed. The shape cannot be synthesized at "
           "the places where its parts change; tick \"uniform\" and set \"#Slice:\" to 3 or more to cut it "
           "into equal slices instead.";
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

// A box whose strip raster is too large: its size, the raster's, and the largest box of its shape
// whose raster fits, (3 w f + 2)(3 h f + 2) <= the bound for a scale f.
std::string tooLargeToAnalyse(const CMultiPolygon& set, const StripRasterSize& raster)
{
    const double w = set.m_boxWidth, h = set.m_boxHeight, bound = kMaxStripRasterPixels;
    double f = 0.0;
    if (w > 0.0 && h > 0.0) {
        // 9 w h f^2 + 6 (w + h) f + 4 - bound = 0
        const double a = 9.0 * w * h, b = 6.0 * (w + h), c = 4.0 - bound;
        f = (-b + std::sqrt(b * b - 4.0 * a * c)) / (2.0 * a);
    } else {
        f = (bound / 2.0 - 2.0) / (3.0 * (w + h));  // a box of no width or height: 2 pixels across
    }
    return platform::formatClassic(
        "Init synthesis: the shape is too large to analyse: its box of %g x %g units makes a strip raster of %g x %g "
        "pixels (three per unit), more than the %.3g pixels the analysis can hold. Scale the shape down to at most "
        "%g x %g units and press \"Init synthesis\" again; nothing was changed.",
        w, h, raster.columns, raster.rows, bound, threeDigits(w * f, false), threeDigits(h * f, false));
}

// A shape whose cages hold fewer than the three slice positions of a cage, with slices no narrower
// than a pixel of the strip raster: the width that holds three (the cages of the fitted layout
// grow with the shape's width).
std::string tooSmallToCut(const CMultiPolygon& set, const UniformSliceLimit& limit)
{
    const double wanted = 2.0 / 3.0;  // two slices of a third of a unit
    const double width = threeDigits(set.m_boxWidth * wanted / limit.shortestCage, true);
    return platform::formatClassic(
        "Init synthesis: the shape is too small to cut: its cages are %g units long and a slice is at least a third "
        "of a unit wide, so %d slice position%s where Init needs 3. Scale the shape up to at least %g units wide "
        "and press \"Init synthesis\" again; nothing was changed.",
        limit.shortestCage, limit.positions, limit.positions == 1 ? " fits" : "s fit", width);
}

// Why the set's size keeps it from being analysed or cut, whatever the slicing (empty when it
// does not): the strip analysis that "Init synthesis" runs first cannot hold its raster, or its
// cages cannot hold three slice positions.
std::string sizeRefusal(CMultiPolygon& set)
{
    const StripRasterSize raster = stripRasterSize(set);
    if (!raster.fits)
        return tooLargeToAnalyse(set, raster);
    const UniformSliceLimit limit = uniformSliceLimit(set);
    if (!limit.noCageLength && limit.positions < 3)
        return tooSmallToCut(set, limit);
    return std::string();
}

// Why the set cannot be initialised as it stands, checked before anything is reset (empty when
// it can): a defective shape, a shape too large or too small, a slice count that gives too few or
// too many cuts, or too few strip positions.
std::string refusal(CMultiPolygon& set)
{
    if (std::string defect = initSynthesisShapeRefusal(set); !defect.empty())
        return defect;
    const SynthesisContext& S = set.synthesis();
    if (g_uniformSlicing) {
        if (S.m_sliceNum < 3)
            return "Init synthesis: #Slice " + std::to_string(S.m_sliceNum) +
                   " gives too few slice positions; at least 3 are needed. Set \"#Slice:\" to 3 or more; "
                   "nothing was changed.";
        const UniformSliceLimit limit = uniformSliceLimit(set);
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

std::string initSynthesisShapeRefusal(CMultiPolygon& set)
{
    const std::string defect = firstShapeDefect(set);
    if (defect.empty())
        return sizeRefusal(set);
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
