#include "doc2d/Mosk2DView.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "support/AppSettings.h"
#include "support/Messages.h"
#include "support/PseudoColor.h"
#include "support/Stopwatch.h"
#include "support/gl/GLDraw.h"
#include "doc2d/ClosedContourDlg.h"
#include "doc2d/Doc2DGlobals.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/OptionFormView2d.h"
#include "doc2d/PolygonRegionDlg.h"
#include "doc2d/SynthesisLink.h"
#include "doc2d/ViewImage.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"
#include "platform/core/StatusPanes.h"
#include "platform/core/Text.h"
#include "platform/gdi/PainterGraphics.h"
#include "platform/qt/Accelerators.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/DialogTemplate.h"
#include "platform/qt/ModifierKeys.h"
#include "platform/qt/UiResources.h"
#include "polygon/Polygon.h"
#include "polygon/Spline2D.h"

namespace {

// The vertices of some lines (with their holes) and their local frames as they were before a step
// of a drag, put back when the synthesis that step ran is given up: the lines then match the
// result that stays.
class LineShapes {
public:
    // Copies the line's vertex values and its local frames, then recurses into each hole, so one
    // call covers a line and all of its holes. A null line is ignored.
    void keep(CPolygon* line)
    {
        if (!line)
            return;
        Entry e{line, {}, line->m_localFrames};
        for (const Point2D* p : line->vertices())
            e.points.push_back(*p);
        m_entries.push_back(std::move(e));
        for (const PolygonPtr& hole : line->m_holes)
            keep(hole.get());
    }
    // Restores every kept line in the order it was kept. The Point2D objects still present at kept
    // indices are overwritten in place rather than replaced. Example: a line kept with 3 vertices
    // that a drag step grew to 4 loses its 4th (deleted) and gets its first 3 rewritten. The list
    // is emptied at the end, so a second call does nothing.
    void putBack()
    {
        for (Entry& e : m_entries) {
            std::vector<Point2D*>& pts = e.line->vertices();
            // Shrinking first means the loop below only has to overwrite or append.
            while (pts.size() > e.points.size()) {
                delete pts.back();
                pts.pop_back();
            }
            for (size_t k = 0; k < e.points.size(); ++k) {
                if (k < pts.size())
                    *pts[k] = e.points[k];
                else
                    pts.push_back(new Point2D(e.points[k]));
            }
            // Moving the frames out is fine because the entry is dropped by the clear() below.
            e.line->m_localFrames = std::move(e.frames);
            e.line->update(false);
        }
        m_entries.clear();
    }

private:
    // One kept line: its address (not owned here), its vertex values, and its frames at the time
    // of keep().
    struct Entry {
        CPolygon* line;
        std::vector<Point2D> points;
        std::vector<LocalFrame> frames;
    };
    std::vector<Entry> m_entries;
};

// A line whose vertices a drag of "Move V" moved: its box and handles follow it, and so does the
// selection's box when the line is selected.
void boxFollowsLine(CMosk_2Ddoc& doc, int index)
{
    // Nothing happens when getLine finds no line for the index, for example -1 when no line is
    // picked.
    CPolygon* line = doc.lines()->getLine(index);
    if (!line)
        return;
    line->updateBoundingBox();
    line->updateScreenPoints();
    CSelectionBox& sel = *doc.selection();
    // findSelected gives a non-negative position only when the index is among the selected lines.
    if (sel.findSelected(index) >= 0)
        sel.updateBox(false);
}

// Handle code under nothing; inside a selected line.
constexpr int kNoHandle = 11;
// The code hitTestHandle reports inside a selected line: the move cursor is shown for it,
// applyHandleDrag translates the selection with it, and Shift at press duplicates first.
constexpr int kInsideLine = 10;
// Commands of the view.
constexpr int kCmdShowImage = 32973;
// Buttons of the "Polygon and Region" panel that keys of the view press.
constexpr int kPanelLoad = 32868;
// Panel button ids; pressPanelButton clicks them, so a key does exactly what the panel's button
// does.
constexpr int kPanelPolygon = 1070;
constexpr int kPanelDrawCurve = 1071;
constexpr int kPanelRectangle = 1072;
constexpr int kPanelEllipse = 1073;
constexpr int kPanelPick = 1074;
constexpr int kPanelMoveV = 1075;
constexpr int kPanelLink2 = 1352;
constexpr int kPanelSliceOnce = 1484;
constexpr int kPanelIntersect = 1499;
constexpr int kCmdShowGrid = 1062;
// Free space around a fitted line set, in pixels.
constexpr int kFitMargin = 20;
// The farthest a fitted shape's box may reach from the model origin, in pixels: the screen points
// and the origin are floats, which keep a quarter of a pixel up to 2^22.
constexpr double kFitReach = 4194304.0;
// Squared pixel distance within which an end-point arrow's tip is grabbed.
constexpr double kArrowGrabDist2 = 100.0;
// Length in pixels from a line end to the tip of its end-direction arrow, along the first row of
// that end's local frame.
constexpr float kArrowLength = 30.0f;

// A zoom of the mouse: within kMinZoom..kMaxZoom, or, from a zoom a fit set beyond them, not further
// out than it.
float mouseZoom(float zoom, float from)
{
    // Widens the allowed range to include `from`. Example: after a fit picked a zoom below
    // kMinZoom, that zoom becomes the lower bound, so the first wheel step does not jump up to
    // kMinZoom.
    return std::clamp(zoom, std::min(CMosk_2Dview::kMinZoom, from), std::max(CMosk_2Dview::kMaxZoom, from));
}

// A window coordinate from a model one scaled and shifted, truncated and kept within an int.
int truncatedPixel(double v)
{
    // The clamp keeps the value far inside int range before the cast. trunc goes toward zero, so
    // -2.7 gives -2 and 2.7 gives 2.
    return static_cast<int>(std::clamp(std::trunc(v), -1.0e9, 1.0e9));
}

// Opaque overlay colours: drawn vertices, the picked vertex and its label, the end arrows, the
// shape drag frames and grabbed tips, and the rubber band.
constexpr gdi::Argb kDrawnVertexColor = gdi::makeArgb(255, 0, 0, 255);
constexpr gdi::Argb kCadetBlue = gdi::makeArgb(255, 95, 158, 160);
constexpr gdi::Argb kArrowColor = gdi::makeArgb(255, 0, 128, 128);
constexpr gdi::Argb kRed = gdi::makeArgb(255, 255, 0, 0);
constexpr gdi::Argb kBlack = gdi::makeArgb(255, 0, 0, 0);

// Codes 0 and 2 share the rotate drag of applyHandleDrag and get the same cursor; 4 and 6 share
// the scale drag but get mirrored diagonal cursors. Any other code, kNoHandle included, gets the
// plain arrow.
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
        case kInsideLine:
            return Qt::SizeAllCursor;
        default:
            return Qt::ArrowCursor;
    }
}

QRect rectBetween(const QPoint& a, const QPoint& b)
{
    // Normalises two corners in any order. Example: (10,20) and (4,25) give x 4, y 20, width 6,
    // height 5.
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y())};
}

// A circle outline through `segments` points (the drawing layer fills ellipses only).
std::vector<PointF> circlePoints(float cx, float cy, float r, int segments = 64)
{
    // Points at equal angles starting at angle 0, with no repeated closing point; drawPolygon
    // joins the last point back to the first.
    std::vector<PointF> pts;
    pts.reserve(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        const double a = 2.0 * M_PI * i / segments;
        pts.emplace_back(static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a)));
    }
    return pts;
}

// The first row of a local frame as a screen direction.
QPointF frameDirection(const LocalFrame& f)
{
    // Reads elements 0 and 1, the x and y of the frame's first row.
    return {f[0], f[1]};
}

// Rows 2 and 3 of a frame from its first row (x, y, 0): the in-plane normal and the plane normal.
void completeFrame(LocalFrame& f, double dx, double dy)
{
    // For a unit (dx, dy) the rows (dx,dy,0), (-dy,dx,0) and (0,0,1) are orthonormal. Example:
    // (1,0) gives the identity. The caller in this file normalises the direction before calling.
    f = {dx, dy, 0.0, -dy, dx, 0.0, 0.0, 0.0, 1.0};
}

}  // namespace

// Asks platform::sideHeld with the left and right Shift key codes and whether Qt reports Shift.
// The result feeds the axis snap of drawing and m_shiftAtPress, which the rubber band uses.
bool leftShiftHeld(Qt::KeyboardModifiers modifiers)
{
    return platform::sideHeld(platform::VK_LSHIFT, platform::VK_RSHIFT, modifiers.testFlag(Qt::ShiftModifier));
}

