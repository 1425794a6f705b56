// The Bézier spline: handle rules, evaluation, arc length, frames, picks and drags.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "curves/Bezier3DSpline.h"
#include "curves/CurveSampling.h"
#include "tests/curves/MockCurves.h"

using curvetest::buildSCurve;

namespace {

constexpr double kPi = 3.14159265358979323846;

void expectNear(const Vec3f& a, const Vec3f& b, float tol = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A helix of radius 50 and pitch 40 per turn, `points` control points over `turns` turns, each
// handle a third of the way to its neighbours along the tangent.
void buildHelix(Bezier3DSpline& s, int points, double turns)
{
    const double r = 50.0, h = 40.0 / (2.0 * kPi);
    const double step = 2.0 * kPi * turns / (points - 1);
    for (int i = 0; i < points; ++i) {
        const double a = step * i;
        const Point3D p(r * std::cos(a), r * std::sin(a), h * a);
        const Point3D d(-r * std::sin(a), r * std::cos(a), h);
        s.addCtrlPts_t(p, d * (-step / 3.0));  // the curve runs against the given tangent
    }
}

void expectOrthonormal(const curveFrame& f, double tol)
{
    EXPECT_NEAR(f.side.length(), 1.0, tol);
    EXPECT_NEAR(f.tangent.length(), 1.0, tol);
    EXPECT_NEAR(f.normal.length(), 1.0, tol);
    EXPECT_NEAR(f.side.dot(f.tangent), 0.0, tol);
    EXPECT_NEAR(f.side.dot(f.normal), 0.0, tol);
    EXPECT_NEAR(f.tangent.dot(f.normal), 0.0, tol);
}

// A straight spline along x: points at 0, 30, 90 with handles on the line.
void buildStraight(Bezier3DSpline& s)
{
    s.records() = {
        {{-10, 0, 0}, {10, 0, 0}, {0, 0, 0}},
        {{20, 0, 0}, {40, 0, 0}, {30, 0, 0}},
        {{70, 0, 0}, {110, 0, 0}, {90, 0, 0}},
    };
    s.markStale();
}

// Frames at `count` + 1 ascending arc lengths from 0 to the end.
std::vector<curveFrame> framesAlong(spaceCurve_Base& c, int count)
{
    const float length = c.curveLength();
    std::vector<curveFrame> frames(count + 1);
    for (int i = 0; i <= count; ++i)
        c.localFrame_s(length * i / count, frames[i]);
    return frames;
}

}  // namespace

TEST(BezierHandles, AddWithoutC2MirrorsEveryOutgoingHandle)
{
    Bezier3DSpline s;
    const std::vector<std::pair<Point3D, Point3D>> input = {
        {{0, 0, 0}, {1, 2, 3}}, {{10, 0, 0}, {-1, 0.5, 0}}, {{20, 5, 1}, {0, 0, -2}}, {{30, 0, 0}, {4, 4, 4}}};
    for (const auto& [p, t] : input)
        s.addCtrlPts_t(p, t);
    ASSERT_EQ(s.numCtrlPts(), 4);
    for (int i = 0; i < 4; ++i) {
        const BezierRecord& r = s.records()[i];
        SCOPED_TRACE(i);
        expectNear(r.c, toVec3f(input[i].first));
        expectNear(r.a, toVec3f(input[i].first + input[i].second));  // unchanged
        expectNear(r.b, r.c * 2.0f - r.a);
    }
    // The curve leaves a point in the direction of b - c, i.e. against the given tangent.
    const Vec3f d = s.curve().firstDerivative(0.0f);
    EXPECT_LT(d.dot(toVec3f(input[0].second)), 0.0f);
}

TEST(BezierHandles, C2PassEqualisesSecondDerivativesAtInnerPoints)
{
    Bezier3DSpline s;
    s.m_c2Continuity = 1;
    buildHelix(s, 6, 1.0);
    const int n = s.numCtrlPts();
    const float eps = 1e-5f;
    for (int i = 1; i < n - 1; ++i) {
        SCOPED_TRACE(i);
        const float t = static_cast<float>(i) / (n - 1);
        const Vec3f before = s.curve().secondDerivative(t - eps);
        const Vec3f after = s.curve().secondDerivative(t + eps);
        const float scale = std::max(1.0f, after.length());
        expectNear(before * (1.0f / scale), after * (1.0f / scale), 1e-3f);
        // ... and the handles stay mirrored (C1).
        const BezierRecord& r = s.records()[i];
        expectNear(r.b, r.c * 2.0f - r.a, 1e-3f);
    }
}

TEST(BezierHandles, BulkAdditionEqualsAddingOneByOne)
{
    for (unsigned char c2 : {0, 1}) {
        SCOPED_TRACE(int(c2));
        Bezier3DSpline one, bulk;
        one.m_c2Continuity = bulk.m_c2Continuity = c2;
        std::vector<std::pair<Point3D, Point3D>> points;
        for (int i = 0; i < 7; ++i)
            points.emplace_back(Point3D(10.0 * i, std::sin(i) * 5, i * i * 0.5), Point3D(1 + i % 3, -1, 0.5 * i));
        for (const auto& [p, t] : points)
            one.addCtrlPts_t(p, t);
        bulk.addCtrlPtsBulk(points);
        ASSERT_EQ(bulk.numCtrlPts(), 7);
        for (int i = 0; i < 7; ++i) {
            expectNear(bulk.records()[i].a, one.records()[i].a, 1e-3f);
            expectNear(bulk.records()[i].b, one.records()[i].b, 1e-3f);
        }
    }
}

TEST(BezierHandles, EnforceC2AndMirrorIgnoreIndicesOutOfRange)
{
    Bezier3DSpline s;
    s.m_c2Continuity = 1;
    buildHelix(s, 4, 0.5);
    const std::vector<BezierRecord> before = s.records();
    for (int i : {-1, 0, 3, 4}) {
        s.enforceC2(i, false);
        s.enforceC2(i, true);
    }
    s.mirrorHandle(-1, 0);
    s.mirrorHandle(4, 1);
    for (int i = 0; i < 4; ++i) {
        expectNear(s.records()[i].a, before[i].a, 0.0f);
        expectNear(s.records()[i].b, before[i].b, 0.0f);
    }
}

TEST(BezierHandles, ShortenTangentsMovesHandlesTowardTheirPoint)
{
    Bezier3DSpline s;
    s.records() = {{{2, 0, 0}, {-2, 0, 0}, {0, 0, 0}}, {{10, 4, 0}, {10, -4, 0}, {10, 0, 0}}};
    s.markStale();
    const float before = s.curveLength();
    s.m_rate = 0.25f;
    s.shortenTangents();
    expectNear(s.records()[0].a, {0.5f, 0, 0});
    expectNear(s.records()[0].b, {-0.5f, 0, 0});
    expectNear(s.records()[1].a, {10, 1, 0});
    expectNear(s.records()[1].b, {10, -1, 0});
    EXPECT_NE(s.curveLength(), before);  // the table was rebuilt
}

TEST(BezierEvaluation, StraightSplineLengthIsItsChord)
{
    Bezier3DSpline s;
    buildStraight(s);
    EXPECT_NEAR(s.curveLength(), 90.0f, 1e-3f);
    const Point3D in = s.in(), out = s.out();
    EXPECT_NEAR(in.x, 0.0, 1e-5);
    EXPECT_NEAR(out.x, 90.0, 1e-4);
    // Along a straight line the arc length is the distance from the start.
    for (float d : {0.0f, 12.5f, 45.0f, 89.0f})
        EXPECT_NEAR(s.point_s(d).x, d, 1e-2f) << d;
}

TEST(BezierEvaluation, ArcLengthAndParameterAgree)
{
    Bezier3DSpline s;
    buildHelix(s, 5, 1.0);
    CubicBezierCurve& c = s.curve();
    const float length = s.curveLength();
    // A helix of radius 50 and pitch 40: one turn is sqrt((2 pi 50)^2 + 40^2) long.
    EXPECT_NEAR(length, std::sqrt(std::pow(2 * kPi * 50, 2) + 40 * 40), 4.0);
    for (float t : {0.0f, 0.1f, 0.37f, 0.5f, 0.93f, 1.0f})
        EXPECT_NEAR(c.paramAtLength(c.lengthAtParam(t)), t, 1e-4f) << t;
    // Outside [0, L] the parameter stays in [0, 1].
    EXPECT_EQ(c.paramAtLength(-5.0f), 0.0f);
    EXPECT_EQ(c.paramAtLength(length + 5.0f), 1.0f);
    // The table is rebuilt after a change.
    s.addCtrlPts_t({0, 0, 200}, {0, 0, 10});
    EXPECT_GT(s.curveLength(), length + 50.0f);
}

TEST(BezierEvaluation, SegmentMappingOfTheCurveParameter)
{
    Bezier3DSpline s;
    buildStraight(s);  // segments 0..30 and 30..90
    EXPECT_NEAR(s.point_t(0.5f).x, 30.0, 1e-5);
    EXPECT_NEAR(s.point_t(2.0f).x, 90.0, 1e-4);   // clamped
    EXPECT_NEAR(s.point_t(-1.0f).x, 0.0, 1e-5);  // clamped
    int k;
    float u;
    s.curve().locate(1.0f, k, u);
    EXPECT_EQ(k, 1);
    EXPECT_NEAR(u, 1.0f, 1e-6f);
}

TEST(BezierEvaluation, FewerThanTwoPointsEvaluateToThePointWithLengthZero)
{
    Bezier3DSpline s;
    EXPECT_EQ(s.curveLength(), 0.0f);
    s.addCtrlPts_t({1, 2, 3}, {1, 0, 0});
    EXPECT_EQ(s.curveLength(), 0.0f);
    const Point3D p = s.point_s(5.0f);
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.z, 3.0);
    curveFrame f;
    s.localFrame_s(1.0f, f);
    EXPECT_FALSE(std::isnan(f.side.x) || std::isnan(f.normal.x) || std::isnan(f.tangent.x));
}

