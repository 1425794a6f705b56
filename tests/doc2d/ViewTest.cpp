// The 2D view's transform (wheel, right drag, middle drag, reset, the UI lock), its status texts
// and its picture, probed by pixel.
#include <QWheelEvent>

#include "doc2d/ViewImage.h"
#include "platform/core/Text.h"
#include "platform/qt/CommandTarget.h"
#include "tests/doc2d/Doc2DFixture.h"

namespace {

void wheel(QWidget* w, QPoint pos, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWheelEvent e(QPointF(pos), w->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// A 20 x 10 image whose pixel (x, y) has the colour (x, y, 7).
class FakeImage final : public CViewImage {
public:
    int width() const override { return 20; }
    int height() const override { return 10; }
    bool getPixelRGB(int x, int y, int& r, int& g, int& b) const override
    {
        if (x < 0 || y < 0 || x >= 20 || y >= 10)
            return false;
        r = x;
        g = y;
        b = 7;
        return true;
    }
    bool save(const std::string&) override { return true; }
    QImage displayImage() const override
    {
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(QColor(0, 200, 0));
        return img;
    }
};

}  // namespace

class ViewTest : public Doc2DTest {};

TEST_F(ViewTest, WheelZoomKeepsTheModelPointUnderTheCursorAndStaysPositive)
{
    view->setTransform(2.0f, 50.0f, 40.0f);
    const QPoint cursor(130, 90);
    const QPointF model = view->screenToWorld(cursor.x(), cursor.y());
    struct Step {
        int delta;
        Qt::KeyboardModifiers mods;
        float zoom;
    };
    // A notch of 120 adds 0.12, with Ctrl 2.4; far down the zoom stops at its positive floor.
    for (const Step& s : {Step{120, Qt::NoModifier, 2.12f}, Step{120, Qt::ControlModifier, 4.52f},
                          Step{-120 * 100, Qt::ControlModifier, CMosk_2Dview::kMinZoom}}) {
        wheel(view.get(), cursor, s.delta, s.mods);
        EXPECT_NEAR(view->m_zoom, s.zoom, 1e-5) << s.delta;
        EXPECT_GT(view->m_zoom, 0.0f);
        const QPointF back = view->worldToScreen(model.x(), model.y());
        EXPECT_NEAR(back.x(), cursor.x(), 1e-3);
        EXPECT_NEAR(back.y(), cursor.y(), 1e-3);
    }
    wheel(view.get(), cursor, 120 * 100000, Qt::ControlModifier);
    EXPECT_EQ(view->m_zoom, CMosk_2Dview::kMaxZoom);
}

TEST_F(ViewTest, RightDragZoomsAboutThePressPointAndMiddleDragPans)
{
    lines().addLine(makeRect(0, 0, 10, 10), true);
    view->setTransform(2.0f, 50.0f, 40.0f);
    const QPoint press(90, 60);
    const QPointF model = view->screenToWorld(press.x(), press.y());
    sendMouse(view.get(), QEvent::MouseButtonPress, press, Qt::RightButton, Qt::RightButton);
    sendMouse(view.get(), QEvent::MouseMove, press + QPoint(0, 50), Qt::NoButton, Qt::RightButton);
    EXPECT_NEAR(view->m_zoom, 2.1f, 1e-5);  // dragging down zooms in
    const QPointF back = view->worldToScreen(model.x(), model.y());
    EXPECT_NEAR(back.x(), press.x(), 1e-3);
    EXPECT_NEAR(back.y(), press.y(), 1e-3);
    sendMouse(view.get(), QEvent::MouseButtonRelease, press + QPoint(0, 50), Qt::RightButton, Qt::NoButton);

    const float ox = view->m_origin[0], oy = view->m_origin[1];
    sendMouse(view.get(), QEvent::MouseButtonPress, {100, 100}, Qt::MiddleButton, Qt::MiddleButton);
    sendMouse(view.get(), QEvent::MouseMove, {110, 95}, Qt::NoButton, Qt::MiddleButton);
    sendMouse(view.get(), QEvent::MouseMove, {130, 90}, Qt::NoButton, Qt::MiddleButton);
    sendMouse(view.get(), QEvent::MouseButtonRelease, {130, 90}, Qt::MiddleButton, Qt::NoButton);
    EXPECT_FLOAT_EQ(view->m_origin[0], ox + 30.0f);
    EXPECT_FLOAT_EQ(view->m_origin[1], oy - 10.0f);
    // The line set follows the transform.
    EXPECT_FLOAT_EQ(lines().m_scale, view->m_zoom);
    EXPECT_FLOAT_EQ(lines().m_offsetX, view->m_origin[0]);
}

TEST_F(ViewTest, TheUiLockStopsTheMouseButTheRightDoubleClickStillResets)
{
    addRects({{0, 0, 40, 30}});
    sel().addToSelection(0);
    g_uiLocked = true;
    wheel(view.get(), {100, 100}, 120);
    EXPECT_FLOAT_EQ(view->m_zoom, 2.0f);
    sendMouse(view.get(), QEvent::MouseButtonPress, {100, 100}, Qt::MiddleButton, Qt::MiddleButton);
    sendMouse(view.get(), QEvent::MouseMove, {120, 100}, Qt::NoButton, Qt::MiddleButton);
    sendMouse(view.get(), QEvent::MouseButtonRelease, {120, 100}, Qt::MiddleButton, Qt::NoButton);
    EXPECT_FLOAT_EQ(view->m_origin[0], 50.0f);
    drag(view.get(), screen(10, 22), screen(30, 22));  // would move the selected line
    EXPECT_DOUBLE_EQ(vertex(0, 0).x, 0.0);

    sendMouse(view.get(), QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    sendMouse(view.get(), QEvent::MouseButtonRelease, {100, 100}, Qt::RightButton, Qt::NoButton);
    sendMouse(view.get(), QEvent::MouseButtonDblClick, {100, 100}, Qt::RightButton, Qt::RightButton);
    EXPECT_FLOAT_EQ(view->m_zoom, 1.0f);
    EXPECT_FLOAT_EQ(view->m_origin[0], 0.0f);
    EXPECT_FLOAT_EQ(view->m_origin[1], 0.0f);
    EXPECT_FLOAT_EQ(lines().m_scale, 1.0f);
    EXPECT_EQ(panes.paneText(1), " Zoom:1.000,O(0.0,0.0)");
}

TEST_F(ViewTest, StatusPanesShowTheirTextsLiterally)
{
    addRects({{0, 0, 40, 30}, {50, 0, 60, 10}});
    view->show();
    view->resize(401, 301);
    EXPECT_EQ(panes.paneText(2), "Wnd: 401 x 301");
    hover({12, 34});
    EXPECT_EQ(panes.paneText(1), " Zoom:2.000,O(50.0,40.0)");
    EXPECT_EQ(panes.paneText(5), " ScreenXY:12, 34");
    EXPECT_EQ(panes.paneText(7), " #Picked L: 0");
    EXPECT_EQ(panes.paneText(8), " #Lines:2, #allV:8");
    sel().addToSelection(1);
    hover({13, 34});
    EXPECT_EQ(panes.paneText(7), " picked L:1, 4V Closed");
    sel().addToSelection(0);
    hover({14, 34});
    EXPECT_EQ(panes.paneText(7), " #Picked L: 2");
    EXPECT_EQ(panes.paneText(3), "");  // no image: no image texts

    // With an image: size, the pixel under the cursor (model coordinates) and the texture point
    // (window coordinates).
    view->setImage(new FakeImage);
    hover(screen(5.7, 3.2));
    EXPECT_EQ(panes.paneText(3), " ImgSize:20 x 10");
    EXPECT_EQ(panes.paneText(4), " R   5, G   3, B   7");
    // Window point (61, 46) over the image's 20 x 10: unscaled, as the texture point goes.
    EXPECT_EQ(panes.paneText(6), " TexXY:3.050, -3.600");
    hover(screen(25, 3));
    EXPECT_EQ(panes.paneText(4), "");
}

// The panes follow what changed them, not the next mouse move: the zoom of a view that keeps its
// lines fitted when the window is resized (maximised), and the line count when a drawn outline
// joins the set.
TEST_F(ViewTest, ZoomAndLinePanesFollowAResizeAndADrawingAtOnce)
{
    lines().addLine(makeRect(0, 0, 100, 50), true);
    view->show();
    view->fitToLines();
    hover({10, 10});
    EXPECT_EQ(panes.paneText(1), " Zoom:3.600,O(20.0,60.0)");  // (400 - 40) / 100 wide
    view->resize(840, 300);  // maximised: the lines stay fitted, the height now decides
    EXPECT_EQ(panes.paneText(1), " Zoom:5.200,O(160.0,20.0)");  // (300 - 40) / 50 high
    EXPECT_EQ(panes.paneText(2), "Wnd: 840 x 300");

    // A rectangle drawn with the mouse: the count changes on the release.
    view->m_editMode = CMosk_2Dview::kModeRectangle;
    EXPECT_EQ(panes.paneText(8), " #Lines:1, #allV:4");
    drag(view.get(), {700, 200}, {780, 260});
    ASSERT_EQ(lines().getLineNum(), 2);
    EXPECT_EQ(panes.paneText(8), " #Lines:2, #allV:8");

    // A curve drawn in mode 3 joins the set when the tool changes, as sampled points.
    view->m_editMode = CMosk_2Dview::kModeDrawCurve;
    click({100, 100});
    click({150, 120});
    click({200, 100});
    view->selectTool(CMosk_2Dview::kModePick);
    ASSERT_EQ(lines().getLineNum(), 3);
    EXPECT_EQ(panes.paneText(8),
              platform::formatString(" #Lines:3, #allV:%d", 8 + lines().getLine(0)->getVertexNum()));
}

// A shape of any size opens fitted to the window: a box of a millionth of a unit and one of a
// million units fill the 360 x 260 pixels inside the margins as a box of a hundred does. A small
// shape far from the model origin is drawn no larger than the float transform keeps it in place,
// still in the middle. The mouse's zoom steps start from the fitted zoom (a notch out of a zoom
// beyond the mouse's bounds keeps it), not from the bounds.
TEST_F(ViewTest, AShapeOfAnySizeOpensFittedToTheWindow)
{
    const struct {
        const char* name;
        double x0, y0, x1, y1;
        float zoom;  // fitted
        int width, height;  // drawn, in pixels
    } cases[] = {
        {"100 x 50", 0, 0, 100, 50, 3.6f, 360, 180},
        {"1e-6 x 4e-7", 0, 0, 1e-6, 4e-7, 3.6e8f, 360, 144},
        {"1e6 x 2e5", 0, 0, 1e6, 2e5, 3.6e-4f, 360, 72},
        {"2e-3 x 1e-3 at 1000", 1000, 1000, 1000.002, 1000.001, 4194.3f, 8, 4},
    };
    qmtest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("box.sply");
        qmtest::writeFile(file, platform::formatClassic(
                                    "# PLY -- polygons file\n# a box\n\n1\n4\t1,0\n1\t(200,250,250),255\n1.000000\t0 "
                                    "(0,0,0)\n%.9g %.9g\n%.9g %.9g\n%.9g %.9g\n%.9g %.9g\n",
                                    c.x0, c.y0, c.x1, c.y0, c.x1, c.y1, c.x0, c.y1));
        ASSERT_TRUE(doc.OnOpenDocument(file));
        EXPECT_NEAR(view->m_zoom, c.zoom, c.zoom * 1e-4);
        // The drawn pixels: the box, filled, in the middle of the view.
        const QImage img = rendered();
        int left = img.width(), right = -1, top = img.height(), bottom = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) != QColor(255, 255, 255)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left);
        EXPECT_NEAR(right - left, c.width, 2);
        EXPECT_NEAR(bottom - top, c.height, 2);
        EXPECT_NEAR((left + right) / 2.0, 200.0, 1.5);
        EXPECT_NEAR((top + bottom) / 2.0, 150.0, 1.5);
        const float fitted = view->m_zoom;
        wheel(view.get(), {200, 150}, -120);
        EXPECT_FLOAT_EQ(view->m_zoom, fitted < CMosk_2Dview::kMinZoom + 0.12f ? fitted : fitted - 0.12f);
    }
}