// The arrow, the colour map and the command handlers are set up once per view. The colour map
// range is fixed to 0..1, and its type comes from the application settings when there are any.
CMosk_2Dview::CMosk_2Dview(QWidget* parent)
    : QWidget(parent), m_pColorMap(std::make_unique<CPseudoColorRGB>()), m_pArrow(std::make_unique<CGLArrow>(0.04f))
{
    g_viewClock.go();  // the first view starts the shared clock
    g_backColor2D = 0xFFFFFFu;  // every new 2D view makes the 2D background white
    m_pArrow->setHead(0.3f, 1.5f);
    setFocusPolicy(Qt::StrongFocus);
    // The wheel's zoom centre and the hover cursor need button-less moves.
    setMouseTracking(true);
    // render fills the whole widget every time, so Qt need not clear it before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pColorMap->setColorRange(0.0, 1.0);
    if (const MoskFalAppSettings* settings = currentAppSettings())
        m_pColorMap->setType(settings->m_pseudoColorType);
    else
        showErrorMessage("Frame App not good!");

    // "显示图片" and "显示方格": the image and its grid.
    onCommand(kCmdShowImage, [this] {
        // Hiding the image only skips drawing it; the loaded image and its display copy stay.
        m_showImage = !m_showImage;
        update();
    });
    onUpdate(kCmdShowImage, [this](platform::CmdUI& ui) { ui.setCheck(m_showImage); });
    onCommand(kCmdShowGrid, [this] {
        m_showGrid = !m_showGrid;
        update();
    });
    onUpdate(kCmdShowGrid, [this](platform::CmdUI& ui) { ui.setCheck(m_showGrid); });
    // Registers the image commands that belong to the view.
    registerImageCommands();
}

void CMosk_2Dview::focusInEvent(QFocusEvent* event)
{
    // Activation: the window's texts, the default step sizes, and the document's texts.
    QWidget::focusInEvent(event);
    // A document that is closing gets no status texts.
    CMosk_2Ddoc* doc = document();
    if (!doc || doc->isClosing())
        return;
    updateWindowStatus();
    // Each activation resets the pan, wheel and drag zoom steps to these defaults.
    m_panStep = 1.0f;
    m_wheelZoomStep = 0.001f;
    m_dragZoomStep = 0.002f;
    doc->updateLineStatus();
    if (m_pImage)
        doc->updateImageStatus(0, 0);
}

CMosk_2Dview::~CMosk_2Dview()
{
    // The panel is released rather than deleted here; polygonDialog stops returning a panel once
    // it is released. The contour dialog is deleted outright.
    if (m_pPolygonDlg)
        m_pPolygonDlg->release();
    delete m_pContourDlg.data();
}

COptionFormView2d* CMosk_2Dview::optionView() const
{
    return m_pOptionView.data();
}

CDLG_2DSpline_Setting* CMosk_2Dview::polygonDialog() const
{
    // A released panel that is finishing its handler is no longer the view's.
    return m_pPolygonDlg && !m_pPolygonDlg->released() ? m_pPolygonDlg.data() : nullptr;
}

CMosk_2Ddoc* CMosk_2Dview::document() const
{
    // dynamic_cast yields null for a view bound to another kind of document. The mouse events
    // check this once, and the per-mode helpers they call then use the document without checking.
    return dynamic_cast<CMosk_2Ddoc*>(GetDocument());
}

void CMosk_2Dview::OnInitialUpdate()
{
    // Fills the line status panes before the first paint and builds the display copy of any image.
    if (CMosk_2Ddoc* doc = document())
        doc->updateLineStatus();
    rebuildDisplayImage();
}

COptionFormView2d* CMosk_2Dview::attachOptionView(COptionFormView2d* form)
{
    // The form gets a back pointer to this view; a null form only clears the view's pointer.
    m_pOptionView = form;
    if (form)
        form->m_pView = this;
    return form;
}

CDLG_2DSpline_Setting* CMosk_2Dview::createPolygonDialog()
{
    // Created once: the panel is parented to the main frame's widget when there is a main frame,
    // else to this view's window. While m_pPolygonDlg holds a panel, later calls return that same
    // one without showing it again.
    if (!m_pPolygonDlg) {
        QWidget* owner = platform::mainFrame() ? platform::mainFrame()->mainWidget() : window();
        m_pPolygonDlg = new CDLG_2DSpline_Setting(this, owner);
        m_pPolygonDlg->show();
        platform::raiseWindow(m_pPolygonDlg);
    }
    return m_pPolygonDlg;
}

void CMosk_2Dview::setImage(CViewImage* image)
{
    // The view takes ownership, and the image it had before is deleted. Passing null removes the
    // image.
    m_pImage.reset(image);
    rebuildDisplayImage();
    update();
}

void CMosk_2Dview::rebuildDisplayImage()
{
    // Without an image the display copy is emptied; m_showImage keeps its last value.
    if (!m_pImage) {
        m_displayImage = QImage();
        return;
    }
    m_displayImage = m_pImage->displayImage();
    // Loading a usable image always turns its display on, whatever the user had toggled before.
    m_showImage = !m_displayImage.isNull();
}

// ---- transform

QPointF CMosk_2Dview::screenToWorld(double sx, double sy) const
{
    // The inverse of worldToScreen. Example: with zoom 2 and origin (100,50), screen (140,70) is
    // model (20,10), and worldToScreen(20,10) gives (140,70) back.
    return {(sx - m_origin[0]) / m_zoom, (sy - m_origin[1]) / m_zoom};
}

QPointF CMosk_2Dview::worldToScreen(double wx, double wy) const
{
    return {wx * m_zoom + m_origin[0], wy * m_zoom + m_origin[1]};
}

void CMosk_2Dview::setTransform(float zoom, float originX, float originY)
{
    // A non-finite argument leaves the whole transform untouched, so one bad value cannot spoil
    // the other two.
    if (!std::isfinite(zoom) || !std::isfinite(originX) || !std::isfinite(originY))
        return;
    // Any explicit transform stops the view from following its lines; fitToLines and refitIfKept
    // set the flag again after applyFit has come through here.
    m_keepFitted = false;
    // Zoom is clamped to kLeastZoom..kMostZoom here, which is wider than the mouse's own range.
    m_zoom = std::clamp(zoom, kLeastZoom, kMostZoom);
    m_origin[0] = originX;
    m_origin[1] = originY;
    handTransformOn();
    // Whatever changed the transform (a resize that keeps the lines fitted, a wheel step, a
    // reset), the zoom pane shows it at once.
    if (showsStatusTexts())
        updateZoomStatus(m_lastMouse.x(), m_lastMouse.y());
    update();
}

void CMosk_2Dview::handTransformOn()
{
    CMosk_2Ddoc* doc = document();
    if (!doc)
        return;
    // An empty set is not given the transform.
    if (doc->lines()->getLineNum() > 0)
        doc->lines()->setViewTransform(m_zoom, m_origin[0], m_origin[1]);
    if (CPolygon* drawing = doc->drawing())
        drawing->setViewTransform(m_zoom, m_origin[0], m_origin[1]);
    // The handles are held in pixels, so they are recomputed after every transform change.
    doc->selection()->updateScreenHandles();
}

void CMosk_2Dview::resetTransform()
{
    // Also resets the right-drag zoom anchor, so a drag after the reset starts from zoom 1.
    m_zoomAtPress = 1.0f;
    setTransform(1.0f, 0.0f, 0.0f);
}

void CMosk_2Dview::fitToLines()
{
    // applyFit goes through setTransform, which clears m_keepFitted, so the flag is set only
    // afterwards; from then on a resize refits the view.
    applyFit();
    m_keepFitted = true;
}

