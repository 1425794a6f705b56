/*
 * Tests for copying and cutting polygons built with the shared makePoly helper: clone with its
 * vertices-only flag off and on, splitAtVertex and subLine. Each test builds a fresh polygon,
 * copies or cuts it, then checks both the source and any returned piece through expectCoords. The
 * checks also cover which Point2D objects are shared by pointer and which are new. A table-driven
 * test walks the index edge cases of splitting and sub-lines on open and closed five-vertex
 * shapes.
 */
#include "PolygonTestUtil.h"

using polytest::Coords;
using polytest::expectCoords;
using polytest::makePoly;
using CloneTest = polytest::PolygonTest;

namespace {
// The coordinates five() produces, used as the expected result in table rows where the source must
// come out unchanged.
const Coords kFive = {{0, 0}, {1, 0}, {2, 1}, {3, 3}, {4, 6}};

// Returns a new polygon on every call, so each table row starts from an unmodified shape, open or
// closed as asked.
std::unique_ptr<CPolygon> five(bool closed)
{
    return makePoly({{0, 0}, {1, 0}, {2, 1}, {3, 3}, {4, 6}}, closed);
}
}  // namespace

TEST_F(CloneTest, FullCloneCopiesShapeHolesStyleHandlesAndTransform)
{
    auto p = makePoly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    auto hole = makePoly({{2, 2}, {2, 4}, {4, 4}}, true);
    hole->setLineColor(0xFF112233u);
    hole->m_solid = false;
    p->m_holes.push_back(std::move(hole));
    p->setLineColor(0xFF445566u);
    // Scale 2 with offset (5, 6): world x 10 maps to screen 10 * 2 + 5 = 25, which the clone's
    // screen points are checked against below.
    p->setViewTransform(2, 5, 6);
    p->setAnchor(Point2D(3, 7));
    // The id, its visibility flag and the 3D points are set only to show that the clone resets
    // them to 0, false and empty.
    p->m_id = 12;
    p->m_showId = true;
    p->m_pts3D.push_back(Point3D(1, 2, 3));

    // clone(false) is the full copy: closed flag, fill, holes with their own style, line color,
    // pen, handles and view transform all carry over.
    auto c = p->clone(false);
    EXPECT_TRUE(c->closed());
    EXPECT_TRUE(c->m_bFill);
    expectCoords(*c, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Same coordinates but different pointers: every vertex of the clone is a new Point2D.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(c->m_pts[i], p->m_pts[i]);
    ASSERT_EQ(c->m_holes.size(), 1u);
    EXPECT_NE(c->m_holes[0], p->m_holes[0]);
    EXPECT_FALSE(c->m_holes[0]->m_solid);
    EXPECT_EQ(c->m_holes[0]->lineColor(), 0xFF112233u);  // the hole keeps its own style
    EXPECT_EQ(c->lineColor(), 0xFF445566u);
    EXPECT_EQ(c->m_pen, p->m_pen);  // shared with the source
    // All nine handles match the source; handle 8 follows the anchor set to (3, 7), so its x of 3
    // shows the clone kept that anchor.
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(c->getHandle(k).x, p->getHandle(k).x) << k;
        EXPECT_EQ(c->getHandle(k).y, p->getHandle(k).y) << k;
    }
    EXPECT_EQ(c->getHandle(8).x, 3);
    EXPECT_EQ(c->m_scale, 2.0f);
    EXPECT_EQ(c->m_screenPts[1].X, 25.0f);
    // The hole's vertex (2, 2) was transformed as well: 2 * 2 + 5 = 9.
    EXPECT_EQ(c->m_holes[0]->m_screenPts[0].X, 9.0f);
    EXPECT_EQ(c->m_id, 0);
    EXPECT_FALSE(c->m_showId);
    EXPECT_TRUE(c->m_pts3D.empty());
}

TEST_F(CloneTest, VerticesOnlyCloneIsABareOpenCopy)
{
    auto p = makePoly({{0, 0}, {10, 0}, {10, 10}}, true);
    p->m_holes.push_back(makePoly({{1, 1}, {1, 2}, {2, 2}}, true));
    p->setLineColor(0xFF445566u);
    // clone(true) gives an open copy of the coordinates only: no holes, line color 0xFF000000
    // instead of the source's, and no screen points or normals.
    auto c = p->clone(true);
    EXPECT_FALSE(c->closed());
    EXPECT_TRUE(c->m_holes.empty());
    EXPECT_EQ(c->lineColor(), 0xFF000000u);
    EXPECT_TRUE(c->m_screenPts.empty());
    EXPECT_TRUE(c->m_normals.empty());
    expectCoords(*c, {{0, 0}, {10, 0}, {10, 10}});
}

