// The mouse tools of the 2D view through simulated mouse and keys: drawing outlines and curves,
// rectangles and ellipses, picking with the modifier sides, vertex editing, moving slices, and
// the view's keys.
#include <cmath>

#include "platform/qt/ModifierKeys.h"
#include "platform/qt/UiResources.h"
#include "tests/doc2d/Doc2DFixture.h"

namespace {

CPolygon* makeOpenLine(const std::vector<Point2D>& pts)
{
    auto* p = new CPolygon();
    for (const Point2D& v : pts)
        p->m_pts.push_back(new Point2D(v));
    p->update(true);
    return p;
}

void expectVertices(const CPolygon& p, const std::vector<Point2D>& expected, double tol = 1e-9)
{
    ASSERT_EQ(p.getVertexNum(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(p.m_pts[i]->x, expected[i].x, tol) << "vertex " << i;
        EXPECT_NEAR(p.m_pts[i]->y, expected[i].y, tol) << "vertex " << i;
    }
}

}  // namespace

class EditModesTest : public Doc2DTest {
protected:
    EditModesTest() { view->setTransform(2.0f, 50.0f, 40.0f); }
};

TEST_F(EditModesTest, PolygonToolAppendsMovesErasesAndInsertsVertices)
{
    view->m_editMode = CMosk_2Dview::kModePolygon;
    click(screen(10, 10));
    // A drag appends a vertex that follows the mouse to the release.
    drag(view.get(), screen(20, 10), screen(20, 30));
    click(screen(0, 30));
    ASSERT_NE(doc.drawing(), nullptr);
    expectVertices(*doc.drawing(), {{10, 10}, {20, 30}, {0, 30}});
    EXPECT_EQ(lines().getLineNum(), 0);

    // Dragging an existing vertex moves it.
    drag(view.get(), screen(20, 30), screen(25, 35));
    expectVertices(*doc.drawing(), {{10, 10}, {25, 35}, {0, 30}});
    // Ctrl on a vertex erases it; Ctrl on an edge inserts a vertex there.
    click(screen(25, 35), Qt::ControlModifier);
    expectVertices(*doc.drawing(), {{10, 10}, {0, 30}});
    click(screen(5, 20), Qt::ControlModifier);
    expectVertices(*doc.drawing(), {{10, 10}, {5, 20}, {0, 30}});
    // A Ctrl-click on nothing changes nothing.
    click(screen(40, 40), Qt::ControlModifier);
    expectVertices(*doc.drawing(), {{10, 10}, {5, 20}, {0, 30}});

    // A middle double-click closes the outline; select all adds it as it is and picks it.
    EXPECT_FALSE(doc.drawing()->closed());
    sendMouse(view.get(), QEvent::MouseButtonDblClick, screen(50, 50), Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_TRUE(doc.drawing()->closed());
    doc.selectAll();
    EXPECT_EQ(doc.drawing(), nullptr);
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);
    ASSERT_EQ(lines().getLineNum(), 1);
    expectVertices(*lines().getLine(0), {{10, 10}, {5, 20}, {0, 30}});
    EXPECT_TRUE(lines().getLine(0)->closed());
    EXPECT_EQ(sel().selected(), (std::vector<int>{0}));
}

TEST_F(EditModesTest, LeftShiftSnapsTheNewVertexToTheLastOnesRowOrColumn)
{
    view->m_editMode = CMosk_2Dview::kModePolygon;
    click(screen(10, 10));
    drag(view.get(), screen(40, 20), screen(40, 14), Qt::ShiftModifier);  // mostly horizontal
    drag(view.get(), screen(45, 40), screen(43, 40), Qt::ShiftModifier);  // mostly vertical
    expectVertices(*doc.drawing(), {{10, 10}, {40, 10}, {40, 40}});

    // The right Shift key does not snap.
    platform::ModifierKeyTracker tracker(false);
    ASSERT_EQ(platform::modifierKeys(), &tracker);
    tracker.feed(platform::VK_RSHIFT, true);
    drag(view.get(), screen(60, 45), screen(60, 44), Qt::ShiftModifier);
    expectVertices(*doc.drawing(), {{10, 10}, {40, 10}, {40, 40}, {60, 44}});
}

TEST_F(EditModesTest, EmptiedOrTooShortOutlinesAddNothing)
{
    view->m_editMode = CMosk_2Dview::kModePolygon;
    click(screen(10, 10));
    click(screen(10, 10), Qt::ControlModifier);  // erases the only vertex
    EXPECT_EQ(doc.drawing(), nullptr);
    click(screen(10, 10));
    doc.finishPolygon();  // one vertex: refused by the set (and freed)
    EXPECT_EQ(doc.drawing(), nullptr);
    EXPECT_EQ(lines().getLineNum(), 0);
}

TEST_F(EditModesTest, SelectAllWhileDrawingACurveCommitsItsSampledSpline)
{
    lines().addLine(makeRect(100, 100, 110, 110), true);
    view->setTransform(2.0f, 50.0f, 40.0f);
    view->m_editMode = CMosk_2Dview::kModeDrawCurve;
    click(screen(0, 0));
    click(screen(30, 10));
    click(screen(60, 0));
    doc.selectAll();
    EXPECT_EQ(doc.drawing(), nullptr);
    ASSERT_EQ(lines().getLineNum(), 2);
    const CPolygon& curve = *lines().getLine(0);  // added in front
    EXPECT_GT(curve.getVertexNum(), 3);
    EXPECT_NEAR(curve.m_pts.front()->x, 0.0, 1e-9);
    EXPECT_NEAR(curve.m_pts.back()->x, 60.0, 1e-9);
    EXPECT_FALSE(curve.closed());
    EXPECT_EQ(sel().selected(), (std::vector<int>{0, 1}));
}

TEST_F(EditModesTest, RectangleToolMakesTheDraggedRectangleOrASquareWithShift)
{
    struct Case {
        const char* name;
        QPoint from, to;
        Qt::KeyboardModifiers mods;
        std::vector<Point2D> expected;
    };
    const Case cases[] = {
        {"free", {70, 60}, {110, 80}, Qt::NoModifier, {{10, 10}, {30, 10}, {30, 20}, {10, 20}}},
        {"square right-down", {70, 60}, {110, 70}, Qt::ShiftModifier, {{10, 10}, {30, 10}, {30, 30}, {10, 30}}},
        // The square's corner lies on the cursor's side: up and left of the start.
        {"square left-up", {110, 100}, {100, 50}, Qt::ShiftModifier, {{5, 5}, {30, 5}, {30, 30}, {5, 30}}},
    };
    view->m_editMode = CMosk_2Dview::kModeRectangle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines().reset();
        drag(view.get(), c.from, c.to, c.mods);
        ASSERT_EQ(lines().getLineNum(), 1);
        expectVertices(*lines().getLine(0), c.expected);
        EXPECT_TRUE(lines().getLine(0)->closed());
        EXPECT_TRUE(view->m_dragRect.isNull());
    }
    // Releasing where the drag began makes nothing.
    lines().reset();
    click({80, 80});
    EXPECT_EQ(lines().getLineNum(), 0);
}

