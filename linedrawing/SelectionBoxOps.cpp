// Operations on the selected lines: transforms, mirrors, alignment and distribution, the line
// order in the set and the per-line commands.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"
#include "polygon/Polygon.h"

// ---- Transforms ---------------------------------------------------------------------------------

void CSelectionBox::translateSelection(double dx, double dy)
{
    // Each selected line moves by the same offset, so a multi-line selection keeps its internal
    // layout.
    for (CPolygon* p : selectedLines())
        p->translate(dx, dy);
    // In group mode the shared pivot m_handles[8] moves with the lines, so later group scales,
    // shears, rotations and mirrors still work about the same point relative to them.
    if (m_groupMode)
        m_handles[8] = m_handles[8] + Point2D(dx, dy);
    // The geometry notice goes out before the box is recomputed, and the same order is kept after
    // every transform in this group.
    geometryChanged();
    updateBox(false);
}

void CSelectionBox::scaleSelectionX(double oldX, double newX)
{
    // In group mode the factor comes from the selection box and every line scales about the
    // pivot's x. Otherwise the factor comes from the current line, and each line scales about its
    // own anchor by that same factor.
    if (m_groupMode) {
        const double k = scaleFactorX(oldX, newX);
        for (CPolygon* p : selectedLines())
            p->scaleX(k, m_handles[8].x);
    } else {
        const CPolygon* current = currentLinePolygon();
        // With no current line the method returns before any change or notice.
        if (!current)
            return;
        const double k = current->scaleFactorX(oldX, newX);
        for (CPolygon* p : selectedLines())
            p->scaleXAboutAnchor(k);
    }
    geometryChanged();
    updateBox(false);
}

void CSelectionBox::scaleSelectionY(double oldY, double newY)
{
    // The x method's two branches are mirrored here along y, using the pivot's y.
    if (m_groupMode) {
        const double k = scaleFactorY(oldY, newY);
        for (CPolygon* p : selectedLines())
            p->scaleY(k, m_handles[8].y);
    } else {
        const CPolygon* current = currentLinePolygon();
        if (!current)
            return;
        const double k = current->scaleFactorY(oldY, newY);
        for (CPolygon* p : selectedLines())
            p->scaleYAboutAnchor(k);
    }
    geometryChanged();
    updateBox(false);
}

// Both factors are applied in one pass. The choice between the pivot and each line's own anchor is
// made per line from m_groupMode.
void CSelectionBox::scaleSelection(double kx, double ky)
{
    for (CPolygon* p : selectedLines()) {
        if (m_groupMode)
            p->scale(kx, ky, m_handles[8].x, m_handles[8].y);
        else
            p->scaleAboutAnchor(kx, ky);
    }
    geometryChanged();
    updateBox(false);
}

void CSelectionBox::scaleSelectionFree(double x0, double y0, double x1, double y1)
{
    if (m_groupMode) {
        // scaleSelection sends the notice and updates the box, so this early return skips no
        // refresh.
        scaleSelection(scaleFactorX(x0, x1), scaleFactorY(y0, y1));
        return;
    }
    const CPolygon* current = currentLinePolygon();
    if (!current)
        return;
    scaleSelection(current->scaleFactorX(x0, x1), current->scaleFactorY(y0, y1));
}

void CSelectionBox::scaleSelectionUniform(double x0, double y0, double x1, double y1)
{
    double kx = 1.0, ky = 1.0;
    if (m_groupMode) {
        kx = scaleFactorX(x0, x1);
        ky = scaleFactorY(y0, y1);
    } else {
        const CPolygon* current = currentLinePolygon();
        if (!current)
            return;
        kx = current->scaleFactorX(x0, x1);
        ky = current->scaleFactorY(y0, y1);
    }
    // The smaller factor is used on both axes, which keeps proportions. For example, kx = 2 and ky
    // = 1.5 scale both axes by 1.5. With kx = -1 and ky = 2, the result is -1 on both axes.
    const double m = std::min(kx, ky);
    scaleSelection(m, m);
}

void CSelectionBox::shearSelectionX(double x0, double y0, double x1, double y1)
{
    if (m_groupMode) {
        // The group factor is built from three of the drag coordinates, while the per-line factor
        // below uses all four.
        const double k = shearScaleX(x0, y0, x1);
        for (CPolygon* p : selectedLines())
            p->shearX(k, m_handles[8].y);
    } else {
        const CPolygon* current = currentLinePolygon();
        if (!current)
            return;
        // The factor comes from the current line and is applied unchanged to every selected line
        // about its own anchor.
        const double k = current->shearScaleX(x0, y0, x1, y1);
        for (CPolygon* p : selectedLines())
            p->shearXAboutAnchor(k);
    }
    geometryChanged();
    updateBox(false);
}

