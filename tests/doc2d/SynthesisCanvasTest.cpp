// The synthesis canvas and the view's synthesis tools on a hand-made synthesis state: the "put"
// tool's pinning and dragging of slots, the graph-node pick, the pieces drawn at their result
// points, the put-mode markers and the topology status.
#include <deque>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/PainterGraphics.h"
#include "synthesis/SynthesisCanvas.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/doc2d/Doc2DFixture.h"
#include "tests/common/TestUtil.h"

namespace {

std::unique_ptr<CPolygon> rectPolygon(double x0, double y0, double x1, double y1)
{
    return std::unique_ptr<CPolygon>(makeRect(x0, y0, x1, y1));
}

}  // namespace

class SynthesisCanvasTest : public Doc2DTest {
protected:
    SynthesisCanvasTest()
    {
        resetSynthesisGlobals();
        resetSelectedSlotPosition();
        lines().addLine(makeRect(-100, -100, -90, -90), true);  // the set needs a line for the view transform
        view->setTransform(2.0f, 50.0f, 40.0f);
        // One cage whose path places pieces 3, 5 and 7 at (0, 0), (10, 0) and (20, 0).
        S().m_cagePath = {{3, 5, 7}};
        S().m_resultPoints = {{{0, 0}, {10, 0}, {20, 0}}};
        S().m_placeSlots.assign(1, {});
    }
    ~SynthesisCanvasTest() override
    {
        resetSynthesisGlobals();
        resetSelectedSlotPosition();
    }
    SynthesisContext& S() { return lines().synthesis(); }
    std::map<int, int>& pinned() { return S().m_placeSlots[0]; }
    void press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        sendMouse(view.get(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
    }
    void moveTo(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        sendMouse(view.get(), QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, mods);
    }
    void release(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        sendMouse(view.get(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    }
};

TEST_F(SynthesisCanvasTest, PutPressPinsAndUnpinsTheNearestResultPoint)
{
    view->m_editMode = CMosk_2Dview::kModePut;
    press(screen(11, 2), Qt::AltModifier);
    EXPECT_EQ(S().m_selectedCage, 0);
    EXPECT_EQ(S().m_selectedPathPos, 1);
    EXPECT_EQ(S().m_selectedPiece, 5);
    EXPECT_EQ(pinned(), (std::map<int, int>{{1, 5}}));
    EXPECT_EQ(selectedSlotPosition(), 1);
    release(screen(11, 2), Qt::AltModifier);  // Alt at the press keeps the slots
    EXPECT_EQ(pinned(), (std::map<int, int>{{1, 5}}));
    press(screen(10, 0), Qt::AltModifier);
    EXPECT_TRUE(pinned().empty());
    release(screen(10, 0), Qt::AltModifier);

    // Farther than 20 model units from every point: nothing is selected.
    press(screen(10, 25));
    EXPECT_EQ(S().m_selectedCage, -1);
    EXPECT_EQ(S().m_selectedPiece, -1);
    release(screen(10, 25));
}

TEST_F(SynthesisCanvasTest, EqualDistancesSelectTheEarlierCageAndPosition)
{
    S().m_cagePath = {{3, 5}, {8, 9}};
    S().m_resultPoints = {{{0, 0}, {10, 0}}, {{10, 10}, {30, 0}}};
    S().m_placeSlots.assign(2, {});
    hitTestPiece(lines(), static_cast<int>(std::lround(view->worldToScreen(10, 5).x())),
                 static_cast<int>(std::lround(view->worldToScreen(10, 5).y())));
    EXPECT_EQ(S().m_selectedCage, 0);
    EXPECT_EQ(S().m_selectedPathPos, 1);
}

TEST_F(SynthesisCanvasTest, DraggingShiftsAddsOrMovesTheSlots)
{
    view->m_editMode = CMosk_2Dview::kModePut;
    // Plain drag: every slot moves by the same number of positions, clamped to the path; a slot
    // landing on a taken position is dropped.
    pinned() = {{1, 5}};
    press(screen(0, 0));  // pins position 0 as well
    ASSERT_EQ(pinned(), (std::map<int, int>{{0, 3}, {1, 5}}));
    moveTo(screen(20, 0));
    EXPECT_EQ(pinned(), (std::map<int, int>{{2, 3}}));
    release(screen(20, 0));
    EXPECT_TRUE(pinned().empty());  // a plain release clears the cage's slots

    // Left Shift: a new slot at the nearest position with the piece of the first slot.
    press(screen(0, 0), Qt::ShiftModifier);
    moveTo(screen(19, 1), Qt::ShiftModifier);
    EXPECT_EQ(pinned(), (std::map<int, int>{{0, 3}, {2, 3}}));
    release(screen(19, 1), Qt::ShiftModifier);
    EXPECT_EQ(pinned(), (std::map<int, int>{{0, 3}, {2, 3}}));

    // Alt: the selected slot moves.
    pinned() = {{0, 3}};
    press(screen(20, 0), Qt::AltModifier);  // pins 2 -> 7, selected
    moveTo(screen(10, 0), Qt::AltModifier);
    EXPECT_EQ(pinned(), (std::map<int, int>{{0, 3}, {1, 7}}));
    EXPECT_EQ(selectedSlotPosition(), 1);
    release(screen(10, 0), Qt::AltModifier);
}

TEST_F(SynthesisCanvasTest, GraphNodePressPicksTheNodeWhoseOutlineContainsThePoint)
{
    S().m_handleCages = {makeRect(0, 0, 10, 10), makeRect(30, 0, 40, 10)};
    for (CPolygon* p : S().m_handleCages)
        p->setViewTransform(2.0f, 50.0f, 40.0f);
    view->m_editMode = CMosk_2Dview::kModeSynthesis;
    press(screen(35, 5));
    EXPECT_EQ(view->m_pickedNode, 1);
    EXPECT_EQ(S().m_selectedNode, 1);
    release(screen(35, 5));
    EXPECT_EQ(view->m_pickedNode, -1);
    press(screen(20, 5));
    EXPECT_EQ(view->m_pickedNode, -1);
    release(screen(20, 5));
}

TEST_F(SynthesisCanvasTest, PiecesAreDrawnAtTheirResultPointsWithThePutMarkers)
{
    // Piece 5 of cage 0: a 6 x 6 square around its reference point (0, 0).
    S().m_Piece.assign(1, std::vector<CPiece>(8));
    CPiece& piece = S().m_Piece[0][5];
    piece.addOutline(rectPolygon(-3, -3, 3, 3));
    piece.m_loneRegions = piece.m_outlines;
    piece.m_drawables = piece.m_outlines;
    piece.m_outlines.front()->setViewTransform(2.0f, 50.0f, 40.0f);
    piece.m_outlines.front()->m_bFill = false;

    const QColor white(255, 255, 255);
    {
        // At path position 1 the square is drawn around (10, 0): its left edge x = 7.
        const QImage img = rendered();
        EXPECT_NE(img.pixelColor(screen(7, 0)), white);
        EXPECT_EQ(img.pixelColor(screen(-3, 0)), white);  // not where the piece was cut from
        EXPECT_EQ(img.pixelColor(screen(10, 0)), white);
    }
    // The piece itself is back where it was.
    EXPECT_DOUBLE_EQ(piece.m_outlines.front()->m_pts[0]->x, -3.0);

    // "put": goldenrod markers on every placed point.
    g_putMode = true;
    const QImage img = rendered();
    EXPECT_EQ(img.pixelColor(screen(20, 0) + QPoint(-4, -4)), QColor(0xda, 0xa5, 0x20));
    EXPECT_EQ(img.pixelColor(screen(0, 0) + QPoint(4, -4)), QColor(0xda, 0xa5, 0x20));
}

// The "put" markers are painted above the fills of the result: an opaque filled handle outline
// over the placed points, or the filled region of a placed piece (seamless, regions shown), hides
// none of them.
TEST_F(SynthesisCanvasTest, PutMarkersStayAboveTheFills)
{
    const QColor gold(0xda, 0xa5, 0x20), blue(0, 0, 255);
    {
        SCOPED_TRACE("handle fill");
        CPolygon* cover = makeRect(-10, -10, 30, 10);
        cover->setFillColor(0xff0000ffu);  // opaque blue
        cover->m_bFill = true;
        cover->setViewTransform(2.0f, 50.0f, 40.0f);
        S().m_handleCages.push_back(cover);  // owned by the context
        g_showResultHandle = true;
        g_putMode = true;
        const QImage img = rendered();
        for (double x : {0.0, 10.0, 20.0})
            EXPECT_EQ(img.pixelColor(screen(x, 0) + QPoint(4, -4)), gold) << x;
        EXPECT_EQ(img.pixelColor(screen(25, 5)), blue);  // the fill is drawn
        g_showResultHandle = false;
    }
    {
        SCOPED_TRACE("piece-region fill");
        // Piece 5, placed at (10, 0): a filled 16 x 16 region around its reference point.
        S().m_Piece.assign(1, std::vector<CPiece>(8));
        CPiece& piece = S().m_Piece[0][5];
        piece.addOutline(rectPolygon(-8, -8, 8, 8));
        piece.m_loneRegions = piece.m_outlines;
        CPolygon* region = piece.m_outlines.front();
        region->setViewTransform(2.0f, 50.0f, 40.0f);
        region->setFillColor(0xff0000ffu);
        region->m_bFill = true;
        S().m_seamlessCuts = true;  // the set's result is bent seamlessly: regions are filled
        g_showResultRegion = true;
        g_putMode = false;
        EXPECT_EQ(rendered().pixelColor(screen(10, 0) + QPoint(4, -4)), blue);  // the region covers the point
        g_putMode = true;
        const QImage img = rendered();
        EXPECT_EQ(img.pixelColor(screen(10, 0) + QPoint(4, -4)), gold);
        EXPECT_EQ(img.pixelColor(screen(16, 6)), blue);  // the fill is drawn
    }
}

// The strip boundaries of the decomposition show with the extra data: a line in the boundary's
// colour along its right column, from the first to the last row it spans; nothing without the
// switch, and nothing in "onCurve" mode.
TEST_F(SynthesisCanvasTest, StripBoundariesAreDrawnAlongTheirRightColumnInTheirColour)
{
    StripBoundary b;
    b.x0 = 5.0f;
    b.x1 = 10.0f;
    b.y0 = -10.0f;
    b.y1 = 20.0f;
    b.color = 0xffff0000u;
    S().m_stripDecomposer.m_boundaries = {b};
    const QColor white(255, 255, 255);
    // A one-pixel line on a pixel boundary, smoothed: red over half of the pixel.
    auto red = [](const QImage& img, QPoint p) {
        const QColor c = img.pixelColor(p);
        return c.red() == 255 && c.green() < 160 && c.green() == c.blue();
    };
    EXPECT_EQ(rendered().pixelColor(screen(10, 5)), white);
    g_showSynthesisExtra = true;
    {
        const QImage img = rendered();
        for (double y : {-9.0, 5.0, 19.0})
            EXPECT_TRUE(red(img, screen(10, y))) << y << " " << img.pixelColor(screen(10, y)).name().toStdString();
        for (double y : {-15.0, 25.0})  // beyond the rows it spans
            EXPECT_EQ(img.pixelColor(screen(10, y)), white) << y;
        EXPECT_EQ(img.pixelColor(screen(5, 5)), white);  // not along its left column
        EXPECT_EQ(img.pixelColor(screen(12, 5)), white);
    }
    g_onCurve = true;
    EXPECT_EQ(rendered().pixelColor(screen(10, 5)), white);
}

// "onCurve": the pieces of the first cage are drawn at the target points along the guide curve,
// turned by the target normals, and the two end handles at the target end points; the result
// points are not used, and every piece is put back where it was.
TEST_F(SynthesisCanvasTest, OnCurveCanvasLaysThePiecesAlongTheTargetPointsTurnedByTheirNormals)
{
    // A 10 x 4 bar around the reference point (0, 0): piece 5 (path position 1) and handle 0.
    auto bar = [](CPiece& piece) {
        piece.addOutline(rectPolygon(-5, -2, 5, 2));
        piece.m_loneRegions = piece.m_outlines;
        piece.m_drawables = piece.m_outlines;
        piece.m_outlines.front()->setViewTransform(2.0f, 50.0f, 40.0f);
        piece.m_outlines.front()->m_bFill = false;
    };
    S().m_Piece.assign(1, std::vector<CPiece>(8));
    bar(S().m_Piece[0][5]);
    S().m_Handle.resize(2);
    bar(S().m_Handle[0]);
    S().m_ArtiGraph_V = {{0, 0}, {100, 0}};
    S().m_TargetEndPoints = {{-5, 25}, {130, 25}};
    S().m_TargetPiecePoints = {{0, 0}, {40, 20}, {80, 0}};
    S().m_TargetPieceNormals = {{0, 1}, {1, 0}, {0, 1}};
    std::unique_ptr<CPolygon> guide = std::make_unique<CPolygon>();
    guide->m_pts = {new Point2D(-5, 25), new Point2D(130, 25)};
    guide->update(true);
    S().setGuideCurve(guide.get());
    const QColor white(255, 255, 255);

    g_onCurve = true;
    {
        const QImage img = rendered();
        // Piece 5 at (40, 20) turned a quarter: 4 wide and 10 high, its sides at x = 38 and 42,
        // its ends at y = 15 and 25.
        EXPECT_NE(img.pixelColor(screen(38, 20)), white);
        EXPECT_NE(img.pixelColor(screen(42, 20)), white);
        EXPECT_NE(img.pixelColor(screen(40, 15)), white);
        EXPECT_NE(img.pixelColor(screen(40, 25)), white);
        EXPECT_EQ(img.pixelColor(screen(35, 20)), white);  // unturned it would reach x = 35
        EXPECT_EQ(img.pixelColor(screen(5, 0)), white);    // nothing at its result point (10, 0)
        // Handle 0 at the first target end point (-5, 25): its ends at x = -10 and 0.
        EXPECT_NE(img.pixelColor(screen(-10, 25)), white);
        EXPECT_NE(img.pixelColor(screen(0, 25)), white);
    }
    EXPECT_NEAR(S().m_Piece[0][5].m_outlines.front()->m_pts[0]->x, -5.0, 1e-9);
    EXPECT_NEAR(S().m_Piece[0][5].m_outlines.front()->m_pts[0]->y, -2.0, 1e-9);
    EXPECT_NEAR(S().m_Handle[0].m_outlines.front()->m_pts[0]->x, -5.0, 1e-9);

    // Without a guide curve nothing is laid along it; without "onCurve" the result points count.
    S().setGuideCurve(nullptr);
    EXPECT_EQ(rendered().pixelColor(screen(38, 20)), white);
    S().setGuideCurve(guide.get());
    g_onCurve = false;
    const QImage img = rendered();
    EXPECT_EQ(img.pixelColor(screen(38, 20)), white);
    EXPECT_NE(img.pixelColor(screen(5, 0)), white);
    S().setGuideCurve(nullptr);
}

TEST_F(SynthesisCanvasTest, TopologyStatusIsRedWithASolutionAndGreyWithout)
{
    // The counts are the set's last backtracking's, not the process-wide targets.
    g_targetComponents = 7;
    g_targetHoles = 9;
    S().m_topologyStatus = {true, 1, 2};
    struct Case {
        bool solved;
        const char* text;
        gdi::Argb color;
    };
    for (const Case& c : {Case{true, "Num.Components = 1, Num.Holes = 2", 0xffff0000u},
                          Case{false, "Num.Components = 1, Num.Holes = 2 has no solution!", 0xff808080u}}) {
        S().m_hasSolution = c.solved;
        gdi::RecordingGraphics g;
        drawTopologyStatus(lines(), g);
        ASSERT_EQ(g.calls.size(), 1u);
        EXPECT_EQ(g.calls[0].text, c.text);
        EXPECT_EQ(g.calls[0].brush.color, c.color);
        EXPECT_EQ(g.calls[0].font.family, "Arial");
        EXPECT_FLOAT_EQ(g.calls[0].font.pointSize, 25.0f);
    }
    // The canvas shows it only with the auxiliary data on.
    gdi::RecordingGraphics quiet;
    drawSynthesisCanvas(lines(), quiet, {});
    EXPECT_TRUE(quiet.calls.empty());
    g_showAuxData = true;
    gdi::RecordingGraphics shown;
    drawSynthesisCanvas(lines(), shown, {});
    ASSERT_EQ(shown.calls.size(), 1u);
    EXPECT_EQ(shown.calls[0].text, "Num.Components = 1, Num.Holes = 2 has no solution!");
}

// Two documents: the red line of the one whose synthesis found a chain does not show on the
// other, whose set found none.
TEST_F(SynthesisCanvasTest, EachSetsStatusLineTellsItsOwnResult)
{
    g_targetComponents = 1;
    g_targetHoles = 0;
    S().m_hasSolution = true;
    S().m_topologyStatus = {true, 1, 0};
    g_hasSolution = true;  // the last backtracking of any document chose a chain
    CMultiPolygon other;
    other.synthesis().m_topologyStatus = {true, 1, 0};
    gdi::RecordingGraphics mine, theirs;
    drawTopologyStatus(lines(), mine);
    drawTopologyStatus(other, theirs);
    ASSERT_EQ(mine.calls.size(), 1u);
    EXPECT_EQ(mine.calls[0].text, "Num.Components = 1, Num.Holes = 0");
    EXPECT_EQ(mine.calls[0].brush.color, 0xffff0000u);
    ASSERT_EQ(theirs.calls.size(), 1u);
    EXPECT_EQ(theirs.calls[0].text, "Num.Components = 1, Num.Holes = 0 has no solution!");
    EXPECT_EQ(theirs.calls[0].brush.color, 0xff808080u);
}

TEST_F(SynthesisCanvasTest, PinnedPositionsBeyondAShorterPathAreSkipped)
{
    g_putMode = true;
    pinned() = {{0, 3}, {2, 7}};
    S().m_cagePath = {{3, 5}};  // the path became shorter than the pinned position 2
    S().m_resultPoints = {{{0, 0}, {10, 0}}};
    gdi::RecordingGraphics g;
    drawSynthesisCanvas(lines(), g, {});
    int orange = 0;
    for (const auto& call : g.calls)
        if (call.op == gdi::RecordingGraphics::Op::String && call.brush.color == 0xffff4500u)
            ++orange;
    EXPECT_EQ(orange, 1);
}

// "Init synthesis" run on a shape opened in the view.
class SynthesisFixtureTest : public Doc2DTest {
protected:
    SynthesisFixtureTest() { resetSynthesisGlobals(); }
    ~SynthesisFixtureTest() override { resetSynthesisGlobals(); }
    bool openAndInit(const std::string& name)
    {
        if (!doc.OnOpenDocument(qmtest::dataPath(name)))
            return false;
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        if (!g_uniformSlicing)
            lines().analyzeResizableParts();
        const bool ok = lines().initSynthesis();
        view->setTransform(view->m_zoom, view->m_origin[0], view->m_origin[1]);
        return ok;
    }
};

TEST_F(SynthesisFixtureTest, GraphNodeDragMovesTheNodeAndResynthesizesThePath)
{
    g_targetComponents = 1;
    g_targetHoles = 1;
    ASSERT_TRUE(openAndInit("synth_bar_two_holes.sply"));
    auto status = [this] {
        gdi::RecordingGraphics g;
        drawTopologyStatus(lines(), g);
        return g.calls.empty() ? std::string() : g.calls[0].text;
    };
    EXPECT_EQ(status(), "");  // nothing has been sought yet
    const std::deque<int> pathBefore =
        lines().synthesis().m_cagePath.empty() ? std::deque<int>() : lines().synthesis().m_cagePath[0];
    SynthesisContext& S = lines().synthesis();
    ASSERT_FALSE(S.m_handleCages.empty());
    ASSERT_FALSE(S.m_nodeEdges.empty());
    // Press inside the outline of node 1, then drag along its first edge.
    const int node = 1;
    CPolygon& outline = *S.m_handleCages[node];
    outline.computeBoundingBox();
    const QPoint at = screen((outline.m_minX + outline.m_maxX) / 2, (outline.m_minY + outline.m_maxY) / 2);
    const Point2D dir = S.m_edgeDirs[static_cast<size_t>(S.m_nodeEdges[node][0])];
    const Point2D before = S.m_ArtiGraph_Vcur[node];
    view->m_editMode = CMosk_2Dview::kModeSynthesis;
    sendMouse(view.get(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(view->m_pickedNode, node);
    // To two slice widths (45 units) past the node's place along the edge: the cage grows by
    // two pieces.
    const QPoint to = screen(before.x + 45.0 * dir.x, before.y + 45.0 * dir.y);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        sendMouse(view.get(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    }
    EXPECT_NE(S.m_selectedEdge, -1);
    const Point2D after = S.m_ArtiGraph_Vcur[node];
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 1.0);
    // The step re-synthesized the cages: a chain of the wanted topology now fills the path.
    ASSERT_FALSE(S.m_cagePath.empty());
    EXPECT_NE(S.m_cagePath[0], pathBefore);
    EXPECT_EQ(S.m_cagePath[0].size(), 6u);
    // Found, in red; every pair of a hole's halves closes one more hole.
    EXPECT_EQ(status(), "Num.Components = 1, Num.Holes = 3");
    sendMouse(view.get(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->m_pickedNode, -1);
    // The canvas draws the result, rigid or bent to its junctions, and puts the pieces back.
    const double refX = S.m_Piece[0][1].m_refPoint[0];
    for (bool seamless : {false, true}) {
        S.m_seamlessCuts = seamless;  // the state the canvas reads: the set's own
        g_putMode = true;
        const QImage img = rendered();
        EXPECT_NE(img.pixelColor(screen(S.m_resultPoints[0][0].x, S.m_resultPoints[0][0].y) + QPoint(-4, -4)),
                  QColor(255, 255, 255));
    }
    EXPECT_DOUBLE_EQ(S.m_Piece[0][1].m_refPoint[0], refX);
}

// Two documents solve in turn with "Auto" holes: each canvas tells its own last search, and a
// document initialised after both has nothing to tell until it is searched itself.
TEST_F(SynthesisFixtureTest, EachDocumentsStatusLineTellsItsOwnLastSolve)
{
    g_targetComponents = 1;
    g_targetHoles = 1;
    g_showAuxData = true;
    ASSERT_TRUE(openAndInit("synth_bar_two_holes.sply"));
    CMultiPolygon other;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        ASSERT_TRUE(other.loadPolygonsFile(qmtest::dataPath("synth_bar_two_holes.sply").c_str(), false));
        other.analyzeResizableParts();
        ASSERT_TRUE(other.initSynthesis());
    }
    auto solveStretched = [](CMultiPolygon& set, double by) {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        SynthesisContext& S = set.synthesis();
        S.m_selectedNode = 1;
        set.moveGraphNodeAlongDirection(1.0, 0.0, S.m_ArtiGraph_V[1].x + by, S.m_ArtiGraph_Vcur[1].y);
        set.resynthesizeAllCages(true);
    };
    auto status = [](CMultiPolygon& set) {
        gdi::RecordingGraphics g;
        drawSynthesisCanvas(set, g, {});
        std::string texts;
        for (const auto& call : g.calls)
            if (call.op == gdi::RecordingGraphics::Op::String)
                texts += call.text + (call.brush.color == 0xffff0000u ? " (red)" : " (grey)");
        return texts;
    };
    solveStretched(lines(), 45.0);
    EXPECT_EQ(status(lines()), "Num.Components = 1, Num.Holes = 3 (red)");
    // The other document, initialised meanwhile, has sought nothing: no line, not the first's.
    EXPECT_EQ(status(other), "");
    solveStretched(other, 0.0);
    EXPECT_EQ(status(other), "Num.Components = 1, Num.Holes = 2 (red)");
    EXPECT_EQ(status(lines()), "Num.Components = 1, Num.Holes = 3 (red)");
    // A length without an assembly greys out only the document searched there.
    g_autoHoles = false;
    g_targetHoles = 40;
    solveStretched(other, 0.0);
    EXPECT_EQ(status(other), "Num.Components = 1, Num.Holes = 40 has no solution! (grey)");
    EXPECT_EQ(status(lines()), "Num.Components = 1, Num.Holes = 3 (red)");
    // On the first document's view the paint shows its own line.
    const QImage img = rendered();
    bool red = false;
    for (int y = 0; y < img.height() && !red; ++y)
        for (int x = 0; x < img.width() && !red; ++x)
            red = img.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
}

// Before any chain is placed, the handles are drawn where their nodes stand, whole: seamless or
// not, handle 1's outline goes with its node.
TEST_F(SynthesisFixtureTest, WithoutAChainTheHandlesOutlinesMoveWithTheirNodes)
{
    ASSERT_TRUE(openAndInit("synth_bar_two_holes.sply"));
    SynthesisContext& S = lines().synthesis();
    ASSERT_TRUE(S.m_cagePath[0].empty());
    // Node 1 (the bar's right end, x = 120) 45 units to the right, without a synthesis.
    S.m_ArtiGraph_Vcur[1].x += 45.0;
    g_showResultHandle = false;  // the handles' boxes would cover the outline's place
    g_showResultRegion = false;
    const QColor white(255, 255, 255);
    for (bool seamless : {false, true}) {
        SCOPED_TRACE(seamless);
        S.m_seamlessCuts = seamless;  // the state the canvas reads: the set's own
        // The canvas alone (the view draws the set's own lines under it).
        QImage img(view->size(), QImage::Format_ARGB32);
        img.fill(Qt::white);
        {
            QPainter painter(&img);
            gdi::PainterGraphics g(painter);
            drawSynthesisCanvas(lines(), g, {});
        }
        // The right edge of the bar, at x = 120 + 45; nothing where it was built.
        EXPECT_NE(img.pixelColor(screen(165, 15)), white);
        EXPECT_EQ(img.pixelColor(screen(120, 15)), white);
        // The left handle stays: its edge at x = 0.
        EXPECT_NE(img.pixelColor(screen(0, 15)), white);
    }
    // The handle is back where it was built.
    const CPolygon* line = S.m_Handle[1].m_drawables.front();
    double highest = -1e9;
    for (const Point2D* v : line->vertices())
        highest = std::max(highest, v->x);
    EXPECT_DOUBLE_EQ(highest, 120.0);
}

// A textured region is filled where the section stands on the screen (placed and bent as the
// result is), not along its source outline's path.
TEST(SynthesisCanvasRegions, ATexturedRegionIsFilledAtTheSectionsPlace)
{
    qmtest::TempDir tmp;
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString(tmp.file("red.png"))));
    // The source outline on (10..30, 10..30); the section's screen points on (60..90, 40..70).
    std::unique_ptr<CPolygon> outline(makeRect(10, 10, 30, 30));
    outline->setViewTransform(1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(outline->setTextureFromFile(tmp.file("red.png")));
    outline->m_bTextureFill = true;
    outline->m_bFill = true;
    CPieceSection section;
    section.m_outline = outline.get();
    section.m_screenPoints = {PointF(60, 40), PointF(90, 40), PointF(90, 70), PointF(60, 70)};

    QImage img(120, 100, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        gdi::PainterGraphics g(painter);
        fillRegion(section, g);
    }
    EXPECT_EQ(img.pixelColor(75, 55), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(20, 20), QColor(255, 255, 255));
}
