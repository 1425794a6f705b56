// The "3d curve" dialog through its real widgets (offscreen): its start, the gating of the
// param-only and Bézier-only controls, the data exchange ranges, the edits that act on every
// change, "synth" with too few control points, and the whole road: a shape in a 2D document, a
// mesh in a 3D document, a curve drawn on the mesh, the synthesis along it, "output" (directly
// and through the editable pieces file), the written mesh read back, and the bend.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "curves/CurveGlobals.h"
#include "curves/CurveOutput.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/Mosk2DDoc.h"
#include "linedrawing/MultiPolygon.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/OptionFormView.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/core/Text.h"
#include "platform/testing/Fakes.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "polygon/Tessellation.h"
#include "support/AppSettings.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "synthesis/Walls3D.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/CurveDialogFixture.h"
#include "tests/curves/SurfaceMeshUtil.h"
#include "tests/synthesis/WallsTestUtil.h"

using namespace curvedlg;

namespace {

class CurveDialog : public curvetest::CurveDialogFixture {
protected:
    CurveDialog() : CurveDialogFixture(false) {}
    void SetUp() override
    {
        CurveDialogFixture::SetUp();
        doc.m_pMesh = curvetest::flatDisk().release();
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        doc.runCommand(doc3d::ID_SPACE_CURVE);
    }
    void type(int id, const std::string& text)
    {
        auto* e = qobject_cast<QLineEdit*>(dlg().item(id));
        ASSERT_NE(e, nullptr) << id;
        e->selectAll();
        QTest::keyClicks(e, QString::fromStdString(text));
    }
    // The shape of `fixture` initialised for synthesis, linked to the view as the line set laid
    // along the curve.
    std::unique_ptr<CMultiPolygon> linkedShape(const char* fixture)
    {
        auto shape = synthtest::loadFixture(fixture);
        if (!shape)
            return nullptr;
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            shape->analyzeResizableParts();
            if (!shape->initSynthesis())
                return nullptr;
        }
        CMultiPolygon* set = shape.get();
        mesh3DViewHooks().lineSetDocuments = [] { return std::vector<platform::Document*>{nullptr}; };
        mesh3DViewHooks().lineSetOf = [set](platform::Document*) { return set; };
        return shape;
    }
    // A curve across the flat disk through two rim-side vertices of ring 3 (x = 60 and x = -60).
    void drawCurveOnMesh()
    {
        qmtest::StdoutCapture out;
        g_paramCurve->addCtrlPts_idx(1 + 2 * 16 + 8);
        g_paramCurve->addCtrlPts_idx(1 + 2 * 16 + 0);
    }
    // The bundled sheet (data/samples/sheet.off) as the document's mesh, the curve on a surface on it.
    void openBundledSheet()
    {
        const char* source = std::getenv("QM_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            ASSERT_TRUE(LoadMesh(std::string(source) + "/data/samples/sheet.off", sheet, true, 1.0, false));
        }
        ASSERT_NE(sheet, nullptr);
        {
            qmtest::StdoutCapture out;
            doc.replaceCurrentMesh(sheet);
        }
        ASSERT_NE(g_paramCurve->surfaceMap(), nullptr);
    }
    // The bundled ladder opened in a 2D document and initialised with the real cage drivers and the
    // panel's start values of the wanted topology; the view is linked to it.
    std::unique_ptr<CMosk_2Ddoc> openBundledLadder()
    {
        wallSynthesisSteps() = defaultWallSynthesisSteps();
        curveOutputSteps() = defaultCurveOutputSteps();
        g_targetComponents = 1;
        g_targetHoles = 1;
        auto ladder = std::make_unique<CMosk_2Ddoc>();
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            EXPECT_TRUE(ladder->OnOpenDocument(std::string(std::getenv("QM_SOURCE_DIR")) + "/data/samples/ladder.sply"));
            ladder->lines()->analyzeResizableParts();
            EXPECT_TRUE(ladder->lines()->initSynthesis());
        }
        CMosk_2Ddoc* d = ladder.get();
        mesh3DViewHooks().lineSetDocuments = [d] { return std::vector<platform::Document*>{d}; };
        mesh3DViewHooks().lineSetOf = [d](platform::Document* o) { return o == d ? d->lines() : nullptr; };
        return ladder;
    }
    // The sheet's vertex nearest to (x, y).
    int sheetVertexNear(double x, double y) const
    {
        int best = -1, index = 0;
        double bestDistance = 1e300;
        for (auto v = sheet->vertices_begin(); v != sheet->vertices_end(); ++v, ++index) {
            const double d = std::hypot(v->point().x() - x, v->point().y() - y);
            if (d < bestDistance) {
                bestDistance = d;
                best = index;
            }
        }
        return best;
    }
    // Clicks on the sheet's vertices nearest to the points, as the view's point setting takes them.
    void clickSheetNear(std::initializer_list<std::pair<double, double>> points)
    {
        for (const auto& [x, y] : points) {
            view->m_lastVertex = sheetVertexNear(x, y);
            ASSERT_GE(view->m_lastVertex, 0);
            qmtest::StdoutCapture out;
            mesh3DViewHooks().curveEditClick(*view, 10, 10);
        }
    }
    // A button pressed with the console and its error stream taken; the console's text.
    std::string press(int id)
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(id);
        return out.take();
    }

    Enriched_polyhedron* sheet = nullptr;  // the document's
};

}  // namespace

TEST_F(CurveDialog, StartsWithPointSettingOnAndTheCurveOnTheDocumentsMesh)
{
    ASSERT_TRUE(curveToolsOf(doc).dialog);
    EXPECT_TRUE(dlg().isVisible());
    EXPECT_EQ(dlg().windowTitle().toStdString(), "3d curve");
    EXPECT_TRUE(view->m_settingPoints);
    EXPECT_TRUE(view->m_showCurve);
    EXPECT_TRUE(dlg().isChecked(IDC_SET_POINTS));
    EXPECT_FALSE(dlg().isChecked(IDC_SHOW_CURVE));
    EXPECT_TRUE(g_seamless);
    EXPECT_EQ(qobject_cast<QSlider*>(dlg().item(IDC_FRAMES))->maximum(), 10000);
    EXPECT_NE(g_paramCurve->surfaceMap(), nullptr);
    EXPECT_EQ(g_currentCurve, g_paramCurve);
    // A second command shows the same dialog.
    CDLG_3DCurve* first = &dlg();
    dlg().hide();
    doc.runCommand(doc3d::ID_SPACE_CURVE);
    EXPECT_EQ(&dlg(), first);
    EXPECT_TRUE(dlg().isVisible());
}

TEST_F(CurveDialog, ParamOnlyControlsDoNothingOnTheBezierAndShortTangentNothingOnTheParamCurve)
{
    // With the curve on a surface current "short tangent" leaves the spline alone.
    type(IDC_RATE, "0.25");
    click(IDC_SHORT_TANGENT);
    EXPECT_EQ(g_bezierCurve->m_rate, 0.5f);

    click(IDC_BEZIER);
    ASSERT_FALSE(g_isParamCurve);
    ASSERT_EQ(g_currentCurve, g_bezierCurve);
    const struct {
        int id;
        std::function<bool()> unchanged;
    } paramOnly[] = {
        {IDC_GAUSSIAN, [] { return !g_paramCurve->m_gaussianFilter; }},
        {IDC_CLOSE_OPEN, [] { return !g_paramCurve->m_closed && g_notLoopy; }},
        {IDC_ADD_AFTER, [] { return !g_paramCurve->m_addAfterMode; }},
        {IDC_SMOOTH_NORMAL, [] { return g_paramCurve->m_smoothNormal; }},
        {IDC_SHOW_MESH_NORMAL, [] { return !g_paramCurve->m_showMeshNormal; }},
        {IDC_SHOW_EDGE_POINT, [] { return !g_paramCurve->m_showEdgePoint; }},
        {IDC_CURVE_COLOR, [] { return !g_paramCurve->m_curveColor; }},
        {IDC_TO_BEZIER, [] { return g_currentCurve == g_bezierCurve && !g_isParamCurve; }},
    };
    for (const auto& c : paramOnly) {
        click(c.id);
        EXPECT_TRUE(c.unchanged()) << c.id;
    }
    // "short tangent" acts on the Bézier spline.
    click(IDC_SHORT_TANGENT);
    EXPECT_EQ(g_bezierCurve->m_rate, 0.25f);

    // Back to the curve on a surface: the same controls act (the boxes cleared first: the
    // clicks above ticked them without effect).
    for (int id : {IDC_GAUSSIAN, IDC_SHOW_MESH_NORMAL, IDC_SHOW_EDGE_POINT, IDC_CURVE_COLOR})
        dlg().setCheck(id, false);
    click(IDC_PARAM);
    ASSERT_TRUE(g_isParamCurve);
    qmtest::StdoutCapture out;
    click(IDC_GAUSSIAN);
    EXPECT_TRUE(g_paramCurve->m_gaussianFilter);
    click(IDC_SMOOTH_NORMAL);
    EXPECT_FALSE(g_paramCurve->m_smoothNormal);
    click(IDC_ADD_AFTER);
    EXPECT_TRUE(g_paramCurve->m_addAfterMode);
    EXPECT_EQ(out.take(), "no smooth mesh normal!\n");
    // "param curve To bezier" switches the program's choice, and the radio buttons show it.
    click(IDC_TO_BEZIER);
    EXPECT_EQ(g_currentCurve, g_bezierCurve);
    EXPECT_FALSE(g_isParamCurve);
    EXPECT_TRUE(dlg().isChecked(IDC_BEZIER));
    EXPECT_FALSE(dlg().isChecked(IDC_PARAM));
}

TEST_F(CurveDialog, TheEditsExchangeWithinTheirRanges)
{
    // "Use G.F. Param" takes ds, num and sigma when all are above 0. The step is an arc length:
    // a curve on a mesh a unit across needs one below 1.
    type(IDC_NUM, "3");
    type(IDC_SIGMA, "1.5");
    type(IDC_RATE, "0.5");
    const struct {
        const char* text;
        double ds;
        const char* console;
    } taken[] = {
        {"0.025", 0.025, "==========Gaussian Filter Parameterization=============\nds   =0.025\nnum  =3\nsigma=1.5\n"},
        {"2", 2.0, "==========Gaussian Filter Parameterization=============\nds   =2\nnum  =3\nsigma=1.5\n"},
    };
    for (const auto& c : taken) {
        type(IDC_DS, c.text);
        {
            qmtest::StdoutCapture out;
            click(IDC_USE_GF);
            EXPECT_EQ(out.take(), c.console);
        }
        EXPECT_EQ(g_paramCurve->m_gaussian.ds, c.ds);
        EXPECT_EQ(g_paramCurve->m_gaussian.num, 3);
        EXPECT_EQ(g_paramCurve->m_gaussian.sigma, 1.5);
        EXPECT_TRUE(messages.messages.empty()) << (messages.messages.empty() ? "" : messages.messages[0].text);
    }

    // A kernel of width 0 (the edits left at 0) would make every frame NaN: refused with a box,
    // the curve keeps its filter and its frames stay finite.
    const struct {
        const char *ds, *num, *sigma;
        const char* message;
    } refused[] = {
        {"0", "0", "0",
         "The Gaussian filter needs ds, num and sigma above 0 (ds=0, num=0, sigma=0); the curve keeps ds=2, num=3, "
         "sigma=1.5."},
        {"2", "3", "0",
         "The Gaussian filter needs ds, num and sigma above 0 (ds=2, num=3, sigma=0); the curve keeps ds=2, num=3, "
         "sigma=1.5."},
        {"0", "3", "1", "The Gaussian filter needs ds, num and sigma above 0 (ds=0, num=3, sigma=1); the curve keeps "
                        "ds=2, num=3, sigma=1.5."},
        // sigma^2 underflows: every weight would be exp(-0 / 0).
        {"5", "5", "1e-170", "The Gaussian filter's weights are not finite numbers (ds=5, num=5, sigma=1e-170); the "
                             "curve keeps ds=2, num=3, sigma=1.5."},
        // Last: it leaves num at 0 for the range cases below.
        {"2", "0", "1", "The Gaussian filter needs ds, num and sigma above 0 (ds=2, num=0, sigma=1); the curve keeps "
                        "ds=2, num=3, sigma=1.5."},
    };
    // A num within the edit's range, but each frame would sum two million normals. Refused before
    // the curve has samples: were it taken, the frames tried on a drawn curve would take hours, so
    // the test stops here at once.
    {
        messages.messages.clear();
        type(IDC_DS, "2");
        type(IDC_NUM, "1000000");
        type(IDC_SIGMA, "1");
        qmtest::StdoutCapture out;
        click(IDC_USE_GF);
        EXPECT_EQ(out.take(), "");
        ASSERT_EQ(messages.messages.size(), 1u);
        ASSERT_EQ(messages.messages[0].text,
                  "The Gaussian filter's num may be at most 1000, as each frame sums 2 num + 1 normals (ds=2, "
                  "num=1000000, sigma=1); the curve keeps ds=2, num=3, sigma=1.5.");
        ASSERT_EQ(g_paramCurve->m_gaussian.num, 3);
    }
    drawCurveOnMesh();
    click(IDC_GAUSSIAN);
    ASSERT_TRUE(g_paramCurve->m_gaussianFilter);
    for (const auto& c : refused) {
        messages.messages.clear();
        type(IDC_DS, c.ds);
        type(IDC_NUM, c.num);
        type(IDC_SIGMA, c.sigma);
        {
            qmtest::StdoutCapture out;
            click(IDC_USE_GF);
            EXPECT_EQ(out.take(), "");
        }
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, c.message);
        EXPECT_EQ(g_paramCurve->m_gaussian.ds, 2.0);
        EXPECT_EQ(g_paramCurve->m_gaussian.num, 3);
        EXPECT_EQ(g_paramCurve->m_gaussian.sigma, 1.5);
        curveFrame f;
        g_paramCurve->localFrame_s(g_paramCurve->curveLength() * 0.5f, f);
        EXPECT_TRUE(std::isfinite(f.normal.x) && std::isfinite(f.normal.y) && std::isfinite(f.normal.z)) << c.sigma;
        EXPECT_NEAR(f.normal.length(), 1.0, 1e-6);
    }

    // A value out of range is reported; the ones exchanged before it stay.
    const struct {
        const char *ds, *num, *sigma, *rate;
        const char* message;
        int dsAfter, numAfter;
    } cases[] = {
        {"7", "-1", "2", "1", "Please enter an integer between 0 and 999999999 in \"num=\".", 7, 0},
        {"8", "9", "3", "0.05", "Please enter a number between 0.1 and 100 in \"rate=\".", 8, 9},
        {"1000000000", "4", "3", "1", "Please enter a number between 0 and 999999999 in \"ds=\".", 8, 9},
        {"0.2.5", "4", "3", "1", "Please enter a number between 0 and 999999999 in \"ds=\".", 8, 9},
    };
    for (const auto& c : cases) {
        messages.messages.clear();
        type(IDC_DS, c.ds);
        type(IDC_NUM, c.num);
        type(IDC_SIGMA, c.sigma);
        type(IDC_RATE, c.rate);
        EXPECT_FALSE(dlg().exchangeData());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, c.message);
        EXPECT_EQ(dlg().ds, c.dsAfter);
        EXPECT_EQ(dlg().num, c.numAfter);
    }
}

