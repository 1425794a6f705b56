#pragma once
// The value types every piece of 2D code computes with (Point2D, Point3D, Quaternion, the screen
// point PointF), the screen hit tests with their pixel tolerances, angle functions and a few
// scalar helpers. All inline.
#include <cmath>
#include <cstdlib>

#include "polygon/PolygonGlobals.h"

#include "platform/gdi/PointF.h"

// Zero and equality tolerance of points and of the degenerate cases of the angle functions.
constexpr double kPointEpsilon = 1e-6;
// Vectors shorter than this are left unnormalised (0.0001 in single precision).
constexpr double kNormalizeThreshold = static_cast<double>(0.0001f);

struct Point2D {
    double x = 0.0;
    double y = 0.0;

    Point2D() = default;
    Point2D(double px, double py) : x(px), y(py) {}

    double length() const { return std::sqrt(x * x + y * y); }
    double squaredLength() const { return x * x + y * y; }
    // In place; vectors shorter than kNormalizeThreshold stay as they are.
    void normalize()
    {
        double len = length();
        if (len < kNormalizeThreshold)
            return;
        double inv = 1.0 / len;
        x *= inv;
        y *= inv;
    }
    // Normalises and returns the old length when it exceeds 1e-6; otherwise returns 0, unchanged.
    double normalizeWithLength()
    {
        double len = length();
        if (len > kPointEpsilon) {
            double inv = 1.0 / len;
            x *= inv;
            y *= inv;
            return len;
        }
        return 0.0;
    }
    bool isZero() const { return std::fabs(x) < kPointEpsilon && std::fabs(y) < kPointEpsilon; }
    bool equals(const Point2D& o) const
    {
        return std::fabs(x - o.x) < kPointEpsilon && std::fabs(y - o.y) < kPointEpsilon;
    }
    void set(double px, double py)
    {
        x = px;
        y = py;
    }
    Point2D operator-(const Point2D& o) const { return Point2D(x - o.x, y - o.y); }
    Point2D operator+(const Point2D& o) const { return Point2D(x + o.x, y + o.y); }
    Point2D operator*(double s) const { return Point2D(x * s, y * s); }
    Point2D operator/(double s) const { return Point2D(x / s, y / s); }
    void scaleInPlace(double s)
    {
        x *= s;
        y *= s;
    }
    void addInPlace(const Point2D& o)
    {
        x += o.x;
        y += o.y;
    }
    double squaredDistance(const Point2D& o) const
    {
        double dx = o.x - x, dy = o.y - y;
        return dx * dx + dy * dy;
    }
    double dot(const Point2D& o) const { return x * o.x + y * o.y; }
    double cross(const Point2D& o) const { return x * o.y - y * o.x; }
    // Not meaningful for a zero vector; callers avoid it.
    double cosAngle(const Point2D& o) const { return dot(o) / (length() * o.length()); }
};

struct Point3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Point3D() = default;
    Point3D(double px, double py, double pz) : x(px), y(py), z(pz) {}

    Point3D operator+(const Point3D& o) const { return Point3D(x + o.x, y + o.y, z + o.z); }
    Point3D operator-(const Point3D& o) const { return Point3D(x - o.x, y - o.y, z - o.z); }
    Point3D operator*(double s) const { return Point3D(x * s, y * s, z * s); }
    // Multiplies by the reciprocal of the divisor.
    Point3D operator/(double s) const
    {
        double inv = 1.0 / s;
        return Point3D(x * inv, y * inv, z * inv);
    }
    double dot(const Point3D& o) const { return x * o.x + y * o.y + z * o.z; }
    Point3D cross(const Point3D& o) const { return Point3D(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x); }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double squaredLength() const { return x * x + y * y + z * z; }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    // A normalised copy; an unchanged copy when shorter than kNormalizeThreshold.
    Point3D normalized() const
    {
        double len = length();
        if (len < kNormalizeThreshold)
            return *this;
        return *this / len;
    }
    void normalize() { *this = normalized(); }
};

