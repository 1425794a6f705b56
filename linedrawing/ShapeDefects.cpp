#include "linedrawing/ShapeDefects.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "linedrawing/MultiPolygon.h"
#include "platform/core/Text.h"
#include "polygon/EdgeContacts.h"
#include "polygon/ExactGeometry.h"
#include "polygon/Polygon.h"

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using P2 = K::Point_2;

std::vector<P2> ringPoints(const CPolygon& ring)
{
    std::vector<P2> pts;
    pts.reserve(ring.vertices().size());
    for (const Point2D* p : ring.vertices())
        if (p)
            pts.emplace_back(p->x, p->y);
    return pts;
}

// The coordinate of largest magnitude of `ring` (NaN or infinity wins), 0 for none.
double largestCoordinate(const CPolygon& ring)
{
    double worst = 0.0;
    for (const Point2D* p : ring.vertices()) {
        if (!p)
            continue;
        for (double c : {p->x, p->y})
            if (!(std::fabs(c) <= std::fabs(worst)))
                worst = c;
    }
    return worst;
}

// Why the ring encloses no area (empty when it does): too few distinct points, or all of them
// on one straight line.
std::string degenerateRing(const CPolygon& ring)
{
    const std::vector<P2> pts = ringPoints(ring);
    std::vector<std::pair<double, double>> distinct;
    distinct.reserve(pts.size());
    for (const P2& p : pts)
        distinct.emplace_back(p.x(), p.y());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.size() < 3)
        return platform::formatClassic("its %d vertices lie on %d distinct point(s) and enclose no area",
                                       static_cast<int>(pts.size()), static_cast<int>(distinct.size()));
    const P2 a(distinct[0].first, distinct[0].second), b(distinct[1].first, distinct[1].second);
    for (size_t i = 2; i < distinct.size(); ++i)
        if (CGAL::orientation(a, b, P2(distinct[i].first, distinct[i].second)) != CGAL::COLLINEAR)
            return std::string();
    return "its vertices lie on one straight line and enclose no area";
}

enum class Side { Inside, Boundary, Outside };

// Where `p` lies against the closed ring `ring` (even-odd rule, exact predicates).
Side sideOf(const std::vector<P2>& ring, const P2& p)
{
    bool inside = false;
    for (size_t i = 0; i < ring.size(); ++i) {
        const P2& a = ring[i];
        const P2& b = ring[(i + 1) % ring.size()];
        const CGAL::Orientation o = CGAL::orientation(a, b, p);
        if (o == CGAL::COLLINEAR && std::min(a.x(), b.x()) <= p.x() && p.x() <= std::max(a.x(), b.x()) &&
            std::min(a.y(), b.y()) <= p.y() && p.y() <= std::max(a.y(), b.y()))
            return Side::Boundary;
        if (a.y() <= p.y() && p.y() < b.y() && o == CGAL::LEFT_TURN)
            inside = !inside;
        else if (b.y() <= p.y() && p.y() < a.y() && o == CGAL::RIGHT_TURN)
            inside = !inside;
    }
    return inside ? Side::Inside : Side::Outside;
}

// How a hole's boundary meets its outline's: not at all, at single points only (the first of them
// in `at`), along a stretch of an edge, or across.
struct Contact {
    enum Kind { None, Point, Stretch, Cross } kind = None;
    P2 at;
};

// The endpoints of a segment in lexicographic order.
std::pair<P2, P2> ordered(const P2& a, const P2& b)
{
    return CGAL::compare_xy(a, b) == CGAL::LARGER ? std::make_pair(b, a) : std::make_pair(a, b);
}

