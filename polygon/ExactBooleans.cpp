// The exact Boolean operations on regions and the validation of the regions they are given.
// CGAL's polygon-set operations are instantiated in this unit only (they take minutes to compile):
// every other file calls the functions here. The validation shares most of their templates
// (arrangements and sweeps on the same traits), so the two are compiled together.
#include <algorithm>
#include <iterator>
#include <list>
#include <string>
#include <vector>

// GCC's optimiser reports a false uninitialised read inside CGAL's Epic_converter here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Boolean_set_operations_2.h>
#include <CGAL/Boolean_set_operations_2/Gps_polygon_validation.h>
#include <CGAL/Gps_segment_traits_2.h>
#include <CGAL/Sweep_line_2_algorithms.h>

#include "polygon/ExactGeometry.h"
#include "polygon/Polygon.h"

using namespace exactgeom;

namespace {

using GpsTraits = CGAL::Gps_segment_traits_2<ExactKernel>;

bool simpleRing(const ExactPolygon2& ring)
{
    return CGAL::is_simple_2(ring.vertices_begin(), ring.vertices_end(), ExactKernel());
}

bool strictlyInsideRing(const ExactPolygon2& ring, const ExactPoint2& p)
{
    return CGAL::bounded_side_2(ring.vertices_begin(), ring.vertices_end(), p, ExactKernel()) == CGAL::ON_BOUNDED_SIDE;
}

// A sufficient test for a valid region with holes, in O(N log N + H^2) for N vertices and H
// holes (CGAL's full test walks an arrangement and grows quadratically with the holes): every
// ring simple, no two rings sharing a point (no common vertex, no edge of one meeting an edge of
// another: one sweep over all edges), every hole inside the outer boundary and none inside
// another. True proves the region valid; false only means "ask the full test".
bool clearlyValidWithHoles(const ExactPolygonWithHoles& pwh)
{
    const ExactPolygon2& outer = pwh.outer_boundary();
    std::vector<const ExactPolygon2*> rings{&outer};
    for (auto h = pwh.holes_begin(); h != pwh.holes_end(); ++h)
        rings.push_back(&*h);
    for (const ExactPolygon2* r : rings)
        if (r->size() < 3 || !simpleRing(*r))
            return false;
    // No vertex shared by two rings (a ring repeats none of its own: it is simple).
    std::vector<ExactPoint2> vertices;
    for (const ExactPolygon2* r : rings)
        vertices.insert(vertices.end(), r->vertices_begin(), r->vertices_end());
    std::sort(vertices.begin(), vertices.end(),
              [](const ExactPoint2& a, const ExactPoint2& b) { return CGAL::compare_xy(a, b) == CGAL::SMALLER; });
    for (size_t i = 1; i < vertices.size(); ++i)
        if (vertices[i] == vertices[i - 1])
            return false;
    // No edge meets another except at the common end of two neighbours in one ring.
    std::vector<ExactKernel::Segment_2> edges;
    edges.reserve(vertices.size());
    for (const ExactPolygon2* r : rings)
        for (auto e = r->edges_begin(); e != r->edges_end(); ++e)
            edges.push_back(*e);
    if (CGAL::do_curves_intersect(edges.begin(), edges.end()))
        return false;
    // Disjoint rings: a hole lies inside another ring exactly when one of its vertices does.
    struct Box {
        CGAL::Bbox_2 box;
        const ExactPolygon2* ring;
    };
    std::vector<Box> holes;
    for (size_t k = 1; k < rings.size(); ++k) {
        if (!strictlyInsideRing(outer, (*rings[k])[0]))
            return false;
        holes.push_back(Box{rings[k]->bbox(), rings[k]});
    }
    for (const Box& a : holes)
        for (const Box& b : holes) {
            if (&a == &b)
                continue;
            const bool within = b.box.xmin() <= a.box.xmin() && a.box.xmax() <= b.box.xmax() &&
                                b.box.ymin() <= a.box.ymin() && a.box.ymax() <= b.box.ymax();
            if (within && strictlyInsideRing(*b.ring, (*a.ring)[0]))
                return false;
        }
    return true;
}

}  // namespace

