#include "doc2d/Mosk2DView.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/support/AppSettings.h"
#include "app/support/PseudoColor.h"
#include "app/support/Stopwatch.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/OptionFormView2d.h"
#include "doc2d/PolygonRegionDlg.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"
#include "platform/gdi/PainterGraphics.h"

namespace {

// Handle code under nothing.
constexpr int kNoHandle = 11;
// Free space around a fitted line set, in pixels.
constexpr int kFitMargin = 20;

Qt::CursorShape cursorForHandle(int code)
{
    switch (code) {
        case 0:
        case 2:
            return Qt::UpArrowCursor;
        case 1:
        case 7:
            return Qt::SizeVerCursor;
        case 3:
        case 5:
            return Qt::SizeHorCursor;
        case 4:
            return Qt::SizeFDiagCursor;
        case 6:
            return Qt::SizeBDiagCursor;
        case 8:
            return Qt::CrossCursor;
        case 10:
            return Qt::SizeAllCursor;
        default:
            return Qt::ArrowCursor;
    }
}

}  // namespace

CMosk_2Dview::CMosk_2Dview(QWidget* parent) : QWidget(parent), m_pColorMap(std::make_unique<CPseudoColorRGB>())
{
    g_viewClock.go();  // the first view starts the shared clock
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pColorMap->setColorRange(0.0, 1.0);
    if (const MoskFalAppSettings* settings = currentAppSettings())
        m_pColorMap->setType(settings->m_pseudoColorType);
}

CMosk_2Dview::~CMosk_2Dview()
{
    delete m_pPolygonDlg.data();
}

COptionFormView2d* CMosk_2Dview::optionView() const
{
    return m_pOptionView.data();
}

CDLG_PolygonAndRegion* CMosk_2Dview::polygonDialog() const
{
    return m_pPolygonDlg.data();
}

CMosk_2Ddoc* CMosk_2Dview::document() const
{
    return dynamic_cast<CMosk_2Ddoc*>(GetDocument());
}

COptionFormView2d* CMosk_2Dview::attachOptionView(COptionFormView2d* form)
{
    m_pOptionView = form;
    if (form)
        form->m_pView = this;
    return form;
}

CDLG_PolygonAndRegion* CMosk_2Dview::createPolygonDialog()
{
    if (!m_pPolygonDlg) {
        QWidget* owner = platform::mainFrame() ? platform::mainFrame()->mainWidget() : window();
        m_pPolygonDlg = new CDLG_PolygonAndRegion(this, owner);
        m_pPolygonDlg->show();
    }
    return m_pPolygonDlg;
}

// ---- transform

QPointF CMosk_2Dview::screenToWorld(double sx, double sy) const
{
    return {(sx - m_origin[0]) / m_zoom, (sy - m_origin[1]) / m_zoom};
}

QPointF CMosk_2Dview::worldToScreen(double wx, double wy) const
{
    return {wx * m_zoom + m_origin[0], wy * m_zoom + m_origin[1]};
}

void CMosk_2Dview::setTransform(float zoom, float originX, float originY)
{
    if (!(zoom > 0.0f) || !std::isfinite(zoom) || !std::isfinite(originX) || !std::isfinite(originY))
        return;
    m_keepFitted = false;
    m_zoom = zoom;
    m_origin[0] = originX;
    m_origin[1] = originY;
    if (CMosk_2Ddoc* doc = document()) {
        if (doc->lines()->getLineNum() > 0)
            doc->lines()->setViewTransform(m_zoom, m_origin[0], m_origin[1]);
        doc->selection()->updateScreenHandles();
    }
    update();
}

void CMosk_2Dview::fitToLines()
{
    applyFit();
    m_keepFitted = true;
}

void CMosk_2Dview::applyFit()
{
    CMosk_2Ddoc* doc = document();
    if (!doc || !doc->lines()->computeBoundingBox())
        return;
    const CMultiPolygon& set = *doc->lines();
    const double w = std::max(1, width() - 2 * kFitMargin);
    const double h = std::max(1, height() - 2 * kFitMargin);
    const double bw = set.m_maxX - set.m_minX;
    const double bh = set.m_maxY - set.m_minY;
    double zoom = 1.0;
    if (bw > 0.0 && bh > 0.0)
        zoom = std::min(w / bw, h / bh);
    else if (bw > 0.0)
        zoom = w / bw;
    else if (bh > 0.0)
        zoom = h / bh;
    const double cx = (set.m_minX + set.m_maxX) / 2.0;
    const double cy = (set.m_minY + set.m_maxY) / 2.0;
    const auto z = static_cast<float>(zoom);
    setTransform(z, static_cast<float>(width() / 2.0 - cx * z), static_cast<float>(height() / 2.0 - cy * z));
}

void CMosk_2Dview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_keepFitted) {
        applyFit();
        m_keepFitted = true;
    }
}

// ---- drawing

void CMosk_2Dview::setBackground(const float rgb[3])
{
    for (int i = 0; i < 3; ++i)
        m_background[i] = std::clamp(rgb[i], 0.0f, 1.0f);
    update();
}

void CMosk_2Dview::render(QPainter& painter)
{
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    painter.fillRect(QRect(0, 0, width(), height()),
                     QColor(byte(m_background[0]), byte(m_background[1]), byte(m_background[2])));
    if (CMosk_2Ddoc* doc = document()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        gdi::PainterGraphics g(painter);
        doc->lines()->draw(g, false, false, false, false, false, *m_pColorMap);
        doc->selection()->drawSelection(g);
    }
    if (m_rubberBand && !m_dragRect.isNull()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_dragRect);
    }
}

