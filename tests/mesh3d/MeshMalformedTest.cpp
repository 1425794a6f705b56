// Malformed and degenerate mesh files: each gives a clear message and no mesh, or a valid mesh.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "tests/mesh3d/MeshTestUtil.h"
#include "tests/common/TestUtil.h"

using platform::testing::RecordingMessageSink;

namespace {

// One file to load, the messages it must produce, and whether the load must fail.
struct BadFile {
    const char* name;  // the file name (its extension chooses the reader)
    std::string content;
    std::string message;  // "<path>" stands for the file's path; empty: no message
    int facets;           // facets of the resulting mesh; -1: the load fails
};

// Replaces every "<path>" with the real path. The search resumes after the inserted text, so a
// path that itself contains "<path>" is not replaced again.
std::string withPath(std::string text, const std::string& path)
{
    const std::string key = "<path>";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + path.size()))
        text.replace(at, key.size(), path);
    return text;
}

}  // namespace

// Each file must produce exactly its expected messages. It either fails with no mesh, or gives a
// valid mesh with the expected number of facets. Messages are joined with " | ", as the allbad
// case shows.
TEST(MeshMalformed, EveryCaseGivesAMessageOrAValidMesh)
{
    const std::vector<BadFile> cases = {
        {"empty.off", "", "LoadMesh: <path>: the file is empty", -1},
        {"keyword.off", "PLY\n3 1 0\n", "LoadMesh: <path>, line 1: not an OFF file (it does not start with \"OFF\")", -1},
        {"binary.off", "OFF BINARY\n", "LoadMesh: <path>, line 1: binary OFF files are not supported", -1},
        {"nocounts.off", "OFF\n", "LoadMesh: <path>, line 1: the counts of points and facets are missing", -1},
        {"badcount.off", "OFF\n3 x 0\n", "LoadMesh: <path>, line 2: bad count \"x\"", -1},
        {"negative.off", "OFF\n-3 1 0\n", "LoadMesh: <path>, line 2: bad count \"-3\"", -1},
        {"huge.off", "OFF\n900000000 900000000 0\n0 0 0\n",
         "LoadMesh: <path>, line 2: the file is too short for 900000000 points and 900000000 facets", -1},
        {"truncated.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n", "LoadMesh: <path>, line 4: the file ends after 2 of 3 points", -1},
        {"nofacets.off", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
         "LoadMesh: <path>, line 6: the file ends after 1 of 2 facets", -1},
        {"nan.off", "OFF\n3 1 0\n0 0 0\nnan 0 0\n0 1 0\n3 0 1 2\n", "LoadMesh: <path>, line 4: bad coordinate \"nan\"", -1},
        {"short.off", "OFF\n3 1 0\n0 0 0\n1 0\n0 1 0\n3 0 1 2\n",
         "LoadMesh: <path>, line 4: a point needs three coordinates", -1},
        {"comma.off", "OFF\n3 1 0\n0 0 0\n1,5 0 0\n0 1 0\n3 0 1 2\n", "LoadMesh: <path>, line 4: bad coordinate \"1,5\"", -1},
        {"allbad.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 5\n",
         "LoadMesh: <path>, line 6: index 5 is out of range (3 points); the facet was skipped. | "
         "LoadMesh: <path> holds no facets",
         -1},
        {"twocorners.off", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n2 0 1\n",
         "LoadMesh: <path>, line 7: a facet needs three corners, this one has 2; the facet was skipped.", 1},
        {"missingcorner.off", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n4 0 1 2\n",
         "LoadMesh: <path>, line 7: the facet lists 3 of its 4 corners; the facet was skipped.", 1},
        // Three facets on one edge: the third cannot join the surface.
        {"nonmanifold.off",
         "OFF\n5 3 0\n0 0 0\n1 0 0\n0 1 0\n0 -1 0\n0 0 1\n3 0 1 2\n3 1 0 3\n3 0 1 4\n",
         "LoadMesh: <path>, line 10: the facet cannot join the surface (a non-manifold edge or vertex, or an orientation against its neighbours); the facet was skipped.", 2},
        // Two facets meeting only at a vertex, then a third that would pinch it.
        {"flipped.off", "OFF\n4 2 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n3 0 1 2\n3 1 2 3\n",
         "LoadMesh: <path>, line 8: the facet cannot join the surface (a non-manifold edge or vertex, or an orientation against its neighbours); the facet was skipped.", 1},
        {"unused.off", "OFF\n5 1 0\n0 0 0\n1 0 0\n9 9 9\n0 1 0\n8 8 8\n3 0 1 3\n", "", 1},
        // A facet at one point, then two facets on the same three points (a closed pillow)
        // through that point: the builder takes them all, and the point is given to each fan on
        // its own so that the surface stays sound; every facet is kept.
        {"pillow.off", "OFF\n5 3 0\n0 0 0\n1 0 0\n0 1 0\n-1 0 0\n0 -1 0\n3 0 3 4\n3 0 1 2\n3 0 2 1\n", "", 3},
        // A pillow closing around a point that already has a fan, then a facet on that fan: the
        // builder alone never finished this one.
        {"pillowinfan.off",
         "OFF\n8 5 0\n0 0 0\n2 0 0\n1 2 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n1 1 0\n"
         "3 1 3 7\n3 2 7 6\n3 0 4 7\n3 1 7 3\n3 4 6 7\n",
         "", 5},
        // The pillow first: the facet at its point is kept as well.
        {"pillowfirst.off", "OFF\n5 3 0\n0 0 0\n1 0 0\n0 1 0\n-1 0 0\n0 -1 0\n3 0 1 2\n3 0 2 1\n3 0 3 4\n", "", 3},
        {"pillow.obj", "v 0 1 0\nv 1 1 0\nv 1 1 3\nv 0 1 0\nv 2 2 2\nf 3 4 2\nf 1 2 5\nf 2 4 3\n", "", 3},
        {"points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", "LoadMesh: <path> holds no facets", -1},
        {"empty.obj", "", "LoadMesh: <path> holds no facets", -1},
        // Finite coordinates whose box is not: its size, centre or diagonal would overflow.
        {"hugebox.off", "OFF\n3 1 0\n0 0 0\n1e308 0 0\n0 1 0\n3 0 1 2\n",
         "LoadMesh: <path>, line 4: the point makes the bounding box of the mesh infinite", -1},
        {"hugecentre.off", "OFF\n3 1 0\n1.7e308 0 0\n1.7e308 1 0\n1.7e308 0 1\n3 0 1 2\n",
         "LoadMesh: <path>, line 3: the point makes the bounding box of the mesh infinite", -1},
        {"widebox.obj", "v 0 0 0\nv -1e154 0 0\n# far\nv 1e154 1 0\nf 1 2 3\n",
         "LoadMesh: <path>, line 4: the point makes the bounding box of the mesh infinite", -1},
        {"largebox.obj", "v 0 0 0\nv -1e150 0 0\nv 1e150 1 0\nf 1 2 3\n", "", 1},
        {"hugebox.wrl", "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0\n"
                        "1 0 0,\n0 1e308\n0 ] }\ncoordIndex [ 0 1 2 -1 ] } }",
         "LoadMesh: <path>, line 5: the point makes the bounding box of the mesh infinite", -1},
        {"shortv.obj", "v 0 0\nv 1 0 0\n", "LoadMesh: <path>, line 1: a point needs three coordinates", -1},
        {"infv.obj", "v 0 0 inf\n", "LoadMesh: <path>, line 1: bad coordinate \"inf\"", -1},
        {"binary.obj", std::string("v 0 0 0\n\0\xff\x01 f 1 2 3\n", sizeof("v 0 0 0\n\0\xff\x01 f 1 2 3\n") - 1), "LoadMesh: <path> holds no facets", -1},
        {"v1.wrl", "#VRML V1.0 ascii\n", "WRL Parsing: not version2.0", -1},
        {"empty.wrl", "", "WRL Parsing: not version2.0", -1},
        {"noindex.wrl", "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0 ] } } }",
         "WRL_parser: coordIndex not found!", -1},
        {"badpoint.wrl", "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet {\ncoord Coordinate { point [ 0 0 zero ] } } }",
         "LoadMesh: <path>, line 3: bad coordinate \"zero\"", -1},
        {"partial.wrl", "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0 1 0 0 1 ] }\n"
                        "coordIndex [ 0 1 2 -1 ] } }",
         "LoadMesh: <path>, line 2: the point list does not hold whole points", -1},
        {"range.wrl", "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0 1 0 0 0 1 0 ] }\n"
                      "coordIndex [ 0 1 2 -1 0 2 7 -1 ] } }",
         "LoadMesh: <path>, line 3: face 1: index 7 is out of range (3 points); the facet was skipped.", 1},
        {"use.wrl", "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord USE C coordIndex [ 0 1 2 ] } }",
         "LoadMesh: <path>, line 2: only an inline \"coord Coordinate\" node is supported, not \"USE\"", -1},
        {"unclosed.wrl", "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0 1 0 0 0 1 0 ",
         "WRL_parser: coordIndex not found!", -1},
        {"nopointlist.wrl", "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point ] } } }",
         "WRL_parser: [ not found!", -1},
        {"noindexlist.wrl", "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0 ] }\n"
                            "coordIndex }}",
         "WRL_parser: [ not found!", -1},
        {"endsatpoint.wrl", "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point",
         "WRL_parser: [ not found!", -1},
    };
    qmtest::TempDir dir;
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        qmtest::writeFile(path, c.content);
        RecordingMessageSink sink;
        // Captures what the load writes to stderr, and take() drops it, so the table run prints
        // nothing.
        qmtest::StderrCapture quiet;
        Enriched_polyhedron* mesh = nullptr;
        const bool ok = LoadMesh(path, mesh, true, 1.0, true);
        quiet.take();
        // The loader hands the mesh out through the pointer. Wrapping it frees the mesh even when
        // a later assertion ends the case early.
        std::unique_ptr<Enriched_polyhedron> owned(mesh);
        EXPECT_EQ(meshtest::texts(sink), withPath(c.message, path));
        if (c.facets < 0) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(mesh, nullptr);
        } else {
            ASSERT_TRUE(ok);
            ASSERT_NE(mesh, nullptr);
            EXPECT_TRUE(mesh->is_valid());
            EXPECT_EQ(static_cast<int>(mesh->size_of_facets()), c.facets);
            // One handle per vertex shows the loaded mesh was numbered.
            EXPECT_EQ(mesh->size_of_vertices(), mesh->m_vertexHandles.size());
            // A vertex with no halfedge would be a point no facet uses, and none may survive the
            // load.
            for (auto v = mesh->vertices_begin(); v != mesh->vertices_end(); ++v)
                EXPECT_TRUE(v->halfedge() != Enriched_polyhedron::Halfedge_handle());
        }
    }
}

