// Overlap zones of a line pair and the covered-set helpers the pair tests share.
#include <algorithm>

#include "linedrawing/ContinuousSections.h"
#include "linedrawing/LineAnalysisUtil.h"
#include "linedrawing/MultiPolygon.h"

// A covered run that stops within two vertices of a line end is stretched to that end. With n = 10
// and {2, 5, 8}, lo = 2 adds 0 and 1, and n - hi = 2 adds 9. An empty set stays empty.
void closeCoveredEnds(std::set<int>& covered, int n)
{
    if (covered.empty())
        return;
    const int lo = *covered.begin();
    const int hi = *covered.rbegin();
    if (lo <= 2)
        for (int i = 0; i < lo; ++i)
            covered.insert(i);
    if (n - hi <= 2)
        for (int i = hi + 1; i < n; ++i)
            covered.insert(i);
}

// Returns the section with the greatest span, the first found among equals. With no section it
// returns (0, -1), an empty range.
std::pair<int, int> longestSection(const std::set<int>& values)
{
    std::vector<std::pair<int, int>> sections;
    scanContinuousSections(values, sections);
    std::pair<int, int> best(0, -1);
    for (const auto& s : sections)
        if (s.second - s.first > best.second - best.first)
            best = s;
    return best;
}

// scratch only grows, so ptrs point into it and stay valid until a later call has to enlarge it.
void fillScratch(std::vector<Point2D>& scratch, const std::vector<Point2D>& pts, std::vector<const Point2D*>& ptrs)
{
    if (scratch.size() < pts.size())
        scratch.resize(pts.size());
    ptrs.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
        scratch[i] = pts[i];
        ptrs.push_back(&scratch[i]);
    }
}

// A set holds distinct sorted values, so its size equals max - min + 1 only when no value is
// missing: {3,4,5} is contiguous, {3,5} is not.
bool isContiguous(const std::set<int>& covered)
{
    return !covered.empty() &&
           static_cast<long long>(covered.size()) == static_cast<long long>(*covered.rbegin()) - *covered.begin() + 1;
}

// 0.7f widens to slightly under 0.7, so 7 covered vertices out of 10 already count as most of the
// line.
bool coversMostOfLine(const std::set<int>& covered, int n)
{
    return n > 0 && static_cast<double>(covered.size()) / n > static_cast<double>(0.7f);
}

namespace {

// Vertices of `from` within sqRadius of some vertex of `to` go into coveredFrom, the vertices
// of `to` they found into coveredTo. Uses the per-line tree of `to`.
void coverLines(const CPolygon& from, const LineKdTree& toTree, double sqRadius, std::vector<int>& idx,
                std::vector<double>& dists, std::set<int>& coveredFrom, std::set<int>& coveredTo)
{
    const int nFrom = from.getVertexNum();
    for (int i = 0; i < nFrom; ++i) {
        const Point2D& p = *from.vertices()[static_cast<size_t>(i)];
        // A first search with no room only counts the vertices in range. The buffers shared with
        // the set are then grown, and the search is repeated to fetch them.
        const int count = toTree.frSearch(p.x, p.y, sqRadius, 0, nullptr, nullptr);
        if (count <= 0)
            continue;
        const int want = std::min(count, toTree.size());
        if (static_cast<int>(idx.size()) < want) {
            idx.resize(static_cast<size_t>(want));
            dists.resize(static_cast<size_t>(want));
        }
        toTree.frSearch(p.x, p.y, sqRadius, want, idx.data(), dists.data());
        coveredFrom.insert(i);
        for (int k = 0; k < want; ++k)
            if (idx[static_cast<size_t>(k)] >= 0)
                coveredTo.insert(idx[static_cast<size_t>(k)]);
    }
}

}  // namespace

// Only A's vertices are searched, in B's tree. The tree index matches the line index because the
// trees are built in line order. dist is squared for the tree search.
void coverLinePair(CMultiPolygon& set, int a, int b, float dist, std::set<int>& covA, std::set<int>& covB)
{
    covA.clear();
    covB.clear();
    CPolygon* A = set.getLine(a);
    CPolygon* B = set.getLine(b);
    if (!A || !B)
        return;
    set.buildSearchTrees(false);
    const float r2 = dist * dist;
    coverLines(*A, *set.m_kdTrees[static_cast<size_t>(b)], r2, set.m_nnIdx, set.m_nnDists, covA, covB);
}

// Fewer than two covered vertices on either line leave both zones empty. Otherwise each line's
// zone is its covered set when that has no gap, the whole line when over 70% is covered, and the
// longest covered run in any other case.
void CMultiPolygon::computeLineCoverage(int a, int b, float dist, bool /*print*/)
{
    CPolygon* A = getLine(a);
    CPolygon* B = getLine(b);
    if (!A || !B)
        return;
    A->m_selectedVertices.clear();
    B->m_selectedVertices.clear();
    std::set<int> covA, covB;
    coverLinePair(*this, a, b, dist, covA, covB);
    closeCoveredEnds(covA, A->getVertexNum());
    closeCoveredEnds(covB, B->getVertexNum());
    if (covA.size() < 2 || covB.size() < 2)
        return;
    auto zoneOf = [](const std::set<int>& s, int n, std::vector<int>& zone) {
        zone.clear();
        if (isContiguous(s)) {
            zone.assign(s.begin(), s.end());
        } else if (coversMostOfLine(s, n)) {
            for (int i = 0; i < n; ++i)
                zone.push_back(i);
        } else {
            const auto run = longestSection(s);
            for (int i = run.first; i <= run.second; ++i)
                zone.push_back(i);
        }
    };
    zoneOf(covA, A->getVertexNum(), A->m_selectedVertices);
    zoneOf(covB, B->getVertexNum(), B->m_selectedVertices);
}
