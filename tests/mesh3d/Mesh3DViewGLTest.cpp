// The 3D view on a real OpenGL canvas: what a paint draws (probed by pixel in grabs), the mouse
// on the canvas (trackball, wheel, picking), the status texts, and the document's meshes being
// replaced under a live view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QTest>
#include <QWheelEvent>

#include "support/AppSettings.h"
#include "support/gl/GLBitmapFont.h"
#include "support/gl/Texture.h"
#include "mesh3d/HarmonicField.h"
#include "mesh3d/MeshPicking.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/OptionFormView.h"
#include "mesh3d/ParametrizationDlg.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "mesh3d/core/MeshParameterization.h"
#include "platform/testing/Fakes.h"
#include "tests/mesh3d/MeshTestUtil.h"
#include "tests/common/TestUtil.h"

namespace {

constexpr int kSize = 200;

// A square of 100 x 100 units facing +z, centred on the origin.
const char* kSquare = "OFF\n4 2 0\n-50 -50 0\n50 -50 0\n50 50 0\n-50 50 0\n3 0 1 2\n3 0 2 3\n";
// Two such squares of 60 x 60: the front one (z = 0) listed first, the back one (z = -10) shifted
// 40 units right, so they overlap in a 20-unit band.
const char* kTwoSquares =
    "OFF\n8 4 0\n-50 -30 0\n10 -30 0\n10 30 0\n-50 30 0\n-10 -30 -10\n50 -30 -10\n50 30 -10\n-10 30 -10\n"
    "3 0 1 2\n3 0 2 3\n3 4 5 6\n3 4 6 7\n";
// The picking fan: corners at +-5, tips at +-50.
const char* kFan = "OFF\n6 4 0\n-5 -5 0\n5 -5 0\n5 5 0\n-5 5 0\n50 0 0\n-50 0 0\n3 0 1 2\n3 0 2 3\n3 1 4 2\n3 3 5 0\n";

class View3D : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CMosk_3Dview::openGLAvailable())
            GTEST_SKIP() << "no OpenGL";
        settings.m_startFolder = std::getenv("QM_SOURCE_DIR");
        settings.m_backColor = 0x000000;
        previousSettings = setCurrentAppSettings(&settings);
        g_glStartFolder = settings.m_startFolder;
        view = std::make_unique<CMosk_3Dview>();
        view->attachDocument(&doc);
        view->resize(kSize, kSize);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        grab();  // runs the GL set-up
        ASSERT_TRUE(view->m_glReady);
    }
    void TearDown() override
    {
        view.reset();
        setCurrentAppSettings(previousSettings);
        resetGLSupportDefaults();
    }

    void load(const char* off)
    {
        qmtest::writeFile(dir.file("m.off"), off);
        qmtest::StdoutCapture out;
        ASSERT_TRUE(LoadMesh(dir.file("m.off"), doc.m_pMesh, false, 1.0, true));
        out.take();
    }
    QImage grab() { return view->grabFrame().convertToFormat(QImage::Format_RGB32); }
    static int countNotBlack(const QImage& img)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0)
                    ++n;
        return n;
    }
    void mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* c = view->canvas();
        QMouseEvent e(type, QPointF(x, y), c->mapToGlobal(QPointF(x, y)), button, buttons, mods);
        QApplication::sendEvent(c, &e);
    }

    platform::testing::RecordingMessageSink messages;
    meshtest::RecordingStatusPanes panes;
    qmtest::TempDir dir;
    MoskFalAppSettings settings;
    MoskFalAppSettings* previousSettings = nullptr;
    CMosk_3Ddoc doc;
    std::unique_ptr<CMosk_3Dview> view;
};

}  // namespace

TEST_F(View3D, WithoutAMeshOnlyTheBackgroundAndTheAxesAreDrawn)
{
    view->firstCamera().zoom = 60.0f;  // unit axes 60 pixels long
    QImage img = grab();
    EXPECT_EQ(img.pixel(5, 5) & 0xFFFFFF, 0u);
    const QRgb xAxis = img.pixel(kSize / 2 + 30, kSize / 2);
    const QRgb yAxis = img.pixel(kSize / 2, kSize / 2 - 30);
    EXPECT_GT(qRed(xAxis), 150);
    EXPECT_LT(qGreen(xAxis), 80);
    EXPECT_GT(qGreen(yAxis), 150);
    EXPECT_LT(qRed(yAxis), 80);

    view->runCommand(view3d::ID_SHOW_AXES);
    EXPECT_FALSE(view->m_showAxes);
    EXPECT_EQ(countNotBlack(grab()), 0);
    EXPECT_TRUE(messages.messages.empty()) << meshtest::texts(messages);
}

