// The curve bender: a ring along a closed curve (angle from +y toward +x becomes arc length), a
// strip along an open curve (compressed to fit, never stretched: the factor is capped at 0.999),
// a model along a plane polyline, and bending again starting from the saved positions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "curves/CurveBender.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/testing/Fakes.h"
#include "polygon/Polygon.h"
#include "tests/curves/MockCurves.h"
#include "tests/common/TestUtil.h"

using curvetest::buildSCurve;
using curvetest::StraightSpaceCurve;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The mesh of an OBJ text, loaded as the program loads meshes (no normalisation).
std::unique_ptr<Enriched_polyhedron> objMesh(const std::string& obj)
{
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("mesh.obj"), obj);
    Enriched_polyhedron* mesh = nullptr;
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    if (!LoadMesh(dir.file("mesh.obj"), mesh, false, 1.0, true))
        return nullptr;
    return std::unique_ptr<Enriched_polyhedron>(mesh);
}

// A mesh of the given points (two triangles over the first four, in this order).
std::unique_ptr<Enriched_polyhedron> quadMesh(const std::vector<std::array<double, 3>>& p)
{
    std::string obj;
    for (const auto& v : p)
        obj += "v " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n";
    return objMesh(obj + "f 1 2 3\nf 1 3 4\n");
}

std::array<double, 3> vertexAt(Enriched_polyhedron& mesh, int i)
{
    mesh.buildHandleArrays();
    const auto& p = mesh.m_vertexHandles[i]->point();
    return {p.x(), p.y(), p.z()};
}

// A band of order.size() / 2 columns of two vertices at z = 1, listed in the file in the order
// `order` gives (order[k] is the grid vertex written k-th; grid vertex 2i + r is column i, row r).
// A strip: x = 0, 10, 20, ..., y = 0 and 8. A ring (closed around): column i at the angle
// 2 pi i / columns from +y toward +x, row r at the distance 20 + 8 r from the axis.
std::unique_ptr<Enriched_polyhedron> bandMesh(const std::vector<int>& order, bool ring)
{
    const int columns = static_cast<int>(order.size() / 2);
    std::vector<int> fileIndex(order.size());
    std::string obj;
    for (size_t k = 0; k < order.size(); ++k) {
        const int g = order[k], i = g / 2, r = g % 2;
        fileIndex[g] = static_cast<int>(k) + 1;
        const double a = 2 * kPi * i / columns, d = 20.0 + 8.0 * r;
        const double x = ring ? d * std::sin(a) : 10.0 * i, y = ring ? d * std::cos(a) : 8.0 * r;
        obj += "v " + std::to_string(x) + " " + std::to_string(y) + " 1\n";
    }
    for (int i = 0; i < (ring ? columns : columns - 1); ++i) {
        const int next = (i + 1) % columns;
        const int a = fileIndex[2 * i], b = fileIndex[2 * next], c = fileIndex[2 * next + 1], d = fileIndex[2 * i + 1];
        obj += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
        obj += "f " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
    }
    return objMesh(obj);
}

// The band of 40 columns (390 units long as a strip) with its vertices in grid order.
std::unique_ptr<Enriched_polyhedron> bandOf40Columns(bool ring)
{
    std::vector<int> order(80);
    for (int g = 0; g < 80; ++g)
        order[g] = g;
    return bandMesh(order, ring);
}

// Attaches `mesh` and `curve` (strip origin 0, 0) and bends the mesh, the console output dropped.
void bendAlong(CCurveBender& bender, Enriched_polyhedron& mesh, spaceCurve_Base& curve)
{
    bender.attach(&mesh, &curve, 0, 0);
    qmtest::StdoutCapture out;
    bender.bendAlongSpaceCurve();
}

// Bends `mesh` along the polyline through `points`; returns what the bend wrote to the error
// console.
std::string bendAlongPolyline(Enriched_polyhedron& mesh, const std::vector<std::array<double, 2>>& points)
{
    CPolygon line;
    for (const auto& p : points)
        line.addVertex(p[0], p[1]);
    CCurveBender bender;
    bender.attachMesh(&mesh);
    qmtest::StderrCapture err;
    bender.bendAlongPlaneCurve(&line);
    return err.take();
}

}  // namespace

