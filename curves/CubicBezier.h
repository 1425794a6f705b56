#pragma once
// Piecewise cubic Bézier evaluation in single precision, with an arc-length table.
//
// The curve is given by records (handle a, handle b, point c). With n >= 2 records it has n - 1
// cubic segments; segment k has the control points c_k, b_k, a_(k+1), c_(k+1): b is the outgoing
// and a the incoming handle of a point. The curve parameter t in [0, 1] maps to segment
// k = min(floor((n - 1) t), n - 2) and local parameter u = (n - 1) t - k; derivatives are taken
// with respect to t.
//
// The arc-length table holds 1024 samples t_i = i / 1023 with the cumulative length of the chords
// between consecutive sample points; it is rebuilt on the first query after markStale().
// With one record the curve is that point; with none it is the origin. Both have length 0.
#include <cmath>
#include <cstdint>
#include <vector>

struct Vec3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3f() = default;
    Vec3f(float px, float py, float pz) : x(px), y(py), z(pz) {}

    Vec3f operator+(const Vec3f& o) const { return Vec3f(x + o.x, y + o.y, z + o.z); }
    Vec3f operator-(const Vec3f& o) const { return Vec3f(x - o.x, y - o.y, z - o.z); }
    Vec3f operator*(float s) const { return Vec3f(x * s, y * s, z * s); }
    float dot(const Vec3f& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3f cross(const Vec3f& o) const { return Vec3f(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x); }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct BezierRecord {
    Vec3f a;  // incoming handle
    Vec3f b;  // outgoing handle
    Vec3f c;  // the point on the curve
};

class CubicBezierCurve {
public:
    static constexpr int kTableSize = 1024;

    std::vector<BezierRecord>& records() { return m_records; }
    const std::vector<BezierRecord>& records() const { return m_records; }
    int size() const { return static_cast<int>(m_records.size()); }
    // To be called after every change of the records.
    void markStale()
    {
        m_stale = true;
        ++m_changes;
    }
    bool stale() const { return m_stale; }
    // How many times the records have been marked changed: what is derived from them and kept
    // is current while this stays the same.
    std::uint64_t changes() const { return m_changes; }

    // Position and derivatives at t, clamped to [0, 1].
    Vec3f point(float t) const;
    Vec3f firstDerivative(float t) const;
    Vec3f secondDerivative(float t) const;
    // P(t) = |B'|·B'' - (d|B'|/dt)·B', not normalised; zero where B' vanishes.
    Vec3f principalNormal(float t) const;
    // The same from given first and second derivatives.
    static Vec3f principalNormalOf(const Vec3f& d1, const Vec3f& d2);
    // The first three derivatives at t with respect to the segment's own parameter u (so without
    // the factors of n - 1), and u itself (n >= 2).
    void localDerivatives(float t, Vec3f d[3], float& u) const;
    // B'(t) × P(t), not normalised.
    Vec3f binormal(float t) const;

    // Total arc length from the table.
    float length();
    // The parameter at arc length s (s clamped to [0, length]) by linear interpolation in the
    // table interval that brackets it.
    float paramAtLength(float s);
    // The arc length at parameter t (clamped to [0, 1]), interpolated the same way.
    float lengthAtParam(float t);
    // The table (rebuilt first when stale): cumulative lengths, start and end point.
    const std::vector<float>& table();
    Vec3f tableStart();
    Vec3f tableEnd();

    // Segment and local parameter of t (n >= 2).
    void locate(float t, int& segment, float& u) const;

private:
    void rebuild();

    std::vector<BezierRecord> m_records;
    std::vector<float> m_table;
    Vec3f m_start;
    Vec3f m_end;
    bool m_stale = true;
    std::uint64_t m_changes = 0;
};
