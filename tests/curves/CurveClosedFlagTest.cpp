// The "3d curve" dialog on the bundled sheet with the bundled ladder and the real cage drivers
// (offscreen): what "close/open", "clear" and "open curve" say of the curve, "synth" on a curve of
// fewer than two points, "output" taking only the shape that a fitting "synth" laid along this very
// curve and saying what a "synth" that found nothing found, and "ruled Surface" cancelled or given a
// broken file changing nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include "curves/CurveGlobals.h"
#include "curves/CurveOutput.h"
#include "curves/MeshParamMap.h"
#include "curves/ParamCurve.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/SynthesisLink.h"
#include "linedrawing/MultiPolygon.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/core/StatusPanes.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/CurveDialogFixture.h"
#include "tests/curves/LadderOnSheet.h"

using namespace curvedlg;

namespace {

using curvetest::sheetVertex;

// The status bar's first pane, where the dialog says what it did.
class FirstPane final : public platform::StatusPanes {
public:
    FirstPane() : m_previous(platform::setStatusPanes(this)) {}
    ~FirstPane() override { platform::setStatusPanes(m_previous); }
    int paneCount() const override { return 9; }
    bool setPaneText(int index, const std::string& text) override
    {
        if (index < 0 || index >= 9)
            return false;
        if (index == 0)
            text0 = text;
        return true;
    }
    std::string paneText(int index) const override { return index == 0 ? text0 : std::string(); }
    std::string text0;

private:
    platform::StatusPanes* m_previous;
};

// The bundled sheet as the document's mesh with the "3d curve" dialog open, and the bundled
// ladder initialised with the panel's start values of the wanted topology, linked to the view.
class LadderOnTheSheet : public curvetest::LadderOnSheet {
protected:
    void SetUp() override
    {
        LadderOnSheet::SetUp();
        ASSERT_NO_FATAL_FAILURE(curvetest::openAndLinkLadder(ladder, samples));
    }
    // Clicks on the sheet's vertices at the points, as the view's point setting takes them.
    void clickSheet(std::initializer_list<std::pair<double, double>> points)
    {
        for (const auto& [x, y] : points) {
            view->m_lastVertex = sheetVertex(x, y);
            qmtest::StdoutCapture out;
            mesh3DViewHooks().curveEditClick(*view, 10, 10);
        }
    }
    // Control point `i` moved onto the sheet's vertex at (x, y).
    void movePoint(int i, double x, double y)
    {
        g_paramCurve->setCtrlPtUV(i, g_paramCurve->surfaceMap()->param(sheetVertex(x, y)));
    }
    // Its points moved to make a curve of 120.353 units, which no assembly of the ladder fits, and
    // "synth" there: its box, taken off the recorded ones.
    void synthFindingNothing()
    {
        movePoint(0, -60, 0);
        movePoint(1, 60, 0);
        press(IDC_SYNTH);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text,
                  "No assembly of the shape fits the curve: the curve is 120.353 units long. The nearest length "
                  "found that the shape fits is 113 units: draw a curve of about that length.");
        messages.messages.clear();
    }
    // A curve of 273.205 units across the sheet, the ladder laid along it, the slab made and shown
    // bent ("real mesh"), without a box.
    void slabShownBentAlongTheRoadsCurve()
    {
        ASSERT_NO_FATAL_FAILURE(clickSheet({{-135, 0}, {135, 0}}));
        press(IDC_SYNTH);
        press(IDC_OUTPUT);
        press(IDC_REAL_MESH);
        ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
        ASSERT_TRUE(g_realMesh);
    }
    // A button clicked; what it wrote on the console.
    std::string press(int id)
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(id);
        return out.take();
    }
};

}  // namespace

