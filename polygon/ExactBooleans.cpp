// The exact Boolean operations on regions and the validation of the regions they are given; the
// exact area of the regions a triangulation is checked against.
// CGAL's polygon-set operations are instantiated in this unit only (they take minutes to compile):
// every other file calls the functions here. The validation shares most of their templates
// (arrangements and sweeps on the same traits), so the two are compiled together.
#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <list>
#include <string>
#include <utility>
#include <vector>

// GCC's optimiser reports a false uninitialised read inside CGAL's Epic_converter here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Boolean_set_operations_2.h>
#include <CGAL/Boolean_set_operations_2/Gps_polygon_validation.h>
#include <CGAL/Gps_segment_traits_2.h>
#include <CGAL/Sweep_line_2_algorithms.h>

#include "polygon/ExactGeometry.h"
#include "polygon/Polygon.h"
#include "polygon/TriangulationCore.h"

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

using FastKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using FastPoint = FastKernel::Point_2;
using FastSegment = FastKernel::Segment_2;

// The ring's points as doubles, when each coordinate is exactly a double (always so for regions
// made from vertices; a point built by an earlier exact operation may not be). The tests below
// use predicates only, which the fast kernel evaluates exactly: on such points they give the
// exact kernel's answers.
bool ringAsDoubles(const ExactPolygon2& ring, std::vector<FastPoint>& out)
{
    out.clear();
    out.reserve(ring.size());
    for (auto v = ring.vertices_begin(); v != ring.vertices_end(); ++v) {
        const auto& a = CGAL::approx(*v);
        if (a.x().inf() != a.x().sup() || a.y().inf() != a.y().sup())
            return false;
        out.emplace_back(a.x().inf(), a.y().inf());
    }
    return true;
}

// Whether every point lies strictly inside the simple ring, for points on none of its edges (no
// vertex of the ring among them): the ray from a point towards +x crosses the ring an odd number
// of times. An edge is crossed when the point's height lies in [lower end, upper end) and the
// point is left of the edge taken upwards. One pass over the edges, each meeting the points of
// its height range among the points sorted by height (testing each point against the whole ring
// costs points x edges, which dominated the validation of regions with many holes).
bool allStrictlyInside(const std::vector<FastPoint>& ring, const std::vector<FastPoint>& pts, const FastKernel& kernel)
{
    if (pts.empty())
        return true;
    std::vector<std::pair<double, unsigned>> byHeight;
    byHeight.reserve(pts.size());
    for (size_t k = 0; k < pts.size(); ++k)
        byHeight.emplace_back(pts[k].y(), static_cast<unsigned>(k));
    std::sort(byHeight.begin(), byHeight.end());
    std::vector<unsigned char> odd(pts.size(), 0);
    const auto orientation = kernel.orientation_2_object();
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const FastPoint& a = ring[i];
        const FastPoint& b = ring[i + 1 == n ? 0 : i + 1];
        if (a.y() == b.y())
            continue;  // horizontal: crossed by no ray
        const bool up = a.y() < b.y();
        const FastPoint& lo = up ? a : b;
        const FastPoint& hi = up ? b : a;
        auto it = std::lower_bound(byHeight.begin(), byHeight.end(), lo.y(),
                                   [](const std::pair<double, unsigned>& e, double y) { return e.first < y; });
        for (; it != byHeight.end() && it->first < hi.y(); ++it) {
            const CGAL::Orientation o = orientation(lo, hi, pts[it->second]);
            if (o == CGAL::COLLINEAR)
                return false;  // on the edge
            if (o == CGAL::LEFT_TURN)
                odd[it->second] ^= 1;
        }
    }
    for (unsigned char o : odd)
        if (!o)
            return false;
    return true;
}

