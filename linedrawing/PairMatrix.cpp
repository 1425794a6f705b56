// Packed pair matrices over a list of lines and the pair measures of line merging.
#include <CGAL/Simple_cartesian.h>
#include <CGAL/squared_distance_2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "support/Messages.h"
#include "linedrawing/LineAnalysisUtil.h"
#include "linedrawing/MultiPolygon.h"
#include "numerics/Fitting.h"

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using Segment = Kernel::Segment_2;
using KPoint = Kernel::Point_2;

// Segments between consecutive vertices, n - 1 for n vertices. No closing edge is added, and a
// line of fewer than two vertices gives none.
std::vector<Segment> edgesOf(const CPolygon& line)
{
    std::vector<Segment> out;
    const auto& v = line.vertices();
    for (size_t e = 0; e + 1 < v.size(); ++e)
        out.emplace_back(KPoint(v[e]->x, v[e]->y), KPoint(v[e + 1]->x, v[e + 1]->y));
    return out;
}

// The smallest squared distance between the edges of two lines; with `tanSum`, also the sum of
// |t_e . t_f| over the edge pairs within `threshold` (a squared distance).
double smallestEdgeDistance(const std::vector<Segment>& ea, const std::vector<Segment>& eb,
                            const std::vector<Point2D>* ta = nullptr, const std::vector<Point2D>* tb = nullptr,
                            float threshold = 0.0f, double* tanSum = nullptr)
{
    // Returns infinity when either line has no edge. When tanSum is given, ta and tb must be given
    // too. Edge indices are checked against the tangent lists, so an edge without a tangent adds
    // nothing.
    double best = std::numeric_limits<double>::infinity();
    for (size_t e = 0; e < ea.size(); ++e) {
        for (size_t f = 0; f < eb.size(); ++f) {
            const double d = CGAL::squared_distance(ea[e], eb[f]);
            best = std::min(best, d);
            if (tanSum && d <= threshold && e < ta->size() && f < tb->size())
                *tanSum += std::fabs((*ta)[e].dot((*tb)[f]));
        }
    }
    return best;
}

// The edges of a line with their bounding boxes, for smallestEdgeDistanceBounded.
struct BoundedEdges {
    std::vector<Segment> edges;
    std::vector<std::array<double, 4>> boxes;  // min x, min y, max x, max y per edge
    std::array<double, 4> box{};               // of the whole line
    double extent = 0.0;                       // largest coordinate magnitude
    bool finite = true;                        // every coordinate is a finite number
};

BoundedEdges boundedEdgesOf(const CPolygon* line)
{
    // A null line gives no edges, an inverted infinite box, extent 0 and finite true, so every
    // distance to it comes out as infinity.
    BoundedEdges b;
    if (line)
        b.edges = edgesOf(*line);
    b.boxes.reserve(b.edges.size());
    b.box = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const Segment& e : b.edges) {
        const double x0 = e.source().x(), y0 = e.source().y(), x1 = e.target().x(), y1 = e.target().y();
        for (double c : {x0, y0, x1, y1}) {
            b.finite = b.finite && std::isfinite(c);
            b.extent = std::max(b.extent, std::fabs(c));
        }
        const std::array<double, 4> box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
        b.boxes.push_back(box);
        b.box = {std::min(b.box[0], box[0]), std::min(b.box[1], box[1]), std::max(b.box[2], box[2]),
                 std::max(b.box[3], box[3])};
    }
    // Beyond this the squared gaps could overflow: such lines are not pruned.
    b.finite = b.finite && b.extent < 1e150;
    return b;
}

// Squared distance between two boxes: a lower bound of the distance between anything in them.
inline double boxGapSq(const std::array<double, 4>& a, const std::array<double, 4>& b)
{
    // For x ranges [0,2] and [5,6], dx is 3; overlapping y ranges give dy = 0, so the result is 9.
    const double dx = std::max({0.0, a[0] - b[2], b[0] - a[2]});
    const double dy = std::max({0.0, a[1] - b[3], b[1] - a[3]});
    return dx * dx + dy * dy;
}

