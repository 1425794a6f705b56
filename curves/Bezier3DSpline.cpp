// Bezier3DSpline: control points, handle rules, evaluation, frames and picking.
#include "curves/Bezier3DSpline.h"

#include <algorithm>
#include <cmath>

Vec3f normalize3f(const Vec3f& v)
{
    const float len = v.length();
    if (!(len > 0.0f))
        return v;
    return v * (1.0f / len);
}

Point3D normalizeVec3(const Point3D& v)
{
    const float len = static_cast<float>(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    if (!(len > 0.0f))
        return v;
    return Point3D(v.x / len, v.y / len, v.z / len);
}

float signedAngle(const Vec3f& a, const Vec3f& b, const Vec3f& axis)
{
    if (!(a.length() > 0.0f) || !(b.length() > 0.0f))
        return 0.0f;
    const Vec3f na = normalize3f(a);
    const Vec3f nb = normalize3f(b);
    const float c = std::max(-1.0f, std::min(1.0f, na.dot(nb)));
    const float angle = std::acos(c);
    return na.cross(nb).dot(axis) < 0.0f ? -angle : angle;
}

Vec3f anyPerpendicular(const Vec3f& v)
{
    // Crossed with the coordinate axis least aligned with v.
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    Vec3f axis(1.0f, 0.0f, 0.0f);
    if (ay <= ax && ay <= az)
        axis = Vec3f(0.0f, 1.0f, 0.0f);
    else if (az <= ax && az <= ay)
        axis = Vec3f(0.0f, 0.0f, 1.0f);
    return normalize3f(v.cross(axis));
}

namespace {

bool isZero(const Vec3f& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// v times the power of two that brings its largest component into [0.5, 1); zero and non-finite
// vectors unchanged. The scaling is exact.
Vec3f scaledByPowerOfTwo(const Vec3f& v)
{
    const float m = std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z)));
    if (!(m > 0.0f) || !std::isfinite(m))
        return v;
    int e = 0;
    std::frexp(m, &e);
    // In two steps: 2^-e alone leaves the float range for the smallest and largest m.
    return v * std::ldexp(1.0f, -e / 2) * std::ldexp(1.0f, e / 2 - e);
}

// a - b brought into [-pi, pi].
float angleDifference(float a, float b)
{
    constexpr float kTwoPi = 6.28318530717958647692f;
    float d = std::fmod(a - b, kTwoPi);
    if (d > kTwoPi / 2.0f)
        d -= kTwoPi;
    else if (d < -kTwoPi / 2.0f)
        d += kTwoPi;
    return d;
}

}  // namespace

void Bezier3DSpline::clear()
{
    m_curve.records().clear();
    m_curve.markStale();
    m_selection.clear();
}

Vec3f& Bezier3DSpline::part(BezierRecord& r, int which)
{
    return which == 0 ? r.a : (which == 1 ? r.b : r.c);
}

void Bezier3DSpline::mirrorHandle(int index, int which)
{
    std::vector<BezierRecord>& r = m_curve.records();
    if (index < 0 || index >= static_cast<int>(r.size()))
        return;
    BezierRecord& rec = r[index];
    if (which == 0)
        rec.b = rec.c * 2.0f - rec.a;
    else if (which == 1)
        rec.a = rec.c * 2.0f - rec.b;
    m_curve.markStale();
}

void Bezier3DSpline::enforceC2(int i, bool backward)
{
    std::vector<BezierRecord>& r = m_curve.records();
    const int n = static_cast<int>(r.size());
    if (!m_c2Continuity || n <= 2 || i <= 0 || i >= n - 1)
        return;
    if (backward)
        r[i - 1].b = r[i].a * 2.0f - r[i].b * 2.0f + r[i + 1].a;
    else
        r[i + 1].a = r[i].b * 2.0f - r[i].a * 2.0f + r[i - 1].b;
    m_curve.markStale();
}

void Bezier3DSpline::forwardPass(int from)
{
    const int n = numCtrlPts();
    for (int i = from; i <= n - 1; ++i) {
        enforceC2(i, false);
        mirrorHandle(i + 1, 0);
    }
}

void Bezier3DSpline::addCtrlPts_t(const Point3D& p, const Point3D& t)
{
    BezierRecord rec;
    rec.a = toVec3f(p + t);
    rec.b = toVec3f(p - t);
    rec.c = toVec3f(p);
    m_curve.records().push_back(rec);
    for (int i = 0; i < numCtrlPts(); ++i)
        mirrorHandle(i, 0);
    forwardPass(0);
    m_curve.markStale();
}

