// Crossings of polygon edges with a line or a segment, found with exact predicates and exact
// constructions, and the cutting of closed and open lines at those crossings into pieces sorted
// by the side of the cutting line. Clipping a line by a convex region builds on the cutting.
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "support/Messages.h"
#include "polygon/ExactGeometry.h"
#include "polygon/Polygon.h"

using namespace exactgeom;

namespace {

using ExactLine2 = ExactKernel::Line_2;
using ExactSegment2 = ExactKernel::Segment_2;

// A crossing on one ring. `position` orders crossings along the ring: 2 * edge + 1 for a point
// inside edge `edge`, 2 * (edge + 1) for the vertex that ends the edge (where vertex j sits at 2j).
struct RingCrossing {
    // Index of the edge within this ring, counting from the edge that leaves vertex 0.
    int edge = 0;
    // The crossing rounded back to doubles, or the vertex itself when atVertex is set.
    Point2D point;
    bool atVertex = false;
    // Example: a crossing inside edge 2 has position 5; one at vertex 3, which ends edge 2, has
    // position 6.
    int position = 0;
};

struct Cutter {
    ExactPoint2 p, q;
    bool segment = false;  // the segment P-Q instead of the whole line
};

// +1 when x lies left of the directed line P to Q, -1 when right, 0 when on it, decided exactly.
int sideOf(const Cutter& c, const ExactPoint2& x)
{
    switch (CGAL::orientation(c.p, c.q, x)) {
    case CGAL::LEFT_TURN:
        return 1;
    case CGAL::RIGHT_TURN:
        return -1;
    default:
        return 0;
    }
}

// For a whole line any point with side 0 is on it; for a segment the point must also lie between P
// and Q, ends included.
bool onCutter(const Cutter& c, const ExactPoint2& x)
{
    if (!c.segment)
        return true;
    return x == c.p || x == c.q || CGAL::collinear_are_ordered_along_line(c.p, x, c.q);
}

// Crossings of one ring (its points in order; `closed` adds the edge from the last point to the
// first) with the cutter. `ringPosition` names the edge in the console line about edges lying
// on the cutter. Every point must be finite.
std::vector<RingCrossing> ringCrossings(const std::vector<Point2D>& pts, bool closed, const Cutter& cut,
                                        int& ringPosition)
{
    std::vector<RingCrossing> out;
    const int m = static_cast<int>(pts.size());
    if (m < 2)
        return out;
    std::vector<ExactPoint2> ex;
    std::vector<int> side;
    ex.reserve(static_cast<size_t>(m));
    side.reserve(static_cast<size_t>(m));
    for (const Point2D& p : pts) {
        ex.push_back(toExact(p));
        side.push_back(sideOf(cut, ex.back()));
    }
    // ringPosition grows by one per edge across calls, so the console line numbers the edges of
    // the outer ring and of the holes in one sequence.
    const int edges = closed ? m : m - 1;
    for (int i = 0; i < edges; ++i, ++ringPosition) {
        const int j = (i + 1) % m;
        const int sa = side[static_cast<size_t>(i)], sb = side[static_cast<size_t>(j)];
        // Both ends strictly on opposite sides: the crossing is inside the edge. With a segment
        // cutter the intersection is empty when the line crossing falls outside P-Q, and nothing
        // is recorded.
        if (sa * sb < 0) {
            // The edge passes from one side to the other inside it.
            ExactSegment2 edge(ex[static_cast<size_t>(i)], ex[static_cast<size_t>(j)]);
            auto hit = cut.segment ? CGAL::intersection(edge, ExactSegment2(cut.p, cut.q))
                                   : CGAL::intersection(ExactLine2(cut.p, cut.q), edge);
            if (!hit)
                continue;
            // Any other kind of result records nothing.
            if (const ExactPoint2* x = boost::get<ExactPoint2>(&*hit))
                out.push_back(RingCrossing{i, toPoint2D(*x), false, 2 * i + 1});
        } else if (sa == 0 && sb == 0) {
            // An edge lying on the cutter records no crossing and only prints a console line; for
            // a segment cutter it prints only when edge and segment share a stretch, not a single
            // point.
            bool overlap = true;
            if (cut.segment) {
                auto hit = CGAL::intersection(ExactSegment2(ex[static_cast<size_t>(i)], ex[static_cast<size_t>(j)]),
                                              ExactSegment2(cut.p, cut.q));
                overlap = hit && boost::get<ExactSegment2>(&*hit) != nullptr;
            }
            if (overlap)
                std::printf("intersect between poly's %dth edge & Segments %d is segment.\n", ringPosition,
                            ringPosition);
        } else if (sb == 0 && sa != 0) {
            // The edge ends on the cutter: a crossing only when the ring goes on to the other side.
            if (!closed && j == m - 1)
                continue;
            // Walks past further vertices on the cutter to the next vertex off it; a crossing is
            // recorded only when that vertex is on the side opposite sa. Example: sides +1, 0, 0,
            // -1 give one crossing at vertex 1 with position 2, while +1, 0, +1 only touch and
            // give none. steps bounds the walk to one lap of a closed ring, and an open chain
            // stops at its end, leaving after at 0.
            int k = j, steps = 0;
            int after = 0;
            while (steps < m) {
                k = (k + 1) % m;
                ++steps;
                if (!closed && k == 0)
                    break;
                if (side[static_cast<size_t>(k)] != 0) {
                    after = side[static_cast<size_t>(k)];
                    break;
                }
                if (!closed && k == m - 1)
                    break;
            }
            // Edges that leave the cutter (sa == 0, sb != 0) fall through every branch, so a
            // vertex crossing is counted once, on the edge that arrives there.
            if (after == -sa && onCutter(cut, ex[static_cast<size_t>(j)]))
                out.push_back(RingCrossing{i, pts[static_cast<size_t>(j)], true, 2 * (i + 1)});
        }
    }
    // Edges are scanned in order and each gives at most one crossing, so out is sorted by
    // position, which cutLine relies on.
    return out;
}

bool finitePoints(const std::vector<Point2D*>& pts)
{
    for (const Point2D* p : pts)
        if (!p || !isFinite(*p))
            return false;
    return true;
}

// Dereferences every pointer; findCrossings and cutLine call it only after finitePoints has passed
// on the same list.
std::vector<Point2D> valuesOf(const std::vector<Point2D*>& pts)
{
    std::vector<Point2D> out;
    out.reserve(pts.size());
    for (const Point2D* p : pts)
        out.push_back(*p);
    return out;
}

// Checks the cutter and the line; false (with a console line) when nothing can be cut.
bool usableCutter(const char* method, double x0, double y0, double x1, double y1, const CPolygon& line)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        std::printf("CPolygon::%s() : the cutting line is not finite.\n", method);
        return false;
    }
    // With P equal to Q every orientation test would return collinear, so there would be no sides
    // to tell apart.
    if (x0 == x1 && y0 == y1) {
        std::printf("CPolygon::%s() : the cutting line has no direction (P = Q).\n", method);
        return false;
    }
    if (!finitePoints(line.vertices())) {
        std::printf("CPolygon::%s() : a vertex is not a finite number.\n", method);
        return false;
    }
    return true;
}

