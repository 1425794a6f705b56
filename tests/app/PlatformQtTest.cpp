// Command routing, template dialogs, tool windows kept above their owner, accelerator keys, status
// panes, modifier keys, the termination signals and what waits for the boxes of the widget layer.
#include <cerrno>
#include <functional>
#include <memory>
#include <csignal>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/core/DialogBackend.h"
#include "platform/core/MessageSink.h"
#include "platform/core/ModalBoxes.h"
#include "platform/qt/Accelerators.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/CommandTarget.h"
#include "platform/qt/DocView.h"
#include "platform/qt/DialogTemplate.h"
#include "platform/qt/MenuBuilder.h"
#include "platform/qt/ModifierKeys.h"
#include "platform/qt/PaneStatusBar.h"
#include "platform/qt/PendingInput.h"
#include "platform/qt/QtMessageSink.h"
#include "tests/app/MessageBoxPress.h"
#include "platform/qt/TerminationSignals.h"
#include "tests/common/NativeWindowRemade.h"

using namespace platform;

// ---- command routing

TEST(CommandRouting, FirstTargetWithHandlerTakesTheCommand)
{
    CommandTarget view, doc, frame;
    std::vector<std::string> log;
    doc.onCommand(100, [&] { log.push_back("doc"); });
    frame.onCommand(100, [&] { log.push_back("frame"); });
    frame.onCommandRange(57616, 57631, [&](int id) { log.push_back("range " + std::to_string(id)); });

    EXPECT_TRUE(routeCommand({&view, &doc, nullptr, &frame}, 100));
    EXPECT_TRUE(routeCommand({&view, &doc, &frame}, 57620));
    EXPECT_FALSE(routeCommand({&view, &doc, &frame}, 57632));
    EXPECT_EQ(log, (std::vector<std::string>{"doc", "range 57620"}));
}

TEST(CommandRouting, UpdateStateOfHandledUnhandledAndDisabledCommands)
{
    CommandTarget view, app;
    int runs = 0;
    app.onCommand(1, [&] { ++runs; });
    app.onCommand(2, [&] { ++runs; });
    view.onUpdate(2, [](CmdUI& ui) { ui.enable(false); });
    view.onUpdate(3, [](CmdUI& ui) {
        ui.setCheck(true);
        ui.setText("three");
    });
    const std::vector<CommandTarget*> chain{&view, &app};

    struct Case {
        int id;
        bool enabled;
        bool checked;
    } cases[] = {
        {1, true, false},   // handled, no update handler: enabled
        {2, false, false},  // the update handler disables it
        {3, true, true},    // update handler only
        {4, false, false},  // nobody handles it: disabled
    };
    for (const Case& c : cases) {
        CmdUI ui = routeUpdate(chain, c.id);
        EXPECT_EQ(ui.enabled, c.enabled) << c.id;
        EXPECT_EQ(ui.checked, c.checked) << c.id;
    }
    EXPECT_EQ(routeUpdate(chain, 3).text.value_or(""), "three");
    // A disabled command does not run.
    EXPECT_FALSE(routeCommand(chain, 2));
    EXPECT_TRUE(routeCommand(chain, 1));
    EXPECT_EQ(runs, 1);
}

TEST(MenuBuilder, BuildsMenusFromDataAndRefreshesThemThroughUpdates)
{
    MenuData data{7,
                  {MenuItemData::popup("文件(&F)", {MenuItemData::command(10, "新建(&N)\tCtrl+N"),
                                                    MenuItemData::separator(), MenuItemData::command(11, "Off")})}};
    std::vector<int> ran;
    MenuHooks hooks;
    hooks.command = [&](int id) { ran.push_back(id); };
    hooks.update = [](int id) {
        CmdUI ui(id);
        ui.enabled = id == 10;
        ui.checked = id == 10;
        return ui;
    };
    QMenuBar bar;
    buildMenuBar(&bar, data, hooks);
    ASSERT_EQ(bar.actions().size(), 1);
    QMenu* file = bar.actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(bar.actions()[0]->text(), QStringLiteral("文件(&F)"));
    ASSERT_EQ(file->actions().size(), 3);
    EXPECT_TRUE(file->actions()[1]->isSeparator());
    updateMenuActions(file, hooks);
    QAction* newAction = findCommandAction(file, 10);
    ASSERT_NE(newAction, nullptr);
    EXPECT_EQ(newAction->text(), QStringLiteral("新建(&N)\tCtrl+N"));
    EXPECT_TRUE(newAction->isEnabled());
    EXPECT_TRUE(newAction->isChecked());
    EXPECT_FALSE(findCommandAction(file, 11)->isEnabled());
    newAction->trigger();
    EXPECT_EQ(ran, std::vector<int>{10});
}

// ---- accelerator keys

TEST(Accelerators, KeyEventsMapToVirtualKeysAndModifiers)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        int vk;
        unsigned accelMods;
    } cases[] = {
        {Qt::Key_S, Qt::ControlModifier, 'S', kAccelControl},
        {Qt::Key_At, Qt::ShiftModifier, '2', kAccelShift},  // Shift+2 on a US keyboard
        {Qt::Key_QuoteLeft, Qt::NoModifier, VK_OEM_3, 0},
        {Qt::Key_AsciiTilde, Qt::ShiftModifier, VK_OEM_3, kAccelShift},
        {Qt::Key_Backspace, Qt::AltModifier, VK_BACK, kAccelAlt},
        {Qt::Key_F6, Qt::ControlModifier, VK_F6, kAccelControl},
        {Qt::Key_F12, Qt::NoModifier, VK_F12, 0},
        {Qt::Key_Insert, Qt::ShiftModifier, VK_INSERT, kAccelShift},
        {Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier, 'X', kAccelControl | kAccelShift},
        {Qt::Key_Space, Qt::NoModifier, VK_SPACE, 0},
        {Qt::Key_Eacute, Qt::NoModifier, 0, 0},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.qtKey, c.mods);
        EXPECT_EQ(virtualKeyOf(e), c.vk) << c.qtKey;
        EXPECT_EQ(accelModifiersOf(e), c.accelMods) << c.qtKey;
    }
}

