/*
 * Wraps an ANN kd-tree over 2D points for nearest-k and fixed-radius queries, copying the points
 * into an ANN-allocated array that the tree refers to. A file-wide counter of live trees lets
 * closeLibraryIfUnused call annClose only when no tree remains. Every search clamps k to the point
 * count and returns how many results were filled.
 */
#include "linedrawing/LineKdTree.h"

#include <ANN/ANN.h>

#include <algorithm>

#include "polygon/Polygon.h"

namespace {
int g_liveTrees = 0;
}

LineKdTree::LineKdTree(const std::vector<Point2D>& points)
{
    build(points);
}

LineKdTree::LineKdTree(const CPolygon& line)
{
    std::vector<Point2D> pts;
    pts.reserve(line.vertices().size());
    for (const Point2D* p : line.vertices())
        pts.push_back(*p);
    build(pts);
}

void LineKdTree::build(const std::vector<Point2D>& points)
{
    // An empty tree is also counted, because the destructor always decrements the counter.
    ++g_liveTrees;
    m_count = static_cast<int>(points.size());
    // An empty tree keeps no ANN data, and every search on it returns 0.
    if (m_count == 0)
        return;
    m_points = annAllocPts(m_count, 2);
    for (int i = 0; i < m_count; ++i) {
        m_points[i][0] = points[static_cast<size_t>(i)].x;
        m_points[i][1] = points[static_cast<size_t>(i)].y;
    }
    // The tree uses dimension 2 and a bucket size of 1.
    m_tree = new ANNkd_tree(m_points, m_count, 2, 1, ANN_KD_SUGGEST);
}

LineKdTree::~LineKdTree()
{
    delete m_tree;
    if (m_points)
        annDeallocPts(m_points);
    --g_liveTrees;
}

Point2D LineKdTree::point(int i) const
{
    // An out-of-range index gives a default Point2D instead of reading outside the array.
    if (i < 0 || i >= m_count)
        return Point2D();
    return Point2D(m_points[i][0], m_points[i][1]);
}

int LineKdTree::kSearch(double x, double y, int k, int* idx, double* sqDists) const
{
    k = std::min(k, m_count);
    if (k <= 0 || !m_tree)
        return 0;
    double q[2] = {x, y};
    m_tree->annkSearch(q, k, idx, sqDists, 0.0);
    // A point whose squared distance overflows is never taken: its slot keeps ANN_NULL_IDX, and
    // the found ones come first (nearest first).
    int found = 0;
    while (found < k && idx[found] != ANN_NULL_IDX)
        ++found;
    return found;
}

int LineKdTree::kSearch(double x, double y, int k, std::vector<int>& idx, std::vector<double>& sqDists) const
{
    k = std::max(0, std::min(k, m_count));
    idx.resize(static_cast<size_t>(k));
    sqDists.resize(static_cast<size_t>(k));
    if (k == 0)
        return 0;
    const int found = kSearch(x, y, k, idx.data(), sqDists.data());
    // The vectors end up holding exactly the found results, nearest first.
    idx.resize(static_cast<size_t>(found));
    sqDists.resize(static_cast<size_t>(found));
    return found;
}

int LineKdTree::frSearch(double x, double y, double sqRadius, int k, int* idx, double* sqDists) const
{
    if (!m_tree)
        return 0;
    k = std::max(0, std::min(k, m_count));
    double q[2] = {x, y};
    // With k at 0, no buffers are passed, so ANN only counts the points in range.
    const int found = m_tree->annkFRSearch(q, sqRadius, k, k > 0 ? idx : nullptr, k > 0 ? sqDists : nullptr, 0.0);
    // ANN marks the slots it had no point for with ANN_NULL_IDX; callers read only `found`.
    return found;
}

int LineKdTree::liveTrees()
{
    return g_liveTrees;
}

void LineKdTree::closeLibraryIfUnused()
{
    if (g_liveTrees == 0)
        annClose();
}