Contact contactOf(const std::vector<P2>& outline, const std::vector<P2>& hole)
{
    // The outline's edges by their least x, so that each hole edge meets only those that reach it.
    struct Edge {
        P2 a, b;
        double x0, x1, y0, y1;
    };
    std::vector<Edge> edges;
    edges.reserve(outline.size());
    for (size_t i = 0; i < outline.size(); ++i) {
        const P2& a = outline[i];
        const P2& b = outline[(i + 1) % outline.size()];
        if (a != b)
            edges.push_back({a, b, std::min(a.x(), b.x()), std::max(a.x(), b.x()), std::min(a.y(), b.y()),
                             std::max(a.y(), b.y())});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& e, const Edge& f) { return e.x0 < f.x0; });
    Contact found;
    for (size_t k = 0; k < hole.size(); ++k) {
        const P2& a = hole[k];
        const P2& b = hole[(k + 1) % hole.size()];
        if (a == b)
            continue;
        const double x0 = std::min(a.x(), b.x()), x1 = std::max(a.x(), b.x());
        const double y0 = std::min(a.y(), b.y()), y1 = std::max(a.y(), b.y());
        for (const Edge& e : edges) {
            if (e.x0 > x1)
                break;
            if (e.x1 < x0 || e.y1 < y0 || e.y0 > y1 || !CGAL::do_intersect(K::Segment_2(a, b), K::Segment_2(e.a, e.b)))
                continue;
            const CGAL::Orientation oa = CGAL::orientation(e.a, e.b, a), ob = CGAL::orientation(e.a, e.b, b);
            P2 point;
            if (oa == CGAL::COLLINEAR && ob == CGAL::COLLINEAR) {
                // On one line: a stretch unless they only meet at an end.
                const auto [p, q] = ordered(a, b);
                const auto [r, t] = ordered(e.a, e.b);
                const P2 lo = CGAL::compare_xy(p, r) == CGAL::LARGER ? p : r;
                const P2 hi = CGAL::compare_xy(q, t) == CGAL::SMALLER ? q : t;
                if (lo != hi)
                    return {Contact::Stretch, lo};
                point = lo;
            } else if (oa == CGAL::COLLINEAR || ob == CGAL::COLLINEAR) {
                point = oa == CGAL::COLLINEAR ? a : b;
            } else if (CGAL::orientation(a, b, e.a) == CGAL::COLLINEAR) {
                point = e.a;
            } else if (CGAL::orientation(a, b, e.b) == CGAL::COLLINEAR) {
                point = e.b;
            } else {
                // Where they cross: a point of each edge's line, rounded into the double plane.
                const auto cut = CGAL::intersection(K::Line_2(a, b), K::Line_2(e.a, e.b));
                const P2* where = cut ? boost::get<P2>(&*cut) : nullptr;
                return {Contact::Cross, where ? *where : a};
            }
            if (found.kind == Contact::None)
                found = {Contact::Point, point};
        }
    }
    return found;
}

std::string at(const Point2D& p)
{
    // A crossing computed on an axis may come out as -0: it is named as 0.
    return platform::formatClassic(" at (%g, %g)", p.x + 0.0, p.y + 0.0);
}

std::string at(const P2& p)
{
    return at(Point2D(p.x(), p.y()));
}

// Empty when every vertex of `hole` lies inside or on `outline`. Otherwise, for a hole with
// corners on both sides, where it crosses: the first place along the hole where its boundary
// meets the outline's; for a hole with no corner inside, its first corner outside.
std::string holeOutside(const std::vector<P2>& outline, const CPolygon& hole)
{
    const std::vector<P2> ring = ringPoints(hole);
    std::optional<P2> firstOutside;
    bool someInside = false;
    for (const P2& p : ring) {
        const Side side = sideOf(outline, p);
        if (side == Side::Outside && !firstOutside)
            firstOutside = p;
        someInside = someInside || side == Side::Inside;
    }
    if (!firstOutside)
        return std::string();
    // A hole wholly outside may still run across the outline (a bar laid over it).
    const Contact c = contactOf(outline, ring);
    if (c.kind == Contact::Cross || (someInside && c.kind != Contact::None))
        return "crosses its outline" + at(c.at);
    return "lies outside its outline" + at(*firstOutside);
}

