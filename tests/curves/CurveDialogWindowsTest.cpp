// The "3d curve" dialog among the windows of the running application (offscreen platform): at
// most one dialog shows, the active 3D window's, at the place the user last had one; it goes with
// its window; a mere switch to a mesh the curve on a surface cannot lie on says nothing; and the
// main window's keys work while a control of the dialog has the keyboard focus.
#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <map>
#include <ostream>

#include <gtest/gtest.h>

#include "app/ChildFrm.h"
#include "app/MainFrm.h"
#include "app/MoskFal.h"
#include "curves/CurveGlobals.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ViewHooks.h"
#include "platform/core/Profile.h"
#include "platform/core/StatusPanes.h"
#include "platform/qt/MenuBuilder.h"
#include "res/Resources.h"
#include "platform/testing/Fakes.h"
#include "support/FileDialogs.h"
#include "support/Paths.h"
#include "support/gl/GLBitmapFont.h"
#include "tests/app/RunningAppFixture.h"
#include "tests/common/TestUtil.h"

namespace {

// A small dome about one unit across (4 x 4 vertices, one border): a mesh of another size than the
// fan, as a head scanned in metres beside a sheet drawn in millimetres.
std::string smallDomeOff()
{
    std::string off = "OFF\n16 18 0\n";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const double x = c / 3.0 - 0.5, y = r / 3.0 - 0.5;
            off += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(0.2 - 0.3 * (x * x + y * y)) +
                   "\n";
        }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int a = r * 4 + c, b = a + 1, d = a + 4, e = a + 5;
            off += "3 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(e) + "\n";
            off += "3 " + std::to_string(a) + " " + std::to_string(e) + " " + std::to_string(d) + "\n";
        }
    return off;
}

// What the dialog's buttons change on a document's curves.
struct CurveState {
    int points = 0;
    bool showCtrlPts = false;
    bool c2 = false;
    bool closed = false;
    Point3D first;
    bool operator==(const CurveState& o) const
    {
        return points == o.points && showCtrlPts == o.showCtrlPts && c2 == o.c2 && closed == o.closed &&
               first.x == o.first.x && first.y == o.first.y && first.z == o.first.z;
    }
};

std::ostream& operator<<(std::ostream& os, const CurveState& s)
{
    return os << "{" << s.points << " points, show " << s.showCtrlPts << ", c2 " << s.c2 << ", closed " << s.closed
              << ", first (" << s.first.x << ", " << s.first.y << ", " << s.first.z << ")}";
}

// Read without binding the document's curves (binding is what is under test).
CurveState curveStateOf(const CMosk_3Ddoc* doc)
{
    CurveState s;
    const auto* tools = static_cast<const DocCurveTools*>(doc->m_curveTools.get());
    if (!tools)
        return s;
    const param3DCurve& c = tools->curves.paramCurve;
    s.points = c.numCtrlPts();
    s.showCtrlPts = tools->curves.currentCurve->m_showCtrlPts != 0;
    s.c2 = tools->curves.currentCurve->m_c2Continuity != 0;
    s.closed = c.m_closed != 0;
    c.ctrlPt3D(0, s.first);
    return s;
}

