// What the user sees and does in the 3D view is the same at every mesh size, window size and
// projection: a sphere of 0.01 to 10,000 units opened in windows of about 400 and 1,600 pixels,
// orthographic and perspective, is fitted on open and after the reset, zooms by the same ratios,
// and its vertices and edges are picked by clicks near them and not by clicks away from them.
// The drawing aids (picked-vertex balls, vertex normals, coordinate axes) have the same size on
// the screen in every case.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mesh3d/MeshPicking.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "support/AppSettings.h"
#include "support/gl/GLBitmapFont.h"
#include "tests/common/TestUtil.h"
#include "tests/mesh3d/GLViewTestUtil.h"
#include "tests/mesh3d/MeshTestUtil.h"

namespace {

struct Case {
    double size;
    int width, height;
    bool ortho;
};

std::string name(const Case& c)
{
    return std::to_string(c.size) + " units, " + std::to_string(c.width) + " x " + std::to_string(c.height) +
           (c.ortho ? ", orthographic" : ", perspective");
}

// The box of the pixels that are not black.
QRect litBox(const QImage& img)
{
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (line[x] & 0xFFFFFF) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// The box of the pixels that differ between two images of one size (within `within`, when given).
QRect changedBox(const QImage& a, const QImage& b, QRect within = QRect())
{
    within = within.isNull() ? a.rect() : within.intersected(a.rect());
    int x0 = a.width(), y0 = a.height(), x1 = -1, y1 = -1;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x)
            if ((la[x] & 0xFFFFFF) != (lb[x] & 0xFFFFFF)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

class ViewScale : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CMosk_3Dview::openGLAvailable())
            GTEST_SKIP() << "no OpenGL";
        previousSettings = meshtest::installGLViewSettings(settings);
    }
    void TearDown() override
    {
        view.reset();
        doc.reset();
        setCurrentAppSettings(previousSettings);
        resetGLSupportDefaults();
    }
    // A new document and view of the case's size and projection; the sphere (or the given
    // mesh) opened as the application opens a file.
    void open(const Case& c, const std::string& off = std::string())
    {
        view.reset();
        doc = std::make_unique<CMosk_3Ddoc>();
        view = std::make_unique<CMosk_3Dview>();
        view->attachDocument(doc.get());
        view->resize(c.width, c.height);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->grabFrame();
        ASSERT_TRUE(view->m_glReady);
        ASSERT_EQ(view->m_wndWidth, c.width);
        ASSERT_EQ(view->m_wndHeight, c.height);
        view->m_showAxes = false;
        view->setOrthographic(c.ortho);
        // 8 stacks of 12 slices, 86 vertices; the document centres it on the origin.
        qmtest::writeFile(dir.file("sphere.off"), off.empty() ? meshtest::sphereOff(c.size / 2, 8, 12) : off);
        qmtest::StdoutCapture out;
        ASSERT_TRUE(doc->OnOpenDocument(dir.file("sphere.off")));
        out.take();
    }
    QImage grab() { return view->grabFrame().convertToFormat(QImage::Format_RGB32); }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* w = view->canvas();
        QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, mods);
        QApplication::sendEvent(w, &e);
    }
    void wheel(QPoint p, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        QWidget* w = view->canvas();
        QWheelEvent e(QPointF(p), w->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
    void middleDrag(QPoint from, int dy)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::MiddleButton, Qt::MiddleButton);
        mouse(QEvent::MouseMove, from + QPoint(0, dy), Qt::NoButton, Qt::MiddleButton);
        mouse(QEvent::MouseButtonRelease, from + QPoint(0, dy), Qt::MiddleButton, Qt::NoButton);
    }
    void click(QPoint p)
    {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    // The window point (y downwards) of a model point.
    QPointF windowPoint(const Vec3& p)
    {
        Vec3 w{};
        EXPECT_TRUE(view->projectPoint(p, w));
        return {w[0], view->m_wndHeight - w[1]};
    }
    // How much the normal n at p faces the eye (1 straight at it).
    double facing(const Vec3& p, const Vec3& n)
    {
        const QPointF w = windowPoint(p);
        Vec3 O, d;
        view->computePickRay(qRound(w.x()), qRound(w.y()), O, d);
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double nlen = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        return -(n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / (len * nlen);
    }
    // The sphere fills most of the view and lies wholly inside it.
    void expectFilled(const char* when)
    {
        SCOPED_TRACE(when);
        const QRect box = litBox(grab());
        ASSERT_FALSE(box.isNull());
        const double fill = std::max(double(box.width()) / view->m_wndWidth, double(box.height()) / view->m_wndHeight);
        EXPECT_GT(fill, 0.6);
        EXPECT_GT(box.left(), 0);
        EXPECT_GT(box.top(), 0);
        EXPECT_LT(box.right(), view->m_wndWidth - 1);
        EXPECT_LT(box.bottom(), view->m_wndHeight - 1);
    }
    // The apparent size: the larger side of the lit box.
    double apparentSize()
    {
        const QRect box = litBox(grab());
        return box.isNull() ? 0.0 : std::max(box.width(), box.height());
    }

    MoskFalAppSettings settings;
    MoskFalAppSettings* previousSettings = nullptr;
    qmtest::TempDir dir;
    std::unique_ptr<CMosk_3Ddoc> doc;
    std::unique_ptr<CMosk_3Dview> view;
};

}  // namespace

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const double size : {0.01, 1.0, 100.0, 10000.0})
        for (const QSize window : {QSize(400, 400), QSize(1600, 1000)})
            for (const bool ortho : {true, false})
                cases.push_back({size, window.width(), window.height(), ortho});
    return cases;
}

