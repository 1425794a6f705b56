// The 3D point list of a polygon: filled from the vertices (plain, or mapped into a frame),
// edited, and joined with another polygon's list at the nearest ends. draw3DGL is in
// Polygon3DGL.cpp.
#include <algorithm>

#include "polygon/Polygon.h"

// Shifts each vertex by (dx, dy) and gives every point the same height z; unlike the frame
// versions below it leaves the holes' 3D lists untouched.
void CPolygon::to3DPoints(double dx, double dy, double z)
{
    // The 3D list is resized only when the vertex count has changed, so repeated calls reuse its
    // storage.
    if (m_pts3D.size() != m_pts.size())
        m_pts3D.resize(m_pts.size());
    for (size_t i = 0; i < m_pts.size(); ++i)
        m_pts3D[i] = Point3D(m_pts[i]->x + dx, m_pts[i]->y + dy, z);
}

void CPolygon::to3DFramePoints(const double frame[6], float ox, float oy)
{
    if (m_pts3D.size() != m_pts.size())
        m_pts3D.resize(m_pts.size());
    const Point3D A(frame[0], frame[1], frame[2]), B(frame[3], frame[4], frame[5]);
    for (size_t i = 0; i < m_pts.size(); ++i)
        m_pts3D[i] = A * (m_pts[i]->y - oy) + B * (m_pts[i]->x - ox);
    for (auto& hole : m_holes)
        if (hole)
            hole->to3DFramePoints(frame, ox, oy);
}

void CPolygon::to3DFramePointsOffset(const double frame[6], float ox, float oy, double cx, double cy, double cz)
{
    if (m_pts3D.size() != m_pts.size())
        m_pts3D.resize(m_pts.size());
    const Point3D A(frame[0], frame[1], frame[2]), B(frame[3], frame[4], frame[5]);
    for (size_t i = 0; i < m_pts.size(); ++i) {
        const double u = m_pts[i]->y - oy, v = m_pts[i]->x - ox;
        // Unlike to3DFramePoints, ox and oy are added back to x and y but nothing is added back to
        // z. Example: frame (0,0,1, 1,0,0), ox = oy = 1, vertex (3,2) and c = (0,0,5) give u = 1,
        // v = 2 and the point (3,1,6).
        m_pts3D[i] = Point3D(ox + u * A.x + v * B.x + cx, oy + u * A.y + v * B.y + cy, v * B.z + u * A.z + cz);
    }
    for (auto& hole : m_holes)
        if (hole)
            hole->to3DFramePointsOffset(frame, ox, oy, cx, cy, cz);
}

void CPolygon::pop3DPoint()
{
    if (!m_pts3D.empty())
        m_pts3D.pop_back();
}

void CPolygon::reverse3DPoints()
{
    std::reverse(m_pts3D.begin(), m_pts3D.end());
}

namespace {

// Appends the first (vertex count) 3D points of `from` to `to`.
void append3D(CPolygon* to, const CPolygon* from)
{
    // Capping at the smaller size stops points beyond the vertex count from being copied and
    // avoids reading past a shorter 3D list.
    const size_t count = std::min(from->m_pts3D.size(), from->m_pts.size());
    std::vector<Point3D> pts(from->m_pts3D.begin(), from->m_pts3D.begin() + static_cast<long>(count));
    to->m_pts3D.insert(to->m_pts3D.end(), pts.begin(), pts.end());
}

}  // namespace

// Joins two 3D lists at their closest pair of ends and returns the polygon that now holds the
// joined list. A null, shared or empty argument returns the other polygon unchanged.
CPolygon* join3DAtNearestEnds(CPolygon* p, CPolygon* q)
{
    if (!p || !q || p == q)
        return p ? p : q;
    if (q->m_pts3D.empty())
        return p;
    if (p->m_pts3D.empty())
        return q;
    const Point3D p0 = p->m_pts3D.front(), pl = p->m_pts3D.back();
    const Point3D q0 = q->m_pts3D.front(), ql = q->m_pts3D.back();
    const double d1 = (p0 - q0).squaredLength();
    const double d2 = (p0 - ql).squaredLength();
    const double d3 = (pl - q0).squaredLength();
    const double d4 = (pl - ql).squaredLength();
    // Ends closer than 1e-9 squared, about 3.2e-5 apart, count as one point, and one copy is
    // dropped so the join has no repeated point.
    const double kSame = 1e-9;
    switch (indexOfMin4(d1, d2, d3, d4)) {
        case 1:
            // Reversing p moves its front, the end measured in d1, to the back, where q is
            // appended.
            p->reverse3DPoints();
            if (d1 < kSame)
                p->pop3DPoint();
            append3D(p, q);
            return p;
        case 2:
            if (d2 < kSame)
                q->pop3DPoint();
            // Here q's last point is nearest p's first, so p is appended to q and q is returned
            // instead of p.
            append3D(q, p);
            return q;
        case 3:
            if (d3 < kSame)
                p->pop3DPoint();
            append3D(p, q);
            return p;
        default:
            // Reversing q brings its back, the end measured in d4, to the front so it follows p's
            // back.
            q->reverse3DPoints();
            if (d4 < kSame)
                p->pop3DPoint();
            append3D(p, q);
            return p;
    }
}