TEST_F(EditModesTest, EllipseToolPlacesTheRegularPolygonsVertices)
{
    struct Case {
        int sides;
        float degrees;
        QPoint from, to;
        bool closed;
        int count;
    };
    const Case cases[] = {
        {7, 360.0f, {70, 60}, {130, 100}, true, 7},
        {7, 180.0f, {70, 60}, {130, 100}, false, 8},
        {60, 360.0f, {70, 60}, {111, 91}, true, 60},  // odd sizes: centre and radii truncate
    };
    view->m_editMode = CMosk_2Dview::kModeEllipse;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sides) + " sides, " + std::to_string(c.degrees) + " degrees");
        lines().reset();
        view->m_regularSides = c.sides;
        g_regularPolygonDegrees = c.degrees;
        drag(view.get(), c.from, c.to);
        ASSERT_EQ(lines().getLineNum(), 1);
        const CPolygon& p = *lines().getLine(0);
        EXPECT_EQ(p.closed(), c.closed);
        ASSERT_EQ(p.getVertexNum(), c.count);
        const int left = c.from.x(), top = c.from.y(), right = c.to.x(), bottom = c.to.y();
        const int cx = (right + left) / 2, cy = (bottom + top) / 2, rx = (right - left) / 2, ry = (bottom - top) / 2;
        const double step = (c.degrees / 360.0 * 2.0 * M_PI) / c.sides;
        for (int i = 0; i < c.count; ++i) {
            const double sx = std::cos(i * step) * rx + cx, sy = std::sin(i * step) * ry + cy;
            EXPECT_NEAR(p.m_pts[static_cast<size_t>(i)]->x, (sx - 50.0) / 2.0, 1e-9) << i;
            EXPECT_NEAR(p.m_pts[static_cast<size_t>(i)]->y, (sy - 40.0) / 2.0, 1e-9) << i;
        }
    }
    // The first vertex of the heptagon lies at (cx + rx, cy): screen (130, 80).
    lines().reset();
    view->m_regularSides = 7;
    g_regularPolygonDegrees = 360.0f;
    drag(view.get(), {70, 60}, {130, 100});
    EXPECT_NEAR(lines().getLine(0)->m_pts[0]->x, 40.0, 1e-9);
    EXPECT_NEAR(lines().getLine(0)->m_pts[0]->y, 20.0, 1e-9);
}