void findCrossings(const CPolygon& line, const char* method, double x0, double y0, double x1, double y1,
                   bool segment, std::vector<EdgeIntersection>& out)
{
    if (line.getVertexNum() < 2)
        return;
    // out is cleared only after the vertex count check; results go to found and replace out at the
    // end, so an exception leaves out empty.
    out.clear();
    if (!usableCutter(method, x0, y0, x1, y1, line))
        return;
    try {
        Cutter cut{toExact(x0, y0), toExact(x1, y1), segment};
        int ringPosition = 0;
        std::vector<EdgeIntersection> found;
        for (const RingCrossing& c : ringCrossings(valuesOf(line.vertices()), line.closed(), cut, ringPosition))
            found.push_back(EdgeIntersection{c.edge, c.point.x, c.point.y});
        // Holes are always treated as closed rings, and a null hole or one with a non-finite
        // vertex is skipped without a message. Each EdgeIntersection counts its edge within its
        // own ring, not across rings.
        for (const PolygonPtr& h : line.m_holes) {
            if (!h || !finitePoints(h->vertices()))
                continue;
            for (const RingCrossing& c : ringCrossings(valuesOf(h->vertices()), true, cut, ringPosition))
                found.push_back(EdgeIntersection{c.edge, c.point.x, c.point.y});
        }
        out.swap(found);
    } catch (const std::exception& e) {
        std::printf("CPolygon::%s() failed: %s\n", method, e.what());
    }
}

