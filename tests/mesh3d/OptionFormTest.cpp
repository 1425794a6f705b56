// The 3D option form and the parameterization dialog as widgets (offscreen: the view has no
// OpenGL canvas here, the form and the dialog work on its members and on the settings).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTest>

#include <cstdlib>

#include "support/AppSettings.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/OptionFormView.h"
#include "mesh3d/ParametrizationDlg.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "mesh3d/core/MeshParameterization.h"
#include "platform/testing/Fakes.h"
#include "tests/mesh3d/MeshTestUtil.h"
#include "tests/common/TestUtil.h"

using namespace form3d;

namespace {

// The fixture's settings become current first; the old pointer is kept for the destructor. The
// view is attached to the document and given the form as its option view. Only then does
// OnInitialUpdate fill the form.
class Form3D : public ::testing::Test {
protected:
    Form3D()
    {
        previous = setCurrentAppSettings(&settings);
        view = std::make_unique<CMosk_3Dview>();
        view->attachDocument(&doc);
        form = std::make_unique<COptionFormView>();
        view->setOptionView(form.get());
        form->OnInitialUpdate();
    }
    ~Form3D() override
    {
        // The form goes first, then the view. The previous settings come back only after both are
        // gone, while the fixture's settings are still current.
        form.reset();
        view.reset();
        setCurrentAppSettings(previous);
    }
    void load(const std::string& fixture)
    {
        // Opening a document prints to stdout; the capture swallows that output so it stays out of
        // the test log.
        qmtest::StdoutCapture out;
        ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath(fixture)));
        out.take();
    }
    // qobject_cast yields null when the control with that id is not a slider (or, below, not a
    // combo box).
    QSlider* slider(int id) { return qobject_cast<QSlider*>(form->item(id)); }
    QComboBox* combo(int id) { return qobject_cast<QComboBox*>(form->item(id)); }
    // A user's step on a slider (a key press on it).
    static void step(QSlider* s, Qt::Key key) { QTest::keyClick(s, key); }

    // Members are destroyed in reverse order, so the document goes before the settings, the status
    // panes and the message sink it may report to.
    platform::testing::RecordingMessageSink messages;
    meshtest::RecordingStatusPanes panes;
    MoskFalAppSettings settings;
    MoskFalAppSettings* previous = nullptr;
    CMosk_3Ddoc doc;
    std::unique_ptr<CMosk_3Dview> view;
    std::unique_ptr<COptionFormView> form;
};

}  // namespace

TEST_F(Form3D, StartsAsTheFormShowsIt)
{
    EXPECT_TRUE(form->isChecked(IDC_FACES));
    EXPECT_FALSE(form->item(IDC_POINT_AA)->isEnabled());
    EXPECT_EQ(form->sliderPos(IDC_ALPHA), 50);
    EXPECT_EQ(form->pickInfo(), "V Amount: 0");
    EXPECT_EQ(combo(IDC_MATERIAL)->count(), 20);
    EXPECT_EQ(combo(IDC_MATERIAL)->itemText(0), QStringLiteral("Black plastic"));
    EXPECT_EQ(combo(IDC_MATERIAL)->currentIndex(), -1);  // "(Not Used)": no material chosen yet
    EXPECT_EQ(combo(IDC_COLOR_MAP)->itemText(7), QStringLiteral("Jet Isoline"));
    EXPECT_EQ(combo(IDC_PICK_TYPE)->currentIndex(), 1);
    EXPECT_EQ(form->itemText(IDC_LOW), "-10.00");
    EXPECT_FALSE(form->item(IDC_LOW)->isEnabled());
    // Tick marks: every tenth of the lower colour end, only at 0 on the arrow length, at 0, 100
    // and 200 on the other arrow sliders; the upper colour end has none.
    const std::pair<int, int> ticks[] = {{IDC_RANGE_LOW, 10},      {IDC_ARROW_LENGTH, 10000}, {IDC_ARROW_DIAMETER, 100},
                                         {IDC_HEAD_LENGTH, 100},   {IDC_HEAD_DIAMETER, 100},  {IDC_RANGE_HIGH, 0}};
    // A frequency of 0 means the slider must have no tick marks at all; any other value is both
    // its interval and a sign that ticks are shown.
    for (const auto& [id, frequency] : ticks) {
        EXPECT_EQ(slider(id)->tickInterval(), frequency) << id;
        EXPECT_EQ(slider(id)->tickPosition() != QSlider::NoTicks, frequency != 0) << id;
    }
}

