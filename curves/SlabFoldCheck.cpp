#include "curves/SlabFoldCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <tuple>
#include <utility>

#include "curves/BentSlab.h"
#include "curves/SlabFoldUnion.h"
#include "curves/SpaceCurve.h"

namespace {

constexpr double kWholeTurn = 6.283185307179586476925;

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
    int patch = -1;             // its patch of the flat slab (SlabPatches), -1 none
};

// The coordinate of `p` along axis k (0 x, 1 y, 2 z).
double at(const Point3D& p, int k)
{
    return k == 0 ? p.x : (k == 1 ? p.y : p.z);
}

struct Overlap {
    double a, b;  // where the two triangles are laid, a <= b
    double area;
    int faces;                    // 0 both of the upper face, 1 both of the lower, 2 one of each
    std::uint32_t first, second;  // the two triangles (first < second)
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
    Point3D u, w;
    axesAcross(n, u, w);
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

// The patches of block `block` (at most four: it, the next along x, the next along y and the one
// after both, those of its face that exist), to `patches`; their count.
int blockPatches(const SlabPatches& cut, int block, std::array<int, 4>& patches)
{
    const int perFace = cut.columns * cut.rows;
    const int i = block % cut.columns, j = (block % perFace) / cut.columns;
    int count = 0;
    patches[count++] = block;
    if (i + 1 < cut.columns)
        patches[count++] = block + 1;
    if (j + 1 < cut.rows)
        patches[count++] = block + cut.columns;
    if (i + 1 < cut.columns && j + 1 < cut.rows)
        patches[count++] = block + cut.columns + 1;
    return count;
}

// Whether patches p and q (the same one or two others) both lie in a block that lies flat.
bool shareFlatBlock(const SlabPatches& cut, const std::vector<std::uint8_t>& flat, int p, int q)
{
    if (p < 0 || q < 0)
        return false;
    const int perFace = cut.columns * cut.rows;
    if (p / perFace != q / perFace)
        return false;
    const int ip = p % cut.columns, jp = (p % perFace) / cut.columns;
    const int iq = q % cut.columns, jq = (q % perFace) / cut.columns;
    if (std::abs(ip - iq) > 1 || std::abs(jp - jq) > 1)
        return false;
    const int face = p / perFace;
    for (int bi = std::max(std::max(ip, iq) - 1, 0); bi <= std::min(ip, iq); ++bi)
        for (int bj = std::max(std::max(jp, jq) - 1, 0); bj <= std::min(jp, jq); ++bj)
            if (flat[static_cast<std::size_t>(face * perFace + bj * cut.columns + bi)])
                return true;
    return false;
}

// The square of the distance between the segments a-b and c-d of the plane (0 where they meet).
double segmentDistance2(const Point2& a, const Point2& b, const Point2& c, const Point2& d)
{
    const auto cross = [](const Point2& o, const Point2& p, const Point2& q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    if (((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0)))
        return 0.0;
    const auto toSegment = [](const Point2& p, const Point2& u, const Point2& v) {
        const double ex = v.x - u.x, ey = v.y - u.y, len = ex * ex + ey * ey;
        const double t = len > 0.0 ? std::clamp(((p.x - u.x) * ex + (p.y - u.y) * ey) / len, 0.0, 1.0) : 0.0;
        const double dx = p.x - u.x - t * ex, dy = p.y - u.y - t * ey;
        return dx * dx + dy * dy;
    };
    return std::min({toSegment(a, c, d), toSegment(b, c, d), toSegment(c, a, b), toSegment(d, a, b)});
}

// What the fold check reads of a bent patch: the way the surface's normal n looks where its first
// triangle lies, how far the surface's normals of its triangles turn from n and their own normals
// at most (radians), whether one is turned over or missing (too small to have a normal), and a
// box and a ball that hold each of its triangles' boxes.
struct PatchSummary {
    Point3D n;
    double surfaceTurn = 0.0, normalTurn = 0.0;
    bool usable = false;  // it has triangles, none turned over or missing
    bool any = false;     // it has triangles
    Point3D low, high, centre;
    double radius = 0.0;
};

double angleBetween(const Point3D& a, const Point3D& b)
{
    return std::acos(std::clamp(a.dot(b), -1.0, 1.0));
}

std::vector<PatchSummary> summarizePatches(const SlabPatches& cut, const std::vector<BentTriangle>& tris,
                                           const std::vector<int>& trisOf)
{
    const std::size_t patches = cut.start.size() - 1;
    std::vector<PatchSummary> summary(patches);
    for (std::size_t p = 0; p < patches; ++p) {
        PatchSummary& S = summary[p];
        S.usable = true;
        double leastSurface = 1.0, leastNormal = 1.0;
        for (int e = cut.start[p]; e < cut.start[p + 1]; ++e) {
            const int t = trisOf[static_cast<std::size_t>(cut.members[static_cast<std::size_t>(e)])];
            if (t < 0) {
                S.usable = false;
                continue;
            }
            const BentTriangle& T = tris[static_cast<std::size_t>(t)];
            if (!S.any) {
                S.n = T.surface;
                S.low = T.low;
                S.high = T.high;
                S.any = true;
            }
            S.usable = S.usable && !T.turned;
            leastSurface = std::min(leastSurface, T.surface.dot(S.n));
            leastNormal = std::min(leastNormal, T.normal.dot(S.n));
            S.low = Point3D(std::min(S.low.x, T.low.x), std::min(S.low.y, T.low.y), std::min(S.low.z, T.low.z));
            S.high = Point3D(std::max(S.high.x, T.high.x), std::max(S.high.y, T.high.y), std::max(S.high.z, T.high.z));
        }
        S.usable = S.usable && S.any;
        S.surfaceTurn = std::acos(std::clamp(leastSurface, -1.0, 1.0));
        S.normalTurn = std::acos(std::clamp(leastNormal, -1.0, 1.0));
        S.centre = (S.low + S.high) * 0.5;
        // The ball about the box's centre through the farthest corner of a triangle's box.
        double farthest = 0.0;
        for (int e = cut.start[p]; e < cut.start[p + 1]; ++e) {
            const int t = trisOf[static_cast<std::size_t>(cut.members[static_cast<std::size_t>(e)])];
            if (t < 0)
                continue;
            const BentTriangle& T = tris[static_cast<std::size_t>(t)];
            double d2 = 0.0;
            for (int k = 0; k < 3; ++k) {
                const double c = at(S.centre, k);
                d2 += std::max((c - at(T.low, k)) * (c - at(T.low, k)), (at(T.high, k) - c) * (at(T.high, k) - c));
            }
            farthest = std::max(farthest, d2);
        }
        S.radius = std::sqrt(farthest) * (1.0 + 1e-9);
    }
    return summary;
}

// Which blocks of the bent faces lie flat: no two of their triangles overlap seen along the
// surface's normal where any of them lies (as overlapOf sees a pair), so that their pairs need no
// judging. With n the surface's normal where the block's first triangle lies and d the most the
// surface's normals of its triangles turn from n (bounded through its patches' own), a block lies
// flat where none of its triangles is turned over or missing, their normals stay more than ten
// degrees from edge on to every direction within d of n, and its outline, seen along n, is loops
// that each run counter-clockwise (as its triangles), none inside another, clear of each other and
// of themselves: each edge farther from those that share no corner with it, and the far end of
// each edge from the edges that share a corner with it, than the outline's corners can move
// against each other when the view turns by d (2 h tan d, h half the outline's span along n).
// Seen along any direction within d of n, every triangle then keeps its way round and the loops
// stay apart, simple and round the same way; and a bent piece whose triangles all keep their way
// round covers each place as many times as its outline winds round that place: once at most.
std::vector<std::uint8_t> blocksLyingFlat(const SlabPatches& cut, const std::vector<PatchSummary>& summary,
                                          const std::vector<Point3D>& bent)
{
    std::vector<std::uint8_t> flat(cut.outline.size(), 0);
    struct RimEdge {
        Point2 a, b;   // its ends seen along n
        int from, to;  // its corners
    };
    std::vector<RimEdge> edges;
    std::vector<std::pair<std::size_t, std::size_t>> loops;  // each loop's edges
    std::vector<std::size_t> byLeft;
    std::vector<std::array<double, 4>> boxes;
    for (std::size_t block = 0; block < cut.outline.size(); ++block) {
        const std::vector<int>& outline = cut.outline[block];
        if (outline.size() < 3)
            continue;
        std::array<int, 4> patches{};
        const int count = blockPatches(cut, static_cast<int>(block), patches);
        // n: the first patch's; the turns of its patches' normals from it bound those of their
        // triangles' (the angle from n to a triangle's normal is at most the angle from n to its
        // patch's n and on from there).
        const PatchSummary* first = nullptr;
        bool usable = true;
        for (int k = 0; k < count && usable; ++k) {
            const PatchSummary& S = summary[static_cast<std::size_t>(patches[static_cast<std::size_t>(k)])];
            usable = S.usable || !S.any;
            if (S.any && !first)
                first = &S;
        }
        if (!usable || !first)
            continue;
        const Point3D n = first->n;
        double turn = 0.0, normalTurn = 0.0;
        for (int k = 0; k < count; ++k) {
            const PatchSummary& S = summary[static_cast<std::size_t>(patches[static_cast<std::size_t>(k)])];
            if (!S.any)
                continue;
            const double apart = angleBetween(S.n, n);
            turn = std::max(turn, S.surfaceTurn + apart);
            normalTurn = std::max(normalTurn, S.normalTurn + apart);
        }
        // Every triangle's normal stays clear of edge on to every direction within `turn` of n.
        if (!(turn < 0.45) || !(normalTurn + turn < 1.4))
            continue;
        // The outline seen along n: its edges (the corners' numbers and places), each loop's area.
        Point3D u, w;
        axesAcross(n, u, w);
        const Point3D& origin = bent[static_cast<std::size_t>(outline[0])];
        edges.clear();
        loops.clear();
        double lowH = 0.0, highH = 0.0, span = 0.0;
        bool positive = true;
        for (std::size_t k = 0; k < outline.size() && positive;) {
            std::size_t end = k;
            while (outline[end] >= 0)
                ++end;
            const std::size_t firstEdge = edges.size();
            double twiceArea = 0.0;
            for (std::size_t e = k; e < end; ++e) {
                const int from = outline[e], to = outline[e + 1 < end ? e + 1 : k];
                const Point3D d = bent[static_cast<std::size_t>(from)] - origin;
                const Point3D dTo = bent[static_cast<std::size_t>(to)] - origin;
                const double h = d.dot(n);
                lowH = std::min(lowH, h);
                highH = std::max(highH, h);
                const Point2 a{d.dot(u), d.dot(w)}, b{dTo.dot(u), dTo.dot(w)};
                span = std::max({span, std::fabs(a.x), std::fabs(a.y)});
                twiceArea += a.x * b.y - a.y * b.x;
                edges.push_back({a, b, from, to});
            }
            loops.emplace_back(firstEdge, edges.size());
            positive = twiceArea > 0.0;
            k = end + 1;
        }
        if (!positive)
            continue;
        const double clear = (highH - lowH) * std::tan(turn) + 1e-9 * span;
        // The edges in the order of their low ends along the axis the outline spans most; each
        // looked at against those that start before its high end and a clearance on, whose boxes
        // come within the clearance of its own. Two edges that share a corner are apart when the
        // far end of each is clear of the other.
        double lowX = edges[0].a.x, highX = lowX, lowY = edges[0].a.y, highY = lowY;
        for (const RimEdge& e : edges) {
            lowX = std::min(lowX, e.a.x);
            highX = std::max(highX, e.a.x);
            lowY = std::min(lowY, e.a.y);
            highY = std::max(highY, e.a.y);
        }
        if (highY - lowY > highX - lowX)
            for (RimEdge& e : edges) {
                std::swap(e.a.x, e.a.y);
                std::swap(e.b.x, e.b.y);
            }
        const std::size_t m = edges.size();
        boxes.resize(m);
        byLeft.resize(m);
        for (std::size_t k = 0; k < m; ++k) {
            const Point2 &a = edges[k].a, &b = edges[k].b;
            boxes[k] = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
            byLeft[k] = k;
        }
        std::sort(byLeft.begin(), byLeft.end(),
                  [&boxes](std::size_t x, std::size_t y) { return boxes[x][0] < boxes[y][0]; });
        bool clearOfItself = true;
        const double clear2 = clear * clear;
        for (std::size_t x = 0; x < m && clearOfItself; ++x) {
            const std::size_t e = byLeft[x];
            const std::array<double, 4>& be = boxes[e];
            for (std::size_t y = x + 1; y < m && boxes[byLeft[y]][0] <= be[2] + clear && clearOfItself; ++y) {
                const std::size_t f = byLeft[y];
                const std::array<double, 4>& bf = boxes[f];
                if (bf[1] > be[3] + clear || be[1] > bf[3] + clear)
                    continue;
                const RimEdge &E = edges[e], &F = edges[f];
                double apart = 0.0;
                if (E.to == F.from || E.to == F.to || E.from == F.from || E.from == F.to) {
                    const Point2& farE = E.to == F.from || E.to == F.to ? E.a : E.b;
                    const Point2& farF = F.from == E.to || F.from == E.from ? F.b : F.a;
                    apart = std::min(segmentDistance2(farE, farE, F.a, F.b), segmentDistance2(farF, farF, E.a, E.b));
                } else {
                    apart = segmentDistance2(E.a, E.b, F.a, F.b);
                }
                clearOfItself = apart > clear2;
            }
        }
        // No loop inside another (each runs counter-clockwise round a part of the block's own).
        for (std::size_t x = 0; x < loops.size() && clearOfItself; ++x)
            for (std::size_t y = 0; y < loops.size() && clearOfItself; ++y) {
                if (x == y)
                    continue;
                const auto [fromY, toY] = loops[y];
                // A corner of loop x that loop y does not pass through.
                const Point2* corner = nullptr;
                for (std::size_t e = loops[x].first; e < loops[x].second && !corner; ++e) {
                    bool shared = false;
                    for (std::size_t f = fromY; f < toY && !shared; ++f)
                        shared = edges[f].from == edges[e].from;
                    if (!shared)
                        corner = &edges[e].a;
                }
                if (!corner)
                    continue;
                bool inside = false;
                for (std::size_t f = fromY; f < toY; ++f) {
                    const Point2 &a = edges[f].a, &b = edges[f].b;
                    if ((a.y > corner->y) != (b.y > corner->y) &&
                        corner->x < a.x + (corner->y - a.y) * (b.x - a.x) / (b.y - a.y))
                        inside = !inside;
                }
                clearOfItself = !inside;
            }
        flat[block] = clearOfItself;
    }
    return flat;
}

// The triangles the pair search must look at: those of the patches whose boxes (the union of
// their triangles' boxes) and balls (holding those boxes) meet with no block lying flat holding
// both (or, a patch with itself, none holding it), each where its box meets the other patch's box
// and ball.
std::vector<std::uint32_t> trianglesToSearch(const SlabPatches& cut, const std::vector<BentTriangle>& tris,
                                             const std::vector<int>& trisOf, const std::vector<std::uint8_t>& flat,
                                             const std::vector<PatchSummary>& summary)
{
    struct PatchBox {
        Point3D low, high;
        int patch;
    };
    std::vector<PatchBox> boxes;
    for (std::size_t p = 0; p < summary.size(); ++p)
        if (summary[p].any)
            boxes.push_back({summary[p].low, summary[p].high, static_cast<int>(p)});
    std::vector<std::uint8_t> searched(tris.size(), 0);
    const auto meets = [](const Point3D& l1, const Point3D& h1, const Point3D& l2, const Point3D& h2) {
        return std::max(l1.x, l2.x) <= std::min(h1.x, h2.x) && std::max(l1.y, l2.y) <= std::min(h1.y, h2.y) &&
               std::max(l1.z, l2.z) <= std::min(h1.z, h2.z);
    };
    // Those of patch p whose boxes meet the box and the ball of patch q.
    const auto markMeeting = [&](int p, int q) {
        const PatchSummary& Q = summary[static_cast<std::size_t>(q)];
        for (int e = cut.start[static_cast<std::size_t>(p)]; e < cut.start[static_cast<std::size_t>(p) + 1]; ++e) {
            const int t = trisOf[static_cast<std::size_t>(cut.members[static_cast<std::size_t>(e)])];
            if (t < 0)
                continue;
            const BentTriangle& T = tris[static_cast<std::size_t>(t)];
            if (!meets(T.low, T.high, Q.low, Q.high))
                continue;
            double d2 = 0.0;
            for (int k = 0; k < 3; ++k) {
                const double c = at(Q.centre, k), d = std::max({at(T.low, k) - c, c - at(T.high, k), 0.0});
                d2 += d * d;
            }
            if (d2 <= Q.radius * Q.radius)
                searched[static_cast<std::size_t>(t)] = 1;
        }
    };
    std::sort(boxes.begin(), boxes.end(), [](const PatchBox& x, const PatchBox& y) { return x.low.x < y.low.x; });
    for (std::size_t x = 0; x < boxes.size(); ++x) {
        const PatchBox& P = boxes[x];
        if (!shareFlatBlock(cut, flat, P.patch, P.patch))
            markMeeting(P.patch, P.patch);
        for (std::size_t y = x + 1; y < boxes.size() && boxes[y].low.x <= P.high.x; ++y) {
            const PatchBox& Q = boxes[y];
            if (!meets(P.low, P.high, Q.low, Q.high))
                continue;
            const PatchSummary &SP = summary[static_cast<std::size_t>(P.patch)],
                               &SQ = summary[static_cast<std::size_t>(Q.patch)];
            if ((SP.centre - SQ.centre).length() > SP.radius + SQ.radius || shareFlatBlock(cut, flat, P.patch, Q.patch))
                continue;
            markMeeting(P.patch, Q.patch);
            markMeeting(Q.patch, P.patch);
        }
    }
    std::vector<std::uint32_t> among;
    for (std::size_t t = 0; t < tris.size(); ++t)
        if (searched[t] || tris[t].patch < 0)
            among.push_back(static_cast<std::uint32_t>(t));
    return among;
}

// The pairs of triangles of the bent faces that cover part of the surface twice: each pair whose
// boxes meet is judged once (judged, then overlapOf). The pairs are found by a sweep along the
// axis over which the slab spans the most boxes, in the columns of a grid across the other two
// axes that their boxes reach (twice as wide as the boxes on average); a pair is taken in the
// first column both reach. The pairs found are given in the order of a grid of cubes (the cube
// where the overlap of their boxes starts, then the lower and the higher triangle), which does
// not depend on the search, so that the sums made of them do not either.
// The boxes of all the triangles of the bent faces: where they reach along each axis, their sizes
// along each added up, and the cubes that order the pairs of overlaps(): about twice as large as a
// triangle's box, at most 2^20 of them along each axis, numbered in the order of their places
// along x, then y, then z.
constexpr double kMaxCells = 1048576.0;  // cubes or columns along an axis, at most

struct TriangleBoxes {
    std::array<double, 3> low{}, high{}, reach{};
    double cube = 0.0;  // 0: the triangles take no room
    std::uint64_t cubesY = 0, cubesZ = 0;
    std::uint64_t cubeIndex(double v, int k) const
    {
        return static_cast<std::uint64_t>(std::max(0.0, std::floor((v - low[k]) / cube)));
    }
};

TriangleBoxes triangleBoxes(const std::vector<BentTriangle>& tris)
{
    TriangleBoxes boxes;
    if (tris.empty())
        return boxes;
    std::array<double, 3>&low = boxes.low, &high = boxes.high, &reach = boxes.reach;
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
    double cube = 2.0 * extent / static_cast<double>(tris.size());
    for (int k = 0; k < 3; ++k)
        cube = std::max(cube, (high[k] - low[k]) / kMaxCells);
    if (!(cube > 0.0) || !std::isfinite(cube))
        return boxes;
    boxes.cube = cube;
    boxes.cubesY = boxes.cubeIndex(high[1], 1) + 1;
    boxes.cubesZ = boxes.cubeIndex(high[2], 2) + 1;
    return boxes;
}

template <typename Apart>
std::vector<Overlap> overlaps(const std::vector<BentTriangle>& tris, const TriangleBoxes& boxes,
                              const std::vector<std::uint32_t>& among, const Apart& knownApart,
                              const std::vector<Point3D>& bent, double smallest)
{
    std::vector<Overlap> found;
    if (tris.size() < 2 || among.size() < 2 || tris.size() >= (std::size_t{1} << 31) || !(boxes.cube > 0.0))
        return found;
    const std::size_t n = tris.size();
    std::array<double, 3> low = boxes.low, high = boxes.high, reach = boxes.reach;
    const auto cubeOf = [&boxes](const BentTriangle& A, const BentTriangle& B) {
        std::array<std::uint64_t, 3> i{};
        for (int k = 0; k < 3; ++k)
            i[k] = boxes.cubeIndex(std::max(at(A.low, k), at(B.low, k)), k);
        return (i[0] * boxes.cubesY + i[1]) * boxes.cubesZ + i[2];
    };

    // The sweep's axis, and the columns across the other two (at most 2^20 of them along each),
    // over the boxes of the triangles searched.
    const std::size_t m = among.size();
    if (m < n) {
        for (int k = 0; k < 3; ++k) {
            low[k] = at(tris[among[0]].low, k);
            high[k] = at(tris[among[0]].high, k);
            reach[k] = 0.0;
        }
        for (std::uint32_t i : among)
            for (int k = 0; k < 3; ++k) {
                const double from = at(tris[i].low, k), to = at(tris[i].high, k);
                low[k] = std::min(low[k], from);
                high[k] = std::max(high[k], to);
                reach[k] += to - from;
            }
    }
    std::array<double, 3> boxesAlong{};
    for (int k = 0; k < 3; ++k)
        boxesAlong[k] = reach[k] > 0.0 ? (high[k] - low[k]) * static_cast<double>(m) / reach[k] : 0.0;
    const int a = static_cast<int>(std::max_element(boxesAlong.begin(), boxesAlong.end()) - boxesAlong.begin());
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    const auto columnWidth = [&](int k) {
        return std::max(2.0 * reach[k] / static_cast<double>(m), (high[k] - low[k]) / kMaxCells);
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
    order.resize(m);
    for (std::size_t r = 0; r < m; ++r)
        order[r] = static_cast<std::uint64_t>(sweepKey(at(tris[among[r]].low, a))) << 32 | among[r];
    radix(order, spareOrder, 32, static_cast<std::uint64_t>(kLastKey) << 32, [](std::uint64_t v) { return v; });
    swept.resize(m);
    entries.clear();
    for (std::size_t r = 0; r < m; ++r) {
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
        double area;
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
                if (knownApart(A, B) || !judged(A, B, shared) || apartSeenAlongNormal(A, B, shared, bent))
                    continue;
                SharedPart part;
                overlapOf(A, B, bent, part);
                const double area = part.shared.count >= 3 ? part.shared.area() : 0.0;
                if (area > smallest)
                    hits.push_back({cubeOf(A, B), i, j, area});
            }
        }
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) {
        return std::tie(x.cube, x.first, x.second) < std::tie(y.cube, y.first, y.second);
    });
    found.reserve(hits.size());
    for (const Hit& h : hits) {
        const BentTriangle& A = tris[h.first];
        const BentTriangle& B = tris[h.second];
        const int faces = A.face == B.face ? A.face : 2;
        found.push_back({std::min(A.arc, B.arc), std::max(A.arc, B.arc), h.area, faces, h.first, h.second});
    }
    return found;
}

