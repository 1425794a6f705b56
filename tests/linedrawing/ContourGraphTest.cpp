// Fragments, the contour graph, cycle order and contour points, without a line set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "linedrawing/ContourGraph.h"
#include "tests/common/TestUtil.h"

namespace {

typedef std::vector<std::vector<int>> Lists;

// The four sides of a square of side s centred at the origin, turned by deg degrees, each side
// its own fragment from one corner to the next.
std::vector<Fragment> squareSides(double s, double deg)
{
    const double t = deg * M_PI / 180.0;
    const double h = s / 2;
    const double cx[4] = {-h, h, h, -h}, cy[4] = {-h, -h, h, h};
    std::vector<Fragment> f;
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        Fragment g;
        g.x0 = cx[k] * std::cos(t) - cy[k] * std::sin(t);
        g.y0 = cx[k] * std::sin(t) + cy[k] * std::cos(t);
        g.x1 = cx[n] * std::cos(t) - cy[n] * std::sin(t);
        g.y1 = cx[n] * std::sin(t) + cy[n] * std::cos(t);
        f.push_back(g);
    }
    return f;
}

struct Detection {
    Lists fragments, gaps;
    std::string out, err;
};

Detection detect(const std::vector<Fragment>& frags, int N, double lambda, double alpha, double maxDist)
{
    Detection d;
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    double w1 = 0, w2 = 0;
    std::vector<ContourEdge> edges = buildContourGraphEdges(frags, lambda, alpha, maxDist, w1, w2);
    scaleContourEdges(edges, w1, w2);
    findRatioCycles(edges, 4 * (int)frags.size(), (int)edges.size(), N, d.fragments, d.gaps);
    d.out = out.take();
    d.err = err.take();
    return d;
}

TEST(ContourGraph, FragmentPairsOfALine)
{
    typedef std::vector<std::pair<int, int>> Pairs;
    EXPECT_EQ(Pairs{}, fragmentVertexPairs(1));
    EXPECT_EQ((Pairs{{0, 1}}), fragmentVertexPairs(2));
    EXPECT_EQ((Pairs{{0, 1}, {1, 2}}), fragmentVertexPairs(3));
    EXPECT_EQ((Pairs{{0, 1}, {2, 3}}), fragmentVertexPairs(4));
    EXPECT_EQ((Pairs{{0, 1}, {2, 3}, {3, 4}}), fragmentVertexPairs(5));
}

TEST(ContourGraph, EveryFragmentHasOneLeftAndOneRightEnd)
{
    EXPECT_TRUE(fragmentEndBIsRight({0, 0, 1, -5}));
    EXPECT_FALSE(fragmentEndBIsRight({1, 0, 0, 5}));
    // Same x: the upper end is the right one.
    EXPECT_TRUE(fragmentEndBIsRight({2, 0, 2, 3}));
    EXPECT_FALSE(fragmentEndBIsRight({2, 3, 2, 0}));
}

TEST(ContourGraph, GraphOfTwoFragmentsPrintsItsSteps)
{
    // Fragment 0 runs along y = 0 from x 0 to 4, fragment 1 back along y = 2 from x 5 to 1. The
    // nearest ends tie at sqrt(5) (0.a-1.b and 0.b-1.a); the first wins: P = (0, 0), the left end
    // of 0, and R = (1, 2), the left end of 1.
    std::vector<Fragment> f = {{0, 0, 4, 0}, {5, 2, 1, 2}};
    qmtest::StdoutCapture out;
    double w1 = -1, w2 = -1;
    std::vector<ContourEdge> e = buildContourGraphEdges(f, 0.0, 2.0, 10.0, w1, w2);
    EXPECT_EQ(
        "Constructing graph with Lambda=0, Alpha=2, MaxDist=10 ..\n"
        "Solid edges:4, Dashed edges: 2.\n"
        "MAX_W1: 5, MAX_W2:5\n",
        out.take());
    ASSERT_EQ(6u, e.size());
    // Forward: travel (4,0) -> (0,0) leaves fragment 0 by its left end decreasing x (node 1) and
    // enters fragment 1 at its left end increasing x (node 4). Area term
    // 1/2 T(Q->P) + T(P->R) + 1/2 T(R->S) = 0 + 1 + 1/2 * 8; cost |R - P|^2.
    const double expected[2][4] = {{1, 4, 5, 5}, {0, 5, -5, 5}};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(expected[k][0], e[4 + k].u) << k;
        EXPECT_EQ(expected[k][1], e[4 + k].v) << k;
        EXPECT_DOUBLE_EQ(expected[k][2], e[4 + k].area) << k;
        EXPECT_DOUBLE_EQ(expected[k][3], e[4 + k].cost) << k;
        EXPECT_EQ(0.0, e[4 + k].solid) << k;
    }
    EXPECT_EQ(1.0, e[0].solid);
    EXPECT_DOUBLE_EQ(5.0, w1);
    EXPECT_DOUBLE_EQ(5.0, w2);
}

