// Merge costs: for every ordered pair of entries of a cage, whether the first's end 1 can be
// joined to the second's end 0, what the joint costs and how far the second slides vertically.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

// The unit tangent of the outline through crossing k of an end, pointing out of the piece
// through the cut; false when no outline of the piece passes there.
bool tangentAt(CPiece& piece, int end, int k, Point2D& t)
{
    if (end < 0 || end >= static_cast<int>(piece.m_endMaps.size()))
        return false;
    // The first of equal keys (insertion order), whatever the library's find returns.
    const auto range = piece.m_endMaps[static_cast<size_t>(end)].equal_range(k);
    const auto it = range.first;
    if (it == range.second || !it->second.line)
        return false;
    CPolygon* line = it->second.line;
    if (!line->m_endDirsValid)
        line->computeEndDirections();
    t = it->second.starts ? line->m_startDir : line->m_endDir;
    return true;
}

bool hasCut(const CPiece& p, int end)
{
    return end >= 0 && end < static_cast<int>(p.m_cuts.size()) && p.m_cuts[static_cast<size_t>(end)] &&
           end < static_cast<int>(p.m_cutRecords.size());
}

}  // namespace

void normalizeRange(std::vector<float>& v)
{
    if (v.empty())
        return;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const float mn = *lo, mx = *hi;
    if (!(mx - mn > 1e-10f))
        return;
    for (float& x : v)
        x = (x - mn) / (mx - mn);
}

// The joint of end a of A with end b of B, the crossings measured across a cage whose axis runs
// along the unit direction (ux, uy): a crossing's height is its offset across that axis, which is
// its plain y for a level cage. On a slanted cage the plain y of a cut also rises with the cut's
// place along the axis, so it cannot be compared between two cuts.
static bool mergeCostAcross(CPiece& A, int a, CPiece& B, int b, double ux, double uy, float& cost, float& slide,
                     float& smooth)
{
    auto height = [ux, uy](const auto& p) { return static_cast<float>(ux * p[1] - uy * p[0]); };
    if (!hasCut(A, a) || !hasCut(B, b))
        return false;
    const auto& pa = A.m_cutRecords[static_cast<size_t>(a)].m_points;
    const auto& pb = B.m_cutRecords[static_cast<size_t>(b)].m_points;
    const size_t n = pa.size();
    if (n == 0 || pb.size() != n)
        return false;
    float c = 0.0f, widthSum = 0.0f;
    const size_t m = n / 2;
    for (size_t k = 0; k < m; ++k) {
        const size_t kb = m - 1 - k;
        const float yA0 = height(pa[2 * k]), yA1 = height(pa[2 * k + 1]);
        const float yB0 = height(pb[2 * kb]), yB1 = height(pb[2 * kb + 1]);
        const float wA = std::fabs(yA0 - yA1), wB = std::fabs(yB0 - yB1);
        // A cross-section without width is no passage: such a joint is impossible (and would
        // leave nothing to divide the slide deviation by).
        if (!(wA > 0.0f) || !(wB > 0.0f))
            return false;
        const float diff = std::fabs(wA - wB);
        const float sum = wA + wB;
        widthSum += sum;
        const float centreA = yA0 + (yA1 - yA0) * 0.5f, centreB = yB0 + (yB1 - yB0) * 0.5f;
        const float misalign = std::fabs(centreA - centreB);
        if (diff > width_diff_thred || misalign > center_align_thred || sum < thin_portal_width_thred)
            return false;
        if (g_widthDiffCounted)
            c += diff;
        if (g_centerAlignCounted)
            c += misalign;
        g_maxWidthDiff = std::max(g_maxWidthDiff, diff);
        g_maxCenterMisalign = std::max(g_maxCenterMisalign, misalign);
        g_minWidthSum = std::min(g_minWidthSum, sum);
    }
    if (g_unifiedSliceCost && g_linearRotation == 1) {
        if (!(widthSum > 0.0f))
            return false;  // a single point: no cross-section to measure the deviation by
        float sumA = 0.0f, sumB = 0.0f;
        for (size_t k = 0; k < n; ++k) {
            sumA += height(pa[k]);
            sumB += height(pb[k]);
        }
        const float s = (sumA - sumB) / static_cast<float>(n);
        float dev = 0.0f;
        for (size_t k = 0; k < n; ++k)
            dev += std::fabs(s + height(pb[n - 1 - k]) - height(pa[k]));
        c = dev / widthSum;
        slide = s;
    }
    float sm = 0.0f;
    for (size_t k = 0; k < n; ++k) {
        Point2D tA, tB;
        if (!tangentAt(A, a, static_cast<int>(k), tA) || !tangentAt(B, b, static_cast<int>(n - 1 - k), tB))
            continue;  // no outline through the crossing: nothing to compare
        sm += std::fabs(-1.0f - static_cast<float>(tA.dot(tB))) * 100.0f;
    }
    cost = c;
    smooth = sm;
    return true;
}

