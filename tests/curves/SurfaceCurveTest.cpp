// The curve on a real mesh: the fixed-border flattening, the surface map built from it, the
// refusal of meshes it cannot flatten, and a document's curves and mesh going away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "curves/CurveGlobals.h"
#include "curves/ParamCurve.h"
#include "mesh3d/core/MeshParameterization.h"
#include "platform/testing/Fakes.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "tests/curves/SurfaceMeshUtil.h"
#include "tests/common/TestUtil.h"

using platform::testing::RecordingMessageSink;

namespace {

// Twice the signed area of facet f in the parameter domain.
double domainArea(const meshParamMap& map, int f)
{
    const auto& t = map.facet(f);
    const Point2D a = map.param(t[0]), b = map.param(t[1]), c = map.param(t[2]);
    return (b - a).cross(c - a);
}

// The bundled sheet: 49 x 33 vertices 7.5 units apart from (-180, -120), x running first, raised
// into a dome in its middle; or the same grid lying flat.
std::unique_ptr<Enriched_polyhedron> sheetMesh(bool flat)
{
    if (!flat) {
        const char* source = std::getenv("QM_SOURCE_DIR");
        if (!source)
            return nullptr;
        Enriched_polyhedron* loaded = nullptr;
        qmtest::StdoutCapture out;
        if (!LoadMesh(std::string(source) + "/data/samples/sheet.off", loaded, false, 1.0, false))
            return nullptr;
        return std::unique_ptr<Enriched_polyhedron>(loaded);
    }
    MeshSoup soup;
    for (int j = 0; j < 33; ++j)
        for (int i = 0; i < 49; ++i)
            soup.points.insert(soup.points.end(), {-180.0 + 7.5 * i, -120.0 + 7.5 * j, 0.0});
    for (int j = 0; j + 1 < 33; ++j)
        for (int i = 0; i + 1 < 49; ++i) {
            const std::size_t a = static_cast<std::size_t>(j * 49 + i);
            curvetest::addFacet(soup, {a, a + 1, a + 50});
            curvetest::addFacet(soup, {a, a + 50, a + 49});
        }
    return curvetest::meshFromSoup(soup);
}

// The radius with which the closed curve turns in the surface at arc length s: the bend of its
// points s - h, s, s + h (round the loop) about the surface's normal there.
double turnRadiusAt(param3DCurve& curve, float s, float h)
{
    const float L = curve.curveLength();
    auto round = [L](float t) { return t < 0.0f ? t + L : t >= L ? t - L : t; };
    const Point3D a = curve.point_s(round(s - h)), b = curve.point_s(round(s)), c = curve.point_s(round(s + h));
    const Point3D chord = c - a;
    const Point3D bend = (a + c - b * 2.0) / (0.25 * chord.dot(chord));
    const Point3D side = curve.facetNormal_s(s).normalized().cross(chord.normalized());
    const double k = std::fabs(bend.dot(side));
    return k > 0.0 ? 1.0 / k : 1e300;
}

}  // namespace

TEST(Flattening, FanBorderGoesOnTheCircleInLoopOrder)
{
    // A square fan: centre 0 below four border vertices.
    MeshSoup soup;
    soup.points = {0, 0, 0, 10, 0, 1, 0, 10, 1, -10, 0, 1, 0, -10, 1};
    for (std::size_t k = 0; k < 4; ++k)
        curvetest::addFacet(soup, {0, 1 + k, 1 + (k + 1) % 4});
    auto mesh = curvetest::meshFromSoup(soup);
    ASSERT_TRUE(mesh);
    for (int h : {0, 5})  // picked edges carry tag bit 0x10
        mesh->m_halfedgeHandles[h]->tag() = 0x10;
    MeshParameterization param(mesh.get());
    param.m_R = 3.0;
    param.setupFixedBorder();
    ASSERT_TRUE(param.solveFixedBorder());
    ASSERT_EQ(param.m_loops.size(), 1u);
    const std::vector<int>& loop = param.m_loops[0];
    ASSERT_EQ(loop.size(), 4u);
    const double expected[4][2] = {{0, 3}, {3, 0}, {0, -3}, {-3, 0}};
    Enriched_polyhedron* flat = param.flattened();
    for (int j = 0; j < 4; ++j) {
        const auto& p = flat->m_vertexHandles[loop[j]]->point();
        EXPECT_NEAR(p.x(), expected[j][0], 1e-12) << j;
        EXPECT_NEAR(p.y(), expected[j][1], 1e-12) << j;
        EXPECT_EQ(p.z(), 0.0);
    }
    // The centre of a symmetric fan lands in the middle.
    const auto& c = flat->m_vertexHandles[0]->point();
    EXPECT_NEAR(c.x(), 0.0, 1e-9);
    EXPECT_NEAR(c.y(), 0.0, 1e-9);
    // The source mesh keeps its geometry and its tags.
    EXPECT_EQ(mesh->m_vertexHandles[2]->point().z(), 1.0);
    EXPECT_EQ(mesh->m_halfedgeHandles[0]->tag(), 0x10);
    EXPECT_EQ(mesh->m_halfedgeHandles[5]->tag(), 0x10);
    EXPECT_EQ(mesh->m_halfedgeHandles[1]->tag(), 0);
}