void Bezier3DSpline::addCtrlPtsBulk(const std::vector<std::pair<Point3D, Point3D>>& points)
{
    for (const auto& [p, t] : points) {
        BezierRecord rec;
        rec.a = toVec3f(p + t);
        rec.b = toVec3f(p - t);
        rec.c = toVec3f(p);
        m_curve.records().push_back(rec);
    }
    for (int i = 0; i < numCtrlPts(); ++i)
        mirrorHandle(i, 0);
    forwardPass(0);
    m_curve.markStale();
}

bool Bezier3DSpline::pickCtrlPts_by_idx(int index, int which)
{
    if (index < 0 || index > numCtrlPts() - 1 || which < 0 || which > 2)
        return false;
    m_selection.moveToEnd(index, which);
    return true;
}

int Bezier3DSpline::pickCtrlPts_by_ray(const Point3D& origin, Point3D& dir, float bound, bool remove,
                                       const PixelScale* pixels)
{
    if (dir.length() >= kNormalizeThreshold)
        dir = dir / dir.length();
    // In double precision: an orthographic ray starts 1e8 eye units before the model.
    const Vec3 O = {origin.x, origin.y, origin.z}, d = {dir.x, dir.y, dir.z};
    NearestPick nearest(bound);
    int bestIndex = -1, bestPart = -1;
    std::vector<BezierRecord>& r = m_curve.records();
    for (int i = 0; i < static_cast<int>(r.size()); ++i) {
        for (int k = 0; k < 3; ++k) {
            const Vec3f q = part(r[i], k);
            double depth = 0.0;
            const double distance2 = rayDistance2({q.x, q.y, q.z}, O, d, pixels, depth);
            if (nearest.offer(distance2, depth)) {
                bestIndex = i;
                bestPart = k;
            }
        }
    }
    if (bestIndex < 0)
        return -1;
    if (remove)
        m_selection.remove(bestIndex, bestPart);
    else
        m_selection.moveToEnd(bestIndex, bestPart);
    return bestIndex;
}

int Bezier3DSpline::pickCtrlPts_by_column(const Point3D& origin, const Point3D& axis1, const Point3D& axis2,
                                          const Point3D& axis3, bool add, bool remove)
{
    if (!add && !remove)
        m_selection.clear();
    std::vector<BezierRecord>& r = m_curve.records();
    for (int i = 0; i < static_cast<int>(r.size()); ++i) {
        for (int k = 0; k < 3; ++k) {
            if (!inPickPrism(vec3(toPoint3D(part(r[i], k))), vec3(origin), vec3(axis1), vec3(axis2), vec3(axis3)))
                continue;
            if (remove)
                m_selection.remove(i, k);
            else if (add)
                m_selection.moveToEnd(i, k);
        }
    }
    return m_selection.size();
}

void Bezier3DSpline::dragSelectedCtrlPts(double dx, double dy, const double M[9])
{
    if (m_selection.empty())
        return;
    const Vec3f o(static_cast<float>(M[0] * dx + M[1] * dy), static_cast<float>(M[3] * dx + M[4] * dy),
                  static_cast<float>(M[6] * dx + M[7] * dy));
    m_curve.markStale();
    std::vector<BezierRecord>& r = m_curve.records();
    const int n = static_cast<int>(r.size());
    for (const CurveSelection::Entry& e : m_selection.entries()) {
        if (e.first < 0 || e.first >= n)
            continue;
        BezierRecord& rec = r[e.first];
        if (e.second == 2) {
            rec.a = rec.a + o;
            rec.b = rec.b + o;
            rec.c = rec.c + o;
        } else if (e.second == 0) {
            rec.a = rec.a + o;
            mirrorHandle(e.first, 0);
        } else if (e.second == 1) {
            rec.b = rec.b + o;
            mirrorHandle(e.first, 1);
        }
    }
    const CurveSelection::Entry first = m_selection.entries().front();
    const CurveSelection::Entry last = m_selection.entries().back();
    if (first.second == 0) {
        for (int i = first.first; i <= n - 1;) {
            enforceC2(i, false);
            ++i;
            mirrorHandle(i, 0);
        }
    } else if (last.second == 1) {
        for (int j = last.first; j >= 0;) {
            enforceC2(j, true);
            --j;
            mirrorHandle(j, 1);
        }
    } else {
        forwardPass(0);
    }
}

