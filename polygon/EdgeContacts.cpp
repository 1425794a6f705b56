// Edge contacts of rings and strokes: exact predicates on doubles, pairs found through an R-tree
// of the edges' boxes (packed in one pass over all edges).
#include "polygon/EdgeContacts.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "polygon/Point.h"

namespace {

using ContactKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using ContactPoint = ContactKernel::Point_2;

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using ContactBoxPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using ContactBox = bg::model::box<ContactBoxPoint>;
using ContactEntry = std::pair<ContactBox, unsigned>;

ContactPoint contactPoint(const Point2D& p)
{
    return ContactPoint(p.x, p.y);
}

// Whether q, on the line through p and r, lies between them (ends included).
bool onSegment(const ContactPoint& p, const ContactPoint& q, const ContactPoint& r)
{
    return CGAL::collinear_are_ordered_along_line(p, q, r);
}

bool sharedEnd(const ContactPoint& a, const ContactPoint& b, const ContactPoint& c, const ContactPoint& d)
{
    return a == c || a == d || b == c || b == d;
}

EdgeContact contactOf(const ContactPoint& a, const ContactPoint& b, const ContactPoint& c, const ContactPoint& d)
{
    const CGAL::Orientation o1 = CGAL::orientation(a, b, c), o2 = CGAL::orientation(a, b, d);
    if (o1 != CGAL::COLLINEAR && o1 == o2)
        return EdgeContact::None;  // c and d on one side of ab
    const CGAL::Orientation o3 = CGAL::orientation(c, d, a), o4 = CGAL::orientation(c, d, b);
    if (o3 != CGAL::COLLINEAR && o3 == o4)
        return EdgeContact::None;
    if (o1 == CGAL::COLLINEAR && o2 == CGAL::COLLINEAR) {
        // One line: the overlap of the two spans, from the larger of the lower ends to the smaller
        // of the upper ones.
        const auto lower = [](const ContactPoint& p, const ContactPoint& q) { return CGAL::compare_xy(p, q) == CGAL::SMALLER; };
        const ContactPoint& abLo = std::min(a, b, lower);
        const ContactPoint& abHi = std::max(a, b, lower);
        const ContactPoint& cdLo = std::min(c, d, lower);
        const ContactPoint& cdHi = std::max(c, d, lower);
        const ContactPoint& lo = lower(abLo, cdLo) ? cdLo : abLo;
        const ContactPoint& hi = lower(abHi, cdHi) ? abHi : cdHi;
        const CGAL::Comparison_result span = CGAL::compare_xy(lo, hi);
        if (span == CGAL::LARGER)
            return EdgeContact::None;
        if (span == CGAL::SMALLER)
            return EdgeContact::Overlap;
        return sharedEnd(a, b, c, d) ? EdgeContact::Corner : EdgeContact::Touch;
    }
    if (o1 != CGAL::COLLINEAR && o2 != CGAL::COLLINEAR && o3 != CGAL::COLLINEAR && o4 != CGAL::COLLINEAR)
        return EdgeContact::Cross;  // each segment's ends on both sides of the other
    // An end of one lies on the other's line, the other segment's ends are not on one side: the
    // segments meet when that end lies within the other segment.
    if ((o1 == CGAL::COLLINEAR && onSegment(a, c, b)) || (o2 == CGAL::COLLINEAR && onSegment(a, d, b)) ||
        (o3 == CGAL::COLLINEAR && onSegment(c, a, d)) || (o4 == CGAL::COLLINEAR && onSegment(c, b, d)))
        return sharedEnd(a, b, c, d) ? EdgeContact::Corner : EdgeContact::Touch;
    return EdgeContact::None;
}

// Whether the ray from p through d points the way of the ray from p through u.
bool sameWay(const ContactPoint& p, const ContactPoint& u, const ContactPoint& d)
{
    return CGAL::orientation(p, u, d) == CGAL::COLLINEAR && CGAL::compare_xy(u, p) == CGAL::compare_xy(d, p);
}

// Whether the ray from p through d lies strictly inside the turn from the ray through u
// counterclockwise to the ray through w (none of the three pointing the way of another).
bool insideTurn(const ContactPoint& p, const ContactPoint& u, const ContactPoint& w, const ContactPoint& d)
{
    const CGAL::Orientation uw = CGAL::orientation(p, u, w);
    if (uw == CGAL::LEFT_TURN)
        return CGAL::orientation(p, u, d) == CGAL::LEFT_TURN && CGAL::orientation(p, d, w) == CGAL::LEFT_TURN;
    if (uw == CGAL::RIGHT_TURN)  // more than a half turn: outside the turn from w to u
        return !(CGAL::orientation(p, w, d) != CGAL::RIGHT_TURN && CGAL::orientation(p, d, u) != CGAL::RIGHT_TURN);
    return CGAL::orientation(p, u, d) == CGAL::LEFT_TURN;  // a half turn
}

// The way the loop of points pts[first], pts[first + 1], ..., pts[last - 1] (indices taken round
// the ring of n points) runs round: the turn at its lowest point.
CGAL::Orientation loopTurn(const std::vector<const Point2D*>& pts, size_t first, size_t last)
{
    const size_t n = pts.size();
    const size_t count = (last + n - first) % n;
    if (count < 3)
        return CGAL::COLLINEAR;
    size_t low = 0;
    for (size_t m = 1; m < count; ++m) {
        const Point2D& a = *pts[(first + m) % n];
        const Point2D& b = *pts[(first + low) % n];
        if (a.x < b.x || (a.x == b.x && a.y < b.y))
            low = m;
    }
    return CGAL::orientation(contactPoint(*pts[(first + (low + count - 1) % count) % n]),
                             contactPoint(*pts[(first + low) % n]), contactPoint(*pts[(first + (low + 1) % count) % n]));
}

// The pairs of passes of a path through one point (`passes`: the indices of that point in `pts`)
// that meet there as a region's boundary may not: passes that cross there; for a ring (`turn` the
// way it runs round), also passes that part it into loops of which one runs the other way round
// (a loop inside the other, touching it at a corner, or outside it the wrong way); for an open
// path, an end on another pass. Passes along each other are counted as the stretch they share.
// Each such pair is given to `report` with the index of its earlier pass.
template <class Report>
void meetingPasses(const std::vector<const Point2D*>& pts, bool closed, const std::vector<size_t>& passes,
                   CGAL::Orientation turn, Report&& report)
{
    const size_t n = pts.size();
    const ContactPoint p = contactPoint(*pts[passes.front()]);
    auto from = [&](size_t i) { return i > 0 ? pts[i - 1] : (closed ? pts[n - 1] : nullptr); };
    auto to = [&](size_t i) { return i + 1 < n ? pts[i + 1] : (closed ? pts[0] : nullptr); };
    for (size_t x = 0; x < passes.size(); ++x)
        for (size_t y = x + 1; y < passes.size(); ++y) {
            const size_t i = std::min(passes[x], passes[y]), j = std::max(passes[x], passes[y]);
            if (!from(i) || !to(i) || !from(j) || !to(j)) {
                report(i);
                continue;
            }
            const ContactPoint u = contactPoint(*from(i)), w = contactPoint(*to(i));
            const ContactPoint a = contactPoint(*from(j)), b = contactPoint(*to(j));
            if (sameWay(p, u, w) || sameWay(p, a, b) || sameWay(p, u, a) || sameWay(p, u, b) || sameWay(p, w, a) ||
                sameWay(p, w, b))
                continue;
            if (insideTurn(p, u, w, a) != insideTurn(p, u, w, b))
                report(i);  // across
            else if (closed && (loopTurn(pts, i, j) != turn || loopTurn(pts, j, i) != turn))
                report(i);
        }
}

// The points of a path without repeated consecutive ones (a closed path's last point is compared
// with its first too) and without those that are not finite numbers.
std::vector<const Point2D*> distinctPoints(const ContactPath& path)
{
    std::vector<const Point2D*> out;
    if (!path.points)
        return out;
    out.reserve(path.points->size());
    for (const Point2D* p : *path.points)
        if (p && std::isfinite(p->x) && std::isfinite(p->y) &&
            (out.empty() || !(out.back()->x == p->x && out.back()->y == p->y)))
            out.push_back(p);
    if (path.closed)
        while (out.size() > 1 && out.back()->x == out.front()->x && out.back()->y == out.front()->y)
            out.pop_back();
    return out;
}

struct ContactEdge {
    ContactPoint a, b;
    unsigned path;
    unsigned index;  // in the path's distinct points: the edge runs from point index to the next
};

// The edges of the paths, each path's distinct points kept in `points` (by path).
std::vector<ContactEdge> pathEdges(const std::vector<ContactPath>& paths,
                                   std::vector<std::vector<const Point2D*>>& points)
{
    std::vector<ContactEdge> edges;
    points.assign(paths.size(), {});
    for (size_t k = 0; k < paths.size(); ++k) {
        points[k] = distinctPoints(paths[k]);
        const std::vector<const Point2D*>& pts = points[k];
        const size_t n = pts.size();
        const size_t count = paths[k].closed ? (n >= 3 ? n : 0) : (n >= 2 ? n - 1 : 0);
        for (size_t i = 0; i < count; ++i)
            edges.push_back({contactPoint(*pts[i]), contactPoint(*pts[i + 1 == n ? 0 : i + 1]),
                             static_cast<unsigned>(k), static_cast<unsigned>(i)});
    }
    return edges;
}

// Every pair of edges that meet, once each: `report(u, v, how, neighbours)`, u before v in
// `edges`. Neighbours (v following u along one path, or u following v round a closed path's end,
// then given as v, u) are reported only when they fold back along each other.
template <class Report>
void forEachEdgePair(const std::vector<ContactEdge>& edges, const std::vector<ContactPath>& paths,
                     const std::vector<std::vector<const Point2D*>>& points, Report&& report)
{
    std::vector<ContactEntry> entries;
    entries.reserve(edges.size());
    for (size_t e = 0; e < edges.size(); ++e) {
        const ContactPoint& a = edges[e].a;
        const ContactPoint& b = edges[e].b;
        entries.emplace_back(ContactBox(ContactBoxPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                                        ContactBoxPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))),
                             static_cast<unsigned>(e));
    }
    // Built from the whole range at once: the packed tree, whose boxes overlap least.
    const bgi::rtree<ContactEntry, bgi::quadratic<16>> tree(entries.begin(), entries.end());
    for (size_t e = 0; e < edges.size(); ++e) {
        const ContactEdge& u = edges[e];
        tree.query(bgi::intersects(entries[e].first), boost::make_function_output_iterator([&](const ContactEntry& hit) {
                       if (hit.second <= e)
                           return;  // each pair once, from its first edge
                       const ContactEdge& v = edges[hit.second];
                       if (u.path == v.path) {
                           const size_t n = points[u.path].size();
                           // v follows u, or (closed) u follows v round the end of the path.
                           const ContactEdge* first = nullptr;
                           const ContactEdge* second = nullptr;
                           if (v.index == u.index + 1) {
                               first = &u;
                               second = &v;
                           } else if (paths[u.path].closed && u.index == 0 && v.index + 1 == n) {
                               first = &v;
                               second = &u;
                           }
                           if (first) {
                               // first = (p, q), second = (q, r): they fold back when r lies on the
                               // line through p and q, on p's side of q.
                               const ContactPoint &p = first->a, &q = first->b, &r = second->b;
                               if (CGAL::orientation(p, q, r) == CGAL::COLLINEAR &&
                                   CGAL::compare_xy(p, q) == CGAL::compare_xy(r, q))
                                   report(*first, *second, EdgeContact::Overlap, true);
                               return;
                           }
                       }
                       const EdgeContact how = contactOf(u.a, u.b, v.a, v.b);
                       if (how != EdgeContact::None)
                           report(u, v, how, false);
                   }));
    }
}