TEST(Accelerators, LookupNeedsTheExactModifiers)
{
    AccelTable t{1, {{'S', kAccelControl, 57603}, {'S', kAccelAlt, 32876}, {'S', kAccelControl | kAccelAlt, 32924}}};
    ASSERT_NE(findAccelerator(t, 'S', kAccelControl), nullptr);
    EXPECT_EQ(findAccelerator(t, 'S', kAccelControl)->commandId, 57603);
    EXPECT_EQ(findAccelerator(t, 'S', kAccelControl | kAccelAlt)->commandId, 32924);
    EXPECT_EQ(findAccelerator(t, 'S', 0), nullptr);
    EXPECT_EQ(findAccelerator(t, 0, 0), nullptr);
}

// ---- dialogs from templates

namespace {

constexpr int kEdit = 1001, kSlider = 1002, kRadioA = 1003, kRadioB = 1004, kCheck = 1005, kCombo = 1006,
              kButton = 1007, kRadioC = 1008;

DialogTemplate testTemplate()
{
    return {500,
            "Test panel",
            0,
            0,
            200,
            160,
            "",
            9,
            {
                {ControlKind::Edit, kEdit, "", 10, 10, 80, 12, 0},
                {ControlKind::Slider, kSlider, "", 10, 30, 120, 15, 0},
                {ControlKind::RadioButton, kRadioA, "A", 10, 50, 40, 10, kStyleGroup},
                {ControlKind::RadioButton, kRadioB, "B", 60, 50, 40, 10, 0},
                {ControlKind::CheckBox, kCheck, "Check", 10, 65, 60, 10, kStyleGroup},
                {ControlKind::RadioButton, kRadioC, "C", 110, 50, 40, 10, kStyleGroup},
                {ControlKind::ComboBox, kCombo, "", 10, 80, 80, 60, 0},
                {ControlKind::PushButton, kButton, "Go", 100, 80, 50, 14, 0},
                {ControlKind::DefPushButton, IDOK, "OK", 100, 120, 50, 14, 0},
                {ControlKind::PushButton, IDCANCEL, "Cancel", 150, 120, 50, 14, 0},
            }};
}

struct Recorder {
    int editChanges = 0;
    std::vector<std::pair<int, int>> scrolls;
    int selChanges = 0;
    int clicks = 0;
};

}  // namespace

class TemplateDialogTest : public ::testing::Test {
protected:
    TemplateDialogTest() : dlg(testTemplate())
    {
        dlg.onEditChange(kEdit, [this] { rec.editChanges++; });
        dlg.onScroll(kSlider, [this](int code, int pos) { rec.scrolls.emplace_back(code, pos); });
        dlg.onSelChange(kCombo, [this] { rec.selChanges++; });
        dlg.onClicked(kButton, [this] { rec.clicks++; });
        dlg.setSliderRange(kSlider, 0, 100);
        dlg.show();
    }
    TemplateDialog dlg;
    Recorder rec;
};

TEST_F(TemplateDialogTest, ControlsArePlacedInDialogUnitsAndAddressedById)
{
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Test panel"));
    const QSize base = dialogBaseUnits(dlg.font());
    QWidget* slider = dlg.item(kSlider);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->geometry(),
              QRect(10 * base.width() / 4, 30 * base.height() / 8, 120 * base.width() / 4, 15 * base.height() / 8));
    EXPECT_EQ(dlg.item(4242), nullptr);
    dlg.setItemText(4242, "ignored");  // unknown ids do nothing
    EXPECT_EQ(dlg.itemText(4242), "");
}

TEST_F(TemplateDialogTest, SettingAnEditByProgramNotifiesEveryTime)
{
    dlg.setItemText(kEdit, "1.5");
    dlg.setItemText(kEdit, "1.5");  // the same text again still notifies
    EXPECT_EQ(rec.editChanges, 2);
    EXPECT_EQ(dlg.itemText(kEdit), "1.5");

    auto* edit = qobject_cast<QLineEdit*>(dlg.item(kEdit));
    edit->setFocus();
    QTest::keyClicks(edit, "7");
    EXPECT_EQ(rec.editChanges, 3);
    EXPECT_EQ(dlg.itemText(kEdit), "1.57");

    dlg.setItemInt(kEdit, 42);
    int v = 0;
    EXPECT_TRUE(dlg.itemInt(kEdit, v));
    EXPECT_EQ(v, 42);
    dlg.setItemText(kEdit, "4x");
    EXPECT_FALSE(dlg.itemInt(kEdit, v));
}

TEST_F(TemplateDialogTest, SliderNotifiesUserScrollingOnly)
{
    dlg.setSliderPos(kSlider, 40);
    EXPECT_TRUE(rec.scrolls.empty());
    EXPECT_EQ(dlg.sliderPos(kSlider), 40);

    auto* slider = qobject_cast<QSlider*>(dlg.item(kSlider));
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    ASSERT_EQ(rec.scrolls.size(), 1u);
    EXPECT_EQ(rec.scrolls[0], std::make_pair(int(SB_LINEDOWN), 41));
    QTest::keyClick(slider, Qt::Key_End);
    ASSERT_EQ(rec.scrolls.size(), 2u);
    EXPECT_EQ(rec.scrolls[1], std::make_pair(int(SB_BOTTOM), 100));
}

// Clicks a radio button on its indicator.
static void clickRadio(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
}

TEST_F(TemplateDialogTest, RadioGroupsAreExclusiveForTheUserButCanBeAllOff)
{
    clickRadio(dlg.item(kRadioA));
    EXPECT_TRUE(dlg.isChecked(kRadioA));
    clickRadio(dlg.item(kRadioB));
    EXPECT_FALSE(dlg.isChecked(kRadioA));
    EXPECT_TRUE(dlg.isChecked(kRadioB));
    // C is in a group of its own.
    clickRadio(dlg.item(kRadioC));
    EXPECT_TRUE(dlg.isChecked(kRadioB));
    EXPECT_TRUE(dlg.isChecked(kRadioC));

    dlg.checkRadioButton(kRadioA, kRadioB, 0);
    EXPECT_FALSE(dlg.isChecked(kRadioA));
    EXPECT_FALSE(dlg.isChecked(kRadioB));
    dlg.setCheck(kCheck, true);
    EXPECT_TRUE(dlg.isChecked(kCheck));
    EXPECT_EQ(rec.clicks, 0);
}