// clearlyValidWithHoles on rings of doubles, with the same meaning: true proves the region valid.
// Every ring simple and no two rings meeting: no two edges meet except two neighbours in one ring
// at their common vertex (without folding back over each other). The edge pairs are found by a
// sweep over their x-extents.
bool clearlyValidWithHolesFast(const std::vector<std::vector<FastPoint>>& rings)
{
    const FastKernel kernel;
    size_t total = 0;
    for (const auto& r : rings) {
        if (r.size() < 3)
            return false;
        total += r.size();
    }
    // A vertex met twice is found by the edge test below: the edges at its two places meet there,
    // and they are not neighbours unless they fold back over each other.
    // Kept small (the sweep's memory is most of its cost on large rings): the ends are found from
    // the ring and the position.
    struct Edge {
        double xmin, xmax, ymin, ymax;
        unsigned ring, index;  // ring, position in it
    };
    std::vector<Edge> edges;
    edges.reserve(total);
    for (size_t k = 0; k < rings.size(); ++k) {
        const auto& r = rings[k];
        for (size_t i = 0; i < r.size(); ++i) {
            const FastPoint& a = r[i];
            const FastPoint& b = r[i + 1 == r.size() ? 0 : i + 1];
            edges.push_back(Edge{std::min(a.x(), b.x()), std::max(a.x(), b.x()), std::min(a.y(), b.y()),
                                 std::max(a.y(), b.y()), static_cast<unsigned>(k), static_cast<unsigned>(i)});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.xmin < b.xmin; });
    auto count = [&rings](const Edge& e) { return static_cast<unsigned>(rings[e.ring].size()); };
    auto start = [&rings](const Edge& e) -> const FastPoint& { return rings[e.ring][e.index]; };
    auto end = [&rings](const Edge& e) -> const FastPoint& {
        const auto& r = rings[e.ring];
        return r[e.index + 1 == r.size() ? 0 : e.index + 1];
    };
    // Two edges that meet: neighbours in one ring may share their common vertex only.
    auto meet = [&](const Edge& e, const Edge& f) {
        if (e.ring == f.ring) {
            const Edge* first = nullptr;
            const Edge* second = nullptr;
            if ((e.index + 1) % count(e) == f.index) {
                first = &e;
                second = &f;
            } else if ((f.index + 1) % count(f) == e.index) {
                first = &f;
                second = &e;
            }
            if (first) {
                // first = (p, q), second = (q, r): they overlap beyond q exactly when r lies on
                // the line through p and q, on p's side of q.
                const FastPoint &p = start(*first), &q = end(*first), &r = end(*second);
                return kernel.orientation_2_object()(p, q, r) == CGAL::COLLINEAR &&
                       kernel.angle_2_object()(p, q, r) == CGAL::ACUTE;
            }
        }
        return CGAL::do_intersect(FastSegment(start(e), end(e)), FastSegment(start(f), end(f)));
    };
    std::vector<const Edge*> active;
    for (const Edge& e : edges) {
        size_t kept = 0;
        for (const Edge* a : active) {
            if (a->xmax < e.xmin)
                continue;  // ends before this one starts: out of the sweep
            active[kept++] = a;
            if (a->ymax >= e.ymin && e.ymax >= a->ymin && meet(*a, e))
                return false;
        }
        active.resize(kept);
        active.push_back(&e);
    }
    // Disjoint rings: a hole lies inside another ring exactly when one of its vertices does.
    std::vector<FastPoint> firsts;
    firsts.reserve(rings.size() - 1);
    for (size_t k = 1; k < rings.size(); ++k)
        firsts.push_back(rings[k][0]);
    if (!allStrictlyInside(rings[0], firsts, kernel))
        return false;
    std::vector<CGAL::Bbox_2> boxes(rings.size());
    for (size_t k = 1; k < rings.size(); ++k)
        boxes[k] = CGAL::bbox_2(rings[k].begin(), rings[k].end());
    for (size_t a = 1; a < rings.size(); ++a)
        for (size_t b = 1; b < rings.size(); ++b) {
            if (a == b)
                continue;
            const bool within = boxes[b].xmin() <= boxes[a].xmin() && boxes[a].xmax() <= boxes[b].xmax() &&
                                boxes[b].ymin() <= boxes[a].ymin() && boxes[a].ymax() <= boxes[b].ymax();
            if (within &&
                CGAL::bounded_side_2(rings[b].begin(), rings[b].end(), rings[a][0], kernel) == CGAL::ON_BOUNDED_SIDE)
                return false;
        }
    return true;
}