// "close/open", "clear" and "open curve" say on the console and in the status bar whether the
// curve is open or closed, and the synthesis option in force follows the curve ("loopy" off for a
// closed one). "clear" keeps the curve closed or open as it was: the next points make a loop or not.
TEST_F(LadderOnTheSheet, CloseOpenClearAndOpenCurveSayWhetherTheCurveIsOpenOrClosed)
{
    FirstPane pane;
    ASSERT_NO_FATAL_FAILURE(clickSheet({{-60, 0}, {0, 30}, {60, 0}}));
    const std::string openFile = dir.file("open.p3c");
    ASSERT_TRUE(g_paramCurve->writeP3c(openFile));
    const std::string closed = "the curve is closed: its last point joins its first";
    const std::string open = "the curve is open";
    const struct {
        const char* name;
        int control;
        std::optional<std::string> file;  // the answer to "open curve"'s file dialog
        const std::string& said;
    } rows[] = {
        {"close/open on an open curve", IDC_CLOSE_OPEN, std::nullopt, closed},
        {"clear of a closed curve", IDC_CLEAR, std::nullopt, closed},
        {"open curve with an open curve's file", IDC_OPEN_CURVE, openFile, open},
        {"close/open on it", IDC_CLOSE_OPEN, std::nullopt, closed},
        {"open curve cancelled", IDC_OPEN_CURVE, std::nullopt, closed},
        {"close/open on a closed curve", IDC_CLOSE_OPEN, std::nullopt, open},
        {"clear of an open curve", IDC_CLEAR, std::nullopt, open},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.control == IDC_OPEN_CURVE)
            dialogs.fileAnswers.push_back(row.file);
        pane.text0.clear();
        const std::string console = press(row.control);
        EXPECT_EQ(console.substr(console.size() - std::min(console.size(), row.said.size() + 1)), row.said + "\n");
        EXPECT_EQ(pane.text0, row.said);
        EXPECT_EQ(g_paramCurve->m_closed != 0, row.said == closed);
        EXPECT_EQ(g_notLoopy, row.said == open);
    }
    // The cleared curve is read over unasked; the one read and closed since no file holds, and
    // "open curve" asks first (answered Yes; the sheet of this document has no title).
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "The curve of  has not been saved.\nOpen anyway?");
}

// "synth" on a curve of no point or of one point says so on the console and in a box, and lays
// nothing.
TEST_F(LadderOnTheSheet, SynthOnACurveOfFewerThanTwoPointsSaysSo)
{
    const SynthesisContext& S = ladder.lines()->synthesis();
    const struct {
        std::initializer_list<std::pair<double, double>> points;
        const char* said;
    } rows[] = {
        {{}, "Nothing is laid along the curve: it has 0 points, and \"synth\" needs a curve of two points or more."},
        {{{0, 0}}, "Nothing is laid along the curve: it has 1 point, and \"synth\" needs a curve of two points or more."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.said);
        messages.messages.clear();
        press(IDC_CLEAR);
        ASSERT_NO_FATAL_FAILURE(clickSheet(row.points));
        EXPECT_EQ(press(IDC_SYNTH), std::string(row.said) + "\n");
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::Warning);
        EXPECT_EQ(messages.messages[0].text, row.said);
        EXPECT_TRUE(S.m_WallPiecePoints.empty());
        EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, 300.0);
    }
}

