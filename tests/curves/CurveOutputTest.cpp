// The curve output steps: the ring's target circle, the pieces handed to the triangulation, the
// temporary pieces file in the run's own folder, the slab mesh loaded back (closed and
// consistently oriented), and the plane curve file.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "curves/CurveOutput.h"
#include "curves/MeshParamMap.h"
#include "curves/ParamCurve.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "platform/testing/Fakes.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "tests/curves/ParamCurveTestUtil.h"
#include "tests/common/TestUtil.h"

namespace {

std::unique_ptr<CPolygon> rect(double x0, double y0, double x1, double y1, bool ccw)
{
    auto p = std::make_unique<CPolygon>();
    if (ccw) {
        p->addVertex(x0, y0);
        p->addVertex(x1, y0);
        p->addVertex(x1, y1);
        p->addVertex(x0, y1);
    } else {
        p->addVertex(x0, y0);
        p->addVertex(x0, y1);
        p->addVertex(x1, y1);
        p->addVertex(x1, y0);
    }
    p->setClosed();
    p->update(true);
    return p;
}

// The directed edges of the OBJ's faces: a closed, consistently oriented surface uses every
// edge once in each direction.
void expectClosedAndOriented(const std::string& obj)
{
    std::istringstream in(obj);
    std::string line;
    std::map<std::pair<int, int>, int> directed;
    int faces = 0;
    while (std::getline(in, line)) {
        if (line.rfind("f ", 0) != 0)
            continue;
        std::istringstream f(line.substr(2));
        std::vector<int> ids;
        std::string tok;
        while (f >> tok)
            ids.push_back(std::stoi(tok));
        ASSERT_GE(ids.size(), 3u);
        for (size_t i = 0; i < ids.size(); ++i)
            ++directed[{ids[i], ids[(i + 1) % ids.size()]}];
        ++faces;
    }
    ASSERT_GT(faces, 0);
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1) << edge.first << "->" << edge.second;
        EXPECT_EQ(directed.count({edge.second, edge.first}), 1u) << edge.first << "->" << edge.second;
    }
}

}  // namespace

TEST(CurveOutput, TheRingTargetStartsAtTheBottomAndRunsCounterClockwise)
{
    auto circle = ringTargetCircle(static_cast<float>(2 * 3.141592653589793 * 100));
    ASSERT_EQ(circle->getVertexNum(), 1000);
    EXPECT_TRUE(circle->closed());
    EXPECT_NEAR(circle->m_pts[0]->x, 0.0, 1e-9);
    EXPECT_NEAR(circle->m_pts[0]->y, -100.0, 1e-4);
    EXPECT_NEAR(circle->m_pts[250]->x, 100.0, 1e-4);
    EXPECT_TRUE(circle->isCounterClockwise());
}

TEST(CurveOutput, ClockwiseRegionsBecomeHolesOfCopiesAndTheRegionsStayAsTheyWere)
{
    auto outer = rect(0, 0, 100, 30, true);
    auto hole = rect(40, 10, 60, 20, false);
    auto island = rect(200, 0, 230, 30, true);
    const std::vector<CPolygon*> regions = {outer.get(), hole.get(), island.get()};
    auto pieces = collectOutputPieces(regions);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NE(pieces[0].get(), outer.get());
    ASSERT_EQ(pieces[0]->m_holes.size(), 1u);
    EXPECT_NEAR(pieces[0]->m_holes[0]->m_pts[0]->x, 40.0, 1e-12);
    EXPECT_NEAR(pieces[1]->m_pts[0]->x, 200.0, 1e-12);
    EXPECT_TRUE(outer->m_holes.empty());
    EXPECT_TRUE(collectOutputPieces({}).empty());
}

