/*
 * Fills an exact mirror by hand from a square's vertices plus a hole, then checks that reverse()
 * reverses both rings of a valid mirror (the first point staying first), leaves a mirror marked
 * stale alone, and that addVertex marks it stale.
 */
#include "PolygonTestUtil.h"

#include "polygon/ExactPolygon.h"

using polytest::makePoly;
using ExactMirrorTest = polytest::PolygonTest;

TEST_F(ExactMirrorTest, ReverseKeepsAValidMirrorInStep)
{
    auto p = makePoly({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
    p->m_plg.reset(new ExactPolygon);
    for (const Point2D* v : p->m_pts)
        p->m_plg->plg.outer_boundary().push_back(ExactPoint2(v->x, v->y));
    // The hole runs (1, 1), (1, 2), (2, 2): clockwise, since the cross product of (0, 1) and (1,
    // 1) is -1, so after the reverse it must be counterclockwise.
    ExactPolygon2 hole;
    hole.push_back(ExactPoint2(1, 1));
    hole.push_back(ExactPoint2(1, 2));
    hole.push_back(ExactPoint2(2, 2));
    p->m_plg->plg.add_hole(hole);
    p->m_plgValid = true;

    p->reverse();
    const ExactPolygon2& outer = p->m_plg->plg.outer_boundary();
    // The first point stays first, the rest run backwards.
    EXPECT_EQ(outer[0], ExactPoint2(0, 0));
    EXPECT_EQ(outer[1], ExactPoint2(0, 4));
    EXPECT_TRUE(outer.is_clockwise_oriented());
    EXPECT_TRUE(p->m_plg->plg.holes_begin()->is_counterclockwise_oriented());
    EXPECT_TRUE(p->m_plgValid);

    // A stale mirror is left alone.
    p->m_plgValid = false;
    p->reverse();
    EXPECT_EQ(p->m_plg->plg.outer_boundary()[1], ExactPoint2(0, 4));
    // Any edit marks it stale.
    p->m_plgValid = true;
    p->addVertex(9.0, 9.0);
    EXPECT_FALSE(p->m_plgValid);
}