// "output" makes a slab only from the shape a fitting "synth" laid along this very curve, as both
// stand, even when their lengths are within a twentieth of each other. Refused with a box naming
// both lengths, and nothing written or loaded: a fresh curve of 304 units that nothing was laid
// along (the ladder is 300 units long); the curve with a point moved after the "synth"; the shape
// initialised again, or its end dragged, in its 2D window after the "synth". Right after a fitting
// "synth" the slab is made: a strip as long as the curve.
TEST_F(LadderOnTheSheet, OutputTakesOnlyTheShapeAFittingSynthLaidAlongThisVeryCurve)
{
    SynthesisContext& S = ladder.lines()->synthesis();
    ASSERT_NO_FATAL_FAILURE(clickSheet({{-150, 0}, {150, 0}}));
    EXPECT_NEAR(g_paramCurve->curveLength(), 304.112, 1e-3);
    // A curve of 288.649 units, which the ladder fits, and "synth".
    auto fittingSynth = [this] {
        movePoint(0, -142.5, 0);
        movePoint(1, 142.5, 0);
        press(IDC_SYNTH);
        ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    };
    const struct {
        const char* name;
        std::function<void()> change;
        const char* box;
    } rows[] = {
        {"a fresh curve near the ladder's length", [] {},
         "CDLG_3DCurve::onOutput() has quit. The shape is not laid along this curve: the curve is 304.112 units long, "
         "the shape 300 units. Press \"synth\" first; nothing is written or loaded."},
        {"a point moved after the synth",
         [&] {
             fittingSynth();
             movePoint(1, 150, 0);
         },
         "CDLG_3DCurve::onOutput() has quit. The shape is not laid along this curve: the curve is 296.38 units long, "
         "the shape 288.65 units. Press \"synth\" first; nothing is written or loaded."},
        {"the shape initialised again after the synth",
         [&] {
             fittingSynth();
             qmtest::StdoutCapture out;
             qmtest::StderrCapture err;
             ASSERT_TRUE(ladder.lines()->initSynthesis());
             // The synth's result is unwritten: Init asks first (the recording box answers Yes).
             ASSERT_EQ(messages.messages.size(), 1u);
             EXPECT_EQ(messages.messages[0].text,
                       "The synthesized result of  has not been written.\nInit synthesis anyway?");
             messages.messages.clear();
         },
         "CDLG_3DCurve::onOutput() has quit. The shape is not laid along this curve: the curve is 288.649 units long, "
         "the shape 300 units. Press \"synth\" first; nothing is written or loaded."},
        {"the shape's end dragged after the synth",
         [&] {
             fittingSynth();
             S.m_selectedNode = 1;
             qmtest::StdoutCapture out;
             qmtest::StderrCapture err;
             doc2d_synth::dragGraphNode(*ladder.lines(), 1, 6, 0, S.m_ArtiGraph_Vcur[1].x + 6, S.m_ArtiGraph_Vcur[1].y);
         },
         "CDLG_3DCurve::onOutput() has quit. The shape is not laid along this curve: the curve is 288.649 units long, "
         "the shape 294.649 units. Press \"synth\" first; nothing is written or loaded."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        messages.messages.clear();
        ASSERT_NO_FATAL_FAILURE(row.change());
        const double shape = S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x;
        EXPECT_EQ(press(IDC_OUTPUT), "");
        EXPECT_EQ(messages.messages.size(), 1u);
        if (!messages.messages.empty()) {
            EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::Error);
            EXPECT_EQ(messages.messages[0].text, row.box);
        }
        EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, shape);
        EXPECT_EQ(g_paramCurve->m_curveMesh, nullptr);
        EXPECT_FALSE(std::filesystem::exists(curveOutputMeshPath()));
    }

    // Laid again: the slab of the strip along this curve, at once and at a second press.
    messages.messages.clear();
    ASSERT_NO_FATAL_FAILURE(fittingSynth());
    for (int output = 1; output <= 2; ++output) {
        SCOPED_TRACE(output);
        press(IDC_OUTPUT);
        ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
        ASSERT_NE(g_paramCurve->m_curveMesh, nullptr);
        Enriched_polyhedron& slab = *g_paramCurve->m_curveMesh;
        slab.computeBoundingBox();
        EXPECT_NEAR(slab.m_boxMax[0] - slab.m_boxMin[0], 288.076, 1e-3);
        EXPECT_NEAR(slab.m_boxMax[2] - slab.m_boxMin[2], 20.0, 1e-4);
    }
}