TEST_F(ViewTest, PictureShowsBackgroundFilledPolygonAndThePickedVertexSquare)
{
    addRects({{0, 0, 40, 30}});
    CPolygon& rect = *lines().getLine(0);
    rect.m_bFill = true;
    rect.setFillColor(makeArgb(255, 200, 40, 40));
    const QColor white(255, 255, 255);
    const QColor cadet(95, 158, 160);
    {
        const QImage img = rendered();
        EXPECT_EQ(img.pixelColor(5, 5), white);
        EXPECT_EQ(img.pixelColor(screen(20, 15)), QColor(200, 40, 40));
        EXPECT_EQ(img.pixelColor(screen(60, 60)), white);
    }
    // "Move V" with the vertex (40, 0) picked: a 7 x 7 CadetBlue square centred on it.
    view->m_editMode = CMosk_2Dview::kModeMoveVertex;
    click(screen(40, 0));
    ASSERT_EQ(doc.m_pickedVertex, 1);
    {
        const QImage img = rendered();
        const QPoint v = screen(40, 0);
        EXPECT_EQ(img.pixelColor(v + QPoint(1, -2)), cadet);  // outside the shape, inside the square
        EXPECT_EQ(img.pixelColor(v + QPoint(-2, -2)), cadet);
        EXPECT_EQ(img.pixelColor(v + QPoint(0, -6)), white);
    }
    // With "curve" off neither the lines nor the overlays are drawn; the image still is.
    view->setImage(new FakeImage);
    view->m_showCurve = false;
    {
        const QImage img = rendered();
        EXPECT_EQ(img.pixelColor(screen(20, 15)), white);
        EXPECT_EQ(img.pixelColor(screen(40, 0) + QPoint(1, -2)), white);
        EXPECT_EQ(img.pixelColor(screen(3, 3)), QColor(0, 200, 0));
    }
}