// The side of a run of points: that of the first point strictly off the line, else that of the
// middle of the first two points; 0 when everything lies on the line.
int sideOfPoints(const std::vector<Point2D>& pts, const Cutter& cut)
{
    for (const Point2D& p : pts) {
        int s = sideOf(cut, toExact(p));
        if (s != 0)
            return s;
    }
    if (pts.size() >= 2)
        return sideOf(cut, toExact((pts[0] + pts[1]) * 0.5));
    return 0;
}

using PieceList = std::vector<std::unique_ptr<CPolygon>>;

// A piece takes the style, view transform and id of the line it came from, and is always open.
std::unique_ptr<CPolygon> makePiece(const CPolygon& line, const std::vector<Point2D>& pts)
{
    auto piece = std::make_unique<CPolygon>();
    piece->copyStyle(line);
    piece->m_scale = line.m_scale;
    piece->m_offsetX = line.m_offsetX;
    piece->m_offsetY = line.m_offsetY;
    piece->m_id = line.m_id;
    for (const Point2D& p : pts)
        piece->vertices().push_back(new Point2D(p));
    piece->setOpen();
    piece->update(true);
    return piece;
}

// Ownership passes from the unique_ptr to the raw lists: left-side pieces (positive) go to second,
// the rest to first, and the caller must delete them.
void hand(std::unique_ptr<CPolygon> piece, bool positive, std::vector<CPolygon*>& first,
          std::vector<CPolygon*>& second)
{
    (positive ? second : first).push_back(piece.release());
}

void cutLine(const CPolygon& line, const char* method, bool closedMode, double x0, double y0, double x1, double y1,
             std::vector<CPolygon*>& first, std::vector<CPolygon*>& second);

// The holes of a closed line that was cut (pieces[k] on side sides[k]). A hole the cut misses
// stays a hole (a copy) of the piece whose region (the piece closed by its chord along the cut)
// holds it; a hole the cut crosses is cut like a closed line and its pieces join the lists as
// lines of their own, with one message. Nothing of a hole is dropped.
void keepHoles(const CPolygon& line, const char* method, const Cutter& cut, double x0, double y0, double x1, double y1,
               std::vector<std::unique_ptr<CPolygon>>& pieces, const std::vector<bool>& sides,
               std::vector<CPolygon*>& first, std::vector<CPolygon*>& second)
{
    int crossed = 0;
    for (size_t h = 0; h < line.m_holes.size(); ++h) {
        const PolygonPtr& hole = line.m_holes[h];
        if (!hole || hole->getVertexNum() == 0)
            continue;
        const std::vector<Point2D> pts = valuesOf(hole->vertices());
        // ringPosition here only numbers edges in the console line about edges lying on the cut.
        int ringPosition = static_cast<int>(h) + 1;
        // A hole with fewer than 2 vertices has no edges and counts as missed.
        const bool misses = hole->getVertexNum() < 2 || ringCrossings(pts, true, cut, ringPosition).empty();
        if (misses) {
            const bool positive = sideOfPoints(pts, cut) > 0;
            CPolygon* owner = nullptr;
            // The owner is the first piece on the hole's side whose outline, closed by its chord,
            // contains the hole's first vertex; failing that, the first piece on that side is
            // taken.
            for (size_t k = 0; k < pieces.size() && !owner; ++k)
                if (sides[k] == positive && pieces[k]->getVertexNum() >= 3 && pointInRing(pieces[k]->vertices(), pts[0]))
                    owner = pieces[k].get();
            for (size_t k = 0; k < pieces.size() && !owner; ++k)  // rounding at a touching hole
                if (sides[k] == positive)
                    owner = pieces[k].get();
            // With no piece on the hole's side the hole falls through and is cut like a crossed
            // one; with no crossings cutLine hands it over whole as a line of its own, and it is
            // counted in the message.
            if (owner) {
                std::unique_ptr<CPolygon> copy = hole->clone(false);
                owner->m_holes.push_back(PolygonPtr(copy.release()));
                continue;
            }
        }
        ++crossed;
        std::vector<CPolygon*> f, s;
        CPolygon ring;
        // The hole is cut as a closed ring with the outer line's style and id, so its pieces look
        // like pieces of that line.
        ring.assign(*hole);
        ring.setClosed();
        ring.copyStyle(line);
        ring.m_id = line.m_id;
        cutLine(ring, method, true, x0, y0, x1, y1, f, s);
        first.insert(first.end(), f.begin(), f.end());
        second.insert(second.end(), s.begin(), s.end());
    }
    if (crossed > 0)
        showWarningMessage(
            "CPolygon::%s(): the cut crosses %d hole(s) of L %d; their pieces are handed over as "
            "lines of their own.",
            method, crossed, line.m_id);
}

