#include "curves/BentSlab.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

#include "curves/SpaceCurve.h"

namespace {

constexpr double kFullTurn = 6.283185307179586476925;

// The lengths of the check go with the walls' height (the span of offsets the slab reaches), as
// those of foldingStretches do: walls some 60 units high are a reference.
constexpr double kReferenceHeight = 60.0;
// Two triangles cover the surface twice only where they lie within a twentieth of the walls'
// height of each other along the normal (three units for walls 60 units high: walls laid on the
// surface lie at the same height over it wherever they run; see findBentSlabFold for fine
// slabs), facing within 60 degrees of the same way or of opposite ways.
constexpr double kNearAlongNormal = 0.05;
constexpr double kFacingCos = 0.5;

// A point and frame the mesh can be laid out with: finite, and no axis of length 0.
bool usable(const Point3D& P, const curveFrame& F)
{
    if (!P.isFinite())
        return false;
    for (const Point3D* axis : {&F.side, &F.tangent, &F.normal})
        if (!axis->isFinite() || !(axis->length() > 1e-6))
            return false;
    return true;
}

// One triangle of a bent face.
struct BentTriangle {
    std::array<int, 3> corner{};
    int face = 0;               // 0 the upper face, 1 the lower
    Point2D flatLow, flatHigh;  // its box in the flat slab
    Point3D normal;             // of unit length
    Point3D low, high;          // its box, widened along the normal
    double arc = 0.0;           // where it is laid along the curve
};

struct Overlap {
    double a, b;  // where the two triangles are laid, a <= b
    double area;
    int faces;  // 0 both of the upper face, 1 both of the lower, 2 one of each
};

struct Point2 {
    double x, y;
};

// A convex polygon of at most nine corners (a triangle clipped by three lines).
struct SmallPolygon {
    std::array<Point2, 9> corner{};
    int count = 0;
    double area() const
    {
        double twice = 0.0;
        for (int i = 0; i < count; ++i) {
            const Point2& p = corner[i];
            const Point2& q = corner[(i + 1) % count];
            twice += p.x * q.y - p.y * q.x;
        }
        return 0.5 * twice;
    }
};

// The part of `ring` on the left of the line p -> q.
SmallPolygon clipLeft(const SmallPolygon& ring, const Point2& p, const Point2& q)
{
    SmallPolygon out;
    const auto side = [&p, &q](const Point2& r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    for (int i = 0; i < ring.count && out.count + 2 <= static_cast<int>(out.corner.size()); ++i) {
        const Point2& a = ring.corner[i];
        const Point2& b = ring.corner[(i + 1) % ring.count];
        const double sa = side(a), sb = side(b);
        if (sa >= 0.0)
            out.corner[out.count++] = a;
        if ((sa >= 0.0) != (sb >= 0.0)) {
            const double t = sa / (sa - sb);
            out.corner[out.count++] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        }
    }
    return out;
}

// The area two triangles of the bent face cover both, seen along the first one's normal.
double overlapArea(const BentTriangle& A, const BentTriangle& B, const std::vector<Point3D>& bent)
{
    const Point3D& origin = bent[A.corner[0]];
    const Point3D u = (bent[A.corner[1]] - origin).normalized();
    const Point3D w = A.normal.cross(u);
    const auto flat = [&origin, &u, &w](const Point3D& p) {
        const Point3D d = p - origin;
        return Point2{d.dot(u), d.dot(w)};
    };
    const std::array<Point2, 3> a{flat(bent[A.corner[0]]), flat(bent[A.corner[1]]), flat(bent[A.corner[2]])};
    SmallPolygon b;
    b.count = 3;
    for (int k = 0; k < 3; ++k)
        b.corner[k] = flat(bent[B.corner[k]]);
    if (b.area() < 0.0)
        std::swap(b.corner[0], b.corner[2]);
    // Apart when B lies wholly outside one side of A.
    for (int k = 0; k < 3; ++k) {
        const Point2 &p = a[k], &q = a[(k + 1) % 3];
        bool outside = true;
        for (int j = 0; j < 3 && outside; ++j)
            outside = (q.x - p.x) * (b.corner[j].y - p.y) - (q.y - p.y) * (b.corner[j].x - p.x) <= 0.0;
        if (outside)
            return 0.0;
    }
    for (int k = 0; k < 3 && b.count >= 3; ++k)
        b = clipLeft(b, a[k], a[(k + 1) % 3]);
    return b.count >= 3 ? std::max(0.0, b.area()) : 0.0;
}

// Triangles of the two faces over the same part of the flat slab (or next to it) are its two sides.
bool sidesOfOnePlace(const BentTriangle& A, const BentTriangle& B)
{
    return A.flatLow.x <= B.flatHigh.x && B.flatLow.x <= A.flatHigh.x && A.flatLow.y <= B.flatHigh.y &&
           B.flatLow.y <= A.flatHigh.y;
}

bool shareACorner(const BentTriangle& A, const BentTriangle& B)
{
    for (int i : A.corner)
        for (int j : B.corner)
            if (i == j)
                return true;
    return false;
}

// The pairs of triangles of the bent face that cover part of the surface twice: the triangles
// are put in the cells of a grid they reach, and each pair whose boxes meet is tried once, in the
// cell where the overlap of their boxes starts.
std::vector<Overlap> overlaps(const std::vector<BentTriangle>& tris, const std::vector<Point3D>& bent, double smallest)
{
    std::vector<Overlap> found;
    if (tris.size() < 2)
        return found;
    Point3D low = tris[0].low, high = tris[0].high;
    double extent = 0.0;
    for (const BentTriangle& t : tris) {
        low = Point3D(std::min(low.x, t.low.x), std::min(low.y, t.low.y), std::min(low.z, t.low.z));
        high = Point3D(std::max(high.x, t.high.x), std::max(high.y, t.high.y), std::max(high.z, t.high.z));
        extent += std::max({t.high.x - t.low.x, t.high.y - t.low.y, t.high.z - t.low.z});
    }
    // Cells about twice as large as a triangle's box (each triangle then reaches fewer of them,
    // which saves more in sorting than the larger cells cost in pairs), at most 2^20 of them along
    // each axis.
    constexpr double kMaxCells = 1048576.0;
    double cell = 2.0 * extent / static_cast<double>(tris.size());
    cell = std::max({cell, (high.x - low.x) / kMaxCells, (high.y - low.y) / kMaxCells, (high.z - low.z) / kMaxCells});
    if (!(cell > 0.0) || !std::isfinite(cell))
        return found;
    const auto index = [cell](double v, double origin) {
        return static_cast<std::uint64_t>(std::max(0.0, std::floor((v - origin) / cell)));
    };
    const auto key = [](std::uint64_t i, std::uint64_t j, std::uint64_t k) { return (i << 42) | (j << 21) | k; };
    // Kept from one check to the next: a drag checks at every step, and fresh storage of this
    // size costs more than the search in it.
    thread_local std::vector<std::pair<std::uint64_t, int>> cells;
    cells.clear();
    for (std::size_t f = 0; f < tris.size(); ++f) {
        const BentTriangle& t = tris[f];
        for (std::uint64_t i = index(t.low.x, low.x); i <= index(t.high.x, low.x); ++i)
            for (std::uint64_t j = index(t.low.y, low.y); j <= index(t.high.y, low.y); ++j)
                for (std::uint64_t k = index(t.low.z, low.z); k <= index(t.high.z, low.z); ++k)
                    cells.emplace_back(key(i, j, k), static_cast<int>(f));
    }
    std::sort(cells.begin(), cells.end());
    for (std::size_t first = 0; first < cells.size();) {
        std::size_t last = first;
        while (last < cells.size() && cells[last].first == cells[first].first)
            ++last;
        const std::uint64_t here = cells[first].first;
        for (std::size_t p = first; p < last; ++p)
            for (std::size_t q = p + 1; q < last; ++q) {
                const BentTriangle& A = tris[static_cast<std::size_t>(cells[p].second)];
                const BentTriangle& B = tris[static_cast<std::size_t>(cells[q].second)];
                const Point3D from(std::max(A.low.x, B.low.x), std::max(A.low.y, B.low.y), std::max(A.low.z, B.low.z));
                if (from.x > std::min(A.high.x, B.high.x) || from.y > std::min(A.high.y, B.high.y) ||
                    from.z > std::min(A.high.z, B.high.z))
                    continue;
                if (key(index(from.x, low.x), index(from.y, low.y), index(from.z, low.z)) != here)
                    continue;
                const double facing = A.normal.dot(B.normal);
                if (std::fabs(facing) < kFacingCos)
                    continue;
                // Neighbours touch at their shared corners; they overlap only where one of them
                // has been turned over.
                if (A.face == B.face ? facing >= 0.0 && shareACorner(A, B) : sidesOfOnePlace(A, B))
                    continue;
                const double area = overlapArea(A, B, bent);
                if (area > smallest)
                    found.push_back(
                        {std::min(A.arc, B.arc), std::max(A.arc, B.arc), area, A.face == B.face ? A.face : 2});
            }
        first = last;
    }
    return found;
}

// How far the arc length s lies from the stretch [from, to] (round the loop of a ring).
double arcDistance(const SlabLayout& layout, double s, double from, double to)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (int k = -1; k <= 1; ++k) {
        if (k != 0 && !layout.ring)
            continue;
        const double t = s + k * layout.length;
        nearest = std::min(nearest, t < from ? from - t : (t > to ? t - to : 0.0));
    }
    return nearest;
}

}  // namespace

