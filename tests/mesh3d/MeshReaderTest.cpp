// The mesh readers: OBJ facet lines, VRML shapes, OFF facets, and LoadMesh's preparation.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/mesh3d/MeshTestUtil.h"
#include "tests/common/TestUtil.h"

using Facets = std::vector<std::vector<std::size_t>>;
using platform::testing::RecordingMessageSink;

namespace {

// One OBJ case: the text handed to parseObj, the zero-based corner lists the soup should end up
// with, and the skip messages the report should list, in order.
struct ObjCase {
    const char* name;
    std::string text;  // after four points
    Facets facets;
    std::vector<std::string> skipped;
};

const std::string kFourPoints = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n";

// Builds "f 1 2 ... n" with one-based corners in order, ending in a line feed, to pair with a ring
// of n points.
std::string longFacetLine(int corners)
{
    std::string line = "f";
    for (int i = 1; i <= corners; ++i)
        line += " " + std::to_string(i);
    return line + "\n";
}

}  // namespace

TEST(ObjReader, FacetLines)
{
    // 150 points evenly spaced on the unit circle, so a single facet through all of them in order
    // is a valid planar polygon; ring is that facet with zero-based corners 0 to 149.
    std::string manyPoints;
    for (int i = 0; i < 150; ++i)
        manyPoints += "v " + std::to_string(std::cos(i * 2 * M_PI / 150)) + " " + std::to_string(std::sin(i * 2 * M_PI / 150)) + " 0\n";
    Facets ring(1);
    for (std::size_t i = 0; i < 150; ++i)
        ring[0].push_back(i);

    // Expected corners are zero-based: one is taken off each absolute index, and only the first
    // number of a slash group counts ("f 2/1 4/2 3/3" gives 1, 3, 2). A relative index counts back
    // from the points read so far: -3 -2 -1 after three points gives 0, 1, 2, and after a fourth
    // point gives 1, 2, 3. A bad facet is dropped and named with its line, while the facets after
    // it still load.
    const std::vector<ObjCase> cases = {
        {"plain", kFourPoints + "f 1 2 3\n", {{0, 1, 2}}, {}},
        {"a/b/c", kFourPoints + "f 1/4/7 2/5/8 3/6/9\n", {{0, 1, 2}}, {}},
        {"a//c", kFourPoints + "f 1//7 2//8 3//9\n", {{0, 1, 2}}, {}},
        {"a/b", kFourPoints + "f 2/1 4/2 3/3\n", {{1, 3, 2}}, {}},
        {"relative", kFourPoints + "f -3 -2 -1\n", {{1, 2, 3}}, {}},
        {"relative before later points", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\nv 1 1 0\nf -3 -2 -1\n",
         {{0, 1, 2}, {1, 2, 3}}, {}},
        {"double blanks", kFourPoints + "f 1  2  3\n", {{0, 1, 2}}, {}},
        {"tabs", kFourPoints + "f\t1\t2 \t3\t\n", {{0, 1, 2}}, {}},
        {"CRLF", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nv 1 1 0\r\nf 1 2 3\r\nf 2 4 3\r\n", {{0, 1, 2}, {1, 3, 2}}, {}},
        {"no final line feed", kFourPoints + "f 1 2 4 3", {{0, 1, 3, 2}}, {}},
        {"comment after the corners", kFourPoints + "f 1 2 3 # the first\n", {{0, 1, 2}}, {}},
        {"out of range", kFourPoints + "f 1 2 3\nf 1 2 9\n", {{0, 1, 2}},
         {"line 6: index 9 is out of range (4 points)"}},
        {"relative out of range", kFourPoints + "f -5 1 2\n", {}, {"line 5: relative index -5 reaches before the first point"}},
        {"index zero", kFourPoints + "f 0 1 2\n", {}, {"line 5: bad corner \"0\""}},
        {"two corners", kFourPoints + "f 1 2\n", {}, {"line 5: a facet needs three corners, this one has 2"}},
        {"repeated corner", kFourPoints + "f 1 2 2\n", {}, {"line 5: corner 1 repeats"}},
        {"not a number", kFourPoints + "f 1 x 3\nf 1 2 3\n", {{0, 1, 2}}, {"line 5: bad corner \"x\""}},
        {"longer than 511 characters", manyPoints + longFacetLine(150), ring, {}},
        {"other statements", "mtllib a.mtl\no thing\n" + kFourPoints + "vt 0 0\nvn 0 0 1\ng side\nusemtl red\ns 1\nf 1 2 3\n",
         {{0, 1, 2}}, {}},
    };
    // parseObj must return true in every case, including those with skipped facets: a bad facet
    // line is reported in the report, not treated as a failure of the whole read.
    for (const ObjCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshSoup soup;
        MeshReadReport report;
        ASSERT_TRUE(parseObj(c.text, soup, report)) << report.error;
        EXPECT_EQ(meshtest::facetsOf(soup), c.facets);
        EXPECT_EQ(report.skipped, c.skipped);
    }
}

// The third coordinate differs from 0.3 only in the last bits of a double, so it survives only if
// the reader keeps full double precision. Point 4 belongs to no facet, which is why three points
// are expected.
TEST(ObjReader, PointsAreReadAsDoublesAndFacetsBuildTheMesh)
{
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("a.obj"), "v 0.1 0.2 0.30000000000000004\nv 1 0 0\nv 0 1 0\nv 7 7 7\nf 1 2 3\n");
    auto mesh = meshtest::loadFile(dir.file("a.obj"), false);
    ASSERT_TRUE(mesh);
    const auto lists = meshtest::listsOf(*mesh);
    // Not widened floats; the point that no facet uses is gone.
    ASSERT_EQ(lists.points.size(), 3u);
    EXPECT_EQ(lists.points[0], (std::array<double, 3>{0.1, 0.2, 0.30000000000000004}));
    EXPECT_EQ(lists.facets, (std::vector<std::vector<int>>{{0, 1, 2}}));
    EXPECT_TRUE(mesh->is_valid());
}