QRect CMosk_2Dview::fitArea() const
{
    // A hidden view has no panels over it, so the whole widget is used.
    const QRect all = rect();
    if (!isVisible())
        return all;
    // The panels over the view (a panel stands over the window it belongs to and over the others
    // where they share its place), in the view's coordinates.
    QRect covered;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Only visible top-level panels of the "Polygon and Region" kind are counted.
        if (!w->isVisible() || !dynamic_cast<CDLG_2DSpline_Setting*>(w))
            continue;
        const QRect frame = w->frameGeometry();
        // The panel's outer frame is mapped into view coordinates and clipped to the view.
        const QRect over = QRect(mapFromGlobal(frame.topLeft()), frame.size()) & all;
        if (!over.isEmpty())
            covered |= over;
    }
    if (covered.isEmpty())
        return all;
    // The largest of the four bands beside the covered part: left, right, above, below.
    const QRect bands[] = {
        QRect(QPoint(all.left(), all.top()), QPoint(covered.left() - 1, all.bottom())),
        QRect(QPoint(covered.right() + 1, all.top()), QPoint(all.right(), all.bottom())),
        QRect(QPoint(all.left(), all.top()), QPoint(all.right(), covered.top() - 1)),
        QRect(QPoint(all.left(), covered.bottom() + 1), QPoint(all.right(), all.bottom())),
    };
    // Starts empty (area 0). A band whose edges cross because the covered part touches that side
    // has width or height ≤ 0 and fails the margin test. Example: on an 800×600 view with a panel
    // covering x 600..799 over the full height, the left band 0..599 (600×600) wins; the right,
    // top and bottom bands are empty.
    QRect best;
    for (const QRect& band : bands)
        if (band.width() > 2 * kFitMargin && band.height() > 2 * kFitMargin &&
            static_cast<long long>(band.width()) * band.height() >
                static_cast<long long>(best.width()) * best.height())
            best = band;
    // A view the panels cover all over fits into the whole of it.
    return best.isEmpty() ? all : best;
}

void CMosk_2Dview::refitIfKept()
{
    // A view that is not kept fitted keeps whatever transform the user set.
    if (!m_keepFitted)
        return;
    applyFit();
    // Set again because applyFit cleared it through setTransform.
    m_keepFitted = true;
}

// Walks the children of every top-level widget and refits each view that is kept fitted; the
// others are left alone.
void CMosk_2Dview::refitKeptViews()
{
    // (The view declares no meta-object of its own: the widgets are told apart by their type.)
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QWidget* w : top->findChildren<QWidget*>())
            if (auto* view = dynamic_cast<CMosk_2Dview*>(w))
                view->refitIfKept();
}

// Example: area 800×600 gives w 760 and h 560. A box 0..380 × 0..140 gives zoom min(2, 4) = 2,
// centre (190,70), area centre (400,300) and origin (20,160). A box that is a single point keeps
// zoom 1, and a flat box uses only its non-zero side. Nothing happens without a document or when
// computeBoundingBox reports false.
void CMosk_2Dview::applyFit()
{
    CMosk_2Ddoc* doc = document();
    if (!doc || !doc->lines()->computeBoundingBox())
        return;
    const CMultiPolygon& set = *doc->lines();
    const QRect area = fitArea();
    // At least 1 pixel, so a view smaller than its margins still gets a positive zoom.
    const double w = std::max(1, area.width() - 2 * kFitMargin);
    const double h = std::max(1, area.height() - 2 * kFitMargin);
    const double bw = set.m_maxX - set.m_minX;
    const double bh = set.m_maxY - set.m_minY;
    double zoom = 1.0;
    if (bw > 0.0 && bh > 0.0)
        zoom = std::min(w / bw, h / bh);
    else if (bw > 0.0)
        zoom = w / bw;
    else if (bh > 0.0)
        zoom = h / bh;
    // A small shape far from the model origin is drawn no larger than the floats keep it in place.
    const double reach = std::max({std::fabs(set.m_minX), std::fabs(set.m_maxX), std::fabs(set.m_minY),
                                   std::fabs(set.m_maxY)});
    // Example: a shape reaching x = 1e6 at zoom 10 would reach 1e7 pixels, above 2^22, so the zoom
    // drops to about 4.19.
    if (reach * zoom > kFitReach)
        zoom = kFitReach / reach;
    const double cx = (set.m_minX + set.m_maxX) / 2.0;
    const double cy = (set.m_minY + set.m_maxY) / 2.0;
    // The float zoom is clamped before the origin is derived from it, so the centring uses the
    // zoom actually applied.
    const float z = std::clamp(static_cast<float>(zoom), kLeastZoom, kMostZoom);
    const QPointF centre = QRectF(area).center();
    setTransform(z, static_cast<float>(centre.x() - cx * z), static_cast<float>(centre.y() - cy * z));
}

void CMosk_2Dview::resizeEvent(QResizeEvent* event)
{
    // Caches the client size for the window status pane.
    QWidget::resizeEvent(event);
    m_clientWidth = width();
    m_clientHeight = height();
    if (showsStatusTexts())
        updateWindowStatus();
    // Refits now and again on the next turn of the event loop, after the window has settled where
    // it goes.
    refitIfKept();
    // Once the window has its place (a window brought forward is resized before it is shown
    // where it goes), the panels over it are known.
    if (m_keepFitted)
        QTimer::singleShot(0, this, [this] { refitIfKept(); });
}

// ---- status

bool CMosk_2Dview::showsStatusTexts() const
{
    // The panes belong to the active window; a view outside a window area has them to itself.
    for (const QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<const QMdiSubWindow*>(p))
            return !sub->mdiArea() || sub->mdiArea()->currentSubWindow() == sub;
    return true;
}

void CMosk_2Dview::updateZoomStatus(int x, int y)
{
    // Nothing is written when there are no status panes.
    if (!platform::statusPanes())
        return;
    platform::setStatusPaneText(1,
                                platform::formatString(" Zoom:%0.3f,O(%0.1f,%0.1f)", m_zoom, m_origin[0], m_origin[1]));
    platform::setStatusPaneText(5, platform::formatString(" ScreenXY:%d, %d", x, y));
}

void CMosk_2Dview::updateWindowStatus()
{
    // Pane 2 shows the size cached by resizeEvent.
    platform::setStatusPaneText(2, platform::formatString("Wnd: %d x %d", m_clientWidth, m_clientHeight));
}

// ---- drawing

void CMosk_2Dview::setBackground(const float rgb[3])
{
    // Packs each channel, clamped to 0..1, into a byte with red lowest: (1, 0.5, 0) gives 255 |
    // 128<<8. lround rounds 127.5 up to 128. render unpacks the bytes in the same order.
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    g_backColor2D = byte(rgb[0]) | byte(rgb[1]) << 8 | byte(rgb[2]) << 16;
    update();
}

// Order of drawing: background, image, grid, then the lines and overlays only while curves are
// shown; the synthesis canvas is drawn in either case.
void CMosk_2Dview::render(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.fillRect(QRect(0, 0, width(), height()),
                     QColor(g_backColor2D & 0xFF, (g_backColor2D >> 8) & 0xFF, (g_backColor2D >> 16) & 0xFF));

    // The image, stretched into its place under the lines (truncated corners).
    if (!m_displayImage.isNull() && m_showImage) {
        const double zoom = m_zoom;
        // QRect from two points includes both corners, hence the -1. Example: zoom 2, origin
        // (10.7,5), image 100×50 gives (10,5)..(209,104), 200 pixels wide.
        const QRect target(QPoint(truncatedPixel(m_origin[0]), truncatedPixel(m_origin[1])),
                           QPoint(truncatedPixel(m_displayImage.width() * zoom + m_origin[0]) - 1,
                                  truncatedPixel(m_displayImage.height() * zoom + m_origin[1]) - 1));
        painter.drawImage(target, m_displayImage);
    }
    // The image's grid, placed like the image.
    if (m_pImage && m_showGrid) {
        // The painter is moved into the image's frame for the overlay; the rectangle passed is the
        // image's place in window pixels.
        painter.save();
        painter.translate(m_origin[0], m_origin[1]);
        painter.scale(m_zoom, m_zoom);
        m_pImage->drawOverlay(painter, QRect(truncatedPixel(m_origin[0]), truncatedPixel(m_origin[1]),
                                             truncatedPixel(m_pImage->width() * static_cast<double>(m_zoom)),
                                             truncatedPixel(m_pImage->height() * static_cast<double>(m_zoom))));
        painter.restore();
    }

    CMosk_2Ddoc* doc = document();
    if (!doc)
        return;
    gdi::PainterGraphics g(painter);
    CMultiPolygon& lines = *doc->lines();
    if (m_showCurve) {
        lines.draw(g, m_showVertex, m_showVertexIndex, m_showNormal, m_showOrientation, m_showEndDir, *m_pColorMap);
        // In Move V mode the generic labels are left out; drawOverlays labels the picked vertex
        // instead.
        if (m_showXY && m_editMode != kModeMoveVertex)
            lines.drawVertexLabels(g);
        drawOverlays(painter);
    }
    // Drawn even while curves are hidden.
    doc2d_synth::drawCanvas(lines, g, {m_showVertex, m_showVertexIndex, m_showNormal, m_showOrientation, m_showEndDir});
}