TEST_F(TemplateDialogTest, ComboSelectionAndButtonsNotifyOnUserActionsOnly)
{
    dlg.addString(kCombo, "Jet");
    dlg.addString(kCombo, "Hot");
    dlg.setCurSel(kCombo, 1);
    EXPECT_EQ(dlg.curSel(kCombo), 1);
    EXPECT_EQ(rec.selChanges, 0);
    auto* combo = qobject_cast<QComboBox*>(dlg.item(kCombo));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(dlg.curSel(kCombo), 0);
    EXPECT_EQ(rec.selChanges, 1);

    QTest::mouseClick(dlg.item(kButton), Qt::LeftButton);
    EXPECT_EQ(rec.clicks, 1);
    QTest::mouseClick(dlg.item(IDOK), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
}

// ---- status panes

TEST(PaneStatusBar, PaneTextsAreReadBackAndUnknownPanesRefused)
{
    PaneStatusBar bar({std::string(10, '-'), std::string(20, '-')});
    bar.show();
    EXPECT_EQ(bar.paneCount(), 3);
    EXPECT_TRUE(bar.setPaneText(0, "Loading..."));
    EXPECT_TRUE(bar.setPaneText(2, "512 x 512"));
    EXPECT_FALSE(bar.setPaneText(3, "x"));
    EXPECT_FALSE(bar.setPaneText(-1, "x"));
    EXPECT_EQ(bar.paneText(0), "Loading...");
    EXPECT_EQ(bar.paneText(2), "512 x 512");
    EXPECT_EQ(bar.paneText(3), "");
    EXPECT_GT(bar.pane(2)->width(), bar.pane(1)->width());

    StatusPanes* previous = setStatusPanes(&bar);
    setStatusPaneText(1, "zoom 2");
    EXPECT_EQ(bar.paneText(1), "zoom 2");
    setStatusPanes(previous);
    setStatusPaneText(1, "nowhere");  // without a bar nothing happens
    EXPECT_EQ(bar.paneText(1), "zoom 2");
}

// A text longer than its pane's indicator is shown whole: the pane widens and stays wide.
TEST(PaneStatusBar, APaneWidensToShowAllOfItsText)
{
    PaneStatusBar bar({std::string(29, '-'), std::string(20, '-')});
    bar.resize(1200, 24);
    bar.show();
    QLabel* zoom = bar.pane(1);
    const int indicatorWidth = zoom->width();
    const QString text = QStringLiteral(" Zoom:1.600,O(-109.8,-76.2)");
    ASSERT_GT(zoom->fontMetrics().horizontalAdvance(text) + 2 * zoom->frameWidth(), indicatorWidth);
    EXPECT_TRUE(bar.setPaneText(1, text.toStdString()));
    QApplication::processEvents();
    EXPECT_GE(zoom->contentsRect().width(), zoom->fontMetrics().horizontalAdvance(text));
    const int widened = zoom->width();
    // A shorter text later leaves the pane as wide as it became; a short one never narrows it.
    EXPECT_TRUE(bar.setPaneText(1, " Zoom:1.000,O(0.0,0.0)"));
    EXPECT_EQ(zoom->width(), widened);
    EXPECT_TRUE(bar.setPaneText(2, "x"));
    EXPECT_EQ(bar.pane(2)->width(), QFontMetrics(bar.font()).horizontalAdvance(QString(20, QLatin1Char('-'))) + 6);
}

// A new text is painted at once, and with it whatever else of the window waits for its paint; the
// same text again paints nothing at once, so a widget waiting for its paint (a large drawing) is
// painted in its turn.
TEST(PaneStatusBar, ANewTextIsPaintedAtOnceTheSameTextAgainPaintsNothing)
{
    struct Drawing final : QWidget {
        void paintEvent(QPaintEvent*) override { ++paints; }
        int paints = 0;
    };
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* drawing = new Drawing;
    drawing->setMinimumSize(200, 100);
    auto* bar = new PaneStatusBar({std::string(20, '-')});
    layout->addWidget(drawing);
    layout->addWidget(bar);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    ASSERT_TRUE(bar->setPaneText(1, "Wnd: 200 x 100"));
    QApplication::processEvents();

    const struct {
        const char* text;
        int paintedAtOnce;
    } steps[] = {{"Wnd: 200 x 100", 0}, {"Wnd: 300 x 100", 1}, {"Wnd: 300 x 100", 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        drawing->paints = 0;
        drawing->update();
        EXPECT_TRUE(bar->setPaneText(1, step.text));
        EXPECT_EQ(drawing->paints, step.paintedAtOnce);
        EXPECT_EQ(bar->paneText(1), step.text);
        QApplication::processEvents();
        EXPECT_EQ(drawing->paints, 1);
    }
}

// ---- modifier keys

// ---- tool windows kept above their owner

TEST(KeepAboveOwner, AToolWindowOfItsOwnerIsMappedAgainWhenShownBeforeTheOwner)
{
    // A window manager learns that a window is transient for another when it maps it, and only
    // when that other is already mapped: a dialog shown first is mapped once more after its owner.
    // Dialogs with the owner as parent widget (the 2D panel) and without (the 3D tool dialogs).
    const struct {
        bool ownerFirst, parented;
        int remaps;
    } cases[] = {{true, true, 0}, {false, true, 1}, {true, false, 0}, {false, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "owner first " << c.ownerFirst << ", parented " << c.parented);
        QWidget owner;
        owner.resize(300, 200);
        auto* sibling = new QWidget(&owner);  // an ordinary child, drawn into the owner's window
        if (c.ownerFirst) {
            owner.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        }
        QDialog dialog(c.parented ? &owner : nullptr);
        keepAboveOwner(&dialog, &owner);
        dialog.move(40, 30);
        dialog.show();
        int hides = 0;
        QObject::connect(dialog.windowHandle(), &QWindow::visibleChanged, [&hides](bool on) { hides += !on; });
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        QCoreApplication::processEvents();
        EXPECT_EQ(hides, c.remaps);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.pos(), QPoint(40, 30));
        EXPECT_EQ(dialog.windowType(), Qt::Tool);
        EXPECT_EQ(dialog.windowHandle()->transientParent(), owner.windowHandle());
        // The owner's children keep drawing into its window: none was made a native window (an
        // OpenGL child among them would stop the owner's window from drawing).
        EXPECT_FALSE(sibling->testAttribute(Qt::WA_NativeWindow));
        EXPECT_EQ(sibling->internalWinId(), WId(0));
        // Only the first showing of the owner maps the dialog again.
        owner.hide();
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        QCoreApplication::processEvents();
        EXPECT_EQ(hides, c.remaps);
    }
}


// The owner's native window made anew: the dialog is transient for the new window, whether it has
// the owner as parent widget (the 2D panel) or not (the 3D tool dialogs). One on the screen is
// mapped again once the new window shows (the window manager reads the owner when it maps a
// window); a hidden one is told the new window for its next showing.
TEST(KeepAboveOwner, ADialogFollowsItsOwnerToAWindowMadeAnew)
{
    const struct {
        bool parented, shown;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "parented " << c.parented << ", shown " << c.shown);
        QWidget owner;
        owner.resize(300, 200);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        QDialog dialog(c.parented ? &owner : nullptr);
        keepAboveOwner(&dialog, &owner);
        dialog.show();
        if (!c.shown)
            dialog.hide();
        QCoreApplication::processEvents();
        int maps = 0;
        QObject::connect(dialog.windowHandle(), &QWindow::visibleChanged, [&maps](bool on) { maps += on; });
        QPointer<QWindow> before = owner.windowHandle();

        qmtest::NativeWindowRemade::of(&owner);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        QCoreApplication::processEvents();
        ASSERT_TRUE(before.isNull());
        EXPECT_EQ(dialog.windowHandle()->transientParent(), owner.windowHandle());
        EXPECT_EQ(dialog.isVisible(), c.shown);
        EXPECT_EQ(maps, c.shown ? 1 : 0);
        dialog.show();
        EXPECT_EQ(dialog.windowHandle()->transientParent(), owner.windowHandle());
        // Made anew once more: followed again.
        qmtest::NativeWindowRemade::of(&owner);
        EXPECT_EQ(dialog.windowHandle()->transientParent(), owner.windowHandle());
    }
}

