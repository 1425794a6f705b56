// The exact copy, orientation, point tests and the exact region intersection and difference.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>

#include "ExactTestUtil.h"
#include "polygon/ExactGeometry.h"
#include "polygon/ExactPolygon.h"

using exacttest::OwnedList;
using exacttest::rect;
using exacttest::regionArea;
using exacttest::signedArea;
using exacttest::texts;
using platform::testing::RecordingMessageSink;
using polytest::Coords;
using polytest::makePoly;

using ExactOrientationTest = polytest::PolygonTest;
using IntersectRegionTest = polytest::PolygonTest;

TEST_F(ExactOrientationTest, OrientationTable)
{
    struct Case {
        const char* name;
        Coords pts;
        bool ccw;
    };
    const Case cases[] = {
        {"counterclockwise square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, false},
        {"three collinear vertices", {{0, 0}, {1, 1}, {2, 2}}, true},
        {"two vertices", {{0, 0}, {1, 0}}, true},
        {"no vertices", {}, true},
        {"repeated smallest vertex, counterclockwise", {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true},
        {"repeated smallest vertex, clockwise", {{0, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, false},
        {"spike back along an edge", {{0, 0}, {2, 0}, {0, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = std::make_unique<CPolygon>();
        for (const auto& v : c.pts)
            p->m_pts.push_back(new Point2D(v.first, v.second));
        p->m_closed = true;
        p->update(true);
        RecordingMessageSink sink;
        EXPECT_EQ(p->isCounterClockwise(), c.ccw);
        const Coords before = polytest::coords(*p);
        p->makeCounterClockwise();
        EXPECT_EQ(polytest::coords(*p) == before, c.ccw);  // reversed only when clockwise
        EXPECT_TRUE(p->isCounterClockwise());
        EXPECT_TRUE(sink.messages.empty());
    }
    auto sq = makePoly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    sq->makeClockwise();
    polytest::expectCoords(*sq, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    EXPECT_FALSE(sq->isCounterClockwise());
}

TEST_F(ExactOrientationTest, HoleOrientationWarnsOnceAboutTheFirstBadHole)
{
    auto clockwiseOuter = makePoly({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true);
    clockwiseOuter->m_holes.push_back(PolygonPtr(makePoly({{1, 1}, {1, 2}, {2, 2}, {2, 1}}, true).release()));
    clockwiseOuter->m_holes.push_back(PolygonPtr(makePoly({{5, 5}, {6, 5}, {6, 6}, {5, 6}}, true).release()));
    {
        RecordingMessageSink sink;
        EXPECT_FALSE(clockwiseOuter->isCounterClockwise());
        EXPECT_EQ(texts(sink), std::vector<std::string>{"hole 0 is not counterclockwise."});
        EXPECT_EQ(sink.messages[0].title, "WARNING");
    }
    auto ccwOuter = makePoly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    ccwOuter->m_holes.push_back(PolygonPtr(makePoly({{1, 1}, {2, 1}, {2, 2}, {1, 2}}, true).release()));
    ccwOuter->m_holes.push_back(PolygonPtr(makePoly({{5, 5}, {6, 5}, {6, 6}, {5, 6}}, true).release()));
    RecordingMessageSink sink;
    EXPECT_TRUE(ccwOuter->isCounterClockwise());
    EXPECT_EQ(texts(sink), std::vector<std::string>{"hole 0 is not clockwise."});
}

TEST_F(ExactOrientationTest, CopyIsBuiltOnDemandAndKeptUntilMarkedStale)
{
    auto p = rect(0, 0, 4, 4);
    auto hole = PolygonPtr(makePoly({{1, 1}, {1, 2}, {2, 2}}, true).release());
    auto holeOfHole = PolygonPtr(rect(1.2, 1.5, 1.3, 1.6).release());
    hole->m_holes.push_back(holeOfHole);
    p->m_holes.push_back(hole);
    p->m_plgValid = false;
    p->buildExactPolygon();
    ASSERT_TRUE(p->m_plg);
    EXPECT_EQ(p->m_plg->plg.outer_boundary().size(), 4u);
    ASSERT_EQ(p->m_plg->plg.number_of_holes(), 1u);
    EXPECT_EQ(p->m_plg->plg.holes_begin()->size(), 3u);  // the hole's own hole is not carried

    p->m_pts[0]->x = -7.0;  // moved without update: the current copy stays
    p->buildExactPolygon();
    EXPECT_EQ(p->m_plg->plg.outer_boundary()[0], ExactPoint2(0, 0));

    p->clearHoles();
    EXPECT_TRUE(p->m_holes.empty());
    EXPECT_EQ(hole->getVertexNum(), 3);  // the former hole object is untouched
    EXPECT_TRUE(p->m_plgValid);
    EXPECT_EQ(p->m_plg->plg.number_of_holes(), 0u);
    EXPECT_EQ(p->m_plg->plg.outer_boundary()[0], ExactPoint2(-7, 0));
}

TEST_F(ExactOrientationTest, TakeHolesHandsOverCopiesThatOutliveTheClear)
{
    // "Edit holes": the holes go to the line set as lines of their own and the outline keeps
    // none. The hand-over must survive the holes being freed by the clear.
    auto p = rect(0, 0, 10, 10);
    auto hole = PolygonPtr(makePoly({{1, 1}, {1, 3}, {3, 3}, {3, 1}}, true).release());
    hole->m_solid = false;
    hole->setLineColor(0xFF112233u);
    p->m_holes.push_back(hole);
    p->m_holes.push_back(PolygonPtr(makePoly({{5, 5}, {5, 6}, {6, 6}}, true).release()));
    std::weak_ptr<CPolygon> second = p->m_holes[1];
    auto lines = p->takeHoles();
    EXPECT_TRUE(p->m_holes.empty());
    EXPECT_EQ(p->m_plg->plg.number_of_holes(), 0u);
    EXPECT_TRUE(second.expired());  // nobody else held it: freed, the line set has a copy
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0]->m_solid);  // an outer line now
    EXPECT_TRUE(lines[0]->closed());
    EXPECT_EQ(lines[0]->lineColor(), 0xFF112233u);
    polytest::expectCoords(*lines[0], {{1, 1}, {1, 3}, {3, 3}, {3, 1}});
    polytest::expectCoords(*lines[1], {{5, 5}, {5, 6}, {6, 6}});
    EXPECT_FALSE(hole->m_solid);  // the object a region still holds is left as it was
    EXPECT_EQ(hole->getVertexNum(), 4);
}

TEST_F(ExactOrientationTest, ContainsPolygonIsStrictAndIgnoresHoles)
{
    auto p = rect(0, 0, 4, 4);
    p->m_holes.push_back(PolygonPtr(makePoly({{1, 1}, {1, 3}, {3, 3}, {3, 1}}, true).release()));
    EXPECT_TRUE(p->containsPolygon(*makePoly({{2, 2}, {0.5, 0.5}}, false)));  // inside the hole too
    EXPECT_FALSE(p->containsPolygon(*makePoly({{2, 2}, {4, 2}}, false)));     // on the boundary
    EXPECT_FALSE(p->containsPolygon(*makePoly({{2, 2}, {5, 2}}, false)));
    EXPECT_TRUE(p->containsPolygon(CPolygon()));
    EXPECT_FALSE(CPolygon().containsPolygon(*makePoly({{0, 0}}, false)));
}

TEST_F(ExactOrientationTest, RandomInteriorPointIsInsideAndNeverHangs)
{
    // Many vertices: every drawn index must stay inside the vertex range.
    auto circle = std::make_unique<CPolygon>();
    for (int i = 0; i < 500; ++i)
        circle->m_pts.push_back(new Point2D(std::cos(i * 2 * M_PI / 500), std::sin(i * 2 * M_PI / 500)));
    circle->m_closed = true;
    circle->update(true);
    for (int k = 0; k < 20; ++k) {
        Point2D c = circle->randomInteriorPoint({});
        EXPECT_LT(c.x * c.x + c.y * c.y, 1.0);
    }

    // Averages of vertices all fall inside the listed polygon; a point in the uncovered margin
    // is still found, deterministically.
    auto sq = rect(0, 0, 4, 4);
    auto cover = rect(0.5, 0.5, 4, 4);
    Point2D m = sq->randomInteriorPoint({cover.get(), nullptr});
    EXPECT_TRUE((m.x > 0 && m.x < 0.5 && m.y > 0 && m.y < 4) || (m.y > 0 && m.y < 0.5 && m.x > 0 && m.x < 4))
        << m.x << " " << m.y;

    // No interior at all: a defined answer and a console line, no endless loop.
    auto all = rect(-1, -1, 5, 5);
    qmtest::StdoutCapture out;
    Point2D none = sq->randomInteriorPoint({all.get()});
    CPolygon empty;
    Point2D fromEmpty = empty.randomInteriorPoint({});
    auto flat = makePoly({{0, 0}, {1, 1}, {2, 2}}, true);
    flat->randomInteriorPoint({});
    EXPECT_EQ(out.take(),
              "CPolygon::randomInteriorPoint() : no interior point found.\n"
              "CPolygon::randomInteriorPoint() : the polygon has no vertices.\n"
              "CPolygon::randomInteriorPoint() : no interior point found.\n");
    EXPECT_DOUBLE_EQ(none.x, 2.0);
    EXPECT_DOUBLE_EQ(none.y, 2.0);
    EXPECT_DOUBLE_EQ(fromEmpty.x, 0.0);
}

namespace {

struct RegionCase {
    const char* name;
    Coords q;
    size_t interCount;
    double interArea;
    size_t diffCount;
    double diffArea;
    size_t diffHoles;  // holes of the first difference region
};

}  // namespace

TEST_F(IntersectRegionTest, DisjointContainedEqualBandAndInnerHole)
{
    const RegionCase cases[] = {
        {"disjoint", {{10, 0}, {12, 0}, {12, 2}, {10, 2}}, 0, 0, 1, 16, 0},
        {"q contains p", {{-1, -1}, {5, -1}, {5, 5}, {-1, 5}}, 1, 16, 0, 0, 0},
        {"equal", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 1, 16, 0, 0, 0},
        {"band across p", {{1, -1}, {2, -1}, {2, 5}, {1, 5}}, 1, 4, 2, 12, 0},
        {"q inside p", {{1, 1}, {2, 1}, {2, 2}, {1, 2}}, 1, 1, 1, 15, 1},
        {"q clockwise", {{1, 1}, {1, 2}, {2, 2}, {2, 1}}, 1, 1, 1, 15, 1},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool clockwiseP : {false, true}) {
            auto p = clockwiseP ? makePoly({{0, 0}, {0, 4}, {4, 4}, {4, 0}}, true) : rect(0, 0, 4, 4);
            p->setFillColor(0xff112233u);
            p->setViewTransform(2.0f, 5.0f, 6.0f);
            auto q = polytest::makePoly({}, true);
            for (const auto& v : c.q)
                q->m_pts.push_back(new Point2D(v.first, v.second));
            q->update(true);
            OwnedList inter, diff;
            RecordingMessageSink sink;
            p->intersectRegion(q.get(), inter.items, diff.items);
            EXPECT_TRUE(sink.messages.empty());
            EXPECT_TRUE(p->isCounterClockwise());
            ASSERT_EQ(inter.size(), c.interCount);
            ASSERT_EQ(diff.size(), c.diffCount);
            EXPECT_NEAR(exacttest::totalArea(inter.items), c.interArea, 1e-12);
            EXPECT_NEAR(exacttest::totalArea(diff.items), c.diffArea, 1e-12);
            if (c.diffCount > 0) {
                EXPECT_EQ(diff[0]->m_holes.size(), c.diffHoles);
            }
            for (auto* list : {&inter.items, &diff.items})
                for (CPolygon* r : *list) {
                    EXPECT_TRUE(r->closed());
                    EXPECT_GT(signedArea(*r), 0.0);
                    for (const auto& h : r->m_holes) {
                        EXPECT_LT(signedArea(*h), 0.0);
                        EXPECT_TRUE(h->closed());
                    }
                    EXPECT_EQ(r->fillColor(), 0xff112233u);
                    EXPECT_EQ(r->m_scale, 2.0f);
                    EXPECT_EQ(r->m_offsetY, 6.0f);
                    EXPECT_TRUE(r->m_plgValid);
                }
        }
    }
}

TEST_F(IntersectRegionTest, ExactCoordinatesSurviveASecondOperation)
{
    // q's edge y = x / 3 crosses p's edge x = 1 at (1, 1/3), which no double holds.
    auto p = rect(0, 0, 1, 1);
    auto q = makePoly({{0, 0}, {3, 1}, {0, 1}}, true);
    OwnedList inter, diff;
    p->intersectRegion(q.get(), inter.items, diff.items);
    ASSERT_EQ(inter.size(), 1u);
    CPolygon& a = *inter[0];
    const ExactPoint2 third(1, ExactKernel::FT(1) / 3);
    const auto& ring = a.m_plg->plg.outer_boundary().container();
    EXPECT_NE(std::find(ring.begin(), ring.end(), third), ring.end());

    // a lies in q exactly: nothing is left of a - q ...
    OwnedList inter2, diff2;
    a.intersectRegion(q.get(), inter2.items, diff2.items);
    EXPECT_EQ(diff2.size(), 0u);
    ASSERT_EQ(inter2.size(), 1u);
    const auto& ring2 = inter2[0]->m_plg->plg.outer_boundary().container();
    EXPECT_NE(std::find(ring2.begin(), ring2.end(), third), ring2.end());

    // Nor does a overlap the region below that edge, which it only touches.
    auto below = makePoly({{0, 0}, {3, 0}, {3, 1}}, true);
    OwnedList inter4, diff4;
    a.intersectRegion(below.get(), inter4.items, diff4.items);
    EXPECT_EQ(inter4.size(), 0u);

    // Rebuilt from their rounded doubles, the two halves of p on either side of that edge no
    // longer fit: the rounding moves the shared vertex out of one of them.
    OwnedList lower, lowerRest;
    p->intersectRegion(below.get(), lower.items, lowerRest.items);
    ASSERT_EQ(lower.size(), 1u);
    auto roundedUpper = a.clone(false), roundedLower = lower[0]->clone(false);
    roundedUpper->update(true);
    roundedLower->update(true);
    OwnedList i1, d1, i2, d2;
    roundedUpper->intersectRegion(q.get(), i1.items, d1.items);
    roundedLower->intersectRegion(below.get(), i2.items, d2.items);
    ASSERT_EQ(d1.size() + d2.size(), 1u);
    EXPECT_LT(exacttest::totalArea(d1.items) + exacttest::totalArea(d2.items), 1e-15);
    // The exact halves do fit.
    OwnedList i3, d3;
    lower[0]->intersectRegion(below.get(), i3.items, d3.items);
    EXPECT_EQ(d3.size(), 0u);
}

// Exact numbers computed lazily carry an interval until their exact value is needed. A sum with
// a large intermediate term leaves an interval a few millionths wide around 1000.1: a conversion
// that took the middle of that interval was off by far more than the rounding.
TEST(ExactConversionTest, CoordinatesBecomeTheirNearestDouble)
{
    using FT = ExactKernel::FT;
    const FT tenth = (FT(0.1) + FT(1e10)) - FT(1e10);  // exactly the double 0.1, wide interval
    const FT third = FT(1) / FT(3);
    struct Case {
        const char* name;
        FT x, y;
        Point2D expected;
    };
    const Case cases[] = {
        {"a sum through 1e10", FT(1000) + tenth, -(FT(500) + ((FT(0.3) + FT(1e12)) - FT(1e12))), {1000.1, -500.3}},
        {"a quotient", third, FT(-2) * third, {0.3333333333333333, -0.6666666666666666}},
        {"doubles themselves", FT(0.1), FT(-1e300), {0.1, -1e300}},
        // 1 + 2^-53 and 1 + 3 * 2^-53 lie halfway between two doubles: the even one is taken.
        {"ties", FT(1) + FT(std::ldexp(1.0, -53)), FT(1) + FT(3 * std::ldexp(1.0, -53)),
         {1.0, 1.0000000000000004}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point2D p = exactgeom::toPoint2D(ExactPoint2(c.x, c.y));
        EXPECT_EQ(p.x, c.expected.x) << std::setprecision(17) << p.x;
        EXPECT_EQ(p.y, c.expected.y) << std::setprecision(17) << p.y;
    }

    // A region whose corner lies exactly on the line from (0, 0) to (3, 1), its two coordinates
    // computed like those above through different large terms: converted, the corner is still
    // found on that line.
    const FT x = FT(3) * (FT(1000) + tenth);
    const FT y = FT(1000) + ((FT(0.1) + FT(1e12)) - FT(1e12));
    ExactPolygon2 ring;
    ring.push_back(ExactPoint2(0, 0));
    ring.push_back(ExactPoint2(x, y));
    ring.push_back(ExactPoint2(0, 2000));
    CPolygon style;
    const auto region = CPolygon::polygonFromExact(ExactPolygon{ExactPolygonWithHoles(ring)}, style);
    polytest::expectCoords(*region, {{0, 0}, {3000.3, 1000.1}, {0, 2000}});
    std::vector<int> on;
    region->verticesOnLine(0, 0, 3, 1, on);
    EXPECT_EQ(on, (std::vector<int>{0, 1}));
}

// A lazy number keeps the numbers it was computed from until its exact value is computed (the
// computation then lets them go): their reference counts show whether a conversion computed it.
TEST(ExactConversionTest, SingleDoubleIntervalsLeaveTheExactValueUncomputed)
{
    using FT = ExactKernel::FT;
    const FT a(1.5), b(2.25);
    const FT sum = a + b, product = a * b;  // 3.75 and 3.375: intervals of one double each
    const ExactPoint2 point(sum, product);
    const int held = a.refs();
    EXPECT_EQ(exactgeom::nearestDouble(sum), 3.75);
    EXPECT_EQ(exactgeom::nearestDouble(product), 3.375);
    const Point2D p = exactgeom::toPoint2D(point);
    EXPECT_EQ(p.x, 3.75);
    EXPECT_EQ(p.y, 3.375);
    EXPECT_EQ(a.refs(), held);

    // A third is no double: its exact value is computed, and the numbers it came from let go.
    const FT one(1.0), three(3.0);
    const FT third = one / three;
    const int before = one.refs();
    EXPECT_EQ(exactgeom::nearestDouble(third), 0.3333333333333333);
    EXPECT_EQ(one.refs(), before - 1);
}

// The rounder of Boolean results takes a crossing from the two edges through its box when their
// ends are doubles; an edge through the box with an end that is no double leaves the decision to
// the crossing's exact value. Either way the crossing becomes
// its nearest double; whether the exact value was computed shows in the reference counts of the
// points the crossing was made from.
TEST(ExactConversionTest, RounderTakesCrossingsFromTheirEdges)
{
    using FT = ExactKernel::FT;
    using Segment = ExactKernel::Segment_2;
    // The edges a-b and d-c cross at (1.2, 0.4), which is no double.
    const ExactPoint2 a(0, 0), b(3, 1), c(0, 1), d(2, 0);
    const ExactPoint2 bLazy(FT(9) * (FT(1) / FT(3)), FT(1));  // (3, 1) with an interval around it
    auto ringOf = [](std::initializer_list<ExactPoint2> pts) {
        ExactPolygon2 r;
        for (const ExactPoint2& p : pts)
            r.push_back(p);
        return ExactPolygonWithHoles(r);
    };
    struct Case {
        const char* name;
        std::vector<ExactPolygonWithHoles> regions;
        bool computed;  // the crossing's exact value was computed
    };
    const Case cases[] = {
        {"two edges of doubles", {ringOf({a, b, d, c})}, false},
        {"the same edges in two regions",
         {ringOf({a, b, ExactPoint2(3, 3), ExactPoint2(0, 3)}), ringOf({d, c, ExactPoint2(-1, 0)})},
         false},
        {"an edge ending on a point that is no double", {ringOf({a, bLazy, d, c})}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ExactPoint2 crossing;
        {
            const auto hit = CGAL::intersection(Segment(a, b), Segment(d, c));
            ASSERT_TRUE(hit);
            crossing = *boost::get<ExactPoint2>(&*hit);
        }
        const auto& box = CGAL::approx(crossing);
        ASSERT_LT(box.x().inf(), box.x().sup());
        exactgeom::PointRounder rounder;
        for (const ExactPolygonWithHoles& r : k.regions)
            rounder.addRegion(r);
        rounder.prepare();
        const int before = a.refs();
        const Point2D p = rounder.round(crossing);
        EXPECT_EQ(p.x, 1.2);
        EXPECT_EQ(p.y, 0.4);
        EXPECT_EQ(a.refs() < before, k.computed);
    }
}

namespace {

// The double nearest to each exact point of the result's exact copy, ring by ring.
std::vector<Coords> nearestOfExactCopy(const CPolygon& r)
{
    auto ring = [](const ExactPolygon2& poly) {
        Coords out;
        for (const ExactPoint2& v : poly.container()) {
            const auto& e = CGAL::exact(v);
            out.emplace_back(exactgeom::nearestDoubleOf(e.x()), exactgeom::nearestDoubleOf(e.y()));
        }
        return out;
    };
    std::vector<Coords> out{ring(r.m_plg->plg.outer_boundary())};
    for (auto h = r.m_plg->plg.holes_begin(); h != r.m_plg->plg.holes_end(); ++h)
        out.push_back(ring(*h));
    return out;
}

std::vector<Coords> ringsOf(const CPolygon& r)
{
    std::vector<Coords> out{polytest::coords(r)};
    for (const PolygonPtr& h : r.m_holes)
        out.push_back(polytest::coords(*h));
    return out;
}

// Points of the exact copy that are no doubles (made by the operation).
int madePoints(const CPolygon& r)
{
    int n = 0;
    auto count = [&n](const ExactPolygon2& poly) {
        for (const ExactPoint2& v : poly.container()) {
            const auto& e = CGAL::exact(v);
            if (e.x() != exactgeom::nearestDoubleOf(e.x()) || e.y() != exactgeom::nearestDoubleOf(e.y()))
                ++n;
        }
    };
    count(r.m_plg->plg.outer_boundary());
    for (auto h = r.m_plg->plg.holes_begin(); h != r.m_plg->plg.holes_end(); ++h)
        count(*h);
    return n;
}

}  // namespace

// The vertices of cuts and intersections are the doubles nearest to the exact points of their
// exact copies: the crossings found from the edges they lie on, and those whose edges do not
// end on doubles (a piece of an earlier cut cut again) or cross another edge close by.
TEST_F(IntersectRegionTest, ResultVerticesAreTheNearestDoublesOfTheirExactPoints)
{
    struct Case {
        const char* name;
        std::function<void(OwnedList&, OwnedList&)> run;
        int made;  // points of the results that are no doubles
    };
    auto bar = polytest::makeWavyBar(60, 30.0);
    auto other = polytest::makeWavyBar(40, 20.0);
    for (Point2D* v : other->m_pts)
        *v = Point2D(0.3 + 0.8 * v->x - 0.6 * v->y, -2.1 + 0.6 * v->x + 0.8 * v->y);
    other->update(true);
    auto holed = exacttest::rect(0, 0, 10, 10);
    auto hole = makePoly({{3, 3}, {3, 7}, {7, 7}, {7, 3}}, true);
    holed->m_holes.push_back(PolygonPtr(hole.release()));
    holed->update(true);
    // A comb of 12 teeth on a base: a cut across the teeth makes more crossings than are rounded
    // before the rounder builds its edge index.
    auto comb = makePoly({{0, 0}, {23, 0}}, true);
    for (int i = 11; i >= 0; --i) {
        comb->m_pts.push_back(new Point2D(2 * i + 1, 5));
        comb->m_pts.push_back(new Point2D(2 * i, 5));
        if (i > 0) {
            comb->m_pts.push_back(new Point2D(2 * i, 1));
            comb->m_pts.push_back(new Point2D(2 * i - 1, 1));
        }
    }
    comb->update(true);
    OwnedList firstCut, firstRest;
    bar->sliceRegionByLine(0.1, -20.0, 13.7, 20.0, firstCut.items, firstRest.items);
    ASSERT_EQ(firstCut.size(), 1u);
    const Case cases[] = {
        {"a slanted cut",
         [&](OwnedList& a, OwnedList& b) { bar->sliceRegionByLine(0.1, -20.0, 13.7, 20.0, a.items, b.items); }, 4},
        {"two bars crossing",
         [&](OwnedList& a, OwnedList& b) { bar->intersectRegion(other.get(), a.items, b.items); }, 8},
        {"a piece of a cut cut again across",
         [&](OwnedList& a, OwnedList& b) { firstCut[0]->sliceRegionByLine(-5.0, 4.9, 40.0, 5.3, a.items, b.items); }, 6},
        {"a cut through the hole",
         [&](OwnedList& a, OwnedList& b) { holed->sliceRegionByLine(0.3, -1.0, 9.1, 11.0, a.items, b.items); }, 8},
        {"a cut along an edge", [&](OwnedList& a, OwnedList& b) { holed->sliceRegionByLine(3, 0, 3, 10, a.items, b.items); },
         0},
        {"a cut across 12 teeth",
         [&](OwnedList& a, OwnedList& b) { comb->sliceRegionByLine(-1.0, 2.9, 30.0, 3.3, a.items, b.items); }, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedList a, b;
        RecordingMessageSink sink;
        c.run(a, b);
        EXPECT_TRUE(sink.messages.empty());
        ASSERT_FALSE(a.items.empty());
        ASSERT_FALSE(b.items.empty());
        int made = 0;
        for (const OwnedList* list : {&a, &b})
            for (const CPolygon* r : list->items) {
                ASSERT_TRUE(r->m_plg);
                EXPECT_EQ(ringsOf(*r), nearestOfExactCopy(*r));
                made += madePoints(*r);
            }
        EXPECT_EQ(made, c.made);
    }
}

TEST_F(IntersectRegionTest, RefusedIntersectionLeavesBothListsEmpty)
{
    struct Case {
        const char* name;
        Coords p;
        bool closed;
        Coords hole;  // empty: none
        std::vector<std::string> messages;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"open p", {{0, 0}, {4, 0}, {4, 4}}, false, {}, {"CPolygon::intersectRegion() has quit. p is not closed."}},
        {"bow-tie", {{0, 0}, {4, 4}, {4, 0}, {0, 4}}, true, {},
         {"CPolygon::intersectRegion() has quit. p is not simple (its boundary crosses itself)."}},
        {"collinear", {{0, 0}, {1, 1}, {3, 3}}, true, {}, {"CPolygon::intersectRegion() has quit. p has no area."}},
        {"two distinct vertices", {{0, 0}, {0, 0}, {3, 3}}, true, {},
         {"CPolygon::intersectRegion() has quit. p has fewer than 3 distinct vertices."}},
        {"not a number", {{0, 0}, {nan, 0}, {3, 3}}, true, {},
         {"CPolygon::intersectRegion() has quit. p has a vertex that is not a finite number."}},
        {"counterclockwise hole", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true, {{1, 1}, {2, 1}, {2, 2}},
         {"hole 0 is not clockwise.", "CPolygon::intersectRegion() has quit. p has a hole that is not clockwise (hole 0)."}},
        {"hole across the boundary", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true, {{3, 1}, {3, 2}, {6, 2}, {6, 1}},
         {"CPolygon::intersectRegion() has quit. p has holes that cross its boundary, each other or lie outside it."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = makePoly({}, c.closed);
        for (const auto& v : c.p)
            p->m_pts.push_back(new Point2D(v.first, v.second));
        p->update(true);
        if (!c.hole.empty()) {
            auto h = makePoly({}, true);
            for (const auto& v : c.hole)
                h->m_pts.push_back(new Point2D(v.first, v.second));
            h->update(true);
            p->m_holes.push_back(PolygonPtr(h.release()));
        }
        auto q = rect(1, -1, 2, 5);
        CPolygon keptA, keptB;
        std::vector<CPolygon*> inter{&keptA}, diff{&keptB};
        RecordingMessageSink sink;
        p->intersectRegion(q.get(), inter, diff);
        EXPECT_EQ(texts(sink), c.messages);
        // Emptied of their pointers, not of their polygons: the caller still owns keptA and keptB.
        EXPECT_TRUE(inter.empty());
        EXPECT_TRUE(diff.empty());
    }
    // q refused the same way.
    auto p = rect(0, 0, 4, 4);
    auto bowTie = makePoly({{0, 0}, {4, 4}, {4, 0}, {0, 4}}, true);
    auto openQ = makePoly({{0, 0}, {4, 4}, {4, 0}}, false);
    OwnedList inter, diff;
    RecordingMessageSink sink;
    p->intersectRegion(bowTie.get(), inter.items, diff.items);
    p->intersectRegion(openQ.get(), inter.items, diff.items);
    p->intersectRegion(nullptr, inter.items, diff.items);
    EXPECT_EQ(texts(sink), (std::vector<std::string>{
                               "CPolygon::intersectRegion() has quit. q is not simple (its boundary crosses itself).",
                               "CPolygon::intersectRegion() has quit. q is not closed.",
                               "CPolygon::intersectRegion() has quit. q is not closed."}));
    EXPECT_EQ(inter.size(), 0u);
    EXPECT_EQ(diff.size(), 0u);
    // A refusal after a successful call: the earlier results are not handed out a second time.
    auto q = rect(2, -1, 6, 5);
    std::vector<CPolygon*> reused1, reused2;
    p->intersectRegion(q.get(), reused1, reused2);
    ASSERT_EQ(reused1.size(), 1u);
    ASSERT_EQ(reused2.size(), 1u);
    std::unique_ptr<CPolygon> got1(reused1[0]), got2(reused2[0]);
    p->intersectRegion(openQ.get(), reused1, reused2);
    EXPECT_TRUE(reused1.empty());
    EXPECT_TRUE(reused2.empty());
}

TEST_F(IntersectRegionTest, RegionsWithHolesAreValidatedWholeAndFast)
{
    // Regions with holes are checked by a sweep over all their rings; what it cannot prove
    // valid goes to the full test, which names the fault. Each case: p = the 20 x 20 square
    // with the listed clockwise holes, q a band across it.
    using Ring = std::vector<std::pair<double, double>>;
    auto cw = [](double x0, double y0, double x1, double y1) { return Ring{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}; };
    const std::string bad =
        "CPolygon::intersectRegion() has quit. p has holes that cross its boundary, each other or lie outside it.";
    struct Case {
        const char* name;
        std::vector<Ring> holes;
        bool valid;
    };
    const Case cases[] = {
        {"three apart", {cw(1, 1, 3, 3), cw(5, 5, 7, 9), cw(12, 1, 19, 2)}, true},
        {"one outside", {cw(1, 1, 3, 3), cw(25, 5, 27, 9)}, false},
        {"one left of it, level with the others", {cw(1, 1, 3, 3), cw(-7, 1, -5, 3), cw(5, 5, 7, 9)}, false},
        {"one at the height of a corner", {cw(5, 5, 7, 9), cw(-4, 20, -2, 22)}, false},
        {"nested", {cw(2, 2, 10, 10), cw(4, 4, 6, 6)}, false},
        {"crossing each other", {cw(2, 2, 6, 6), cw(4, 4, 8, 8)}, false},
        {"sharing an edge part", {cw(2, 2, 6, 6), cw(6, 3, 9, 5)}, false},
        {"across the boundary", {cw(15, 5, 25, 8)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = rect(0, 0, 20, 20);
        for (const Ring& r : c.holes) {
            auto h = makePoly({}, true);
            for (const auto& v : r)
                h->m_pts.push_back(new Point2D(v.first, v.second));
            h->update(true);
            p->m_holes.push_back(PolygonPtr(h.release()));
        }
        p->m_plgValid = false;
        auto q = rect(-1, 8, 21, 12);
        OwnedList inter, diff;
        RecordingMessageSink sink;
        p->intersectRegion(q.get(), inter.items, diff.items);
        if (c.valid) {
            EXPECT_TRUE(sink.messages.empty());
            ASSERT_EQ(inter.size(), 1u);
            EXPECT_NEAR(regionArea(*inter[0]), 20.0 * 4.0 - 2.0 * 1.0, 1e-9);  // the 5..7 x 5..9 hole
        } else {
            EXPECT_EQ(texts(sink), std::vector<std::string>{bad});
            EXPECT_TRUE(inter.items.empty());
        }
    }
}

TEST_F(IntersectRegionTest, RepeatedVerticesAreCleanedNotRefused)
{
    auto p = makePoly({{0, 0}, {0, 0}, {4, 0}, {4, 4}, {4, 4}, {0, 4}, {0, 0}}, true);
    auto q = rect(2, -1, 6, 5);
    OwnedList inter, diff;
    RecordingMessageSink sink;
    p->intersectRegion(q.get(), inter.items, diff.items);
    EXPECT_TRUE(sink.messages.empty());
    ASSERT_EQ(inter.size(), 1u);
    ASSERT_EQ(diff.size(), 1u);
    EXPECT_DOUBLE_EQ(regionArea(*inter[0]), 8.0);
    EXPECT_DOUBLE_EQ(regionArea(*diff[0]), 8.0);
}

TEST_F(IntersectRegionTest, ResultsCarryTheMeasuresOfARing)
{
    // The results are closed before their normals and tangents are computed: every vertex,
    // the first and the last included, has the normal of a ring, and the closing edge has its
    // tangent.
    auto p = rect(0, 0, 4, 4);
    auto q = rect(2, -1, 6, 5);
    OwnedList inter, diff;
    p->intersectRegion(q.get(), inter.items, diff.items);
    ASSERT_EQ(inter.size(), 1u);
    ASSERT_EQ(diff.size(), 1u);
    for (CPolygon* r : {inter[0], diff[0]}) {
        const int n = r->getVertexNum();
        ASSERT_EQ(n, 4);
        EXPECT_EQ(r->m_tangents.size(), 4u);
        ASSERT_EQ(r->m_normals.size(), 4u);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            // A corner of the 2 x 4 rectangle: the normal is square to the diagonal (2, 4)
            // joining its two neighbours, never the normal of one edge.
            EXPECT_NEAR(std::fabs(r->m_normals[static_cast<size_t>(i)].x), 2.0 / std::sqrt(5.0), 1e-12);
            EXPECT_NEAR(std::fabs(r->m_normals[static_cast<size_t>(i)].y), 1.0 / std::sqrt(5.0), 1e-12);
        }
    }
}

TEST_F(IntersectRegionTest, ValidationAcceptsStraightVerticesAndRefusesFolds)
{
    // The sweep that proves regions valid meets collinear neighbours, equal x coordinates across
    // rings and rings a hair apart: all valid. A boundary that folds back over itself is not.
    using Ring = std::vector<std::pair<double, double>>;
    auto ring = [](const Ring& r) {
        std::vector<Point2D> pts;
        for (const auto& [x, y] : r)
            pts.emplace_back(x, y);
        auto p = std::make_unique<CPolygon>();
        p->setVertexCopies(pts);
        p->setClosed();
        p->update(true);
        return p;
    };
    auto region = [&ring](const Ring& outer, const std::vector<Ring>& holes) {
        std::unique_ptr<CPolygon> p = ring(outer);
        for (const Ring& r : holes)
            p->m_holes.push_back(PolygonPtr(ring(r).release()));
        p->m_plgValid = false;
        return p;
    };
    const Ring outer{{0, 0}, {10, 0}, {20, 0}, {20, 10}, {20, 20}, {0, 20}, {0, 10}};
    const std::vector<Ring> holes{
        {{2, 2}, {2, 4}, {2, 6}, {4, 6}, {4, 2}},          // a straight vertex on its left side
        {{4 + 1e-9, 2}, {4 + 1e-9, 6}, {6, 6}, {6, 2}},    // a hair right of the first
        {{10, 2}, {10, 6}, {12, 6}, {12, 2}},              // x = 10 as an outer vertex
    };
    for (bool withHoles : {false, true}) {
        SCOPED_TRACE(withHoles ? "with holes" : "without holes");
        auto p = region(outer, withHoles ? holes : std::vector<Ring>{});
        auto q = rect(-1, 1, 21, 5);
        OwnedList inter, diff;
        RecordingMessageSink sink;
        p->intersectRegion(q.get(), inter.items, diff.items);
        EXPECT_TRUE(sink.messages.empty());
        ASSERT_EQ(inter.size(), 1u);
        const double cut = withHoles ? 3.0 * (2.0 + (2.0 - 1e-9) + 2.0) : 0.0;  // the holes' parts in 2..5
        EXPECT_NEAR(regionArea(*inter[0]), 20.0 * 4.0 - cut, 1e-6);
    }
    // The top edge runs from (20, 20) to (10, 20), back to (15, 20), then on to (0, 20).
    for (bool withHoles : {false, true}) {
        SCOPED_TRACE(withHoles ? "fold, with holes" : "fold");
        auto p = region({{0, 0}, {20, 0}, {20, 20}, {10, 20}, {15, 20}, {0, 20}},
                        withHoles ? holes : std::vector<Ring>{});
        auto q = rect(-1, 1, 21, 5);
        OwnedList inter, diff;
        RecordingMessageSink sink;
        p->intersectRegion(q.get(), inter.items, diff.items);
        EXPECT_EQ(texts(sink),
                  std::vector<std::string>{"CPolygon::intersectRegion() has quit. p is not simple (its boundary crosses "
                                           "itself)."});
        EXPECT_TRUE(inter.items.empty());
    }
}
