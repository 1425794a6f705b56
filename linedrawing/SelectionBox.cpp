// Selection, transform box and anchor, handle picking, drag factors and drawing of the
// selection box.
#include "linedrawing/SelectionBox.h"

#include <algorithm>
#include <cmath>

#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/MultiPolygon.h"
#include "platform/gdi/Gdi.h"
#include "polygon/Polygon.h"

namespace {

// A line's box as an integer rectangle, each corner truncated toward zero.
IntRect truncatedBox(const CPolygon& line)
{
    const Point2D h0 = line.getHandle(0), h4 = line.getHandle(4);
    auto t = [](double v) {
        // The negated test also catches NaN, which clamps to +2147483647 because NaN < 0 is false;
        // magnitudes at or past the int range clamp to ±2147483647, and the rest truncate toward
        // zero (-3.7 gives -3).
        if (!(std::fabs(v) < 2147483647.0))
            return v < 0 ? -2147483647 : 2147483647;
        return static_cast<int>(std::trunc(v));
    };
    return IntRect{t(h0.x), t(h0.y), t(h4.x), t(h4.y)};
}

}  // namespace

CSelectionBox::CSelectionBox()
{
    clearSelection();
}

int CSelectionBox::getSelectedIndex(int position) const
{
    if (position < 0 || position >= getSelectedNum())
        return -1;
    return m_selected[static_cast<size_t>(position)];
}

CPolygon* CSelectionBox::getSelectedLine(int position) const
{
    if (!m_owner)
        return nullptr;
    // An out-of-range position reaches the owner's getLine as -1.
    return m_owner->getLine(getSelectedIndex(position));
}

int CSelectionBox::findSelected(int line) const
{
    // The binary search relies on m_selected staying strictly ascending; every method that fills
    // it adds indices in ascending order or through addToSelection.
    auto it = std::lower_bound(m_selected.begin(), m_selected.end(), line);
    if (it == m_selected.end() || *it != line)
        return -1;
    return static_cast<int>(it - m_selected.begin());
}

std::vector<CPolygon*> CSelectionBox::selectedLines() const
{
    std::vector<CPolygon*> lines;
    if (!m_owner)
        return lines;
    lines.reserve(m_selected.size());
    // Entries that name no line are skipped, so positions in the result need not match selection
    // positions.
    for (int i : m_selected)
        if (CPolygon* p = m_owner->getLine(i))
            lines.push_back(p);
    return lines;
}

CPolygon* CSelectionBox::currentLinePolygon() const
{
    return getSelectedLine(m_currentLine);
}

void CSelectionBox::geometryChanged()
{
    if (m_owner)
        m_owner->invalidateSearchTrees();
}

void CSelectionBox::clearSelection()
{
    m_selected.clear();
    m_currentLine = -1;
}

void CSelectionBox::addToSelection(int line)
{
    // Inserting at the lower bound keeps the order and drops duplicates: {2, 5} plus 4 gives {2,
    // 4, 5}, plus 5 again leaves it unchanged.
    auto it = std::lower_bound(m_selected.begin(), m_selected.end(), line);
    if (it == m_selected.end() || *it != line)
        m_selected.insert(it, line);
}

void CSelectionBox::removeFromSelection(int position)
{
    if (position < 0 || position >= getSelectedNum())
        return;
    m_selected.erase(m_selected.begin() + position);
    // The current line keeps naming the same line, or none when it was the one removed.
    if (position == m_currentLine)
        m_currentLine = -1;
    else if (position < m_currentLine)
        --m_currentLine;
}

void CSelectionBox::selectAll()
{
    clearSelection();
    const int n = m_owner ? m_owner->getLineNum() : 0;
    for (int i = 0; i < n; ++i)
        m_selected.push_back(i);
    // The shapes are backed up before the box is rebuilt, so a later restore returns to the state
    // at selection time.
    saveSelectedShapes();
    updateBox(true);
}

void CSelectionBox::invertSelection()
{
    const int n = m_owner ? m_owner->getLineNum() : 0;
    std::vector<int> inverted;
    // Indices are visited in increasing order, so the inverted list comes out ascending; the old
    // current position would no longer name the same line, hence the reset below.
    for (int i = 0; i < n; ++i)
        if (findSelected(i) < 0)
            inverted.push_back(i);
    m_selected.swap(inverted);
    m_currentLine = -1;
    saveSelectedShapes();
    updateBox(true);
}

