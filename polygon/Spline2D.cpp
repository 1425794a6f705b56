// The 2D interpolating spline: construction, the tangent system, Hermite segments and sampling.
#include "polygon/Spline2D.h"

#include <cmath>

#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"

// ---- HermiteSegment2D ---------------------------------------------------------------------------

void HermiteSegment2D::offsetAt(double t, double& ox, double& oy) const
{
    // h00 drops out because the offset is relative to the start point. At t = 0 every term is 0;
    // at t = 1, h01 = 1 and h10 = h11 = 0, so the segment ends exactly at (dx, dy).
    double h01 = t * t * (3.0 - 2.0 * t);
    double h10 = t * (t - 1.0) * (t - 1.0);
    double h11 = t * t * (t - 1.0);
    ox = h01 * dx + h10 * m0x + h11 * m1x;
    oy = h01 * dy + h10 * m0y + h11 * m1y;
}

void HermiteSegment2D::set(double dxIn, double dyIn, double m0xIn, double m0yIn, double m1xIn, double m1yIn)
{
    dx = dxIn;
    dy = dyIn;
    m0x = m0xIn;
    m0y = m0yIn;
    m1x = m1xIn;
    m1y = m1yIn;

    // The length is the sum of 100 chords from t = 0 to 1. Example: dx = 3, dy = 4 with zero
    // tangents gives length 5; a step of 0.5 then makes samples = 10, while a step of 0.01 is
    // raised to 0.02, making 250.
    double length = 0.0;
    double px = 0.0, py = 0.0;
    for (int k = 1; k <= 100; ++k) {
        double qx, qy;
        offsetAt(k * 0.01, qx, qy);
        length += std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py));
        px = qx;
        py = qy;
    }
    // A step of 0 (or a negative or missing one) would divide by zero.
    double step = g_splineSampleStep;
    if (!(step >= kMinSplineSampleStep))
        step = kMinSplineSampleStep;
    double count = length / step;
    // A NaN length gives 0 intervals and an infinite one the maximum; truncation also gives 0 when
    // the length is below one step.
    if (!std::isfinite(count))
        samples = std::isnan(count) ? 0 : kMaxSplineSegmentSamples;
    else if (count >= kMaxSplineSegmentSamples)
        samples = kMaxSplineSegmentSamples;
    else
        samples = static_cast<int>(count);
}

void HermiteSegment2D::sample(double sx, double sy, std::vector<Point2D>& out)
{
    out.clear();
    x0 = sx;
    y0 = sy;
    // Zero intervals become one, so both end points are still produced; the values k / N are
    // evenly spaced in t, not in length.
    if (samples == 0)
        samples = 1;
    out.reserve(static_cast<size_t>(samples) + 1);
    out.emplace_back(x0, y0);
    for (int k = 1; k <= samples; ++k) {
        double ox, oy;
        offsetAt(static_cast<double>(k) / samples, ox, oy);
        out.emplace_back(x0 + ox, y0 + oy);
    }
}

// ---- CSpline2D ----------------------------------------------------------------------------------

void CSpline2D::allocate(int count)
{
    n = count < 0 ? 0 : count;
    size_t m = static_cast<size_t>(n);
    for (std::vector<double>* a : {&x, &y, &dx, &dy, &tx, &ty, &ex, &ey, &ratio, &lower, &diag, &upper})
        a->assign(m, 0.0);
    normals.clear();
}

CSpline2D::CSpline2D(const CPolygon& polygon)
{
    allocate(polygon.getVertexNum());
    for (int i = 0; i < n; ++i) {
        x[i] = polygon.m_pts[i]->x;
        y[i] = polygon.m_pts[i]->y;
    }
    closed = polygon.closed();
}

CSpline2D::CSpline2D(const PointI* points, int count)
{
    // A null pointer gives an empty spline whatever the count.
    allocate(points ? count : 0);
    for (int i = 0; i < n; ++i) {
        x[i] = points[i].x;
        y[i] = points[i].y;
    }
}

CSpline2D::CSpline2D(const double* xs, const double* ys, int count)
{
    allocate(xs && ys ? count : 0);
    for (int i = 0; i < n; ++i) {
        x[i] = xs[i];
        y[i] = ys[i];
    }
}

void CSpline2D::computeCoefficients()
{
    if (n < 2)
        return;
    std::vector<double> len(static_cast<size_t>(n - 1));
    for (int j = 0; j + 1 < n; ++j) {
        dx[j] = x[j + 1] - x[j];
        dy[j] = y[j + 1] - y[j];
        len[j] = std::sqrt(dx[j] * dx[j] + dy[j] * dy[j]);
    }
    // r_j = L_j / L_{j+1}. Repeated points (a zero length on either side) take the ratio 1:
    // an infinite or zero ratio would turn the whole curve into NaN.
    for (int j = 0; j + 2 < n; ++j)
        ratio[j] = (len[j] > 0.0 && len[j + 1] > 0.0) ? len[j] / len[j + 1] : 1.0;
    // The last ratio has no next chord: 1 makes the last row t(n-2) + 2 t(n-1) = 3 d(n-2).
    ratio[n - 2] = 1.0;

    // There is one row per point. With equal chords every r is 1 and an inner row reads t(j-1) + 4
    // t(j) + t(j+1) = 3(d(j) + d(j-1)); evenly spaced collinear points with step d are solved by t
    // = d, which gives a straight line.
    diag[0] = 2.0;
    upper[0] = ratio[0];
    lower[0] = 0.0;
    tx[0] = 3.0 * dx[0];
    ty[0] = 3.0 * dy[0];
    for (int j = 1; j + 1 < n; ++j) {
        double r = ratio[j - 1];
        lower[j] = 1.0;
        diag[j] = 2.0 * r * (r + 1.0);
        upper[j] = r * r * ratio[j];
        tx[j] = 3.0 * (r * r * dx[j] + dx[j - 1]);
        ty[j] = 3.0 * (r * r * dy[j] + dy[j - 1]);
    }
    lower[n - 1] = 1.0;
    diag[n - 1] = 2.0 * ratio[n - 2];
    upper[n - 1] = 0.0;
    tx[n - 1] = 3.0 * dx[n - 2];
    ty[n - 1] = 3.0 * dy[n - 2];

    // The solver only reads lower, diag and upper, so both coordinates share them; tx and ty are
    // turned into the tangents in place.
    solveTridiagonalJacobi(tx);
    solveTridiagonalJacobi(ty);

    for (int j = 0; j + 1 < n; ++j) {
        ex[j] = tx[j + 1] * ratio[j];
        ey[j] = ty[j + 1] * ratio[j];
    }
}

