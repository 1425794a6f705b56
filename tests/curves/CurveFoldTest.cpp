// Walls folding over themselves where a curve turns tighter than the slab reaches into the turn:
// the fold found from the slab's own extent at each arc length along a hairpin of known radius,
// and the bender saying so once per fold.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "curves/BentSlab.h"
#include "curves/CurveBender.h"
#include "curves/CurveFold.h"
#include "curves/ParamCurve.h"
#include "curves/SpaceCurve.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/MockCurves.h"
#include "tests/curves/ParamCurveTestUtil.h"

namespace foldtest {

// The first stretch along the curve whose points sweep back more than a trace of the surface.
std::optional<CurveFold> firstFold(spaceCurve_Base& curve, const SlabLayout& layout, const std::vector<FlatEdge>& edges)
{
    const double trace = foldTraceArea(layout, edges);
    for (const FoldingStretch& stretch : foldingStretches(curve, layout, edges))
        if (stretch.fold.area > trace)
            return stretch.fold;
    return std::nullopt;
}

constexpr double kHalfTurn = 3.14159265358979323846;

// A hairpin in the plane z = 0: 100 units along +x from the origin, a half circle of radius r
// turning left, 100 units back along -x; closed, a second half circle back to the origin (a
// stadium). The side vector points to the left of the tangent, into the turns; the normal is +z.
class HairpinCurve : public curvetest::UnpickableCurve {
public:
    explicit HairpinCurve(double radius, bool stadium = false, double legLength = 100.0) : r(radius), leg(legLength)
    {
        m_closed = stadium ? 1 : 0;
    }
    double r;
    const double leg;

    int numCtrlPts() const override { return 3; }
    Point3D in() override { return point_s(0.0f); }
    Point3D out() override { return point_s(curveLength()); }
    Point3D inNormal() override { return Point3D(0, 0, 1); }
    Point3D outNormal() override { return Point3D(0, 0, 1); }
    float curveLength() override { return static_cast<float>(2.0 * leg + (m_closed ? 2.0 : 1.0) * kHalfTurn * r); }
    void localFrame_t(float t, curveFrame& f) override { localFrame_s(t * curveLength(), f); }
    void localFrame_s(float s, curveFrame& f) override
    {
        f.tangent = tangent(s);
        f.side = Point3D(-f.tangent.y, f.tangent.x, 0.0);
        f.normal = Point3D(0, 0, 1);
    }
    Point3D point_t(float t) override { return point_s(t * curveLength()); }
    Point3D point_s(float sf) override
    {
        const double s = sf;
        if (s <= leg)
            return Point3D(s, 0, 0);
        if (s < leg + kHalfTurn * r) {
            const double phi = (s - leg) / r;
            return Point3D(leg + r * std::sin(phi), r - r * std::cos(phi), 0);
        }
        if (s <= 2.0 * leg + kHalfTurn * r || !m_closed)
            return Point3D(leg - (s - leg - kHalfTurn * r), 2.0 * r, 0);
        const double phi = (s - 2.0 * leg - kHalfTurn * r) / r;
        return Point3D(-r * std::sin(phi), r + r * std::cos(phi), 0);
    }
    Point3D normal_t(float) override { return Point3D(0, 0, 1); }
    Point3D normal_s(float) override { return Point3D(0, 0, 1); }
    void setClosed(bool) override {}
    void reverse() override {}

private:
    Point3D tangent(double s) const
    {
        if (s <= leg)
            return Point3D(1, 0, 0);
        if (s < leg + kHalfTurn * r) {
            const double phi = (s - leg) / r;
            return Point3D(std::cos(phi), std::sin(phi), 0);
        }
        if (s <= 2.0 * leg + kHalfTurn * r || !m_closed)
            return Point3D(-1, 0, 0);
        const double phi = (s - 2.0 * leg - kHalfTurn * r) / r;
        return Point3D(-std::cos(phi), -std::sin(phi), 0);
    }
};

// A strip laid with the factor 1 from x = 0 to x = length (slab y = -offset).
SlabLayout unitStrip(double length)
{
    SlabLayout layout;
    layout.length = length;
    layout.factor = 1.0;
    layout.xmax = length;
    return layout;
}

// The closed outline, in slab coordinates, of a strip from arc length 0 to `length` reaching
// `outside` units away from the turn and `inside` units into it, except `narrowInside` units into
// it between the arc lengths `narrowFrom` and `narrowTo`.
std::vector<FlatEdge> stripOutline(double length, double outside, double inside, double narrowInside = 0.0,
                                   double narrowFrom = 0.0, double narrowTo = 0.0)
{
    // (arc length, offset) corners, counter-clockwise.
    std::vector<std::pair<double, double>> corners{{0.0, -outside}, {length, -outside}, {length, inside}};
    if (narrowTo > narrowFrom) {
        corners.insert(
            corners.end(),
            {{narrowTo, inside}, {narrowTo, narrowInside}, {narrowFrom, narrowInside}, {narrowFrom, inside}});
    }
    corners.emplace_back(0.0, inside);
    std::vector<FlatEdge> edges;
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto& [s0, o0] = corners[i];
        const auto& [s1, o1] = corners[(i + 1) % corners.size()];
        edges.push_back({s0, -o0, s1, -o1});
    }
    return edges;
}

}  // namespace foldtest

using foldtest::HairpinCurve;

// Along a hairpin of radius 20 (the turn from arc length 100 to 162.83): the walls fold where the
// slab reaches further than 20 units into the turn, wherever else it is wide; a slab wide only
// away from the turn does not fold, nor does one reaching far only away from the inside of the
// turn. Reaching 20.25 units would cover 0.1 square units twice (half a disk of radius 0.25): too
// little to count for walls 30 units high. The same holds on the hairpin and slabs a hundredth and
// ten thousand times that size: what counts as a trace goes with the walls' height.
TEST(CurveFold, TheSlabFoldsWhereItReachesIntoTheTurnFurtherThanTheTurnsRadius)
{
    struct Case {
        const char* what;
        double outside, inside, narrowInside, narrowFrom, narrowTo;
        bool folds;
    };
    const double turnStart = 100.0, turnEnd = 100.0 + foldtest::kHalfTurn * 20.0;
    const std::vector<Case> cases{
        {"narrow everywhere", 10.0, 10.0, 0.0, 0.0, 0.0, false},
        {"just short of the radius", 10.0, 19.5, 0.0, 0.0, 0.0, false},
        {"a trace beyond the radius", 10.0, 20.25, 0.0, 0.0, 0.0, false},
        {"a little beyond the radius", 10.0, 22.0, 0.0, 0.0, 0.0, true},
        {"far beyond the radius", 10.0, 35.0, 0.0, 0.0, 0.0, true},
        {"wide away from the turn only", 10.0, 35.0, 12.0, turnStart - 1.0, turnEnd + 1.0, false},
        {"wide over the turn's second half", 10.0, 35.0, 12.0, turnStart - 1.0, turnStart + 30.0, true},
        {"wide only outside the turn", 90.0, 5.0, 0.0, 0.0, 0.0, false},
    };
    for (double k : {1.0, 0.01, 10000.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at scale " + std::to_string(k));
            HairpinCurve curve(20.0 * k, false, 100.0 * k);
            const double L = curve.curveLength();
            const std::optional<CurveFold> fold =
                foldtest::firstFold(curve, foldtest::unitStrip(L),
                                    foldtest::stripOutline(L, k * c.outside, k * c.inside, k * c.narrowInside,
                                                           k * c.narrowFrom, k * c.narrowTo));
            ASSERT_EQ(fold.has_value(), c.folds);
            if (!fold)
                continue;
            // (Named at the middle of its first sample step, which may start a little short.)
            EXPECT_GT(fold->arcLength, k * ((c.narrowTo > c.narrowFrom ? c.narrowTo : turnStart) - 0.5));
            EXPECT_LT(fold->arcLength, k * turnEnd);
            EXPECT_NEAR(fold->turnRadius, 20.0 * k, 0.01 * k);
            EXPECT_NEAR(fold->reach, k * c.inside, 1e-9 * k);
            // The slab wide all along the turn sweeps the half disk of radius reach - 20 across
            // the turn's centre.
            const double over = k * (c.inside - 20.0);
            if (c.narrowTo == c.narrowFrom) {
                EXPECT_NEAR(fold->area, foldtest::kHalfTurn * over * over / 2.0, 0.05 * over * over);
            }
        }
    }
}

