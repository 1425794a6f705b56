// The bundled ladder laid along curves on the bundled sheet in two real 3D windows (OpenGL, Xvfb),
// with the real cage drivers: each window's curve decides whether the ladder is laid as a ring or a
// strip, whichever window was worked in before; and a "synth" that lays nothing along the window's
// own edited curve leaves what the window shows as it was.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include "curves/CurveGlobals.h"
#include "curves/CurveOutput.h"
#include "curves/MeshParamMap.h"
#include "curves/ParamCurve.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/Mosk2DDoc.h"
#include "linedrawing/MultiPolygon.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "platform/testing/Fakes.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "synthesis/Walls3D.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/CurveViewFixture.h"
#include "tests/curves/LadderOnSheet.h"
#include "tests/curves/LadderOnSheetGL.h"
#include "tests/mesh3d/GLViewTestUtil.h"
#include "tests/mesh3d/MeshTestUtil.h"
#include "tests/synthesis/SynthesisTestUtil.h"

using namespace curvedlg;

namespace {

constexpr int kViewSize = 160;

using curvetest::differingPixels;
using curvetest::sheetVertex;

// Two 3D windows, each on its own copy of the bundled sheet with its "3d curve" dialog, and the
// bundled ladder initialised in a 2D document that both windows lay along their curves.
class LadderOnTwoSheets : public curvetest::LadderOnSheetGL {
protected:
    LadderOnTwoSheets() : LadderOnSheetGL(kViewSize) {}
    void SetUp() override
    {
        LadderOnSheetGL::SetUp();
        if (!view)
            return;
        view2 = std::make_unique<CMosk_3Dview>();
        ASSERT_TRUE(meshtest::showView(*view2, doc2, kViewSize));
        ASSERT_NO_FATAL_FAILURE(openSheet(doc2));
        ASSERT_NO_FATAL_FAILURE(curvetest::openAndLinkLadder(ladder, samples));
    }
    void TearDown() override
    {
        doc2.m_curveTools.reset();
        view2.reset();
        LadderOnSheetGL::TearDown();
    }
    // Clicks in `v` on the sheet's vertices nearest to the points, as the view's point setting
    // takes a click on a vertex.
    void clickSheet(CMosk_3Dview& v, std::initializer_list<std::pair<double, double>> points)
    {
        for (const auto& [x, y] : points) {
            v.m_lastVertex = sheetVertex(x, y);
            qmtest::StdoutCapture out;
            mesh3DViewHooks().curveEditClick(v, 10, 10);
        }
    }
    static QImage grabOf(CMosk_3Dview& v) { return v.grabFrame().convertToFormat(QImage::Format_RGB32); }

    CMosk_3Ddoc doc2;
    std::unique_ptr<CMosk_3Dview> view2;
};

// The lengths a "real mesh" bend writes on the console: "real length=<strip>,curve length=<curve>".
bool bentLengths(const std::string& console, double& strip, double& curve)
{
    const size_t at = console.find("real length=");
    return at != std::string::npos &&
           std::sscanf(console.c_str() + at, "real length=%lf,curve length=%lf", &strip, &curve) == 2;
}

}  // namespace