TEST_F(Form3D, TheViewShowsTheCursorOfEachHandleNumber)
{
    const std::pair<int, Qt::CursorShape> cursors[] = {
        {0, Qt::UpArrowCursor},   {1, Qt::SizeVerCursor}, {2, Qt::UpArrowCursor},   {3, Qt::SizeHorCursor},
        {4, Qt::SizeFDiagCursor}, {5, Qt::SizeHorCursor}, {6, Qt::SizeBDiagCursor}, {7, Qt::ArrowCursor},
        {8, Qt::CrossCursor},     {9, Qt::ArrowCursor},   {10, Qt::SizeAllCursor},  {-1, Qt::ArrowCursor}};
    // Handle numbers 0 to 10 each map to one cursor; -1 stands for any number outside that range
    // and gets the plain arrow.
    for (const auto& [handle, shape] : cursors) {
        // A different cursor is set first, so the check sees the shape set by
        // setHandleCursor(handle) and not one left from the last case. Handle 10 uses 8 instead,
        // since 10 would be the same.
        view->setHandleCursor(handle == 10 ? 8 : 10);  // another cursor first
        view->setHandleCursor(handle);
        EXPECT_EQ(view->cursor().shape(), shape) << handle;
    }
}

TEST_F(Form3D, ChoosingGoldTruncatesItsColoursIntoTheSettings)
{
    const int gold = combo(IDC_MATERIAL)->findText(QStringLiteral("Gold"));
    ASSERT_GE(gold, 0);
    form->setCurSel(IDC_MATERIAL, gold);
    form->onSelchangeMaterial();
    // The ambient colour is packed one byte per channel: red in the low byte, green shifted by 8,
    // blue shifted by 16.
    EXPECT_EQ(settings.m_ambientColor, 63u | (50u << 8) | (18u << 16));
    EXPECT_EQ(settings.m_shininess, 51);
    EXPECT_EQ(settings.m_predefinedMaterial, gold);
    EXPECT_EQ(form->sliderPos(IDC_SHININESS), 51);
    EXPECT_FLOAT_EQ(view->m_style.frontAmbient[0], 63 / 255.0f);
    // The back ambient is half the front ambient.
    EXPECT_FLOAT_EQ(view->m_style.backAmbient[0], 0.5f * 63 / 255.0f);
    EXPECT_FLOAT_EQ(view->m_style.shininess, 51.0f);
}

TEST_F(Form3D, TheColourRangeSlidersNeverCross)
{
    view->show();
    // The two ends keep low below high. When low steps onto or past high, high moves to low + 1;
    // when high steps below low, low moves to high - 1. Both moves are traced in the comments
    // below.
    QSlider* low = slider(IDC_RANGE_LOW);
    QSlider* high = slider(IDC_RANGE_HIGH);
    form->setSliderPos(IDC_RANGE_HIGH, 40);
    form->setSliderPos(IDC_RANGE_LOW, 40);
    step(low, Qt::Key_Right);  // low 41 > high 40: high follows to 42
    EXPECT_EQ(low->value(), 41);
    EXPECT_EQ(high->value(), 42);
    form->setSliderPos(IDC_RANGE_LOW, 60);
    step(high, Qt::Key_Left);  // high 41 < low 60: low goes to 40
    EXPECT_EQ(high->value(), 41);
    EXPECT_EQ(low->value(), 40);
    // The shininess slider writes the view and the settings.
    form->setSliderPos(IDC_SHININESS, 30);
    step(slider(IDC_SHININESS), Qt::Key_Right);
    EXPECT_EQ(settings.m_shininess, 31);
    EXPECT_FLOAT_EQ(view->m_style.shininess, 31.0f);
}

