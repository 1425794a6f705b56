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
    Point3D centre;             // the mean of its corners
    double reach = 0.0;         // how far its farthest corner lies from its centre
};

// The coordinate of `p` along axis k (0 x, 1 y, 2 z).
double at(const Point3D& p, int k)
{
    return k == 0 ? p.x : (k == 1 ? p.y : p.z);
}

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
    Point3D origin;           // the first triangle's first corner
    Point3D u, w, normal;     // the axes across the normal, and the normal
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
    out.origin = origin;
    out.u = u;
    out.w = w;
    out.normal = n;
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

// The cells of a square grid of side `cell` whose centres lie in `part`, each as a key that also
// holds `faces`. The grid lies across the axis of the world (x, y or z) the surface's normal where
// the part was seen runs most along, and the part is seen along that axis: every pair of triangles
// at one place (whose normals are all but the same) is then counted on one and the same grid, so
// that a place several pairs cover is one set of cells however little their normals differ (a
// grid across each pair's own normal would be turned a little from the next one's, and its cells,
// numbered from the world's origin, would not meet). The part is taken from the plane through the
// first triangle's first corner: where that triangle stands steeply on a slope, its part moves on
// the grid with that corner's height, and a place can still be counted more than once.
void coveredCells(const SharedPart& part, double cell, int faces, std::vector<std::uint64_t>& cells)
{
    const Point3D& n = part.normal;
    const int axis = std::fabs(n.x) >= std::fabs(n.y) && std::fabs(n.x) >= std::fabs(n.z)
                         ? 0
                         : (std::fabs(n.y) >= std::fabs(n.z) ? 1 : 2);
    const int b = (axis + 1) % 3, c = (axis + 2) % 3;
    SmallPolygon p;
    p.count = part.shared.count;
    for (int k = 0; k < p.count; ++k) {
        const Point3D q = part.origin + part.u * part.shared.corner[k].x + part.w * part.shared.corner[k].y;
        p.corner[k] = {at(q, b), at(q, c)};
    }
    if (p.area() < 0.0)
        std::reverse(p.corner.begin(), p.corner.begin() + p.count);
    if (!(p.area() > 0.0))
        return;
    double lowX = p.corner[0].x, highX = lowX, lowY = p.corner[0].y, highY = lowY;
    for (int k = 1; k < p.count; ++k) {
        lowX = std::min(lowX, p.corner[k].x);
        highX = std::max(highX, p.corner[k].x);
        lowY = std::min(lowY, p.corner[k].y);
        highY = std::max(highY, p.corner[k].y);
    }
    constexpr double kLimit = 536870911.0;  // 2^29 - 1 cells either way
    const auto cellOf = [cell, kLimit](double v) { return std::clamp(std::floor(v / cell), -kLimit, kLimit); };
    const double i0 = cellOf(lowX), i1 = cellOf(highX);
    const double j0 = cellOf(lowY), j1 = cellOf(highY);
    for (double i = i0; i <= i1; ++i)
        for (double j = j0; j <= j1; ++j) {
            const double x = (i + 0.5) * cell, y = (j + 0.5) * cell;
            bool inside = true;
            for (int k = 0; k < p.count && inside; ++k) {
                const Point2 &a = p.corner[k], &q = p.corner[(k + 1) % p.count];
                inside = (q.x - a.x) * (y - a.y) - (q.y - a.y) * (x - a.x) >= 0.0;
            }
            if (inside)
                cells.push_back(static_cast<std::uint64_t>(faces) << 62 | static_cast<std::uint64_t>(axis) << 60 |
                                static_cast<std::uint64_t>(i + kLimit + 1.0) << 30 |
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

// Whether two triangles of the bent faces whose boxes meet (`A` the one put first) are judged
// at all: a triangle turned over is a fold at any steepness and is judged against every triangle
// near it; others facing far apart lie on slopes of different steepness (a trough's floor and its
// side) and are not judged; nor are the two sides of one place of the slab, nor neighbours across
// an edge that neither is turned over (seen along the surface's normal they lie on either side of
// it: they only touch). Neighbours that share a corner alone are judged: they overlap where the
// walls between them fold.
bool judged(const BentTriangle& A, const BentTriangle& B, int& shared)
{
    shared = 0;
    const bool turned = A.turned || B.turned;
    if (!turned && std::fabs(A.normal.dot(B.normal)) < kFacingCos)
        return false;
    if (A.face != B.face)
        return !sidesOfOnePlace(A, B);
    shared = sharedCorners(A, B);
    return turned || shared < 2;
}

// True when a line along an edge of `X` has all of `Y` on its far side, seen along `n`: each corner
// of Y that is not one of the edge's own ends lies beyond it by more than `margin` (a turn, in
// square units). The corners the two share lie on the line, so that triangles sharing a corner or
// an edge that only touch are told apart too.
bool edgeOfXSeparates(const std::array<Point3D, 3>& X, const std::array<int, 3>& xCorner, const std::array<Point3D, 3>& Y,
                      const std::array<int, 3>& yCorner, const Point3D& n, double margin)
{
    const double turnX = (X[1] - X[0]).cross(X[2] - X[0]).dot(n);
    if (!(std::fabs(turnX) > margin))
        return false;
    const double sense = turnX > 0.0 ? 1.0 : -1.0;
    for (int k = 0; k < 3; ++k) {
        const Point3D& p = X[k];
        const Point3D& q = X[(k + 1) % 3];
        // The turn from the edge to a point, seen along n, is the point's distance along this.
        const Point3D out = n.cross(q - p) * sense;
        bool beyond = true;
        for (int j = 0; j < 3 && beyond; ++j)
            if (yCorner[j] != xCorner[k] && yCorner[j] != xCorner[(k + 1) % 3])
                beyond = (Y[j] - p).dot(out) < -margin;
        if (beyond)
            return true;
    }
    return false;
}

// True when two triangles that share the corner `c` and no other lie in wedges from it that are
// apart seen along `n`: no edge of either from `c` points into the other's wedge, nor along one
// of its edges, by more than `margin` (a turn, in square units). (Each lies in the wedge of its
// two edges from c, narrower than a half turn; two such wedges overlap exactly when an edge of one
// points into the other, or both start or end along one line.)
bool wedgesApart(const Point3D& c, const Point3D& a1, const Point3D& a2, const Point3D& b1, const Point3D& b2,
                 const Point3D& n, double margin)
{
    const Point3D e1 = a1 - c, e2 = a2 - c, f1 = b1 - c, f2 = b2 - c;
    // The turn from x to y seen along n (positive counter-clockwise).
    const auto turn = [&n](const Point3D& x, const Point3D& y) { return x.cross(y).dot(n); };
    double turnA = turn(e1, e2), turnB = turn(f1, f2);
    if (!(std::fabs(turnA) > margin) || !(std::fabs(turnB) > margin))
        return false;
    // Both wedges counter-clockwise from their first edge to their second.
    const bool flipA = turnA < 0.0, flipB = turnB < 0.0;
    const Point3D& a = flipA ? e2 : e1;
    const Point3D& a2nd = flipA ? e1 : e2;
    const Point3D& b = flipB ? f2 : f1;
    const Point3D& b2nd = flipB ? f1 : f2;
    const double ab = turn(a, b), ab2 = turn(a, b2nd), a2b = turn(a2nd, b), a2b2 = turn(a2nd, b2nd);
    // A direction d lies clearly outside the wedge from x to y when it turns clearly clockwise from
    // x or clearly counter-clockwise from y.
    const bool bOutA = ab < -margin || a2b > margin;
    const bool b2OutA = ab2 < -margin || a2b2 > margin;
    const bool aOutB = -ab < -margin || -ab2 > margin;
    const bool a2OutB = -a2b < -margin || -a2b2 > margin;
    return bOutA && b2OutA && aOutB && a2OutB;
}

// True when the two triangles, seen along the surface's normal where `A` lies, certainly cover no
// part of it both: their discs about their centres lie apart, or a line along an edge of one has
// the other on its far side, or, for two that share a corner alone, their wedges from it are
// apart. Each holds with a margin far above the rounding of the numbers it is made of, so that
// what it sets aside is what overlapOf finds empty (or a sliver of rounding, below any area the
// check counts); it spares the search the projection of the many pairs of near triangles that
// lie side by side.
bool apartSeenAlongNormal(const BentTriangle& A, const BentTriangle& B, int shared, const std::vector<Point3D>& bent)
{
    const Point3D& n = A.surface;
    const double reach = A.reach + B.reach;
    const double margin = 1e-9 * reach * reach;
    if (shared == 0) {
        const Point3D d = B.centre - A.centre;
        const double along = d.dot(n);
        if (d.dot(d) - along * along > reach * reach * (1.0 + 1e-6))
            return true;
    } else if (shared == 1) {
        int i = 0, j = 0;
        while (i < 2 && A.corner[i] != B.corner[0] && A.corner[i] != B.corner[1] && A.corner[i] != B.corner[2])
            ++i;
        while (j < 2 && B.corner[j] != A.corner[i])
            ++j;
        return wedgesApart(bent[A.corner[i]], bent[A.corner[(i + 1) % 3]], bent[A.corner[(i + 2) % 3]],
                           bent[B.corner[(j + 1) % 3]], bent[B.corner[(j + 2) % 3]], n, margin);
    }
    const std::array<Point3D, 3> a{bent[A.corner[0]], bent[A.corner[1]], bent[A.corner[2]]};
    const std::array<Point3D, 3> b{bent[B.corner[0]], bent[B.corner[1]], bent[B.corner[2]]};
    return edgeOfXSeparates(a, A.corner, b, B.corner, n, margin) || edgeOfXSeparates(b, B.corner, a, A.corner, n, margin);
}

// The pairs of triangles of the bent faces that cover part of the surface twice: each pair whose
// boxes meet is judged once (judged, then overlapOf). The pairs are found by a sweep along the
// axis over which the slab spans the most boxes, in the columns of a grid across the other two
// axes that their boxes reach (twice as wide as the boxes on average); a pair is taken in the
// first column both reach. The pairs found are given in the order of a grid of cubes (the cube
// where the overlap of their boxes starts, then the lower and the higher triangle), which does
// not depend on the search, so that the sums made of them do not either. The parts of the surface
// the pairs cover both go to `covered` as the cells of side `coveredCell` whose centres they hold
// (at most kMostCells of them, far more than a fold needs to be found).
constexpr std::size_t kMostCells = std::size_t{1} << 24;
std::vector<Overlap> overlaps(const std::vector<BentTriangle>& tris, const std::vector<Point3D>& bent, double smallest,
                              double coveredCell, std::vector<std::uint64_t>& covered)
{
    std::vector<Overlap> found;
    const std::size_t n = tris.size();
    if (n < 2 || n >= (std::size_t{1} << 31))
        return found;
    std::array<double, 3> low{}, high{}, reach{};
    for (int k = 0; k < 3; ++k) {
        low[k] = at(tris[0].low, k);
        high[k] = at(tris[0].high, k);
    }
    double extent = 0.0;
    for (const BentTriangle& t : tris) {
        double most = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double from = at(t.low, k), to = at(t.high, k);
            low[k] = std::min(low[k], from);
            high[k] = std::max(high[k], to);
            reach[k] += to - from;
            most = std::max(most, to - from);
        }
        extent += most;
    }
    // The cubes that order the pairs: about twice as large as a triangle's box, at most 2^20 of
    // them along each axis, numbered in the order of their places along x, then y, then z.
    constexpr double kMaxCells = 1048576.0;
    double cube = 2.0 * extent / static_cast<double>(n);
    for (int k = 0; k < 3; ++k)
        cube = std::max(cube, (high[k] - low[k]) / kMaxCells);
    if (!(cube > 0.0) || !std::isfinite(cube))
        return found;
    const auto cubeIndex = [cube, &low](double v, int k) {
        return static_cast<std::uint64_t>(std::max(0.0, std::floor((v - low[k]) / cube)));
    };
    const std::uint64_t cubesY = cubeIndex(high[1], 1) + 1, cubesZ = cubeIndex(high[2], 2) + 1;
    const auto cubeOf = [&](const BentTriangle& A, const BentTriangle& B) {
        std::array<std::uint64_t, 3> i{};
        for (int k = 0; k < 3; ++k)
            i[k] = cubeIndex(std::max(at(A.low, k), at(B.low, k)), k);
        return (i[0] * cubesY + i[1]) * cubesZ + i[2];
    };

    // The sweep's axis, and the columns across the other two (at most 2^20 of them along each).
    std::array<double, 3> boxesAlong{};
    for (int k = 0; k < 3; ++k)
        boxesAlong[k] = reach[k] > 0.0 ? (high[k] - low[k]) * static_cast<double>(n) / reach[k] : 0.0;
    const int a = static_cast<int>(std::max_element(boxesAlong.begin(), boxesAlong.end()) - boxesAlong.begin());
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    const auto columnWidth = [&](int k) {
        return std::max(2.0 * reach[k] / static_cast<double>(n), (high[k] - low[k]) / kMaxCells);
    };
    const double wb = columnWidth(b), wc = columnWidth(c);
    if (!(wb > 0.0) || !(wc > 0.0) || !std::isfinite(wb) || !std::isfinite(wc))
        return found;
    const auto columnIndex = [&low](double v, int k, double w) {
        return static_cast<std::uint32_t>(std::max(0.0, std::floor((v - low[k]) / w)));
    };
    const std::uint64_t columnsC = columnIndex(high[c], c, wc) + std::uint64_t{1};
    const std::uint64_t lastColumn = columnIndex(high[b], b, wb) * columnsC + columnsC - 1;
    // The boxes' ends along the sweep's axis as whole numbers of 22 bits in the same order (ends
    // that differ may become equal, which only makes the sweep look at a pair more).
    constexpr double kLastKey = 4194303.0;
    const double span = high[a] - low[a];
    const double scale = span > 0.0 ? kLastKey / span : 0.0;
    const auto sweepKey = [&](double v) {
        return static_cast<std::uint32_t>(std::clamp(std::floor((v - low[a]) * scale), 0.0, kLastKey));
    };

    // Kept from one check to the next: a drag checks at every step, and fresh storage of this size
    // costs more than the search in it.
    struct Swept {
        std::array<double, 6> box;       // low along a, b, c, then high
        std::uint32_t from, to;          // the sweep keys of the box's ends
        std::uint32_t columnB, columnC;  // the column of its lowest corner
        std::uint32_t triangle;
    };
    struct Entry {
        std::uint64_t column;
        std::uint32_t swept;
    };
    thread_local std::vector<std::uint64_t> order, spareOrder;
    thread_local std::vector<Swept> swept, column;
    thread_local std::vector<Entry> entries, spareEntries;
    // Sorted by the digits of their numbers from the lowest, each pass keeping the order of the one
    // before.
    constexpr int kDigit = 11;
    constexpr std::uint64_t kDigits = std::uint64_t{1} << kDigit;
    const auto radix = [](auto& items, auto& spare, int firstShift, std::uint64_t last, auto digitsOf) {
        spare.resize(items.size());
        for (int shift = firstShift; shift < 64 && (last >> shift) != 0; shift += kDigit) {
            std::array<std::size_t, kDigits + 1> start{};
            for (const auto& item : items)
                ++start[((digitsOf(item) >> shift) & (kDigits - 1)) + 1];
            std::partial_sum(start.begin(), start.end(), start.begin());
            for (const auto& item : items)
                spare[start[(digitsOf(item) >> shift) & (kDigits - 1)]++] = item;
            items.swap(spare);
        }
    };
    // The triangles in the order their boxes start along the sweep's axis.
    order.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = static_cast<std::uint64_t>(sweepKey(at(tris[i].low, a))) << 32 | i;
    radix(order, spareOrder, 32, static_cast<std::uint64_t>(kLastKey) << 32, [](std::uint64_t v) { return v; });
    swept.resize(n);
    entries.clear();
    for (std::size_t r = 0; r < n; ++r) {
        const std::uint32_t i = static_cast<std::uint32_t>(order[r]);
        const BentTriangle& t = tris[i];
        Swept& s = swept[r];
        s = {{at(t.low, a), at(t.low, b), at(t.low, c), at(t.high, a), at(t.high, b), at(t.high, c)},
             static_cast<std::uint32_t>(order[r] >> 32),
             sweepKey(at(t.high, a)),
             columnIndex(at(t.low, b), b, wb),
             columnIndex(at(t.low, c), c, wc),
             i};
        const std::uint32_t lastB = columnIndex(s.box[4], b, wb), lastC = columnIndex(s.box[5], c, wc);
        for (std::uint64_t j = s.columnB; j <= lastB; ++j)
            for (std::uint64_t k = s.columnC; k <= lastC; ++k)
                entries.push_back({j * columnsC + k, static_cast<std::uint32_t>(r)});
    }
    radix(entries, spareEntries, 0, lastColumn, [](const Entry& e) { return e.column; });

    struct Hit {
        std::uint64_t cube;
        std::uint32_t first, second;
    };
    std::vector<Hit> hits;
    for (std::size_t first = 0; first < entries.size();) {
        const std::uint64_t here = entries[first].column;
        column.clear();
        std::size_t last = first;
        for (; last < entries.size() && entries[last].column == here; ++last)
            column.push_back(swept[entries[last].swept]);
        first = last;
        if (column.size() < 2)
            continue;
        const std::uint64_t hereB = here / columnsC, hereC = here % columnsC;
        for (std::size_t p = 0; p < column.size(); ++p) {
            const Swept& P = column[p];
            for (std::size_t q = p + 1; q < column.size() && column[q].from <= P.to; ++q) {
                const Swept& Q = column[q];
                if (std::max(P.columnB, Q.columnB) != hereB || std::max(P.columnC, Q.columnC) != hereC ||
                    std::max(P.box[0], Q.box[0]) > std::min(P.box[3], Q.box[3]) ||
                    std::max(P.box[1], Q.box[1]) > std::min(P.box[4], Q.box[4]) ||
                    std::max(P.box[2], Q.box[2]) > std::min(P.box[5], Q.box[5]))
                    continue;
                const std::uint32_t i = std::min(P.triangle, Q.triangle), j = std::max(P.triangle, Q.triangle);
                const BentTriangle& A = tris[i];
                const BentTriangle& B = tris[j];
                int shared = 0;
                if (!judged(A, B, shared) || apartSeenAlongNormal(A, B, shared, bent))
                    continue;
                SharedPart part;
                overlapOf(A, B, bent, part);
                if (part.shared.count >= 3 && part.shared.area() > smallest)
                    hits.push_back({cubeOf(A, B), i, j});
            }
        }
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) {
        return std::tie(x.cube, x.first, x.second) < std::tie(y.cube, y.first, y.second);
    });
    SharedPart part;
    for (const Hit& h : hits) {
        const BentTriangle& A = tris[h.first];
        const BentTriangle& B = tris[h.second];
        overlapOf(A, B, bent, part);
        const int faces = A.face == B.face ? A.face : 2;
        found.push_back({std::min(A.arc, B.arc), std::max(A.arc, B.arc), part.shared.area(), faces});
        if (covered.size() < kMostCells)
            coveredCells(part, coveredCell, faces, covered);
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
            t.centre = (a + b + c) / 3.0;
            t.reach = std::sqrt(std::max({(a - t.centre).squaredLength(), (b - t.centre).squaredLength(),
                                          (c - t.centre).squaredLength()}));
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
    // once for each place, in the proportion of the cells of a grid (a sixteenth of a trace each,
    // across the axis of the world the surface's normal runs most along: see coveredCells) whose
    // centres they cover to the times pairs cover them. (A thin sliver holds no centre: its pair's
    // own area counts.)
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