class CurveDialogWindows : public qmtest::RunningAppTest {
protected:
    void start()
    {
        app = std::make_unique<CMoskFalApp>();
        qmtest::StdoutCapture out;
        ASSERT_TRUE(app->InitInstance({}));
        app->mainFrame()->leaveFullScreen();
    }
    // Opens a mesh in a window of its own: a disk (`name`.obj) or a closed tetrahedron (.off).
    CMosk_3Ddoc* openMesh(const std::string& name)
    {
        const bool closed = getFileExtension(name) == "off";
        return openMeshText(name, closed ? qmtest::readFile(qmtest::dataPath("mesh3d/tetrahedron.off")) : qmtest::kFanObj);
    }
    // A 2D document of a bar, opened from a copy in the test's folder.
    platform::Document* openBar()
    {
        const std::string path = dir.file("bar.sply");
        qmtest::writeFile(path, qmtest::readFile(qmtest::dataPath("synth_bar.sply")));
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        platform::Document* doc = app->openDocumentRouted(path);
        QApplication::processEvents();
        return doc;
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
    CMosk_3Ddoc* front() { return front3D(); }
    // The user works in the dialog shown: it is the active window and one of its buttons has the
    // keyboard focus.
    void focusDialog()
    {
        const std::vector<CDLG_3DCurve*> shown = shownDialogs();
        ASSERT_EQ(shown.size(), 1u);
        shown[0]->activateWindow();
        shown[0]->item(curvedlg::IDC_CLEAR)->setFocus();
        QApplication::processEvents();
    }
    // The entry of `doc`'s window in the Window menu ("窗口").
    void chooseInWindowMenu(platform::Document* doc)
    {
        QMenu* menu = nullptr;
        for (QAction* a : frame().menuBar()->actions())
            if (a->menu() && platform::findCommandAction(a->menu(), res::ID_WINDOW_CASCADE))
                menu = a->menu();
        ASSERT_NE(menu, nullptr);
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            if (platform::actionCommandId(a) >= 0xFF00 && a->text().endsWith(QString::fromStdString(doc->GetPathName())))
                entry = a;
        ASSERT_NE(entry, nullptr);
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        entry->trigger();
        QApplication::processEvents();
    }
    // Ctrl+Tab typed in `w`: the window area brings the window in front before this one forward.
    void ctrlTab(QWidget* w)
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        QTest::keyPress(w, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyRelease(w, Qt::Key_Control, Qt::NoModifier);
        QApplication::processEvents();
    }
    // A click in `doc`'s view: the window system makes the frame the active window first.
    void clickView(CMosk_3Ddoc* doc)
    {
        QWidget* view = doc->view();
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        view->window()->activateWindow();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->rect().center());
        QApplication::processEvents();
    }
    // A click on the button `id` of `dialog` as the window system delivers it: to the window that
    // was under the pointer when the user clicked, which the program may have hidden meanwhile.
    static void clickDelivered(CDLG_3DCurve* dialog, int id)
    {
        QWidget* button = dialog->item(id);
        ASSERT_NE(button, nullptr);
        const QPointF local = QRectF(button->rect()).center();
        const QPointF global = button->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        qmtest::StdoutCapture out;
        QApplication::sendEvent(button, &press);
        QApplication::sendEvent(button, &release);
    }
    // The one dialog shown is `doc`'s, and each button that changes a curve changes `doc`'s and no
    // other document's (each is pressed twice, which gives the curve back as it was). So do clicks
    // that the window system delivers to the hidden dialogs of the other windows (the user clicked
    // while the window came to the front): they reach the dialog shown at that place.
    void expectButtonsActOn(CMosk_3Ddoc* doc, const std::vector<CMosk_3Ddoc*>& docs)
    {
        ASSERT_EQ(front(), doc);
        const std::vector<CDLG_3DCurve*> shown = shownDialogs();
        ASSERT_EQ(shown.size(), 1u);
        ASSERT_EQ(shown[0]->document(), doc);
        std::vector<CDLG_3DCurve*> clicked{shown[0]};
        for (CMosk_3Ddoc* d : docs)
            if (const auto* tools = static_cast<const DocCurveTools*>(d->m_curveTools.get());
                d != doc && tools && tools->dialog && tools->dialog->geometry() == shown[0]->geometry())
                clicked.push_back(tools->dialog.get());
        for (CDLG_3DCurve* dialog : clicked)
            for (int id : {curvedlg::IDC_CTRL_POINTS, curvedlg::IDC_C2, curvedlg::IDC_CLOSE_OPEN, curvedlg::IDC_REVERSE}) {
                SCOPED_TRACE(dialog->document()->GetPathName() + " " + std::to_string(id));
                std::map<CMosk_3Ddoc*, CurveState> before;
                for (CMosk_3Ddoc* d : docs)
                    before[d] = curveStateOf(d);
                clickDelivered(dialog, id);
                for (CMosk_3Ddoc* d : docs)
                    if (d == doc)
                        EXPECT_FALSE(curveStateOf(d) == before[d]) << d->GetPathName();
                    else
                        EXPECT_EQ(curveStateOf(d), before[d]) << d->GetPathName();
                clickDelivered(dialog, id);
                for (CMosk_3Ddoc* d : docs)
                    EXPECT_EQ(curveStateOf(d), before[d]) << d->GetPathName();
            }
        EXPECT_GE(clicked.size(), std::min<std::size_t>(docs.size(), 2));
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

};

#define EXPECT_BUTTONS_ACT_ON(doc, docs)   \
    do {                                   \
        SCOPED_TRACE("");                  \
        expectButtonsActOn((doc), (docs)); \
    } while (false)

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

// The main window's keys reach the frame while a control of the dialog has the keyboard focus (its
// accelerators, F12, the menus' mnemonics and Ctrl+Tab); a key the control uses stays with it.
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