void CMosk_2Dview::drawOverlays(QPainter& painter)
{
    CMosk_2Ddoc* doc = document();
    gdi::PainterGraphics g(painter);
    CPolygon* drawing = doc->drawing();
    switch (m_editMode) {
        case kModePolygon:
        case kModeRectangle:
        case kModeEllipse:
            if (drawing) {
                drawing->draw(g);
                drawing->drawVertices(g, kDrawnVertexColor, 4.0f);
            }
            break;
        case kModeDrawCurve:
            if (drawing) {
                // The curve needs at least two vertices. The spline is rebuilt from the outline on
                // every paint, so it always matches the vertices.
                if (drawing->getVertexNum() > 1) {
                    CSpline2D spline(*drawing);
                    spline.computeCoefficients();
                    spline.setViewTransform(m_zoom, m_origin[0], m_origin[1]);
                    spline.draw(painter);
                }
                drawing->drawVertices(g, kDrawnVertexColor, 4.0f);
            }
            break;
        case kModePick:
            if (doc->selection()->getSelectedNum() > 0)
                doc->selection()->drawSelection(g);
            break;
        case kModeMoveVertex: {
            // Picks that no longer exist are dropped before the indices are read below.
            doc->validatePick();
            const CPolygon* line = doc->lines()->getLine(doc->m_pickedLine);
            // No label or arrows are drawn without both a picked line and a picked vertex.
            const Point2D* v = line && doc->m_pickedVertex >= 0 ? line->getVertex(doc->m_pickedVertex) : nullptr;
            if (!v)
                break;
            const PointF s = line->worldToScreen(*v);
            g.fillRectangle(gdi::Brush::solid(kCadetBlue), s.X - 3.5f, s.Y - 3.5f, 7.0f, 7.0f);
            const std::string label = platform::formatString("(%0.1f, %0.1f)", v->x, v->y);
            g.drawString(label, -1, gdi::Font{"Arial", 14.0f, gdi::FontStyleRegular}, PointF(s.X + 2.0f, s.Y + 2.0f),
                         gdi::Brush::solid(kCadetBlue));
            QPointF startTip, endTip;
            // The arrows are drawn only when endArrowTips finds them, which also requires endpoint
            // deformation and linearRotation() == 1.
            if (endArrowTips(startTip, endTip)) {
                const PointF a = line->worldToScreen(*line->firstVertex());
                const PointF b = line->worldToScreen(*line->lastVertex());
                const gdi::Pen pen(kArrowColor, 2.0f);
                g.drawPolygon(pen, circlePoints(a.X, a.Y, 30.0f));
                g.drawPolygon(pen, circlePoints(b.X, b.Y, 30.0f));
                drawArrow(g, a.X, a.Y, static_cast<float>(startTip.x()), static_cast<float>(startTip.y()), kArrowColor,
                          6.0f);
                drawArrow(g, b.X, b.Y, static_cast<float>(endTip.x()), static_cast<float>(endTip.y()), kArrowColor,
                          6.0f);
                if (g_startArrowGrabbed)
                    g.fillEllipse(gdi::Brush::solid(kRed), static_cast<float>(startTip.x()) - 4.0f,
                                  static_cast<float>(startTip.y()) - 4.0f, 8.0f, 8.0f);
                if (g_endArrowGrabbed)
                    g.fillEllipse(gdi::Brush::solid(kRed), static_cast<float>(endTip.x()) - 4.0f,
                                  static_cast<float>(endTip.y()) - 4.0f, 8.0f, 8.0f);
            }
            break;
        }
        default:
            break;
    }

    // The drag rectangle of the shape tools and the rubber band.
    const float l = static_cast<float>(m_dragRect.x());
    const float t = static_cast<float>(m_dragRect.y());
    const float w = static_cast<float>(m_dragRect.width());
    const float h = static_cast<float>(m_dragRect.height());
    if (m_editMode == kModeRectangle) {
        g.drawRectangle(gdi::Pen(kRed, 1.5f).withDash(gdi::DashDash), l, t, w, h);
    } else if (m_editMode == kModeEllipse) {
        // A 72-point ellipse inscribed in the drag rectangle, drawn only when both sides are
        // positive.
        if (w > 0.0f && h > 0.0f)
            g.drawPolygon(gdi::Pen(kRed, 1.5f).withDash(gdi::DashDash), [&] {
                std::vector<PointF> pts;
                for (int i = 0; i < 72; ++i) {
                    const double a = 2.0 * M_PI * i / 72;
                    pts.emplace_back(static_cast<float>(l + w / 2 + w / 2 * std::cos(a)),
                                     static_cast<float>(t + h / 2 + h / 2 * std::sin(a)));
                }
                return pts;
            }());
    } else if (m_editMode == kModePick && m_rubberBand) {
        g.drawRectangle(gdi::Pen(kBlack, 1.0f).withDash(gdi::DashDashDotDot), l, t, w, h);
    }
}

void CMosk_2Dview::paintEvent(QPaintEvent*)
{
    // A zero-sized widget has nothing to paint and no buffer to size.
    if (width() <= 0 || height() <= 0)
        return;
    // The buffer is reallocated only when the widget size changes.
    if (m_buffer.size() != size())
        m_buffer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    {
        // The inner scope ends the off-screen painter before the buffer is copied to the widget.
        QPainter off(&m_buffer);
        render(off);
    }
    QPainter p(this);
    p.drawImage(0, 0, m_buffer);
}

// ---- tools

void CMosk_2Dview::selectTool(int mode)
{
    CMosk_2Ddoc* doc = document();
    // Choosing the mode already in force does nothing, and the pick is kept.
    if (!doc || mode == m_editMode)
        return;
    // An outline being drawn is ended as the tool it was drawn with makes it: "Polygon" adds it as
    // drawn, "draw curve" as its sampled curve, whatever tool comes next.
    if (m_editMode == kModePolygon) {
        doc->finishPolygon();
    } else if (m_editMode == kModeDrawCurve) {
        doc->commitDrawnCurve();
    } else {
        // Coming from any other tool, an outline still open is ended the way the new tool would
        // end it: the shape tools keep it as drawn, "draw curve" makes it a sampled curve.
        switch (mode) {
            case kModePolygon:
            case kModeRectangle:
            case kModeEllipse:
                doc->finishPolygon();
                break;
            case kModeDrawCurve:
                doc->commitDrawnCurve();
                break;
            default:
                break;
        }
    }
    // Every tool change empties the selection and forgets the picked line and vertex.
    doc->clearPick();
    m_editMode = mode;
    if (mode == kModeMoveVertex)
        m_showVertex = true;
    update();
}

bool CMosk_2Dview::rerunTargetSynthesis()
{
    CMosk_2Ddoc* doc = document();
    // Without a document or outside the on-curve synthesis there is nothing to rerun, and the step
    // counts as taken.
    if (!doc || !doc2d_synth::onCurve())
        return true;
    platform::BusyCursor busy;  // the step re-synthesizes: seconds on a large shape
    // Only a Refused step reports false; any other outcome keeps the edit.
    return doc2d_synth::synthesizeForTarget(*doc->lines(), doc->drawing()) != doc2d_synth::DragStep::Refused;
}

bool CMosk_2Dview::rerunGuideEditSynthesis()
{
    // A guide edit reruns the synthesis only when guide-curve editing is on.
    return !doc2d_synth::editGuideCurve() || rerunTargetSynthesis();
}

// Modes 2 and 3: each click appends a vertex that follows the mouse until the release; Ctrl on a
// vertex erases it, Ctrl on an edge inserts one there.
void CMosk_2Dview::pressDrawing(const QPoint& pt, bool ctrl)
{
    CMosk_2Ddoc* doc = document();
    setCursor(Qt::CrossCursor);
    if (!doc->drawing()) {
        // The first click of a new outline starts it with the view's transform.
        doc->startDrawing();
        m_dragStart = pt;
    }
    CPolygon* d = doc->drawing();
    // The outline as it was before this click, put back if the synthesis refuses the edit.
    LineShapes before;
    before.keep(d);
    m_dragLast = pt;
    m_dragging = true;
    const int hit = d->hitVertex(pt.x(), pt.y());
    doc->m_pickedVertex = hit;
    if (hit >= 0 && ctrl) {
        d->eraseVertex(hit);
        doc->m_pickedVertex = -1;
        m_dragging = false;
        if (d->getVertexNum() == 0)
            doc->discardDrawing();
    } else if (hit < 0 && !ctrl) {
        d->addVertexScreen(pt.x(), pt.y());
    } else if (hit < 0) {
        double t = 0.0;
        const int e = d->hitEdge(t, pt.x(), pt.y());
        if (e >= 0) {
            const int n = d->getVertexNum();
            const Point2D& a = *d->vertexAt(e);
            // The modulo wraps the last edge back to vertex 0, so an outline of n vertices gets
            // the new vertex at index n, its end.
            const Point2D& b = *d->vertexAt((e + 1) % n);
            d->insertVertex(e + 1, new Point2D((1.0 - t) * a.x + t * b.x, (1.0 - t) * a.y + t * b.y));
            doc->m_pickedVertex = e + 1;
        } else {
            // A Ctrl-click that hits nothing edits nothing (the release would move the last vertex).
            m_dragging = false;
        }
    }
    if (!rerunTargetSynthesis()) {
        // Given up: the outline as it was (unless a Ctrl-click erased its last vertex, which
        // discards it), and no drag.
        if (doc->drawing() == d)
            before.putBack();
        doc->m_pickedVertex = -1;
        m_dragging = false;
    }
    update();
}