namespace {

void jacobiSweeps(const std::vector<double>& lower, const std::vector<double>& diag, const std::vector<double>& upper,
                  std::vector<double>& v, int n, bool cyclic)
{
    if (n < 1)
        return;
    // Jacobi reads only the previous estimate, hence two buffers swapped after each sweep; the
    // starting guess v / diag is already exact when n == 1.
    std::vector<double> prev(static_cast<size_t>(n)), next(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        prev[i] = v[i] / diag[i];
    if (n == 1) {
        v[0] = prev[0];
        return;
    }
    // Ten sweeps are run, with no convergence test. The end rows lack one neighbour; the cyclic
    // variant takes it from the other end through lower[0] and upper[n-1].
    for (int sweep = 0; sweep < 10; ++sweep) {
        next[0] = v[0] - upper[0] * prev[1];
        if (cyclic)
            next[0] -= lower[0] * prev[n - 1];
        next[0] /= diag[0];
        for (int j = 1; j + 1 < n; ++j)
            next[j] = (v[j] - lower[j] * prev[j - 1] - upper[j] * prev[j + 1]) / diag[j];
        next[n - 1] = v[n - 1] - lower[n - 1] * prev[n - 2];
        if (cyclic)
            next[n - 1] -= upper[n - 1] * prev[0];
        next[n - 1] /= diag[n - 1];
        prev.swap(next);
    }
    for (int i = 0; i < n; ++i)
        v[i] = prev[i];
}

}  // namespace

void CSpline2D::solveTridiagonalJacobi(std::vector<double>& v) const
{
    jacobiSweeps(lower, diag, upper, v, n, false);
}

void CSpline2D::solveCyclicTridiagonalJacobi(std::vector<double>& v) const
{
    jacobiSweeps(lower, diag, upper, v, n, true);
}

void CSpline2D::setUpSegment(int j, HermiteSegment2D& segment) const
{
    // The closing segment starts with the last open segment's end tangent and ends with segment
    // 0's start tangent, so the tangent carries across both joins.
    if (j < n - 1)
        segment.set(dx[j], dy[j], tx[j], ty[j], ex[j], ey[j]);
    else  // the closing segment, from p(n-1) back to p0
        segment.set(x[0] - x[n - 1], y[0] - y[n - 1], ex[n - 2], ey[n - 2], tx[0], ty[0]);
}

void CSpline2D::sample(std::vector<Point2D>& out, bool closedCurve)
{
    out.clear();
    if (n < 2) {
        for (int i = 0; i < n; ++i)
            out.emplace_back(x[i], y[i]);
        return;
    }
    HermiteSegment2D segment;
    std::vector<Point2D> points;
    // Each segment's last sample is the next segment's first, so it is dropped, except on the last
    // open segment. Example: n = 3 with segments of 4 and 3 intervals gives 4 + 4 = 8 points, the
    // 1 + 4 + 3 that totalSampleCount counts.
    int segments = closedCurve ? n : n - 1;
    for (int j = 0; j < segments; ++j) {
        setUpSegment(j, segment);
        segment.sample(x[j], y[j], points);
        bool keepLast = !closedCurve && j == segments - 1;
        out.insert(out.end(), points.begin(), keepLast ? points.end() : points.end() - 1);
    }
}

void CSpline2D::computeVertexNormals()
{
    normals.assign(static_cast<size_t>(n), Point2D());
    if (n < 2)
        return;
    for (int i = 0; i < n; ++i) {
        // The ends use one-sided differences. (-dy, dx) is d turned a quarter turn
        // counter-clockwise; a length below 0.0001 is left unscaled, so coinciding neighbours give
        // a zero normal rather than NaN.
        int a = i == 0 ? 0 : i - 1;
        int b = i == n - 1 ? n - 1 : i + 1;
        Point2D d(x[b] - x[a], y[b] - y[a]);
        Point2D normal(-d.y, d.x);
        double len = normal.length();
        if (len >= 0.0001)
            normal = normal / len;
        normals[i] = normal;
    }
}

int CSpline2D::totalSampleCount()
{
    if (n < 2)
        return n;
    HermiteSegment2D segment;
    // The 1 counts the first point; long long and the clamp keep a sum of up to n - 1 times
    // kMaxSplineSegmentSamples from overflowing int.
    long long total = 1;
    for (int j = 0; j + 1 < n; ++j) {
        setUpSegment(j, segment);
        total += segment.samples == 0 ? 1 : segment.samples;
    }
    return total > 2147483647LL ? 2147483647 : static_cast<int>(total);
}