// The cutting itself: `closedMode` cuts the outer ring as a closed ring (the pieces run from
// crossing to crossing), otherwise as an open chain from vertex 0 to vertex n - 1.
void cutLine(const CPolygon& line, const char* method, bool closedMode, double x0, double y0, double x1,
             double y1, std::vector<CPolygon*>& first, std::vector<CPolygon*>& second)
{
    first.clear();
    second.clear();
    const int n = line.getVertexNum();
    if (n == 0)
        return;
    // An unusable cutter does not return early: no crossings are searched and the whole line goes
    // into first as a clone.
    const bool usable = usableCutter(method, x0, y0, x1, y1, line);
    try {
        const std::vector<Point2D> pts = usable ? valuesOf(line.vertices()) : std::vector<Point2D>();
        Cutter cut{toExact(usable ? x0 : 0.0, usable ? y0 : 0.0), toExact(usable ? x1 : 1.0, usable ? y1 : 0.0),
                   false};
        int ringPosition = 0;
        std::vector<RingCrossing> cs;
        if (usable && n >= 2)
            cs = ringCrossings(pts, closedMode, cut, ringPosition);
        const int c = static_cast<int>(cs.size());
        // With no crossings the line goes whole, as a clone, to the side of its first point off
        // the cutting line.
        if (c == 0) {
            hand(line.clone(false), usable && sideOfPoints(pts, cut) > 0, first, second);
            return;
        }
        // The pieces of a closed ring run from one crossing to the next around the ring, so an odd
        // count stops with a warning and both lists stay empty.
        if (closedMode && c % 2 == 1) {
            showWarningMessage("CPolygon::SliceClosedLine() has quit. the number of intersection is odd!");
            return;
        }
        // The ring vertices strictly between two positions (positions as in RingCrossing).
        auto between = [&](int from, int to, std::vector<Point2D>& piece) {
            // Even positions are vertices (vertex pos / 2), and the modulo wraps past vertex n - 1
            // to vertex 0 for a piece that runs over the start of a closed ring. Vertex crossings
            // are excluded by the strict bounds and added as the piece's end points instead.
            for (int pos = from + 1; pos < to; ++pos)
                if (pos % 2 == 0)
                    piece.push_back(pts[static_cast<size_t>((pos / 2) % n)]);
        };
        PieceList pieces;
        std::vector<bool> sides;
        auto emit = [&](std::vector<Point2D>& piece) {
            // The side of a piece is that of its first point strictly off the cutting line.
            sides.push_back(sideOfPoints(piece, cut) > 0);
            pieces.push_back(makePiece(line, piece));
        };
        if (closedMode) {
            // Example: n = 4, crossings at positions 1 and 5 (inside edges 0 and 2). The first
            // piece holds vertices 1 and 2 (positions 2 and 4); the last runs from 5 to 1 + 8 and
            // holds vertices 3 and 0 (positions 6 and 8), since its end gets 2n added.
            for (int t = 0; t < c; ++t) {
                const RingCrossing& a = cs[static_cast<size_t>(t)];
                const RingCrossing& b = cs[static_cast<size_t>((t + 1) % c)];
                const int end = t + 1 < c ? b.position : b.position + 2 * n;
                std::vector<Point2D> piece{a.point};
                between(a.position, end, piece);
                piece.push_back(b.point);
                emit(piece);
            }
        } else {
            std::vector<Point2D> piece;
            // Open chain: -1 makes vertex 0 (position 0) part of the first piece and 2(n - 1) + 1
            // makes vertex n - 1 part of the last, so c crossings give c + 1 pieces.
            between(-1, cs[0].position, piece);
            piece.push_back(cs[0].point);
            emit(piece);
            for (int t = 0; t + 1 < c; ++t) {
                piece.assign(1, cs[static_cast<size_t>(t)].point);
                between(cs[static_cast<size_t>(t)].position, cs[static_cast<size_t>(t) + 1].position, piece);
                piece.push_back(cs[static_cast<size_t>(t) + 1].point);
                emit(piece);
            }
            piece.assign(1, cs.back().point);
            between(cs.back().position, 2 * (n - 1) + 1, piece);
            emit(piece);
        }
        std::vector<CPolygon*> holeFirst, holeSecond;  // pieces of crossed holes, after the outer ones
        // Holes are handled only in closed mode; the pieces of crossed holes go after all pieces
        // of the outer ring.
        if (closedMode && !line.m_holes.empty())
            keepHoles(line, method, cut, x0, y0, x1, y1, pieces, sides, holeFirst, holeSecond);
        for (size_t k = 0; k < pieces.size(); ++k)
            hand(std::move(pieces[k]), sides[k], first, second);
        first.insert(first.end(), holeFirst.begin(), holeFirst.end());
        second.insert(second.end(), holeSecond.begin(), holeSecond.end());
    } catch (const std::exception& e) {
        // On an exception the pieces already handed over are deleted and both lists come back
        // empty; pieces not yet handed over are freed by their unique_ptr.
        for (CPolygon* p : first)
            delete p;
        for (CPolygon* p : second)
            delete p;
        first.clear();
        second.clear();
        showWarningMessage("CPolygon::%s() has quit. %s", method, e.what());
    }
}