TEST(CurveOutput, OpenStrokesAreNoPiecesNorHoles)
{
    // Open strokes among the regions, drawn either way and before the outline too: the slab is
    // the outline with its hole, and the island; no stroke is closed into a hole or taken as a
    // piece of its own.
    auto outer = rect(0, 0, 100, 30, true);
    auto hole = rect(40, 10, 60, 20, false);
    auto island = rect(200, 0, 230, 30, true);
    auto stroke = [](std::vector<Point2D> pts) {
        auto p = std::make_unique<CPolygon>();
        for (const Point2D& v : pts)
            p->addVertex(v.x, v.y);
        p->update(true);
        return p;
    };
    auto rightwards = stroke({{5, 25}, {30, 25}, {50, 27}, {70, 25}, {90, 25}});
    auto leftwards = stroke({{90, 5}, {70, 5}, {50, 3}, {30, 5}, {5, 5}});
    auto twoPoints = stroke({{10, 2}, {20, 2}});
    ASSERT_FALSE(rightwards->closed());
    const std::vector<CPolygon*> regions = {rightwards.get(), outer.get(), hole.get(), leftwards.get(),
                                            twoPoints.get(), island.get()};
    auto pieces = collectOutputPieces(regions);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(pieces[0]->closed());
    EXPECT_NEAR(pieces[0]->m_pts[0]->x, 0.0, 1e-12);
    EXPECT_EQ(pieces[0]->getVertexNum(), 4);
    ASSERT_EQ(pieces[0]->m_holes.size(), 1u);
    EXPECT_NEAR(pieces[0]->m_holes[0]->m_pts[0]->x, 40.0, 1e-12);
    EXPECT_NEAR(pieces[1]->m_pts[0]->x, 200.0, 1e-12);
    EXPECT_FALSE(rightwards->closed());
    EXPECT_FALSE(leftwards->closed());
    // Strokes only: nothing to make a slab of.
    EXPECT_TRUE(collectOutputPieces({rightwards.get(), leftwards.get()}).empty());
}

TEST(CurveOutput, ARingTracedFromItsInnerBoundaryIsCutOutOfTheOutlineAroundIt)
{
    // The regions of a ring along a closed curve may start with its inner boundary (clockwise):
    // it is a hole of the outer boundary like the ring's other holes, and the slab is a ring
    // with two holes through it (genus 2), not a filled disk.
    resetPolygonGlobals();
    platform::testing::RecordingMessageSink sink;
    auto inner = rect(30, 30, 70, 70, false);
    auto hole = rect(5, 40, 15, 60, false);
    auto outer = rect(0, 0, 100, 100, true);
    const std::vector<CPolygon*> regions = {inner.get(), hole.get(), outer.get()};
    auto pieces = collectOutputPieces(regions);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->m_pts[2]->x, 100.0);
    ASSERT_EQ(pieces[0]->m_holes.size(), 2u);
    EXPECT_EQ(pieces[0]->m_holes[0]->m_pts[0]->x, 30.0);
    EXPECT_EQ(pieces[0]->m_holes[1]->m_pts[0]->x, 5.0);

    qmtest::TempDir dir;
    std::unique_ptr<Enriched_polyhedron> mesh;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        mesh = buildSlabMesh(pieces, 50.0, false, 20.0f, dir.file("temp.obj"));
    }
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->is_closed());
    const long euler = static_cast<long>(mesh->size_of_vertices()) -
                       static_cast<long>(mesh->size_of_halfedges() / 2) + static_cast<long>(mesh->size_of_facets());
    EXPECT_EQ(euler, -2);
    EXPECT_TRUE(sink.messages.empty());
}

