// Local measures (vertex normal, discrete turning, spline curvature) and the cached measures:
// update, screen points, box, reversal, lengths, normals, tangents, end directions, local
// frames, sampling along the outline, turning sums, closedness, extreme and nearest vertices.
#include <algorithm>
#include <cmath>

#include "support/Messages.h"
#include "polygon/Polygon.h"

namespace {

// Natural cubic spline through (x_j, y_j), x strictly increasing; false otherwise.
bool naturalSpline(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& b,
                   std::vector<double>& c, std::vector<double>& d)
{
    // On return, the piece on [x_j, x_j+1] is y_j + b_j t + c_j t^2 + d_j t^3 with t = x - x_j. b
    // and d hold n-1 entries and c holds n entries. Example: with two knots, no interior row
    // exists, so c and d stay 0 and b is the chord slope, which gives a straight line.
    const size_t n = x.size();
    if (n < 2 || y.size() != n)
        return false;
    std::vector<double> h(n - 1);
    for (size_t j = 0; j + 1 < n; ++j) {
        h[j] = x[j + 1] - x[j];
        // The negated test also rejects NaN as well as equal or falling x.
        if (!(h[j] > 0.0))
            return false;
    }
    std::vector<double> alpha(n, 0.0), l(n, 1.0), mu(n, 0.0), z(n, 0.0);
    for (size_t j = 1; j + 1 < n; ++j)
        alpha[j] = 3.0 * (y[j + 1] - y[j]) / h[j] - 3.0 * (y[j] - y[j - 1]) / h[j - 1];
    for (size_t j = 1; j + 1 < n; ++j) {
        l[j] = 2.0 * (x[j + 1] - x[j - 1]) - h[j - 1] * mu[j - 1];
        mu[j] = h[j] / l[j];
        z[j] = (alpha[j] - h[j - 1] * z[j - 1]) / l[j];
    }
    b.assign(n - 1, 0.0);
    c.assign(n, 0.0);
    d.assign(n - 1, 0.0);
    // jj runs from n-2 down to 0, so c[n-1] keeps the 0 from assign, and l[0]=1, mu[0]=z[0]=0 give
    // c[0]=0: both ends have zero second derivative.
    for (size_t jj = n - 1; jj-- > 0;) {
        c[jj] = z[jj] - mu[jj] * c[jj + 1];
        b[jj] = (y[jj + 1] - y[jj]) / h[jj] - h[jj] * (c[jj + 1] + 2.0 * c[jj]) / 3.0;
        d[jj] = (c[jj + 1] - c[jj]) / (3.0 * h[jj]);
    }
    return true;
}

}  // namespace

// ---- Local measures ----------------------------------------------------------------------------

bool CPolygon::vertexNormal(int i, Point2D& normal) const
{
    // The normal is the neighbour-to-neighbour chord turned a quarter turn as (-e.y, e.x), then
    // scaled to length 1. On an open line the ends clamp to their single edge: with
    // (0,0),(1,0),(2,0), vertex 0 uses e=(1,0) and gets (0,1).
    int n = getVertexNum();
    if (n < 2)
        return false;
    if (!m_closed && (i < 0 || i >= n))
        return false;
    int a = i - 1, b = i + 1;
    if (!m_closed) {
        a = std::max(a, 0);
        b = std::min(b, n - 1);
    }
    Point2D e = *getVertex(b) - *getVertex(a);
    Point2D r(-e.y, e.x);
    r.normalize();
    normal = r;
    return true;
}

double CPolygon::turningAngle(int i) const
{
    // Both end vertices and lines under three vertices give 0.
    int n = getVertexNum();
    if (n < 3 || i <= 0 || i >= n - 1)
        return 0.0;
    const Point2D& p0 = *vertexAt(i - 1);
    const Point2D& p1 = *vertexAt(i);
    const Point2D& p2 = *vertexAt(i + 1);
    Point2D e1 = p1 - p0, e2 = p2 - p1;
    double l1 = e1.length(), l2 = e2.length();
    if (l1 == 0.0 || l2 == 0.0)
        return 0.0;
    // The magnitude is the change of the unit direction divided by the incoming edge length.
    // Example: (0,0),(1,0),(1,1) gives |(0,1)-(1,0)|/1 = 1.414.
    double magnitude = ((e2 / l2) - (e1 / l1)).length() / l1;
    // The sign is taken from the cross product of the incoming edge with the chord p0 to p2, which
    // tells a left turn from a right one.
    double cross = e1.cross(p2 - p0);
    return cross > 0.0 ? magnitude : -magnitude;
}