void Bezier3DSpline::shortenTangents()
{
    for (BezierRecord& rec : m_curve.records()) {
        rec.a = rec.a * m_rate + rec.c * (1.0f - m_rate);
        rec.b = rec.b * m_rate + rec.c * (1.0f - m_rate);
    }
    m_curve.markStale();
}

// ---- Evaluation -------------------------------------------------------------------------------

namespace {

float clampUnit(float t)
{
    if (!(t > 0.0f))
        return 0.0f;
    return t < 1.0f ? t : 1.0f;
}

}  // namespace

Point3D Bezier3DSpline::in()
{
    return toPoint3D(m_curve.tableStart());
}

Point3D Bezier3DSpline::out()
{
    return toPoint3D(m_curve.tableEnd());
}

Point3D Bezier3DSpline::inNormal()
{
    return toPoint3D(m_curve.principalNormal(0.0f));
}

Point3D Bezier3DSpline::outNormal()
{
    return toPoint3D(m_curve.principalNormal(1.0f));
}

float Bezier3DSpline::curveLength()
{
    return m_curve.length();
}

Point3D Bezier3DSpline::point_t(float t)
{
    return toPoint3D(m_curve.point(clampUnit(t)));
}

Point3D Bezier3DSpline::point_s(float s)
{
    return toPoint3D(m_curve.point(m_curve.paramAtLength(s)));
}

Point3D Bezier3DSpline::normal_t(float t)
{
    return toPoint3D(m_curve.binormal(clampUnit(t)));
}

Point3D Bezier3DSpline::normal_s(float s)
{
    return toPoint3D(m_curve.binormal(m_curve.paramAtLength(s)));
}

namespace {

// The side and normal of a straight stretch that has no bend to take them from: the normal is the
// +z axis made perpendicular to the tangent (the +y axis for a tangent within about 25 degrees of
// z), the side normal × tangent. A straight curve drawn on a flat mesh in the xy plane so keeps
// its side in that plane and its normal along the mesh's, as the frames of the slightest bend in
// that plane have them.
void straightAxes(const Vec3f& tangent, Vec3f& side, Vec3f& normal)
{
    const Vec3f up = std::fabs(tangent.z) > 0.9f ? Vec3f(0.0f, 1.0f, 0.0f) : Vec3f(0.0f, 0.0f, 1.0f);
    normal = normalize3f(up - tangent * tangent.dot(up));
    side = normalize3f(normal.cross(tangent));
}

}  // namespace

bool Bezier3DSpline::frenetAxes(float t, Vec3f& tangent, Vec3f& side, Vec3f& normal) const
{
    // Each derivative is brought to a largest component in [0.5, 1) by a power of two: the
    // directions come out exactly as from the derivatives themselves, and the products below
    // cannot overflow whatever the size of the curve.
    const Vec3f d1 = scaledByPowerOfTwo(m_curve.firstDerivative(t));
    const Vec3f d2 = scaledByPowerOfTwo(m_curve.secondDerivative(t));
    if (isZero(d1))
        return endAxes(t, tangent, side, normal);
    const Vec3f p = CubicBezierCurve::principalNormalOf(d1, d2);
    tangent = normalize3f(d1);
    // Straight where the part of B'' across B' is lost in rounding: the principal normal has no
    // direction there.
    if (p.length() > 1e-4f * d1.length() * d2.length()) {
        side = normalize3f(p);
        normal = normalize3f(d1.cross(p));
        return true;
    }
    straightAxes(tangent, side, normal);
    return false;
}

