// The panel's frame: the state it opens in (much of it set through the edits' change
// notifications), a tool window above the window it belongs to, hiding and showing again, Enter
// and the "screen shot loops" check, the shortcuts with the focus inside and outside an edit, and
// the table of option controls.
#include <algorithm>
#include <clocale>
#include <cstdio>

#include <QScreen>
#include <QWindow>

#include "doc2d/PanelOptions.h"
#include "res/Resources.h"
#include "tests/doc2d/PanelFixture.h"

TEST_F(PanelTest, OpensInPickModeWithTheValuesItsInitialTextsSet)
{
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);
    // The view was in "draw curve" while the panel opened, but the panel leaves it in "Pick": no
    // drawing tool is ticked, so that none is promised that the clicks would not draw with.
    for (int id : {1070, 1071, 1072, 1073})
        EXPECT_FALSE(dlg->isChecked(id)) << id;

    EXPECT_FLOAT_EQ(g_autoCor, 0.08f);
    EXPECT_EQ(g_targetComponents, 1);
    EXPECT_EQ(g_targetHoles, 1);
    EXPECT_EQ(dlg->m_fillAlpha, 85);
    EXPECT_EQ(dlg->m_fillColor, 100u);  // no line was selected: the alpha stays out of the colour
    EXPECT_FLOAT_EQ(g_offsetRatio, 0.05f);
    EXPECT_FLOAT_EQ(g_autoCorStep, 0.0003f);
    EXPECT_FLOAT_EQ(g_lockWeight, 0.9f);
    EXPECT_DOUBLE_EQ(g_triangleMaxArea, 100.0);
    EXPECT_FLOAT_EQ(dlg->m_offsetDist, 80.0f);
    EXPECT_FLOAT_EQ(dlg->m_divideThreshold, 0.9995f);
    EXPECT_EQ(view->m_regularSides, 60);

    struct Text {
        int id;
        const char* text;
    };
    for (const Text& t : {Text{1478, "60"}, Text{1474, "6"}, Text{1296, "Dist:"}, Text{1250, "20.0"},
                          Text{1587, "0.000"}, Text{1595, "99999.000"}, Text{1597, "99999.000"}, Text{1532, "0.80"},
                          Text{1602, "20.0"}, Text{1662, "10"}, Text{1523, "0.08"}, Text{1627, "10"}, Text{1586, "1"},
                          Text{1658, "1"}, Text{1198, "100.0"}, Text{1514, "80"}}) {
        SCOPED_TRACE(t.id);
        EXPECT_EQ(text(t.id), t.text);
    }
    // The option boxes show their options ("synthing*", "out 2 2d", the result display boxes, ...).
    for (int id : {1081, 1094, 1303, 1325, 1326, 1380, 1580, 1447, 1005, 1515, 1528,
                   1598, 1605, 1630, 1659, 1612, 1576, 1577, 1492, 1493, 1508, 1619})
        EXPECT_TRUE(dlg->isChecked(id)) << id;
    for (int id : {1082, 1083, 1084, 1089, 1227, 1302, 1393, 1477, 1584, 1600})
        EXPECT_FALSE(dlg->isChecked(id)) << id;
    for (int id : {1474, 1291, 1345, 1302, 1637})
        EXPECT_FALSE(w(id)->isEnabled()) << id;

    struct Slider {
        int id, low, high, pos;
    };
    for (const Slider& s :
         {Slider{1093, 1, 100, 50}, Slider{1350, 0, 100, 0}, Slider{1351, 0, 120, 0}, Slider{1362, 0, 300, 50},
          Slider{1361, 180, 360, 270}, Slider{1439, 0, 250, 30}, Slider{1459, 0, 600, 20},
          // The option sliders show the options in force: "autoCor*" 0.08 of 1.0, one hole.
          Slider{1531, 0, 200, 16}, Slider{1585, 1, 70, 1}, Slider{1637, 0, 150, 1}}) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(slider(s.id)->minimum(), s.low);
        EXPECT_EQ(slider(s.id)->maximum(), s.high);
        EXPECT_EQ(slider(s.id)->value(), s.pos);
    }
    // Setting the sliders ran none of their actions: the sample ratio and the caption are untouched.
    EXPECT_DOUBLE_EQ(g_splineSampleStep, 5.0);
    EXPECT_EQ(text(res::IDC_SAMPLE_BOX), "Sample");

    // Beside the drawing: its window not on screen yet counts as filling the screen, so the panel
    // sits over the screen's right edge, 74 pixels down.
    const QRect screen = dlg->screen()->availableGeometry();
    EXPECT_EQ(dlg->pos(), QPoint(screen.right() + 1 - 268, screen.top() + 74));
    EXPECT_EQ(dlg->size(), QSize(268, 480));
    EXPECT_EQ(dlg->windowTitle(), "Polygon and Region");
}