TEST_F(EditModesTest, CtrlClickSelectsInsideAShapeOrNearAnOpenLineAndToggles)
{
    lines().addLine(makeRect(0, 0, 40, 30), true);
    lines().addLine(makeOpenLine({{0, 60}, {80, 60}}), true);
    view->setTransform(2.0f, 50.0f, 40.0f);
    view->m_editMode = CMosk_2Dview::kModePick;
    click(screen(20, 15), Qt::ControlModifier);  // inside the rectangle
    EXPECT_EQ(sel().selected(), (std::vector<int>{0}));
    click(screen(40, 60) + QPoint(0, 4), Qt::ControlModifier);  // four pixels off the open line
    EXPECT_EQ(sel().selected(), (std::vector<int>{0, 1}));
    click(screen(20, 15), Qt::ControlModifier);
    EXPECT_EQ(sel().selected(), (std::vector<int>{1}));
    click(screen(40, 60) + QPoint(0, 40), Qt::ControlModifier);  // too far: nothing changes
    EXPECT_EQ(sel().selected(), (std::vector<int>{1}));
}

// "Pick" as the README tells it: a plain click selects no line, not even the one under it, and
// clears the selection unless the left Shift key is held; Ctrl+click adds or takes out the line
// under it; a drag off the selection selects what lies wholly in its box; a drag on a selected
// line moves the selection.
TEST_F(EditModesTest, PickSelectsByCtrlClickAndByBoxAndAPlainClickSelectsNothing)
{
    addRects({{0, 0, 20, 20}, {30, 0, 50, 20}});
    view->m_editMode = CMosk_2Dview::kModePick;
    platform::ModifierKeyTracker tracker(false);
    ASSERT_EQ(platform::modifierKeys(), &tracker);
    click(screen(35, 12));  // on the second line
    EXPECT_EQ(sel().selected(), std::vector<int>{});
    click(screen(35, 12), Qt::ControlModifier);
    EXPECT_EQ(sel().selected(), (std::vector<int>{1}));
    click(screen(5, 12), Qt::ControlModifier);
    EXPECT_EQ(sel().selected(), (std::vector<int>{0, 1}));
    click(screen(5, 12), Qt::ControlModifier);
    EXPECT_EQ(sel().selected(), (std::vector<int>{1}));
    click(screen(5, 12));  // on the first line, not selected: the selection goes
    EXPECT_EQ(sel().selected(), std::vector<int>{});

    drag(view.get(), screen(-5, -5), screen(25, 25));  // holds the first line wholly
    EXPECT_EQ(sel().selected(), (std::vector<int>{0}));
    drag(view.get(), screen(25, -5), screen(40, 25));  // holds half of the second
    EXPECT_EQ(sel().selected(), std::vector<int>{});
    drag(view.get(), screen(-5, -5), screen(25, 25));
    tracker.feed(platform::VK_LSHIFT, true);
    click(screen(60, 40), Qt::ShiftModifier);  // off every line, with the left Shift key
    tracker.feed(platform::VK_LSHIFT, false);
    EXPECT_EQ(sel().selected(), (std::vector<int>{0}));

    click(screen(5, 12));  // on the selection: kept, nothing moves
    EXPECT_EQ(sel().selected(), (std::vector<int>{0}));
    EXPECT_NEAR(vertex(0, 0).x, 0.0, 1e-9);
    drag(view.get(), screen(5, 12), screen(10, 15));
    EXPECT_EQ(sel().selected(), (std::vector<int>{0}));
    EXPECT_NEAR(vertex(0, 0).x, 5.0, 1e-9);
    EXPECT_NEAR(vertex(0, 0).y, 3.0, 1e-9);
}