bool CSelectionBox::selectLineAt(int x, int y, bool toggle)
{
    const int i = m_owner ? m_owner->pickLineAt(x, y) : -1;
    // A miss without toggle empties the selection; with toggle it is kept, and in both cases the
    // box is left as it was.
    if (i < 0) {
        if (!toggle)
            clearSelection();
        return false;
    }
    if (toggle) {
        const int pos = findSelected(i);
        if (pos >= 0)
            removeFromSelection(pos);
        else
            addToSelection(i);
    } else {
        clearSelection();
        m_selected.push_back(i);
    }
    updateBox(true);
    saveSelectedShapes();
    return true;
}

void CSelectionBox::selectInRect(int x0, int y0, int x1, int y1, bool remove, bool add)
{
    // Normalising the corners lets a drag in any direction give the same rectangle.
    const IntRect rect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    const int n = m_owner ? m_owner->getLineNum() : 0;
    std::vector<int> qualifying;
    for (int i = 0; i < n; ++i)
        if (rectInRect(truncatedBox(*m_owner->getLine(i)), rect))
            qualifying.push_back(i);
    // remove is checked first, so it wins when both flags are set; the replace branch can assign
    // qualifying directly because it was built in ascending order.
    if (remove) {
        for (int i : qualifying) {
            const int pos = findSelected(i);
            if (pos >= 0)
                removeFromSelection(pos);
        }
    } else if (add) {
        for (int i : qualifying)
            addToSelection(i);
    } else {
        clearSelection();
        m_selected = qualifying;
    }
    updateBox(true);
    saveSelectedShapes();
}

void CSelectionBox::selectInScreenRect(int x0, int y0, int x1, int y1, bool remove, bool add)
{
    // A zero scale would divide by zero in toModel, so the selection is left unchanged.
    if (!m_owner || m_owner->m_scale == 0.0f)
        return;
    const double scale = m_owner->m_scale;
    auto toModel = [scale](int s, float offset) {
        // The inverse of the view transform, truncated toward zero and clamped to the int range: s
        // = 250, offset 50, scale 2 gives 100; a negative scale swaps the corners, which
        // selectInRect reorders anyway.
        const double v = std::trunc((s - static_cast<double>(offset)) / scale);
        return static_cast<int>(std::max(-2147483647.0, std::min(2147483647.0, v)));
    };
    selectInRect(toModel(x0, m_owner->m_offsetX), toModel(y0, m_owner->m_offsetY), toModel(x1, m_owner->m_offsetX),
                 toModel(y1, m_owner->m_offsetY), remove, add);
}

void CSelectionBox::pickByLength(float len, bool atLeast)
{
    // Unlike the selection methods above, neither pick updates the box or saves shapes; both leave
    // the current line unset.
    clearSelection();
    const int n = m_owner ? m_owner->getLineNum() : 0;
    for (int i = 0; i < n; ++i) {
        const float l = m_owner->getLine(i)->m_length;
        if (atLeast ? l >= len : l < len)
            m_selected.push_back(i);
    }
}

void CSelectionBox::pickByIndex(int k, bool from)
{
    clearSelection();
    const int n = m_owner ? m_owner->getLineNum() : 0;
    // k is clamped to 0..n; with n = 10, k = 3 selects 3..9 when from is set and 0..2 otherwise,
    // and k = 15 with from selects nothing.
    k = std::max(0, std::min(k, n));
    const int first = from ? k : 0;
    const int last = from ? n : k;
    for (int i = first; i < last; ++i)
        m_selected.push_back(i);
}

void CSelectionBox::setGroupMode(int flag)
{
    m_groupMode = flag;
    m_currentLine = -1;
    updateBox(true);
}