bool endsOf(const CPolygon* cutter, double& x0, double& y0, double& x1, double& y1)
{
    if (!cutter || cutter->getVertexNum() < 2) {
        std::printf("the cutting line needs 2 vertices.\n");
        return false;
    }
    // Only the first and last vertices of the cutter define the cutting line; any vertices between
    // them are ignored.
    x0 = cutter->firstVertex()->x;
    y0 = cutter->firstVertex()->y;
    x1 = cutter->lastVertex()->x;
    y1 = cutter->lastVertex()->y;
    return true;
}

}  // namespace

void CPolygon::intersectWithLine(double x0, double y0, double x1, double y1, std::vector<EdgeIntersection>& out) const
{
    findCrossings(*this, "intersectWithLine", x0, y0, x1, y1, false, out);
}

void CPolygon::intersectWithLine(const Point2D* p, const Point2D* q, std::vector<EdgeIntersection>& out) const
{
    // Null endpoints return without touching out.
    if (!p || !q)
        return;
    intersectWithLine(p->x, p->y, q->x, q->y, out);
}

void CPolygon::intersectWithSegment(double x0, double y0, double x1, double y1,
                                    std::vector<EdgeIntersection>& out) const
{
    findCrossings(*this, "intersectWithSegment", x0, y0, x1, y1, true, out);
}

void CPolygon::intersectWithSegment(const Point2D* p, const Point2D* q, std::vector<EdgeIntersection>& out) const
{
    if (!p || !q)
        return;
    intersectWithSegment(p->x, p->y, q->x, q->y, out);
}

void CPolygon::sliceClosedLine(double x0, double y0, double x1, double y1, std::vector<CPolygon*>& first,
                               std::vector<CPolygon*>& second) const
{
    if (!m_closed) {
        showWarningMessage("CPolygon::sliceClosedLine() has quit. it needs a 'closed' line!");
        return;
    }
    cutLine(*this, "sliceClosedLine", true, x0, y0, x1, y1, first, second);
}

void CPolygon::sliceClosedLine(const CPolygon* cutter, std::vector<CPolygon*>& first,
                               std::vector<CPolygon*>& second) const
{
    double x0, y0, x1, y1;
    if (endsOf(cutter, x0, y0, x1, y1))
        sliceClosedLine(x0, y0, x1, y1, first, second);
}

