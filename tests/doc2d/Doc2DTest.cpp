// The 2D document, its view and option form through real widgets: selection-box drags and
// keys, the selection commands' enable rules, the colour controls, the sample slider and
// opening line files.
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include <QComboBox>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "support/AppSettings.h"
#include "support/PseudoColor.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/Mosk2DView.h"
#include "doc2d/OptionFormView2d.h"
#include "doc2d/PolygonRegionDlg.h"
#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"
#include "platform/qt/CommandTarget.h"
#include "platform/testing/Fakes.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "res/Resources.h"
#include "tests/common/TestUtil.h"

#include "tests/doc2d/Doc2DFixture.h"

TEST_F(Doc2DTest, DocumentOwnsALinkedLineSetAndSelection)
{
    ASSERT_NE(doc.lines(), nullptr);
    ASSERT_NE(doc.selection(), nullptr);
    EXPECT_EQ(doc.selection()->owner(), doc.lines());
    EXPECT_EQ(doc.lines()->m_pSelBox, doc.selection());
    EXPECT_EQ(doc.selection()->getSelectedNum(), 0);
    EXPECT_EQ(doc.lines()->getLineNum(), 0);
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);
}

// Rectangle 0 is selected, and the drag starts inside it at (10, 22). Moving 30 pixels right and
// 20 up is 15 and -10 world units at zoom 2. Vertex 0 therefore moves from (0, 0) to (15, -10) and
// vertex 2 from (40, 30) to (55, 20).
TEST_F(Doc2DTest, DragInsideASelectedLineTranslatesItByTheWorldDelta)
{
    addRects({{0, 0, 40, 30}, {100, 0, 120, 20}});
    sel().addToSelection(0);
    // Away from the line's handles (the anchor sits at its centre).
    drag(view.get(), screen(10, 22), screen(10, 22) + QPoint(30, -20));
    EXPECT_EQ(doc.m_hitHandle, 10);
    EXPECT_DOUBLE_EQ(vertex(0, 0).x, 15.0);
    EXPECT_DOUBLE_EQ(vertex(0, 0).y, -10.0);
    EXPECT_DOUBLE_EQ(vertex(0, 2).x, 55.0);
    EXPECT_DOUBLE_EQ(vertex(0, 2).y, 20.0);
    // The unselected line stays.
    EXPECT_DOUBLE_EQ(vertex(1, 0).x, 100.0);
    EXPECT_EQ(sel().getSelectedNum(), 1);
}

TEST_F(Doc2DTest, CornerHandleScalesFreelyOrUniformlyWithShift)
{
    struct Case {
        Qt::KeyboardModifiers mods;
        double maxX, maxY;
    };
    // Handle 4 at (40, 20) is dragged to (80, 60). Freely, x scales by 2 and y by 3, so the far
    // corner lands on (80, 60). With Shift, both axes take the factor 2, so the far corner is (80,
    // 40). In both cases vertex 0 stays at the origin.
    for (const Case& c : {Case{Qt::NoModifier, 80.0, 60.0}, Case{Qt::ShiftModifier, 80.0, 40.0}}) {
        SCOPED_TRACE(c.mods == Qt::NoModifier ? "free" : "shift");
        // Every case starts from an empty line set and an empty selection.
        lines().reset();
        sel().clearSelection();
        addRects({{0, 0, 40, 20}});
        sel().addToSelection(0);
        sel().setGroupMode(1);
        sel().setAnchorToHandle(0);
        view->setTransform(2.0f, 50.0f, 40.0f);
        // Reads handle 4's position from the selection itself and checks that it coincides with
        // the world corner (40, 20) before dragging from it.
        const QPoint corner(qRound(sel().screenHandle(4).X), qRound(sel().screenHandle(4).Y));
        ASSERT_EQ(corner, screen(40, 20));
        drag(view.get(), corner, screen(80, 60), c.mods);
        EXPECT_EQ(doc.m_hitHandle, 4);
        EXPECT_NEAR(vertex(0, 0).x, 0.0, 1e-9);
        EXPECT_NEAR(vertex(0, 0).y, 0.0, 1e-9);
        EXPECT_NEAR(vertex(0, 2).x, c.maxX, 1e-9);
        EXPECT_NEAR(vertex(0, 2).y, c.maxY, 1e-9);
    }
}