TEST_F(EditModesTest, RubberBandAddsOnlyWithTheLeftShiftKey)
{
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}});
    sel().addToSelection(0);
    platform::ModifierKeyTracker tracker(false);
    ASSERT_EQ(platform::modifierKeys(), &tracker);
    // The right Shift key: the band replaces the selection.
    tracker.feed(platform::VK_RSHIFT, true);
    drag(view.get(), screen(15, -5), screen(35, 15), Qt::ShiftModifier);
    EXPECT_EQ(sel().selected(), (std::vector<int>{1}));
    tracker.feed(platform::VK_RSHIFT, false);
    // The left Shift key: the band adds.
    tracker.feed(platform::VK_LSHIFT, true);
    drag(view.get(), screen(-5, -5), screen(12, 15), Qt::ShiftModifier);
    EXPECT_EQ(sel().selected(), (std::vector<int>{0, 1}));
}

TEST_F(EditModesTest, MoveVertexDragsInsertsAndErases)
{
    addRects({{0, 0, 40, 30}});
    view->m_editMode = CMosk_2Dview::kModeMoveVertex;
    drag(view.get(), screen(40, 30), screen(50, 40));
    EXPECT_EQ(doc.m_pickedLine, 0);
    EXPECT_EQ(doc.m_pickedVertex, 2);
    expectVertices(*lines().getLine(0), {{0, 0}, {40, 0}, {50, 40}, {0, 30}});

    // A release exactly at the press point ends the drag without a final move.
    sendMouse(view.get(), QEvent::MouseButtonPress, screen(50, 40), Qt::LeftButton, Qt::LeftButton);
    sendMouse(view.get(), QEvent::MouseMove, screen(55, 45), Qt::NoButton, Qt::LeftButton);
    sendMouse(view.get(), QEvent::MouseButtonRelease, screen(50, 40), Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(vertex(0, 2).x, 55.0, 1e-9);
    EXPECT_NEAR(vertex(0, 2).y, 45.0, 1e-9);

    // Along X: the vertex keeps its height, also where the button is released.
    view->m_moveAlongX = true;
    drag(view.get(), screen(55, 45), screen(60, 50));
    view->m_moveAlongX = false;
    EXPECT_NEAR(vertex(0, 2).x, 60.0, 1e-9);
    EXPECT_NEAR(vertex(0, 2).y, 45.0, 1e-9);

    // Ctrl on an edge inserts a vertex; Ctrl on a vertex erases it.
    click(screen(20, 0), Qt::ControlModifier);
    EXPECT_EQ(doc.m_pickedVertex, 1);
    ASSERT_EQ(lines().getLine(0)->getVertexNum(), 5);
    EXPECT_NEAR(vertex(0, 1).x, 20.0, 1e-9);
    EXPECT_NEAR(vertex(0, 1).y, 0.0, 1e-9);
    click(screen(20, 0), Qt::ControlModifier);
    EXPECT_EQ(lines().getLine(0)->getVertexNum(), 4);
}

// After a drag of "Move V" the line's box is the box of its new shape: picked again, the box's
// handles stand at its new corners, and a rubber band over its old box no longer holds it.
TEST_F(EditModesTest, AMoveVDragTakesTheLinesBoxAlong)
{
    addRects({{0, 0, 40, 30}});
    view->m_editMode = CMosk_2Dview::kModeMoveVertex;
    drag(view.get(), screen(40, 30), screen(50, 40));
    expectVertices(*lines().getLine(0), {{0, 0}, {40, 0}, {50, 40}, {0, 30}});

    QTest::keyClick(view.get(), Qt::Key_S);  // "Pick"
    ASSERT_EQ(view->m_editMode, CMosk_2Dview::kModePick);
    click(screen(20, 15), Qt::ControlModifier);
    ASSERT_EQ(sel().selected(), (std::vector<int>{0}));
    const CPolygon& line = *lines().getLine(0);
    EXPECT_NEAR(line.getHandle(0).x, 0.0, 1e-9);
    EXPECT_NEAR(line.getHandle(0).y, 0.0, 1e-9);
    EXPECT_NEAR(line.getHandle(4).x, 50.0, 1e-9);
    EXPECT_NEAR(line.getHandle(4).y, 40.0, 1e-9);
    EXPECT_EQ(sel().hitTestHandle(screen(50, 40).x(), screen(50, 40).y()), 4);  // the lower-right corner
    EXPECT_EQ(sel().hitTestHandle(screen(40, 30).x(), screen(40, 30).y()), 10);  // inside the line now

    drag(view.get(), screen(-5, -5), screen(45, 35));
    EXPECT_EQ(sel().selected(), std::vector<int>{});
    drag(view.get(), screen(-5, -5), screen(55, 45));
    EXPECT_EQ(sel().selected(), (std::vector<int>{0}));
}

TEST_F(EditModesTest, ErasingALineDownToOneVertexRemovesIt)
{
    lines().addLine(makeOpenLine({{0, 0}, {20, 0}}), true);
    lines().addLine(makeRect(40, 0, 60, 20), true);
    view->setTransform(2.0f, 50.0f, 40.0f);
    sel().addToSelection(1);
    view->m_editMode = CMosk_2Dview::kModeMoveVertex;
    click(screen(20, 0), Qt::ControlModifier);
    ASSERT_EQ(lines().getLineNum(), 1);
    EXPECT_EQ(doc.m_pickedLine, -1);
    // The selection follows its line to its new index.
    EXPECT_EQ(sel().selected(), (std::vector<int>{0}));
    // Delete erases the picked vertex in the same way.
    click(screen(60, 20));
    EXPECT_EQ(doc.m_pickedVertex, 2);
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(lines().getLine(0)->getVertexNum(), 3);
}

TEST_F(EditModesTest, APickLeftOverByRemovedLinesIsDropped)
{
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}});
    view->m_editMode = CMosk_2Dview::kModeMoveVertex;
    click(screen(30, 10));
    ASSERT_EQ(doc.m_pickedLine, 1);
    lines().removeLine(1, false);  // as another tool may do
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(lines().getLineNum(), 1);
    EXPECT_EQ(lines().getLine(0)->getVertexNum(), 4);
    EXPECT_EQ(doc.m_pickedLine, -1);
    (void)rendered();  // the picked-vertex overlay finds nothing to draw
    // A new drawn outline lands in front: the selection keeps naming the same line.
    sel().addToSelection(0);
    view->m_editMode = CMosk_2Dview::kModePolygon;
    click(screen(0, 40));
    click(screen(10, 40));
    doc.finishPolygon();
    ASSERT_EQ(lines().getLineNum(), 2);
    EXPECT_EQ(sel().selected(), (std::vector<int>{1}));
}