TEST(BezierFrames, FramesStayOrthonormalAlongAHelix)
{
    Bezier3DSpline s;
    buildHelix(s, 9, 2.0);
    const float length = s.curveLength();
    for (int i = 0; i <= 40; ++i) {
        SCOPED_TRACE(i);
        curveFrame transported, frenet;
        s.localFrame_s(length * i / 40.0f, transported);
        expectOrthonormal(transported, 1e-4);
        s.localFrame_t(i / 40.0f, frenet);
        expectOrthonormal(frenet, 1e-4);
        // The tangent is the direction of motion.
        const Point3D ahead = s.point_t(std::min(1.0f, i / 40.0f + 1e-3f)) - s.point_t(i / 40.0f);
        if (i < 40) {
            EXPECT_GT(ahead.normalized().dot(frenet.tangent), 0.99);
        }
    }
    // On a helix the principal normal points to the axis.
    curveFrame f;
    s.localFrame_t(0.25f, f);
    const Point3D p = s.point_t(0.25f);
    const Point3D toAxis = Point3D(-p.x, -p.y, 0).normalized();
    EXPECT_GT(f.side.dot(toAxis), 0.95);
}

TEST(BezierFrames, StraightPiecesGetOrthonormalFramesNotNaN)
{
    Bezier3DSpline s;
    buildStraight(s);
    const float length = s.curveLength();
    curveFrame previous;
    for (int i = 0; i <= 10; ++i) {
        SCOPED_TRACE(i);
        curveFrame f;
        s.localFrame_s(length * i / 10.0f, f);
        expectOrthonormal(f, 1e-5);
        EXPECT_NEAR(f.tangent.x, 1.0, 1e-5);
        if (i > 0) {  // a straight line keeps one frame
            EXPECT_NEAR(f.normal.dot(previous.normal), 1.0, 1e-5);
        }
        previous = f;
        s.localFrame_t(i / 10.0f, f);
        expectOrthonormal(f, 1e-5);
    }
}