TEST_F(ViewTest, RubberBandAndShapeRectanglesAreDrawnWhileDragging)
{
    view->setTransform(1.0f, 0.0f, 0.0f);
    view->m_editMode = CMosk_2Dview::kModeRectangle;
    sendMouse(view.get(), QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(view.get(), QEvent::MouseMove, {150, 120}, Qt::NoButton, Qt::LeftButton);
    const QImage img = rendered();
    int red = 0;
    for (int x = 50; x <= 150; ++x) {
        const QColor c = img.pixelColor(x, 50);
        if (c.red() > 200 && c.green() < 120)
            ++red;
    }
    EXPECT_GT(red, 30);  // a dashed red top edge
    EXPECT_EQ(img.pixelColor(100, 85), QColor(255, 255, 255));
    sendMouse(view.get(), QEvent::MouseButtonRelease, {150, 120}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(ViewTest, SelectionCommandsOfTheMoveFlagsAndTheSelectedVertexAnchor)
{
    using namespace doc2d_cmd;
    addRects({{0, 0, 40, 30}});
    const std::vector<platform::CommandTarget*> chain = {view.get(), &doc};
    // Anchor to the selected vertex: "Move V" with a picked vertex only.
    EXPECT_FALSE(platform::routeUpdate(chain, ID_ANCHOR_SELECTED_VERTEX).enabled);
    view->m_editMode = CMosk_2Dview::kModeMoveVertex;
    EXPECT_FALSE(platform::routeUpdate(chain, ID_ANCHOR_SELECTED_VERTEX).enabled);
    click(screen(40, 30));
    EXPECT_TRUE(platform::routeUpdate(chain, ID_ANCHOR_SELECTED_VERTEX).enabled);
    EXPECT_TRUE(platform::routeCommand(chain, ID_ANCHOR_SELECTED_VERTEX));
    EXPECT_FALSE(platform::routeUpdate(chain, ID_MIRROR_X).enabled);
    sel().addToSelection(0);
    EXPECT_TRUE(platform::routeUpdate(chain, ID_MIRROR_X).enabled);
    EXPECT_TRUE(platform::routeUpdate(chain, ID_MIRROR_Y).enabled);
    // The move-along flags toggle and show their check marks.
    EXPECT_FALSE(platform::routeUpdate(chain, ID_MOVE_ALONG_X).checked);
    EXPECT_TRUE(platform::routeCommand(chain, ID_MOVE_ALONG_X));
    EXPECT_TRUE(view->m_moveAlongX);
    EXPECT_TRUE(platform::routeUpdate(chain, ID_MOVE_ALONG_X).checked);
    EXPECT_TRUE(platform::routeUpdate(chain, ID_MOVE_ALONG_Y).enabled);
    EXPECT_FALSE(platform::routeUpdate(chain, ID_MOVE_ALONG_Y).checked);
    // Dragging the selection along X keeps it at its height.
    view->m_editMode = CMosk_2Dview::kModePick;
    drag(view.get(), screen(10, 22), screen(30, 40));
    EXPECT_DOUBLE_EQ(vertex(0, 0).x, 20.0);
    EXPECT_DOUBLE_EQ(vertex(0, 0).y, 0.0);
}

TEST_F(ViewTest, TheCurveBeingDrawnShowsItsSplineAndBlueVertices)
{
    view->setTransform(2.0f, 50.0f, 40.0f);
    view->m_editMode = CMosk_2Dview::kModeDrawCurve;
    for (double x : {0.0, 30.0, 60.0})
        click(screen(x, 20));
    const QImage img = rendered();
    const QColor vertex = img.pixelColor(screen(30, 20));
    EXPECT_EQ(vertex, QColor(0, 0, 255));
    const QColor spline = img.pixelColor(screen(15, 20));
    EXPECT_GT(spline.red(), 200);
    EXPECT_LT(spline.blue(), 60);
    EXPECT_EQ(img.pixelColor(screen(15, 30)), QColor(255, 255, 255));
}