TEST_F(Doc2DTest, RubberBandSelectsTheLinesInside)
{
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}, {60, 0, 70, 10}});
    // The band from (-5, -5) to (35, 15) holds rectangles 0 and 1 completely, but not rectangle 2
    // at x 60..70.
    drag(view.get(), screen(-5, -5), screen(35, 15));
    EXPECT_EQ(sel().selected(), (std::vector<int>{0, 1}));
    // Shift adds, Alt removes.
    drag(view.get(), screen(55, -5), screen(75, 15), Qt::ShiftModifier);
    EXPECT_EQ(sel().selected(), (std::vector<int>{0, 1, 2}));
    // The Alt band covers x 15..35, which takes in rectangle 1 only. Rectangle 1 is removed, and
    // rectangles 0 and 2 stay selected.
    drag(view.get(), screen(15, -5), screen(35, 15), Qt::AltModifier);
    EXPECT_EQ(sel().selected(), (std::vector<int>{0, 2}));
    // A plain click on empty space clears the selection.
    drag(view.get(), screen(45, 50), screen(45, 50));
    EXPECT_EQ(sel().getSelectedNum(), 0);
}

TEST_F(Doc2DTest, ArrowKeysMoveTheSelectionByOneWorldUnit)
{
    struct Case {
        Qt::Key key;
        double dx, dy;
    };
    addRects({{10, 10, 20, 20}});
    sel().addToSelection(0);
    double x = 10.0, y = 10.0;
    // Each key moves by one world unit, not one pixel, even at zoom 2. Over left, up, right, down,
    // down, vertex 0 ends at (10, 11).
    for (const Case& c : {Case{Qt::Key_Left, -1, 0}, Case{Qt::Key_Up, 0, -1}, Case{Qt::Key_Right, 1, 0},
                          Case{Qt::Key_Down, 0, 1}, Case{Qt::Key_Down, 0, 1}}) {
        QTest::keyClick(view.get(), c.key);
        x += c.dx;
        y += c.dy;
        EXPECT_DOUBLE_EQ(vertex(0, 0).x, x) << c.key;
        EXPECT_DOUBLE_EQ(vertex(0, 0).y, y) << c.key;
    }
}

TEST_F(Doc2DTest, DeleteRemovesTheSelectedLinesExceptInVertexEditing)
{
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}});
    sel().addToSelection(0);
    sel().addToSelection(2);
    view->m_editMode = CMosk_2Dview::kModeMoveVertex;
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(lines().getLineNum(), 3);
    view->m_editMode = CMosk_2Dview::kModePick;
    QTest::keyClick(view.get(), Qt::Key_Delete);
    ASSERT_EQ(lines().getLineNum(), 1);
    EXPECT_DOUBLE_EQ(vertex(0, 0).x, 20.0);
    EXPECT_EQ(sel().getSelectedNum(), 0);
}

TEST_F(Doc2DTest, InsertDuplicatesTheSelectionInThePickTool)
{
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}});
    sel().addToSelection(1);
    view->m_editMode = CMosk_2Dview::kModeDrawCurve;
    QTest::keyClick(view.get(), Qt::Key_Insert);
    EXPECT_EQ(lines().getLineNum(), 2);
    view->m_editMode = CMosk_2Dview::kModePick;
    QTest::keyClick(view.get(), Qt::Key_Insert);
    ASSERT_EQ(lines().getLineNum(), 3);
    EXPECT_DOUBLE_EQ(lines().getLine(2)->m_pts[0]->x, 20.0);
}