bool Bezier3DSpline::endAxes(float t, Vec3f& tangent, Vec3f& side, Vec3f& normal) const
{
    // Where B' vanishes (a handle of length 0 on the point) the curve leaves the point along the
    // first derivative that does not vanish and turns toward the part of the next one across it.
    // Seen from the end of the segment (u = 1) the curve arrives there, so the signs alternate:
    // the points just before lie at sum over j of (-e)^j / j! B^(j).
    Vec3f d[3];
    float u = 0.0f;
    tangent = Vec3f();
    if (m_curve.size() >= 2)
        m_curve.localDerivatives(t, d, u);
    const bool atEnd = u >= 1.0f;
    int first = -1;
    for (int j = 0; j < 3 && first < 0; ++j)
        if (!isZero(d[j])) {
            first = j;
            // The k-th derivative (k = j + 1) gives the direction of travel (-1)^(k+1) at the end.
            tangent = normalize3f(scaledByPowerOfTwo(d[j]) * (atEnd && j == 1 ? -1.0f : 1.0f));
        }
    if (first < 0)
        tangent = Vec3f(1.0f, 0.0f, 0.0f);  // a segment that is a single point: any direction
    side = Vec3f();
    for (int j = first + 1; first >= 0 && j < 3 && isZero(side); ++j) {
        const Vec3f next = scaledByPowerOfTwo(d[j]);
        const Vec3f across = next - tangent * tangent.dot(next);
        // The offset across the tangent of the points near the end has the sign (-1)^(k).
        if (across.length() > 1e-4f * next.length())
            side = normalize3f(across * (atEnd && j == 2 ? -1.0f : 1.0f));
    }
    if (isZero(side)) {
        straightAxes(tangent, side, normal);
        return false;
    }
    normal = normalize3f(tangent.cross(side));
    return true;
}

void Bezier3DSpline::localFrame_t(float t, curveFrame& frame)
{
    Vec3f tangent, side, normal;
    frenetAxes(clampUnit(t), tangent, side, normal);
    frame.side = toPoint3D(side);
    frame.tangent = toPoint3D(tangent);
    frame.normal = toPoint3D(normal);
}

void Bezier3DSpline::localFrame_s(float s, curveFrame& frame)
{
    transportFrame(s, frame, m_transport);
}

bool Bezier3DSpline::transportAxes(float t, Vec3f& tangent, Vec3f& side, Vec3f& normal) const
{
    const bool bends = frenetAxes(t, tangent, side, normal);
    // The arc length takes the curve as the chords of its table. Where B' points back against the
    // chord of the step around t, the curve turns back and forth within that step (a handle
    // pointing back, shorter than a step, makes such a hook at a point): the arc length does not
    // see the hook, and neither do the frames, which go the chord's way, as straight there.
    const int last = CubicBezierCurve::kTableSize - 1;
    const int i = std::min(static_cast<int>(clampUnit(t) * static_cast<float>(last)), last - 1);
    const Vec3f chord = scaledByPowerOfTwo(m_curve.point(static_cast<float>(i + 1) / static_cast<float>(last)) -
                                           m_curve.point(static_cast<float>(i) / static_cast<float>(last)));
    if (tangent.dot(chord) < 0.0f) {
        tangent = normalize3f(chord);
        straightAxes(tangent, side, normal);
        return false;
    }
    return bends;
}

void Bezier3DSpline::startAxes(const Vec3f& tangent, Vec3f& side, Vec3f& normal)
{
    const bool same = m_start.known && m_start.changes == m_curve.changes() && m_start.tangent.x == tangent.x &&
                      m_start.tangent.y == tangent.y && m_start.tangent.z == tangent.z;
    if (same) {
        side = m_start.side;
        normal = m_start.normal;
        return;
    }
    // From the first bend ahead, at the steps of the table: its normal made perpendicular to the
    // tangent here, so that the frames run into the bend without turning. A curve straight
    // throughout takes the axes of a straight stretch.
    const int last = CubicBezierCurve::kTableSize - 1;
    bool found = false;
    for (int i = 1; i <= last && !found; ++i) {
        Vec3f T, N, B;
        if (!transportAxes(static_cast<float>(i) / static_cast<float>(last), T, N, B))
            continue;
        const Vec3f n = B - tangent * tangent.dot(B);
        if (!(n.length() > 0.5f))
            continue;
        normal = normalize3f(n);
        side = normalize3f(normal.cross(tangent));
        found = true;
    }
    if (!found)
        straightAxes(tangent, side, normal);
    m_start = {m_curve.changes(), true, tangent, side, normal};
}