TEST(ObjReader, SkippedFacetIsReportedWithItsLine)
{
    RecordingMessageSink sink;
    qmtest::TempDir dir;
    const std::string path = dir.file("bad.obj");
    qmtest::writeFile(path, kFourPoints + "f 1 2 3\nf 2 4 -9\nf 2 4 3\nf 3 4 12\n");
    // stderr is captured only around the load, so the console text holds what LoadMesh printed,
    // including the second skip, which the sink message leaves out.
    qmtest::StderrCapture err;
    auto mesh = meshtest::loadFile(path);
    const std::string console = err.take();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->size_of_facets(), 2u);
    EXPECT_EQ(meshtest::texts(sink), "LoadMesh: " + path +
                                         ", line 6: relative index -9 reaches before the first point; "
                                         "2 facets were skipped (listed on the console).");
    EXPECT_NE(console.find("LoadMesh: " + path + ", line 8: index 12 is out of range (4 points)\n"), std::string::npos);
}

// The two shapes' points are joined into one list of nine: the second shape's facets, {5,6,7} and
// {7,6,8}, are its own indices moved on by the five points of the first shape. The mesh records
// two components, one per shape.
TEST(WrlReader, TwoShapesPentagonAndTextureCoordinatesFirst)
{
    RecordingMessageSink sink;
    auto mesh = meshtest::loadFile(qmtest::dataPath("mesh3d/two_shapes.wrl"), false);
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(sink.messages.empty()) << meshtest::texts(sink);
    const auto lists = meshtest::listsOf(*mesh);
    ASSERT_EQ(lists.points.size(), 9u);
    EXPECT_EQ(lists.points[2], (std::array<double, 3>{1.5, 1.0, 0.0}));  // the coordinates, not texCoord
    EXPECT_EQ(lists.points[8], (std::array<double, 3>{1.0, 1.0, 2.0}));
    EXPECT_EQ(lists.facets, (std::vector<std::vector<int>>{{0, 1, 2, 3, 4}, {5, 6, 7}, {7, 6, 8}}));
    EXPECT_EQ(mesh->m_componentCount, 2);
}