FlatSlab flatSlab(std::vector<Point3D> points, const std::vector<std::array<int, 3>>& triangles)
{
    FlatSlab slab;
    slab.points = std::move(points);
    const std::vector<Point3D>& p = slab.points;
    if (p.empty())
        return slab;
    double top = -std::numeric_limits<double>::infinity(), bottom = std::numeric_limits<double>::infinity();
    Point3D low = p[0], high = p[0];
    for (const Point3D& q : p) {
        top = std::max(top, q.z);
        bottom = std::min(bottom, q.z);
        low = Point3D(std::min(low.x, q.x), std::min(low.y, q.y), 0.0);
        high = Point3D(std::max(high.x, q.x), std::max(high.y, q.y), 0.0);
    }
    const double size = std::max({high.x - low.x, high.y - low.y, 1.0});
    const double upperLevel = top - 1e-6 * size, lowerLevel = bottom + 1e-6 * size;
    const bool twoFaces = lowerLevel < upperLevel;
    const int n = static_cast<int>(p.size());
    std::vector<std::pair<int, int>> edges;
    for (const std::array<int, 3>& t : triangles) {
        if (std::any_of(t.begin(), t.end(), [n](int i) { return i < 0 || i >= n; }))
            continue;
        const Point3D &a = p[t[0]], &b = p[t[1]], &c = p[t[2]];
        const double turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (twoFaces && a.z <= lowerLevel && b.z <= lowerLevel && c.z <= lowerLevel && turn < 0.0) {
            slab.lower.push_back(t);
            continue;
        }
        if (!(a.z >= upperLevel && b.z >= upperLevel && c.z >= upperLevel) || !(turn > 0.0))
            continue;
        slab.upper.push_back(t);
        for (int k = 0; k < 3; ++k)
            edges.emplace_back(std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3]));
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    for (const auto& [i, j] : edges)
        slab.edges.push_back({p[i].x, p[i].y, p[j].x, p[j].y});
    return slab;
}

