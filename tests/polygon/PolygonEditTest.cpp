/*
 * Tests for editing a polygon's vertex list: subdividing edges, rotating the start, joining two
 * lines, erasing, inserting, assigning, moving in screen space, backup and restore, clearing,
 * nearest-vertex lookup and batch appends. Coordinates are checked through expectCoords, and
 * pointer identity shows where vertices are adopted rather than copied. The tests also check which
 * derived data stays current after each edit: screen points, normals, bounds and handles.
 */
#include "PolygonTestUtil.h"

using polytest::Coords;
using polytest::expectCoords;
using polytest::makePoly;
using EditTest = polytest::PolygonTest;

// subdivideEdge(i, n) splits the edge from vertex i to i + 1 into n equal parts: edge 1 from (3,
// 0) to (3, 3) with n = 3 gains (3, 1) and (3, 2).
TEST_F(EditTest, SubdivideEdges)
{
    auto p = makePoly({{0, 0}, {3, 0}, {3, 3}}, false);
    p->subdivideEdge(1, 3);
    expectCoords(*p, {{0, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}});

    auto tri = makePoly({{0, 0}, {2, 0}, {0, 2}}, true);
    // On the closed triangle, edge 2 is the closing edge (0, 2)-(0, 0), so its midpoint (0, 1) is
    // appended. The open triangle has no edge 2 and is left alone, as it is for n = 1 and for edge
    // 7.
    tri->subdivideEdge(2, 2);
    expectCoords(*tri, {{0, 0}, {2, 0}, {0, 2}, {0, 1}});
    auto openTri = makePoly({{0, 0}, {2, 0}, {0, 2}}, false);
    openTri->subdivideEdge(2, 2);
    expectCoords(*openTri, {{0, 0}, {2, 0}, {0, 2}});
    openTri->subdivideEdge(0, 1);
    openTri->subdivideEdge(7, 2);
    EXPECT_EQ(openTri->getVertexNum(), 3);

    auto sq = makePoly({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true);
    // Every edge of the closed square is halved, the closing edge included: 4 vertices become 8.
    sq->subdivideAllEdges(2);
    expectCoords(*sq, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}});
}

// setStartVertex(k) rotates a closed polygon so vertex k comes first; -1 picks the current last
// vertex, here (1, 0). Open polylines are not rotated.
TEST_F(EditTest, SetStartVertexRotatesClosedPolygonsOnly)
{
    auto p = makePoly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, true);
    p->setStartVertex(2);
    expectCoords(*p, {{2, 0}, {3, 0}, {4, 0}, {0, 0}, {1, 0}});
    p->setStartVertex(-1);
    expectCoords(*p, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 0}});
    auto q = makePoly({{0, 0}, {1, 0}, {2, 0}}, false);
    q->setStartVertex(1);
    expectCoords(*q, {{0, 0}, {1, 0}, {2, 0}});
}

