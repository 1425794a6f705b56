#pragma once
// CSelectionBox: which lines of a line set are selected (line indices, strictly ascending) and
// a transform box of nine handles around them. In group mode the selection is transformed as
// one figure about the box's anchor; otherwise every selected line is transformed about its
// own anchor, with drag factors taken from the current line (the last line whose own handle
// was hit).
//
//   SelectionBox.cpp     selection, box and anchor, handle picking, drag factors, drawing
//   SelectionBoxOps.cpp  transforms, mirrors, alignment, line order, line commands
//
// Operations skip selection entries that name no line of the owner; those that need the
// current line do nothing without one. The box never owns or deletes lines.
#include <array>
#include <random>
#include <vector>

#include "polygon/Point.h"
#include "polygon/PolygonStyle.h"

class CMultiPolygon;
class CPolygon;
namespace gdi {
class Graphics;
}

class CSelectionBox {
public:
    CSelectionBox();
    ~CSelectionBox() = default;
    CSelectionBox(const CSelectionBox&) = delete;
    CSelectionBox& operator=(const CSelectionBox&) = delete;

    // ---- Selection (SelectionBox.cpp) --------------------------------------------------------
    void setOwner(CMultiPolygon* owner) { m_owner = owner; }
    CMultiPolygon* owner() const { return m_owner; }
    int getSelectedNum() const { return static_cast<int>(m_selected.size()); }
    // The line index at a position of the selection, -1 outside it.
    int getSelectedIndex(int position) const;
    // The owner's line at that position, null when there is none.
    CPolygon* getSelectedLine(int position) const;
    // Position of a line index in the selection, -1 when not selected.
    int findSelected(int line) const;
    const std::vector<int>& selected() const { return m_selected; }

    void clearSelection();
    void addToSelection(int line);
    void removeFromSelection(int position);
    void selectAll();
    void invertSelection();
    // Screen coordinates. False (and, without toggle, an empty selection) when no line is there.
    bool selectLineAt(int x, int y, bool toggle);
    // Model coordinates, corners in any order: lines whose truncated boxes lie inside, borders
    // included. remove: deselect them (wins over add); add: add them; neither: select exactly them.
    void selectInRect(int x0, int y0, int x1, int y1, bool remove, bool add);
    // Screen coordinates, converted with the owner's view transform.
    void selectInScreenRect(int x0, int y0, int x1, int y1, bool remove, bool add);
    void pickByLength(float len, bool atLeast);
    void pickByIndex(int k, bool from);
    void setGroupMode(int flag);
    int groupMode() const { return m_groupMode; }

    // ---- Box and anchor (SelectionBox.cpp) ----------------------------------------------------
    void computeBox();
    void updateBox(bool anchorToCenter);
    void updateScreenHandles();
    void setAnchor(double x, double y);
    void setAnchorToCenter();
    void setAnchorToHandle(int k);
    void setAnchorToFirstVertex();
    // Returns the anchor's new screen position. Per-line mode moves the current line's anchor;
    // without a current line nothing moves and the box anchor's screen position is returned.
    PointF moveAnchor(double dx, double dy);
    // Backs up the selected lines' vertices and records their vertex counts as the reference
    // counts of resampleSelectedByRatio.
    void saveSelectedShapes();
    void restoreSelectedShapes();
    const Point2D& handle(int k) const { return m_handles[static_cast<size_t>(k)]; }
    const PointF& screenHandle(int k) const { return m_screenHandles[static_cast<size_t>(k)]; }

    // ---- Picking and drag factors (SelectionBox.cpp) -----------------------------------------
    // 0..8 a box handle (group mode), 10 on a selected line, 11 nothing; per-line mode: the
    // first selected line's own code other than 11, which makes that line the current line.
    int hitTestHandle(int x, int y);
    int currentLine() const { return m_currentLine; }
    double scaleFactorX(double oldX, double newX) const;
    double scaleFactorY(double oldY, double newY) const;
    double shearScaleX(double x0, double y0, double x1) const;
    double shearScaleY(double x0, double y0, double y1) const;
    double rotationAngleByDrag(double x0, double y0, double x1, double y1) const;

