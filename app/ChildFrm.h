#pragma once
// The child frame of every document: a static splitter of two rows, the render view above the
// command pane (the option form of that kind of document).
#include <functional>
#include <string>
#include <vector>

#include <QMdiSubWindow>
#include <QSplitter>

#include "platform/qt/DocView.h"

// Keeps the command pane collapsed on every resize until the user drags the bar.
class CMySplitterWnd : public QSplitter {
public:
    explicit CMySplitterWnd(QWidget* parent = nullptr);

    int m_topRowHeight = 100;
    int m_bottomRowHeight = 137;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// How the panes are made; the frame uses the default unless told otherwise.
struct PaneFactories {
    std::function<bool()> createSplitter;  // false: the splitter cannot be created
    std::function<platform::ViewBase*(bool twoD)> createRenderPane;
    std::function<platform::ViewBase*(bool twoD)> createCommandPane;
    static PaneFactories defaults();
};

class CChildFrame : public QMdiSubWindow, public platform::DocFrame {
public:
    // `openingPath` is the path being opened, empty for a new document.
    explicit CChildFrame(const std::string& openingPath, QWidget* parent = nullptr);
    ~CChildFrame() override;

    // Creates the splitter and the two panes and links them; false (after a message box) on failure.
    bool OnCreateClient(platform::Document& doc, const PaneFactories& factories);

    platform::ViewBase* activeView() const override;
    void activateFrame(int showCommand = -1) override;
    void destroyFrame() override;
    // Titles the window with the document's new path.
    void documentRenamed() override;
    // The window became the active one: the status bar shows its document's texts at once
    // (nothing of the window active before stays), and its panel the options in force.
    void showActivated();
    // Brings this window's panel (a 2D document's) in front of the other panels.
    void raisePanel();
    // The windows of the window area this window is in, as the Window menu numbers them (this
    // window alone when it is in none).
    std::vector<CChildFrame*> windowsOfTheArea() const;

    platform::ViewBase* renderPane() const { return m_render; }
    platform::ViewBase* commandPane() const { return m_command; }
    const std::string& title() const { return m_title; }
    bool has2DPanes() const { return m_b2DPanes; }

    CMySplitterWnd* m_wndSplitter = nullptr;
    std::string m_title;
    bool m_b2DPanes = true;

    // "obj", "off", "wrl" and "ply" (compared in lower case) open in the 3D window.
    static bool isMeshPath(const std::string& path);
    // The place of a restored window at `slot` (0 the first) of the cascade in a window area of
    // `area`: three quarters of the area (no less than 480 x 360, no more than the area), each
    // slot `step` pixels right of and below the one before, starting again at the top left when
    // the next would leave the area.
    static QRect cascadePlace(const QSize& area, int slot, int step);
    // How far one window of the cascade lies from the one before: a title bar of `window`.
    static int cascadeStep(const QMdiSubWindow& window);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    platform::ViewBase* m_render = nullptr;
    platform::ViewBase* m_command = nullptr;
    bool m_destroying = false;
};