FlatSlab twoFacedSlab(std::vector<Point3D> top, const std::vector<std::array<int, 3>>& triangles, double bottom)
{
    const int n = static_cast<int>(top.size());
    std::vector<std::array<int, 3>> both = triangles;
    for (const std::array<int, 3>& t : triangles)
        if (std::all_of(t.begin(), t.end(), [n](int i) { return i >= 0 && i < n; }))
            both.push_back({t[0] + n, t[2] + n, t[1] + n});
    top.reserve(2 * top.size());
    for (int i = 0; i < n; ++i)
        top.push_back(Point3D(top[i].x, top[i].y, bottom));
    return flatSlab(std::move(top), both);
}

SlabLayout slabLayout(bool closed, double length, const std::vector<Point3D>& points, double x0, double y0)
{
    if (closed)
        return ringLayout(length);
    double xmin = std::numeric_limits<double>::max(), xmax = -std::numeric_limits<double>::max();
    for (const Point3D& q : points) {
        xmin = std::min(xmin, q.x - x0);
        xmax = std::max(xmax, q.x - x0);
    }
    if (points.empty())
        xmin = xmax = 0.0;
    return stripLayout(length, x0, y0, xmin, xmax);
}

SlabLayout slabLayout(spaceCurve_Base& curve, const std::vector<Point3D>& points, double x0, double y0)
{
    SlabLayout layout = slabLayout(curve.m_closed != 0, curve.curveLength(), points, x0, y0);
    if (layout.ring)
        layout.inward = ringInward(curve);
    return layout;
}