// The ring as exact points without repeats, turned counterclockwise (an outline) or clockwise
// (a hole) as the exact region operations take it.
ExactPolygon2 exactRing(const CPolygon& ring, bool counterclockwise)
{
    ExactPolygon2 r;
    for (const Point2D* p : ring.vertices())
        if (p)
            r.push_back(exactgeom::toExact(*p));
    r = exactgeom::withoutRepeatedPoints(r);
    const CGAL::Orientation turn = exactgeom::ringOrientation(r);
    if (turn != CGAL::COLLINEAR && (turn == CGAL::COUNTERCLOCKWISE) != counterclockwise)
        r.reverse_orientation();
    return r;
}

// While it lives, CGAL's validity checks say nothing on the console: a defect is named in words
// of this program's own.
class QuietCgalWarnings {
public:
    QuietCgalWarnings() : m_previous(CGAL::set_warning_handler(&ignore)) {}
    ~QuietCgalWarnings() { CGAL::set_warning_handler(m_previous); }
    QuietCgalWarnings(const QuietCgalWarnings&) = delete;
    QuietCgalWarnings& operator=(const QuietCgalWarnings&) = delete;

private:
    static void ignore(const char*, const char*, const char*, int, const char*) {}
    CGAL::Failure_function m_previous;
};

// Where the ring first crosses or touches itself, by the same count as the result files make
// before they are written: a file written without a warning opens as a shape that can be
// synthesized. Two loops side by side meeting at a waist are no defect.
std::optional<Point2D> selfContactPlace(const CPolygon& ring)
{
    return firstSelfContact(ring.vertices(), true);
}

// Why two holes of a line, which the exact cutting refuses together though it takes each alone,
// cannot be cut: they share a point and do not overlap (their edges meet at one point only, and
// no vertex of either lies inside the other), or they overlap, one lying in the other or their
// edges running across or along each other. The place is where their edges first meet along the
// first hole, or, with no meeting, the first vertex of the one inside the other.
std::string holePairDefect(const CPolygon& first, const CPolygon& second, int a, int b, int number)
{
    const std::vector<EdgePlace> places = contactPlaces({&first.vertices(), true}, {&second.vertices(), true});
    const std::string holes = platform::formatClassic("holes %d and %d of line %d ", a, b, number);
    auto strictlyIn = [](const CPolygon& ring, const CPolygon& in) -> const Point2D* {
        const std::vector<P2> outline = ringPoints(ring);
        for (const Point2D* p : in.vertices())
            if (p && sideOf(outline, P2(p->x, p->y)) == Side::Inside)
                return p;
        return nullptr;
    };
    const Point2D* firstIn = strictlyIn(second, first);
    const Point2D* secondIn = strictlyIn(first, second);
    const bool onePoint = !places.empty() && std::all_of(places.begin(), places.end(), [&places](const EdgePlace& e) {
        return (e.how == EdgeContact::Touch || e.how == EdgeContact::Corner) && e.at.x == places.front().at.x &&
               e.at.y == places.front().at.y;
    });
    if (onePoint && !firstIn && !secondIn)
        return holes + "share a point" + at(places.front().at);
    const Point2D* place = !places.empty() ? &places.front().at : firstIn ? firstIn : secondIn;
    return holes + "overlap or share more than a corner" + (place ? at(*place) : std::string());
}

