// Edge crossings, the slicing of lines and regions, and cutting by lists of lines.
#include <algorithm>
#include <limits>

#include "ExactTestUtil.h"

using exacttest::OwnedList;
using exacttest::rect;
using exacttest::regionArea;
using exacttest::texts;
using exacttest::twoPointLine;
using platform::testing::RecordingMessageSink;
using polytest::Coords;
using polytest::expectCoords;
using polytest::makePoly;

using SliceLineTest = polytest::PolygonTest;
using SliceRegionTest = polytest::PolygonTest;

namespace {

std::vector<std::tuple<int, double, double>> crossings(const std::vector<EdgeIntersection>& v)
{
    std::vector<std::tuple<int, double, double>> out;
    for (const auto& e : v)
        out.emplace_back(e.edge, e.x, e.y);
    return out;
}

using Crossings = std::vector<std::tuple<int, double, double>>;

double minX(const CPolygon& p)
{
    double m = p.m_pts[0]->x;
    for (const Point2D* v : p.m_pts)
        m = std::min(m, v->x);
    return m;
}

double maxX(const CPolygon& p)
{
    double m = p.m_pts[0]->x;
    for (const Point2D* v : p.m_pts)
        m = std::max(m, v->x);
    return m;
}

}  // namespace

TEST_F(SliceLineTest, VerticalCutOfASquare)
{
    auto sq = rect(0, 0, 4, 4);
    std::vector<EdgeIntersection> xs;
    sq->intersectWithLine(2, -1, 2, 5, xs);
    EXPECT_EQ(crossings(xs), (Crossings{{0, 2, 0}, {2, 2, 4}}));

    OwnedList first, second;
    RecordingMessageSink sink;
    sq->sliceLine(2, -1, 2, 5, first.items, second.items);
    EXPECT_TRUE(sink.messages.empty());
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    expectCoords(*first[0], {{2, 0}, {4, 0}, {4, 4}, {2, 4}}, 0);
    expectCoords(*second[0], {{2, 4}, {0, 4}, {0, 0}, {2, 0}}, 0);
    EXPECT_FALSE(first[0]->closed());
    EXPECT_FALSE(second[0]->closed());
    EXPECT_EQ(sq->getVertexNum(), 4);  // the line itself is not cut
}

TEST_F(SliceLineTest, DiagonalCutThroughTwoVerticesCountsEachOnce)
{
    auto sq = rect(0, 0, 4, 4);
    std::vector<EdgeIntersection> xs;
    sq->intersectWithLine(0, 0, 4, 4, xs);
    EXPECT_EQ(crossings(xs), (Crossings{{1, 4, 4}, {3, 0, 0}}));

    OwnedList first, second;
    RecordingMessageSink sink;
    sq->sliceClosedLine(0, 0, 4, 4, first.items, second.items);
    EXPECT_TRUE(sink.messages.empty());  // two crossings, even: no "odd" warning
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    expectCoords(*second[0], {{4, 4}, {0, 4}, {0, 0}}, 0);  // y > x: left of (0,0)->(4,4)
    expectCoords(*first[0], {{0, 0}, {4, 0}, {4, 4}}, 0);
}

TEST_F(SliceLineTest, TouchesAndEdgesOnTheLineDoNotCut)
{
    // A diamond touched at its top vertex only.
    auto diamond = makePoly({{0, -1}, {1, 0}, {0, 1}, {-1, 0}}, true);
    std::vector<EdgeIntersection> xs{{7, 7, 7}};
    diamond->intersectWithLine(-5, 1, 5, 1, xs);
    EXPECT_TRUE(xs.empty());

    // A square whose bottom edge lies on the line: the console says so, nothing is cut, and
    // the whole copy goes to the side the square lies on.
    auto sq = rect(0, 0, 4, 4);
    OwnedList first, second;
    qmtest::StdoutCapture out;
    sq->sliceLine(-1, 0, 5, 0, first.items, second.items);
    EXPECT_EQ(out.take(), "intersect between poly's 0th edge & Segments 0 is segment.\n");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first.size(), 0u);
    EXPECT_TRUE(second[0]->closed());
    EXPECT_EQ(second[0]->getVertexNum(), 4);

    // A line that misses: one whole copy, on the side of the line.
    OwnedList f2, s2;
    sq->sliceLine(10, 0, 10, 1, f2.items, s2.items);  // the square is left of x = 10 going up
    EXPECT_EQ(f2.size(), 0u);
    ASSERT_EQ(s2.size(), 1u);
}