void CPolygon::sliceOpenLine(double x0, double y0, double x1, double y1, std::vector<CPolygon*>& first,
                             std::vector<CPolygon*>& second) const
{
    cutLine(*this, "sliceOpenLine", false, x0, y0, x1, y1, first, second);
}

void CPolygon::sliceOpenLine(const CPolygon* cutter, std::vector<CPolygon*>& first,
                             std::vector<CPolygon*>& second) const
{
    double x0, y0, x1, y1;
    if (endsOf(cutter, x0, y0, x1, y1))
        sliceOpenLine(x0, y0, x1, y1, first, second);
}

void CPolygon::sliceLine(double x0, double y0, double x1, double y1, std::vector<CPolygon*>& first,
                         std::vector<CPolygon*>& second) const
{
    if (m_closed)
        sliceClosedLine(x0, y0, x1, y1, first, second);
    else
        sliceOpenLine(x0, y0, x1, y1, first, second);
}

void CPolygon::sliceLine(const CPolygon* cutter, std::vector<CPolygon*>& first, std::vector<CPolygon*>& second) const
{
    double x0, y0, x1, y1;
    if (endsOf(cutter, x0, y0, x1, y1))
        sliceLine(x0, y0, x1, y1, first, second);
}

void clipLineByConvexRegion(const CPolygon& line, CPolygon& convexRegion, std::vector<CPolygon*>& out)
{
    out.clear();
    CPolygon* region = &convexRegion;
    if (!region->closed()) {
        std::printf("non-closed convex polygon can't contain any sub lines.\n");
        return;
    }
    // Convexity is tested exactly on the outer boundary of the exact polygon, with repeated points
    // removed; an exception counts as not convex.
    region->buildExactPolygon();
    bool convex = false;
    try {
        if (region->m_plg) {
            const ExactPolygon2 ring = withoutRepeatedPoints(region->m_plg->plg.outer_boundary());
            convex = ring.size() >= 3 && CGAL::is_convex_2(ring.vertices_begin(), ring.vertices_end(), ExactKernel());
        }
    } catch (const std::exception&) {
        convex = false;
    }
    if (!convex || !finitePoints(region->vertices())) {
        std::printf("using concave polygon is undefined.\n");
        return;
    }
    PieceList current;
    current.push_back(line.clone(false));
    const int m = region->getVertexNum();
    // The line is cut by each edge of the region in turn: pieces left of the directed edge a to b
    // stay for the next edge, and the others, right of it or lying on it, are deleted. Between
    // rounds the pieces are held by unique_ptr.
    for (int k = 0; k < m; ++k) {
        const Point2D a = *region->vertexAt(k);
        const Point2D b = *region->vertexAt(k + 1);
        if (a.x == b.x && a.y == b.y)
            continue;  // a repeated vertex is no edge
        PieceList next;
        for (auto& piece : current) {
            std::vector<CPolygon*> outside, inside;
            piece->sliceLine(a.x, a.y, b.x, b.y, outside, inside);
            for (CPolygon* p : outside)
                delete p;
            for (CPolygon* p : inside)
                next.emplace_back(p);
        }
        current.swap(next);
        // Once nothing is left no later edge can bring pieces back, so out stays empty.
        if (current.empty())
            return;
    }
    for (auto& piece : current)
        out.push_back(piece.release());
}

// Half the sum of (xj - xi)(yj + yi) over the edges from j to i; positive for counterclockwise
// rings. Unit square (0,0), (1,0), (1,1), (0,1): only the edge from (1,1) to (0,1) adds anything
// (2), so the area is 1. An empty ring gives 0 because the loop body never runs.
double signedRingArea(const std::vector<Point2D*>& ring)
{
    double twice = 0.0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        twice += (ring[j]->x - ring[i]->x) * (ring[j]->y + ring[i]->y);
    return twice / 2.0;
}

// Even-odd crossing test with a ray towards +x, the same rule contains uses in screen coordinates;
// an empty ring gives false.
bool pointInRing(const std::vector<Point2D*>& ring, const Point2D& p)
{
    bool inside = false;
    const size_t n = ring.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point2D& a = *ring[i];
        const Point2D& b = *ring[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}