    // Alt+W drops the Window menu ("窗口(&W)") down, as it does in the frame; not in full screen,
    // where the frame shows no menus.
    QMenu* windowMenu = nullptr;
    for (QAction* a : frame().menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral("窗口(&W)"))
            windowMenu = a->menu();
    ASSERT_NE(windowMenu, nullptr);
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(button, Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), windowMenu);
    EXPECT_TRUE(windowMenu->isVisible());
    windowMenu->close();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(button, Qt::Key_F12);
    ASSERT_TRUE(frame().isFullScreen());
    QTest::keyClick(button, Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(button, Qt::Key_F12);
    ASSERT_FALSE(frame().isFullScreen());
    // A letter that is no menu's mnemonic does nothing.
    QTest::keyClick(button, Qt::Key_J, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Ctrl+Tab brings the window in front before to the front again, and its dialog with it.
    CMosk_3Ddoc* b = openMesh("b.obj");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(shownDialogs().size(), 1u);
    CDLG_3DCurve* dialogB = shownDialogs()[0];
    ASSERT_EQ(dialogB->document(), b);
    dialogB->activateWindow();
    dialogB->item(curvedlg::IDC_CLEAR)->setFocus();
    QApplication::processEvents();
    ctrlTab(dialogB->item(curvedlg::IDC_CLEAR));
    EXPECT_EQ(front(), a);
    EXPECT_ONE_SHOWN(a, dialogB->pos());
    button->setFocus();
    ctrlTab(button);
    EXPECT_EQ(front(), b);
    EXPECT_ONE_SHOWN(b, dialogB->pos());
    dialog = dialogB;
    button = qobject_cast<QAbstractButton*>(dialogB->item(curvedlg::IDC_CLEAR));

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

    platform::Document* lines = openBar();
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

// Whatever way a 3D window comes to the front (the Window menu, Ctrl+Tab, a click in its view, the
// window above it closing), the one dialog shown is its own and the dialog's buttons act on its
// curve, also when the user was working in the dialog just before.
TEST_F(CurveDialogWindows, TheDialogAndItsButtonsActOnTheWindowInFrontWhateverBroughtItThere)
{
    start();
    // Only the windows of this test: the empty 2D document of the start-up goes.
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        for (CChildFrame* c : frame().childFrames())
            c->close();
        QApplication::processEvents();
    }
    ASSERT_TRUE(frame().childFrames().empty());
    CMosk_3Ddoc* sheet = openMesh("sheet.obj");
    ASSERT_NE(sheet, nullptr);
    spaceCurve();
    ASSERT_NO_FATAL_FAILURE(addCurvePoints(sheet, {1, 4}));
    CMosk_3Ddoc* head = openMeshText("lion-head.off", smallDomeOff());
    ASSERT_NE(head, nullptr);
    ASSERT_NO_FATAL_FAILURE(addCurvePoints(head, {0, 5, 10}));
    CMosk_3Ddoc* third = openMesh("third.obj");
    ASSERT_NE(third, nullptr);
    ASSERT_NO_FATAL_FAILURE(addCurvePoints(third, {2, 3, 5, 6}));
    const std::vector<CMosk_3Ddoc*> docs{sheet, head, third};
    EXPECT_EQ(curveStateOf(sheet).points, 2);
    EXPECT_EQ(curveStateOf(head).points, 3);
    EXPECT_EQ(curveStateOf(third).points, 4);
    EXPECT_BUTTONS_ACT_ON(third, docs);

    // The Window menu, the user coming from the dialog and from the view.
    ASSERT_NO_FATAL_FAILURE(focusDialog());
    chooseInWindowMenu(sheet);
    EXPECT_BUTTONS_ACT_ON(sheet, docs);
    chooseInWindowMenu(head);
    EXPECT_BUTTONS_ACT_ON(head, docs);

    // Ctrl+Tab in the view, and in the dialog.
    ctrlTab(head->view());
    ASSERT_NE(front(), head);
    EXPECT_BUTTONS_ACT_ON(front(), docs);
    ASSERT_NO_FATAL_FAILURE(focusDialog());
    CMosk_3Ddoc* before = front();
    ctrlTab(QApplication::focusWidget());
    ASSERT_NE(front(), before);
    EXPECT_BUTTONS_ACT_ON(front(), docs);

    // A click in the view of a window behind, again after working in the dialog.
    for (CMosk_3Ddoc* to : {sheet, third, head}) {
        SCOPED_TRACE(to->GetPathName());
        if (front() == to)
            continue;
        ASSERT_NO_FATAL_FAILURE(focusDialog());
        clickView(to);
        EXPECT_BUTTONS_ACT_ON(to, docs);
    }

    // A 2D window above closes: the 3D window below comes up with its own dialog.
    ASSERT_EQ(front(), head);
    platform::Document* lines = openBar();
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(shownDialogs().empty());
    chooseInWindowMenu(head);
    chooseInWindowMenu(lines);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        windowOf(lines)->close();
        QApplication::processEvents();
    }
    ASSERT_NE(front(), nullptr);
    EXPECT_BUTTONS_ACT_ON(front(), docs);

    // The 3D window in front closes (its curve was never saved: asked, the user closes anyway): its
    // dialog goes with it, and "space curve" shows the one of the window that came up.
    chooseInWindowMenu(third);
    chooseInWindowMenu(sheet);
    ASSERT_NO_FATAL_FAILURE(focusDialog());
    messages.questionAnswer = platform::kYes;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        windowOf(sheet)->close();
        QApplication::processEvents();
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "The curve of sheet.obj has not been saved.\nClose anyway?");
    messages.messages.clear();
    const std::vector<CMosk_3Ddoc*> left{head, third};
    ASSERT_NE(front(), nullptr);
    // The dialog went with its window; the one below has none until "space curve".
    EXPECT_TRUE(shownDialogs().empty());
    spaceCurve();
    EXPECT_BUTTONS_ACT_ON(front(), left);

    // "clear" clears the front window's curve only.
    CMosk_3Ddoc* cleared = front();
    CMosk_3Ddoc* kept = cleared == head ? third : head;
    const CurveState keptBefore = curveStateOf(kept);
    auto* clear = qobject_cast<QAbstractButton*>(shownDialogs()[0]->item(curvedlg::IDC_CLEAR));
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(curveStateOf(cleared).points, 0);
    EXPECT_EQ(curveStateOf(kept), keptBefore);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
}