// Why a region cannot enter an exact Boolean operation; empty when it can.
std::string exactgeom::regionProblem(const CPolygon& poly, const ExactPolygonWithHoles& cleaned)
{
    for (const Point2D* p : poly.vertices())
        if (!p || !isFinite(*p))
            return "has a vertex that is not a finite number";
    const ExactPolygon2& outer = cleaned.outer_boundary();
    if (outer.size() < 3)
        return "has fewer than 3 distinct vertices";
    if (ringOrientation(outer) == CGAL::COLLINEAR)
        return "has no area";
    int k = 0;
    for (auto h = cleaned.holes_begin(); h != cleaned.holes_end(); ++h, ++k) {
        if (ringOrientation(*h) == CGAL::COLLINEAR)
            return "has a hole without area (hole " + std::to_string(k) + ")";
    }
    k = 0;
    for (auto h = cleaned.holes_begin(); h != cleaned.holes_end(); ++h, ++k)
        if (ringOrientation(*h) != CGAL::CLOCKWISE)
            return "has a hole that is not clockwise (hole " + std::to_string(k) + ")";
    // Fast path: a simple counterclockwise outer boundary without holes (a sweep, n log n).
    // CGAL's full test locates every edge by walking the arrangement, which is quadratic.
    if (cleaned.number_of_holes() == 0 && ringOrientation(outer) == CGAL::COUNTERCLOCKWISE &&
        CGAL::is_simple_2(outer.vertices_begin(), outer.vertices_end(), ExactKernel()))
        return std::string();
    // With holes: a sweep over all rings proves the usual case valid; what it cannot prove
    // (touching rings, a hole outside, nested holes, crossings) goes to the full test below.
    if (cleaned.number_of_holes() > 0 && ringOrientation(outer) == CGAL::COUNTERCLOCKWISE &&
        clearlyValidWithHoles(cleaned))
        return std::string();
    GpsTraits traits;
    if (CGAL::is_valid_polygon_with_holes(cleaned, traits))
        return std::string();
    // Say what is wrong.
    if (!CGAL::is_valid_polygon_with_holes(ExactPolygonWithHoles(outer), traits))
        return "is not simple (its boundary crosses itself)";
    k = 0;
    for (auto h = cleaned.holes_begin(); h != cleaned.holes_end(); ++h, ++k) {
        ExactPolygon2 reversed = *h;
        reversed.reverse_orientation();
        if (!CGAL::is_valid_polygon_with_holes(ExactPolygonWithHoles(reversed), traits))
            return "has a hole that is not simple (hole " + std::to_string(k) + ")";
    }
    return "has holes that cross its boundary, each other or lie outside it";
}


void exactgeom::intersectRegions(const ExactPolygonWithHoles& p, const ExactPolygonWithHoles& q,
                                 std::list<ExactPolygonWithHoles>& out)
{
    CGAL::intersection(p, q, std::back_inserter(out));
}

void exactgeom::subtractRegions(const ExactPolygonWithHoles& p, const ExactPolygonWithHoles& q,
                                std::list<ExactPolygonWithHoles>& out)
{
    CGAL::difference(p, q, std::back_inserter(out));
}

void exactgeom::rawIntersectionAndDifference(const ExactPolygonWithHoles& p, const ExactPolygonWithHoles& q,
                                             size_t& interCount, size_t& diffCount)
{
    std::list<ExactPolygonWithHoles> inters, diffs;
    CGAL::intersection(p, q, std::back_inserter(inters));
    CGAL::difference(p, q, std::back_inserter(diffs));
    interCount = inters.size();
    diffCount = diffs.size();
}
