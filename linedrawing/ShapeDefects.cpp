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
using EP = ExactPoint2;
using ES = ExactKernel::Segment_2;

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

std::string at(const Point2D& p)
{
    // A crossing computed on an axis may come out as -0: it is named as 0.
    return platform::formatClassic(" at (%g, %g)", p.x + 0.0, p.y + 0.0);
}

std::string at(const EP& p)
{
    return at(exactgeom::toPoint2D(p));
}

// Why the ring encloses no area (empty when it does): too few distinct points, or all of them
// on one straight line. The place is the span of its points: from the least by x (then y) to the
// greatest, which on one line are its ends.
std::string degenerateRing(const CPolygon& ring)
{
    const std::vector<P2> pts = ringPoints(ring);
    std::vector<std::pair<double, double>> distinct;
    distinct.reserve(pts.size());
    for (const P2& p : pts)
        distinct.emplace_back(p.x(), p.y());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    auto span = [&distinct]() -> std::string {
        if (distinct.empty())
            return std::string();
        const Point2D lo(distinct.front().first, distinct.front().second);
        const Point2D hi(distinct.back().first, distinct.back().second);
        if (distinct.size() == 1)
            return at(lo);
        return platform::formatClassic(" from (%g, %g) to (%g, %g)", lo.x + 0.0, lo.y + 0.0, hi.x + 0.0, hi.y + 0.0);
    };
    if (distinct.size() < 3)
        return platform::formatClassic("its %d vertices lie on %d distinct point(s)", static_cast<int>(pts.size()),
                                       static_cast<int>(distinct.size())) +
               span() + " and enclose no area";
    const P2 a(distinct[0].first, distinct[0].second), b(distinct[1].first, distinct[1].second);
    for (size_t i = 2; i < distinct.size(); ++i)
        if (CGAL::orientation(a, b, P2(distinct[i].first, distinct[i].second)) != CGAL::COLLINEAR)
            return std::string();
    return "its vertices lie on one straight line" + span() + " and enclose no area";
}

enum class Side { Inside, Boundary, Outside };

// Where `p` lies against the closed ring `ring` (even-odd rule, exact predicates).
template <class Pt>
Side sideOf(const std::vector<Pt>& ring, const Pt& p)
{
    bool inside = false;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Pt& a = ring[i];
        const Pt& b = ring[(i + 1) % ring.size()];
        const CGAL::Orientation o = CGAL::orientation(a, b, p);
        if (o == CGAL::COLLINEAR && CGAL::collinear_are_ordered_along_line(a, p, b))
            return Side::Boundary;
        if (a.y() <= p.y() && p.y() < b.y() && o == CGAL::LEFT_TURN)
            inside = !inside;
        else if (b.y() <= p.y() && p.y() < a.y() && o == CGAL::RIGHT_TURN)
            inside = !inside;
    }
    return inside ? Side::Inside : Side::Outside;
}

// A ring's corners, exact, with their box coordinates as doubles (the corners are doubles).
struct ExactRing {
    std::vector<EP> points;
    std::vector<Point2D> doubles;
};

ExactRing exactCorners(const CPolygon& ring)
{
    ExactRing r;
    r.points.reserve(ring.vertices().size());
    r.doubles.reserve(ring.vertices().size());
    for (const Point2D* p : ring.vertices())
        if (p) {
            r.points.push_back(exactgeom::toExact(*p));
            r.doubles.push_back(*p);
        }
    return r;
}

// A stretch of a ring's boundary between two places where it meets another ring (or one of its
// own corners), and the side of the other ring the open stretch lies on (Boundary: along an edge
// of the other).
struct Piece {
    EP start;
    bool corner = false;  // the start is a corner of the ring
    bool meets = false;   // the start lies on the other ring
    Side side = Side::Outside;
};

// The pieces of `ring` cut at every place where it meets `other`, in order along `ring` from its
// first corner; edges of no length are skipped. The side changes only where the rings meet: it is
// decided there (and for the first piece) by the exact point-in-ring test of the piece's middle,
// and carried on past the corners that lie off `other`.
std::vector<Piece> piecesAgainst(const ExactRing& ring, const ExactRing& other)
{
    struct Edge {
        ES segment;
        double x0, x1, y0, y1;
    };
    std::vector<Edge> edges;
    const size_t m = other.points.size();
    edges.reserve(m);
    for (size_t i = 0; i < m; ++i) {
        const Point2D& a = other.doubles[i];
        const Point2D& b = other.doubles[(i + 1) % m];
        if (a.x != b.x || a.y != b.y)
            edges.push_back({ES(other.points[i], other.points[(i + 1) % m]), std::min(a.x, b.x), std::max(a.x, b.x),
                             std::min(a.y, b.y), std::max(a.y, b.y)});
    }
    // By least x, so that an edge of the ring meets only those that reach it.
    std::sort(edges.begin(), edges.end(), [](const Edge& e, const Edge& f) { return e.x0 < f.x0; });

    std::vector<Piece> pieces;
    const size_t n = ring.points.size();
    for (size_t k = 0; k < n; ++k) {
        const Point2D& da = ring.doubles[k];
        const Point2D& db = ring.doubles[(k + 1) % n];
        if (da.x == db.x && da.y == db.y)
            continue;
        const EP& a = ring.points[k];
        const EP& b = ring.points[(k + 1) % n];
        const ES ab(a, b);
        const double x0 = std::min(da.x, db.x), x1 = std::max(da.x, db.x);
        const double y0 = std::min(da.y, db.y), y1 = std::max(da.y, db.y);
        std::vector<EP> cuts;
        for (const Edge& e : edges) {
            if (e.x0 > x1)
                break;
            if (e.x1 < x0 || e.y1 < y0 || e.y0 > y1 || !CGAL::do_intersect(ab, e.segment))
                continue;
            const auto cut = CGAL::intersection(ab, e.segment);
            if (!cut)
                continue;
            if (const EP* p = boost::get<EP>(&*cut)) {
                cuts.push_back(*p);
            } else if (const ES* s = boost::get<ES>(&*cut)) {
                cuts.push_back(s->source());
                cuts.push_back(s->target());
            }
        }
        // Along the edge from a: by x and y, turned when b lies before a.
        const bool forward = CGAL::compare_xy(a, b) == CGAL::SMALLER;
        std::sort(cuts.begin(), cuts.end(), [forward](const EP& p, const EP& q) {
            return CGAL::compare_xy(p, q) == (forward ? CGAL::SMALLER : CGAL::LARGER);
        });
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        const bool startMeets = !cuts.empty() && cuts.front() == a;
        pieces.push_back({a, true, startMeets, Side::Outside});
        for (const EP& p : cuts)
            if (p != a && p != b)
                pieces.push_back({p, false, true, Side::Outside});
        // b starts the next edge, which finds it among its own cuts.
    }
    for (size_t j = 0; j < pieces.size(); ++j) {
        Piece& piece = pieces[j];
        if (j == 0 || piece.meets) {
            const EP& end = pieces[(j + 1) % pieces.size()].start;
            piece.side = sideOf(other.points, CGAL::midpoint(piece.start, end));
        } else {
            piece.side = pieces[j - 1].side;
        }
    }
    return pieces;
}

