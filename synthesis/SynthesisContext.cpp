/*
 * Keeps the per-set synthesis state across its life: CMultiPolygon::synthesis() creates the
 * context on first use and adopts it with an operations table, so the owner can destroy it, reset
 * it, re-place it or make it forget a line through plain function pointers. reset() empties what
 * an initialisation rebuilds and keeps the polygon objects for reuse. dropModel() runs reset() and
 * then deletes those polygons and clears the model's per-cage data. The destructor clears results
 * and pieces before it deletes the owned polygon lists, and setViewTransform pushes one transform
 * to every polygon and piece the context holds.
 */
#include "synthesis/SynthesisContext.h"

#include <algorithm>

#include "synthesis/SynthesisGlobals.h"

namespace {

void destroyContext(SynthesisContext* c)
{
    delete c;
}

void resetContext(SynthesisContext& c)
{
    c.reset();
}

void placeContext(SynthesisContext& c, float scale, float dx, float dy)
{
    c.setViewTransform(scale, dx, dy);
}

void forgetContextLine(SynthesisContext& c, const CPolygon* line)
{
    c.forgetLine(line);
}

// Passed to adopt() with each new context; each entry forwards to one member, or deletes the
// context.
const SynthesisContextOps kContextOps{&destroyContext, &resetContext, &placeContext, &forgetContextLine};

// Null entries are skipped and the polygons survive with no vertices, unlike deletePolygons.
void emptyPolygons(const std::vector<CPolygon*>& polygons)
{
    for (CPolygon* p : polygons)
        if (p)
            p->clear();
}

}  // namespace

void deletePolygons(std::vector<CPolygon*>& polygons)
{
    for (CPolygon* p : polygons)
        delete p;
    // Cleared after deleting, so the list never keeps pointers to freed polygons.
    polygons.clear();
}

bool hasSynthesisModel(CMultiPolygon& lines)
{
    // hasSynthesis() is asked first because synthesis() would create a context just to answer.
    return lines.hasSynthesis() && !lines.synthesis().m_Piece.empty();
}

bool SynthesisContext::deformsAfterSynthesis() const
{
    // Either the process-wide switch or this set's own flag is enough.
    return g_seamless || m_seamlessCuts;
}

bool SynthesisContext::hasSynthesizedChain() const
{
    return std::any_of(m_cagePath.begin(), m_cagePath.end(), [](const std::deque<int>& p) { return !p.empty(); });
}

bool SynthesisContext::chainChosenAtPresentLength(int cage) const
{
    // Both vectors are bounds-checked: m_cageOutcomes is only grown to the piece count, so it may
    // be shorter than m_cagePath.
    return cage >= 0 && static_cast<size_t>(cage) < m_cagePath.size() && !m_cagePath[static_cast<size_t>(cage)].empty() &&
           static_cast<size_t>(cage) < m_cageOutcomes.size() && m_cageOutcomes[static_cast<size_t>(cage)].atPresentLength;
}

bool SynthesisContext::chainChosenAtPresentLength() const
{
    bool any = false;
    // Example: paths {[3,4], [], [5]} with atPresentLength true for cage 0 and false for cage 2
    // give false; with no non-empty path at all the result is false too.
    for (size_t i = 0; i < m_cagePath.size(); ++i) {
        if (m_cagePath[i].empty())
            continue;
        if (!chainChosenAtPresentLength(static_cast<int>(i)))
            return false;
        any = true;
    }
    return any;
}

void releaseResultPieces(SynthesisContext& S)
{
    // Regions point into the result polygons, so they are dropped before those polygons are
    // released.
    S.m_Regions.clear();
    for (CPiece& h : S.m_ResultHandle)
        h.releasePolygons();
    for (auto& cage : S.m_ResultPiece)
        for (CPiece& p : cage)
            p.releasePolygons();
}

SynthesisContext& CMultiPolygon::synthesis()
{
    if (!m_synthesis.get()) {
        auto* c = new SynthesisContext();
        m_synthesis.adopt(c, &kContextOps);
        c->setViewTransform(m_scale, m_offsetX, m_offsetY);
    }
    return *m_synthesis.get();
}

SynthesisContext::~SynthesisContext()
{
    // The results point into the pieces' polygons: they go first.
    m_Regions.clear();
    // The pieces free their own polygons when cleared.
    m_ResultPiece.clear();
    m_ResultHandle.clear();
    m_Piece.clear();
    m_Handle.clear();
    deletePolygons(m_sliceLines);
    deletePolygons(m_sliceCages);
    for (auto& cuts : m_cutLines)
        deletePolygons(cuts);
    for (auto& lines : m_cageSubLines)
        deletePolygons(lines);
    deletePolygons(m_handleCages);
}