// "rate=" opens inside its range, so "Use G.F. Param" takes the other three boxes without a box
// about it; a box that is refused is named, and nothing is applied: neither the Gaussian filter of
// the curve on a surface nor the spline's "short tangent".
TEST_F(CurveDialog, GaussianParametersAreTakenWithoutAFalseRefusalAndARefusedBoxIsNamed)
{
    EXPECT_EQ(dlg().itemText(IDC_RATE), "0.5");
    type(IDC_DS, "2");
    type(IDC_NUM, "3");
    type(IDC_SIGMA, "1.5");
    {
        qmtest::StdoutCapture out;
        click(IDC_USE_GF);
        EXPECT_EQ(out.take(), "==========Gaussian Filter Parameterization=============\nds   =2\nnum  =3\nsigma=1.5\n");
    }
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    EXPECT_EQ(g_paramCurve->m_gaussian.ds, 2.0);
    EXPECT_EQ(g_paramCurve->m_gaussian.num, 3);
    EXPECT_EQ(g_paramCurve->m_gaussian.sigma, 1.5);

    const struct {
        const char *ds, *num, *sigma, *rate;
        const char* message;
    } refused[] = {
        {"-4", "5", "2.5", "0.5", "Please enter a number between 0 and 999999999 in \"ds=\"."},
        {"4", "x", "2.5", "0.5", "Please enter an integer between 0 and 999999999 in \"num=\"."},
        {"4", "5", "-2.5", "0.5", "Please enter a number between 0 and 99999999999 in \"sigma=\"."},
        {"4", "5", "2.5", "0.05", "Please enter a number between 0.1 and 100 in \"rate=\"."},
        {"4", "5", "2.5", "", "Please enter a number between 0.1 and 100 in \"rate=\"."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        messages.messages.clear();
        type(IDC_DS, c.ds);
        type(IDC_NUM, c.num);
        type(IDC_SIGMA, c.sigma);
        type(IDC_RATE, c.rate);
        {
            qmtest::StdoutCapture out;
            click(IDC_USE_GF);
            EXPECT_EQ(out.take(), "");
        }
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, c.message);
        EXPECT_EQ(g_paramCurve->m_gaussian.ds, 2.0);
        EXPECT_EQ(g_paramCurve->m_gaussian.num, 3);
        EXPECT_EQ(g_paramCurve->m_gaussian.sigma, 1.5);
    }

    // "short tangent" on the spline: a refused box leaves the spline's rate as it was; then the
    // boxes right, the rate is taken.
    click(IDC_BEZIER);
    ASSERT_FALSE(g_isParamCurve);
    messages.messages.clear();
    type(IDC_DS, "4");
    type(IDC_NUM, "-5");
    type(IDC_SIGMA, "2.5");
    type(IDC_RATE, "0.25");
    {
        qmtest::StdoutCapture out;
        click(IDC_SHORT_TANGENT);
        EXPECT_EQ(out.take(), "");
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Please enter an integer between 0 and 999999999 in \"num=\".");
    EXPECT_EQ(g_bezierCurve->m_rate, 0.5f);
    messages.messages.clear();
    type(IDC_NUM, "5");
    {
        qmtest::StdoutCapture out;
        click(IDC_SHORT_TANGENT);
        EXPECT_EQ(out.take(), "rate=0.25\n");
    }
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(g_bezierCurve->m_rate, 0.25f);
}

TEST_F(CurveDialog, EditsActOnEveryChange)
{
    const bool axes = view->m_showAxes;
    type(IDC_WINDING, "12");  // two changes of the text
    EXPECT_EQ(g_tessWindingRule, 12);
    EXPECT_EQ(view->m_showAxes, axes);
    type(IDC_WINDING, "3");  // the selection replaced: one change
    EXPECT_EQ(g_tessWindingRule, 3);
    EXPECT_EQ(view->m_showAxes, !axes);
    type(IDC_THICKNESS, "7.5");
    EXPECT_EQ(g_wallThickness, 7.5f);
    type(IDC_THICKNESS, "abc");
    EXPECT_EQ(g_wallThickness, 0.0f);
    type(IDC_OFFSET_FACTOR, "2");
    EXPECT_EQ(g_curveMeshOffsetFactor, 2.0f);
    type(IDC_FRAME_ALIGN, "0.5");  // one control point at most: only stored
    EXPECT_EQ(g_frameAlign, 0.5f);
}

TEST_F(CurveDialog, NumbersBeyondTheirVariablesRangeAreRefusedWithABox)
{
    // Each edit keeps its variable when the text reads as a number the variable cannot hold: the
    // variable keeps the value of the text before the last key (typing "3e9" passes "3e", read
    // as 3).
    const char* const kFloatRange = "Please enter a number between -3.40282e+38 and 3.40282e+38.";
    const char* const kIntRange = "Please enter an integer between -2147483648 and 2147483647.";
    const struct {
        int id;
        const char* text;
        const char* message;
        std::function<bool()> kept;
    } cases[] = {
        {IDC_WINDING, "3e9", kIntRange, [] { return g_tessWindingRule == 3; }},
        {IDC_WINDING, "-3e9", kIntRange, [] { return g_tessWindingRule == -3; }},
        {IDC_THICKNESS, "1e39", kFloatRange, [] { return g_wallThickness == 1000.0f; }},
        {IDC_THICKNESS, "-1e39", kFloatRange, [] { return g_wallThickness == -1000.0f; }},
        {IDC_FRAME_ALIGN, "1e39", kFloatRange, [] { return g_frameAlign == 1000.0f; }},
        {IDC_OFFSET_FACTOR, "1e39", kFloatRange, [] { return g_curveMeshOffsetFactor == 1000.0f; }},
        {IDC_OFFSET_UNITS, "-1e300", kFloatRange, [] { return g_curveMeshOffsetUnits == -1e30f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        messages.messages.clear();
        type(c.id, c.text);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].title, "WARNING");
        EXPECT_EQ(messages.messages[0].text, c.message);
        EXPECT_TRUE(c.kept());
    }
    // The ends of the ranges are taken.
    messages.messages.clear();
    type(IDC_WINDING, "2147483647");
    EXPECT_EQ(g_tessWindingRule, 2147483647);
    type(IDC_THICKNESS, "3.4e38");
    EXPECT_EQ(g_wallThickness, 3.4e38f);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CurveDialog, BatchLoadGivesTheCurveTheFirstNewMesh)
{
    // The batch load replaces every mesh of the document: the curve on a surface goes onto the
    // new current mesh, as with "Load Another Mesh", and point setting works on it.
    drawCurveOnMesh();
    ASSERT_EQ(g_paramCurve->numCtrlPts(), 2);
    {
        auto disk = curvetest::flatDisk();
        qmtest::StdoutCapture out;
        std::filesystem::create_directories(dir.file("batch"));
        ASSERT_TRUE(doc.SaveMesh(dir.file("batch/a_disk.obj"), disk.get()));
        ASSERT_TRUE(doc.SaveMesh(dir.file("batch/b_disk.obj"), disk.get()));
    }
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        doc.batchLoadMesh(dir.file("batch"));
    }
    // The points drawn were never saved: the load asked first, and went on at "Yes".
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::QuestionDefaultNo);
    messages.messages.clear();
    ASSERT_NE(doc.m_pMesh, nullptr);
    ASSERT_NE(g_paramCurve->surfaceMap(), nullptr);
    EXPECT_EQ(g_paramCurve->surfaceMap()->mesh(), doc.m_pMesh);
    EXPECT_EQ(g_paramCurve->numCtrlPts(), 0);
    drawCurveOnMesh();
    EXPECT_EQ(g_paramCurve->numCtrlPts(), 2);
    EXPECT_GT(g_paramCurve->curveLength(), 100.0f);
    EXPECT_TRUE(messages.messages.empty()) << (messages.messages.empty() ? "" : messages.messages[0].text);
}

// "ruled Surface" bends the model it read, which takes the mesh's place, along the first line of the
// linked line set (an L); the curve, which lay on the mesh that went, is given the new one with no
// points. (Cancelled or given a file it cannot read, it changes nothing: LadderOnTheSheet.)
TEST_F(CurveDialog, RuledSurfaceBendsTheModelItReadAlongTheFirstLine)
{
    CMultiPolygon set;
    auto* line = new CPolygon;
    line->addVertex(-100.0, 0.0);
    line->addVertex(0.0, 0.0);
    line->addVertex(0.0, 100.0);
    set.addLine(line, true);
    mesh3DViewHooks().lineSetDocuments = [this] { return std::vector<platform::Document*>{&doc}; };
    mesh3DViewHooks().lineSetOf = [&set](platform::Document*) { return &set; };
    view->setSynthesisLink(&doc);
    drawCurveOnMesh();
    Enriched_polyhedron* const disk = doc.m_pMesh;
    const std::vector<double> diskAt = curvetest::vertexPositions(*disk);
    const std::string model = dir.file("model.obj");
    {
        auto flat = curvetest::flatDisk();
        qmtest::StdoutCapture out;
        ASSERT_TRUE(doc.SaveMesh(model, flat.get()));
    }
    messages.questionAnswer = platform::kYes;  // the curve drawn was never saved: "Load anyway?"
    dialogs.fileAnswers.push_back(model);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_RULED_SURFACE);
    }
    ASSERT_NE(doc.m_pMesh, nullptr);
    ASSERT_NE(doc.m_pMesh, disk);
    const std::vector<double> bent = curvetest::vertexPositions(*doc.m_pMesh);
    ASSERT_EQ(bent.size(), diskAt.size());
    double moved = 0.0;
    for (size_t i = 0; i < bent.size(); i += 3)
        moved = std::max(moved,
                         std::hypot(bent[i] - diskAt[i], bent[i + 1] - diskAt[i + 1], bent[i + 2] - diskAt[i + 2]));
    EXPECT_GT(moved, 10.0);
    ASSERT_NE(g_paramCurve->surfaceMap(), nullptr);
    EXPECT_EQ(g_paramCurve->surfaceMap()->mesh(), doc.m_pMesh);
    EXPECT_EQ(g_paramCurve->numCtrlPts(), 0);
}