TEST(SurfaceMap, FlatDiskRoundTripsBetweenMeshAndDomain)
{
    auto mesh = curvetest::flatDisk();
    ASSERT_TRUE(mesh);
    meshParamMap map;
    std::string error;
    qmtest::StdoutCapture out;
    ASSERT_TRUE(map.build(mesh.get(), error)) << error;
    const std::string log = out.take();
    EXPECT_NE(log.find("begin parameterization\n"), std::string::npos);
    EXPECT_NE(log.find("parameterization done\n"), std::string::npos);
    EXPECT_EQ(map.mesh(), mesh.get());
    ASSERT_EQ(map.facetCount(), static_cast<int>(mesh->size_of_facets()));
    EXPECT_EQ(map.m_n, 10);

    // The border lies on the circle of radius 10000, and no facet is flipped.
    int border = 0;
    for (int v = 0; v < map.vertexCount(); ++v)
        if (std::fabs(map.param(v).length() - 10000.0) < 1e-6)
            ++border;
    EXPECT_EQ(border, 16);
    const double sign = domainArea(map, 0) > 0 ? 1.0 : -1.0;
    for (int f = 0; f < map.facetCount(); ++f)
        EXPECT_GT(sign * domainArea(map, f), 0.0) << f;

    // map2Dto3D(map3Dto2D(p)) = p for points inside the facets.
    const double weights[][3] = {{1.0 / 3, 1.0 / 3, 1.0 / 3}, {0.6, 0.3, 0.1}, {0.05, 0.05, 0.9}, {0.5, 0.5, 0.0}};
    for (int f = 0; f < map.facetCount(); f += 7) {
        for (const auto& w : weights) {
            const auto& t = map.facet(f);
            const Point3D p = map.position(t[0]) * w[0] + map.position(t[1]) * w[1] + map.position(t[2]) * w[2];
            const Point2D q = map.map3Dto2D(p, f);
            curveSample s;
            ASSERT_TRUE(map.map2Dto3D(q, s)) << f;
            EXPECT_NEAR(s.x, p.x, 1e-7);
            EXPECT_NEAR(s.y, p.y, 1e-7);
            EXPECT_NEAR(s.z, p.z, 1e-7);
        }
    }
    // Outside the disk there is no point on the mesh.
    curveSample s;
    EXPECT_FALSE(map.map2Dto3D({10001.0, 10001.0}, s));
}