// A tool window leaves the owner's drawing free: beside the owner's window where the screen has
// room on the right, else on the left, else over the owner's right edge; never off the screen.
TEST(PlaceBesideOwner, RightOfTheWindowWhereThereIsRoomElseLeftElseOverItsRightEdge)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize panel(200, 300);
    const int top = 74;
    const int y = screen.top() + top;
    const struct {
        const char* what;
        QRect owner;  // frame geometry, empty for an owner not shown yet
        QPoint expected;
    } cases[] = {
        {"room on the right", QRect(screen.topLeft(), QSize(screen.width() - 250, 400)),
         QPoint(screen.left() + screen.width() - 250, y)},
        {"room on the left only", QRect(screen.left() + 220, screen.top(), screen.width() - 220, 400),
         QPoint(screen.left() + 20, y)},
        {"no room: over the right edge", QRect(screen.left() + 50, screen.top(), screen.width() - 100, 400),
         QPoint(screen.right() - 50 + 1 - 200, y)},
        {"not shown yet: the screen's right edge", QRect(), QPoint(screen.right() + 1 - 200, y)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget owner;
        if (!c.owner.isNull()) {
            owner.setGeometry(c.owner);
            owner.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
            const QMargins frame(owner.geometry().left() - owner.frameGeometry().left(),
                                 owner.geometry().top() - owner.frameGeometry().top(),
                                 owner.frameGeometry().right() - owner.geometry().right(),
                                 owner.frameGeometry().bottom() - owner.geometry().bottom());
            owner.setGeometry(c.owner.marginsRemoved(frame));
            QCoreApplication::processEvents();
            ASSERT_EQ(owner.frameGeometry(), c.owner);
        }
        EXPECT_EQ(placeBesideOwner(&owner, panel, top), c.expected);
    }
}

TEST(TitleFitWidth, ATitleWiderThanTheWindowWidensItUpToHalfTheScreen)
{
    QWidget w;
    QFont bold = w.font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    EXPECT_EQ(titleFitWidth(&w, "P", 268), 268);
    const QString title = QStringLiteral("Polygon and Region - eight.sply");
    const int width = titleFitWidth(&w, title, 268);
    EXPECT_GE(width, fm.horizontalAdvance(title) + 3 * fm.height());
    const int half = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
    EXPECT_EQ(titleFitWidth(&w, QString(400, QLatin1Char('W')), 268), std::max(268, half));
}