TEST_F(CurveDialog, WindingDecidesHowTheWallsAreFilled)
{
    // Two overlapping squares tessellated as one contour set: the odd rule leaves the overlap
    // empty, the non-zero rule fills it.
    auto square = [](double x, double y) {
        auto p = std::make_unique<CPolygon>();
        for (const Point2D& v : {Point2D(x, y), Point2D(x + 2, y), Point2D(x + 2, y + 2), Point2D(x, y + 2)}) {
            p->addVertex(v.x, v.y);
            p->push3DPoint(Point3D(v.x, v.y, 0.0));
        }
        p->setClosed();
        return p;
    };
    auto filledArea = [&] {
        auto a = square(0, 0), b = square(1, 1);
        tessellatePolygons({a.get(), b.get()}, {}, 0, 0, 1);
        double area = 0.0;
        for (size_t i = 0; i + 2 < g_tessTriangles.size(); i += 3) {
            const Point3D u = g_tessTriangles[i + 1] - g_tessTriangles[i], v = g_tessTriangles[i + 2] - g_tessTriangles[i];
            area += std::fabs(u.x * v.y - u.y * v.x) * 0.5;
        }
        return area;
    };
    const struct {
        const char* text;
        double area;
    } cases[] = {{"1", 7.0}, {"0", 6.0}, {"4", 1.0}};
    for (const auto& c : cases) {
        type(IDC_WINDING, c.text);
        EXPECT_NEAR(filledArea(), c.area, 1e-9) << "winding: " << c.text;
    }
}

TEST_F(CurveDialog, FileSliderAndEditingControlsActThroughTheDialog)
{
    // Each row runs one control the way the user does (file dialogs answered by the script) and
    // checks what it changed. The rows run in order on the same curves.
    const std::string spacecurve = dir.file("s.spacecurve");
    const std::string p3c = dir.file("c.p3c");
    qmtest::writeFile(p3c, "\n#\n3\n0 0\n3000 0\n3000 3000\ne\n0\n");
    auto ctrl = [](int i) { return *g_paramCurve->controlPolygon()->getVertex(i); };
    std::string output;         // what the row's action wrote to the console
    size_t samplesBefore = 0;   // the curve's samples before the row's action
    const struct {
        const char* control;
        std::vector<std::optional<std::string>> answers;
        std::function<void()> act;
        std::function<void()> check;
    } rows[] = {
        {"save (Bézier spline without points)",
         {dir.file("empty.spacecurve")},
         [&] {
             click(IDC_BEZIER);
             click(IDC_SAVE);
         },
         [&] {
             EXPECT_FALSE(std::filesystem::exists(dir.file("empty.spacecurve")));
             ASSERT_EQ(messages.messages.size(), 1u);
             EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::Warning);
             EXPECT_EQ(messages.messages[0].text, "Nothing saved: the curve has no control points.");
         }},
        {"save (Bézier spline)",
         {spacecurve},
         [&] {
             g_bezierCurve->addCtrlPts_t({1, 2, 3}, {1, 0, 0});
             g_bezierCurve->addCtrlPts_t({11, 2, 3}, {0, 1, 0});
             click(IDC_SAVE);
         },
         [&] {
             EXPECT_EQ(dialogs.fileRequests.back().title, "Save space curve");
             EXPECT_EQ(qmtest::readFile(spacecurve),
                       "2\n2.000000 2.000000 3.000000 \n0.000000 2.000000 3.000000 \n1.000000 2.000000 3.000000 \n"
                       "11.000000 3.000000 3.000000 \n11.000000 1.000000 3.000000 \n11.000000 2.000000 3.000000 \n");
             ASSERT_EQ(messages.messages.size(), 1u);
             EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::Information);
             EXPECT_EQ(messages.messages[0].text, "Saved 2 control points to " + spacecurve);
         }},
        {"load (Bézier spline)",
         {spacecurve},
         [&] {
             g_bezierCurve->clear();
             click(IDC_LOAD);
         },
         [&] {
             ASSERT_EQ(g_bezierCurve->numCtrlPts(), 2);
             EXPECT_EQ(g_bezierCurve->records()[1].b.y, 1.0f);
         }},
        {"open curve (cancelled)", {std::nullopt},
         [&] {
             click(IDC_PARAM);
             g_paramCurve->m_closed = 1;
             g_notLoopy = true;
             click(IDC_OPEN_CURVE);
             g_paramCurve->m_closed = 0;
         },
         [&] {
             // Even without a file the flag follows the curve's closed flag.
             EXPECT_FALSE(g_notLoopy);
             EXPECT_EQ(g_paramCurve->numCtrlPts(), 0);
         }},
        {"open curve", {p3c},
         [&] {
             view->m_style.shininess = 42.0f;
             click(IDC_OPEN_CURVE);
         },
         [&] {
             ASSERT_EQ(g_paramCurve->numCtrlPts(), 3);
             EXPECT_EQ(ctrl(1).x, 3000.0);
             EXPECT_FALSE(g_paramCurve->samples().empty());
             EXPECT_TRUE(g_notLoopy);
             // The curve took the view's render style.
             EXPECT_EQ(g_paramCurve->m_style.shininess, 42.0f);
         }},
        {"save (curve on a surface): no file, the way to save it",
         {},
         [&] { click(IDC_SAVE); },
         [&] {
             ASSERT_EQ(messages.messages.size(), 1u);
             EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::Information);
             EXPECT_EQ(messages.messages[0].text,
                       "This curve is saved with \"save curve mesh\" (a .p3c file): \"save\" saves the Bezier spline.");
         }},
        {"save curve mesh (no curve mesh yet)",
         {dir.file("saved.p3c")},
         [&] { click(IDC_SAVE_CURVE_MESH); },
         [&] {
             EXPECT_EQ(qmtest::readFile(dir.file("saved.p3c")), "\n#\n3\n0 0\n3000 0\n3000 3000\ne\n0\n");
             EXPECT_EQ(dialogs.fileRequests.back().defaultExtension, "p3c");
             EXPECT_NE(output.find("no curve mesh outputed.\n"), std::string::npos) << output;
         }},
        {"save curve mesh (with a curve mesh)", {dir.file("saved2.p3c"), dir.file("saved2.obj")},
         [&] {
             replaceCurveMesh(curveToolsOf(doc), curvetest::flatDisk());
             click(IDC_SAVE_CURVE_MESH);
         },
         [&] {
             EXPECT_EQ(qmtest::readFile(dir.file("saved2.p3c")), "\n#\n3\n0 0\n3000 0\n3000 3000\ne\n0\n");
             ASSERT_GE(dialogs.fileRequests.size(), 2u);
             EXPECT_EQ(dialogs.fileRequests.back().defaultExtension, "obj");
             EXPECT_EQ(output.find("no curve mesh outputed."), std::string::npos) << output;
             Enriched_polyhedron* readBack = nullptr;
             {
                 qmtest::StdoutCapture out;
                 ASSERT_TRUE(LoadMesh(dir.file("saved2.obj"), readBack, false, 1.0, false));
             }
             std::unique_ptr<Enriched_polyhedron> owned(readBack);
             EXPECT_EQ(readBack->size_of_vertices(), 65u);
             EXPECT_EQ(readBack->size_of_facets(), 112u);
         }},
        {"save plane curve as sply ",
         {dir.file("plane.sply")},
         [&] { click(IDC_SAVE_PLANE_CURVE); },
         [&] {
             EXPECT_EQ(dialogs.fileRequests.back().defaultExtension, "sply");
             // The flat curve laid flat: one open polygon through the samples, their distances
             // kept, its box starting at (100, 100).
             const std::vector<curveSample>& samples = g_paramCurve->samples();
             const std::string text = qmtest::readFile(dir.file("plane.sply"));
             const std::string head = "# PLY -- polygons file\n# a curve on a surface laid flat\n\n1\n\n" +
                                      std::to_string(samples.size()) + "\t0,0\n";
             ASSERT_EQ(text.rfind(head, 0), 0u) << text.substr(0, 200);
             std::istringstream in(text.substr(head.size()));
             std::string fill, pen;
             std::getline(in, fill);
             std::getline(in, pen);
             std::vector<Point2D> vertices(samples.size());
             double xmin = 1e300, ymin = 1e300;
             for (Point2D& v : vertices) {
                 ASSERT_TRUE(in >> v.x >> v.y);
                 xmin = std::min(xmin, v.x);
                 ymin = std::min(ymin, v.y);
             }
             std::string rest;
             EXPECT_FALSE(in >> rest) << rest;
             EXPECT_NEAR(xmin, 100.0, 1e-6);
             EXPECT_NEAR(ymin, 100.0, 1e-6);
             for (size_t i = 1; i < samples.size(); ++i)
                 EXPECT_NEAR((vertices[i] - vertices[i - 1]).length(),
                             (samples[i].point() - samples[i - 1].point()).length(), 2e-6)
                     << i;
         }},
        {"tScale slider",
         {},
         [&] {
             auto* slider = qobject_cast<QSlider*>(dlg().item(IDC_TSCALE));
             ASSERT_NE(slider, nullptr);
             slider->setFocus();
             QTest::keyClick(slider, Qt::Key_PageUp);
         },
         [&] {
             const int position = qobject_cast<QSlider*>(dlg().item(IDC_TSCALE))->value();
             ASSERT_GT(position, 0);
             EXPECT_FLOAT_EQ(g_paramCurve->m_tScale, position / 100.0f * 2.0f + 1e-8f);
         }},
        {"get edge point", {},
         [&] {
             samplesBefore = g_paramCurve->samples().size();
             click(IDC_GET_EDGE_POINT);
         },
         [&] {
             EXPECT_TRUE(g_paramCurve->m_getEdgePoint);
             // The crossings of the mesh's edges are new samples, each on an edge of its facet;
             // consecutive samples lie in facets that touch.
             const std::vector<curveSample>& walked = g_paramCurve->samples();
             ASSERT_GT(walked.size(), samplesBefore);
             const meshParamMap& map = *g_paramCurve->surfaceMap();
             size_t onEdge = 0;
             for (size_t i = 0; i < walked.size(); ++i) {
                 const auto& t = map.facet(walked[i].facet);
                 bool edge = false;
                 for (int k = 0; k < 3; ++k) {
                     const Point3D a = map.position(t[k]), e = map.position(t[(k + 1) % 3]) - a;
                     edge = edge || e.cross(walked[i].point() - a).length() / e.length() < 1e-9;
                 }
                 onEdge += edge ? 1 : 0;
                 if (i == 0)
                     continue;
                 const auto& u = map.facet(walked[i - 1].facet);
                 bool touch = false;
                 for (int v : t)
                     touch = touch || v == u[0] || v == u[1] || v == u[2];
                 EXPECT_TRUE(touch) << i;
             }
             EXPECT_GE(onEdge, walked.size() - samplesBefore);
         }},
        {"reverse",
         {},
         [&] {
             g_paramCurve->m_selectedCtrlPt = 1;
             click(IDC_REVERSE);
         },
         [&] {
             EXPECT_EQ(ctrl(0).y, 3000.0);
             EXPECT_EQ(ctrl(2).x, 0.0);
             EXPECT_EQ(g_paramCurve->m_selectedCtrlPt, -1);
         }},
        {"Delete Select CtrPt (nothing picked)",
         {},
         [&] { click(IDC_DELETE_CTRPT); },
         [&] { EXPECT_EQ(g_paramCurve->numCtrlPts(), 3); }},
        {"Delete Select CtrPt",
         {},
         [&] {
             g_paramCurve->m_selectedCtrlPt = 1;
             click(IDC_DELETE_CTRPT);
         },
         [&] {
             ASSERT_EQ(g_paramCurve->numCtrlPts(), 2);
             EXPECT_EQ(ctrl(0).y, 3000.0);
             EXPECT_EQ(ctrl(1).x, 0.0);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        dialogs.fileAnswers.assign(row.answers.begin(), row.answers.end());
        const size_t requests = dialogs.fileRequests.size();
        messages.messages.clear();
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            row.act();
            output = out.take();
        }
        row.check();
        EXPECT_TRUE(dialogs.fileAnswers.empty());
        EXPECT_EQ(dialogs.fileRequests.size(), requests + row.answers.size());
        // Only the "save" rows say something.
        if (std::string(row.control).rfind("save (", 0) != 0) {
            EXPECT_TRUE(messages.messages.empty()) << (messages.messages.empty() ? "" : messages.messages[0].text);
        }
    }
}

TEST_F(CurveDialog, SynthWithOneControlPointDoesNothing)
{
    int runs = 0;
    auto shape = linkedShape("synth_bar_hole.sply");
    ASSERT_TRUE(shape);
    wallSynthesisSteps().resynthesizeAllCages = [&runs](CMultiPolygon&, bool) { ++runs; };
    {
        qmtest::StdoutCapture out;
        g_paramCurve->addCtrlPts_idx(1 + 2 * 16 + 8);
    }
    click(IDC_SYNTH);
    EXPECT_EQ(runs, 0);
    {
        qmtest::StdoutCapture out;
        g_paramCurve->addCtrlPts_idx(1 + 2 * 16 + 0);
    }
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_SYNTH);
    }
    // The run at the curve's length, and (nothing found there) the twenty tries of lengths near it.
    EXPECT_EQ(runs, 21);
    // Without an open 2D document "synth" says so and does nothing.
    mesh3DViewHooks().lineSetDocuments = [] { return std::vector<platform::Document*>{}; };
    mesh3DViewHooks().lineSetOf = [](platform::Document*) { return nullptr; };
    {
        qmtest::StdoutCapture out;
        click(IDC_SYNTH);
        EXPECT_EQ(out.take(), std::string("No 2D document's synthesis is initialised: open a shape in a 2D document and press \"Init synthesis\" in its \"Polygon and Region\" panel first.") + "\n");
    }
    EXPECT_EQ(runs, 21);
    // The user is told in a box as well.
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.back().title, "Information");
    EXPECT_EQ(messages.messages.back().text, "No 2D document's synthesis is initialised: open a shape in a 2D document and press \"Init synthesis\" in its \"Polygon and Region\" panel first.");
}

