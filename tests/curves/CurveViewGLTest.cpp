// The Bézier spline edited in a real 3D view (OpenGL, Xvfb) through the "3d curve" dialog and the
// mouse: control points added on mesh vertices, picked again, and drawn, on meshes of different
// sizes fitted into the view as they open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

#include "curves/Bezier3DSpline.h"
#include "curves/CurveGlobals.h"
#include "curves/ParamCurve.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ViewHooks.h"
#include "platform/testing/Fakes.h"
#include "support/AppSettings.h"
#include "support/Messages.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/Walls3D.h"
#include "support/gl/GLBitmapFont.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/CurveViewFixture.h"
#include "tests/mesh3d/GLViewTestUtil.h"
#include "tests/mesh3d/MeshTestUtil.h"
#include "tests/synthesis/SynthesisTestUtil.h"
#include "tests/synthesis/WallsTestUtil.h"

using namespace curvedlg;

namespace {

constexpr int kSize = 200;

class CurveInView : public curvetest::CurveViewFixture {
protected:
    CurveInView() : CurveViewFixture(kSize) {}
    void SetUp() override
    {
        CurveViewFixture::SetUp();
        if (view)
            view->m_showAxes = false;
    }
    // Opens the grid of `size` units in the given projection as the application does (the view
    // fits it), opens the "3d curve" dialog, takes the curve of `curveButton` and enters picking.
    void openGrid(double size, int curveButton = IDC_BEZIER, bool ortho = true)
    {
        openMesh(meshtest::gridOff(size), curveButton, ortho);
    }
    // The same with the mesh of the OFF text `off`.
    void openMesh(const std::string& off, int curveButton, bool ortho)
    {
        view->setOrthographic(ortho);
        qmtest::writeFile(dir.file("grid.off"), off);
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        ASSERT_TRUE(doc.OnOpenDocument(dir.file("grid.off")));
        doc.runCommand(doc3d::ID_SPACE_CURVE);
        click(curveButton);
        ASSERT_EQ(g_currentCurve, curveButton == IDC_BEZIER ? static_cast<spaceCurve_Base*>(g_bezierCurve)
                                                            : static_cast<spaceCurve_Base*>(g_paramCurve));
        if (view->m_mode != kModePicking)
            view->runCommand(view3d::ID_PICKING);
        ASSERT_EQ(view->m_mode, kModePicking);
        ASSERT_TRUE(view->m_settingPoints);
        ASSERT_EQ(view->m_pickType, 1);
    }
    void openGridAndSpline(double size) { openGrid(size); }
    void closeGrid()
    {
        doc.m_curveTools.reset();
        g_bezierCurve->clear();
        g_paramCurve->clear();
        doc.releaseAllMeshes();
    }
    void click(int id)
    {
        auto* b = qobject_cast<QAbstractButton*>(curveToolsOf(doc).dialog->item(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void clickView(QPointF at)
    {
        const QPointF p(qRound(at.x()), qRound(at.y()));
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* c = view->canvas();
        QMouseEvent e(type, p, c->mapToGlobal(p), button, buttons, mods);
        QApplication::sendEvent(c, &e);
    }
    bool checked(int id) { return qobject_cast<QAbstractButton*>(curveToolsOf(doc).dialog->item(id))->isChecked(); }
    // The window point (y downwards) of a model point.
    QPointF windowPoint(const Vec3f& p)
    {
        Vec3 w{};
        EXPECT_TRUE(view->projectPoint({p.x, p.y, p.z}, w));
        return {w[0], kSize - w[1]};
    }
    QImage grab() { return view->grabFrame().convertToFormat(QImage::Format_RGB32); }

};

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

}  // namespace

TEST_F(CurveInView, ControlPointsOnAFittedMeshHaveHandlesAndPickBoundsOfTheSamePixelsAtEverySizeAndProjection)
{
    // The grid fills the same pixels whatever its size; a control point added on a vertex gets
    // handles 20 pixels long along the screen's x, its pick bound stays a few pixels wide, and its
    // frame arrows (20 pixels) stay near the curve; in both projections.
    for (const bool ortho : {true, false}) {
        const QImage* reference = nullptr;
        QImage first;
        for (const double size : {1.0, 0.01, 4.0, 10000.0}) {
            SCOPED_TRACE(std::string(ortho ? "orthographic, " : "perspective, ") + std::to_string(size));
            ASSERT_NO_FATAL_FAILURE(openGrid(size, IDC_BEZIER, ortho));
            const double h = size / 2;
            // The centre vertex, then the lower left and upper right corners.
            const float hf = static_cast<float>(h);
            clickView(windowPoint({0, 0, 0}));
            ASSERT_EQ(g_currentCurve->numCtrlPts(), 1);
            const BezierRecord rec = g_bezierCurve->records().front();
            const QPointF c = windowPoint(rec.c), a = windowPoint(rec.a), b = windowPoint(rec.b);
            EXPECT_NEAR(distance(c, windowPoint({0, 0, 0})), 0.0, 0.01);
            EXPECT_NEAR(distance(a, c), 20.0, 0.5);
            EXPECT_NEAR(distance(b, c), 20.0, 0.5);
            EXPECT_NEAR(a.y(), c.y(), 0.5);
            for (const Vec3f& v : {Vec3f(-hf, -hf, 0), Vec3f(hf, hf, 0)})
                clickView(windowPoint(v));
            ASSERT_EQ(g_currentCurve->numCtrlPts(), 3);

            // "set dragging": a click on the point takes it, one 30 pixels below it nothing.
            click(IDC_SET_DRAGGING);
            ASSERT_EQ(view->m_pickType, 10);
            clickView(c);
            EXPECT_EQ(view->m_lastCurvePoint, 0);
            clickView(c + QPointF(0, 30));
            EXPECT_EQ(view->m_lastCurvePoint, -1);
            click(IDC_SET_DRAGGING);

            // Drawn: every pixel the curve's handles, points, frame arrows (20 pixels) and end axes
            // (30 pixels) add lies within 35 pixels of the curve, and every size draws the same
            // picture.
            view->m_showCurve = false;
            const QImage plain = grab();
            view->m_showCurve = true;
            const QImage img = grab();
            std::vector<QPointF> along;
            const float L = g_currentCurve->curveLength();
            for (int i = 0; i <= 400; ++i) {
                const Point3D p = g_currentCurve->point_s(L * i / 400.0f);
                along.push_back(windowPoint(Vec3f(p.x, p.y, p.z)));
            }
            int drawn = 0, far = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    if (img.pixel(x, y) == plain.pixel(x, y))
                        continue;
                    ++drawn;
                    double nearest = 1e9;
                    for (const QPointF& q : along)
                        nearest = std::min(nearest, distance(q, QPointF(x + 0.5, y + 0.5)));
                    far += nearest > 35.0;
                }
            EXPECT_GT(drawn, 100);
            EXPECT_EQ(far, 0);
            if (!reference) {
                first = img;
                reference = &first;
            } else {
                int differ = 0;
                for (int y = 0; y < kSize; ++y)
                    for (int x = 0; x < kSize; ++x)
                        differ += img.pixel(x, y) != reference->pixel(x, y);
                EXPECT_LT(differ, drawn / 10);
            }
            closeGrid();
        }
    }
}

TEST_F(CurveInView, TheLocalFrameBoxShowsWhetherTheFramesAreDrawn)
{
    ASSERT_NO_FATAL_FAILURE(openGrid(1.0));
    for (const Vec3f& v : {Vec3f(-0.5f, -0.5f, 0), Vec3f(0, 0, 0), Vec3f(0.5f, 0.5f, 0)})
        clickView(windowPoint(v));
    ASSERT_EQ(g_currentCurve->numCtrlPts(), 3);
    auto drawnPixels = [this] {
        view->m_showCurve = false;
        const QImage plain = grab();
        view->m_showCurve = true;
        const QImage img = grab();
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                n += img.pixel(x, y) != plain.pixel(x, y);
        return n;
    };
    // The curve draws its frames from the start: the box is ticked.
    EXPECT_TRUE(checked(IDC_LOCAL_FRAME));
    EXPECT_TRUE(checked(IDC_CTRL_POINTS));
    EXPECT_FALSE(checked(IDC_SHOW_CURVE));
    const int withFrames = drawnPixels();
    click(IDC_LOCAL_FRAME);
    EXPECT_FALSE(checked(IDC_LOCAL_FRAME));
    EXPECT_EQ(g_currentCurve->m_showLocalFrame, 0);
    EXPECT_LT(drawnPixels(), withFrames * 2 / 3);
    // The other curve keeps its own flags, and the boxes follow it.
    click(IDC_PARAM);
    EXPECT_EQ(g_currentCurve, g_paramCurve);
    EXPECT_EQ(checked(IDC_LOCAL_FRAME), g_paramCurve->m_showLocalFrame != 0);
    click(IDC_BEZIER);
    EXPECT_FALSE(checked(IDC_LOCAL_FRAME));
}

TEST_F(CurveInView, ControlPointsOfACurveOnASurfaceArePickedAtEveryZoom)
{
    // An orthographic pick ray starts 1e8 eye units before the model: its depth must not be
    // rounded to single precision, and the bound is in pixels whatever the zoom.
    ASSERT_NO_FATAL_FAILURE(openGrid(1.0, IDC_PARAM));
    for (const Vec3f& v : {Vec3f(-0.5f, 0, 0), Vec3f(0, 0, 0), Vec3f(0.5f, 0.5f, 0)})
        clickView(windowPoint(v));
    ASSERT_EQ(g_currentCurve->numCtrlPts(), 3);
    click(IDC_SET_DRAGGING);
    ASSERT_EQ(view->m_pickType, 10);
    // The bound of a control-point pick is 360 squared pixels (19 pixels). Besides a click on each
    // point, one a pixel or two inside that edge takes it and one just outside takes nothing
    // (where no other point lies within 20 pixels of the click): a depth rounded to single
    // precision is off by up to 6 pixels along the ray and loses the clicks inside.
    int missed = 0, tried = 0, missedInside = 0, triedInside = 0, takenOutside = 0, triedOutside = 0;
    for (int k = 0; k <= 102; ++k) {
        const float zoom = 20.0f * std::pow(20.0f, k / 102.0f);  // 20 to 400
        view->firstCamera().zoom = zoom;
        view->firstCamera().translation[0] = view->firstCamera().translation[1] = 0.0f;
        std::vector<QPointF> shown;
        for (int i = 0; i < 3; ++i) {
            Point3D q;
            ASSERT_TRUE(g_paramCurve->ctrlPt3D(i, q));
            shown.push_back(windowPoint(Vec3f(q.x, q.y, q.z)));
        }
        for (int i = 0; i < 3; ++i) {
            clickView(shown[i]);
            ++tried;
            missed += view->m_lastCurvePoint != i;
            // The pixel of squared distance within [lo, hi] from the point that lies farthest
            // from the other points (none when that is under 20 pixels).
            auto ringPixel = [&](double lo, double hi, QPoint& found) {
                double best = 20.0;
                bool any = false;
                const QPoint c(qRound(shown[i].x()), qRound(shown[i].y()));
                for (int dy = -21; dy <= 21; ++dy)
                    for (int dx = -21; dx <= 21; ++dx) {
                        const QPointF p = c + QPoint(dx, dy);
                        const double d = distance(p, shown[i]);
                        if (d * d < lo || d * d > hi)
                            continue;
                        double others = 1e9;
                        for (int j = 0; j < 3; ++j)
                            if (j != i)
                                others = std::min(others, distance(p, shown[j]));
                        if (others > best) {
                            best = others;
                            found = p.toPoint();
                            any = true;
                        }
                    }
                return any;
            };
            QPoint p;
            if (ringPixel(335.0, 355.0, p)) {
                clickView(p);
                ++triedInside;
                missedInside += view->m_lastCurvePoint != i;
            }
            if (ringPixel(366.0, 386.0, p)) {
                clickView(p);
                ++triedOutside;
                takenOutside += view->m_lastCurvePoint != -1;
            }
        }
    }
    EXPECT_EQ(missed, 0) << "of " << tried;
    EXPECT_GE(triedInside, 100);
    EXPECT_EQ(missedInside, 0) << "of " << triedInside;
    EXPECT_GE(triedOutside, 100);
    EXPECT_EQ(takenOutside, 0) << "of " << triedOutside;
    // The picked point is the one "add after" adds after and "delete ctrl point" removes.
    view->firstCamera().zoom = 123.4f;
    Point3D q;
    ASSERT_TRUE(g_paramCurve->ctrlPt3D(0, q));
    clickView(windowPoint(Vec3f(q.x, q.y, q.z)));
    ASSERT_EQ(view->m_lastCurvePoint, 0);
    click(IDC_ADD_AFTER);
    clickView(windowPoint(Vec3f(-0.3f, 0.15f, 0)));  // on a facet, 30 pixels and more from every point
    ASSERT_EQ(g_currentCurve->numCtrlPts(), 4);
    ASSERT_TRUE(g_paramCurve->ctrlPt3D(1, q));
    EXPECT_NEAR(q.x, -0.3, 0.006);  // the click is rounded to a pixel (0.008 units)
    EXPECT_NEAR(q.y, 0.15, 0.006);
    ASSERT_TRUE(g_paramCurve->ctrlPt3D(3, q));
    clickView(windowPoint(Vec3f(q.x, q.y, q.z)));
    ASSERT_EQ(view->m_lastCurvePoint, 3);
    click(IDC_DELETE_CTRPT);
    EXPECT_EQ(g_currentCurve->numCtrlPts(), 3);
}

TEST_F(CurveInView, APerspectiveCtrlDragMovesTheControlPointWithTheMouse)
{
    // The camera turned about x: the corner point lies nearer the eye than the model's origin, and
    // must follow the mouse at its own depth.
    ASSERT_NO_FATAL_FAILURE(openGrid(1.0, IDC_BEZIER, false));
    for (const Vec3f& v : {Vec3f(-0.5f, -0.5f, 0), Vec3f(0, 0, 0), Vec3f(0.5f, 0.5f, 0)})
        clickView(windowPoint(v));
    ASSERT_EQ(g_currentCurve->numCtrlPts(), 3);
    view->trackball()->m_angle = -50.0;
    view->trackball()->m_axis = {1, 0, 0};
    view->trackball()->composeStep();
    click(IDC_SET_DRAGGING);
    const QPointF start = windowPoint(g_bezierCurve->records()[0].c);
    const QPointF from(qRound(start.x()), qRound(start.y()));
    mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(view->m_lastCurvePoint, 0);
    mouse(QEvent::MouseMove, from + QPointF(30, -20), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    mouse(QEvent::MouseButtonRelease, from + QPointF(30, -20), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    const QPointF moved = windowPoint(g_bezierCurve->records()[0].c);
    EXPECT_NEAR(moved.x(), start.x() + 30, 0.5);
    EXPECT_NEAR(moved.y(), start.y() - 20, 0.5);
}

TEST_F(CurveInView, TheNormalBallHasTheSameSizeOnScreenAtEveryMeshSizeAndProjection)
{
    // A curve over the ridge of a folded grid, its normals smoothed: the normal ball, 100 pixels
    // in radius and 1000 pixels left of the model's origin, brought into the view by a right drag
    // of 1050 pixels: its left edge lies 50 pixels from the view's left side.
    for (const bool ortho : {true, false})
        for (const double size : {1.0, 100.0}) {
            SCOPED_TRACE(std::string(ortho ? "orthographic, " : "perspective, ") + std::to_string(size));
            std::string off = meshtest::gridOff(size);
            // The middle row (vertices 3, 4, 5) raised into a ridge.
            const std::size_t row = off.find('\n', off.find('\n', off.find('\n') + 1) + 1);
            std::size_t at = row + 1;
            for (int k = 0; k < 3; ++k)
                at = off.find('\n', at) + 1;
            for (int k = 0; k < 3; ++k) {
                const std::size_t end = off.find('\n', at);
                off.replace(end - 1, 1, std::to_string(size * 0.4));
                at = off.find('\n', at) + 1;
            }
            ASSERT_NO_FATAL_FAILURE(openMesh(off, IDC_PARAM, ortho));
            {
                qmtest::StdoutCapture out;
                qmtest::StderrCapture err;
                doc.m_pMesh->ensureIndexed();
                for (const int v : {1, 4, 7}) {
                    const auto& p = doc.m_pMesh->m_vertexHandles[v]->point();
                    clickView(windowPoint(Vec3f(p.x(), p.y(), p.z())));
                }
                if (!g_paramCurve->m_smoothNormal)
                    click(IDC_SMOOTH_NORMAL);
                if (!view->m_showNormalBall)
                    click(IDC_NORMAL_BALL);
                g_paramCurve->update();
            }
            ASSERT_EQ(g_paramCurve->numCtrlPts(), 3);
            ASSERT_TRUE(view->m_showNormalBall);
            ASSERT_TRUE(g_paramCurve->normalCurve());
            ASSERT_GT(g_paramCurve->normalCurve()->curveLength(), 0.0f);
            view->runCommand(view3d::ID_PICKING);
            mouse(QEvent::MouseButtonPress, QPointF(0, 100), Qt::RightButton, Qt::RightButton);
            mouse(QEvent::MouseMove, QPointF(1050, 100), Qt::NoButton, Qt::RightButton);
            mouse(QEvent::MouseButtonRelease, QPointF(1050, 100), Qt::RightButton, Qt::NoButton);
            const QImage img = grab();
            int left = -1;
            for (int x = 0; x < kSize && left < 0; ++x)
                for (int y = 90; y <= 110; ++y)
                    if (img.pixel(x, y) & 0xFFFFFF) {
                        left = x;
                        break;
                    }
            EXPECT_NEAR(left, 50, 4);
            EXPECT_NE(img.pixel(150, 100) & 0xFFFFFF, 0u);  // the ball's wires at its middle
            {
                qmtest::StdoutCapture out;
                closeGrid();
                view->resetCamera();
            }
        }
}

// With "synthing" ticked, each step of a Ctrl drag of a control point lays the synthesis along the
// curve again. A step the synthesis gives up (with its box) ends the drag, as the 2D drags end:
// the point goes back to where the synthesis was last laid, the drag's further moves change
// nothing and raise no box; the next press starts a drag of its own. (The cage synthesis stands
// in: it places the chain, and gives the step up while the dragged point lies more than 25
// pixels right of where it started.) The spline's point follows the mouse's motion, the curve on
// a surface's point goes where the mouse ray meets the mesh.
TEST_F(CurveInView, AControlPointDragEndsAtItsFirstRefusedSynthesisStep)
{
    platform::testing::RecordingMessageSink messages;
    struct Restore {
        ~Restore()
        {
            wallSynthesisSteps() = defaultWallSynthesisSteps();
            synthtest::resetAllGlobals();
        }
    } restore;
    auto shape = synthtest::initFixture("synth_bar_hole.sply");
    ASSERT_TRUE(shape);
    CMultiPolygon* set = shape.get();
    SynthesisContext& S = shape->synthesis();
    std::vector<int> chain;
    for (int i = 1; i + 1 < static_cast<int>(S.m_Piece[0].size()); ++i)
        chain.push_back(i);
    for (const int curveButton : {IDC_BEZIER, IDC_PARAM}) {
        SCOPED_TRACE(curveButton == IDC_BEZIER ? "spline" : "curve on a surface");
        messages.messages.clear();
        ASSERT_NO_FATAL_FAILURE(openGrid(1.0, curveButton));
        mesh3DViewHooks().lineSetDocuments = [] { return std::vector<platform::Document*>{nullptr}; };
        mesh3DViewHooks().lineSetOf = [set](platform::Document*) { return set; };
        // The dragged point (the third) lies where the mesh goes on to its right.
        const Vec3f third = curveButton == IDC_BEZIER ? Vec3f(0.5f, 0.5f, 0) : Vec3f(0, 0, 0);
        for (const Vec3f& v : {Vec3f(-0.5f, -0.5f, 0), Vec3f(0.5f, -0.5f, 0), third})
            clickView(windowPoint(v));
        ASSERT_EQ(g_currentCurve->numCtrlPts(), 3);
        auto point = [curveButton] {
            if (curveButton == IDC_BEZIER)
                return g_bezierCurve->records()[2].c;
            Point3D p;
            EXPECT_TRUE(g_paramCurve->ctrlPt3D(2, p));
            return Vec3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        };
        auto x = [&point] { return point().x; };
        const double pixel = view->modelUnitsPerPixel();
        const float startX = x();
        const float bound = startX + static_cast<float>(25 * pixel);
        int runs = 0;
        wallSynthesisSteps().resynthesizeAllCages = [&](CMultiPolygon&, bool) {
            ++runs;
            if (x() > bound) {
                ++S.m_refusedSteps;
                showWarningMessage("The step is given up.");
                return;
            }
            wallstest::placeChain(S, chain);
        };
        click(IDC_SYNTHING);
        click(IDC_SET_DRAGGING);
        ASSERT_TRUE(g_curveSynthing);
        ASSERT_EQ(view->m_pickType, 10);
        auto drag = [&](const std::vector<int>& steps) {
            const QPointF start = windowPoint(point());
            QPointF at(qRound(start.x()), qRound(start.y()));
            qmtest::StdoutCapture out;
            mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
            EXPECT_EQ(view->m_lastCurvePoint, 2);
            for (int dx : steps) {
                at += QPointF(dx, 0);
                mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
            }
            mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
        };

        // Two steps of 10 pixels are laid, the third is given up: one box, and the point is back
        // 20 pixels right of its start; three more moves do nothing.
        drag({10, 10, 10, 10, 10, 10});
        EXPECT_EQ(runs, 3);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, "The step is given up.");
        EXPECT_NEAR(x(), startX + 20 * pixel, 0.6 * pixel);

        // The next press starts a drag of its own: 10 pixels back left is laid, 30 to the right is
        // given up with one more box, and the point stays where the last step was laid.
        drag({-10, 30, 10});
        EXPECT_EQ(runs, 5);
        EXPECT_EQ(messages.messages.size(), 2u);
        EXPECT_NEAR(x(), startX + 10 * pixel, 0.6 * pixel);
        {
            qmtest::StdoutCapture out;
            click(IDC_SYNTHING);
            click(IDC_SET_DRAGGING);
            closeGrid();
        }
    }
}
