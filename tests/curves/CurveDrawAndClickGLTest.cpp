// The curve mesh and the curve's clicks in a real 3D view (OpenGL, Xvfb), through the real curve
// hooks: the curve mesh drawn with the view's smooth-shading option ("平滑渲染") and its
// faces-and-edges mode ("面+线"); "add after" inserting a control point where the user clicks; the
// dialog's display controls repainting the canvas.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "curves/Bezier3DSpline.h"
#include "curves/CurveGlobals.h"
#include "curves/ParamCurve.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/OptionFormView.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/testing/Fakes.h"
#include "support/AppSettings.h"
#include "support/gl/GLBitmapFont.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/CurveViewFixture.h"
#include "tests/mesh3d/GLViewTestUtil.h"
#include "tests/mesh3d/MeshTestUtil.h"
#include "tests/synthesis/SynthesisTestUtil.h"
#include "tests/synthesis/WallsTestUtil.h"

namespace {

constexpr int kViewSize = 160;

// A closed sphere of latitude rings whose facets share their vertices: facet normals and vertex
// normals light it differently.
std::string sphereOff()
{
    const int rings = 8, sectors = 12;
    std::string points, facets;
    int facetCount = 0;
    points += "0 0 1\n";
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < sectors; ++j) {
            const double t = M_PI * i / rings, p = 2 * M_PI * j / sectors;
            points += std::to_string(std::sin(t) * std::cos(p)) + " " + std::to_string(std::sin(t) * std::sin(p)) +
                      " " + std::to_string(std::cos(t)) + "\n";
        }
    points += "0 0 -1\n";
    auto tri = [&](int a, int b, int c) {
        facets += "3 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
        ++facetCount;
    };
    auto at = [&](int ring, int j) { return 1 + (ring - 1) * sectors + (j % sectors); };
    const int south = 1 + (rings - 1) * sectors;
    for (int j = 0; j < sectors; ++j) {
        tri(0, at(1, j), at(1, j + 1));
        for (int i = 1; i + 1 < rings; ++i) {
            tri(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            tri(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
        tri(at(rings - 1, j), south, at(rings - 1, j + 1));
    }
    return "OFF\n" + std::to_string(south + 1) + " " + std::to_string(facetCount) + " 0\n" + points + facets;
}

// Pixels of the grey `level` (the edges: 115 for 0.45 of full intensity, 78 from the buffers).
int greyPixels(const QImage& image, int level)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            n += qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && std::abs(qRed(c) - level) <= 1;
        }
    return n;
}

int colours(const QImage& image)
{
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

using curvetest::differingPixels;

// A real view on a document whose mesh is `off`, with the "3d curve" dialog open, through the
// real curve hooks.
class CurveGL : public curvetest::CurveViewFixture {
protected:
    CurveGL() : CurveViewFixture(kViewSize) {}
    void openWithDialog(const std::string& off)
    {
        path = dir.file("mesh.off");
        qmtest::writeFile(path, off);
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        doc.runCommand(doc3d::ID_SPACE_CURVE);
    }
    // A click with the left button at the window point of (x, y, z).
    void clickAt(double x, double y, double z = 0.0, std::string* console = nullptr)
    {
        Vec3 w{};
        ASSERT_TRUE(view->projectPoint({x, y, z}, w));
        QWidget* c = view->canvas();
        const QPointF p(qRound(w[0]), qRound(kViewSize - w[1]));
        QMouseEvent press(QEvent::MouseButtonPress, p, c->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, c->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        qmtest::StdoutCapture out;
        QApplication::sendEvent(c, &press);
        QApplication::sendEvent(c, &release);
        if (console)
            *console += out.take();
    }
    void clickDialog(int id)
    {
        auto* b = qobject_cast<QAbstractButton*>(curveToolsOf(doc).dialog->item(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    std::string path;
};

// Two 3D windows, each with its own document, mesh, "3d curve" dialog and spline, and the one 2D
// shape both lay their walls from (its cage synthesis stands in: the chain is placed as the
// drivers place it). The first window holds a mesh of 200 units (the sheet), the second one of
// 100 units (the lion), each with its own curve.
class TwoCurveWindows : public CurveGL {
protected:
    void SetUp() override
    {
        CurveGL::SetUp();
        if (!view)
            return;
        synthtest::resetAllGlobals();
        curveDialogShowing() = CurveDialogShowing();
        view->m_showAxes = false;
        ASSERT_NO_FATAL_FAILURE(openWithDialog(meshtest::gridOff(200.0)));
        view2 = std::make_unique<CMosk_3Dview>();
        ASSERT_TRUE(meshtest::showView(*view2, doc2, kViewSize));
        view2->m_showAxes = false;
        path2 = dir.file("small.off");
        qmtest::writeFile(path2, meshtest::gridOff(100.0));
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            ASSERT_TRUE(doc2.OnOpenDocument(path2));
        }
        // Both turned about x: walls standing on a curve in the xy plane face the eye.
        for (CMosk_3Dview* v : {view.get(), view2.get()}) {
            v->trackball()->m_angle = -60.0;
            v->trackball()->m_axis = {1, 0, 0};
            v->trackball()->composeStep();
        }
        // Both faces of the walls, whichever way they turn.
        g_doubleSide = true;
        shape = synthtest::initFixture("synth_bar_hole.sply");
        ASSERT_TRUE(shape);
        CMultiPolygon* set = shape.get();
        mesh3DViewHooks().lineSetDocuments = [] { return std::vector<platform::Document*>{nullptr}; };
        mesh3DViewHooks().lineSetOf = [set](platform::Document*) { return set; };
        SynthesisContext& S = shape->synthesis();
        std::vector<int> chain;
        for (int i = 1; i + 1 < static_cast<int>(S.m_Piece[0].size()); ++i)
            chain.push_back(i);
        wallSynthesisSteps().resynthesizeAllCages = [&S, chain](CMultiPolygon&, bool) {
            wallstest::placeChain(S, chain);
        };
        wallSynthesisSteps().updateDeformation = nullptr;
        wallSynthesisSteps().deformSectionsToJoinCuts = nullptr;
        wallSynthesisSteps().deformSectionsToHandleCuts = nullptr;
    }
    void TearDown() override
    {
        doc2.m_curveTools.reset();
        view2.reset();
        wallSynthesisSteps() = defaultWallSynthesisSteps();
        curveDialogShowing() = CurveDialogShowing();
        CurveGL::TearDown();
        synthtest::resetAllGlobals();
    }
    // "space curve" in the document's window: its dialog shows and its curves are worked on.
    CDLG_3DCurve& dialogOf(CMosk_3Ddoc& d)
    {
        d.runCommand(doc3d::ID_SPACE_CURVE);
        return *curveToolsOf(d).dialog;
    }
    void clickIn(CMosk_3Ddoc& d, int id)
    {
        auto* b = qobject_cast<QAbstractButton*>(dialogOf(d).item(id));
        ASSERT_NE(b, nullptr) << id;
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The messages other than the fold warnings: the splines drawn here leave their first point
    // with a hook (the handle given lies ahead of it), where walls along them fold over themselves
    // and "synth" and "real mesh" say so.
    std::vector<std::string> besidesFolds() const
    {
        std::vector<std::string> texts;
        for (const auto& m : messages.messages)
            if (m.text.rfind("The walls laid along this curve would fold over themselves: ", 0) != 0 &&
                m.text.rfind("The curve mesh folds over itself: ", 0) != 0)
                texts.push_back(m.text);
        return texts;
    }
    // The document's spline made current, through two points `a` and `b` (z = 0) with tangents
    // along x a tenth of their distance long.
    void drawSpline(CMosk_3Ddoc& d, Point3D a, Point3D b)
    {
        clickIn(d, curvedlg::IDC_BEZIER);
        ASSERT_EQ(g_currentCurve, g_bezierCurve);
        const Point3D t(0.1 * (b.x - a.x), 0.0, 0.0);
        g_bezierCurve->addCtrlPts_t(a, t);
        g_bezierCurve->addCtrlPts_t(b, t);
    }
    static QImage grabOf(CMosk_3Dview& v) { return v.grabFrame().convertToFormat(QImage::Format_RGB32); }
    bool realMeshTicked(CMosk_3Ddoc& d) { return dialogOf(d).isChecked(curvedlg::IDC_REAL_MESH); }

    platform::testing::RecordingMessageSink messages;
    CMosk_3Ddoc doc2;
    std::unique_ptr<CMosk_3Dview> view2;
    std::string path2;
    std::unique_ptr<CMultiPolygon> shape;
};

}  // namespace

// Each window shows only the walls built along its own curve: the walls laid along the sheet's
// curve are not drawn in the lion's window, where they would stand across the view. "synth" in
// the lion's window lays them along its own curve, and "clear" there takes those away and leaves
// walls of the sheet's curve alone.
TEST_F(TwoCurveWindows, EachWindowShowsOnlyTheWallsBuiltAlongItsOwnCurve)
{
    ASSERT_NO_FATAL_FAILURE(drawSpline(doc2, {-40, 30, 0}, {40, -40, 0}));
    ASSERT_GT(g_currentCurve->curveLength(), 1.0f);
    ASSERT_NO_FATAL_FAILURE(drawSpline(doc, {-60, -30, 0}, {60, 30, 0}));
    const QImage lionBare = grabOf(*view2), sheetBare = grabOf(*view);

    clickIn(doc, curvedlg::IDC_SYNTH);
    const SynthesisContext& S = shape->synthesis();
    ASSERT_FALSE(S.m_WallPiecePoints.empty());
    // The sheet's window shows its walls, the lion's shows what it showed.
    const QImage sheetWalls = grabOf(*view);
    EXPECT_GT(differingPixels(sheetWalls, sheetBare), 500);
    EXPECT_EQ(differingPixels(grabOf(*view2), lionBare), 0);
    // "frameAlign" in the lion's window rebuilds no walls along its curve from the sheet's.
    {
        auto* edit = qobject_cast<QLineEdit*>(dialogOf(doc2).item(curvedlg::IDC_FRAME_ALIGN));
        ASSERT_NE(edit, nullptr);
        qmtest::StdoutCapture out;
        QTest::keyClicks(edit, "0.5");
    }
    EXPECT_EQ(differingPixels(grabOf(*view2), lionBare), 0);
    EXPECT_EQ(differingPixels(grabOf(*view), sheetWalls), 0);

    // "clear" in the lion's window: its curve goes, the sheet's walls stay.
    clickIn(doc2, curvedlg::IDC_CLEAR);
    EXPECT_EQ(g_currentCurve->numCtrlPts(), 0);
    EXPECT_FALSE(S.m_WallPiecePoints.empty());
    EXPECT_GT(differingPixels(grabOf(*view), sheetBare), 500);

    // A new curve there and "synth": the walls are laid along it, and the sheet's window no
    // longer shows the walls of its own curve (the shape lays one set of walls at a time).
    ASSERT_NO_FATAL_FAILURE(drawSpline(doc2, {-40, 30, 0}, {40, -40, 0}));
    const QImage lionCurve = grabOf(*view2);
    clickIn(doc2, curvedlg::IDC_SYNTH);
    ASSERT_FALSE(S.m_WallPiecePoints.empty());
    EXPECT_GT(differingPixels(grabOf(*view2), lionCurve), 500);
    EXPECT_EQ(differingPixels(grabOf(*view), sheetBare), 0);
    // "clear" there takes them with the curve.
    clickIn(doc2, curvedlg::IDC_CLEAR);
    EXPECT_TRUE(S.m_WallPiecePoints.empty());
    EXPECT_EQ(besidesFolds(), std::vector<std::string>());
}

// "real mesh" is each window's own: ticked in the sheet's window (over its slab), the lion's
// window's dialog comes up without it and its window shows no slab. In the sheet's window, "clear"
// takes the slab bent along the cleared curve, so that "synth" on a new curve shows its walls;
// "synth" along the curve of a slab shown shows the walls too, and the tick says so.
TEST_F(TwoCurveWindows, RealMeshIsEachWindowsOwnAndTheTickShowsWhatTheWindowShows)
{
    dialogOf(doc);
    const QImage empty = grabOf(*view);
    ASSERT_NO_FATAL_FAILURE(drawSpline(doc, {-60, -30, 0}, {60, 30, 0}));
    DocCurveTools& sheet = curveToolsOf(doc);
    // The slab "output" would build: the sheet's grid itself, in blue.
    auto slab = [this] {
        Enriched_polyhedron* m = nullptr;
        qmtest::StdoutCapture out;
        EXPECT_TRUE(LoadMesh(path, m, false, 1.0, true));
        view->storeRenderStyle(m);
        const float blue[3] = {0.1f, 0.3f, 0.9f};
        std::copy(blue, blue + 3, m->m_renderStyle.frontDiffuse);
        std::copy(blue, blue + 3, m->m_renderStyle.frontAmbient);
        return std::unique_ptr<Enriched_polyhedron>(m);
    };
    replaceCurveMesh(sheet, slab());
    const QImage sheetBare = grabOf(*view);
    clickIn(doc, curvedlg::IDC_REAL_MESH);
    ASSERT_TRUE(g_realMesh);
    EXPECT_TRUE(realMeshTicked(doc));
    const QImage sheetSlab = grabOf(*view);
    EXPECT_GT(differingPixels(sheetSlab, sheetBare), 500);

    // The lion's window: its dialog comes up unticked, and stays so when the sheet's comes back.
    EXPECT_FALSE(realMeshTicked(doc2));
    EXPECT_FALSE(g_realMesh);
    EXPECT_TRUE(realMeshTicked(doc));
    EXPECT_TRUE(g_realMesh);
    EXPECT_FALSE(realMeshTicked(doc2));

    // "clear": the slab bent along the cleared curve goes, and the tick with it.
    clickIn(doc, curvedlg::IDC_CLEAR);
    EXPECT_FALSE(sheet.curveMesh);
    EXPECT_EQ(g_paramCurve->m_curveMesh, nullptr);
    EXPECT_FALSE(realMeshTicked(doc));
    EXPECT_EQ(differingPixels(grabOf(*view), empty), 0);
    // A new curve and "synth": its walls show.
    ASSERT_NO_FATAL_FAILURE(drawSpline(doc, {-50, 20, 0}, {70, -30, 0}));
    const QImage newCurve = grabOf(*view);
    clickIn(doc, curvedlg::IDC_SYNTH);
    const QImage walls = grabOf(*view);
    EXPECT_GT(differingPixels(walls, newCurve), 500);

    // A slab along this curve, shown; "synth" again: the walls show and the box is unticked.
    replaceCurveMesh(sheet, slab());
    clickIn(doc, curvedlg::IDC_REAL_MESH);
    ASSERT_TRUE(realMeshTicked(doc));
    const QImage slabShown = grabOf(*view);
    EXPECT_GT(differingPixels(slabShown, walls), 500);
    clickIn(doc, curvedlg::IDC_SYNTH);
    EXPECT_FALSE(realMeshTicked(doc));
    EXPECT_TRUE(sheet.curveMesh);
    // The walls laid again (from the shape as the first "synth" left it, synthesized for "output"
    // to judge its walls), not the slab.
    const QImage wallsAgain = grabOf(*view);
    EXPECT_GT(differingPixels(wallsAgain, slabShown), 500);
    EXPECT_LT(differingPixels(wallsAgain, walls), differingPixels(wallsAgain, slabShown));
    // The lion's window never showed a slab or the sheet's walls, nor was it ticked.
    EXPECT_FALSE(realMeshTicked(doc2));
    EXPECT_EQ(besidesFolds(), std::vector<std::string>());
}

// A "synth" that lays nothing in one window leaves the walls of the other as they were, and its
// own window as it was: a curve shorter than a unit (as on a copy of the sheet scaled down), a
// search that finds no chain at the curve's length (and clears the path and moves the junction
// records on its way), and a step given up. The walls stand in the sheet's window, drawn as before
// (regions and contours, which are placed from the chain and its junction records at every paint),
// and the shape, its chain and its records are as they were.
TEST_F(TwoCurveWindows, ARefusedSynthInOneWindowLeavesEveryWindowsWallsAsTheyWere)
{
    ASSERT_NO_FATAL_FAILURE(drawSpline(doc, {-60, -30, 0}, {60, 30, 0}));
    clickIn(doc, curvedlg::IDC_SYNTH);
    SynthesisContext& S = shape->synthesis();
    ASSERT_FALSE(S.m_WallPiecePoints.empty());
    ASSERT_EQ(besidesFolds(), std::vector<std::string>());
    const QImage sheetWalls = grabOf(*view);
    const double shapeLength = S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x;
    const std::deque<int> chain = S.m_cagePath[0];
    const std::vector<Point2D> points = S.m_resultPoints[0];
    const std::vector<Point3D> wallPoints = S.m_WallPiecePoints;
    const float wallLength = S.m_WallCurveLength;
    const unsigned built = wallGeometry(S).builtVersion;
    const auto& placeChain = wallSynthesisSteps().resynthesizeAllCages;

    const struct {
        const char* name;
        Point3D a, b;
        // The search at the curve's length (null: the fixture's, which lays the chain).
        std::function<void(CMultiPolygon&, bool)> search;
        const char* box;
    } cases[] = {
        {"a curve shorter than a unit",
         {-0.36, 0, 0},
         {0.36, 0, 0},
         nullptr,
         "No assembly of the shape fits the curve: the curve is 0.737069 units long. The nearest length found that the "
         "shape fits is 2 units: draw a curve of about that length."},
        {"no chain at the curve's length",
         {-40, 30, 0},
         {40, -40, 0},
         [&S](CMultiPolygon&, bool) {
             S.m_cagePath[0].clear();
             S.m_cageOutcomes[0].atPresentLength = false;
             for (CPieceCut& cut : S.m_JoinCuts[0])
                 for (auto& p : cut.m_points)
                     p[0] += 500.0;
             for (Point2D& p : S.m_resultPoints[0])
                 p.x *= 0.5;
         },
         "No assembly of the shape fits the curve: the curve is 108.214 units long, and the shape fits no length from "
         "98 to 118 units either. Draw a curve of another length."},
        {"a step given up",
         {-40, 30, 0},
         {40, -40, 0},
         [&S](CMultiPolygon&, bool) {
             S.m_cagePath[0].clear();
             ++S.m_refusedSteps;  // its own box said why
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.messages.clear();
        clickIn(doc2, curvedlg::IDC_CLEAR);
        ASSERT_NO_FATAL_FAILURE(drawSpline(doc2, c.a, c.b));
        const QImage lionCurve = grabOf(*view2);
        if (c.search)
            wallSynthesisSteps().resynthesizeAllCages = c.search;
        clickIn(doc2, curvedlg::IDC_SYNTH);
        wallSynthesisSteps().resynthesizeAllCages = placeChain;
        if (c.box) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, c.box);
        } else {
            EXPECT_EQ(besidesFolds(), std::vector<std::string>());
        }
        EXPECT_EQ(differingPixels(grabOf(*view2), lionCurve), 0);
        EXPECT_EQ(differingPixels(grabOf(*view), sheetWalls), 0);
        EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, shapeLength);
        EXPECT_EQ(S.m_cagePath[0], chain);
        EXPECT_EQ(S.m_resultPoints[0].size(), points.size());
        for (size_t j = 0; j < points.size() && j < S.m_resultPoints[0].size(); ++j)
            EXPECT_EQ(S.m_resultPoints[0][j].x, points[j].x) << j;
        EXPECT_EQ(S.m_WallPiecePoints.size(), wallPoints.size());
        EXPECT_EQ(S.m_WallCurveLength, wallLength);
        EXPECT_EQ(wallGeometry(S).builtVersion, built);
    }
}

// The status bar counts the mesh each window shows: the document's mesh, or the curve mesh while
// "real mesh" shows it in its place; also after a click in the view and after the other window
// was worked in (each brings its window's counts, as the window's activation does).
TEST_F(TwoCurveWindows, TheStatusBarCountsTheMeshEachWindowShows)
{
    meshtest::RecordingStatusPanes panes;
    // A click in the view, which gives it the keyboard focus (its window active).
    auto clickView = [](CMosk_3Dview& v) {
        v.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
        v.clearFocus();
        QWidget* c = v.canvas();
        qmtest::StdoutCapture out;
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        ASSERT_TRUE(v.hasFocus());
    };
    auto counts = [&panes] { return panes.paneText(4) + " " + panes.paneText(7); };
    const std::string sheetCounts = "#v 9, #f 8, #e 16 [-100.0000, -100.0000, 0.0000]";
    const std::string lionCounts = "#v 9, #f 8, #e 16 [-50.0000, -50.0000, 0.0000]";
    const std::string slabCounts = "#v 14, #f 24, #e 36 [-43.3013, -37.5000, -50.0000]";
    ASSERT_NO_FATAL_FAILURE(drawSpline(doc, {-60, -30, 0}, {60, 30, 0}));
    ASSERT_NO_FATAL_FAILURE(clickView(*view));
    EXPECT_EQ(counts(), sheetCounts);

    // A slab as "output" would load it (a sphere here), shown by "real mesh".
    Enriched_polyhedron* m = nullptr;
    const std::string slabPath = dir.file("slab.off");
    qmtest::writeFile(slabPath, meshtest::sphereOff(50.0, 3, 6));
    {
        qmtest::StdoutCapture out;
        ASSERT_TRUE(LoadMesh(slabPath, m, false, 1.0, true));
    }
    replaceCurveMesh(curveToolsOf(doc), std::unique_ptr<Enriched_polyhedron>(m));
    clickIn(doc, curvedlg::IDC_REAL_MESH);
    ASSERT_TRUE(g_realMesh);
    EXPECT_EQ(counts(), slabCounts);
    ASSERT_NO_FATAL_FAILURE(clickView(*view));
    EXPECT_EQ(counts(), slabCounts);

    // The other window shows its own mesh; back in the first, the slab is counted again.
    ASSERT_NO_FATAL_FAILURE(clickView(*view2));
    EXPECT_EQ(counts(), lionCounts);
    ASSERT_NO_FATAL_FAILURE(clickView(*view));
    EXPECT_EQ(counts(), slabCounts);

    // Unticked: the sheet is counted, after a click too.
    clickIn(doc, curvedlg::IDC_REAL_MESH);
    ASSERT_FALSE(g_realMesh);
    EXPECT_EQ(counts(), sheetCounts);
    ASSERT_NO_FATAL_FAILURE(clickView(*view));
    EXPECT_EQ(counts(), sheetCounts);
    EXPECT_EQ(besidesFolds(), std::vector<std::string>());
}

TEST_F(CurveGL, TheCurveMeshIsShadedAndEdgedAsTheViewDrawsMeshes)
{
    COptionFormView form;
    view->setOptionView(&form);
    form.OnInitialUpdate();
    view->m_showAxes = false;
    ASSERT_NO_FATAL_FAILURE(openWithDialog(sphereOff()));
    DocCurveTools& tools = curveToolsOf(doc);
    g_realMesh = true;
    auto click = [&form](int id) {
        auto* b = qobject_cast<QAbstractButton*>(form.item(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    };
    auto grab = [this] { return view->grabFrame().convertToFormat(QImage::Format_RGB32); };

    // The curve mesh keeps the style it was made with (smooth): the view's option decides.
    Enriched_polyhedron* curveMesh = nullptr;
    {
        qmtest::StdoutCapture out;
        ASSERT_TRUE(LoadMesh(path, curveMesh, true, doc.m_normalizeFactor, true));
    }
    replaceCurveMesh(tools, std::unique_ptr<Enriched_polyhedron>(curveMesh));
    // Blue, over the document's yellow sphere; only its edges are grey.
    view->storeRenderStyle(curveMesh);
    const float blue[3] = {0.1f, 0.3f, 0.9f};
    std::copy(blue, blue + 3, curveMesh->m_renderStyle.frontDiffuse);
    std::copy(blue, blue + 3, curveMesh->m_renderStyle.frontAmbient);
    ASSERT_TRUE(curveMesh->m_renderStyle.smooth);
    const int facets = static_cast<int>(curveMesh->size_of_facets());

    struct Mode {
        bool smooth;
        int renderMode;
    } modes[] = {{true, form3d::IDC_FACES},
                 {false, form3d::IDC_FACES},
                 {false, form3d::IDC_FACES_LINES},
                 {true, form3d::IDC_FACES_LINES}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(std::string(m.smooth ? "smooth " : "flat ") + std::to_string(m.renderMode));
        if (view->m_style.smooth != m.smooth)
            click(form3d::IDC_SMOOTH);
        ASSERT_EQ(view->m_style.smooth, m.smooth);
        click(m.renderMode);
        g_realMesh = false;
        const QImage without = grab();
        g_realMesh = true;
        const QImage image = grab();
        // Drawn at all: most of the sphere's pixels change.
        EXPECT_GT(differingPixels(image, without), 4000);
        if (m.renderMode == form3d::IDC_FACES) {
            // Flat: one colour per facet (one per ring of this sphere, seen along its axis);
            // smooth: the colours run across the facets.
            if (m.smooth)
                EXPECT_GT(colours(image), facets / 2);
            else
                EXPECT_LT(colours(image), 16);
        } else {
            // The edges show over the faces (which lie nearer by the curve-mesh offset): as many
            // edge pixels as the view's own mesh shows in its own grey.
            EXPECT_GT(greyPixels(image, 115), greyPixels(without, 78) * 9 / 10);
        }
    }
    replaceCurveMesh(tools, nullptr);
}

TEST_F(CurveGL, AddAfterInsertsAControlPointWhereThePickingClickMeetsTheMesh)
{
    ASSERT_NO_FATAL_FAILURE(openWithDialog(meshtest::gridOff(1.0)));
    ASSERT_TRUE(g_isParamCurve);
    auto click = [this](int id) { clickDialog(id); };
    auto ctrl = [](int i) {
        Point3D p;
        EXPECT_TRUE(g_paramCurve->ctrlPt3D(i, p)) << i;
        return p;
    };
    view->runCommand(view3d::ID_PICKING);
    ASSERT_EQ(view->m_mode, kModePicking);
    ASSERT_TRUE(view->m_settingPoints);
    // Point setting: two corners of the grid.
    clickAt(-0.5, -0.5);
    clickAt(0.5, 0.5);
    ASSERT_EQ(g_paramCurve->numCtrlPts(), 2);

    // Point setting off, "add after" with the first point chosen: a click inside a facet
    // inserts the point there, after the first, and the mode ends.
    click(curvedlg::IDC_SET_POINTS);
    ASSERT_FALSE(view->m_settingPoints);
    g_paramCurve->m_selectedCtrlPt = 0;
    click(curvedlg::IDC_ADD_AFTER);
    ASSERT_TRUE(g_paramCurve->m_addAfterMode);
    clickAt(0.3, -0.2);
    ASSERT_EQ(g_paramCurve->numCtrlPts(), 3);
    EXPECT_FALSE(g_paramCurve->m_addAfterMode);
    const double pixel = view->modelUnitsPerPixel();
    const struct {
        double x, y;
    } expected[] = {{-0.5, -0.5}, {0.3, -0.2}, {0.5, 0.5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ctrl(i).x, expected[i].x, pixel) << i;
        EXPECT_NEAR(ctrl(i).y, expected[i].y, pixel) << i;
        EXPECT_NEAR(ctrl(i).z, 0.0, 1e-9) << i;
    }
    // Without the mode the same click adds nothing.
    clickAt(0.3, 0.2);
    EXPECT_EQ(g_paramCurve->numCtrlPts(), 3);
}

// A picking click that adds no curve point says why, on the console and in the status bar, and the
// curve keeps its points: a click beside the mesh, a click on the mesh in "add after" mode with no
// control point selected, and a click between the mesh's vertices with the "3d bezier" current.
TEST_F(CurveGL, AClickThatAddsNoCurvePointSaysWhy)
{
    meshtest::RecordingStatusPanes panes;
    ASSERT_NO_FATAL_FAILURE(openWithDialog(meshtest::gridOff(1.0)));
    view->runCommand(view3d::ID_PICKING);
    ASSERT_TRUE(view->m_settingPoints);
    ASSERT_NO_FATAL_FAILURE(clickAt(-0.5, -0.5));
    ASSERT_EQ(g_paramCurve->numCtrlPts(), 1);
    const struct {
        const char* name;
        std::function<void()> before;
        double x, y;
        const char* said;
    } rows[] = {
        {"beside the mesh", [] {}, 2.0, 2.0, "No curve point added: the click is off the mesh."},
        {"add after, no point selected",
         [this] {
             clickDialog(curvedlg::IDC_SET_POINTS);
             g_paramCurve->m_selectedCtrlPt = -1;
             clickDialog(curvedlg::IDC_ADD_AFTER);
         },
         0.3, -0.2, "No curve point added: no control point is selected to add after."},
        {"the 3d bezier between vertices",
         [this] {
             g_paramCurve->m_addAfterMode = false;
             clickDialog(curvedlg::IDC_SET_POINTS);
             clickDialog(curvedlg::IDC_BEZIER);
         },
         0.25, 0.2,
         "No curve point added: the \"3d bezier\" curve takes its points at the mesh's vertices; click on a vertex."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.before();
        const int points = g_currentCurve->numCtrlPts();
        std::string console;
        ASSERT_NO_FATAL_FAILURE(clickAt(row.x, row.y, 0.0, &console));
        EXPECT_EQ(g_currentCurve->numCtrlPts(), points);
        EXPECT_NE(console.find(std::string(row.said) + "\n"), std::string::npos) << console;
        EXPECT_EQ(panes.paneText(0), row.said);
    }
}

TEST_F(CurveGL, TheDialogsDisplayControlsRepaintTheCanvas)
{
    ASSERT_NO_FATAL_FAILURE(openWithDialog(meshtest::gridOff(1.0)));
    auto click = [this](int id) { clickDialog(id); };
    click(curvedlg::IDC_BEZIER);
    g_bezierCurve->addCtrlPts_t({-0.4, -0.4, 0}, {0.2, 0, 0});
    g_bezierCurve->addCtrlPts_t({0.4, 0.3, 0}, {0.2, 0, 0});
    QTest::qWait(50);
    QSignalSpy frames(view->canvas(), &QOpenGLWidget::frameSwapped);
    for (int id : {curvedlg::IDC_CTRL_POINTS, curvedlg::IDC_LOCAL_FRAME, curvedlg::IDC_SHOW_CURVE, curvedlg::IDC_C2,
                   curvedlg::IDC_CLEAR}) {
        SCOPED_TRACE(id);
        frames.clear();
        click(id);
        EXPECT_TRUE(frames.count() > 0 || frames.wait(2000));
    }
    EXPECT_EQ(g_bezierCurve->numCtrlPts(), 0);  // "clear"
}

// A picking click adds or drags curve points only while the document's "3d curve" dialog is
// shown: put away with its close button, its point setting and its "set dragging" leave the
// clicks to the view, which then picks what its option form shows; shown again, they are back.
TEST_F(CurveGL, ADialogPutAwayTakesNoClicks)
{
    COptionFormView form;
    view->setOptionView(&form);
    form.OnInitialUpdate();
    ASSERT_NO_FATAL_FAILURE(openWithDialog(meshtest::gridOff(1.0)));
    CDLG_3DCurve* dialog = curveToolsOf(doc).dialog.get();
    ASSERT_NE(dialog, nullptr);
    view->runCommand(view3d::ID_PICKING);
    ASSERT_TRUE(view->m_settingPoints);
    clickAt(-0.3, -0.2);
    ASSERT_EQ(g_paramCurve->numCtrlPts(), 1);

    // Closed with its ×: point setting stays ticked, but a click adds nothing.
    dialog->close();
    ASSERT_FALSE(dialog->isVisible());
    clickAt(0.3, 0.2);
    EXPECT_EQ(g_paramCurve->numCtrlPts(), 1);
    // Shown again: clicks add points.
    doc.runCommand(doc3d::ID_SPACE_CURVE);
    ASSERT_TRUE(dialog->isVisible());
    clickAt(0.3, 0.2);
    EXPECT_EQ(g_paramCurve->numCtrlPts(), 2);

    // The form picks facets; then "set dragging" is ticked and the dialog closed.
    auto* pickType = qobject_cast<QComboBox*>(form.item(form3d::IDC_PICK_TYPE));
    ASSERT_NE(pickType, nullptr);
    pickType->setCurrentIndex(2);
    ASSERT_EQ(pickType->currentText(), QStringLiteral("2.Faces"));
    form.onSelchangePickType();
    clickDialog(curvedlg::IDC_SET_DRAGGING);
    ASSERT_EQ(view->m_pickType, 10);
    dialog->close();
    std::string console;
    Enriched_polyhedron* mesh = doc.m_pMesh;
    ASSERT_NE(mesh, nullptr);
    // (The curve's own clicks pick the facets they place points on.)
    const std::size_t picked = mesh->m_pickedFacets.size();
    // Inside three facets of the grid that no curve point lies in.
    const double facetCentres[][2] = {{-0.4, 0.35}, {0.1, 0.4}, {-0.1, -0.4}};
    for (const auto& c : facetCentres)
        clickAt(c[0], c[1], 0.0, &console);
    EXPECT_EQ(mesh->m_pickedFacets.size(), picked + 3);
    ASSERT_GE(view->m_lastFacet, 0);
    EXPECT_EQ(form.pickInfo(),
              "F idx: " + std::to_string(view->m_lastFacet) + "\nF amt: " + std::to_string(picked + 3) + "\n");
    EXPECT_EQ(console.find("pickCtrlPts"), std::string::npos) << console;
    EXPECT_EQ(g_paramCurve->numCtrlPts(), 2);

    // Shown again, "set dragging" is in force: the click picks the control point under it.
    doc.runCommand(doc3d::ID_SPACE_CURVE);
    ASSERT_TRUE(dialog->isVisible());
    console.clear();
    clickAt(0.3, 0.2, 0.0, &console);
    EXPECT_NE(console.find("pickCtrlPts_by_ray"), std::string::npos) << console;
    EXPECT_EQ(mesh->m_pickedFacets.size(), picked + 3);
    EXPECT_EQ(g_paramCurve->m_selectedCtrlPt, 1);
}

namespace {

// A strip folded over itself: the lower half faces the eye, the upper half (over it, 0.3 higher)
// turns away from it.
std::string foldedStripOff()
{
    // Lower layer: x = -0.5, 0, 0.5 at z = 0; upper layer: x = 0, -0.5 at z = 0.3, joined to the
    // lower layer's edge at x = 0.5.
    const double xs[] = {-0.5, 0.0, 0.5, 0.0, -0.5};
    const double zs[] = {0.0, 0.0, 0.0, 0.3, 0.3};
    std::string off = "OFF\n10 8 0\n";
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            off += std::to_string(xs[c]) + " " + std::to_string(r - 0.5) + " " + std::to_string(zs[c]) + "\n";
    for (int c = 0; c < 4; ++c) {
        const int a = c, b = c + 1, d = c + 5, e = c + 6;
        off += "3 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(e) + "\n";
        off += "3 " + std::to_string(a) + " " + std::to_string(e) + " " + std::to_string(d) + "\n";
    }
    return off;
}

}  // namespace

// A curve point goes on the surface the user sees where he clicks: with back faces drawn
// ("cullback" off) on the folded-over half, which turns away from the eye; with back faces culled
// that half is not drawn and the point goes on the half below.
TEST_F(CurveGL, ACurvePointGoesOnTheSurfaceTheViewDraws)
{
    ASSERT_NO_FATAL_FAILURE(openWithDialog(foldedStripOff()));
    ASSERT_NE(g_paramCurve->surfaceMap(), nullptr);
    view->runCommand(view3d::ID_PICKING);
    ASSERT_TRUE(view->m_settingPoints);
    // The mesh as the document holds it (centred on opening): the upper half at the top of its
    // box, the lower one at the bottom.
    Enriched_polyhedron* mesh = doc.m_pMesh;
    ASSERT_NE(mesh, nullptr);
    mesh->computeBoundingBox();
    const double top = mesh->m_boxMax[2], bottom = mesh->m_boxMin[2];
    ASSERT_NEAR(top - bottom, 0.3, 1e-6);
    // The eye looks down the z axis onto the folded-over half.
    Vec3 high{}, low{};
    ASSERT_TRUE(view->projectPoint({-0.25, 0.1, top}, high));
    ASSERT_TRUE(view->projectPoint({-0.25, 0.1, bottom}, low));
    ASSERT_NEAR(high[0], low[0], 0.5);
    ASSERT_NEAR(high[1], low[1], 0.5);
    const double pixel = view->modelUnitsPerPixel();
    auto ctrl = [](int i) {
        Point3D p;
        EXPECT_TRUE(g_paramCurve->ctrlPt3D(i, p)) << i;
        return p;
    };
    struct Case {
        bool cullBack;
        double z;
    } cases[] = {{false, top}, {true, bottom}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cullBack ? "cullback" : "back faces drawn");
        view->m_style.cullBack = c.cullBack;
        g_paramCurve->clear();
        clickAt(-0.25, 0.1, c.z);
        ASSERT_EQ(g_paramCurve->numCtrlPts(), 1);
        EXPECT_NEAR(ctrl(0).x, -0.25, 2 * pixel);
        EXPECT_NEAR(ctrl(0).y, 0.1, 2 * pixel);
        EXPECT_NEAR(ctrl(0).z, c.z, 1e-6);
    }
}
