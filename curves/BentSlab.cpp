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
// slabs), facing within 60 degrees of the same way or of opposite ways, unless one of them has
// been turned over: that is a fold however steeply it stands.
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
    Point3D surface;            // the curve's normal there (of unit length), the way its face looks
    bool turned = false;        // it faces against its face: turned over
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

// The part of the surface two triangles of the bent faces cover both, seen along the surface's
// normal where the first one lies (whichever way either of them faces): `shared`, its corners
// relative to `origin` along the axes u and w across that normal. Empty where they only touch.
struct SharedPart {
    SmallPolygon shared;
    Point2 origin{0.0, 0.0};  // the first triangle's first corner along u and w
};

void overlapOf(const BentTriangle& A, const BentTriangle& B, const std::vector<Point3D>& bent, SharedPart& out)
{
    out.shared.count = 0;
    const Point3D& n = A.surface;
    // Two axes across the normal, the same for all triangles where the surface's normal is.
    const Point3D other = std::fabs(n.x) < 0.6 ? Point3D(1, 0, 0) : Point3D(0, 1, 0);
    const Point3D u = other.cross(n).normalized();
    const Point3D w = n.cross(u);
    const Point3D& origin = bent[A.corner[0]];
    out.origin = Point2{origin.dot(u), origin.dot(w)};
    const auto flat = [&origin, &u, &w](const Point3D& p) {
        const Point3D d = p - origin;
        return Point2{d.dot(u), d.dot(w)};
    };
    SmallPolygon a, b;
    a.count = b.count = 3;
    for (int k = 0; k < 3; ++k) {
        a.corner[k] = flat(bent[A.corner[k]]);
        b.corner[k] = flat(bent[B.corner[k]]);
    }
    // Both counter-clockwise; a triangle seen edge on covers nothing.
    if (a.area() < 0.0)
        std::swap(a.corner[0], a.corner[2]);
    if (b.area() < 0.0)
        std::swap(b.corner[0], b.corner[2]);
    if (!(a.area() > 0.0) || !(b.area() > 0.0))
        return;
    // Apart when B lies wholly outside one side of A (as triangles that share a corner or an edge
    // and only touch there do: the corners they share are the same point seen alike).
    for (int k = 0; k < 3; ++k) {
        const Point2 &p = a.corner[k], &q = a.corner[(k + 1) % 3];
        bool outside = true;
        for (int j = 0; j < 3 && outside; ++j)
            outside = (q.x - p.x) * (b.corner[j].y - p.y) - (q.y - p.y) * (b.corner[j].x - p.x) <= 0.0;
        if (outside)
            return;
    }
    for (int k = 0; k < 3 && b.count >= 3; ++k)
        b = clipLeft(b, a.corner[k], a.corner[(k + 1) % 3]);
    if (b.count >= 3)
        out.shared = b;
}

// The cells of a square grid of side `cell` (along u and w from the surface's origin) whose
// centres lie in `part`, each as a key that also holds `faces`.
void coveredCells(const SharedPart& part, double cell, int faces, std::vector<std::uint64_t>& cells)
{
    const SmallPolygon& p = part.shared;
    double lowX = p.corner[0].x, highX = lowX, lowY = p.corner[0].y, highY = lowY;
    for (int k = 1; k < p.count; ++k) {
        lowX = std::min(lowX, p.corner[k].x);
        highX = std::max(highX, p.corner[k].x);
        lowY = std::min(lowY, p.corner[k].y);
        highY = std::max(highY, p.corner[k].y);
    }
    constexpr double kLimit = 1073741823.0;  // 2^30 - 1 cells either way
    const auto cellOf = [cell, kLimit](double v) { return std::clamp(std::floor(v / cell), -kLimit, kLimit); };
    const double i0 = cellOf(lowX + part.origin.x), i1 = cellOf(highX + part.origin.x);
    const double j0 = cellOf(lowY + part.origin.y), j1 = cellOf(highY + part.origin.y);
    for (double i = i0; i <= i1; ++i)
        for (double j = j0; j <= j1; ++j) {
            const double x = (i + 0.5) * cell - part.origin.x, y = (j + 0.5) * cell - part.origin.y;
            bool inside = true;
            for (int k = 0; k < p.count && inside; ++k) {
                const Point2 &a = p.corner[k], &b = p.corner[(k + 1) % p.count];
                inside = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) >= 0.0;
            }
            if (inside)
                cells.push_back(static_cast<std::uint64_t>(faces) << 62 |
                                static_cast<std::uint64_t>(i + kLimit + 1.0) << 31 |
                                static_cast<std::uint64_t>(j + kLimit + 1.0));
        }
}

// Triangles of the two faces over the same part of the flat slab (or next to it) are its two sides.
bool sidesOfOnePlace(const BentTriangle& A, const BentTriangle& B)
{
    return A.flatLow.x <= B.flatHigh.x && B.flatLow.x <= A.flatHigh.x && A.flatLow.y <= B.flatHigh.y &&
           B.flatLow.y <= A.flatHigh.y;
}