void CSelectionBox::shearSelectionY(double x0, double y0, double x1, double y1)
{
    if (m_groupMode) {
        const double k = shearScaleY(x0, y0, y1);
        for (CPolygon* p : selectedLines())
            p->shearY(k, m_handles[8].x);
    } else {
        const CPolygon* current = currentLinePolygon();
        if (!current)
            return;
        const double k = current->shearScaleY(x0, y0, x1, y1);
        for (CPolygon* p : selectedLines())
            p->shearYAboutAnchor(k);
    }
    geometryChanged();
    updateBox(false);
}

void CSelectionBox::rotateSelection(double theta)
{
    // The angle is in the units that CPolygon::rotate and rotateAboutAnchor take.
    for (CPolygon* p : selectedLines()) {
        if (m_groupMode)
            p->rotate(theta, m_handles[8].x, m_handles[8].y);
        else
            p->rotateAboutAnchor(theta);
    }
    geometryChanged();
    updateBox(false);
}

void CSelectionBox::rotateSelectionByDrag(double x0, double y0, double x1, double y1)
{
    if (m_groupMode) {
        // rotateSelection refreshes the box, so returning here skips nothing.
        rotateSelection(rotationAngleByDrag(x0, y0, x1, y1));
        return;
    }
    const CPolygon* current = currentLinePolygon();
    if (!current)
        return;
    rotateSelection(current->rotationAngle(x0, y0, x1, y1));
}

// ---- Mirrors ------------------------------------------------------------------------------------

void CSelectionBox::mirrorY()
{
    // This method calls each line's mirrorX with the pivot's x, and mirrorX below calls mirrorY
    // with the pivot's y. Only a geometry notice follows; the box is not recomputed here.
    for (CPolygon* p : selectedLines()) {
        if (m_groupMode)
            p->mirrorX(m_handles[8].x);
        else
            p->mirrorXAboutAnchor();
    }
    geometryChanged();
}

void CSelectionBox::mirrorX()
{
    for (CPolygon* p : selectedLines()) {
        if (m_groupMode)
            p->mirrorY(m_handles[8].y);
        else
            p->mirrorYAboutAnchor();
    }
    geometryChanged();
}

// ---- Alignment and distribution -------------------------------------------------------------------

namespace {

enum class Axis { X, Y, Both };

// Moves every selected line but the first so that one coordinate of one of its handles equals
// that of the first line.
void alignOn(const std::vector<CPolygon*>& lines, int handle, Axis axis)
{
    // With fewer than two lines there is no reference line and no partner, so nothing moves.
    if (lines.size() < 2)
        return;
    const Point2D f = lines.front()->getHandle(handle);
    for (size_t i = 1; i < lines.size(); ++i) {
        const Point2D h = lines[i]->getHandle(handle);
        // Axis::X zeroes the y offset, Axis::Y zeroes the x offset, and Axis::Both keeps both.
        // Handle h of each line then lands on the first line's handle along the chosen axes.
        const double dx = axis == Axis::Y ? 0.0 : f.x - h.x;
        const double dy = axis == Axis::X ? 0.0 : f.y - h.y;
        lines[i]->translate(dx, dy);
    }
}

void distribute(const std::vector<CPolygon*>& lines, int handle, Axis axis)
{
    // The first and last lines stay fixed, so at least three lines are needed before any line
    // moves.
    const size_t k = lines.size();
    if (k <= 2)
        return;
    auto coord = [&](const CPolygon* p) {
        const Point2D h = p->getHandle(handle);
        return axis == Axis::X ? h.x : h.y;
    };
    const double u0 = coord(lines.front());
    const double step = (coord(lines.back()) - u0) / static_cast<double>(k - 1);
    for (size_t i = 1; i + 1 < k; ++i) {
        const double d = u0 + static_cast<double>(i) * step - coord(lines[i]);
        if (axis == Axis::X)
            lines[i]->translate(d, 0.0);
        else
            lines[i]->translate(0.0, d);
    }
}

}  // namespace

void CSelectionBox::alignLefts()
{
    // Lefts and middles both use handle 1, along x and along y respectively. Centers and tops both
    // use handle 7.
    alignOn(selectedLines(), 1, Axis::X);
    geometryChanged();
}

void CSelectionBox::alignCenters()
{
    alignOn(selectedLines(), 7, Axis::X);
    geometryChanged();
}