TEST_F(ViewScale, FitZoomAndPicksAreTheSameAtEveryMeshSizeWindowSizeAndProjection)
{
    for (const Case& c : allCases()) {
        SCOPED_TRACE(name(c));
        ASSERT_NO_FATAL_FAILURE(open(c));
        const QPoint centre(c.width / 2, c.height / 2);

        expectFilled("opened");

        // One notch, one Ctrl notch and a 100-pixel middle drag, out and back in, about the
        // centre: the apparent size changes by the same ratios at every size. Out never blanks.
        const double fitted = apparentSize();
        const struct {
            const char* what;
            double ratio;
            std::function<void(int)> step;  // +1 enlarges, -1 shrinks
        } steps[] = {
            {"wheel notch", 1.2, [&](int sign) { wheel(centre, sign * 120); }},
            {"Ctrl notch", 5.0, [&](int sign) { wheel(centre, sign * 120, Qt::ControlModifier); }},
            {"middle drag of 100 pixels", 1.0 + 100.0 / 600.0, [&](int sign) { middleDrag(centre, sign * 100); }},
        };
        for (const auto& s : steps) {
            SCOPED_TRACE(s.what);
            s.step(-1);
            EXPECT_NEAR(apparentSize() / fitted, 1.0 / s.ratio, 0.05 / s.ratio);
            s.step(+1);
            EXPECT_NEAR(apparentSize() / fitted, 1.0, 0.03);
        }
        for (int i = 0; i < 5; ++i)
            wheel(centre, -120);
        EXPECT_GT(apparentSize(), 0.8 * std::min(c.width, c.height) / std::pow(1.2, 5) * 0.8);

        // Picks in the view as the mesh opens.
        ASSERT_NO_FATAL_FAILURE(open(c));
        view->runCommand(view3d::ID_PICKING);
        ASSERT_EQ(view->m_mode, kModePicking);
        Enriched_polyhedron& mesh = *doc->m_pMesh;
        mesh.ensureIndexed();
        std::vector<Vec3> points, normals;
        std::vector<QPointF> shown;
        for (const auto& v : mesh.m_vertexHandles) {
            points.push_back({v->point().x(), v->point().y(), v->point().z()});
            normals.push_back({v->normal().x(), v->normal().y(), v->normal().z()});
            shown.push_back(windowPoint(points.back()));
        }
        // The offsets of clicks near a point, within 3 pixels of it.
        const QPoint near[] = {{0, 0}, {2, -2}, {-3, 0}, {0, 3}, {-2, 2}};
        auto clicksNear = [&near](QPointF at) {
            std::vector<QPoint> clicks;
            for (const QPoint& o : near) {
                const QPoint p = QPoint(qRound(at.x()), qRound(at.y())) + o;
                if (distance(p, at) <= 3.0)
                    clicks.push_back(p);
            }
            return clicks;
        };
        // Window points inside the sphere's outline at least 10 pixels from every point of `far`.
        auto clicksAway = [&](const std::vector<QPointF>& far) {
            std::vector<QPoint> clicks;
            const QRect box = litBox(grab());
            for (int y = box.top() + 10; y < box.bottom() - 10 && clicks.size() < 6; y += 7)
                for (int x = box.left() + 10; x < box.right() - 10 && clicks.size() < 6; x += 7) {
                    double nearest = 1e9;
                    for (const QPointF& q : far)
                        nearest = std::min(nearest, distance(QPointF(x, y), q));
                    if (nearest >= 10.0 && distance(QPointF(x, y), box.center()) < box.width() * 0.4)
                        clicks.push_back({x, y});
                }
            return clicks;
        };

        view->m_pickType = 1;
        int tried = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Front vertices facing the eye, with no other vertex in front within 12 pixels.
            if (facing(points[i], normals[i]) < 0.3)
                continue;
            bool alone = true;
            for (std::size_t j = 0; j < points.size(); ++j)
                if (j != i && facing(points[j], normals[j]) > -0.05 && distance(shown[i], shown[j]) < 12.0)
                    alone = false;
            if (!alone)
                continue;
            ++tried;
            for (const QPoint& p : clicksNear(shown[i])) {
                click(p);
                EXPECT_EQ(view->m_lastVertex, static_cast<int>(i)) << "click " << p.x() << ", " << p.y();
            }
        }
        EXPECT_GE(tried, 8);
        const std::vector<QPoint> awayFromVertices = clicksAway(shown);
        EXPECT_GE(awayFromVertices.size(), 3u);
        for (const QPoint& p : awayFromVertices) {
            click(p);
            EXPECT_EQ(view->m_lastVertex, -1) << "click " << p.x() << ", " << p.y();
        }

        // Edges by their midpoints, in front (both facets facing the eye) and with no other edge
        // that has a facet in front within 12 pixels.
        view->m_pickType = 3;
        struct Edge {
            int a, b;
            QPointF at;
            bool front;     // both facets face the eye
            bool pickable;  // a facet may face it
        };
        std::vector<Edge> edges;
        std::set<std::pair<int, int>> seen;
        for (const auto& h : mesh.m_halfedgeHandles) {
            const int a = static_cast<int>(h->vertex()->index()), b = static_cast<int>(h->opposite()->vertex()->index());
            if (!seen.insert({std::min(a, b), std::max(a, b)}).second)
                continue;
            const Vec3 m = {(points[a][0] + points[b][0]) / 2, (points[a][1] + points[b][1]) / 2,
                            (points[a][2] + points[b][2]) / 2};
            bool front = true, pickable = false;
            for (const auto& side : {h, h->opposite()}) {
                const auto& n = side->facet()->normal();
                const double f = facing(m, {n.x(), n.y(), n.z()});
                front = front && f > 0.3;
                pickable = pickable || f > -0.05;
            }
            edges.push_back({a, b, windowPoint(m), front, pickable});
        }
        std::vector<QPointF> midpoints;
        for (const Edge& e : edges)
            midpoints.push_back(e.at);
        tried = 0;
        for (const Edge& e : edges) {
            if (!e.front)
                continue;
            bool alone = true;
            for (const Edge& o : edges)
                if (&o != &e && o.pickable && distance(o.at, e.at) < 12.0)
                    alone = false;
            if (!alone)
                continue;
            ++tried;
            for (const QPoint& p : clicksNear(e.at)) {
                click(p);
                EXPECT_GE(view->m_lastEdge, 0) << "click " << p.x() << ", " << p.y();
                if (view->m_lastEdge < 0)
                    continue;
                const auto h = mesh.m_halfedgeHandles[view->m_lastEdge];
                const int a = static_cast<int>(h->vertex()->index()), b = static_cast<int>(h->opposite()->vertex()->index());
                EXPECT_EQ(std::make_pair(std::min(a, b), std::max(a, b)), std::make_pair(std::min(e.a, e.b), std::max(e.a, e.b)))
                    << "click " << p.x() << ", " << p.y();
            }
        }
        EXPECT_GE(tried, 8);
        const std::vector<QPoint> awayFromEdges = clicksAway(midpoints);
        EXPECT_GE(awayFromEdges.size(), 2u);
        for (const QPoint& p : awayFromEdges) {
            click(p);
            EXPECT_EQ(view->m_lastEdge, -1) << "click " << p.x() << ", " << p.y();
        }
        // Turned, zoomed out and panned, then a right double click fits the mesh again.
        view->runCommand(view3d::ID_PICKING);
        ASSERT_EQ(view->m_mode, kModeTrackball);
        mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, centre + QPoint(60, 20), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, centre + QPoint(60, 20), Qt::LeftButton, Qt::NoButton);
        wheel(centre + QPoint(c.width / 4, 0), -360);
        mouse(QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton);
        mouse(QEvent::MouseMove, centre + QPoint(50, 30), Qt::NoButton, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, centre + QPoint(50, 30), Qt::RightButton, Qt::NoButton);
        mouse(QEvent::MouseButtonDblClick, centre, Qt::RightButton, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, centre, Qt::RightButton, Qt::NoButton);
        expectFilled("reset");
        if (HasFatalFailure() || HasNonfatalFailure())
            break;  // one case's failures say enough
    }
}

