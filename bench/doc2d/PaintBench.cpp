// The 2D view's paint for line sets of 10,000, 100,000 and 500,000 vertices (200 closed wavy
// outlines, filled with the polygons' default translucent brush), rendered off-screen at
// 1280 x 800 the way the window paints: against the same points drawn and filled as plain
// antialiased QPainter polygons (the reference lines after "ours").
// A drag step is one simulated mouse move of the "Pick" tool over every line (translation of the
// whole selection) followed by the paint that the move asks for. The synthesis drag step is one
// move of the synthesis tool dragging a graph node of an initialised shape (the graph solve and
// whatever the move re-runs) followed by the paint.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include "support/AppSettings.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/Mosk2DView.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"
#include "polygon/Polygon.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

constexpr int kLines = 200;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

struct Scene {
    explicit Scene(int vertices)
    {
        setCurrentAppSettings(&settings);
        view = std::make_unique<CMosk_2Dview>();
        view->attachDocument(&doc);
        view->resize(kWidth, kHeight);
        const int per = std::max(3, vertices / kLines);
        for (int l = 0; l < kLines; ++l) {
            auto* p = new CPolygon();
            const double cx = 60.0 + (l % 20) * 60.0, cy = 60.0 + (l / 20) * 70.0;
            for (int i = 0; i < per; ++i) {
                const double a = 2.0 * M_PI * i / per;
                const double r = 25.0 + 3.0 * std::sin(13.0 * a);
                p->m_pts.push_back(new Point2D(cx + r * std::cos(a), cy + r * std::sin(a)));
            }
            p->setClosed();
            p->update(true);
            doc.lines()->addLine(p, true);
        }
        view->setTransform(1.0f, 0.0f, 0.0f);
        image = QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    }
    ~Scene() { view.reset(); }

    MoskFalAppSettings settings;
    CMosk_2Ddoc doc;
    std::unique_ptr<CMosk_2Dview> view;
    QImage image;
};

void BM_ViewPaint(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QPainter p(&scene.image);
        scene.view->render(p);
    }
    state.counters["vertices"] = scene.doc.lines()->getTotalVertexNum();
}

void BM_ViewPaint_ReferenceQPainter(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    const CPolygon& first = *scene.doc.lines()->getLine(0);
    const std::uint32_t argb = first.fillColor();
    const QColor fill = first.m_bFill ? QColor::fromRgba(argb) : QColor(Qt::transparent);
    std::vector<QPolygonF> polys;
    for (int l = 0; l < scene.doc.lines()->getLineNum(); ++l) {
        QPolygonF poly;
        for (const Point2D* v : scene.doc.lines()->getLine(l)->m_pts)
            poly << QPointF(v->x, v->y);
        polys.push_back(poly);
    }
    for (auto _ : state) {
        QPainter p(&scene.image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillRect(scene.image.rect(), Qt::white);
        // The lines' own pen (width 1, round caps and joins) and fill (their translucent brush).
        p.setPen(QPen(QBrush(Qt::black), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(fill);
        for (const QPolygonF& poly : polys)
            p.drawPolygon(poly, Qt::OddEvenFill);
    }
}

void BM_PickDragStep(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    scene.doc.selectAll();
    CSelectionBox& sel = *scene.doc.selection();
    sel.setGroupMode(1);
    sel.updateBox(true);
    // Press inside the first line (centred at (60, 60)), then move one pixel at a time.
    QPoint at(60, 60);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(scene.view.get(), &press);
    int step = 1;
    for (auto _ : state) {
        at += QPoint(step, 0);
        step = -step;
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(scene.view.get(), &move);
        QPainter p(&scene.image);
        scene.view->render(p);
    }
}

void BM_SynthesisDragStep(benchmark::State& state)
{
    MoskFalAppSettings settings;
    setCurrentAppSettings(&settings);
    CMosk_2Ddoc doc;
    auto view = std::make_unique<CMosk_2Dview>();
    view->attachDocument(&doc);
    view->resize(kWidth, kHeight);
    const std::string shape = std::string(QM_SOURCE_DIR) + "/tests/data/synth_bar_two_holes.sply";
    if (!doc.OnOpenDocument(shape)) {
        state.SkipWithError("cannot open the fixture");
        return;
    }
    if (!g_uniformSlicing)
        doc.lines()->analyzeResizableParts();
    if (!doc.lines()->initSynthesis()) {
        state.SkipWithError("the fixture cannot be synthesized");
        return;
    }
    view->setTransform(view->m_zoom, view->m_origin[0], view->m_origin[1]);
    SynthesisContext& S = doc.lines()->synthesis();
    const int node = 1;
    CPolygon& outline = *S.m_handleCages[node];
    outline.computeBoundingBox();
    const QPointF c = view->worldToScreen((outline.m_minX + outline.m_maxX) / 2, (outline.m_minY + outline.m_maxY) / 2);
    const Point2D dir = S.m_edgeDirs[static_cast<size_t>(S.m_nodeEdges[node][0])];
    view->m_editMode = CMosk_2Dview::kModeSynthesis;
    QPoint at = c.toPoint();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    const QPoint step(static_cast<int>(std::lround(3 * dir.x)), static_cast<int>(std::lround(3 * dir.y)));
    int sign = 1;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        at += sign * step;
        sign = -sign;
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &move);
        QPainter p(&image);
        view->render(p);
    }
    view.reset();
}

}  // namespace

BENCHMARK(BM_SynthesisDragStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewPaint)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewPaint_ReferenceQPainter)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickDragStep)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