// Why the closed line with its holes cannot be cut as a region by the exact operations (the same
// test they make), naming the ring and the place: an outline or hole that crosses or touches
// itself, two holes that overlap or share a point. Empty when it can be cut. The rings are known
// to be finite, not degenerate, and each hole strictly within the outline, sharing no point with
// it. A ring that does not meet itself as selfContactCount counts is one the exact operations
// take, so each hole alone is cut out of the outline: only a pair of holes is left to fail.
std::string regionDefect(const CPolygon& line, int number)
{
    const QuietCgalWarnings quiet;
    const ExactPolygon2 outline = exactRing(line, true);
    std::vector<ExactPolygon2> holes;
    std::vector<int> holeNumbers;  // from 1, as m_holes counts them
    for (size_t h = 0; h < line.m_holes.size(); ++h)
        if (line.m_holes[h]) {
            holes.push_back(exactRing(*line.m_holes[h], false));
            holeNumbers.push_back(static_cast<int>(h + 1));
        }
    if (exactgeom::regionProblem(line, ExactPolygonWithHoles(outline, holes.begin(), holes.end())).empty())
        return std::string();
    auto holeOf = [&line, &holeNumbers](size_t k) -> const CPolygon& {
        return *line.m_holes[static_cast<size_t>(holeNumbers[k] - 1)];
    };
    if (const std::optional<Point2D> place = selfContactPlace(line))
        return platform::formatClassic("the outline of line %d crosses or touches itself", number) + at(*place);
    for (size_t k = 0; k < holes.size(); ++k)
        if (const std::optional<Point2D> place = selfContactPlace(holeOf(k)))
            return platform::formatClassic("hole %d of line %d crosses or touches itself", holeNumbers[k], number) +
                   at(*place);
    for (size_t a = 0; a < holes.size(); ++a)
        for (size_t b = a + 1; b < holes.size(); ++b) {
            const ExactPolygon2 pair[2] = {holes[a], holes[b]};
            if (!exactgeom::regionProblem(line, ExactPolygonWithHoles(outline, pair, pair + 2)).empty())
                return holePairDefect(holeOf(a), holeOf(b), holeNumbers[a], holeNumbers[b], number);
        }
    return platform::formatClassic("the holes of line %d cannot be cut out of its outline", number);
}

}  // namespace

std::string lineShapeDefect(const CPolygon& line, int number)
{
    double worst = largestCoordinate(line);
    for (const auto& hole : line.m_holes)
        if (hole) {
            const double h = largestCoordinate(*hole);
            if (!(std::fabs(h) <= std::fabs(worst)))
                worst = h;
        }
    if (!(std::fabs(worst) <= kMaxShapeCoordinate))
        return platform::formatClassic("line %d has a coordinate too large to work with: %g (the limit is %g either way)",
                                       number, worst, kMaxShapeCoordinate);
    if (!line.closed())
        return std::string();
    if (const std::string why = degenerateRing(line); !why.empty())
        return platform::formatClassic("the outline of line %d is degenerate: ", number) + why;
    for (size_t h = 0; h < line.m_holes.size(); ++h)
        if (line.m_holes[h])
            if (const std::string why = degenerateRing(*line.m_holes[h]); !why.empty())
                return platform::formatClassic("hole %d of line %d is degenerate: ", static_cast<int>(h + 1), number) +
                       why;
    const std::vector<P2> outline = ringPoints(line);
    for (size_t h = 0; h < line.m_holes.size(); ++h)
        if (line.m_holes[h])
            if (const std::string where = holeOutside(outline, *line.m_holes[h]); !where.empty())
                return platform::formatClassic("hole %d of line %d ", static_cast<int>(h + 1), number) + where;
    // A hole may share no point with its outline: the exact cutting refuses a hole that touches
    // the outline inside an edge, and one that touches it at a corner comes out of the cuts
    // crossing its outline.
    for (size_t h = 0; h < line.m_holes.size(); ++h) {
        if (!line.m_holes[h])
            continue;
        const Contact c = contactOf(outline, ringPoints(*line.m_holes[h]));
        const int hole = static_cast<int>(h + 1);
        switch (c.kind) {
            case Contact::None:
                break;
            case Contact::Point:
                return platform::formatClassic("hole %d of line %d touches its outline at (%g, %g)", hole, number,
                                               c.at.x(), c.at.y());
            case Contact::Stretch:
                return platform::formatClassic(
                    "hole %d of line %d lies on its outline: they share more than a corner at (%g, %g)", hole, number,
                    c.at.x(), c.at.y());
            case Contact::Cross:
                return platform::formatClassic("hole %d of line %d crosses its outline at (%g, %g)", hole, number,
                                               c.at.x(), c.at.y());
        }
    }
    return regionDefect(line, number);
}

std::string firstShapeDefect(const CMultiPolygon& set, int firstLine)
{
    for (int i = std::max(0, firstLine); i < set.getLineNum(); ++i)
        if (const CPolygon* line = set.getLine(i))
            if (std::string why = lineShapeDefect(*line, i + 1); !why.empty())
                return why;
    return std::string();
}