// One edit, IDC_LOW, serves whichever clip is active: text typed there goes only to that clip's
// value. Switching clips reloads the edit with the new clip's value, written with two decimals.
TEST_F(Form3D, FrontAndProfileTestsShareTheLowEdit)
{
    QTest::mouseClick(qobject_cast<QAbstractButton*>(form->item(IDC_PROFILE)), Qt::LeftButton);
    EXPECT_TRUE(view->m_profileClip);
    EXPECT_FALSE(view->m_frontClip);
    form->setItemText(IDC_LOW, "-2.5");
    EXPECT_FLOAT_EQ(view->m_profileLow, -2.5f);
    EXPECT_FLOAT_EQ(view->m_frontValue, -10.0f);
    QTest::mouseClick(qobject_cast<QAbstractButton*>(form->item(IDC_FRONT)), Qt::LeftButton);
    EXPECT_TRUE(view->m_frontClip);
    EXPECT_FALSE(view->m_profileClip);
    EXPECT_EQ(form->itemText(IDC_LOW), "-10.00");
    form->setItemText(IDC_LOW, "-3");
    EXPECT_FLOAT_EQ(view->m_frontValue, -3.0f);
    form->setItemText(IDC_RADIUS, "0.25");
    EXPECT_FLOAT_EQ(view->m_markerRadius, 0.25f);
}

// The combo index is not always the pick type: index 2 gives type 2, but index 6 gives type 4.
TEST_F(Form3D, PickTypesAndPicksById)
{
    load("mesh3d/tetrahedron.off");
    form->setCurSel(IDC_PICK_TYPE, 2);  // "2.Faces"
    form->onSelchangePickType();
    EXPECT_EQ(view->m_mode, kModePicking);
    EXPECT_EQ(view->m_pickType, 2);
    EXPECT_EQ(form->pickInfo(), "F amt: 0\n");
    QLineEdit* byId = qobject_cast<QLineEdit*>(form->item(IDC_BY_ID));
    byId->setText("3");
    QTest::keyClick(byId, Qt::Key_Return);
    EXPECT_EQ(form->pickInfo(), "F idx: 3\nF amt: 1\n");
    // The tetrahedron has four facets, so 3 is the last valid index.
    byId->setText("4");  // out of range: refused, the info emptied
    QTest::keyClick(byId, Qt::Key_Return);
    EXPECT_EQ(form->pickInfo(), "");
    form->setCurSel(IDC_PICK_TYPE, 6);  // "6.Points+Edge": type 4, no pick by id
    form->onSelchangePickType();
    EXPECT_EQ(view->m_pickType, 4);
    EXPECT_EQ(form->pickInfo(), "V amt: 0\nE amt: 0\n");
    EXPECT_FALSE(byId->isEnabled());
    // Index 0 leaves picking for the trackball, and the info becomes a single space.
    form->setCurSel(IDC_PICK_TYPE, 0);
    form->onSelchangePickType();
    EXPECT_EQ(view->m_mode, kModeTrackball);
    EXPECT_EQ(form->pickInfo(), " ");
}

