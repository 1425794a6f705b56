// The 3D view on a real OpenGL canvas: what a paint draws (probed by pixel in grabs), the mouse
// on the canvas (trackball, wheel, picking), the status texts, and the document's meshes being
// replaced under a live view.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWindow>
#include <QOpenGLWidget>
#include <QTest>
#include <QWheelEvent>

#include "mesh3d/HarmonicField.h"
#include "mesh3d/MeshPicking.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/OptionFormView.h"
#include "mesh3d/ParametrizationDlg.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "mesh3d/core/MeshParameterization.h"
#include "platform/testing/Fakes.h"
#include "res/Resources.h"
#include "support/AppSettings.h"
#include "support/Paths.h"
#include "support/gl/GLBitmapFont.h"
#include "support/gl/Texture.h"
#include "tests/common/TestUtil.h"
#include "tests/mesh3d/GLViewTestUtil.h"
#include "tests/mesh3d/MeshTestUtil.h"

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
        previousSettings = meshtest::installGLViewSettings(settings);
        view = std::make_unique<CMosk_3Dview>();
        ASSERT_TRUE(meshtest::showView(*view, doc, kSize));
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
    // Opens `off` as the document's file, as the application does.
    void open(const std::string& off)
    {
        qmtest::writeFile(dir.file("open.off"), off);
        doc.releaseAllMeshes();  // a document opens once; the test reopens in the same one
        qmtest::StdoutCapture out;
        ASSERT_TRUE(doc.OnOpenDocument(dir.file("open.off")));
        out.take();
    }
    void perspective()
    {
        view->m_ortho = false;
        view->OnSize(kSize, kSize);
    }
    // The window point (y downwards) of model point p with the first camera.
    QPointF windowPoint(const Vec3& p)
    {
        Vec3 w{};
        EXPECT_TRUE(view->projectPoint(p, w));
        return {w[0], kSize - w[1]};
    }
    // The box of the lit pixels (null when none).
    static QRect litBox(const QImage& img)
    {
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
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
    view->firstCamera().zoom = 60.0f;  // the axes are as long on the screen at every zoom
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

    // A right double click restores the unturned view, with the square fitted into it (80 % of
    // the view's width, centred) as when a mesh is opened.
    mouse(QEvent::MouseButtonDblClick, 50, 50, Qt::RightButton, Qt::RightButton);
    view->trackball()->getMatrix(m1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m1[i], i % 5 == 0 ? 1.0 : 0.0);
    const QRect fitted = litBox(grab());
    EXPECT_NEAR(fitted.width(), kSize * 8 / 10, 2);
    EXPECT_NEAR(fitted.height(), kSize * 8 / 10, 2);
    EXPECT_NEAR(fitted.center().x(), kSize / 2, 1);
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
    // It starts in the image folder under the data root, not in the open dialogs' data folder;
    // while the current directory is remembered it names no start folder.
    EXPECT_EQ(dialogs.fileRequests.at(0).startFolder, "Human_image/");
    g_rememberCurrentDirectory = true;
    view->runCommand(view3d::ID_LOAD_TEXTURE);
    g_rememberCurrentDirectory = false;
    EXPECT_EQ(dialogs.fileRequests.at(1).startFolder, "");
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
    EXPECT_FLOAT_EQ(view->firstCamera().zoom, 1.6f);  // fitted: 80 units of the 100 in 200 pixels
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
    // The 3D document's file menu offers both print commands, and the view serves both.
    std::vector<std::pair<int, std::string>> file;
    for (const auto& item : res::menu(res::IDR_Mosk_3DTYPE).popups.at(0).children)
        file.emplace_back(item.id, item.text);
    const std::vector<std::pair<int, std::string>> printItems = {
        {57607, "打印(&P)...\tCtrl+P"}, {57609, "打印预览(&V)"}, {57606, "打印设置(&R)..."}};
    EXPECT_NE(std::search(file.begin(), file.end(), printItems.begin(), printItems.end()), file.end());
    for (const int id : {57607, 57609}) {
        QImage printed;
        CMosk_3Dview::printFrameHook() = [&printed](const QImage& frame) { printed = frame; };
        view->runCommand(id);
        CMosk_3Dview::printFrameHook() = nullptr;
        ASSERT_EQ(printed.size(), QSize(kSize, kSize)) << id;
        EXPECT_EQ(printed.convertToFormat(QImage::Format_RGB32), grab()) << id;
    }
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

// A square wound clockwise (its back towards the eye) covers the corner (5, 5) of a square facing
// the eye. With "cullback" unticked it is drawn over that corner, and with "front" ticked a click
// there picks nothing through it; the culled square hides nothing, and without "front" picks go
// through whatever is drawn. Both switches are clicked in the option form.
TEST_F(View3D, APickUnderADrawnBackFaceFollowsTheFrontAndCullbackSwitches)
{
    load("OFF\n8 4 0\n-5 -5 0\n5 -5 0\n5 5 0\n-5 5 0\n-20 -20 1\n20 -20 1\n20 20 1\n-20 20 1\n"
         "3 0 1 2\n3 0 2 3\n3 4 6 5\n3 4 7 6\n");
    view->m_showAxes = false;
    COptionFormView form;
    view->setOptionView(&form);
    form.OnInitialUpdate();
    form.show();
    auto* front = qobject_cast<QAbstractButton*>(form.item(form3d::IDC_FRONT));
    auto* cull = qobject_cast<QAbstractButton*>(form.item(form3d::IDC_CULL));
    ASSERT_TRUE(front && cull);
    ASSERT_TRUE(front->isChecked());
    ASSERT_TRUE(cull->isChecked());
    view->runCommand(view3d::ID_PICKING);
    ASSERT_EQ(view->m_mode, kModePicking);
    auto* types = qobject_cast<QComboBox*>(form.item(form3d::IDC_PICK_TYPE));
    // The corner (5, 5) lies at window (105, 95); (2, -2), inside facet 0, at (102, 102).
    const auto pickAt = [&](int entry, int x, int y) {
        clearPickedVertices(*doc.m_pMesh);
        clearPickedFacets(*doc.m_pMesh);
        types->setFocus();
        while (types->currentIndex() != entry)
            QTest::keyClick(types, types->currentIndex() < entry ? Qt::Key_Down : Qt::Key_Up);
        mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
        return form.pickInfo();
    };
    const QImage culled = grab();
    const struct {
        bool front, cullBack;
        const char* vertex;  // the info text after a click on the corner with "1.Points"
        const char* facet;   // and inside facet 0 with "2.Faces"
    } cases[] = {
        {true, true, "V idx: 2\nV amt: 1\n", "F idx: 0\nF amt: 1\n"},
        {true, false, "", ""},
        {false, false, "V idx: 2\nV amt: 1\n", "F idx: 2\nF amt: 1\n"},
        {false, true, "V idx: 2\nV amt: 1\n", "F idx: 2\nF amt: 1\n"},
        {true, true, "V idx: 2\nV amt: 1\n", "F idx: 0\nF amt: 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.front ? "front on" : "front off") + (c.cullBack ? ", cullback on" : ", cullback off"));
        if (front->isChecked() != c.front)
            QTest::mouseClick(front, Qt::LeftButton);
        if (cull->isChecked() != c.cullBack)
            QTest::mouseClick(cull, Qt::LeftButton);
        ASSERT_EQ(view->m_frontClip, c.front);
        ASSERT_EQ(view->m_style.cullBack, c.cullBack);
        // What is drawn at the corner: the facing square when the covering one is culled, the
        // covering square's back when it is not.
        const QImage drawn = grab();
        EXPECT_EQ(drawn.pixel(103, 97) == culled.pixel(103, 97), c.cullBack);
        EXPECT_EQ(pickAt(1, 105, 95), c.vertex);
        EXPECT_EQ(pickAt(2, 102, 102), c.facet);
    }
    view->setOptionView(nullptr);
}

TEST_F(View3D, PointsAndFacesPickingTakesBothInARectangleNothingAtAClickAndDrawsBoth)
{
    load(kFan);
    view->m_showAxes = false;
    view->firstCamera().zoom = 15.0f;
    const QImage unpickedNear = grab();
    view->firstCamera().zoom = 1.0f;
    const QImage unpicked = grab();
    COptionFormView form;
    view->setOptionView(&form);
    form.OnInitialUpdate();
    form.show();
    auto* types = qobject_cast<QComboBox*>(form.item(form3d::IDC_PICK_TYPE));
    for (int i = 0; i < 3; ++i)  // from "1.Points" down to the fourth entry
        QTest::keyClick(types, Qt::Key_Down);
    ASSERT_EQ(types->currentText(), QStringLiteral("4.Points+Faces"));
    EXPECT_EQ(view->m_mode, kModePicking);
    EXPECT_EQ(view->m_pickType, 5);
    EXPECT_EQ(form.pickInfo(), "V amt: 0\nF amt: 0\n");
    EXPECT_FALSE(form.item(form3d::IDC_BY_ID)->isEnabled());
    const auto drag = [this](int x0, int y0, int x1, int y1, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, x0, y0, Qt::LeftButton, Qt::LeftButton, mods);
        mouse(QEvent::MouseMove, x1, y1, Qt::NoButton, Qt::LeftButton, mods);
        mouse(QEvent::MouseButtonRelease, x1, y1, Qt::LeftButton, Qt::NoButton, mods);
    };
    // A click on the corner (5, 5) at window (105, 95) picks nothing of either kind.
    mouse(QEvent::MouseButtonPress, 105, 95, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 105, 95, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(doc.m_pMesh->m_pickedVertices.empty());
    EXPECT_TRUE(doc.m_pMesh->m_pickedFacets.empty());
    // A rectangle around that corner alone: one vertex, told by its index; no whole facet.
    drag(100, 90, 110, 100);
    EXPECT_EQ(doc.m_pMesh->m_pickedVertices, std::vector<int>{2});
    EXPECT_EQ(form.pickInfo(), "V idx: 2\nF amt: 0\n");
    // Around the four corners: the two facets between them lie wholly inside, the tips do not.
    drag(120, 120, 80, 80);
    EXPECT_EQ(doc.m_pMesh->m_pickedVertices, (std::vector<int>{2, 0, 1, 3}));
    EXPECT_EQ(doc.m_pMesh->m_pickedFacets, (std::vector<int>{0, 1}));
    EXPECT_EQ(view->m_lastVertex, 3);
    EXPECT_EQ(view->m_lastFacet, 1);
    EXPECT_EQ(form.pickInfo(), "V amt: 4\nF amt: 2\n");
    // With Alt a rectangle around the lower corners takes them out; both facets stay.
    drag(90, 100, 110, 110, Qt::AltModifier);
    EXPECT_EQ(doc.m_pMesh->m_pickedVertices, (std::vector<int>{2, 3}));
    EXPECT_EQ(doc.m_pMesh->m_pickedFacets, (std::vector<int>{0, 1}));
    EXPECT_EQ(form.pickInfo(), "V amt: 2\nF amt: 2\n");

    // Drawn: the picked facets in their own colour, the picked vertices as red balls of a fixed
    // radius in pixels whatever the marker radius and the zoom (round the corner (5, 5)).
    view->m_markerRadius = 0.0f;
    view->firstCamera().zoom = 15.0f;
    const QImage img = grab();
    view->firstCamera().zoom = 1.0f;
    const QImage plain = grab();
    const QRgb ball = img.pixel(kSize / 2 + 75, kSize / 2 - 75);
    EXPECT_GT(qRed(ball), 200);
    EXPECT_LT(qGreen(ball), 60);
    EXPECT_NE(img.pixel(kSize / 2 - 20, kSize / 2 + 20), unpickedNear.pixel(kSize / 2 - 20, kSize / 2 + 20));
    EXPECT_NE(plain.pixel(kSize / 2 - 3, kSize / 2 + 3), unpicked.pixel(kSize / 2 - 3, kSize / 2 + 3));
    view->setOptionView(nullptr);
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

TEST_F(View3D, AFailedHarmonicRebuildTakesTheOldColoursOffTheMesh)
{
    // Three separate squares of 40 x 40 units: a square with no fixed vertex leaves the field
    // undetermined there, and the solve fails.
    std::string off = "OFF\n12 6 0\n";
    for (const double cx : {-70.0, 0.0, 70.0})
        for (const auto& [dx, dy] : {std::pair{-20, -20}, {20, -20}, {20, 20}, {-20, 20}})
            off += std::to_string(cx + dx) + " " + std::to_string(dy) + " 0\n";
    for (int k = 0; k < 3; ++k)
        off += "3 " + std::to_string(4 * k) + " " + std::to_string(4 * k + 1) + " " + std::to_string(4 * k + 2) +
               "\n3 " + std::to_string(4 * k) + " " + std::to_string(4 * k + 2) + " " + std::to_string(4 * k + 3) +
               "\n";
    load(off.c_str());
    view->m_showAxes = false;
    const QImage plain = grab();
    // A fixed corner in every square: the field is solved and drawn.
    for (int id : {0, 4, 8})
        pickVertexById(*doc.m_pMesh, id);
    doc.runCommand(doc3d::ID_HARMONIC_BUILD);
    ASSERT_EQ(view->m_pHarmonicField, doc.m_pHarmonicField.get());
    ASSERT_NE(view->m_pHarmonicField, nullptr);
    const QPoint middleSquare(kSize / 2 + 10, kSize / 2 - 10);
    EXPECT_NE(grab().pixel(middleSquare), plain.pixel(middleSquare));
    EXPECT_TRUE(messages.messages.empty());

    // Only the first square's corner fixed (and the far square's anchor): the middle one is free.
    doc.m_pMesh->m_pickedVertices = {0};
    doc.runCommand(doc3d::ID_HARMONIC_BUILD);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(messages.messages[0].text, "The harmonic field could not be solved on this mesh.");
    EXPECT_EQ(view->m_pHarmonicField, nullptr);
    // The mesh is drawn in its own material again, picked corners and all.
    const QImage after = grab();
    EXPECT_EQ(after.pixel(middleSquare), plain.pixel(middleSquare));
}

TEST_F(View3D, BatchLoadingFitsTheFirstMeshLoaded)
{
    // A small square first (not fitted), then a folder of two spheres of 300 units.
    load(kSquare);
    view->m_showAxes = false;
    auto objOf = [](const std::string& off) {
        std::istringstream in(off);
        std::string keyword;
        int nv = 0, nf = 0, ne = 0;
        in >> keyword >> nv >> nf >> ne;
        std::string obj;
        for (int i = 0; i < nv; ++i) {
            double x, y, z;
            in >> x >> y >> z;
            obj += "v " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
        }
        for (int i = 0; i < nf; ++i) {
            int n, a, b, c;
            in >> n >> a >> b >> c;
            obj += "f " + std::to_string(a + 1) + " " + std::to_string(b + 1) + " " + std::to_string(c + 1) + "\n";
        }
        return obj;
    };
    const std::string folder = dir.file("batch");
    std::filesystem::create_directory(folder);
    qmtest::writeFile(folder + "/a.obj", objOf(meshtest::sphereOff(150.0, 8, 12)));
    qmtest::writeFile(folder + "/b.obj", objOf(meshtest::sphereOff(150.0, 6, 6)));
    {
        qmtest::StdoutCapture out;
        doc.batchLoadMesh(folder);
    }
    ASSERT_EQ(doc.m_meshPool.size(), 2u);
    ASSERT_EQ(doc.m_pMesh, doc.m_meshPool.front());
    const QRect box = litBox(grab());
    // The first sphere's outline spans most of the 200-pixel view, centred and whole.
    EXPECT_GT(box.width(), kSize * 6 / 10);
    EXPECT_LT(box.width(), kSize * 95 / 100);
    EXPECT_LT(box.height(), kSize * 95 / 100);
    EXPECT_NEAR(box.center().x(), kSize / 2, 3);
    EXPECT_NEAR(box.center().y(), kSize / 2, 3);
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
    // A tool window of the view's window: it stays above it after clicks in the view.
    EXPECT_EQ(dlg.windowType(), Qt::Tool);
    ASSERT_NE(dlg.windowHandle(), nullptr);
    EXPECT_EQ(dlg.windowHandle()->transientParent(), view->window()->windowHandle());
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

TEST_F(View3D, AnOpenedMeshOfOneUnitFillsMostOfTheViewInBothProjections)
{
    view->m_showAxes = false;
    for (const bool ortho : {true, false}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        view->resetCamera();
        view->m_ortho = ortho;
        view->OnSize(kSize, kSize);
        open(meshtest::sphereOff(0.5, 12, 16));
        const QRect box = litBox(grab());
        // The sphere's outline spans most of the 200-pixel view, centred.
        EXPECT_GT(box.width(), kSize * 6 / 10);
        EXPECT_LT(box.width(), kSize * 95 / 100);
        EXPECT_GT(box.height(), kSize * 6 / 10);
        EXPECT_NEAR(box.center().x(), kSize / 2, 3);
        EXPECT_NEAR(box.center().y(), kSize / 2, 3);
    }
    // "Load Another Mesh" fits again: a mesh 100 times smaller fills the view the same way.
    const QRect before = litBox(grab());
    qmtest::writeFile(dir.file("small.off"), meshtest::sphereOff(0.005, 12, 16));
    qmtest::StdoutCapture out;
    ASSERT_TRUE(doc.loadAnotherMesh(dir.file("small.off")));
    out.take();
    EXPECT_NEAR(litBox(grab()).width(), before.width(), 2);
}

TEST_F(View3D, AMeshOpenedBeforeItsViewHasASizeIsFittedAtTheFirstSize)
{
    CMosk_3Ddoc other;
    CMosk_3Dview late;
    late.attachDocument(&other);
    qmtest::writeFile(dir.file("s.off"), meshtest::sphereOff(0.5, 8, 8));
    qmtest::StdoutCapture out;
    ASSERT_TRUE(other.OnOpenDocument(dir.file("s.off")));
    out.take();
    EXPECT_EQ(late.firstCamera().zoom, 1.0f);  // no size yet
    late.resize(kSize, kSize);
    late.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&late));
    late.grabFrame();
    EXPECT_NEAR(late.firstCamera().zoom, 0.8f * kSize / 2 / 0.5f, 1.0f);
}

TEST_F(View3D, LightingIsTheSameAtEveryZoom)
{
    // A square of one unit at zoom 150 and one of 100 units at zoom 1.5 cover the same pixels and
    // must be lit the same.
    view->m_showAxes = false;
    load("OFF\n4 2 0\n-0.5 -0.5 0\n0.5 -0.5 0\n0.5 0.5 0\n-0.5 0.5 0\n3 0 1 2\n3 0 2 3\n");
    view->firstCamera().zoom = 150.0f;
    const QRgb small = grab().pixel(kSize / 2 + 10, kSize / 2 + 10);
    qmtest::writeFile(dir.file("large.off"), kSquare);
    {
        qmtest::StdoutCapture out;
        ASSERT_TRUE(doc.loadAnotherMesh(dir.file("large.off")));
        out.take();
    }
    view->firstCamera().zoom = 1.5f;
    view->firstCamera().translation[0] = view->firstCamera().translation[1] = 0.0f;
    const QRgb large = grab().pixel(kSize / 2 + 10, kSize / 2 + 10);
    EXPECT_GT(qRed(large) + qGreen(large) + qBlue(large), 150);
    EXPECT_NEAR(qRed(small), qRed(large), 3);
    EXPECT_NEAR(qGreen(small), qGreen(large), 3);
    EXPECT_NEAR(qBlue(small), qBlue(large), 3);
}

TEST_F(View3D, PerspectiveWheelKeepsThePointUnderTheCursor)
{
    perspective();
    view->m_showAxes = false;
    open(meshtest::sphereOff(0.5, 12, 16));
    // The point of the model's mid plane under the cursor, 30 pixels right of and 20 above the centre.
    const int cx = kSize / 2 + 30, cy = kSize / 2 - 20;
    Vec3 O, d;
    view->computePickRay(cx, cy, O, d);
    const double t = -O[2] / d[2];
    const Vec3 q = {O[0] + t * d[0], O[1] + t * d[1], 0.0};
    mouse(QEvent::MouseMove, cx, cy, Qt::NoButton, Qt::NoButton);
    const float zoom = view->firstCamera().zoom;
    for (const int delta : {120, 120, -120 * 3}) {
        QWheelEvent wheel(QPointF(cx, cy), view->canvas()->mapToGlobal(QPointF(cx, cy)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->canvas(), &wheel);
        const QPointF w = windowPoint(q);
        EXPECT_NEAR(w.x(), cx, 0.5) << delta;
        EXPECT_NEAR(w.y(), cy, 0.5) << delta;
    }
    EXPECT_NEAR(view->firstCamera().zoom, zoom / 1.2f, 1e-4 * zoom);
    // The sphere is still in the view, about where it was.
    const QRect box = litBox(grab());
    EXPECT_TRUE(box.contains(kSize / 2, kSize / 2));

    // A right drag moves the model with the mouse: its centre follows by the same pixels.
    mouse(QEvent::MouseButtonPress, 100, 100, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseMove, 110, 95, Qt::NoButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, 110, 95, Qt::RightButton, Qt::NoButton);
    const QPointF before = windowPoint({0, 0, 0});
    view->resetCamera();
    view->fitMeshInView();
    const QPointF centre = windowPoint({0, 0, 0});
    EXPECT_NEAR(before.x() - centre.x(), 0.0, 40.0);  // not thrown out of the 200-pixel view
}

TEST_F(View3D, PerspectivePicksTheVertexUnderTheMouseWithTheFrontTestOn)
{
    perspective();
    open(meshtest::sphereOff(0.5, 12, 16));
    view->firstCamera().zoom = 5.0f;
    view->firstCamera().translation[0] = view->firstCamera().translation[1] = 0.0f;
    view->runCommand(view3d::ID_PICKING);
    ASSERT_TRUE(view->m_frontClip);
    // The pole facing the eye (vertex 0); its twin on the far side faces away.
    const QPointF w = windowPoint({0, 0, 0.5});
    mouse(QEvent::MouseButtonPress, qRound(w.x()), qRound(w.y()), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, qRound(w.x()), qRound(w.y()), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->m_lastVertex, 0);
    EXPECT_EQ(view->m_pickInfo, "V idx: 0\nV amt: 1\n");
    // The back pole lies on the same line of sight as the front one: with the front test a
    // rectangle around the centre takes the front pole only.
    view->OnLButtonDown(kSize / 2 - 3, kSize / 2 - 3);
    view->OnMouseMove(kSize / 2 + 3, kSize / 2 + 3, Qt::LeftButton);
    view->OnLButtonUp(kSize / 2 + 3, kSize / 2 + 3);
    const int back = static_cast<int>(doc.m_pMesh->m_vertexHandles.size()) - 1;
    const auto& picked = doc.m_pMesh->m_pickedVertices;
    EXPECT_EQ(std::count(picked.begin(), picked.end(), back), 0);
    EXPECT_EQ(std::count(picked.begin(), picked.end(), 0), 1);
}

TEST_F(View3D, PerspectiveCtrlDragMovesPickedVerticesWithTheMouse)
{
    perspective();
    open(meshtest::sphereOff(0.5, 12, 16));
    view->runCommand(view3d::ID_PICKING);
    const QPointF start = windowPoint({0, 0, 0.5});
    const int x = qRound(start.x()), y = qRound(start.y());
    view->OnMouseMove(x, y, 0);
    view->OnLButtonDown(x, y);
    ASSERT_EQ(view->m_lastVertex, 0);
    ViewKeys ctrl;
    ctrl.ctrl = ctrl.leftCtrl = true;
    view->OnMouseMove(x + 40, y - 25, Qt::LeftButton, ctrl);
    view->OnLButtonUp(x + 40, y - 25);
    const auto& p = doc.m_pMesh->m_vertexHandles[0]->point();
    const QPointF moved = windowPoint({p.x(), p.y(), p.z()});
    EXPECT_NEAR(moved.x(), start.x() + 40, 0.5);
    EXPECT_NEAR(moved.y(), start.y() - 25, 0.5);
    EXPECT_DOUBLE_EQ(p.z(), 0.5);  // in the plane facing the eye
}

TEST_F(View3D, TheProjectionRadiosWorkWhateverContextIsCurrent)
{
    load(kSquare);
    view->m_showAxes = false;
    COptionFormView form;
    view->setOptionView(&form);
    form.OnInitialUpdate();
    form.show();
    for (const int id : {form3d::IDC_PERSPECTIVE, form3d::IDC_ORTHO}) {
        // The form is clicked while no context (or another window's) is current.
        if (QOpenGLContext* c = QOpenGLContext::currentContext())
            c->doneCurrent();
        QTest::mouseClick(qobject_cast<QAbstractButton*>(form.item(id)), Qt::LeftButton);
        EXPECT_EQ(view->m_ortho, id == form3d::IDC_ORTHO);
        // The rubber band is drawn in window pixels through the list the resize made.
        view->m_rubberBand = true;
        view->m_bandStart[0] = 20;
        view->m_bandStart[1] = 20;
        view->m_bandEnd[0] = 180;
        view->m_bandEnd[1] = 180;
        const QImage img = grab();
        view->m_rubberBand = false;
        int band = 0;
        for (int yy = 15; yy < 26; ++yy)
            band += qGray(img.pixel(100, yy)) > 200;
        EXPECT_GE(band, 1) << id;
    }
    // Perspective then orthographic again: the square is back at one unit per pixel.
    EXPECT_GE(countNotBlack(grab()), 99 * 99);
    view->setOptionView(nullptr);
}

TEST_F(View3D, TheProjectionRadiosKeepTheOpenedMeshItsSizeAndPlace)
{
    // A mesh of one unit, fitted as it opens in the orthographic view, then panned a little: the
    // other projection shows it the same size at its centre's depth, and switching back restores
    // the camera.
    open(meshtest::sphereOff(0.5, 12, 16));
    view->m_showAxes = false;
    view->firstCamera().translation[0] += 10.0f;
    const float zoom = view->firstCamera().zoom;
    const float pan[2] = {view->firstCamera().translation[0], view->firstCamera().translation[1]};
    const QRect shown = litBox(grab());
    ASSERT_GT(shown.width(), kSize / 2);
    COptionFormView form;
    view->setOptionView(&form);
    form.OnInitialUpdate();
    form.show();
    QTest::mouseClick(qobject_cast<QAbstractButton*>(form.item(form3d::IDC_PERSPECTIVE)), Qt::LeftButton);
    ASSERT_FALSE(view->m_ortho);
    const QRect near = litBox(grab());
    // The sphere's silhouette lies a little before its centre, so it looks a little larger.
    EXPECT_NEAR(near.center().x(), shown.center().x(), 2);
    EXPECT_NEAR(near.center().y(), shown.center().y(), 2);
    EXPECT_GE(near.width(), shown.width());
    EXPECT_LE(near.width(), shown.width() * 1.1);
    QTest::mouseClick(qobject_cast<QAbstractButton*>(form.item(form3d::IDC_ORTHO)), Qt::LeftButton);
    ASSERT_TRUE(view->m_ortho);
    EXPECT_FLOAT_EQ(view->firstCamera().zoom, zoom);
    EXPECT_FLOAT_EQ(view->firstCamera().translation[0], pan[0]);
    EXPECT_FLOAT_EQ(view->firstCamera().translation[1], pan[1]);
    EXPECT_EQ(litBox(grab()), shown);
    view->setOptionView(nullptr);
}

TEST_F(View3D, TheBoundingBoxMarksAreLightGreyAndWide)
{
    // A pyramid on the 100 x 100 square with its apex 70 units behind: the box's smallest side is
    // 70, so its corner marks are 10 units long.
    load("OFF\n5 6 0\n-50 -50 0\n50 -50 0\n50 50 0\n-50 50 0\n0 0 -70\n"
         "3 0 1 2\n3 0 2 3\n3 1 0 4\n3 2 1 4\n3 3 2 4\n3 0 3 4\n");
    view->m_showAxes = false;
    const QImage plain = grab();
    view->runCommand(view3d::ID_SHOW_BOX);
    const QImage img = grab();
    // The mark along x from the corner (-50, -50): window row 150, columns 50..60; a line of width
    // 4 covers two rows on either side of the box edge, over the mesh and beside it.
    int grey = 0;
    for (int y = 146; y <= 154; ++y) {
        const QRgb c = img.pixel(55, y);
        grey += std::abs(qRed(c) - 191) <= 3 && std::abs(qGreen(c) - 191) <= 3 && std::abs(qBlue(c) - 191) <= 3;
    }
    EXPECT_EQ(grey, 4);
    EXPECT_EQ(img.pixel(55, 140), plain.pixel(55, 140));
}

TEST_F(View3D, APickingClickReachesTheCurveWithPointSettingOff)
{
    load(kFan);
    std::vector<std::pair<int, int>> clicks;
    Mesh3DViewHooks& hooks = mesh3DViewHooks();
    const auto saved = hooks.curveEditClick;
    hooks.curveEditClick = [&clicks](CMosk_3Dview&, int x, int y) { clicks.emplace_back(x, y); };
    view->runCommand(view3d::ID_PICKING);
    for (const bool setting : {true, false}) {
        view->m_settingPoints = setting;
        view->OnLButtonDown(105, 95);
        view->OnLButtonUp(105, 95);
    }
    hooks.curveEditClick = saved;
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{105, 95}, {105, 95}}));
}