// The keys a dialog's focused control uses itself are no window's shortcuts; the others are.
TEST(KeyUsedByControl, TypingInFieldsArrowsOnSlidersSpaceOnButtonsAndTheDialogKeys)
{
    QWidget dialog;
    auto* edit = new QLineEdit(&dialog);
    auto* slider = new QSlider(Qt::Horizontal, &dialog);
    auto* button = new QPushButton(QStringLiteral("Go"), &dialog);
    const struct {
        QWidget* focus;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        bool used;
    } cases[] = {
        {edit, Qt::Key_1, Qt::NoModifier, "1", true},
        {edit, Qt::Key_S, Qt::ShiftModifier, "S", true},
        {edit, Qt::Key_Left, Qt::NoModifier, "", true},
        {edit, Qt::Key_Delete, Qt::NoModifier, "", true},
        {edit, Qt::Key_C, Qt::ControlModifier, "", true},  // copy
        {edit, Qt::Key_A, Qt::ControlModifier, "", true},  // select all
        {edit, Qt::Key_O, Qt::ControlModifier, "", false},
        {edit, Qt::Key_F12, Qt::NoModifier, "", false},
        {slider, Qt::Key_Right, Qt::NoModifier, "", true},
        {slider, Qt::Key_PageUp, Qt::NoModifier, "", true},
        {slider, Qt::Key_1, Qt::NoModifier, "1", false},
        {button, Qt::Key_Space, Qt::NoModifier, " ", true},
        {button, Qt::Key_1, Qt::NoModifier, "1", false},
        {button, Qt::Key_A, Qt::ControlModifier, "", false},
        {button, Qt::Key_Delete, Qt::NoModifier, "", false},
        {button, Qt::Key_Return, Qt::NoModifier, "\r", true},
        {button, Qt::Key_Escape, Qt::NoModifier, "", true},
        {button, Qt::Key_Tab, Qt::NoModifier, "\t", true},
        {nullptr, Qt::Key_O, Qt::ControlModifier, "", false},
    };
    for (const auto& c : cases) {
        const QKeyEvent e(QEvent::KeyPress, c.key, c.mods, c.text);
        EXPECT_EQ(keyUsedByControl(c.focus, e), c.used)
            << (c.focus ? c.focus->metaObject()->className() : "none") << " key " << std::hex << c.key;
    }
}

TEST(ModifierKeys, LeftAndRightKeysAreToldApart)
{
    ModifierKeyTracker tracker(false);
    tracker.feedNative(0xffe2, true);  // Shift_R
    EXPECT_TRUE(tracker.isDown(VK_RSHIFT));
    EXPECT_FALSE(tracker.isDown(VK_LSHIFT));
    EXPECT_TRUE(tracker.isDown(0x10));
    tracker.feedNative(0xffe3, true);  // Control_L
    EXPECT_TRUE(tracker.isDown(VK_LCONTROL));
    EXPECT_FALSE(tracker.isDown(VK_RCONTROL));
    tracker.feedNative(0xffe2, false);
    EXPECT_FALSE(tracker.isDown(0x10));
    tracker.feedNative(0x61, true);  // 'a' changes nothing
    EXPECT_TRUE(tracker.isDown(0x11));
    tracker.releaseAll();
    EXPECT_FALSE(tracker.isDown(0x11));
}

// Ctrl+O pressed as one quick chord: the press reaches the application, the release goes to the
// file dialog's window and never reaches the tracker. The next mouse event in the application
// carries the real modifiers: a key it reports up is up, whatever the tracker saw last.
TEST(ModifierKeys, AReleaseDeliveredElsewhereIsMadeGoodByTheNextMouseEvent)
{
    ModifierKeyTracker tracker(true);
    ASSERT_EQ(modifierKeys(), &tracker);
    QWidget view;
    view.resize(40, 30);
    view.show();
    auto press = [&view](quint32 native, Qt::Key key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods, 0, native, 0);
        QApplication::sendEvent(&view, &e);
    };
    press(0xffe3, Qt::Key_Control, Qt::ControlModifier);  // Control_L
    press(0xffe2, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);  // Shift_R
    ASSERT_TRUE(tracker.isDown(VK_LCONTROL));
    ASSERT_TRUE(tracker.isDown(VK_RSHIFT));
    // A click with both still held keeps both, sides included.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(5, 5));
    EXPECT_TRUE(tracker.isDown(VK_LCONTROL));
    EXPECT_TRUE(tracker.isDown(VK_RSHIFT));
    // Both releases went elsewhere; Shift is held again when the mouse moves.
    QMouseEvent move(QEvent::MouseMove, QPointF(9, 9), view.mapToGlobal(QPointF(9, 9)), Qt::NoButton,
                     Qt::NoButton, Qt::ShiftModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_FALSE(tracker.isDown(VK_LCONTROL));
    EXPECT_FALSE(tracker.isDown(0x11));
    EXPECT_TRUE(tracker.isDown(VK_RSHIFT));
    // A plain click: nothing is held.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(tracker.isDown(0x10));
    EXPECT_FALSE(tracker.isDown(0x12));
}

// Control_L and Shift_R pressed in the program, released while another program's window was in
// front (no release, nor any mouse event, reaches the program): when one of its windows is
// activated again, the keys the keyboard reports up are up, sides included, before any key or
// mouse event comes (a click with Ctrl still counted as held would pick with the wrong tool).
TEST(ModifierKeys, KeysReleasedInAnotherProgramAreUpWhenAWindowIsActivated)
{
    ModifierKeyTracker tracker(true);
    ASSERT_EQ(modifierKeys(), &tracker);
    QWidget first;
    QWidget second;
    for (QWidget* w : {&first, &second}) {
        w->resize(40, 30);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    first.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    // A key typed through the window system: from then on it reports no modifier held.
    QTest::keyClick(first.windowHandle(), Qt::Key_A);
    // The presses as the tracker saw them (the window system's own state is not changed here).
    tracker.feedNative(0xffe3, true);  // Control_L
    tracker.feedNative(0xffe2, true);  // Shift_R
    ASSERT_TRUE(tracker.isDown(VK_LCONTROL));
    ASSERT_TRUE(tracker.isDown(VK_RSHIFT));
    ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);  // nothing is held really
    ASSERT_TRUE(tracker.isDown(VK_LCONTROL));

    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    EXPECT_FALSE(tracker.isDown(VK_LCONTROL));
    EXPECT_FALSE(tracker.isDown(0x11));
    EXPECT_FALSE(tracker.isDown(VK_RSHIFT));
    EXPECT_FALSE(tracker.isDown(0x10));
}

// ---- input given while the program was busy