TEST(SurfaceMap, MeshesThatCannotBeFlattenedAreRefused)
{
    MeshSoup quads;
    quads.points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0};
    curvetest::addFacet(quads, {0, 1, 2, 3});
    curvetest::addFacet(quads, {1, 4, 5, 2});
    auto quadMesh = curvetest::meshFromSoup(quads);
    ASSERT_TRUE(quadMesh);

    MeshSoup tetra;
    tetra.points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    curvetest::addFacet(tetra, {0, 2, 1});
    curvetest::addFacet(tetra, {0, 1, 3});
    curvetest::addFacet(tetra, {1, 2, 3});
    curvetest::addFacet(tetra, {0, 3, 2});
    auto closedMesh = curvetest::meshFromSoup(tetra);
    ASSERT_TRUE(closedMesh);

    // An annulus: two borders.
    MeshSoup ring;
    for (int r = 1; r <= 2; ++r)
        for (int k = 0; k < 8; ++k)
            ring.points.insert(ring.points.end(), {10.0 * r * std::cos(k * M_PI / 4), 10.0 * r * std::sin(k * M_PI / 4), 0.0});
    for (std::size_t k = 0; k < 8; ++k) {
        curvetest::addFacet(ring, {k, 8 + k, 8 + (k + 1) % 8});
        curvetest::addFacet(ring, {k, 8 + (k + 1) % 8, (k + 1) % 8});
    }
    auto annulus = curvetest::meshFromSoup(ring);
    ASSERT_TRUE(annulus);

    // A disk and, apart from it, a closed tetrahedron: one border, two pieces.
    MeshSoup diskAndTetra;
    diskAndTetra.points = {0, 0, 0, 10, 0, 0, 0, 10, 0, 50, 0, 0, 51, 0, 0, 50, 1, 0, 50, 0, 1};
    curvetest::addFacet(diskAndTetra, {0, 1, 2});
    curvetest::addFacet(diskAndTetra, {3, 5, 4});
    curvetest::addFacet(diskAndTetra, {3, 4, 6});
    curvetest::addFacet(diskAndTetra, {4, 5, 6});
    curvetest::addFacet(diskAndTetra, {3, 6, 5});
    auto twoPieces = curvetest::meshFromSoup(diskAndTetra);
    ASSERT_TRUE(twoPieces);

    // A torus of 4 x 4 quads with one triangle taken out: one piece, one border, one handle.
    MeshSoup torus;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double a = i * M_PI / 2, b = j * M_PI / 2, r = 30.0 + 10.0 * std::cos(b);
            torus.points.insert(torus.points.end(), {r * std::cos(a), r * std::sin(a), 10.0 * std::sin(b)});
        }
    auto id = [](std::size_t i, std::size_t j) { return 4 * (i % 4) + j % 4; };
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j) {
            curvetest::addFacet(torus, {id(i, j), id(i + 1, j), id(i + 1, j + 1)});
            if (i + j > 0)
                curvetest::addFacet(torus, {id(i, j), id(i + 1, j + 1), id(i, j + 1)});
        }
    auto punctured = curvetest::meshFromSoup(torus);
    ASSERT_TRUE(punctured);

    resetPolygonGlobals();
    auto disk = curvetest::flatDisk();
    param3DCurve curve;
    ASSERT_TRUE(curve.setMesh(disk.get()));
    curve.addCtrlPts_idx(0);
    curve.addCtrlPts_idx(40);
    const size_t samples = curve.samples().size();
    ASSERT_GT(samples, 2u);

    struct Case {
        Enriched_polyhedron* mesh;
        const char* message;
    };
    const Case cases[] = {
        {quadMesh.get(), "The mesh has polygon facets: a curve on a surface needs a triangle mesh."},
        {closedMesh.get(), "The mesh has no border: a curve on a surface needs a mesh that flattens into a disk."},
        {annulus.get(), "The mesh has 2 borders: a curve on a surface needs a mesh that flattens into a disk (one border)."},
        {twoPieces.get(), "The mesh has 2 components: only a mesh shaped like a disk (one piece) can be flattened."},
        {punctured.get(), "The mesh has handles (Euler characteristic -1): only a mesh shaped like a disk can be flattened."},
    };
    for (const Case& c : cases) {
        RecordingMessageSink sink;
        EXPECT_FALSE(curve.setMesh(c.mesh));
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].title, "WARNING");
        EXPECT_EQ(sink.messages[0].text, c.message);
        // The curve keeps its surface and control points.
        EXPECT_EQ(curve.surfaceMap()->mesh(), disk.get());
        EXPECT_EQ(curve.numCtrlPts(), 2);
        EXPECT_EQ(curve.samples().size(), samples);
    }
    EXPECT_FALSE(curve.setMesh(nullptr));
}