TEST_F(Doc2DTest, SelectionCommandsAreEnabledBySelectionCountAndGroupMode)
{
    using namespace doc2d_cmd;
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}});
    const std::vector<int> align = {ID_ALIGN_LEFTS,   ID_ALIGN_RIGHTS,  ID_ALIGN_CENTERS,    ID_ALIGN_TOPS,
                                    ID_ALIGN_BOTTOMS, ID_ALIGN_MIDDLES, ID_ALIGN_CENTERS_XY, ID_ALIGN_ON_FIRST};
    const std::vector<int> distribute = {ID_DISTRIBUTE_HORZ, ID_DISTRIBUTE_VERT};
    const std::vector<int> anyLine = {ID_ANCHOR_UPPER_LEFT,  ID_ANCHOR_LOWER_LEFT, ID_ANCHOR_LOWER_RIGHT,
                                      ID_ANCHOR_UPPER_RIGHT, ID_ANCHOR_CENTER,     ID_ANCHOR_FIRST_VERTEX,
                                      ID_LEFT_TURN_90,       ID_RIGHT_TURN_90};
    struct Row {
        int selected;
        int group;
        bool align, distribute, anyLine;
    };
    // In group mode 0, align needs at least two selected lines and distribute needs three. In
    // group mode 1, both stay disabled. The anchor and turn commands need at least one line in
    // either mode.
    const Row rows[] = {
        {0, 0, false, false, false}, {1, 0, false, false, true}, {2, 0, true, false, true},  {3, 0, true, true, true},
        {0, 1, false, false, false}, {1, 1, false, false, true}, {2, 1, false, false, true}, {3, 1, false, false, true},
    };
    // Updates and commands are offered to the view and then to the document, in that order.
    const std::vector<platform::CommandTarget*> chain = {view.get(), &doc};
    for (const Row& r : rows) {
        SCOPED_TRACE("selected " + std::to_string(r.selected) + " group " + std::to_string(r.group));
        sel().clearSelection();
        for (int i = 0; i < r.selected; ++i)
            sel().addToSelection(i);
        sel().setGroupMode(r.group);
        for (int id : align)
            EXPECT_EQ(platform::routeUpdate(chain, id).enabled, r.align) << id;
        for (int id : distribute)
            EXPECT_EQ(platform::routeUpdate(chain, id).enabled, r.distribute) << id;
        for (int id : anyLine)
            EXPECT_EQ(platform::routeUpdate(chain, id).enabled, r.anyLine) << id;
    }
}

TEST_F(Doc2DTest, SelectionCommandsRunTheirOperation)
{
    using namespace doc2d_cmd;
    addRects({{0, 0, 10, 10}, {25, 5, 35, 15}});
    sel().addToSelection(0);
    sel().addToSelection(1);
    const std::vector<platform::CommandTarget*> chain = {view.get(), &doc};
    EXPECT_TRUE(platform::routeCommand(chain, ID_ALIGN_LEFTS));
    EXPECT_DOUBLE_EQ(vertex(1, 0).x, 0.0);
    EXPECT_DOUBLE_EQ(vertex(1, 0).y, 5.0);
    EXPECT_TRUE(platform::routeCommand(chain, ID_ALIGN_TOPS));
    EXPECT_DOUBLE_EQ(vertex(1, 0).y, 0.0);
    // A quarter turn of a 10 x 10 square about its centre keeps its box.
    sel().clearSelection();
    sel().addToSelection(0);
    EXPECT_TRUE(platform::routeCommand(chain, ID_RIGHT_TURN_90));
    const CPolygon& turned = *lines().getLine(0);
    EXPECT_NEAR(turned.m_minX, 0.0, 1e-9);
    EXPECT_NEAR(turned.m_maxY, 10.0, 1e-9);
    // Disabled commands do not run.
    EXPECT_FALSE(platform::routeCommand(chain, ID_DISTRIBUTE_HORZ));
}

