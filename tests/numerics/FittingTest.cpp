/*
 * Checks three fitting routines that all read a 2D point set through an array of point pointers:
 * fitLine2D for line coefficients, fitLineDirection for a direction vector, and
 * computePcaBoundingBox for centre, extents and two axes. Points and rotatedRectangle build the
 * inputs. Calls with too few points are expected to post to a message sink, which
 * RecordingMessageSink collects, and to leave the outputs in fixed states.
 */
#include "numerics/Fitting.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/testing/Fakes.h"

namespace {

struct Pt {
    double x, y;
};

// ptrs points into pts, so a copy of a Points would still point into the source object's storage;
// pts is filled once and never resized.
struct Points {
    Points(std::initializer_list<Pt> list) : pts(list)
    {
        for (auto& p : pts)
            ptrs.push_back(&p);
    }
    std::vector<Pt> pts;
    std::vector<Pt*> ptrs;
    const Pt* const* data() const { return ptrs.data(); }
    int n() const { return static_cast<int>(ptrs.size()); }
};

TEST(FitLine2D, TwoPointTable)
{
    struct Case {
        Pt p, q;
        double a, b, c;
    };
    // Each triple (a, b, c) gives a x + b y + c = 0 at both points. Horizontal and vertical pairs
    // come back with unit coefficients, while (1,1),(3,2) gives (-dy, dx) = (-1, 2) and c = -(-1*1
    // + 2*1) = -1. Swapping the points flips every sign, and coincident points give all zeros.
    // Values are compared exactly.
    const Case cases[] = {
        {{0, 0}, {2, 0}, 0, 1, 0},  {{2, 0}, {0, 0}, 0, -1, 0}, {{0, 3}, {5, 3}, 0, 1, -3}, {{1, 0}, {1, 5}, -1, 0, 1},
        {{1, 5}, {1, 0}, 1, 0, -1}, {{4, 4}, {4, 4}, 0, 0, 0},  {{0, 0}, {1, 2}, -2, 1, 0}, {{1, 1}, {3, 2}, -1, 2, -1},
    };
    for (const Case& c : cases) {
        Points pts{c.p, c.q};
        // Starting at 9 shows every coefficient gets written, including the zeros.
        double line[3] = {9, 9, 9};
        fitLine2D(pts.data(), 2, line);
        EXPECT_EQ(line[0], c.a) << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y;
        EXPECT_EQ(line[1], c.b) << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y;
        EXPECT_EQ(line[2], c.c) << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y;
    }
}

TEST(FitLine2D, ThreeCollinearPointsThroughTheMean)
{
    Points pts{{0, 0}, {1, 1}, {2, 2}};
    double line[3];
    fitLine2D(pts.data(), pts.n(), line);
    // Three or more points give a unit normal: for y = x it is +-(1/sqrt2, -1/sqrt2). The line
    // must pass through the mean (1,1) and also through (5,5) beyond the data.
    EXPECT_NEAR(line[0], -line[1], 1e-6);
    EXPECT_NEAR(std::fabs(line[0]), 0.70710678, 1e-6);
    EXPECT_NEAR(line[0] * 1 + line[1] * 1 + line[2], 0.0, 1e-6);
    EXPECT_NEAR(line[0] * 5 + line[1] * 5 + line[2], 0.0, 1e-5);
}

// Both the one-point and zero-point calls post a message and leave the line untouched; only the
// first message's wording is pinned.
TEST(FitLine2D, TooFewPointsShowsTheErrorBoxAndWritesNothing)
{
    platform::testing::RecordingMessageSink sink;
    Points one{{1, 1}};
    double line[3] = {7, 8, 9};
    fitLine2D(one.data(), 1, line);
    fitLine2D(one.data(), 0, line);
    EXPECT_EQ(line[0], 7);
    EXPECT_EQ(line[2], 9);
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].title, "ERROR");
    EXPECT_EQ(sink.messages[0].text, "Warning, only 1 point, can't do linear fitting!");

    double dir[2] = {5, 5};
    // fitLineDirection returns its own output pointer, zeroes it for a single point and posts a
    // third message.
    EXPECT_EQ(fitLineDirection(dir, one.data(), 1), dir);
    EXPECT_EQ(dir[0], 0);
    EXPECT_EQ(dir[1], 0);
    EXPECT_EQ(sink.messages.size(), 3u);
}

TEST(FitLineDirection, TwoAndMorePoints)
{
    double dir[2];
    Points a{{0, 0}, {3, 4}};
    fitLineDirection(dir, a.data(), 2);
    // (3,4) has length 5, so the unit direction is (0.6, 0.8).
    EXPECT_DOUBLE_EQ(dir[0], 0.6);
    EXPECT_DOUBLE_EQ(dir[1], 0.8);
    Points tiny{{0, 0}, {0.00003, 0}};
    fitLineDirection(dir, tiny.data(), 2);
    // The raw difference (dx, dy) is returned unchanged.
    EXPECT_DOUBLE_EQ(dir[0], 0.00003);  // too short to normalise
    EXPECT_DOUBLE_EQ(dir[1], 0);
    Points line{{0, 1}, {2, 2}, {4, 3}, {6, 4}};
    fitLineDirection(dir, line.data(), line.n());
    // Points on y = x/2 + 1 give direction +-(2, 1)/sqrt5; the sign is free, so only |x| and the
    // slope are checked.
    EXPECT_NEAR(std::fabs(dir[0]), 2 / std::sqrt(5.0), 1e-6);
    EXPECT_NEAR(dir[1] / dir[0], 0.5, 1e-6);
}

