#pragma once
// CSpline2D: a smooth curve through the vertices of a polygon, one cubic Hermite segment per pair
// of consecutive points (plus the closing segment of a closed curve). The tangents come from a
// tridiagonal system solved approximately by ten Jacobi sweeps. The curve is sampled into points
// at the spacing g_splineSampleStep, or drawn into the 2D view.
//
// Usage: construct, computeCoefficients, then sample (with the polygon's closed flag) or
// setViewTransform and draw.
#include <vector>

#include "polygon/Point.h"

class CPolygon;
class QPainter;
struct PointI;

// The smallest sampling step used: a step of 0 or below (the panel's slider at 0) would divide
// by zero; every segment is sampled at least this finely spaced, never finer.
constexpr double kMinSplineSampleStep = 0.02;
// Upper bound of the sample intervals of one segment (guards huge or non-finite lengths).
constexpr int kMaxSplineSegmentSamples = 1000000;

// One cubic Hermite segment: x(t) = x0 + h01(t) dx + h10(t) m0x + h11(t) m1x (likewise y) with
// h01 = t^2 (3 - 2t), h10 = t (t - 1)^2, h11 = t^2 (t - 1), t in [0, 1].
class HermiteSegment2D {
public:
    // Stores the difference and the tangents, measures the length along 100 chords and sets
    // `samples` = length / step, the step being g_splineSampleStep raised to kMinSplineSampleStep.
    void set(double dxIn, double dyIn, double m0xIn, double m0yIn, double m1xIn, double m1yIn);
    // The point at t relative to the start point.
    void offsetAt(double t, double& ox, double& oy) const;
    // Empties `out` and fills it with the N + 1 samples from (sx, sy); N = 0 is raised to 1.
    void sample(double sx, double sy, std::vector<Point2D>& out);
    void setViewTransform(float s, float ox, float oy)
    {
        scale = s;
        offsetX = ox;
        offsetY = oy;
    }
    // Draws the samples from (sx, sy) as one connected line in screen coordinates
    // (screen = point * scale + offset), pen ARGB (255, 230, 79, 0), width 2.2, round caps and join.
    void draw(QPainter& painter, double sx, double sy);

    double dx = 0.0, dy = 0.0;
    double m0x = 0.0, m0y = 0.0;
    double m1x = 0.0, m1y = 0.0;
    int samples = 0;
    double x0 = 0.0, y0 = 0.0;
    float scale = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
    std::vector<PointF> screenPoints;
};

class CSpline2D {
public:
    explicit CSpline2D(const CPolygon& polygon);
    CSpline2D(const PointI* points, int count);
    CSpline2D(const double* xs, const double* ys, int count);
    ~CSpline2D() = default;

    // Differences, ratios, the tangent system, its approximate solution and the end tangents.
    // Needs at least two points; with fewer it leaves the tangents at zero.
    void computeCoefficients();
    // Empties `out` and fills it with the sampled curve. Closed: from p0 up to, not including,
    // the return to p0. Open: from p0 to p(n-1) inclusive. Fewer than two points: the points.
    // The open sample already ENDS AT THE LAST POINT: callers do not append it again (that
    // would repeat it); a caller that wants a closed sample ring appends p0 itself.
    void sample(std::vector<Point2D>& out, bool closedCurve);
    void setViewTransform(float s, float ox, float oy)
    {
        scale = s;
        offsetX = ox;
        offsetY = oy;
    }
    // Draws every segment (n with `closed`, else n - 1).
    void draw(QPainter& painter);
    // Unit left normals of the central differences (not normalised below 0.0001).
    void computeVertexNormals();
    // 1 + the sum of the sample intervals of the n - 1 open segments (0 counted as 1).
    int totalSampleCount();

    // Jacobi sweeps (exactly ten) on the tridiagonal system lower/diag/upper; v is the
    // right-hand side on entry and the solution on exit. The cyclic variant also couples the
    // first and the last row.
    void solveTridiagonalJacobi(std::vector<double>& v) const;
    void solveCyclicTridiagonalJacobi(std::vector<double>& v) const;

    // Segment j (0..n-2), or the closing segment for j == n-1, set up on `segment`.
    void setUpSegment(int j, HermiteSegment2D& segment) const;

    std::vector<double> x, y;
    std::vector<double> dx, dy;
    std::vector<double> tx, ty;
    std::vector<double> ex, ey;
    std::vector<double> ratio;
    std::vector<double> lower, diag, upper;
    std::vector<Point2D> normals;
    int n = 0;
    bool closed = false;
    float scale = 1.0f, offsetX = 0.0f, offsetY = 0.0f;

private:
    void allocate(int count);
};