TEST(ContourGraph, FarOrTurningBackPairsGetNoGap)
{
    std::vector<Fragment> f = {{0, 0, 4, 0}, {5, 2, 1, 2}};
    qmtest::StdoutCapture out;
    double w1, w2;
    // Too far apart.
    EXPECT_EQ(4u, buildContourGraphEdges(f, 0.0, 1.0, 2.0, w1, w2).size());
    EXPECT_EQ(0.0, w1);
    // With a curvature term the gap (4,0)->(5,2) turns back on fragment 1 (angle below 90 deg).
    EXPECT_EQ(4u, buildContourGraphEdges(f, 1.0, 1.0, 10.0, w1, w2).size());
    // A collinear continuation is kept.
    std::vector<Fragment> g = {{0, 0, 4, 0}, {5, 0, 9, 0}};
    EXPECT_EQ(6u, buildContourGraphEdges(g, 1.0, 1.0, 10.0, w1, w2).size());
    out.take();
}

TEST(ContourGraph, SquaresGiveOneContourOfNinePoints)
{
    // Exactly touching corners cost nothing (length 0); upright sides have equal x at both ends.
    for (double deg : {0.0, 10.0, 90.0}) {
        std::vector<Fragment> frags = squareSides(10.0, deg);
        Detection d = detect(frags, 2, 0.0, 1.0, 1.0);
        ASSERT_EQ(2u, d.fragments.size()) << deg;
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), d.fragments[0]) << deg;
        EXPECT_TRUE(d.fragments[1].empty()) << deg;
        std::vector<int> order;
        ASSERT_TRUE(orderCycleFragments(d.gaps[0], order)) << deg;
        std::vector<Point2D> pts = contourPointsOfCycle(frags, order);
        ASSERT_EQ(9u, pts.size()) << deg;
        EXPECT_TRUE(pts.front().equals(pts.back()));
        // Every corner of the square is on the contour twice (end of one side, start of the next).
        for (const Fragment& f : frags) {
            int seen = 0;
            for (std::size_t i = 0; i + 1 < pts.size(); ++i)
                seen += pts[i].equals(f.a()) ? 1 : 0;
            EXPECT_EQ(2, seen) << deg;
        }
    }
}

TEST(ContourGraph, SquareWithGapsAtItsCorners)
{
    // Sides shortened by 1 at both ends: the gaps cost, and bending is scored too.
    std::vector<Fragment> frags = squareSides(10.0, 0.0);
    for (Fragment& f : frags) {
        const double dx = (f.x1 - f.x0) / 10.0, dy = (f.y1 - f.y0) / 10.0;
        f.x0 += dx;
        f.y0 += dy;
        f.x1 -= dx;
        f.y1 -= dy;
    }
    Detection d = detect(frags, 1, 0.1, 1.0, 3.0);
    ASSERT_EQ(1u, d.fragments.size());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), d.fragments[0]);
    EXPECT_EQ(8u, d.gaps[0].size());
}

TEST(ContourGraph, CycleOrderFollowsTheGaps)
{
    std::vector<int> order;
    ASSERT_TRUE(orderCycleFragments({0, 1, 1, 2, 2, 0}, order));
    EXPECT_EQ((std::vector<int>{1, 0, 2}), order);
    ASSERT_TRUE(orderCycleFragments({3, 7, 5, 7, 3, 5}, order));
    EXPECT_EQ((std::vector<int>{7, 3, 5}), order);
    // Two fragments joined at both ends.
    ASSERT_TRUE(orderCycleFragments({0, 1, 1, 0}, order));
    EXPECT_EQ((std::vector<int>{1, 0}), order);
    // No simple cycle: a fragment with four partners, two separate cycles, a loose end.
    EXPECT_FALSE(orderCycleFragments({0, 1, 1, 2, 2, 0, 0, 3, 3, 4, 4, 0}, order));
    EXPECT_TRUE(order.empty());
    EXPECT_FALSE(orderCycleFragments({0, 1, 1, 0, 2, 3, 3, 2}, order));
    EXPECT_FALSE(orderCycleFragments({0, 1, 1, 2}, order));
    EXPECT_FALSE(orderCycleFragments({}, order));
}