void CSelectionBox::computeBox()
{
    const std::vector<CPolygon*> lines = selectedLines();
    // An empty selection leaves all handles, the anchor included, at their previous values.
    if (lines.empty())
        return;
    // The union starts from the first line's own box rather than from a zero rectangle.
    IntRect box = truncatedBox(*lines.front());
    for (const CPolygon* p : lines)
        box = unionRect(box, truncatedBox(*p));
    const double L = box.left, T = box.top, R = box.right, B = box.bottom;
    // Handles run 0 left-top, 1 left-middle, 2 left-bottom, 3 bottom-middle, 4 right-bottom, 5
    // right-middle, 6 right-top, 7 top-middle; handle 8, the anchor, is left alone. Midpoints are
    // doubles: a box 0..11 wide has midX 5.5.
    const double midY = (T + B) / 2.0, midX = (L + R) / 2.0;
    m_handles[0] = Point2D(L, T);
    m_handles[1] = Point2D(L, midY);
    m_handles[2] = Point2D(L, B);
    m_handles[3] = Point2D(midX, B);
    m_handles[4] = Point2D(R, B);
    m_handles[5] = Point2D(R, midY);
    m_handles[6] = Point2D(R, T);
    m_handles[7] = Point2D(midX, T);
}

void CSelectionBox::updateBox(bool anchorToCenter)
{
    // The box comes first because the centred group anchor is read from handles 0 and 4, and the
    // screen handles last so they include the new anchor.
    computeBox();
    if (anchorToCenter)
        setAnchorToCenter();
    updateScreenHandles();
}

void CSelectionBox::updateScreenHandles()
{
    if (!m_owner)
        return;
    // All nine handles are converted, the anchor included.
    for (size_t k = 0; k < m_handles.size(); ++k)
        m_screenHandles[k] = m_owner->toScreen(m_handles[k].x, m_handles[k].y);
}

void CSelectionBox::setAnchor(double x, double y)
{
    // Group mode moves only the box anchor; per-line mode gives every selected line the same
    // anchor and leaves handle 8 untouched.
    if (m_groupMode) {
        m_handles[8] = Point2D(x, y);
        if (m_owner)
            m_screenHandles[8] = m_owner->toScreen(x, y);
        return;
    }
    for (CPolygon* p : selectedLines())
        p->setAnchor(Point2D(x, y));
}

void CSelectionBox::setAnchorToCenter()
{
    if (m_groupMode) {
        // The midpoint of the box's two corners: (0, 0) and (10, 4) give (5, 2).
        const Point2D c = (m_handles[0] + m_handles[4]) * 0.5;
        setAnchor(c.x, c.y);
        return;
    }
    for (CPolygon* p : selectedLines())
        p->setAnchorToCenter();
}

void CSelectionBox::setAnchorToHandle(int k)
{
    // Handle 8 is the anchor itself, so k = 8 in group mode leaves it where it is.
    if (k < 0 || k > 8)
        return;
    if (m_groupMode) {
        const Point2D h = m_handles[static_cast<size_t>(k)];
        setAnchor(h.x, h.y);
        return;
    }
    for (CPolygon* p : selectedLines())
        p->setAnchorToHandle(k);
}

void CSelectionBox::setAnchorToFirstVertex()
{
    // There is no group-mode branch: this always sets the lines' own anchors and never the box
    // anchor.
    for (CPolygon* p : selectedLines())
        p->setAnchorToFirstVertex();
}

PointF CSelectionBox::moveAnchor(double dx, double dy)
{
    if (m_groupMode) {
        // The box anchor moves by dx, dy model units; without an owner its screen position is not
        // refreshed and the old one is returned.
        m_handles[8] = m_handles[8] + Point2D(dx, dy);
        if (m_owner)
            m_screenHandles[8] = m_owner->toScreen(m_handles[8].x, m_handles[8].y);
        return m_screenHandles[8];
    }
    CPolygon* current = currentLinePolygon();
    if (!current)
        return m_screenHandles[8];
    current->moveAnchor(Point2D(dx, dy));
    return current->m_screenHandles[8];
}

void CSelectionBox::saveSelectedShapes()
{
    // Both lists run parallel to m_selected positions, with 0 and null for an entry that names no
    // line, so resampling can match counts to lines.
    m_refVertexCounts.clear();
    m_refLines.clear();
    for (int i : m_selected) {
        CPolygon* p = m_owner ? m_owner->getLine(i) : nullptr;
        if (p)
            p->backupVertices();
        m_refVertexCounts.push_back(p ? p->getVertexNum() : 0);
        m_refLines.push_back(p);
    }
}

void CSelectionBox::restoreSelectedShapes()
{
    for (CPolygon* p : selectedLines())
        p->restoreVertices();
    // Restored vertices change the geometry, so the owner's search trees are invalidated before
    // the box is rebuilt around them.
    geometryChanged();
    updateBox(true);
}

