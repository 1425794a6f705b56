// The view transform of a polygon and everything attached to it, the handle hit test, and the
// affine transforms with their forms about the anchor and from a dragged handle. Each
// transform moves the vertices, applies the same formula to the anchor, passes the call on to
// every hole (which refreshes itself) and then refreshes this polygon.
#include <algorithm>
#include <cmath>

#include "polygon/Polygon.h"

void CPolygon::setViewTransform(float scale, float offsetX, float offsetY)
{
    m_scale = scale;
    m_offsetX = offsetX;
    m_offsetY = offsetY;
    // Holes and, when their flags are set, the offset twins and the PCA box get the same view, so
    // all of them are drawn in one frame.
    for (auto& hole : m_holes)
        if (hole)
            hole->setViewTransform(scale, offsetX, offsetY);
    updateScreenPoints();
    if (m_hasOffsetTwins) {
        if (m_offsetTwinMinus)
            m_offsetTwinMinus->setViewTransform(scale, offsetX, offsetY);
        if (m_offsetTwinPlus)
            m_offsetTwinPlus->setViewTransform(scale, offsetX, offsetY);
    }
    if (m_showPCABBox && m_pcaBoxPolygon)
        m_pcaBoxPolygon->setViewTransform(scale, offsetX, offsetY);
    // The tolerance is a distance: a mirrored view (negative scale) must not make it negative,
    // or the drag factors would lose their guard against near-zero distances.
    if (scale != 0.0f)
        g_worldPickTolerance = 2.0 * g_pickRadius / std::fabs(static_cast<double>(scale));
}

// Returns a handle index 0 to 8, 10 for inside the shape (or on the single vertex) and 11 for a
// miss. Handles are tested in index order, so where they overlap the lower index wins.
int CPolygon::hitHandle(double sx, double sy) const
{
    // With one vertex, the vertex is tested before anchor handle 8, and handles 0 to 7 are never
    // tested.
    if (getVertexNum() == 1) {
        if (!m_screenPts.empty() && pointNearPoint(sx, sy, m_screenPts[0].X, m_screenPts[0].Y))
            return 10;
        if (pointNearPoint(sx, sy, m_screenHandles[8].X, m_screenHandles[8].Y))
            return 8;
        return 11;
    }
    for (int k = 0; k < 9; ++k)
        if (pointNearPoint(sx, sy, m_screenHandles[static_cast<size_t>(k)].X,
                           m_screenHandles[static_cast<size_t>(k)].Y))
            return k;
    if (contains(sx, sy))
        return 10;
    return 11;
}

// Unlike the other transforms this moves the anchor through moveAnchor and refreshes the bounding
// box itself; the offset twins and the PCA box move by the same amount.
void CPolygon::translate(double dx, double dy)
{
    for (Point2D* p : m_pts) {
        p->x += dx;
        p->y += dy;
    }
    if (m_hasOffsetTwins) {
        if (m_offsetTwinMinus)
            m_offsetTwinMinus->translate(dx, dy);
        if (m_offsetTwinPlus)
            m_offsetTwinPlus->translate(dx, dy);
    }
    if (m_showPCABBox && m_pcaBoxPolygon)
        m_pcaBoxPolygon->translate(dx, dy);
    m_plgValid = false;
    moveAnchor(Point2D(dx, dy));
    updateBoundingBox();
    for (auto& hole : m_holes)
        if (hole)
            hole->translate(dx, dy);
    updateScreenPoints();
}

namespace {

// The anchor in m_handles[8] goes through the same formula as the vertices, so it keeps its place
// relative to the shape.
template <typename F>
void mapPoints(std::vector<Point2D*>& pts, Point2D& anchor, F f)
{
    for (Point2D* p : pts)
        *p = f(*p);
    anchor = f(anchor);
}

}  // namespace

void CPolygon::shearX(double k, double c)
{
    // Points on the line y = c stay put; for example, k = 0.5 and c = 0 send (2, 4) to (4, 4).
    mapPoints(m_pts, m_handles[8], [&](const Point2D& p) { return Point2D(p.x + k * (p.y - c), p.y); });
    for (auto& hole : m_holes)
        if (hole)
            hole->shearX(k, c);
    update(false);
}

void CPolygon::shearY(double k, double c)
{
    mapPoints(m_pts, m_handles[8], [&](const Point2D& p) { return Point2D(p.x, p.y + k * (p.x - c)); });
    for (auto& hole : m_holes)
        if (hole)
            hole->shearY(k, c);
    update(false);
}