TEST(SurfaceCurve, CurveOnADomeLiesOnItsFacets)
{
    resetPolygonGlobals();
    auto dome = curvetest::domeDisk();
    ASSERT_TRUE(dome);
    param3DCurve curve;
    ASSERT_TRUE(curve.setMesh(dome.get()));
    curve.addCtrlPts_idx(1 + 2 * 20 + 3);  // ring 3
    const auto& p = dome->m_vertexHandles[44]->point();
    curve.addCtrlPts_idx(0);
    curve.addCtrlPts_idx(1 + 4 * 20 + 12);  // ring 5, the other side
    curve.addCtrlPts_idx(dome->size_of_vertices());  // out of range: nothing
    EXPECT_EQ(curve.numCtrlPts(), 3);

    for (bool edgePoints : {false, true}) {
        curve.m_getEdgePoint = edgePoints;
        curve.update();
        const meshParamMap& map = *curve.surfaceMap();
        ASSERT_GT(curve.samples().size(), 10u);
        // Each sample lies in the plane of its facet.
        for (const curveSample& s : curve.samples()) {
            const Point3D& n = map.facetNormal(s.facet);
            const Point3D& v0 = map.position(map.facet(s.facet)[0]);
            EXPECT_NEAR((s.point() - v0).dot(n), 0.0, 1e-6);
        }
        // The curve starts and ends at its first and last control points.
        EXPECT_NEAR((curve.in() - Point3D(p.x(), p.y(), p.z())).length(), 0.0, 1e-6);
        const auto& last = dome->m_vertexHandles[1 + 4 * 20 + 12]->point();
        EXPECT_NEAR((curve.out() - Point3D(last.x(), last.y(), last.z())).length(), 0.0, 1e-6);
        const float L = curve.curveLength();
        for (int i = 0; i <= 10; ++i) {
            curveFrame f;
            curve.localFrame_s(L * i / 10.0f, f);
            EXPECT_NEAR(f.tangent.length(), 1.0, 1e-6);
            EXPECT_NEAR(f.normal.length(), 1.0, 1e-6);
            EXPECT_NEAR(f.tangent.dot(f.normal), 0.0, 1e-6);
            EXPECT_GT(f.normal.z, 0.3);  // the dome's outside
        }
    }
}

TEST(SurfaceCurve, AddingAVertexLogsItsPositionAndParameter)
{
    // The square fan: its first border-loop vertex goes to (0, 10000) exactly.
    MeshSoup soup;
    soup.points = {0, 0, 0, 10, 0, 1, 0, 10, 2, -10, 0, 1.5, 0, -10, 0};
    for (std::size_t k = 0; k < 4; ++k)
        curvetest::addFacet(soup, {0, 1 + k, 1 + (k + 1) % 4});
    auto mesh = curvetest::meshFromSoup(soup);
    ASSERT_TRUE(mesh);
    param3DCurve curve;
    ASSERT_TRUE(curve.setMesh(mesh.get()));
    const int first = curve.surfaceMap()->parameterization()->m_loops.at(0).at(0);
    const char* const positions[] = {"", "10,0,1", "0,10,2", "-10,0,1.5", "0,-10,0"};
    qmtest::StdoutCapture out;
    curve.addCtrlPts_idx(first);
    EXPECT_EQ(out.take(), std::string("___________addCtrlPts_idx___________\n"
                                      "add CtrlPts=(") +
                              positions[first] +
                              ",),in 2d:(0,10000)\n"
                              "num of polygon=1\n"
                              "___________addCtrlPts___________over\n");
}

TEST(SurfaceCurve, ADocumentClosedWhileItsCurveIsCurrentLeavesNothingDangling)
{
    resetCurveGlobals();
    resetPolygonGlobals();
    // A 3D document: its meshes and its curves.
    struct Document {
        std::unique_ptr<Enriched_polyhedron> mesh = curvetest::domeDisk();
        std::unique_ptr<SpaceCurveSet> curves = std::make_unique<SpaceCurveSet>();
        void close()
        {
            releaseMeshFromCurves(mesh.get());
            releaseCurveSet(curves.get());
            curves.reset();
            mesh.reset();
        }
    };
    for (bool bezierCurrent : {false, true}) {
        SCOPED_TRACE(bezierCurrent);
        auto doc = std::make_unique<Document>();
        bindCurveSet(doc->curves.get());
        ASSERT_TRUE(g_paramCurve->setMesh(doc->mesh.get()));
        g_paramCurve->addCtrlPts_idx(0);
        g_paramCurve->addCtrlPts_idx(60);
        g_paramCurve->toBezier(*g_bezierCurve);
        g_paramCurve->m_curveMesh = doc->mesh.get();
        selectCurrentCurve(bezierCurrent ? static_cast<spaceCurve_Base*>(g_bezierCurve) : g_paramCurve);
        ASSERT_GT(g_currentCurve->curveLength(), 0.0f);

        doc->close();
        doc.reset();

        // Everything the globals reach is alive (ASan) and empty.
        ASSERT_NE(g_currentCurve, nullptr);
        EXPECT_EQ(g_currentCurve, g_paramCurve);
        EXPECT_TRUE(g_isParamCurve);
        EXPECT_EQ(g_currentCurve->numCtrlPts(), 0);
        EXPECT_EQ(g_currentCurve->curveLength(), 0.0f);
        EXPECT_EQ(g_paramCurve->m_curveMesh, nullptr);
        EXPECT_EQ(g_paramCurve->surfaceMap(), nullptr);
        EXPECT_EQ(g_bezierCurve->numCtrlPts(), 0);
        curveFrame f;
        g_currentCurve->localFrame_s(1.0f, f);
        g_currentCurve->point_s(1.0f);
        g_paramCurve->addCtrlPts_idx(3);  // no surface: nothing
        EXPECT_EQ(g_paramCurve->numCtrlPts(), 0);
    }

    // A mesh deleted while a curve is still on it: the curve works on its own copy of the
    // geometry and never reads the mesh again.
    auto mesh = curvetest::flatDisk();
    param3DCurve curve;
    ASSERT_TRUE(curve.setMesh(mesh.get()));
    curve.addCtrlPts_idx(0);
    mesh.reset();
    curve.addCtrlPts_idx(40);
    EXPECT_GT(curve.curveLength(), 0.0f);
    resetCurveGlobals();
}

