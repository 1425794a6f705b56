#include "curves/BentSlab.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <tuple>
#include <utility>

#include "curves/SpaceCurve.h"

namespace {

constexpr double kFullTurn = 6.283185307179586476925;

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

}  // namespace

void axesAcross(const Point3D& n, Point3D& u, Point3D& w)
{
    const Point3D other = std::fabs(n.x) < 0.6 ? Point3D(1, 0, 0) : Point3D(0, 1, 0);
    u = other.cross(n).normalized();
    w = n.cross(u);
}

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
    cutIntoPatches(slab);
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
    Point3D u, v;
    axesAcross(N, u, v);
    // The samples seen along N: how often their polygon turns round (its edges' turning), and its
    // signed area. A simple loop turns once, the way its area goes; a figure-eight turns once each
    // way. A turn straight back is neither way.
    double turning = 0.0, twiceArea = 0.0;
    bool started = false;
    Point2D first(0.0, 0.0), last(0.0, 0.0);
    const auto turn = [](const Point2D& a, const Point2D& b) {
        return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    };
    constexpr double kStraightBack = 3.14159265358979 * (1.0 - 1e-9);
    for (std::size_t k = 0; k < m; ++k) {
        const Point3D& p = points[k];
        const Point3D& q = points[(k + 1) % m];
        const Point2D a(p.dot(u), p.dot(v)), b(q.dot(u), q.dot(v));
        twiceArea += a.x * b.y - a.y * b.x;
        const Point2D edge(b.x - a.x, b.y - a.y);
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