void Bezier3DSpline::transportFrame(float s, curveFrame& frame, FrameTransport& state)
{
    Vec3f T, N, Bn;
    const bool bends = transportAxes(m_curve.paramAtLength(s), T, N, Bn);
    if (!(s > 0.0f)) {
        if (!bends)
            startAxes(T, N, Bn);
        frame.side = toPoint3D(N);
        frame.tangent = toPoint3D(T);
        frame.normal = toPoint3D(Bn);
        state.twistAngle = 0.0f;
        state.lastArcLength = 0.0f;
        state.lastFrame = frame;
        return;
    }
    if (!bends) {
        // A straight stretch has no principal normal: the last frame's normal is carried over,
        // made perpendicular to the tangent. The twist stays as it was, for the next bend.
        const Vec3f before = toVec3f(state.lastFrame.normal);
        Vec3f normal = before - T * T.dot(before);
        Vec3f side;
        if (normal.length() > 0.5f * before.length() && before.length() > 0.0f) {
            normal = normalize3f(normal);
            side = normalize3f(normal.cross(T));
        } else {
            startAxes(T, side, normal);  // no frame before, or one across which the curve turned
        }
        frame.side = toPoint3D(side);
        frame.tangent = toPoint3D(T);
        frame.normal = toPoint3D(normal);
        state.lastArcLength = s;
        state.lastFrame = frame;
        return;
    }
    const Vec3f b = Bn;
    const Vec3f t0 = normalize3f(toVec3f(state.lastFrame.tangent));
    const Vec3f bPerp = b - t0 * t0.dot(b);
    const float phi = signedAngle(toVec3f(state.lastFrame.normal), bPerp, t0);
    // The twist follows phi when the frame would otherwise turn faster than the curve allows: at
    // an inflection the Frenet frame flips by half a turn and the twist takes it up. The turn is
    // measured against the current twist, not against zero, so that a flip back (the next
    // inflection) brings the twist back too.
    if (state.lastArcLength < s &&
        curveLength() * std::fabs(angleDifference(phi, state.twistAngle)) / (s - state.lastArcLength) > 1.0f)
        state.twistAngle = phi;
    const float theta = state.twistAngle;
    const Vec3f normal = normalize3f(N * std::sin(theta) + Bn * std::cos(theta));
    // normal × tangent, the orientation of the Frenet frame at s = 0 and of localFrame_t: the
    // side vector must not flip between s = 0 and the next step.
    const Vec3f side = normalize3f(normal.cross(T));
    frame.side = toPoint3D(side);
    frame.tangent = toPoint3D(T);
    frame.normal = toPoint3D(normal);
    state.lastArcLength = s;
    state.lastFrame = frame;
}

// ---- Rarely used helpers ----------------------------------------------------------------------

void Bezier3DSpline::segmentExtrema(int k, std::vector<float>& params) const
{
    params.clear();
    const std::vector<BezierRecord>& r = m_curve.records();
    const int n = static_cast<int>(r.size());
    if (k < 1 || k > n - 1)
        return;
    const Vec3f p0 = r[k - 1].c, p1 = r[k - 1].b, p2 = r[k].a, p3 = r[k].c;
    const float c0[3] = {p0.x, p0.y, p0.z}, c1[3] = {p1.x, p1.y, p1.z}, c2[3] = {p2.x, p2.y, p2.z},
                c3[3] = {p3.x, p3.y, p3.z};
    for (int axis = 0; axis < 3; ++axis) {
        // B'(u)/3 = A u^2 + B u + C.
        const double A = -c0[axis] + 3.0 * c1[axis] - 3.0 * c2[axis] + c3[axis];
        const double B = 2.0 * (c0[axis] - 2.0 * c1[axis] + c2[axis]);
        const double C = c1[axis] - c0[axis];
        std::vector<double> roots;
        if (std::fabs(A) < 1e-12) {
            if (std::fabs(B) > 1e-12)
                roots.push_back(-C / B);
        } else {
            const double disc = B * B - 4.0 * A * C;
            if (disc >= 0.0) {
                const double sq = std::sqrt(disc);
                roots.push_back((-B + sq) / (2.0 * A));
                roots.push_back((-B - sq) / (2.0 * A));
            }
        }
        for (double u : roots)
            if (u >= 0.0 && u <= 1.0)
                params.push_back(static_cast<float>((k - 1 + u) / (n - 1)));
    }
    std::sort(params.begin(), params.end());
}

float Bezier3DSpline::normalTwistAt(float t) const
{
    if (t < 1e-6f)
        return 0.0f;
    const float before = t - 1e-6f;
    const float after = std::min(t + 1e-6f, 1.0f);
    const Vec3f tangent = normalize3f(m_curve.firstDerivative(t));
    const Vec3f b0 = m_curve.binormal(before);
    const Vec3f b1 = m_curve.binormal(after);
    const Vec3f p0 = b0 - tangent * tangent.dot(b0);
    const Vec3f p1 = b1 - tangent * tangent.dot(b1);
    return signedAngle(p0, p1, tangent);
}