// A ring laid along a closed curve in the first window ("close/open", "synth", "output", "real
// mesh"); then, in the second window, an open curve of two points that was never closed: "synth",
// "output" and "real mesh" lay the ladder there as a strip of the open curve's length (not the
// ring, bent over the first part of the curve), and the first window still shows its ring. Back in
// the first window, "synth" lays a ring again.
TEST_F(LadderOnTwoSheets, EachWindowsCurveDecidesRingOrStrip)
{
    const SynthesisContext& S = ladder.lines()->synthesis();
    // A round loop: the walls along a loop with tighter turns would fold over themselves.
    ASSERT_NO_FATAL_FAILURE(clickSheet(*view, {{97.5, 0}, {82.5, 45}, {45, 82.5}, {0, 97.5}, {-45, 82.5}, {-82.5, 45},
                                               {-97.5, 0}, {-82.5, -45}, {-45, -82.5}, {0, -97.5}, {45, -82.5},
                                               {82.5, -45}}));
    const std::string closing = clickIn(doc, IDC_CLOSE_OPEN);
    ASSERT_TRUE(g_paramCurve->m_closed);
    EXPECT_EQ(closing, "the curve is closed: its last point joins its first\n");
    const float ringLength = g_paramCurve->curveLength();
    EXPECT_NEAR(ringLength, 600.781, 1e-3);
    clickIn(doc, IDC_SYNTH);
    clickIn(doc, IDC_OUTPUT);
    ASSERT_TRUE(messages.messages.empty()) << boxes();
    Enriched_polyhedron* ring = curveToolsOf(doc).curveMesh.get();
    ASSERT_NE(ring, nullptr);
    ring->computeBoundingBox();
    // The ladder's 60 units across the circle of the curve's length (radius 95.617).
    EXPECT_NEAR(ring->m_boxMin[0], -125.617, 1e-3);
    EXPECT_NEAR(ring->m_boxMax[0], 125.617, 1e-3);
    clickIn(doc, IDC_REAL_MESH);
    ASSERT_TRUE(dialogOf(doc).isChecked(IDC_REAL_MESH));
    const QImage ringShown = grabOf(*view);

    // The second window: an open curve about the ladder's length.
    ASSERT_NO_FATAL_FAILURE(clickSheet(*view2, {{-135, 0}, {135, 0}}));
    ASSERT_FALSE(g_paramCurve->m_closed);
    const float stripLength = g_paramCurve->curveLength();
    EXPECT_NEAR(stripLength, 273.205, 1e-3);
    clickIn(doc2, IDC_SYNTH);
    ASSERT_TRUE(messages.messages.empty()) << boxes();
    EXPECT_TRUE(g_notLoopy);
    EXPECT_FALSE(wallGeometry(ladder.lines()->synthesis()).builtLoop);
    EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, stripLength, 0.05);
    clickIn(doc2, IDC_OUTPUT);
    ASSERT_TRUE(messages.messages.empty()) << boxes();
    Enriched_polyhedron* strip = curveToolsOf(doc2).curveMesh.get();
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip, ring);
    strip->computeBoundingBox();
    // A strip about as long as the curve, the ladder's 60 units high.
    EXPECT_NEAR(strip->m_boxMax[0] - strip->m_boxMin[0], 273.348, 1e-3);
    EXPECT_NEAR(strip->m_boxMax[1] - strip->m_boxMin[1], 60.0, 1e-3);
    const std::string bending = clickIn(doc2, IDC_REAL_MESH);
    double bentStrip = 0.0, bentCurve = 0.0;
    ASSERT_TRUE(bentLengths(bending, bentStrip, bentCurve)) << bending;
    EXPECT_NEAR(bentStrip, 273.348, 1e-3);
    EXPECT_NEAR(bentCurve, stripLength, 1e-3);
    // Bent along the whole curve: from near its start to near its end.
    strip->computeBoundingBox();
    EXPECT_NEAR(strip->m_boxMin[0], -135.0, 5.0);
    EXPECT_NEAR(strip->m_boxMax[0], 135.0, 5.0);

    // The first window shows its ring as before, and lays a ring again.
    EXPECT_EQ(differingPixels(grabOf(*view), ringShown), 0);
    clickIn(doc, IDC_SYNTH);
    ASSERT_TRUE(messages.messages.empty()) << boxes();
    EXPECT_FALSE(g_notLoopy);
    EXPECT_TRUE(wallGeometry(ladder.lines()->synthesis()).builtLoop);
    EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, ringLength, 0.05);
}

// In one window: "synth", "output" and "real mesh" along an open curve; then the curve edited so
// that no assembly of the ladder fits it (its second point moved near the first) and "synth"
// pressed: a box says so, and the "real mesh" tick, the slab shown, the walls, the status bar and
// the window's picture are as they were.
TEST_F(LadderOnTwoSheets, ARefusedSynthOnTheWindowsOwnEditedCurveChangesNothingShown)
{
    meshtest::RecordingStatusPanes panes;
    const SynthesisContext& S = ladder.lines()->synthesis();
    ASSERT_NO_FATAL_FAILURE(clickSheet(*view, {{-135, 0}, {135, 0}}));
    clickIn(doc, IDC_SYNTH);
    clickIn(doc, IDC_OUTPUT);
    clickIn(doc, IDC_REAL_MESH);
    ASSERT_TRUE(messages.messages.empty()) << boxes();
    DocCurveTools& tools = curveToolsOf(doc);
    Enriched_polyhedron* slab = tools.curveMesh.get();
    ASSERT_NE(slab, nullptr);
    ASSERT_TRUE(dialogOf(doc).isChecked(IDC_REAL_MESH));

    // The second point moved 45 units from the first.
    g_paramCurve->setCtrlPtUV(1, g_paramCurve->surfaceMap()->param(sheetVertex(-90, 0)));
    const float shortLength = g_paramCurve->curveLength();
    ASSERT_LT(shortLength, 50.0f);
    view->repaintNow();
    const QImage before = grabOf(*view);
    const std::string countsBefore = panes.paneText(3) + panes.paneText(4) + panes.paneText(7);
    const unsigned built = wallGeometry(ladder.lines()->synthesis()).builtVersion;
    const std::vector<Point3D> wallPoints = S.m_WallPiecePoints;

    clickIn(doc, IDC_SYNTH);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "No assembly of the shape fits the curve: the curve is 46.046 units long, and the shape fits no length "
              "from 36 to 56 units either. Draw a curve of another length.");
    EXPECT_TRUE(dialogOf(doc).isChecked(IDC_REAL_MESH));
    EXPECT_TRUE(g_realMesh);
    EXPECT_EQ(tools.curveMesh.get(), slab);
    EXPECT_EQ(g_paramCurve->m_curveMesh, slab);
    EXPECT_EQ(wallGeometry(ladder.lines()->synthesis()).builtVersion, built);
    EXPECT_EQ(S.m_WallPiecePoints.size(), wallPoints.size());
    EXPECT_EQ(panes.paneText(3) + panes.paneText(4) + panes.paneText(7), countsBefore);
    EXPECT_EQ(differingPixels(grabOf(*view), before), 0);
}