double ringInward(spaceCurve_Base& curve)
{
    const double length = curve.curveLength();
    if (!(length > 0.0) || !std::isfinite(length))
        return 1.0;
    // Samples half a unit apart (at least 64, at most 4096), the curve's own points and frames.
    const int n = static_cast<int>(std::clamp(std::ceil(length / 0.5), 64.0, 4096.0));
    std::vector<Point3D> points, tangents, sides;
    Point3D normal;
    curveFrame F;
    curve.localFrame_s(0.0f, F);
    for (int i = 0; i < n; ++i) {
        const float s = static_cast<float>(length * i / n);
        const Point3D P = curve.point_s(s);
        curve.localFrame_s(s, F);
        if (!usable(P, F))
            continue;
        points.push_back(P);
        tangents.push_back(F.tangent.normalized());
        sides.push_back(F.side.normalized());
        normal = normal + F.normal.normalized();
    }
    const std::size_t m = points.size();
    // Normals that nearly cancel out (a loop round a tube) give no direction to look along.
    if (m < 3 || !(normal.length() > 0.05 * static_cast<double>(m)))
        return 1.0;
    const Point3D N = normal.normalized();
    const Point3D axis = std::fabs(N.x) < 0.6 ? Point3D(1.0, 0.0, 0.0) : Point3D(0.0, 1.0, 0.0);
    const Point3D u = N.cross(axis).normalized(), v = N.cross(u);
    // The samples seen along N: how often their polygon turns round (its edges' turning), and its
    // signed area. A simple loop turns once, the way its area goes; a figure-eight turns once each
    // way. A turn straight back is neither way.
    double turning = 0.0, twiceArea = 0.0;
    bool started = false;
    Point2 first{0.0, 0.0}, last{0.0, 0.0};
    const auto turn = [](const Point2& a, const Point2& b) {
        return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    };
    constexpr double kStraightBack = 3.14159265358979 * (1.0 - 1e-9);
    for (std::size_t k = 0; k < m; ++k) {
        const Point3D& p = points[k];
        const Point3D& q = points[(k + 1) % m];
        const Point2 a{p.dot(u), p.dot(v)}, b{q.dot(u), q.dot(v)};
        twiceArea += a.x * b.y - a.y * b.x;
        const Point2 edge{b.x - a.x, b.y - a.y};
        if (!(std::hypot(edge.x, edge.y) > 1e-9 * length))
            continue;
        if (started) {
            const double t = turn(last, edge);
            if (!(std::fabs(t) < kStraightBack))
                return 1.0;
            turning += t;
        } else {
            first = edge;
        }
        started = true;
        last = edge;
    }
    if (!started)
        return 1.0;
    const double closing = turn(last, first);
    if (!(std::fabs(closing) < kStraightBack))
        return 1.0;
    turning += closing;
    const long turns = std::lround(turning / kFullTurn);
    if (turns == 0 || (turns > 0) != (twiceArea > 0.0))
        return 1.0;
    // The inside lies to the left seen along N where the loop turns counter-clockwise: the frames'
    // sides vote on whether they point that way.
    double vote = 0.0;
    for (std::size_t k = 0; k < m; ++k)
        vote += sides[k].dot(N.cross(tangents[k]));
    if (turns < 0)
        vote = -vote;
    return vote < 0.0 ? -1.0 : 1.0;
}