bool CPolygon::naturalCubicSpline(std::vector<double>& b, std::vector<double>& c, std::vector<double>& d) const
{
    // The vertex x serves as the spline parameter, so this fails unless x strictly increases along
    // the vertices.
    std::vector<double> x, y;
    for (const Point2D* p : m_pts) {
        x.push_back(p->x);
        y.push_back(p->y);
    }
    return naturalSpline(x, y, b, c, d);
}

double CPolygon::curvatureAt(int i, int w) const
{
    int n = getVertexNum();
    if (n < 2 || i < 0 || i >= n)
        return 0.0;
    // In 64 bits: any window width, however large, is clamped to the polygon.
    int s0 = static_cast<int>(std::max<long long>(static_cast<long long>(i) - w, 0));
    // The window runs from w vertices before i to w after, clamped to the ends; w of 0 or less
    // leaves fewer than two knots and gives 0.
    int s1 = static_cast<int>(std::min<long long>(static_cast<long long>(i) + w, n - 1));
    if (s1 - s0 < 1)
        return 0.0;
    std::vector<double> s, xs, ys;
    double acc = 0.0;
    // Knots are parameterised by cumulative chord length s, and x(s) and y(s) are fitted as two
    // separate splines.
    for (int k = s0; k <= s1; ++k) {
        if (k > s0)
            acc += (*m_pts[static_cast<size_t>(k)] - *m_pts[static_cast<size_t>(k - 1)]).length();
        s.push_back(acc);
        xs.push_back(m_pts[static_cast<size_t>(k)]->x);
        ys.push_back(m_pts[static_cast<size_t>(k)]->y);
    }
    std::vector<double> bx, cx, dx, by, cy, dy;
    if (!naturalSpline(s, xs, bx, cx, dx) || !naturalSpline(s, ys, by, cy, dy))
        return 0.0;  // coinciding vertices in the window: no chord parameter
    size_t j = static_cast<size_t>(i - s0);
    // b has one entry less than the knots: at the last knot take the derivative of the last
    // interval at its end.
    double x1, y1, x2 = 2.0 * cx[j], y2 = 2.0 * cy[j];
    if (j < bx.size()) {
        x1 = bx[j];
        y1 = by[j];
    } else {
        size_t q = j - 1;
        double h = s[j] - s[q];
        x1 = bx[q] + 2.0 * cx[q] * h + 3.0 * dx[q] * h * h;
        y1 = by[q] + 2.0 * cy[q] * h + 3.0 * dy[q] * h * h;
    }
    // The signed curvature is (x'y'' - y'x'') / (x'^2 + y'^2)^1.5. A straight window has all c at
    // 0 and yields 0.
    double den = std::pow(x1 * x1 + y1 * y1, 1.5);
    if (!(den > 0.0))
        return 0.0;
    return (x1 * y2 - y1 * x2) / den;
}

// ---- Refresh -----------------------------------------------------------------------------------

void CPolygon::update(bool anchorToCenter)
{
    // Screen points are rebuilt last, so they see the vertices, the box and any anchor move as
    // they stand after the steps before. Clearing m_plgValid makes the exact-polygon cache count
    // as stale.
    computeNormals(m_normals);
    computeTangents(m_tangents);
    m_plgValid = false;
    updateBoundingBox();
    if (anchorToCenter)
        setAnchorToCenter();
    updateScreenPoints();
}

Point2D CPolygon::centerPoint()
{
    // The result is an index middle, not an area centroid: 5 vertices give vertex 2, 4 give the
    // midpoint of vertices 1 and 2, and one vertex gives itself. The result is also stored as the
    // label point, so the method is not const.
    int n = getVertexNum();
    if (n <= 0)
        return Point2D();
    Point2D r;
    if (n <= 2)
        r = (*m_pts[0] + *m_pts[static_cast<size_t>(n - 1)]) * 0.5;
    else if (n % 2 == 1)
        r = *m_pts[static_cast<size_t>((n - 1) / 2)];
    else
        r = (*m_pts[static_cast<size_t>(n / 2 - 1)] + *m_pts[static_cast<size_t>(n / 2)]) * 0.5;
    m_labelPoint = r;
    return r;
}