TEST(ContourGraph, TwoFragmentContourHasFivePoints)
{
    std::vector<Fragment> frags = {{0, 0, 4, 0}, {4, 3, 0, 3}};
    std::vector<int> order;
    ASSERT_TRUE(orderCycleFragments({0, 1, 1, 0}, order));
    std::vector<Point2D> pts = contourPointsOfCycle(frags, order);
    ASSERT_EQ(5u, pts.size());
    // Fragment 1 first; its end a = (4, 3) lies nearest to fragment 0's b = (4, 0), so fragment 1
    // starts from b and fragment 0 is placed reversed.
    const double expected[5][2] = {{0, 3}, {4, 3}, {4, 0}, {0, 0}, {0, 3}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(expected[i][0], pts[i].x) << i;
        EXPECT_EQ(expected[i][1], pts[i].y) << i;
    }
}

// Every pair of fragments with ends within maxDist must be a candidate (the exact test follows);
// fragments with a coordinate that is not finite are candidates of all.
TEST(ContourGraph, GapCandidatesHoldEveryCloseEnd)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coord(-20.0, 20.0), step(-3.0, 3.0);
    std::vector<Fragment> scattered;
    for (int k = 0; k < 300; ++k) {
        const double x = coord(rng), y = coord(rng);
        scattered.push_back({x, y, x + step(rng), y + step(rng)});
    }
    // Ends exactly maxDist apart across cell borders, on both sides of zero and far from it.
    std::vector<Fragment> borders = {{-2.5, 0, -2.5, -1}, {0, 0, 0, 1}, {2.5, 0, 2.5, 1},
                                     {5, 2.5, 7, 2.5},    {5, 5, 5, 9}, {1e6, 1e6, 1e6 + 1, 1e6},
                                     {1e6 + 3.5, 1e6, 1e6 + 9, 1e6}};
    std::vector<Fragment> notFinite = {{0, 0, 1, 0}, {NAN, 0, 1, 1}, {50, 50, 51, 50},
                                       {INFINITY, 0, 0, 0}, {1.5, 0, 3, 0}};
    struct Case {
        const char* name;
        const std::vector<Fragment>& fragments;
        double maxDist;
    };
    const Case cases[] = {
        {"scattered", scattered, 2.5},  {"scattered, small radius", scattered, 0.3},
        {"scattered, no radius", scattered, 0.0}, {"borders", borders, 2.5},
        {"not finite", notFinite, 2.5}, {"huge radius", borders, 1e300},
    };
    for (const Case& c : cases) {
        const std::vector<Fragment>& f = c.fragments;
        const std::vector<std::vector<int>> got = contourGapCandidates(f, c.maxDist);
        ASSERT_EQ(f.size(), got.size()) << c.name;
        for (int i = 0; i < static_cast<int>(f.size()); ++i) {
            EXPECT_TRUE(std::is_sorted(got[i].begin(), got[i].end())) << c.name << " " << i;
            EXPECT_TRUE(std::adjacent_find(got[i].begin(), got[i].end()) == got[i].end()) << c.name;
            for (int j : got[i])
                EXPECT_GT(j, i) << c.name;
            for (int j = i + 1; j < static_cast<int>(f.size()); ++j) {
                const Point2D ends[2][2] = {{f[i].a(), f[i].b()}, {f[j].a(), f[j].b()}};
                bool close = false, wild = false;
                for (const Point2D& p : ends[0])
                    for (const Point2D& q : ends[1]) {
                        const double d = (p - q).length();
                        close = close || d <= c.maxDist;
                        wild = wild || !std::isfinite(d);
                    }
                if (close || wild) {
                    EXPECT_TRUE(std::binary_search(got[i].begin(), got[i].end(), j))
                        << c.name << ": " << i << " and " << j;
                }
            }
        }
    }
}

}  // namespace