// The same value as smallestEdgeDistance(a.edges, b.edges), bit for bit: an edge pair is skipped
// only when its boxes are farther apart than the best distance so far plus a margin far above
// the rounding error of the library's distance (1e-9 of the coordinates' magnitude), so a skipped
// pair could not have lowered the minimum. Lines with a coordinate that is not finite, or huge,
// are not pruned.
double smallestEdgeDistanceBounded(const BoundedEdges& a, const BoundedEdges& b)
{
    if (!a.finite || !b.finite)
        return smallestEdgeDistance(a.edges, b.edges);
    // With coordinates up to 1000, the margin is about 1e-6.
    const double margin = 1e-9 * (1.0 + std::max(a.extent, b.extent));
    double best = std::numeric_limits<double>::infinity();
    double limit = best;  // skip boxes whose squared gap is above this
    for (size_t e = 0; e < a.edges.size(); ++e) {
        // Testing against the whole box of b first lets an edge skip the inner loop when no edge
        // of b can be close enough.
        if (boxGapSq(a.boxes[e], b.box) > limit)
            continue;
        for (size_t f = 0; f < b.edges.size(); ++f) {
            if (boxGapSq(a.boxes[e], b.boxes[f]) > limit)
                continue;
            const double d = CGAL::squared_distance(a.edges[e], b.edges[f]);
            if (d < best) {
                best = d;
                // The limit is widened by the margin, so pairs whose boxes are just as close as
                // the best distance are still measured: with best 4, r is 2 plus the margin.
                const double r = std::sqrt(best) + margin;
                limit = r * r;
            }
        }
    }
    return best;
}

}  // namespace

// The order of the bounds does not matter: sumIntRange(3, 1) is 6. The product is exact in 64
// bits, but the result is narrowed to int.
int CMultiPolygon::sumIntRange(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    // Sum of a..b: (a + b)(b - a + 1) / 2, in 64 bits to keep large lists exact.
    const long long s = (static_cast<long long>(a) + b) * (static_cast<long long>(b) - a + 1) / 2;
    return static_cast<int>(s);
}

// The matrix is a packed upper triangle, stored row by row by the lower index, in the order the
// build loops fill it. Rows 0..lo-1 hold n-1, n-2, ..., n-lo cells, which is sumIntRange(n-1,
// n-lo). For n = 4, the pairs (0,1) (0,2) (0,3) (1,2) (1,3) (2,3) map to 0..5; (2,3) gives 5 + 3 -
// 2 - 1 = 5. The indices are not checked against n.
int CMultiPolygon::PositionInPairDistanceMatrix(int a, int b, int n)
{
    // A negative index, or a line paired with itself, has no cell: the result is -1, after an
    // error message.
    if (a < 0 || b < 0 || a == b) {
        showErrorMessage("PositionInPairDistanceMatrix: bad Line idx");
        return -1;
    }
    const int lo = std::min(a, b), hi = std::max(a, b);
    if (lo == 0)
        return hi - 1;
    return sumIntRange(n - 1, n - lo) + hi - lo - 1;
}

// Matrix positions are positions in list, not line indices. k entries take k(k-1)/2 cells, so
// sumIntRange(k - 1, 1) is 6 for k = 4. An empty list leaves the previous matrix as it was. Each
// cell holds the distance itself, the square root of the squared edge result.
void CMultiPolygon::buildSegmentDistanceMatrix(const std::vector<int>* lines, bool print)
{
    const std::vector<int> list = listOrAll(lines, getLineNum());
    const int k = static_cast<int>(list.size());
    if (k == 0)
        return;
    m_segDistMat.assign(static_cast<size_t>(sumIntRange(k - 1, 1)), 0.0f);
    if (print)
        std::printf("*Build Segments line distances matrix...");
    std::vector<BoundedEdges> edges;
    edges.reserve(static_cast<size_t>(k));
    for (int idx : list)
        edges.push_back(boundedEdgesOf(getLine(idx)));
    size_t pos = 0;
    // pos runs through the pairs in the same order PositionInPairDistanceMatrix uses.
    for (int i = 0; i < k; ++i) {
        for (int j = i + 1; j < k; ++j, ++pos) {
            const double d = smallestEdgeDistanceBounded(edges[static_cast<size_t>(i)], edges[static_cast<size_t>(j)]);
            m_segDistMat[pos] = static_cast<float>(std::sqrt(d));
            if (print)
                std::printf("(%d,%d)=%g\t", list[static_cast<size_t>(i)], list[static_cast<size_t>(j)],
                            static_cast<double>(m_segDistMat[pos]));
        }
    }
    if (print)
        std::printf("done.\t%d dists computed.*\n", static_cast<int>(m_segDistMat.size()));
}

