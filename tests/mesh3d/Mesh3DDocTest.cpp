// The 3D document saves its mesh through SaveMesh.
#include <gtest/gtest.h>

#include <filesystem>

#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/testing/Fakes.h"
#include "tests/support/TestUtil.h"

TEST(Mesh3DDoc, SavesItsMeshWithoutChangingIt)
{
    platform::testing::RecordingMessageSink sink;
    qmtest::TempDir dir;
    qmtest::StdoutCapture out;
    CMosk_3Ddoc doc;
    ASSERT_TRUE(LoadMesh(qmtest::dataPath("mesh3d/tetrahedron.off"), doc.m_pMesh, true, doc.m_normalizeFactor, true));
    ASSERT_NE(doc.m_pMesh, nullptr);
    const double x = doc.m_pMesh->vertices_begin()->point().x();

    ASSERT_TRUE(doc.SaveMesh(dir.file("copy.obj"), doc.m_pMesh));
    EXPECT_EQ(qmtest::readFile(dir.file("copy.obj")),
              "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n");
    EXPECT_EQ(doc.m_pMesh->vertices_begin()->point().x(), x);
    EXPECT_FALSE(doc.SaveMesh(dir.file("copy.stl"), doc.m_pMesh));
    EXPECT_FALSE(std::filesystem::exists(dir.file("copy.stl")));
    ASSERT_EQ(sink.messages.size(), 1u);
    out.take();
}