TEST(CurveBender, ABandFollowsTurningFramesWhateverTheVertexOrder)
{
    // The S-curve's frames turn over at its two inflections; the frames are carried from s = 0 in
    // ascending arc length, so where a vertex lands must not depend on where it is in the mesh:
    // a strip along the open curve, a ring along the curve closed. The strip (390 long) is
    // longer than the curve, so it is compressed onto all of it, through both inflections.
    const int columns = 40, count = 2 * columns;
    std::vector<int> inOrder(count), shuffled(count);
    for (int g = 0; g < count; ++g) {
        inOrder[g] = g;
        shuffled[g] = (g * 17 + 5) % count;  // 17 is prime to 80: a permutation
    }
    for (bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "ring" : "strip");
        std::vector<std::array<double, 3>> expected(count);
        for (const std::vector<int>* order : {&inOrder, &shuffled}) {
            auto mesh = bandMesh(*order, ring);
            ASSERT_TRUE(mesh);
            Bezier3DSpline curve;
            buildSCurve(curve);
            curve.setClosed(ring);
            CCurveBender bender;
            bender.attach(mesh.get(), &curve, 0, 0);
            {
                qmtest::StdoutCapture out;
                bender.bendAlongSpaceCurve();
            }
            if (!ring) {
                // The last column reaches the end of the curve, past its second inflection.
                EXPECT_NEAR(bender.lastStripFactor() * 10.0 * (columns - 1), curve.curveLength(), 1e-3);
            }
            for (int k = 0; k < count; ++k) {
                const int g = (*order)[k];
                const auto v = vertexAt(*mesh, k);
                if (order == &inOrder) {
                    expected[g] = v;
                    continue;
                }
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(v[c], expected[g][c], 1e-3) << "grid vertex " << g << ", coordinate " << c;
            }
        }
        // In order, the band lies flat in the curve's plane, its thickness along one normal.
        for (int g = 0; g < count; ++g)
            EXPECT_NEAR(expected[g][2], expected[0][2], 1e-3) << g;
    }
}

TEST(CurveBender, ACurveWithoutFiniteUnitFramesLeavesTheMeshAsItWas)
{
    // A straight curve that breaks down from arc length `from` on, in one way per case.
    class BrokenCurve : public StraightSpaceCurve {
    public:
        BrokenCurve(int kind, bool closed, float from)
            : StraightSpaceCurve(40.0f, closed), m_kind(kind), m_from(from)
        {
        }
        Point3D point_s(float s) override
        {
            return m_kind == 0 && s >= m_from ? Point3D(std::nan(""), 0, 0) : StraightSpaceCurve::point_s(s);
        }
        void localFrame_s(float s, curveFrame& f) override
        {
            StraightSpaceCurve::localFrame_s(s, f);
            if (s < m_from)
                return;
            if (m_kind == 1)
                f.normal = Point3D(std::nan(""), std::nan(""), std::nan(""));
            else if (m_kind == 2)
                f.side = Point3D();
            else if (m_kind == 3)
                f.tangent = Point3D(0, 0, HUGE_VAL);
        }

    private:
        int m_kind;
        float m_from;
    };
    for (bool closed : {false, true})
        for (int kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE(std::to_string(kind) + (closed ? " ring" : " strip"));
            // As a strip (x from -5 to 5) the vertices go to arc lengths 0, 4.995 and 9.99; as a
            // ring to 0, 10, 20 and 30.
            auto mesh = quadMesh({{0, 5, 1}, {5, 0, 2}, {0, -5, 0}, {-5, 0, -1}});
            ASSERT_TRUE(mesh);
            std::vector<std::array<double, 3>> before;
            for (int i = 0; i < 4; ++i)
                before.push_back(vertexAt(*mesh, i));
            BrokenCurve curve(kind, closed, closed ? 20.0f : 9.0f);
            CCurveBender bender;
            bender.attach(mesh.get(), &curve, -5, 0);
            platform::testing::RecordingMessageSink sink;
            {
                qmtest::StdoutCapture out;
                bender.bendAlongSpaceCurve();
            }
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0].title, "WARNING");
            EXPECT_EQ(sink.messages[0].text, std::string("The mesh is not bent: the curve's point or frame at arc "
                                                         "length ") +
                                                 (closed ? "20" : "9.99") +
                                                 " is not finite or has an axis of length 0.");
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(vertexAt(*mesh, i), before[i]) << i;
        }
}