// Where the fold is said, lengths under a unit keep three digits instead of showing as 0.0.
TEST(CurveFold, ThePlaceOfAFoldIsWrittenToThreeDigitsBelowAUnit)
{
    struct Case {
        CurveFold fold;
        const char* said;
    };
    const std::vector<Case> cases{
        {{212.46, 18.26, 29.61, 5.0},
         "at 212.5 units from its start the curve turns with a radius of 18.3 units, and the slab reaches 29.6 "
         "units toward the inside of that turn"},
        {{1.0012, 0.20004, 0.35, 0.01},
         "at 1.0 units from its start the curve turns with a radius of 0.2 units, and the slab reaches 0.35 "
         "units toward the inside of that turn"},
        {{0.0123456, 0.000734, 0.9994, 1e-6},
         "at 0.0123 units from its start the curve turns with a radius of 0.000734 units, and the slab reaches "
         "0.999 units toward the inside of that turn"},
        {{26045.3, 2000.04, 3500.0, 1e6},
         "at 26045.3 units from its start the curve turns with a radius of 2000.0 units, and the slab reaches "
         "3500.0 units toward the inside of that turn"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(curveFoldPlace(c.fold, "slab"), c.said);
}

// The reach is taken as the bender maps the slab: along a closed curve from the ring's distance
// d to the axis as the offset R - d (R the curve's length over 2 pi), along an open one from -y
// less the strip's origin, at x - x0 times the strip factor.
TEST(CurveFold, TheReachIsTheOffsetTheBenderGivesTheSlab)
{
    HairpinCurve curve(20.0);
    const double L = curve.curveLength();
    // Open: the strip from x0 = 50 to 50 + L / 0.9 is laid with the factor 0.9, y0 = 3: a slab
    // between y = -25 and 5 reaches 22 units into the turn (folds), one between y = -22 and 5
    // 19 units (does not).
    for (const auto& [top, folds] : std::vector<std::pair<double, bool>>{{-25.0, true}, {-22.0, false}}) {
        const double x1 = 50.0 + L / 0.9;
        const std::vector<FlatEdge> edges{
            {50.0, 5.0, x1, 5.0}, {x1, 5.0, x1, top}, {x1, top, 50.0, top}, {50.0, top, 50.0, 5.0}};
        const SlabLayout layout = stripLayout(L, 50.0, 3.0, 0.0, L / 0.9);
        EXPECT_NEAR(layout.factor, 0.9, 1e-12);
        const std::optional<CurveFold> fold = foldtest::firstFold(curve, layout, edges);
        ASSERT_EQ(fold.has_value(), folds) << top;
        if (fold) {
            EXPECT_NEAR(fold->reach, -top - 3.0, 1e-9);
        }
    }
    // Closed, around the stadium of the hairpin and a second turn back to its start: a ring
    // between the distances R - 23 and R + 10 reaches 23 units toward the side vector (into the
    // turns); between R - 10 and R + 40, 40 units away from them.
    HairpinCurve stadium(20.0, true);
    const double R = stadium.curveLength() / (2.0 * foldtest::kHalfTurn);
    for (const auto& [inner, outer, folds] :
         std::vector<std::tuple<double, double, bool>>{{R - 23.0, R + 10.0, true}, {R - 10.0, R + 40.0, false}}) {
        std::vector<FlatEdge> edges;
        const int n = 720;
        for (int k = 0; k < n; ++k) {
            const double a0 = 2.0 * foldtest::kHalfTurn * k / n, a1 = 2.0 * foldtest::kHalfTurn * (k + 1) / n;
            for (double d : {inner, outer})
                edges.push_back({d * std::sin(a0), d * std::cos(a0), d * std::sin(a1), d * std::cos(a1)});
        }
        const std::optional<CurveFold> fold = foldtest::firstFold(stadium, ringLayout(stadium.curveLength()), edges);
        ASSERT_EQ(fold.has_value(), folds) << inner;
        if (fold) {
            EXPECT_NEAR(fold->reach, 23.0, 0.01);
            EXPECT_NEAR(fold->turnRadius, 20.0, 0.01);
            EXPECT_GT(fold->arcLength, 100.0);
            EXPECT_LT(fold->arcLength, 101.0);
        }
    }
}

namespace foldtest {

// A flat strip mesh of the given outline (columns every 5 units from x = 0 to `length`, rows at
// y = -inside, 0 and outside), at z = 1, loaded as the program loads meshes.
std::unique_ptr<Enriched_polyhedron> stripMesh(double length, double inside, double outside, double scale = 1.0)
{
    std::string obj;
    const double step = 5.0 * scale;
    const int columns = static_cast<int>(length / step) + 1;
    for (int i = 0; i < columns; ++i)
        for (double y : {-inside, 0.0, outside})
            obj += "v " + std::to_string(std::min(step * i, length)) + " " + std::to_string(y) + " " +
                   std::to_string(scale) + "\n";
    for (int i = 0; i + 1 < columns; ++i)
        for (int r = 0; r < 2; ++r) {
            const int a = 3 * i + r + 1, b = 3 * (i + 1) + r + 1;
            obj += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(b + 1) + "\n";
            obj += "f " + std::to_string(a) + " " + std::to_string(b + 1) + " " + std::to_string(a + 1) + "\n";
        }
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("strip.obj"), obj);
    Enriched_polyhedron* mesh = nullptr;
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    if (!LoadMesh(dir.file("strip.obj"), mesh, false, 1.0, true))
        return nullptr;
    return std::unique_ptr<Enriched_polyhedron>(mesh);
}

}  // namespace foldtest

// The bender says a fold in a warning box once: bending again along the same fold (a drag's
// steps) says nothing more; a bend without the fold and then one with it again says it again, as
// does a bend after the mesh is attached anew. The bend itself always happens.
TEST(CurveFold, TheBenderSaysAFoldOnceUntilItGoes)
{
    platform::testing::RecordingMessageSink messages;
    HairpinCurve curve(20.0);
    // 300 units long, reaching 25 units into the turn (slab y = -25) and 5 away from it.
    std::unique_ptr<Enriched_polyhedron> mesh = foldtest::stripMesh(300.0, 25.0, 5.0);
    ASSERT_NE(mesh, nullptr);
    CCurveBender bender;
    bender.attach(mesh.get(), &curve, 0.0, 0.0);
    auto bend = [&bender] {
        qmtest::StdoutCapture out;
        bender.bendAlongSpaceCurve();
    };
    const std::string said =
        "The curve mesh folds over itself: at 100.3 units from its start the curve turns with a radius of 20.0 "
        "units, and the slab reaches 25.0 units toward the inside of that turn. Draw the curve with wider turns "
        "there, or a larger loop.";
    bend();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "WARNING");
    EXPECT_EQ(messages.messages[0].text, said);
    ASSERT_TRUE(bender.lastFold().has_value());
    bend();
    bend();
    EXPECT_EQ(messages.messages.size(), 1u);

    // A wider turn: bent, nothing said; tighter again: said again.
    curve.r = 40.0;
    bend();
    EXPECT_FALSE(bender.lastFold().has_value());
    EXPECT_EQ(messages.messages.size(), 1u);
    mesh->buildHandleArrays();
    const auto& p = mesh->m_vertexHandles[0]->point();
    EXPECT_NEAR(p.y(), 25.0, 1e-9);  // the first column's inner vertex, 25 units to the left of the start
    curve.r = 20.0;
    bend();
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1].text, said);

    bender.attach(mesh.get(), &curve, 0.0, 0.0);
    bend();
    EXPECT_EQ(messages.messages.size(), 3u);
}