// The most overlaps of a square of a cluster joined exactly (areaCoveredTwice).
constexpr std::size_t kCrowded = 32;

// The area of the convex hull of `points`.
double hullArea(std::vector<Point2D> points)
{
    if (points.size() < 3)
        return 0.0;
    std::sort(points.begin(), points.end(),
              [](const Point2D& a, const Point2D& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    const auto turn = [](const Point2D& o, const Point2D& a, const Point2D& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Point2D> hull(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0.0)
            --k;
        hull[k++] = points[i];
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0.0)
            --k;
        hull[k++] = points[i];
    }
    double twice = 0.0;
    for (std::size_t i = 0; i + 1 < k; ++i)
        twice += hull[i].x * hull[i + 1].y - hull[i].y * hull[i + 1].x;
    return 0.5 * std::fabs(twice);
}

// What the walls cover twice, each place once however many pairs of triangles cover it: for each
// class of faces (both of the upper face, both of the lower, one of each) the area of the union of
// its pairs' overlaps, and the most of the three. A place both faces of a thin slab cover (the
// upper face of one stretch over the lower face of the other, and the lower over the upper, as
// well as the upper over the upper) counts once in each class, so once in the most of them.
//
// The overlaps of different pairs are seen along different normals: the union is taken over each
// cluster of overlaps whose boxes meet (overlaps that meet no other one's box cannot share a place
// with it), seen along the cluster's normal (its overlaps' normals weighted by their areas), as an
// exact union of their outlines so seen (unionArea). The part of the surface a cluster covers is
// the union seen so, times its overlaps' own areas over their areas so seen: a cluster is a few
// triangles across, over which the surface's normal hardly turns, so that seen along its normal a
// place is one place whichever pair covers it (and at whatever height over the surface), and the
// ratio only undoes the slant of that view. Clusters and classes are measured until the area
// exceeds `enough`: the area so far is then returned (the union is at least that). Only the first
// `count` overlaps of `found` are taken. Where more than kCrowded overlaps crowd into one place,
// they add the least of their areas added up and that of their hull: no less than their union,
// and where they are the slivers of a fan, hardly more.
double areaCoveredTwice(const std::vector<Overlap>& found, std::size_t count, const std::vector<BentTriangle>& tris,
                        const std::vector<Point3D>& bent, double enough)
{
    double most = 0.0;
    std::vector<std::size_t> members;
    std::vector<std::array<Point3D, 9>> corners;
    std::vector<int> counts;
    std::vector<Point3D> normals, low, high;
    std::vector<std::size_t> parent;
    PlanePolygons seen;
    for (int faces = 0; faces < 3 && !(most > enough); ++faces) {
        members.clear();
        double sum = 0.0;
        for (std::size_t k = 0; k < std::min(count, found.size()); ++k)
            if (found[k].faces == faces) {
                members.push_back(k);
                sum += found[k].area;
            }
        if (!(sum > most))
            continue;  // its union is no larger than its sum
        // Each overlap in space, and its box.
        const std::size_t n = members.size();
        corners.resize(n);
        counts.assign(n, 0);
        normals.resize(n);
        low.resize(n);
        high.resize(n);
        SharedPart part;
        for (std::size_t m = 0; m < n; ++m) {
            const Overlap& o = found[members[m]];
            overlapOf(tris[o.first], tris[o.second], bent, part);
            counts[m] = part.shared.count;
            normals[m] = part.normal;
            for (int c = 0; c < part.shared.count; ++c) {
                const Point3D q = part.origin + part.u * part.shared.corner[c].x + part.w * part.shared.corner[c].y;
                corners[m][static_cast<std::size_t>(c)] = q;
                low[m] = c == 0 ? q : Point3D(std::min(low[m].x, q.x), std::min(low[m].y, q.y), std::min(low[m].z, q.z));
                high[m] = c == 0 ? q : Point3D(std::max(high[m].x, q.x), std::max(high[m].y, q.y), std::max(high[m].z, q.z));
            }
        }
        // Clusters: the overlaps in a grid of cubes as large as the largest overlap's box, each
        // cube's overlaps together, and those of cubes next to each other (across a face, an edge
        // or a corner) whose normals (their overlaps' normals weighted by their areas) lie within
        // 30 degrees of each other. Overlaps that share a place lie in one cube or in cubes next
        // to each other, and where the surface turns back on itself (round a tube) its two sides
        // fall apart.
        double size = 0.0;
        Point3D origin = low[0];
        for (std::size_t m = 0; m < n; ++m) {
            size = std::max({size, high[m].x - low[m].x, high[m].y - low[m].y, high[m].z - low[m].z});
            origin = Point3D(std::min(origin.x, low[m].x), std::min(origin.y, low[m].y), std::min(origin.z, low[m].z));
        }
        size *= 1.0 + 1e-6;
        if (!(size > 0.0) || !std::isfinite(size))
            size = 1.0;
        const auto along = [size](double v, double o) {
            constexpr double kLastCube = 2097150.0;  // 2^21 - 2
            return static_cast<std::uint64_t>(std::clamp(std::floor((v - o) / size), 0.0, kLastCube));
        };
        const auto key = [](std::uint64_t x, std::uint64_t y, std::uint64_t z) { return x << 42 | y << 21 | z; };
        std::vector<std::pair<std::uint64_t, std::size_t>> byCube(n);
        for (std::size_t m = 0; m < n; ++m)
            byCube[m] = {key(along(low[m].x, origin.x), along(low[m].y, origin.y), along(low[m].z, origin.z)), m};
        std::sort(byCube.begin(), byCube.end());
        std::vector<std::uint64_t> cubes;
        std::vector<Point3D> cubeNormal;
        std::vector<std::size_t> cubeOf(n);
        for (const auto& [k, m] : byCube) {
            if (cubes.empty() || cubes.back() != k) {
                cubes.push_back(k);
                cubeNormal.emplace_back();
            }
            cubeOf[m] = cubes.size() - 1;
            cubeNormal.back() = cubeNormal.back() + normals[m] * found[members[m]].area;
        }
        for (Point3D& c : cubeNormal)
            c = c.length() > 0.0 ? c.normalized() : c;
        parent.resize(cubes.size());
        std::iota(parent.begin(), parent.end(), std::size_t{0});
        const auto root = [&parent](std::size_t x) {
            while (parent[x] != x)
                x = parent[x] = parent[parent[x]];
            return x;
        };
        constexpr double kSameWay = 0.8660254037844386;  // cos 30 degrees
        constexpr std::uint64_t kField = (std::uint64_t{1} << 21) - 1;
        for (std::size_t c = 0; c < cubes.size(); ++c) {
            const std::uint64_t x = cubes[c] >> 42, y = (cubes[c] >> 21) & kField, z = cubes[c] & kField;
            for (std::uint64_t i = x > 0 ? x - 1 : 0; i <= x + 1; ++i)
                for (std::uint64_t j = y > 0 ? y - 1 : 0; j <= y + 1; ++j)
                    for (std::uint64_t l = z > 0 ? z - 1 : 0; l <= z + 1; ++l) {
                        const std::uint64_t k = key(i, j, l);
                        if (k == cubes[c])
                            continue;
                        const auto e = std::lower_bound(cubes.begin(), cubes.end(), k);
                        if (e == cubes.end() || *e != k)
                            continue;
                        const std::size_t d = static_cast<std::size_t>(e - cubes.begin());
                        if (cubeNormal[c].dot(cubeNormal[d]) > kSameWay)
                            parent[root(c)] = root(d);
                    }
        }
        // Each cluster (in the order of its first overlap) seen along its normal.
        std::vector<std::vector<std::size_t>> clusters;
        std::vector<std::size_t> clusterOf(n, n);
        for (std::size_t m = 0; m < n; ++m) {
            const std::size_t r = root(cubeOf[m]);
            if (clusterOf[r] == n) {
                clusterOf[r] = clusters.size();
                clusters.emplace_back();
            }
            clusters[clusterOf[r]].push_back(m);
        }
        double area = 0.0;
        for (const std::vector<std::size_t>& cluster : clusters) {
            const Overlap& first = found[members[cluster.front()]];
            if (cluster.size() == 1) {
                area += first.area;
            } else {
                Point3D N;
                double own = 0.0;
                for (std::size_t m : cluster) {
                    const double w = found[members[m]].area;
                    N = N + normals[m] * (normals[m].dot(normals[cluster.front()]) < 0.0 ? -w : w);
                    own += w;
                }
                N = N.normalized();
                Point3D u, v;
                axesAcross(N, u, v);
                // Seen along N, in squares as large as the largest overlap so seen: those of a
                // square that holds more than kCrowded overlaps (a fan of slivers where many
                // triangles meet at one point, which cross each other everywhere) add the least of
                // their own areas and the area of their hull, more than their part of the union;
                // the others are joined exactly.
                std::vector<std::array<Point2D, 9>> flat(cluster.size());
                double slanted = 0.0, largest = 0.0;
                for (std::size_t r = 0; r < cluster.size(); ++r) {
                    const std::size_t m = cluster[r];
                    SmallPolygon seenOne;
                    seenOne.count = counts[m];
                    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
                    for (int c = 0; c < counts[m]; ++c) {
                        const Point3D& q = corners[m][static_cast<std::size_t>(c)];
                        const Point2D p(q.dot(u), q.dot(v));
                        flat[r][static_cast<std::size_t>(c)] = p;
                        seenOne.corner[static_cast<std::size_t>(c)] = {p.x, p.y};
                        x0 = c == 0 ? p.x : std::min(x0, p.x);
                        x1 = c == 0 ? p.x : std::max(x1, p.x);
                        y0 = c == 0 ? p.y : std::min(y0, p.y);
                        y1 = c == 0 ? p.y : std::max(y1, p.y);
                    }
                    largest = std::max({largest, x1 - x0, y1 - y0});
                    slanted += std::fabs(seenOne.area());
                }
                if (!(slanted > 0.0) || !(largest > 0.0))
                    continue;
                const double ratio = own / slanted;
                std::vector<std::pair<std::pair<std::int64_t, std::int64_t>, std::size_t>> squares(cluster.size());
                for (std::size_t r = 0; r < cluster.size(); ++r)
                    squares[r] = {{static_cast<std::int64_t>(std::floor(flat[r][0].x / largest)),
                                   static_cast<std::int64_t>(std::floor(flat[r][0].y / largest))},
                                  r};
                std::sort(squares.begin(), squares.end());
                seen.clear();
                double crowded = 0.0;
                std::vector<Point2D> hull;
                for (std::size_t a = 0, b = 0; a < squares.size(); a = b) {
                    while (b < squares.size() && squares[b].first == squares[a].first)
                        ++b;
                    if (b - a > kCrowded) {
                        hull.clear();
                        double crowdOwn = 0.0;
                        for (std::size_t e = a; e < b; ++e) {
                            const std::size_t r = squares[e].second;
                            hull.insert(hull.end(), flat[r].begin(), flat[r].begin() + counts[cluster[r]]);
                            crowdOwn += found[members[cluster[r]]].area;
                        }
                        crowded += std::min(crowdOwn, hullArea(hull) * ratio);
                        continue;
                    }
                    for (std::size_t e = a; e < b; ++e) {
                        const std::size_t r = squares[e].second;
                        seen.corners.insert(seen.corners.end(), flat[r].begin(), flat[r].begin() + counts[cluster[r]]);
                        seen.close();
                    }
                }
                const double joined = seen.size() > 0 ? unionArea(seen, (enough - area - crowded) / ratio) : 0.0;
                // Should the exact operations fail, the cluster counts whole, each pair's own.
                area += joined < 0.0 ? own : joined * ratio + crowded;
            }
            if (area > enough)
                break;
        }
        most = std::max(most, area);
    }
    return most;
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

// How much of what the walls cover twice is measured, in traces (findBentSlabFold).
constexpr double kMeasuredTraces = 8.0;
// Slabs of at least so many triangles are searched a stretch at a time (findBentSlabFold).
constexpr std::size_t kSearchedByStretches = std::size_t{1} << 16;

// Patches of this many mean triangle sides across, and of at least so many triangles on average.
constexpr double kPatchSides = 4.0;
constexpr double kLeastPerPatch = 16.0;

}  // namespace

// Cuts the faces of `slab` into patches and finds each block's outline (see SlabPatches).
void cutIntoPatches(FlatSlab& slab)
{
    SlabPatches& cut = slab.patches;
    cut = SlabPatches();
    const std::vector<Point3D>& p = slab.points;
    const std::size_t count = slab.upper.size() + slab.lower.size();
    if (slab.upper.empty() || count >= (std::size_t{1} << 30))
        return;
    const auto triangle = [&slab](std::size_t t) -> const std::array<int, 3>& {
        return t < slab.upper.size() ? slab.upper[t] : slab.lower[t - slab.upper.size()];
    };
    double side = 0.0;
    for (const std::array<int, 3>& t : slab.upper)
        side += std::hypot(p[t[1]].x - p[t[0]].x, p[t[1]].y - p[t[0]].y);
    side /= static_cast<double>(slab.upper.size());
    double lowX = std::numeric_limits<double>::infinity(), lowY = lowX, highX = -lowX, highY = -lowX;
    for (const Point3D& q : p) {
        lowX = std::min(lowX, q.x);
        lowY = std::min(lowY, q.y);
        highX = std::max(highX, q.x);
        highY = std::max(highY, q.y);
    }
    const double size = kPatchSides * side;
    if (!(size > 0.0) || !std::isfinite(size) || !std::isfinite(highX - lowX) || !std::isfinite(highY - lowY))
        return;
    const double columns = std::floor((highX - lowX) / size) + 1.0, rows = std::floor((highY - lowY) / size) + 1.0;
    if (!(2.0 * columns * rows < 16777216.0))
        return;
    cut.size = size;
    cut.x0 = lowX;
    cut.y0 = lowY;
    cut.columns = static_cast<int>(columns);
    cut.rows = static_cast<int>(rows);
    const int perFace = cut.columns * cut.rows;
    cut.patchOf.resize(count);
    cut.start.assign(static_cast<std::size_t>(2 * perFace) + 1, 0);
    for (std::size_t t = 0; t < count; ++t) {
        const std::array<int, 3>& c = triangle(t);
        const double x = (p[c[0]].x + p[c[1]].x + p[c[2]].x) / 3.0, y = (p[c[0]].y + p[c[1]].y + p[c[2]].y) / 3.0;
        const int i = std::clamp(static_cast<int>(std::floor((x - lowX) / size)), 0, cut.columns - 1);
        const int j = std::clamp(static_cast<int>(std::floor((y - lowY) / size)), 0, cut.rows - 1);
        cut.patchOf[t] = (t < slab.upper.size() ? 0 : perFace) + j * cut.columns + i;
        ++cut.start[static_cast<std::size_t>(cut.patchOf[t]) + 1];
    }
    std::partial_sum(cut.start.begin(), cut.start.end(), cut.start.begin());
    // Patches of a few triangles each (a slab a triangle or two wide) spare less judging than
    // looking at their blocks costs: such a slab is not cut.
    std::size_t used = 0;
    for (std::size_t patch = 0; patch + 1 < cut.start.size(); ++patch)
        used += cut.start[patch + 1] > cut.start[patch];
    if (static_cast<double>(count) < kLeastPerPatch * static_cast<double>(used)) {
        cut = SlabPatches();
        return;
    }
    cut.members.resize(count);
    {
        std::vector<int> next(cut.start.begin(), cut.start.end() - 1);
        for (std::size_t t = 0; t < count; ++t)
            cut.members[static_cast<std::size_t>(next[static_cast<std::size_t>(cut.patchOf[t])]++)] =
                static_cast<int>(t);
    }
    // The triangle across each edge of each triangle (edge k runs from corner k to corner k + 1):
    // -1 none, -2 where the edge has more than two triangles or two that run it the same way.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> edges;
    edges.reserve(3 * count);
    for (std::size_t t = 0; t < count; ++t) {
        const std::array<int, 3>& c = triangle(t);
        for (int k = 0; k < 3; ++k) {
            const auto u = static_cast<std::uint64_t>(c[k]), v = static_cast<std::uint64_t>(c[(k + 1) % 3]);
            edges.emplace_back(std::min(u, v) << 32 | std::max(u, v), static_cast<std::uint32_t>(3 * t + k));
        }
    }
    std::sort(edges.begin(), edges.end());
    std::vector<int> across(3 * count, -1);
    for (std::size_t a = 0; a < edges.size();) {
        std::size_t b = a + 1;
        while (b < edges.size() && edges[b].first == edges[a].first)
            ++b;
        const auto cornerOf = [&triangle](std::uint32_t e) { return triangle(e / 3)[e % 3]; };
        if (b - a == 2 && cornerOf(edges[a].second) != cornerOf(edges[a + 1].second)) {
            across[edges[a].second] = static_cast<int>(edges[a + 1].second / 3);
            across[edges[a + 1].second] = static_cast<int>(edges[a].second / 3);
        } else if (b - a > 1) {
            for (std::size_t e = a; e < b; ++e)
                across[edges[e].second] = -2;
        }
        a = b;
    }
    // Each block's outline: the edges of its triangles with no triangle of the block across them.
    cut.outline.assign(static_cast<std::size_t>(2 * perFace), {});
    std::vector<std::pair<int, int>> rim;
    for (int block = 0; block < 2 * perFace; ++block) {
        const int i = block % cut.columns, j = (block % perFace) / cut.columns;
        const auto inBlock = [&](int patch) {
            const int d = patch - block;
            return patch / perFace == block / perFace &&
                   (d == 0 || (d == 1 && i + 1 < cut.columns) || (d == cut.columns && j + 1 < cut.rows) ||
                    (d == cut.columns + 1 && i + 1 < cut.columns && j + 1 < cut.rows));
        };
        rim.clear();
        bool plain = true;
        for (int d : {0, 1, cut.columns, cut.columns + 1}) {
            const int patch = block + d;
            if (patch >= 2 * perFace || !inBlock(patch))
                continue;
            for (int m = cut.start[static_cast<std::size_t>(patch)];
                 m < cut.start[static_cast<std::size_t>(patch) + 1] && plain; ++m) {
                const std::array<int, 3>& c =
                    triangle(static_cast<std::size_t>(cut.members[static_cast<std::size_t>(m)]));
                for (int k = 0; k < 3; ++k) {
                    const int other =
                        across[3 * static_cast<std::size_t>(cut.members[static_cast<std::size_t>(m)]) + k];
                    if (other == -2)
                        plain = false;
                    else if (other == -1 || !inBlock(cut.patchOf[static_cast<std::size_t>(other)]))
                        rim.emplace_back(c[k], c[(k + 1) % 3]);
                }
            }
        }
        if (!plain || rim.size() < 3)
            continue;
        std::sort(rim.begin(), rim.end());
        // The rim's loops, each followed from an edge not yet taken until it comes back to it.
        // Where two loops touch at a corner (the block's triangles meet there across a gap), the
        // edge taken from it is the one that keeps the block on the same side as the edge that came
        // in: the first turning from the way back clockwise (counter-clockwise on the lower face,
        // whose triangles run clockwise seen from above).
        const double sense = block < perFace ? 1.0 : -1.0;
        std::vector<std::uint8_t> taken(rim.size(), 0);
        std::vector<int> loops;
        bool traced = true;
        for (std::size_t start = 0; start < rim.size() && traced; ++start) {
            if (taken[start])
                continue;
            std::size_t edge = start;
            std::size_t steps = 0;
            do {
                taken[edge] = 1;
                loops.push_back(rim[edge].first);
                const int from = rim[edge].first, at = rim[edge].second;
                const auto first =
                    std::lower_bound(rim.begin(), rim.end(), std::make_pair(at, std::numeric_limits<int>::min()));
                const auto last =
                    std::upper_bound(rim.begin(), rim.end(), std::make_pair(at, std::numeric_limits<int>::max()));
                if (first == last) {
                    traced = false;
                    break;
                }
                std::size_t next = static_cast<std::size_t>(first - rim.begin());
                if (last - first > 1) {
                    const double bx = p[from].x - p[at].x, by = p[from].y - p[at].y;
                    double least = std::numeric_limits<double>::infinity();
                    for (auto e = first; e != last; ++e) {
                        const double ex = p[e->second].x - p[at].x, ey = p[e->second].y - p[at].y;
                        double turn = std::atan2(sense * (bx * ey - by * ex), bx * ex + by * ey);
                        turn = turn <= 0.0 ? -turn : kWholeTurn - turn;  // clockwise from the way back
                        if (turn < least) {
                            least = turn;
                            next = static_cast<std::size_t>(e - rim.begin());
                        }
                    }
                }
                if (taken[next] && next != start)
                    traced = false;
                edge = next;
            } while (traced && edge != start && ++steps <= rim.size());
            loops.push_back(-1);
        }
        if (traced && std::all_of(taken.begin(), taken.end(), [](std::uint8_t t) { return t != 0; }))
            cut.outline[static_cast<std::size_t>(block)] = std::move(loops);
    }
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
    const SlabPatches& cut = slab.patches;
    const bool patched = cut.size > 0.0 && cut.patchOf.size() == slab.upper.size() + slab.lower.size();
    thread_local std::vector<BentTriangle> tris;
    thread_local std::vector<int> trisOf;  // the place in tris of each triangle of the slab, -1 none
    tris.clear();
    tris.reserve(slab.upper.size() + slab.lower.size());
    trisOf.assign(slab.upper.size() + slab.lower.size(), -1);
    std::size_t index = 0;
    for (int face = 0; face < 2; ++face) {
        const std::size_t first = tris.size();
        for (const std::array<int, 3>& corner : face == 0 ? slab.upper : slab.lower) {
            const std::size_t slabIndex = index++;
            const Point3D &a = bent[corner[0]], &b = bent[corner[1]], &c = bent[corner[2]];
            const Point3D normal = (b - a).cross(c - a);
            const double twice = normal.length();
            if (!(twice > 0.0) || !std::isfinite(twice))
                continue;
            BentTriangle t;
            t.corner = corner;
            t.face = face;
            t.patch = patched ? cut.patchOf[slabIndex] : -1;
            trisOf[slabIndex] = static_cast<int>(tris.size());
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
    // Pairs within a block of the slab that lies flat are not looked at (blocksLyingFlat), nor is
    // a triangle whose box meets those of its own such blocks alone.
    std::vector<std::uint8_t> flatBlocks;
    std::vector<std::uint32_t> among;
    if (patched) {
        const std::vector<PatchSummary> summary = summarizePatches(cut, tris, trisOf);
        flatBlocks = blocksLyingFlat(cut, summary, bent);
        among = trianglesToSearch(cut, tris, trisOf, flatBlocks, summary);
    } else {
        among.resize(tris.size());
        std::iota(among.begin(), among.end(), std::uint32_t{0});
    }
    const auto knownApart = [&](const BentTriangle& A, const BentTriangle& B) {
        return patched && shareFlatBlock(cut, flatBlocks, A.patch, B.patch);
    };
    // What the walls cover twice is the area of the union of the pairs' overlaps, each place once
    // (areaCoveredTwice), measured up to `measured`: a fold that covers more is said to cover at
    // least that. The bounds settle most slabs before any union is taken: walls whose overlaps
    // add up to a trace at most cover no more than that, and a single overlap above a trace is a
    // fold. A large slab is searched a stretch at a time, its triangles laid from the curve's
    // start up to a 128th of the way it is laid along, then each time 1.41 times as far: once the
    // overlaps among those cover more than `measured`, the verdict is certain, and the places
    // named are those of the overlaps found there (the stretches are those of the triangles'
    // places along the curve, the same however the search is made).
    const double measured = kMeasuredTraces * trace;
    std::vector<Overlap> found;
    double total = -1.0;  // not yet measured
    double firstArc = std::numeric_limits<double>::infinity(), lastArc = -firstArc;
    for (const BentTriangle& t : tris) {
        firstArc = std::min(firstArc, t.arc);
        lastArc = std::max(lastArc, t.arc);
    }
    const TriangleBoxes boxes = triangleBoxes(tris);
    std::vector<std::uint32_t> stretch;
    for (double part = 1.0 / 128.0;; part *= 1.4142135623730951) {
        total = -1.0;
        if (tris.size() < kSearchedByStretches || !(part < 1.0) || !(lastArc > firstArc)) {
            found = overlaps(tris, boxes, among, knownApart, bent, 1e-9 * trace);
            break;
        }
        const double last = firstArc + part * (lastArc - firstArc);
        stretch.clear();
        for (std::uint32_t i : among)
            if (tris[i].arc <= last)
                stretch.push_back(i);
        found = overlaps(tris, boxes, stretch, knownApart, bent, 1e-9 * trace);
        std::array<double, 3> sums{};
        for (const Overlap& o : found)
            sums[static_cast<std::size_t>(o.faces)] += o.area;
        // The union of some of them is no larger than that of all: the first few thousand
        // (those about a few places) often settle it.
        if (*std::max_element(sums.begin(), sums.end()) > measured) {
            for (std::size_t count = 4096; !(total > measured); count *= 2) {
                total = areaCoveredTwice(found, count, tris, bent, measured);
                if (count >= found.size())
                    break;
            }
            if (total > measured)
                break;
        }
    }
    if (total < 0.0) {
        // No class of faces whose overlaps add up to more than a trace covers more than a trace.
        std::array<double, 3> sums{};
        for (const Overlap& o : found)
            sums[static_cast<std::size_t>(o.faces)] += o.area;
        if (!(*std::max_element(sums.begin(), sums.end()) > trace))
            return std::nullopt;
        total = areaCoveredTwice(found, found.size(), tris, bent, measured);
    }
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