// "real mesh" bends the slab only along the curve it was made for, as it stood then. After the
// curve changed ("synthing" off: the slab is not bent as the curve changes), "real mesh" unticked
// and ticked again refuses with a box and the console line, the tick goes off and the slab stays
// as it was; "synth" and "output" along the curve as it stands make a slab that "real mesh" bends.
TEST_F(LadderOnTheSheet, RealMeshBendsOnlyASlabMadeAlongTheCurveAsItStands)
{
    const struct {
        const char* name;
        std::function<void()> change;
        const char* text;
    } rows[] = {
        {"a point added", [this] { clickSheet({{150, 60}}); },
         "CDLG_3DCurve::onRealMesh() has quit. The curve mesh was not made along this curve as it stands (the curve "
         "is 348.841 units long): it was made before the curve last changed, or along another curve. Press "
         "\"synth\", then \"output\", for a slab along it; nothing is bent."},
        {"a point moved", [this] { movePoint(1, 142.5, -15); },
         "CDLG_3DCurve::onRealMesh() has quit. The curve mesh was not made along this curve as it stands (the curve "
         "is 281.363 units long): it was made before the curve last changed, or along another curve. Press "
         "\"synth\", then \"output\", for a slab along it; nothing is bent."},
        {"the curve reversed", [this] { press(IDC_REVERSE); },
         "CDLG_3DCurve::onRealMesh() has quit. The curve mesh was not made along this curve as it stands (the curve "
         "is 273.205 units long): it was made before the curve last changed, or along another curve. Press "
         "\"synth\", then \"output\", for a slab along it; nothing is bent."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        messages.messages.clear();
        press(IDC_CLEAR);
        ASSERT_NO_FATAL_FAILURE(slabShownBentAlongTheRoadsCurve());
        Enriched_polyhedron* slab = g_paramCurve->m_curveMesh;
        ASSERT_NE(slab, nullptr);
        press(IDC_REAL_MESH);
        ASSERT_FALSE(g_realMesh);

        ASSERT_NO_FATAL_FAILURE(row.change());
        slab->computeBoundingBox();
        const double before[4] = {slab->m_boxMin[0], slab->m_boxMax[0], slab->m_boxMin[1], slab->m_boxMax[1]};
        const std::string console = press(IDC_REAL_MESH);
        EXPECT_EQ(console, std::string(row.text) + "\n");
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::Error);
        EXPECT_EQ(messages.messages[0].text, row.text);
        EXPECT_FALSE(g_realMesh);
        EXPECT_FALSE(dlg().isChecked(IDC_REAL_MESH));
        EXPECT_EQ(g_paramCurve->m_curveMesh, slab);
        slab->computeBoundingBox();
        EXPECT_EQ(slab->m_boxMin[0], before[0]);
        EXPECT_EQ(slab->m_boxMax[0], before[1]);
        EXPECT_EQ(slab->m_boxMin[1], before[2]);
        EXPECT_EQ(slab->m_boxMax[1], before[3]);

        // Laid and built along the curve as it stands: bent without a word.
        messages.messages.clear();
        press(IDC_SYNTH);
        press(IDC_OUTPUT);
        ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
        press(IDC_REAL_MESH);
        EXPECT_TRUE(g_realMesh);
        EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
        press(IDC_REAL_MESH);
    }
}

