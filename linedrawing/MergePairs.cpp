// Merging a line pair into one new line that blends their overlap.
#include <algorithm>
#include <cmath>
#include <memory>

#include "support/Messages.h"
#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/MultiPolygon.h"

namespace {

// Tells which line a merged head or tail was copied from, or None when that side is empty; the
// pair of values picks the blend below.
enum class Source { None, Major, Minor };

}  // namespace

// Appends one new line and leaves a and b in place. It returns false for bad or equal indices, no
// overlap, a zone that cannot be resampled, a layout or joining test that fails, a merged line of
// fewer than 2 vertices, or a line addLine refuses.
bool CMultiPolygon::mergeLinePair(int a, int b, float dist, bool print)
{
    CPolygon* La = getLine(a);
    CPolygon* Lb = getLine(b);
    if (!La || !Lb || a == b)
        return false;
    // 1. Overlap zones.
    computeLineCoverage(a, b, dist, print);
    // The overlap zones are read from m_selectedVertices, whose front and back the code below
    // takes as each zone's first and last vertex.
    if (La->m_selectedVertices.empty() || Lb->m_selectedVertices.empty())
        return false;
    // 2. Lengths.
    for (CPolygon* line : {La, Lb})
        if (std::fabs(line->m_length) < 1e-6f)
            line->length();
    // 3. Weights.
    float wa = 0.5f, wb = 0.5f;
    // The weights are normalised so that wa + wb = 1: ratios 4 and 1 give 0.8 and 0.2. Any failure
    // keeps 0.5 for each.
    if (m_lenWeighted) {
        float ra = 0.0f, rb = 0.0f;
        squaredRatios(La->m_length, Lb->m_length, ra, rb);
        const float sum = ra + rb;
        // Two lines of no length give no ratio: they count equally.
        if (std::isfinite(ra) && std::isfinite(rb) && sum > 0.0f && std::isfinite(sum)) {
            wa = ra / sum;
            wb = rb / sum;
        }
    }
    // 4. Roles.
    const bool aMajor = La->m_selectedVertices.size() >= Lb->m_selectedVertices.size();
    const CPolygon& M = aMajor ? *La : *Lb;
    const CPolygon& m = aMajor ? *Lb : *La;
    const float wM = aMajor ? wa : wb;
    const float wm = aMajor ? wb : wa;
    const std::vector<int>& zM = M.m_selectedVertices;
    const std::vector<int>& zm = m.m_selectedVertices;
    const int F = static_cast<int>(zM.size());
    const int sM = zM.front(), eM = zM.back();
    const int nM = M.getVertexNum();
    const int sm0 = zm.front(), em0 = zm.back();
    const int nm = m.getVertexNum();

    // 5. The minor zone resampled to F points.
    std::vector<Point2D> zonePts;
    {
        CPolygon temp;
        std::vector<Point2D> zone;
        zone.reserve(zm.size());
        for (int v : zm)
            zone.push_back(*m.vertices()[static_cast<size_t>(v)]);
        temp.addVertices(zone);
        temp.resampleUniform(F, false);
        // If resampling yields a count other than F on a zone that has length, no pairing is
        // possible and the merge is refused.
        if (temp.getVertexNum() == F) {
            for (const Point2D* p : temp.vertices())
                zonePts.push_back(*p);
        } else if (temp.length() <= 0.0f) {
            // A zone whose vertices coincide has no arc length to resample along.
            zonePts.assign(static_cast<size_t>(F), *m.vertices()[static_cast<size_t>(sm0)]);
        } else {
            return false;
        }
        temp.clear();
    }
    // 6. m' = head of m, the resampled zone, tail of m.
    std::vector<Point2D> mp;
    for (int i = 0; i < sm0; ++i)
        mp.push_back(*m.vertices()[static_cast<size_t>(i)]);
    mp.insert(mp.end(), zonePts.begin(), zonePts.end());
    for (int i = em0 + 1; i < nm; ++i)
        mp.push_back(*m.vertices()[static_cast<size_t>(i)]);
    const int np = static_cast<int>(mp.size());
    // In m' the zone follows the sm0 head vertices of m, so it spans sm0 to sm0 + F - 1. Example:
    // nm = 10, zone 3..5 and F = 5 give np = 3 + 5 + 4 = 12, with the zone at 3..7.
    int sm = sm0, em = sm0 + F - 1;
    // 7. Orientation.
    const Point2D dM = *M.vertices()[static_cast<size_t>(sM)] - *M.vertices()[static_cast<size_t>(eM)];
    const Point2D dm = *m.vertices()[static_cast<size_t>(sm0)] - *m.vertices()[static_cast<size_t>(em0)];
    // Each zone's direction runs from its start to its end, and a negative dot product means the
    // zones run opposite ways. m' is then reversed and the zone indices are mirrored: np = 12, sm
    // = 3 and em = 7 become sm = 4 and em = 8.
    if (dM.dot(dm) < 0.0) {
        std::reverse(mp.begin(), mp.end());
        const int nsm = np - em - 1;
        const int nem = np - sm - 1;
        sm = nsm;
        em = nem;
        if (sm >= em) {
            showErrorMessage("CoBgnfu>=CoEndfu");
            return false;
        }
    }
    // 8. Layout: one zone must start its line and one must end its line.
    if (sM != 0 && sm != 0)
        return false;
    if (eM != nM - 1 && em != np - 1)
        return false;
    // 9. Head and tail.
    std::vector<Point2D> head, tail;
    Source headSrc = Source::None, tailSrc = Source::None;
    // The head comes from M when M's zone does not start M, and otherwise from the part of m'
    // before its zone, which may be empty. The tail is chosen the same way at the other end.
    if (sM != 0) {
        for (int i = 0; i < sM; ++i)
            head.push_back(*M.vertices()[static_cast<size_t>(i)]);
        headSrc = Source::Major;
    } else {
        head.assign(mp.begin(), mp.begin() + sm);
        headSrc = head.empty() ? Source::None : Source::Minor;
    }
    if (eM == nM - 1) {
        tail.assign(mp.begin() + em + 1, mp.end());
        tailSrc = tail.empty() ? Source::None : Source::Minor;
    } else {
        for (int i = eM + 1; i < nM; ++i)
            tail.push_back(*M.vertices()[static_cast<size_t>(i)]);
        tailSrc = Source::Major;
    }
    // 10. Lines that continue each other: not at too sharp an angle, not across a gap.
    const bool crossed = (headSrc == Source::Major && tailSrc == Source::Minor) ||
                         (headSrc == Source::Minor && tailSrc == Source::Major);
    if (crossed) {
        if (angleBetweenLines(a, b) > m_crossAngleLimit)
            return false;
        if (hasObviousGap(a, b))
            return false;
    }
    // 11-12. The new line.
    auto merged = std::make_unique<CPolygon>();
    std::vector<Point2D> mergedPts(head.begin(), head.end());
    // A is the weighted average of the pair. Bump runs from near P to A at the middle and back: F
    // = 4 gives (A+2P)/3, (2A+P)/3, (2A+P)/3, (A+2P)/3. Ramp runs from 'from' to 'to': k = 0 gives
    // (F*from + to)/(F+1). Each ramp goes from the head's source to the tail's source, using A for
    // an empty side.
    const int h = F / 2;
    const double invH1 = static_cast<double>(1.0f / static_cast<float>(h + 1));
    const double invFH1 = static_cast<double>(1.0f / static_cast<float>(F - h + 1));
    const double invF1 = static_cast<double>(1.0f / static_cast<float>(F + 1));
    for (int k = 0; k < F; ++k) {
        const Point2D PM = *M.vertices()[static_cast<size_t>(sM + k)];
        const Point2D Pm = mp[static_cast<size_t>(sm + k)];
        const Point2D A = PM * static_cast<double>(wM) + Pm * static_cast<double>(wm);
        Point2D v;
        auto ramp = [&](const Point2D& from, const Point2D& to) {
            return (from * static_cast<double>(F - k) + to * static_cast<double>(k + 1)) * invF1;
        };
        auto bump = [&](const Point2D& P) {
            if (k < h)
                return (A * static_cast<double>(k + 1) + P * static_cast<double>(h - k)) * invH1;
            const int j = k - h;
            return (A * static_cast<double>(F - h - j) + P * static_cast<double>(j + 1)) * invFH1;
        };
        if (headSrc == Source::None && tailSrc == Source::None)
            v = A;
        else if (headSrc == Source::Major && tailSrc == Source::Major)
            v = bump(PM);
        else if (headSrc == Source::Minor && tailSrc == Source::Minor)
            v = bump(Pm);
        else if (headSrc == Source::Major && tailSrc == Source::Minor)
            v = ramp(PM, Pm);
        else if (headSrc == Source::Minor && tailSrc == Source::Major)
            v = ramp(Pm, PM);
        else if (headSrc == Source::Major)
            v = ramp(PM, A);
        else if (headSrc == Source::Minor)
            v = ramp(Pm, A);
        else if (tailSrc == Source::Major)
            v = ramp(A, PM);
        else
            v = ramp(A, Pm);
        mergedPts.push_back(v);
    }
    mergedPts.insert(mergedPts.end(), tail.begin(), tail.end());
    merged->addVertices(mergedPts);
    // 14.
    if (merged->getVertexNum() < 2) {
        showErrorMessage("a degenerated line by merging %d and %d", a, b);
        return false;
    }
    // 15-16.
    if (m_fitMerged) {
        merged->fitPolyline(m_fitTolerance);
        merged->resampleBySegmentLength(g_samplingSegLen, false);
    }
    merged->length();
    merged->setViewTransform(m_scale, m_offsetX, m_offsetY);
    merged->updateScreenPoints();
    // 17-18. Append it; the other lines keep their indices, so their trees stay valid and only
    // the new line needs one.
    const bool hadTrees = m_treesBuilt;
    auto trees = std::move(m_kdTrees);
    if (!addLine(merged.release(), true))
        return false;
    if (hadTrees && trees.size() + 1 == m_lines.size()) {
        m_kdTrees = std::move(trees);
        m_kdTrees.push_back(std::make_unique<LineKdTree>(*m_lines.back()));
        m_treesBuilt = true;
        allocNeighborBuffers();
    } else {
        buildSearchTrees(false);
    }
    return true;
}
