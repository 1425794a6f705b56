// The walk-through of the ladder laid along a curve on the bundled sheet, taken as the README
// tells a user to take it, in the running application (offscreen): the bundled ladder opened and
// "Init synthesis" pressed in its panel, the bundled sheet opened, "space curve", two clicks on the
// sheet at the same height, "synth". Each case starts the program afresh, and holds the curve's
// length and whether "synth" lays the ladder along it, for the lengths and ranges the README states.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <cmath>
#include <ostream>
#include <string>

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

// Step 5: 45 units in from each side (an eighth of the sheet's width), some 273 units. The ladder
// fits curves of about 210 to 320 units, among them those of points 30 (304 units) and 60 units
// in (242 units), and of about 340 to 366 (points at the very edges), not those of about 196 to
// 204 or 327 to 335.
constexpr char kNone[] = "";

INSTANTIATE_TEST_SUITE_P(
    Readme, LadderRoad,
    ::testing::Values(
        RoadCase{"FortyFiveIn", 45.0, 45.0, 273.205, kNone}, RoadCase{"ThirtyIn", 30.0, 30.0, 304.112, kNone},
        RoadCase{"SixtyIn", 60.0, 60.0, 242.390, kNone}, RoadCase{"About210", 75.0, 75.0, 211.688, kNone},
        RoadCase{"About320", 22.5, 22.5, 319.592, kNone},
        RoadCase{"About196", 82.5, 82.5, 196.384,
                 "No assembly of the shape fits the curve: the curve is 196.384 units long, the shape 300 units. Draw "
                 "a curve nearer the shape's length."},
        RoadCase{"About204", 75.0, 82.5, 204.036,
                 "No assembly of the shape fits the curve: the curve is 204.036 units long, the shape 300 units. Draw "
                 "a curve nearer the shape's length."},
        RoadCase{"About327", 15.0, 22.5, 327.338,
                 "No assembly of the shape fits the curve: the curve is 327.338 units long, the shape 300 units. Draw "
                 "a curve nearer the shape's length."},
        RoadCase{"About335", 15.0, 15.0, 335.084,
                 "No assembly of the shape fits the curve: the curve is 335.084 units long, the shape 300 units. Draw "
                 "a curve nearer the shape's length."},
        RoadCase{"About343", 7.5, 15.0, 342.834, kNone}, RoadCase{"AtTheEdges", 0.0, 0.0, 366.089, kNone}),
    [](const auto& info) { return std::string(info.param.name); });
