// The oriented bounding box along the principal axes of the vertices, kept as measures and as
// an outline polygon that draw paints after the polygon.
#include "numerics/Fitting.h"
#include "polygon/Polygon.h"

void CPolygon::computePCABBox()
{
    m_pcaBoxPolygon.reset();
    const int n = getVertexNum();
    if (n == 0)
        return;  // no points, no box

    m_pcaRows.clear();
    m_pcaRows.reserve(static_cast<size_t>(n));
    for (const Point2D* p : m_pts)
        m_pcaRows.push_back({p->x, p->y});
    std::vector<const double*> rows;
    rows.reserve(m_pcaRows.size());
    for (const auto& r : m_pcaRows)
        rows.push_back(r.data());

    double centre[2] = {0.0, 0.0}, extents[2] = {0.0, 0.0}, axis1[2] = {0.0, 0.0}, axis2[2] = {0.0, 0.0};
    computePcaBoundingBox(rows.data(), n, centre, extents, axis1, axis2);
    m_PCABBoxCenter.set(centre[0], centre[1]);
    m_PCABBoxAxisLen.set(extents[0], extents[1]);
    m_PCABBoxAxes[0].set(axis1[0], axis1[1]);
    m_PCABBoxAxes[1].set(axis2[0], axis2[1]);

    const Point2D c = m_PCABBoxCenter;
    const Point2D u = m_PCABBoxAxes[0] * (m_PCABBoxAxisLen.x * 0.5);
    const Point2D v = m_PCABBoxAxes[1] * (m_PCABBoxAxisLen.y * 0.5);
    auto box = std::make_unique<CPolygon>();
    box->setVertices({new Point2D(c + u + v), new Point2D(c + u - v), new Point2D(c - u - v), new Point2D(c - u + v),
                      new Point2D(c + u + v)});
    box->setViewTransform(m_scale, m_offsetX, m_offsetY);
    m_pcaBoxPolygon = std::move(box);
    m_showPCABBox = true;

    m_pcaRows.clear();
    m_pcaRows.shrink_to_fit();
}
