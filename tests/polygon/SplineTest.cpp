// The 2D interpolating spline: tangents of the approximate system, sample counts, open and
// closed sampling, the step guard and drawing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "polygon/Spline2D.h"

namespace {

// Resets the polygon globals around each test, which also undoes the g_splineSampleStep changes
// made below.
class SplineTest : public ::testing::Test {
protected:
    void SetUp() override { resetPolygonGlobals(); }
    void TearDown() override { resetPolygonGlobals(); }
};

// Copies the points into parallel x and y arrays and computes the coefficients that every later
// tangent and sample read.
CSpline2D splineOf(const std::vector<Point2D>& pts)
{
    std::vector<double> xs, ys;
    for (const Point2D& p : pts) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    CSpline2D s(xs.data(), ys.data(), static_cast<int>(xs.size()));
    s.computeCoefficients();
    return s;
}

TEST_F(SplineTest, TwoPointTangentsCarryTheJacobiError)
{
    CSpline2D s = splineOf({{0, 0}, {10, 0}});
    // Ten sweeps from 15 halve the error each time: 10 + 5/1024, not the exact 10.
    EXPECT_DOUBLE_EQ(s.tx[0], 10.0 + 5.0 / 1024.0);
    EXPECT_DOUBLE_EQ(s.tx[1], 10.0 + 5.0 / 1024.0);
    EXPECT_DOUBLE_EQ(s.ty[0], 0.0);
    EXPECT_DOUBLE_EQ(s.ty[1], 0.0);
    // The system for two points has 2 on the diagonal and 1 beside it.
    EXPECT_DOUBLE_EQ(s.diag[0], 2.0);
    EXPECT_DOUBLE_EQ(s.upper[0], 1.0);
    EXPECT_DOUBLE_EQ(s.lower[1], 1.0);
    EXPECT_DOUBLE_EQ(s.diag[1], 2.0);
    // The end tangent of segment 0 is the start tangent at point 1.
    EXPECT_DOUBLE_EQ(s.ex[0], s.tx[1]);

    std::vector<Point2D> out;
    s.sample(out, false);
    ASSERT_EQ(out.size(), 3u);  // length 10 at step 5: N = 2
    for (const Point2D& p : out)
        EXPECT_DOUBLE_EQ(p.y, 0.0);  // the curve stays on the segment
    // The last sample is the end point itself.
    EXPECT_DOUBLE_EQ(out.back().x, 10.0);
}

TEST_F(SplineTest, SegmentSampleCountsFollowTheStep)
{
    struct Case {
        double length;
        double step;
        int samples;    // after set()
        size_t points;  // after sample()
    };
    // Counts follow length / step truncated: 10 / 5 = 2, 10 / 2.5 = 4 and 4.9 / 5 = 0. Sampling
    // adds the end point, giving one point more than the count. Steps of zero or below give 10 /
    // 0.02 = 500.
    const Case cases[] = {
        {10.0, 5.0, 2, 3},      {4.9, 5.0, 0, 2},       // N = 0 is raised to 1 when sampling
        {10.0, 2.5, 4, 5},      {10.0, 0.0, 500, 501},  // step 0 (slider at 0) uses the smallest step, 0.02
        {10.0, -3.0, 500, 501},
    };
    for (const Case& c : cases) {
        // The step is global; the fixture restores it.
        g_splineSampleStep = c.step;
        HermiteSegment2D seg;
        // Tangents equal to the difference: a straight segment of the given length.
        seg.set(c.length, 0, c.length, 0, c.length, 0);
        EXPECT_EQ(seg.samples, c.samples) << c.length << " / " << c.step;
        std::vector<Point2D> pts;
        // Sampling starts at (1, 2), so points are offsets added to it, and y stays 2 on this flat
        // segment.
        seg.sample(1.0, 2.0, pts);
        EXPECT_EQ(pts.size(), c.points);
        EXPECT_DOUBLE_EQ(pts.front().x, 1.0);
        EXPECT_NEAR(pts.back().x, 1.0 + c.length, 1e-12);
        EXPECT_DOUBLE_EQ(pts.back().y, 2.0);
    }
}

TEST_F(SplineTest, OpenAndClosedSamplingOfThreePoints)
{
    // Two segments of length ~10 each at step 4: N = 2 each (lengths a little above 10).
    g_splineSampleStep = 4.0;
    CSpline2D s = splineOf({{0, 0}, {10, 0}, {10, 10}});
    HermiteSegment2D seg;
    std::vector<int> counts;
    for (int j = 0; j < 3; ++j) {
        s.setUpSegment(j, seg);
        // A zero count is taken as 1, as sampling does.
        counts.push_back(seg.samples == 0 ? 1 : seg.samples);
    }
    ASSERT_EQ(counts[0], 2);
    ASSERT_EQ(counts[1], 2);

    std::vector<Point2D> open;
    s.sample(open, false);
    ASSERT_EQ(open.size(), 5u);
    EXPECT_DOUBLE_EQ(open[0].x, 0.0);
    EXPECT_DOUBLE_EQ(open[2].x, 10.0);
    EXPECT_DOUBLE_EQ(open[2].y, 0.0);
    EXPECT_DOUBLE_EQ(open[4].x, 10.0);
    EXPECT_DOUBLE_EQ(open[4].y, 10.0);
    EXPECT_EQ(s.totalSampleCount(), 5);

    std::vector<Point2D> closed;
    s.sample(closed, true);
    // Open sampling gives each segment its count of points without its end and adds the final
    // point once: 2 + 2 + 1 = 5. Closed sampling adds the closing segment's count instead, so p0
    // is not repeated.
    ASSERT_EQ(closed.size(), static_cast<size_t>(2 + 2 + counts[2]));
    // Never repeats p0 at the end.
    EXPECT_FALSE(closed.back().equals(closed.front()));
    // Index 4 is the start of the closing segment, the third input point.
    EXPECT_DOUBLE_EQ(closed[4].x, 10.0);
    EXPECT_DOUBLE_EQ(closed[4].y, 10.0);
}

TEST_F(SplineTest, ClosingSegmentUsesTheOpenTangents)
{
    CSpline2D s = splineOf({{0, 0}, {10, 0}, {10, 10}});
    HermiteSegment2D seg;
    s.setUpSegment(2, seg);
    // The closing segment's difference is p0 - p2 = (-10, -10). It starts with the last open
    // segment's end tangent and ends with the open tangent at p0.
    EXPECT_DOUBLE_EQ(seg.dx, -10.0);
    EXPECT_DOUBLE_EQ(seg.dy, -10.0);
    EXPECT_DOUBLE_EQ(seg.m0x, s.ex[1]);
    EXPECT_DOUBLE_EQ(seg.m0y, s.ey[1]);
    EXPECT_DOUBLE_EQ(seg.m1x, s.tx[0]);
    EXPECT_DOUBLE_EQ(seg.m1y, s.ty[0]);
}

TEST_F(SplineTest, RepeatedPointsGiveFiniteSamples)
{
    // A sketch often repeats a mouse position; the ratios of a zero length must not spread NaN.
    CSpline2D s = splineOf({{0, 0}, {10, 0}, {10, 0}, {20, 5}});
    std::vector<Point2D> out;
    s.sample(out, false);
    // Three segments give at least 3 + 1 points.
    ASSERT_GE(out.size(), 4u);
    for (const Point2D& p : out) {
        EXPECT_TRUE(std::isfinite(p.x));
        EXPECT_TRUE(std::isfinite(p.y));
    }
    // The last point is still the input end after the zero-length segment.
    EXPECT_DOUBLE_EQ(out.back().x, 20.0);
    EXPECT_DOUBLE_EQ(out.back().y, 5.0);
}

TEST_F(SplineTest, FromPolygonCopiesPointsAndClosedFlag)
{
    CPolygon p;
    p.addVertex(1.0, 2.0);
    p.addVertex(3.0, 4.0);
    p.addVertex(5.0, 1.0);
    p.setClosed();
    // The polygon's vertices and closed flag are copied.
    CSpline2D s(p);
    EXPECT_EQ(s.n, 3);
    EXPECT_TRUE(s.closed);
    EXPECT_DOUBLE_EQ(s.x[2], 5.0);
    EXPECT_DOUBLE_EQ(s.y[1], 4.0);

    PointI ints[2] = {{1, 2}, {7, 8}};
    // Integer points become doubles, and this constructor leaves the spline open.
    CSpline2D t(ints, 2);
    EXPECT_FALSE(t.closed);
    EXPECT_DOUBLE_EQ(t.x[1], 7.0);
}

TEST_F(SplineTest, VertexNormalsAreUnitLeftNormals)
{
    CSpline2D s = splineOf({{0, 0}, {10, 0}, {10, 10}});
    s.computeVertexNormals();
    ASSERT_EQ(s.normals.size(), 3u);
    // Each normal is the unit left normal of the local direction: (1, 0) at p0 gives (0, 1), and
    // (0, 1) at p2 gives (-1, 0). The corner's normal matches the left normal of (1, 1), that is
    // (-1, 1) / sqrt 2.
    EXPECT_DOUBLE_EQ(s.normals[0].x, 0.0);
    EXPECT_DOUBLE_EQ(s.normals[0].y, 1.0);
    EXPECT_NEAR(s.normals[1].x, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(s.normals[1].y, std::sqrt(0.5), 1e-12);
    EXPECT_DOUBLE_EQ(s.normals[2].x, -1.0);
    EXPECT_DOUBLE_EQ(s.normals[2].y, 0.0);
}

TEST_F(SplineTest, DrawingAClosedSplineDrawsTheClosingSegment)
{
    // Draws the same three points at scale 1 with no offset into a white image, as an open or a
    // closed spline.
    auto render = [](bool closedFlag) {
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        std::vector<double> xs{10, 90, 90}, ys{10, 10, 90};
        CSpline2D s(xs.data(), ys.data(), 3);
        s.closed = closedFlag;
        s.computeCoefficients();
        s.setViewTransform(1.0f, 0.0f, 0.0f);
        QPainter painter(&image);
        s.draw(painter);
        painter.end();
        return image;
    };
    QImage open = render(false);
    QImage closed = render(true);
    std::vector<double> xs{10, 90, 90}, ys{10, 10, 90};
    CSpline2D s(xs.data(), ys.data(), 3);
    s.computeCoefficients();
    // The pixel at the middle of segment j (the closing segment for j = 2).
    auto middle = [&](int j) {
        HermiteSegment2D seg;
        s.setUpSegment(j, seg);
        double ox, oy;
        seg.offsetAt(0.5, ox, oy);
        return QPoint(static_cast<int>(std::lround(xs[j] + ox)), static_cast<int>(std::lround(ys[j] + oy)));
    };
    // Searches a 3 x 3 neighbourhood for the colour the drawing is expected to use, so a pixel of
    // rounding does not fail the check.
    auto splineColourAt = [](const QImage& img, QPoint p) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (img.pixel(p.x() + dx, p.y() + dy) == qRgba(230, 79, 0, 255))
                    return true;
        return false;
    };
    EXPECT_TRUE(splineColourAt(open, middle(0)));
    EXPECT_TRUE(splineColourAt(closed, middle(0)));
    QPoint m = middle(2);
    // The closing segment's middle must lie inside the triangle's box, away from the other two
    // segments, so only the closing segment can light it.
    ASSERT_TRUE(m.x() > 15 && m.x() < 85 && m.y() > 15 && m.y() < 85) << m.x() << "," << m.y();
    EXPECT_FALSE(splineColourAt(open, m));
    EXPECT_TRUE(splineColourAt(closed, m));
}

}  // namespace