TEST_F(EditModesTest, MoveSliceMovesAPieceOfTheFirstListHorizontally)
{
    lines().m_slicePieces = {{makeRect(0, 0, 10, 10), makeRect(20, 0, 30, 10)}, {makeRect(50, 0, 60, 10)}};
    for (auto& list : lines().m_slicePieces)
        for (CPolygon* p : list)
            p->setViewTransform(2.0f, 50.0f, 40.0f);
    view->m_editMode = CMosk_2Dview::kModeMoveSlice;
    drag(view.get(), screen(25, 5), screen(25, 5) + QPoint(12, 8));
    EXPECT_EQ(view->m_pickedSlice, 1);
    EXPECT_NEAR(lines().m_slicePieces[0][1]->m_pts[0]->x, 32.0, 1e-9);  // pixels taken as model units
    EXPECT_NEAR(lines().m_slicePieces[0][1]->m_pts[0]->y, 0.0, 1e-9);
    EXPECT_NEAR(lines().m_slicePieces[0][0]->m_pts[0]->x, 0.0, 1e-9);
    // Pieces of later lists are not picked.
    drag(view.get(), screen(55, 5), screen(55, 5) + QPoint(12, 0));
    EXPECT_EQ(view->m_pickedSlice, -1);
    EXPECT_NEAR(lines().m_slicePieces[1][0]->m_pts[0]->x, 50.0, 1e-9);
}

TEST_F(EditModesTest, ToolKeysSwitchModesAndFinishTheDrawnOutline)
{
    struct Case {
        Qt::Key key;
        int mode;
    };
    const Case cases[] = {{Qt::Key_1, 2}, {Qt::Key_2, 3}, {Qt::Key_3, 4},
                          {Qt::Key_4, 5}, {Qt::Key_S, 6}, {Qt::Key_M, 7}};
    for (const Case& c : cases) {
        QTest::keyClick(view.get(), c.key);
        EXPECT_EQ(view->m_editMode, c.mode) << c.key;
    }
    EXPECT_TRUE(view->m_showVertex);
    // Leaving "Polygon" adds its outline.
    QTest::keyClick(view.get(), Qt::Key_1);
    click(screen(0, 0));
    click(screen(10, 0));
    QTest::keyClick(view.get(), Qt::Key_S);
    EXPECT_EQ(doc.drawing(), nullptr);
    EXPECT_EQ(lines().getLineNum(), 1);
}

