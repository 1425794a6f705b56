// Packed pair matrices over a list of lines and the pair measures of line merging.
#include <CGAL/Simple_cartesian.h>
#include <CGAL/squared_distance_2.h>

#include <algorithm>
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

}  // namespace

int CMultiPolygon::sumIntRange(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    // Sum of a..b: (a + b)(b - a + 1) / 2, in 64 bits to keep large lists exact.
    const long long s = (static_cast<long long>(a) + b) * (static_cast<long long>(b) - a + 1) / 2;
    return static_cast<int>(s);
}

int CMultiPolygon::PositionInPairDistanceMatrix(int a, int b, int n)
{
    if (a < 0 || b < 0 || a == b) {
        showErrorMessage("PositionInPairDistanceMatrix: bad Line idx");
        return -1;
    }
    const int lo = std::min(a, b), hi = std::max(a, b);
    if (lo == 0)
        return hi - 1;
    return sumIntRange(n - 1, n - lo) + hi - lo - 1;
}

void CMultiPolygon::buildSegmentDistanceMatrix(const std::vector<int>* lines, bool print)
{
    const std::vector<int> list = listOrAll(lines, getLineNum());
    const int k = static_cast<int>(list.size());
    if (k == 0)
        return;
    m_segDistMat.assign(static_cast<size_t>(sumIntRange(k - 1, 1)), 0.0f);
    if (print)
        std::printf("*Build Segments line distances matrix...");
    std::vector<std::vector<Segment>> edges;
    edges.reserve(static_cast<size_t>(k));
    for (int idx : list)
        edges.push_back(getLine(idx) ? edgesOf(*getLine(idx)) : std::vector<Segment>());
    size_t pos = 0;
    for (int i = 0; i < k; ++i) {
        for (int j = i + 1; j < k; ++j, ++pos) {
            const double d = smallestEdgeDistance(edges[static_cast<size_t>(i)], edges[static_cast<size_t>(j)]);
            m_segDistMat[pos] = static_cast<float>(std::sqrt(d));
            if (print)
                std::printf("(%d,%d)=%g\t", list[static_cast<size_t>(i)], list[static_cast<size_t>(j)],
                            static_cast<double>(m_segDistMat[pos]));
        }
    }
    if (print)
        std::printf("done.\t%d dists computed.*\n", static_cast<int>(m_segDistMat.size()));
}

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
            int which = indexOfMin4(d[0], d[1], d[2], d[3]);
            if (which == 0)
                which = 1;
            const bool aFirst = which <= 2;
            const bool bFirst = which == 1 || which == 3;
            const Point2D P = aFirst ? a0 : a1;
            const Point2D Q = bFirst ? b0 : b1;
            const Point2D tA = aFirst ? a->m_startDir : a->m_endDir;
            const Point2D tB = bFirst ? b->m_startDir : b->m_endDir;
            Point2D D = Q - P;
            D.normalizeWithLength();
            const float thetaA = clampedAcosDegrees(static_cast<float>(-D.dot(tA)));
            const float thetaB = clampedAcosDegrees(static_cast<float>(D.dot(tB)));
            float v = 1.0f;
            if (m_colinearByGap) {
                const float sumLen = b->m_length + a->m_length;
                v = sumLen > 0.0f ? static_cast<float>(std::sqrt(d[which - 1]) / sumLen) : 0.0f;
            }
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
        fillScratch(m_fitPoints, pts, ptrs);
        fitLineDirection(dir, ptrs.data(), static_cast<int>(ptrs.size()));
    };
    double da[2] = {0, 0}, db[2] = {0, 0};
    zoneDirection(*a, da);
    zoneDirection(*b, db);
    const float dot = std::fabs(static_cast<float>(da[0] * db[0] + da[1] * db[1]));
    return clampedAcosDegrees(dot);
}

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