TEST(BezierFrames, TransportedFramesStartContinuouslyFromTheFrameAtZero)
{
    Bezier3DSpline s;
    buildHelix(s, 9, 2.0);
    curveFrame f0, f1;
    s.localFrame_s(0.0f, f0);
    s.localFrame_s(0.05f, f1);
    EXPECT_GT(f0.side.dot(f1.side), 0.999);
    EXPECT_GT(f0.normal.dot(f1.normal), 0.999);
    // Right-handed like the Frenet frame: normal × tangent = side.
    const Point3D side = f1.normal.cross(f1.tangent);
    EXPECT_GT(side.dot(f1.side), 0.999);
}

TEST(BezierFrames, FramesStayContinuousThroughTwoInflections)
{
    Bezier3DSpline s;
    buildSCurve(s);
    ASSERT_GT(s.curveLength(), 300.0f);
    // Coarse and fine steps: the frame of a planar curve keeps its normal on one side of the plane.
    for (int steps : {40, 400}) {
        SCOPED_TRACE(steps);
        const std::vector<curveFrame> frames = framesAlong(s, steps);
        ASSERT_NEAR(std::fabs(frames[0].normal.z), 1.0, 1e-4);
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            expectOrthonormal(frames[i], 1e-4);
            EXPECT_GT(frames[i].normal.dot(frames[0].normal), 0.999);
            if (i > 0) {
                EXPECT_GT(frames[i].side.dot(frames[i - 1].side), 0.5);
            }
        }
    }
}

