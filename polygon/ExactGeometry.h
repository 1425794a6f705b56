#pragma once
// Helpers shared by the exact-geometry files (CGAL code only): conversions between Point2D and
// exact points, cleaning of rings and an orientation test that tolerates repeated vertices.
#include <cmath>
#include <list>
#include <string>

#include "polygon/ExactPolygon.h"

namespace exactgeom {

inline bool isFinite(const Point2D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Exact and lossless: a double is a rational number.
inline ExactPoint2 toExact(const Point2D& p)
{
    return ExactPoint2(p.x, p.y);
}

inline ExactPoint2 toExact(double x, double y)
{
    return ExactPoint2(x, y);
}

inline Point2D toPoint2D(const ExactPoint2& p)
{
    return Point2D(CGAL::to_double(p.x()), CGAL::to_double(p.y()));
}

// The ring without consecutive repeated points (the ring is closed: the last point is compared
// with the first too).
inline ExactPolygon2 withoutRepeatedPoints(const ExactPolygon2& ring)
{
    ExactPolygon2 out;
    for (auto it = ring.vertices_begin(); it != ring.vertices_end(); ++it)
        if (out.is_empty() || *(out.vertices_end() - 1) != *it)
            out.push_back(*it);
    while (out.size() > 1 && *(out.vertices_end() - 1) == *out.vertices_begin())
        out.erase(out.vertices_end() - 1);
    return out;
}

// Orientation of a ring by the turn at its lexicographically smallest vertex, taken between the
// nearest different points before and after it; COLLINEAR for fewer than three different points.
// Unlike CGAL's own test it needs no simple, repetition-free ring.
inline CGAL::Orientation ringOrientation(const ExactPolygon2& ring)
{
    const int n = static_cast<int>(ring.size());
    if (n < 3)
        return CGAL::COLLINEAR;
    int k = 0;
    for (int i = 1; i < n; ++i)
        if (CGAL::compare_xy(ring[i], ring[k]) == CGAL::SMALLER)
            k = i;
    int prev = (k + n - 1) % n;
    while (prev != k && ring[prev] == ring[k])
        prev = (prev + n - 1) % n;
    int next = (k + 1) % n;
    while (next != k && ring[next] == ring[k])
        next = (next + 1) % n;
    if (prev == k || next == k || ring[prev] == ring[next])
        return CGAL::COLLINEAR;
    return CGAL::orientation(ring[prev], ring[k], ring[next]);
}

// Why a region (poly, with its exact copy cleaned of repeated points) cannot enter an exact
// Boolean operation: a phrase after "p " / "q ", or empty when it can (ExactBooleans.cpp).
std::string regionProblem(const CPolygon& poly, const ExactPolygonWithHoles& cleaned);

// The exact Boolean operations on two valid regions (ExactBooleans.cpp, the only unit that compiles
// CGAL's polygon-set operations): the regions of p n q, respectively p - q, are appended to `out`.
void intersectRegions(const ExactPolygonWithHoles& p, const ExactPolygonWithHoles& q,
                      std::list<ExactPolygonWithHoles>& out);
void subtractRegions(const ExactPolygonWithHoles& p, const ExactPolygonWithHoles& q,
                     std::list<ExactPolygonWithHoles>& out);

// The bare CGAL intersection and difference, without any of the preparation and checks of
// intersectRegion: the reference of the benchmarks (ExactBooleans.cpp). Returns the numbers of
// regions delivered.
void rawIntersectionAndDifference(const ExactPolygonWithHoles& p, const ExactPolygonWithHoles& q, size_t& interCount,
                                  size_t& diffCount);

}  // namespace exactgeom
