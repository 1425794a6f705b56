// The 3D document opens mesh files through LoadMesh and saves through SaveMesh.
#include <gtest/gtest.h>

#include <filesystem>

#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "platform/testing/Fakes.h"
#include "tests/support/TestUtil.h"

TEST(Mesh3DDoc, OpensMeshFilesAndRefusesPly)
{
    platform::testing::RecordingMessageSink sink;
    qmtest::TempDir dir;
    qmtest::StdoutCapture out;
    CMosk_3Ddoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath("mesh3d/tetrahedron.off")));
    ASSERT_NE(doc.m_pMesh, nullptr);
    EXPECT_EQ(doc.m_pMesh->size_of_facets(), 4u);
    Enriched_polyhedron* first = doc.m_pMesh;

    qmtest::writeFile(dir.file("model.PLY"), "ply\n");
    EXPECT_FALSE(doc.OnOpenDocument(dir.file("model.PLY")));
    EXPECT_EQ(doc.m_pMesh, first);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "LoadMesh: extension not supported");

    ASSERT_TRUE(doc.SaveMesh(dir.file("copy.obj"), doc.m_pMesh));
    EXPECT_EQ(qmtest::readFile(dir.file("copy.obj")),
              "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n");
    EXPECT_FALSE(doc.SaveMesh(dir.file("copy.stl"), doc.m_pMesh));
    EXPECT_FALSE(std::filesystem::exists(dir.file("copy.stl")));
    out.take();
}