// Picking can be entered from a running spin, either by the pick list or by the picking command;
// either way the spin timer (id 1) stops. Choosing "0.No Picking" brings back the spin mode but
// not its timer, so nothing turns until the spin command is given again.
TEST_F(Form3D, NoPickingReturnsToTheSpinPickingLeftWithoutTurningAgain)
{
    load("mesh3d/tetrahedron.off");
    QComboBox* types = combo(IDC_PICK_TYPE);
    // Picking entered from each spin, through the list ("2.Faces" one key down) or the toggle.
    const struct {
        int command, mode;
        bool throughTheList;
    } cases[] = {{view3d::ID_SPIN_X, kModeSpinX, true},
                 {view3d::ID_SPIN_Y, kModeSpinY, false},
                 {view3d::ID_SPIN_Z, kModeSpinZ, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        view->runCommand(c.command);
        ASSERT_EQ(view->m_mode, c.mode);
        ASSERT_TRUE(view->isTimerRunning(1));
        if (c.throughTheList) {
            // From index 1 one Down key gives index 2, "2.Faces"; Home gives index 0.
            QTest::keyClick(types, Qt::Key_Down);
            EXPECT_EQ(types->currentText(), QStringLiteral("2.Faces"));
        } else {
            view->runCommand(view3d::ID_PICKING);
        }
        EXPECT_EQ(view->m_mode, kModePicking);
        EXPECT_FALSE(view->isTimerRunning(1));
        QTest::keyClick(types, Qt::Key_Home);
        EXPECT_EQ(types->currentText(), QStringLiteral("0.No Picking"));
        EXPECT_EQ(form->pickInfo(), " ");
        // Back in the spin mode, but the spin waits for its command: nothing turns.
        EXPECT_EQ(view->m_mode, c.mode);
        EXPECT_FALSE(view->isTimerRunning(1));
        const Matrix4x4 before = view->trackball()->m_matrix;
        // Forty milliseconds of event loop: a running timer would have changed the trackball
        // matrix in that time.
        QTest::qWait(40);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(view->trackball()->m_matrix.a[i], before.a[i]) << i;
        // The update handler must report the spin command as unchecked, matching the stopped
        // timer.
        platform::CmdUI spinItem(c.command);
        ASSERT_TRUE(view->runUpdate(spinItem));
        EXPECT_FALSE(spinItem.checked);
        // The trackball command and index 1 reset the view and the list for the next case.
        view->runCommand(view3d::ID_TRACKBALL);
        types->setCurrentIndex(1);
    }
}

TEST_F(Form3D, TheFormKeepsItsHeightBelowTheViewInASplitter)
{
    // As a 3D window lays out its panes: the splitter gives the view all the height at every
    // resize; the form must stay whole below it.
    QSplitter splitter(Qt::Vertical);
    splitter.setChildrenCollapsible(true);
    CMosk_3Dview paneView;
    COptionFormView paneForm;
    splitter.addWidget(&paneView);
    splitter.addWidget(&paneForm);
    paneView.setOptionView(&paneForm);
    paneForm.OnInitialUpdate();
    // A fresh form that is in no splitter gives the reference height.
    const int formHeight = COptionFormView().height();  // the form as laid out
    ASSERT_GT(formHeight, 100);
    splitter.resize(800, 700);
    splitter.show();
    for (const int h : {700, 600, 900}) {
        splitter.resize(800, h);
        splitter.setSizes({h, 0});
        EXPECT_GE(paneForm.height(), formHeight) << h;
        EXPECT_GT(paneView.height(), 0);
    }
    // The view's link to the form is cleared and both panes are taken out of the splitter before
    // these locals are destroyed.
    paneView.setOptionView(nullptr);
    splitter.hide();
    paneForm.setParent(nullptr);
    paneView.setParent(nullptr);
}

// The hook is swapped for a lambda that records each (index, part) request and answers with
// accept. The saved hook is put back at the end.
TEST_F(Form3D, PickingCurvePointsById)
{
    load("mesh3d/tetrahedron.off");
    std::vector<std::pair<int, int>> asked;
    bool accept = true;
    Mesh3DViewHooks& hooks = mesh3DViewHooks();
    const auto saved = hooks.pickControlPointById;
    hooks.pickControlPointById = [&](CMosk_3Dview&, int index, int part) {
        asked.emplace_back(index, part);
        return accept;
    };
    // Combo index 9 gives pick type 10, and picking by id stays enabled for it.
    form->setCurSel(IDC_PICK_TYPE, 9);  // "9.SpaceCurveTangentPoint"
    form->onSelchangePickType();
    ASSERT_EQ(view->m_pickType, 10);
    QLineEdit* byId = qobject_cast<QLineEdit*>(form->item(IDC_BY_ID));
    ASSERT_TRUE(byId->isEnabled());
    // "index,part": part 1 of control point 3; the last comma gives the part.
    const struct {
        const char* text;
        bool accepted;
        std::pair<int, int> asked;
        const char* info;
    } cases[] = {{"3,1", true, {3, 1}, "3d curve tangent pt idx: 3"},
                 {"12", true, {12, 0}, "3d curve tangent pt idx: 12"},
                 {"5,0,2", true, {5, 2}, "3d curve tangent pt idx: 5"},
                 {"7,2", false, {7, 2}, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        accept = c.accepted;
        asked.clear();
        byId->setText(QString::fromUtf8(c.text));
        QTest::keyClick(byId, Qt::Key_Return);
        EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{c.asked}));
        EXPECT_EQ(form->pickInfo(), c.info);
    }
    EXPECT_EQ(view->m_lastCurvePoint, 5);  // the last accepted pick
    hooks.pickControlPointById = saved;
}