// "synth" with the only 2D document's synthesis not initialised: it is not linked, nothing is laid
// along the curve and the user is told what to do.
TEST_F(CurveDialog, SynthWithoutA2DResultSaysSoInABox)
{
    CMultiPolygon set;
    set.synthesis();
    mesh3DViewHooks().lineSetDocuments = [] { return std::vector<platform::Document*>{nullptr}; };
    mesh3DViewHooks().lineSetOf = [&set](platform::Document*) { return &set; };
    int runs = 0;
    wallSynthesisSteps().resynthesizeAllCages = [&runs](CMultiPolygon&, bool) { ++runs; };
    drawCurveOnMesh();
    ASSERT_GT(g_currentCurve->curveLength(), 1.0f);
    {
        qmtest::StdoutCapture out;
        click(IDC_SYNTH);
        EXPECT_EQ(out.take(), std::string("No 2D document's synthesis is initialised: open a shape in a 2D document and press \"Init synthesis\" in its \"Polygon and Region\" panel first.") + "\n");
    }
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(set.synthesis().m_WallPiecePoints.empty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::Information);
    EXPECT_EQ(messages.messages[0].title, "Information");
    EXPECT_EQ(messages.messages[0].text, "No 2D document's synthesis is initialised: open a shape in a 2D document and press \"Init synthesis\" in its \"Polygon and Region\" panel first.");
}

// Started without a file: the empty start-up document (its line set has a synthesis context but
// no pieces) comes first, the ladder opened and initialised afterwards. "synth" lays the
// initialised one along the curve, and the link is checked at every use: a linked document that
// closed or lost its model gives way to the next initialised one.
TEST_F(CurveDialog, SynthLinksTheFirstInitialisedDocumentAndRelinksWhenItGoes)
{
    CMultiPolygon empty;
    empty.synthesis();  // a context, no pieces
    auto ladder = synthtest::initFixture("synth_bar_hole.sply");
    auto other = synthtest::initFixture("synth_bar_hole.sply");
    ASSERT_TRUE(ladder && other);
    // The documents are only compared: each stands for its set.
    auto docOf = [](CMultiPolygon* set) { return reinterpret_cast<platform::Document*>(set); };
    std::vector<CMultiPolygon*> open{&empty, ladder.get()};
    mesh3DViewHooks().lineSetDocuments = [&open, docOf] {
        std::vector<platform::Document*> docs;
        for (CMultiPolygon* set : open)
            docs.push_back(docOf(set));
        return docs;
    };
    mesh3DViewHooks().lineSetOf = [&open](platform::Document* doc) -> CMultiPolygon* {
        for (CMultiPolygon* set : open)
            if (reinterpret_cast<platform::Document*>(set) == doc)
                return set;
        return nullptr;
    };
    // The sets the runs went to, consecutive runs on one set as one (with nothing found at the
    // curve's length, "synth" tries lengths near it on the same set).
    std::vector<CMultiPolygon*> laid;
    wallSynthesisSteps().resynthesizeAllCages = [&laid](CMultiPolygon& set, bool) {
        if (laid.empty() || laid.back() != &set)
            laid.push_back(&set);
    };
    drawCurveOnMesh();
    auto synth = [this] {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_SYNTH);
    };
    synth();
    ASSERT_EQ(laid, (std::vector<CMultiPolygon*>{ladder.get()}));
    EXPECT_EQ(view->synthesisLink(), docOf(ladder.get()));

    // The ladder's document closes; another initialised one is open: it is linked.
    open = {&empty, other.get()};
    synth();
    ASSERT_EQ(laid.size(), 2u);
    EXPECT_EQ(laid.back(), other.get());
    EXPECT_EQ(view->synthesisLink(), docOf(other.get()));
    // The linked document is open again but lost its model; the ladder (open again) is linked.
    open = {&empty, other.get(), ladder.get()};
    other->resetSynthesis();
    ASSERT_TRUE(other->synthesis().m_Piece.empty());
    synth();
    ASSERT_EQ(laid.size(), 3u);
    EXPECT_EQ(laid.back(), ladder.get());
    EXPECT_EQ(view->synthesisLink(), docOf(ladder.get()));

    // No initialised document: a box says so and what to do; nothing is laid; "output" says the same.
    open = {&empty, other.get()};
    const std::string text =
        "No 2D document's synthesis is initialised: open a shape in a 2D document and press \"Init synthesis\" in its "
        "\"Polygon and Region\" panel first.";
    for (int id : {IDC_SYNTH, IDC_OUTPUT}) {
        SCOPED_TRACE(id);
        messages.messages.clear();
        qmtest::StdoutCapture out;
        click(id);
        EXPECT_EQ(out.take(), text + "\n");
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].title, "Information");
        EXPECT_EQ(messages.messages[0].text, text);
    }
    EXPECT_EQ(laid.size(), 3u);
    EXPECT_FALSE(curveToolsOf(doc).curveMesh);
}

// "real mesh" ticked before "output" built a slab has nothing to show: a box says so, and the box
// and its flag stay unticked, at every press (the box is unticked before the message shows). "clear"
// takes the walls laid along the curve with the curve.
TEST_F(CurveDialog, RealMeshWithoutASlabSaysSoAndStaysUntickedAndClearRemovesTheWalls)
{
    // What the box shows while the message is up (the sink stands for the modal box).
    struct TickWhileTold : platform::MessageSink {
        explicit TickWhileTold(CDLG_3DCurve& d) : dialog(d), previous(platform::setMessageSink(this)) {}
        ~TickWhileTold() override { platform::setMessageSink(previous); }
        int show(platform::MessageKind kind, const std::string& title, const std::string& text) override
        {
            ticked.push_back(dialog.isChecked(IDC_REAL_MESH));
            return previous->show(kind, title, text);
        }
        CDLG_3DCurve& dialog;
        platform::MessageSink* previous;
        std::vector<bool> ticked;
    };
    TickWhileTold told(dlg());
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        click(IDC_REAL_MESH);
        EXPECT_FALSE(g_realMesh);
        EXPECT_FALSE(dlg().isChecked(IDC_REAL_MESH));
        ASSERT_EQ(messages.messages.size(), static_cast<size_t>(press));
        EXPECT_EQ(messages.messages.back().title, "Information");
        EXPECT_EQ(messages.messages.back().text,
                  "There is no curve mesh to show or bend yet: press \"output\" first to build the slab along the "
                  "curve.");
    }
    EXPECT_EQ(told.ticked, (std::vector<bool>{false, false}));
    messages.messages.clear();

    auto shape = linkedShape("synth_bar_hole.sply");
    ASSERT_TRUE(shape);
    SynthesisContext& placed = shape->synthesis();
    std::vector<int> chain;
    for (int i = 1; i + 1 < static_cast<int>(placed.m_Piece[0].size()); ++i)
        chain.push_back(i);
    wallSynthesisSteps().resynthesizeAllCages = [&](CMultiPolygon&, bool) { wallstest::placeChain(placed, chain); };
    drawCurveOnMesh();
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_SYNTH);
    }
    const SynthesisContext& S = shape->synthesis();
    ASSERT_FALSE(S.m_WallPiecePoints.empty());
    ASSERT_FALSE(wallGeometry(shape->synthesis()).pieces.empty());
    {
        qmtest::StdoutCapture out;
        click(IDC_CLEAR);
    }
    EXPECT_EQ(g_paramCurve->numCtrlPts(), 0);
    EXPECT_TRUE(S.m_WallPiecePoints.empty());
    EXPECT_TRUE(S.m_WallPieceFrames.empty());
    EXPECT_TRUE(S.m_WallJoinPoints.empty());
    for (const WallPart& part : wallGeometry(shape->synthesis()).pieces)
        EXPECT_TRUE(part.surfaces.empty() && part.sideQuads.empty());
    // A new curve draws no walls until the next "synth".
    drawCurveOnMesh();
    EXPECT_TRUE(S.m_WallPiecePoints.empty());
}

// "real mesh" unticked while another curve is current than the one the slab was made and shown
// along: the slab only goes out of sight, it is not bent along a curve it was not made for.
// Ticked again there, it refuses (a box; the tick goes off and the slab stays as it was); back on
// the curve it was made along, it is shown bent along it again.
TEST_F(CurveDialog, UntickingRealMeshBendsNoSlabMadeAlongAnotherCurve)
{
    click(IDC_BEZIER);
    g_bezierCurve->addCtrlPts_t({-50, 0, 0}, {10, 0, 0});
    g_bezierCurve->addCtrlPts_t({50, 0, 0}, {10, 0, 0});
    DocCurveTools& tools = curveToolsOf(doc);
    replaceCurveMesh(tools, curvetest::flatDisk());
    auto positions = [&tools] {
        std::vector<double> xyz;
        for (auto v = tools.curveMesh->vertices_begin(); v != tools.curveMesh->vertices_end(); ++v)
            xyz.insert(xyz.end(), {v->point().x(), v->point().y(), v->point().z()});
        return xyz;
    };
    const std::vector<double> flat = positions();
    auto clickRealMesh = [this] {
        qmtest::StdoutCapture out;
        click(IDC_REAL_MESH);
        return out.take().find("real length=") != std::string::npos;
    };
    EXPECT_TRUE(clickRealMesh());
    ASSERT_TRUE(g_realMesh);
    const std::vector<double> alongSpline = positions();
    EXPECT_NE(alongSpline, flat);

    click(IDC_PARAM);
    drawCurveOnMesh();
    EXPECT_FALSE(clickRealMesh());
    EXPECT_FALSE(g_realMesh);
    EXPECT_FALSE(dlg().isChecked(IDC_REAL_MESH));
    EXPECT_EQ(positions(), alongSpline);
    ASSERT_TRUE(tools.curveMesh);
    // The disk lies centred on the strip's origin: its left half is bunched at the curve's start,
    // where the walls shown cover each other, which is said; nothing else is.
    for (const auto& m : messages.messages)
        EXPECT_EQ(m.text.rfind("The curve mesh folds over itself: ", 0), 0u) << m.text;
    messages.messages.clear();

    EXPECT_FALSE(clickRealMesh());
    EXPECT_FALSE(g_realMesh);
    EXPECT_FALSE(dlg().isChecked(IDC_REAL_MESH));
    EXPECT_EQ(positions(), alongSpline);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "CDLG_3DCurve::onRealMesh() has quit. The curve mesh was not made along this curve as it stands (the "
              "curve is 120 units long): it was made before the curve last changed, or along another curve. Press "
              "\"synth\", then \"output\", for a slab along it; nothing is bent.");
    messages.messages.clear();

    click(IDC_BEZIER);
    EXPECT_TRUE(clickRealMesh());
    EXPECT_TRUE(g_realMesh);
    EXPECT_EQ(positions(), alongSpline);
    EXPECT_TRUE(clickRealMesh());  // unticked along its own curve: bent as the box always did
    EXPECT_FALSE(g_realMesh);
    // The disk lies centred on the strip's origin: its left half is bunched at the curve's start,
    // where the walls shown cover each other, which is said; nothing else is.
    for (const auto& m : messages.messages)
        EXPECT_EQ(m.text.rfind("The curve mesh folds over itself: ", 0), 0u) << m.text;
}

// The dialog shown again keeps the place the user moved it to, and its boxes and radios show the
// state of what is drawn: the current curve and its display flags, after "param curve To bezier"
// too.
TEST_F(CurveDialog, ReopenedItKeepsItsPlaceAndShowsTheDrawnState)
{
    // At the start the curve on a surface is current.
    EXPECT_TRUE(dlg().isChecked(IDC_PARAM));
    EXPECT_FALSE(dlg().isChecked(IDC_BEZIER));
    // The window manager moved it (no program move): then it is closed.
    dlg().move(dlg().pos() + QPoint(137, 61));
    dlg().setAttribute(Qt::WA_Moved, false);
    const QPoint placed = dlg().pos();
    dlg().close();
    ASSERT_FALSE(dlg().isVisible());
    // Meanwhile the curve is shown and the spline made current elsewhere (the 3D view's keys,
    // a batch): the reopened dialog shows it.
    g_paramCurve->m_showCurve = 1;
    g_paramCurve->m_showLocalFrame = 0;
    doc.runCommand(doc3d::ID_SPACE_CURVE);
    ASSERT_TRUE(dlg().isVisible());
    EXPECT_EQ(dlg().pos(), placed);
    EXPECT_TRUE(dlg().isChecked(IDC_SHOW_CURVE));
    EXPECT_FALSE(dlg().isChecked(IDC_LOCAL_FRAME));
    EXPECT_TRUE(dlg().isChecked(IDC_PARAM));

    drawCurveOnMesh();
    click(IDC_TO_BEZIER);
    ASSERT_EQ(g_currentCurve, g_bezierCurve);
    EXPECT_TRUE(dlg().isChecked(IDC_BEZIER));
    EXPECT_FALSE(dlg().isChecked(IDC_PARAM));
    // The spline's own flags.
    EXPECT_FALSE(dlg().isChecked(IDC_SHOW_CURVE));
    EXPECT_TRUE(dlg().isChecked(IDC_LOCAL_FRAME));
    // A param-only box clicked while the spline is current stays as the curve on a surface has it.
    click(IDC_GAUSSIAN);
    EXPECT_FALSE(g_paramCurve->m_gaussianFilter);
    EXPECT_FALSE(dlg().isChecked(IDC_GAUSSIAN));
}

