#pragma once
// Helpers shared by the exact-geometry files (CGAL code only): conversions between Point2D and
// exact points, cleaning of rings and an orientation test that tolerates repeated vertices.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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

// The double nearest to an exact value (a tie goes to the even one). CGAL::to_double of the
// exact type rounds towards zero: the neighbours on both sides are compared.
template <class ET>
double nearestDoubleOf(const ET& e)
{
    double best = CGAL::to_double(e);  // within one unit in the last place
    if (!std::isfinite(best))
        return best;
    ET bestErr = CGAL::abs(e - ET(best));
    if (CGAL::is_zero(bestErr))
        return best;
    for (const double c : {std::nextafter(best, -HUGE_VAL), std::nextafter(best, HUGE_VAL)}) {
        if (!std::isfinite(c))
            continue;
        const ET err = CGAL::abs(e - ET(c));
        std::uint64_t bits = 0;
        std::memcpy(&bits, &c, sizeof bits);
        if (err < bestErr || (err == bestErr && (bits & 1u) == 0)) {
            best = c;
            bestErr = err;
        }
    }
    return best;
}

// The double nearest to an exact number (a tie goes to the even one). CGAL::to_double is not used:
// for a lazy number it returns the middle of the interval the number carries at the moment,
// whenever that interval is narrower than a relative 1e-5, and that interval depends on whether
// some earlier predicate had the exact value computed. A point made by an exact operation then
// came out up to thousands of units in the last place off the line it was cut at, and off by a
// different amount in a build whose checks evaluate more predicates.
// A number whose interval is a single double is that double: its exact value is not computed.
inline double nearestDouble(const ExactKernel::FT& v)
{
    const CGAL::Interval_nt<false>& approx = v.approx();
    if (approx.inf() == approx.sup())
        return approx.inf();  // a double itself
    return nearestDoubleOf(CGAL::exact(v));
}

// The point of doubles nearest to an exact point. The coordinates are read from the point's own
// intervals when those are single doubles; otherwise the exact point is computed once for both
// (each exact evaluation of a lazy object costs a system call and allocations).
inline Point2D toPoint2D(const ExactPoint2& p)
{
    const auto& a = CGAL::approx(p);
    if (a.x().inf() == a.x().sup() && a.y().inf() == a.y().sup())
        return Point2D(a.x().inf(), a.y().inf());
    const auto& e = CGAL::exact(p);
    return Point2D(nearestDoubleOf(e.x()), nearestDoubleOf(e.y()));
}

// Rounds the points of the result of an exact Boolean operation to their nearest doubles, without
// the exact evaluation of the lazy points where it can. A point of the result is a vertex of an
// operand or the crossing of two edges of the operands. A vertex that is a double carries that
// double as its interval. A crossing carries an interval a few units in the last place wide: the
// edges that pass through that box are found, and when all their crossings inside the box are
// one point and every one of those edges has ends that are doubles, that point is the crossing;
// it is computed exactly from those doubles, in rational numbers, without the lazy machinery.
// Otherwise (an edge with an end that is not a double, two crossings in one box) the point's
// exact value is computed as in toPoint2D.
// The edges through a box are found by a pass over all edges for the first few crossings; an
// index of the edges sorted by x is built only when a result has more crossings than that. Both
// ways find the same edges.
class PointRounder {
public:
    // The rings of an operand. The rounder refers to them: they must outlive it.
    void addRegion(const ExactPolygonWithHoles& region);
    // The line through p and q as an edge of an operand (the side of a cutting rectangle that
    // crosses the region; the other sides lie beyond it and are not added).
    void addLine(const Point2D& p, const Point2D& q);
    // After the last addition, before the first round.
    void prepare();
    // Not thread-safe: the first rounds of crossings decide whether the edge index is built.
    Point2D round(const ExactPoint2& v) const;

private:
    struct Edge {
        double xmin, xmax, ymin, ymax;
        Point2D a, b;
        bool known;  // both ends are doubles
    };
    bool crossingInBox(const ExactPoint2& v, Point2D& out) const;
    bool edgesThroughBoxByPass(double xl, double xh, double yl, double yh,
                               std::vector<std::pair<Point2D, Point2D>>& through) const;
    bool edgesThroughBoxByIndex(double xl, double xh, double yl, double yh,
                                std::vector<std::pair<Point2D, Point2D>>& through) const;
    void buildIndex() const;
    struct Box {
        double bounds[4];  // xl, xh, yl, yh, compared bit for bit
        bool operator==(const Box& o) const;
    };
    struct BoxHash {
        size_t operator()(const Box& b) const;
    };
    std::vector<const ExactPolygon2*> m_rings;
    std::vector<Point2D> m_lines;  // two points per line
    // Filled on demand by round().
    mutable std::vector<Edge> m_edges;  // the index: sorted by xmin
    mutable bool m_indexed = false;
    mutable bool m_widthKnown = false;
    mutable double m_maxWidth = 0.0;  // above every edge's x-extent
    mutable int m_passes = 0;
    mutable std::unordered_map<Box, std::optional<Point2D>, BoxHash> m_found;  // crossingInBox's answers
};

// CPolygon::polygonFromExact for a region made from the operands the rounder knows; the region is
// moved into the polygon's exact copy.
std::unique_ptr<CPolygon> polygonFromExact(ExactPolygonWithHoles&& region, const CPolygon& styleSource,
                                           const PointRounder& rounder);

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
