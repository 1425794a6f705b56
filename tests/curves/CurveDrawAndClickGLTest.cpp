// The curve mesh and the curve's clicks in a real 3D view (OpenGL, Xvfb), through the real curve
// hooks: the curve mesh drawn with the view's smooth-shading option ("平滑渲染") and its
// faces-and-edges mode ("面+线"); "add after" inserting a control point where the user clicks; the
// dialog's display controls repainting the canvas.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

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
#include "support/AppSettings.h"
#include "support/gl/GLBitmapFont.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/CurveViewFixture.h"
#include "tests/mesh3d/GLViewTestUtil.h"
#include "tests/mesh3d/MeshTestUtil.h"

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

int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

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
    void clickDialog(int id)
    {
        auto* b = qobject_cast<QAbstractButton*>(curveToolsOf(doc).dialog->item(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    std::string path;
};

}  // namespace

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
    auto clickAt = [this](double x, double y) {
        Vec3 w{};
        ASSERT_TRUE(view->projectPoint({x, y, 0.0}, w));
        QWidget* c = view->canvas();
        const QPointF p(qRound(w[0]), qRound(kViewSize - w[1]));
        QMouseEvent press(QEvent::MouseButtonPress, p, c->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, c->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        qmtest::StdoutCapture out;
        QApplication::sendEvent(c, &press);
        QApplication::sendEvent(c, &release);
    };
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