TEST_F(ViewScale, DrawingAidsHaveTheirSizeInPixelsAtEveryMeshSizeWindowSizeAndProjection)
{
    for (const Case& c : allCases()) {
        SCOPED_TRACE(name(c));
        ASSERT_NO_FATAL_FAILURE(open(c));
        Enriched_polyhedron& mesh = *doc->m_pMesh;
        view->m_pickType = 1;
        view->m_markerRadius = 0.0f;
        const QImage plain = grab();
        const QRect sphere = litBox(plain);

        // A picked vertex, the pole facing the eye: a ball of the "rad:" radius in pixels with
        // pick type 1, of the fixed radius with the combined types.
        ASSERT_TRUE(pickVertexById(mesh, 0));
        EXPECT_EQ(grab(), plain);  // radius 0: no ball
        const struct {
            int type;
            float rad;
            double pixels;
        } balls[] = {{1, 8.0f, 8.0}, {4, 0.0f, CMosk_3Dview::kPickedVertexPixels},
                     {5, 0.0f, CMosk_3Dview::kPickedVertexPixels}};
        const QPointF pole = windowPoint({0.0, 0.0, c.size / 2});
        for (const auto& b : balls) {
            SCOPED_TRACE("pick type " + std::to_string(b.type) + ", rad " + std::to_string(b.rad));
            view->m_pickType = b.type;
            view->m_markerRadius = b.rad;
            const QRect ball = changedBox(grab(), plain);
            EXPECT_FALSE(ball.isNull());
            EXPECT_NEAR(ball.width(), 2 * b.pixels + 1, 2.0);
            EXPECT_NEAR(ball.height(), 2 * b.pixels + 1, 2.0);
            EXPECT_NEAR(ball.center().x(), pole.x(), 1.0);
            EXPECT_NEAR(ball.center().y(), pole.y(), 1.0);
        }
        mesh.m_pickedVertices.clear();
        view->m_pickType = 1;
        view->m_markerRadius = 0.0f;

        // The normals of the vertices on the right and at the top of the outline stick out of it
        // by their length.
        view->m_showNormals = true;
        const QRect withNormals = litBox(grab());
        EXPECT_NEAR(withNormals.right() - sphere.right(), CMosk_3Dview::kNormalPixels, 2.0);
        EXPECT_NEAR(sphere.top() - withNormals.top(), CMosk_3Dview::kNormalPixels, 2.0);
        view->m_showNormals = false;

        // The axes about the origin, with the sphere shrunk to a dot: the y axis (green) upwards,
        // and after a turn about the vertical the z axis (blue) sideways by its turned length.
        const QPoint centre(c.width / 2, c.height / 2);
        for (int i = 0; i < 5; ++i)
            wheel(centre, -120, Qt::ControlModifier);
        view->m_showAxes = true;
        auto extent = [this](const QImage& img, QPointF from, int channel, bool vertical) {
            double longest = 0.0;
            for (int y = 0; y < img.height(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
                for (int x = 0; x < img.width(); ++x) {
                    const QRgb p = line[x];
                    const int rgb[3] = {qRed(p), qGreen(p), qBlue(p)};
                    bool pure = rgb[channel] > 120;
                    for (int k = 0; k < 3; ++k)
                        pure = pure && (k == channel || rgb[k] < 0.5 * rgb[channel]);
                    if (pure)
                        longest = std::max(longest, std::fabs(vertical ? y - from.y() : x - from.x()));
                }
            }
            return longest;
        };
        const QPointF origin = windowPoint({0.0, 0.0, 0.0});
        const QImage axes = grab();
        EXPECT_NEAR(extent(axes, origin, 1, true), CMosk_3Dview::kAxisPixels, 2.0);
        {
            // The "Y" just above the tip of the y axis, as large in both projections: the pixels
            // the labels change round there fill much of the glyph's cell (16 font units of
            // 0.0138 x 0.0108 eighths of the window's height) and lie in it.
            auto font = std::move(view->m_pFont);
            const QImage unlabelled = grab();
            view->m_pFont = std::move(font);
            const QPointF tip(origin.x(), origin.y() - CMosk_3Dview::kAxisPixels);
            const QRect y = changedBox(axes, unlabelled, QRect(QPoint(tip.x() - 30, tip.y() - 40), QSize(60, 38)));
            ASSERT_FALSE(y.isNull()) << "no label at the tip of the y axis";
            const double cellWidth = 16 * 0.0138 * c.height / 8, cellHeight = 16 * 0.0108 * c.height / 8;
            const QRectF cell(tip.x() - 0.1 * CMosk_3Dview::kAxisPixels,
                              tip.y() - 0.05 * CMosk_3Dview::kAxisPixels - cellHeight, cellWidth, cellHeight);
            EXPECT_TRUE(cell.adjusted(-3, -3, 3, 3).contains(QRectF(y))) << "cell " << cell.x() << ", " << cell.y();
            EXPECT_GT(y.width(), cellWidth / 3);
            EXPECT_GT(y.height(), cellHeight / 2);
        }
        ASSERT_EQ(view->m_mode, kModeTrackball);
        mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, centre + QPoint(c.width / 4, 0), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, centre + QPoint(c.width / 4, 0), Qt::LeftButton, Qt::NoButton);
        auto font = std::move(view->m_pFont);  // no labels (the "Z" lies over the tip)
        const QImage turned = grab();
        view->m_pFont = std::move(font);
        double R[16];
        view->trackball()->getMatrix(R);
        ASSERT_GT(std::fabs(R[8]), 0.3);
        // Its tip: the axis's length in pixels at the origin, along the model's z (in perspective
        // nearer to the eye, so a little longer on the screen).
        const double tip = CMosk_3Dview::kAxisPixels * view->modelUnitsPerPixel();
        const QPointF o = windowPoint({0.0, 0.0, 0.0});
        EXPECT_NEAR(extent(turned, o, 2, false), std::fabs(windowPoint({0.0, 0.0, tip}).x() - o.x()), 2.0);
        EXPECT_NEAR(extent(turned, o, 2, false), CMosk_3Dview::kAxisPixels * std::fabs(R[8]), c.ortho ? 2.0 : 0.15 * CMosk_3Dview::kAxisPixels);
        view->m_showAxes = false;
        if (HasFatalFailure() || HasNonfatalFailure())
            break;  // one case's failures say enough
    }
}

