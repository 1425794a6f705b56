// The selection box: selection, box and handles, drawing, transforms, alignment, line order
// and line commands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "linedrawing/SelectionBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/testing/Fakes.h"
#include "tests/linedrawing/LineSetTestUtil.h"
#include "tests/common/TestUtil.h"

using namespace linesettest;

namespace {

class SelectionBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetPolygonGlobals();
        resetLineDrawingGlobals();
        box.setOwner(&set);
        set.m_pSelBox = &box;
    }
    // A line with its box from (x0, y0) to (x1, y1) (a rectangle outline).
    void addBox(double x0, double y0, double x1, double y1) { set.addLine(makeRect(x0, y0, x1, y1), true); }
    std::vector<int> selection() const { return box.selected(); }

    platform::testing::RecordingMessageSink sink;
    CMultiPolygon set;
    CSelectionBox box;
};

TEST_F(SelectionBoxTest, AddingKeepsTheSelectionSortedAndUnique)
{
    fillTagged(set, 10);
    for (int i : {5, 2, 5, 9})
        box.addToSelection(i);
    EXPECT_EQ(selection(), (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(box.findSelected(5), 1);
    EXPECT_EQ(box.findSelected(4), -1);
    EXPECT_EQ(box.getSelectedIndex(3), -1);
    EXPECT_EQ(box.getSelectedLine(2), set.getLine(9));
    box.removeFromSelection(0);
    EXPECT_EQ(selection(), (std::vector<int>{5, 9}));
    box.invertSelection();
    EXPECT_EQ(selection(), (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 8}));
}

TEST_F(SelectionBoxTest, PickByIndexAndLength)
{
    fillTagged(set, 4);
    set.addLine(makeLine({{0, 0}, {10, 0}}), true);
    set.getLine(4)->length();
    for (int i = 0; i < 4; ++i)
        set.getLine(i)->length();
    struct Case {
        int k;
        bool from;
        std::vector<int> sel;
    };
    for (const Case& c : std::vector<Case>{{-3, true, {0, 1, 2, 3, 4}},
                                           {10, false, {0, 1, 2, 3, 4}},
                                           {0, false, {}},
                                           {3, true, {3, 4}},
                                           {2, false, {0, 1}}}) {
        box.pickByIndex(c.k, c.from);
        EXPECT_EQ(selection(), c.sel) << c.k << " " << c.from;
    }
    box.pickByLength(5.0f, true);
    EXPECT_EQ(selection(), (std::vector<int>{4}));
    box.pickByLength(5.0f, false);
    EXPECT_EQ(selection(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(SelectionBoxTest, RectangleSelectionBorders)
{
    addBox(0, 0, 10, 10);                          // 0: reaches the border exactly
    addBox(-1, 2, 5, 5);                           // 1: crosses the left border
    addBox(2, 2, 3, 3);                            // 2: well inside
    addBox(-2.7, 1, 3.2, 4);                       // 3: truncates to -2 .. 3
    addBox(9.5, 9.5, 10.9, 10.9);                  // 4: truncates to 9 .. 10, inside
    box.selectInRect(10, 10, 0, 0, false, false);  // corners in any order
    EXPECT_EQ(selection(), (std::vector<int>{0, 2, 4}));
    box.selectInRect(0, 10, 10, 0, false, false);
    EXPECT_EQ(selection(), (std::vector<int>{0, 2, 4}));
    box.selectInRect(-2, 0, 3, 4, false, true);  // adds line 3 (and 2 again)
    EXPECT_EQ(selection(), (std::vector<int>{0, 2, 3, 4}));
    box.selectInRect(-3, -3, 3, 4, true, true);  // remove wins: drops 2 and 3
    EXPECT_EQ(selection(), (std::vector<int>{0, 4}));
    // The box is the union of the truncated line boxes.
    box.selectInRect(-3, 0, 3, 4, false, false);
    EXPECT_EQ(selection(), (std::vector<int>{2, 3}));
    EXPECT_DOUBLE_EQ(box.handle(0).x, -2.0);
    EXPECT_DOUBLE_EQ(box.handle(0).y, 1.0);
    EXPECT_DOUBLE_EQ(box.handle(4).x, 3.0);
    EXPECT_DOUBLE_EQ(box.handle(4).y, 4.0);
    EXPECT_DOUBLE_EQ(box.handle(7).x, 0.5);
    EXPECT_DOUBLE_EQ(box.handle(1).y, 2.5);

    // Screen rectangles go through the owner's view transform: screen = 2 model + 100.
    set.setViewTransform(2.0f, 100.0f, 100.0f);
    box.selectInScreenRect(100, 100, 120, 120, false, false);
    EXPECT_EQ(selection(), (std::vector<int>{0, 2, 4}));
}

TEST_F(SelectionBoxTest, GroupModeBoxHandlesAndHitTest)
{
    addBox(0, 0, 4, 2);
    addBox(6, 4, 10, 8);
    box.addToSelection(0);
    box.addToSelection(1);
    box.setGroupMode(1);
    EXPECT_DOUBLE_EQ(box.handle(8).x, 5.0);
    EXPECT_DOUBLE_EQ(box.handle(8).y, 4.0);

    set.setViewTransform(10.0f, 0.0f, 0.0f);
    box.updateScreenHandles();
    // Handle 4 sits on line 1's corner (100, 80) on screen: the box handle wins.
    EXPECT_EQ(box.hitTestHandle(100, 80), 4);
    EXPECT_EQ(box.hitTestHandle(50, 40), 8);
    EXPECT_EQ(box.hitTestHandle(20, 0), 10);  // on line 0, away from every handle
    EXPECT_EQ(box.hitTestHandle(300, 300), 11);

    // Drag factors use the box tolerance in world units, whatever the zoom.
    EXPECT_DOUBLE_EQ(box.scaleFactorX(8.0, 20.0), 1.0);  // 3 units from the anchor
    EXPECT_DOUBLE_EQ(box.scaleFactorX(10.0, 15.0), 2.0);
    EXPECT_DOUBLE_EQ(box.shearScaleX(0.0, 10.0, 3.0), 0.5);
    EXPECT_DOUBLE_EQ(box.shearScaleY(5.0, 0.0, 1.0), 0.0);
    EXPECT_NEAR(box.rotationAngleByDrag(6.0, 4.0, 5.0, 5.0), M_PI / 2, 1e-12);
}

TEST_F(SelectionBoxTest, PerLineHitTestSetsTheCurrentLine)
{
    addBox(0, 0, 4, 4);
    addBox(20, 0, 40, 20);
    box.selectAll();
    EXPECT_EQ(box.currentLine(), -1);
    // Per-line mode without a current line: the anchor cannot move.
    const PointF unchanged = box.moveAnchor(1.0, 1.0);
    (void)unchanged;
    EXPECT_DOUBLE_EQ(set.getLine(0)->getHandle(8).x, 2.0);
    EXPECT_DOUBLE_EQ(set.getLine(1)->getHandle(8).x, 30.0);

    EXPECT_EQ(box.hitTestHandle(41, 19), 4);  // line 1's handle 4
    EXPECT_EQ(box.currentLine(), 1);
    const PointF moved = box.moveAnchor(1.0, -1.0);
    EXPECT_FLOAT_EQ(moved.X, 31.0f);
    EXPECT_FLOAT_EQ(moved.Y, 9.0f);
}

TEST_F(SelectionBoxTest, DeselectingKeepsTheCurrentLineOnItsLine)
{
    addBox(0, 0, 4, 4);
    addBox(10, 0, 14, 4);
    addBox(20, 0, 40, 20);
    box.selectAll();
    EXPECT_EQ(box.hitTestHandle(41, 19), 4);  // line 2's handle 4
    ASSERT_EQ(box.currentLine(), 2);
    box.removeFromSelection(0);
    EXPECT_EQ(box.getSelectedIndex(box.currentLine()), 2);
    // A drag now scales by line 2's factor: its anchor is at x = 30.
    box.scaleSelectionX(40.0, 50.0);
    EXPECT_DOUBLE_EQ(set.getLine(2)->getHandle(4).x, 50.0);  // k = (50 - 30) / (40 - 30)
    box.removeFromSelection(box.currentLine());
    EXPECT_EQ(box.currentLine(), -1);
}

TEST_F(SelectionBoxTest, ClickSelection)
{
    addBox(0, 0, 40, 40);
    addBox(100, 0, 140, 40);
    EXPECT_TRUE(box.selectLineAt(100, 20, false));  // on line 1's left edge
    EXPECT_EQ(selection(), (std::vector<int>{1}));
    EXPECT_TRUE(box.selectLineAt(0, 20, true));
    EXPECT_EQ(selection(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(box.selectLineAt(100, 20, true));  // toggles line 1 off
    EXPECT_EQ(selection(), (std::vector<int>{0}));
    EXPECT_FALSE(box.selectLineAt(70, 200, true));  // nothing there: kept with toggle
    EXPECT_EQ(selection(), (std::vector<int>{0}));
    EXPECT_FALSE(box.selectLineAt(70, 200, false));
    EXPECT_EQ(box.getSelectedNum(), 0);
}

TEST_F(SelectionBoxTest, PerLineDragsUseTheCurrentLinesFactors)
{
    addBox(0, 0, 20, 20);
    addBox(100, 0, 140, 40);
    box.selectAll();
    // No current line yet: the drag does nothing.
    box.scaleSelectionX(20.0, 30.0);
    box.shearSelectionX(20.0, 20.0, 30.0, 20.0);
    box.rotateSelectionByDrag(20.0, 10.0, 10.0, 20.0);
    EXPECT_DOUBLE_EQ(set.getLine(0)->getHandle(4).x, 20.0);
    EXPECT_DOUBLE_EQ(set.getLine(1)->getHandle(4).x, 140.0);

    ASSERT_EQ(box.hitTestHandle(20, 10), 5);  // line 0's right middle handle
    // Line 0's anchor is (10, 10): dragging x from 20 to 30 doubles both lines about their anchors.
    box.scaleSelectionX(20.0, 30.0);
    EXPECT_DOUBLE_EQ(set.getLine(0)->getHandle(0).x, -10.0);
    EXPECT_DOUBLE_EQ(set.getLine(0)->getHandle(4).x, 30.0);
    EXPECT_DOUBLE_EQ(set.getLine(1)->getHandle(0).x, 80.0);
    EXPECT_DOUBLE_EQ(set.getLine(1)->getHandle(4).x, 160.0);
}

TEST_F(SelectionBoxTest, GroupDrawingUnderANegativeScale)
{
    addBox(0, 0, 4, 2);
    box.addToSelection(0);
    box.setGroupMode(1);
    set.setViewTransform(-2.0f, 50.0f, 50.0f);
    box.updateScreenHandles();
    gdi::RecordingGraphics g;
    box.drawSelection(g);
    ASSERT_EQ(g.calls.size(), 10u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(g.calls[static_cast<size_t>(k)].op, gdi::RecordingGraphics::Op::FillRectangle);
        EXPECT_EQ(g.calls[static_cast<size_t>(k)].brush.color, gdi::makeArgb(255, 50, 205, 50));
    }
    EXPECT_FLOAT_EQ(g.calls[0].points[0].X, 46.0f);  // handle 0 at screen (50, 50)
    EXPECT_FLOAT_EQ(g.calls[0].points[1].X, 8.0f);
    const auto& anchor = g.calls[8];
    EXPECT_EQ(anchor.op, gdi::RecordingGraphics::Op::FillEllipse);
    EXPECT_EQ(anchor.brush.color, gdi::makeArgb(255, 255, 99, 71));
    EXPECT_FLOAT_EQ(anchor.points[0].X, 50.0f - 4.0f - 5.5f);  // anchor (2, 1) at screen (46, 48)
    EXPECT_FLOAT_EQ(anchor.points[1].X, 11.0f);
    const auto& rect = g.calls[9];
    EXPECT_EQ(rect.op, gdi::RecordingGraphics::Op::Rectangle);
    EXPECT_EQ(rect.pen.color, gdi::makeArgb(255, 222, 184, 135));
    EXPECT_FLOAT_EQ(rect.points[0].X, 42.0f);
    EXPECT_FLOAT_EQ(rect.points[0].Y, 46.0f);
    EXPECT_FLOAT_EQ(rect.points[1].X, 8.0f);
    EXPECT_FLOAT_EQ(rect.points[1].Y, 4.0f);
}

TEST_F(SelectionBoxTest, GroupRotationRebuildsTheBoxAndKeepsTheAnchor)
{
    addBox(0, 0, 4, 2);
    box.addToSelection(0);
    box.setGroupMode(1);
    box.setAnchor(0.0, 0.0);
    box.rotateSelection(M_PI / 2);
    EXPECT_DOUBLE_EQ(box.handle(8).x, 0.0);
    EXPECT_DOUBLE_EQ(box.handle(8).y, 0.0);
    EXPECT_DOUBLE_EQ(box.handle(0).x, -2.0);
    EXPECT_DOUBLE_EQ(box.handle(0).y, 0.0);
    EXPECT_DOUBLE_EQ(box.handle(4).x, 0.0);
    EXPECT_DOUBLE_EQ(box.handle(4).y, 4.0);

    box.translateSelection(1.0, 2.0);
    EXPECT_DOUBLE_EQ(box.handle(8).x, 1.0);
    EXPECT_DOUBLE_EQ(box.handle(8).y, 2.0);
    EXPECT_DOUBLE_EQ(box.handle(0).x, -1.0);
}

TEST_F(SelectionBoxTest, GroupMirrorsReflectAboutTheBoxAnchor)
{
    // Two boxes, the box anchor moved to (1, 1): "Y mirror" reflects x about x = 1, "X mirror"
    // y about y = 1, for the group as a whole; each line keeps its orientation and its own
    // anchor goes to its new box centre. The box itself is not rebuilt.
    addBox(2, 0, 4, 2);
    addBox(6, 4, 10, 8);
    box.selectAll();
    box.setGroupMode(1);
    box.setAnchor(1.0, 1.0);
    const bool ccw0 = set.getLine(0)->isCounterClockwise();
    box.mirrorY();
    EXPECT_DOUBLE_EQ(set.getLine(0)->getHandle(0).x, -2.0);  // x 2..4 -> -2..0
    EXPECT_DOUBLE_EQ(set.getLine(0)->getHandle(4).x, 0.0);
    EXPECT_DOUBLE_EQ(set.getLine(1)->getHandle(0).x, -8.0);  // x 6..10 -> -8..-4
    EXPECT_DOUBLE_EQ(set.getLine(1)->getHandle(4).y, 8.0);   // y untouched
    EXPECT_DOUBLE_EQ(set.getLine(1)->getHandle(8).x, -6.0);
    EXPECT_EQ(set.getLine(0)->isCounterClockwise(), ccw0);
    EXPECT_DOUBLE_EQ(box.handle(8).x, 1.0);

    box.mirrorX();
    EXPECT_DOUBLE_EQ(set.getLine(1)->getHandle(0).y, -6.0);  // y 4..8 -> -6..-2
    EXPECT_DOUBLE_EQ(set.getLine(1)->getHandle(4).y, -2.0);
    EXPECT_DOUBLE_EQ(set.getLine(1)->getHandle(0).x, -8.0);  // x untouched
    EXPECT_DOUBLE_EQ(set.getLine(0)->getHandle(0).y, 0.0);   // y 0..2 -> 0..2
    EXPECT_EQ(set.getLine(0)->isCounterClockwise(), ccw0);

    // Per-line mode: each line about its own anchor, so the boxes stay where they are.
    box.setGroupMode(0);
    box.mirrorY();
    EXPECT_DOUBLE_EQ(set.getLine(1)->getHandle(0).x, -8.0);
    EXPECT_DOUBLE_EQ(set.getLine(1)->getHandle(4).x, -4.0);
}

TEST_F(SelectionBoxTest, ShearSelectionYInBothModes)
{
    // Group mode: k = (y1 - y0) / (x0 - a.x) from the box; y += k (x - a.x) for every line.
    addBox(0, 0, 4, 2);
    addBox(6, 0, 8, 2);
    box.selectAll();
    box.setGroupMode(1);
    box.setAnchor(0.0, 0.0);
    box.shearSelectionY(8.0, 0.0, 8.0, 4.0);  // k = 4 / 8 = 0.5
    const CPolygon* right = set.getLine(1);
    EXPECT_DOUBLE_EQ(right->getHandle(0).y, 3.0);  // (6, 0) -> (6, 3)
    EXPECT_DOUBLE_EQ(right->getHandle(4).y, 6.0);  // (8, 2) -> (8, 6)
    EXPECT_DOUBLE_EQ(right->getHandle(4).x, 8.0);
    // Too close to the anchor (within the tolerance 4): no shear.
    box.shearSelectionY(3.0, 0.0, 3.0, 10.0);
    EXPECT_DOUBLE_EQ(right->getHandle(4).y, 6.0);

    // Per-line mode: the factor of the current line, each line about its own anchor.
    CMultiPolygon lines;
    CSelectionBox sel;
    sel.setOwner(&lines);
    lines.addLine(makeLine({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true), true);
    lines.addLine(makeLine({{100, 0}, {140, 0}, {140, 40}, {100, 40}}, true), true);
    sel.selectAll();
    ASSERT_EQ(sel.hitTestHandle(10, 20), 3);                 // line 0's top middle handle: current line 0
    sel.shearSelectionY(20.0, 10.0, 20.0, 15.0);             // line 0's anchor (10, 10): k = 5 / 10
    EXPECT_DOUBLE_EQ(lines.getLine(0)->m_pts[1]->y, 5.0);    // (20, 0): y += 0.5 (20 - 10)
    EXPECT_DOUBLE_EQ(lines.getLine(1)->m_pts[1]->y, 10.0);   // (140, 0) about (120, 20)
    EXPECT_DOUBLE_EQ(lines.getLine(1)->m_pts[0]->y, -10.0);  // (100, 0)
}

TEST_F(SelectionBoxTest, UniformScaleTakesTheSmallerFactor)
{
    addBox(0, 0, 10, 10);
    box.addToSelection(0);
    box.setGroupMode(1);
    box.setAnchor(0.0, 0.0);
    // From the corner (10, 10) to (20, 15): kx = 2, ky = 1.5.
    box.scaleSelectionUniform(10.0, 10.0, 20.0, 15.0);
    EXPECT_DOUBLE_EQ(set.getLine(0)->getHandle(4).x, 15.0);
    EXPECT_DOUBLE_EQ(set.getLine(0)->getHandle(4).y, 15.0);
}

TEST_F(SelectionBoxTest, AlignmentsMoveByHandComputedOffsets)
{
    struct Case {
        void (CSelectionBox::*op)();
        std::vector<double> x0s;  // expected left x of lines 1 and 2 afterwards
        std::vector<double> y0s;  // expected bottom y of lines 1 and 2 afterwards
    };
    // Lines: [1,3]x[0,2], [4,8]x[5,6], [-2,0]x[-3,1].
    const std::vector<Case> cases = {
        {&CSelectionBox::alignLefts, {1, 1}, {5, -3}},        // moves by -3 and +3
        {&CSelectionBox::alignRights, {-1, 1}, {5, -3}},      // right edges at 3
        {&CSelectionBox::alignCenters, {0, 1}, {5, -3}},      // centres at x = 2
        {&CSelectionBox::alignTops, {4, -2}, {0, 0}},         // minimum y at 0
        {&CSelectionBox::alignBottoms, {4, -2}, {1, -2}},     // maximum y at 2
        {&CSelectionBox::alignMiddles, {4, -2}, {0.5, -1}},   // middles at y = 1
        {&CSelectionBox::alignCentersXY, {0, 1}, {0.5, -1}},  // anchors (box centres) coincide
    };
    for (const Case& c : cases) {
        CMultiPolygon lines;
        CSelectionBox sel;
        sel.setOwner(&lines);
        lines.addLine(makeRect(1, 0, 3, 2), true);
        lines.addLine(makeRect(4, 5, 8, 6), true);
        lines.addLine(makeRect(-2, -3, 0, 1), true);
        sel.selectAll();
        (sel.*c.op)();
        for (int i = 1; i <= 2; ++i) {
            EXPECT_DOUBLE_EQ(lines.getLine(i)->getHandle(0).x, c.x0s[static_cast<size_t>(i - 1)]) << i;
            EXPECT_DOUBLE_EQ(lines.getLine(i)->getHandle(0).y, c.y0s[static_cast<size_t>(i - 1)]) << i;
        }
        EXPECT_DOUBLE_EQ(lines.getLine(0)->getHandle(0).x, 1.0);
    }
}

TEST_F(SelectionBoxTest, DistributionBetweenFirstAndLast)
{
    // Centres at x = 0, 1, 7, 9 and y = 0, 10, 11, 30.
    addBox(-1, -1, 1, 1);
    addBox(0, 9, 2, 11);
    addBox(6, 10, 8, 12);
    addBox(8, 29, 10, 31);
    box.selectAll();
    box.distributeHorizontally();
    EXPECT_DOUBLE_EQ(set.getLine(1)->getHandle(7).x, 3.0);
    EXPECT_DOUBLE_EQ(set.getLine(2)->getHandle(7).x, 6.0);
    EXPECT_DOUBLE_EQ(set.getLine(3)->getHandle(7).x, 9.0);
    box.distributeVertically();
    EXPECT_DOUBLE_EQ(set.getLine(1)->getHandle(1).y, 10.0);
    EXPECT_DOUBLE_EQ(set.getLine(2)->getHandle(1).y, 20.0);

    // Two lines: nothing to distribute.
    box.clearSelection();
    box.addToSelection(0);
    box.addToSelection(2);
    box.distributeHorizontally();
    EXPECT_DOUBLE_EQ(set.getLine(2)->getHandle(7).x, 6.0);
}

TEST_F(SelectionBoxTest, AlignOnFirstPutsAnchorsOnItsVertices)
{
    set.addLine(makeLine({{0, 0}, {10, 5}}), true);
    for (int i = 0; i < 3; ++i)
        addBox(20 + i, 20, 22 + i, 24);
    box.selectAll();
    box.alignOnFirst();  // the command's form: no rotation
    const std::vector<Point2D> targets = {{0, 0}, {10, 5}, {0, 0}};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_DOUBLE_EQ(set.getLine(i)->getHandle(8).x, targets[static_cast<size_t>(i - 1)].x);
        EXPECT_DOUBLE_EQ(set.getLine(i)->getHandle(8).y, targets[static_cast<size_t>(i - 1)].y);
    }
}

TEST_F(SelectionBoxTest, ReorderingTable)
{
    struct Case {
        const char* name;
        std::vector<int> sel;
        int lines;
        std::string order;
        std::vector<int> after;
    };
    const std::vector<Case> cases = {
        {"up", {0, 1, 4}, 6, "0 1 2 4 3 5", {0, 1, 3}},
        {"up", {2, 3}, 5, "0 2 3 1 4", {1, 2}},
        {"down", {1, 4, 5}, 6, "0 2 1 3 4 5", {2, 4, 5}},
        {"down", {0, 2}, 4, "1 0 3 2", {1, 3}},
        {"front", {2, 5}, 7, "2 5 0 1 3 4 6", {0, 1}},
        {"back", {1, 3}, 6, "0 2 4 5 1 3", {4, 5}},
        {"swap", {1, 3}, 4, "0 3 2 1", {1, 3}},
        {"swap", {0, 1, 2}, 4, "0 1 2 3", {0, 1, 2}},
        {"to", {1}, 5, "0 2 3 1 4", {1}},
    };
    for (const Case& c : cases) {
        CMultiPolygon lines;
        CSelectionBox sel;
        sel.setOwner(&lines);
        fillTagged(lines, c.lines);
        for (int i : c.sel)
            sel.addToSelection(i);
        const std::string op = c.name;
        if (op == "up")
            sel.moveSelectedUp();
        else if (op == "down")
            sel.moveSelectedDown();
        else if (op == "front")
            sel.moveSelectedToFront();
        else if (op == "back")
            sel.moveSelectedToBack();
        else if (op == "swap")
            sel.swapSelectedPair();
        else
            sel.moveSelectedLineTo(3);
        EXPECT_EQ(tags(lines), c.order) << op << " " << testing::PrintToString(c.sel);
        EXPECT_EQ(sel.selected(), c.after) << op;
        for (int i = 0; i < lines.getLineNum(); ++i)
            EXPECT_EQ(lines.getLine(i)->m_id, i) << op;
    }
}

TEST_F(SelectionBoxTest, ShuffleKeepsThePositionsOfTheSelection)
{
    fillTagged(set, 8);
    for (int i : {1, 3, 4, 6})
        box.addToSelection(i);
    std::mt19937 rng(7);
    box.shuffleSelectedOrder(rng);
    std::vector<int> moved;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(set.getLine(i)->m_id, i);
        if (box.findSelected(i) < 0)
            EXPECT_EQ(tagOf(set.getLine(i)), i);  // unselected lines stay
        else
            moved.push_back(tagOf(set.getLine(i)));
    }
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, (std::vector<int>{1, 3, 4, 6}));
    // The same engine state gives the same order.
    CMultiPolygon other;
    CSelectionBox otherBox;
    otherBox.setOwner(&other);
    fillTagged(other, 8);
    for (int i : {1, 3, 4, 6})
        otherBox.addToSelection(i);
    std::mt19937 same(7);
    otherBox.shuffleSelectedOrder(same);
    EXPECT_EQ(tags(other), tags(set));
}

TEST_F(SelectionBoxTest, ShuffleWithoutAGeneratorFollowsSrand)
{
    auto shuffled = [](unsigned seed) {
        CMultiPolygon lines;
        CSelectionBox sel;
        sel.setOwner(&lines);
        fillTagged(lines, 10);
        sel.selectAll();
        std::srand(seed);
        sel.shuffleSelectedOrder();
        return tags(lines);
    };
    const std::string first = shuffled(5);
    EXPECT_EQ(shuffled(5), first);
    EXPECT_EQ(first.size(), std::string("0 1 2 3 4 5 6 7 8 9").size());
}

TEST_F(SelectionBoxTest, DeleteDetachDuplicateAndLink)
{
    fillTagged(set, 5);
    box.addToSelection(1);
    box.addToSelection(3);
    box.deleteSelectedLines();
    EXPECT_EQ(tags(set), "0 2 4");
    EXPECT_EQ(box.getSelectedNum(), 0);

    box.addToSelection(0);
    box.addToSelection(2);
    box.duplicateSelectedLines();
    EXPECT_EQ(tags(set), "0 2 4 0 4");
    EXPECT_EQ(selection(), (std::vector<int>{0, 2}));
    EXPECT_NE(set.getLine(3), set.getLine(0));

    std::vector<CPolygon*> detached = box.detachSelectedLines();
    ASSERT_EQ(detached.size(), 2u);
    EXPECT_EQ(tagOf(detached[0]), 0);
    EXPECT_EQ(tagOf(detached[1]), 4);
    EXPECT_EQ(tags(set), "2 0 4");
    for (CPolygon* p : detached)
        delete p;

    // Link two lines whose ends meet: line 0 (2,0)-(2,1) and a new line from (2,1).
    set.addLine(makeLine({{2, 1}, {5, 1}}), true);
    box.addToSelection(0);
    box.addToSelection(3);
    box.linkSelectedPair();
    ASSERT_EQ(set.getLineNum(), 3);
    ASSERT_EQ(box.getSelectedNum(), 1);
    const CPolygon* joined = box.getSelectedLine(0);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->getVertexNum(), 3);
}

TEST_F(SelectionBoxTest, ResampleByRatioUsesTheCountsOfTheSelection)
{
    set.addLine(makeLine({{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}}), true);
    set.addLine(makeLine({{0, 5}, {10, 5}}), true);
    box.selectAll();
    EXPECT_EQ(box.resampleSelectedByRatio(2.0f, false), 10 + 4);
    // The reference counts stay those of the selection: no compounding.
    EXPECT_EQ(box.resampleSelectedByRatio(2.0f, false), 10 + 4);
    EXPECT_EQ(box.resampleSelectedByRatio(0.2f, false), 10 + 4);  // 1 vertex or fewer: unchanged
    // A selection made without saving shapes still gets a defined result.
    box.clearSelection();
    box.addToSelection(1);
    EXPECT_EQ(box.resampleSelectedByRatio(1.5f, false), 6);
}

TEST_F(SelectionBoxTest, ResampleByRatioNeverUsesCountsOfOtherLines)
{
    set.addLine(makeLine({{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}}), true);  // 5 vertices
    set.addLine(makeLine({{0, 5}, {10, 5}}), true);                            // 2
    set.addLine(makeLine({{0, 9}, {4, 9}, {8, 9}}), true);                     // 3
    box.addToSelection(0);
    box.selectInRect(-1, -1, 21, 1, false, true);  // records the count of line 0 (5)
    // Another selection of the same size, made without recording counts.
    box.pickByIndex(2, true);
    ASSERT_EQ(selection(), (std::vector<int>{2}));
    EXPECT_EQ(box.resampleSelectedByRatio(2.0f, false), 6);  // 2 x 3, not 2 x 5
    EXPECT_EQ(set.getLine(0)->getVertexNum(), 5);

    // The same positions now holding other lines.
    box.selectAll();  // records 5, 2, 6
    set.swapLines(0, 1);
    EXPECT_EQ(box.resampleSelectedByRatio(1.0f, false), 2 + 5 + 6);
    EXPECT_EQ(set.getLine(0)->getVertexNum(), 2);
    EXPECT_EQ(set.getLine(1)->getVertexNum(), 5);
}

TEST_F(SelectionBoxTest, HullOfSelectionBecomesTheOwnersHull)
{
    addBox(0, 0, 1, 1);
    addBox(5, 5, 6, 7);
    box.selectAll();
    CPolygon* hull = box.hullOfSelection();
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(set.m_pHull, hull);
    EXPECT_EQ(hull->getVertexNum(), 6);
    box.clearSelection();
    box.addToSelection(0);
    EXPECT_EQ(box.hullOfSelection()->getVertexNum(), 4);  // the old hull is freed
}

TEST_F(SelectionBoxTest, SelectionNamingMissingLinesIsIgnored)
{
    fillTagged(set, 2);
    box.addToSelection(1);
    box.addToSelection(7);
    box.translateSelection(1.0, 0.0);
    EXPECT_EQ(tagOf(set.getLine(1)), 2);
    box.reverseSelectedLines();
    box.deleteSelectedLines();
    EXPECT_EQ(tags(set), "0");
    EXPECT_TRUE(sink.messages.empty());
}

}  // namespace

namespace {

TEST_F(SelectionBoxTest, MergeTestOfTheSelectedPair)
{
    set.addLine(makeLine({{0, 0}, {5, 0}, {10, 0}}), true);
    set.addLine(makeLine({{10, 0}, {15, 0}, {20, 0}}), true);
    set.addLine(makeLine({{0, 5}, {10, 5}}), true);
    box.addToSelection(0);
    EXPECT_EQ(box.testMergeSelectedPair(), 1);  // one line: only the count

    box.addToSelection(1);
    qmtest::StdoutCapture out;
    EXPECT_EQ(box.testMergeSelectedPair(), 0);
    const std::string text = out.take();
    EXPECT_NE(text.find("Merged AxisLen"), std::string::npos);
    EXPECT_NE(text.find("最大轴偏角 0\n"), std::string::npos) << text;

    box.addToSelection(2);
    EXPECT_EQ(box.testMergeSelectedPair(), 3);
}

}  // namespace