TEST(MeshMalformed, FolderInPlaceOfAFile)
{
    RecordingMessageSink sink;
    qmtest::TempDir dir;
    std::filesystem::create_directory(dir.file("x.off"));
    Enriched_polyhedron* mesh = nullptr;
    // A directory at the file's path must fail with exactly one message and no mesh.
    EXPECT_FALSE(LoadMesh(dir.file("x.off"), mesh, true, 1.0, true));
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(sink.messages.size(), 1u);
}

// Mutated copies of the fixtures (bytes changed, cut, repeated): every load ends with a
// message and no mesh, or with a valid mesh whose vertices all lie on facets.
TEST(MeshMalformed, MutatedFilesNeverBreakTheLoad)
{
    // A fixed seed makes every round repeat exactly, so a failure can be reproduced.
    std::mt19937 random(20131);
    // The alphabet has 29 characters, F appearing twice, so random() mod 29 can pick each of them.
    const char* const alphabet = "0123456789 -.\n#/[]{},eE+fvOFF";
    qmtest::TempDir dir;
    int loaded = 0, refused = 0;
    for (const char* name : {"tetrahedron.off", "cube_quads.off", "two_triangles.obj", "two_shapes.wrl"}) {
        const std::string original = qmtest::readFile(qmtest::dataPath(std::string("mesh3d/") + name));
        ASSERT_FALSE(original.empty());
        const std::string extension = std::string(name).substr(std::string(name).rfind('.'));
        for (int round = 0; round < 150; ++round) {
            std::string text = original;
            const int edits = 1 + static_cast<int>(random() % 4);
            // Each round applies one to four edits, and stops early if the text has been erased to
            // nothing. The position is always inside the current text.
            for (int e = 0; e < edits && !text.empty(); ++e) {
                const std::size_t at = random() % text.size();
                switch (random() % 4) {
                    case 0: text[at] = alphabet[random() % 29]; break;
                    // Erasing 1 to 12 bytes is clipped at the end of the text.
                    case 1: text.erase(at, 1 + random() % 12); break;
                    // This repeats up to 20 bytes at the same position; substr clips the repeat at
                    // the end.
                    case 2: text.insert(at, text.substr(at, 1 + random() % 20)); break;
                    // This inserts a number from -20 to 19, which can break counts or indices.
                    default: text.insert(at, std::to_string(static_cast<int>(random() % 40) - 20)); break;
                }
            }
            // The trace carries the mutated text, so a failure shows the exact input.
            SCOPED_TRACE(name + std::string(" round ") + std::to_string(round) + ":\n" + text);
            // Each round overwrites the same file. The extension keeps the original's reader.
            const std::string path = dir.file("m" + extension);
            qmtest::writeFile(path, text);
            RecordingMessageSink sink;
            qmtest::StderrCapture quiet;
            qmtest::StdoutCapture out;
            Enriched_polyhedron* mesh = nullptr;
            const bool ok = LoadMesh(path, mesh, true, 0.0, true);
            quiet.take();
            out.take();
            std::unique_ptr<Enriched_polyhedron> owned(mesh);
            if (!ok) {
                ++refused;
                EXPECT_EQ(mesh, nullptr);
                EXPECT_FALSE(sink.messages.empty());
                continue;
            }
            ++loaded;
            ASSERT_NE(mesh, nullptr);
            EXPECT_TRUE(mesh->is_valid());
            EXPECT_GT(mesh->size_of_facets(), 0u);
            for (auto v = mesh->vertices_begin(); v != mesh->vertices_end(); ++v)
                EXPECT_TRUE(v->halfedge() != Enriched_polyhedron::Halfedge_handle());
            // A facet with n corners fans into n − 2 triangles. The triangle count is therefore
            // the total number of corners, the last facet start, minus two per facet; for example,
            // six quads give 24 − 12 = 12.
            EXPECT_EQ(static_cast<std::size_t>(mesh->triangleCount()),
                      mesh->m_facetCornerStart.back() - 2 * mesh->size_of_facets());
            // Every index must name an existing slot.
            for (unsigned slot : mesh->m_triangleIndices)
                EXPECT_LT(slot, static_cast<unsigned>(mesh->slotCount()));
        }
    }
    // The mutations reach both outcomes.
    EXPECT_GT(loaded, 0);
    // Both outcomes must occur at least once. Otherwise the mutations would not test both the
    // refusal path and the loading path.
    EXPECT_GT(refused, 0);
}