// The panel opens 268 pixels wide, its first column; the user widens it to reach the controls
// right of it ("uniform", "large table", "thickness", ...), and a new document name keeps the width
// the user gave unless the name needs more.
TEST_F(PanelTest, TheUserWidensThePanelToReachTheControlsRightOfItsFirstColumn)
{
    ASSERT_EQ(dlg->size(), QSize(268, 480));
    QWidget* uniform = dlg->item(1588);
    ASSERT_NE(uniform, nullptr);
    const QPoint centre = uniform->mapTo(dlg, uniform->rect().center());
    EXPECT_FALSE(dlg->rect().contains(centre));

    // What a window manager does when the frame is dragged: it asks for a size within the
    // window's bounds.
    const QSize wide(centre.x() + uniform->width(), std::max(480, centre.y() + uniform->height()));
    dlg->resize(wide);
    ASSERT_EQ(dlg->size(), wide);
    ASSERT_TRUE(dlg->rect().contains(centre));
    ASSERT_EQ(dlg->childAt(centre), uniform);
    const bool before = g_uniformSlicing;
    QTest::mouseClick(uniform, Qt::LeftButton, Qt::NoModifier, uniform->rect().center());
    EXPECT_NE(g_uniformSlicing, before);
    EXPECT_EQ(dlg->isChecked(1588), g_uniformSlicing);

    // Renamed: the user's width stays, its right edge where it was.
    const int right = dlg->x() + dlg->width();
    doc.SetTitle("a longer name than the panel had.sply");
    dlg->updateTitle();
    EXPECT_EQ(dlg->windowTitle(), "Polygon and Region - a longer name than the panel had.sply");
    EXPECT_EQ(dlg->size(), wide);
    EXPECT_EQ(dlg->x() + dlg->width(), right);
}

TEST_F(PanelTest, APanelOpenedBeforeItsWindowShowsIsMappedAgainAsItsToolWindow)
{
    // The panel opened while the window it belongs to was not on screen yet (a document named on
    // the command line opens before the main window shows): once that window shows, the panel is
    // mapped again, so the window manager keeps it above that window.
    EXPECT_EQ(dlg->windowType(), Qt::Tool);
    EXPECT_EQ(dlg->windowHandle()->transientParent(), view->windowHandle());
    int hides = 0;
    QObject counting;  // the count goes with this scope
    QObject::connect(dlg->windowHandle(), &QWindow::visibleChanged, &counting, [&hides](bool on) { hides += !on; });
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(dlg->isVisible());
    const QRect screen = dlg->screen()->availableGeometry();
    EXPECT_EQ(dlg->pos(), QPoint(screen.right() + 1 - 268, screen.top() + 74));
}