// With a picked vertex, that vertex follows the cursor. Otherwise the last vertex, the one the
// press appended, is replaced at the cursor.
void CMosk_2Dview::moveDrawing(const QPoint& pt, bool leftShift)
{
    CMosk_2Ddoc* doc = document();
    CPolygon* d = doc->drawing();
    if (!m_dragging || !d)
        return;
    LineShapes before;
    before.keep(d);
    int x = pt.x(), y = pt.y();
    if (doc->m_pickedVertex >= 0 && doc->m_pickedVertex < d->getVertexNum()) {
        d->moveVertexScreenInt(doc->m_pickedVertex, x, y);
    } else {
        d->eraseLastVertex();
        // Left Shift snaps along the longer axis from the previous vertex. Example: previous
        // (100,100), cursor (130,108): 30 ≥ 8, so y becomes 100 and the edge is horizontal.
        if (const Point2D* last = d->lastVertex(); last && leftShift) {
            const PointF l = d->worldToScreen(*last);
            if (std::fabs(x - l.X) >= std::fabs(y - l.Y))
                y = static_cast<int>(std::lround(l.Y));
            else
                x = static_cast<int>(std::lround(l.X));
        }
        d->addVertexScreen(x, y);
    }
    m_dragLast = QPoint(x, y);
    if (!rerunTargetSynthesis()) {
        // Given up: the outline as it was before this step, and the drag ends.
        before.putBack();
        doc->m_pickedVertex = -1;
        m_dragging = false;
    }
    update();
}

// Places the vertex one last time, as the moves did, and ends the drag; no synthesis runs at
// release.
void CMosk_2Dview::releaseDrawing(const QPoint& pt, bool leftShift)
{
    CMosk_2Ddoc* doc = document();
    if (!m_dragging)
        return;
    // The release point becomes the start of the next click's drag.
    m_dragStart = pt;
    m_dragging = false;
    CPolygon* d = doc->drawing();
    if (!d)
        return;
    // The view transform is applied again before placing the vertex in screen coordinates.
    d->setViewTransform(m_zoom, m_origin[0], m_origin[1]);
    if (doc->m_pickedVertex < 0 || doc->m_pickedVertex >= d->getVertexNum()) {
        int x = pt.x(), y = pt.y();
        d->eraseLastVertex();
        if (const Point2D* last = d->lastVertex(); last && leftShift) {
            const PointF l = d->worldToScreen(*last);
            if (std::fabs(x - l.X) >= std::fabs(y - l.Y))
                y = static_cast<int>(std::lround(l.Y));
            else
                x = static_cast<int>(std::lround(l.X));
        }
        d->addVertexScreen(x, y);
    } else {
        d->moveVertexScreenInt(doc->m_pickedVertex, pt.x(), pt.y());
        // A moved picked vertex is forgotten, so the next click appends again unless it hits a
        // vertex.
        doc->m_pickedVertex = -1;
    }
    update();
}

void CMosk_2Dview::hoverDrawing(const QPoint& pt)
{
    // Called from mouseMoveEvent only after its document check.
    const CPolygon* d = document()->drawing();
    double t = 0.0;
    if (d && (d->hitVertex(pt.x(), pt.y()) >= 0 || d->hitEdge(t, pt.x(), pt.y()) >= 0))
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

// Modes 4 and 5: a drag spans the rectangle, or the ellipse inscribed in it.
void CMosk_2Dview::pressShape(const QPoint& pt)
{
    setCursor(Qt::CrossCursor);
    m_dragStart = m_dragLast = pt;
    m_dragRect = QRect();
    m_dragging = true;
}

void CMosk_2Dview::moveShape(QPoint pt, bool shift)
{
    if (!m_dragging)
        return;
    if (shift) {
        // Shift makes the box square on its larger side in the direction of the drag. Example:
        // start (10,10), cursor (40,20): side 30, so the corner becomes (40,40).
        const int s = std::max(std::abs(pt.x() - m_dragStart.x()), std::abs(pt.y() - m_dragStart.y()));
        pt = QPoint(m_dragStart.x() + (pt.x() > m_dragStart.x() ? s : -s),
                    m_dragStart.y() + (pt.y() > m_dragStart.y() ? s : -s));
    }
    m_dragRect = rectBetween(m_dragStart, pt);
    m_dragLast = pt;
    update();
}

void CMosk_2Dview::releaseShape()
{
    CMosk_2Ddoc* doc = document();
    if (!m_dragging)
        return;
    m_dragging = false;
    const QRect r = m_dragRect;
    m_dragRect = QRect();
    // A click with no width or height makes no shape.
    if (r.width() <= 0 || r.height() <= 0) {
        update();
        return;
    }
    CPolygon* d = doc->startDrawing();
    // right and bottom are x + width and y + height, one pixel beyond QRect::right() and bottom().
    const int left = r.x(), top = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();
    if (m_editMode == kModeRectangle) {
        d->addVertexScreen(left, top);
        d->addVertexScreen(right, top);
        d->addVertexScreen(right, bottom);
        d->addVertexScreen(left, bottom);
        d->setClosed();
    } else {
        // Integer halves: a box 101 pixels wide has rx 50.
        const int cx = (right + left) / 2, cy = (bottom + top) / 2;
        const int rx = (right - left) / 2, ry = (bottom - top) / 2;
        // Example: 6 sides over 360 degrees give a 60-degree step and 6 vertices, closed. Over 180
        // degrees the step is 30 and 7 vertices are made, from 0 to 180 degrees, and the outline
        // is left open.
        const int sides = std::max(3, m_regularSides);
        const double step = (g_regularPolygonDegrees / 360.0 * 2.0 * M_PI) / sides;
        const bool full = g_regularPolygonDegrees == 360.0f;
        const int count = sides + (full ? 0 : 1);
        for (int i = 0; i < count; ++i)
            d->addVertexAtScreenPoint(std::cos(i * step) * rx + cx, std::sin(i * step) * ry + cy);
        d->closed() = full;
    }
    // The rectangle or polygon goes straight into the set as drawn.
    doc->finishPolygon();
}

// Mode 6: selection, its handles and the rubber band.
void CMosk_2Dview::pressPick(const QPoint& pt, bool ctrl, bool shift)
{
    CMosk_2Ddoc* doc = document();
    CSelectionBox& sel = *doc->selection();
    doc->m_hitHandle = sel.hitTestHandle(pt.x(), pt.y());
    if (ctrl) {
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
        if (doc->m_hitHandle == kInsideLine && shift)
            sel.duplicateSelectedLines();
    }
    update();
}

// Both points are converted to model coordinates, and each move passes only the step since the
// last one, so the steps add up over the drag. When both axis options are on, the x-only move
// wins.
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
        case kInsideLine: {
            double dx = c.x() - p.x(), dy = c.y() - p.y();
            if (m_moveAlongX)
                dy = 0.0;
            else if (m_moveAlongY)
                dx = 0.0;
            sel.translateSelection(dx, dy);
            break;
        }
        default:
            break;
    }
}

// The rubber band only tracks the cursor; the selection is made at release.
void CMosk_2Dview::movePick(const QPoint& pt, bool shift)
{
    CMosk_2Ddoc* doc = document();
    if (m_rubberBand) {
        m_dragRect = rectBetween(m_dragStart, pt);
        m_dragLast = pt;
    } else if (m_dragging) {
        CSelectionBox& sel = *doc->selection();
        LineShapes before;
        // Every selected line and its holes are kept before the step is applied.
        for (int k = 0; k < sel.getSelectedNum(); ++k)
            before.keep(sel.getSelectedLine(k));
        applyHandleDrag(doc->m_hitHandle, m_dragLast, pt, shift);
        // "moving slicing": the moved lines are intersected again at every step.
        const bool intersect = doc->m_hitHandle == kInsideLine && m_movingSlicing;
        if (intersect)
            pressPanelButton(kPanelIntersect);
        if (!rerunGuideEditSynthesis()) {
            // Given up: the lines as they were before this step (intersected again), and the
            // drag ends.
            before.putBack();
            sel.updateBox(false);
            if (intersect)
                pressPanelButton(kPanelIntersect);
            m_dragging = false;
        }
        // Advances even after a refused step, so a later drag does not count the refused distance.
        m_dragLast = pt;
    }
    update();
}

