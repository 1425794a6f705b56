// Piecewise cubic Bézier evaluation and its arc-length table.
#include "curves/CubicBezier.h"

#include <algorithm>

namespace {

float clamp01(float t)
{
    // NaN goes to 0 as well.
    if (!(t > 0.0f))
        return 0.0f;
    return t < 1.0f ? t : 1.0f;
}

// The four control points of segment k.
void segmentPoints(const std::vector<BezierRecord>& r, int k, Vec3f& p0, Vec3f& p1, Vec3f& p2, Vec3f& p3)
{
    p0 = r[k].c;
    p1 = r[k].b;
    p2 = r[k + 1].a;
    p3 = r[k + 1].c;
}

}  // namespace

// Example with 5 records (4 segments): t = 0.6 gives x = 2.4, so k = 2 and u = 0.4; t = 1 gives x
// = 4, which is clamped to k = 3 with u = 1, the end of the last segment rather than a segment
// that does not exist.
void CubicBezierCurve::locate(float t, int& segment, float& u) const
{
    const int segments = size() - 1;
    const float x = clamp01(t) * static_cast<float>(segments);
    int k = static_cast<int>(std::floor(x));
    k = std::max(0, std::min(k, segments - 1));
    segment = k;
    u = x - static_cast<float>(k);
}

Vec3f CubicBezierCurve::point(float t) const
{
    if (m_records.empty())
        return Vec3f();
    if (m_records.size() == 1)
        return m_records[0].c;
    int k;
    float u;
    locate(t, k, u);
    Vec3f p0, p1, p2, p3;
    segmentPoints(m_records, k, p0, p1, p2, p3);
    const float v = 1.0f - u;
    // Bernstein form of the cubic; u = 0 gives p0 and u = 1 gives p3, so neighbouring segments
    // meet at the shared point c.
    return p0 * (v * v * v) + p1 * (3.0f * v * v * u) + p2 * (3.0f * v * u * u) + p3 * (u * u * u);
}

Vec3f CubicBezierCurve::firstDerivative(float t) const
{
    if (m_records.size() < 2)
        return Vec3f();
    int k;
    float u;
    locate(t, k, u);
    Vec3f p0, p1, p2, p3;
    segmentPoints(m_records, k, p0, p1, p2, p3);
    const float v = 1.0f - u;
    const Vec3f du = (p1 - p0) * (3.0f * v * v) + (p2 - p1) * (6.0f * v * u) + (p3 - p2) * (3.0f * u * u);
    // Chain rule: u grows n - 1 times as fast as t, so the derivative in u is scaled by n - 1.
    return du * static_cast<float>(size() - 1);
}

Vec3f CubicBezierCurve::secondDerivative(float t) const
{
    if (m_records.size() < 2)
        return Vec3f();
    int k;
    float u;
    locate(t, k, u);
    Vec3f p0, p1, p2, p3;
    segmentPoints(m_records, k, p0, p1, p2, p3);
    const Vec3f duu = (p2 - p1 * 2.0f + p0) * (6.0f * (1.0f - u)) + (p3 - p2 * 2.0f + p1) * (6.0f * u);
    const float scale = static_cast<float>(size() - 1);
    // The second derivative picks up the chain-rule factor twice, hence (n - 1)^2.
    return duu * (scale * scale);
}

void CubicBezierCurve::localDerivatives(float t, Vec3f d[3], float& u) const
{
    int k;
    locate(t, k, u);
    Vec3f p0, p1, p2, p3;
    segmentPoints(m_records, k, p0, p1, p2, p3);
    const float v = 1.0f - u;
    d[0] = (p1 - p0) * (3.0f * v * v) + (p2 - p1) * (6.0f * v * u) + (p3 - p2) * (3.0f * u * u);
    d[1] = (p2 - p1 * 2.0f + p0) * (6.0f * v) + (p3 - p2 * 2.0f + p1) * (6.0f * u);
    // The third derivative of a cubic is constant over the segment and so does not depend on u.
    d[2] = (p3 - p2 * 3.0f + p1 * 3.0f - p0) * 6.0f;
}

Vec3f CubicBezierCurve::principalNormal(float t) const
{
    return principalNormalOf(firstDerivative(t), secondDerivative(t));
}

// The result is orthogonal to d1: d1 · (speed d2 - speedRate d1) = speed (d1 · d2) - speed^2 (d1 ·
// d2) / speed = 0.
Vec3f CubicBezierCurve::principalNormalOf(const Vec3f& d1, const Vec3f& d2)
{
    const float speed = d1.length();
    if (speed <= 0.0f)
        return Vec3f();
    const float speedRate = d1.dot(d2) / speed;  // d|B'|/dt
    return d2 * speed - d1 * speedRate;
}

Vec3f CubicBezierCurve::binormal(float t) const
{
    return firstDerivative(t).cross(principalNormal(t));
}

// Uses point() only, which reads the records and not the table, so rebuilding from inside table()
// does not recurse; entry 0 stays 0.
void CubicBezierCurve::rebuild()
{
    m_table.assign(kTableSize, 0.0f);
    Vec3f previous = point(0.0f);
    m_start = previous;
    float total = 0.0f;
    for (int i = 1; i < kTableSize; ++i) {
        const Vec3f p = point(static_cast<float>(i) / static_cast<float>(kTableSize - 1));
        total += (p - previous).length();
        m_table[i] = total;
        previous = p;
    }
    m_end = point(1.0f);
    m_stale = false;
}

// Callers that read the table, its ends or lengths go through here, so a stale table is rebuilt
// once before the first read.
const std::vector<float>& CubicBezierCurve::table()
{
    if (m_stale)
        rebuild();
    return m_table;
}

Vec3f CubicBezierCurve::tableStart()
{
    table();
    return m_start;
}

Vec3f CubicBezierCurve::tableEnd()
{
    table();
    return m_end;
}

float CubicBezierCurve::length()
{
    return table().back();
}

float CubicBezierCurve::paramAtLength(float s)
{
    const std::vector<float>& lengths = table();
    const float total = lengths.back();
    // A NaN or non-positive s, and a curve of zero length, both give 0.
    if (!(s > 0.0f) || total <= 0.0f)
        return 0.0f;
    if (s >= total)
        return 1.0f;
    // The first entry above s; the interval [i - 1, i] brackets it.
    const int i = static_cast<int>(std::upper_bound(lengths.begin(), lengths.end(), s) - lengths.begin());
    // Because 0 < s < total and lengths[0] is 0, i lies in 1..1023, so both reads stay inside the
    // table.
    const float lo = lengths[i - 1];
    const float hi = lengths[i];
    const float step = 1.0f / static_cast<float>(kTableSize - 1);
    // Equal neighbouring entries (repeated samples) would divide by zero, so f is then taken as 0.
    const float f = hi > lo ? (s - lo) / (hi - lo) : 0.0f;
    return std::min(1.0f, (static_cast<float>(i - 1) + f) * step);
}

float CubicBezierCurve::lengthAtParam(float t)
{
    const std::vector<float>& lengths = table();
    const float x = clamp01(t) * static_cast<float>(kTableSize - 1);
    // At t = 1, x = 1023 and i is clamped to 1022 with f = 1, which returns the last entry, the
    // total length.
    const int i = std::min(static_cast<int>(x), kTableSize - 2);
    const float f = x - static_cast<float>(i);
    return lengths[i] + (lengths[i + 1] - lengths[i]) * f;
}