TEST_F(PanelTest, EscapeHidesAndShowingAgainKeepsWhatWasTyped)
{
    type(1310, "77.5");
    EXPECT_FLOAT_EQ(dlg->m_offsetDist, 77.5f);
    QTest::keyClick(w(1310), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());

    view->m_editMode = CMosk_2Dview::kModePolygon;
    doc.onShowSplineSetting();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(view->polygonDialog(), dlg);
    EXPECT_EQ(text(1310), "77.5");
    EXPECT_FLOAT_EQ(dlg->m_offsetDist, 77.5f);
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePolygon);  // no second initialisation
    EXPECT_FLOAT_EQ(g_autoCor, 0.08f);
}

TEST_F(PanelTest, EnterTakesScreenShotLoopsWithinItsRangeAndKeepsThePanelOpen)
{
    struct Case {
        const char* typed;
        int loops;
        const char* message;
    };
    for (const Case& c : {Case{"25", 25, nullptr}, Case{"abc", 25, "Please enter an integer."},
                          Case{"123456789", 25, "Please enter an integer between 0 and 99999999."},
                          Case{"-1", 25, "Please enter an integer between 0 and 99999999."}, Case{"0", 0, nullptr},
                          Case{"99999999", 99999999, nullptr}}) {
        SCOPED_TRACE(c.typed);
        messages.messages.clear();
        type(1627, c.typed);
        QTest::keyClick(w(1627), Qt::Key_Return);
        EXPECT_EQ(dlg->m_screenShotLoops, c.loops);
        if (c.message) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, c.message);
        } else {
            EXPECT_TRUE(messages.messages.empty());
        }
        EXPECT_TRUE(dlg->isVisible());
    }
    // "Record Results" reads the same value through the steps the panel installed.
    ASSERT_TRUE(view->m_recordSteps.complete());
    EXPECT_EQ(view->m_recordSteps.loopCount(), 99999999);
}

TEST_F(PanelTest, EnterAndCtrlEnterInTheIndexEdit)
{
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}, {60, 0, 70, 10}});
    CPolygon* third = lines().getLine(2);

    type(1450, "2");
    QTest::keyClick(w(1450), Qt::Key_Return);
    EXPECT_EQ(sel().selected(), (std::vector<int>{2}));
    EXPECT_TRUE(dlg->isVisible());

    type(1450, "4");  // out of range
    QTest::keyClick(w(1450), Qt::Key_Return);
    EXPECT_EQ(sel().selected(), (std::vector<int>{2}));

    // Ctrl+Enter moves the one selected line to the typed place and selects that place.
    type(1450, "0");
    QTest::keyClick(w(1450), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(lines().getLine(0), third);
    EXPECT_NE(sel().findSelected(0), -1);

    // With two lines selected Ctrl+Enter does nothing.
    sel().clearSelection();
    sel().addToSelection(1);
    sel().addToSelection(3);
    CPolygon* before = lines().getLine(1);
    type(1450, "2");
    QTest::keyClick(w(1450), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(lines().getLine(1), before);
    EXPECT_EQ(sel().selected(), (std::vector<int>{1, 3}));
}

TEST_F(PanelTest, SingleKeyShortcutsActOnlyOutsideEdits)
{
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}});
    sel().addToSelection(0);

    // Typing in an edit: the keys are text.
    type(1310, "0");
    EXPECT_TRUE(dialogs.fileRequests.empty());
    EXPECT_EQ(text(1310), "0");
    QTest::keyClick(w(1310), Qt::Key_Delete);
    EXPECT_EQ(lines().getLineNum(), 2);
    view->m_editMode = CMosk_2Dview::kModePolygon;
    QTest::keyClick(w(1310), Qt::Key_S, Qt::ShiftModifier);
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePolygon);
    EXPECT_EQ(text(1310).size(), 2u);

    // Outside an edit they are shortcuts.
    keyOn(1085, Qt::Key_S, Qt::ShiftModifier);
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);
    sel().addToSelection(0);  // choosing the tool cleared the pick
    keyOn(1085, Qt::Key_Delete);
    EXPECT_EQ(lines().getLineNum(), 1);
    keyOn(1085, Qt::Key_M, Qt::ShiftModifier);
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModeMoveVertex);
    EXPECT_TRUE(view->m_showVertex);
    EXPECT_TRUE(dlg->isChecked(1082));
    messages.saveAnswer = platform::kNo;  // "Load" asks about the changed lines first
    keyOn(1085, Qt::Key_0);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Load Polygons");

    // Ctrl shortcuts work from an edit too.
    keyOn(1310, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(dialogs.fileRequests.size(), 2u);
}

