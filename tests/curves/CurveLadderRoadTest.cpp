// The walk-through of the ladder laid along a curve on the bundled sheet, taken as the README
// tells a user to take it, in the running application (offscreen): the bundled ladder opened and
// "Init synthesis" pressed in its panel, the bundled sheet opened, "space curve", two clicks on the
// sheet at the same height, "synth". Each case starts the program afresh, and holds the curve's
// length and whether "synth" lays the ladder along it, for the lengths and ranges the README states;
// a sweep of the lengths from one fresh start finds the ranges the README states; step 8's status
// bar names what "save curve mesh" wrote, also once focus comes back to the window.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <QFocusEvent>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MoskFal.h"
#include "curves/CurveGlobals.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/Mosk2DView.h"
#include "doc2d/PolygonRegionDlg.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "platform/core/StatusPanes.h"
#include "platform/core/Text.h"
#include "synthesis/SynthesisGlobals.h"
#include "synthesis/Walls3D.h"
#include "res/Resources.h"
#include "synthesis/SynthesisContext.h"
#include "tests/app/RunningAppFixture.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/LadderOnSheet.h"

namespace {

// Two clicks on the sheet halfway up: `left` units in from its left edge, `right` units in from
// its right edge; the curve's length between them and whether "synth" lays the ladder along it.
struct RoadCase {
    const char* name;
    double left, right;
    double length;
    // What "synth" says: nothing when it lays the ladder.
    const char* box;
};

void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

class LadderRoadSheet : public qmtest::RunningAppTest {
protected:
    // The program started afresh with its start-up windows closed; the bundled ladder opened and
    // "Init synthesis" pressed in its panel; the bundled sheet opened with its "3d curve" dialog.
    void start()
    {
        const std::string samples = curvetest::bundledSamples();
        ASSERT_FALSE(samples.empty());
        startWithoutWindows();
        if (HasFatalFailure())
            return;
        ladder = dynamic_cast<CMosk_2Ddoc*>(app->openDocumentRouted(samples + "ladder.sply"));
        ASSERT_NE(ladder, nullptr);
        QApplication::processEvents();
        auto* init = qobject_cast<QAbstractButton*>(ladder->renderView()->polygonDialog()->item(1284));
        ASSERT_NE(init, nullptr);
        QTest::mouseClick(init, Qt::LeftButton, Qt::NoModifier, QPoint(6, init->height() / 2));
        QApplication::processEvents();
        sheet = dynamic_cast<CMosk_3Ddoc*>(app->openDocumentRouted(samples + "sheet.off"));
        ASSERT_NE(sheet, nullptr);
        QApplication::processEvents();
        frame().executeCommand(doc3d::ID_SPACE_CURVE);
        QApplication::processEvents();
        ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    }
    void clickDialog(int id)
    {
        auto* tools = static_cast<DocCurveTools*>(sheet->m_curveTools.get());
        ASSERT_NE(tools, nullptr);
        auto* button = qobject_cast<QAbstractButton*>(tools->dialog->item(id));
        ASSERT_NE(button, nullptr) << id;
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }

    CMosk_2Ddoc* ladder = nullptr;
    CMosk_3Ddoc* sheet = nullptr;
};

class LadderRoad : public LadderRoadSheet, public ::testing::WithParamInterface<RoadCase> {};

}  // namespace

// The sheet the README describes: 360 x 240 units, its grid squares 7.5 units (49 x 33 vertices).
TEST_F(LadderRoadSheet, IsTheSheetTheReadmeDescribes)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Enriched_polyhedron& mesh = *sheet->m_pMesh;
    mesh.computeBoundingBox();
    EXPECT_NEAR(mesh.m_boxMax[0] - mesh.m_boxMin[0], 360.0, 1e-9);
    EXPECT_NEAR(mesh.m_boxMax[1] - mesh.m_boxMin[1], 240.0, 1e-9);
    EXPECT_EQ(mesh.size_of_vertices(), 49u * 33u);
}