// The first dialog, in a maximised main window whose screen has no room beside it, covers less of
// the 3D view than one centred over it, and none of the tool buttons.
TEST_F(CurveDialogWindows, ANewDialogOpensWhereItCoversLittleOfTheView)
{
    start();
    frame().showMaximized();
    QApplication::processEvents();
    CMosk_3Ddoc* a = openMesh("a.obj");
    ASSERT_NE(a, nullptr);
    windowOf(a)->showMaximized();
    QApplication::processEvents();
    spaceCurve();
    ASSERT_EQ(shownDialogs().size(), 1u);
    const QRect placed = shownDialogs()[0]->frameGeometry();
    QWidget* view = a->view();
    const QRect viewRect(view->mapToGlobal(QPoint(0, 0)), view->size());
    const QRect screen = frame().screen()->availableGeometry();
    ASSERT_LT(screen.width() - frame().frameGeometry().width(), placed.width());
    auto area = [](const QRect& r) { return r.isEmpty() ? 0 : r.width() * r.height(); };
    QRect centred(QPoint(0, 0), placed.size());
    centred.moveCenter(viewRect.center());
    EXPECT_LT(area(placed.intersected(viewRect)), area(centred.intersected(viewRect)) * 9 / 10)
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height() << " over the view "
        << viewRect.x() << "," << viewRect.y() << " " << viewRect.width() << "x" << viewRect.height();
    for (const QToolBar* bar : frame().findChildren<QToolBar*>())
        if (bar->isVisible()) {
            EXPECT_FALSE(placed.intersects(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())))
                << bar->objectName().toStdString();
        }
}