TEST_F(View3D, ALitMeshCoversItsPixelsAndRepaintsDoNotTurnIt)
{
    load(kSquare);
    view->m_showAxes = false;
    QImage img = grab();
    const int covered = countNotBlack(img);
    EXPECT_GE(covered, 99 * 99);
    EXPECT_LE(covered, 101 * 101);
    const QRgb centre = img.pixel(kSize / 2, kSize / 2);
    EXPECT_GT(qRed(centre) + qGreen(centre), 100);
    EXPECT_EQ(img.pixel(kSize / 2 + 60, kSize / 2) & 0xFFFFFF, 0u);

    // A drag turns the model once; further paints leave it where it is.
    mouse(QEvent::MouseButtonPress, 100, 100, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, 130, 100, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 130, 100, Qt::LeftButton, Qt::NoButton);
    double m1[16], m2[16];
    view->trackball()->getMatrix(m1);
    EXPECT_NE(m1[0], 1.0);
    const QImage a = grab();
    const QImage b = grab();
    view->trackball()->getMatrix(m2);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m1[i], m2[i]);
    EXPECT_EQ(a, b);
    EXPECT_LT(countNotBlack(a), covered);  // turned away about y: narrower

    // A right double click restores the unturned view.
    mouse(QEvent::MouseButtonDblClick, 50, 50, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(grab(), img);
}

TEST_F(View3D, SurfacesHalfAUnitApartKeepTheirDepthOrder)
{
    // A square facing the eye at z = 0.5, listed first, and one half a unit behind it facing away
    // (drawn with the darker back material once culling is off): the front one must stay in front.
    load(
        "OFF\n8 4 0\n-50 -50 0.5\n50 -50 0.5\n50 50 0.5\n-50 50 0.5\n"
        "-50 -50 0\n50 -50 0\n50 50 0\n-50 50 0\n3 0 1 2\n3 0 2 3\n3 4 6 5\n3 4 7 6\n");
    view->m_showAxes = false;
    view->m_style.cullBack = false;
    const QRgb both = grab().pixel(kSize / 2 + 20, kSize / 2 + 20);
    // The front square alone.
    Enriched_polyhedron* front = nullptr;
    qmtest::writeFile(dir.file("front.off"), kSquare);
    {
        qmtest::StdoutCapture out;
        ASSERT_TRUE(LoadMesh(dir.file("front.off"), front, false, 1.0, true));
        out.take();
    }
    std::swap(front, doc.m_pMesh);
    view->meshChanged();
    const QRgb alone = grab().pixel(kSize / 2 + 20, kSize / 2 + 20);
    std::swap(front, doc.m_pMesh);
    view->meshChanged();
    delete front;
    EXPECT_NEAR(qRed(both), qRed(alone), 3);
    EXPECT_NEAR(qGreen(both), qGreen(alone), 3);
    EXPECT_GT(view->m_drawFar - view->m_drawNear, 1.0);
    EXPECT_LT(view->m_drawFar - view->m_drawNear, 1000.0);
}

