// Resampling (uniform, lossless, by segment length), merging of short segments and
// straightening by a least-squares line fit.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <new>

#include "support/Messages.h"
#include "numerics/Fitting.h"
#include "platform/core/Text.h"
#include "polygon/LineFitCgal.h"
#include "polygon/Polygon.h"

namespace {

// New vertex objects on their way to setVertices; deleted again if building them fails.
struct NewVertices {
    // Owns the new points until moveTo; the destructor deletes whatever is still listed, for
    // instance when an allocation throws midway.
    std::vector<Point2D*> pts;
    NewVertices() = default;
    NewVertices(const NewVertices&) = delete;
    NewVertices& operator=(const NewVertices&) = delete;
    ~NewVertices()
    {
        for (Point2D* p : pts)
            delete p;
    }
    void add(const Point2D& p)
    {
        // The unique_ptr frees the new point if push_back throws; it lets go only once pts holds
        // the pointer.
        auto q = std::make_unique<Point2D>(p);
        pts.push_back(q.get());
        q.release();
    }
    // Hands the vertices over to the polygon.
    void moveTo(CPolygon& poly)
    {
        // The swap empties pts first, so the destructor deletes none of the points handed to
        // setVertices.
        std::vector<Point2D*> out;
        out.swap(pts);
        poly.setVertices(out);
    }
};

void reportNoMemory()
{
    frameworkMessageBox("Unable to allocate sufficient memory for polygon");
}

}  // namespace

void CPolygon::resampleUniform(int n, bool lossless)
{
    // A std::bad_alloc while building vertices ends in a message; the points built so far are
    // freed as the NewVertices object unwinds.
    try {
        resampleUniformUnchecked(n, lossless);
    } catch (const std::bad_alloc&) {
        reportNoMemory();
    }
}

void CPolygon::resampleUniformUnchecked(int n, bool lossless)
{
    const int c = getVertexNum();
    // Lossless: every vertex is kept and n - c new points are spread over the edges by their share
    // of length(). Example: open, edges 3 and 1, c = 3, n = 7: u is 3 on the first edge and 1 on
    // the second, giving 1 + 3 + 1 + 1 + 1 = 7 points. When n is below c, u is never positive and
    // only copies come out.
    if (lossless) {
        const float total = length();
        const float extra = static_cast<float>(static_cast<double>(n) - c);  // no int overflow
        if (n == c || c < 2 || !(total > 0.0f))
            return;  // nothing to add, or a line of zero length with no direction to add along
        NewVertices pts;
        for (int j = 0; j + 1 < c; ++j) {
            const Point2D& p = *m_pts[static_cast<size_t>(j)];
            const Point2D& q = *m_pts[static_cast<size_t>(j + 1)];
            pts.add(Point2D(p));
            // Truncation drops the fractions, so the result can have fewer than n vertices.
            const int u = static_cast<int>(m_edgeLengths[static_cast<size_t>(j)] / total * extra);
            for (int t = 0; t < u; ++t)
                pts.add(Point2D(p + (q - p) * (static_cast<double>(t + 1) / (u + 1))));
        }
        const Point2D& last = *m_pts[static_cast<size_t>(c - 1)];
        pts.add(Point2D(last));
        // The closing edge gets points only when m_edgeLengths holds one length per vertex, that
        // is an entry for the closing edge.
        if (m_closed && m_edgeLengths.size() == static_cast<size_t>(c)) {
            const Point2D& first = *m_pts[0];
            const int u = static_cast<int>(m_edgeLengths[static_cast<size_t>(c - 1)] / total * extra);
            for (int t = 0; t < u; ++t)
                pts.add(Point2D(last + (first - last) * (static_cast<double>(t + 1) / (u + 1))));
        }
        pts.moveTo(*this);
        return;
    }

    if (n <= 2 || c < 2)
        return;
    // Cumulative lengths; a closed polygon has one more entry for its closing edge.
    std::vector<double> s(1, 0.0);
    for (int j = 1; j < c; ++j)
        s.push_back(s.back() + (*m_pts[static_cast<size_t>(j)] - *m_pts[static_cast<size_t>(j - 1)]).length());
    if (m_closed)
        s.push_back(s.back() + (*m_pts[0] - *m_pts[static_cast<size_t>(c - 1)]).length());
    const double total = s.back();
    if (!(total > 0.0))
        return;  // every vertex at one place: there is nothing to space out
    const int entries = static_cast<int>(s.size());
    // m intervals along the total length: an open line places n points with both ends included,
    // while a closed one places n + 1 and drops the last, which repeats the first.
    const int m = m_closed ? n : n - 1;
    NewVertices pts;
    pts.pts.reserve(static_cast<size_t>(m) + 1);
    for (int k = 0; k <= m; ++k) {
        const double w = static_cast<double>(k) / m * total;
        int i = 0;
        // Finds the first cumulative length above w, so s[i - 1] <= w < s[i], and hi - lo is never
        // zero even across repeated vertices; s[0] is 0, so i is at least 1. Example: open (0,0),
        // (2,0), (2,2), n = 3: s = 0, 2, 4 and for k = 1, w = 2 gives i = 2, e = 0, and the point
        // (2,0).
        while (i < entries && !(w < s[static_cast<size_t>(i)]))
            ++i;
        const Point2D& p = *m_pts[static_cast<size_t>((i - 1 + c) % c)];
        const Point2D& q = *m_pts[static_cast<size_t>(i % c)];
        const double lo = s[static_cast<size_t>(i - 1)];
        // At w == total no entry is above w and i == entries; lo is then total, so e is 0 and the
        // point is exactly the last vertex (open) or vertex 0 (closed, dropped below).
        const double hi = i < entries ? s[static_cast<size_t>(i)] : s[0];
        const double e = (w - lo) / (hi - lo);
        pts.add(Point2D(p * (1.0 - e) + q * e));
    }
    if (m_closed) {
        delete pts.pts.back();
        pts.pts.pop_back();
    }
    pts.moveTo(*this);
}

