/*
 * Checks the scalar and point helpers that the polygon code builds on: point-to-point and
 * point-to-segment hit tests, signed angles between vectors, when normalizing is skipped, tolerant
 * equality, small numeric helpers, quaternion rotation, and a sampled curvature measure of cubic
 * Bézier segments. Each test calls free functions inside the PolygonTest fixture and compares them
 * with hand-worked values.
 */
#include <climits>
#include <cmath>
#include <limits>

#include "PolygonTestUtil.h"

using polytest::PolygonTest;

namespace {
const double kPi = 3.14159265358979323846;
}

using PointTests = PolygonTest;

TEST_F(PointTests, PointNearPointIsAnInclusiveSquareOfSixPixels)
{
    // An offset of exactly 6 on either axis hits and 6.0001 misses, so the hit area is a square of
    // half-side 6 with its border included, not a circle. (6, 6) is about 8.49 away and still
    // hits.
    struct Case {
        double dx, dy;
        bool hit;
    } cases[] = {{6, 6, true}, {-6, 6, true}, {6.0001, 0, false}, {0, -6.0001, false}, {0, 0, true}};
    for (const auto& c : cases)
        EXPECT_EQ(pointNearPoint(10, 20, 10 + c.dx, 20 + c.dy), c.hit) << c.dx << "," << c.dy;
}

TEST_F(PointTests, PointNearSegmentIsAnEllipseAndGivesThePosition)
{
    double t = -1;
    // On a hit, t is the point's position along AB as a fraction, so (50, 0) on (0,0)-(100,0)
    // gives 0.5.
    EXPECT_TRUE(pointNearSegment(50, 0, 0, 0, 100, 0, t));
    EXPECT_DOUBLE_EQ(t, 0.5);
    // 10 pixels beyond an end along the line: |PA| + |PB| - |AB| = 20.
    t = -1;
    EXPECT_FALSE(pointNearSegment(110, 0, 0, 0, 100, 0, t));
    EXPECT_EQ(t, -1);  // not written
    // 15 pixels off the middle of a 100-pixel edge still hits (about 4.4 <= 6).
    EXPECT_TRUE(pointNearSegment(50, 15, 0, 0, 100, 0, t));
    // Measured by the same sum |PA| + |PB| - |AB|, the integer form hits at x = 103, where 103 + 3
    // - 100 = 6, and misses at x = 104, where 104 + 4 - 100 = 8.
    EXPECT_TRUE(pointNearSegmentInt(103, 0, 0, 0, 100, 0, t));
    EXPECT_FALSE(pointNearSegmentInt(104, 0, 0, 0, 100, 0, t));
}

TEST_F(PointTests, PointNearSegmentOfZeroLengthGivesPositionZero)
{
    double t = -1;
    // For a segment of zero length, (2, 2) still hits because 2 * 2.83 - 0 is about 5.66. t is set
    // to 0, not to NaN from dividing by the zero length.
    EXPECT_TRUE(pointNearSegment(2, 2, 0, 0, 0, 0, t));
    EXPECT_EQ(t, 0.0);
    EXPECT_FALSE(std::isnan(t));
}

TEST_F(PointTests, AngleBetweenUsesAtanOfCrossOverDot)
{
    // Taking atan(cross / dot) folds a half turn back to zero. (1,0) against almost (-1,0) has
    // cross 1e-6 and dot -1, giving about 0 rather than pi. A zero vector, or two equal vectors,
    // give exactly 0.
    EXPECT_NEAR(angleBetween(Point2D(1, 0), Point2D(-1, 0.000001)), 0.0, 1e-5);
    EXPECT_DOUBLE_EQ(angleBetween(Point2D(1, 0), Point2D(0, 1)), 1.5707963267948966);
    EXPECT_EQ(angleBetween(Point2D(1, 0), Point2D(0, 0)), 0.0);
    EXPECT_EQ(angleBetween(Point2D(1, 2), Point2D(1, 2)), 0.0);
}