TEST_F(SliceLineTest, CrossingThroughAVertexOfAnOpenLineAndAlternatingPieces)
{
    auto zig = makePoly({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, false);
    OwnedList first, second;
    zig->sliceOpenLine(0, 0.5, 1, 0.5, first.items, second.items);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    expectCoords(*first[0], {{0, 0}, {0.5, 0.5}});
    expectCoords(*second[0], {{0.5, 0.5}, {1, 1}, {1.5, 0.5}});
    expectCoords(*first[1], {{1.5, 0.5}, {2, 0}, {2.5, 0.5}});
    expectCoords(*second[1], {{2.5, 0.5}, {3, 1}});

    // The same line cut through its middle vertices: the vertex is the crossing, not doubled.
    OwnedList f2, s2;
    zig->sliceOpenLine(0, 1, 1, 1, f2.items, s2.items);  // touches (1,1) and ends at (3,1): no cut
    EXPECT_EQ(f2.size(), 1u);
    EXPECT_EQ(s2.size(), 0u);
    auto wave = makePoly({{0, -1}, {1, 0}, {2, 1}, {3, 0}, {4, -1}}, false);
    OwnedList f3, s3;
    wave->sliceOpenLine(0, 0, 1, 0, f3.items, s3.items);
    ASSERT_EQ(f3.size(), 2u);
    ASSERT_EQ(s3.size(), 1u);
    expectCoords(*f3[0], {{0, -1}, {1, 0}}, 0);
    expectCoords(*s3[0], {{1, 0}, {2, 1}, {3, 0}}, 0);
    expectCoords(*f3[1], {{3, 0}, {4, -1}}, 0);
}

TEST_F(SliceLineTest, CutClosedLineKeepsItsHoles)
{
    // A 10 x 4 ring cut at x = 5 (upwards: the left part is on the positive side). The hole at
    // x 1..2 stays a hole of the left piece, the hole at x 7..8 one of the right piece; the hole
    // across x = 5 is cut too and its two pieces follow as lines of their own, with a message.
    auto ring = rect(0, 0, 10, 4);
    ring->m_id = 3;
    auto addHole = [&](double x0, double x1) {
        ring->m_holes.push_back(PolygonPtr(makePoly({{x0, 1}, {x0, 3}, {x1, 3}, {x1, 1}}, true).release()));
    };
    addHole(1, 2);
    addHole(7, 8);
    OwnedList first, second;
    RecordingMessageSink sink;
    ring->sliceClosedLine(5, -1, 5, 5, first.items, second.items);
    EXPECT_TRUE(sink.messages.empty());
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    ASSERT_EQ(second[0]->m_holes.size(), 1u);
    EXPECT_EQ(second[0]->m_holes[0]->m_pts[0]->x, 1.0);
    EXPECT_NE(second[0]->m_holes[0], ring->m_holes[0]);  // a copy: the pieces own theirs
    ASSERT_EQ(first[0]->m_holes.size(), 1u);
    EXPECT_EQ(first[0]->m_holes[0]->m_pts[0]->x, 7.0);

    addHole(4, 6);
    OwnedList f2, s2;
    ring->sliceClosedLine(5, -1, 5, 5, f2.items, s2.items);
    ASSERT_EQ(f2.size(), 2u);  // the outer piece first, then the hole's piece
    ASSERT_EQ(s2.size(), 2u);
    EXPECT_EQ(f2[0]->m_holes.size(), 1u);
    EXPECT_FALSE(f2[1]->closed());
    EXPECT_EQ(f2[1]->getVertexNum(), 4);  // (5,1) (6,1) (6,3) (5,3) in ring order
    EXPECT_EQ(texts(sink), std::vector<std::string>{"CPolygon::sliceClosedLine(): the cut crosses 1 hole(s) of L 3; "
                                                    "their pieces are handed over as lines of their own."});
}

TEST_F(SliceLineTest, SegmentCrossingsAndDegenerateCutters)
{
    auto sq = rect(0, 0, 4, 4);
    std::vector<EdgeIntersection> xs;
    sq->intersectWithSegment(2, -1, 2, 1, xs);
    EXPECT_EQ(crossings(xs), (Crossings{{0, 2, 0}}));
    sq->intersectWithSegment(2, 1, 2, 3, xs);
    EXPECT_TRUE(xs.empty());

    // P = Q: no direction. Nothing is found; a cut puts the whole copy in the first list.
    qmtest::StdoutCapture out;
    xs.assign(1, EdgeIntersection{});
    sq->intersectWithLine(1, 1, 1, 1, xs);
    EXPECT_TRUE(xs.empty());
    OwnedList first, second;
    RecordingMessageSink sink;
    sq->sliceLine(1, 1, 1, 1, first.items, second.items);
    const double inf = std::numeric_limits<double>::infinity();
    OwnedList f2, s2;
    sq->sliceLine(0, 0, inf, 1, f2.items, s2.items);
    EXPECT_EQ(out.take(),
              "CPolygon::intersectWithLine() : the cutting line has no direction (P = Q).\n"
              "CPolygon::sliceClosedLine() : the cutting line has no direction (P = Q).\n"
              "CPolygon::sliceClosedLine() : the cutting line is not finite.\n");
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 0u);
    EXPECT_EQ(f2.size(), 1u);

    // A closed line needs a closed line.
    auto open = makePoly({{0, 0}, {4, 0}}, false);
    OwnedList f3, s3;
    open->sliceClosedLine(2, -1, 2, 1, f3.items, s3.items);
    EXPECT_EQ(texts(sink), std::vector<std::string>{"CPolygon::sliceClosedLine() has quit. it needs a 'closed' line!"});
}

