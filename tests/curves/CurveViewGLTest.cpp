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
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ViewHooks.h"
#include "support/AppSettings.h"
#include "support/gl/GLBitmapFont.h"
#include "tests/common/TestUtil.h"
#include "tests/mesh3d/GLViewTestUtil.h"
#include "tests/mesh3d/MeshTestUtil.h"

using namespace curvedlg;

namespace {

constexpr int kSize = 200;

class CurveInView : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CMosk_3Dview::openGLAvailable())
            GTEST_SKIP() << "no OpenGL";
        resetCurveGlobals();
        installCurveHooks();
        previousSettings = meshtest::installGLViewSettings(settings);
        view = std::make_unique<CMosk_3Dview>();
        ASSERT_TRUE(meshtest::showView(*view, doc, kSize));
        view->m_showAxes = false;
    }
    void TearDown() override
    {
        doc.m_curveTools.reset();
        view.reset();
        mesh3DViewHooks() = Mesh3DViewHooks();
        resetCurveGlobals();
        setCurrentAppSettings(previousSettings);
        resetGLSupportDefaults();
    }
    // Opens the grid of `size` units as the application does (the view fits it), opens the
    // "3d curve" dialog, takes the Bézier spline and enters picking.
    void openGridAndSpline(double size)
    {
        qmtest::writeFile(dir.file("grid.off"), meshtest::gridOff(size));
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        ASSERT_TRUE(doc.OnOpenDocument(dir.file("grid.off")));
        doc.runCommand(doc3d::ID_SPACE_CURVE);
        click(IDC_BEZIER);
        ASSERT_EQ(g_currentCurve, g_bezierCurve);
        if (view->m_mode != kModePicking)
            view->runCommand(view3d::ID_PICKING);
        ASSERT_EQ(view->m_mode, kModePicking);
        ASSERT_TRUE(view->m_settingPoints);
        ASSERT_EQ(view->m_pickType, 1);
    }
    void click(int id)
    {
        auto* b = qobject_cast<QAbstractButton*>(curveToolsOf(doc).dialog->item(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void clickView(QPointF at)
    {
        QWidget* c = view->canvas();
        const QPointF p(qRound(at.x()), qRound(at.y()));
        QMouseEvent press(QEvent::MouseButtonPress, p, c->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(c, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, c->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(c, &release);
    }
    // The window point (y downwards) of a model point.
    QPointF windowPoint(const Vec3f& p)
    {
        Vec3 w{};
        EXPECT_TRUE(view->projectPoint({p.x, p.y, p.z}, w));
        return {w[0], kSize - w[1]};
    }
    QImage grab() { return view->grabFrame().convertToFormat(QImage::Format_RGB32); }

    MoskFalAppSettings settings;
    MoskFalAppSettings* previousSettings = nullptr;
    qmtest::TempDir dir;
    CMosk_3Ddoc doc;
    std::unique_ptr<CMosk_3Dview> view;
};

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

}  // namespace

TEST_F(CurveInView, ControlPointsOnAFittedMeshHaveHandlesAndPickBoundsOfTheSamePixelsAtEverySize)
{
    // The grid fills the same pixels whatever its size; a control point added on a vertex gets
    // handles 20 pixels long along the screen's x, its pick bound stays a few pixels wide, and its
    // frame arrows (20 pixels) stay near the curve.
    const QImage* reference = nullptr;
    QImage first;
    for (const double size : {1.0, 0.01}) {
        SCOPED_TRACE(size);
        ASSERT_NO_FATAL_FAILURE(openGridAndSpline(size));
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

        // Drawn: every pixel the curve's handles, points, frame arrows (20 pixels) and unit end axes
        // (32 pixels) add lies within 35 pixels of the curve, and both sizes draw the same picture.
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

        doc.m_curveTools.reset();
        g_bezierCurve->clear();
        doc.releaseAllMeshes();
    }
}
