/*
 * Tests for a polygon's geometric measures: vertex normals, turning angles, natural cubic splines
 * and curvature, lengths and tangents, end directions, points along the line, turning statistics,
 * extreme vertices and local frames. Most shapes come from makePoly; straightTen instead pushes
 * raw vertices and calls update(true) itself. The expected values are worked by hand on simple
 * shapes such as straight lines, unit squares and a circle of radius 10.
 */
#include <climits>
#include <cmath>

#include "PolygonTestUtil.h"

#include "platform/testing/Fakes.h"

using polytest::makePoly;
using MeasureTest = polytest::PolygonTest;

namespace {

// Eleven vertices from (0, 0) to (10, 0), pushed directly; update(true) then derives the cached
// data from them.
std::unique_ptr<CPolygon> straightTen()
{
    auto p = std::make_unique<CPolygon>();
    for (int i = 0; i <= 10; ++i)
        p->m_pts.push_back(new Point2D(i, 0));
    p->update(true);
    return p;
}

}  // namespace

// On a line along +x every vertex normal is (0, 1). Index 3 is past the end and returns false
// without touching the output, as does a single vertex. At corner (1, 0) of the unit square, the
// normal bisects inward to (-√½, √½).
TEST_F(MeasureTest, VertexNormals)
{
    auto line = makePoly({{0, 0}, {1, 0}, {2, 0}}, false);
    for (int i = 0; i < 3; ++i) {
        Point2D n;
        ASSERT_TRUE(line->vertexNormal(i, n));
        EXPECT_EQ(n.x, 0.0);
        EXPECT_EQ(n.y, 1.0);
    }
    Point2D untouched(7, 7);
    EXPECT_FALSE(line->vertexNormal(3, untouched));
    EXPECT_EQ(untouched.x, 7);
    auto sq = makePoly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    Point2D n;
    ASSERT_TRUE(sq->vertexNormal(1, n));
    EXPECT_NEAR(n.x, -std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(n.y, std::sqrt(0.5), 1e-15);
    EXPECT_FALSE(makePoly({{0, 0}}, false)->vertexNormal(0, n));
}

TEST_F(MeasureTest, TurningAngleSign)
{
    // A right-angle turn has magnitude √2, positive to the left and negative to the right. An end
    // vertex or a zero-length incoming edge gives 0.
    EXPECT_NEAR(makePoly({{0, 0}, {1, 0}, {1, 1}}, false)->turningAngle(1), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(makePoly({{0, 0}, {1, 0}, {1, -1}}, false)->turningAngle(1), -std::sqrt(2.0), 1e-12);
    EXPECT_EQ(makePoly({{0, 0}, {1, 0}, {1, 1}}, false)->turningAngle(0), 0.0);
    EXPECT_EQ(makePoly({{0, 0}, {0, 0}, {1, 1}}, false)->turningAngle(1), 0.0);  // zero-length edge
}

TEST_F(MeasureTest, NaturalCubicSplineOfCollinearPoints)
{
    // The points lie on y = 2x + 1, so each interval slope b is 2 and every second-derivative term
    // c is 0. b and d hold one entry per interval (2) and c one per knot (3).
    auto p = makePoly({{0, 1}, {1, 3}, {3, 7}}, false);
    std::vector<double> b, c, d;
    ASSERT_TRUE(p->naturalCubicSpline(b, c, d));
    ASSERT_EQ(b.size(), 2u);
    ASSERT_EQ(c.size(), 3u);
    ASSERT_EQ(d.size(), 2u);
    for (double v : c)
        EXPECT_NEAR(v, 0.0, 1e-12);
    for (double v : b)
        EXPECT_NEAR(v, 2.0, 1e-12);
    // x must increase strictly.
    EXPECT_FALSE(makePoly({{0, 1}, {0, 3}}, false)->naturalCubicSpline(b, c, d));
}

TEST_F(MeasureTest, CurvatureOnACircle)
{
    auto p = std::make_unique<CPolygon>();
    for (int i = 0; i < 40; ++i) {
        // A circle of radius 10 has curvature 1 / 10 = 0.1.
        double a = 2 * 3.14159265358979 * i / 40;
        p->m_pts.push_back(new Point2D(10 * std::cos(a), 10 * std::sin(a)));
    }
    p->update(true);
    EXPECT_NEAR(p->curvatureAt(20, 5), 0.1, 0.002);
    EXPECT_NEAR(p->curvatureAt(10, 4), 0.1, 0.002);
    // The window reaches an end of the line: the natural spline has a zero second derivative
    // at its end knots, so the curvature there is exactly 0 (the first derivative at the last
    // knot only has to be finite and non-zero), while one knot inside it bends again.
    EXPECT_EQ(p->curvatureAt(39, 5), 0.0);
    EXPECT_EQ(p->curvatureAt(0, 5), 0.0);
    EXPECT_GT(p->curvatureAt(38, 5), 0.05);
    EXPECT_GT(p->curvatureAt(1, 5), 0.05);
    // Any wider window is clamped to the whole line, without overflowing i + w.
    EXPECT_EQ(p->curvatureAt(20, INT_MAX), p->curvatureAt(20, 40));
    // Three coincident points have no bend: curvature 0.
    EXPECT_EQ(makePoly({{1, 1}, {1, 1}, {1, 1}}, false)->curvatureAt(1, 1), 0.0);
}

TEST_F(MeasureTest, LengthsTangentsAndCentre)
{
    // Unit square: the closed one also counts the closing edge from (0, 1) back to (0, 0), hence
    // length 4 and a fourth tangent with y = -1.
    auto closedSq = makePoly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    auto openSq = makePoly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false);
    // length counts the closing edge of a closed polygon; chainLength never does.
    EXPECT_EQ(closedSq->length(), 4.0f);
    EXPECT_EQ(openSq->length(), 3.0f);
    EXPECT_EQ(closedSq->chainLength(), 3.0);
    EXPECT_EQ(openSq->chainLength(), 3.0);
    EXPECT_EQ(closedSq->m_length, 4.0f);  // chainLength leaves the cache alone
    EXPECT_EQ(closedSq->m_tangents.size(), 4u);
    EXPECT_EQ(openSq->m_tangents.size(), 3u);
    EXPECT_EQ(closedSq->m_tangents[3].y, -1.0);
    auto sq2 = makePoly({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, false);
    // The point halfway along the open chain: its length is 6, so 3 units in means 2 along the
    // bottom edge and 1 up the right edge, giving (2, 1).
    Point2D c = sq2->centerPoint();
    EXPECT_EQ(c.x, 2);
    EXPECT_EQ(c.y, 1);
    auto five = makePoly({{0, 0}, {1, 0}, {7, 3}, {3, 3}, {4, 4}}, false);
    // Here the label point is vertex 2, (7, 3).
    EXPECT_EQ(five->m_labelPoint.x, 7);
    auto single = makePoly({{3, 4}}, false);
    EXPECT_EQ(single->length(), 0.0f);
    EXPECT_TRUE(single->m_edgeLengths.empty());
}

// The outer edges are 4, 3 and 5; the hole's are 0.5, 1 and about 1.118. The longest, 5, comes
// from the outline and the shortest, 0.5, from the hole. Null out-pointers are accepted, and
// m_maxEdgeLength is still set.
TEST_F(MeasureTest, MinMaxEdgeLengthIncludesHoles)
{
    auto p = makePoly({{0, 0}, {4, 0}, {4, 3}}, true);
    p->m_holes.push_back(makePoly({{1, 1}, {1, 1.5}, {2, 1.5}}, true));
    float longest = 0, shortest = 0;
    p->minMaxEdgeLength(&longest, &shortest);
    EXPECT_EQ(longest, 5.0f);
    EXPECT_EQ(shortest, 0.5f);
    p->minMaxEdgeLength(nullptr, nullptr);
    EXPECT_EQ(p->m_maxEdgeLength, 5.0f);
}

TEST_F(MeasureTest, EndDirections)
{
    auto p = straightTen();
    // Both end directions point away from the line: (-1, 0) at the start and (1, 0) at the end.
    // The vertex order is unchanged afterwards.
    p->computeEndDirections();
    EXPECT_NEAR(p->m_startDir.x, -1, 1e-12);
    EXPECT_NEAR(p->m_startDir.y, 0, 1e-12);
    EXPECT_NEAR(p->m_endDir.x, 1, 1e-12);
    EXPECT_TRUE(p->m_endDirsValid);
    EXPECT_EQ(p->m_pts[0]->x, 0);  // order restored
    // reverse flips the vertices, their screen points and the two end directions.
    p->reverse();
    EXPECT_NEAR(p->m_startDir.x, 1, 1e-12);
    EXPECT_NEAR(p->m_endDir.x, -1, 1e-12);
    EXPECT_EQ(p->m_pts[0]->x, 10);
    EXPECT_EQ(p->m_screenPts[0].X, 10.0f);
}

TEST_F(MeasureTest, PointAtFraction)
{
    auto p = makePoly({{0, 0}, {10, 0}}, false);
    p->length();
    Point2D n;
    // On the 10-long segment, fraction 0.5 gives (5, 0) with normal (0, 1). 1.2 stays just short
    // of the end, and -1 gives the start.
    Point2D q = p->pointAtFraction(0.5f, n);
    EXPECT_NEAR(q.x, 5, 1e-6);
    EXPECT_EQ(n.y, 1.0);
    q = p->pointAtFraction(1.2f, n);
    EXPECT_LT(q.x, 10.0);
    EXPECT_GT(q.x, 9.99);
    q = p->pointAtFraction(-1.0f, n);
    EXPECT_EQ(q.x, 0.0);
    // A polygon of length 0 gives its vertex, not a division by zero.
    auto dot = makePoly({{3, 3}, {3, 3}}, false);
    dot->length();
    q = dot->pointAtFraction(0.5f, n);
    EXPECT_EQ(q.x, 3.0);
    EXPECT_FALSE(std::isnan(n.x));
    auto closed = makePoly({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
    closed->length();
    // The closed 4 by 4 square is 16 long; 0.875 * 16 = 14 falls 2 units down the closing edge
    // from (0, 4), at (0, 2).
    q = closed->pointAtFraction(0.875f, n);  // on the closing edge
    EXPECT_NEAR(q.x, 0, 1e-5);
    EXPECT_NEAR(q.y, 2, 1e-5);
}

TEST_F(MeasureTest, PointsAndNormalsAtLengths)
{
    auto p = makePoly({{0, 0}, {10, 0}}, false);
    p->length();
    std::vector<Point2D> pts, nrm;
    // Lengths beyond the total of 10 return the end point (10, 0).
    p->pointsAndNormalsAtLengths({0, 5, 10, 12}, pts, nrm);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_NEAR(pts[0].x, 0, 1e-6);
    EXPECT_NEAR(pts[1].x, 5, 1e-6);
    EXPECT_EQ(pts[2].x, 10);
    EXPECT_EQ(pts[3].x, 10);
    EXPECT_EQ(nrm[1].y, 1.0);
    auto bent = makePoly({{0, 0}, {4, 0}, {4, 4}}, false);
    bent->length();
    // On the bent line, length 5 is 1 unit up the second edge, at (4, 1), and 7 is (4, 3).
    bent->pointsAndNormalsAtLengths({1, 3, 5, 7}, pts, nrm);
    EXPECT_NEAR(pts[0].x, 1, 1e-6);
    EXPECT_NEAR(pts[1].x, 3, 1e-6);
    EXPECT_NEAR(pts[2].x, 4, 1e-6);
    EXPECT_NEAR(pts[2].y, 1, 1e-6);
    EXPECT_NEAR(pts[3].y, 3, 1e-6);
    // Zero-length edges give no NaN.
    auto dot = makePoly({{3, 3}, {3, 3}}, false);
    dot->length();
    dot->pointsAndNormalsAtLengths({0, 0}, pts, nrm);
    EXPECT_EQ(pts[0].x, 3.0);
}

TEST_F(MeasureTest, TurningSumsAndShapeMeasures)
{
    auto p = makePoly({{0, 0}, {1, 0}, {1, 1}, {2, 1}}, false);
    // A left then a right right-angle turn: the magnitudes add up to 2√2.
    EXPECT_NEAR(p->totalTurning(), 2 * std::sqrt(2.0), 1e-6);
    // Values 0, +sqrt2, -sqrt2: mean 0, sample deviation sqrt(4 / (4 - 2)) = sqrt2.
    EXPECT_NEAR(p->turningDeviation(false), std::sqrt(2.0), 1e-6);
    platform::testing::RecordingMessageSink sink;
    // Absolute values 0, sqrt2, sqrt2: mean 2 sqrt2 / 3.
    double m = 2 * std::sqrt(2.0) / 3;
    double expected = std::sqrt((m * m + 2 * (std::sqrt(2.0) - m) * (std::sqrt(2.0) - m)) / 2);
    EXPECT_NEAR(p->turningDeviation(true), expected, 1e-6);
    // The absolute variant posts one message to the sink.
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "abs！");
    // The gap from (0, 0) to (2, 1) is √5 over a chain of length 3, so closedness is 1 - √5 / 3; a
    // line ending at its start gives 1.
    EXPECT_NEAR(p->closedness(), 1 - std::sqrt(5.0) / 3, 1e-6);
    EXPECT_EQ(makePoly({{0, 0}, {1, 0}, {0, 0}}, false)->closedness(), 1.0f);
}

TEST_F(MeasureTest, ExtremeAndNearestVertices)
{
    auto p = makePoly({{0, 0}, {5, 1}, {-2, 3}, {4, 0.5}}, false);
    int lo = -1, hi = -1;
    // For p the two indices are the vertices with least and greatest x, -2 at 2 and 5 at 1; for
    // the tall v they are its first and last vertices.
    p->extremeVertices(lo, hi);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 1);
    auto v = makePoly({{0, 0}, {1, 5}, {0, 10}}, false);
    v->extremeVertices(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 2);
    float d = 0;
    // The nearest vertex to (5, 4) is (5, 1), index 1, at distance 3.
    EXPECT_EQ(p->nearestVertexDistance(Point2D(5, 4), d), 1);
    EXPECT_FLOAT_EQ(d, 3.0f);
}

TEST_F(MeasureTest, LocalFramesAreBuiltOnce)
{
    auto p = straightTen();
    p->initLocalFrames();
    ASSERT_EQ(p->m_localFrames.size(), 11u);
    const LocalFrame expected{0, 1, 0, 1, -0, 0, 0, 0, 1};
    EXPECT_EQ(p->m_localFrames[5], expected);
    p->m_pts[5]->y = 3;
    p->update(true);
    // Moving vertex 5 and updating does not change the frames: initLocalFrames keeps the ones it
    // already built.
    p->initLocalFrames();
    EXPECT_EQ(p->m_localFrames[5], expected);

    // The global flag switches frame building to the fitted direction; on a line along x the first
    // and last frames match the ones written out here.
    g_useFitDirection = true;
    auto q = straightTen();
    q->initLocalFrames();
    const LocalFrame first{0, 1, 0, 1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(q->m_localFrames.front()[k], first[k], 1e-12) << k;
    // Last frame from e = (1, 0): (-e.y, e.x, 0), (e.x, e.y, 0), (0, 0, 1).
    const LocalFrame last{0, 1, 0, 1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(q->m_localFrames.back()[k], last[k], 1e-12) << k;
}

TEST_F(MeasureTest, UpdateMovesTheAnchorOnlyWhenAsked)
{
    auto p = makePoly({{0, 0}, {4, 0}, {4, 4}}, true);
    p->setAnchor(Point2D(9, 9));
    // update(false) keeps the anchor at (9, 9); update(true) recentres it on the box centre, (2,
    // 2).
    p->update(false);
    EXPECT_EQ(p->getHandle(8).x, 9);
    p->update(true);
    EXPECT_EQ(p->getHandle(8).x, 2);
}
