// Construction, reset, line access, removal, order, view transform, picking and the whole-set
// line commands of the line set.
#include "linedrawing/MultiPolygon.h"

#include <algorithm>
#include <functional>

#include "support/Messages.h"
#include "polygon/Triangulation.h"

namespace {

// Asks for the line record and the memory just after it, where a line read from a file keeps its
// pens, vertices and per-vertex arrays, ahead of its deletion.
void prefetchLineRecord(const CPolygon* line)
{
    const char* p = reinterpret_cast<const char*>(line);
    for (size_t off = 0; off < sizeof(CPolygon) + 768; off += 64)
        __builtin_prefetch(p + off);
}

}  // namespace

CMultiPolygon::CMultiPolygon() : m_fitPoints(static_cast<size_t>(kFitPointCapacity)) {}

CMultiPolygon::~CMultiPolygon()
{
    reset();
    delete m_pHull;
    m_pHull = nullptr;
    m_kdTrees.clear();
    // ANN's shared state goes only when no other set still holds a tree.
    LineKdTree::closeLibraryIfUnused();
}

void CMultiPolygon::reset()
{
    // 1. The lines: the synthesis forgets them last first, then they are freed in the order they
    // were made, which the allocator handles far faster for a large set than the reverse; a large
    // set is bigger than the caches, so the records a few lines ahead are prefetched.
    for (size_t k = m_lines.size(); k-- > 0;)
        forgetSynthesisLine(m_lines[k]);
    constexpr size_t kAhead = 6;
    for (size_t k = 0; k < m_lines.size(); ++k) {
        if (k + kAhead < m_lines.size())
            prefetchLineRecord(m_lines[k + kAhead]);
        delete m_lines[k];
    }
    m_lines.clear();
    // 2. Pair matrices (m_colinearMat keeps its content).
    m_segDistMat.clear();
    m_segTanDistMat.clear();
    m_nnDistMat.clear();
    m_hullDistMat.clear();
    m_centerDistMat.clear();
    m_nnDistTable.clear();
    // 3. The hierarchy's simplified sets.
    m_topLevelLines.clear();
    m_levelWork.clear();
    m_levels.clear();
    // 4. The hull is emptied and kept.
    m_hullValid = false;
    m_showHull = false;
    if (m_pHull)
        m_pHull->clear();
    // 5. Flags.
    m_groupsValid = false;
    m_treesBuilt = false;
    m_showTopLevel = false;
    m_inputLineNum = 0;
    m_nodesReady = false;
    m_showContours = false;
    m_showContourVertices = false;
    m_showJunctions = false;
    m_lenWeightsValid = false;
    m_pcaBoxesShown = false;
    // 6. Contours (owned).
    for (CPolygon* c : m_contours)
        delete c;
    m_contours.clear();
    // 7. Search trees.
    m_kdTrees.clear();
    // 8. Junction links and length data.
    m_endIdx.clear();
    m_lineEnds.clear();
    m_traceSegs.clear();
    m_endLinks.clear();
    m_lenWeights.clear();
    m_lineLens.clear();
    m_maxEdgeLen = 0.0f;
    m_minEdgeLen = 0.0f;
    // 9. Groups.
    m_groups.clear();
    m_groupNum = 0;
    m_lineGroup.clear();
    // 10. Group hulls (owned).
    for (CPolygon* h : m_groupHulls)
        delete h;
    m_groupHulls.clear();
    m_showGroupHulls = false;
    // 11., 12.
    clearSlicePieces();
    resetSynthesis();
}

CPolygon* CMultiPolygon::getLine(int i) const
{
    if (i < 0 || i >= getLineNum())
        return nullptr;
    return m_lines[static_cast<size_t>(i)];
}

int CMultiPolygon::getTotalVertexNum() const
{
    int total = 0;
    for (const CPolygon* line : m_lines)
        total += line->getVertexNum();
    return total;
}

int CMultiPolygon::updateLineIndices()
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i]->m_id = static_cast<int>(i);
    return getLineNum();
}

