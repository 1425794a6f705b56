// The 3D document saves its mesh through SaveMesh (a WRL save reads its view's rotation).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/AppSettings.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/testing/Fakes.h"
#include "res/Resources.h"
#include "tests/mesh3d/MeshTestUtil.h"
#include "tests/common/TestUtil.h"

// An OBJ save writes the four vertices and the four faces with 1-based indices. An STL save
// returns false, creates no file and posts exactly one message.
TEST(Mesh3DDoc, SavesItsMeshWithoutChangingIt)
{
    platform::testing::RecordingMessageSink sink;
    qmtest::TempDir dir;
    qmtest::StdoutCapture out;
    CMosk_3Ddoc doc;
    ASSERT_TRUE(LoadMesh(qmtest::dataPath("mesh3d/tetrahedron.off"), doc.m_pMesh, true, doc.m_normalizeFactor, true));
    ASSERT_NE(doc.m_pMesh, nullptr);
    // The first vertex's x is kept to prove the save leaves the mesh's points as they were.
    const double x = doc.m_pMesh->vertices_begin()->point().x();

    ASSERT_TRUE(doc.SaveMesh(dir.file("copy.obj"), doc.m_pMesh));
    EXPECT_EQ(qmtest::readFile(dir.file("copy.obj")),
              "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n");
    EXPECT_EQ(doc.m_pMesh->vertices_begin()->point().x(), x);
    EXPECT_FALSE(doc.SaveMesh(dir.file("copy.stl"), doc.m_pMesh));
    EXPECT_FALSE(std::filesystem::exists(dir.file("copy.stl")));
    ASSERT_EQ(sink.messages.size(), 1u);
    // The save log is drained unchecked; only the file and the messages are asserted.
    out.take();
}

namespace {

// Copies a data fixture byte for byte into the temporary folder, so the batch load sees it under a
// chosen name and extension.
void copyFixture(const std::string& fixture, const std::string& to)
{
    qmtest::writeFile(to, qmtest::readFile(qmtest::dataPath(fixture)));
}

}  // namespace

// Of a.obj, b.OBJ and c.off, only a.obj is loaded: the log reports 1 file, and the pool's single
// mesh is named after a.obj.
TEST(Mesh3DDoc, BatchLoadTakesOnlyObjFilesAndThePoolOwnsEachMeshOnce)
{
    platform::testing::RecordingMessageSink sink;
    qmtest::TempDir dir;
    copyFixture("mesh3d/two_triangles.obj", dir.file("a.obj"));
    copyFixture("mesh3d/two_triangles.obj", dir.file("b.OBJ"));
    copyFixture("mesh3d/tetrahedron.off", dir.file("c.off"));
    std::vector<Enriched_polyhedron*> released;
    // The hook records every mesh the document releases, so deletions can be counted. It captures
    // the local vector by reference.
    mesh3DViewHooks().meshReleased = [&](CMosk_3Ddoc&, Enriched_polyhedron* m) { released.push_back(m); };
    {
        CMosk_3Ddoc doc;
        qmtest::StdoutCapture out;
        ASSERT_TRUE(doc.OnOpenDocument(dir.file("c.off")));
        Enriched_polyhedron* opened = doc.m_pMesh;
        doc.batchLoadMesh(dir.path());
        std::string log = out.take();
        EXPECT_NE(log.find("\n1 mesh files have been loaded.\n"), std::string::npos) << log;
        ASSERT_EQ(doc.m_meshPool.size(), 1u);
        EXPECT_EQ(doc.m_pMesh, doc.m_meshPool[0]);
        // The batch released the mesh opened from c.off, and only once.
        EXPECT_EQ(released, std::vector<Enriched_polyhedron*>{opened});
        EXPECT_EQ(doc.m_pMesh->m_name, dir.file("a.obj"));

        // Replacing the pool's first entry deletes it once and takes it out of the pool.
        qmtest::StdoutCapture again;
        Enriched_polyhedron* first = doc.m_pMesh;
        // Loading over the pool's first entry empties the pool and releases that entry.
        ASSERT_TRUE(doc.loadAnotherMesh(dir.file("c.off")));
        EXPECT_TRUE(doc.m_meshPool.empty());
        EXPECT_EQ(released.back(), first);
        // A batch load again, then the document closes with its pool.
        doc.batchLoadMesh(dir.path());
        again.take();
        ASSERT_EQ(doc.m_meshPool.size(), 1u);
        // Cleared here so that, after the scope, only the destructor's releases are counted.
        released.clear();
    }
    // The document's destructor released the pool (ASan reports any double delete or leak).
    EXPECT_EQ(released.size(), 1u);
    // The hook lives past this test and captures a local vector, so it is cleared before the
    // vector goes out of scope.
    mesh3DViewHooks().meshReleased = nullptr;
    EXPECT_TRUE(sink.messages.empty()) << meshtest::texts(sink);
}