TEST_F(ViewScale, SurfacesATenThousandthOfTheMeshApartKeepTheirDepthOrder)
{
    // A square of the mesh's size facing the eye and, 1/10,000 of that behind it, one facing away
    // (drawn with the darker back material once culling is off): the front one stays in front.
    auto squares = [](double s, bool withBack) {
        const double h = s / 2, z = s * 1e-4;
        std::string off = "OFF\n" + std::string(withBack ? "8 4" : "4 2") + " 0\n";
        for (const double depth : {z, 0.0})
            for (const auto& [x, y] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}})
                if (depth == z || withBack)
                    off += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(depth) + "\n";
        off += "3 0 1 2\n3 0 2 3\n";
        if (withBack)
            off += "3 4 6 5\n3 4 7 6\n";
        return off;
    };
    for (const Case& c : allCases()) {
        if (c.width != 400)
            continue;  // the depth range does not depend on the window's size
        SCOPED_TRACE(name(c));
        ASSERT_NO_FATAL_FAILURE(open(c, squares(c.size, false)));
        view->m_style.cullBack = false;
        const QImage alone = grab();
        ASSERT_NO_FATAL_FAILURE(open(c, squares(c.size, true)));
        view->m_style.cullBack = false;
        const QImage both = grab();
        int differing = 0;
        for (int y = c.height / 4; y < c.height * 3 / 4; y += 5)
            for (int x = c.width / 4; x < c.width * 3 / 4; x += 5)
                differing += both.pixel(x, y) != alone.pixel(x, y);
        EXPECT_EQ(differing, 0);
        if (HasFatalFailure() || HasNonfatalFailure())
            break;  // one case's failures say enough
    }
}