TEST(SurfaceCurve, LengthsAndNormalsHoldAtEveryMeshSize)
{
    // A closed curve round a cap of a sphere: its normal turns once about the cap's axis.
    struct Case {
        double across, offset;
    };
    for (const Case c : {Case{0.01, 0.0}, Case{1.0, 0.0}, Case{100.0, 0.0}, Case{10000.0, 0.0}, Case{0.01, 1e5},
                         Case{1.0, 1e5}, Case{10000.0, 1e5}}) {
        SCOPED_TRACE(testing::Message() << c.across << " units across at " << c.offset);
        resetPolygonGlobals();
        auto cap = curvetest::sphereCap(c.across, c.offset);
        ASSERT_TRUE(cap);
        qmtest::StdoutCapture out;
        param3DCurve curve;
        ASSERT_TRUE(curve.setMesh(cap.get()));
        for (int k : {0, 5, 10, 15})
            curve.addCtrlPts_idx(1 + 3 * 20 + k);  // ring 4
        curve.setClosed(true);
        const auto& samples = curve.samples();
        ASSERT_GT(samples.size(), 100u);
        // The arc length is the length of the polyline of the samples.
        double polyline = 0.0;
        for (std::size_t i = 1; i < samples.size(); ++i)
            polyline += (samples[i].point() - samples[i - 1].point()).length();
        EXPECT_NEAR(curve.curveLength() / polyline, 1.0, 1e-5);
        // The frame's normal leaves the surface on its outside all the way round.
        const float L = curve.curveLength();
        for (int i = 0; i <= 100; ++i) {
            curveFrame f;
            curve.localFrame_s(L * i / 100.0f, f);
            const Point3D n = curve.facetNormal_s(L * i / 100.0f).normalized();
            EXPECT_GT(f.normal.dot(n), 0.8) << "at " << i << "/100";
        }
        out.take();
    }
}

TEST(SurfaceCurve, TheBezierOfACurveIsTheSameShapeAtEveryMeshSize)
{
    // One curve on the cap at several sizes; its spline, brought back to the cap's own size, is
    // one spline.
    std::vector<Point3D> reference;
    for (const double across : {1000.0, 0.01, 1.0, 10000.0}) {
        SCOPED_TRACE(testing::Message() << across << " units across");
        resetPolygonGlobals();
        auto cap = curvetest::sphereCap(across, 0.0);
        ASSERT_TRUE(cap);
        qmtest::StdoutCapture out;
        param3DCurve curve;
        ASSERT_TRUE(curve.setMesh(cap.get()));
        for (int k : {0, 7, 12})
            curve.addCtrlPts_idx(1 + 3 * 20 + k);
        Bezier3DSpline spline;
        curve.toBezier(spline);
        ASSERT_GE(spline.numCtrlPts(), 10);
        std::vector<Point3D> points;
        for (int i = 0; i <= 40; ++i)
            points.push_back(spline.point_t(i / 40.0f) * (1000.0 / across));
        out.take();
        if (reference.empty()) {
            reference = points;
            continue;
        }
        for (int i = 0; i <= 40; ++i)
            EXPECT_LT((points[i] - reference[i]).length(), 1e-3 * 1000.0) << "at " << i << "/40";
    }
}