// Opened on one mesh and used on another: working in the second 3D window brings that window's
// own dialog where the first one stood, and clicks on its mesh add control points to its curve.
TEST_F(CurveDialog, WorkingInASecond3DWindowBringsItsOwnDialog)
{
    dlg().move(dlg().pos() + QPoint(50, 40));
    const QPoint placed = dlg().pos();
    CDLG_3DCurve* first = &dlg();
    CMosk_3Ddoc doc2;
    auto view2 = std::make_unique<CMosk_3Dview>();
    view2->attachDocument(&doc2);
    doc2.m_pView = view2.get();
    doc2.m_pMesh = curvetest::flatDisk().release();
    ASSERT_EQ(existingCurveToolsOf(doc2), nullptr);
    view2->m_mode = kModePicking;
    view2->m_lastVertex = 1 + 2 * 16 + 8;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        mesh3DViewHooks().curveEditClick(*view2, 10, 10);
    }
    DocCurveTools* tools2 = existingCurveToolsOf(doc2);
    ASSERT_NE(tools2, nullptr);
    ASSERT_TRUE(tools2->dialog);
    EXPECT_TRUE(tools2->dialog->isVisible());
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(tools2->dialog->pos(), placed);
    EXPECT_TRUE(view2->m_settingPoints);
    EXPECT_EQ(tools2->curves.paramCurve.numCtrlPts(), 1);
    EXPECT_EQ(curveToolsOf(doc).curves.paramCurve.numCtrlPts(), 0);
    // Back in the first window: its dialog comes back in the second one's place.
    tools2->dialog->move(placed + QPoint(5, 5));
    view->m_lastVertex = 1 + 2 * 16 + 0;
    {
        qmtest::StdoutCapture out;
        mesh3DViewHooks().curveEditClick(*view, 10, 10);
    }
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(tools2->dialog->isVisible());
    EXPECT_EQ(first->pos(), placed + QPoint(5, 5));
    EXPECT_EQ(curveToolsOf(doc).curves.paramCurve.numCtrlPts(), 1);
    doc2.m_curveTools.reset();
    view2.reset();
}

// "by ID:" of the 3D option form with pick type "9.SpaceCurveTangentPoint" selects a part of a
// control point of the current curve through the curve's own pick (no stand-in).
TEST_F(CurveDialog, PickByIdInTheOptionFormSelectsTheCurrentCurvesControlPointPart)
{
    COptionFormView form;
    view->setOptionView(&form);
    form.OnInitialUpdate();
    click(IDC_BEZIER);
    g_bezierCurve->addCtrlPts_t({0, 0, 0}, {1, 0, 0});
    g_bezierCurve->addCtrlPts_t({10, 0, 0}, {1, 0, 0});
    g_bezierCurve->addCtrlPts_t({20, 5, 0}, {1, 0, 0});
    auto* types = qobject_cast<QComboBox*>(form.item(form3d::IDC_PICK_TYPE));
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(9);
    emit types->activated(9);
    ASSERT_EQ(view->m_pickType, 10);
    auto* byId = qobject_cast<QLineEdit*>(form.item(form3d::IDC_BY_ID));
    ASSERT_TRUE(byId && byId->isEnabled());
    const struct {
        const char* text;
        std::vector<CurveSelection::Entry> selection;  // after the pick
        const char* info;
        int last;  // m_lastCurvePoint
    } cases[] = {
        {"2,1", {{2, 1}}, "3d curve tangent pt idx: 2", 2},
        {"0", {{2, 1}, {0, 0}}, "3d curve tangent pt idx: 0", 0},
        {"2,0,1", {{0, 0}, {2, 1}}, "3d curve tangent pt idx: 2", 2},  // the last comma gives the part
        {"3,1", {{0, 0}, {2, 1}}, "", 2},                              // no control point 3
        {"1,3", {{0, 0}, {2, 1}}, "", 2},                              // no part 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        byId->setText(QString::fromUtf8(c.text));
        QTest::keyClick(byId, Qt::Key_Return);
        EXPECT_EQ(g_bezierCurve->selection().entries(), c.selection);
        EXPECT_EQ(form.pickInfo(), c.info);
        EXPECT_EQ(view->m_lastCurvePoint, c.last);
    }
    // The curve on a surface answers the same way once it is current.
    click(IDC_PARAM);
    drawCurveOnMesh();
    byId->setText("1,2");
    QTest::keyClick(byId, Qt::Key_Return);
    EXPECT_EQ(g_paramCurve->selection().entries(), (std::vector<CurveSelection::Entry>{{1, 2}}));
    EXPECT_EQ(form.pickInfo(), "3d curve tangent pt idx: 1");
    view->setOptionView(nullptr);
}

// "synth" with a 2D result that no assembly of the pieces can stretch to the curve's length (the
// real cage synthesis runs): a box gives the curve's length and the lengths near it tried in vain,
// and nothing is laid along the curve.
TEST_F(CurveDialog, SynthWithNoAssemblyAtTheCurvesLengthSaysSoWithBothLengths)
{
    wallSynthesisSteps() = defaultWallSynthesisSteps();
    auto shape = linkedShape("synth_bar_hole.sply");
    ASSERT_TRUE(shape);
    const SynthesisContext& S = shape->synthesis();
    ASSERT_GE(S.m_ArtiGraph_Vcur.size(), 2u);
    click(IDC_BEZIER);
    g_bezierCurve->addCtrlPts_t({0, 0, 0}, {1, 0, 0});
    g_bezierCurve->addCtrlPts_t({2, 0, 0}, {1, 0, 0});
    const float curveLength = g_bezierCurve->curveLength();
    ASSERT_GT(curveLength, 1.0f);
    ASSERT_LT(curveLength, 3.0f);
    // Pressed twice: the shape keeps its length and its handles, and the second box says the same.
    const Point2D node = S.m_ArtiGraph_Vcur[1];
    const Point2D handle = *S.m_handleCages[1]->getVertex(0);
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            click(IDC_SYNTH);
        }
        EXPECT_TRUE(S.m_WallPiecePoints.empty());
        ASSERT_EQ(messages.messages.size(), static_cast<size_t>(press));
        EXPECT_EQ(messages.messages.back().kind, platform::MessageKind::Warning);
        EXPECT_EQ(messages.messages.back().text,
                  "No assembly of the shape fits the curve: the curve is 2.64758 units long, and the shape fits no "
                  "length from 2 to 13 units either. Draw a curve of another length.");
        EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x, node.x);
        EXPECT_EQ(S.m_ArtiGraph_Vcur[1].y, node.y);
        EXPECT_EQ(S.m_handleCages[1]->getVertex(0)->x, handle.x);
    }

}

// "synth" along a curve 2.5 times as long as a box at its slice limit, just initialised: the step
// is over the bound and given up with its own box alone (no second box about the lengths), the
// shape as it was and no wall built; "output" then says the "synth" was given up.
TEST_F(CurveDialog, SynthOverTheStepBoundShowsTheStepsBoxAlone)
{
    wallSynthesisSteps() = defaultWallSynthesisSteps();
    auto shape = std::make_unique<CMultiPolygon>();
    shape->addLine(synthtest::makeRect(0, 0, 1000, 40).release(), true);
    g_uniformSlicing = true;
    g_largeTable = false;
    g_autoCor = 0.08f;  // the panel's start value
    shape->synthesis().m_sliceNum = 211;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        ASSERT_TRUE(shape->initSynthesis());
    }
    CMultiPolygon* set = shape.get();
    mesh3DViewHooks().lineSetDocuments = [] { return std::vector<platform::Document*>{nullptr}; };
    mesh3DViewHooks().lineSetOf = [set](platform::Document*) { return set; };
    const SynthesisContext& S = shape->synthesis();
    const Point2D node = S.m_ArtiGraph_Vcur[1];
    click(IDC_BEZIER);
    g_bezierCurve->addCtrlPts_t({0, 0, 0}, {1, 0, 0});
    g_bezierCurve->addCtrlPts_t({2500, 0, 0}, {1, 0, 0});
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_SYNTH);
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::Warning);
    EXPECT_NE(messages.messages[0].text.find("more than a step can handle"), std::string::npos)
        << messages.messages[0].text;
    EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x, node.x);
    EXPECT_TRUE(S.m_WallPiecePoints.empty());
    // "output" next says that this "synth" was given up, not to press it.
    messages.messages.clear();
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_OUTPUT);
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(messages.messages[0].text,
              "CDLG_3DCurve::onOutput() has quit. The last \"synth\" along this curve was given up (its box said why), "
              "and nothing is laid along it. Nothing is written or loaded.");
    EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x, node.x);
    EXPECT_FALSE(curveToolsOf(doc).curveMesh);
}