TEST_F(View3D, TheHarmonicColoursFollowTheColourMap)
{
    load(kSquare);
    view->m_showAxes = false;
    COptionFormView form;
    view->setOptionView(&form);
    form.OnInitialUpdate();
    pickVertexById(*doc.m_pMesh, 0);
    doc.runCommand(doc3d::ID_HARMONIC_BUILD);
    const QPoint nearPicked(kSize / 2 - 45, kSize / 2 + 45);
    const QRgb jet = grab().pixel(nearPicked);
    auto* maps = qobject_cast<QComboBox*>(form.item(form3d::IDC_COLOR_MAP));
    maps->setCurrentIndex(3);  // "Bone": greys, chosen as the user does
    emit maps->activated(3);
    const QRgb bone = grab().pixel(nearPicked);
    EXPECT_NE(jet, bone);
    EXPECT_NEAR(qRed(bone), qBlue(bone), 40);
    view->setOptionView(nullptr);
}

TEST_F(View3D, OnAFittedSmallMeshAClickPicksTheVertexOrEdgeUnderItAndNothingFarFromIt)
{
    // The pick bounds hold for a mesh at zoom 1 (one pixel in the orthographic view, some 25 at
    // the perspective's depth); fitting a small mesh must not widen them to the whole view.
    const struct {
        const char* name;
        double size;
        bool ortho;   // projection the mesh opens in
        bool toggle;  // then the other projection is chosen
        int dx, dy;   // pixels from the vertex clicked
    } cases[] = {
        {"orthographic, 1 unit", 1.0, true, false, 0, 0},
        {"orthographic, 0.01 unit", 0.01, true, false, 0, 0},
        {"perspective, 1 unit", 1.0, false, false, 4, -3},
        {"perspective, 0.01 unit", 0.01, false, false, 4, -3},
        {"opened orthographic, shown in perspective", 1.0, true, true, 4, -3},
        {"opened in perspective, shown orthographic", 1.0, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->resetCamera();
        view->m_ortho = c.ortho;
        view->OnSize(kSize, kSize);
        open(meshtest::gridOff(c.size));
        if (c.toggle)
            view->setOrthographic(!c.ortho);
        view->runCommand(view3d::ID_PICKING);
        ASSERT_EQ(view->m_mode, kModePicking);
        view->m_pickType = 1;
        const double h = c.size / 2;
        auto click = [this](QPointF at, int dx, int dy) {
            const int x = qRound(at.x()) + dx, y = qRound(at.y()) + dy;
            mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
            mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
        };
        // The lower left corner, far from the vertices on the right and top.
        click(windowPoint({-h, -h, 0}), c.dx, c.dy);
        EXPECT_EQ(view->m_lastVertex, 6);
        EXPECT_EQ(view->m_pickInfo, "V idx: 6\nV amt: 1\n");
        // The middle of the lower left cell, some 55 pixels from its corners: nothing.
        click(windowPoint({-h / 2, -h / 2, 0}), 0, 0);
        EXPECT_EQ(view->m_lastVertex, -1);
        EXPECT_EQ(view->m_pickInfo, "V idx: \nV amt: 1\n");
        EXPECT_EQ(doc.m_pMesh->m_pickedVertices, std::vector<int>{6});

        // Edges: the midpoint of the bottom edge from vertex 6 to 7 takes that edge; a vertex,
        // 40 pixels and more from every midpoint, none.
        view->m_pickType = 3;
        click(windowPoint({-h / 2, -h, 0}), c.dx, c.dy);
        ASSERT_GE(view->m_lastEdge, 0);
        const auto e = doc.m_pMesh->m_halfedgeHandles[view->m_lastEdge];
        const int ends[2] = {static_cast<int>(e->vertex()->index()),
                             static_cast<int>(e->opposite()->vertex()->index())};
        EXPECT_EQ(std::min(ends[0], ends[1]), 6);
        EXPECT_EQ(std::max(ends[0], ends[1]), 7);
        click(windowPoint({0, 0, 0}), 0, 0);
        EXPECT_EQ(view->m_lastEdge, -1);
        EXPECT_EQ(doc.m_pMesh->m_pickedEdges.size(), 1u);
        view->runCommand(view3d::ID_PICKING);
    }
}

TEST_F(View3D, ACameraFileLoadedAfterTheFitRestoresItsViewAndPicksStayInPixels)
{
    // A camera saved, the view reset (fitted again), the camera loaded: the same picture, and a
    // click near a vertex still picks it at the loaded zoom, far smaller than the fitted one.
    view->m_showAxes = false;
    platform::testing::ScriptedDialogBackend dialogs;
    for (const bool ortho : {true, false}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        view->setOrthographic(ortho);
        open(meshtest::sphereOff(0.5, 12, 16));
        doc.m_pView = view.get();
        const QPoint centre(kSize / 2, kSize / 2);
        mouse(QEvent::MouseMove, centre.x(), centre.y(), Qt::NoButton, Qt::NoButton);
        for (int i = 0; i < 3; ++i) {
            QWheelEvent wheel(QPointF(centre), view->canvas()->mapToGlobal(QPointF(centre)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->canvas(), &wheel);
        }
        view->trackball()->m_angle = 20.0;
        view->trackball()->m_axis = {1, 1, 0};
        view->trackball()->composeStep();
        const QImage stored = grab();
        dialogs.fileAnswers.push_back(dir.file("turned.cmv"));
        qmtest::StdoutCapture out;
        doc.runCommand(doc3d::ID_SAVE_CAMERA_VIEW);
        mouse(QEvent::MouseButtonDblClick, 10, 10, Qt::RightButton, Qt::RightButton);
        EXPECT_GT(litBox(grab()).width(), kSize * 6 / 10);
        dialogs.fileAnswers.push_back(dir.file("turned.cmv"));
        doc.runCommand(doc3d::ID_LOAD_CAMERA_VIEW);
        out.take();
        const QImage loaded = grab();
        EXPECT_EQ(litBox(loaded), litBox(stored));
        int differ = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                differ += loaded.pixel(x, y) != stored.pixel(x, y);
        EXPECT_LT(differ, 20);

        // The pole (vertex 0) faces the eye, its ring some 12 pixels away: a click 2 pixels off
        // picks it, one 10 pixels off any vertex picks nothing.
        view->runCommand(view3d::ID_PICKING);
        const QPointF pole = windowPoint({0, 0, 0.5});
        view->OnLButtonDown(qRound(pole.x()) + 2, qRound(pole.y()));
        view->OnLButtonUp(qRound(pole.x()) + 2, qRound(pole.y()));
        EXPECT_EQ(view->m_lastVertex, 0);
        view->OnLButtonDown(kSize / 2 + 90, kSize / 2 + 90);  // outside the sphere
        view->OnLButtonUp(kSize / 2 + 90, kSize / 2 + 90);
        EXPECT_EQ(view->m_lastVertex, -1);
        view->runCommand(view3d::ID_PICKING);
    }

    // A camera file as earlier versions wrote it (the same 20 numbers) still loads: the sphere of
    // one unit at 120 pixels per unit, moved 20 pixels right and 10 up, unturned.
    view->setOrthographic(true);
    qmtest::writeFile(dir.file("earlier.cmv"),
                      "20\n10\n0\n120\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n");
    dialogs.fileAnswers.push_back(dir.file("earlier.cmv"));
    qmtest::StdoutCapture out;
    doc.runCommand(doc3d::ID_LOAD_CAMERA_VIEW);
    out.take();
    EXPECT_EQ(view->firstCamera().zoom, 120.0f);
    const QRect box = litBox(grab());
    EXPECT_NEAR(box.width(), 120, 3);
    EXPECT_NEAR(box.center().x(), kSize / 2 + 20, 2);
    EXPECT_NEAR(box.center().y(), kSize / 2 - 10, 2);
    EXPECT_TRUE(messages.messages.empty()) << meshtest::texts(messages);
}