int sharedCorners(const BentTriangle& A, const BentTriangle& B)
{
    int n = 0;
    for (int i : A.corner)
        for (int j : B.corner)
            n += i == j;
    return n;
}

// The pairs of triangles of the bent face that cover part of the surface twice: the triangles
// are put in the cells of a grid they reach, and each pair whose boxes meet is tried once, in the
// cell where the overlap of their boxes starts. The parts of the surface the pairs cover both go
// to `covered` as the cells of side `coveredCell` whose centres they hold (at most kMostCells of
// them, far more than a fold needs to be found).
constexpr std::size_t kMostCells = std::size_t{1} << 24;
std::vector<Overlap> overlaps(const std::vector<BentTriangle>& tris, const std::vector<Point3D>& bent, double smallest,
                              double coveredCell, std::vector<std::uint64_t>& covered)
{
    std::vector<Overlap> found;
    SharedPart part;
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
    // Cells numbered in the order of their places along x, then y, then z.
    const std::uint64_t rowsY = index(high.y, low.y) + 1, rowsZ = index(high.z, low.z) + 1;
    const std::uint64_t lastCell = (index(high.x, low.x) * rowsY + rowsY - 1) * rowsZ + rowsZ - 1;
    const auto key = [rowsY, rowsZ](std::uint64_t i, std::uint64_t j, std::uint64_t k) {
        return (i * rowsY + j) * rowsZ + k;
    };
    // Kept from one check to the next: a drag checks at every step, and fresh storage of this
    // size costs more than the search in it.
    thread_local std::vector<std::pair<std::uint64_t, int>> cells;
    thread_local std::vector<std::pair<std::uint64_t, int>> spare;
    // A triangle's box, and the cell its lowest corner lies in.
    struct Box {
        std::array<double, 6> box;
        std::array<std::uint64_t, 3> start;
    };
    thread_local std::vector<Box> boxes;
    cells.clear();
    for (std::size_t f = 0; f < tris.size(); ++f) {
        const BentTriangle& t = tris[f];
        for (std::uint64_t i = index(t.low.x, low.x); i <= index(t.high.x, low.x); ++i)
            for (std::uint64_t j = index(t.low.y, low.y); j <= index(t.high.y, low.y); ++j)
                for (std::uint64_t k = index(t.low.z, low.z); k <= index(t.high.z, low.z); ++k)
                    cells.emplace_back(key(i, j, k), static_cast<int>(f));
    }
    // By cell, and in each cell by triangle as they were put in: sorted by the digits of the cells'
    // numbers from the lowest, each pass keeping the order of the one before.
    constexpr int kDigit = 11;
    constexpr std::uint64_t kDigits = std::uint64_t{1} << kDigit;
    spare.resize(cells.size());
    for (int shift = 0; shift < 64 && (lastCell >> shift) != 0; shift += kDigit) {
        std::array<std::size_t, kDigits + 1> start{};
        for (const auto& c : cells)
            ++start[((c.first >> shift) & (kDigits - 1)) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (const auto& c : cells)
            spare[start[(c.first >> shift) & (kDigits - 1)]++] = c;
        cells.swap(spare);
    }
    for (std::size_t first = 0; first < cells.size();) {
        std::size_t last = first;
        while (last < cells.size() && cells[last].first == cells[first].first)
            ++last;
        const std::uint64_t here = cells[first].first;
        // The boxes of the cell's triangles side by side: most pairs are told apart by them alone.
        // (The cell where the overlap of two boxes starts is that of the higher of their lowest
        // corners along each axis, as the cells follow the coordinates.)
        boxes.clear();
        for (std::size_t p = first; p < last; ++p) {
            const BentTriangle& t = tris[static_cast<std::size_t>(cells[p].second)];
            boxes.push_back({{t.low.x, t.low.y, t.low.z, t.high.x, t.high.y, t.high.z},
                             {index(t.low.x, low.x), index(t.low.y, low.y), index(t.low.z, low.z)}});
        }
        for (std::size_t p = first; p < last; ++p)
            for (std::size_t q = p + 1; q < last; ++q) {
                const Box& a = boxes[p - first];
                const Box& b = boxes[q - first];
                if (key(std::max(a.start[0], b.start[0]), std::max(a.start[1], b.start[1]),
                        std::max(a.start[2], b.start[2])) != here)
                    continue;
                if (std::max(a.box[0], b.box[0]) > std::min(a.box[3], b.box[3]) ||
                    std::max(a.box[1], b.box[1]) > std::min(a.box[4], b.box[4]) ||
                    std::max(a.box[2], b.box[2]) > std::min(a.box[5], b.box[5]))
                    continue;
                const BentTriangle& A = tris[static_cast<std::size_t>(cells[p].second)];
                const BentTriangle& B = tris[static_cast<std::size_t>(cells[q].second)];
                // A triangle turned over is a fold at any steepness: it is judged against every
                // triangle near it. Others facing far apart lie on slopes of different steepness
                // (a trough's floor and its side) and are not judged.
                const bool turned = A.turned || B.turned;
                if (!turned && std::fabs(A.normal.dot(B.normal)) < kFacingCos)
                    continue;
                if (A.face != B.face) {
                    if (sidesOfOnePlace(A, B))
                        continue;
                } else if (!turned && sharedCorners(A, B) >= 2) {
                    // Neighbours across an edge, neither turned over, lie on either side of it
                    // seen along the surface's normal: they only touch. Neighbours that share a
                    // corner alone are measured (they overlap where the walls between them fold).
                    continue;
                }
                overlapOf(A, B, bent, part);
                const double area = part.shared.count >= 3 ? part.shared.area() : 0.0;
                if (!(area > smallest))
                    continue;
                const int faces = A.face == B.face ? A.face : 2;
                found.push_back({std::min(A.arc, B.arc), std::max(A.arc, B.arc), area, faces});
                if (covered.size() < kMostCells)
                    coveredCells(part, coveredCell, faces, covered);
            }
        first = last;
    }
    return found;
}

// The curve's normal at arc lengths over [0, length], sampled every `step` (asked in ascending
// arc length from 0, as the bender asks its frames) and taken at any arc length from the nearer
// samples.
class SampledNormals {
public:
    SampledNormals(spaceCurve_Base& curve, double length, double step)
    {
        const std::size_t n = static_cast<std::size_t>(
            std::clamp(std::ceil(length / step), static_cast<double>(kMinSamples), static_cast<double>(kMaxSamples)));
        m_step = length / static_cast<double>(n);
        m_normal.resize(n + 1);
        curveFrame F;
        curve.localFrame_s(0.0f, F);
        for (std::size_t i = 0; i <= n; ++i) {
            curve.localFrame_s(static_cast<float>(static_cast<double>(i) * m_step), F);
            m_normal[i] = F.normal.normalized();
        }
    }
    Point3D at(double s) const
    {
        const double t = std::clamp(s / m_step, 0.0, static_cast<double>(m_normal.size() - 1));
        const std::size_t i = std::min(static_cast<std::size_t>(t), m_normal.size() - 2);
        const double f = t - static_cast<double>(i);
        const Point3D n = m_normal[i] * (1.0 - f) + m_normal[i + 1] * f;
        return n.length() > 1e-9 ? n.normalized() : m_normal[i];
    }

private:
    static constexpr int kMinSamples = 64;
    static constexpr int kMaxSamples = 16000;
    double m_step = 1.0;
    std::vector<Point3D> m_normal;
};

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
    // The surface's normal where each triangle lies, sampled every half of a triangle's side.
    const SampledNormals normals(curve, layout.length, 0.5 * side);
    thread_local std::vector<BentTriangle> tris;
    tris.clear();
    tris.reserve(slab.upper.size() + slab.lower.size());
    for (int face = 0; face < 2; ++face) {
        const std::size_t first = tris.size();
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
            t.surface = normals.at(t.arc);
            tris.push_back(t);
        }
        // The way the face looks along the surface's normal is the way most of it (by area)
        // looks: a triangle looking the other way is turned over. (Which way that is follows
        // from the side the bend lays the slab's offsets to.)
        double looks = 0.0;
        for (std::size_t i = first; i < tris.size(); ++i) {
            const BentTriangle& t = tris[i];
            const Point3D &a = bent[t.corner[0]], &b = bent[t.corner[1]], &c = bent[t.corner[2]];
            looks += (b - a).cross(c - a).dot(t.surface);
        }
        for (std::size_t i = first; i < tris.size(); ++i) {
            BentTriangle& t = tris[i];
            if (looks < 0.0)
                t.surface = t.surface * -1.0;
            t.turned = t.normal.dot(t.surface) < 0.0;
        }
    }
    // What the walls cover twice is judged face by face (and between the faces): the most of
    // these. Where the walls fold, the part turned over and those either side of it cover one
    // place thrice, and the three pairs of them each cover it: the area the pairs cover is taken
    // once for each place, in the proportion of the cells of a grid across the surface's normal (a
    // sixteenth of a trace each) whose centres they cover to the times pairs cover them. (A thin
    // sliver holds no centre: its pair's own area counts.)
    const double coveredCell = 0.25 * std::sqrt(trace);
    thread_local std::vector<std::uint64_t> covered;
    covered.clear();
    std::vector<Overlap> found = overlaps(tris, bent, 1e-9 * trace, coveredCell, covered);
    std::array<double, 3> byFaces{}, times{}, places{};
    for (const Overlap& o : found)
        byFaces[static_cast<std::size_t>(o.faces)] += o.area;
    for (std::uint64_t c : covered)
        times[static_cast<std::size_t>(c >> 62)] += 1.0;
    std::sort(covered.begin(), covered.end());
    covered.erase(std::unique(covered.begin(), covered.end()), covered.end());
    for (std::uint64_t c : covered)
        places[static_cast<std::size_t>(c >> 62)] += 1.0;
    for (std::size_t k = 0; k < byFaces.size(); ++k)
        if (times[k] > 0.0)
            byFaces[k] *= places[k] / times[k];
    const double total = *std::max_element(byFaces.begin(), byFaces.end());
    if (!(total > trace))
        return std::nullopt;
    double all = 0.0;
    for (const Overlap& o : found)
        all += o.area;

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