// Keys, clicks and a wheel turn that reached the queue while the program was busy are dropped,
// not delivered to the widgets they were meant for; a timer that came due meanwhile runs; input
// given afterwards goes through as usual.
TEST(PendingInput, InputQueuedWhileBusyIsDroppedAndTheRestDelivered)
{
    ModifierKeyTracker tracker(true);
    ASSERT_EQ(modifierKeys(), &tracker);
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* button = new QPushButton("Go", &window);
    auto* slider = new QSlider(Qt::Horizontal, &window);
    edit->setGeometry(0, 0, 100, 20);
    button->setGeometry(0, 30, 100, 20);
    slider->setGeometry(0, 60, 100, 20);
    slider->setRange(0, 100);
    slider->setValue(50);
    window.resize(120, 90);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    bool timerRan = false;

    // Queued while busy: "a" typed into the field, Shift_R pressed, a click on the button, a
    // wheel turn on the slider, and a timer due.
    auto key = [](QEvent::Type type, Qt::Key k, const QString& text, quint32 native = 0) {
        return new QKeyEvent(type, k, Qt::NoModifier, 0, native, 0, text);
    };
    QCoreApplication::postEvent(edit, key(QEvent::KeyPress, Qt::Key_A, "a"));
    QCoreApplication::postEvent(edit, key(QEvent::KeyRelease, Qt::Key_A, "a"));
    QCoreApplication::postEvent(edit, key(QEvent::KeyPress, Qt::Key_Shift, QString(), 0xffe2));
    const QPointF inButton(10, 10);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(button, new QMouseEvent(type, inButton, button->mapToGlobal(inButton),
                                                            Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                              : Qt::NoButton,
                                                            Qt::NoModifier));
    const QPointF inSlider(50, 10);
    QCoreApplication::postEvent(slider, new QWheelEvent(inSlider, slider->mapToGlobal(inSlider), QPoint(), QPoint(0, 120),
                                                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });

    dropPendingInput();
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(slider->value(), 50);
    EXPECT_TRUE(timerRan);
    // The dropped Shift_R press still counts as held.
    EXPECT_TRUE(tracker.isDown(VK_RSHIFT));
    // Nothing of it comes later either.
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(clicks, 0);

    // Afterwards: typed, clicked and posted input is delivered.
    QTest::keyClick(edit, Qt::Key_B);
    QCoreApplication::postEvent(edit, key(QEvent::KeyPress, Qt::Key_C, "c"));
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), "bc");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// ---- the wait cursor

// Nested busy scopes show one wait cursor, the outermost takes it away. A box or a dialog raised
// meanwhile (nested ones too) is shown with the usual cursor; the wait cursor comes back when the
// outermost of them is closed, for the rest of the work.
TEST(BusyCursor, OneWaitCursorThatStepsAsideForEveryBoxAndDialog)
{
    auto shape = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? static_cast<int>(c->shape()) : -1;
    };
    const int wait = static_cast<int>(Qt::WaitCursor);
    std::vector<std::string> log;
    struct Sink final : MessageSink {
        int show(MessageKind, const std::string&, const std::string& text) override
        {
            log->push_back(text + " " + std::to_string(shape()));
            if (text == "outer")
                messageSink().show(MessageKind::Warning, "WARNING", "inner");
            log->push_back("after inner " + std::to_string(shape()));
            return kOk;
        }
        std::vector<std::string>* log;
        std::function<int()> shape;
    } sink;
    sink.log = &log;
    sink.shape = shape;
    struct Dialogs final : DialogBackend {
        std::optional<std::string> getFile(const FileDialogRequest&) override
        {
            log->push_back("file " + std::to_string(shape()));
            return std::nullopt;
        }
        std::optional<std::string> chooseFolder(const std::string&, const std::string&) override { return {}; }
        std::optional<std::uint32_t> chooseColor(std::uint32_t) override { return {}; }
        std::vector<std::string>* log;
        std::function<int()> shape;
    } dialogs;
    dialogs.log = &log;
    dialogs.shape = shape;
    MessageSink* previousSink = setMessageSink(&sink);
    DialogBackend* previousDialogs = setDialogBackend(&dialogs);
    ASSERT_EQ(shape(), -1);
    {
        BusyCursor outer;
        log.push_back("work " + std::to_string(shape()));
        {
            BusyCursor inner;
            messageSink().show(MessageKind::Information, "Information", "outer");
            log.push_back("work " + std::to_string(shape()));
        }
        log.push_back("work " + std::to_string(shape()));
        dialogBackend().getFile(FileDialogRequest{});
        log.push_back("work " + std::to_string(shape()));
        EXPECT_TRUE(BusyCursor::active());
    }
    EXPECT_EQ(shape(), -1);
    EXPECT_FALSE(BusyCursor::active());
    // Outside a scope a box changes nothing.
    messageSink().show(MessageKind::Information, "Information", "outer");
    EXPECT_EQ(shape(), -1);
    setDialogBackend(previousDialogs);
    setMessageSink(previousSink);
    const std::string w = std::to_string(wait);
    EXPECT_EQ(log, (std::vector<std::string>{"work " + w, "outer -1", "inner -1", "after inner -1", "after inner -1",
                                             "work " + w, "work " + w, "file -1", "work " + w, "outer -1", "inner -1",
                                             "after inner -1", "after inner -1"}));
    // One override cursor was pushed and taken away: none is left on the stack.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Closing a document starts with the check for unsaved changes, which reads the whole document