void CMultiPolygon::removePolygons(std::vector<int> indices, bool keep)
{
    if (indices.empty())
        return;
    std::sort(indices.begin(), indices.end(), std::greater<int>());
    // A line named twice is removed once.
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    const int last = getLineNum() - 1;
    for (int idx : {indices.front(), indices.back()}) {
        if (idx < 0 || idx > last) {
            showErrorMessage("CMultiPolygon::removePolygons::line indices %d is out of range.", idx);
            return;
        }
    }
    for (int idx : indices) {
        forgetSynthesisLine(m_lines[static_cast<size_t>(idx)]);
        if (!keep)
            delete m_lines[static_cast<size_t>(idx)];
        m_lines.erase(m_lines.begin() + idx);
    }
    invalidateSearchTrees();
    updateLineIndices();
}

void CMultiPolygon::removeLine(int i, bool keep)
{
    removePolygons(std::vector<int>{i}, keep);
}

void CMultiPolygon::moveLine(int a, int b)
{
    const int n = getLineNum();
    if (n == 0 || b == 0)
        return;
    auto slot = [n](int k) { return static_cast<size_t>(((k % n) + n) % n); };
    CPolygon* moved = m_lines[slot(a)];
    if (b > 0) {
        for (int k = a; k <= a + b - 1; ++k)
            m_lines[slot(k)] = m_lines[slot(k + 1)];
    } else {
        for (int k = a; k >= a + b + 1; --k)
            m_lines[slot(k)] = m_lines[slot(k - 1)];
    }
    m_lines[slot(a + b)] = moved;
    invalidateSearchTrees();
    updateLineIndices();
}

bool CMultiPolygon::swapLines(int a, int b)
{
    CPolygon* pa = getLine(a);
    CPolygon* pb = getLine(b);
    if (!pa || !pb)
        return false;
    std::swap(m_lines[static_cast<size_t>(a)], m_lines[static_cast<size_t>(b)]);
    std::swap(pa->m_id, pb->m_id);
    invalidateSearchTrees();
    return true;
}

bool CMultiPolygon::reorderLines(const std::vector<int>& order)
{
    const int n = getLineNum();
    if (static_cast<int>(order.size()) != n)
        return false;
    std::vector<char> seen(static_cast<size_t>(n), 0);
    for (int k : order) {
        if (k < 0 || k >= n || seen[static_cast<size_t>(k)])
            return false;
        seen[static_cast<size_t>(k)] = 1;
    }
    std::vector<CPolygon*> lines;
    lines.reserve(static_cast<size_t>(n));
    for (int k : order)
        lines.push_back(m_lines[static_cast<size_t>(k)]);
    m_lines.swap(lines);
    invalidateSearchTrees();
    updateLineIndices();
    return true;
}

void CMultiPolygon::setViewTransform(float scale, float offsetX, float offsetY)
{
    m_scale = scale;
    m_offsetX = offsetX;
    m_offsetY = offsetY;
    for (CPolygon* line : m_lines)
        line->setViewTransform(scale, offsetX, offsetY);
    // Hidden hulls and contours follow too: otherwise showing them again after a zoom would
    // draw them where they were before it.
    if (m_pHull)
        m_pHull->setViewTransform(scale, offsetX, offsetY);
    for (CPolygon* c : m_contours)
        if (c)
            c->setViewTransform(scale, offsetX, offsetY);
    for (CPolygon* h : m_groupHulls)
        if (h)
            h->setViewTransform(scale, offsetX, offsetY);
    for (auto& row : m_slicePieces)
        for (CPolygon* p : row)
            if (p)
                p->setViewTransform(scale, offsetX, offsetY);
    setSynthesisViewTransform();
}

PointF CMultiPolygon::toScreen(double x, double y) const
{
    return PointF(static_cast<float>(m_scale * x + m_offsetX), static_cast<float>(m_scale * y + m_offsetY));
}

int CMultiPolygon::pickLineAt(double x, double y) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i]->contains(x, y))
            return static_cast<int>(i);
    return -1;
}

bool CMultiPolygon::pickLineEdge(int& line, int& edge, double& t, double x, double y) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const int e = m_lines[i]->hitEdge(t, x, y);
        if (e >= 0) {
            line = static_cast<int>(i);
            edge = e;
            return true;
        }
    }
    line = -1;
    edge = -1;
    return false;
}

bool CMultiPolygon::pickLineVertex(int& line, int& vertex, double x, double y) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const int v = m_lines[i]->hitVertex(x, y);
        if (v >= 0) {
            line = static_cast<int>(i);
            vertex = v;
            return true;
        }
    }
    line = -1;
    vertex = -1;
    return false;
}