TEST(CurveBender, ASplineWhoseEndHandlesHaveLength0KeepsTheBandsWidth)
{
    // A spline whose first and last points have both handles on the point (a = b = c): B' is 0
    // there, and the frame comes from the next derivative. The first column of the band keeps
    // its two vertices 8 apart, as a strip and as a ring (the ring's junction at arc length 0),
    // and the strip's last column, laid at the curve's end, lies across it as its neighbour does.
    for (bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "ring" : "strip");
        Bezier3DSpline curve;
        curve.records() = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                           {{80, 60, 0}, {120, 60, 0}, {100, 60, 0}},
                           {{200, 0, 0}, {200, 0, 0}, {200, 0, 0}}};
        curve.markStale();
        curve.setClosed(ring);
        // 40 columns: the strip (390 long) is compressed onto the whole curve, both ends included.
        auto mesh = bandOf40Columns(ring);
        ASSERT_TRUE(mesh);
        CCurveBender bender;
        platform::testing::RecordingMessageSink sink;
        bendAlong(bender, *mesh, curve);
        // The band is bent, not refused: an unbent band has the same widths. As a ring it lies 12
        // to 20 units inside the curve, whose corner where the loop joins its start (the handles
        // of length 0) folds the bent walls over each other there, and that is all that is said.
        // (The turn at its top is tighter than the band reaches too, but the band's columns, 10
        // units apart, lie across it without covering anything twice.)
        if (ring) {
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0].title, "WARNING");
            EXPECT_EQ(sink.messages[0].text,
                      "The curve mesh folds over itself: the walls at 225.4 units from its start meet those at 231.0 "
                      "units. Draw the curve with wider turns there, or a larger loop.");
        } else {
            EXPECT_TRUE(sink.messages.empty()) << (sink.messages.empty() ? "" : sink.messages[0].text);
        }
        // The strip's row 0 lies one unit (its z) off the curve, at the curve's ends too.
        auto offCurve = [&](int vertex, const Point3D& at) {
            const auto v = vertexAt(*mesh, vertex);
            return (Point3D(v[0], v[1], v[2]) - at).length();
        };
        if (!ring) {
            EXPECT_NEAR(offCurve(0, curve.point_s(0.0f)), 1.0, 1e-3);
            EXPECT_NEAR(bender.lastStripFactor() * 390.0, curve.curveLength(), 1e-3);
            EXPECT_NEAR(offCurve(78, Point3D(200, 0, 0)), 1.0, 1e-3);
            EXPECT_NEAR(offCurve(2, curve.point_s(curve.curveLength() / 39.0f)), 1.0, 1e-3);
        }
        for (int column = 0; column < 40; ++column) {
            const auto a = vertexAt(*mesh, 2 * column), b = vertexAt(*mesh, 2 * column + 1);
            const double width = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
            EXPECT_NEAR(width, 8.0, 1e-3) << "column " << column;
        }
        // The band does not turn over at the ends: each column runs across the curve as the one
        // before it does (a frame whose tangent points back at an end puts that end's row 1 on
        // the other side of the curve, at the same width).
        auto across = [&](int column) {
            const auto a = vertexAt(*mesh, 2 * column), b = vertexAt(*mesh, 2 * column + 1);
            return Point3D(b[0] - a[0], b[1] - a[1], b[2] - a[2]) / 8.0;
        };
        for (int column = 1; column < 40; ++column)
            EXPECT_GT(across(column).dot(across(column - 1)), 0.9) << "column " << column;
    }
}