// An outline is ended as the tool it was drawn with makes it, whichever tool is chosen next:
// "Polygon" adds the corners as clicked, "draw curve" its sampled curve through them.
TEST_F(EditModesTest, AnOutlineEndsAsItsOwnToolMakesItWhateverToolComesNext)
{
    struct Case {
        Qt::Key drawnWith;
        Qt::Key next;
        bool sampled;
    } cases[] = {
        {Qt::Key_1, Qt::Key_2, false}, {Qt::Key_1, Qt::Key_3, false}, {Qt::Key_1, Qt::Key_4, false},
        {Qt::Key_1, Qt::Key_S, false}, {Qt::Key_1, Qt::Key_M, false}, {Qt::Key_2, Qt::Key_1, true},
        {Qt::Key_2, Qt::Key_3, true},  {Qt::Key_2, Qt::Key_4, true},  {Qt::Key_2, Qt::Key_S, true},
        {Qt::Key_2, Qt::Key_M, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("drawn with key ") + static_cast<char>(c.drawnWith) + ", then key " +
                     static_cast<char>(c.next));
        lines().reset();
        doc.clearPick();
        QTest::keyClick(view.get(), Qt::Key_S);
        QTest::keyClick(view.get(), c.drawnWith);
        click(screen(0, 0));
        click(screen(30, 10));
        click(screen(60, 0));
        QTest::keyClick(view.get(), c.next);
        EXPECT_EQ(doc.drawing(), nullptr);
        ASSERT_EQ(lines().getLineNum(), 1);
        const CPolygon& line = *lines().getLine(0);
        if (c.sampled) {
            EXPECT_GT(line.getVertexNum(), 3);
            EXPECT_NEAR(line.m_pts.front()->x, 0.0, 1e-9);
            EXPECT_NEAR(line.m_pts.back()->x, 60.0, 1e-9);
        } else {
            expectVertices(line, {{0, 0}, {30, 10}, {60, 0}});
        }
    }
}

TEST_F(EditModesTest, CtrlKeysSelectAllAndRestoreShapes)
{
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}});
    view->m_editMode = CMosk_2Dview::kModePolygon;
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);
    EXPECT_EQ(sel().selected(), (std::vector<int>{0, 1}));

    sel().clearSelection();
    click(screen(5, 5), Qt::ControlModifier);  // selecting saves the shape
    QTest::keyClick(view.get(), Qt::Key_Right);
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(vertex(0, 0).x, 2.0);
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(vertex(0, 0).x, 0.0);
}

TEST_F(EditModesTest, TheViewTakesTheKeysItActsOnAndLeavesTheOthers)
{
    addRects({{0, 0, 10, 10}});
    const auto press = [this](int key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        return view->preTranslateKey(e);
    };
    // Ctrl+S saves the lines through the save dialog (cancelled here) and nothing else.
    EXPECT_TRUE(press(Qt::Key_S, Qt::ControlModifier));
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Save Polygons");
    EXPECT_TRUE(messages.messages.empty());
    // Ctrl+Q is the line colour (cancelled), not a second command.
    EXPECT_TRUE(press(Qt::Key_Q, Qt::ControlModifier));
    // The keys of its table and the arrows are taken too: no widget around the view sees them.
    EXPECT_TRUE(press(Qt::Key_Right, Qt::NoModifier));
    EXPECT_TRUE(press(Qt::Key_S, Qt::NoModifier));
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);
    EXPECT_TRUE(press(Qt::Key_1, Qt::NoModifier));
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePolygon);
    // Keys of no action of its own go on to the accelerators and the widgets.
    EXPECT_FALSE(press(Qt::Key_K, Qt::NoModifier));
    EXPECT_FALSE(press(Qt::Key_F, Qt::NoModifier));
    EXPECT_FALSE(press(Qt::Key_O, Qt::ControlModifier));
}

