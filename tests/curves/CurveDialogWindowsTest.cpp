// The "3d curve" dialog among the windows of the running application (offscreen platform): at
// most one dialog shows, the active 3D window's, at the place the user last had one; it goes with
// its window; a mere switch to a mesh the curve on a surface cannot lie on says nothing; and the
// main window's keys work while a control of the dialog has the keyboard focus.
#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QTest>

#include <gtest/gtest.h>

#include "app/ChildFrm.h"
#include "app/MainFrm.h"
#include "app/MoskFal.h"
#include "curves/CurveGlobals.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "platform/core/Profile.h"
#include "platform/testing/Fakes.h"
#include "support/FileDialogs.h"
#include "support/Paths.h"
#include "support/gl/GLBitmapFont.h"
#include "tests/common/TestUtil.h"

namespace {

// A hexagonal fan: a disk with one border, on which the curve on a surface can lie.
const char kFanObj[] = "v 0 0 0\nv 2 0 0\nv 1 1.7 0\nv -1 1.7 0\nv -2 0 0\nv -1 -1.7 0\nv 1 -1.7 0\n"
                       "f 1 2 3\nf 1 3 4\nf 1 4 5\nf 1 5 6\nf 1 6 7\nf 1 7 2\n";

class CurveDialogWindows : public ::testing::Test {
protected:
    CurveDialogWindows()
    {
        profile = platform::makeIniProfile(dir.file("settings.ini"));
        previousProfile = platform::setProfile(profile.get());
        g_rememberCurrentDirectory = false;
        resetCurveGlobals();
        curveDialogShowing() = CurveDialogShowing();
    }
    ~CurveDialogWindows() override
    {
        app.reset();
        platform::setProfile(previousProfile);
        resetFileDialogDefaults();
        resetGLSupportDefaults();
        resetCurveGlobals();
        curveDialogShowing() = CurveDialogShowing();
    }
    void start()
    {
        app = std::make_unique<CMoskFalApp>();
        qmtest::StdoutCapture out;
        ASSERT_TRUE(app->InitInstance({}));
        app->mainFrame()->leaveFullScreen();
    }
    CMainFrame& frame() { return *app->mainFrame(); }
    // Opens a mesh in a window of its own: a disk (`name`.obj) or a closed tetrahedron (.off).
    CMosk_3Ddoc* openMesh(const std::string& name)
    {
        const std::string path = dir.file(name);
        const bool closed = getFileExtension(name) == "off";
        qmtest::writeFile(path, closed ? qmtest::readFile(qmtest::dataPath("mesh3d/tetrahedron.off")) : kFanObj);
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        auto* doc = dynamic_cast<CMosk_3Ddoc*>(app->openDocumentRouted(path));
        QApplication::processEvents();
        return doc;
    }
    CChildFrame* windowOf(platform::Document* doc)
    {
        for (CChildFrame* c : frame().childFrames())
            if (c->frameDocument() == doc)
                return c;
        return nullptr;
    }
    void activate(platform::Document* doc)
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        frame().mdiArea()->setActiveSubWindow(windowOf(doc));
        QApplication::processEvents();
    }
    // "space curve" from the 3D window's menu, for the active window.
    void spaceCurve()
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        frame().executeCommand(doc3d::ID_SPACE_CURVE);
        QApplication::processEvents();
    }
    void closeWindow(CMosk_3Ddoc* doc)
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        windowOf(doc)->close();
        QApplication::processEvents();
    }
    static std::vector<CDLG_3DCurve*> shownDialogs()
    {
        std::vector<CDLG_3DCurve*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<CDLG_3DCurve*>(w); d && d->isVisible())
                shown.push_back(d);
        return shown;
    }
    // The one dialog shown belongs to `doc` and stands at `place` (its frame's corner, where the
    // user moved it to).
    static void expectOneShown(CMosk_3Ddoc* doc, const QPoint& place)
    {
        const std::vector<CDLG_3DCurve*> shown = shownDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->document(), doc);
        EXPECT_EQ(shown[0]->pos(), place);
    }

    qmtest::TempDir dir;
    std::unique_ptr<platform::Profile> profile;
    platform::Profile* previousProfile = nullptr;
    platform::testing::RecordingMessageSink messages;
    platform::testing::ScriptedDialogBackend dialogs;
    std::unique_ptr<CMoskFalApp> app;
};

// The check with the line of its call in the failure's trace.
#define EXPECT_ONE_SHOWN(doc, place)   \
    do {                               \
        SCOPED_TRACE("");              \
        expectOneShown((doc), (place)); \
    } while (false)

}  // namespace