TEST(CurveBender, RingVerticesMapTheirAngleFromPlusYToArcLength)
{
    // Radius 5 at four quarter angles; z is the thickness direction.
    auto mesh = quadMesh({{0, 5, 1}, {5, 0, 2}, {0, -5, 0}, {-5, 0, -1}});
    ASSERT_TRUE(mesh);
    const float L = 40.0f;
    StraightSpaceCurve curve(L, true);
    CCurveBender bender;
    bender.attach(mesh.get(), &curve, 0, 0);
    bender.bendAlongSpaceCurve();
    // On the straight curve a vertex goes to (s, R - d, -z) with R = L / 2 pi.
    const double R = L / (2 * kPi);
    const struct {
        int vertex;
        double s, z;
    } cases[] = {{0, 0.0, 1}, {1, L / 4.0, 2}, {2, L / 2.0, 0}, {3, 3 * L / 4.0, -1}};
    for (const auto& c : cases) {
        const auto v = vertexAt(*mesh, c.vertex);
        EXPECT_NEAR(v[0], c.s, 1e-4) << c.vertex;
        EXPECT_NEAR(v[1], R - 5.0, 1e-4) << c.vertex;
        EXPECT_NEAR(v[2], -c.z, 1e-9) << c.vertex;
    }
    EXPECT_EQ(mesh->m_scale, 1.0);
}

TEST(CurveBender, AVertexOnTheRingsAxisTakesArcLengthZero)
{
    auto mesh = quadMesh({{0, 0, 3}, {5, 0, 0}, {0, -5, 0}, {-5, 0, 0}});
    ASSERT_TRUE(mesh);
    StraightSpaceCurve curve(40.0f, true);
    CCurveBender bender;
    bender.attach(mesh.get(), &curve, 0, 0);
    bender.bendAlongSpaceCurve();
    const auto v = vertexAt(*mesh, 0);
    EXPECT_TRUE(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]));
    EXPECT_NEAR(v[0], 0.0, 1e-9);
    EXPECT_NEAR(v[2], -3.0, 1e-9);
}

TEST(CurveBender, AStripIsCompressedOntoAShorterCurveAndNeverStretched)
{
    // A strip from x = 10 to x = 110 (100 long) with its origin at (10, 2).
    const struct {
        float curveLength;
        double factor;
    } cases[] = {
        {50.0f, 0.5},      // shorter: compressed
        {99.95f, 0.999},   // 0.9995 would exceed the cap
        {400.0f, 0.999},   // longer: capped, not stretched
        {0.0f, 0.0},       // length 0: every vertex at the start
    };
    for (const auto& c : cases) {
        auto mesh = quadMesh({{10, 0, 1}, {110, 0, 1}, {110, 6, -1}, {10, 6, -1}});
        ASSERT_TRUE(mesh);
        StraightSpaceCurve curve(c.curveLength);
        CCurveBender bender;
        bender.attach(mesh.get(), &curve, 10, 2);
        qmtest::StdoutCapture out;
        bender.bendAlongSpaceCurve();
        const std::string log = out.take();
        EXPECT_NEAR(bender.lastStripFactor(), c.factor, 1e-6) << c.curveLength;
        // Vertex (x, y, z) goes to (s, -y - y0, -z) with s = (x - x0) f.
        const auto v1 = vertexAt(*mesh, 1);
        EXPECT_NEAR(v1[0], 100 * c.factor, 1e-3) << c.curveLength;
        EXPECT_NEAR(v1[1], -2.0, 1e-9);
        EXPECT_NEAR(v1[2], -1.0, 1e-9);
        const auto v2 = vertexAt(*mesh, 2);
        EXPECT_NEAR(v2[1], -8.0, 1e-9);
        EXPECT_NEAR(v2[2], 1.0, 1e-9);
        EXPECT_EQ(log.rfind("real length=100,curve length=", 0), 0u) << log;
        EXPECT_NE(log.find("\nmin x=0\n"), std::string::npos) << log;
    }
}