// The curve's length and what "synth" says: nothing when it lays the ladder along the curve (the
// ladder then as long as the curve), else the box naming both lengths.
TEST_P(LadderRoad, TheCurvesLengthAndWhetherTheLadderIsLaid)
{
    const RoadCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(addCurvePoints(sheet, {curvetest::sheetVertex(-180.0 + c.left, 0.0),
                                                   curvetest::sheetVertex(180.0 - c.right, 0.0)}));
    const double length = g_paramCurve->curveLength();
    EXPECT_NEAR(length, c.length, 5e-4);
    clickDialog(curvedlg::IDC_SYNTH);
    if (std::string(c.box).empty()) {
        EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
        const SynthesisContext& S = ladder->lines()->synthesis();
        ASSERT_GE(S.m_ArtiGraph_Vcur.size(), 2u);
        EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, length, 0.05);
    } else {
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, c.box);
    }
}

// Step 5: 45 units in from each side (an eighth of the sheet's width), some 273 units, and the
// lengths at and beyond the ends of the ranges the README states (ReadmeSweep finds them all).
constexpr char kNone[] = "";

const RoadCase kRoadCases[] = {
    RoadCase{"FortyFiveIn", 45.0, 45.0, 273.205, kNone},
    RoadCase{"ThirtyIn", 30.0, 30.0, 304.112, kNone},
    RoadCase{"SixtyIn", 60.0, 60.0, 242.390, kNone},
    RoadCase{"About210", 75.0, 75.0, 211.688, kNone},
    RoadCase{"About320", 22.5, 22.5, 319.592, kNone},
    RoadCase{"About196", 82.5, 82.5, 196.384, "No assembly of the shape fits the curve: the curve is 196.384 units long. The nearest length found that "
                 "the shape fits is 192 units: draw a curve of about that length."},
    RoadCase{"About204", 75.0, 82.5, 204.036, "No assembly of the shape fits the curve: the curve is 204.036 units long. The nearest length found that "
                 "the shape fits is 212 units: draw a curve of about that length."},
    RoadCase{"About327", 15.0, 22.5, 327.338, "No assembly of the shape fits the curve: the curve is 327.338 units long. The nearest length found that "
                 "the shape fits is 324 units: draw a curve of about that length."},
    RoadCase{"About335", 15.0, 15.0, 335.084, "No assembly of the shape fits the curve: the curve is 335.084 units long. The nearest length found that "
                 "the shape fits is 341 units: draw a curve of about that length."},
    RoadCase{"About343", 7.5, 15.0, 342.834, kNone},
    RoadCase{"AtTheEdges", 0.0, 0.0, 366.089, kNone},
};

INSTANTIATE_TEST_SUITE_P(Readme, LadderRoad, ::testing::ValuesIn(kRoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The lengths of the road's curves from 190 to 370 units, a unit apart, each tried from the same
// fresh start as the road's "synth" tries it (the run "synth" makes along a curve of that length,
// which puts the shape back as it was whatever it finds): the ranges that fit and those that do
// not are those the README states. The run gives the road's own verdict at the road's lengths, and
// after the sweep "synth" along a curve of the road lays the ladder as from a fresh start.
TEST_F(LadderRoadSheet, TheSweepOfTheRoadsLengthsFindsTheRangesTheReadmeStates)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(addCurvePoints(sheet, {curvetest::sheetVertex(-135.0, 0.0),
                                                   curvetest::sheetVertex(135.0, 0.0)}));
    const CurveWallAdapter curve(g_paramCurve);
    followCurveClosedFlag(&curve);
    ASSERT_TRUE(g_notLoopy);
    CMultiPolygon& set = *ladder->lines();
    const std::vector<Point2D> fresh = set.synthesis().m_ArtiGraph_Vcur;
    auto fits = [&set](double length) {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        return chainFitsLength(set, static_cast<float>(length));
    };
    for (const RoadCase& c : kRoadCases)
        EXPECT_EQ(fits(c.length), std::string(c.box).empty()) << c.name;

    // The ranges found: "from-to" of the lengths that fit, "(from-to)" of those that do not.
    std::string ranges;
    bool inRange = false;
    double from = 0.0, last = 0.0;
    bool lastFits = false;
    for (double length = 190.0; length <= 370.0; length += 1.0) {
        const bool f = fits(length);
        if (!inRange || f != lastFits) {
            if (inRange)
                ranges += platform::formatClassic(lastFits ? "%g-%g " : "(%g-%g) ", from, last);
            inRange = true;
            from = length;
            lastFits = f;
        }
        last = length;
    }
    ranges += platform::formatClassic(lastFits ? "%g-%g" : "(%g-%g)", from, last);
    EXPECT_EQ(ranges, "190-192 (193-211) 212-266 (267-268) 269-324 (325-340) 341-370");
    EXPECT_EQ(set.synthesis().m_ArtiGraph_Vcur.size(), fresh.size());
    for (size_t i = 0; i < fresh.size() && i < set.synthesis().m_ArtiGraph_Vcur.size(); ++i) {
        EXPECT_EQ(set.synthesis().m_ArtiGraph_Vcur[i].x, fresh[i].x) << i;
        EXPECT_EQ(set.synthesis().m_ArtiGraph_Vcur[i].y, fresh[i].y) << i;
    }

    // The README states those ranges, word for word.
    std::string readme;
    for (const char ch : qmtest::readFile(std::string(std::getenv("QM_SOURCE_DIR")) + "/README.md"))
        if (!std::isspace(static_cast<unsigned char>(ch)) || (!readme.empty() && readme.back() != ' '))
            readme += std::isspace(static_cast<unsigned char>(ch)) ? ' ' : ch;
    EXPECT_NE(readme.find("From a fresh start, of the curves of 190 to 370 units the ladder fits those of 190 to 192, "
                          "212 to 266, 269 to 324 and 341 to 370 units (points 30 units in from each side make 304 "
                          "units, points 60 units in 242 units, points on the edges 366 units), not those of 193 to "
                          "211, 267 to 268 or 325 to 340 (in whole units; for those, \"synth\" names the nearest "
                          "length it fits)."),
              std::string::npos);

    clickDialog(curvedlg::IDC_SYNTH);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    const SynthesisContext& S = set.synthesis();
    ASSERT_GE(S.m_ArtiGraph_Vcur.size(), 2u);
    EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, 273.205, 0.05);
}