void CPolygon::resampleLossless(int n)
{
    try {
        resampleLosslessUnchecked(n);
    } catch (const std::bad_alloc&) {
        reportNoMemory();
    }
}

void CPolygon::resampleLosslessUnchecked(int n)
{
    std::fputs("lossless resample\n", stderr);
    const int c = getVertexNum();
    // The long long difference keeps n - c from overflowing; nothing is done unless at least one
    // point is to be added.
    if (static_cast<long long>(n) - c < 1 || c < 2)
        return;
    const int extra = n - c;
    const float total = length();
    if (!(total > 0.0f))
        return;  // a line of zero length has no edge to add points along
    // Only the c - 1 edges from vertex 0 to vertex c - 1 receive points.
    std::vector<int> k(static_cast<size_t>(c - 1), 0);
    int placed = 0;
    for (int j = 0; j + 1 < c; ++j) {
        // Example: edges 3 and 1, total 4, extra 3: the shares truncate to 2 and 0, leaving a
        // residue of 1 for the longest edge, so k becomes {3, 0} and the result has 4 + 1 + 1 = 6
        // = n points.
        k[static_cast<size_t>(j)] = static_cast<int>(static_cast<float>(extra) * m_edgeLengths[static_cast<size_t>(j)] / total);
        placed += k[static_cast<size_t>(j)];
    }
    int residue = extra - placed;
    if (residue > c - 1)
        showErrorMessage("residu: %d larger than NV-1 :%d", residue, c);
    if (residue > 0) {
        // Edges by length; of equal lengths only the first edge is listed.
        std::map<float, int> byLength;
        for (int j = 0; j + 1 < c; ++j)
            byLength.emplace(m_edgeLengths[static_cast<size_t>(j)], j);
        // Longest first; when the residue outlasts the list it starts again at the longest edge.
        auto it = byLength.rbegin();
        for (int r = 0; r < residue; ++r) {
            if (it == byLength.rend())
                it = byLength.rbegin();
            ++k[static_cast<size_t>(it->second)];
            ++it;
        }
    }
    NewVertices pts;
    pts.pts.reserve(static_cast<size_t>(n));
    for (int j = 0; j + 1 < c; ++j) {
        const Point2D& p = *m_pts[static_cast<size_t>(j)];
        const Point2D& q = *m_pts[static_cast<size_t>(j + 1)];
        const int kj = k[static_cast<size_t>(j)];
        // t = 0 is vertex j itself; t = 1 to kj are the evenly spaced new points before vertex j +
        // 1, which the next edge or the final add supplies.
        for (int t = 0; t <= kj; ++t)
            pts.add(Point2D((p * static_cast<double>(kj + 1 - t) + q * static_cast<double>(t)) / (kj + 1)));
    }
    pts.add(Point2D(*m_pts[static_cast<size_t>(c - 1)]));
    pts.moveTo(*this);
    update(true);
}

void CPolygon::resampleBySegmentLength(double segLen, bool lossless)
{
    if (segLen < 1.0) {
        showWarningMessage("Resampling failed : Minimal segment length(%0.3f) too small.", segLen);
        return;
    }
    // Rounds length / segLen to the nearest whole number of segments and adds one for the end
    // point: length 10 and segLen 3 give 4.83, so 4 vertices.
    const int n = static_cast<int>(length() / segLen + 1.5);
    resampleUniform(n, lossless);
    // Holes are resampled with the same segment length, each to its own vertex count.
    for (auto& hole : m_holes)
        if (hole)
            hole->resampleBySegmentLength(segLen, lossless);
}