TEST_F(Doc2DTest, SelectionCommandsAreInThe2DMenuWithTheirTexts)
{
    const platform::MenuData& menu = res::menu(res::IDR_Mosk_2DTYPE);
    std::map<int, std::string> found;
    // Collects the command items one level below each popup. Separators and nested popups are
    // skipped by the kind check.
    for (const auto& popup : menu.popups)
        for (const auto& item : popup.children)
            if (item.kind == platform::MenuItemData::Kind::Command)
                found[item.id] = item.text;
    EXPECT_EQ(found[32974], "Set anchor to be the upper-left handle");
    EXPECT_EQ(found[32980], "Set anchor to be the first vertex");
    EXPECT_EQ(found[32981], "Align lefts with 1st(top) object");
    EXPECT_EQ(found[32988], "Align on 1st(top) object");
    EXPECT_EQ(found[32990], "Distribute vertically between 1st(top) and last(bottom) objects");
    EXPECT_EQ(found[32991], "Left turn 90");
    EXPECT_EQ(found[32992], "Right turn 90");
    // Ids 32979 and 32993 are absent from the menu, although the string table holds texts for
    // them.
    EXPECT_EQ(found.count(32979), 0u);
    EXPECT_EQ(found.count(32993), 0u);
}

class OptionForm2DTest : public Doc2DTest {
protected:
    OptionForm2DTest()
    {
        form = std::make_unique<COptionFormView2d>();
        view->attachOptionView(form.get());
        // The form is initialised and shown, and the fixture waits until it is exposed, so that
        // clicks at a child's geometry reach a laid-out widget.
        form->OnInitialUpdate();
        form->resize(600, 150);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // The form goes before the base destructor destroys the view it is attached to.
    ~OptionForm2DTest() override { form.reset(); }
    std::unique_ptr<COptionFormView2d> form;
};

TEST_F(OptionForm2DTest, ColorMapChooserSetsTheMapTypeAndRecolours)
{
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}});
    auto* combo = qobject_cast<QComboBox*>(form->item(COptionFormView2d::IDC_COLOR_SET));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 12);
    EXPECT_EQ(combo->itemText(6), QStringLiteral("Space Jet"));
    EXPECT_EQ(combo->currentIndex(), 0);
    // Colouring is switched on before the change so that the recolouring shows in the line
    // colours.
    lines().m_colorize = true;
    combo->setFocus();
    // A key press from index 0 selects index 1 as a user change. That stores map type 1, which the
    // view takes as Hot.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(settings.m_pseudoColorType, 1);
    EXPECT_EQ(view->colorMap().type(), CPseudoColorRGB::Hot);
    // The last of two lines takes the end of the hot map.
    CPseudoColorRGB hot;
    hot.setType(CPseudoColorRGB::Hot);
    unsigned char rgb[3];
    // The expected colour comes from a separate map sampled at 1.0 and is packed with alpha 255.
    hot.colorBytes(rgb, 1.0);
    EXPECT_EQ(lines().getLine(1)->m_lineColor, makeArgb(255, rgb[0], rgb[1], rgb[2]));
    // Setting the selection by program changes nothing.
    form->setCurSel(COptionFormView2d::IDC_COLOR_SET, 5);
    EXPECT_EQ(settings.m_pseudoColorType, 1);
}

TEST_F(OptionForm2DTest, ClickOnTheBackgroundPreviewChoosesTheBackground)
{
    QWidget* preview = form->item(COptionFormView2d::IDC_BACKGROUND);
    ASSERT_NE(preview, nullptr);
    settings.m_backColor = 0x112233;  // the 3D background, which the 2D form leaves alone
    // The scripted backend answers the first colour request with a cancel and the second with
    // 0x0000FF. That value renders as pure red, so its low byte is red.
    dialogs.colorAnswers = {std::nullopt, 0x0000FFu};
    QTest::mouseClick(form.get(), Qt::LeftButton, {}, preview->geometry().center());
    // Pixel (1, 1) lies in the corner, away from any line, so it shows only the background.
    EXPECT_EQ(rendered().pixelColor(1, 1), QColor(255, 255, 255));  // cancelled
    QTest::mouseClick(form.get(), Qt::LeftButton, {}, preview->geometry().center());
    EXPECT_EQ(rendered().pixelColor(1, 1), QColor(255, 0, 0));
    EXPECT_EQ(settings.m_backColor, 0x112233u);
}