// Step 8 from a fresh start: "synth", "output", "save curve mesh" with "real mesh" off and then
// ticked. The status bar says which mesh was written, and still says it once focus comes back to
// the 3D window from the file dialogs (the window system gives it back to the view); the window
// brought to the front again after a 2D window says its curve's closure.
TEST_F(LadderRoadSheet, Step8TheStatusBarSaysWhichMeshWasWritten)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(addCurvePoints(sheet, {curvetest::sheetVertex(-135.0, 0.0),
                                                   curvetest::sheetVertex(135.0, 0.0)}));
    clickDialog(curvedlg::IDC_SYNTH);
    auto pane0 = [] { return platform::statusPanes() ? platform::statusPanes()->paneText(0) : std::string("(none)"); };
    auto focusComesBack = [this] {
        QWidget* view = sheet->view();
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(view, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(view, &in);
        QApplication::processEvents();
    };
    // Before "output" there is no mesh to write: the curve alone is written, and the status bar
    // says so after its one dialog.
    ASSERT_EQ(g_paramCurve->m_curveMesh, nullptr);
    dialogs.fileAnswers = {dir.file("early.p3c")};
    clickDialog(curvedlg::IDC_SAVE_CURVE_MESH);
    ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    const std::string early = "the curve was written to " + dir.file("early.p3c") +
                              "; no mesh is written: \"output\" has not built one";
    EXPECT_EQ(pane0(), early);
    focusComesBack();
    EXPECT_EQ(pane0(), early);
    clickDialog(curvedlg::IDC_OUTPUT);
    ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    ASSERT_NE(g_paramCurve->m_curveMesh, nullptr);
    for (const bool walls : {false, true}) {
        SCOPED_TRACE(walls ? "real mesh" : "flat slab");
        if (walls)
            clickDialog(curvedlg::IDC_REAL_MESH);
        ASSERT_EQ(g_realMesh, walls);
        const std::string obj = dir.file(walls ? "walls.obj" : "slab.obj");
        dialogs.fileAnswers = {dir.file("road.p3c"), obj};
        clickDialog(curvedlg::IDC_SAVE_CURVE_MESH);
        ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
        const std::string said = walls ? "the walls along the curve were written to " + obj
                                       : "the flat slab (\"real mesh\" is off) was written to " + obj;
        EXPECT_EQ(pane0(), said);
        focusComesBack();
        EXPECT_EQ(pane0(), said);
    }
    ASSERT_NO_FATAL_FAILURE(activate(ladder));
    EXPECT_EQ(pane0(), "the walls along the curve were written to " + dir.file("walls.obj"));
    ASSERT_NO_FATAL_FAILURE(activate(sheet));
    EXPECT_EQ(pane0(), "the curve is open");
}