// Turning transparency off puts the alpha slider back at 50 but keeps the alpha that was chosen,
// both in m_style.alpha and in the front diffuse colour's fourth component.
TEST_F(Form3D, TurningTransparencyOffKeepsTheAlpha)
{
    form->onTransparency();
    QSlider* alpha = slider(IDC_ALPHA);
    alpha->setFocus();
    step(alpha, Qt::Key_PageDown);
    const float chosen = view->m_style.alpha;
    EXPECT_NE(chosen, 0.5f);
    form->onTransparency();
    EXPECT_FALSE(view->m_style.blend);
    EXPECT_EQ(form->sliderPos(IDC_ALPHA), 50);
    EXPECT_FLOAT_EQ(view->m_style.alpha, chosen);  // a material saved now keeps it
    EXPECT_FLOAT_EQ(view->m_style.frontDiffuse[3], chosen);
}

TEST_F(Form3D, TransparencyAndRenderModes)
{
    form->onTransparency();
    EXPECT_TRUE(view->m_style.blend);
    EXPECT_FLOAT_EQ(view->m_style.alpha, 0.5f);
    EXPECT_TRUE(form->item(IDC_ALPHA)->isEnabled());
    // Faces with lines forces alpha to 1 and disables the transparency button.
    form->onRenderMode(IDC_FACES_LINES);
    EXPECT_TRUE(view->m_facesAndEdges);
    EXPECT_FLOAT_EQ(view->m_style.alpha, 1.0f);
    EXPECT_FALSE(form->item(IDC_TRANSPARENCY)->isEnabled());
    form->onRenderMode(IDC_LINES);
    EXPECT_EQ(view->m_polygonMode, 0x1B01u);
    EXPECT_TRUE(form->item(IDC_LINE_AA)->isEnabled());
    EXPECT_FALSE(view->m_facesAndEdges);
}

// The scripted dialog backend answers each file dialog with the next queued path. A good material
// file updates the settings, the shininess slider and the view. A bad one gives one ERROR message
// and changes nothing.
TEST_F(Form3D, LoadingAMaterialFileAndAPickedElementFileWithABadIndex)
{
    load("mesh3d/tetrahedron.off");
    platform::testing::ScriptedDialogBackend dialogs;
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("m.glm"), "amb 4 1.5 0 0 1\nshin 1 200\n");
    dialogs.fileAnswers.push_back(dir.file("m.glm"));
    qmtest::StdoutCapture out;
    form->onLoadMaterial();
    EXPECT_EQ(settings.m_ambientColor & 0xFF, 126u);
    EXPECT_EQ(form->sliderPos(IDC_SHININESS), 120);
    EXPECT_FLOAT_EQ(view->m_style.shininess, 120.0f);
    EXPECT_EQ(panes.paneText(0), "Loading OpenGL material... done");

    qmtest::writeFile(dir.file("bad.glm"), "amb 4 0 0 0 1\nspec 2 1 1\n");
    dialogs.fileAnswers.push_back(dir.file("bad.glm"));
    form->onLoadMaterial();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "ERROR");
    EXPECT_EQ(messages.messages[0].text, "Bad item: specular!");
    EXPECT_EQ(settings.m_ambientColor & 0xFF, 126u);  // unchanged

    qmtest::writeFile(dir.file("p.po"), "Vertex\n1\n2\nFace\n1\n9\nEdge\n0\n");
    dialogs.fileAnswers.push_back(dir.file("p.po"));
    view->m_mode = kModePicking;
    form->onLoadPickedObjects();
    out.take();
    EXPECT_EQ(view->m_mode, kModeTrackball);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1].text, "load picked objects : facet index not valid at 6 line.");
    EXPECT_EQ(doc.m_pMesh->m_pickedVertices, std::vector<int>{2});
    EXPECT_TRUE(doc.m_pMesh->m_pickedFacets.empty());
}