// Refreshes the hit handle and cursor on every button-less move and repaints.
void CMosk_2Dview::hoverPick(const QPoint& pt)
{
    CMosk_2Ddoc* doc = document();
    doc->m_hitHandle = doc->selection()->hitTestHandle(pt.x(), pt.y());
    setCursor(cursorForHandle(doc->m_hitHandle));
    update();
}

void CMosk_2Dview::releasePick()
{
    CMosk_2Ddoc* doc = document();
    if (m_rubberBand) {
        m_rubberBand = false;
        // Selects by the rectangle from the press point to the last point, with the Alt and Shift
        // state of the press.
        doc->selection()->selectInScreenRect(m_dragStart.x(), m_dragStart.y(), m_dragLast.x(), m_dragLast.y(),
                                             m_altAtPress, m_shiftAtPress);
        m_dragRect = QRect();
    }
    // Any handle drag ends here too.
    m_dragging = false;
    update();
}

// Mode 7: vertices of the set's lines; Ctrl on a vertex erases it, Ctrl on an edge inserts one.
bool CMosk_2Dview::endArrowTips(QPointF& startTip, QPointF& endTip) const
{
    const CMosk_2Ddoc* doc = document();
    // Needs endpoint deformation, linearRotation() == 1, and a picked line with two or more
    // vertices and two or more frames.
    if (!doc || !m_endpointsDeform || doc2d_synth::linearRotation() != 1)
        return false;
    const CPolygon* line = doc->lines()->getLine(doc->m_pickedLine);
    if (!line || line->getVertexNum() < 2 || line->m_localFrames.size() < 2)
        return false;
    const PointF a = line->worldToScreen(*line->firstVertex());
    const PointF b = line->worldToScreen(*line->lastVertex());
    // Example: an end at screen (100,50) whose frame's first row is (0,1) has its tip at (100,80).
    startTip = QPointF(a.X, a.Y) + kArrowLength * frameDirection(line->m_localFrames.front());
    endTip = QPointF(b.X, b.Y) + kArrowLength * frameDirection(line->m_localFrames.back());
    return true;
}

void CMosk_2Dview::pressMoveVertex(const QPoint& pt, bool ctrl)
{
    CMosk_2Ddoc* doc = document();
    CMultiPolygon& lines = *doc->lines();
    doc->validatePick();
    // With end arrows available, their frames are set up first. A press within 10 pixels (the
    // squared limit of 100) of a tip grabs that arrow and picks nothing; the start tip is tested
    // first, so it wins where both are near.
    if (m_endpointsDeform && doc2d_synth::linearRotation() == 1) {
        if (CPolygon* line = lines.getLine(doc->m_pickedLine); line && line->getVertexNum() >= 2) {
            line->LocalFrameDeform_init();
            QPointF startTip, endTip;
            if (endArrowTips(startTip, endTip)) {
                auto dist2 = [&pt](const QPointF& q) {
                    const double dx = pt.x() - q.x(), dy = pt.y() - q.y();
                    return dx * dx + dy * dy;
                };
                g_startArrowGrabbed = dist2(startTip) < kArrowGrabDist2;
                if (g_startArrowGrabbed)
                    return;
                g_endArrowGrabbed = dist2(endTip) < kArrowGrabDist2;
                if (g_endArrowGrabbed)
                    return;
            }
        }
    }
    // Writes the picked line and vertex into the document, giving -1 for a vertex when none is
    // near.
    lines.pickLineVertex(doc->m_pickedLine, doc->m_pickedVertex, pt.x(), pt.y());
    if (doc->m_pickedVertex >= 0) {
        if (ctrl)
            doc->erasePickedVertex();
        else
            m_dragging = true;
    } else if (ctrl) {
        int line = -1, edge = -1;
        double t = 0.0;
        if (lines.pickLineEdge(line, edge, t, pt.x(), pt.y())) {
            CPolygon* p = lines.getLine(line);
            const int n = p->getVertexNum();
            const Point2D& a = *p->vertexAt(edge);
            const Point2D& b = *p->vertexAt((edge + 1) % n);
            // Inserts at parameter t along the hit edge (wrapping on the last edge) and picks the
            // new vertex, as pressDrawing does for the outline.
            p->insertVertex(edge + 1, new Point2D((1.0 - t) * a.x + t * b.x, (1.0 - t) * a.y + t * b.y));
            p->update(false);
            doc->m_pickedLine = line;
            doc->m_pickedVertex = edge + 1;
        }
    } else {
        // A plain click on nothing leaves the pick and the view as they are.
        return;
    }
    update();
}

// Without a picked line nothing happens. A grabbed arrow turns its end's direction; otherwise a
// dragged vertex follows the cursor. Either edit reruns the guide synthesis and is undone if
// refused.
void CMosk_2Dview::moveMoveVertex(const QPoint& pt)
{
    CMosk_2Ddoc* doc = document();
    doc->validatePick();
    CPolygon* line = doc->lines()->getLine(doc->m_pickedLine);
    if (!line)
        return;
    const int n = line->getVertexNum();
    LineShapes before;
    before.keep(line);
    bool sliced = false;
    if ((g_startArrowGrabbed || g_endArrowGrabbed) && n >= 2 && line->m_localFrames.size() >= 2) {
        // Bend the line to the new end direction, both ends staying where they are.
        const Point2D& first = *line->firstVertex();
        const Point2D& last = *line->lastVertex();
        const PointF base = line->worldToScreen(g_startArrowGrabbed ? first : last);
        // The new direction is from the grabbed end's screen position to the cursor. When the
        // cursor sits exactly on that end, the length is 0 and the line is left as it was.
        double dx = pt.x() - base.X, dy = pt.y() - base.Y;
        const double len = std::hypot(dx, dy);
        if (len > 0.0) {
            dx /= len;
            dy /= len;
            LocalFrame& f = g_startArrowGrabbed ? line->m_localFrames.front() : line->m_localFrames.back();
            completeFrame(f, dx, dy);
            // The two end frames are copied, so the deformation reads fixed values while it may
            // rewrite the line's frames.
            const LocalFrame start = line->m_localFrames.front();
            const LocalFrame end = line->m_localFrames.back();
            line->LocalFrameDeform_Deform(start.data(), end.data(), first.x, first.y, 0.0, last.x, last.y, 0.0);
        }
    } else if (m_dragging && doc->m_pickedVertex >= 0 && doc->m_pickedVertex < n) {
        const PointF cur = line->worldToScreen(*line->getVertex(doc->m_pickedVertex));
        int x = pt.x(), y = pt.y();
        // The x-only option keeps the vertex's current screen y; the y-only option keeps its x.
        if (m_moveAlongX)
            y = static_cast<int>(std::lround(cur.Y));
        else if (m_moveAlongY)
            x = static_cast<int>(std::lround(cur.X));
        line->moveVertexScreenInt(doc->m_pickedVertex, x, y);
        // "moving slicing": the shape is cut again along the moved cut at every step.
        sliced = m_movingSlicing;
        if (sliced)
            pressPanelButton(kPanelSliceOnce);
        // Only the first or last vertex carries the rest of the line with it.
        const bool endVertex = doc->m_pickedVertex == 0 || doc->m_pickedVertex == n - 1;
        if (m_endpointsDeform && endVertex && n >= 2) {
            // The moved end's model position comes from the constrained pixel, not from the
            // vertex.
            const QPointF w = screenToWorld(x, y);
            const bool isFirst = doc->m_pickedVertex == 0;
            const Point2D moved(w.x(), w.y());
            const Point2D other = isFirst ? *line->lastVertex() : *line->firstVertex();
            // linearRotation 0 uses the Laplacian deformation; any other value rebuilds the frames
            // and deforms by them.
            if (doc2d_synth::linearRotation() == 0) {
                line->EndPointLaplacian_Deform(isFirst ? moved : other, isFirst ? other : moved);
            } else {
                line->initLocalFrames();
                if (line->m_localFrames.size() >= 2) {
                    const LocalFrame start = line->m_localFrames.front();
                    const LocalFrame end = line->m_localFrames.back();
                    const Point2D s = isFirst ? moved : other;
                    const Point2D e = isFirst ? other : moved;
                    line->LocalFrameDeform_Deform(start.data(), end.data(), s.x, s.y, 0.0, e.x, e.y, 0.0);
                }
            }
        }
    } else {
        // A move with no grabbed arrow and no dragged vertex changes nothing and runs no
        // synthesis.
        return;
    }
    if (!rerunGuideEditSynthesis()) {
        // Given up: the line as it was before this step (cut again), and the drag ends.
        before.putBack();
        if (sliced)
            pressPanelButton(kPanelSliceOnce);
        m_dragging = false;
        g_startArrowGrabbed = false;
        g_endArrowGrabbed = false;
    } else {
        // Only a step that was kept updates the line's box, handles and the selection box.
        boxFollowsLine(*doc, doc->m_pickedLine);
    }
    update();
}