void CPolygon::updateScreenPoints()
{
    // Screen points stay index-aligned with m_pts; the path is rebuilt from them last.
    if (m_screenPts.size() != m_pts.size())
        m_screenPts.resize(m_pts.size());
    for (size_t i = 0; i < m_pts.size(); ++i)
        m_screenPts[i] = worldToScreen(*m_pts[i]);
    for (size_t k = 0; k < 9; ++k)
        m_screenHandles[k] = worldToScreen(m_handles[k]);
    updatePath();
}

void CPolygon::updateBoundingBox()
{
    computeBoundingBox();
    centerPoint();
}

void CPolygon::reverse()
{
    // World and screen arrays are reversed together so their indices still match. length() then
    // refills the edge lengths in the new order, and the tangents are recomputed for the new
    // direction.
    std::reverse(m_pts.begin(), m_pts.end());
    std::reverse(m_screenPts.begin(), m_screenPts.end());
    length();
    if (m_plgValid && m_plg)
        reverseExactPolygon(*m_plg);
    computeTangents(m_tangents);
    std::swap(m_startDir, m_endDir);
}

// ---- Lengths -----------------------------------------------------------------------------------

void CPolygon::edgeLengths(std::vector<float>& out) const
{
    // With fewer than two vertices, out is left untouched rather than cleared. An open line yields
    // n-1 entries; a closed polygon adds the edge from the last vertex back to the first.
    int n = getVertexNum();
    if (n < 2)
        return;
    out.clear();
    for (int i = 0; i + 1 < n; ++i)
        out.push_back(
            static_cast<float>((*m_pts[static_cast<size_t>(i + 1)] - *m_pts[static_cast<size_t>(i)]).length()));
    if (m_closed)
        out.push_back(static_cast<float>((*m_pts[0] - *m_pts[static_cast<size_t>(n - 1)]).length()));
}

void CPolygon::squaredEdgeLengths(std::vector<float>& out) const
{
    int n = getVertexNum();
    if (n < 2)
        return;
    out.clear();
    for (int i = 0; i + 1 < n; ++i)
        out.push_back(
            static_cast<float>((*m_pts[static_cast<size_t>(i + 1)] - *m_pts[static_cast<size_t>(i)]).squaredLength()));
    if (m_closed)
        out.push_back(static_cast<float>((*m_pts[0] - *m_pts[static_cast<size_t>(n - 1)]).squaredLength()));
}

double CPolygon::chainLength() const
{
    // Only the open chain is summed here, in double, even for closed polygons, and no cache is
    // touched.
    double sum = 0.0;
    for (size_t i = 1; i < m_pts.size(); ++i)
        sum += std::hypot(m_pts[i]->x - m_pts[i - 1]->x, m_pts[i]->y - m_pts[i - 1]->y);
    return sum;
}

float CPolygon::length()
{
    // edgeLengths leaves its output unchanged below two vertices, so the cache is cleared here to
    // keep stale edges out of the sum. startDirection, pointAtFraction and closedness read
    // m_edgeLengths and m_length.
    if (getVertexNum() < 2)
        m_edgeLengths.clear();  // a single point has no edges
    else
        edgeLengths(m_edgeLengths);
    float sum = 0.0f;
    for (float l : m_edgeLengths)
        sum += l;
    m_length = sum;
    return m_length;
}

void CPolygon::minMaxEdgeLength(float* longest, float* shortest)
{
    if (getVertexNum() >= 2) {
        // The squared lengths give the same order, so only the two extremes need a square root.
        squaredEdgeLengths(m_edgeLengthsSq);
        auto mm = std::minmax_element(m_edgeLengthsSq.begin(), m_edgeLengthsSq.end());
        m_minEdgeLength = std::sqrt(*mm.first);
        m_maxEdgeLength = std::sqrt(*mm.second);
    } else {
        m_edgeLengthsSq.clear();
        m_minEdgeLength = m_maxEdgeLength = 0.0f;
    }
    // Holes with fewer than two vertices are skipped. If this outline itself has under two
    // vertices, the minimum starts at 0 and stays 0.
    for (auto& hole : m_holes) {
        if (!hole || hole->getVertexNum() < 2)
            continue;
        float hl = 0.0f, hs = 0.0f;
        hole->minMaxEdgeLength(&hl, &hs);
        m_minEdgeLength = std::min(m_minEdgeLength, hs);
        m_maxEdgeLength = std::max(m_maxEdgeLength, hl);
    }
    if (longest)
        *longest = m_maxEdgeLength;
    if (shortest)
        *shortest = m_minEdgeLength;
}

