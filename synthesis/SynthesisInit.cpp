// "Init synthesis": the whole preparation of the synthesis model of a line set, the analysis of
// every piece, and the operations on all pieces at once.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include "support/Messages.h"
#include "synthesis/ConsoleLine.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

using Line = ConsoleLine;

const char* const kLoneRegionWarning = "it should not get any lone region by using reeb graph slicing detection!";

// The model of a refused initialisation: no cages, no pieces, no tables.
void clearCages(SynthesisContext& S)
{
    S.reset();
    for (auto& cuts : S.m_cutLines)
        deletePolygons(cuts);
    S.m_cutLines.clear();
    deletePolygons(S.m_sliceCages);
    for (auto& lines : S.m_cageSubLines)
        deletePolygons(lines);
    S.m_cageSubLines.clear();
    deletePolygons(S.m_handleCages);
    S.m_sliceHits.clear();
    S.m_sliceWidths.clear();
    S.m_cageSliceNum.clear();
    S.m_cagePieceNum.clear();
    S.m_cageMinPieces.clear();
    S.m_cageMaxPieces.clear();
    S.m_cageAxis0.clear();
    S.m_cageAxis.clear();
    S.m_cageLength.clear();
    S.m_cagePath.clear();
    S.m_resultPoints.clear();
    S.m_mergeCost.clear();
    S.m_mergeSlide.clear();
    S.m_placeSlots.clear();
    S.m_searchGraphs.clear();
    S.m_searchNodeLists.clear();
    S.m_JoinCuts.clear();
    S.m_JoinCutsRev.clear();
    S.m_HandleCuts.clear();
    S.m_cagesToSynthesize.clear();
    S.m_handleNum = 0;
}

bool refuse(SynthesisContext& S, size_t positions)
{
    clearCages(S);
    showWarningMessage("Init synthesis: %d slice position(s) cut the shape; at least 3 are needed. "
                       "The shape cannot be synthesized.",
                       static_cast<int>(positions));
    return false;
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

bool CMultiPolygon::initSynthesis()
{
    // Every box the steps raise (a refused region, an odd crossing count, lone regions) is
    // gathered into one box for the whole initialisation.
    MessageCollector messages("Init synthesis");
    if (g_uniformSlicing) {
        // Refused before anything is reset: the model stays as it was.
        const int limit = maxUniformSliceNum(*this);
        if (synthesis().m_sliceNum > limit) {
            showWarningMessage("Init synthesis: #Slice %d is more than this shape's cages can hold; at most %d slice "
                               "positions fit (a slice no narrower than a third of a unit). Nothing was changed.",
                               synthesis().m_sliceNum, limit);
            return false;
        }
    }
    g_seamless = false;
    resetSynthesis();
    SynthesisContext& S = synthesis();
    orientAllLines();
    initAritulatedGraph();
    initSimilarDeformEqu();
    S.m_selectedNode = S.m_selectedEdge = S.m_anchorNode = -1;
    // A cage needs three cut lines at least: two slices, so that an inner cut divides its lines.
    if (!g_uniformSlicing) {
        if (S.m_slicePositions.size() < 3)
            return refuse(S, S.m_slicePositions.size());
        resliceAndFilter();
        if (S.m_slicePositions.size() < 3)
            return refuse(S, S.m_slicePositions.size());
    } else if (S.m_sliceNum < 3) {
        return refuse(S, static_cast<size_t>(std::max(S.m_sliceNum, 0)));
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