void CMosk_2Dview::releaseMoveVertex(const QPoint& pt)
{
    CMosk_2Ddoc* doc = document();
    // A grabbed end arrow is let go with the button, whatever the press did.
    g_startArrowGrabbed = false;
    g_endArrowGrabbed = false;
    // A release on the exact press pixel, or with no drag, leaves the vertex where the moves put
    // it.
    if (pt == m_lButtonDownPt || !m_dragging) {
        m_dragging = false;
        return;
    }
    doc->validatePick();
    // The final placement is skipped when the pick no longer exists.
    if (CPolygon* line = doc->lines()->getLine(doc->m_pickedLine); line && doc->m_pickedVertex >= 0) {
        // The axis constraint of the drag holds to the end.
        const PointF cur = line->worldToScreen(*line->getVertex(doc->m_pickedVertex));
        int x = pt.x(), y = pt.y();
        if (m_moveAlongX)
            y = static_cast<int>(std::lround(cur.Y));
        else if (m_moveAlongY)
            x = static_cast<int>(std::lround(cur.X));
        line->moveVertexScreenInt(doc->m_pickedVertex, x, y);
        boxFollowsLine(*doc, doc->m_pickedLine);
    }
    m_dragging = false;
    update();
}

// ---- mouse

void CMosk_2Dview::mousePressEvent(QMouseEvent* event)
{
    CMosk_2Ddoc* doc = document();
    const QPoint pt = event->position().toPoint();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (!doc) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton) {
        m_zoomAtPress = m_zoom;
        m_rightPressPt = pt;
        return;
    }
    if (g_uiLocked)
        return;
    if (event->button() == Qt::MiddleButton) {
        m_middleLast = pt;
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_lButtonDownPt = pt;
    m_lastMouse = pt;  // the first drag step moves from here
    // Saved for the whole drag: the rubber band and the put release read them later.
    m_shiftAtPress = leftShiftHeld(mods);
    m_altAtPress = mods.testFlag(Qt::AltModifier);
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    CMultiPolygon& lines = *doc->lines();
    switch (m_editMode) {
        case kModeWarp:
            pressWarp(pt);
            break;
        case kModePolygon:
        case kModeDrawCurve:
            pressDrawing(pt, ctrl);
            break;
        case kModeRectangle:
        case kModeEllipse:
            pressShape(pt);
            break;
        case kModePick:
            pressPick(pt, ctrl, shift);
            break;
        case kModeMoveVertex:
            pressMoveVertex(pt, ctrl);
            break;
        case kModeSynthesis:
            // The node picked here is the one the moves drag, until the release or a refused step
            // resets it to -1.
            m_pickedNode = doc2d_synth::pickGraphNode(lines, pt.x(), pt.y());
            break;
        case kModePut:
            // A new press allows put steps again after one was given up.
            m_putGivenUp = false;
            doc2d_synth::hitTestPiece(lines, pt.x(), pt.y());
            update();
            break;
        case kModeMoveSlice:
            m_pickedSlice = -1;
            if (!lines.m_slicePieces.empty()) {
                // Only the first slice group is searched; its first piece whose contains() accepts
                // the pixel is picked.
                const std::vector<CPolygon*>& pieces = lines.m_slicePieces.front();
                for (size_t i = 0; i < pieces.size(); ++i)
                    if (pieces[i] && pieces[i]->contains(pt.x(), pt.y())) {
                        m_pickedSlice = static_cast<int>(i);
                        break;
                    }
            }
            break;
        default:
            break;
    }
}

void CMosk_2Dview::mouseMoveEvent(QMouseEvent* event)
{
    CMosk_2Ddoc* doc = document();
    if (!doc || g_uiLocked) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint pt = event->position().toPoint();
    // The pixel step since the previous move; the first move of a drag measures from the press
    // point.
    const QPoint motion = pt - m_lastMouse;
    m_lastMouse = pt;
    const Qt::MouseButtons buttons = event->buttons();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    CMultiPolygon& lines = *doc->lines();

    // The drawing, Move V and slice modes, the pick mode while dragging, and warp when moveWarp
    // reports true return here without updating the status panes; the other cases fall through to
    // them.
    if (buttons.testFlag(Qt::LeftButton)) {
        switch (m_editMode) {
            case kModeWarp:
                if (moveWarp(pt))
                    return;
                break;
            case kModePolygon:
            case kModeDrawCurve:
                moveDrawing(pt, leftShiftHeld(event->modifiers()));
                return;
            case kModeRectangle:
            case kModeEllipse:
                moveShape(pt, shift);
                break;
            case kModePick:
                movePick(pt, shift);
                if (m_dragging)
                    return;
                break;
            case kModeMoveVertex:
                moveMoveVertex(pt);
                return;
            case kModeSynthesis: {
                if (m_pickedNode >= 0) {
                    const QPointF w = screenToWorld(pt.x(), pt.y());
                    const doc2d_synth::DragStep step = [&] {
                        platform::BusyCursor busy;  // the step re-synthesizes: seconds on a large shape
                        return doc2d_synth::dragGraphNode(lines, m_pickedNode, motion.x(), motion.y(), w.x(), w.y());
                    }();
                    switch (step) {
                        case doc2d_synth::DragStep::Taken:
                            // The step turned "seamless*" on: every panel shows the options in force.
                            CDLG_2DSpline_Setting::showOptionsInEveryPanel();
                            update();
                            break;
                        case doc2d_synth::DragStep::Refused:
                            // Said once: the rest of this drag would be refused again, box after box.
                            m_pickedNode = -1;
                            update();
                            break;
                        case doc2d_synth::DragStep::None:
                            break;
                    }
                }
                break;
            }
            case kModePut:
                // After a refused step, the remaining moves of this drag are ignored.
                if (m_putGivenUp)
                    break;
                // Said once: a step given up ends the drag.
                if (doc2d_synth::dragResultPoint(lines, pt.x(), pt.y(), leftShiftHeld(event->modifiers()),
                                                 event->modifiers().testFlag(Qt::AltModifier)) ==
                        doc2d_synth::DragStep::Refused ||
                    !rerunTargetSynthesis())
                    m_putGivenUp = true;
                // The single-object search turns "seamless*" on.
                CDLG_2DSpline_Setting::showOptionsInEveryPanel();
                update();
                break;
            case kModeMoveSlice:
                if (m_pickedSlice >= 0 && !lines.m_slicePieces.empty() &&
                    m_pickedSlice < static_cast<int>(lines.m_slicePieces.front().size())) {
                    if (CPolygon* piece = lines.m_slicePieces.front()[static_cast<size_t>(m_pickedSlice)]) {
                        // Pieces move only sideways, by the pixel step of the mouse.
                        piece->translate(motion.x(), 0.0);
                        piece->updateScreenPoints();
                    }
                    update();
                }
                return;
            default:
                break;
        }
    } else if (buttons.testFlag(Qt::MiddleButton)) {
        // Pans by the pixel step times m_panStep, which focus sets to 1.
        const QPoint d = pt - m_middleLast;
        m_middleLast = pt;
        setTransform(m_zoom, m_origin[0] + d.x() * m_panStep, m_origin[1] + d.y() * m_panStep);
    } else if (buttons.testFlag(Qt::RightButton)) {
        // Zooms around the model point that lay under the press. Example: zoom 1 at the press and
        // 100 pixels down with step 0.002 gives 1.2, or 3.0 with Ctrl. The origin is then chosen
        // so that point stays under the press pixel.
        const QPointF w = screenToWorld(m_rightPressPt.x(), m_rightPressPt.y());
        const float step = m_dragZoomStep * (event->modifiers().testFlag(Qt::ControlModifier) ? 10.0f : 1.0f);
        const float zoom = mouseZoom(m_zoomAtPress + (pt.y() - m_rightPressPt.y()) * step, m_zoomAtPress);
        setTransform(zoom, static_cast<float>(m_rightPressPt.x() - zoom * w.x()),
                     static_cast<float>(m_rightPressPt.y() - zoom * w.y()));
    } else if (m_editMode == kModePick) {
        hoverPick(pt);
    } else if (m_editMode == kModePolygon || m_editMode == kModeDrawCurve) {
        hoverDrawing(pt);
    }
    doc->updateLineStatus(pt.x(), pt.y());
    updateZoomStatus(pt.x(), pt.y());
    if (m_pImage)
        doc->updateImageStatus(pt.x(), pt.y());
}