TEST_F(SliceLineTest, ClipByConvexRegion)
{
    auto line = makePoly({{-5, 1}, {5, 1}}, false);
    auto triangle = makePoly({{-2, 0}, {2, 0}, {0, 4}}, true);
    OwnedList out;
    clipLineByConvexRegion(*line, *triangle, out.items);
    ASSERT_EQ(out.size(), 1u);
    expectCoords(*out[0], {{-1.5, 1}, {1.5, 1}});
    out.clear();

    auto clockwise = makePoly({{-2, 0}, {-2, 4}, {2, 4}, {2, 0}}, true);
    clipLineByConvexRegion(*line, *clockwise, out.items);
    EXPECT_EQ(out.size(), 0u);

    // A closed line wholly inside stays one closed piece.
    auto small = makePoly({{-0.5, 0.5}, {0.5, 0.5}, {0, 1}}, true);
    clipLineByConvexRegion(*small, *triangle, out.items);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0]->closed());
    out.clear();

    qmtest::StdoutCapture capture;
    auto openRegion = makePoly({{-2, 0}, {2, 0}, {0, 4}}, false);
    auto concave = makePoly({{0, 0}, {4, 0}, {1, 1}, {0, 4}}, true);
    clipLineByConvexRegion(*line, *openRegion, out.items);
    clipLineByConvexRegion(*line, *concave, out.items);
    EXPECT_EQ(capture.take(),
              "non-closed convex polygon can't contain any sub lines.\n"
              "using concave polygon is undefined.\n");
    EXPECT_EQ(out.size(), 0u);
}