struct Quaternion {
    double w = 1.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    // Rotation by `angle` radians about `axis` (normalised with Point3D::normalized).
    void quaternionFromAxisAngle(const Point3D& axis, const double& angle)
    {
        Point3D a = axis.normalized();
        double s = std::sin(angle / 2.0);
        w = std::cos(angle / 2.0);
        x = a.x * s;
        y = a.y * s;
        z = a.z * s;
    }
    // v rotated by the rotation matrix of this (unit) quaternion.
    Point3D rotateByQuaternion(const Point3D& v) const
    {
        return Point3D(
            (1 - 2 * y * y - 2 * z * z) * v.x + (2 * x * y - 2 * z * w) * v.y + (2 * x * z + 2 * y * w) * v.z,
            (2 * x * y + 2 * z * w) * v.x + (1 - 2 * z * z - 2 * x * x) * v.y + (2 * y * z - 2 * x * w) * v.z,
            (2 * x * z - 2 * y * w) * v.x + (2 * x * w + 2 * y * z) * v.y + (1 - 2 * x * x - 2 * y * y) * v.z);
    }
};

inline Quaternion quaternionFromAxisAngle(const Point3D& axis, const double& angle)
{
    Quaternion q;
    q.quaternionFromAxisAngle(axis, angle);
    return q;
}

inline Point3D rotateByQuaternion(const Quaternion& q, const Point3D& v)
{
    return q.rotateByQuaternion(v);
}

// Screen point (two floats), the type of screen points and screen handles.
using PointF = gdi::PointF;

// ---- Screen hit tests -------------------------------------------------------------------------

// Square test: both coordinate differences within g_screenHitTolerance (inclusive).
inline bool pointNearPoint(double x1, double y1, double x2, double y2)
{
    return std::fabs(x1 - x2) <= g_screenHitTolerance && std::fabs(y1 - y2) <= g_screenHitTolerance;
}

// Ellipse test with foci A and B: | |PA| + |PB| - |AB| | <= g_screenHitTolerance. When it holds, t is
// the position |PA| / |AB| of P along the segment (0 for a segment of zero length); otherwise t
// is not written.
inline bool pointNearSegment(double px, double py, double ax, double ay, double bx, double by, double& t)
{
    double pa = std::sqrt((px - ax) * (px - ax) + (py - ay) * (py - ay));
    double pb = std::sqrt((px - bx) * (px - bx) + (py - by) * (py - by));
    double ab = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
    if (std::fabs(pa + pb - ab) > g_screenHitTolerance)
        return false;
    t = ab > 0.0 ? pa / ab : 0.0;
    return true;
}

inline bool pointNearSegmentInt(int px, int py, int ax, int ay, int bx, int by, double& t)
{
    return pointNearSegment(px, py, ax, ay, bx, by, t);
}

inline bool inRange(int x, int lo, int hi)
{
    return lo <= x && x <= hi;
}

// ---- Angles -----------------------------------------------------------------------------------

// Unsigned-ish angle atan(cross / dot) in (-pi/2, pi/2]; 0 for equal or zero vectors.
inline double angleBetween(const Point2D& u, const Point2D& v)
{
    if (u.equals(v) || u.isZero() || v.isZero())
        return 0.0;
    double dot = u.x * v.x + u.y * v.y;
    double cross = u.x * v.y - u.y * v.x;
    if (dot == 0.0)
        return 1.5707963267948966;
    return std::atan(cross / dot);
}