// ---- Normals and tangents ----------------------------------------------------------------------

void CPolygon::computeNormals(std::vector<Point2D>& out) const
{
    int n = getVertexNum();
    if (n < 2)
        return;
    out.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        vertexNormal(i, out[static_cast<size_t>(i)]);
}

// The tangents are unit edge directions, one per edge in the same order as edgeLengths, so index i
// pairs with m_edgeLengths[i].
void CPolygon::computeTangents(std::vector<Point2D>& out) const
{
    int n = getVertexNum();
    if (n < 2)
        return;
    out.clear();
    for (int i = 0; i + 1 < n; ++i) {
        Point2D t = *m_pts[static_cast<size_t>(i + 1)] - *m_pts[static_cast<size_t>(i)];
        t.normalize();
        out.push_back(t);
    }
    if (m_closed) {
        Point2D t = *m_pts[0] - *m_pts[static_cast<size_t>(n - 1)];
        t.normalize();
        out.push_back(t);
    }
}

// ---- End directions ----------------------------------------------------------------------------

Point2D CPolygon::startDirection() const
{
    int n = getVertexNum();
    if (n < 2)
        return Point2D();
    // k is the first interior vertex at least a tenth of the cached length away from the start, or
    // the last vertex if none is.
    double r = 0.1 * m_length;
    int k = n - 1;
    for (int i = 1; i < n - 1; ++i) {
        if ((*m_pts[static_cast<size_t>(i)] - *m_pts[0]).length() >= r) {
            k = i;
            break;
        }
    }
    size_t usable = std::min(m_edgeLengths.size(), m_tangents.size());
    Point2D s;
    float arc = 0.0f;
    // Each tangent is weighted by 1/(arc length up to the end of its edge), so the edges nearest
    // the start dominate. Example: edges of length 1 with (1,0) and then (0,1) sum to (1,0.5). The
    // result is negated so that it points away from the line.
    for (int i = 0; i < k && static_cast<size_t>(i) < usable; ++i) {
        arc += m_edgeLengths[static_cast<size_t>(i)];
        if (arc <= 0.0f)
            continue;  // coinciding vertices at the start carry no direction
        s.addInPlace(m_tangents[static_cast<size_t>(i)] * (1.0 / arc));
    }
    s.normalize();
    return s * -1.0;
}

void CPolygon::computeEndDirections()
{
    // Lengths and tangents are refreshed first because startDirection reads them. reverse()
    // refreshes both again for the flipped order that the second call reads, and the second
    // reverse restores the order and undoes its own swap of the end directions.
    length();
    computeTangents(m_tangents);
    Point2D a = startDirection();
    reverse();
    Point2D b = startDirection();
    reverse();
    m_startDir = a;
    m_endDir = b;
    m_endDirsValid = true;
}

// ---- Local frames ------------------------------------------------------------------------------

void CPolygon::initLocalFrames()
{
    // The flag is set before the work, so later calls do nothing until something clears it.
    if (m_localFramesReady)
        return;
    m_localFramesReady = true;
    int n = getVertexNum();
    if (static_cast<int>(m_normals.size()) != n)
        computeNormals(m_normals);
    m_localFrames.assign(static_cast<size_t>(n), LocalFrame{});
    for (int i = 0; i < n; ++i) {
        // The modulo keeps the index inside the normals even when computeNormals left them a
        // different size, which happens below two vertices.
        Point2D nr = m_normals.empty() ? Point2D() : m_normals[static_cast<size_t>(i) % m_normals.size()];
        // Example: normal (0,1) gives the values (0,1,0), (1,0,0), (0,0,1).
        m_localFrames[static_cast<size_t>(i)] = LocalFrame{nr.x, nr.y, 0, nr.y, -nr.x, 0, 0, 0, 1};
    }
    if (g_useFitDirection && n >= 2) {
        computeEndDirections();
        const Point2D s = m_startDir, e = m_endDir;
        m_localFrames.front() = LocalFrame{s.y, -s.x, 0, -s.x, -s.y, 0, 0, 0, 1};
        m_localFrames.back() = LocalFrame{-e.y, e.x, 0, e.x, e.y, 0, 0, 0, 1};
    }
}

