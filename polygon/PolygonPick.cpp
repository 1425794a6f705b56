// What the mouse points at: vertices, edges and the polygon as a whole, in screen coordinates
// against the screen points and screen handles with the pixel tolerance g_screenHitTolerance.
#include "polygon/Polygon.h"

// Returns the index of the first screen point within the pixel tolerance of (x, y). The scan
// starts at vertex 0, so where vertices overlap the lowest index wins; -1 when none is near.
int CPolygon::hitVertex(double x, double y) const
{
    for (size_t i = 0; i < m_screenPts.size(); ++i)
        if (pointNearPoint(x, y, m_screenPts[i].X, m_screenPts[i].Y))
            return static_cast<int>(i);
    return -1;
}

// Returns the first edge i (from screen point i to i + 1) that passes near (x, y) and sets t to
// the position pointNearSegment reports on that edge; t is left untouched when -1 is returned.
int CPolygon::hitEdge(double& t, double x, double y) const
{
    const int n = static_cast<int>(m_screenPts.size());
    if (n < 2)
        return -1;
    // A closed outline has the extra edge from the last point back to point 0, which the modulo in
    // b supplies.
    const int edges = m_closed ? n : n - 1;
    for (int i = 0; i < edges; ++i) {
        const PointF& a = m_screenPts[static_cast<size_t>(i)];
        const PointF& b = m_screenPts[static_cast<size_t>((i + 1) % n)];
        double s;
        if (pointNearSegment(x, y, a.X, a.Y, b.X, b.Y, s)) {
            t = s;
            return i;
        }
    }
    return -1;
}

bool CPolygon::contains(double x, double y) const
{
    // Handles are tested before the outline, so a click on a handle counts even when it lies
    // outside the region.
    for (const PointF& h : m_screenHandles)
        if (pointNearPoint(x, y, h.X, h.Y))
            return true;
    const int n = static_cast<int>(m_screenPts.size());
    if (m_closed && n > 2) {
        // Inside the region of the outline (alternate rule); holes count as inside.
        const float px = static_cast<float>(x), py = static_cast<float>(y);
        bool inside = false;
        for (int i = 0, j = n - 1; i < n; j = i++) {
            const PointF& a = m_screenPts[static_cast<size_t>(i)];
            const PointF& b = m_screenPts[static_cast<size_t>(j)];
            if ((a.Y > py) != (b.Y > py)) {
                double xc = a.X + (static_cast<double>(py) - a.Y) * (static_cast<double>(b.X) - a.X) /
                                      (static_cast<double>(b.Y) - a.Y);
                if (px < xc)
                    inside = !inside;
            }
        }
        return inside;
    }
    // Open or short outlines: a lone point must be hit directly, otherwise any segment near (x, y)
    // counts; no points at all gives false.
    if (n == 1)
        return pointNearPoint(x, y, m_screenPts[0].X, m_screenPts[0].Y);
    double t;
    for (int i = 0; i + 1 < n; ++i)
        if (pointNearSegment(x, y, m_screenPts[static_cast<size_t>(i)].X, m_screenPts[static_cast<size_t>(i)].Y,
                             m_screenPts[static_cast<size_t>(i + 1)].X, m_screenPts[static_cast<size_t>(i + 1)].Y, t))
            return true;
    return false;
}
