// Offset twins (copies moved along the vertex normals to both sides) and the band region
// between them, against which the vertices of another polygon are counted.
#include <utility>

#include "platform/gdi/Gdi.h"
#include "polygon/Polygon.h"

void CPolygon::makeOffsetTwins(float d)
{
    m_offsetTwinMinus.reset();
    m_offsetTwinPlus.reset();
    const int n = getVertexNum();
    if (static_cast<int>(m_normals.size()) != n)
        computeNormals(m_normals);
    auto plus = std::make_unique<CPolygon>();
    auto minus = std::make_unique<CPolygon>();
    std::vector<Point2D*> plusPts, minusPts;
    plusPts.reserve(static_cast<size_t>(n));
    minusPts.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Point2D& p = *m_pts[static_cast<size_t>(i)];
        // A single vertex has no normal: its twins sit on it.
        Point2D nrm = m_normals.empty() ? Point2D() : m_normals[static_cast<size_t>(cyclicIndex(i)) % m_normals.size()];
        plusPts.push_back(new Point2D(p + nrm * d));
        minusPts.push_back(new Point2D(p - nrm * d));
    }
    plus->m_closed = m_closed;
    minus->m_closed = m_closed;
    plus->setVertices(plusPts);
    minus->setVertices(minusPts);
    plus->setViewTransform(m_scale, m_offsetX, m_offsetY);
    minus->setViewTransform(m_scale, m_offsetX, m_offsetY);
    m_offsetTwinPlus = std::move(plus);
    m_offsetTwinMinus = std::move(minus);
    m_hasOffsetTwins = true;
    m_showOffsetTwins = true;
}

// The band's outline as one ring of integer points (world coordinates truncated towards zero),
// filled with the alternate rule. An open line: the plus twin forwards, then the minus twin
// backwards, so that the ring runs round the band. A closed polygon: both twin rings, each
// closed, joined at their first vertices; the two joining edges cancel and the alternate fill
// leaves the ring between the twins.
void CPolygon::makeOffsetRegion(float d)
{
    makeOffsetTwins(d);
    m_offsetRegion.clear();
    const std::vector<Point2D*>& plus = m_offsetTwinPlus->m_pts;
    const std::vector<Point2D*>& minus = m_offsetTwinMinus->m_pts;
    if (plus.empty())
        return;
    auto push = [this](const Point2D* p) { m_offsetRegion.push_back(PointI{static_cast<int>(p->x), static_cast<int>(p->y)}); };
    m_offsetRegion.reserve(2 * plus.size() + 2);
    for (const Point2D* p : plus)
        push(p);
    if (m_closed) {
        push(plus.front());
        for (const Point2D* p : minus)
            push(p);
        push(minus.front());
    } else {
        for (auto it = minus.rbegin(); it != minus.rend(); ++it)
            push(*it);
    }
}

float CPolygon::fractionInRegion(const CPolygon& q) const
{
    const int count = q.getVertexNum();
    if (count == 0 || m_offsetRegion.empty())
        return 0.0f;
    std::vector<std::pair<int, int>> pts;
    pts.reserve(m_offsetRegion.size());
    for (const PointI& p : m_offsetRegion)
        pts.emplace_back(p.x, p.y);
    const gdi::Region region(pts, gdi::FillMode::Alternate);
    int inside = 0;
    for (const Point2D* v : q.m_pts)
        if (region.isVisible(static_cast<int>(v->x), static_cast<int>(v->y)))
            ++inside;
    return static_cast<float>(inside) / static_cast<float>(count);
}
