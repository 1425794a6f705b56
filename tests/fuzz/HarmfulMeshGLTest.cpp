// Files the fuzzers found harmful, opened through the 3D document with its view on a real OpenGL
// canvas: the mesh that once hung the load now loads whole, and a camera view file with a value
// beyond a float's range is refused with a message while the view stays as it was.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cstdlib>
#include <memory>

#include "support/AppSettings.h"
#include "support/gl/GLBitmapFont.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/Trackball.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

namespace {

// Builds a path inside the fuzz seed corpus, rooted at QM_SOURCE_DIR or else at the working
// directory.
std::string corpusFile(const std::string& name)
{
    const char* source = std::getenv("QM_SOURCE_DIR");
    return std::string(source ? source : ".") + "/tests/fuzz/corpus/" + name;
}

// Each test starts with a shown 200 x 200 view whose document has loaded a tetrahedron and drawn
// it once. When no OpenGL is available, the test is skipped before any of this is built.
class HarmfulFiles3D : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CMosk_3Dview::openGLAvailable())
            GTEST_SKIP() << "no OpenGL";
        // The settings' start folder and the GL start folder both take the source directory.
        settings.m_startFolder = std::getenv("QM_SOURCE_DIR");
        previousSettings = setCurrentAppSettings(&settings);
        g_glStartFolder = settings.m_startFolder;
        view = std::make_unique<CMosk_3Dview>();
        view->attachDocument(&doc);
        view->resize(200, 200);
        view->show();
        // Waits for the window to be exposed so that the GL canvas can draw before the load and
        // the first grab.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Links the document back to this view, so document commands such as loading a camera view
        // reach it.
        doc.m_pView = view.get();
        qmtest::StdoutCapture out;
        ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath("mesh3d/tetrahedron.off")));
        out.take();
        // This first grab draws a frame; only after it is the view expected to report GL as ready.
        grab();
        ASSERT_TRUE(view->m_glReady);
    }
    void TearDown() override
    {
        // Destroys the view before the settings are restored and the GL defaults reset.
        view.reset();
        setCurrentAppSettings(previousSettings);
        resetGLSupportDefaults();
    }
    // Converts each frame to one format so that two grabs can be compared whole with ==.
    QImage grab() { return view->grabFrame().convertToFormat(QImage::Format_RGB32); }

    platform::testing::RecordingMessageSink messages;
    platform::testing::ScriptedDialogBackend dialogs;
    MoskFalAppSettings settings;
    MoskFalAppSettings* previousSettings = nullptr;
    CMosk_3Ddoc doc;
    std::unique_ptr<CMosk_3Dview> view;
};

}  // namespace

TEST_F(HarmfulFiles3D, ACameraViewBeyondAFloatIsRefusedAndTheViewStaysAsItWas)
{
    // Moves the camera away from its defaults, so a refused load that reset or overwrote them
    // would be caught.
    view->firstCamera().zoom = 2.5f;
    view->firstCamera().translation[0] = 12.0f;
    const QImage before = grab();
    const std::string path = corpusFile("cmv/big.cmv");
    // Queues the answer that the command's file dialog will return.
    dialogs.fileAnswers.push_back(path);
    qmtest::StdoutCapture out;
    doc.runCommand(doc3d::ID_LOAD_CAMERA_VIEW);
    out.take();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, path + ": line 1: out of range: 1e300");
    EXPECT_FLOAT_EQ(view->firstCamera().zoom, 2.5f);
    EXPECT_FLOAT_EQ(view->firstCamera().translation[0], 12.0f);
    EXPECT_EQ(grab(), before);
}

TEST_F(HarmfulFiles3D, TheMeshThatHungTheLoadOpensWhole)
{
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    ASSERT_TRUE(doc.loadAnotherMesh(corpusFile("mesh_off/hang_pillow_closing_in_a_fan.off")));
    out.take();
    // The loader reports the duplicated point on standard error. The test looks for that note
    // anywhere in the captured text, and no message box may appear.
    const std::string console = err.take();
    EXPECT_NE(console.find("LoadMesh: 1 points where separate fans of facets meet were duplicated\n"), std::string::npos)
        << console;
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_NE(doc.m_pMesh, nullptr);
    EXPECT_TRUE(doc.m_pMesh->is_valid());
    EXPECT_EQ(doc.m_pMesh->size_of_facets(), 5u);
    // Draws the loaded mesh, so a failure while rendering it would surface in this test too.
    grab();
}