TEST(BezierFrames, APlanarSplineWithStraightStretchesKeepsItsNormalAcrossItsPlane)
{
    // A spline in a tilted plane (spanned by x and e2) that runs straight before it bends, or
    // bends, runs straight and bends the other way: the frames start from the first bend ahead and
    // carry the normal over the straight stretches, so that it stays across the plane all along
    // and never turns over, at coarse and fine steps. The same spline is then laid in another
    // plane through x: its frames follow it there.
    const Point3D e1(1, 0, 0);
    // Points (u, v) of records a, b, c in the plane.
    const struct {
        const char* name;
        std::vector<std::array<float, 6>> records;
    } cases[] = {
        {"straight, then a bend", {{-20, 0, 20, 0, 0, 0}, {40, 0, 80, 0, 60, 0}, {100, 20, 120, 40, 110, 30}}},
        {"a bend, straight, a bend the other way",
         {{-20, -60, 20, -20, 0, -40}, {20, -20, 60, -20, 40, -20}, {60, -20, 80, -20, 70, -20},
          {110, -20, 130, -20, 120, -20}, {150, 0, 170, 20, 160, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bezier3DSpline s;
        for (const Point3D& e2 : {Point3D(0, 0.6, 0.8), Point3D(0, -0.8, 0.6)}) {
            SCOPED_TRACE(e2.y);
            const Point3D across = e1.cross(e2);
            const auto inPlane = [&](float u, float v) { return toVec3f(e1 * u + e2 * v); };
            s.clear();
            for (const auto& r : c.records)
                s.records().push_back({inPlane(r[0], r[1]), inPlane(r[2], r[3]), inPlane(r[4], r[5])});
            s.markStale();
            for (int steps : {40, 400}) {
                SCOPED_TRACE(steps);
                const std::vector<curveFrame> frames = framesAlong(s, steps);
                for (size_t i = 0; i < frames.size(); ++i) {
                    SCOPED_TRACE(i);
                    expectOrthonormal(frames[i], 1e-4);
                    EXPECT_NEAR(std::fabs(frames[i].normal.dot(across)), 1.0, 1e-4);
                    EXPECT_GT(frames[i].normal.dot(frames[0].normal), 0.999);
                }
            }
        }
    }
}

TEST(BezierFrames, AHandleOfLength0TakesTheFrameFromTheNextDerivative)
{
    // Where a point's handle lies on the point, B' is 0; the frame there follows on from the
    // frames just beside it (the first derivative that does not vanish gives the tangent, the
    // next one the side), at both ends and at an inner point.
    const struct {
        const char* name;
        std::vector<BezierRecord> records;
    } cases[] = {
        {"first and last handles 0",
         {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
          {{80, 60, 0}, {120, 60, 0}, {100, 60, 0}},
          {{200, 0, 0}, {200, 0, 0}, {200, 0, 0}}}},
        {"out of the plane",
         {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{30, 40, 50}, {30, 40, 50}, {100, 0, 20}}}},
        {"inner point",
         {{{-20, 0, 0}, {20, 0, 0}, {0, 0, 0}},
          {{100, 50, 0}, {100, 50, 0}, {100, 50, 0}},
          {{200, 50, 0}, {200, 0, 0}, {200, 25, 0}}}},
        {"a whole segment and its neighbour's handle at one point",
         {{{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, {{40, 5, 5}, {40, 5, 5}, {60, 5, 5}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bezier3DSpline s;
        s.records() = c.records;
        s.markStale();
        const int n = s.numCtrlPts();
        for (int k = 0; k < n; ++k) {
            const float t = static_cast<float>(k) / (n - 1);
            SCOPED_TRACE(t);
            curveFrame at, beside;
            s.localFrame_t(t, at);
            expectOrthonormal(at, 1e-5);
            s.localFrame_t(k + 1 < n ? t + 1e-3f : t - 1e-3f, beside);
            if (c.records[0].c.x == 5 && k == 0)
                continue;  // a segment that is a point has no direction of its own
            EXPECT_GT(at.tangent.dot(beside.tangent), 0.99);
            EXPECT_GT(at.side.dot(beside.side), 0.9);
            EXPECT_GT(at.normal.dot(beside.normal), 0.9);
        }
        // The transported frames from s = 0 to the end stay unit frames.
        for (const curveFrame& f : framesAlong(s, 50))
            expectOrthonormal(f, 1e-5);
    }
}

TEST(BezierFrames, FramesOfAHugeCurveAreUnitFrames)
{
    // The products inside the frame (|B'| B'', B' x P) would overflow single precision on a curve
    // this size; the frame is taken from the derivatives' directions.
    Bezier3DSpline s;
    s.records() = {{{-1e15, 0, 0}, {1e15, 0, 0}, {0, 0, 0}},
                   {{3e15, 2e15, 0}, {5e15, 2e15, 1e15}, {4e15, 2e15, 0}},
                   {{8e15, 0, 0}, {8e15, -1e15, 0}, {8e15, -5e14, 0}}};
    s.markStale();
    ASSERT_TRUE(std::isfinite(s.curveLength()));
    for (const curveFrame& f : framesAlong(s, 100))
        expectOrthonormal(f, 1e-5);
    for (int i = 0; i <= 100; ++i) {
        curveFrame f;
        s.localFrame_t(i / 100.0f, f);
        expectOrthonormal(f, 1e-5);
    }
}

TEST(BezierFrames, FrameAtZeroRestartsTheTransport)
{
    Bezier3DSpline s;
    buildHelix(s, 5, 1.0);
    curveFrame f;
    s.localFrame_s(100.0f, f);
    EXPECT_EQ(s.transport().lastArcLength, 100.0f);
    s.localFrame_s(0.0f, f);
    EXPECT_EQ(s.transport().lastArcLength, 0.0f);
    EXPECT_EQ(s.transport().twistAngle, 0.0f);
    curveFrame frenet;
    s.localFrame_t(0.0f, frenet);
    EXPECT_NEAR(f.side.dot(frenet.side), 1.0, 1e-6);
    EXPECT_NEAR(f.normal.dot(frenet.normal), 1.0, 1e-6);
}

TEST(BezierFrames, TwoInstancesKeepTheirOwnControlPointsAndTransport)
{
    Bezier3DSpline a, b;
    buildHelix(a, 5, 1.0);
    buildStraight(b);
    curveFrame f;
    a.localFrame_s(120.0f, f);
    b.localFrame_s(0.0f, f);
    EXPECT_EQ(a.transport().lastArcLength, 120.0f);
    EXPECT_EQ(b.transport().lastArcLength, 0.0f);
    b.clear();
    EXPECT_EQ(a.numCtrlPts(), 5);
}

TEST(BezierFrames, SmallHelpers)
{
    EXPECT_NEAR(signedAngle({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), kPi / 2, 1e-6);
    EXPECT_NEAR(signedAngle({1, 0, 0}, {0, 1, 0}, {0, 0, -1}), -kPi / 2, 1e-6);
    EXPECT_NEAR(signedAngle({2, 0, 0}, {-3, 0, 0}, {0, 0, 1}), kPi, 1e-6);
    EXPECT_EQ(signedAngle({0, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0.0f);
    const Vec3f zero = normalize3f({0, 0, 0});
    EXPECT_EQ(zero.length(), 0.0f);
    EXPECT_NEAR(normalizeVec3({3, 4, 0}).y, 0.8, 1e-7);
}

TEST(BezierExtrema, ExtremaOfTheSegmentEndingAtAPoint)
{
    Bezier3DSpline s;
    // One segment 0 -> 2 in x with an arch in y: y has its maximum at u = 0.5.
    s.records() = {{{0, 0, 0}, {0, 3, 0}, {0, 0, 0}}, {{2, 3, 0}, {2, 0, 0}, {2, 0, 0}}};
    s.markStale();
    std::vector<float> params{42.0f};
    s.segmentExtrema(0, params);
    EXPECT_TRUE(params.empty());
    s.segmentExtrema(1, params);
    ASSERT_FALSE(params.empty());
    EXPECT_NE(std::find_if(params.begin(), params.end(), [](float t) { return std::fabs(t - 0.5f) < 1e-5f; }),
              params.end());
    EXPECT_TRUE(std::is_sorted(params.begin(), params.end()));
    EXPECT_EQ(s.normalTwistAt(0.0f), 0.0f);
}

// ---- Picks ------------------------------------------------------------------------------------

TEST(BezierPick, IndexPicksOutOfRangeAreRefused)
{
    Bezier3DSpline s;
    buildStraight(s);  // three points
    struct Case {
        int index, part;
        bool accepted;
    };
    const Case cases[] = {{3, 0, false}, {0, 3, false}, {-1, 0, false}, {0, -1, false},
                          {0, 0, true},  {2, 2, true},  {1, 1, true}};
    for (const Case& c : cases)
        EXPECT_EQ(s.pickCtrlPts_by_idx(c.index, c.part), c.accepted) << c.index << "," << c.part;
    using E = CurveSelection::Entry;
    EXPECT_EQ(s.selection().entries(), (std::vector<E>{{0, 0}, {2, 2}, {1, 1}}));
    // Picking an entry again moves it to the end; it is held once.
    EXPECT_TRUE(s.pickCtrlPts_by_idx(0, 0));
    EXPECT_EQ(s.selection().entries(), (std::vector<E>{{2, 2}, {1, 1}, {0, 0}}));
}

TEST(BezierPick, RayPickTakesTheNearestInFrontWithinTheBound)
{
    Bezier3DSpline s;
    // Points at z = 0 along x; handles 3 above and below in y.
    s.records() = {{{0, 3, 0}, {0, -3, 0}, {0, 0, 0}}, {{10, 3, 0}, {10, -3, 0}, {10, 0, 0}},
                   {{20, 3, 0}, {20, -3, 0}, {20, 0, 0}}};
    s.markStale();
    using E = CurveSelection::Entry;

    Point3D dir(0, 0, -5);  // looking down z from z = 10
    EXPECT_EQ(s.pickCtrlPts_by_ray({10.2, 0.1, 10}, dir, 1.0f, false), 1);
    EXPECT_NEAR(dir.z, -1.0, 1e-12);  // normalised in place
    EXPECT_EQ(s.selection().entries(), (std::vector<E>{{1, 2}}));

    // Near handle a of point 2.
    EXPECT_EQ(s.pickCtrlPts_by_ray({20, 2.9, 10}, dir, 1.0f, false), 2);
    EXPECT_EQ(s.selection().entries().back(), E(2, 0));

    // Outside the bound, and points behind the origin: nothing.
    EXPECT_EQ(s.pickCtrlPts_by_ray({5, 0, 10}, dir, 1.0f, false), -1);
    Point3D up(0, 0, 1);
    EXPECT_EQ(s.pickCtrlPts_by_ray({10, 0, 10}, up, 1.0f, false), -1);

    // Remove takes the entry out of the selection.
    EXPECT_EQ(s.pickCtrlPts_by_ray({10, 0, 10}, dir, 1.0f, true), 1);
    EXPECT_EQ(s.selection().entries(), (std::vector<E>{{2, 0}}));

    // A direction shorter than 0.0001 is used as it is: depths shrink with it, and the point
    // under the ray is found 10 * 0.00005 along it, at its full distance from the ray point.
    Point3D tiny(0, 0, -0.00005);
    EXPECT_EQ(s.pickCtrlPts_by_ray({0, 0, 10}, tiny, 1.0f, false), -1);
    EXPECT_EQ(tiny.z, -0.00005);
}

TEST(BezierPick, RayPickTakesACandidateAheadOnlyWhenItIsAlsoCloser)
{
    Bezier3DSpline s;
    s.records() = {{{0, 0.02, -5}, {0, 0.02, -5}, {0, 0.02, -5}}, {{0, 0.01, 5}, {0, 0.01, 5}, {0, 0.01, 5}}};
    s.markStale();
    Point3D dir(0, 0, -1);
    EXPECT_EQ(s.pickCtrlPts_by_ray({0, 0.01, 10}, dir, 1.0f, false), 1);
    s.records()[1] = {{0, 0.05, 5}, {0, 0.05, 5}, {0, 0.05, 5}};
    EXPECT_EQ(s.pickCtrlPts_by_ray({0, 0.01, 10}, dir, 1.0f, false), 0);
}

TEST(BezierPick, ColumnPickSelectsAddsAndRemoves)
{
    Bezier3DSpline s;
    buildStraight(s);  // everything on the x axis: x in -10..110
    const Point3D origin(-1, -1, -1);
    const Point3D ax(50, 0, 0), ay(0, 5, 0), az(0, 0, 3);
    // Inside: x in (-1, 49]: b and c of point 0 (its a at -10 is outside), a, b, c of point 1.
    EXPECT_EQ(s.pickCtrlPts_by_column(origin, ax, ay, az, true, false), 5);
    // Neither add nor remove: the selection is replaced by what is inside (nothing here).
    EXPECT_EQ(s.pickCtrlPts_by_column({500, 500, 500}, ax, ay, az, false, false), 0);
    EXPECT_TRUE(s.selection().empty());
    EXPECT_EQ(s.pickCtrlPts_by_column(origin, ax, ay, az, false, false), 0);  // replaces, adds nothing
    EXPECT_EQ(s.pickCtrlPts_by_column(origin, ax, ay, az, true, false), 5);
    EXPECT_EQ(s.pickCtrlPts_by_column({25, -1, -1}, {100, 0, 0}, ay, az, false, true), 3);  // 30 and 40 go
}

TEST(BezierPick, ColumnPickOfAFewPixelsOverATinyCurve)
{
    // Points 1e-5 apart (a curve on a mesh a hundredth of a unit across): a box around the middle
    // point takes its three parts only.
    Bezier3DSpline s;
    s.records() = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                   {{1e-5, 0, 0}, {1e-5, 0, 0}, {1e-5, 0, 0}},
                   {{2e-5, 0, 0}, {2e-5, 0, 0}, {2e-5, 0, 0}}};
    s.markStale();
    EXPECT_EQ(s.pickCtrlPts_by_column({0.5e-5, -1e-5, -1e-5}, {1e-5, 0, 0}, {0, 2e-5, 0}, {0, 0, 1e-5}, true, false),
              3);
    EXPECT_EQ(s.selection().entries(), (std::vector<CurveSelection::Entry>{{1, 0}, {1, 1}, {1, 2}}));
}

// ---- Drags ------------------------------------------------------------------------------------

TEST(BezierDrag, PointMovesWithItsHandlesAndHandlesMirror)
{
    const double M[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Bezier3DSpline s;
    buildStraight(s);
    s.dragSelectedCtrlPts(5, 5, M);  // empty selection: nothing moves
    expectNear(s.records()[1].c, {30, 0, 0}, 0.0f);

    s.pickCtrlPts_by_idx(1, 2);
    s.dragSelectedCtrlPts(2, 3, M);
    expectNear(s.records()[1].c, {32, 3, 0});
    expectNear(s.records()[1].a, {22, 3, 0});
    expectNear(s.records()[1].b, {42, 3, 0});

    // Handle a of point 2 moved: its b is re-derived as the mirror image.
    Bezier3DSpline t;
    buildStraight(t);
    t.pickCtrlPts_by_idx(2, 0);
    const double R[9] = {0, -1, 0, 1, 0, 0, 0, 0, 2};  // M·(dx, dy, 0) = (-dy, dx, 0)
    t.dragSelectedCtrlPts(1, 4, R);
    expectNear(t.records()[2].a, {66, 1, 0});
    expectNear(t.records()[2].b, {114, -1, 0});
}

TEST(BezierDrag, DraggingAHandleWithC2PropagatesForward)
{
    const double M[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Bezier3DSpline s;
    s.m_c2Continuity = 1;
    buildHelix(s, 6, 1.0);
    s.pickCtrlPts_by_idx(1, 0);
    s.dragSelectedCtrlPts(3, -2, M);
    const int n = s.numCtrlPts();
    for (int i = 1; i < n - 1; ++i) {
        SCOPED_TRACE(i);
        const float t = static_cast<float>(i) / (n - 1);
        const Vec3f before = s.curve().secondDerivative(t - 1e-5f);
        const Vec3f after = s.curve().secondDerivative(t + 1e-5f);
        const float scale = std::max(1.0f, after.length());
        expectNear(before * (1.0f / scale), after * (1.0f / scale), 1e-3f);
    }
}

TEST(BezierDrag, DraggingAnOutgoingHandleLastPropagatesBackward)
{
    const double M[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Bezier3DSpline s;
    s.m_c2Continuity = 1;
    buildHelix(s, 6, 1.0);
    const std::vector<BezierRecord> before = s.records();
    s.pickCtrlPts_by_idx(4, 1);
    s.dragSelectedCtrlPts(3, -2, M);
    // Records after the dragged one keep their handles; the one before changed.
    expectNear(s.records()[5].a, before[5].a, 0.0f);
    EXPECT_GT((s.records()[3].b - before[3].b).length(), 1e-3f);
    // The points themselves never move.
    for (int i = 0; i < 6; ++i)
        expectNear(s.records()[i].c, before[i].c, 0.0f);
}

// ---- Sampling ---------------------------------------------------------------------------------

TEST(CurveSampling, ArcLengthSteps)
{
    EXPECT_EQ(arcLengthSteps(8.0f, 4.0f), (std::vector<float>{0, 2, 4, 6}));
    EXPECT_EQ(arcLengthSteps(1.0f, 2.5f), (std::vector<float>{0, 0.4f, 0.8f}));
    for (float d : {0.0f, -3.0f, NAN, INFINITY})
        EXPECT_TRUE(arcLengthSteps(8.0f, d).empty()) << d;
    EXPECT_TRUE(arcLengthSteps(0.0f, 10.0f).empty());
    const std::vector<float> many = arcLengthSteps(10.0f, 1e12f);
    EXPECT_LE(static_cast<int>(many.size()), kMaxCurveDrawSteps + 1);
    EXPECT_GT(many.back(), 9.99f);  // still covers the whole length
}