// (seconds for a large one): it runs under the wait cursor, for one document (SaveModified, as
// closing a window runs it) and for all (as exit runs it). The question that follows is shown
// with the usual cursor; none is left afterwards.
TEST(BusyCursor, TheCheckForUnsavedChangesRunsUnderIt)
{
    auto shape = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? static_cast<int>(c->shape()) : -1;
    };
    static std::vector<std::string> log;
    struct CheckedDocument final : Document {
        bool IsModified() const override
        {
            const QCursor* c = QGuiApplication::overrideCursor();
            log.push_back("check " + std::to_string(c ? static_cast<int>(c->shape()) : -1));
            return modified;
        }
        bool modified = false;
    };
    struct Sink final : MessageSink {
        int show(MessageKind, const std::string&, const std::string& text) override
        {
            log.push_back(text + " " + std::to_string(shape()));
            return kNo;
        }
        std::function<int()> shape;
    } sink;
    sink.shape = shape;
    struct Frame final : DocFrame {
        ViewBase* activeView() const override { return nullptr; }
        void activateFrame(int) override {}
        void destroyFrame() override { detachFrameDocument(); }
    };
    std::vector<CheckedDocument*> made;
    std::vector<std::unique_ptr<Frame>> frames;
    DocTemplate docs(
        0,
        [&made] {
            auto d = std::make_unique<CheckedDocument>();
            made.push_back(d.get());
            return d;
        },
        [&frames](DocTemplate&, Document& d, const std::string&) -> DocFrame* {
            frames.push_back(std::make_unique<Frame>());
            frames.back()->attachFrameDocument(&d);
            return frames.back().get();
        });
    MessageSink* previousSink = setMessageSink(&sink);
    ASSERT_NE(docs.OpenDocumentFile(""), nullptr);
    ASSERT_NE(docs.OpenDocumentFile(""), nullptr);
    ASSERT_EQ(made.size(), 2u);
    made[1]->modified = true;
    made[1]->SetTitle("b.sply");
    const std::string w = std::to_string(static_cast<int>(Qt::WaitCursor));

    log.clear();
    EXPECT_TRUE(made[0]->SaveModified());
    EXPECT_TRUE(made[1]->SaveModified());
    EXPECT_EQ(shape(), -1);
    EXPECT_EQ(log, (std::vector<std::string>{"check " + w, "check " + w, "Save changes to b.sply? -1"}));

    log.clear();
    EXPECT_TRUE(docs.saveAllModified());
    EXPECT_EQ(shape(), -1);
    EXPECT_EQ(log, (std::vector<std::string>{"check " + w, "check " + w, "Save changes to b.sply? -1"}));
    setMessageSink(previousSink);
}

// ---- termination signals

TEST(TerminationSignals, SignalRunsTheHandlerOnTheEventLoop)
{
    std::vector<int> got;
    ASSERT_TRUE(installTerminationHandler([&](int sig) { got.push_back(sig); }));
    std::raise(SIGTERM);
    EXPECT_TRUE(got.empty());  // nothing runs inside the signal handler
    for (int i = 0; i < 50 && got.empty(); ++i)
        QTest::qWait(10);
    std::raise(SIGHUP);
    for (int i = 0; i < 50 && got.size() < 2; ++i)
        QTest::qWait(10);
    EXPECT_EQ(got, (std::vector<int>{SIGTERM, SIGHUP}));
    installTerminationHandler([](int) {});
}

TEST(TerminationSignals, SignalLeavesErrnoAloneEvenWhenThePipeIsFull)
{
    int calls = 0;
    ASSERT_TRUE(installTerminationHandler([&](int) { ++calls; }));
    // More signals than the pipe holds, with nothing reading: the later writes fail.
    bool changed = false;
    for (int i = 0; i < 70000 && !changed; ++i) {
        errno = EDOM;
        std::raise(SIGHUP);
        changed = errno != EDOM;
    }
    EXPECT_FALSE(changed);
    for (int i = 0; i < 50 && calls == 0; ++i)
        QTest::qWait(10);
    EXPECT_GT(calls, 0);
    installTerminationHandler([](int) {});
}

// ---- what waits for the boxes

// A real box, up in a handler run by the event loop: a task asked for while it is up runs neither
// in the box's loop nor when the box returns, but once the handler has returned to the event loop.
TEST(ModalBoxes, ATaskAskedForUnderABoxRunsOnceTheHandlerHasReturned)
{
    QtMessageSink boxes;
    MessageSink* previous = setMessageSink(&boxes);
    std::vector<std::string> log;
    QEventLoop loop;  // stands for the application's event loop
    QTimer::singleShot(0, [&] {
        log.push_back("handler");
        QTimer::singleShot(20, [&] {
            log.push_back(openModalBoxes() == 1 ? "signal under one box" : "signal, boxes up: " +
                                                                             std::to_string(openModalBoxes()));
            runAfterModalBoxes([&] {
                log.push_back("task");
                loop.quit();
            });
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                box->reject();
        });
        messageSink().show(MessageKind::Information, "Information", "a box");
        log.push_back("box returned");
        log.push_back("handler returns");
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);  // a task that never runs fails below
    loop.exec();
    setMessageSink(previous);
    EXPECT_EQ(log, (std::vector<std::string>{"handler", "signal under one box", "box returned", "handler returns",
                                             "task"}));
    EXPECT_EQ(openModalBoxes(), 0);
}

// Whatever the handler does after its box before it returns (drops the input given meanwhile,
// works through the queue, runs a short loop of its own), the task asked for under the box runs
// as soon as the handler has returned, before anything else comes to the event loop: the loop
// does not sleep on it until the next event of the window system.
TEST(ModalBoxes, ATaskAskedForUnderABoxRunsAsSoonAsTheHandlerReturnsWhateverItDidAfterTheBox)
{
    struct Sink final : MessageSink {
        int show(MessageKind, const std::string&, const std::string&) override
        {
            runAfterModalBoxes(task);
            return kOk;
        }
        std::function<void()> task;
    } sink;
    struct Case {
        const char* name;
        std::function<void()> afterTheBox;
    };
    const std::vector<Case> cases = {
        {"returns at once", [] {}},
        {"drops the input given meanwhile", [] { dropPendingInput(); }},
        {"works through the queue", [] { QCoreApplication::processEvents(); }},
        {"runs a short loop of its own",
         [] {
             QEventLoop inner;
             QTimer::singleShot(0, &inner, &QEventLoop::quit);
             inner.exec();
         }},
    };
    MessageSink* previous = setMessageSink(&sink);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        QEventLoop loop;  // stands for the application's event loop
        sink.task = [&] {
            log.push_back("task");
            loop.quit();
        };
        // The next event from outside: it comes long after the handler has returned.
        QTimer nextEvent;
        nextEvent.setSingleShot(true);
        QObject::connect(&nextEvent, &QTimer::timeout, [&] {
            log.push_back("next event");
            loop.quit();
        });
        QTimer::singleShot(0, [&] {
            messageSink().show(MessageKind::Warning, "WARNING", "a refusal");
            c.afterTheBox();
            log.push_back("handler returns");
            nextEvent.start(2000);
        });
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // a task still waiting
        EXPECT_EQ(log, (std::vector<std::string>{"handler returns", "task"}));
    }
    setMessageSink(previous);
}