// Signed angle in (-pi, pi] from u = a - p to v = b - q.
inline double angleBetweenDifferences(const Point2D& p, const Point2D& a, const Point2D& q, const Point2D& b)
{
    const double pi = 3.14159265358979323846;
    Point2D u = a - p;
    Point2D v = b - q;
    double lu = u.length(), lv = v.length();
    if (lu * lv < kPointEpsilon)
        return 0.0;
    double r = angleBetween(u, v);
    double s = (u.x * v.y - u.y * v.x) / (lu * lv);
    double c = (u.x * v.x + u.y * v.y) / (lu * lv);
    s = s < -1.0 ? -1.0 : (s > 1.0 ? 1.0 : s);
    c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
    auto near = [](double value, double target) { return std::fabs(value - target) < kPointEpsilon; };
    if (near(s, 0.0) && near(c, 1.0))
        return 0.0;
    if (near(s, 1.0) && near(c, 0.0))
        return pi / 2.0;
    if (near(s, 0.0) && near(c, -1.0))
        return pi;
    if (near(s, -1.0) && near(c, 0.0))
        return -pi / 2.0;
    if (s > 0 && c > 0)
        return r;
    if (s > 0 && c < 0)
        return r + pi;
    if (s < 0 && c < 0)
        return r - pi;
    if (s < 0 && c > 0)
        return r;
    return 0.0;
}

// With u = A - C and v = E - C: atan2(-(u x v), u . v), the signed angle from v to u.
inline double signedAngleAt(double ax, double ay, double cx, double cy, double ex, double ey)
{
    double ux = ax - cx, uy = ay - cy, vx = ex - cx, vy = ey - cy;
    double cross = ux * vy - uy * vx;
    double dot = ux * vx + uy * vy;
    if (cross == 0.0 && dot == 0.0)
        return 0.0;
    return std::atan2(-cross, dot);
}

// ---- Scalars ----------------------------------------------------------------------------------

inline double distance2D(double x1, double y1, double x2, double y2)
{
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

// 1..4: position of the smallest value, the earliest winning ties; 0 when no test holds (NaN).
inline int indexOfMin4(double a, double b, double c, double d)
{
    if (a <= b && a <= c && a <= d)
        return 1;
    if (a >= b && b <= c && b <= d)
        return 2;
    if (a >= c && b >= c && c <= d)
        return 3;
    if (a >= d && b >= d && c >= d)
        return 4;
    return 0;
}

inline double min4(double a, double b, double c, double d)
{
    switch (indexOfMin4(a, b, c, d)) {
        case 1:
            return a;
        case 2:
            return b;
        case 3:
            return c;
        case 4:
            return d;
        default:
            return std::nan("");
    }
}

inline int sign(double x)
{
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

inline double trapezoidArea(double x1, double h1, double x2, double h2)
{
    return std::fabs(x1 - x2) * (h1 + h2) * 0.5;
}

inline double triangleArea(double ax, double ay, double bx, double by, double cx, double cy)
{
    return std::fabs(ax * (by - cy) + bx * (cy - ay) + cx * (ay - by)) * 0.5;
}

// Squared curvature of a cubic Bezier segment integrated along 100 chords.
inline double sampledBezierCurvature(const Point2D& p0, const Point2D& p1, const Point2D& p2, const Point2D& p3)
{
    Point2D m = (p1 - p0) * 3.0;
    Point2D r = p0 * 3.0 - p1 * 6.0 + p2 * 3.0;
    Point2D k = p0 * -1.0 + p1 * 3.0 - p2 * 3.0 + p3;
    auto at = [&](double t) { return p0 + m * t + r * (t * t) + k * (t * t * t); };
    double sum = 0.0;
    for (int i = 0; i < 100; ++i) {
        double t = 0.01 * i;
        Point2D d1 = m + r * (2.0 * t) + k * (3.0 * t * t);
        Point2D d2 = r * 2.0 + k * (6.0 * t);
        double kappa = 0.0;
        if (!(d1.x == 0.0 && d1.y == 0.0))
            kappa = std::fabs(d1.x * d2.y - d1.y * d2.x) / std::pow(d1.x * d1.x + d1.y * d1.y, 1.5);
        sum += kappa * kappa * (at(0.01 * i) - at(0.01 * (i + 1))).length();
    }
    return sum;
}

// Number of decimal digits of |n| (1..10).
inline int numDigits(int n)
{
    long long v = n < 0 ? -static_cast<long long>(n) : n;
    int digits = 1;
    long long limit = 10;
    while (digits < 10 && v >= limit) {
        ++digits;
        limit *= 10;
    }
    return digits;
}