// The first place along the pieces where the ring passes from one side of the other ring to the
// other side: the start of the first piece on the other side from the piece before it, stretches
// along the other ring passed over (the piece before the first is the last). None when the ring
// keeps to one side.
std::optional<EP> firstCrossing(const std::vector<Piece>& pieces)
{
    Side before = Side::Boundary;
    for (auto it = pieces.rbegin(); it != pieces.rend() && before == Side::Boundary; ++it)
        before = it->side;
    for (const Piece& p : pieces) {
        if (p.side == Side::Boundary)
            continue;
        if (before != Side::Boundary && p.side != before)
            return p.start;
        before = p.side;
    }
    return std::nullopt;
}

// The first place of the ring outside the other: its first corner outside, or, with every corner
// on the other ring, the middle of its first piece outside. The pieces have one outside.
EP firstOutside(const std::vector<Piece>& pieces)
{
    for (const Piece& p : pieces)
        if (p.corner && !p.meets && p.side == Side::Outside)
            return p.start;
    for (size_t j = 0; j < pieces.size(); ++j)
        if (pieces[j].side == Side::Outside)
            return CGAL::midpoint(pieces[j].start, pieces[(j + 1) % pieces.size()].start);
    return pieces.front().start;
}

// How a hole lies against its outline where some of it lies outside (empty when none does):
// across the outline, named at the first place along the hole where it passes from inside to
// outside or back; around the whole outline; or outside it, named at its first corner outside.
// A hole with no part inside the outline meets the outline's inside nowhere, so that either the
// outline lies within the hole or the two are apart.
std::string holeOutside(const ExactRing& outline, const ExactRing& hole)
{
    const std::vector<Piece> pieces = piecesAgainst(hole, outline);
    auto any = [](const std::vector<Piece>& ps, Side side) {
        return std::any_of(ps.begin(), ps.end(), [side](const Piece& p) { return p.side == side; });
    };
    if (!any(pieces, Side::Outside))
        return std::string();
    if (any(pieces, Side::Inside))
        return "crosses its outline" + at(*firstCrossing(pieces));
    if (any(piecesAgainst(outline, hole), Side::Inside))
        return "encloses its outline" + at(firstOutside(pieces));
    return "lies outside its outline" + at(firstOutside(pieces));
}

// Where a hole lying within its outline meets it (empty when it does not): along a stretch of an
// edge, named at the first point along the hole on such a stretch, or at single points, named at
// the first of them along the hole.
std::string holeOnOutline(const ExactRing& outline, const ExactRing& hole)
{
    const std::vector<Piece> pieces = piecesAgainst(hole, outline);
    for (size_t j = 0; j < pieces.size(); ++j)
        if (pieces[j].side == Side::Boundary) {
            // The first corner lies on the stretch that ends the ring.
            const EP& place = pieces.back().side == Side::Boundary ? pieces.front().start : pieces[j].start;
            return "lies on its outline: they share more than a corner" + at(place);
        }
    for (const Piece& p : pieces)
        if (p.meets)
            return "touches its outline" + at(p.start);
    return std::string();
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
    const ExactRing outline = exactCorners(line);
    std::vector<ExactRing> holes(line.m_holes.size());
    for (size_t h = 0; h < line.m_holes.size(); ++h)
        if (line.m_holes[h])
            holes[h] = exactCorners(*line.m_holes[h]);
    for (size_t h = 0; h < line.m_holes.size(); ++h)
        if (line.m_holes[h])
            if (const std::string where = holeOutside(outline, holes[h]); !where.empty())
                return platform::formatClassic("hole %d of line %d ", static_cast<int>(h + 1), number) + where;
    // A hole may share no point with its outline: the exact cutting refuses a hole that touches
    // the outline inside an edge, and one that touches it at a corner comes out of the cuts
    // crossing its outline.
    for (size_t h = 0; h < line.m_holes.size(); ++h)
        if (line.m_holes[h])
            if (const std::string where = holeOnOutline(outline, holes[h]); !where.empty())
                return platform::formatClassic("hole %d of line %d ", static_cast<int>(h + 1), number) + where;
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