TEST(CurveBender, BendingTwiceGivesTheSamePositions)
{
    auto mesh = quadMesh({{0, 5, 1}, {5, 0, 2}, {0, -5, 0}, {-5, 0, -1}});
    ASSERT_TRUE(mesh);
    StraightSpaceCurve curve(40.0f, true);
    CCurveBender bender;
    bender.attach(mesh.get(), &curve, 0, 0);
    bender.bendAlongSpaceCurve();
    std::vector<std::array<double, 3>> first;
    for (int i = 0; i < 4; ++i)
        first.push_back(vertexAt(*mesh, i));
    // Attaching the same mesh again keeps the positions saved at the first attach.
    bender.attach(mesh.get(), &curve, 0, 0);
    bender.bendAlongSpaceCurve();
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(vertexAt(*mesh, i)[c], first[i][c]) << i << "," << c;
}

TEST(CurveBender, AModelFollowsAPlanePolyline)
{
    // Band from x = 0 to x = 20 bent along the polyline (0, 0) - (30, 0) - (30, 30) (length 60):
    // vertex (x, y, 0) goes to (P.x, -P.y, y) with P at the fraction x / 20 of the length.
    auto mesh = quadMesh({{0, 1, 0}, {10, 2, 0}, {20, 3, 0}, {5, 4, 0}});
    ASSERT_TRUE(mesh);
    EXPECT_EQ(bendAlongPolyline(*mesh, {{0.0, 0.0}, {30.0, 0.0}, {30.0, 30.0}}),
              "band mesh length 20\ncurve length 60\n");
    const struct {
        int vertex;
        double x, y, z;
    } cases[] = {{0, 0, 0, 1}, {1, 30, 0, 2}, {2, 30, -30, 3}, {3, 15, 0, 4}};
    // (The polyline's fraction is single precision and stops just short of 1.)
    for (const auto& c : cases) {
        const auto v = vertexAt(*mesh, c.vertex);
        EXPECT_NEAR(v[0], c.x, 5e-3) << c.vertex;
        EXPECT_NEAR(v[1], c.y, 5e-3) << c.vertex;
        EXPECT_NEAR(v[2], c.z, 1e-6) << c.vertex;
    }
}

TEST(CurveBender, AModelFarFromTheOriginKeepsItsDepthAlongAPlanePolyline)
{
    // A model a hundredth of a unit across, 1e5 from the origin (as a scan comes): its y becomes
    // the bent z, and its depth of 0.003 stays.
    auto mesh = quadMesh({{0, 1e5, 0.001}, {0.01, 1e5 + 0.001, 0}, {0.01, 1e5 + 0.003, 0}, {0, 1e5 + 0.002, 0.002}});
    ASSERT_TRUE(mesh);
    bendAlongPolyline(*mesh, {{0.0, 0.0}, {0.02, 0.0}});
    const double y[] = {1e5, 1e5 + 0.001, 1e5 + 0.003, 1e5 + 0.002};
    const double z[] = {0.001, 0.0, 0.0, 0.002};
    for (int i = 0; i < 4; ++i) {
        const auto v = vertexAt(*mesh, i);
        EXPECT_NEAR(v[2], y[i], 1e-9) << i;
        // Along the line's left normal (0, 1) by z, then y mirrored.
        EXPECT_NEAR(v[1], -z[i], 1e-9) << i;
    }
}

TEST(CurveBender, NothingToBend)
{
    platform::testing::RecordingMessageSink sink;
    StraightSpaceCurve curve(40.0f);
    CCurveBender bender;
    bender.attach(nullptr, &curve, 0, 0);
    bender.bendAlongSpaceCurve();
    CPolygon empty;
    bender.bendAlongPlaneCurve(&empty);
    bender.bendAlongPlaneCurve(nullptr);
    // A mesh that goes away is forgotten.
    auto mesh = quadMesh({{0, 5, 1}, {5, 0, 2}, {0, -5, 0}, {-5, 0, -1}});
    ASSERT_TRUE(mesh);
    bender.attach(mesh.get(), &curve, 0, 0);
    bender.releaseMesh(mesh.get());
    EXPECT_EQ(bender.mesh(), nullptr);
    bender.bendAlongSpaceCurve();
    EXPECT_TRUE(sink.messages.empty());
}