void CMultiPolygon::allocNeighborBuffers()
{
    int m = 0;
    for (const CPolygon* line : m_lines)
        m = std::max(m, line->getVertexNum());
    m_nnScratch.assign(static_cast<size_t>(3 * m), 0.0f);
    m_nnDists.assign(static_cast<size_t>(m), 0.0);
    m_nnIdx.assign(static_cast<size_t>(m), 0);
}

void CMultiPolygon::orientAllLines()
{
    for (CPolygon* line : m_lines) {
        if (line->m_holes.empty()) {
            line->makeCounterClockwise();
            continue;
        }
        // The outline counterclockwise and every hole clockwise, whichever way round the user drew
        // them: the outline's orientation is taken without its holes (no warning about them), the
        // holes are turned one by one, and the exact copy is rebuilt from the turned holes.
        if (!line->clone(true)->isCounterClockwise())
            line->reverse();
        for (const auto& hole : line->m_holes)
            if (hole && hole->isCounterClockwise())
                hole->reverse();
        line->m_plgValid = false;
    }
    invalidateSearchTrees();
}

void CMultiPolygon::closeAllLines()
{
    for (CPolygon* line : m_lines)
        line->setClosed();
}

bool CMultiPolygon::triangulate(double maxArea, bool constrained)
{
    return triangulateRegions(m_lines, maxArea, constrained);
}

void CMultiPolygon::clearSlicePieces()
{
    for (auto& row : m_slicePieces)
        for (CPolygon* p : row)
            delete p;
    m_slicePieces.clear();
}

void CMultiPolygon::setHull(CPolygon* hull)
{
    if (hull == m_pHull)
        return;
    delete m_pHull;
    m_pHull = hull;
}

namespace {

// Each polygon's crossings go through a list of their own (the polygon's search empties the
// list it is given) and are then appended.
template <typename Find>
void collectCrossings(const std::vector<CPolygon*>& polygons, std::vector<EdgeIntersection>& out, Find find)
{
    out.clear();
    std::vector<EdgeIntersection> one;
    for (const CPolygon* p : polygons) {
        if (!p)
            continue;
        one.clear();
        find(*p, one);
        out.insert(out.end(), one.begin(), one.end());
    }
}

}  // namespace

void CMultiPolygon::intersectLineWithPolygons(double x1, double y1, double x2, double y2,
                                              const std::vector<CPolygon*>& polygons,
                                              std::vector<EdgeIntersection>& out)
{
    collectCrossings(polygons, out, [&](const CPolygon& p, std::vector<EdgeIntersection>& one) {
        p.intersectWithLine(x1, y1, x2, y2, one);
    });
}

void CMultiPolygon::intersectLineWithPolygons(const Point2D& p, const Point2D& q,
                                              const std::vector<CPolygon*>& polygons,
                                              std::vector<EdgeIntersection>& out)
{
    intersectLineWithPolygons(p.x, p.y, q.x, q.y, polygons, out);
}

void CMultiPolygon::intersectSegmentWithPolygons(double x1, double y1, double x2, double y2,
                                                 const std::vector<CPolygon*>& polygons,
                                                 std::vector<EdgeIntersection>& out)
{
    collectCrossings(polygons, out, [&](const CPolygon& p, std::vector<EdgeIntersection>& one) {
        p.intersectWithSegment(x1, y1, x2, y2, one);
    });
}

void CMultiPolygon::intersectSegmentWithPolygons(const Point2D& p, const Point2D& q,
                                                 const std::vector<CPolygon*>& polygons,
                                                 std::vector<EdgeIntersection>& out)
{
    intersectSegmentWithPolygons(p.x, p.y, q.x, q.y, polygons, out);
}

void CMultiPolygon::intersectSegmentWithPolygons(const Point2D& p, const Point2D& q,
                                                 const std::vector<CPolygon*>& polygons,
                                                 std::vector<PolygonCrossing>& out)
{
    out.clear();
    std::vector<EdgeIntersection> one;
    for (size_t i = 0; i < polygons.size(); ++i) {
        if (!polygons[i])
            continue;
        one.clear();
        polygons[i]->intersectWithSegment(p.x, p.y, q.x, q.y, one);
        for (const EdgeIntersection& e : one)
            out.push_back(PolygonCrossing{static_cast<int>(i), e.edge, Point2D(e.x, e.y)});
    }
}