Point2D contactPlace(const ContactPoint& p)
{
    return Point2D(p.x(), p.y());
}

// Where the edges u and v meet (`how` not None), seen from `from`, the start of one of them: a
// fold of neighbours at their common point; a stretch at its end nearer `from`; a crossing at the
// point of crossing (rounded); a touch or a corner at the end that lies on the other edge.
Point2D placeOf(const ContactEdge& u, const ContactEdge& v, EdgeContact how, bool neighbours, const ContactPoint& from)
{
    if (neighbours)
        return contactPlace(u.b);
    const auto lower = [](const ContactPoint& p, const ContactPoint& q) {
        return CGAL::compare_xy(p, q) == CGAL::SMALLER;
    };
    switch (how) {
        case EdgeContact::Overlap: {
            const ContactPoint& uLo = std::min(u.a, u.b, lower);
            const ContactPoint& uHi = std::max(u.a, u.b, lower);
            const ContactPoint& vLo = std::min(v.a, v.b, lower);
            const ContactPoint& vHi = std::max(v.a, v.b, lower);
            const ContactPoint& lo = lower(uLo, vLo) ? vLo : uLo;
            const ContactPoint& hi = lower(uHi, vHi) ? uHi : vHi;
            return contactPlace(CGAL::compare_distance_to_point(from, hi, lo) == CGAL::SMALLER ? hi : lo);
        }
        case EdgeContact::Cross: {
            const auto hit = CGAL::intersection(ContactKernel::Segment_2(u.a, u.b), ContactKernel::Segment_2(v.a, v.b));
            if (hit)
                if (const ContactPoint* p = boost::get<ContactPoint>(&*hit))
                    return contactPlace(*p);
            return contactPlace(u.a);
        }
        default:
            for (const ContactPoint* p : {&u.a, &u.b})
                if (CGAL::orientation(v.a, v.b, *p) == CGAL::COLLINEAR && onSegment(v.a, *p, v.b))
                    return contactPlace(*p);
            for (const ContactPoint* p : {&v.a, &v.b})
                if (CGAL::orientation(u.a, u.b, *p) == CGAL::COLLINEAR && onSegment(u.a, *p, u.b))
                    return contactPlace(*p);
            return contactPlace(u.a);
    }
}