TEST_F(PanelTest, ShowVertexFollowsTheViewFlagAfterMoveV)
{
    clickButton(1075);  // "Move V" turns the vertices on
    EXPECT_TRUE(view->m_showVertex);
    EXPECT_TRUE(dlg->isChecked(1082));
    clickButton(1082);  // one click turns them off again
    EXPECT_FALSE(view->m_showVertex);
    EXPECT_FALSE(dlg->isChecked(1082));
    clickButton(1082);
    EXPECT_TRUE(view->m_showVertex);
}

TEST_F(PanelTest, OptionTableWiresEveryControlToItsVariableAndReRun)
{
    DriverSpy spy;
    spy.install();
    for (const PanelOption& option : panelOptions()) {
        SCOPED_TRACE(option.id);
        spy.calls.clear();
        const int before = dlg->m_rerunCount;
        if (bool* const* b = std::get_if<bool*>(&option.variable)) {
            const bool start = **b;
            w(option.id)->setEnabled(true);
            dlg->setCheck(option.id, !start);
            clickButton(option.id);  // a user click flips the box back
            EXPECT_EQ(**b, dlg->isChecked(option.id));
            dlg->setCheck(option.id, true);
            **b = false;
            clickButton(option.id);
            EXPECT_FALSE(**b);
            clickButton(option.id);
            EXPECT_TRUE(**b);
            **b = start;
            if (option.id == 1612)
                g_synthing = true;
        } else {
            type(option.id, "7");
            if (float* const* f = std::get_if<float*>(&option.variable)) {
                EXPECT_FLOAT_EQ(**f, 7.0f);
            } else if (double* const* d = std::get_if<double*>(&option.variable)) {
                EXPECT_DOUBLE_EQ(**d, 7.0);
            } else if (int* const* i = std::get_if<int*>(&option.variable)) {
                EXPECT_EQ(**i, 7);
            }
            type(option.id, "x");  // no number: the value stays
            if (float* const* f = std::get_if<float*>(&option.variable)) {
                EXPECT_FLOAT_EQ(**f, 7.0f);
            }
        }
        settle();
        const bool reruns =
            option.rerun == CDLG_2DSpline_Setting::Rerun::A0 || option.rerun == CDLG_2DSpline_Setting::Rerun::Bend;
        EXPECT_EQ(dlg->m_rerunCount > before, reruns);
    }
    // The rows that re-run: "#part*" and "#hole*" run A(0), "frameAlign*" bends.
    spy.calls.clear();
    type(1586, "3");
    settle();
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"all(0)"}));
    spy.calls.clear();
    g_seamless = true;
    type(1532, "0.7");
    settle();
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"deform"}));
}

TEST_F(PanelTest, NumbersAreReadAndWrittenInTheClassicLocale)
{
    qmtest::CommaDecimalLocale comma;
    if (!comma.ok())
        GTEST_SKIP() << "no comma-decimal locale on this machine";
    type(1523, "0.085");
    EXPECT_FLOAT_EQ(g_autoCor, 0.085f);
    type(1310, "12,5");  // the user's decimal comma is no number here: "12" was the last one
    EXPECT_FLOAT_EQ(dlg->m_offsetDist, 12.0f);
    g_autoCorStep = 0.001f;
    clickButton(1604);  // ">>" writes the weight back with "%0.5f"
    EXPECT_EQ(text(1523).find(','), std::string::npos);
    EXPECT_EQ(text(1523).substr(0, 3), "0.1");
}

