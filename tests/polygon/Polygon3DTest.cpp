/*
 * Checks a polygon's 3D point list, which is kept apart from its 2D vertices. The list is filled
 * from the vertices by a plain lift or through a two-vector frame, edited by push, pop and
 * reverse, and joined with another line's list at their closest ends. Joining leaves the 2D
 * vertices as they were.
 */
#include "PolygonTestUtil.h"

using polytest::makePoly;
using Points3DTest = polytest::PolygonTest;

namespace {
void expect3D(const std::vector<Point3D>& got, const std::vector<Point3D>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].x, want[i].x) << i;
        EXPECT_DOUBLE_EQ(got[i].y, want[i].y) << i;
        EXPECT_DOUBLE_EQ(got[i].z, want[i].z) << i;
    }
}
}  // namespace

TEST_F(Points3DTest, FillingFromTheVertices)
{
    auto p = makePoly({{0, 0}, {2, 3}}, false);
    p->m_holes.push_back(makePoly({{1, 1}}, true));
    // to3DPoints(1, 2, 5) adds (1, 2) to x and y and sets z to 5, but only for the outer vertices.
    // The hole's 3D list stays empty.
    p->to3DPoints(1, 2, 5);
    expect3D(p->m_pts3D, {{1, 2, 5}, {3, 5, 5}});
    EXPECT_TRUE(p->m_holes[0]->m_pts3D.empty());

    const double upright[6] = {0, 0, 1, 1, 0, 0};  // A = (0,0,1) image of y, B = (1,0,0) image of x
    // The frame form maps (x, y) to x·B + y·A, so (2, 3) becomes 2·(1,0,0) + 3·(0,0,1) = (2, 0,
    // 3). Unlike to3DPoints, it fills the holes too.
    p->to3DFramePointsOffset(upright, 0, 0, 0, 0, 0);
    expect3D(p->m_pts3D, {{0, 0, 0}, {2, 0, 3}});
    expect3D(p->m_holes[0]->m_pts3D, {{1, 0, 1}});
    // Both vertices end up shifted by the same (11, 21, 30) relative to the
    // to3DFramePoints(upright, 1, 1) results further down.
    p->to3DFramePointsOffset(upright, 1, 1, 10, 20, 30);
    expect3D(p->m_pts3D, {{1 + 0 - 1 + 10, 1 + 20, -1 + 30}, {1 + 1 + 10, 1 + 20, 2 + 30}});
    // Here (1, 1) is subtracted before mapping, so (2, 3) becomes (1, 2) and then (1, 0, 2).
    p->to3DFramePoints(upright, 1, 1);
    expect3D(p->m_pts3D, {{-1, 0, -1}, {1, 0, 2}});
}

TEST_F(Points3DTest, EditingTheList)
{
    CPolygon p;
    // Popping from an empty list does nothing.
    p.pop3DPoint();
    EXPECT_TRUE(p.m_pts3D.empty());
    p.push3DPoint(Point3D(1, 0, 0));
    p.push3DPoint(Point3D(2, 0, 0));
    p.reverse3DPoints();
    expect3D(p.m_pts3D, {{2, 0, 0}, {1, 0, 0}});
    p.pop3DPoint();
    expect3D(p.m_pts3D, {{2, 0, 0}});
}

TEST_F(Points3DTest, JoinAtNearestEnds)
{
    auto p = makePoly({{0, 0}, {1, 0}}, false);
    auto q = makePoly({{1, 0}, {2, 0}}, false);
    p->to3DPoints(0, 0, 0);
    q->to3DPoints(0, 0, 0);
    // q starts where p ends, so q's points are added after p's and the shared point (1,0,0)
    // appears only once. p is the result.
    EXPECT_EQ(join3DAtNearestEnds(p.get(), q.get()), p.get());
    expect3D(p->m_pts3D, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(p->getVertexNum(), 2);  // 2D vertices untouched

    auto r = makePoly({{0, 0}, {1, 0}}, false);
    auto s = makePoly({{3, 0}, {2, 0}}, false);
    r->to3DPoints(0, 0, 0);
    s->to3DPoints(0, 0, 0);
    // The nearest ends are r's end (1,0) and s's end (2,0), so s is appended in reverse. With no
    // shared point, all four points remain.
    EXPECT_EQ(join3DAtNearestEnds(r.get(), s.get()), r.get());
    expect3D(r->m_pts3D, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});

    auto t = makePoly({{0, 0}, {1, 0}}, false);
    auto u = makePoly({{5, 0}, {0, 0}}, false);
    t->to3DPoints(0, 0, 0);
    u->to3DPoints(0, 0, 0);
    // u's end (0,0) meets t's start, so the join goes into u, which is returned, followed by t's
    // remaining point (1,0,0).
    EXPECT_EQ(join3DAtNearestEnds(t.get(), u.get()), u.get());
    expect3D(u->m_pts3D, {{5, 0, 0}, {0, 0, 0}, {1, 0, 0}});
}