// Every place where one path meets itself as a region's boundary may not (what selfContactCount
// counts), once per pair counted: `report(index, start, where)`, with the index of the earlier edge
// or pass of the pair among the path's distinct points, that point, and a function giving the
// place. A ring that folds back at its lowest point, where it has no turn, is reported there
// when nothing else is.
template <class Report>
void forEachSelfContact(const std::vector<Point2D*>& points, bool closed, Report&& report)
{
    const std::vector<ContactPath> paths{{&points, closed}};
    std::vector<std::vector<const Point2D*>> distinct;
    const std::vector<ContactEdge> edges = pathEdges(paths, distinct);
    const std::vector<const Point2D*>& pts = distinct.front();
    bool any = false;
    // Corners shared by edges that are not neighbours are passes through one point: judged below.
    forEachEdgePair(edges, paths, distinct,
                    [&](const ContactEdge& u, const ContactEdge& v, EdgeContact how, bool next) {
                        if (how == EdgeContact::Corner)
                            return;
                        any = true;
                        const ContactEdge& earlier = u.index < v.index ? u : v;
                        report(static_cast<size_t>(earlier.index), *pts[earlier.index],
                               [&] { return placeOf(u, v, how, next, earlier.a); });
                    });
    const size_t n = pts.size();
    if (closed ? n < 3 : n < 2)
        return;
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k)
        order[k] = k;
    const auto lower = [&pts](size_t i, size_t j) {
        return pts[i]->x < pts[j]->x || (pts[i]->x == pts[j]->x && pts[i]->y < pts[j]->y);
    };
    std::sort(order.begin(), order.end(), lower);
    // The way a ring runs round its region, as the exact region operations take it: the turn at
    // its lowest point (a fold there, which leaves no turn, is reported above).
    CGAL::Orientation turn = CGAL::COLLINEAR;
    if (closed) {
        size_t k = order.front();  // the first of the passes through the lowest point
        for (size_t m = 1; m < n && !lower(order.front(), order[m]); ++m)
            k = std::min(k, order[m]);
        turn = CGAL::orientation(contactPoint(*pts[(k + n - 1) % n]), contactPoint(*pts[k]),
                                 contactPoint(*pts[(k + 1) % n]));
        if (turn == CGAL::COLLINEAR) {
            if (!any)
                report(k, *pts[k], [&] { return *pts[k]; });
            return;
        }
    }
    for (size_t first = 0; first < n;) {
        size_t last = first + 1;
        while (last < n && !lower(order[first], order[last]))
            ++last;
        if (last - first > 1)
            meetingPasses(pts, closed, std::vector<size_t>(order.begin() + first, order.begin() + last), turn,
                          [&](size_t i) { report(i, *pts[i], [&] { return *pts[i]; }); });
        first = last;
    }
}

}  // namespace