// ---- the parameterization dialog

namespace {

// Vertex 0 is a centre raised to z 0.2, and vertices 1 to 8 lie on the unit circle. Facet k joins
// the centre, rim vertex k + 1 and rim vertex (k + 1) % 8 + 1, so the last facet wraps back to
// vertex 1. The rim has no closing face, which gives the mesh a border.
std::string diskFile(const qmtest::TempDir& dir)
{
    // A fan of 8 triangles around a centre.
    std::string off = "OFF\n9 8 0\n0 0 0.2\n";
    for (int k = 0; k < 8; ++k)
        off += std::to_string(std::cos(k * M_PI / 4)) + " " + std::to_string(std::sin(k * M_PI / 4)) + " 0\n";
    for (int k = 0; k < 8; ++k)
        off += "3 0 " + std::to_string(1 + k) + " " + std::to_string(1 + (k + 1) % 8) + "\n";
    const std::string path = dir.file("disk.off");
    qmtest::writeFile(path, off);
    return path;
}

}  // namespace

TEST_F(Form3D, TheParameterizationDialogLabelsScalesAndCoalescedSolves)
{
    qmtest::TempDir dir;
    {
        qmtest::StdoutCapture out;
        ASSERT_TRUE(doc.OnOpenDocument(diskFile(dir)));
        out.take();
    }
    // The document needs the view before the parameterization command opens its dialog.
    doc.m_pView = view.get();
    doc.runCommand(doc3d::ID_PARAMETRIZATION);
    ASSERT_TRUE(doc.m_pParamDlg);
    CDLG_Parametrization& dlg = *doc.m_pParamDlg;
    ASSERT_TRUE(dlg.isVisible());
    // This tier has no OpenGL frame buffer, display or not: the preview's place holds a note.
    ASSERT_EQ(dlg.preview(), nullptr);
    auto* note = qobject_cast<QLabel*>(dlg.item(param3d::IDC_DOMAIN));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text().toStdString(), "OpenGL is not available: the preview cannot draw.");
    MeshParameterization* p = doc.m_pParameterization.get();
    ASSERT_EQ(dlg.parameterization(), p);

    QSlider* weight = qobject_cast<QSlider*>(dlg.item(param3d::IDC_WEIGHT));
    // The weight is the slider position divided by 10000: 4999 plus one step gives 5000, that is
    // 0.5. The Euler weight is 1 minus the angle weight.
    dlg.setSliderPos(param3d::IDC_WEIGHT, 4999);
    QTest::keyClick(weight, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(p->m_w, 0.5);
    EXPECT_EQ(dlg.itemText(param3d::IDC_ANGLE_LABEL), "Angle wt:0.500");
    EXPECT_EQ(dlg.itemText(param3d::IDC_EULER_LABEL), "Euler-Chi wt:0.500");
    EXPECT_EQ(dlg.solveCount(), 0);  // nothing to solve before "do"

    QTest::mouseClick(qobject_cast<QAbstractButton*>(dlg.item(param3d::IDC_DO)), Qt::LeftButton);
    EXPECT_EQ(dlg.solveCount(), 1);
    EXPECT_TRUE(p->flattenedWithoutFolds());
    // Ten quick moves, one solve for the last position.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(weight, Qt::Key_Right);
    EXPECT_EQ(dlg.solveCount(), 1);
    QApplication::processEvents();
    EXPECT_EQ(dlg.solveCount(), 2);
    EXPECT_DOUBLE_EQ(p->m_w, 0.501);
    EXPECT_EQ(dlg.itemText(param3d::IDC_EULER_LABEL), "Euler-Chi wt:0.499");

    // u scale 50 of 300 is 5; with "iso" the v slider follows.
    dlg.setCheck(param3d::IDC_ISO, true);
    QSlider* su = qobject_cast<QSlider*>(dlg.item(param3d::IDC_SCALE_U));
    // The u scale is the position divided by 10: 49 plus one step is 50, giving 5. With iso
    // checked, v takes the same scale and its slider is moved to 50, whatever it held before.
    dlg.setSliderPos(param3d::IDC_SCALE_U, 49);
    dlg.setSliderPos(param3d::IDC_SCALE_V, 10);
    QTest::keyClick(su, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(p->m_su, 5.0);
    EXPECT_DOUBLE_EQ(p->m_sv, 5.0);
    EXPECT_EQ(dlg.sliderPos(param3d::IDC_SCALE_V), 50);

    // Replacing the mesh drops the parameterization; the dialog no longer uses it.
    qmtest::StdoutCapture out;
    ASSERT_TRUE(doc.loadAnotherMesh(qmtest::dataPath("mesh3d/tetrahedron.off")));
    out.take();
    EXPECT_EQ(doc.m_pParameterization, nullptr);
    EXPECT_EQ(dlg.parameterization(), nullptr);
    // Without a parameterization a slider move schedules no solve, so the count stays at 2.
    QTest::keyClick(weight, Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_EQ(dlg.solveCount(), 2);
    // The closed tetrahedron is refused with a message.
    doc.runCommand(doc3d::ID_PARAMETRIZATION);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "The mesh is closed (it has no border): only a mesh shaped like a disk can be flattened.");
    dlg.hide();
}

namespace {

// Why a control of the form cannot be read at the form's laid-out size, or "" when it can.
std::string unreadable(const QWidget* form, const QWidget* w)
{
    const QRect r = w->geometry();
    if (!form->rect().contains(r))
        return "lies outside the form";
    if (qobject_cast<const QComboBox*>(w))
        return r.height() <= w->sizeHint().height() ? "" : "is a tall box, not a one-line list";
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->fontMetrics().horizontalAdvance(g->title()) <= r.width() ? "" : "title cut";
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty())
            return "";
        // A push button's hint has a style minimum; a check box's counts its indicator.
        const int need = qobject_cast<const QPushButton*>(b) ? b->fontMetrics().horizontalAdvance(b->text()) + 6
                                                             : b->sizeHint().width();
        return need <= r.width() ? "" : "text cut";
    }
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty())
            return "";
        return l->sizeHint().width() <= r.width() && l->sizeHint().height() <= r.height() ? "" : "text cut";
    }
    return "";
}

}  // namespace