// Where a new dialog first opens (its frame's corner, before the user put one anywhere): beside the
// main window when the screen has room, beside the view when the window area has room, else at the
// main window's right edge, as low as it fits, below the column of tool buttons; never over the
// middle of the view.
TEST(CurveDialogFirstPlace, BesideTheViewOrAtTheRightEdgeBelowTheToolButtons)
{
    const QRect screen(0, 0, 1280, 1024);
    const QSize frame(735, 510);
    struct Case {
        const char* name;
        QRect mainFrame, mainClient, view;
        std::vector<QRect> tools;
        QPoint expected;
    } cases[] = {
        {"a small main window, room at its right", QRect(0, 0, 500, 700), QRect(4, 24, 492, 672),
         QRect(30, 80, 400, 400), {QRect(470, 60, 24, 300)}, QPoint(500, 80)},
        {"a small main window, room at its left only", QRect(745, 0, 535, 700), QRect(749, 24, 527, 672),
         QRect(780, 80, 400, 400), {QRect(1250, 60, 24, 300)}, QPoint(10, 80)},
        {"the whole screen, a small 3D window in the window area", screen, QRect(0, 20, 1280, 1004),
         QRect(40, 90, 400, 300), {QRect(1250, 60, 30, 360)}, QPoint(440, 90)},
        {"the whole screen, the 3D window maximised", screen, QRect(0, 20, 1280, 1004), QRect(16, 60, 1230, 790),
         {QRect(1250, 60, 30, 400), QRect(0, 60, 14, 20)}, QPoint(545, 514)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = firstCurveDialogPlace(frame, screen, c.mainFrame, c.mainClient, c.view, c.tools);
        EXPECT_EQ(at, c.expected);
        const QRect placed(at, frame);
        EXPECT_TRUE(screen.contains(placed));
        for (const QRect& bar : c.tools)
            EXPECT_FALSE(placed.intersects(bar));
        // The middle of the view, where a fitted mesh is drawn, stays clear.
        EXPECT_FALSE(placed.contains(c.view.center()));
    }
}

// The first dialog stands whole on the screen, frame and all, in full screen and in a maximised main
// window: once the window manager has framed it (here a frame of a 1-pixel border, a title bar of
// 20 pixels and a bottom edge of 5, taller than the style's title bar), it goes to its first place
// for that frame; the next new dialog is placed by that frame from the start.
TEST_F(CurveDialogWindows, ANewDialogStandsWholeOnTheScreenInTheFrameTheWindowManagerGaveIt)
{
    const QMargins managerFrame(1, 20, 1, 5);
    const auto previous = curveDialogFrameMargins();
    curveDialogFrameMargins() = [&managerFrame](const QWidget& w) { return w.isVisible() ? managerFrame : QMargins(); };
    for (bool fullScreen : {true, false}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "maximised");
        app.reset();
        curveDialogShowing() = CurveDialogShowing();
        start();
        if (fullScreen)
            frame().enterFullScreen();
        else
            frame().showMaximized();
        QApplication::processEvents();
        CMosk_3Ddoc* a = openMesh("a.obj");
        ASSERT_NE(a, nullptr);
        windowOf(a)->showMaximized();
        QApplication::processEvents();
        for (int dialog = 1; dialog <= 2; ++dialog) {
            SCOPED_TRACE(dialog);
            if (dialog == 2) {
                // A new dialog of a second window, before the user put one anywhere.
                curveDialogShowing().place.reset();
                CMosk_3Ddoc* b = openMesh("b.obj");
                ASSERT_NE(b, nullptr);
                windowOf(b)->showMaximized();
                QApplication::processEvents();
            }
            spaceCurve();
            ASSERT_EQ(shownDialogs().size(), 1u);
            CDLG_3DCurve* shown = shownDialogs()[0];
            const QRect outer = shown->geometry().marginsAdded(managerFrame);
            const QRect screen = frame().screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(outer))
                << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height() << " on "
                << screen.width() << "x" << screen.height();
            // Where the first place is for that frame: beside the view or low at the right edge, below
            // the tool buttons.
            QWidget* view = front()->view();
            std::vector<QRect> tools;
            for (const QToolBar* bar : frame().findChildren<QToolBar*>())
                if (bar->isVisible() && bar->window() == &frame())
                    tools.emplace_back(bar->mapToGlobal(QPoint(0, 0)), bar->size());
            EXPECT_EQ(outer.topLeft(),
                      firstCurveDialogPlace(outer.size(), screen, frame().frameGeometry(), frame().geometry(),
                                            QRect(view->mapToGlobal(QPoint(0, 0)), view->size()), tools));
        }
    }
    curveDialogFrameMargins() = previous;
}