TEST(CurveOutput, ThePiecesFileRoundTrips)
{
    qmtest::TempDir dir;
    std::vector<std::unique_ptr<CPolygon>> pieces;
    pieces.push_back(rect(0, 0, 10, 5, true));
    pieces[0]->m_holes.push_back(PolygonPtr(rect(2, 1, 4, 3, false).release()));
    pieces.push_back(rect(20, 0, 30, 5, true));
    ASSERT_TRUE(writeOutputPiecesFile(dir.file("p.sply"), pieces));
    const std::string text = qmtest::readFile(dir.file("p.sply"));
    EXPECT_EQ(text.rfind("# PLY -- polygons file\n# pieces laid out for a curve mesh\n\n2\n\n4\t1,1\n", 0), 0u) << text;

    std::vector<std::unique_ptr<CPolygon>> back;
    ASSERT_TRUE(readOutputPiecesFile(dir.file("p.sply"), back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->m_holes.size(), 1u);
    EXPECT_NEAR(back[1]->m_pts[2]->x, 30.0, 1e-6);
}

TEST(CurveOutput, ABrokenPiecesFileIsReportedAndGivesNothing)
{
    platform::testing::RecordingMessageSink sink;
    qmtest::TempDir dir;
    const std::string cases[] = {
        "# PLY -- polygons file\n#\n\n5\n\n2\t0,0\n1\t(0,0,0),255\n1.000000\t0 (0,0,0)\n0 0\n1 1\n",
        "# PLY -- polygons file\n#\n\nmany\n",
        "# PLY -- polygons file\n",
    };
    for (const std::string& content : cases) {
        qmtest::writeFile(dir.file("bad.sply"), content);
        std::vector<std::unique_ptr<CPolygon>> pieces;
        pieces.push_back(rect(0, 0, 1, 1, true));
        EXPECT_FALSE(readOutputPiecesFile(dir.file("bad.sply"), pieces)) << content;
        EXPECT_TRUE(pieces.empty());
    }
    EXPECT_EQ(sink.messages.size(), 3u);
    std::vector<std::unique_ptr<CPolygon>> pieces;
    EXPECT_FALSE(readOutputPiecesFile(dir.file("missing.sply"), pieces));
}

TEST(CurveOutput, TheTemporaryFilesLiveInTheRunsOwnFolder)
{
    const std::string folder = curveOutputFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder[0], '/');
    EXPECT_NE(folder.find("quillmor-curve-"), std::string::npos);
    EXPECT_EQ(curveOutputFolder(), folder);  // one folder per run
    EXPECT_EQ(curveOutputMeshPath(), folder + "/temp.obj");
    EXPECT_EQ(curveOutputPiecesPath(), folder + "/planar_straight_temp_sply.sply");
}

TEST(CurveOutput, TheSlabIsAClosedConsistentlyOrientedMeshLoadedBack)
{
    resetPolygonGlobals();
    platform::testing::RecordingMessageSink sink;
    qmtest::TempDir dir;
    std::vector<std::unique_ptr<CPolygon>> pieces;
    pieces.push_back(rect(0, 0, 100, 30, true));
    pieces[0]->m_holes.push_back(PolygonPtr(rect(40, 10, 60, 20, false).release()));
    pieces.push_back(rect(150, 0, 180, 30, true));
    std::unique_ptr<Enriched_polyhedron> mesh;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        mesh = buildSlabMesh(pieces, 50.0, true, 20.0f, dir.file("temp.obj"));
    }
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->is_closed());
    EXPECT_EQ(mesh->m_name, dir.file("temp.obj"));
    expectClosedAndOriented(qmtest::readFile(dir.file("temp.obj")));
    // Not normalised: the slab keeps its coordinates (x 0..180, z -10..10).
    mesh->computeBoundingBox();
    EXPECT_NEAR(mesh->m_boxMax[0], 180.0, 1e-4);
    EXPECT_NEAR(mesh->m_boxMax[2], 10.0, 1e-4);
    EXPECT_NEAR(mesh->m_boxMin[2], -10.0, 1e-4);
    EXPECT_TRUE(sink.messages.empty());

    EXPECT_FALSE(buildSlabMesh({}, 50.0, true, 20.0f, dir.file("none.obj")));
}