TEST_F(SliceRegionTest, CutBySliceLine)
{
    auto sq = rect(0, 0, 4, 4);
    auto cut = twoPointLine(2, -1, 2, 5);
    OwnedList first, second;
    RecordingMessageSink sink;
    sq->sliceRegion(cut.get(), first.items, second.items);
    EXPECT_TRUE(sink.messages.empty());
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_DOUBLE_EQ(minX(*second[0]), 0.0);
    EXPECT_DOUBLE_EQ(maxX(*second[0]), 2.0);
    EXPECT_DOUBLE_EQ(minX(*first[0]), 2.0);
    EXPECT_DOUBLE_EQ(regionArea(*first[0]), 8.0);
    EXPECT_DOUBLE_EQ(regionArea(*second[0]), 8.0);

    // Diagonal cut: two exact triangles.
    OwnedList f2, s2;
    sq->sliceRegionByLine(0, 0, 4, 4, f2.items, s2.items);
    ASSERT_EQ(f2.size(), 1u);
    ASSERT_EQ(s2.size(), 1u);
    EXPECT_EQ(s2[0]->getVertexNum(), 3);
    EXPECT_DOUBLE_EQ(regionArea(*s2[0]), 8.0);
    EXPECT_DOUBLE_EQ(regionArea(*f2[0]), 8.0);
}

TEST_F(SliceRegionTest, StaleHoleListIsReportedByTheCutAsByTheIntersection)
{
    // A hole added after the copy was built, without marking it stale: both operations say so
    // and cut the copy as it is (without the hole).
    for (bool byLine : {false, true}) {
        SCOPED_TRACE(byLine ? "sliceRegionByLine" : "intersectRegion");
        auto sq = rect(0, 0, 4, 4);
        sq->buildExactPolygon();
        sq->m_holes.push_back(PolygonPtr(makePoly({{1, 1}, {1, 3}, {3, 3}, {3, 1}}, true).release()));
        OwnedList first, second;
        RecordingMessageSink sink;
        if (byLine) {
            sq->sliceRegionByLine(2, -1, 2, 5, first.items, second.items);
        } else {
            auto q = rect(2, -1, 6, 5);
            sq->intersectRegion(q.get(), second.items, first.items);
        }
        EXPECT_EQ(texts(sink),
                  std::vector<std::string>{"CPolygon.intersectRegion() : m_holes.size()!=m_plg.number_of_holes()"});
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_DOUBLE_EQ(regionArea(*first[0]) + regionArea(*second[0]), 16.0);
    }
}

TEST_F(SliceRegionTest, RegionsOfAnySizeAndTinyOrDegenerateSliceLines)
{
    // Far larger than any fixed cutting rectangle.
    auto big = rect(0, 0, 50000, 50000);
    OwnedList first, second;
    big->sliceRegionByLine(25000, -1, 25000, 5, first.items, second.items);
    EXPECT_DOUBLE_EQ(exacttest::totalArea(first.items), 25000.0 * 50000.0);
    EXPECT_DOUBLE_EQ(exacttest::totalArea(second.items), 25000.0 * 50000.0);

    // P and Q a millionth apart still give the direction.
    auto sq = rect(0, 0, 4, 4);
    OwnedList f2, s2;
    sq->sliceRegionByLine(1, 2, 1, 2.000001, f2.items, s2.items);
    EXPECT_DOUBLE_EQ(exacttest::totalArea(s2.items), 4.0);
    EXPECT_DOUBLE_EQ(exacttest::totalArea(f2.items), 12.0);

    // P = Q: nothing is on the positive side; the first list holds the whole region.
    OwnedList f3, s3;
    RecordingMessageSink sink;
    sq->sliceRegionByLine(1, 1, 1, 1, f3.items, s3.items);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(s3.size(), 0u);
    ASSERT_EQ(f3.size(), 1u);
    EXPECT_DOUBLE_EQ(regionArea(*f3[0]), 16.0);

    // A refused cut empties both lists (pointers only), as the intersection does.
    {
        auto open = makePoly({{0, 0}, {4, 0}, {4, 4}}, false);
        CPolygon heldA, heldB;
        std::vector<CPolygon*> a{&heldA}, b{&heldB};
        open->sliceRegionByLine(2, -1, 2, 5, a, b);
        EXPECT_TRUE(a.empty());
        EXPECT_TRUE(b.empty());
        sink.messages.clear();
    }
    // A slice line of three points is refused; the lists keep what they held.
    auto three = makePoly({{0, 0}, {1, 1}, {2, 2}}, false);
    CPolygon kept;
    std::vector<CPolygon*> a{&kept}, b;
    sq->sliceRegion(three.get(), a, b);
    EXPECT_EQ(texts(sink), std::vector<std::string>{"CPolygon::sliceRegion() has quit. sliceLn should have 2 points."});
    EXPECT_EQ(a, std::vector<CPolygon*>{&kept});
}