// Window switches, "space curve" commands and closes, with the dialogs shown after each.
TEST_F(CurveDialogWindows, OneDialogShowsForTheActiveWindowAtTheUsersPlaceAndGoesWithItsWindow)
{
    start();
    CMosk_3Ddoc* a = openMesh("a.obj");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(shownDialogs().empty());

    spaceCurve();
    ASSERT_EQ(shownDialogs().size(), 1u);
    CDLG_3DCurve* dialogA = shownDialogs()[0];
    EXPECT_EQ(dialogA->document(), a);
    // The user puts it somewhere.
    const QPoint user(310, 170);
    dialogA->move(user);
    EXPECT_ONE_SHOWN(a, user);

    // A second mesh opens: its window is the active one, and its own dialog takes the place.
    CMosk_3Ddoc* b = openMesh("b.obj");
    ASSERT_NE(b, nullptr);
    EXPECT_ONE_SHOWN(b, user);
    CDLG_3DCurve* dialogB = shownDialogs()[0];
    EXPECT_NE(dialogB, dialogA);

    // Moved in the second window: the place goes back to the first with its dialog.
    const QPoint moved(420, 90);
    dialogB->move(moved);
    activate(a);
    EXPECT_ONE_SHOWN(a, moved);

    // A long run of switches: always one dialog, the active window's, at the same place.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        CMosk_3Ddoc* to = i % 2 == 0 ? b : a;
        activate(to);
        EXPECT_ONE_SHOWN(to, moved);
    }
    ASSERT_EQ(frame().activeChild(), windowOf(a));

    // "space curve" of the other document while this dialog shows: still one dialog.
    {
        qmtest::StdoutCapture out;
        b->runCommand(doc3d::ID_SPACE_CURVE);
    }
    EXPECT_ONE_SHOWN(b, moved);
    activate(b);
    EXPECT_ONE_SHOWN(b, moved);
    activate(a);
    EXPECT_ONE_SHOWN(a, moved);

    // A closed mesh: the switch says nothing and makes no dialog; the others are hidden.
    CMosk_3Ddoc* c = openMesh("c.off");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    EXPECT_TRUE(shownDialogs().empty());
    ASSERT_NE(existingCurveToolsOf(*c), nullptr);
    EXPECT_FALSE(existingCurveToolsOf(*c)->dialog);
    // Back to a disk: its dialog comes back.
    activate(b);
    EXPECT_ONE_SHOWN(b, moved);
    // The user's "space curve" on the closed mesh names the reason and shows the dialog (for the
    // spline).
    activate(c);
    EXPECT_TRUE(shownDialogs().empty());
    spaceCurve();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "The mesh has no border: a curve on a surface needs a mesh that flattens into a disk.");
    EXPECT_ONE_SHOWN(c, moved);

    // The window closes with its dialog up: the dialog goes with it and none takes its place.
    closeWindow(c);
    ASSERT_NE(frame().activeChild(), nullptr);
    EXPECT_TRUE(shownDialogs().empty());
    activate(a);
    EXPECT_TRUE(shownDialogs().empty());
    // "space curve" brings it back at the user's place.
    spaceCurve();
    EXPECT_ONE_SHOWN(a, moved);

    // Closed by the user (its close button): no dialog follows the windows until "space curve".
    const QPoint last(150, 260);
    dialogA->move(last);
    dialogA->close();
    EXPECT_TRUE(shownDialogs().empty());
    activate(b);
    EXPECT_TRUE(shownDialogs().empty());
    activate(a);
    EXPECT_TRUE(shownDialogs().empty());
    activate(b);
    spaceCurve();
    EXPECT_ONE_SHOWN(b, last);
    EXPECT_EQ(messages.messages.size(), 1u);
}

// The main window's keys reach the frame while a control of the dialog has the keyboard focus;
// a key the control uses stays with it.
TEST_F(CurveDialogWindows, TheMainWindowsKeysWorkFromTheDialog)
{
    start();
    CMosk_3Ddoc* a = openMesh("a.obj");
    ASSERT_NE(a, nullptr);
    spaceCurve();
    ASSERT_EQ(shownDialogs().size(), 1u);
    CDLG_3DCurve* dialog = shownDialogs()[0];
    auto* button = qobject_cast<QAbstractButton*>(dialog->item(curvedlg::IDC_CLEAR));
    ASSERT_NE(button, nullptr);
    button->setFocus();

    dialogs.fileAnswers = {std::nullopt};
    QTest::keyClick(button, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Open Files");

    // F12: full screen and back.
    ASSERT_FALSE(frame().isFullScreen());
    QTest::keyClick(button, Qt::Key_F12);
    EXPECT_TRUE(frame().isFullScreen());
    QTest::keyClick(button, Qt::Key_F12);
    EXPECT_FALSE(frame().isFullScreen());

    // Typing in an edit of the dialog stays typing.
    auto* edit = dialog->item(curvedlg::IDC_DS);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "7");
    EXPECT_EQ(dialog->itemText(curvedlg::IDC_DS), "7");
    EXPECT_EQ(dialogs.fileRequests.size(), 1u);
}

// A 2D window in front: the dialog steps aside, and comes back at its place with a 3D window.
TEST_F(CurveDialogWindows, TheDialogStepsAsideForA2DWindowAndComesBackWithA3DWindow)
{
    start();
    CMosk_3Ddoc* a = openMesh("a.obj");
    ASSERT_NE(a, nullptr);
    spaceCurve();
    ASSERT_EQ(shownDialogs().size(), 1u);
    const QPoint user(330, 140);
    shownDialogs()[0]->move(user);

    const std::string path = dir.file("bar.sply");
    qmtest::writeFile(path, qmtest::readFile(qmtest::dataPath("synth_bar.sply")));
    platform::Document* lines = nullptr;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        lines = app->openDocumentRouted(path);
        QApplication::processEvents();
    }
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(frame().activeChild(), windowOf(lines));
    EXPECT_TRUE(shownDialogs().empty());

    activate(a);
    EXPECT_ONE_SHOWN(a, user);
    activate(lines);
    EXPECT_TRUE(shownDialogs().empty());
    activate(a);
    EXPECT_ONE_SHOWN(a, user);
    EXPECT_TRUE(messages.messages.empty());
}