TEST(PcaBoundingBox, AxisAlignedRectangle)
{
    Points pts{{8, 4}, {12, 4}, {12, 6}, {8, 6}};
    double c[2], e[2], a1[2], a2[2];
    // The extents are full side lengths: the rectangle spans 8..12 by 4..6, so e is (4, 2), not
    // the half-widths.
    computePcaBoundingBox(pts.data(), pts.n(), c, e, a1, a2);
    EXPECT_NEAR(c[0], 10, 1e-5);
    EXPECT_NEAR(c[1], 5, 1e-5);
    EXPECT_NEAR(e[0], 4, 1e-5);
    EXPECT_NEAR(e[1], 2, 1e-5);
    EXPECT_NEAR(a1[0], 1, 1e-6);
    EXPECT_NEAR(a1[1], 0, 1e-6);
    EXPECT_NEAR(a2[0], 0, 1e-6);
    EXPECT_NEAR(std::fabs(a2[1]), 1, 1e-6);
}

// Points along the outline of a 6 x 2 rectangle centred at (3, -1), turned by `degrees`.
std::vector<Pt> rotatedRectangle(double degrees)
{
    // The long sides get 13 points each and the short sides 3 interior points each, 32 in all,
    // with no corner repeated. The set is symmetric about its centre, so the mean is exactly (3,
    // -1).
    const double t = degrees * M_PI / 180, ct = std::cos(t), st = std::sin(t);
    std::vector<Pt> pts;
    auto add = [&](double u, double v) { pts.push_back({3 + u * ct - v * st, -1 + u * st + v * ct}); };
    for (int i = 0; i <= 12; ++i) {
        add(-3 + 0.5 * i, -1);
        add(-3 + 0.5 * i, 1);
    }
    for (int i = 1; i < 4; ++i) {
        add(-3, -1 + 0.5 * i);
        add(3, -1 + 0.5 * i);
    }
    return pts;
}

TEST(PcaBoundingBox, RotatedRectanglesKeepAxisOneTowardsPositiveX)
{
    for (double degrees : {30.0, 120.0, 200.0, -70.0}) {
        std::vector<Pt> pts = rotatedRectangle(degrees);
        std::vector<const Pt*> ptrs;
        for (const Pt& p : pts)
            ptrs.push_back(&p);
        double c[2], e[2], a1[2], a2[2];
        computePcaBoundingBox(ptrs.data(), static_cast<int>(ptrs.size()), c, e, a1, a2);
        const double t = degrees * M_PI / 180;
        double ux = std::cos(t), uy = std::sin(t);
        // The expected principal axis is flipped to non-negative x: at 120 and 200 degrees cos is
        // negative, so the expected axis is the reversed long side.
        if (ux < 0) {
            ux = -ux;
            uy = -uy;
        }
        EXPECT_NEAR(c[0], 3, 1e-4) << degrees;
        EXPECT_NEAR(c[1], -1, 1e-4) << degrees;
        EXPECT_NEAR(e[0], 6, 1e-4) << degrees;
        EXPECT_NEAR(e[1], 2, 1e-4) << degrees;
        EXPECT_GE(a1[0], 0) << degrees;
        EXPECT_NEAR(a1[0], ux, 1e-5) << degrees;
        EXPECT_NEAR(a1[1], uy, 1e-5) << degrees;
        // Axis 2's sign is not pinned, so only orthogonality and unit length are checked.
        EXPECT_NEAR(a1[0] * a2[0] + a1[1] * a2[1], 0, 1e-5) << degrees;  // axis 2 up to sign
        EXPECT_NEAR(std::hypot(a2[0], a2[1]), 1, 1e-5) << degrees;
    }
}

TEST(PcaBoundingBox, TwoPointsAndDegenerateInput)
{
    double c[2], e[2], a1[2], a2[2];
    // Two points give the midpoint (2,0), extents (2,0), axis 1 = (1,0) and axis 2 = (0,-1), all
    // compared exactly.
    Points two{{3, 0}, {1, 0}};
    computePcaBoundingBox(two.data(), 2, c, e, a1, a2);
    EXPECT_EQ(c[0], 2);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(e[0], 2);
    EXPECT_EQ(e[1], 0);
    EXPECT_EQ(a1[0], 1);
    EXPECT_EQ(a1[1], 0);
    EXPECT_EQ(a2[0], 0);
    EXPECT_EQ(a2[1], -1);

    // The principal direction of a two-point box pointing to -x is turned round; axis 2 is not.
    Points back{{1, 1}, {3, 3}};
    computePcaBoundingBox(back.data(), 2, c, e, a1, a2);
    EXPECT_NEAR(a1[0], std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(a1[1], std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(a2[0], -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(a2[1], std::sqrt(0.5), 1e-12);

    // Coincident points must still give finite axes and zero extents.
    Points same{{5, 6}, {5, 6}};
    computePcaBoundingBox(same.data(), 2, c, e, a1, a2);
    for (double v : {c[0], c[1], e[0], e[1], a1[0], a1[1], a2[0], a2[1]})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(c[0], 5);
    EXPECT_EQ(c[1], 6);
    EXPECT_EQ(e[0], 0);
    EXPECT_EQ(e[1], 0);

    // A single point yields the point as centre with zero extents and axes, and posts exactly one
    // message, titled WARNING rather than ERROR as in the line fits.
    platform::testing::RecordingMessageSink sink;
    Points one{{7, 8}};
    computePcaBoundingBox(one.data(), 1, c, e, a1, a2);
    EXPECT_EQ(c[0], 7);
    EXPECT_EQ(c[1], 8);
    EXPECT_EQ(e[0], 0);
    EXPECT_EQ(a1[0], 0);
    EXPECT_EQ(a2[1], 0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "WARNING");
    EXPECT_EQ(sink.messages[0].text, "Warning, only 1 point when calc PCA Bounding Box!");
}

}  // namespace