TEST(SurfaceCurve, TheEndOfAShortCurveIsItsLastSampleAtEveryMeshSize)
{
    // A curve between two neighbouring vertices of the cap: its point and parameter at its full
    // length are its last sample and 1, whatever the size of the mesh.
    for (const double across : {0.01, 1.0, 10000.0}) {
        SCOPED_TRACE(testing::Message() << across << " units across");
        resetPolygonGlobals();
        auto cap = curvetest::sphereCap(across, 0.0);
        ASSERT_TRUE(cap);
        qmtest::StdoutCapture out;
        param3DCurve curve;
        ASSERT_TRUE(curve.setMesh(cap.get()));
        curve.addCtrlPts_idx(1 + 3 * 20 + 0);
        curve.addCtrlPts_idx(1 + 3 * 20 + 1);
        const float L = curve.curveLength();
        ASSERT_GT(L, 0.0f);
        const Point3D end = curve.out();
        out.take();
        EXPECT_LT((curve.point_s(L) - end).length(), 1e-4 * L);
        EXPECT_GT(curve.paramAt(L), 1.0f - 1e-4f);
    }
}

TEST(SurfaceCurve, AClosedCurveTurnsAtItsJoinAsItTurnsElsewhere)
{
    // Points clicked at the grid's vertices nearest to a circle, then "close/open"; and the same
    // points clicked from the opposite side of the circle, so that the stretch where the first
    // loop joins (from the last point clicked to the first and on to the second) lies halfway
    // round the second. The curve runs across its join as across any other point: both are the
    // same loop, and its points turn in the surface at the join of the one as they turn there in
    // the middle of the other.
    struct Case {
        const char* name;
        bool flat;
        double radius;
        int count;
        bool clockwise;
    };
    const Case cases[] = {
        {"sheet, 14 points, radius 80, counter-clockwise", false, 80.0, 14, false},
        {"sheet, 14 points, radius 80, clockwise", false, 80.0, 14, true},
        {"sheet, 12 points, radius 42, counter-clockwise", false, 42.0, 12, false},
        {"sheet, 16 points, radius 42, clockwise", false, 42.0, 16, true},
        {"flat grid, 14 points, radius 80, counter-clockwise", true, 80.0, 14, false},
        {"flat grid, 14 points, radius 80, clockwise", true, 80.0, 14, true},
        {"flat grid, 12 points, radius 42, clockwise", true, 42.0, 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetPolygonGlobals();
        auto mesh = sheetMesh(c.flat);
        ASSERT_TRUE(mesh);
        std::vector<int> vertices;
        for (int k = 0; k < c.count; ++k) {
            const double a = (c.clockwise ? -6.283185307179586 : 6.283185307179586) * k / c.count;
            const long i = std::lround((c.radius * std::cos(a) + 180.0) / 7.5);
            const long j = std::lround((c.radius * std::sin(a) + 120.0) / 7.5);
            vertices.push_back(static_cast<int>(j * 49 + i));
        }
        qmtest::StdoutCapture out;
        param3DCurve joined, across;
        ASSERT_TRUE(joined.setMesh(mesh.get()));
        ASSERT_TRUE(across.setMesh(mesh.get()));
        for (int k = 0; k < c.count; ++k) {
            joined.addCtrlPts_idx(vertices[k]);
            across.addCtrlPts_idx(vertices[(k + c.count / 2) % c.count]);
        }
        joined.setClosed(true);
        across.setClosed(true);
        const float L = joined.curveLength();
        ASSERT_GT(L, 0.0f);
        const auto& other = across.samples();
        ASSERT_GT(other.size(), 2u);
        // Along the stretch of the join, every point of the one loop lies on the other, and the
        // tightest turn there is the same in both.
        const float stretch = L / c.count;
        double farthest = 0.0, turnAtJoin = 1e300, turnAcross = 1e300;
        for (float s = -stretch; s < stretch; s += 0.5f) {
            const float at = s < 0.0f ? L + s : s;
            const Point3D p = joined.point_s(at);
            double nearest = 1e300;
            std::size_t there = 0;
            for (std::size_t i = 1; i < other.size(); ++i) {
                const Point3D a = other[i - 1].point(), ab = other[i].point() - a;
                const double t = ab.dot(ab) > 0.0 ? std::clamp((p - a).dot(ab) / ab.dot(ab), 0.0, 1.0) : 0.0;
                const double d = (a + ab * t - p).length();
                if (d < nearest) {
                    nearest = d;
                    there = i;
                }
            }
            farthest = std::max(farthest, nearest);
            turnAtJoin = std::min(turnAtJoin, turnRadiusAt(joined, at, 3.0f));
            turnAcross = std::min(turnAcross, turnRadiusAt(across, static_cast<float>(across.lengths()[there]), 3.0f));
        }
        out.take();
        EXPECT_LT(farthest, 0.01);
        EXPECT_NEAR(turnAtJoin, turnAcross, 0.02 * turnAcross);
    }
}