double slabArcLength(const SlabLayout& layout, double x, double y)
{
    if (layout.ring)
        return ringAngle(x, y) / kFullTurn * layout.length;
    return (x - layout.x0) * layout.factor;
}

bool bendSlabPoints(spaceCurve_Base& curve, const SlabLayout& layout, const std::vector<Point3D>& flat,
                    std::vector<Point3D>& bent, float& badArc)
{
    const std::size_t n = flat.size();
    bent.assign(n, Point3D());
    std::vector<float> arc(n);
    for (std::size_t i = 0; i < n; ++i)
        arc[i] = static_cast<float>(slabArcLength(layout, flat[i].x, flat[i].y));
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&arc](std::size_t a, std::size_t b) { return arc[a] < arc[b]; });
    const double R = layout.length / kFullTurn;
    // A curve may carry its frames from one query to the next (the Bézier spline does): the
    // points are taken from s = 0 in ascending arc length, so each frame follows on from the one
    // before it whatever the order of the points.
    curveFrame F;
    curve.localFrame_s(0.0f, F);
    for (std::size_t i : order) {
        const Point3D& q = flat[i];
        const Point3D P = curve.point_s(arc[i]);
        curve.localFrame_s(arc[i], F);
        if (!usable(P, F)) {
            badArc = arc[i];
            return false;
        }
        const double offset = layout.ring ? R - std::sqrt(q.x * q.x + q.y * q.y) : -q.y - layout.y0;
        const double turned = layout.ring ? layout.inward : 1.0;
        bent[i] = P + (F.side * offset - F.normal * q.z) * turned;
    }
    return true;
}