namespace {

float squaredDistanceF(const Point2D& a, const Point2D& b)
{
    return static_cast<float>(a.squaredDistance(b));
}

}  // namespace

void CPolygon::mergeShortSegments(float len)
{
    if (getVertexNum() < 3)
        return;
    length();
    // Squared distances are compared with len * len, so no square root is needed; len 2 merges
    // points closer than 2.
    const float limit = len * len;
    // A short first edge drops vertex 1 rather than vertex 0, so the start point stays where it
    // is.
    if (squaredDistanceF(*m_pts[0], *m_pts[1]) < limit)
        eraseVertex(1);
    if (getVertexNum() < 3)
        return;
    if (getVertexNum() >= 4) {
        // Interior pairs (m, m + 1) with m + 1 up to the second-last vertex: a short one becomes
        // its midpoint and m stays, so a run of short edges collapses step by step. The last
        // vertex is not touched here.
        int m = 1;
        do {
            Point2D& a = *m_pts[static_cast<size_t>(m)];
            const Point2D& b = *m_pts[static_cast<size_t>(m + 1)];
            if (squaredDistanceF(a, b) < limit) {
                a = (a + b) * 0.5;
                eraseVertex(m + 1);
            } else {
                ++m;
            }
        } while (m < getVertexNum() - 2);
    }
    if (getVertexNum() < 3)
        return;
    int c = getVertexNum();
    // A short last edge drops the second-last vertex, keeping the end point.
    if (squaredDistanceF(*m_pts[static_cast<size_t>(c - 1)], *m_pts[static_cast<size_t>(c - 2)]) < limit)
        eraseVertex(c - 2);
    c = getVertexNum();
    // On a closed polygon a short closing edge drops the last vertex.
    if (m_closed && c >= 2 && squaredDistanceF(*m_pts[0], *m_pts[static_cast<size_t>(c - 1)]) < limit)
        eraseVertex(c - 1);
}

void CPolygon::linearFit(bool ownFit, bool printError)
{
    const int c = getVertexNum();
    if (c < 3)
        return;
    double error = 0.0;
    if (ownFit) {
        // Coordinates are copied into rows that fitLineAndProject overwrites with their
        // projections, and are then written back to the vertices.
        std::vector<std::array<double, 2>> xy(static_cast<size_t>(c));
        std::vector<double*> rows(static_cast<size_t>(c));
        for (int i = 0; i < c; ++i) {
            xy[static_cast<size_t>(i)] = {m_pts[static_cast<size_t>(i)]->x, m_pts[static_cast<size_t>(i)]->y};
            rows[static_cast<size_t>(i)] = xy[static_cast<size_t>(i)].data();
        }
        error = fitLineAndProject(rows.data(), c);
        for (int i = 0; i < c; ++i)
            m_pts[static_cast<size_t>(i)]->set(xy[static_cast<size_t>(i)][0], xy[static_cast<size_t>(i)][1]);
    } else {
        error = polygon_detail::fitLineAndProjectExact(m_pts);
    }
    update(true);
    if (printError)
        std::cout << "linear fitting error:" << error << "\n";
}

// Fits a line a x + b y + c = 0 and moves each of the k points to its foot on that line, returning
// the sum of squared distances moved.
double fitLineAndProject(double* const* points, int k)
{
    double line[3] = {0.0, 0.0, 0.0};
    fitLine2D(const_cast<const double* const*>(points), k, line);
    if (k < 2)
        return 0.0;  // fitLine2D has shown its message and given no line
    const double a = line[0], b = line[1], c = line[2];
    const double nn = a * a + b * b;
    if (!(nn > 0.0))
        return 0.0;  // coincident points: no line to project onto
    double sum = 0.0;
    for (int i = 0; i < k; ++i) {
        double* p = points[i];
        // Example: line y = 2 as (0, 1, -2) and point (5, 3): nn = 1 and t = 1, so the point moves
        // to (5, 2) and adds 1 to the sum. Dividing by nn keeps this right for any scale of (a,
        // b).
        const double t = (a * p[0] + b * p[1] + c) / nn;
        const double nx = p[0] - a * t, ny = p[1] - b * t;
        sum += (nx - p[0]) * (nx - p[0]) + (ny - p[1]) * (ny - p[1]);
        p[0] = nx;
        p[1] = ny;
    }
    return sum;
}