void CSelectionBox::alignRights()
{
    alignOn(selectedLines(), 5, Axis::X);
    geometryChanged();
}

void CSelectionBox::alignTops()
{
    alignOn(selectedLines(), 7, Axis::Y);
    geometryChanged();
}

void CSelectionBox::alignMiddles()
{
    alignOn(selectedLines(), 1, Axis::Y);
    geometryChanged();
}

void CSelectionBox::alignBottoms()
{
    alignOn(selectedLines(), 3, Axis::Y);
    geometryChanged();
}

void CSelectionBox::alignCentersXY()
{
    // Handle 8 is the same point used as the group pivot. Here it is matched on both axes.
    alignOn(selectedLines(), 8, Axis::Both);
    geometryChanged();
}

void CSelectionBox::distributeHorizontally()
{
    // Horizontal spacing uses handle 7 on x, while vertical spacing uses handle 1 on y.
    distribute(selectedLines(), 7, Axis::X);
    geometryChanged();
}

void CSelectionBox::distributeVertically()
{
    distribute(selectedLines(), 1, Axis::Y);
    geometryChanged();
}

void CSelectionBox::alignOnFirst(bool withRotation)
{
    const std::vector<CPolygon*> lines = selectedLines();
    if (lines.size() < 2)
        return;
    const CPolygon* first = lines.front();
    const int m = first->getVertexNum();
    if (m == 0)
        return;
    // Target of the line at position p (p >= 1): vertex (p - 1) of the first line, cyclically.
    std::vector<Point2D> targets;
    for (size_t p = 1; p < lines.size(); ++p)
        targets.push_back(*first->vertexAt(static_cast<int>(p - 1) % m));
    for (size_t p = 1; p < lines.size(); ++p) {
        const size_t t = p - 1;
        const Point2D anchor = lines[p]->getHandle(8);
        // Each line's handle 8 is placed exactly on its target.
        lines[p]->translate(targets[t].x - anchor.x, targets[t].y - anchor.y);
        if (withRotation) {
            // The heading is the direction from the previous target to the next one, clamped at
            // both ends of the list. The first line uses targets 0 to 1, and the last line uses
            // the two final targets.
            const Point2D next = targets[std::min(t + 1, targets.size() - 1)];
            const Point2D prev = targets[t == 0 ? 0 : t - 1];
            const Point2D origin;
            const double theta = angleBetweenDifferences(origin, Point2D(1.0, 0.0), origin, next - prev);
            lines[p]->rotateAboutAnchor(theta);
        }
    }
    geometryChanged();
}

// ---- Line order ---------------------------------------------------------------------------------

void CSelectionBox::moveSelectedUp()
{
    if (!m_owner)
        return;
    // This loop skips the leading run of indices 0, 1, 2… that is already at the top and cannot
    // rise. It relies on m_selected being ascending. With {0, 1, 4, 6} only 4 and 6 move, to 3 and
    // 5.
    size_t packed = 0;
    while (packed < m_selected.size() && m_selected[packed] == static_cast<int>(packed))
        ++packed;
    for (size_t i = packed; i < m_selected.size(); ++i) {
        if (!m_owner->getLine(m_selected[i]))
            continue;
        // Lines are handled in ascending order, so the slot each line moves into has already been
        // vacated or holds an unselected line. The stored index is lowered to keep following the
        // line.
        m_owner->moveLine(m_selected[i], -1);
        --m_selected[i];
    }
}

void CSelectionBox::moveSelectedDown()
{
    if (!m_owner)
        return;
    const int n = m_owner->getLineNum();
    int i = getSelectedNum() - 1;
    // This loop skips the trailing run already at n - 1, n - 2… For example, with n = 8 and {2, 6,
    // 7}, only 2 moves, to 3. The remaining lines are then handled from the highest index down.
    for (int last = n - 1; i >= 0 && m_selected[static_cast<size_t>(i)] == last; --i, --last) {
    }
    for (; i >= 0; --i) {
        int& idx = m_selected[static_cast<size_t>(i)];
        if (!m_owner->getLine(idx))
            continue;
        m_owner->moveLine(idx, 1);
        ++idx;
    }
}

void CSelectionBox::moveSelectedToFront()
{
    if (!m_owner)
        return;
    for (size_t i = 0; i < m_selected.size(); ++i) {
        if (!m_owner->getLine(m_selected[i]))
            return;
        m_owner->moveLine(m_selected[i], static_cast<int>(i) - m_selected[i]);
        m_selected[i] = static_cast<int>(i);
    }
}