// True proves the ring simple (its points are doubles and the sweep finds no fault); false only
// means "ask the full test".
bool simpleRingOfDoubles(const ExactPolygon2& ring)
{
    std::vector<std::vector<FastPoint>> rings(1);
    return ringAsDoubles(ring, rings[0]) && clearlyValidWithHolesFast(rings);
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
    {
        std::vector<std::vector<FastPoint>> fast(rings.size());
        bool doubles = true;
        for (size_t k = 0; k < rings.size() && doubles; ++k)
            doubles = ringAsDoubles(*rings[k], fast[k]);
        if (doubles)
            return clearlyValidWithHolesFast(fast);
    }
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
    const CGAL::Orientation outerTurn = ringOrientation(outer);
    if (outerTurn == CGAL::COLLINEAR)
        return "has no area";
    std::vector<CGAL::Orientation> holeTurns;
    holeTurns.reserve(cleaned.number_of_holes());
    for (auto h = cleaned.holes_begin(); h != cleaned.holes_end(); ++h)
        holeTurns.push_back(ringOrientation(*h));
    for (size_t k = 0; k < holeTurns.size(); ++k)
        if (holeTurns[k] == CGAL::COLLINEAR)
            return "has a hole without area (hole " + std::to_string(k) + ")";
    for (size_t k = 0; k < holeTurns.size(); ++k)
        if (holeTurns[k] != CGAL::CLOCKWISE)
            return "has a hole that is not clockwise (hole " + std::to_string(k) + ")";
    int k = 0;
    // Fast path: a simple counterclockwise outer boundary without holes (a sweep, n log n).
    // CGAL's full test locates every edge by walking the arrangement, which is quadratic.
    if (cleaned.number_of_holes() == 0 && outerTurn == CGAL::COUNTERCLOCKWISE &&
        (simpleRingOfDoubles(outer) || CGAL::is_simple_2(outer.vertices_begin(), outer.vertices_end(), ExactKernel())))
        return std::string();
    // With holes: a sweep over all rings proves the usual case valid; what it cannot prove
    // (touching rings, a hole outside, nested holes, crossings) goes to the full test below.
    if (cleaned.number_of_holes() > 0 && outerTurn == CGAL::COUNTERCLOCKWISE &&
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

namespace {

enum class RingKind { Region, Flat, Crossed };

// The ring of the triangulation's input as an exact counterclockwise polygon without repeated
// points; Flat when it has no area, Crossed when it crosses or touches itself.
RingKind exactRing(const TriangulateIO& in, const InputRing& r, ExactPolygon2& out)
{
    ExactPolygon2 ring;
    for (int k = 0; k < r.count; ++k) {
        const int i = r.first + k;
        ring.push_back(toExact(in.pointlist[2 * i], in.pointlist[2 * i + 1]));
    }
    ring = withoutRepeatedPoints(ring);
    if (ring.size() < 3)
        return RingKind::Flat;
    bool flat = true;
    for (size_t k = 2; k < ring.size() && flat; ++k)
        flat = CGAL::orientation(ring[0], ring[1], ring[static_cast<int>(k)]) == CGAL::COLLINEAR;
    if (flat)
        return RingKind::Flat;
    if (!simpleRing(ring))
        return RingKind::Crossed;
    if (ring.orientation() == CGAL::CLOCKWISE)
        ring.reverse_orientation();
    out = std::move(ring);
    return RingKind::Region;
}

}  // namespace

bool exactRegionsArea(const TriangulateIO& in, const InputRegions& regions, double& area)
{
    try {
        std::vector<ExactPolygon2> outlines(regions.outlines.size());
        std::vector<bool> present(regions.outlines.size(), false);
        std::vector<ExactPolygon2> joined;
        for (size_t o = 0; o < regions.outlines.size(); ++o) {
            const RingKind kind = exactRing(in, regions.outlines[o], outlines[o]);
            if (kind == RingKind::Crossed)
                return false;
            present[o] = kind == RingKind::Region;
            if (present[o])
                joined.push_back(outlines[o]);
        }
        CGAL::General_polygon_set_2<GpsTraits> domain;
        domain.join(joined.begin(), joined.end());
        // What of each hole is cut out: its inside less the outlines of other regions that do not
        // contain it (islands). All of it goes in one difference.
        std::vector<ExactPolygonWithHoles> cuts;
        for (const InputRing& h : regions.holes) {
            ExactPolygon2 hole;
            const RingKind kind = exactRing(in, h, hole);
            if (kind == RingKind::Crossed)
                return false;
            if (kind == RingKind::Flat)
                continue;
            const CGAL::Bbox_2 box = hole.bbox();
            std::vector<const ExactPolygon2*> islands;
            for (size_t o = 0; o < outlines.size(); ++o) {
                if (!present[o] || regions.outlines[o].region == h.region || !CGAL::do_overlap(box, outlines[o].bbox()))
                    continue;
                bool contains = true;
                for (auto v = hole.vertices_begin(); v != hole.vertices_end() && contains; ++v)
                    contains = strictlyInsideRing(outlines[o], *v);
                if (!contains)
                    islands.push_back(&outlines[o]);
            }
            if (islands.empty()) {
                cuts.emplace_back(hole);
                continue;
            }
            CGAL::General_polygon_set_2<GpsTraits> cut(hole);
            for (const ExactPolygon2* island : islands)
                cut.difference(*island);
            cut.polygons_with_holes(std::back_inserter(cuts));
        }
        if (!cuts.empty()) {
            CGAL::General_polygon_set_2<GpsTraits> cut;
            cut.join(cuts.begin(), cuts.end());
            domain.difference(cut);
        }
        std::list<ExactPolygonWithHoles> parts;
        domain.polygons_with_holes(std::back_inserter(parts));
        ExactKernel::FT total = 0;
        for (const ExactPolygonWithHoles& part : parts) {
            total += part.outer_boundary().area();
            for (auto h = part.holes_begin(); h != part.holes_end(); ++h)
                total += h->area();  // clockwise: negative
        }
        area = CGAL::to_double(total);
        return std::isfinite(area);
    } catch (const std::exception&) {
        return false;
    } catch (...) {
        return false;
    }
}