EdgeContact edgeContact(const Point2D& a, const Point2D& b, const Point2D& c, const Point2D& d)
{
    return contactOf(contactPoint(a), contactPoint(b), contactPoint(c), contactPoint(d));
}

void forEachEdgeContact(const std::vector<ContactPath>& paths,
                        const std::function<void(int first, int second, EdgeContact how)>& report)
{
    std::vector<std::vector<const Point2D*>> points;
    const std::vector<ContactEdge> edges = pathEdges(paths, points);
    forEachEdgePair(edges, paths, points, [&report](const ContactEdge& u, const ContactEdge& v, EdgeContact how, bool) {
        report(static_cast<int>(std::min(u.path, v.path)), static_cast<int>(std::max(u.path, v.path)), how);
    });
}

std::vector<EdgePlace> contactPlaces(const ContactPath& a, const ContactPath& b)
{
    const std::vector<ContactPath> paths{a, b};
    std::vector<std::vector<const Point2D*>> points;
    const std::vector<ContactEdge> edges = pathEdges(paths, points);
    struct Found {
        EdgePlace place;
        unsigned index;
        double along;
    };
    std::vector<Found> found;
    forEachEdgePair(edges, paths, points, [&](const ContactEdge& u, const ContactEdge& v, EdgeContact how, bool next) {
        if (u.path == v.path)
            return;
        const ContactEdge& onA = u.path == 0 ? u : v;
        const Point2D at = placeOf(u, v, how, next, onA.a);
        const double dx = at.x - onA.a.x(), dy = at.y - onA.a.y();
        found.push_back({{at, how}, onA.index, dx * dx + dy * dy});
    });
    std::stable_sort(found.begin(), found.end(), [](const Found& f, const Found& g) {
        return f.index < g.index || (f.index == g.index && f.along < g.along);
    });
    std::vector<EdgePlace> places;
    places.reserve(found.size());
    for (const Found& f : found)
        places.push_back(f.place);
    return places;
}

long long selfContactCount(const std::vector<Point2D*>& points, bool closed)
{
    long long count = 0;
    forEachSelfContact(points, closed, [&count](size_t, const Point2D&, auto&&) { ++count; });
    return count;
}

std::optional<Point2D> firstSelfContact(const std::vector<Point2D*>& points, bool closed)
{
    std::optional<Point2D> first;
    size_t firstIndex = 0;
    double firstAlong = 0.0;
    forEachSelfContact(points, closed, [&](size_t index, const Point2D& start, auto&& where) {
        if (first && index > firstIndex)
            return;
        const Point2D at = where();
        const double along = (at.x - start.x) * (at.x - start.x) + (at.y - start.y) * (at.y - start.y);
        if (!first || index < firstIndex || along < firstAlong) {
            first = at;
            firstIndex = index;
            firstAlong = along;
        }
    });
    return first;
}