TEST_F(SliceRegionTest, ThreeCutsGiveFourStrips)
{
    auto sq = rect(0, 0, 4, 4);
    auto l1 = twoPointLine(1, -1, 1, 5), l2 = twoPointLine(2, -1, 2, 5), l3 = twoPointLine(3, -1, 3, 5);
    std::vector<std::vector<CPolygon*>> strips;
    RecordingMessageSink sink;
    sq->sliceByLines({l1.get(), l2.get(), l3.get()}, strips, true);
    EXPECT_TRUE(sink.messages.empty());
    ASSERT_EQ(strips.size(), 4u);
    for (size_t t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        OwnedList own;
        own.items = strips[t];
        ASSERT_EQ(own.size(), 1u);
        EXPECT_DOUBLE_EQ(regionArea(*own[0]), 4.0);
        EXPECT_DOUBLE_EQ(minX(*own[0]), static_cast<double>(t));
        EXPECT_DOUBLE_EQ(maxX(*own[0]), static_cast<double>(t + 1));
    }

    // No lines: one list with the uncut shape.
    sq->sliceByLines({}, strips, true);
    ASSERT_EQ(strips.size(), 1u);
    OwnedList own;
    own.items = strips[0];
    ASSERT_EQ(own.size(), 1u);
    EXPECT_DOUBLE_EQ(regionArea(*own[0]), 16.0);

    // Line mode on an open line: the pieces between the cuts.
    auto bar = makePoly({{0, 2}, {4, 2}}, false);
    bar->sliceByLines({l1.get(), l2.get()}, strips, false);
    ASSERT_EQ(strips.size(), 3u);
    for (auto& list : strips) {
        OwnedList o;
        o.items = list;
        ASSERT_EQ(o.size(), 1u);
    }
}

TEST_F(SliceRegionTest, PositivePartOfAllLines)
{
    auto sq = rect(0, 0, 4, 4);
    auto below1 = twoPointLine(4, 1, 0, 1), above3 = twoPointLine(0, 3, 4, 3);
    OwnedList result;
    sq->sliceRegionByLines({below1.get(), above3.get()}, result.items, true);
    EXPECT_EQ(result.size(), 0u);

    auto above1 = twoPointLine(0, 1, 4, 1), below3 = twoPointLine(4, 3, 0, 3);
    sq->sliceRegionByLines({above1.get(), below3.get()}, result.items, true);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_DOUBLE_EQ(regionArea(*result[0]), 8.0);
    result.clear();

    sq->sliceRegionByLines({}, result.items, true);
    EXPECT_EQ(result.size(), 0u);

    // A line of three vertices is announced; region mode then refuses every piece.
    auto three = makePoly({{0, 0}, {1, 1}, {2, 2}}, false);
    qmtest::StdoutCapture out;
    RecordingMessageSink sink;
    sq->sliceRegionByLines({three.get()}, result.items, true);
    EXPECT_EQ(out.take(), "0th line are not with 2 vertices\n");
    EXPECT_EQ(result.size(), 0u);
}