// The walls as the bender bends them, judged as built, on a hairpin and strip a hundredth, 40 and
// ten thousand times the size of one whose walls reach 25 units into a turn of radius 20 (they
// fold there) or 15 units (they do not): the same verdict, place, radius and reach, scaled.
TEST(CurveFold, TheBentWallsFoldAlikeAtAnyScale)
{
    platform::testing::RecordingMessageSink messages;
    auto bent = [](double k, double inside) {
        HairpinCurve curve(20.0 * k, false, 100.0 * k);
        std::unique_ptr<Enriched_polyhedron> mesh = foldtest::stripMesh(300.0 * k, inside * k, 5.0 * k, k);
        EXPECT_NE(mesh, nullptr);
        CCurveBender bender;
        std::optional<CurveFold> fold;
        if (mesh) {
            bender.attach(mesh.get(), &curve, 0.0, 0.0);
            qmtest::StdoutCapture out;
            bender.bendAlongSpaceCurve(false);
            fold = bender.lastFold();
        }
        return fold;
    };
    for (double inside : {25.0, 15.0}) {
        const std::optional<CurveFold> unit = bent(1.0, inside);
        ASSERT_EQ(unit.has_value(), inside == 25.0);
        for (double k : {0.01, 40.0, 10000.0}) {
            SCOPED_TRACE("reaching " + std::to_string(inside) + " at scale " + std::to_string(k));
            const std::optional<CurveFold> scaled = bent(k, inside);
            ASSERT_EQ(scaled.has_value(), unit.has_value());
            if (!unit)
                continue;
            EXPECT_NEAR(scaled->arcLength / k, unit->arcLength, 0.5);
            EXPECT_NEAR(scaled->turnRadius / k, unit->turnRadius, 0.01 * unit->turnRadius);
            EXPECT_NEAR(scaled->reach / k, unit->reach, 0.01 * unit->reach);
            EXPECT_NEAR(scaled->area / (k * k), unit->area, 0.01 * unit->area);
        }
    }
    EXPECT_TRUE(messages.messages.empty());
}

// A hook on a curve through the vertices of a flat mesh: the same points, frames and fold on the
// mesh and slab a hundredth, 40 and ten thousand times the size, scaled with them. (The tangent's
// difference step once stopped at 20 units whatever the mesh's size: on the larger meshes it fell
// between the curve's samples and the walls reaching 10 units into the turn folded at its
// corners.)
TEST(CurveFold, AHookOnAMeshFoldsAlikeAtAnyScale)
{
    struct Found {
        bool folds;
        double arcLength, radius, reach;
    };
    auto hook = [](double k, double inside) {
        param3DCurve curve;
        {
            qmtest::StdoutCapture out;
            curve.setSurfaceMap(
                curvetest::gridStrip(40, 20, [k](double u, double v) { return Point3D(k * u, k * v, 0.0); }));
            // Along v = 50 from u = 20 to 300, round to v = 130 and back to u = 250.
            for (auto [i, j] : std::vector<std::pair<int, int>>{{2, 5}, {30, 5}, {34, 9}, {30, 13}, {25, 13}})
                curve.addCtrlPts_idx(j * 41 + i);
        }
        const double L = curve.curveLength();
        const std::optional<CurveFold> fold =
            foldtest::firstFold(curve, foldtest::unitStrip(L), foldtest::stripOutline(L, 10.0 * k, inside * k));
        return fold ? Found{true, fold->arcLength / k, fold->turnRadius / k, fold->reach / k}
                    : Found{false, 0.0, 0.0, 0.0};
    };
    for (double inside : {10.0, 60.0}) {
        const Found unit = hook(1.0, inside);
        EXPECT_EQ(unit.folds, inside == 60.0);
        for (double k : {0.01, 40.0, 10000.0}) {
            SCOPED_TRACE("reaching " + std::to_string(inside) + " at scale " + std::to_string(k));
            const Found scaled = hook(k, inside);
            ASSERT_EQ(scaled.folds, unit.folds);
            EXPECT_NEAR(scaled.arcLength, unit.arcLength, 1.0);
            EXPECT_NEAR(scaled.radius, unit.radius, 0.01 * unit.radius);
            EXPECT_NEAR(scaled.reach, unit.reach, 1e-6 * inside);
        }
    }
}

namespace foldtest {

// Flat slabs of one or more rectangles, each a grid of squares of 5 units split in two, with their
// points placed by hand where the walls would lie: each rule of the check of the bent walls shown
// on the walls it is meant for, whatever bends them. A rectangle runs from x to x + 100 and
// from y = 0 to -30 (offsets 0 to 30, walls 30 units high: a quarter of a square unit is a trace).
struct HandSlab {
    std::vector<Point3D> points;
    std::vector<std::array<int, 3>> triangles;

    // A rectangle from x = `from`, its points placed by `place` (flat x, y, z to where it lies);
    // with `thickness`, a lower face that far below the upper one, placed alike.
    void add(double from, const std::function<Point3D(double, double, double)>& place, double thickness = 0.0)
    {
        for (double z : thickness > 0.0 ? std::vector<double>{0.0, -thickness} : std::vector<double>{0.0}) {
            const int first = static_cast<int>(points.size());
            for (int i = 0; i <= 20; ++i)
                for (int r = 0; r <= 6; ++r)
                    points.emplace_back(from + 5.0 * i, -5.0 * r, z);
            for (int i = 0; i < 20; ++i)
                for (int r = 0; r < 6; ++r) {
                    const int a = first + 7 * i + r, b = a + 7;
                    // Counter-clockwise seen from above for the upper face, clockwise for the lower.
                    if (z == 0.0) {
                        triangles.push_back({a, a + 1, b + 1});
                        triangles.push_back({a, b + 1, b});
                    } else {
                        triangles.push_back({a, b + 1, a + 1});
                        triangles.push_back({a, b, b + 1});
                    }
                }
            placers.resize(points.size(), place);
        }
    }
    // The check's verdict on the slab placed so, along a straight curve (no turn to name).
    std::optional<CurveFold> fold() const
    {
        const FlatSlab slab = flatSlab(points, triangles);
        std::vector<Point3D> bent;
        for (std::size_t i = 0; i < points.size(); ++i)
            bent.push_back(placers[i](points[i].x, points[i].y, points[i].z));
        curvetest::StraightSpaceCurve curve(400.0f);
        return findBentSlabFold(curve, unitStrip(400.0), slab, bent);
    }
    std::vector<std::function<Point3D(double, double, double)>> placers;
};

// Laid flat where it lies in the slab, moved by (dx, dy, dz).
std::function<Point3D(double, double, double)> moved(double dx, double dy, double dz)
{
    return [=](double x, double y, double z) { return Point3D(x + dx, y + dy, z + dz); };
}

}  // namespace foldtest