TEST_F(Doc2DTest, SampleSliderSetsTheSplineStepOnlyOnUserScrollsInDrawCurveMode)
{
    CDLG_2DSpline_Setting* dlg = view->createPolygonDialog();
    ASSERT_NE(dlg, nullptr);
    view->m_editMode = CMosk_2Dview::kModeDrawCurve;  // opening the panel switched to "Pick"
    auto* slider = qobject_cast<QSlider*>(dlg->item(res::IDC_SAMPLE_SLIDER));
    ASSERT_NE(slider, nullptr);
    // The slider starts at 50.
    EXPECT_EQ(dlg->sliderPos(res::IDC_SAMPLE_SLIDER), 50);
    const double start = g_splineSampleStep;

    dlg->setSliderPos(res::IDC_SAMPLE_SLIDER, 25);  // by program: nothing
    EXPECT_EQ(g_splineSampleStep, start);

    // Set by program to 26 so that the next user step lands on 25. The step becomes 25 / 50 = 0.5.
    dlg->setSliderPos(res::IDC_SAMPLE_SLIDER, 26);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(slider->value(), 25);
    EXPECT_EQ(g_splineSampleStep, 0.5);
    QTest::keyClick(slider, Qt::Key_Right);
    // The expected value is computed in float and widened, so it matches the stored step exactly.
    EXPECT_EQ(g_splineSampleStep, static_cast<double>(26.0f / 50.0f));

    view->m_editMode = CMosk_2Dview::kModePick;
    // Back in pick mode, a user scroll leaves the step at 26 / 50.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(g_splineSampleStep, static_cast<double>(26.0f / 50.0f));
}

TEST_F(Doc2DTest, OpeningTheSampleShapeFitsAndDrawsItsLines)
{
    const char* source = std::getenv("QM_SOURCE_DIR");
    // The test needs QM_SOURCE_DIR to point at the source tree, and it stops here when the
    // variable is unset.
    ASSERT_NE(source, nullptr);
    const std::string path = std::string(source) + "/data/samples/sample.sply";
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_EQ(lines().getLineNum(), 1);  // the outline with its hole
    EXPECT_EQ(doc.m_ext, "sply");
    // The 240 x 240 shape fits the 400 x 300 view with 20 pixels to spare vertically.
    EXPECT_FLOAT_EQ(view->m_zoom, 260.0f / 240.0f);
    const QImage img = rendered();
    const QColor white(255, 255, 255);
    int drawn = 0;
    // Probe along the outline's left edge (x = 0) and away from the shape.
    const QPoint left = screen(0, 200);
    // Five pixels straddle the edge, so antialiasing or a rounding of one pixel still counts as
    // drawn.
    for (int dx = -2; dx <= 2; ++dx)
        if (img.pixelColor(left + QPoint(dx, 0)) != white)
            ++drawn;
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(img.pixelColor(screen(200, 200)), white);  // outside the L
    EXPECT_EQ(img.pixelColor(5, 5), white);
}

TEST_F(Doc2DTest, AFileTheReaderRefusesFailsTheOpenAndKeepsTheDocument)
{
    qmtest::TempDir dir;
    const std::string path = dir.file("bad.sply");
    // The file has the header line but a body the reader refuses.
    qmtest::writeFile(path, "# PLY -- polygons file\n\nlots\n");
    addRects({{0, 0, 10, 10}});
    // The failed open keeps the rectangle already loaded, leaves the path empty, and reports
    // exactly one message that names the file.
    EXPECT_FALSE(doc.OnOpenDocument(path));
    EXPECT_EQ(lines().getLineNum(), 1);
    EXPECT_EQ(doc.m_path, "");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("bad.sply"), std::string::npos) << messages.messages[0].text;
}

// The string table holds the texts of the selection commands and of File Save.
TEST(Doc2DStrings, SelectionCommandsAndFileSaveHaveTheirTexts)
{
    // The texts must match exactly, including the newline inside the File Save entry.
    const std::map<int, std::string> expected = {
        {32979, "Set anchor to be the selected vertex"},
        {32993, "Y mirror"},
        {32994, "X mirror"},
        {32995, "Move along X"},
        {32996, "Move along Y"},
        {57603, "保存活动文档\n保存"},
    };
    for (const auto& [id, text] : expected)
        EXPECT_EQ(res::loadString(id), text) << id;
}