TEST_F(PanelTest, SidesAreAtLeastThree)
{
    for (auto [typed, sides] :
         {std::pair{"7", 7}, std::pair{"2", 3}, std::pair{"-4", 3}, std::pair{"abc", 3}, std::pair{"12", 12}}) {
        type(1478, typed);
        EXPECT_EQ(view->m_regularSides, sides) << typed;
    }
}

// A click of the mouse on a check box inside a group box reaches the check box: the box is below
// the controls it frames. The click goes to the window at the box's place, as the pointer does.
TEST_F(PanelTest, MouseClicksReachTheCheckBoxesOfABoxedGroup)
{
    struct Box {
        int id;
        bool* option;
    };
    for (const Box& b : {Box{1493, &g_showResultRegion}, Box{1481, &g_showAuxData}, Box{1508, &g_showResultHandle},
                         Box{1492, &g_showResultContour}}) {
        SCOPED_TRACE(b.id);
        QWidget* box = w(b.id);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        const QPoint at = box->mapTo(dlg, box->rect().center());
        EXPECT_EQ(dlg->childAt(at), box);
        const bool before = dlg->isChecked(b.id);
        QTest::mouseClick(dlg->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_NE(dlg->isChecked(b.id), before);
        EXPECT_EQ(*b.option, !before);
    }
}

// The view's tool keys move the panel's tool radios with the tool; 0 and Ctrl+L run the panel's
// "Load", which reads the script beside the file and resets the boxes it resets.
TEST_F(PanelTest, TheViewsToolAndLoadKeysGoThroughThePanel)
{
    struct Case {
        Qt::Key key;
        int mode;
        int radio;  // the radio that is on (0: none)
    };
    for (const Case& c : {Case{Qt::Key_1, CMosk_2Dview::kModePolygon, 1070},
                          Case{Qt::Key_2, CMosk_2Dview::kModeDrawCurve, 1071},
                          Case{Qt::Key_3, CMosk_2Dview::kModeRectangle, 1072},
                          Case{Qt::Key_4, CMosk_2Dview::kModeEllipse, 1073}, Case{Qt::Key_S, CMosk_2Dview::kModePick, 0},
                          Case{Qt::Key_3, CMosk_2Dview::kModeRectangle, 1072},
                          Case{Qt::Key_M, CMosk_2Dview::kModeMoveVertex, 0}}) {
        SCOPED_TRACE(c.key);
        QTest::keyClick(view.get(), c.key);
        EXPECT_EQ(view->m_editMode, c.mode);
        for (int radio : {1070, 1071, 1072, 1073})
            EXPECT_EQ(dlg->isChecked(radio), radio == c.radio) << radio;
    }

    qmtest::TempDir tmp;
    const std::string sply = tmp.file("x.sply");
    qmtest::writeFile(sply, qmtest::readFile(qmtest::dataPath("panel/bar.sply")));
    qmtest::writeFile(tmp.file("x.script"), qmtest::readFile(qmtest::dataPath("panel/bar.script")));
    struct Load {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    for (const Load& l : {Load{Qt::Key_0, Qt::NoModifier}, Load{Qt::Key_L, Qt::ControlModifier}}) {
        SCOPED_TRACE(l.key);
        resetSynthesisGlobals();
        dlg->setCheck(1302, true);
        dialogs.fileAnswers.push_back(sply);
        QTest::keyClick(view.get(), l.key, l.mods);
        ASSERT_FALSE(dialogs.fileRequests.empty());
        EXPECT_EQ(dialogs.fileRequests.back().title, "Load Polygons");
        EXPECT_EQ(lines().getLineNum(), 1);
        EXPECT_FLOAT_EQ(g_stripLength, 12.5f);  // from x.script
        EXPECT_FALSE(dlg->isChecked(1302));
    }
}