void CMosk_2Dview::mouseReleaseEvent(QMouseEvent* event)
{
    CMosk_2Ddoc* doc = document();
    // Only the left button ends edits; other releases and those while locked go to QWidget.
    if (!doc || event->button() != Qt::LeftButton || g_uiLocked) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint pt = event->position().toPoint();
    switch (m_editMode) {
        case kModeWarp:
            releaseWarp();
            break;
        case kModePolygon:
        case kModeDrawCurve:
            releaseDrawing(pt, leftShiftHeld(event->modifiers()));
            // Returns before unsetCursor, so the drawing tools keep their cross cursor.
            return;
        case kModeRectangle:
        case kModeEllipse:
            releaseShape();
            break;
        case kModePick:
            releasePick();
            break;
        case kModeMoveVertex:
            releaseMoveVertex(pt);
            break;
        case kModeSynthesis:
            m_pickedNode = -1;
            break;
        case kModePut:
            // Shift or Alt at press keeps the slot maps after the put.
            if (!m_shiftAtPress && !m_altAtPress)
                doc2d_synth::clearSlotMaps(*doc->lines());
            update();
            break;
        default:
            break;
    }
    unsetCursor();
}

void CMosk_2Dview::mouseDoubleClickEvent(QMouseEvent* event)
{
    CMosk_2Ddoc* doc = document();
    // Works even without a document.
    if (event->button() == Qt::RightButton) {
        // Resets even while the UI is locked.
        resetTransform();
        updateZoomStatus(event->position().toPoint().x(), event->position().toPoint().y());
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        // A middle double-click closes an open outline being drawn, or opens a closed one.
        if (doc && (m_editMode == kModePolygon || m_editMode == kModeDrawCurve) && doc->drawing()) {
            doc->drawing()->closed() = !doc->drawing()->closed();
            update();
        }
        return;
    }
    // A left double-click is a second press.
    mousePressEvent(event);
}

// Zooms around the cursor: the model point under it stays put. Example: one wheel notch of 120 at
// step 0.001 adds 0.12 to the zoom, and Ctrl makes it 2.4.
void CMosk_2Dview::wheelEvent(QWheelEvent* event)
{
    if (g_uiLocked) {
        event->accept();
        return;
    }
    m_lastMouse = event->position().toPoint();
    const QPointF w = screenToWorld(m_lastMouse.x(), m_lastMouse.y());
    const float step = m_wheelZoomStep * (event->modifiers().testFlag(Qt::ControlModifier) ? 20.0f : 1.0f);
    const float zoom = mouseZoom(m_zoom + event->angleDelta().y() * step, m_zoom);
    setTransform(zoom, static_cast<float>(m_lastMouse.x() - zoom * w.x()),
                 static_cast<float>(m_lastMouse.y() - zoom * w.y()));
    updateZoomStatus(m_lastMouse.x(), m_lastMouse.y());
    event->accept();
}

// ---- keys

bool CMosk_2Dview::pressPanelButton(int id)
{
    // Clicking the button runs the panel's own handler. The result tells callers whether to fall
    // back to the document.
    auto* button = polygonDialog() ? qobject_cast<QAbstractButton*>(polygonDialog()->item(id)) : nullptr;
    if (button)
        button->click();
    return button != nullptr;
}

// Ctrl keys and plain keys are matched first; the arrows, Insert and Delete are matched after,
// with or without Ctrl. The arrows move the selection by one model unit. Delete erases the picked
// vertex in Move V and otherwise calls deleteSelected. The result says whether the key was taken.
bool CMosk_2Dview::handleKey(int key, bool ctrl, bool autoRepeat)
{
    CMosk_2Ddoc* doc = document();
    if (!doc)
        return false;
    // The keys whose command opens a file or colour dialog or asks first ("Load", "Save", the
    // line colour): held down, they ran it again as soon as the dialog or the question had gone,
    // so that the question about the user's work came twice. A repeat of them is taken and
    // dropped.
    const bool opensADialog =
        ctrl ? (key == Qt::Key_L || key == Qt::Key_Q || key == Qt::Key_S) : key == Qt::Key_0;
    if (autoRepeat && opensADialog)
        return true;
    CSelectionBox& sel = *doc->selection();
    // A key the view acts on is taken: no accelerator and no widget around the view sees it too.
    bool taken = true;
    // Every listed key command ends a drag that is under way.
    auto listed = [this] { m_dragging = false; };
    // The panel's button is preferred, so the panel shows the tool in force; without a panel the
    // tool is chosen directly.
    auto tool = [&](int panelButton, int mode) {
        listed();
        if (!pressPanelButton(panelButton))
            selectTool(mode);
    };
    auto loadLines = [&] {
        listed();
        if (!pressPanelButton(kPanelLoad))
            doc->loadPolygons();
    };
    if (ctrl) {
        switch (key) {
            case Qt::Key_A:
                listed();
                doc->selectAll();
                break;
            case Qt::Key_C:
                listed();
                doc->splitPickedLine();
                break;
            case Qt::Key_L:
                loadLines();
                break;
            case Qt::Key_Q:
                listed();
                doc->chooseLineColor();
                break;
            case Qt::Key_S:
                listed();
                doc->savePolygons();
                break;
            case Qt::Key_Z:
                listed();
                sel.restoreSelectedShapes();
                break;
            default:
                taken = false;
                break;
        }
    } else {
        switch (key) {
            case Qt::Key_S:
                tool(kPanelPick, kModePick);
                break;
            case Qt::Key_0:
                loadLines();
                break;
            case Qt::Key_1:
                tool(kPanelPolygon, kModePolygon);
                break;
            case Qt::Key_2:
                tool(kPanelDrawCurve, kModeDrawCurve);
                break;
            case Qt::Key_3:
                tool(kPanelRectangle, kModeRectangle);
                break;
            case Qt::Key_4:
                tool(kPanelEllipse, kModeEllipse);
                break;
            case Qt::Key_M:
                tool(kPanelMoveV, kModeMoveVertex);
                break;
            case Qt::Key_L:
                listed();
                // The panel's "Lnk2" also forgets its boundary; without a panel the document
                // joins the pair itself.
                if (!pressPanelButton(kPanelLink2))
                    doc->linkSelectedPair();
                break;
            default:
                taken = false;
                break;
        }
    }
    switch (key) {
        case Qt::Key_Left:
            sel.translateSelection(-1.0, 0.0);
            taken = true;
            break;
        case Qt::Key_Up:
            sel.translateSelection(0.0, -1.0);
            taken = true;
            break;
        case Qt::Key_Right:
            sel.translateSelection(1.0, 0.0);
            taken = true;
            break;
        case Qt::Key_Down:
            sel.translateSelection(0.0, 1.0);
            taken = true;
            break;
        case Qt::Key_Insert:
            if (m_editMode == kModePick)
                sel.duplicateSelectedLines();
            taken = true;
            break;
        case Qt::Key_Delete:
            if (m_editMode == kModeMoveVertex)
                doc->erasePickedVertex();
            else
                doc->deleteSelected();
            taken = true;
            break;
        default:
            break;
    }
    // A dialog of the keys above may have run while the document closed (a termination signal).
    if (CMosk_2Ddoc* still = document())
        still->updateLineStatus();
    update();
    return taken;
}

bool CMosk_2Dview::preTranslateKey(const QKeyEvent& event)
{
    // Only key presses are handled; true means the accelerators skip the key.
    if (event.type() != QEvent::KeyPress)
        return false;
    return handleKey(event.key(), event.modifiers().testFlag(Qt::ControlModifier), platform::isKeyRepeat(event));
}

// Without a main frame, keys arrive here; a key handleKey takes stops at the view.
void CMosk_2Dview::keyPressEvent(QKeyEvent* event)
{
    // With a main window, every key reaches the view through its pre-translation already.
    if (!platform::mainFrame() &&
        handleKey(event->key(), event->modifiers().testFlag(Qt::ControlModifier), platform::isKeyRepeat(*event))) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
