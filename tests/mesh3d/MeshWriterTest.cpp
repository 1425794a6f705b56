// The mesh writers: exact OBJ, PLY2 and OFF output, VRML frame, read-back of our own files,
// saves that leave the mesh alone, failures, and the comma-decimal locale.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/mesh3d/MeshTestUtil.h"
#include "tests/common/TestUtil.h"

using platform::testing::RecordingMessageSink;

namespace {

const char* const kWrlHeader =
    "#VRML V2.0 utf8\n# File written with the help of the CGAL Library\n#-- Begin of file header\nGroup {\n"
    "    children [\n        Shape {\n          appearance DEF A1 Appearance {\n            material Material {\n"
    "              diffuseColor .6 .5 .9\n            }\n         }\n            appearance\n"
    "                Appearance {\n                    material DEF Material Material {}\n                }\n"
    "            geometry NULL\n        }\n        #-- End of file header\n";
const char* const kWrlFooter = "        #-- Begin of file footer\n    ]\n}\n#-- End of file footer\n";

// Returns false when s is shorter than prefix, because compare then sees fewer characters than
// prefix holds; position 0 is always in range, so it never throws.
bool startsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}
bool endsWith(const std::string& s, const std::string& suffix)
{
    // The size check comes first: without it, s.size() - suffix.size() would wrap around as an
    // unsigned value and compare would throw std::out_of_range.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// OBJ and OFF get the file coordinates back (0 0 0 ...), while PLY2 gets the centred points. Each
// save prints one "model saved to : " line and leaves a start and a done text in status pane 0.
TEST(MeshWriters, ExactObjPly2AndOffOfATriangle)
{
    meshtest::RecordingStatusPanes bar;
    auto tri = meshtest::loadFixture("triangle.off");  // centred: the mesh holds (-0.5, -0.5, 0) ...
    ASSERT_TRUE(tri);
    qmtest::TempDir dir;
    qmtest::StdoutCapture out;
    ASSERT_TRUE(saveMeshFile(dir.file("t.obj"), tri.get(), nullptr));
    ASSERT_TRUE(saveMeshFile(dir.file("t.ply2"), tri.get(), nullptr));
    ASSERT_TRUE(saveMeshFile(dir.file("t.off"), tri.get(), nullptr));
    EXPECT_EQ(out.take(), "model saved to : " + dir.file("t.obj") + "\nmodel saved to : " + dir.file("t.ply2") +
                              "\nmodel saved to : " + dir.file("t.off") + "\n");
    // OBJ face indices start at 1 ("f 1 2 3"), while OFF and PLY2 start at 0 ("3 0 1 2").
    EXPECT_EQ(qmtest::readFile(dir.file("t.obj")), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // PLY2 layout: the vertex count, the facet count, the points as the mesh holds them, then each
    // facet as its vertex count followed by its indices.
    EXPECT_EQ(qmtest::readFile(dir.file("t.ply2")), "3\n1\n-0.5 -0.5 0\n0.5 -0.5 0\n-0.5 0.5 0\n3 0 1 2\n");
    EXPECT_EQ(qmtest::readFile(dir.file("t.off")), "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
    // history0 keeps every text pane 0 has shown, in order, so each writer must post exactly one
    // start and one done text.
    EXPECT_EQ(bar.history0, (std::vector<std::string>{"Saving OBJ file...", "Saving OBJ file...done",
                                                      "Saving PLY2 file...", "Saving PLY2 file...done",
                                                      "Saving OFF file...", "Saving OFF file...done"}));
}

// With 0 as writeObj's second argument the face indices come out from 0, as "f 0 3 2 1" shows.
// Each quad stays one four-index face and is not split into triangles.
TEST(MeshWriters, ObjWritesEveryDigitAndQuadsWhole)
{
    auto quads = meshtest::loadFixture("cube_quads.off");
    ASSERT_TRUE(quads);
    qmtest::TempDir dir;
    ASSERT_TRUE(quads->writeObj(dir.file("q.obj").c_str(), 0));
    const std::string text = qmtest::readFile(dir.file("q.obj"));
    EXPECT_TRUE(endsWith(text, "f 0 3 2 1\nf 4 5 6 7\nf 0 1 5 4\nf 2 3 7 6\nf 0 4 7 3\nf 1 2 6 5\n")) << text;

    // Fifteen significant digits, a tiny exponent and a large integer: the writer must keep every
    // digit of each.
    qmtest::writeFile(dir.file("p.obj"), "v 3.14159265358979 2e-7 -123456789\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    auto precise = meshtest::loadFile(dir.file("p.obj"), false);
    ASSERT_TRUE(precise);
    ASSERT_TRUE(precise->writeObj(dir.file("p2.obj").c_str(), 1));
    // 2e-7 comes back as "2e-07", the two-digit exponent of C-style number formatting.
    EXPECT_TRUE(startsWith(qmtest::readFile(dir.file("p2.obj")), "v 3.14159265358979 2e-07 -123456789\n"));
    // A null path is refused with false.
    EXPECT_FALSE(precise->writeObj(nullptr, 1));
}

// Values such as 1e-17 and 1.0000000000000002 need 17 significant digits to survive a round trip.
// The test compares points and facets for exact equality after each writer saves and the reader
// loads the file again.
TEST(MeshWriters, OurOffVrmlAndObjReadBackExactly)
{
    qmtest::TempDir dir;
    // Odd coordinates, a quad and a pentagon.
    qmtest::writeFile(dir.file("odd.off"), "OFF\n7 3 0\n0.1 1e-17 123456.789\n1.0000000000000002 0 0\n1 1 0\n"
                                           "0 1 -3.5\n-1 0.5 0\n-1 -0.25 2\n0.3333333333333333 -1 0\n"
                                           "3 0 1 2\n4 0 2 3 4\n5 0 4 5 6 1\n");
    auto mesh = meshtest::loadFile(dir.file("odd.off"), false);
    ASSERT_TRUE(mesh);
    // A snapshot of the loaded points and facets; every reloaded file must equal it.
    const auto original = meshtest::listsOf(*mesh);
    for (const char* name : {"back.off", "back.wrl", "back.obj"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(saveMeshFile(dir.file(name), mesh.get(), nullptr));
        auto back = meshtest::loadFile(dir.file(name), false);
        ASSERT_TRUE(back);
        const auto lists = meshtest::listsOf(*back);
        EXPECT_EQ(lists.points, original.points);
        EXPECT_EQ(lists.facets, original.facets);
    }
    const std::string wrl = qmtest::readFile(dir.file("back.wrl"));
    EXPECT_TRUE(startsWith(wrl, kWrlHeader));
    EXPECT_TRUE(endsWith(wrl, kWrlFooter));
    // find and rfind agree only when the footer marker occurs exactly once, so the footer is not
    // written twice.
    EXPECT_EQ(wrl.find("#-- Begin of file footer"), wrl.rfind("#-- Begin of file footer"));
}

// A save with a rotation must leave the mesh's points, m_scale and vertex buffer version as they
// were.
TEST(MeshWriters, SavingLeavesTheMeshAsItWas)
{
    auto mesh = meshtest::loadFixture("tetrahedron.off");
    ASSERT_TRUE(mesh);
    mesh->saveOriginalPoints();
    const auto before = meshtest::listsOf(*mesh);
    const unsigned version = mesh->vertexBufferVersion();
    const double scale = mesh->m_scale;
    qmtest::TempDir dir;
    // A quarter turn about z: the rows map (x, y, z) to (-y, x, z).
    const double turn[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (const char* name : {"a.off", "a.wrl", "a.obj", "a.ply2"})
        ASSERT_TRUE(saveMeshFile(dir.file(name), mesh.get(), turn)) << name;
    EXPECT_EQ(meshtest::listsOf(*mesh).points, before.points);
    EXPECT_EQ(mesh->m_scale, scale);
    EXPECT_EQ(mesh->vertexBufferVersion(), version);

    // The VRML file holds the saved points turned by the camera rotation, in file coordinates.
    auto turned = meshtest::loadFile(dir.file("a.wrl"), false);
    ASSERT_TRUE(turned);
    const auto lists = meshtest::listsOf(*turned);
    // Vertex 3 of the file is (0, 0, 1): centred (-0.5, -0.5, 0.5), turned (0.5, -0.5, 0.5), back (1, 0, 1).
    EXPECT_EQ(lists.points[3], (std::array<double, 3>{1.0, 0.0, 1.0}));
}

// Each failure returns false, prints nothing to stdout and leaves one message in the sink, in call
// order. A bad extension is refused before anything is written, and so is a null mesh.
TEST(MeshWriters, FailuresAreReportedAndWriteNothing)
{
    RecordingMessageSink sink;
    auto mesh = meshtest::loadFixture("triangle.off");
    ASSERT_TRUE(mesh);
    qmtest::TempDir dir;
    qmtest::StdoutCapture out;
    EXPECT_FALSE(saveMeshFile(dir.file("a.stl"), mesh.get(), nullptr));
    EXPECT_FALSE(saveMeshFile("/no/such/folder/a.obj", mesh.get(), nullptr));
    EXPECT_FALSE(saveMeshFile("/no/such/folder/a.wrl", mesh.get(), nullptr));
    EXPECT_FALSE(saveMeshFile(dir.file("b.off"), nullptr, nullptr));
    EXPECT_EQ(out.take(), "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.stl")));
    // The temp directory stays empty: neither a.stl nor b.off was created.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    // meshtest::texts joins the sink's messages with " | ", as the expected string shows.
    EXPECT_EQ(meshtest::texts(sink),
              "SaveMesh: cannot save \"" + dir.file("a.stl") +
                  "\": the extension must be off, wrl, obj or ply2. | "
                  "SaveMesh: cannot write the file /no/such/folder/a.obj | "
                  "SaveMesh: cannot write the file /no/such/folder/a.wrl | "
                  "SaveMesh: there is no mesh to save.");
}

// Under a comma-decimal locale the readers must still parse "0.5", and the writers must still
// write a period.
TEST(MeshFilesLocale, EveryReaderAndWriterUnderACommaLocale)
{
    qmtest::CommaDecimalLocale comma;
    // The test is skipped rather than failed when the machine cannot switch to such a locale.
    if (!comma.ok())
        GTEST_SKIP() << "no comma-decimal locale on this machine";
    meshtest::RecordingStatusPanes bar;
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("h.obj"), "v 0.5 0 0\nv 1.5 0 0\nv 0.5 1.25 0\nf 1 2 3\n");
    qmtest::writeFile(dir.file("h.off"), "OFF\n3 1 0\n0.5 0 0\n1.5 0 0\n0.5 1.25 0\n3 0 1 2\n");
    qmtest::writeFile(dir.file("h.wrl"), "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet {\n"
                                         "coord Coordinate { point [ 0.5 0 0, 1.5 0 0, 0.5 1.25 0 ] }\n"
                                         "coordIndex [ 0, 1, 2, -1 ] } }\n");
    for (const char* name : {"h.obj", "h.off", "h.wrl"}) {
        SCOPED_TRACE(name);
        auto mesh = meshtest::loadFile(dir.file(name));
        ASSERT_TRUE(mesh);
        // The box of the three points has its centre at (1, 0.625, 0). The first point minus that
        // centre is (-0.5, -0.625, 0), shown with four decimals.
        EXPECT_EQ(bar.paneText(7), "[-0.5000, -0.6250, 0.0000]");
        // denormalize brings the points back to file coordinates, so vertex 2 reads (0.5, 1.25, 0)
        // again.
        mesh->denormalize();
        EXPECT_EQ(meshtest::listsOf(*mesh).points[2], (std::array<double, 3>{0.5, 1.25, 0.0}));
    }
    auto mesh = meshtest::loadFile(dir.file("h.obj"));
    ASSERT_TRUE(mesh);
    for (const char* name : {"o.obj", "o.off", "o.wrl", "o.ply2"})
        ASSERT_TRUE(saveMeshFile(dir.file(name), mesh.get(), nullptr));
    EXPECT_EQ(qmtest::readFile(dir.file("o.obj")), "v 0.5 0 0\nv 1.5 0 0\nv 0.5 1.25 0\nf 1 2 3\n");
    EXPECT_EQ(qmtest::readFile(dir.file("o.off")), "OFF\n3 1 0\n0.5 0 0\n1.5 0 0\n0.5 1.25 0\n3 0 1 2\n");
    // PLY2 writes the centred points: (0.5 - 1, 0 - 0.625, 0) = (-0.5, -0.625, 0).
    EXPECT_EQ(qmtest::readFile(dir.file("o.ply2")), "3\n1\n-0.5 -0.625 0\n0.5 -0.625 0\n-0.5 0.625 0\n3 0 1 2\n");
    const std::string wrl = qmtest::readFile(dir.file("o.wrl"));
    EXPECT_NE(wrl.find("0.5 1.25 0,"), std::string::npos);
    // No "0,5" anywhere shows that no coordinate was formatted with the locale's decimal comma;
    // the commas in the file only separate points.
    EXPECT_EQ(wrl.find("0,5"), std::string::npos);
}