// The status bar says the closure of the curve of the window in front: a window opened after one
// whose curve was closed says that its own (empty) curve is open, and each says its own again when
// it comes back to the front. A 2D window in front says nothing of a curve.
TEST_F(CurveDialogWindows, TheStatusBarSaysTheClosureOfTheCurveOfTheWindowInFront)
{
    start();
    auto pane0 = [] { return platform::statusPanes() ? platform::statusPanes()->paneText(0) : std::string("(none)"); };
    CMosk_3Ddoc* first = openMesh("first.obj");
    ASSERT_NE(first, nullptr);
    spaceCurve();
    ASSERT_NO_FATAL_FAILURE(addCurvePoints(first, {1, 3, 5}));
    {
        auto* close = qobject_cast<QAbstractButton*>(shownDialogs().at(0)->item(curvedlg::IDC_CLOSE_OPEN));
        ASSERT_NE(close, nullptr);
        qmtest::StdoutCapture out;
        QTest::mouseClick(close, Qt::LeftButton);
    }
    ASSERT_TRUE(curveStateOf(first).closed);
    EXPECT_EQ(pane0(), "the curve is closed: its last point joins its first");

    CMosk_3Ddoc* second = openMesh("second.obj");
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(front(), second);
    EXPECT_EQ(curveStateOf(second).points, 0);
    EXPECT_EQ(pane0(), "the curve is open");

    chooseInWindowMenu(first);
    EXPECT_EQ(pane0(), "the curve is closed: its last point joins its first");
    chooseInWindowMenu(second);
    EXPECT_EQ(pane0(), "the curve is open");

    // A 2D window in front: the closed curve of the 3D window behind it is not said.
    chooseInWindowMenu(first);
    ASSERT_EQ(pane0(), "the curve is closed: its last point joins its first");
    platform::Document* lines = openBar();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(pane0(), "就绪");
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
}