TEST_F(ViewScale, TheFrontTestPassesWhatFacesTheEyeAtEveryMeshSizeAndZoom)
{
    // A square facing the eye, fanned about its centre vertex; zoomed in 3,125 times about that
    // vertex, a click on it picks it and the facet under it with the front test on.
    auto fan = [](double s) {
        const double h = s / 2;
        return "OFF\n5 4 0\n" + std::to_string(-h) + " " + std::to_string(-h) + " 0\n" + std::to_string(h) + " " +
               std::to_string(-h) + " 0\n" + std::to_string(h) + " " + std::to_string(h) + " 0\n" +
               std::to_string(-h) + " " + std::to_string(h) + " 0\n0 0 0\n3 0 1 4\n3 1 2 4\n3 2 3 4\n3 3 0 4\n";
    };
    for (const Case& c : allCases()) {
        if (c.width != 400)
            continue;  // the front test does not depend on the window's size
        SCOPED_TRACE(name(c));
        ASSERT_NO_FATAL_FAILURE(open(c, fan(c.size)));
        for (int i = 0; i < 5; ++i)
            wheel(windowPoint({0.0, 0.0, 0.0}).toPoint(), 120, Qt::ControlModifier);
        view->runCommand(view3d::ID_PICKING);
        ASSERT_EQ(view->m_mode, kModePicking);
        ASSERT_TRUE(view->m_frontClip);
        const QPoint centre = windowPoint({0.0, 0.0, 0.0}).toPoint();
        view->m_pickType = 1;
        click(centre);
        EXPECT_EQ(view->m_lastVertex, 4);
        view->m_pickType = 2;
        click(centre + QPoint(10, 3));
        EXPECT_GE(view->m_lastFacet, 0);
        if (HasFatalFailure() || HasNonfatalFailure())
            break;  // one case's failures say enough
    }
}