// Boxes and dialogs count while they are up, nested ones each; with none up a task runs at once.
TEST(ModalBoxes, BoxesAndDialogsCountWhileUpAndATaskWithoutOneRunsAtOnce)
{
    struct Sink final : MessageSink {
        int show(MessageKind, const std::string&, const std::string& text) override
        {
            seen.push_back(text + " " + std::to_string(openModalBoxes()));
            if (text == "outer")
                messageSink().show(MessageKind::Warning, "WARNING", "inner");
            return kOk;
        }
        std::vector<std::string> seen;
    } sink;
    struct Dialogs final : DialogBackend {
        std::optional<std::string> getFile(const FileDialogRequest&) override
        {
            seen.push_back("file " + std::to_string(openModalBoxes()));
            return std::string("a.sply");
        }
        std::optional<std::string> chooseFolder(const std::string&, const std::string&) override
        {
            seen.push_back("folder " + std::to_string(openModalBoxes()));
            return std::string("d");
        }
        std::optional<std::uint32_t> chooseColor(std::uint32_t) override
        {
            seen.push_back("colour " + std::to_string(openModalBoxes()));
            return 7u;
        }
        std::vector<std::string> seen;
    } dialogs;
    MessageSink* previousSink = setMessageSink(&sink);
    DialogBackend* previousDialogs = setDialogBackend(&dialogs);
    messageSink().show(MessageKind::Information, "Information", "outer");
    dialogBackend().getFile(FileDialogRequest{});
    dialogBackend().chooseFolder("t", "");
    dialogBackend().chooseColor(0);
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"outer 1", "inner 2"}));
    EXPECT_EQ(dialogs.seen, (std::vector<std::string>{"file 1", "folder 1", "colour 1"}));
    EXPECT_EQ(openModalBoxes(), 0);
    bool ran = false;
    runAfterModalBoxes([&] { ran = true; });
    EXPECT_TRUE(ran);
    setDialogBackend(previousDialogs);
    setMessageSink(previousSink);
}

// Once the application is ending no box or dialog is shown: questions are cancelled (a yes/no one
// answered No), dialogs cancelled, notices answered OK.
TEST(ModalBoxes, AnEndingApplicationShowsNothing)
{
    struct Sink final : MessageSink {
        int show(MessageKind, const std::string&, const std::string& text) override
        {
            seen.push_back(text);
            return kYes;
        }
        std::vector<std::string> seen;
    } sink;
    struct Dialogs final : DialogBackend {
        std::optional<std::string> getFile(const FileDialogRequest&) override { return asked("file"); }
        std::optional<std::string> chooseFolder(const std::string&, const std::string&) override
        {
            return asked("folder");
        }
        std::optional<std::uint32_t> chooseColor(std::uint32_t) override
        {
            asked("colour");
            return 7u;
        }
        std::optional<std::string> asked(const char* what)
        {
            seen.push_back(what);
            return std::string(what);
        }
        std::vector<std::string> seen;
    } dialogs;
    MessageSink* previousSink = setMessageSink(&sink);
    DialogBackend* previousDialogs = setDialogBackend(&dialogs);
    setApplicationEnding(true);
    EXPECT_EQ(messageSink().show(MessageKind::Information, "Information", "notice"), kOk);
    EXPECT_EQ(messageSink().show(MessageKind::Question, "Quillmor", "question"), kNo);
    EXPECT_EQ(messageSink().show(MessageKind::YesNoCancel, "Quillmor", "save?"), kCancel);
    EXPECT_EQ(messageSink().show(MessageKind::OkCancel, "Quillmor", "overwrite?"), kCancel);
    EXPECT_EQ(dialogBackend().getFile(FileDialogRequest{}), std::nullopt);
    EXPECT_EQ(dialogBackend().chooseFolder("t", ""), std::nullopt);
    EXPECT_EQ(dialogBackend().chooseColor(0), std::nullopt);
    setApplicationEnding(false);
    EXPECT_TRUE(sink.seen.empty());
    EXPECT_TRUE(dialogs.seen.empty());
    EXPECT_EQ(messageSink().show(MessageKind::Question, "Quillmor", "question"), kYes);
    EXPECT_EQ(sink.seen, std::vector<std::string>{"question"});
    setDialogBackend(previousDialogs);
    setMessageSink(previousSink);
}

// A yes/no question answered with Return, Escape or a button on the real box: Return presses the
// default button, Yes for a plain question and No for one whose default keeps the work; Escape
// answers No for both.
TEST(QtMessageSinkQuestions, ReturnPressesTheDefaultAndEscapeAnswersNo)
{
    using qmtest::BoxPress;
    struct Case {
        const char* name;
        MessageKind kind;
        BoxPress press;
        int answer;
        bool noIsDefault;
    } cases[] = {
        {"question, Return", MessageKind::Question, BoxPress::Return, kYes, false},
        {"question, Escape", MessageKind::Question, BoxPress::Escape, kNo, false},
        {"default No, Return", MessageKind::QuestionDefaultNo, BoxPress::Return, kNo, true},
        {"default No, Escape", MessageKind::QuestionDefaultNo, BoxPress::Escape, kNo, true},
        {"default No, Yes", MessageKind::QuestionDefaultNo, BoxPress::Yes, kYes, true},
        {"default No, No", MessageKind::QuestionDefaultNo, BoxPress::No, kNo, true},
    };
    QtMessageSink boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int answer = 0;
        const qmtest::SeenBox seen = qmtest::answerBoxDuring(c.press, [&] {
            answer = boxes.show(c.kind, "Quillmor", "The curve of a.obj has not been saved.\nLoad anyway?");
        });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(seen.text, "The curve of a.obj has not been saved.\nLoad anyway?");
        EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(seen.noIsDefault, c.noIsDefault);
    }
}