TEST_F(EditModesTest, LineColourKeyColoursTheSelectedLines)
{
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}});
    sel().addToSelection(1);
    dialogs.colorAnswers = {0x00336699u};  // 0x00BBGGRR
    QTest::keyClick(view.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(lines().getLine(1)->lineColor(), makeArgb(255, 0x99, 0x66, 0x33));
    EXPECT_NE(lines().getLine(0)->lineColor(), makeArgb(255, 0x99, 0x66, 0x33));
}

TEST_F(EditModesTest, EndPointDeformationBendsTheLineAfterItsDraggedEnd)
{
    lines().addLine(makeOpenLine({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}), true);
    view->setTransform(2.0f, 50.0f, 40.0f);
    view->m_editMode = CMosk_2Dview::kModeMoveVertex;
    view->m_endpointsDeform = true;
    drag(view.get(), screen(40, 0), screen(40, 12));
    const CPolygon& line = *lines().getLine(0);
    ASSERT_EQ(line.getVertexNum(), 5);
    // The ends are held by weighted constraints: they land within a small fraction of a unit.
    EXPECT_NEAR(line.m_pts[4]->y, 12.0, 1e-3);
    EXPECT_NEAR(line.m_pts[0]->x, 0.0, 1e-3);
    EXPECT_NEAR(line.m_pts[0]->y, 0.0, 1e-3);
    EXPECT_GT(line.m_pts[2]->y, 0.5);  // the middle follows
    // The picked line shows its end arrows; their tips can be grabbed.
    (void)rendered();
    click(screen(0, 0));
    EXPECT_EQ(doc.m_pickedLine, 0);
}

// A grabbed end arrow is let go at the release: a later vertex drag moves the vertex, also once
// "endpoints deform" is off (the press then grabs no arrow).
TEST_F(EditModesTest, AnEndArrowLetGoAtTheReleaseBendsNoLaterVertexDrag)
{
    lines().addLine(makeOpenLine({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}), true);
    view->setTransform(2.0f, 50.0f, 40.0f);
    view->m_editMode = CMosk_2Dview::kModeMoveVertex;
    view->m_endpointsDeform = true;
    click(screen(40, 0));  // picks the line; the next press gives it its end frames
    click(screen(40, 0));
    const CPolygon& line = *lines().getLine(0);
    ASSERT_GE(line.m_localFrames.size(), 2u);
    const QPointF start = view->worldToScreen(0.0, 0.0);
    const QPoint tip(static_cast<int>(std::lround(start.x() + 30.0 * line.m_localFrames.front()[0])),
                     static_cast<int>(std::lround(start.y() + 30.0 * line.m_localFrames.front()[1])));
    click(tip);  // grabs the start arrow and lets it go
    EXPECT_FALSE(g_startArrowGrabbed);
    EXPECT_FALSE(g_endArrowGrabbed);

    view->m_endpointsDeform = false;
    drag(view.get(), screen(20, 0), screen(20, 10));
    expectVertices(line, {{0, 0}, {10, 0}, {20, 10}, {30, 0}, {40, 0}}, 1e-9);
}

TEST_F(EditModesTest, InvertFinishesTheOutlineAndKeepsThePick)
{
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}});
    sel().addToSelection(1);
    doc.m_pickedLine = 2;
    view->m_editMode = CMosk_2Dview::kModePolygon;
    click(screen(0, 40));
    click(screen(10, 40));
    doc.invertSelection();
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);
    ASSERT_EQ(lines().getLineNum(), 4);  // the outline went in front
    // The old line 1 is line 2 now; every other line is selected.
    EXPECT_EQ(sel().selected(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(doc.m_pickedLine, 3);
}

TEST_F(EditModesTest, PlainLJoinsTheTwoSelectedLinesAtTheirNearestEnds)
{
    lines().addLine(makeOpenLine({{0, 0}, {20, 0}}), true);
    lines().addLine(makeOpenLine({{60, 0}, {21, 0}}), true);
    lines().addLine(makeRect(100, 100, 110, 110), true);
    sel().addToSelection(0);
    sel().addToSelection(1);
    QTest::keyClick(view.get(), Qt::Key_L);
    ASSERT_EQ(lines().getLineNum(), 2);
    EXPECT_EQ(lines().getLine(0)->getVertexNum(), 4);
    EXPECT_EQ(sel().selected(), (std::vector<int>{0}));
    // With one line selected there is no pair: nothing changes.
    QTest::keyClick(view.get(), Qt::Key_L);
    EXPECT_EQ(lines().getLineNum(), 2);
}