// Each cell is the edge distance plus 100 times the summed |cos| of the edge pairs whose squared
// distance is within threshold, so close parallel stretches raise it. A distance of 2 with two
// such pairs of |cos| 1 and 0.5 gives 152. Every edge pair is visited, with no pruning.
void CMultiPolygon::buildSegTanDistMatrix(const std::vector<int>* lines, float threshold)
{
    const std::vector<int> list = listOrAll(lines, getLineNum());
    const int k = static_cast<int>(list.size());
    if (k == 0)
        return;
    m_segTanDistMat.resize(static_cast<size_t>(sumIntRange(k - 1, 1)));
    std::vector<std::vector<Segment>> edges;
    std::vector<std::vector<Point2D>> tangents;
    for (int idx : list) {
        // A missing line gets no edges and no tangents, so its cells are infinity.
        CPolygon* line = getLine(idx);
        edges.push_back(line ? edgesOf(*line) : std::vector<Segment>());
        tangents.emplace_back();
        if (line)
            line->computeTangents(tangents.back());
    }
    size_t pos = 0;
    for (int i = 0; i < k; ++i) {
        for (int j = i + 1; j < k; ++j, ++pos) {
            double sum = 0.0;
            const double d = smallestEdgeDistance(edges[static_cast<size_t>(i)], edges[static_cast<size_t>(j)],
                                                  &tangents[static_cast<size_t>(i)], &tangents[static_cast<size_t>(j)],
                                                  threshold, &sum);
            m_segTanDistMat[pos] = static_cast<float>(std::sqrt(d) + 100.0 * sum);
        }
    }
}