void CMosk_2Dview::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    if (m_buffer.size() != size())
        m_buffer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter off(&m_buffer);
        render(off);
    }
    QPainter p(this);
    p.drawImage(0, 0, m_buffer);
}

// ---- mouse

void CMosk_2Dview::mousePressEvent(QMouseEvent* event)
{
    CMosk_2Ddoc* doc = document();
    if (event->button() != Qt::LeftButton || !doc) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pt = event->position().toPoint();
    const Qt::KeyboardModifiers mods = event->modifiers();
    m_lButtonDownPt = pt;
    m_shiftAtPress = mods.testFlag(Qt::ShiftModifier);
    m_altAtPress = mods.testFlag(Qt::AltModifier);
    if (m_editMode != kModePick)
        return;
    CSelectionBox& sel = *doc->selection();
    doc->m_hitHandle = sel.hitTestHandle(pt.x(), pt.y());
    if (mods.testFlag(Qt::ControlModifier)) {
        sel.selectLineAt(pt.x(), pt.y(), true);
    } else if (doc->m_hitHandle == kNoHandle) {
        if (!m_altAtPress && !m_shiftAtPress)
            doc->clearPick();
        setCursor(Qt::ArrowCursor);
        m_dragStart = m_dragLast = pt;
        m_dragRect = QRect();
        m_rubberBand = true;
    } else {
        setCursor(cursorForHandle(doc->m_hitHandle));
        m_dragStart = m_dragLast = pt;
        m_dragging = true;
        if (doc->m_hitHandle == 10 && m_shiftAtPress)
            sel.duplicateSelectedLines();
    }
    update();
}

void CMosk_2Dview::applyHandleDrag(int code, const QPoint& from, const QPoint& to, bool shift)
{
    CSelectionBox& sel = *document()->selection();
    const QPointF p = screenToWorld(from.x(), from.y());
    const QPointF c = screenToWorld(to.x(), to.y());
    switch (code) {
        case 0:
        case 2:
            sel.rotateSelectionByDrag(p.x(), p.y(), c.x(), c.y());
            break;
        case 1:
            sel.shearSelectionY(p.x(), p.y(), c.x(), c.y());
            break;
        case 3:
            sel.shearSelectionX(p.x(), p.y(), c.x(), c.y());
            break;
        case 4:
        case 6:
            if (shift)
                sel.scaleSelectionUniform(p.x(), p.y(), c.x(), c.y());
            else
                sel.scaleSelectionFree(p.x(), p.y(), c.x(), c.y());
            break;
        case 5:
            sel.scaleSelectionX(p.x(), c.x());
            break;
        case 7:
            sel.scaleSelectionY(p.y(), c.y());
            break;
        case 8:
            sel.moveAnchor(c.x() - p.x(), c.y() - p.y());
            break;
        case 10:
            sel.translateSelection(c.x() - p.x(), c.y() - p.y());
            break;
        default:
            break;
    }
}

void CMosk_2Dview::mouseMoveEvent(QMouseEvent* event)
{
    CMosk_2Ddoc* doc = document();
    if (!doc || m_editMode != kModePick) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint pt = event->position().toPoint();
    if (event->buttons().testFlag(Qt::LeftButton)) {
        if (m_rubberBand) {
            m_dragRect = QRect(std::min(m_dragStart.x(), pt.x()), std::min(m_dragStart.y(), pt.y()),
                               std::abs(pt.x() - m_dragStart.x()), std::abs(pt.y() - m_dragStart.y()));
            m_dragLast = pt;
        } else if (m_dragging) {
            applyHandleDrag(doc->m_hitHandle, m_dragLast, pt, event->modifiers().testFlag(Qt::ShiftModifier));
            m_dragLast = pt;
        }
    } else if (event->buttons() == Qt::NoButton) {
        doc->m_hitHandle = doc->selection()->hitTestHandle(pt.x(), pt.y());
        setCursor(cursorForHandle(doc->m_hitHandle));
    }
    update();
}

void CMosk_2Dview::mouseReleaseEvent(QMouseEvent* event)
{
    CMosk_2Ddoc* doc = document();
    if (event->button() != Qt::LeftButton || !doc || m_editMode != kModePick) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_rubberBand) {
        m_rubberBand = false;
        doc->selection()->selectInScreenRect(m_dragStart.x(), m_dragStart.y(), m_dragLast.x(), m_dragLast.y(),
                                             m_altAtPress, m_shiftAtPress);
        m_dragRect = QRect();
    }
    m_dragging = false;
    update();
}

// ---- keys

void CMosk_2Dview::handleKey(int key)
{
    CMosk_2Ddoc* doc = document();
    if (!doc)
        return;
    CSelectionBox& sel = *doc->selection();
    switch (key) {
        case Qt::Key_Left:
            sel.translateSelection(-1.0, 0.0);
            break;
        case Qt::Key_Up:
            sel.translateSelection(0.0, -1.0);
            break;
        case Qt::Key_Right:
            sel.translateSelection(1.0, 0.0);
            break;
        case Qt::Key_Down:
            sel.translateSelection(0.0, 1.0);
            break;
        case Qt::Key_Insert:
            if (m_editMode == kModePick)
                sel.duplicateSelectedLines();
            break;
        case Qt::Key_Delete:
            if (m_editMode != kModeMoveVertex)
                sel.deleteSelectedLines();
            break;
        default:
            break;
    }
    update();
}

void CMosk_2Dview::preTranslateKey(const QKeyEvent& event)
{
    if (event.type() == QEvent::KeyPress)
        handleKey(event.key());
}

void CMosk_2Dview::keyPressEvent(QKeyEvent* event)
{
    // With a main window, every key reaches the view through its pre-translation already.
    if (!platform::mainFrame())
        handleKey(event->key());
    QWidget::keyPressEvent(event);
}