// ---- Sampling along the outline ----------------------------------------------------------------

namespace {

// Length of edge c from the cache, or from the vertices when the cache is short.
float cachedEdgeLength(const CPolygon& poly, int c)
{
    // The cached value is used when present; otherwise the length is measured from vertices c and
    // c+1.
    if (c >= 0 && static_cast<size_t>(c) < poly.m_edgeLengths.size())
        return poly.m_edgeLengths[static_cast<size_t>(c)];
    return static_cast<float>((*poly.vertexAt(c + 1) - *poly.vertexAt(c)).length());
}

}  // namespace

Point2D CPolygon::pointAtFraction(float t, Point2D& normal) const
{
    int n = getVertexNum();
    normal = Point2D();
    if (n == 0)
        return Point2D();
    const float kTop = 0.9999999f;
    // t is clamped to [0, 0.9999999] so that s stays below the full length and the walk ends on a
    // real edge.
    if (std::max(t, 0.0f) >= kTop)
        t = kTop;
    else if (t <= 0.0f)
        t = 0.0f;
    int m = m_closed ? n : n - 1;
    if (m <= 0) {
        vertexNormal(0, normal);
        return *m_pts[0];
    }
    float s = t * m_length;
    int c = 0;
    float a = 0.0f;
    // The walk adds edges until the accumulated length passes s; d is then the edge that holds s.
    // Example: edges 2 and 2 with t=0.5 give s=2, d=1, f=0, which is vertex 1.
    while (s >= a && c < m) {
        a += cachedEdgeLength(*this, c);
        ++c;
    }
    int d = std::max(c - 1, 0);
    c = d + 1;
    float ld = cachedEdgeLength(*this, d);
    float f = ld > 0.0f ? (s - (a - ld)) / ld : 0.0f;  // a zero-length edge gives its start
    f = std::clamp(f, 0.0f, 0.9999f);
    Point2D nc, nd;
    vertexNormal(c, nc);
    vertexNormal(d, nd);
    // The normal is blended linearly between the normals of the edge's two vertices and then
    // rescaled to length 1.
    normal = nc * f + nd * (1.0 - f);
    normal.normalize();
    return *vertexAt(c) * f + *vertexAt(d) * (1.0 - f);
}

void CPolygon::pointsAndNormalsAtLengths(const std::vector<float>& lengths, std::vector<Point2D>& points,
                                         std::vector<Point2D>& normals) const
{
    const int count = static_cast<int>(lengths.size());
    points.assign(lengths.size(), Point2D());
    normals.assign(lengths.size(), Point2D());
    int n = getVertexNum();
    if (n == 0 || count == 0)
        return;
    int j = count - 1;
    // Lengths are taken to be ascending: trailing ones at or beyond the total length snap to the
    // last vertex. The forward loop then walks the edges once, resuming at the current edge.
    for (; j >= 0 && lengths[static_cast<size_t>(j)] >= m_length; --j) {
        points[static_cast<size_t>(j)] = *m_pts[static_cast<size_t>(n - 1)];
        vertexNormal(n - 1, normals[static_cast<size_t>(j)]);
    }
    int k = std::max(j, 0);
    int m = m_closed ? n : n - 1;
    if (m <= 0)
        return;
    float a = 0.0f;
    int c = 0;
    for (int e = 0; e <= k; ++e) {
        const float len = lengths[static_cast<size_t>(e)];
        float g = a;
        // Example: edges 2 and 2 with lengths {1,3}: e=0 lands on edge 0 with t=0.5, and e=1
        // restarts from that edge and lands on edge 1 with t=0.5, giving the midpoints of each
        // edge.
        while (g <= len && c < m) {
            g += cachedEdgeLength(*this, c);
            ++c;
        }
        int h = c - 1;
        if (h < 0) {  // a length before the start: the first edge, at its start
            h = 0;
            c = 1;
            g = cachedEdgeLength(*this, 0);
        }
        float lh = cachedEdgeLength(*this, h);
        a = g - lh;
        float t = lh > 0.0f ? (len - a) / lh : 0.0f;
        t = std::clamp(t, 0.0f, 0.9999999f);
        Point2D nc, nh;
        vertexNormal(c, nc);
        vertexNormal(h, nh);
        Point2D nr = nc * t + nh * (1.0 - t);
        nr.normalize();
        normals[static_cast<size_t>(e)] = nr;
        points[static_cast<size_t>(e)] = *vertexAt(c) * t + *vertexAt(h) * (1.0 - t);
        // The next search starts from edge h, whose start length is a, so g restarts there.
        c = h;
    }
}