// theta is in radians, turning from +x toward +y; for example, pi/2 about (0, 0) sends (1, 0) to
// (0, 1).
void CPolygon::rotate(double theta, double cx, double cy)
{
    const double cs = std::cos(theta), sn = std::sin(theta);
    mapPoints(m_pts, m_handles[8], [&](const Point2D& p) {
        return Point2D(cx + cs * (p.x - cx) - sn * (p.y - cy), cy + sn * (p.x - cx) + cs * (p.y - cy));
    });
    for (auto& hole : m_holes)
        if (hole)
            hole->rotate(theta, cx, cy);
    update(false);
}

void CPolygon::scaleX(double k, double c)
{
    mapPoints(m_pts, m_handles[8], [&](const Point2D& p) { return Point2D(c + k * (p.x - c), p.y); });
    for (auto& hole : m_holes)
        if (hole)
            hole->scaleX(k, c);
    update(false);
}

void CPolygon::scaleY(double k, double c)
{
    mapPoints(m_pts, m_handles[8], [&](const Point2D& p) { return Point2D(p.x, c + k * (p.y - c)); });
    for (auto& hole : m_holes)
        if (hole)
            hole->scaleY(k, c);
    update(false);
}

void CPolygon::scale(double kx, double ky, double cx, double cy)
{
    // Two separate passes, each recursing into the holes and refreshing once.
    scaleX(kx, cx);
    scaleY(ky, cy);
}

void CPolygon::mirrorY(double c)
{
    mapPoints(m_pts, m_handles[8], [&](const Point2D& p) { return Point2D(p.x, 2.0 * c - p.y); });
    // A reflection flips the winding of the vertices, so the order is reversed to keep the
    // original orientation.
    reverse();
    for (auto& hole : m_holes)
        if (hole)
            hole->mirrorY(c);
    update(true);
}

void CPolygon::mirrorX(double c)
{
    mapPoints(m_pts, m_handles[8], [&](const Point2D& p) { return Point2D(2.0 * c - p.x, p.y); });
    reverse();
    for (auto& hole : m_holes)
        if (hole)
            hole->mirrorX(c);
    update(true);
}

void CPolygon::rotateAboutAnchor(double theta)
{
    // The anchor maps to itself under every transform about it, so it stays fixed.
    const Point2D a = m_handles[8];
    rotate(theta, a.x, a.y);
}

void CPolygon::scaleXAboutAnchor(double k)
{
    const Point2D a = m_handles[8];
    scaleX(k, a.x);
}

void CPolygon::scaleYAboutAnchor(double k)
{
    const Point2D a = m_handles[8];
    scaleY(k, a.y);
}

void CPolygon::scaleAboutAnchor(double kx, double ky)
{
    scaleXAboutAnchor(kx);
    scaleYAboutAnchor(ky);
}

void CPolygon::shearXAboutAnchor(double k)
{
    const Point2D a = m_handles[8];
    shearX(k, a.y);
}

void CPolygon::shearYAboutAnchor(double k)
{
    const Point2D a = m_handles[8];
    shearY(k, a.x);
}

void CPolygon::mirrorYAboutAnchor()
{
    const Point2D a = m_handles[8];
    mirrorY(a.y);
}

void CPolygon::mirrorXAboutAnchor()
{
    const Point2D a = m_handles[8];
    mirrorX(a.x);
}

void CPolygon::shearXByDrag(double x0, double y0, double x1, double y1)
{
    shearXAboutAnchor(shearScaleX(x0, y0, x1, y1));
}

void CPolygon::shearYByDrag(double x0, double y0, double x1, double y1)
{
    shearYAboutAnchor(shearScaleY(x0, y0, x1, y1));
}

void CPolygon::scaleByDrag(double x0, double y0, double x1, double y1)
{
    const Point2D a = m_handles[8];
    scale(scaleFactorX(x0, x1), scaleFactorY(y0, y1), a.x, a.y);
}

void CPolygon::scaleIsotropicByDrag(double x0, double y0, double x1, double y1)
{
    const Point2D a = m_handles[8];
    // Takes the smaller factor for both axes; for example, 1.5 and 0.8 give 0.8.
    double m = std::min(scaleFactorX(x0, x1), scaleFactorY(y0, y1));
    scale(m, m, a.x, a.y);
}

void CPolygon::scaleXByDrag(double x0, double x1)
{
    scaleXAboutAnchor(scaleFactorX(x0, x1));
}

void CPolygon::scaleYByDrag(double y0, double y1)
{
    scaleYAboutAnchor(scaleFactorY(y0, y1));
}

void CPolygon::rotateByDrag(double x0, double y0, double x1, double y1)
{
    rotateAboutAnchor(rotationAngle(x0, y0, x1, y1));
}