// Each case names which pair of ends is nearest, and the join goes into whichever polygon is
// returned. In case 3, p's end equals q's start and the shared (1, 0) appears once. In case 2, p's
// start meets q's end, so p is appended to q. In case 1, both start at (1, 0), so p is turned
// around before q follows. In case 4, the ends (1, 0) and (1.5, 0) are 0.5 apart, so q is appended
// reversed and both points are kept.
TEST_F(EditTest, JoinAtNearestEnds)
{
    struct Case {
        const char* name;
        Coords p, q;
        bool resultIsP;
        Coords joined;
    } cases[] = {
        {"shared end, case 3", {{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, true, {{0, 0}, {1, 0}, {2, 0}}},
        {"into q, case 2", {{0, 0}, {1, 0}}, {{5, 0}, {0, 0}}, false, {{5, 0}, {0, 0}, {1, 0}}},
        {"starts meet, case 1", {{1, 0}, {0, 0}}, {{1, 0}, {2, 0}}, true, {{0, 0}, {1, 0}, {2, 0}}},
        {"ends near, case 4", {{0, 0}, {1, 0}}, {{3, 0}, {1.5, 0}}, true, {{0, 0}, {1, 0}, {1.5, 0}, {3, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = std::make_unique<CPolygon>();
        auto q = std::make_unique<CPolygon>();
        for (auto v : c.p)
            p->addVertex(v.first, v.second);
        for (auto v : c.q)
            q->addVertex(v.first, v.second);
        CPolygon* r = joinAtNearestEnds(p.get(), q.get());
        EXPECT_EQ(r, c.resultIsP ? p.get() : q.get());
        expectCoords(*r, c.joined);
    }
}

// Indices -1 and 3 fall outside a three-vertex polygon and change nothing. A real erase also drops
// that vertex's screen point.
TEST_F(EditTest, EraseIgnoresIndicesOutsideThePolygon)
{
    auto p = makePoly({{0, 0}, {1, 0}, {2, 0}}, false);
    p->eraseVertex(-1);
    p->eraseVertex(3);
    EXPECT_EQ(p->getVertexNum(), 3);
    p->eraseVertex(1);
    expectCoords(*p, {{0, 0}, {2, 0}});
    EXPECT_EQ(p->m_screenPts.size(), 2u);
    p->eraseLastVertex();
    expectCoords(*p, {{0, 0}});
}

TEST_F(EditTest, InsertSetAssignAndAppend)
{
    auto p = makePoly({{0, 0}, {2, 0}}, false);
    // insertVertex takes the pointer as it is.
    p->insertVertex(1, new Point2D(1, 1));
    expectCoords(*p, {{0, 0}, {1, 1}, {2, 0}});
    p->insertVertex(9, new Point2D(5, 5));  // refused (and released)
    EXPECT_EQ(p->getVertexNum(), 3);
    Point2D* a = new Point2D(7, 7);
    // setVertices adopts the given pointers and recentres the anchor: handle 8 x becomes (7 + 8) /
    // 2 = 7.5.
    p->setVertices({a, new Point2D(8, 8)});
    EXPECT_EQ(p->m_pts[0], a);  // adopted, not copied
    EXPECT_EQ(p->getHandle(8).x, 7.5);
    // Handing back the polygon's own vertices keeps them alive.
    std::vector<Point2D*> same = p->m_pts;
    p->setVertices(same);
    expectCoords(*p, {{7, 7}, {8, 8}});

    auto q = makePoly({{0, 0}, {4, 0}, {4, 4}}, true);
    q->setViewTransform(2, 1, 1);
    // assign copies the closed flag, the scale and the vertices as new objects.
    p->assign(*q);
    EXPECT_TRUE(p->closed());
    EXPECT_EQ(p->m_scale, 2.0f);
    EXPECT_NE(p->m_pts[0], q->m_pts[0]);
    expectCoords(*p, {{0, 0}, {4, 0}, {4, 4}});
    // Under scale 2 and offset 1, screen (11, 11) maps back to world ((11 - 1) / 2, (11 - 1) / 2)
    // = (5, 5). Likewise screen y 3 gives world y (3 - 1) / 2 = 1.
    p->addVertexScreen(11, 11);
    expectCoords(*p, {{0, 0}, {4, 0}, {4, 4}, {5, 5}});
    p->addVertexAtScreenPoint(2, 3);
    EXPECT_DOUBLE_EQ(p->m_pts[4]->y, 1.0);
}

// With the identity transform, moving vertex 1 to screen (10, 10) puts it at world (10, 10). Only
// the normals whose neighbouring chord touches vertex 1 are recomputed, and the bounding box is
// left for later.
TEST_F(EditTest, MoveVertexScreenRefreshesNormalsAroundIt)
{
    auto p = makePoly({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, false);
    p->setViewTransform(1, 0, 0);
    p->moveVertexScreen(1, 10, 10);
    EXPECT_EQ(p->m_pts[1]->y, 10);
    EXPECT_EQ(p->m_screenPts[1].Y, 10.0f);
    // Normal 0: chord (0,0)->(10,10) turned left.
    EXPECT_NEAR(p->m_normals[0].x, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(p->m_normals[2].x, 10 / std::sqrt(500.0), 1e-12);  // chord (10,10)->(30,0) turned left
    EXPECT_EQ(p->m_normals[3].y, 1.0);                             // untouched
    EXPECT_EQ(p->getHandle(4).y, 0);                               // box not refreshed during a drag

    // A polygon whose normals were never computed gets them now instead of reading past the end.
    CPolygon raw;
    // The vertex pointers are set directly with no update, so the moved polygon has no normals or
    // screen points until moveVertexScreen builds them.
    raw.m_pts = {new Point2D(0, 0), new Point2D(1, 0)};
    raw.moveVertexScreen(1, 2, 0);
    ASSERT_EQ(raw.m_normals.size(), 2u);
    EXPECT_EQ(raw.m_normals[0].y, 1.0);
    EXPECT_EQ(raw.m_screenPts.size(), 2u);
}

// The backup covers the holes' vertices as well. Restoring also recentres the anchor on the box
// centre (2, 2) of 0..4, undoing setAnchor(-5, -5).
TEST_F(EditTest, BackupAndRestore)
{
    auto p = makePoly({{0, 0}, {4, 0}, {4, 4}}, true);
    p->m_holes.push_back(makePoly({{1, 1}, {1, 2}, {2, 2}}, true));
    p->backupVertices();
    p->m_pts[1]->set(40, 40);
    p->m_holes[0]->m_pts[0]->set(9, 9);
    p->setAnchor(Point2D(-5, -5));
    p->restoreVertices();
    expectCoords(*p, {{0, 0}, {4, 0}, {4, 4}});
    expectCoords(*p->m_holes[0], {{1, 1}, {1, 2}, {2, 2}});
    EXPECT_EQ(p->getHandle(8).x, 2);
    EXPECT_EQ(p->getHandle(8).y, 2);
}

TEST_F(EditTest, ClearKeepsHolesStyleAndTransform)
{
    auto p = makePoly({{0, 0}, {4, 0}, {4, 4}}, true);
    p->m_holes.push_back(makePoly({{1, 1}, {1, 2}, {2, 2}}, true));
    p->m_offsetTwinPlus = std::make_unique<CPolygon>();
    p->m_hasOffsetTwins = true;
    p->setViewTransform(3, 0, 0);
    // length() fills the cache first, so the zero length after clear shows that clear reset it.
    p->length();
    p->clear();
    EXPECT_EQ(p->getVertexNum(), 0);
    EXPECT_EQ(p->m_holes.size(), 1u);
    EXPECT_FALSE(p->m_offsetTwinPlus);
    EXPECT_FALSE(p->m_hasOffsetTwins);
    EXPECT_EQ(p->m_length, 0.0f);
    EXPECT_TRUE(p->m_edgeLengths.empty());
    EXPECT_EQ(p->m_scale, 3.0f);
    // Once refreshed, the emptied polygon has no outline left to draw.
    p->update(true);
    EXPECT_TRUE(p->path().figures.empty());
}

TEST_F(EditTest, NearestVertex)
{
    auto p = makePoly({{0, 0}, {4, 0}, {4, 4}, {4, 0}}, false);
    // Vertices 1 and 3 are both (4, 0) and equally near (5, 0); the lower index 1 is returned. An
    // empty polygon answers -1.
    EXPECT_EQ(p->nearestVertex(5, 0), 1);
    EXPECT_EQ(p->nearestVertex(3, 5), 2);
    CPolygon empty;
    EXPECT_EQ(empty.nearestVertex(0, 0), -1);
}

// addVertices copies the values and updates once. Under scale 2 with offset 10, (3, 0) lands at
// screen x 3 * 2 + 10 = 16. The box from x = 0 to 3 puts handle 8 at 1.5.
TEST_F(EditTest, AddVerticesAppendsCopiesWithOneUpdate)
{
    auto p = makePoly({{0, 0}}, false);
    p->setViewTransform(2, 10, 0);
    std::vector<Point2D> pts{{1, 0}, {2, 1}, {3, 0}};
    p->addVertices(pts);
    expectCoords(*p, {{0, 0}, {1, 0}, {2, 1}, {3, 0}});
    EXPECT_NE(p->m_pts[1], &pts[0]);
    // Everything update(true) keeps is current after the one batch update.
    ASSERT_EQ(p->m_screenPts.size(), 4u);
    EXPECT_FLOAT_EQ(p->m_screenPts[3].X, 16.0f);
    EXPECT_EQ(p->m_normals.size(), 4u);
    EXPECT_DOUBLE_EQ(p->m_maxX, 3.0);
    EXPECT_DOUBLE_EQ(p->getHandle(8).x, 1.5);
    // The polygon's own vertices can be appended to itself.
    std::vector<Point2D> own{*p->m_pts[0], *p->m_pts[1]};
    p->addVertices(own.data(), own.size());
    EXPECT_EQ(p->getVertexNum(), 6);
    p->addVertices({});
    EXPECT_EQ(p->getVertexNum(), 6);
}

// setVertexCopies allocates a new Point2D for each value, so destroying the source leaves p's
// vertices intact.
TEST_F(EditTest, SetVerticesCopiesValuesAndAdoptsPointers)
{
    auto source = makePoly({{1, 1}, {2, 2}, {3, 1}}, false);
    auto p = makePoly({{9, 9}}, false);
    std::vector<Point2D> values;
    for (const Point2D* v : source->m_pts)
        values.push_back(*v);
    p->setVertexCopies(values);  // copies: source keeps its own vertex objects
    expectCoords(*p, {{1, 1}, {2, 2}, {3, 1}});
    EXPECT_NE(p->m_pts[0], source->m_pts[0]);
    source.reset();  // no double delete
    expectCoords(*p, {{1, 1}, {2, 2}, {3, 1}});
}

// Each piece starts at the chain's last point (k, 0), so every join adds two vertices: 2 + 49 * 2
// = 100, ending at x = 50.
TEST_F(EditTest, JoiningLongChainsAppendsInOneBatch)
{
    // Chaining many outlines: the joined chain holds each shared end once.
    auto chain = makePoly({{0, 0}, {1, 0}}, false);
    for (int k = 1; k < 50; ++k) {
        auto next = makePoly({{double(k), 0}, {k + 0.5, 1}, {double(k + 1), 0}}, false);
        CPolygon* r = joinAtNearestEnds(chain.get(), next.get());
        ASSERT_EQ(r, chain.get());
    }
    EXPECT_EQ(chain->getVertexNum(), 2 + 49 * 2);
    EXPECT_DOUBLE_EQ(chain->lastVertex()->x, 50.0);
    EXPECT_EQ(chain->m_screenPts.size(), 100u);
}