// "output" after a "synth" that found no assembly of the ladder at the curve's length says what
// that "synth" found, with the nearest length that fits, and not the length the shape was laid at
// along an earlier curve nor to press "synth": on the ladder just initialised, and after a fitting
// "synth" along the curve as it was before its points moved. Once the curve or the shape changed
// after it, "synth" was not pressed since, and "output" says so with both lengths; a fitting
// "synth" after it gives the slab. Nothing is written or loaded at a refusal.
TEST_F(LadderOnTheSheet, OutputAfterASynthThatFoundNoAssemblySaysWhatItFound)
{
    SynthesisContext& S = ladder.lines()->synthesis();
    ASSERT_NO_FATAL_FAILURE(clickSheet({{-150, 0}, {150, 0}}));
    const char* const foundNothing =
        "CDLG_3DCurve::onOutput() has quit. The last \"synth\" found no assembly of the shape that fits this curve: "
        "the curve is 120.353 units long. The nearest length found that the shape fits is 113 units: draw a curve of "
        "about that length. Nothing is written or loaded.";
    const struct {
        const char* name;
        std::function<void()> change;
        const char* box;  // null: the slab is made
    } rows[] = {
        {"on the ladder just initialised", [this] { synthFindingNothing(); }, foundNothing},
        {"after a fitting synth along the curve before",
         [&] {
             movePoint(0, -142.5, 0);
             movePoint(1, 142.5, 0);
             press(IDC_SYNTH);
             ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
             ASSERT_NO_FATAL_FAILURE(synthFindingNothing());
         },
         foundNothing},
        {"pressed again", [] {}, foundNothing},
        {"a point moved after it", [&] { movePoint(1, 67.5, 0); },
         "CDLG_3DCurve::onOutput() has quit. The shape is not laid along this curve: the curve is 127.925 units long, "
         "the shape 288.65 units. Press \"synth\" first; nothing is written or loaded."},
        {"the shape initialised again after it",
         [&] {
             ASSERT_NO_FATAL_FAILURE(synthFindingNothing());
             qmtest::StdoutCapture out;
             qmtest::StderrCapture err;
             ASSERT_TRUE(ladder.lines()->initSynthesis());
             messages.messages.clear();
         },
         "CDLG_3DCurve::onOutput() has quit. The shape is not laid along this curve: the curve is 120.353 units long, "
         "the shape 300 units. Press \"synth\" first; nothing is written or loaded."},
        {"a fitting synth after it",
         [&] {
             ASSERT_NO_FATAL_FAILURE(synthFindingNothing());
             movePoint(0, -142.5, 0);
             movePoint(1, 142.5, 0);
             press(IDC_SYNTH);
             ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
         },
         nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        messages.messages.clear();
        ASSERT_NO_FATAL_FAILURE(row.change());
        const double shape = S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x;
        const std::string console = press(IDC_OUTPUT);
        if (!row.box) {
            EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
            EXPECT_NE(g_paramCurve->m_curveMesh, nullptr);
            continue;
        }
        EXPECT_EQ(console, "");
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::Error);
        EXPECT_EQ(messages.messages[0].text, row.box);
        EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, shape);
        EXPECT_EQ(g_paramCurve->m_curveMesh, nullptr);
        EXPECT_FALSE(std::filesystem::exists(curveOutputMeshPath()));
    }
}

// The other commands that send the user to "synth" say what the last "synth" found instead, while
// the curve stands as that "synth" left it: "save curve mesh" with "real mesh" showing a slab made
// along the curve before its points moved, and "real mesh" ticked again.
TEST_F(LadderOnTheSheet, SaveCurveMeshAndRealMeshAfterASynthThatFoundNoAssemblySayWhatItFound)
{
    ASSERT_NO_FATAL_FAILURE(slabShownBentAlongTheRoadsCurve());
    // "synthing" is off: the slab stays where it was bent as the points move.
    ASSERT_NO_FATAL_FAILURE(synthFindingNothing());
    ASSERT_TRUE(g_realMesh);
    const std::string found = "The last \"synth\" found no assembly of the shape that fits this curve: the curve is "
                              "120.353 units long. The nearest length found that the shape fits is 113 units: draw a "
                              "curve of about that length.";
    dialogs.fileAnswers.push_back(dir.file("walls.p3c"));
    const std::string saveText =
        "No walls file is written: the walls were made along the curve when it was 273.205 units long, and it is now "
        "120.353 units long. " + found;
    EXPECT_EQ(press(IDC_SAVE_CURVE_MESH), saveText + "\n");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, saveText);
    EXPECT_TRUE(dialogs.fileAnswers.empty());

    messages.messages.clear();
    press(IDC_REAL_MESH);
    ASSERT_FALSE(g_realMesh);
    const std::string realMeshText =
        "CDLG_3DCurve::onRealMesh() has quit. The curve mesh was not made along this curve as it stands (the curve is "
        "120.353 units long): it was made before the curve last changed, or along another curve. " + found +
        " Nothing is bent.";
    EXPECT_EQ(press(IDC_REAL_MESH), realMeshText + "\n");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(messages.messages[0].text, realMeshText);
    EXPECT_FALSE(g_realMesh);
}

