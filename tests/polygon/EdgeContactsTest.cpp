// Where the edges of rings and strokes meet: how two segments meet, where a path meets itself as a
// region's boundary may not (against CGAL's validation of regions and a test of every pair on
// rings full of touches and overlaps), and long outlines through the index.
#include <CGAL/Boolean_set_operations_2/Gps_polygon_validation.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Gps_segment_traits_2.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "polygon/EdgeContacts.h"
#include "polygon/Point.h"

namespace {

// Points owned by the test, in the form paths take them.
struct PointList {
    explicit PointList(const std::vector<Point2D>& pts)
    {
        for (const Point2D& p : pts) {
            owned.push_back(std::make_unique<Point2D>(p));
            ptrs.push_back(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<Point2D>> owned;
    std::vector<Point2D*> ptrs;
};

TEST(EdgeContacts, HowTwoSegmentsMeet)
{
    const struct {
        const char* name;
        Point2D a, b, c, d;
        EdgeContact how;
    } cases[] = {
        {"across", {0, 0}, {10, 10}, {0, 10}, {10, 0}, EdgeContact::Cross},
        {"apart", {0, 0}, {10, 0}, {0, 1}, {10, 1}, EdgeContact::None},
        {"the line of one crosses the other beyond its end", {0, 0}, {4, 4}, {0, 10}, {10, 0}, EdgeContact::None},
        {"at a common end", {0, 0}, {10, 0}, {10, 0}, {10, 10}, EdgeContact::Corner},
        {"an end inside the other", {0, 0}, {10, 0}, {5, 0}, {5, 7}, EdgeContact::Touch},
        {"an end inside the other, reversed", {5, 7}, {5, 0}, {10, 0}, {0, 0}, EdgeContact::Touch},
        {"on one line, end to end", {0, 0}, {5, 5}, {5, 5}, {9, 9}, EdgeContact::Corner},
        {"on one line, apart", {0, 0}, {5, 5}, {6, 6}, {9, 9}, EdgeContact::None},
        {"on one line, along each other", {0, 0}, {5, 5}, {9, 9}, {3, 3}, EdgeContact::Overlap},
        {"one within the other", {0, 0}, {10, 0}, {2, 0}, {3, 0}, EdgeContact::Overlap},
        {"vertical, along each other", {1, 0}, {1, 8}, {1, 9}, {1, 7}, EdgeContact::Overlap},
        // (0.6, 1.1) as doubles lies just above the line through the other two: the rounded
        // products of the orientation cancel to 0, which would make it a touch.
        {"nearly on one line", {0.1, 0.1}, {0.7, 1.3}, {0.6, 1.1}, {0.6, 5.0}, EdgeContact::None},
        {"exactly through a point of doubles", {0.5, 0.25}, {1.5, 0.75}, {1.0, 0.5}, {1.0, -3.0},
         EdgeContact::Touch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(edgeContact(c.a, c.b, c.c, c.d), c.how);
        EXPECT_EQ(edgeContact(c.c, c.d, c.a, c.b), c.how);
        EXPECT_EQ(edgeContact(c.b, c.a, c.d, c.c), c.how);
    }
}

TEST(EdgeContacts, TheOwnContactsOfRingsAndStrokes)
{
    const struct {
        const char* name;
        std::vector<Point2D> points;
        bool closed;
        long long count;
    } cases[] = {
        {"a square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 0},
        {"a square closed by its first point again", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true, 0},
        {"repeated points and a straight vertex", {{0, 0}, {0, 0}, {5, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}},
         true, 0},
        {"a bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true, 1},
        // The spike goes out to (20, 5) and back to (10, 5) on the right side: neighbours folding
        // back; the two passes through (10, 5) meet along the spike, counted there.
        {"a spike back along itself", {{0, 0}, {10, 0}, {10, 5}, {20, 5}, {10, 5}, {10, 10}, {0, 10}}, true, 1},
        {"back-track at the closing point", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 12}}, true, 2},
        {"a vertex on an edge", {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}, true, 2},
        // Two passes through one point: two loops side by side (a waist), either way round; a
        // loop inside the other touching it at a corner; two loops crossing at the waist.
        {"a waist", {{0, 0}, {4, 4}, {8, 0}, {8, 8}, {4, 4}, {0, 8}}, true, 0},
        {"a waist, clockwise", {{0, 8}, {4, 4}, {8, 8}, {8, 0}, {4, 4}, {0, 0}}, true, 0},
        {"a loop inside touching at a corner", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 6}, {6, 3}}, true, 1},
        {"loops crossing at the waist", {{0, 0}, {4, 4}, {8, 8}, {8, 0}, {4, 4}, {0, 8}}, true, 1},
        {"three loops side by side at one point",
         {{0, 0}, {4, 4}, {8, 0}, {8, 8}, {4, 4}, {4, 12}, {2, 12}, {4, 4}, {0, 8}}, true, 0},
        // Out along the line and back in two steps: each step back lies along the first edge.
        {"a flat triangle folding back", {{0, 0}, {10, 0}, {5, 0}}, true, 2},
        {"two distinct points", {{0, 0}, {10, 0}, {0, 0}}, true, 0},
        // Open: the last point does not join the first.
        {"an open hook", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false, 0},
        {"an open stroke crossing itself", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false, 1},
        {"an open stroke going back along itself", {{0, 0}, {10, 0}, {4, 0}}, false, 1},
        {"an open stroke ending on itself", {{0, 0}, {10, 0}, {10, 10}, {5, 0}}, false, 1},
        {"an open stroke ending where it started", {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, false, 1},
        // A point that is no finite number is left out (the writers refuse such a polygon).
        {"a bow tie with a point of no number", {{0, 0}, {10, 10}, {std::nan(""), 5}, {10, 0}, {0, 10}}, true, 1},
        {"a square with an infinite point", {{0, 0}, {10, 0}, {HUGE_VAL, 0}, {10, 10}, {0, 10}}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PointList pts(c.points);
        EXPECT_EQ(selfContactCount(pts.ptrs, c.closed), c.count);
    }
}

using Exact = CGAL::Exact_predicates_exact_constructions_kernel;

// The ring without repeated consecutive points, the closing pair included.
std::vector<Point2D> distinct(const std::vector<Point2D>& ring)
{
    std::vector<Point2D> out;
    for (const Point2D& p : ring)
        if (out.empty() || out.back().x != p.x || out.back().y != p.y)
            out.push_back(p);
    while (out.size() > 1 && out.back().x == out.front().x && out.back().y == out.front().y)
        out.pop_back();
    return out;
}

// Every pair of edges that meet beyond the common point of neighbours, by CGAL's constructions on
// every pair: the reference for rings that pass no point twice.
long long pairwiseContacts(const std::vector<Point2D>& ring)
{
    const size_t n = ring.size();
    if (n < 3)
        return 0;
    auto segment = [&](size_t i) {
        const Point2D& a = ring[i];
        const Point2D& b = ring[(i + 1) % n];
        return Exact::Segment_2(Exact::Point_2(a.x, a.y), Exact::Point_2(b.x, b.y));
    };
    long long count = 0;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            const auto meet = CGAL::intersection(segment(i), segment(j));
            if (!meet)
                continue;
            const bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
            if (!neighbours || boost::get<Exact::Segment_2>(&*meet))
                ++count;
        }
    return count;
}

bool passesAPointTwice(std::vector<Point2D> ring)
{
    std::sort(ring.begin(), ring.end(), [](const Point2D& a, const Point2D& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    return std::adjacent_find(ring.begin(), ring.end(), [](const Point2D& a, const Point2D& b) {
               return a.x == b.x && a.y == b.y;
           }) != ring.end();
}

// Whether the exact region operations take the ring as a region's boundary, as the shape reader
// asks them: turned counterclockwise by the turn at its lowest point, then CGAL's validation.
bool regionBoundary(const std::vector<Point2D>& ring)
{
    size_t k = 0;
    for (size_t i = 1; i < ring.size(); ++i)
        if (ring[i].x < ring[k].x || (ring[i].x == ring[k].x && ring[i].y < ring[k].y))
            k = i;
    auto exact = [&ring](size_t i) { return Exact::Point_2(ring[i].x, ring[i].y); };
    const size_t n = ring.size();
    const CGAL::Orientation turn = CGAL::orientation(exact((k + n - 1) % n), exact(k), exact((k + 1) % n));
    if (turn == CGAL::COLLINEAR)
        return false;
    CGAL::Polygon_2<Exact> polygon;
    for (size_t i = 0; i < n; ++i)
        polygon.push_back(exact(i));
    if (turn == CGAL::CLOCKWISE)
        polygon.reverse_orientation();
    CGAL::Gps_segment_traits_2<Exact> traits;
    return CGAL::is_valid_polygon_with_holes(CGAL::Polygon_with_holes_2<Exact>(polygon), traits);
}

bool allOnOneLine(const std::vector<Point2D>& ring)
{
    for (size_t i = 2; i < ring.size(); ++i)
        if (CGAL::orientation(Exact::Point_2(ring[0].x, ring[0].y), Exact::Point_2(ring[1].x, ring[1].y),
                              Exact::Point_2(ring[i].x, ring[i].y)) != CGAL::COLLINEAR)
            return false;
    return true;
}

// Rings of random points on a small grid: full of points passed twice, points on edges and edges
// along each other. The count is 0 exactly when the exact region operations take the ring, and
// for a ring that passes no point twice it is the count of the test of every pair.
TEST(EdgeContacts, RandomRingsOnAGridAgreeWithTheRegionOperationsAndEveryPair)
{
    std::mt19937 random(7);
    int taken = 0, refused = 0, pinched = 0, compared = 0;
    for (int round = 0; round < 3000; ++round) {
        const int n = 3 + static_cast<int>(random() % 6);
        std::vector<Point2D> ring;
        for (int k = 0; k < n; ++k)
            ring.emplace_back(static_cast<double>(random() % 4), static_cast<double>(random() % 4) * 0.5);
        const std::vector<Point2D> clean = distinct(ring);
        if (clean.size() < 3 || allOnOneLine(clean))
            continue;
        const PointList pts(ring);
        const long long count = selfContactCount(pts.ptrs, true);
        std::string text;
        for (const Point2D& p : clean)
            text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
        SCOPED_TRACE(text);
        const bool valid = regionBoundary(clean);
        EXPECT_EQ(count == 0, valid);
        ++(valid ? taken : refused);
        if (passesAPointTwice(clean)) {
            pinched += valid;
        } else {
            EXPECT_EQ(count, pairwiseContacts(clean));
            ++compared;
        }
    }
    // Every kind was met often.
    EXPECT_GT(taken, 100);
    EXPECT_GT(refused, 100);
    EXPECT_GT(pinched, 10);
    EXPECT_GT(compared, 100);
}

// A long random walk of steps in doubles: many edges in every cell of the index, all pairs that
// meet checked.
TEST(EdgeContacts, ALongRandomWalkAgreesWithEveryPair)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> step(-2.0, 2.0);
    std::vector<Point2D> ring{{0, 0}};
    for (int k = 1; k < 400; ++k)
        ring.emplace_back(ring.back().x + step(random), ring.back().y + step(random));
    ASSERT_FALSE(passesAPointTwice(ring));
    const PointList pts(ring);
    const long long count = selfContactCount(pts.ptrs, true);
    EXPECT_EQ(count, pairwiseContacts(ring));
    EXPECT_GT(count, 100);
}

// An ellipse of 100000 points: simple; with its top point moved onto its bottom one, two loops
// side by side meeting there (a region still); with the top point moved below the ellipse, a
// spike whose two edges cross the bottom.
TEST(EdgeContacts, ALargeEllipseAndOneFault)
{
    const int n = 100000;
    const double pi = std::acos(-1.0);
    std::vector<Point2D> ring;
    for (int k = 0; k < n; ++k)
        ring.emplace_back(150.0 * std::cos(2 * pi * k / n), 40.0 * std::sin(2 * pi * k / n));
    const Point2D top = ring[n / 4];
    const struct {
        const char* name;
        Point2D moved;
        long long count;
    } cases[] = {
        {"as drawn", top, 0},
        {"top on bottom", ring[3 * n / 4], 0},
        {"top below the bottom", {1.0, -50.0}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ring[n / 4] = c.moved;
        const PointList pts(ring);
        EXPECT_EQ(selfContactCount(pts.ptrs, true), c.count);
    }
}

TEST(EdgeContacts, ContactsBetweenPathsNameTheirPaths)
{
    const PointList square({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const PointList across({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
    const PointList bend({{10, 10}, {20, 10}, {20, 20}});
    const PointList stroke({{0, -5}, {0, 2}});  // up the square's left side from below
    std::vector<std::vector<int>> met;
    forEachEdgeContact({{&square.ptrs, true}, {&across.ptrs, true}, {&bend.ptrs, false}, {&stroke.ptrs, false}},
                       [&met](int first, int second, EdgeContact how) {
                           met.push_back({first, second, static_cast<int>(how)});
                       });
    std::sort(met.begin(), met.end());
    const int cross = static_cast<int>(EdgeContact::Cross), touch = static_cast<int>(EdgeContact::Touch),
              corner = static_cast<int>(EdgeContact::Corner), overlap = static_cast<int>(EdgeContact::Overlap);
    // The square and the one across: two crossings. The bend starts at the square's corner (both
    // square edges there share it with its first edge), which runs across the right side of
    // the one across. The stroke runs along the square's left side and touches its bottom.
    const std::vector<std::vector<int>> expected{{0, 1, cross}, {0, 1, cross}, {0, 2, corner}, {0, 2, corner},
                                                 {0, 3, touch}, {0, 3, overlap}, {1, 2, cross}};
    EXPECT_EQ(met, expected);
}

}  // namespace