TEST(Mesh3DDoc, AFailedLoadKeepsTheCurrentMeshAndABatchSkipsBrokenFiles)
{
    platform::testing::RecordingMessageSink sink;
    qmtest::TempDir dir;
    qmtest::StdoutCapture out;
    CMosk_3Ddoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath("mesh3d/tetrahedron.off")));
    Enriched_polyhedron* kept = doc.m_pMesh;
    // The face names vertices 2 and 3, but the file defines only one vertex, so the load fails.
    qmtest::writeFile(dir.file("broken.obj"), "v 0 0 0\nf 1 2 3\n");
    // The single load runs before the batch, so its messages come first in the sink.
    const bool loaded = doc.loadAnotherMesh(dir.file("broken.obj"));
    // A folder whose only .obj file is broken: reported, and the document keeps its mesh.
    doc.batchLoadMesh(dir.path());
    const std::string log = out.take();
    EXPECT_FALSE(loaded);
    EXPECT_EQ(doc.m_pMesh, kept);
    // Each load reports its file's faults; the batch adds its own line.
    ASSERT_EQ(sink.messages.size(), 5u) << meshtest::texts(sink);
    // The fifth message is the batch's own line naming the broken file; the earlier four come from
    // the file's faults.
    EXPECT_EQ(sink.messages[4].text, "error occur when loading mesh from : " + dir.file("broken.obj"));
    EXPECT_NE(log.find("0 mesh files have been loaded.\n"), std::string::npos) << log;
}

// An STL file is refused without any message. The upper-case .PLY gets past the open and is
// refused by LoadMesh with its own message. In both cases the document holds no mesh.
TEST(Mesh3DDoc, OpenRefusesOtherExtensionsAndPlyWithLoadMeshsMessage)
{
    platform::testing::RecordingMessageSink sink;
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("model.PLY"), "ply\n");
    qmtest::writeFile(dir.file("model.stl"), "solid\n");
    qmtest::StdoutCapture out;
    CMosk_3Ddoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(dir.file("model.stl")));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_FALSE(doc.OnOpenDocument(dir.file("model.PLY")));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "LoadMesh: extension not supported");
    EXPECT_EQ(doc.m_pMesh, nullptr);
    out.take();
}

TEST(Mesh3DDoc, SaveAsAsksBeforeOverwritingAndCtrlSSavesNothing)
{
    platform::testing::RecordingMessageSink sink;
    platform::testing::ScriptedDialogBackend dialogs;
    qmtest::TempDir dir;
    qmtest::StdoutCapture out;
    CMosk_3Ddoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath("mesh3d/tetrahedron.off")));
    // Ctrl+S returns true but opens no file dialog and posts no message.
    EXPECT_TRUE(doc.runCommand(res::ID_FILE_SAVE));
    EXPECT_TRUE(dialogs.fileRequests.empty());
    EXPECT_TRUE(sink.messages.empty());

    // An OK/Cancel question with the warning icon; Cancel leaves the file on disk as it was.
    qmtest::writeFile(dir.file("copy.obj"), "old contents\n");
    // The sink answers the question as soon as it is asked, so the answer is set before the
    // command runs.
    sink.okCancelAnswer = platform::kCancel;
    // One queued file answer per Save As; each command uses the next one.
    dialogs.fileAnswers.push_back(dir.file("copy.obj"));
    EXPECT_TRUE(doc.runCommand(res::ID_FILE_SAVE_AS));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].kind, platform::MessageKind::OkCancel);
    EXPECT_EQ(sink.messages[0].title, "Quillmor");
    EXPECT_EQ(sink.messages[0].text, "Overwrite original model?");
    EXPECT_EQ(qmtest::readFile(dir.file("copy.obj")), "old contents\n");

    sink.okCancelAnswer = platform::kOk;
    dialogs.fileAnswers.push_back(dir.file("copy.obj"));
    // After OK the file holds the same OBJ text as a direct save, and the document's path moves to
    // the new file.
    doc.runCommand(res::ID_FILE_SAVE_AS);
    EXPECT_EQ(qmtest::readFile(dir.file("copy.obj")),
              "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n");
    // The second dialog proposed the document's path.
    EXPECT_EQ(dialogs.fileRequests[0].initialName, qmtest::dataPath("mesh3d/tetrahedron.off"));
    EXPECT_EQ(doc.m_meshPath, dir.file("copy.obj"));
    out.take();
}