TEST_F(CurveDialog, ShapeMeshCurveSynthesisOutputAndTheMeshReadBack)
{
    // The shape, opened in a 2D document and initialised for synthesis.
    CMosk_2Ddoc doc2d;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        ASSERT_TRUE(doc2d.OnOpenDocument(qmtest::dataPath("synth_bar_hole.sply")));
        doc2d.lines()->analyzeResizableParts();
        ASSERT_TRUE(doc2d.lines()->initSynthesis());
    }
    mesh3DViewHooks().lineSetDocuments = [&doc2d] { return std::vector<platform::Document*>{&doc2d}; };
    mesh3DViewHooks().lineSetOf = [&doc2d](platform::Document* d) {
        return d == &doc2d ? doc2d.lines() : nullptr;
    };
    SynthesisContext& S = doc2d.lines()->synthesis();
    std::vector<int> chain;
    for (int i = 1; i + 1 < static_cast<int>(S.m_Piece[0].size()); ++i)
        chain.push_back(i);
    wallSynthesisSteps().resynthesizeAllCages = [&](CMultiPolygon&, bool) { wallstest::placeChain(S, chain); };
    // The output's synthesis leaves the shape's own outline and hole as the result regions, each a
    // ring of its own as regions are.
    std::unique_ptr<CPolygon> outline;
    curveOutputSteps().synthesizeForOutput = [&](CMultiPolygon& set, bool ring, float length) {
        EXPECT_FALSE(ring);
        EXPECT_GT(length, 100.0f);
        S.m_Regions.clear();
        CPolygon* outer = set.getLine(0);
        outline = outer->clone(false);
        outline->m_holes.clear();
        S.m_Regions.push_back(outline.get());
        for (auto& hole : outer->m_holes)
            S.m_Regions.push_back(hole.get());
    };

    // The curve on the mesh, then "synth": walls along it, the view linked to the 2D document.
    drawCurveOnMesh();
    ASSERT_GT(g_currentCurve->curveLength(), 100.0f);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_SYNTH);
    }
    EXPECT_EQ(view->synthesisLink(), &doc2d);
    EXPECT_EQ(S.m_WallPiecePoints.size(), chain.size());
    EXPECT_FALSE(wallGeometry(S).pieces.empty());

    // "output": the slab in the run's folder becomes the curve mesh.
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_OUTPUT);
    }
    DocCurveTools& tools = curveToolsOf(doc);
    ASSERT_TRUE(tools.curveMesh);
    EXPECT_EQ(g_paramCurve->m_curveMesh, tools.curveMesh.get());
    EXPECT_EQ(curveOutputMeshPath(), dir.file("temp.obj"));
    Enriched_polyhedron* readBack = nullptr;
    {
        qmtest::StdoutCapture out;
        ASSERT_TRUE(LoadMesh(curveOutputMeshPath(), readBack, false, 1.0, false));
    }
    std::unique_ptr<Enriched_polyhedron> owned(readBack);
    EXPECT_TRUE(readBack->is_closed());
    EXPECT_EQ(readBack->size_of_vertices(), tools.curveMesh->size_of_vertices());
    EXPECT_EQ(readBack->size_of_facets(), tools.curveMesh->size_of_facets());

    // "real mesh" bends the slab onto the curve: the slab's length (120, the bar) is laid along
    // the curve (length 120) from its start, so its vertices end up on the disk's plane z = 0
    // within the shape's height and half the thickness.
    const double flatZ = tools.curveMesh->vertices_begin()->point().z();
    EXPECT_NEAR(std::abs(flatZ), 10.0, 1e-9);
    {
        qmtest::StdoutCapture out;
        click(IDC_REAL_MESH);
    }
    for (auto v = tools.curveMesh->vertices_begin(); v != tools.curveMesh->vertices_end(); ++v) {
        EXPECT_LE(std::abs(v->point().z()), 10.0 + 1e-6);
        EXPECT_LE(std::abs(v->point().x()), 61.0);
    }
    EXPECT_TRUE(g_realMesh);
    EXPECT_EQ(tools.bender.mesh(), tools.curveMesh.get());

    // With overlap avoidance "output" stops at the pieces file; "resume_output" finishes it.
    click(IDC_OVERLAP);
    ASSERT_TRUE(g_overlapAvoidance);
    Enriched_polyhedron* before = tools.curveMesh.get();
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_OUTPUT);
        EXPECT_NE(out.take().find("#Saving into: " + dir.file("planar_straight_temp_sply.sply") + "\n"),
                  std::string::npos);
    }
    EXPECT_EQ(tools.curveMesh.get(), before);
    EXPECT_EQ(qmtest::readFile(dir.file("planar_straight_temp_sply.sply")).rfind("# PLY -- polygons file\n", 0), 0u);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_RESUME_OUTPUT);
    }
    ASSERT_TRUE(tools.curveMesh);
    EXPECT_EQ(g_paramCurve->m_curveMesh, tools.curveMesh.get());
    // "real mesh" still shows: the new slab replaces the bent one bent along the curve as well.
    EXPECT_EQ(tools.bender.mesh(), tools.curveMesh.get());
    for (auto v = tools.curveMesh->vertices_begin(); v != tools.curveMesh->vertices_end(); ++v) {
        EXPECT_LE(std::abs(v->point().z()), 10.0 + 1e-6);
        EXPECT_LE(std::abs(v->point().x()), 61.0);
    }
    EXPECT_TRUE(messages.messages.empty()) << (messages.messages.empty() ? "" : messages.messages[0].text);

    // An edited pieces file: a hole written with the first piece but lying in the second (as the
    // result's holes all come with the first piece) is cut out of the second; a piece that crosses
    // itself makes no slab, and the box names it.
    const std::string record = "1\t(200,250,250),100\n2.000000\t0 (0,0,0)\n";
    const std::string head = "# PLY -- polygons file\n# pieces laid out for a curve mesh\n\n2\n\n";
    qmtest::writeFile(dir.file("planar_straight_temp_sply.sply"),
                      head + "4\t1,1\n" + record + "0 0\n50 0\n50 20\n0 20\n4\t1,0\n" + record +
                          "110 5\n110 15\n140 15\n140 5\n\n4\t1,0\n" + record + "100 0\n150 0\n150 20\n100 20\n");
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_RESUME_OUTPUT);
    }
    EXPECT_TRUE(messages.messages.empty()) << (messages.messages.empty() ? "" : messages.messages[0].text);
    ASSERT_TRUE(tools.curveMesh);
    // Two slabs, the second with a hole through it.
    EXPECT_EQ(tools.curveMesh->countComponents(), 2);
    const long euler = static_cast<long>(tools.curveMesh->size_of_vertices()) -
                       static_cast<long>(tools.curveMesh->size_of_halfedges() / 2) +
                       static_cast<long>(tools.curveMesh->size_of_facets());
    EXPECT_EQ(euler, 2 * 2 - 2 * 1);
    Enriched_polyhedron* twoSlabs = tools.curveMesh.get();
    qmtest::writeFile(dir.file("planar_straight_temp_sply.sply"),
                      head + "4\t1,0\n" + record + "0 0\n50 20\n50 0\n0 20\n\n4\t1,0\n" + record +
                          "100 0\n150 0\n150 20\n100 20\n");
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_RESUME_OUTPUT);
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "CDLG_3DCurve::onOutput() has quit. The pieces laid along this curve do not make a region: the outline "
              "of line 1 crosses or touches itself at (25, 10) (the lines are the pieces in order; a ring crosses "
              "itself when its curve is too short for the shape). Nothing is written or loaded.");
    EXPECT_EQ(tools.curveMesh.get(), twoSlabs);
    messages.messages.clear();

    // The 2D document goes: the view's link leaves no line set behind.
    mesh3DViewHooks().lineSetDocuments = [] { return std::vector<platform::Document*>{}; };
    EXPECT_EQ(view->synthesisSet(), nullptr);
    mesh3DViewHooks().lineSetOf = [](platform::Document*) { return nullptr; };
    {
        qmtest::StdoutCapture out;
        click(IDC_SYNTH);
        EXPECT_EQ(out.take(), std::string("No 2D document's synthesis is initialised: open a shape in a 2D document and press \"Init synthesis\" in its \"Polygon and Region\" panel first.") + "\n");
    }
}

// "output" on an initialised shape for which no chain of pieces has been found: the assembly
// would be the handles alone, where they were built. Nothing is built, written or loaded, with
// or without overlap avoidance, and the user is told why.
TEST_F(CurveDialog, OutputWithoutASynthesizedChainBuildsNoSlab)
{
    auto shape = synthtest::initFixture("synth_bar_hole.sply");
    ASSERT_TRUE(shape);
    CMultiPolygon& set = *shape;
    mesh3DViewHooks().lineSetDocuments = [] { return std::vector<platform::Document*>{nullptr}; };
    mesh3DViewHooks().lineSetOf = [&set](platform::Document*) { return &set; };
    // The output's synthesis finds no chain; the result regions are then those of the handles.
    curveOutputSteps().synthesizeForOutput = [](CMultiPolygon& s, bool, float) {
        s.assembleResultPieces();
        s.regionize(true, false);
    };
    drawCurveOnMesh();
    // The shape stands as a fitting "synth" along this curve leaves it: only the output's own
    // synthesis finds no chain.
    noteLaidAlongCurve(curveToolsOf(doc), set, *g_currentCurve);
    for (bool overlap : {false, true}) {
        SCOPED_TRACE(overlap);
        if (g_overlapAvoidance != overlap)
            click(IDC_OVERLAP);
        ASSERT_EQ(g_overlapAvoidance, overlap);
        messages.messages.clear();
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            click(IDC_OUTPUT);
        }
        EXPECT_FALSE(set.synthesis().m_Regions.empty());
        EXPECT_FALSE(curveToolsOf(doc).curveMesh);
        EXPECT_FALSE(std::filesystem::exists(dir.file("temp.obj")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("planar_straight_temp_sply.sply")));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].title, "ERROR");
        EXPECT_EQ(messages.messages[0].text,
                  "CDLG_3DCurve::onOutput() has quit. There is no synthesized result: no chain of pieces has been "
                  "found; nothing is written or loaded. The curve is 120 units long, the shape 120 units. Draw a "
                  "curve nearer the shape's length.");
    }
}

TEST_F(CurveDialog, RuledSurfaceOffersOnlyReadableFormatsAndReleasesTheOldMesh)
{
    std::vector<Enriched_polyhedron*> released;
    const auto previous = mesh3DViewHooks().meshReleased;
    mesh3DViewHooks().meshReleased = [&](CMosk_3Ddoc& d, Enriched_polyhedron* m) {
        released.push_back(m);
        previous(d, m);
    };
    Enriched_polyhedron* old = doc.m_pMesh;
    dialogs.fileAnswers.push_back(qmtest::dataPath("mesh3d/two_triangles.obj"));
    {
        qmtest::StdoutCapture out;
        click(IDC_RULED_SURFACE);
    }
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Load 3d Model");
    std::string patterns;
    for (const auto& f : dialogs.fileRequests[0].filters)
        for (const auto& p : f.patterns)
            patterns += p + " ";
    EXPECT_EQ(patterns.find("ply2"), std::string::npos) << patterns;
    EXPECT_NE(patterns.find("*.obj"), std::string::npos) << patterns;
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], old);
    ASSERT_NE(doc.m_pMesh, nullptr);
    EXPECT_NE(doc.m_pMesh, old);
    // The surface curve let go of the deleted mesh and was offered the new one, which (two
    // separate triangles) does not flatten into a disk.
    EXPECT_EQ(g_paramCurve->surfaceMap(), nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "The mesh has 2 borders: a curve on a surface needs a mesh that flattens into a disk (one border).");
}

TEST_F(CurveDialog, TheCurveFollowsTheDocumentsMeshWhenItIsReplaced)
{
    // "Load Another Mesh" replaces the document's mesh: the curve on a surface is given the new
    // mesh (its old control points went with the old mesh), or, for a mesh that does not
    // flatten into a disk, is left without a surface with a box saying why.
    const struct {
        const char* file;
        bool attached;
        const char* message;
    } cases[] = {
        {"mesh3d/triangle.off", true, nullptr},
        {"mesh3d/tetrahedron.off", false,
         "The mesh has no border: a curve on a surface needs a mesh that flattens into a disk."},
        {"mesh3d/two_triangles.obj", false,
         "The mesh has 2 borders: a curve on a surface needs a mesh that flattens into a disk (one border)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        drawCurveOnMesh();
        messages.messages.clear();
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            ASSERT_TRUE(doc.loadAnotherMesh(qmtest::dataPath(c.file)));
        }
        // The points drawn were never saved: the load asked first, and went on at "Yes".
        ASSERT_FALSE(messages.messages.empty());
        EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::QuestionDefaultNo);
        messages.messages.erase(messages.messages.begin());
        if (c.attached) {
            ASSERT_NE(g_paramCurve->surfaceMap(), nullptr);
            EXPECT_EQ(g_paramCurve->surfaceMap()->mesh(), doc.m_pMesh);
            EXPECT_TRUE(messages.messages.empty());
        } else {
            EXPECT_EQ(g_paramCurve->surfaceMap(), nullptr);
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, c.message);
        }
        EXPECT_EQ(g_paramCurve->numCtrlPts(), 0);
        // Back on a disk for the next case.
        {
            qmtest::StdoutCapture out;
            doc.replaceCurrentMesh(curvetest::flatDisk().release());
        }
        ASSERT_NE(g_paramCurve->surfaceMap(), nullptr);
        EXPECT_EQ(g_paramCurve->surfaceMap()->mesh(), doc.m_pMesh);
    }
}

TEST_F(CurveDialog, ClickingMeshVerticesAddsControlPointsAndSynthingLaysTheSynthesisAlong)
{
    int runs = 0;
    auto shape = synthtest::loadFixture("synth_bar_hole.sply");
    ASSERT_TRUE(shape);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        shape->analyzeResizableParts();
        ASSERT_TRUE(shape->initSynthesis());
    }
    CMultiPolygon& set = *shape;
    mesh3DViewHooks().lineSetDocuments = [] { return std::vector<platform::Document*>{nullptr}; };
    mesh3DViewHooks().lineSetOf = [&set](platform::Document*) { return &set; };
    wallSynthesisSteps().resynthesizeAllCages = [&runs](CMultiPolygon&, bool) { ++runs; };
    click(IDC_SYNTHING);
    ASSERT_TRUE(g_curveSynthing);
    ASSERT_EQ(view->m_pickType, 1);
    for (int v : {1 + 2 * 16 + 8, 1 + 2 * 16 + 0}) {
        view->m_lastVertex = v;
        qmtest::StdoutCapture out;
        mesh3DViewHooks().curveEditClick(*view, 10, 10);
    }
    EXPECT_EQ(g_paramCurve->numCtrlPts(), 2);
    EXPECT_GT(g_paramCurve->curveLength(), 100.0f);
    // The first point had too short a curve to synthesize along; the second re-synthesized.
    EXPECT_EQ(runs, 1);
    // Without "synthing" an edit does not synthesize.
    click(IDC_SYNTHING);
    view->m_lastVertex = 1 + 3 * 16 + 4;
    {
        qmtest::StdoutCapture out;
        mesh3DViewHooks().curveEditClick(*view, 10, 10);
    }
    EXPECT_EQ(g_paramCurve->numCtrlPts(), 3);
    EXPECT_EQ(runs, 1);
}