// With "synthing" on and "real mesh" showing the ring built along a round loop, a control point
// dragged with the mouse (left Ctrl held, "set dragging" ticked) to the sheet's centre pulls the
// loop into a dent where the bent walls fold over themselves. No box comes up at a mouse step,
// where it would take the rest of the drag: every step moves the point, the status bar names the
// fold during the drag, and one box says it when the button is released.
TEST_F(LadderOnTwoSheets, AFoldMadeByDraggingAPointIsSaidInABoxWhenTheButtonIsReleased)
{
    meshtest::RecordingStatusPanes panes;
    ASSERT_NO_FATAL_FAILURE(clickSheet(*view, {{97.5, 0}, {82.5, 45}, {45, 82.5}, {0, 97.5}, {-45, 82.5}, {-82.5, 45},
                                               {-97.5, 0}, {-82.5, -45}, {-45, -82.5}, {0, -97.5}, {45, -82.5},
                                               {82.5, -45}}));
    clickIn(doc, IDC_CLOSE_OPEN);
    clickIn(doc, IDC_SYNTH);
    clickIn(doc, IDC_OUTPUT);
    clickIn(doc, IDC_SYNTHING);
    clickIn(doc, IDC_REAL_MESH);
    clickIn(doc, IDC_SET_DRAGGING);
    ASSERT_TRUE(g_curveSynthing && g_realMesh);
    ASSERT_EQ(view->m_pickType, 10);
    ASSERT_TRUE(messages.messages.empty()) << boxes();
    if (view->m_mode != kModePicking)
        view->runCommand(view3d::ID_PICKING);
    ASSERT_EQ(view->m_mode, kModePicking);

    auto windowPoint = [this](const Point3D& p) {
        Vec3 w{};
        EXPECT_TRUE(view->projectPoint({p.x, p.y, p.z}, w));
        return QPointF(std::round(w[0]), std::round(kViewSize - w[1]));
    };
    auto mouse = [this](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QWidget* c = view->canvas();
        QMouseEvent e(type, p, c->mapToGlobal(p), button, buttons, Qt::ControlModifier);
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        QApplication::sendEvent(c, &e);
    };
    Point3D top;
    ASSERT_TRUE(g_paramCurve->ctrlPt3D(3, top));
    const QPointF from = windowPoint(top);
    doc.m_pMesh->ensureIndexed();
    const Enriched_polyhedron::Point& middle = doc.m_pMesh->m_vertexHandles.at(sheetVertex(0, 0))->point();
    const QPointF to = windowPoint(Point3D(middle.x(), middle.y(), middle.z()));
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(view->m_lastCurvePoint, 3);
    constexpr int kSteps = 30;
    for (int k = 1; k <= kSteps; ++k) {
        mouse(QEvent::MouseMove, from + (to - from) * (static_cast<double>(k) / kSteps), Qt::NoButton, Qt::LeftButton);
        ASSERT_TRUE(messages.messages.empty()) << "at mouse step " << k << ": " << boxes();
    }
    EXPECT_EQ(panes.paneText(0).rfind("The curve mesh folds over itself: at ", 0), 0u) << panes.paneText(0);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(messages.messages.size(), 1u) << boxes();
    EXPECT_EQ(messages.messages[0].title, "WARNING");
    EXPECT_EQ(messages.messages[0].text.rfind("The curve mesh folds over itself: at ", 0), 0u)
        << messages.messages[0].text;
    // The point went where the last mouse step took it: no step was lost.
    Point3D moved;
    ASSERT_TRUE(g_paramCurve->ctrlPt3D(3, moved));
    EXPECT_LT(std::hypot(moved.x - middle.x(), moved.y - middle.y()), 7.5);
    // A click there afterwards says nothing more.
    mouse(QEvent::MouseButtonPress, to, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(messages.messages.size(), 1u) << boxes();
}