TEST_F(ViewScale, AMeshOpenedBeforeItsWindowIsMaximisedFillsItAsTheResetDoes)
{
    // The mesh opens into the child window's first size; the window is then maximised, as the
    // document area does. Until the camera is moved the mesh is framed as the reset frames it;
    // once the user has zoomed, a resize keeps the camera as it is.
    for (const double size : {0.01, 1.0, 1000.0})
        for (const bool ortho : {true, false}) {
            const Case c{size, 300, 200, ortho};
            SCOPED_TRACE(name(c));
            ASSERT_NO_FATAL_FAILURE(open(c));
            view->resize(1200, 800);
            const QRect opened = litBox(grab());
            ASSERT_EQ(view->m_wndWidth, 1200);
            mouse(QEvent::MouseButtonDblClick, QPoint(20, 20), Qt::RightButton, Qt::RightButton);
            mouse(QEvent::MouseButtonRelease, QPoint(20, 20), Qt::RightButton, Qt::NoButton);
            const QRect reset = litBox(grab());
            ASSERT_FALSE(reset.isNull());
            EXPECT_GT(reset.height(), 800 * 6 / 10);
            EXPECT_NEAR(opened.width(), reset.width(), 2);
            EXPECT_NEAR(opened.height(), reset.height(), 2);
            EXPECT_NEAR(opened.center().x(), reset.center().x(), 1);
            EXPECT_NEAR(opened.center().y(), reset.center().y(), 1);

            // Zoomed out by a notch, then the window is restored: the zoom and the pan stay.
            wheel(QPoint(700, 300), -120);
            const CameraView& cam = view->firstCamera();
            const float zoom = cam.zoom, x = cam.translation[0], y = cam.translation[1];
            view->resize(300, 200);
            grab();
            ASSERT_EQ(view->m_wndWidth, 300);
            EXPECT_EQ(cam.zoom, zoom);
            EXPECT_EQ(cam.translation[0], x);
            EXPECT_EQ(cam.translation[1], y);
            if (HasFatalFailure() || HasNonfatalFailure())
                return;  // one case's failures say enough
        }
}