TEST_F(CurveDialog, EndToEndWithTheCageDriversTheWrittenMeshReadsBackClosed)
{
    // The real synthesis steps: the cage drivers, the result deformation, assembly and regions.
    wallSynthesisSteps() = defaultWallSynthesisSteps();
    curveOutputSteps() = defaultCurveOutputSteps();
    // The panel's start values of the wanted topology: one component, holes automatic.
    g_targetComponents = 1;
    g_targetHoles = 1;
    CMosk_2Ddoc doc2d;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        ASSERT_TRUE(doc2d.OnOpenDocument(qmtest::dataPath("synth_bar_two_holes.sply")));
        doc2d.lines()->analyzeResizableParts();
        ASSERT_TRUE(doc2d.lines()->initSynthesis());
    }
    mesh3DViewHooks().lineSetDocuments = [&doc2d] { return std::vector<platform::Document*>{&doc2d}; };
    mesh3DViewHooks().lineSetOf = [&doc2d](platform::Document* d) {
        return d == &doc2d ? doc2d.lines() : nullptr;
    };
    // A spline on the flat disk, straight along x and as long as the shape's graph (so that the
    // chain keeps its own length).
    SynthesisContext& S = doc2d.lines()->synthesis();
    const double D = S.m_ArtiGraph_V[1].x - S.m_ArtiGraph_V[0].x;
    click(IDC_BEZIER);
    {
        qmtest::StdoutCapture out;
        g_bezierCurve->addCtrlPts_t(Point3D(-D / 2, 0, 0), Point3D(0.01, 0, 0));
        g_bezierCurve->addCtrlPts_t(Point3D(D / 2, 0, 0), Point3D(0.01, 0, 0));
    }
    const float L = g_currentCurve->curveLength();
    ASSERT_NEAR(L, D, 0.5);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_SYNTH);
    }
    // The graph spans the curve's length and the chain of cage 0 lies along the curve.
    EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, L, 1e-2);
    ASSERT_FALSE(S.m_cagePath.empty());
    ASSERT_FALSE(S.m_cagePath[0].empty());
    EXPECT_EQ(S.m_WallPiecePoints.size(), S.m_cagePath[0].size());
    for (const Point3D& p : S.m_WallPiecePoints) {
        EXPECT_LE(std::abs(p.x), D / 2 + 1);
        EXPECT_LE(std::hypot(p.y, p.z), 10.0 + 1e-3);  // at most half the thickness off the curve
    }
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_OUTPUT);
    }
    DocCurveTools& tools = curveToolsOf(doc);
    ASSERT_TRUE(tools.curveMesh) << (messages.messages.empty() ? "" : messages.messages[0].text);
    Enriched_polyhedron* readBack = nullptr;
    {
        qmtest::StdoutCapture out;
        ASSERT_TRUE(LoadMesh(curveOutputMeshPath(), readBack, false, 1.0, false));
    }
    std::unique_ptr<Enriched_polyhedron> owned(readBack);
    EXPECT_TRUE(readBack->is_closed());
    EXPECT_GT(readBack->size_of_facets(), 0u);
    // The slab is as long as the synthesized strip: about the curve's length.
    readBack->computeBoundingBox();
    EXPECT_NEAR(readBack->m_boxMax[0] - readBack->m_boxMin[0], L, 0.25 * L);
    EXPECT_NEAR(readBack->m_boxMax[2] - readBack->m_boxMin[2], 20.0, 1e-4);
}

// "output" along a closed curve makes a ring of the curve's length, and only from the shape "synth"
// laid along that curve: the shape at its own length is refused before anything is synthesized,
// written or loaded. Laid there, the ring is synthesized at the curve's length; when that finds no
// chain nothing is written or loaded either, and a box gives both lengths.
TEST_F(CurveDialog, AClosedCurveOutputsARingOfItsLengthOnlyFromTheShapeLaidAlongIt)
{
    auto shape = synthtest::initFixture("synth_bar_hole.sply");
    ASSERT_TRUE(shape);
    CMultiPolygon& set = *shape;
    SynthesisContext& S = set.synthesis();
    mesh3DViewHooks().lineSetDocuments = [] { return std::vector<platform::Document*>{nullptr}; };
    mesh3DViewHooks().lineSetOf = [&set](platform::Document*) { return &set; };
    std::vector<std::pair<bool, float>> calls;
    // The ring's search finds no chain.
    curveOutputSteps().synthesizeForOutput = [&calls](CMultiPolygon& s, bool ring, float length) {
        calls.emplace_back(ring, length);
        for (std::deque<int>& path : s.synthesis().m_cagePath)
            path.clear();
    };
    drawCurveOnMesh();
    click(IDC_CLOSE_OPEN);
    ASSERT_TRUE(g_paramCurve->m_closed);
    EXPECT_FALSE(g_notLoopy);
    auto output = [this] {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_OUTPUT);
    };
    output();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(curveToolsOf(doc).curveMesh);
    EXPECT_FALSE(std::filesystem::exists(dir.file("temp.obj")));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "ERROR");
    EXPECT_EQ(messages.messages[0].text,
              "CDLG_3DCurve::onOutput() has quit. The shape is not laid along this curve: the curve is 240.001 units "
              "long, the shape 120 units. Press \"synth\" first; nothing is written or loaded.");

    // "synth" lays the shape along the ring (a chain chosen at the ring's length).
    std::vector<int> chain;
    for (int i = 1; i + 1 < static_cast<int>(S.m_Piece[0].size()); ++i)
        chain.push_back(i);
    wallSynthesisSteps().resynthesizeAllCages = [&S, chain](CMultiPolygon&, bool) { wallstest::placeChain(S, chain); };
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_SYNTH);
    }
    // "synth" lays it and then tries the ring as "output" will, to judge the walls "output" would
    // build: the ring's search finds no chain, so "output" will refuse for that and not for the
    // walls, and "synth" says nothing of them.
    ASSERT_EQ(messages.messages.size(), 1u) << messages.messages.back().text;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].first);
    EXPECT_EQ(calls[0].second, g_paramCurve->curveLength());
    EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, g_paramCurve->curveLength(), 1e-3);
    output();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].first);
    EXPECT_EQ(calls[1].second, g_paramCurve->curveLength());
    EXPECT_FALSE(curveToolsOf(doc).curveMesh);
    EXPECT_FALSE(std::filesystem::exists(dir.file("temp.obj")));
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1].title, "ERROR");
    EXPECT_EQ(messages.messages[1].text,
              "CDLG_3DCurve::onOutput() has quit. There is no synthesized result: no chain of pieces has been found; "
              "nothing is written or loaded. The curve is 240.001 units long, the shape 120 units. Draw a curve "
              "nearer the shape's length.");
    // "resume_output" without overlap avoidance does nothing.
    click(IDC_RESUME_OUTPUT);
    EXPECT_FALSE(curveToolsOf(doc).curveMesh);
    EXPECT_EQ(messages.messages.size(), 2u);
}

namespace {

// The bar of synth_bar_two_holes.sply initialised for synthesis with the options in force, and a
// straight line 135 long above it chosen as its guide curve (`guide`); null when the bar cannot
// be initialised.
std::unique_ptr<CMultiPolygon> barWithAStraightGuide(CPolygon*& guide)
{
    auto set = synthtest::initFixture("synth_bar_two_holes.sply");
    if (!set)
        return nullptr;
    guide = synthtest::makeLine({{0, 100}, {60, 100}, {135, 100}}, false).release();
    set->addLine(guide, true);
    set->synthesis().setGuideCurve(guide);
    return set;
}

}  // namespace

// "output" along a closed curve synthesizes against a circle of the curve's length; the guide
// curve the user chose in the 2D panel ("set", "load") is the guide again afterwards.
TEST(CurveOutputSteps, AClosedCurveOutputKeepsTheChosenGuideCurve)
{
    synthtest::resetAllGlobals();
    g_notLoopy = false;
    g_targetComponents = 1;
    g_targetHoles = 1;
    CPolygon* guide = nullptr;
    auto set = barWithAStraightGuide(guide);
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        defaultCurveOutputSteps().synthesizeForOutput(*set, true, 135.0f);
    }
    // The ring was synthesized against the circle of length 135 (six slices), not the guide.
    EXPECT_EQ(S.m_cagePath[0].size(), 6u);
    EXPECT_EQ(S.m_guideCurve, guide);
    EXPECT_TRUE(S.m_guideCurveSet);
    synthtest::resetAllGlobals();
}

// After a closed curve's output the canvas lays the chain along the chosen guide curve again, not
// along the circle round the origin that served the output; the ring's regions, which the output
// turns into the slab, stay those of the circle.
TEST(CurveOutputSteps, AClosedCurveOutputPutsTheGuideCurvesTargetsBack)
{
    synthtest::resetAllGlobals();
    g_notLoopy = false;
    g_onCurve = true;
    g_seamless = true;
    g_targetComponents = 1;
    g_targetHoles = 1;
    CPolygon* guide = nullptr;
    auto set = barWithAStraightGuide(guide);
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        set->synthesizeForTarget(CPolygon(), true);  // as "set" lays it
    }
    ASSERT_FALSE(S.m_TargetPiecePoints.empty());
    const std::deque<int> path = S.m_cagePath[0];
    const std::vector<Point2D> points = S.m_TargetPiecePoints, normals = S.m_TargetPieceNormals,
                               ends = S.m_TargetEndPoints, joinNormals = S.m_JoinTargetNormals;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        defaultCurveOutputSteps().synthesizeForOutput(*set, true, 170.0f);
    }
    // The regions are the ring's: those of the same output on a set laid along the same guide,
    // which is then forgotten (nothing to lay the result along again).
    auto ringOnly = synthtest::initFixture("synth_bar_two_holes.sply");
    ASSERT_TRUE(ringOnly);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        auto sameGuide = synthtest::makeLine({{0, 100}, {60, 100}, {135, 100}}, false);
        ringOnly->synthesis().setGuideCurve(sameGuide.get());
        ringOnly->synthesizeForTarget(CPolygon(), true);
        ringOnly->synthesis().setGuideCurve(nullptr);
        defaultCurveOutputSteps().synthesizeForOutput(*ringOnly, true, 170.0f);
    }
    const std::vector<CPolygon*>& ring = ringOnly->synthesis().m_Regions;
    ASSERT_FALSE(S.m_Regions.empty());
    ASSERT_EQ(S.m_Regions.size(), ring.size());
    for (size_t k = 0; k < ring.size(); ++k) {
        ASSERT_EQ(S.m_Regions[k]->getVertexNum(), ring[k]->getVertexNum()) << k;
        for (int i = 0; i < ring[k]->getVertexNum(); ++i) {
            EXPECT_NEAR(S.m_Regions[k]->m_pts[i]->x, ring[k]->m_pts[i]->x, 1e-6);
            EXPECT_NEAR(S.m_Regions[k]->m_pts[i]->y, ring[k]->m_pts[i]->y, 1e-6);
        }
    }
    EXPECT_EQ(S.m_guideCurve, guide);
    EXPECT_EQ(S.m_cagePath[0], path);
    // Within a hundredth: the graph's node comes back to the guide's length from the circle's
    // a few thousandths away from where it stood.
    auto near = [](const std::vector<Point2D>& a, const std::vector<Point2D>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (std::abs(a[k].x - b[k].x) > 0.01 || std::abs(a[k].y - b[k].y) > 0.01)
                return false;
        return true;
    };
    EXPECT_TRUE(near(S.m_TargetPiecePoints, points));
    EXPECT_TRUE(near(S.m_TargetPieceNormals, normals));
    EXPECT_TRUE(near(S.m_TargetEndPoints, ends));
    EXPECT_TRUE(near(S.m_JoinTargetNormals, joinNormals));
    // Every target point lies on the guide (y = 100), none on the circle.
    for (const Point2D& p : S.m_TargetPiecePoints)
        EXPECT_NEAR(p.y, 100.0, 1e-3);
    synthtest::resetAllGlobals();
}

