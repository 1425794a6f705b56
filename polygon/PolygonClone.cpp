// Making polygons out of a polygon: a deep copy, a cut at one vertex, a run of vertices as a
// new polyline.
#include <algorithm>

#include "polygon/Polygon.h"

// Each vertex is copied into a new Point2D, so the copy never shares vertex objects with this
// polygon. With verticesOnly set, the copy is returned with only those vertices and none of the
// flags, style, handles, view transform or holes. Otherwise each non-null hole is cloned in full,
// recursively, and null holes are dropped.
std::unique_ptr<CPolygon> CPolygon::clone(bool verticesOnly) const
{
    auto c = std::make_unique<CPolygon>();
    c->m_pts.reserve(m_pts.size());
    for (const Point2D* p : m_pts)
        c->m_pts.push_back(new Point2D(*p));
    if (verticesOnly)
        return c;
    // The cloned holes are collected first and moved into the copy last.
    std::vector<PolygonPtr> holes;
    for (const auto& hole : m_holes)
        if (hole)
            holes.push_back(PolygonPtr(hole->clone(false).release()));
    c->m_solid = m_solid;
    c->m_closed = m_closed;
    c->copyStyle(*this);
    c->m_handles = m_handles;
    c->m_scale = m_scale;
    c->m_offsetX = m_offsetX;
    c->m_offsetY = m_offsetY;
    c->m_holes = std::move(holes);
    // The box handles are recomputed from the same vertices; the copied anchor stays.
    c->update(false);
    return c;
}

// On a closed polygon nothing is split off and the result is always nullptr. The vertices are
// rotated so that vertex cyclicIndex(k) comes first, and a copy of it is appended as the last
// vertex, so the same polygon becomes an open line that starts and ends there. On an open line, k
// must be an interior index (1 to n-2), or nullptr comes back. For n = 5 and k = 2, this keeps
// vertices 0..2 and the new line gets 2', 3, 4.
std::unique_ptr<CPolygon> CPolygon::splitAtVertex(int k)
{
    const int n = getVertexNum();
    if (n == 0)
        return nullptr;
    if (m_closed) {
        std::rotate(m_pts.begin(), m_pts.begin() + cyclicIndex(k), m_pts.end());
        m_pts.push_back(new Point2D(*m_pts.front()));
        m_closed = false;
        update(true);
        return nullptr;
    }
    if (k <= 0 || k >= n - 1)
        return nullptr;
    auto q = std::make_unique<CPolygon>();
    // Vertex k is copied, not moved, so both lines hold it as separate objects.
    q->m_pts.push_back(new Point2D(*m_pts[static_cast<size_t>(k)]));
    // Vertices k+1..n-1 are moved as pointers, not copied. The erase below only drops them from
    // this vector, so the new line now owns those Point2D objects.
    q->m_pts.insert(q->m_pts.end(), m_pts.begin() + k + 1, m_pts.end());
    m_pts.erase(m_pts.begin() + k + 1, m_pts.end());
    q->setViewTransform(m_scale, m_offsetX, m_offsetY);
    q->m_closed = false;
    q->copyStyle(*this);
    q->update(true);
    update(true);
    return q;
}

// Copies vertices a..b inclusive into a new open line with this polygon's style. On a closed
// polygon, b < a wraps past the last vertex: for n = 6, a = 4 and b = 1 give 4, 5, 0, 1.
std::unique_ptr<CPolygon> CPolygon::subLine(int a, int b) const
{
    const int n = getVertexNum();
    if (n == 0)
        return nullptr;
    if (!m_closed && (b < a || a < 0 || b >= n))
        return nullptr;  // a run outside an open polyline is refused
    auto s = std::make_unique<CPolygon>();
    s->m_closed = false;
    s->copyStyle(*this);
    auto take = [&](int i) { s->m_pts.push_back(new Point2D(*getVertex(i))); };
    if (m_closed && b < a) {
        for (int i = a; i <= n - 1; ++i)
            take(i);
        for (int i = 0; i <= b; ++i)
            take(i);
    } else {
        for (int i = a; i <= b; ++i)
            take(i);
    }
    s->update(true);
    return s;
}