TEST_F(CloneTest, SplitAndSubLineTable)
{
    // One row per call. With split, splitAtVertex(a) runs; otherwise subLine(a, b). The row states
    // the source's coordinates and closed flag afterwards and, when a piece is returned, its
    // coordinates. Closed split at 2 rotates vertex 2 to the front, appends a copy of it and opens
    // the polygon. Open split at 2 truncates and returns vertices 2..4, so vertex 2 ends up in
    // both. Splits at the ends or out of range return nothing. On the closed shape, subLine(3, 6)
    // wraps 6 to 6 mod 5 = 1, the same as (3, 1).
    struct Case {
        const char* name;
        bool closed;
        bool split;  // splitAtVertex(a) when true, subLine(a, b) otherwise
        int a, b;
        Coords self;      // this polygon afterwards
        bool selfClosed;  // its closed flag afterwards
        bool hasResult;
        Coords result;
    } cases[] = {
        {"split closed at 2", true, true, 2, 0, {{2, 1}, {3, 3}, {4, 6}, {0, 0}, {1, 0}, {2, 1}}, false, false, {}},
        {"split open at 2", false, true, 2, 0, {{0, 0}, {1, 0}, {2, 1}}, false, true, {{2, 1}, {3, 3}, {4, 6}}},
        {"split open at 0", false, true, 0, 0, kFive, false, false, {}},
        {"split open at 4", false, true, 4, 0, kFive, false, false, {}},
        {"split open at 9", false, true, 9, 0, kFive, false, false, {}},
        {"sub-line wrapping", true, false, 3, 1, kFive, true, true, {{3, 3}, {4, 6}, {0, 0}, {1, 0}}},
        {"sub-line reversed on open", false, false, 3, 1, kFive, false, false, {}},
        {"sub-line of one vertex", false, false, 1, 1, kFive, false, true, {{1, 0}}},
        {"sub-line inside", false, false, 1, 3, kFive, false, true, {{1, 0}, {2, 1}, {3, 3}}},
        {"sub-line past the end of open", false, false, 3, 7, kFive, false, false, {}},
        {"sub-line past the end of closed", true, false, 3, 6, kFive, true, true, {{3, 3}, {4, 6}, {0, 0}, {1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = five(c.closed);
        // The source is modified in place by splitAtVertex, so it is checked as well as the
        // returned piece.
        std::unique_ptr<CPolygon> r = c.split ? p->splitAtVertex(c.a) : p->subLine(c.a, c.b);
        expectCoords(*p, c.self);
        EXPECT_EQ(p->closed(), c.selfClosed);
        ASSERT_EQ(static_cast<bool>(r), c.hasResult);
        // Every returned piece is open and shares the source's m_pen pointer. It already has one
        // screen point per vertex.
        if (r) {
            expectCoords(*r, c.result);
            EXPECT_FALSE(r->closed());
            EXPECT_EQ(r->m_pen, p->m_pen);
            EXPECT_EQ(r->m_screenPts.size(), c.result.size());
        }
    }
}

// The closed split keeps the original vertex 2 object as the new first vertex, and the closing
// vertex is a fresh copy.
TEST_F(CloneTest, SplitOfAClosedPolygonKeepsTheVertexObjects)
{
    auto p = five(true);
    Point2D* v2 = p->m_pts[2];
    p->splitAtVertex(2);
    EXPECT_EQ(p->m_pts[0], v2);
    EXPECT_NE(p->m_pts[5], v2);  // the closing copy is a new object
}

// The open split gives q a new copy of vertex 2, so p and q share no object, and moves p's own
// vertex 3 onward into q. q takes over scale 2 with offset 1, so (2, 1) lands at screen x 2 * 2 +
// 1 = 5.
TEST_F(CloneTest, SplitOfAnOpenPolylineMovesTheTailAndTakesTheTransform)
{
    auto p = five(false);
    p->setViewTransform(2, 1, 1);
    Point2D* v3 = p->m_pts[3];
    auto q = p->splitAtVertex(2);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->m_pts[1], v3);
    EXPECT_NE(q->m_pts[0], p->m_pts[2]);
    EXPECT_EQ(q->m_scale, 2.0f);
    EXPECT_EQ(q->m_screenPts[0].X, 5.0f);
}