// The road with the bundled files: the sample sheet (one piece with one border, so a curve can
// be drawn on it) takes a curve clicked across it from one side to the other, and the sample
// ladder, initialised, is laid along that curve by "synth" without a refusal.
TEST_F(CurveDialog, TheBundledLadderIsLaidAlongACurveClickedAcrossTheBundledSheet)
{
    ASSERT_NO_FATAL_FAILURE(openBundledSheet());
    EXPECT_EQ(sheet->m_componentCount, 1);
    EXPECT_EQ(sheet->m_boundaryCount, 1);
    EXPECT_EQ(sheet->size_of_facets(), 3072u);
    sheet->computeBoundingBox();
    EXPECT_NEAR(sheet->m_boxMax[0] - sheet->m_boxMin[0], 360.0, 1e-6);
    EXPECT_NEAR(sheet->m_boxMax[1] - sheet->m_boxMin[1], 240.0, 1e-6);
    EXPECT_NEAR(sheet->m_boxMax[2] - sheet->m_boxMin[2], 30.0, 1e-3);
    std::unique_ptr<CMosk_2Ddoc> ladderDoc = openBundledLadder();
    CMosk_2Ddoc& ladder = *ladderDoc;

    // Clicks on the vertices nearest to points on the middle line, 10 units in from each side.
    ASSERT_NO_FATAL_FAILURE(clickSheetNear({{-170.0, 0.0}, {170.0, 0.0}}));
    ASSERT_EQ(g_paramCurve->numCtrlPts(), 2);
    const float length = g_paramCurve->curveLength();
    EXPECT_GT(length, 340.0f);
    EXPECT_LT(length, 380.0f);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_SYNTH);
    }
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    const SynthesisContext& S = ladder.lines()->synthesis();
    EXPECT_TRUE(S.firstCageHasChain());
    EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, length, 1e-2);
    EXPECT_FALSE(S.m_WallPiecePoints.empty());
    EXPECT_TRUE(S.chainChosenAtPresentLength());

    // The window's other curve, a spline some 45 units long, and "synth" along it: the real search
    // finds no assembly there (its box). The walls along the sheet's curve, the shape, its chain and
    // the junction records the walls were built from are as they were.
    {
        const auto wallPoints = S.m_WallPiecePoints;
        const std::uint64_t along = wallGeometry(ladder.lines()->synthesis()).builtAlong;
        const unsigned built = wallGeometry(ladder.lines()->synthesis()).builtVersion;
        const std::deque<int> chain = S.m_cagePath[0];
        const std::vector<Point2D> points = S.m_resultPoints[0];
        std::vector<std::vector<std::array<double, 3>>> joins;
        for (const CPieceCut& cut : S.m_JoinCuts[0])
            joins.push_back(cut.m_points);
        const int holes = g_targetHoles;
        click(IDC_BEZIER);
        g_bezierCurve->addCtrlPts_t({-20, 0, 0}, {2, 0, 0});
        g_bezierCurve->addCtrlPts_t({25, 0, 0}, {2, 0, 0});
        press(IDC_SYNTH);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text,
                  "No assembly of the shape fits the curve: the curve is 45.2383 units long, and the shape fits no "
                  "length from 35 to 55 units either. Draw a curve of another length.");
        messages.messages.clear();
        EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, length, 1e-2);
        EXPECT_EQ(wallGeometry(ladder.lines()->synthesis()).builtAlong, along);
        EXPECT_EQ(wallGeometry(ladder.lines()->synthesis()).builtVersion, built);
        ASSERT_EQ(S.m_WallPiecePoints.size(), wallPoints.size());
        for (size_t j = 0; j < wallPoints.size(); ++j)
            EXPECT_TRUE(S.m_WallPiecePoints[j].x == wallPoints[j].x && S.m_WallPiecePoints[j].y == wallPoints[j].y &&
                        S.m_WallPiecePoints[j].z == wallPoints[j].z)
                << j;
        EXPECT_EQ(S.m_cagePath[0], chain);
        ASSERT_EQ(S.m_resultPoints[0].size(), points.size());
        for (size_t j = 0; j < points.size(); ++j)
            EXPECT_EQ(S.m_resultPoints[0][j].x, points[j].x) << j;
        ASSERT_EQ(S.m_JoinCuts[0].size(), joins.size());
        for (size_t k = 0; k < joins.size(); ++k)
            EXPECT_EQ(S.m_JoinCuts[0][k].m_points, joins[k]) << k;
        EXPECT_EQ(g_targetHoles, holes);
        click(IDC_PARAM);
    }

    // A curve some 45 units long, which no assembly of the ladder fits: each "synth" says so, as
    // it does on a ladder just initialised. The chain chosen for the first curve stays with the
    // shape at its length, and no wall is built from it along this curve.
    {
        qmtest::StdoutCapture out;
        click(IDC_CLEAR);
    }
    ASSERT_NO_FATAL_FAILURE(clickSheetNear({{-20.0, 0.0}, {25.0, 0.0}}));
    ASSERT_EQ(g_paramCurve->numCtrlPts(), 2);
    const float shortLength = g_paramCurve->curveLength();
    EXPECT_GT(shortLength, 40.0f);
    EXPECT_LT(shortLength, 50.0f);
    const Point2D node = S.m_ArtiGraph_Vcur[1];
    const std::deque<int> chain = S.m_cagePath[0];
    const std::string box =
        "No assembly of the shape fits the curve: the curve is 45.0191 units long, and the shape fits no length from "
        "35 to 55 units either. Draw a curve of another length.";
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        std::string console;
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            click(IDC_SYNTH);
            console = out.take();
        }
        ASSERT_EQ(messages.messages.size(), static_cast<size_t>(press));
        EXPECT_EQ(messages.messages.back().kind, platform::MessageKind::Warning);
        EXPECT_EQ(messages.messages.back().text, box);
        EXPECT_NE(console.find(box + "\n"), std::string::npos) << console;
        EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x, node.x);
        EXPECT_EQ(S.m_cagePath[0], chain);
        EXPECT_TRUE(S.m_WallPiecePoints.empty());
        for (const WallPart& part : wallGeometry(ladder.lines()->synthesis()).pieces)
            EXPECT_TRUE(part.surfaces.empty() && part.sideQuads.empty());
    }
    // A change of the frame alignment builds the walls again: none from the chain of the first curve.
    type(IDC_FRAME_ALIGN, "0.5");
    EXPECT_TRUE(S.m_WallPiecePoints.empty());
    for (const WallPart& part : wallGeometry(ladder.lines()->synthesis()).pieces)
        EXPECT_TRUE(part.surfaces.empty() && part.sideQuads.empty());

    // "output" makes no slab of the shape at its own length for this curve: it says what the last
    // "synth" found along it (not the length the shape was laid at along the first curve, nor to press
    // "synth", which just found nothing) and changes nothing.
    ASSERT_EQ(g_paramCurve->m_curveMesh, nullptr);
    const size_t boxes = messages.messages.size();
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_OUTPUT);
    }
    ASSERT_EQ(messages.messages.size(), boxes + 1);
    EXPECT_EQ(messages.messages.back().kind, platform::MessageKind::Error);
    EXPECT_EQ(messages.messages.back().text,
              "CDLG_3DCurve::onOutput() has quit. The last \"synth\" found no assembly of the shape that fits this "
              "curve: the curve is 45.0191 units long, and the shape fits no length from 35 to 55 units either. Draw a "
              "curve of another length. Nothing is written or loaded.");
    EXPECT_EQ(g_paramCurve->m_curveMesh, nullptr);
    EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x, node.x);
    EXPECT_EQ(S.m_cagePath[0], chain);
}

// "output" makes a slab only from the ladder as "synth" laid it along the curve, whatever came
// before. From a fresh start, on the bundled sheet: an open curve of 120.353 units after a "synth"
// that found no assembly, the same curve with no "synth" at all, and a closed ring of 582.229 units
// with no "synth": each is refused with a box (after the "synth", what it found; without one, both
// lengths), and nothing is synthesized, written or loaded (the shape keeps its 300 units). The ring laid by "synth" gives its slab: a
// ring about the curve's length, round the origin.
TEST_F(CurveDialog, OutputAlongTheBundledSheetIsMadeOnlyFromTheLadderLaidAlongTheCurve)
{
    ASSERT_NO_FATAL_FAILURE(openBundledSheet());
    const std::initializer_list<std::pair<double, double>> open = {{-60.0, 0.0}, {60.0, 0.0}};
    const std::initializer_list<std::pair<double, double>> ring = {{-80, -50}, {80, -50}, {80, 50}, {-80, 50}};
    const struct {
        const char* name;
        std::initializer_list<std::pair<double, double>> points;
        bool closed;
        bool synthFirst;
        const char* synthBox;
        const char* outputBox;
    } cases[] = {
        {"an open curve after a synth that found no assembly", open, false, true,
         "No assembly of the shape fits the curve: the curve is 120.353 units long. The nearest length found that the "
         "shape fits is 113 units: draw a curve of about that length.",
         "CDLG_3DCurve::onOutput() has quit. The last \"synth\" found no assembly of the shape that fits this curve: "
         "the curve is 120.353 units long. The nearest length found that the shape fits is 113 units: draw a curve of "
         "about that length. Nothing is written or loaded."},
        {"an open curve, no synth", open, false, false, nullptr,
         "CDLG_3DCurve::onOutput() has quit. The shape is not laid along this curve: the curve is 120.353 units long, "
         "the shape 300 units. Press \"synth\" first; nothing is written or loaded."},
        {"a closed ring, no synth", ring, true, false, nullptr,
         "CDLG_3DCurve::onOutput() has quit. The shape is not laid along this curve: the curve is 582.229 units long, "
         "the shape 300 units. Press \"synth\" first; nothing is written or loaded."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.messages.clear();
        std::unique_ptr<CMosk_2Ddoc> ladder = openBundledLadder();
        const SynthesisContext& S = ladder->lines()->synthesis();
        press(IDC_CLEAR);
        if (g_paramCurve->m_closed)
            click(IDC_CLOSE_OPEN);
        ASSERT_NO_FATAL_FAILURE(clickSheetNear(c.points));
        if (c.closed)
            click(IDC_CLOSE_OPEN);
        ASSERT_EQ(g_notLoopy, !c.closed);
        if (c.synthFirst) {
            press(IDC_SYNTH);
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, c.synthBox);
        }
        const std::deque<int> chain = S.m_cagePath[0];
        const std::string console = press(IDC_OUTPUT);
        ASSERT_EQ(messages.messages.size(), c.synthFirst ? 2u : 1u);
        EXPECT_EQ(messages.messages.back().kind, platform::MessageKind::Error);
        EXPECT_EQ(messages.messages.back().text, c.outputBox);
        EXPECT_EQ(console, "");
        EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, 300.0);
        EXPECT_EQ(S.m_cagePath[0], chain);
        EXPECT_TRUE(S.m_Regions.empty());
        EXPECT_EQ(g_paramCurve->m_curveMesh, nullptr);
        EXPECT_FALSE(std::filesystem::exists(dir.file("temp.obj")));
    }

    // The ring laid along the curve by "synth", then "output": the slab of that ring.
    messages.messages.clear();
    std::unique_ptr<CMosk_2Ddoc> ladder = openBundledLadder();
    press(IDC_SYNTH);
    ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    const SynthesisContext& S = ladder->lines()->synthesis();
    EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, 582.229, 0.1);
    press(IDC_OUTPUT);
    ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    ASSERT_NE(g_paramCurve->m_curveMesh, nullptr);
    Enriched_polyhedron& slab = *g_paramCurve->m_curveMesh;
    slab.computeBoundingBox();
    EXPECT_TRUE(slab.is_closed());
    // The ladder's 60 units across the circle of the curve's length (radius 92.666): the corners of
    // the ring's outline lie on the circle of radius 122.666, one of them at its top.
    EXPECT_NEAR(slab.m_boxMin[0], -122.554, 1e-3);
    EXPECT_NEAR(slab.m_boxMax[0], 121.671, 1e-3);
    EXPECT_NEAR(slab.m_boxMin[1], -122.222, 1e-3);
    EXPECT_NEAR(slab.m_boxMax[1], 122.665, 1e-3);
    EXPECT_NEAR(slab.m_boxMax[2] - slab.m_boxMin[2], 20.0, 1e-4);
    EXPECT_TRUE(std::filesystem::exists(dir.file("temp.obj")));
}

// "output" while "real mesh" shows the curve mesh: the new mesh is shown as the one it replaces
// was, bent along the curve (it used to lie flat where the slab was built, off the sheet, with the
// box still ticked). Without the tick the slab stays flat until "real mesh" bends it. The README's
// road: an open curve 273 units long across the bundled sheet.
TEST_F(CurveDialog, OutputWhileRealMeshShowsIsBentAlongTheCurve)
{
    ASSERT_NO_FATAL_FAILURE(openBundledSheet());
    std::unique_ptr<CMosk_2Ddoc> ladder = openBundledLadder();
    ASSERT_NO_FATAL_FAILURE(clickSheetNear({{-135.0, 0.0}, {135.0, 0.0}}));
    press(IDC_SYNTH);
    ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    struct Box {
        double lo[3], hi[3];
    };
    auto box = [] {
        Enriched_polyhedron& mesh = *g_paramCurve->m_curveMesh;
        mesh.computeBoundingBox();
        return Box{{mesh.m_boxMin[0], mesh.m_boxMin[1], mesh.m_boxMin[2]},
                   {mesh.m_boxMax[0], mesh.m_boxMax[1], mesh.m_boxMax[2]}};
    };
    auto expectSame = [](const Box& a, const Box& b) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(a.lo[k], b.lo[k], 1e-9) << k;
            EXPECT_NEAR(a.hi[k], b.hi[k], 1e-9) << k;
        }
    };
    press(IDC_OUTPUT);
    ASSERT_NE(g_paramCurve->m_curveMesh, nullptr);
    const Box flat = box();
    // The flat slab: the ladder's some 273 units from about x = 0, lying across y = 0.
    EXPECT_NEAR(flat.lo[0], 0.0, 1.0);
    EXPECT_GT(flat.hi[0], 270.0);
    click(IDC_REAL_MESH);
    ASSERT_TRUE(dlg().isChecked(IDC_REAL_MESH));
    const Box bent = box();
    // Bent along the curve, from near x = -135 to near 135 on the sheet.
    EXPECT_LT(bent.lo[0], -120.0);
    EXPECT_GT(bent.hi[0], 120.0);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const Enriched_polyhedron* before = g_paramCurve->m_curveMesh;
        press(IDC_OUTPUT);
        ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
        ASSERT_NE(g_paramCurve->m_curveMesh, nullptr);
        EXPECT_NE(g_paramCurve->m_curveMesh, before);
        EXPECT_TRUE(dlg().isChecked(IDC_REAL_MESH));
        expectSame(box(), bent);
    }
    // Unticked, "output" leaves the new slab flat, and "real mesh" bends it as before.
    click(IDC_REAL_MESH);
    ASSERT_FALSE(dlg().isChecked(IDC_REAL_MESH));
    press(IDC_OUTPUT);
    expectSame(box(), flat);
    click(IDC_REAL_MESH);
    expectSame(box(), bent);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
}