    // ---- Drawing (SelectionBox.cpp) ----------------------------------------------------------
    void drawSelection(gdi::Graphics& g) const;

    // ---- Transforms (SelectionBoxOps.cpp); each ends with updateBox(false) --------------------
    void translateSelection(double dx, double dy);
    void scaleSelectionX(double oldX, double newX);
    void scaleSelectionY(double oldY, double newY);
    void scaleSelection(double kx, double ky);
    void scaleSelectionFree(double x0, double y0, double x1, double y1);
    void scaleSelectionUniform(double x0, double y0, double x1, double y1);
    void shearSelectionX(double x0, double y0, double x1, double y1);
    void shearSelectionY(double x0, double y0, double x1, double y1);
    void rotateSelection(double theta);
    void rotateSelectionByDrag(double x0, double y0, double x1, double y1);

    // ---- Mirrors (the box is not rebuilt) -----------------------------------------------------
    void mirrorY();  // "Y mirror": x = 2 a.x - x
    void mirrorX();  // "X mirror": y = 2 a.y - y

    // ---- Alignment and distribution on the first selected line --------------------------------
    void alignLefts();
    void alignCenters();
    void alignRights();
    void alignTops();
    void alignMiddles();
    void alignBottoms();
    void alignCentersXY();
    void distributeHorizontally();
    void distributeVertically();
    // Anchors of the 2nd, 3rd, ... selected lines onto the first line's vertices 0, 1, ...
    // (cyclically). The "Align on 1st(top) object" command and the synthesis call it with no
    // argument (no rotation); true also turns each line onto the first line's edge direction.
    void alignOnFirst(bool withRotation = false);

    // ---- Line order in the set ----------------------------------------------------------------
    void moveSelectedUp();
    void moveSelectedDown();
    void moveSelectedToFront();
    void moveSelectedToBack();
    void moveSelectedLineTo(int position);
    void swapSelectedPair();
    // The selected lines in a random order among their own positions; each line takes the id of
    // its new position. The no-argument form (the "shuffle" command, the synthesis) draws its
    // generator's seed from the run-time rand(), so srand() makes it repeatable; tests pass
    // their own generator.
    void shuffleSelectedOrder();
    void shuffleSelectedOrder(std::mt19937& rng);

    // ---- Line commands ------------------------------------------------------------------------
    void toggleClosed();
    void reverseSelectedLines();
    void showOrientation(bool on);
    void showLineIndex(bool on);
    void setFilled(bool on);
    void setFillColorSelected(ColorRef c);
    void deleteSelectedLines();
    // The selected lines leave the set undeleted and the selection is cleared; they are
    // returned (in selection order) and belong to the caller. A caller that has already given
    // them to another owner (the boundary's m_holes, as "make holes" does) ignores the result.
    std::vector<CPolygon*> detachSelectedLines();
    void duplicateSelectedLines();
    void linkSelectedPair();
    void addStraightFits(bool ownFit);
    void mergeShortSegmentsSelected(float len);
    // Reference count x ratio vertices per line (lines whose count would be 1 or less stay);
    // returns the selected lines' vertex total.
    int resampleSelectedByRatio(float ratio, bool lossless);
    void resampleSelectedLines(int n);
    void subdivideSelectedLines(int k);
    // The hull of the selected lines becomes the owner's hull (owned by the owner) and is returned.
    CPolygon* hullOfSelection();
    // With exactly two selected lines, prints the owner's PCA-box merge test of the pair and
    // returns 0; otherwise returns the selection count.
    int testMergeSelectedPair();

private:
    // The selected lines that exist, in selection order.
    std::vector<CPolygon*> selectedLines() const;
    CPolygon* currentLinePolygon() const;
    void geometryChanged();

    CMultiPolygon* m_owner = nullptr;
    std::vector<int> m_selected;
    int m_currentLine = -1;
    int m_groupMode = 0;
    std::vector<int> m_refVertexCounts;
    // The lines m_refVertexCounts were recorded for, in the same order (null for a missing line).
    std::vector<const CPolygon*> m_refLines;
    std::array<Point2D, 9> m_handles{};
    std::array<PointF, 9> m_screenHandles{};
};
