// Dividing lines where they bend and fitting straight segments.
#include "PolygonTestUtil.h"

using polytest::Coords;
using polytest::expectCoords;
using polytest::makePoly;
using FitTest = polytest::PolygonTest;
using Pieces = std::vector<std::unique_ptr<CPolygon>>;

namespace {

// Three points along x to the corner (2, 0), then two up: a single 90-degree bend at vertex 2.
std::unique_ptr<CPolygon> lShape()
{
    return makePoly({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}, false);
}

std::unique_ptr<CPolygon> straight(int n)
{
    auto p = std::make_unique<CPolygon>();
    for (int i = 0; i < n; ++i)
        p->addVertex(static_cast<double>(i), 0.0);
    return p;
}

}  // namespace

// divideByAngle empties the output list first, then cuts at the 90-degree corner. p keeps the head
// up to the corner, and the tail, starting with a copy of the corner point, is pushed as an open
// piece.
TEST_F(FitTest, AngleDivisionCutsTheLShapeAtItsCorner)
{
    auto p = lShape();
    Pieces pieces;
    pieces.push_back(makePoly({{9, 9}}, false));  // emptied first
    p->divideByAngle(pieces, 60.0f);
    expectCoords(*p, {{0, 0}, {1, 0}, {2, 0}});
    ASSERT_EQ(pieces.size(), 1u);
    expectCoords(*pieces[0], {{2, 0}, {2, 1}, {2, 2}});
    EXPECT_FALSE(pieces[0]->closed());
}

// Corners at (3, 0) and (3, 4): p keeps the first run, and the list receives the last run first,
// then the middle one.
TEST_F(FitTest, PiecesArriveFromTheLastToTheSecond)
{
    auto p = makePoly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {4, 4}, {5, 4}}, false);
    Pieces pieces;
    p->divideByAngle(pieces, 60.0f);
    expectCoords(*p, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    ASSERT_EQ(pieces.size(), 2u);
    expectCoords(*pieces[0], {{3, 4}, {4, 4}, {5, 4}});
    expectCoords(*pieces[1], {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}});
}

// The closed rectangle has corners at vertices 3, 6 and 9. It is opened at 3, which becomes its
// start, so p keeps (3, 0)..(3, 3). The run from 9 wraps through the old vertex 0 back to (3, 0).
TEST_F(FitTest, ClosedLineIsOpenedAtItsFirstCutAndCutOnTheNewNumbering)
{
    auto p = makePoly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1}},
                      true);
    Pieces pieces;
    p->divideByAngle(pieces, 60.0f);  // corners 3, 6 and 9 (vertex 0 is never a candidate)
    EXPECT_FALSE(p->closed());
    expectCoords(*p, {{3, 0}, {3, 1}, {3, 2}, {3, 3}});
    ASSERT_EQ(pieces.size(), 2u);
    expectCoords(*pieces[0], {{0, 3}, {0, 2}, {0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}});
    expectCoords(*pieces[1], {{3, 3}, {2, 3}, {1, 3}, {0, 3}});
}

// A huge threshold finds no bend and cuts nothing; 0.5 cuts the L at its corner.
TEST_F(FitTest, CurvatureDivisionCutsWhereTheBezierBends)
{
    auto p = lShape();
    Pieces pieces;
    p->divideByCurvature(pieces, 1e9f);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(p->getVertexNum(), 5);
    p->divideByCurvature(pieces, 0.5f);
    expectCoords(*p, {{0, 0}, {1, 0}, {2, 0}});
    ASSERT_EQ(pieces.size(), 1u);
}

// A straight line fits perfectly: no pieces, return 0, and the quality list is emptied even though
// it held a value. A two-point line returns 1. The L is cut once; its one quality value lies
// strictly between 0 and 0.99, and the return equals the sum of the list.
TEST_F(FitTest, FitErrorDivision)
{
    {
        auto p = straight(10);
        Pieces pieces;
        std::vector<float> q{7.0f};
        EXPECT_EQ(p->divideByFitError(pieces, 0.99, &q), 0.0f);
        EXPECT_TRUE(pieces.empty());
        EXPECT_TRUE(q.empty());
        EXPECT_EQ(p->getVertexNum(), 10);
    }
    {
        auto p = makePoly({{0, 0}, {5, 5}}, false);
        Pieces pieces;
        EXPECT_EQ(p->divideByFitError(pieces, 0.99), 1.0f);
        EXPECT_TRUE(pieces.empty());
    }
    {
        auto p = lShape();
        Pieces pieces;
        std::vector<float> q;
        const float sum = p->divideByFitError(pieces, 0.99, &q);
        expectCoords(*p, {{0, 0}, {1, 0}, {2, 0}});
        ASSERT_EQ(pieces.size(), 1u);
        expectCoords(*pieces[0], {{2, 0}, {2, 1}, {2, 2}});
        ASSERT_EQ(q.size(), 1u);
        EXPECT_FLOAT_EQ(sum, q[0]);
        EXPECT_GT(q[0], 0.0f);
        EXPECT_LT(q[0], 0.99f);
    }
}

TEST_F(FitTest, FitErrorPassesMoveOnPastRunsThatCannotBeCut)
{
    // Coincident vertices: a two-point run of quality 0.
    auto p = makePoly({{0, 0}, {0, 0}, {1, 0}, {2, 0}, {2, 0}}, false);
    Pieces pieces;
    p->divideByFitError(pieces, 0.5);
    EXPECT_TRUE(pieces.empty());
    // A threshold no run can meet cuts at every inner vertex.
    auto s = straight(5);
    s->divideByFitError(pieces, 1.5);
    EXPECT_EQ(pieces.size(), 3u);
    EXPECT_EQ(s->getVertexNum(), 2);
}

// fitPolyline returns the polygon itself, reduced to the ends of its straight runs: 10 collinear
// points become 2, the L 3 and the Z 4.
TEST_F(FitTest, FitPolylineMakesStraightSegmentsWithWeightedJoints)
{
    auto s = straight(10);
    EXPECT_EQ(&s->fitPolyline(0.99f), s.get());
    expectCoords(*s, {{0, 0}, {9, 0}}, 1e-9);

    auto l = lShape();
    l->fitPolyline(0.99f);
    expectCoords(*l, {{0, 0}, {2, 0}, {2, 2}}, 1e-9);
    EXPECT_FALSE(l->closed());

    // A Z: three segments, joints at the corners.
    auto z = makePoly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}, false);
    z->fitPolyline(0.99f);
    expectCoords(*z, {{0, 0}, {3, 0}, {3, 3}, {6, 3}}, 1e-9);
}