TEST_F(View3D, TheGridBackgroundAKeyForTransparencyAndALoadedTexture)
{
    // The grid image of data/ is loaded at set-up; the command shows it behind the scene.
    view->m_showAxes = false;
    EXPECT_EQ(countNotBlack(grab()), 0);
    view->runCommand(view3d::ID_SHOW_BACKGROUND);
    ASSERT_TRUE(view->m_showBackground);
    const QImage withGrid = grab();
    EXPECT_GT(countNotBlack(withGrid), kSize * kSize / 2);
    EXPECT_GT(qGray(withGrid.pixel(kSize / 2 + 3, kSize / 2 + 3)), 150);  // light grey paper

    // Shift+T toggles the transparency through the option form.
    load(kSquare);
    COptionFormView form;
    view->setOptionView(&form);
    form.OnInitialUpdate();
    QKeyEvent shiftT(QEvent::KeyPress, Qt::Key_T, Qt::ShiftModifier, QStringLiteral("T"));
    view->preTranslateKey(shiftT);
    EXPECT_TRUE(view->m_style.blend);
    EXPECT_FLOAT_EQ(view->m_style.alpha, 0.5f);
    view->preTranslateKey(shiftT);
    EXPECT_FALSE(view->m_style.blend);

    // "load texture image" replaces the texture with the chosen image.
    platform::testing::ScriptedDialogBackend dialogs;
    const std::string font = std::string(std::getenv("QM_SOURCE_DIR")) + "/data/font.bmp";
    dialogs.fileAnswers.push_back(font);
    qmtest::StdoutCapture out;
    view->runCommand(view3d::ID_LOAD_TEXTURE);
    EXPECT_EQ(out.take(), "#Loading from: font.bmp\n");
    ASSERT_TRUE(view->m_pTexture);
    EXPECT_EQ(view->m_pTexture->width(), 256);
    EXPECT_EQ(dialogs.fileRequests.at(0).title, "Load Image");
    view->setOptionView(nullptr);
}

TEST_F(View3D, CameraViewCommandsSaveAndRestoreTheCamera)
{
    load(kSquare);
    doc.m_pView = view.get();
    platform::testing::ScriptedDialogBackend dialogs;
    view->firstCamera().zoom = 2.5f;
    view->firstCamera().translation[0] = 12.0f;
    view->trackball()->m_angle = 30.0;
    view->trackball()->m_axis = {0, 1, 0};
    view->trackball()->composeStep();
    const QImage before = grab();
    dialogs.fileAnswers.push_back(dir.file("view.cmv"));
    qmtest::StdoutCapture out;
    doc.runCommand(doc3d::ID_SAVE_CAMERA_VIEW);
    view->OnRButtonDblClk(0, 0);
    EXPECT_EQ(view->firstCamera().zoom, 1.0f);
    dialogs.fileAnswers.push_back(dir.file("view.cmv"));
    doc.runCommand(doc3d::ID_LOAD_CAMERA_VIEW);
    EXPECT_FLOAT_EQ(view->firstCamera().zoom, 2.5f);
    EXPECT_FLOAT_EQ(view->firstCamera().translation[0], 12.0f);
    EXPECT_EQ(grab(), before);
    // A file that ends early changes nothing and says where it ended.
    qmtest::writeFile(dir.file("short.cmv"), "1\n2\n3\n");
    dialogs.fileAnswers.push_back(dir.file("short.cmv"));
    doc.runCommand(doc3d::ID_LOAD_CAMERA_VIEW);
    out.take();
    EXPECT_FLOAT_EQ(view->firstCamera().zoom, 2.5f);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, dir.file("short.cmv") + ": line 4: the file ends before all 20 values");
}

TEST_F(View3D, PrintingSendsTheRenderedFrame)
{
    load(kSquare);
    view->m_showAxes = false;
    QImage printed;
    CMosk_3Dview::printFrameHook() = [&printed](const QImage& frame) { printed = frame; };
    view->runCommand(57607);
    CMosk_3Dview::printFrameHook() = nullptr;
    ASSERT_EQ(printed.size(), QSize(kSize, kSize));
    EXPECT_EQ(printed.convertToFormat(QImage::Format_RGB32), grab());
}

TEST_F(View3D, BlendingBelowAlpha0point9DrawsWithoutTheDepthTest)
{
    load(kTwoSquares);
    view->m_showAxes = false;
    // Window x of the front-only band and of the overlap (model x = -30 and x = 0).
    const int frontOnly = kSize / 2 - 30, overlap = kSize / 2;
    struct Case {
        bool blend;
        float alpha;
        bool depthTest;
    } cases[] = {{false, 1.0f, true}, {true, 0.95f, true}, {true, 0.5f, false}};
    for (const Case& c : cases) {
        view->m_style.blend = c.blend;
        view->setAlpha(c.alpha);
        const QImage img = grab();
        const QRgb f = img.pixel(frontOnly, kSize / 2), o = img.pixel(overlap, kSize / 2);
        ASSERT_GT(qRed(f), 20) << c.alpha;
        if (c.depthTest)
            EXPECT_NEAR(qRed(o), qRed(f), 3) << c.alpha;  // the back square is hidden
        else
            EXPECT_GT(qRed(o), qRed(f) + 10) << c.alpha;  // both layers blended
    }
}