bool CPiece::computeMergeCost(CPiece& A, int a, CPiece& B, int b, float& cost, float& slide, float& smooth)
{
    return mergeCostAcross(A, a, B, b, 1.0, 0.0, cost, slide, smooth);
}

void CMultiPolygon::initAllPieceMergeCost()
{
    SynthesisContext& S = synthesis();
    {
        std::ostringstream os;
        os.imbue(std::locale::classic());
        os << "initAllPieceMergeCost" << "\nsmoothWt " << smoothWt << " center_align_thred " << center_align_thred
           << " width_diff_thred " << width_diff_thred << " thin_portal_width_thred " << thin_portal_width_thred
           << " mosk_jumpBound " << mosk_jumpBound << "\n";
        std::fputs(os.str().c_str(), stderr);
    }
    g_maxWidthDiff = -999999.0f;
    g_maxCenterMisalign = -999999.0f;
    g_minWidthSum = 999999.0f;
    const size_t cages = S.m_Piece.size();
    S.m_cageViewsValid = false;
    S.m_mergeCost.assign(cages, {});
    S.m_mergeSlide.assign(cages, {});
    for (size_t cage = 0; cage < cages; ++cage) {
        const size_t n = S.m_Piece[cage].size();
        S.m_mergeCost[cage].assign(n, std::vector<float>(n, 0.0f));
        S.m_mergeSlide[cage].assign(n, std::vector<float>(n, 0.0f));
        if (n == 0 || cage >= S.m_ArtiGraph_E.size())
            continue;
        const auto [p, q] = S.m_ArtiGraph_E[cage];
        // The cage's axis as built, oriented to run rightwards (upwards when upright), so that a
        // level cage measures plain y whichever way it runs.
        double ux = 1.0, uy = 0.0;
        if (p >= 0 && q >= 0 && static_cast<size_t>(p) < S.m_ArtiGraph_V.size() &&
            static_cast<size_t>(q) < S.m_ArtiGraph_V.size()) {
            const Point2D d = S.m_ArtiGraph_V[static_cast<size_t>(q)] - S.m_ArtiGraph_V[static_cast<size_t>(p)];
            const double len = d.length();
            if (len > 0.0 && d.y != 0.0) {
                ux = d.x / len;
                uy = d.y / len;
                if (ux < 0.0 || (ux == 0.0 && uy < 0.0)) {
                    ux = -ux;
                    uy = -uy;
                }
            }
        }
        const int slotP = edgeSlotOfNode(p, static_cast<int>(cage));
        const int slotQ = edgeSlotOfNode(q, static_cast<int>(cage));
        auto handle = [&](int node) -> CPiece* {
            return node >= 0 && node < static_cast<int>(S.m_Handle.size()) ? &S.m_Handle[static_cast<size_t>(node)]
                                                                             : nullptr;
        };
        std::vector<float> costs(n * n, 0.0f), smooths(n * n, 0.0f), slides(n * n, 0.0f);
        std::vector<char> impossible(n * n, 0);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) {
                CPiece* left = nullptr;
                int leftEnd = 1;
                if (i == 0) {
                    left = handle(p);
                    leftEnd = slotP;
                } else if (i == n - 1) {
                    left = handle(q);
                    leftEnd = slotQ;
                } else {
                    left = &S.m_Piece[cage][i];
                }
                CPiece* right = nullptr;
                int rightEnd = 0;
                if (j == 0) {
                    right = handle(p);
                    rightEnd = slotP;
                } else if (j == n - 1) {
                    right = handle(q);
                    rightEnd = slotQ;
                } else {
                    right = &S.m_Piece[cage][j];
                }
                float c = 0.0f, s = 0.0f, sm = 0.0f;
                bool ok = left && right && mergeCostAcross(*left, leftEnd, *right, rightEnd, ux, uy, c, s, sm);
                // Layout 5: nothing leads into the first end entry or out of the last one.
                if (g_graphLayout == 5 && (j == 0 || i == n - 1))
                    ok = false;
                const size_t at = i * n + j;
                if (!ok) {
                    impossible[at] = 1;
                    continue;
                }
                costs[at] = c;
                smooths[at] = sm;
                slides[at] = s;
            }
        normalizeRange(costs);
        normalizeRange(smooths);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) {
                const size_t at = i * n + j;
                S.m_mergeCost[cage][i][j] = smoothWt * smooths[at] + (1.0f - smoothWt) * costs[at];
                S.m_mergeSlide[cage][i][j] = slides[at];
                if (impossible[at]) {
                    S.m_mergeCost[cage][i][j] = -1.0f;
                    S.m_mergeSlide[cage][i][j] = -10000.0f;
                }
            }
    }
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << "max center misalign:[" << g_maxCenterMisalign << "] max width diff:[" << g_maxWidthDiff
       << "] min width sum:[" << g_minWidthSum << "].\n"
       << "...done.\n";
    std::fputs(os.str().c_str(), stderr);
}