// Walls of two stretches of one slab (a rectangle from x = 0 and one from x = 200), laid side by
// side or over each other: refused exactly where they cover more than a trace of the surface
// twice (a quarter of a square unit for walls 30 units high), lie within a twentieth of the walls'
// height of each other along the normal, and face within 60 degrees of each other, or one of them
// is turned over; they are named as walls 200 units apart along the curve that meet (within a
// triangle's side).
TEST(CurveFold, TheBentWallsOfTwoStretchesAreJudgedByOverlapNearnessAndFacing)
{
    struct Case {
        const char* what;
        std::function<Point3D(double, double, double)> second;
        bool refused;
    };
    const double cos70 = std::cos(70.0 * foldtest::kHalfTurn / 180.0),
                 sin70 = std::sin(70.0 * foldtest::kHalfTurn / 180.0);
    const std::vector<Case> cases{
        {"side by side, apart", foldtest::moved(-200.0, -31.0, 0.0), false},
        // Overlapping by a band of 0.002 units: 0.2 square units, a trace.
        {"side by side, touching", foldtest::moved(-200.0, -29.998, 0.0), false},
        // Overlapping by 0.01 units: a square unit.
        {"side by side, overlapping a square unit", foldtest::moved(-200.0, -29.99, 0.0), true},
        {"over the first, 1 unit up", foldtest::moved(-200.0, 0.0, 1.0), true},
        // A step: within half the walls' height, but further than a twentieth of it.
        {"over the first, 10 units up", foldtest::moved(-200.0, 0.0, 10.0), false},
        // Up a slope of 70 degrees from the line y = -25 of the first, away from it (a trough's
        // steep side): its foot lies on the first stretch's walls, seen from above.
        {"up a steep side from within the first",
         [=](double x, double y, double) { return Point3D(x - 200.0, -25.0 + y * cos70, -y * sin70); }, false},
        // Folded back over the first, facing the other way.
        {"upside down over the first", [](double x, double y, double) { return Point3D(x - 200.0, -30.0 - y, 0.5); },
         true},
        // The same steep side turned over (mirrored across the slab): facing 70 degrees from the
        // first, but against the surface's normal, which is a fold however steeply it stands.
        {"turned over up a steep side from within the first",
         [=](double x, double y, double) { return Point3D(x - 200.0, -25.0 + (-30.0 - y) * cos70, (30.0 + y) * sin70); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        foldtest::HandSlab slab;
        slab.add(0.0, foldtest::moved(0.0, 0.0, 0.0));
        slab.add(200.0, c.second);
        const std::optional<CurveFold> fold = slab.fold();
        ASSERT_EQ(fold.has_value(), c.refused);
        if (fold) {
            EXPECT_TRUE(fold->apart);
            EXPECT_NEAR(fold->otherArcLength - fold->arcLength, 200.0, 5.0);
        }
    }
}

// One stretch folded across itself: from x = 50 on it is turned back over its first half, each
// triangle there facing the other way and the two halves sharing the corners at the crease.
// Refused, as a two-faced slab is whose lower face alone runs over itself (its upper face laid
// flat, the lower face's second half squeezed back onto its first), and as walls whose faces of
// two stretches meet (the lower face of one on the upper face of the other).
TEST(CurveFold, AFoldBetweenNeighboursAndAFoldOfEitherFaceAreFound)
{
    foldtest::HandSlab creased;
    creased.add(0.0, [](double x, double y, double z) {
        return x <= 50.0 ? Point3D(x, y, z) : Point3D(100.0 - x, y, 0.2 + 0.02 * (x - 50.0));
    });
    EXPECT_TRUE(creased.fold().has_value());

    foldtest::HandSlab lowerFolds;
    lowerFolds.add(
        0.0,
        [](double x, double y, double z) {
            return z == 0.0 || x <= 50.0 ? Point3D(x, y, z) : Point3D(25.0 + 0.5 * (x - 50.0), y, z + 0.5);
        },
        2.0);
    EXPECT_TRUE(lowerFolds.fold().has_value());

    foldtest::HandSlab facesMeet;
    facesMeet.add(0.0, foldtest::moved(0.0, 0.0, 0.0), 2.0);
    facesMeet.add(200.0, foldtest::moved(-200.0, 0.0, 2.5), 2.0);
    const std::optional<CurveFold> meet = facesMeet.fold();
    ASSERT_TRUE(meet.has_value());
    EXPECT_TRUE(meet->apart);

    // Its two faces, 2 units apart, are not walls that meet.
    foldtest::HandSlab thin;
    thin.add(0.0, foldtest::moved(0.0, 0.0, 0.0), 0.5);
    EXPECT_FALSE(thin.fold().has_value());
}

namespace foldtest {

// The verdict on a slab of `triangles` over `flat` (its upper face, counter-clockwise seen from
// above) bent to `bent`, along a straight curve.
std::optional<CurveFold> foldOf(const std::vector<Point3D>& flat, const std::vector<std::array<int, 3>>& triangles,
                                const std::vector<Point3D>& bent)
{
    curvetest::StraightSpaceCurve curve(400.0f);
    return findBentSlabFold(curve, unitStrip(400.0), flatSlab(flat, triangles), bent);
}

// (x, y, z) turned by `degrees` about the vertical through (cx, cy), then raised by `dz`.
Point3D turnedAbout(const Point3D& p, double cx, double cy, double degrees, double dz)
{
    const double a = degrees * kHalfTurn / 180.0, c = std::cos(a), s = std::sin(a);
    return Point3D(cx + c * (p.x - cx) - s * (p.y - cy), cy + s * (p.x - cx) + c * (p.y - cy), p.z + dz);
}

}  // namespace foldtest

// Two triangles that share a corner only: a bow tie of two triangles of 200 square units each
// knotted at (100, -20), one either side of the knot (walls 40 units high: 0.44 square units is a
// trace). The second turned about the knot, flat on the first's plane (turning keeps it facing
// up) or a unit above it: refused where it lies over the first, whichever corner they share; not
// where the two only touch at the knot.
TEST(CurveFold, TrianglesThatShareACornerCountWhereTheyOverlapAndNotWhereTheyTouch)
{
    const std::vector<Point3D> flat{
        {100.0, -20.0, 0.0}, {80.0, -40.0, 0.0}, {80.0, 0.0, 0.0}, {120.0, 0.0, 0.0}, {120.0, -40.0, 0.0}};
    const std::vector<std::array<int, 3>> triangles{{0, 2, 1}, {0, 4, 3}};
    struct Case {
        double degrees, dz;
        bool refused;
    };
    const std::vector<Case> cases{
        {0.0, 0.0, false},     // as laid: they touch at the knot
        {0.0, 1.0, false},     // the second a unit higher
        {90.0, 0.0, false},    // beside the first: they touch at the knot
        {-90.0, 0.0, false},   // beside it on the other side
        {180.0, 0.0, true},    // over the first
        {180.0, 1.0, true},    // over the first, a unit above it
        {150.0, 0.0, true},    // over most of it
        {-150.0, 0.0, true},   // the other way round
        {100.0, 0.0, true},    // over a wedge of 10 degrees of it: some 60 square units
        {90.5, 0.0, true},     // a wedge of half a degree: 3.5 square units
        {90.02, 0.0, false},   // a wedge of a fiftieth of a degree: 0.14 square units, a trace
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("turned by " + std::to_string(c.degrees) + " degrees, raised by " + std::to_string(c.dz));
        std::vector<Point3D> bent = flat;
        for (int i : {3, 4})
            bent[i] = foldtest::turnedAbout(flat[i], 100.0, -20.0, c.degrees, c.dz);
        const std::optional<CurveFold> fold = foldtest::foldOf(flat, triangles, bent);
        EXPECT_EQ(fold.has_value(), c.refused);
    }
}

// A crease across a stretch (from x = 50 the slab rises or drops at an angle from the line
// x = 50): neighbours across the crease share its corners and touch there; however sharply the
// crease bends, the walls are refused only where the part past it comes back over the first part
// (the steeper crease turns it over: it then faces against the surface's normal).
TEST(CurveFold, NeighboursAcrossACreaseOnlyTouchUnlessTheCreaseTurnsThemOver)
{
    struct Case {
        double degrees;  // the part past the crease, from going on flat (0) to lying back on the first (180)
        bool refused;
    };
    const std::vector<Case> cases{
        {0.0, false}, {30.0, false}, {-60.0, false}, {85.0, false}, {-89.0, false},
        {100.0, true}, {-100.0, true}, {135.0, true}, {-170.0, true}, {179.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("creased by " + std::to_string(c.degrees) + " degrees");
        const double a = c.degrees * foldtest::kHalfTurn / 180.0;
        foldtest::HandSlab creased;
        creased.add(0.0, [a](double x, double y, double z) {
            if (x <= 50.0)
                return Point3D(x, y, z);
            return Point3D(50.0 + (x - 50.0) * std::cos(a), y, z + (x - 50.0) * std::sin(a));
        });
        EXPECT_EQ(creased.fold().has_value(), c.refused);
    }
}

namespace foldtest {

// A straight curve along x whose normal leans from +z towards -y by an angle that grows along it
// (0.3 radians at its start, half a thousandth more each unit), the surface's normal of a road
// that banks more and more.
class BankingCurve : public curvetest::UnpickableCurve {
public:
    int numCtrlPts() const override { return 4; }
    Point3D in() override { return Point3D(); }
    Point3D out() override { return Point3D(kLength, 0, 0); }
    Point3D inNormal() override { return normal_s(0.0f); }
    Point3D outNormal() override { return normal_s(static_cast<float>(kLength)); }
    float curveLength() override { return static_cast<float>(kLength); }
    void localFrame_t(float t, curveFrame& f) override { localFrame_s(t * curveLength(), f); }
    void localFrame_s(float s, curveFrame& f) override
    {
        f.tangent = Point3D(1, 0, 0);
        f.normal = normal_s(s);
        f.side = f.normal.cross(f.tangent);
    }
    Point3D point_t(float t) override { return point_s(t * curveLength()); }
    Point3D point_s(float s) override { return Point3D(s, 0, 0); }
    Point3D normal_t(float t) override { return normal_s(t * curveLength()); }
    Point3D normal_s(float s) override
    {
        const double a = 0.3 + 0.0005 * s;
        return Point3D(0.0, -std::sin(a), std::cos(a));
    }
    void setClosed(bool) override {}
    void reverse() override {}

    static constexpr double kLength = 400.0;
};

}  // namespace foldtest

// Three triangles of one face laid 10 units apart along a banking curve and bent onto one place
// 200 units from the world's origin, stacked a fiftieth of a unit apart, the middle one turned
// over (a fold of the walls flattened onto itself): seen along the surface's normal there (leaning
// 0.455 radians from theirs) they cover 4.5 cos 0.455 = 4.04 square units three times, and that is
// 4.04 square units covered twice, not each pair's 4.04 again (their normals differ by a
// two-hundredth of a radian, and the place is counted once however little that turns each pair's
// view of it).
TEST(CurveFold, APlaceThreeTrianglesCoverIsCountedOnceWhereTheSurfacesNormalTurnsFromOneToTheNext)
{
    std::vector<Point3D> flat, bent;
    std::vector<std::array<int, 3>> triangles;
    for (int k = 0; k < 3; ++k) {
        const double x = 300.0 + 10.0 * k;
        const int first = static_cast<int>(flat.size());
        flat.insert(flat.end(), {{x, -1.0, 0.0}, {x + 3.0, -1.0, 0.0}, {x, 2.0, 0.0}});
        triangles.push_back({first, first + 1, first + 2});
        const double h = 0.02 * k;
        const Point3D a(300.0, 200.0, h), b(303.0, 200.0, h), c(300.0, 203.0, h);
        if (k == 1)
            bent.insert(bent.end(), {a, c, b});
        else
            bent.insert(bent.end(), {a, b, c});
    }
    foldtest::BankingCurve curve;
    const std::optional<CurveFold> fold = findBentSlabFold(
        curve, foldtest::unitStrip(foldtest::BankingCurve::kLength), flatSlab(flat, triangles), bent);
    ASSERT_TRUE(fold.has_value());
    const double once = 4.5 * std::cos(0.455);
    EXPECT_GT(fold->area, 0.95 * once);
    EXPECT_LT(fold->area, 1.15 * once);
}

namespace foldtest {

// A grid of squares of `cell` units over [x0, x1] x [y0, y1] at height 0, each square split in two
// (counter-clockwise seen from above): along one diagonal throughout, or (`star`) alternately, so
// that every other point is the corner of eight triangles of 45 degrees.
struct FineGrid {
    std::vector<Point3D> points;
    std::vector<std::array<int, 3>> triangles;

    void add(double x0, double x1, double y0, double y1, double cell, bool star = false)
    {
        const int first = static_cast<int>(points.size());
        const int columns = static_cast<int>(std::lround((x1 - x0) / cell)),
                  rows = static_cast<int>(std::lround((y1 - y0) / cell));
        for (int i = 0; i <= columns; ++i)
            for (int r = 0; r <= rows; ++r)
                points.emplace_back(x0 + cell * i, y0 + cell * r, 0.0);
        for (int i = 0; i < columns; ++i)
            for (int r = 0; r < rows; ++r) {
                const int a = first + (rows + 1) * i + r, b = a + rows + 1;  // a lower left, b lower right
                if (star && (i + r) % 2 == 1) {
                    triangles.push_back({a, b, a + 1});
                    triangles.push_back({b, b + 1, a + 1});
                } else {
                    triangles.push_back({a, b, b + 1});
                    triangles.push_back({a, b + 1, a + 1});
                }
            }
    }
};

// The check's verdict on `slab` bent to `bent`, judged block by block as flatSlab cuts it and
// triangle by triangle (the same slab with no patches): the same, to the last bit.
void expectTheSameBlockByBlockAsTriangleByTriangle(spaceCurve_Base& curve, const SlabLayout& layout,
                                                   const FlatSlab& slab, const std::vector<Point3D>& bent, bool folds)
{
    ASSERT_GT(slab.patches.size, 0.0) << "the slab is not cut into patches";
    FlatSlab whole = slab;
    whole.patches = SlabPatches();
    const std::optional<CurveFold> byBlocks = findBentSlabFold(curve, layout, slab, bent);
    const std::optional<CurveFold> byTriangles = findBentSlabFold(curve, layout, whole, bent);
    ASSERT_EQ(byTriangles.has_value(), folds);
    ASSERT_EQ(byBlocks.has_value(), byTriangles.has_value());
    if (!byTriangles)
        return;
    EXPECT_EQ(byBlocks->area, byTriangles->area);
    EXPECT_EQ(byBlocks->arcLength, byTriangles->arcLength);
    EXPECT_EQ(byBlocks->otherArcLength, byTriangles->otherArcLength);
    EXPECT_EQ(byBlocks->apart, byTriangles->apart);
}

// The number of triangles of `slab` bent to `bent` that face down (seen from +z).
int facingDown(const FineGrid& grid, const std::vector<Point3D>& bent)
{
    int down = 0;
    for (const std::array<int, 3>& t : grid.triangles) {
        const Point3D &a = bent[t[0]], &b = bent[t[1]], &c = bent[t[2]];
        down += (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) <= 0.0;
    }
    return down;
}

}  // namespace foldtest

// A fine slab (squares of one unit, 40 units high) laid along hairpins: one wide enough for the
// walls, one whose turn the walls reach past and fold in, and a stadium, and the tight hairpin and
// the stadium a hundredth and ten thousand times the size: the check cut into blocks finds what it
// finds comparing every pair of near triangles.
TEST(CurveFold, AFineSlabJudgedBlockByBlockFoldsWhereItFoldsTriangleByTriangle)
{
    struct Case {
        const char* name;
        double radius;
        bool stadium;
        bool folds;
        double scale = 1.0;
    };
    for (const Case& c : {Case{"wide hairpin", 60.0, false, false}, Case{"tight hairpin", 25.0, false, true},
                          Case{"tight stadium", 30.0, true, true}, Case{"tight hairpin, small", 25.0, false, true, 0.01},
                          Case{"tight stadium, large", 30.0, true, true, 10000.0}}) {
        SCOPED_TRACE(c.name);
        foldtest::HairpinCurve curve(c.radius * c.scale, c.stadium, 100.0 * c.scale);
        const double length = curve.curveLength();
        foldtest::FineGrid grid;
        grid.add(0.0, c.scale * std::floor(length / c.scale), -40.0 * c.scale, 0.0, c.scale);
        SlabLayout layout = foldtest::unitStrip(length);
        const FlatSlab slab = flatSlab(grid.points, grid.triangles);
        std::vector<Point3D> bent;
        float badArc = 0.0f;
        ASSERT_TRUE(bendSlabPoints(curve, layout, slab.points, bent, badArc));
        foldtest::expectTheSameBlockByBlockAsTriangleByTriangle(curve, layout, slab, bent, c.folds);
    }
}

// Where the walls cover a place twice, a block's outline tells when no triangle is turned over: a
// slab whose every point goes to the square of its place about a point of eight triangles (seen as
// complex numbers: each triangle keeps its way round, and the slab covers the surface about that
// point twice) is found folding as when every pair is compared; so is a slab of two pieces in one
// block, the second laid inside the first, both facing up (its outline, two loops, one inside the
// other). And where one is turned over it does not: a point pushed across its neighbours turns the
// triangles about it over, inside an outline that stays as it was.
TEST(CurveFold, ABlockWhoseTrianglesAllFaceUpStillFoldsWhereItsOutlineDoes)
{
    curvetest::StraightSpaceCurve curve(400.0f);
    const SlabLayout layout = foldtest::unitStrip(400.0);
    {
        SCOPED_TRACE("a point about which the slab is squared");
        foldtest::FineGrid grid;
        grid.add(160.0, 240.0, -40.0, 0.0, 1.0, true);
        const FlatSlab slab = flatSlab(grid.points, grid.triangles);
        std::vector<Point3D> bent;
        for (const Point3D& p : slab.points) {
            const double u = p.x - 200.0, v = p.y + 20.0;
            bent.emplace_back(200.0 + (u * u - v * v) / 20.0, -20.0 + 2.0 * u * v / 20.0, 0.0);
        }
        ASSERT_EQ(foldtest::facingDown(grid, bent), 0);
        foldtest::expectTheSameBlockByBlockAsTriangleByTriangle(curve, layout, slab, bent, true);
    }
    {
        SCOPED_TRACE("a piece laid inside another");
        // Two pieces within one block (patches some 4.5 units across): 8 x 4 and 8 x 2 units.
        foldtest::FineGrid grid;
        grid.add(160.0, 168.0, -4.0, 0.0, 1.0);
        const int second = static_cast<int>(grid.points.size());
        grid.add(160.0, 168.0, -7.0, -5.0, 1.0);
        const FlatSlab slab = flatSlab(grid.points, grid.triangles);
        std::vector<Point3D> bent = slab.points;
        for (std::size_t i = static_cast<std::size_t>(second); i < bent.size(); ++i)
            bent[i] = Point3D(162.0 + 0.5 * (bent[i].x - 160.0), -3.0 + 0.5 * (bent[i].y + 7.0), 0.01);
        ASSERT_EQ(foldtest::facingDown(grid, bent), 0);
        foldtest::expectTheSameBlockByBlockAsTriangleByTriangle(curve, layout, slab, bent, true);
    }
    {
        SCOPED_TRACE("a point pushed across its neighbours");
        foldtest::FineGrid grid;
        grid.add(160.0, 240.0, -40.0, 0.0, 1.0);
        const FlatSlab slab = flatSlab(grid.points, grid.triangles);
        std::vector<Point3D> bent = slab.points;
        for (Point3D& p : bent)
            if (p.x == 200.0 && p.y == -20.0)
                p = Point3D(201.6, -20.3, 0.0);
        ASSERT_GT(foldtest::facingDown(grid, bent), 0);
        foldtest::expectTheSameBlockByBlockAsTriangleByTriangle(curve, layout, slab, bent, true);
    }
}

namespace foldtest {

// A straight curve from the origin along the diagonal (1, 1, 0), its normal +z up to 160 units
// along it, from there leaning towards its right, (1, -1, 0), by 0.055 radians each unit: the
// surface's normal of a road that banks steeply within a few units.
class SteeplyBankingCurve : public curvetest::UnpickableCurve {
public:
    int numCtrlPts() const override { return 4; }
    Point3D in() override { return Point3D(); }
    Point3D out() override { return point_s(static_cast<float>(kLength)); }
    Point3D inNormal() override { return normal_s(0.0f); }
    Point3D outNormal() override { return normal_s(static_cast<float>(kLength)); }
    float curveLength() override { return static_cast<float>(kLength); }
    void localFrame_t(float t, curveFrame& f) override { localFrame_s(t * curveLength(), f); }
    void localFrame_s(float s, curveFrame& f) override
    {
        f.tangent = Point3D(kDiagonal, kDiagonal, 0.0);
        f.normal = normal_s(s);
        f.side = f.normal.cross(f.tangent);
    }
    Point3D point_t(float t) override { return point_s(t * curveLength()); }
    Point3D point_s(float s) override { return Point3D(kDiagonal * s, kDiagonal * s, 0.0); }
    Point3D normal_t(float t) override { return normal_s(t * curveLength()); }
    Point3D normal_s(float s) override
    {
        const double a = std::max(0.0, 0.055 * (s - 160.0));
        return Point3D(kDiagonal * std::sin(a), -kDiagonal * std::sin(a), std::cos(a));
    }
    void setClosed(bool) override {}
    void reverse() override {}

    static constexpr double kLength = 400.0;
    static constexpr double kDiagonal = 0.70710678118654752440;
};

}  // namespace foldtest

// Two pieces of a slab 7 units high in one block (8 x 4 and 8 x 2 units, patches some 4.8 units
// across), laid along a road that banks by 0.055 radians a unit: the first as the bend lays it,
// the second beside it on its right, 0.06 units from it and 0.3 units higher, both facing up (the
// road runs along a diagonal, so that the boxes of the triangles either side of the gap meet and
// the pairs are compared at all). Seen along the surface's normal where the block starts (leaning
// 0.04 radians) the two are 0.05 units apart; seen along the normal where the first piece's far
// end lies (0.42 radians), the second lies up to 0.07 units over it. The pieces' corners move
// against each other by up to 0.3 tan 0.385 = 0.12 units as the view turns across the block: one
// judged flat from where it starts would miss what the pairs there cover twice.
TEST(CurveFold, PiecesApartSeenWhereTheBlockStartsStillFoldWhereTheSurfaceBanksWithinIt)
{
    foldtest::SteeplyBankingCurve curve;
    const SlabLayout layout = foldtest::unitStrip(foldtest::SteeplyBankingCurve::kLength);
    foldtest::FineGrid grid;
    grid.add(160.0, 168.0, -4.0, 0.0, 1.0);
    const std::size_t second = grid.points.size();
    grid.add(160.0, 168.0, -7.0, -5.0, 1.0);
    const FlatSlab slab = flatSlab(grid.points, grid.triangles);
    std::vector<Point3D> bent;
    for (std::size_t i = 0; i < slab.points.size(); ++i) {
        // Where the bend lays a point of the slab along the curve (its offset to the left),
        // the second piece moved to 0.06 units from the first and raised by 0.3.
        const Point3D& p = slab.points[i];
        const double y = i < second ? p.y : p.y + 0.94, z = i < second ? 0.0 : 0.3;
        const double k = foldtest::SteeplyBankingCurve::kDiagonal;
        bent.emplace_back(k * (p.x - y), k * (p.x + y), z);
    }
    ASSERT_EQ(foldtest::facingDown(grid, bent), 0);
    foldtest::expectTheSameBlockByBlockAsTriangleByTriangle(curve, layout, slab, bent, true);
}

namespace bandtest {

using Ring = std::vector<Point2D>;

double ringArea(const Ring& r)
{
    double twice = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i)
        twice += r[i].x * r[(i + 1) % r.size()].y - r[i].y * r[(i + 1) % r.size()].x;
    return 0.5 * twice;
}

// The part of the convex counter-clockwise ring `a` inside the convex counter-clockwise ring `b`.
Ring clip(Ring a, const Ring& b)
{
    for (std::size_t k = 0; k < b.size() && a.size() >= 3; ++k) {
        const Point2D &p = b[k], &q = b[(k + 1) % b.size()];
        const auto side = [&](const Point2D& r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
        Ring out;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const Point2D &u = a[i], &v = a[(i + 1) % a.size()];
            const double su = side(u), sv = side(v);
            if (su >= 0.0)
                out.push_back(u);
            if ((su >= 0.0) != (sv >= 0.0)) {
                const double t = su / (su - sv);
                out.emplace_back(u.x + t * (v.x - u.x), u.y + t * (v.y - u.y));
            }
        }
        a = std::move(out);
    }
    return a.size() >= 3 ? a : Ring();
}

// Where the segments p-q and r-s cross, along x (none when they do not).
std::optional<double> crossingX(const Point2D& p, const Point2D& q, const Point2D& r, const Point2D& s)
{
    const double d = (q.x - p.x) * (s.y - r.y) - (q.y - p.y) * (s.x - r.x);
    if (d == 0.0)
        return std::nullopt;
    const double t = ((r.x - p.x) * (s.y - r.y) - (r.y - p.y) * (s.x - r.x)) / d;
    const double u = ((r.x - p.x) * (q.y - p.y) - (r.y - p.y) * (q.x - p.x)) / d;
    if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)
        return std::nullopt;
    return p.x + t * (q.x - p.x);
}

// The area that two or more of the convex rings `rings` cover. Between two neighbouring x's where
// a corner lies or two edges cross, each ring's stretch along y at x has ends that move linearly
// with x and keep their order, so that the length covered twice or more does too: its value
// halfway, times the strip's width, is the strip's area.
double areaCoveredTwice(const std::vector<Ring>& rings)
{
    struct Box {
        double x0, x1, y0, y1;
    };
    std::vector<Box> box;
    std::vector<double> xs;
    for (const Ring& r : rings) {
        Box b{r[0].x, r[0].x, r[0].y, r[0].y};
        for (const Point2D& p : r) {
            b = {std::min(b.x0, p.x), std::max(b.x1, p.x), std::min(b.y0, p.y), std::max(b.y1, p.y)};
            xs.push_back(p.x);
        }
        box.push_back(b);
    }
    std::vector<std::size_t> byLeft(rings.size());
    std::iota(byLeft.begin(), byLeft.end(), std::size_t{0});
    std::sort(byLeft.begin(), byLeft.end(), [&box](std::size_t a, std::size_t b) { return box[a].x0 < box[b].x0; });
    for (std::size_t i = 0; i < byLeft.size(); ++i)
        for (std::size_t j = i + 1; j < byLeft.size() && box[byLeft[j]].x0 <= box[byLeft[i]].x1; ++j) {
            const Ring &a = rings[byLeft[i]], &b = rings[byLeft[j]];
            if (box[byLeft[j]].y0 > box[byLeft[i]].y1 || box[byLeft[i]].y0 > box[byLeft[j]].y1)
                continue;
            for (std::size_t k = 0; k < a.size(); ++k)
                for (std::size_t l = 0; l < b.size(); ++l)
                    if (const auto x = crossingX(a[k], a[(k + 1) % a.size()], b[l], b[(l + 1) % b.size()]))
                        xs.push_back(*x);
        }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    double area = 0.0;
    std::size_t next = 0;
    std::vector<std::size_t> active;
    std::vector<std::pair<double, int>> ends;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        const double x = 0.5 * (xs[i] + xs[i + 1]);
        while (next < byLeft.size() && box[byLeft[next]].x0 <= x)
            active.push_back(byLeft[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [&](std::size_t r) { return box[r].x1 < x; }),
                     active.end());
        ends.clear();
        for (std::size_t r : active) {
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            const Ring& g = rings[r];
            for (std::size_t k = 0; k < g.size(); ++k) {
                const Point2D &p = g[k], &q = g[(k + 1) % g.size()];
                if ((p.x - x) * (q.x - x) > 0.0 || p.x == q.x)
                    continue;
                const double y = p.y + (x - p.x) * (q.y - p.y) / (q.x - p.x);
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
            if (hi > lo) {
                ends.emplace_back(lo, 1);
                ends.emplace_back(hi, -1);
            }
        }
        std::sort(ends.begin(), ends.end());
        double length = 0.0;
        int count = 0;
        for (std::size_t e = 0; e < ends.size(); ++e) {
            count += ends[e].second;
            if (count >= 2 && e + 1 < ends.size())
                length += ends[e + 1].first - ends[e].first;
        }
        area += length * (xs[i + 1] - xs[i]);
    }
    return area;
}

// The area of the plane z = 0, seen from +z, that two or more of the triangles `faces` of the
// points `at` cover, exactly: that of the triangles that overlap another (clipped against each
// other), measured by areaCoveredTwice.
double areaCoveredTwiceSeenFromAbove(const std::vector<Point3D>& at, const std::vector<std::array<int, 3>>& faces)
{
    struct Box {
        double x0, x1, y0, y1;
    };
    std::vector<Ring> tris;
    std::vector<Box> box;
    double size = 0.0;
    for (const std::array<int, 3>& f : faces) {
        Ring t{{at[f[0]].x, at[f[0]].y}, {at[f[1]].x, at[f[1]].y}, {at[f[2]].x, at[f[2]].y}};
        if (ringArea(t) < 0.0)
            std::swap(t[1], t[2]);
        const auto [x0, x1] = std::minmax({t[0].x, t[1].x, t[2].x});
        const auto [y0, y1] = std::minmax({t[0].y, t[1].y, t[2].y});
        box.push_back({x0, x1, y0, y1});
        size += std::max(x1 - x0, y1 - y0);
        tris.push_back(t);
    }
    size /= static_cast<double>(tris.size());
    // Each triangle in every square of a grid (as large as a triangle on average) its box reaches;
    // a pair is looked at in the square where the overlap of their boxes starts.
    const auto square = [size](double v) { return static_cast<long>(std::floor(v / size)); };
    std::map<std::pair<long, long>, std::vector<std::size_t>> squares;
    for (std::size_t i = 0; i < tris.size(); ++i)
        for (long sx = square(box[i].x0); sx <= square(box[i].x1); ++sx)
            for (long sy = square(box[i].y0); sy <= square(box[i].y1); ++sy)
                squares[{sx, sy}].push_back(i);
    std::vector<bool> overlapping(tris.size(), false);
    for (const auto& [at2, members] : squares)
        for (std::size_t a = 0; a < members.size(); ++a)
            for (std::size_t b = a + 1; b < members.size(); ++b) {
                const Box &p = box[members[a]], &q = box[members[b]];
                if (!(p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1) ||
                    square(std::max(p.x0, q.x0)) != at2.first || square(std::max(p.y0, q.y0)) != at2.second)
                    continue;
                const Ring part = clip(tris[members[a]], tris[members[b]]);
                if (!part.empty() && ringArea(part) > 0.0)
                    overlapping[members[a]] = overlapping[members[b]] = true;
            }
    std::vector<Ring> some;
    for (std::size_t i = 0; i < tris.size(); ++i)
        if (overlapping[i])
            some.push_back(tris[i]);
    return areaCoveredTwice(some);
}

// A slab `thickness` thick (its faces at +- thickness / 2) bent along a stadium (as a ring about
// its centre) or a hairpin (as a strip) of straights `leg` and half turns of `radius`, reaching
// `inside` units into the turns and `outside` units away from them, in cells of about `cell`
// (two triangles each): the verdict of the check, its trace, and what its upper face covers twice
// seen from above, measured here.
struct Judged {
    bool refused = false;
    double trace = 0.0;
    double twice = 0.0;
};

Judged judgeBand(bool stadium, double radius, double leg, double inside, double outside, double cell,
                 double thickness)
{
    foldtest::HairpinCurve curve(radius, stadium, leg);
    const double length = curve.curveLength();
    std::vector<Point3D> top;
    std::vector<std::array<int, 3>> triangles;
    int columns = 0, rows = 0;
    if (stadium) {
        // A polar grid about the ring's centre from R - inside to R + outside, R = length / 2 pi.
        const double R = length / (2.0 * foldtest::kHalfTurn), r0 = R - inside, r1 = R + outside;
        columns = static_cast<int>(std::lround(2.0 * foldtest::kHalfTurn * R / cell));
        rows = static_cast<int>(std::lround((r1 - r0) / cell));
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j <= rows; ++j) {
                const double theta = 2.0 * foldtest::kHalfTurn * i / columns, d = r0 + (r1 - r0) * j / rows;
                top.emplace_back(d * std::sin(theta), d * std::cos(theta), 0.5 * thickness);
            }
    } else {
        columns = static_cast<int>(std::lround(length / cell)) + 1;
        rows = static_cast<int>(std::lround((inside + outside) / cell));
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j <= rows; ++j)
                top.emplace_back(length * i / (columns - 1), -inside + (inside + outside) * j / rows, 0.5 * thickness);
    }
    const int last = stadium ? columns : columns - 1;
    for (int i = 0; i < last; ++i)
        for (int j = 0; j < rows; ++j) {
            const int a = i * (rows + 1) + j, b = ((i + 1) % columns) * (rows + 1) + j;
            for (std::array<int, 3> t : {std::array<int, 3>{a, b, a + 1}, std::array<int, 3>{b, b + 1, a + 1}}) {
                const Point3D &p = top[t[0]], &q = top[t[1]], &r = top[t[2]];
                if ((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x) < 0.0)
                    std::swap(t[1], t[2]);
                triangles.push_back(t);
            }
        }
    const FlatSlab slab = twoFacedSlab(top, triangles, -0.5 * thickness);
    const SlabLayout layout = slabLayout(curve, slab.points, 0.0, 0.0);
    std::vector<Point3D> bent;
    float badArc = 0.0f;
    EXPECT_TRUE(bendSlabPoints(curve, layout, slab.points, bent, badArc));
    Judged j;
    j.refused = findBentSlabFold(curve, layout, slab, bent).has_value();
    j.trace = foldTraceArea(layout, slab.edges);
    j.twice = areaCoveredTwiceSeenFromAbove(bent, slab.upper);
    return j;
}

}  // namespace bandtest