TEST_F(PointTests, AngleBetweenDifferencesCoversAllQuadrants)
{
    // Unlike angleBetween, this covers -pi to pi. (-1, 0.5) lands at atan(-0.5) + pi, about 2.678,
    // and (-1, -0.5) at atan(0.5) - pi, about -2.678. A zero difference gives 0.
    struct Case {
        Point2D u, v;
        double expected;
    } cases[] = {
        {{1, 0}, {-1, 0.5}, std::atan(-0.5) + kPi},  // about 2.678
        {{1, 0}, {0, -1}, -kPi / 2},
        {{1, 0}, {0, 1}, kPi / 2},
        {{1, 0}, {-1, 0}, kPi},
        {{1, 0}, {3, 0}, 0.0},
        {{1, 0}, {-1, -0.5}, std::atan(0.5) - kPi},
        {{1, 0}, {1, 1}, kPi / 4},
        {{0, 0}, {1, 1}, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(angleBetweenDifferences(Point2D(), c.u, Point2D(), c.v), c.expected, 1e-12)
            << c.v.x << "," << c.v.y;
    EXPECT_NEAR(angleBetweenDifferences(Point2D(), Point2D(1, 0), Point2D(), Point2D(-1, 0.5)), 2.678, 1e-3);
}

TEST_F(PointTests, SignedAngleAtIsFromVToU)
{
    // The angle is measured at the middle point, from the second vector to the first. Going from
    // (0,1) to (1,0) is a clockwise quarter turn, -pi/2, and a zero first vector gives 0.
    EXPECT_NEAR(signedAngleAt(1, 0, 0, 0, 0, 1), -kPi / 2, 1e-12);
    EXPECT_NEAR(signedAngleAt(0, 1, 0, 0, 1, 0), kPi / 2, 1e-12);
    EXPECT_EQ(signedAngleAt(0, 0, 0, 0, 1, 0), 0.0);
}

TEST_F(PointTests, NormalizeKeepsShortVectors)
{
    // normalize leaves a vector of length 0.00005 as it is. normalizeWithLength scales that same
    // vector to unit length and returns the old length. At 1e-7, normalizeWithLength also leaves
    // the vector and returns 0.
    Point2D p(0.00005, 0);
    p.normalize();
    EXPECT_EQ(p.x, 0.00005);
    Point2D q(0.00005, 0);
    EXPECT_DOUBLE_EQ(q.normalizeWithLength(), 0.00005);
    EXPECT_DOUBLE_EQ(q.x, 1.0);
    Point2D z(1e-7, 0);
    EXPECT_EQ(z.normalizeWithLength(), 0.0);
    EXPECT_EQ(z.x, 1e-7);
    Point2D r(3, 4);
    r.normalize();
    EXPECT_DOUBLE_EQ(r.x, 0.6);
    // Point3D's normalized copy keeps the short vector unchanged in the same way.
    EXPECT_DOUBLE_EQ(Point3D(0.00005, 0, 0).normalized().x, 0.00005);
    EXPECT_DOUBLE_EQ(Point3D(0, 0, 2).normalized().z, 1.0);
}

TEST_F(PointTests, EqualityAndZeroAreStrictWithinOneMillionth)
{
    // A difference of up to 0.9e-6 per coordinate counts as equal and 1.1e-6 does not. isZero
    // applies the same bound to each coordinate.
    EXPECT_TRUE(Point2D(1, 1).equals(Point2D(1 + 0.9e-6, 1)));
    EXPECT_FALSE(Point2D(1, 1).equals(Point2D(1 + 1.1e-6, 1)));
    EXPECT_TRUE(Point2D(0.9e-6, -0.9e-6).isZero());
    EXPECT_FALSE(Point2D(1.1e-6, 0).isZero());
}

TEST_F(PointTests, ScalarHelpers)
{
    // numDigits ignores the sign and gives 1 for 0. INT_MIN, whose magnitude does not fit in an
    // int, still gives 10.
    EXPECT_EQ(numDigits(0), 1);
    EXPECT_EQ(numDigits(-7), 1);
    EXPECT_EQ(numDigits(100), 3);
    EXPECT_EQ(numDigits(99), 2);
    EXPECT_EQ(numDigits(2000000000), 10);
    EXPECT_EQ(numDigits(INT_MIN), 10);
    // indexOfMin4 counts from 1 and picks the first of equal minima, so (2,1,1,3) gives 2 and four
    // ones give 1. A NaN first argument gives 0.
    EXPECT_EQ(indexOfMin4(2, 1, 1, 3), 2);
    EXPECT_EQ(indexOfMin4(1, 1, 1, 1), 1);
    EXPECT_EQ(indexOfMin4(5, 4, 3, 2), 4);
    EXPECT_EQ(indexOfMin4(std::nan(""), 1, 2, 3), 0);
    EXPECT_EQ(min4(3, 2, 0.5, 7), 0.5);
    EXPECT_EQ(sign(-3.0), -1);
    EXPECT_EQ(sign(0.0), 0);
    EXPECT_EQ(sign(2.0), 1);
    EXPECT_DOUBLE_EQ(trapezoidArea(4, 1, 1, 3), 6.0);
    // A right triangle with legs 4 and 3 has area 4 * 3 / 2 = 6.
    EXPECT_DOUBLE_EQ(triangleArea(0, 0, 4, 0, 0, 3), 6.0);
    EXPECT_DOUBLE_EQ(distance2D(0, 0, 3, 4), 5.0);
    EXPECT_TRUE(inRange(3, 3, 5));
    EXPECT_FALSE(inRange(6, 3, 5));
}

TEST_F(PointTests, QuaternionRotatesAboutTheAxis)
{
    // A quarter turn about z maps (1,0,0) to (0,1,0) even though the axis has length 5. w is the
    // cosine of half the angle, cos(pi/4).
    Quaternion q = quaternionFromAxisAngle(Point3D(0, 0, 5), kPi / 2);
    Point3D r = rotateByQuaternion(q, Point3D(1, 0, 0));
    EXPECT_NEAR(r.x, 0.0, 1e-12);
    EXPECT_NEAR(r.y, 1.0, 1e-12);
    EXPECT_NEAR(r.z, 0.0, 1e-12);
    EXPECT_NEAR(q.w, std::cos(kPi / 4), 1e-15);
}

TEST_F(PointTests, SampledBezierCurvature)
{
    // A straight segment does not bend.
    EXPECT_EQ(sampledBezierCurvature({0, 0}, {1, 0}, {2, 0}, {3, 0}), 0.0);
    // A quarter of the unit circle: the integral of kappa^2 along it is about pi/2.
    const double k = 0.5522847498;
    double v = sampledBezierCurvature({1, 0}, {1, k}, {k, 1}, {0, 1});
    EXPECT_NEAR(v, kPi / 2, 0.05 * kPi / 2);
    // Twice the radius: a quarter of it.
    double w = sampledBezierCurvature({2, 0}, {2, 2 * k}, {2 * k, 2}, {0, 2});
    // Doubling the radius halves kappa and doubles the arc length, so kappa squared times the
    // length halves. That is why w is compared with v / 2.
    EXPECT_NEAR(w, v / 2, 1e-9);
}