void SynthesisContext::reset()
{
    // Only vertices go; dropModel() deletes these objects when the model itself goes.
    emptyPolygons(m_sliceCages);
    for (const auto& cuts : m_cutLines)
        emptyPolygons(cuts);
    emptyPolygons(m_sliceLines);
    for (const auto& lines : m_cageSubLines)
        emptyPolygons(lines);
    emptyPolygons(m_handleCages);
    m_Regions.clear();
    m_ResultPiece.clear();
    m_ResultHandle.clear();
    m_Piece.clear();
    m_Handle.clear();
    m_RejectedRuns.clear();
    // Swapping with an empty deque also gives back its storage.
    std::deque<float>().swap(m_Slidings);
    m_DictateOffsets.clear();
    m_exactRegions.clear();
    m_cageViews.clear();
    m_cageViewsValid = false;
    // -1 makes the next solve rebuild its table, solver or candidate list instead of reading a
    // stale one.
    m_tableCage = -1;
    m_solverCage = -1;
    m_candidatesCage = -1;
    m_cageOutcomes.clear();
    m_hasSolution = false;
    m_topologyStatus = TopologyStatus();
    m_DPtable.clear();
    // An empty pose makes restoreGraphPose report that nothing is kept.
    m_poseBeforeMove = GraphPose();
    // A guide curve taken from a line of the set stays in the set; the synthesis only forgets it.
    m_guideCurve = nullptr;
    m_modelLines.clear();
}

void SynthesisContext::forgetLine(const CPolygon* line)
{
    if (!line)
        return;
    // Unlike reset(), this also clears m_guideCurveSet.
    if (m_guideCurve == line)
        setGuideCurve(nullptr);
    // The result was made of this line's pieces: it goes with the line, so that nothing of it is
    // drawn, dragged or written once the shape it came from has changed.
    if (m_modelLines.count(line))
        dropModel();
}

void SynthesisContext::dropModel()
{
    // reset() has emptied these polygons; the lines below delete them. m_sliceLines is only
    // emptied, never deleted here.
    reset();
    for (auto& cuts : m_cutLines)
        deletePolygons(cuts);
    m_cutLines.clear();
    deletePolygons(m_sliceCages);
    for (auto& lines : m_cageSubLines)
        deletePolygons(lines);
    m_cageSubLines.clear();
    deletePolygons(m_handleCages);
    m_sliceHits.clear();
    m_sliceWidths.clear();
    m_cageSliceNum.clear();
    m_cagePieceNum.clear();
    m_cageMinPieces.clear();
    m_cageMaxPieces.clear();
    m_cageAxis0.clear();
    m_cageAxis.clear();
    m_cageLength.clear();
    m_cagePath.clear();
    m_resultPoints.clear();
    m_mergeCost.clear();
    m_mergeSlide.clear();
    m_placeSlots.clear();
    m_searchGraphs.clear();
    m_searchNodeLists.clear();
    m_JoinCuts.clear();
    m_JoinCutsRev.clear();
    m_HandleCuts.clear();
    m_cagesToSynthesize.clear();
    m_handleNum = 0;
    // -1 means no node, edge, anchor, cage, chain position or piece is selected.
    m_selectedNode = m_selectedEdge = m_anchorNode = -1;
    m_selectedCage = m_selectedPathPos = m_selectedPiece = -1;
    m_seamlessCuts = false;
}

void SynthesisContext::setViewTransform(float scale, float dx, float dy)
{
    auto place = [&](const std::vector<CPolygon*>& polygons) {
        // Null entries are skipped, as in emptyPolygons.
        for (CPolygon* p : polygons)
            if (p)
                p->setViewTransform(scale, dx, dy);
    };
    place(m_sliceLines);
    place(m_sliceCages);
    for (const auto& cuts : m_cutLines)
        place(cuts);
    for (const auto& lines : m_cageSubLines)
        place(lines);
    place(m_handleCages);
    // Pieces and result pieces place their own polygons through CPiece::setViewTransform.
    for (CPiece& h : m_Handle)
        h.setViewTransform(scale, dx, dy);
    for (auto& cage : m_Piece)
        for (CPiece& p : cage)
            p.setViewTransform(scale, dx, dy);
    for (CPiece& h : m_ResultHandle)
        h.setViewTransform(scale, dx, dy);
    for (auto& cage : m_ResultPiece)
        for (CPiece& p : cage)
            p.setViewTransform(scale, dx, dy);
}
