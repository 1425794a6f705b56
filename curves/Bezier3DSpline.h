#pragma once
// Bezier3DSpline: the free-form space curve, a piecewise cubic Bézier spline whose control points
// carry two handles each (see CubicBezier.h for the geometry). It is built by clicking mesh
// vertices, by loading a "spacecurve" file or by converting a curve on a surface; a curve on a
// surface also keeps one privately as its normal curve.
//
// Frames: localFrame_t is the Frenet frame (side = principal normal, normal = binormal);
// localFrame_s carries a twist angle from one query to the next (see FrameTransport). Where the
// curve is straight the principal normal vanishes: the transported frame carries the last normal
// over (from s = 0, the normal of the first bend ahead), and a curve straight throughout, like
// localFrame_t on a straight stretch, takes the normal nearest +z (see straightAxes), so that
// frames stay orthonormal and the side never flips along a straight or nearly straight curve.
//
// The "spacecurve" file, classic locale:
//   <number of control points>
//   then per control point three lines, handle a, handle b, point c: "%f %f %f \n".
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "curves/CubicBezier.h"
#include "curves/SpaceCurve.h"

// A float triple divided by its length; a zero triple stays zero.
Vec3f normalize3f(const Vec3f& v);
// A double triple divided by its length taken in single precision; a zero triple stays zero.
Point3D normalizeVec3(const Point3D& v);
// A unit vector perpendicular to v: v crossed with the coordinate axis least aligned with it
// (zero for a zero v).
Vec3f anyPerpendicular(const Vec3f& v);
// The angle between a and b (both normalised, the cosine clamped to [-1, 1]), negated when
// (a × b)·axis < 0; 0 when a or b is zero.
float signedAngle(const Vec3f& a, const Vec3f& b, const Vec3f& axis);

inline Point3D toPoint3D(const Vec3f& v)
{
    return Point3D(v.x, v.y, v.z);
}
inline Vec3f toVec3f(const Point3D& p)
{
    return Vec3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

// The state localFrame_s carries from one query to the next.
struct FrameTransport {
    float lastArcLength = 0.0f;
    curveFrame lastFrame;
    float twistAngle = 0.0f;
};

class CurveTokenReader;

class Bezier3DSpline : public spaceCurve_Base {
public:
    Bezier3DSpline() = default;

    int numCtrlPts() const override { return m_curve.size(); }
    void clear() override;
    // Curve, frames and control points; only with at least three control points.
    void draw() override;
    // Appends (a = p + t, b = p - t, c = p), then re-derives the handles: every b mirrored from
    // its a, then the forward C2 pass from the first point (when C2 continuity is on).
    void addCtrlPts_t(const Point3D& p, const Point3D& t) override;
    // Appends every (p, t) as addCtrlPts_t does, re-deriving the handles once at the end: the
    // same spline as adding them one by one, in linear time.
    void addCtrlPtsBulk(const std::vector<std::pair<Point3D, Point3D>>& points);
    int pickCtrlPts_by_ray(const Point3D& origin, Point3D& dir, float bound, bool remove,
                           const PixelScale* pixels = nullptr) override;
    int pickCtrlPts_by_column(const Point3D& origin, const Point3D& axis1, const Point3D& axis2,
                              const Point3D& axis3, bool add, bool remove) override;
    bool pickCtrlPts_by_idx(int index, int part) override;
    void dragSelectedCtrlPts(double dx, double dy, const double M[9]) override;
    // Writes the "spacecurve" file; nothing (and false) for a spline without control points.
    bool dump(const std::string& path) override;
    // Reads a "spacecurve" file; a file that cannot be opened or read leaves the spline as it was.
    bool load(const std::string& path) override;
    // The same from the file's text in memory; `name` stands for the file in messages.
    bool loadText(const std::string& text, const std::string& name);
    Point3D in() override;
    Point3D out() override;
    Point3D inNormal() override;
    Point3D outNormal() override;
    float curveLength() override;
    void localFrame_t(float t, curveFrame& frame) override;
    void localFrame_s(float s, curveFrame& frame) override;
    Point3D point_t(float t) override;
    Point3D point_s(float s) override;
    Point3D normal_t(float t) override;
    Point3D normal_s(float s) override;
    void setClosed(bool closed) override { m_closed = closed ? 1 : 0; }
    void reverse() override {}

    // Moves every handle toward its point: h = rate·h + (1 - rate)·c.
    void shortenTangents();
    // which == 0: b_i = 2c_i - a_i; which == 1: a_i = 2c_i - b_i. Nothing for an index out of range.
    void mirrorHandle(int index, int which);
    // With C2 continuity on, n > 2 and 0 < i < n - 1: forward a_(i+1) = 2b_i - 2a_i + b_(i-1),
    // backward b_(i-1) = 2a_i - 2b_i + a_(i+1).
    void enforceC2(int index, bool backward);
    // Sorted curve parameters of the coordinate extrema of the segment ending at control point k
    // (k >= 1); empty otherwise.
    void segmentExtrema(int k, std::vector<float>& params) const;
    // Signed angle about the tangent between the binormals just before and just after t.
    float normalTwistAt(float t) const;
    // Draws the points of the twist keys (parameter, angle) in red.
    void drawTwistKeys();

    // The frame at arc length s transported with `state` (which it updates).
    void transportFrame(float s, curveFrame& frame, FrameTransport& state);

    const std::vector<BezierRecord>& records() const { return m_curve.records(); }
    std::vector<BezierRecord>& records() { return m_curve.records(); }
    // To be called after changing records() directly.
    void markStale() { m_curve.markStale(); }
    CubicBezierCurve& curve() { return m_curve; }
    const CurveSelection& selection() const { return m_selection; }
    const FrameTransport& transport() const { return m_transport; }
    std::vector<std::pair<float, float>>& twistKeys() { return m_twistKeys; }

    float m_rate = 0.5f;  // the "short tangent" factor

private:
    bool loadTokens(CurveTokenReader& reader);
    // Unit tangent, side and normal at t; false where the curve is straight (the side and normal
    // are then those of a straight stretch, see the class comment).
    bool frenetAxes(float t, Vec3f& tangent, Vec3f& side, Vec3f& normal) const;
    // The axes where B' vanishes, from the first derivatives of the segment that do not.
    bool endAxes(float t, Vec3f& tangent, Vec3f& side, Vec3f& normal) const;
    // frenetAxes as the transport takes them: where the curve turns back within one step of the
    // arc-length table, the step's chord is the tangent and the curve is straight there.
    bool transportAxes(float t, Vec3f& tangent, Vec3f& side, Vec3f& normal) const;
    // The side and normal at the start of a straight stretch at s = 0 with this tangent.
    void startAxes(const Vec3f& tangent, Vec3f& side, Vec3f& normal);
    Vec3f& part(BezierRecord& r, int part);
    void forwardPass(int from);

    CubicBezierCurve m_curve;
    CurveSelection m_selection;
    FrameTransport m_transport;
    std::vector<std::pair<float, float>> m_twistKeys;
    // The last startAxes found, for the control points as they were then (a bend lays every
    // vertex before the strip's start at s = 0, and each asks for it).
    struct StartAxes {
        std::uint64_t changes = 0;
        bool known = false;
        Vec3f tangent, side, normal;
    } m_start;
};
