/*
 * Turns one line into the rings of its row fill: the outline goes into group 0 and each hole of
 * three or more points into a group of its own, numbered from 1 in hole order.
 */
#include "linedrawing/RegionRaster.h"

#include "polygon/Polygon.h"

LineRegionRaster::LineRegionRaster(const CPolygon& line)
{
    // The points as the drawing layer's paths hold them: rounded to float.
    auto ring = [](const CPolygon& p) {
        RegionRowFill::Ring r;
        r.x.reserve(p.vertices().size());
        r.y.reserve(p.vertices().size());
        for (const Point2D* v : p.vertices()) {
            r.x.push_back(static_cast<double>(static_cast<float>(v->x)));
            r.y.push_back(static_cast<double>(static_cast<float>(v->y)));
        }
        return r;
    };
    if (line.getVertexNum() < 3)
        return;
    m_rows.addRing(0, ring(line));
    // A null or too-small hole takes no group number, so the groups stay consecutive.
    std::size_t group = 1;
    for (const auto& hole : line.m_holes)
        if (hole && hole->getVertexNum() > 2)
            m_rows.addRing(group++, ring(*hole));
}