TEST(CurveBender, AStraightOrNearlyStraightSplineOnAFlatGridKeepsItsSideAndItsWalls)
{
    // Splines 120 units long in the plane z = 0, as drawn on a flat grid, straight or all but
    // straight. A band on the grid (z = 1, 40 columns 10 apart) is bent along each: its columns
    // lie at steps of 120/390 x 10 units along the curve. At those steps, taken from the start as
    // the bender takes them, the side vector never turns by more than a degree from one to the
    // next and stays in the grid's plane, the normal along the grid's; the walls cover nothing
    // twice, and every column keeps its width and runs across the curve as the one before it.
    const struct {
        const char* name;
        Point3D from, fromTangent, to, toTangent;
    } cases[] = {
        // The handles point back, a hundredth of a unit: the curve turns back at both ends
        // within a step of its arc-length table.
        {"straight, handles pointing back", {-60, 0, 0}, {0.01, 0, 0}, {60, 0, 0}, {0.01, 0, 0}},
        {"straight, handles along it", {-60, 0, 0}, {-40, 0, 0}, {60, 0, 0}, {-40, 0, 0}},
        {"straight and oblique", {0, 0, 0}, {-24, -32, 0}, {72, 96, 0}, {-24, -32, 0}},
        {"bowed by a hundredth", {-60, 0, 0}, {-40, -0.01, 0}, {60, 0, 0}, {-40, 0.01, 0}},
        {"an S a hundredth wide", {-60, 0, 0}, {-40, -0.01, 0}, {60, 0, 0}, {-40, -0.01, 0}},
        {"bowed, handles pointing back", {-60, 0, 0}, {0.01, 0, 0}, {60, 0.5, 0}, {0.01, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bezier3DSpline curve;
        curve.addCtrlPts_t(c.from, c.fromTangent);
        curve.addCtrlPts_t(c.to, c.toTangent);
        ASSERT_NEAR(curve.curveLength(), 120.0f, 0.01f);
        auto mesh = bandOf40Columns(false);
        ASSERT_TRUE(mesh);
        CCurveBender bender;
        platform::testing::RecordingMessageSink sink;
        bendAlong(bender, *mesh, curve);
        EXPECT_TRUE(sink.messages.empty()) << (sink.messages.empty() ? "" : sink.messages[0].text);
        EXPECT_FALSE(bender.lastFold());

        const double step = bender.lastStripFactor() * 10.0;
        ASSERT_NEAR(step * 39.0, curve.curveLength(), 1e-3);
        curveFrame previous;
        for (int k = 0; k < 40; ++k) {
            SCOPED_TRACE(k);
            curveFrame f;
            curve.localFrame_s(static_cast<float>(step * k), f);
            EXPECT_NEAR(f.side.z, 0.0, 1e-3);
            EXPECT_NEAR(std::fabs(f.normal.z), 1.0, 1e-6);
            EXPECT_GT(f.tangent.dot((c.to - c.from).normalized()), 0.999);
            if (k > 0) {
                EXPECT_GT(f.side.dot(previous.side), std::cos(kPi / 180.0));
            }
            previous = f;
        }

        auto across = [&](int column) {
            const auto a = vertexAt(*mesh, 2 * column), b = vertexAt(*mesh, 2 * column + 1);
            return Point3D(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
        };
        for (int column = 0; column < 40; ++column) {
            EXPECT_NEAR(across(column).length(), 8.0, 1e-3) << "column " << column;
            if (column > 0) {
                EXPECT_GT(across(column).dot(across(column - 1)) / 64.0, 0.999) << "column " << column;
            }
        }
    }
}