// Stadiums and hairpins in the plane whose straights' walls overlap in a long band a few
// hundredths of a unit wide along their inner rims, walls of about 60 and 160 units, 20 units thick
// and thinner than the nearness within which the check compares triangles (so that it also finds
// the upper face of one straight over the lower face of the other): refused exactly where the
// union of what the upper face covers twice (both faces cover the same places, seen along the
// normal +z), measured here exactly by clipping, exceeds a trace. The first is a stadium whose
// band covers 2.07 square units twice (its pairs' overlaps add up to 2.16), almost twice a trace of
// 1.08, and was taken for a third of that and built; the third one whose band of 5.69 square
// units, below a trace of 7.09, was counted once for each face and refused. The same at a
// hundredth and ten thousand times the size.
TEST(CurveFold, AThinBandTheWallsCoverTwiceIsMeasuredWholeAndOnceForBothFaces)
{
    struct Case {
        const char* name;
        bool stadium;
        double inside, outside, cell, thickness;
        bool refused;
    };
    const double r = 9.69812, leg = 74.0837;
    const std::vector<Case> cases{
        {"stadium, walls 62, band 0.027 wide", true, 9.71186, 52.5593, 0.878146, 20.0, true},
        {"stadium, walls 62, band 0.008 wide", true, r + 0.004, 52.5593, 0.878146, 20.0, false},
        {"stadium, walls 160 thinner than the nearness, band 0.074 wide", true, r + 0.037, 150.0, 2.0, 1.0, false},
        {"stadium, walls 160, band 0.14 wide", true, r + 0.07, 150.0, 2.0, 20.0, true},
        {"hairpin, walls 60 thinner than the nearness, band 0.03 wide", false, r + 0.015, 50.0, 0.878146, 1.0, true},
        {"hairpin, walls 160, band 0.06 wide", false, r + 0.03, 150.0, 2.0, 20.0, false},
    };
    for (double k : {1.0, 0.01, 10000.0})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(k));
            const bandtest::Judged j = bandtest::judgeBand(c.stadium, k * r, k * leg, k * c.inside, k * c.outside,
                                                           k * c.cell, k * c.thickness);
            std::cout << "[ band ] " << c.name << " at scale " << k << ": covered twice " << j.twice / (k * k)
                      << ", trace " << j.trace / (k * k) << (j.refused ? ", refused" : ", built") << "\n";
            EXPECT_EQ(j.refused, j.twice > j.trace) << "covered twice " << j.twice << ", trace " << j.trace;
            EXPECT_EQ(j.refused, c.refused);
        }
}
