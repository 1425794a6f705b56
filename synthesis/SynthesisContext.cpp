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

const SynthesisContextOps kContextOps{&destroyContext, &resetContext, &placeContext, &forgetContextLine};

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
    polygons.clear();
}

bool hasSynthesisModel(CMultiPolygon& lines)
{
    return lines.hasSynthesis() && !lines.synthesis().m_Piece.empty();
}

bool SynthesisContext::hasSynthesizedChain() const
{
    return std::any_of(m_cagePath.begin(), m_cagePath.end(), [](const std::deque<int>& p) { return !p.empty(); });
}

bool SynthesisContext::chainChosenAtPresentLength(int cage) const
{
    return cage >= 0 && static_cast<size_t>(cage) < m_cagePath.size() && !m_cagePath[static_cast<size_t>(cage)].empty() &&
           static_cast<size_t>(cage) < m_cageOutcomes.size() && m_cageOutcomes[static_cast<size_t>(cage)].atPresentLength;
}

bool SynthesisContext::chainChosenAtPresentLength() const
{
    bool any = false;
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
    std::deque<float>().swap(m_Slidings);
    m_DictateOffsets.clear();
    m_exactRegions.clear();
    m_cageViews.clear();
    m_cageViewsValid = false;
    m_tableCage = -1;
    m_solverCage = -1;
    m_candidatesCage = -1;
    m_cageOutcomes.clear();
    m_hasSolution = false;
    m_topologyStatus = TopologyStatus();
    m_DPtable.clear();
    m_poseBeforeMove = GraphPose();
    // A guide curve taken from a line of the set stays in the set; the synthesis only forgets it.
    m_guideCurve = nullptr;
}

void SynthesisContext::setViewTransform(float scale, float dx, float dy)
{
    auto place = [&](const std::vector<CPolygon*>& polygons) {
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
