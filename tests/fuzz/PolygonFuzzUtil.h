#pragma once
// The line the 2D targets put into a set or polygon before reading, to see that a refused file
// leaves it as it was.
#include "polygon/Polygon.h"

namespace qmfuzz {

inline CPolygon* square()
{
    auto* p = new CPolygon();
    for (const Point2D& v : {Point2D{0, 0}, Point2D{10, 0}, Point2D{10, 10}, Point2D{0, 10}})
        p->m_pts.push_back(new Point2D(v));
    p->m_closed = true;
    p->update(true);
    return p;
}

}  // namespace qmfuzz