// "ruled Surface" cancelled, or given a file that cannot be read (broken, missing, of a format the
// loader refuses: a box says why), leaves everything as it was: the sheet keeps every vertex (it was bent along the ladder's outline, the sheet gone from the view and
// the curve from 273 to some 525 units long), the curve every sample, the walls laid along it and the
// slab made of them. A click on the sheet still adds a point there.
TEST_F(LadderOnTheSheet, RuledSurfaceCancelledOrGivenAFileItCannotReadChangesNothing)
{
    SynthesisContext& S = ladder.lines()->synthesis();
    ASSERT_NO_FATAL_FAILURE(clickSheet({{-135, 0}, {135, 0}}));
    press(IDC_SYNTH);
    press(IDC_OUTPUT);
    ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    ASSERT_FALSE(S.m_WallPiecePoints.empty());
    Enriched_polyhedron* const sheet = doc.m_pMesh;
    Enriched_polyhedron* const slab = g_paramCurve->m_curveMesh;
    ASSERT_NE(slab, nullptr);
    auto walls = [&S] {
        std::vector<double> all;
        for (const Point3D& p : S.m_WallPiecePoints)
            all.insert(all.end(), {p.x, p.y, p.z});
        return all;
    };
    const std::vector<double> sheetAt = curvetest::vertexPositions(*sheet);
    const std::vector<double> slabAt = curvetest::vertexPositions(*slab);
    const std::vector<double> curveAt = curvetest::paramCurveSamples();
    const std::vector<double> wallsAt = walls();
    EXPECT_NEAR(g_paramCurve->curveLength(), 273.205, 1e-3);
    const std::string brokenObj = dir.file("broken.obj"), brokenOff = dir.file("broken.off");
    qmtest::writeFile(brokenObj, "v 0 0 0\nv 1 0 0\nf 1 2 3\n");
    qmtest::writeFile(brokenOff, "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n");
    const std::string missing = dir.file("missing.off");
    const std::string ply2 = dir.file("model.ply2");
    qmtest::writeFile(ply2, "3\n1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
    const struct {
        const char* name;
        std::optional<std::string> answer;
        std::vector<std::string> boxes;
    } rows[] = {
        {"cancelled", std::nullopt, {}},
        {"a broken OBJ file", brokenObj,
         {"LoadMesh: " + brokenObj + ", line 3: index 3 is out of range (2 points); the facet was skipped.",
          "LoadMesh: " + brokenObj + " holds no facets"}},
        {"a broken OFF file", brokenOff, {"LoadMesh: " + brokenOff + ", line 5: the file ends after 3 of 4 points"}},
        {"a missing file", missing, {"LoadMesh: cannot open file " + missing}},
        {"a ply2 file", ply2, {"LoadMesh: extension not supported"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        messages.messages.clear();
        dialogs.fileAnswers.push_back(row.answer);
        press(IDC_RULED_SURFACE);
        EXPECT_TRUE(dialogs.fileAnswers.empty());
        std::vector<std::string> boxes;
        for (const auto& m : messages.messages)
            boxes.push_back(m.text);
        EXPECT_EQ(boxes, row.boxes);
        ASSERT_EQ(doc.m_pMesh, sheet);
        EXPECT_EQ(curvetest::vertexPositions(*sheet), sheetAt);
        EXPECT_EQ(curvetest::paramCurveSamples(), curveAt);
        EXPECT_NEAR(g_paramCurve->curveLength(), 273.205, 1e-3);
        EXPECT_EQ(walls(), wallsAt);
        ASSERT_EQ(g_paramCurve->m_curveMesh, slab);
        EXPECT_EQ(curvetest::vertexPositions(*slab), slabAt);
    }
    ASSERT_NO_FATAL_FAILURE(clickSheet({{135, 60}}));
    EXPECT_EQ(g_paramCurve->numCtrlPts(), 3);
}