std::optional<CurveFold> findBentSlabFold(spaceCurve_Base& curve, const SlabLayout& layout, const FlatSlab& slab,
                                          const std::vector<Point3D>& bent)
{
    if (slab.upper.empty() || bent.size() != slab.points.size() || !(layout.length > 0.0))
        return std::nullopt;
    const double height = slabHeight(layout, slab.edges);
    if (!(height > 0.0) || !std::isfinite(height))
        return std::nullopt;
    const double trace = foldTraceArea(layout, slab.edges);
    // Nearness along the normal: also within twice the slab's mean triangle side, so that a finely
    // triangulated slab is not compared with every triangle in a thick layer about it.
    double side = 0.0;
    for (const std::array<int, 3>& corner : slab.upper)
        side += (slab.points[corner[1]] - slab.points[corner[0]]).length();
    side /= static_cast<double>(slab.upper.size());
    const double near = std::min(kNearAlongNormal * height, 2.0 * side);
    thread_local std::vector<BentTriangle> tris;
    tris.clear();
    for (int face = 0; face < 2; ++face)
        for (const std::array<int, 3>& corner : face == 0 ? slab.upper : slab.lower) {
            const Point3D &a = bent[corner[0]], &b = bent[corner[1]], &c = bent[corner[2]];
            const Point3D normal = (b - a).cross(c - a);
            const double twice = normal.length();
            if (!(twice > 0.0) || !std::isfinite(twice))
                continue;
            BentTriangle t;
            t.corner = corner;
            t.face = face;
            t.normal = normal / twice;
            // Widened along the normal by half the nearness either way (and by a trace across it),
            // so that the boxes of two triangles that lie within it of each other meet.
            const Point3D widen(0.5 * near * std::fabs(t.normal.x) + 1e-6 * height,
                                0.5 * near * std::fabs(t.normal.y) + 1e-6 * height,
                                0.5 * near * std::fabs(t.normal.z) + 1e-6 * height);
            t.low = Point3D(std::min({a.x, b.x, c.x}) - widen.x, std::min({a.y, b.y, c.y}) - widen.y,
                            std::min({a.z, b.z, c.z}) - widen.z);
            t.high = Point3D(std::max({a.x, b.x, c.x}) + widen.x, std::max({a.y, b.y, c.y}) + widen.y,
                             std::max({a.z, b.z, c.z}) + widen.z);
            const Point3D &p = slab.points[corner[0]], &q = slab.points[corner[1]], &r = slab.points[corner[2]];
            t.flatLow = Point2D(std::min({p.x, q.x, r.x}), std::min({p.y, q.y, r.y}));
            t.flatHigh = Point2D(std::max({p.x, q.x, r.x}), std::max({p.y, q.y, r.y}));
            const Point3D flatCentre = (p + q + r) / 3.0;
            t.arc = slabArcLength(layout, flatCentre.x, flatCentre.y);
            tris.push_back(t);
        }
    std::vector<Overlap> found = overlaps(tris, bent, 1e-9 * trace);
    // What the walls cover twice is judged face by face (and between the faces): the most of these.
    std::array<double, 3> byFaces{};
    for (const Overlap& o : found)
        byFaces[static_cast<std::size_t>(o.faces)] += o.area;
    const double total = *std::max_element(byFaces.begin(), byFaces.end());
    if (!(total > trace))
        return std::nullopt;
    const double all = byFaces[0] + byFaces[1] + byFaces[2];

    // A turn tighter than the slab reaches into it explains the overlaps of walls near its folding
    // stretch a short way apart along the curve. Overlaps of walls at most twice their height
    // apart along the curve are of a turn too; the others are of walls far apart that meet.
    // Whichever covers more is named: a turn, when the one whose stretch explains the most covers
    // at least as much as the walls far apart (the first along the curve that explains more than
    // a trace is named), or else the walls far apart. An open curve whose end runs back over its
    // start may turn tightly at both ends, but its ends meeting cover more than either turn.
    const std::vector<FoldingStretch> stretches = foldingStretches(curve, layout, slab.edges);
    std::vector<double> explained(stretches.size(), 0.0);
    std::vector<Overlap> apart;
    double apartArea = 0.0;
    for (const Overlap& o : found) {
        const double along = arcDistance(layout, o.b, o.a, o.a);
        bool near = false;
        for (std::size_t k = 0; k < stretches.size() && !near; ++k) {
            const double from = stretches[k].fold.arcLength, to = stretches[k].end;
            near = along <= 2.0 * height + (to - from) &&
                   (arcDistance(layout, o.a, from, to) <= height || arcDistance(layout, o.b, from, to) <= height);
            if (near)
                explained[k] += o.area;
        }
        if (!near && along > 2.0 * height) {
            apart.push_back(o);
            apartArea += o.area;
        }
    }
    const double turnArea = explained.empty() ? 0.0 : *std::max_element(explained.begin(), explained.end());
    if (turnArea > 0.0 && turnArea >= apartArea) {
        std::size_t named =
            static_cast<std::size_t>(std::max_element(explained.begin(), explained.end()) - explained.begin());
        for (std::size_t k = 0; k < stretches.size(); ++k)
            if (explained[k] > trace) {
                named = k;
                break;
            }
        CurveFold fold = stretches[named].fold;
        fold.area = total;
        return fold;
    }
    const bool corner = turnArea == 0.0 && apartArea <= all - apartArea;
    if (corner)
        apart = found;
    // Walls far apart that meet: named where the most of them overlap, the places averaged over
    // the overlaps about there.
    const Overlap& most = *std::max_element(apart.begin(), apart.end(),
                                            [](const Overlap& x, const Overlap& y) { return x.area < y.area; });
    double weight = 0.0, a = 0.0, b = 0.0;
    for (const Overlap& o : apart)
        if (std::fabs(o.a - most.a) <= height && std::fabs(o.b - most.b) <= height) {
            weight += o.area;
            a += o.a * o.area;
            b += o.b * o.area;
        }
    CurveFold fold;
    fold.apart = true;
    fold.corner = corner;
    fold.arcLength = a / weight;
    fold.otherArcLength = b / weight;
    fold.area = total;
    return fold;
}