namespace {

// Two squares facing the eye, the back one 1/50 of the size behind the front one and 1/100 of the
// size narrower on each side, wholly hidden behind it: each hidden corner and edge midpoint lies
// some 3 to 5 pixels inside its visible twin in a view the squares fill.
std::string twoSquares(double s)
{
    std::ostringstream off;
    off.precision(17);
    off << "OFF\n8 4 0\n";
    for (const auto& [h, z] : {std::pair{s / 2, 0.0}, std::pair{s / 2 - s / 100, -s / 50}})
        for (const auto& [x, y] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
            off << x * h << " " << y * h << " " << z << "\n";
    off << "3 0 1 2\n3 0 2 3\n3 4 5 6\n3 4 6 7\n";
    return off.str();
}

}  // namespace

TEST_F(ViewScale, AClickNearAVisibleCornerDoesNotPickOneHiddenBehindTheSurface)
{
    // Clicks within the bound of a visible corner (or edge midpoint) and nearer still to its
    // hidden twin: with "front" ticked the visible one is picked; unticked, picks look through
    // the surface and the nearest is taken, the hidden one.
    for (const double size : {0.01, 1.0, 1000.0})
        for (const bool ortho : {true, false}) {
            const Case c{size, 400, 400, ortho};
            SCOPED_TRACE(name(c));
            ASSERT_NO_FATAL_FAILURE(open(c, twoSquares(size)));
            view->runCommand(view3d::ID_PICKING);
            ASSERT_EQ(view->m_mode, kModePicking);
            ASSERT_TRUE(view->m_frontClip);
            Enriched_polyhedron& mesh = *doc->m_pMesh;
            mesh.ensureIndexed();
            auto point = [&mesh](int v) {
                const auto& p = mesh.m_vertexHandles[v]->point();
                return Vec3{p.x(), p.y(), p.z()};
            };
            auto midpoint = [&](int a, int b) {
                const Vec3 p = point(a), q = point(b);
                return Vec3{(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2};
            };
            // Pixels within 5 of the visible point and at least half a pixel nearer the hidden one.
            auto clicksBetween = [&](const Vec3& visible, const Vec3& hidden) {
                const QPointF v = windowPoint(visible), h = windowPoint(hidden);
                std::vector<QPoint> clicks;
                for (int y = int(std::floor(std::min(v.y(), h.y()))) - 2; y <= int(std::ceil(std::max(v.y(), h.y()))) + 2; ++y)
                    for (int x = int(std::floor(std::min(v.x(), h.x()))) - 2; x <= int(std::ceil(std::max(v.x(), h.x()))) + 2;
                         ++x)
                        if (const QPointF q(x, y); distance(q, v) < 5.0 && distance(q, h) < distance(q, v) - 0.5)
                            clicks.push_back({x, y});
                return clicks;
            };
            // The edge a halfedge id stands for, as its two vertices in order.
            auto edgeOf = [&mesh](int id) {
                if (id < 0)
                    return std::pair{-1, -1};
                const auto h = mesh.m_halfedgeHandles[id];
                const int a = h->vertex()->index(), b = h->opposite()->vertex()->index();
                return std::pair{std::min(a, b), std::max(a, b)};
            };
            for (const bool front : {true, false}) {
                SCOPED_TRACE(front ? "front ticked" : "front unticked");
                view->m_frontClip = front;
                view->m_pickType = 1;
                int tried = 0;
                for (int corner = 0; corner < 4; ++corner)
                    for (const QPoint& p : clicksBetween(point(corner), point(corner + 4))) {
                        ++tried;
                        click(p);
                        EXPECT_EQ(view->m_lastVertex, front ? corner : corner + 4) << "click " << p.x() << ", " << p.y();
                    }
                EXPECT_GE(tried, 8);
                view->m_pickType = 3;
                tried = 0;
                for (int side = 0; side < 4; ++side) {
                    const int a = side, b = (side + 1) % 4;
                    for (const QPoint& p : clicksBetween(midpoint(a, b), midpoint(a + 4, b + 4))) {
                        ++tried;
                        click(p);
                        const auto expected = front ? std::pair{std::min(a, b), std::max(a, b)}
                                                    : std::pair{std::min(a, b) + 4, std::max(a, b) + 4};
                        EXPECT_EQ(edgeOf(view->m_lastEdge), expected) << "click " << p.x() << ", " << p.y();
                    }
                }
                EXPECT_GE(tried, 8);
            }
            if (HasFatalFailure() || HasNonfatalFailure())
                return;  // one case's failures say enough
        }
}