TEST(CurveOutput, ThePlaneCurveFileLaysTheCurveFlatFrom100100)
{
    resetPolygonGlobals();
    param3DCurve curve;
    curve.setSurfaceMap(curvetest::foldedStrip());
    qmtest::TempDir dir;
    EXPECT_FALSE(savePlaneCurveSply(curve, dir.file("none.sply")));  // no samples

    int f;
    double w[3];
    ASSERT_TRUE(curve.surfaceMap()->locate(Point2D(20, 50), f, w));
    curve.addCtrlPts({20, 50, 50}, f, {0, 0, -1});
    ASSERT_TRUE(curve.surfaceMap()->locate(Point2D(80, 50), f, w));
    curve.addCtrlPts({80, 50, 50}, f, {0, 0, -1});
    ASSERT_TRUE(savePlaneCurveSply(curve, dir.file("plane.sply")));
    const std::string text = qmtest::readFile(dir.file("plane.sply"));
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "# PLY -- polygons file");
    std::getline(in, line);
    std::getline(in, line);
    EXPECT_EQ(line, "");
    std::getline(in, line);
    EXPECT_EQ(line, "1");
    // The polygon: open, one vertex per sample, on the line u = 100 from v = 100 to v = 160.
    auto back = std::make_unique<CPolygon>();
    ASSERT_TRUE(back->readPlyPolygonsFile(dir.file("plane.sply")));
    EXPECT_FALSE(back->closed());
    ASSERT_EQ(back->getVertexNum(), static_cast<int>(curve.samples().size()));
    double vmax = 0;
    for (int i = 0; i < back->getVertexNum(); ++i) {
        EXPECT_NEAR(back->m_pts[i]->x, 100.0, 1e-4) << i;
        vmax = std::max(vmax, back->m_pts[i]->y);
    }
    EXPECT_NEAR(back->m_pts[0]->y, 100.0, 1e-4);
    EXPECT_NEAR(vmax, 160.0, 1e-3);
}

// The fault of pieces laid along a curve is named where it lies along the curve: the slab point
// under the crossing (the pieces' y turned over, as the triangulation takes them) at its arc
// length, by the ring's angle from its start (a ring along a closed curve of 600 units: a quarter
// turn is 150 units) or by the strip's x from its origin (along a curve of 50 units the strip of
// 100 is squeezed to half). Without a layout, by its coordinates in the pieces. (177.8 units:
// the slab point (100, -30) lies atan2(100, -30) = 1.8623 of a turn of 2 pi from the ring's start;
// 327.8: (-30, -100) at 2 pi - 2.8502.)
TEST(CurveOutput, TheFaultOfThePiecesIsNamedAlongTheCurve)
{
    // A hole crossing its outline's right edge, first at (100, 30) going along the hole.
    std::vector<std::unique_ptr<CPolygon>> pieces;
    pieces.push_back(rect(0.0, 0.0, 100.0, 40.0, true));
    pieces[0]->m_holes.push_back(PolygonPtr(rect(90.0, 10.0, 110.0, 30.0, false).release()));
    // The same hole with the shape turned about the ring's centre: the crossing at (-30, 100).
    std::vector<std::unique_ptr<CPolygon>> turned;
    turned.push_back(rect(-40.0, 0.0, 0.0, 100.0, true));
    turned[0]->m_holes.push_back(PolygonPtr(rect(-30.0, 90.0, -10.0, 110.0, false).release()));
    const SlabLayout ring = ringLayout(600.0), strip = stripLayout(50.0, 0.0, 0.0, 0.0, 100.0);
    const struct {
        const char* name;
        const std::vector<std::unique_ptr<CPolygon>>& pieces;
        const SlabLayout* along;
        const char* defect;
    } cases[] = {
        {"flat", pieces, nullptr, "hole 1 of line 1 crosses its outline at (100, 30)"},
        {"ring", pieces, &ring, "hole 1 of line 1 crosses its outline at 177.8 units from the curve's start"},
        {"ring turned", turned, &ring, "hole 1 of line 1 crosses its outline at 327.8 units from the curve's start"},
        {"strip", pieces, &strip, "hole 1 of line 1 crosses its outline at 50.0 units from the curve's start"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outputPiecesDefect(c.pieces, c.along), c.defect) << c.name;
}
