/*
 * Builds a 2D document with its view and the test doubles each test needs, and resets the shared
 * globals around every test. The fixture's constructor first clears the polygon, line-drawing and
 * doc2d globals and installs its own settings object as current, then creates the view, attaches
 * the document and sizes it to 400 x 300. The destructor reverses this: it destroys the view,
 * restores the earlier settings and clears the globals again. RecordingStatusPanes takes the
 * platform's status-pane slot for its own lifetime. Tests place rectangles with addRects, turn
 * world points into pixels with screen, and drive the view with sendMouse, drag, click and hover,
 * which deliver each event synchronously through QApplication::sendEvent.
 */
#pragma once
// The 2D document with its view on the offscreen platform, the helpers that drive the view with
// simulated mouse events, and a status bar that keeps the pane texts.
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "support/AppSettings.h"
#include "doc2d/Doc2DGlobals.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/Mosk2DView.h"
#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"
#include "platform/core/StatusPanes.h"
#include "platform/testing/Fakes.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"

// Nine panes whose texts the tests read.
class RecordingStatusPanes final : public platform::StatusPanes {
public:
    // Keeps the panes it displaces so the destructor can reinstall them. Nested instances
    // therefore unwind in reverse order of creation.
    RecordingStatusPanes() : m_previous(platform::setStatusPanes(this)) {}
    ~RecordingStatusPanes() override { platform::setStatusPanes(m_previous); }
    int paneCount() const override { return 9; }
    bool setPaneText(int index, const std::string& text) override
    {
        // Indices outside 0..8 are refused with false and leave texts unchanged, so index 9
        // records nothing.
        if (index < 0 || index >= 9)
            return false;
        texts[index] = text;
        return true;
    }
    std::string paneText(int index) const override
    {
        // A pane that was never written reads as an empty string, and reading it adds no entry to
        // texts.
        auto it = texts.find(index);
        return it == texts.end() ? std::string() : it->second;
    }
    std::map<int, std::string> texts;

private:
    platform::StatusPanes* m_previous;
};

inline namespace doc2dtest {

inline CPolygon* makeRect(double x0, double y0, double x1, double y1)
{
    // The corners go in the order (x0,y0), (x1,y0), (x1,y1), (x0,y1), so vertex 0 is the low
    // corner and vertex 2 the high one, as the tests read them. The caller owns the returned
    // polygon and passes it to addLine.
    auto* p = new CPolygon();
    for (const Point2D& v : {Point2D{x0, y0}, Point2D{x1, y0}, Point2D{x1, y1}, Point2D{x0, y1}})
        p->m_pts.push_back(new Point2D(v));
    p->m_closed = true;
    p->update(true);
    return p;
}

inline void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // `button` is the button whose state changes, and `buttons` is the state after the event. A
    // release therefore passes NoButton there.
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// Presses at `from`, moves in `steps` steps to `to` and releases there, all with `mods`.
inline void drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier, int steps = 4)
{
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
    for (int i = 1; i <= steps; ++i) {
        // Multiplies before dividing and rounds, so the last step lands exactly on `to`. A
        // 30-pixel move in 4 steps passes 8, 15, 23 and 30. With `steps` at 0 or less, no move is
        // sent at all.
        const QPoint p = from + (to - from) * i / steps;
        sendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, mods);
    }
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
}

}  // namespace doc2dtest

class Doc2DTest : public ::testing::Test {
protected:
    Doc2DTest()
    {
        resetPolygonGlobals();
        resetLineDrawingGlobals();
        resetDoc2DGlobals();
        // Keeps the settings that were current so the destructor can put them back.
        previousSettings = setCurrentAppSettings(&settings);
        // The view is made only after the globals are reset and the test's settings are installed,
        // so it is built against that state.
        view = std::make_unique<CMosk_2Dview>();
        view->attachDocument(&doc);
        view->resize(400, 300);
    }
    ~Doc2DTest() override
    {
        // The view goes first, while the test's settings are still current. The globals are then
        // cleared again so the next test starts from the same state.
        view.reset();
        setCurrentAppSettings(previousSettings);
        resetPolygonGlobals();
        resetLineDrawingGlobals();
        resetDoc2DGlobals();
    }

    CMultiPolygon& lines() { return *doc.lines(); }
    CSelectionBox& sel() { return *doc.selection(); }
    // Adds rectangles and sets the view's transform (zoom 2, origin (50, 40)).
    void addRects(const std::vector<std::array<double, 4>>& rects)
    {
        for (const auto& r : rects)
            lines().addLine(makeRect(r[0], r[1], r[2], r[3]), true);
        // Zoom 2 means one world unit spans two pixels, which the expected coordinates in the
        // tests rely on.
        view->setTransform(2.0f, 50.0f, 40.0f);
    }
    QPoint screen(double x, double y) const
    {
        const QPointF s = view->worldToScreen(x, y);
        // Rounds each coordinate to the nearest pixel, because the mouse helpers take integer
        // positions.
        return {static_cast<int>(std::lround(s.x())), static_cast<int>(std::lround(s.y()))};
    }
    const Point2D& vertex(int line, int k) { return *lines().getLine(line)->m_pts[static_cast<size_t>(k)]; }
    QImage rendered()
    {
        QImage img(view->size(), QImage::Format_ARGB32);
        QPainter p(&img);
        view->render(p);
        return img;
    }

    // Clicks (press and release) at `p` with `mods`.
    void click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // No move is sent between press and release, so this is never treated as a drag.
        sendMouse(view.get(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
        sendMouse(view.get(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    }
    void hover(QPoint p) { sendMouse(view.get(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }

    // Declared first, so the panes are installed before the document and view exist and are
    // removed only after they are gone.
    RecordingStatusPanes panes;
    platform::testing::RecordingMessageSink messages;
    platform::testing::ScriptedDialogBackend dialogs;
    MoskFalAppSettings settings;
    MoskFalAppSettings* previousSettings = nullptr;
    CMosk_2Ddoc doc;
    std::unique_ptr<CMosk_2Dview> view;
};