// ---- Turning and shape measures ----------------------------------------------------------------

float CPolygon::totalTurning() const
{
    int n = getVertexNum();
    if (n < 3)
        return 0.0f;
    float sum = 0.0f;
    // turningAngle returns 0 at i=0, so this effectively sums interior vertices 1 to n-2; the
    // closing corner of a closed polygon is not counted.
    for (int i = 0; i <= n - 2; ++i)
        sum += static_cast<float>(std::fabs(turningAngle(i)));
    return sum;
}

float CPolygon::turningDeviation(bool useAbsolute) const
{
    int n = getVertexNum();
    if (n < 3)
        return 0.0f;
    if (useAbsolute)
        showErrorMessage("abs！");
    std::vector<float> v;
    float mean = 0.0f;
    for (int i = 0; i <= n - 2; ++i) {
        float a = static_cast<float>(turningAngle(i));
        if (useAbsolute)
            a = std::fabs(a);
        v.push_back(a);
        mean += a;
    }
    // The n-1 values include the always-zero i=0 value. The mean divides by n-1 and the variance
    // by n-2. Example: n=3 gives {0, a}, so the result is |a|/sqrt(2).
    mean /= static_cast<float>(n - 1);
    float sq = 0.0f;
    for (float a : v)
        sq += (a - mean) * (a - mean);
    return std::sqrt(sq / static_cast<float>(n - 2));
}

float CPolygon::closedness()
{
    int n = getVertexNum();
    if (n == 0)
        return 0.0f;
    length();
    if (!(m_length > 0.0f))
        return 1.0f;  // every vertex at one place: it ends where it starts
    // The gap is the distance from the first vertex to the last, divided by the cached length. A
    // straight open line from (0,0) to (4,0) gives 0, and a line that returns to its start gives
    // 1.
    return 1.0f - static_cast<float>((*m_pts[0] - *m_pts[static_cast<size_t>(n - 1)]).length() / m_length);
}

void CPolygon::extremeVertices(int& iMin, int& iMax) const
{
    int n = getVertexNum();
    if (n <= 1) {
        iMin = iMax = 0;
        return;
    }
    if (n == 2) {
        iMin = 0;
        iMax = 1;
        return;
    }
    const Point2D& f = *m_pts.front();
    const Point2D& l = *m_pts.back();
    // The axis is the one along which the first-to-last vector is longer; a tie picks y.
    bool useX = std::fabs(f.y - l.y) < std::fabs(f.x - l.x);
    iMin = iMax = 0;
    for (int i = 1; i < n; ++i) {
        double v = useX ? m_pts[static_cast<size_t>(i)]->x : m_pts[static_cast<size_t>(i)]->y;
        double lo = useX ? m_pts[static_cast<size_t>(iMin)]->x : m_pts[static_cast<size_t>(iMin)]->y;
        double hi = useX ? m_pts[static_cast<size_t>(iMax)]->x : m_pts[static_cast<size_t>(iMax)]->y;
        // Strict comparisons keep the earliest index when several vertices share an extreme value.
        if (v < lo)
            iMin = i;
        if (v > hi)
            iMax = i;
    }
}

int CPolygon::nearestVertexDistance(const Point2D& p, float& distance) const
{
    // Squared distances are compared and only the winner is square-rooted. With no vertices the
    // result is -1 with distance 0; on a tie the earliest vertex wins.
    int best = -1;
    double bestD = 0.0;
    for (int i = 0; i < getVertexNum(); ++i) {
        double d = m_pts[static_cast<size_t>(i)]->squaredDistance(p);
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    distance = static_cast<float>(std::sqrt(bestD));
    return best;
}