// The table keeps both directions for each pair, with rows and columns at list positions, while
// the packed matrix keeps the larger of the two. Trees are looked up by line index, the table by
// list position.
void CMultiPolygon::buildNearestVertexMatrix(const std::vector<int>* lines)
{
    const std::vector<int> list = listOrAll(lines, getLineNum());
    const int k = static_cast<int>(list.size());
    if (k == 0)
        return;
    buildSearchTrees(false);
    m_nnDistMat.assign(static_cast<size_t>(sumIntRange(k - 1, 1)), 0.0f);
    m_nnDistTable.resize(static_cast<size_t>(k));
    for (auto& row : m_nnDistTable)
        row.resize(static_cast<size_t>(k), -1.0f);
    // Smallest over the vertices of `from` of the squared distance to the nearest vertex of `to`.
    auto oneWay = [this](int from, int to) {
        const CPolygon* line = getLine(from);
        // A missing line or tree index gives 0, and a line without vertices gives infinity.
        if (!line || to < 0 || to >= static_cast<int>(m_kdTrees.size()))
            return 0.0f;
        double best = std::numeric_limits<double>::infinity();
        int idx = 0;
        double d = 0.0;
        for (const Point2D* p : line->vertices())
            if (m_kdTrees[static_cast<size_t>(to)]->kSearch(p->x, p->y, 1, &idx, &d) == 1)
                best = std::min(best, d);
        return static_cast<float>(best);
    };
    size_t pos = 0;
    for (int i = 0; i < k; ++i) {
        for (int j = i + 1; j < k; ++j, ++pos) {
            const float tij = oneWay(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
            const float tji = oneWay(list[static_cast<size_t>(j)], list[static_cast<size_t>(i)]);
            m_nnDistTable[static_cast<size_t>(i)][static_cast<size_t>(j)] = tij;
            m_nnDistTable[static_cast<size_t>(j)][static_cast<size_t>(i)] = tji;
            m_nnDistMat[pos] = tij >= tji ? tij : tji;
        }
    }
}

void CMultiPolygon::buildCenterDistanceMatrix(const std::vector<int>* lines)
{
    const std::vector<int> list = listOrAll(lines, getLineNum());
    const int k = static_cast<int>(list.size());
    if (k == 0)
        return;
    m_centerDistMat.assign(static_cast<size_t>(sumIntRange(k - 1, 1)), 0.0f);
    std::vector<Point2D> centres;
    for (int idx : list)
        centres.push_back(getLine(idx) ? getLine(idx)->centerPoint() : Point2D());
    size_t pos = 0;
    for (int i = 0; i < k; ++i)
        for (int j = i + 1; j < k; ++j, ++pos)
            m_centerDistMat[pos] = static_cast<float>(
                std::sqrt(centres[static_cast<size_t>(i)].squaredDistance(centres[static_cast<size_t>(j)])));
}

// Each pair is judged at its nearest ends. Pairs with a missing or empty line keep the 0 set by
// assign.
void CMultiPolygon::buildColinearityMatrix(const std::vector<int>* lines, bool print)
{
    const std::vector<int> list = listOrAll(lines, getLineNum());
    const int k = static_cast<int>(list.size());
    if (k == 0)
        return;
    m_colinearMat.assign(static_cast<size_t>(sumIntRange(k - 1, 1)), 0.0f);
    if (print)
        std::printf("*Build Colinearity line distances matrix...");
    for (int idx : list)
        if (CPolygon* line = getLine(idx))
            line->computeEndDirections();
    size_t pos = 0;
    for (int i = 0; i < k; ++i) {
        for (int j = i + 1; j < k; ++j, ++pos) {
            const CPolygon* a = getLine(list[static_cast<size_t>(i)]);
            const CPolygon* b = getLine(list[static_cast<size_t>(j)]);
            if (!a || !b || a->getVertexNum() < 1 || b->getVertexNum() < 1)
                continue;
            const Point2D& a0 = *a->firstVertex();
            const Point2D& a1 = *a->lastVertex();
            const Point2D& b0 = *b->firstVertex();
            const Point2D& b1 = *b->lastVertex();
            const double d[4] = {a0.squaredDistance(b0), a0.squaredDistance(b1), a1.squaredDistance(b0),
                                 a1.squaredDistance(b1)};
            // which selects d[which - 1]: 1 is first-first, 2 first-last, 3 last-first and 4
            // last-last; 0 is treated as 1.
            int which = indexOfMin4(d[0], d[1], d[2], d[3]);
            if (which == 0)
                which = 1;
            const bool aFirst = which <= 2;
            const bool bFirst = which == 1 || which == 3;
            const Point2D P = aFirst ? a0 : a1;
            const Point2D Q = bFirst ? b0 : b1;
            const Point2D tA = aFirst ? a->m_startDir : a->m_endDir;
            const Point2D tB = bFirst ? b->m_startDir : b->m_endDir;
            // D points from the chosen end of a to that of b. thetaA measures tA against -D, and
            // thetaB measures tB against D.
            Point2D D = Q - P;
            D.normalizeWithLength();
            const float thetaA = clampedAcosDegrees(static_cast<float>(-D.dot(tA)));
            const float thetaB = clampedAcosDegrees(static_cast<float>(D.dot(tB)));
            float v = 1.0f;
            // With the gap option, v is the end gap over the summed lengths, so a gap of 2 with
            // lengths 6 and 4 gives 0.2. Lines of zero total length give 0.
            if (m_colinearByGap) {
                const float sumLen = b->m_length + a->m_length;
                v = sumLen > 0.0f ? static_cast<float>(std::sqrt(d[which - 1]) / sumLen) : 0.0f;
            }
            // Both angles at 0 give M = 360 and the entry v; both at 90 give M = 180 and an entry
            // of 0.25 v.
            const float M = 360.0f - (thetaA + thetaB);
            const float entry = (M / 360.0f) * (M / 360.0f) * v;
            m_colinearMat[pos] = entry;
            if (print)
                std::printf("(%d,%d)= A%g, disE=%g, %g\t", list[static_cast<size_t>(i)], list[static_cast<size_t>(j)],
                            static_cast<double>(M), static_cast<double>(v), static_cast<double>(entry));
        }
    }
    if (print)
        std::printf("done.\t%d dists computed.*\n", static_cast<int>(m_colinearMat.size()));
}

// Compares the zones computeLineCoverage left in m_selectedVertices. 90 is returned when either
// zone has fewer than two vertices. The absolute dot product ignores the signs of the directions,
// so opposite fits count as parallel.
float CMultiPolygon::angleBetweenLines(int i, int j)
{
    CPolygon* a = getLine(i);
    CPolygon* b = getLine(j);
    if (!a || !b || a->m_selectedVertices.size() < 2 || b->m_selectedVertices.size() < 2)
        return 90.0f;
    auto zoneDirection = [this](const CPolygon& line, double dir[2]) {
        // A zone may hold any number of vertices: the scratch buffer grows to take them.
        std::vector<Point2D> pts;
        for (int v : line.m_selectedVertices)
            if (const Point2D* p = line.getVertex(v))
                pts.push_back(*p);
        std::vector<const Point2D*> ptrs;
        // The points are copied into the member scratch m_fitPoints and passed as pointers into
        // it.
        fillScratch(m_fitPoints, pts, ptrs);
        fitLineDirection(dir, ptrs.data(), static_cast<int>(ptrs.size()));
    };
    double da[2] = {0, 0}, db[2] = {0, 0};
    zoneDirection(*a, da);
    zoneDirection(*b, db);
    const float dot = std::fabs(static_cast<float>(da[0] * db[0] + da[1] * db[1]));
    return clampedAcosDegrees(dot);
}

// When both magnitudes are at least 1, each is squared. Otherwise the smaller becomes 1 and the
// other the squared ratio. a = 3, b = 2 give 9 and 4; a = 0.5, b = 2 give 1 and 16; equal
// magnitudes under 1 give 1 and 1.
void CMultiPolygon::squaredRatios(float a, float b, float& ra, float& rb)
{
    const float p = std::fabs(a), q = std::fabs(b);
    if (p >= 1.0f && q >= 1.0f) {
        ra = p * p;
        rb = q * q;
    } else if (p < q) {
        ra = 1.0f;
        rb = (q / p) * (q / p);
    } else {
        ra = (p / q) * (p / q);
        rb = 1.0f;
    }
}