TEST(Mesh3DDoc, AWrlSaveTurnsOnlySavedPointsByTheViewsRotation)
{
    platform::testing::RecordingMessageSink sink;
    MoskFalAppSettings settings;
    // The previous settings are kept and restored at the end, because the global would otherwise
    // point at this local after the test.
    MoskFalAppSettings* previous = setCurrentAppSettings(&settings);
    qmtest::TempDir dir;
    CMosk_3Ddoc doc;
    CMosk_3Dview view;
    // The view is attached so that a WRL save can read the rotation of its trackball.
    view.attachDocument(&doc);
    {
        qmtest::StdoutCapture out;
        ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath("mesh3d/tetrahedron.off")));
        out.take();
    }
    // The camera turned a quarter about y, as OpenGL is handed it: x goes to -z.
    double* m = view.trackball()->m_matrix.a;
    // Zeroing all 16 entries first leaves a pure rotation with no translation. In column-major
    // order, (x, y, z) turns into (-z, y, x).
    std::fill(m, m + 16, 0.0);
    m[2] = -1.0;
    m[5] = 1.0;
    m[8] = 1.0;
    m[15] = 1.0;
    const std::string head =
        "#VRML V2.0 utf8\n# File written with the help of the CGAL Library\n#-- Begin of file header\nGroup {\n"
        "    children [\n        Shape {\n          appearance DEF A1 Appearance {\n            material Material {\n"
        "              diffuseColor .6 .5 .9\n            }\n         }\n            appearance\n"
        "                Appearance {\n                    material DEF Material Material {}\n                }\n"
        "            geometry NULL\n        }\n        #-- End of file header\n"
        "        Group {\n            children [\n                Shape {\n                    appearance USE A1\n"
        "                    geometry\n                        IndexedFaceSet {\n"
        "                            convex FALSE\n                            solid  FALSE\n"
        "                            coord  Coordinate {\n                                point [\n";
    const std::string tail =
        "                                ]\n                            }\n                            coordIndex [\n"
        "                                0, 2, 1, -1,\n                                0, 1, 3, -1,\n"
        "                                0, 3, 2, -1,\n                                1, 2, 3, -1,\n"
        "                            ]\n                        }\n                }\n            ]\n        }\n"
        "        #-- Begin of file footer\n    ]\n}\n#-- End of file footer\n";
    const std::string point = "                                    ";
    // Without saved points the file holds the positions as they are, unturned; with them it holds
    // the saved points turned (the rows of the 3 x 3 are the matrix's first three columns) and
    // moved back to the file's coordinates.
    const struct {
        bool saved;
        std::string points;
    } cases[] = {
        {false, point + "0 0 0,\n" + point + "1 0 0,\n" + point + "0 1 0,\n" + point + "0 0 1,\n"},
        {true, point + "1 0 0,\n" + point + "1 0 1,\n" + point + "1 1 0,\n" + point + "0 0 0,\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        // Points are saved only in the second case. The unsaved case must therefore run first,
        // since saved points stay saved.
        if (c.saved)
            doc.m_pMesh->saveOriginalPoints();
        // Worked case: vertex 3 at (0, 0, 1) turns into (-1, 0, 0). With the +1 shift in x that
        // the expected lines show, it is written as 0 0 0.
        const auto before = meshtest::listsOf(*doc.m_pMesh).points;
        qmtest::StdoutCapture out;
        const bool saved = doc.SaveMesh(dir.file("t.wrl"), doc.m_pMesh);
        EXPECT_EQ(out.take(), "model saved to : " + dir.file("t.wrl") + "\n");
        ASSERT_TRUE(saved);
        EXPECT_EQ(qmtest::readFile(dir.file("t.wrl")), head + c.points + tail);
        // Either way the live points match those taken before the save.
        EXPECT_EQ(meshtest::listsOf(*doc.m_pMesh).points, before);
    }
    EXPECT_TRUE(sink.messages.empty()) << meshtest::texts(sink);
    // Restored before the local settings are destroyed.
    setCurrentAppSettings(previous);
}