TEST(WrlReader, FaceListsAndTheirEnds)
{
    struct Case {
        const char* name;
        std::string body;
        Facets facets;
    };
    // A shape with four points and an open IndexedFaceSet; each case adds only its coordIndex
    // list, so every case should read four points.
    const std::string head = "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n";
    // A -1 ends a face, and a last face without -1 still counts. When the data stops inside the
    // list, the unfinished face "2, 3" is dropped. Commas are optional, and a "#" runs to the end
    // of its line, so 5 and 6 after it are never read.
    const std::vector<Case> cases = {
        {"two triangles", head + "coordIndex [ 0, 1, 2, -1, 2, 3, 0, -1 ] } }\n", {{0, 1, 2}, {2, 3, 0}}},
        {"last face without -1", head + "coordIndex [ 0 1 2 -1 2 3 0 ] } }", {{0, 1, 2}, {2, 3, 0}}},
        {"list runs to the end of the data", head + "coordIndex [ 0, 1, 2, -1, 2, 3", {{0, 1, 2}}},
        {"glued brackets", head + "coordIndex [0,1,2,-1]}}", {{0, 1, 2}}},
        {"comment inside", head + "coordIndex [ 0, 1, # a note, 5, 6\n 2, -1 ] } }", {{0, 1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshSoup soup;
        MeshReadReport report;
        ASSERT_TRUE(parseWrl(c.body, soup, report)) << report.error;
        EXPECT_EQ(soup.pointCount(), 4u);
        EXPECT_EQ(meshtest::facetsOf(soup), c.facets);
    }
    // A point list that runs to the end of the data ends there.
    MeshSoup soup;
    MeshReadReport report;
    // With the point list cut off by the end of the data, the read fails, and the error names the
    // missing coordIndex rather than the point list.
    EXPECT_FALSE(parseWrl("#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0",
                          soup, report));
    EXPECT_EQ(report.error, "WRL_parser: coordIndex not found!");
}

// Each LoadMesh call here fails and leaves kept null. The three messages reach the sink in call
// order: the V1.0 header is refused, a Box shape has no IndexedFaceSet, and a face set without a
// coord node has no point list.
TEST(WrlReader, VersionOneAndShapesWithoutFaceSets)
{
    RecordingMessageSink sink;
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("v1.wrl"), "#VRML V1.0 ascii\nSeparator { }\n");
    Enriched_polyhedron* kept = nullptr;
    EXPECT_FALSE(LoadMesh(dir.file("v1.wrl"), kept, true, 1.0, true));
    EXPECT_EQ(kept, nullptr);
    qmtest::writeFile(dir.file("box.wrl"), "#VRML V2.0 utf8\nShape { geometry Box { size 1 1 1 } }\n");
    EXPECT_FALSE(LoadMesh(dir.file("box.wrl"), kept, true, 1.0, true));
    qmtest::writeFile(dir.file("nopoints.wrl"), "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coordIndex [ 0 1 2 ] } }\n");
    EXPECT_FALSE(LoadMesh(dir.file("nopoints.wrl"), kept, true, 1.0, true));
    EXPECT_EQ(meshtest::texts(sink),
              "WRL Parsing: not version2.0 | WRL_parser: IndexedFaceSet not found! | WRL_parser: point not found!");
}

TEST(OffReader, BadIndexSkipsTheFacetAndKeepsTheRest)
{
    RecordingMessageSink sink;
    qmtest::TempDir dir;
    const std::string path = dir.file("bad.off");
    qmtest::writeFile(path, "OFF\n4 3 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n3 0 1 2\n3 1 3 7\n3 1 3 2\n");
    auto mesh = meshtest::loadFile(path);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->size_of_facets(), 2u);
    EXPECT_TRUE(mesh->is_valid());
    EXPECT_EQ(meshtest::texts(sink),
              "LoadMesh: " + path + ", line 8: index 7 is out of range (4 points); the facet was skipped.");
}

// Each header variant must give the same three points and one facet with no skips. In the COFF
// case each point line carries colour values after x y z, and the facet line carries values after
// its corners; the reader ignores both.
TEST(OffReader, HeaderVariantsCommentsAndExtraValues)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"counts on the keyword line", "OFF 3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"},
        {"comments and blank lines", "# made by hand\nOFF\n\n3 1 0 # counts\n0 0 0\n# next\n1 0 0\n0 1 0\n3 0 1 2\n"},
        {"colours", "COFF\n3 1 0\n0 0 0 255 0 0 255\n1 0 0 0 255 0 255\n0 1 0 0 0 255 255\n3 0 1 2 0.5 0.5 0.5\n"},
        {"CRLF", "OFF\r\n3 1 0\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n3 0 1 2\r\n"},
        {"no final line feed", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        MeshSoup soup;
        MeshReadReport report;
        ASSERT_TRUE(parseOff(c.second, soup, report)) << report.error;
        EXPECT_EQ(soup.points, (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
        EXPECT_EQ(meshtest::facetsOf(soup), (Facets{{0, 1, 2}}));
        EXPECT_TRUE(report.skipped.empty());
    }
}

// tetrahedron.off is loaded with normalisation on and factor 1. Besides the stdout line, LoadMesh
// names the mesh after its path, sets its preparation flags and leaves every vertex tag at 0. The
// 12 slots are 4 facets times 3 corners: each corner gets its own slot.
TEST(LoadMesh, ConsoleLineNameAndPreparation)
{
    RecordingMessageSink sink;
    meshtest::RecordingStatusPanes bar;
    const std::string path = qmtest::dataPath("mesh3d/tetrahedron.off");
    Enriched_polyhedron* mesh = nullptr;
    qmtest::StdoutCapture out;
    ASSERT_TRUE(LoadMesh(path, mesh, true, 1.0, true));
    EXPECT_EQ(out.take(), "#Loading from: " + path + "\n");
    // On success LoadMesh hands a new mesh to the caller; the unique_ptr frees it when the test
    // ends.
    std::unique_ptr<Enriched_polyhedron> owned(mesh);
    EXPECT_EQ(mesh->m_name, path);
    EXPECT_TRUE(mesh->m_normalized);
    EXPECT_TRUE(mesh->m_indexed);
    EXPECT_TRUE(mesh->m_handleArraysBuilt);
    EXPECT_TRUE(mesh->m_allTriangles);
    EXPECT_EQ(mesh->m_vertexHandles.size(), 4u);
    for (auto v = mesh->vertices_begin(); v != mesh->vertices_end(); ++v)
        EXPECT_EQ(v->tag(), 0);
    // Outward facet normals: the facet "3 1 2 3" faces (1, 1, 1).
    const auto n = mesh->m_facetHandles[3]->normal();
    EXPECT_NEAR(n.x(), 1 / std::sqrt(3.0), 1e-7);
    EXPECT_NEAR(n.z(), 1 / std::sqrt(3.0), 1e-7);
    EXPECT_EQ(mesh->slotCount(), 12);  // every corner of a tetrahedron is sharp
    EXPECT_TRUE(sink.messages.empty());
}

// previous lives on the stack, and each failed call must leave the caller's pointer on it. The
// messages show which step failed: an unknown extension is refused before any file is opened. A
// missing .off and a missing .wrl report the open failure in different words. A directory named
// like a mesh passes the open but fails the read.
TEST(LoadMesh, UnsupportedExtensionLeavesThePointerAlone)
{
    RecordingMessageSink sink;
    Enriched_polyhedron previous;
    Enriched_polyhedron* mesh = &previous;
    EXPECT_FALSE(LoadMesh("model.PLY", mesh, true, 1.0, true));
    EXPECT_EQ(mesh, &previous);
    EXPECT_FALSE(LoadMesh("/no/such/folder/a.off", mesh, true, 1.0, true));
    EXPECT_FALSE(LoadMesh("/no/such/folder/a.wrl", mesh, true, 1.0, true));
    EXPECT_EQ(mesh, &previous);
    // A folder named like a mesh opens but cannot be read.
    qmtest::TempDir dir;
    std::filesystem::create_directory(dir.file("folder.wrl"));
    EXPECT_FALSE(LoadMesh(dir.file("folder.wrl"), mesh, true, 1.0, true));
    EXPECT_EQ(mesh, &previous);
    EXPECT_EQ(meshtest::texts(sink), "LoadMesh: extension not supported | "
                                     "LoadMesh: cannot open file /no/such/folder/a.off | "
                                     "File could not be opened 2 | "
                                     "Error during reading 5");
}