TEST_F(View3D, SizeAspectAndStatusTexts)
{
    view->OnSize(300, 0);
    EXPECT_EQ(view->m_aspect, 300.0);
    EXPECT_EQ(panes.paneText(2), "WndSize: 300 x 0");
    view->OnSize(kSize, kSize);
    EXPECT_EQ(view->m_aspect, 1.0);
    mouse(QEvent::MouseMove, 30, 40, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(panes.paneText(1), "mouse: 30, 40(GLy:159)");
}

TEST_F(View3D, TheWheelAndTheRightDragOnTheCanvas)
{
    load(kSquare);
    mouse(QEvent::MouseMove, 150, 100, Qt::NoButton, Qt::NoButton);
    QWheelEvent wheel(QPointF(150, 100), view->canvas()->mapToGlobal(QPointF(150, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->canvas(), &wheel);
    EXPECT_FLOAT_EQ(view->firstCamera().zoom, 1.2f);
    EXPECT_NEAR(view->firstCamera().translation[0], -10.0, 1e-4);  // (50, 0) stays under the cursor
    mouse(QEvent::MouseButtonPress, 10, 10, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseMove, 20, 30, Qt::NoButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, 20, 30, Qt::RightButton, Qt::NoButton);
    EXPECT_NEAR(view->firstCamera().translation[0], 0.0, 1e-4);
    EXPECT_NEAR(view->firstCamera().translation[1], -20.0, 1e-4);
    // F1 with one camera keeps it and hands it the window size again.
    view->firstCamera().trackball->setWindowSize(1, 1);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    view->preTranslateKey(f1);
    EXPECT_EQ(view->m_cameraIndex, 0);
    EXPECT_EQ(view->trackball()->m_width, kSize);
}

TEST_F(View3D, PicksWithTheMouseAClickAndARectangle)
{
    load(kFan);
    view->runCommand(view3d::ID_PICKING);
    ASSERT_EQ(view->m_mode, kModePicking);
    // A click on the corner (5, 5): window (105, 95).
    mouse(QEvent::MouseButtonPress, 105, 95, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 105, 95, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->m_lastVertex, 2);
    EXPECT_EQ(view->m_pickInfo, "V idx: 2\nV amt: 1\n");
    // A rectangle around the four corners, dragged from lower right to upper left.
    mouse(QEvent::MouseButtonPress, 120, 120, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, 80, 80, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(view->m_rubberBand);
    grab();  // the band is drawn
    mouse(QEvent::MouseButtonRelease, 80, 80, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view->m_rubberBand);
    EXPECT_EQ(doc.m_pMesh->m_pickedVertices, (std::vector<int>{2, 0, 1, 3}));
    EXPECT_EQ(view->m_pickInfo, "V idx: 3\nV amt: 4\n");
    // Alt-click removes the corner again.
    mouse(QEvent::MouseButtonPress, 105, 95, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    mouse(QEvent::MouseButtonRelease, 105, 95, Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
    EXPECT_EQ(doc.m_pMesh->m_pickedVertices, (std::vector<int>{0, 1, 3}));
    // Ctrl-drag moves the picked vertices with the mouse (zoom 1: one unit per pixel).
    view->OnMouseMove(100, 100, 0);
    view->OnLButtonDown(100, 100);
    ViewKeys ctrl;
    ctrl.ctrl = ctrl.leftCtrl = true;
    view->OnMouseMove(110, 100, Qt::LeftButton, ctrl);
    view->OnLButtonUp(110, 100);
    EXPECT_DOUBLE_EQ(doc.m_pMesh->m_vertexHandles[0]->point().x(), 5.0);
    EXPECT_DOUBLE_EQ(doc.m_pMesh->m_vertexHandles[2]->point().x(), 5.0);  // not picked, not moved
    view->runCommand(view3d::ID_PICKING);
    EXPECT_EQ(view->m_mode, kModeTrackball);
}

TEST_F(View3D, ReplacingAndBatchLoadingMeshesUnderALiveView)
{
    load(kSquare);
    grab();
    const std::string a = dir.file("a.obj"), b = dir.file("b.obj");
    qmtest::writeFile(a, qmtest::readFile(qmtest::dataPath("mesh3d/two_triangles.obj")));
    qmtest::writeFile(b, qmtest::readFile(qmtest::dataPath("mesh3d/two_triangles.obj")));
    qmtest::StdoutCapture out;
    ASSERT_TRUE(doc.loadAnotherMesh(a));
    grab();
    doc.batchLoadMesh(dir.path());
    EXPECT_EQ(doc.m_meshPool.size(), 2u);
    grab();
    ASSERT_TRUE(doc.loadAnotherMesh(b));  // replaces the pool's first entry
    EXPECT_EQ(doc.m_meshPool.size(), 1u);
    grab();
    const std::string log = out.take();
    EXPECT_NE(log.find("2 mesh files have been loaded.\n"), std::string::npos) << log;
}

TEST_F(View3D, TheHarmonicFieldsColoursAreDrawnOnItsMesh)
{
    load(kSquare);
    view->m_showAxes = false;
    const QImage plain = grab();
    pickVertexById(*doc.m_pMesh, 0);  // the corner (-50, -50) is 1; the far corner 0
    doc.runCommand(doc3d::ID_HARMONIC_BUILD);
    ASSERT_TRUE(doc.m_pHarmonicField);
    EXPECT_EQ(view->m_pHarmonicField, doc.m_pHarmonicField.get());
    const QImage coloured = grab();
    EXPECT_NE(coloured.pixel(60, 140), plain.pixel(60, 140));
    // Jet: the picked corner is red-ish, the far corner blue-ish.
    const QRgb nearPicked = coloured.pixel(kSize / 2 - 45, kSize / 2 + 45);
    const QRgb farCorner = coloured.pixel(kSize / 2 + 45, kSize / 2 - 45);
    EXPECT_GT(qRed(nearPicked), qBlue(nearPicked));
    EXPECT_GT(qBlue(farCorner), qRed(farCorner));
    // A new mesh drops the field and its colours.
    qmtest::StdoutCapture out;
    ASSERT_TRUE(doc.loadAnotherMesh(qmtest::dataPath("mesh3d/tetrahedron.off")));
    out.take();
    EXPECT_EQ(doc.m_pHarmonicField, nullptr);
    EXPECT_EQ(view->m_pHarmonicField, nullptr);
    grab();
}

TEST_F(View3D, TheParameterizationPreviewZoomsPansAndResets)
{
    qmtest::writeFile(dir.file("disk.off"),
                      "OFF\n5 4 0\n0 0 0\n1 0 0\n0 1 0\n-1 0 0\n0 -1 0\n3 0 1 2\n3 0 2 3\n3 0 3 4\n3 0 4 1\n");
    {
        qmtest::StdoutCapture out;
        ASSERT_TRUE(LoadMesh(dir.file("disk.off"), doc.m_pMesh, false, 1.0, true));
        out.take();
    }
    doc.m_pView = view.get();
    doc.runCommand(doc3d::ID_PARAMETRIZATION);
    ASSERT_TRUE(doc.m_pParamDlg);
    CDLG_Parametrization& dlg = *doc.m_pParamDlg;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.onDo();
    COpenGLControl* preview = dlg.preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->mesh(), doc.m_pParameterization->flattened());
    const QImage shown = preview->grabFramebuffer();
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 200;
    EXPECT_GT(dark, 100);  // the flattened disk on white

    preview->onMouseMove(10, 10, Qt::NoButton, false);
    preview->onMouseMove(10, 20, Qt::RightButton, false);
    EXPECT_NEAR(preview->m_zoom, 1.6f, 1e-6);
    preview->onMouseMove(10, 30, Qt::RightButton, true);
    EXPECT_NEAR(preview->m_zoom, 7.6f, 1e-5);
    preview->onMouseMove(10, -200, Qt::RightButton, false);
    EXPECT_EQ(preview->m_zoom, 0.0f);
    preview->onMouseMove(20, -190, Qt::MiddleButton, false);
    EXPECT_NEAR(preview->m_panX, 0.2f, 1e-6);
    EXPECT_NEAR(preview->m_panY, -0.2f, 1e-6);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), preview->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(preview, &dbl);
    EXPECT_EQ(preview->m_zoom, 1.0f);
    EXPECT_EQ(preview->m_panX, 0.0f);
    dlg.hide();
}