void CSelectionBox::moveSelectedToBack()
{
    if (!m_owner)
        return;
    const int n = m_owner->getLineNum();
    const int k = getSelectedNum();
    for (int i = k - 1; i >= 0; --i) {
        int& idx = m_selected[static_cast<size_t>(i)];
        if (!m_owner->getLine(idx))
            return;
        const int target = n - k + i;
        m_owner->moveLine(idx, target - idx);
        idx = target;
    }
}

void CSelectionBox::moveSelectedLineTo(int position)
{
    if (!m_owner || m_selected.empty() || !m_owner->getLine(m_selected.front()))
        return;
    // Only the first selected line moves, and m_selected keeps its old index.
    m_owner->moveLine(m_selected.front(), position - m_selected.front());
}

void CSelectionBox::swapSelectedPair()
{
    if (!m_owner || m_selected.size() != 2)
        return;
    m_owner->swapLines(m_selected[0], m_selected[1]);
}

void CSelectionBox::shuffleSelectedOrder()
{
    // The engine is seeded from std::rand, so a given srand seed gives the same order. The
    // overload below takes a caller's engine instead.
    std::mt19937 rng(static_cast<std::mt19937::result_type>(std::rand()));
    shuffleSelectedOrder(rng);
}

void CSelectionBox::shuffleSelectedOrder(std::mt19937& rng)
{
    if (!m_owner || m_selected.size() < 2)
        return;
    std::vector<CPolygon*> lines;
    // If any selected index has no line, the method returns before anything is reordered.
    for (int i : m_selected) {
        CPolygon* p = m_owner->getLine(i);
        if (!p)
            return;
        lines.push_back(p);
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    // The shuffled pointers fill the same set of slots, and each line's m_id is set to its new
    // slot. Moving lines between slots makes the owner's search trees stale.
    for (size_t k = 0; k < lines.size(); ++k) {
        m_owner->m_lines[static_cast<size_t>(m_selected[k])] = lines[k];
        lines[k]->m_id = m_selected[k];
    }
    m_owner->invalidateSearchTrees();
}

// ---- Line commands ------------------------------------------------------------------------------

void CSelectionBox::toggleClosed()
{
    // Only the open or closed flag changes here, so no geometry notice is sent.
    for (CPolygon* p : selectedLines()) {
        if (p->closed())
            p->setOpen();
        else
            p->setClosed();
    }
}

void CSelectionBox::reverseSelectedLines()
{
    for (CPolygon* p : selectedLines()) {
        // Normals are recomputed after reversal because edge direction sets which way they point.
        p->reverse();
        p->computeNormals();
        p->update(false);
    }
    geometryChanged();
}

void CSelectionBox::showOrientation(bool on)
{
    if (!m_owner)
        return;
    // With an empty selection, the flag is applied to every line of the owner.
    std::vector<CPolygon*> lines = m_selected.empty() ? m_owner->m_lines : selectedLines();
    for (CPolygon* p : lines)
        p->m_showOrientation = on;
}

void CSelectionBox::showLineIndex(bool on)
{
    if (!m_owner)
        return;
    std::vector<CPolygon*> lines = m_selected.empty() ? m_owner->m_lines : selectedLines();
    for (CPolygon* p : lines)
        p->m_showId = on;
}

void CSelectionBox::setFilled(bool on)
{
    for (CPolygon* p : selectedLines())
        p->m_bFill = on;
}

void CSelectionBox::setFillColorSelected(ColorRef c)
{
    for (CPolygon* p : selectedLines())
        p->setFillColor(c, 120);
}

void CSelectionBox::deleteSelectedLines()
{
    if (m_owner) {
        // Indices are removed from highest to lowest, so each removal leaves the lower indices
        // still to be removed valid.
        for (auto it = m_selected.rbegin(); it != m_selected.rend(); ++it)
            if (m_owner->getLine(*it))
                m_owner->removeLine(*it, false);
    }
    clearSelection();
}

std::vector<CPolygon*> CSelectionBox::detachSelectedLines()
{
    std::vector<CPolygon*> detached;
    if (m_owner) {
        for (auto it = m_selected.rbegin(); it != m_selected.rend(); ++it) {
            if (CPolygon* p = m_owner->getLine(*it)) {
                m_owner->removeLine(*it, true);
                detached.push_back(p);
            }
        }
    }
    // The pointers were gathered in descending index order. Reversing them returns them in
    // ascending order, and removeLine was passed true for these lines.
    std::reverse(detached.begin(), detached.end());
    clearSelection();
    return detached;
}

void CSelectionBox::duplicateSelectedLines()
{
    if (!m_owner || m_selected.empty())
        return;
    const std::vector<CPolygon*> lines = selectedLines();
    const int last = m_selected.back();
    // Clones are inserted right after the last selected line, in selection order. With {2, 5},
    // clones of 2 and 5 land at slots 6 and 7. The selection itself keeps its indices.
    for (size_t i = 0; i < lines.size(); ++i)
        m_owner->insertLine(last + 1 + static_cast<int>(i), lines[i]->clone(false).release());
    saveSelectedShapes();
}

void CSelectionBox::linkSelectedPair()
{
    if (!m_owner || m_selected.size() != 2)
        return;
    const int ip = m_selected[0], iq = m_selected[1];
    CPolygon* p = m_owner->getLine(ip);
    CPolygon* q = m_owner->getLine(iq);
    if (!p || !q)
        return;
    // The joined result is p or q, and the line that was not returned is removed.
    CPolygon* r = joinAtNearestEnds(p, q);
    r->update(true);
    const int removed = r == p ? iq : ip;
    const int kept = r == p ? ip : iq;
    m_owner->removeLine(removed, false);
    clearSelection();
    m_selected.push_back(removed < kept ? kept - 1 : kept);
    saveSelectedShapes();
}

void CSelectionBox::addStraightFits(bool ownFit)
{
    if (!m_owner)
        return;
    for (CPolygon* p : selectedLines()) {
        std::unique_ptr<CPolygon> copy = p->clone(false);
        copy->linearFit(ownFit, true);
        // The fitted copies are appended to the owner, and the originals are left unchanged.
        m_owner->addLine(copy.release(), true);
    }
}

void CSelectionBox::mergeShortSegmentsSelected(float len)
{
    for (CPolygon* p : selectedLines())
        p->mergeShortSegments(len);
    geometryChanged();
}

int CSelectionBox::resampleSelectedByRatio(float ratio, bool lossless)
{
    // Reference counts recorded for other lines (another selection, even one of the same
    // size, or lines reordered since) are replaced by the current counts.
    std::vector<const CPolygon*> current;
    for (int i : m_selected)
        current.push_back(m_owner ? m_owner->getLine(i) : nullptr);
    // Counts are kept from the first call for the same lines, so ratios do not compound. A line
    // with 100 reference vertices gets 50 at ratio 0.5, then 80 at ratio 0.8, not 40.
    if (m_refVertexCounts.size() != m_selected.size() || current != m_refLines) {
        m_refVertexCounts.clear();
        for (const CPolygon* p : current)
            m_refVertexCounts.push_back(p ? p->getVertexNum() : 0);
        m_refLines = current;
    }
    int total = 0;
    for (size_t i = 0; i < m_selected.size(); ++i) {
        CPolygon* p = m_owner ? m_owner->getLine(m_selected[i]) : nullptr;
        if (!p)
            continue;
        // The count is truncated and used only when it is at least 2 and fits an int. With 3
        // reference vertices and ratio 0.5, c is 1, so the line is left as it is.
        const double c = std::trunc(static_cast<double>(m_refVertexCounts[i]) * static_cast<double>(ratio));
        if (c > 1.0 && c < 2147483647.0) {
            if (lossless)
                p->resampleLossless(static_cast<int>(c));
            else
                p->resampleUniform(static_cast<int>(c), false);
        }
        // The total counts vertices of every existing selected line, including lines left
        // unchanged.
        total += p->getVertexNum();
    }
    geometryChanged();
    updateBox(true);
    return total;
}

void CSelectionBox::resampleSelectedLines(int n)
{
    for (CPolygon* p : selectedLines())
        p->resampleUniform(n, false);
    geometryChanged();
    updateBox(true);
}

void CSelectionBox::subdivideSelectedLines(int k)
{
    for (CPolygon* p : selectedLines())
        p->subdivideAllEdges(k);
    geometryChanged();
}

CPolygon* CSelectionBox::hullOfSelection()
{
    if (!m_owner)
        return nullptr;
    // The hull is stored on the owner even when it is null, and the valid flag follows from that.
    CPolygon* hull = m_owner->convexHullOfLines(&m_selected);
    m_owner->setHull(hull);
    m_owner->m_hullValid = hull != nullptr;
    return hull;
}

int CSelectionBox::testMergeSelectedPair()
{
    // When exactly two lines are not selected, the result is the selection count. It is 2 when
    // there is no owner, and 0 once the test has run.
    if (m_selected.size() != 2 || !m_owner)
        return getSelectedNum();
    m_owner->testPcaBoxMerge(m_selected[0], m_selected[1]);
    return 0;
}