int CSelectionBox::hitTestHandle(int x, int y)
{
    if (m_groupMode) {
        // Handles are tried in order 0..8 and the first within reach wins, so a handle takes
        // precedence over the line body beneath it.
        for (int k = 0; k < 9; ++k) {
            const PointF& h = m_screenHandles[static_cast<size_t>(k)];
            if (pointNearPoint(x, y, h.X, h.Y))
                return k;
        }
        for (const CPolygon* p : selectedLines())
            if (p->contains(x, y))
                return 10;
        return 11;
    }
    // Lines are tried in selection order; the first with a code other than 11 becomes current,
    // stored as its selection position rather than its line index.
    for (int pos = 0; pos < getSelectedNum(); ++pos) {
        const CPolygon* p = getSelectedLine(pos);
        if (!p)
            continue;
        const int code = p->hitHandle(x, y);
        if (code != 11) {
            m_currentLine = pos;
            return code;
        }
    }
    return 11;
}

double CSelectionBox::scaleFactorX(double oldX, double newX) const
{
    // The ratio of the new to the old distance from the anchor: anchor x 10, old 20, new 30 gives
    // 2. A drag starting within the tolerance of the anchor leaves the scale at 1.
    const double d = oldX - m_handles[8].x;
    if (std::fabs(d) < g_selectionBoxTolerance)
        return 1.0;
    return (newX - m_handles[8].x) / d;
}

double CSelectionBox::scaleFactorY(double oldY, double newY) const
{
    const double d = oldY - m_handles[8].y;
    if (std::fabs(d) < g_selectionBoxTolerance)
        return 1.0;
    return (newY - m_handles[8].y) / d;
}

double CSelectionBox::shearScaleX(double x0, double y0, double x1) const
{
    // The horizontal move per unit of vertical distance from the anchor: anchor y 0, y0 5, x0 2,
    // x1 7 gives 1; within the tolerance there is no shear (0).
    const double d = y0 - m_handles[8].y;
    if (std::fabs(d) < g_selectionBoxTolerance)
        return 0.0;
    return (x1 - x0) / d;
}

double CSelectionBox::shearScaleY(double x0, double y0, double y1) const
{
    // The same with axes exchanged: the vertical move per unit of horizontal distance from the
    // anchor.
    const double d = x0 - m_handles[8].x;
    if (std::fabs(d) < g_selectionBoxTolerance)
        return 0.0;
    return (y1 - y0) / d;
}

double CSelectionBox::rotationAngleByDrag(double x0, double y0, double x1, double y1) const
{
    const Point2D& a = m_handles[8];
    // The angle is measured about the box anchor, handle 8, in both modes.
    return angleBetweenDifferences(a, Point2D(x0, y0), a, Point2D(x1, y1));
}

void CSelectionBox::drawSelection(gdi::Graphics& g) const
{
    // In per-line mode each selected line draws its own box and handles.
    if (!m_groupMode) {
        for (const CPolygon* p : selectedLines())
            p->drawBoundingBox(g);
        return;
    }
    if (!m_owner)
        return;
    PointF c0 = m_owner->toScreen(m_handles[0].x, m_handles[0].y);
    PointF c1 = m_owner->toScreen(m_handles[4].x, m_handles[4].y);
    // Under a negative scale the corners trade places on screen, so they are swapped to keep the
    // outline's width and height positive.
    if (m_owner->m_scale < 0.0f)
        std::swap(c0, c1);

    gdi::Brush brush = gdi::Brush::solid(gdi::makeArgb(255, 50, 205, 50));
    // The eight box handles are drawn as 8-pixel squares centred on their screen points, the
    // anchor as an 11-pixel circle, and then the box outline.
    for (int k = 0; k < 8; ++k) {
        const PointF& h = m_screenHandles[static_cast<size_t>(k)];
        g.fillRectangle(brush, h.X - 4.0f, h.Y - 4.0f, 8.0f, 8.0f);
    }
    brush = gdi::Brush::solid(gdi::makeArgb(255, 255, 99, 71));
    const PointF& a = m_screenHandles[8];
    g.fillEllipse(brush, a.X - 5.5f, a.Y - 5.5f, 11.0f, 11.0f);
    const gdi::Pen pen(gdi::makeArgb(255, 222, 184, 135), 1.0f);
    g.drawRectangle(pen, c0.X, c0.Y, c1.X - c0.X, c1.Y - c0.Y);
}
