#pragma once
// The area of a union of small convex polygons of one plane, measured with exact Booleans. The
// CGAL code is in SlabFoldUnion.cpp alone: its headers take a minute to compile.
#include <cstddef>
#include <vector>

#include "polygon/Point.h"

// Convex polygons of a plane, their corners in order (either way round) one polygon after the
// other: polygon i has the corners from ends[i - 1] (0 for the first) to ends[i].
struct PlanePolygons {
    std::vector<Point2D> corners;
    std::vector<std::size_t> ends;

    void close() { ends.push_back(corners.size()); }
    std::size_t size() const { return ends.size(); }
    void clear()
    {
        corners.clear();
        ends.clear();
    }
};

// The area of the union of `polygons` (each place once however many of them cover it), exact but
// for its rounding to a double; polygons without area add nothing. Each polygon is taken as the
// convex hull of its corners (a convex polygon whose corners were rounded may bend in or cross
// itself by a rounding). They are joined a batch at a time: once the union's area exceeds
// `enough`, the rest are not joined and the area so far is the answer (a lower bound). Negative
// when the exact operations fail.
double unionArea(const PlanePolygons& polygons, double enough);