// Every direct child widget that is visible in the form, other than a window, is collected; more
// than 60 are expected.
TEST_F(Form3D, EveryControlIsVisibleReadableAndApartAtTheDefaultSize)
{
    // Longest pick information the form shows: two lines.
    form->showPickInfo("V idx: 12345\nV amt: 12345\n");
    form->show();
    std::vector<QWidget*> controls;
    for (QObject* o : form->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisibleTo(form.get()))
            continue;
        controls.push_back(w);
    }
    ASSERT_GT(controls.size(), 60u);
    // Builds a failure label from the object name, the text or title, the geometry and the size
    // hint.
    auto name = [](const QWidget* w) {
        QString t = w->objectName();
        if (auto* b = qobject_cast<const QAbstractButton*>(w))
            t += " " + b->text();
        else if (auto* l = qobject_cast<const QLabel*>(w))
            t += " " + l->text();
        else if (auto* g = qobject_cast<const QGroupBox*>(w))
            t += " " + g->title();
        const QRect r = w->geometry();
        return t.toStdString() + " at " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
               std::to_string(r.width()) + "x" + std::to_string(r.height()) + " wants " +
               std::to_string(w->sizeHint().width()) + "x" + std::to_string(w->sizeHint().height());
    };
    for (const QWidget* w : controls)
        EXPECT_EQ(unreadable(form.get(), w), "") << name(w);
    // Every pair is compared once. Group boxes are skipped, since they enclose the controls drawn
    // inside them.
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (qobject_cast<const QGroupBox*>(a) || qobject_cast<const QGroupBox*>(b))
                continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry())) << name(a) << " | " << name(b);
        }
    // When QM_FORM_SHOT is set, a picture of the form is saved to that path.
    if (const char* shot = std::getenv("QM_FORM_SHOT"))
        form->grab().save(QString::fromLocal8Bit(shot));
    form->hide();
}
