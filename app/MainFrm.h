#pragma once
// The main frame: menus, two tool bars, the nine-pane status bar, the MDI area with the child
// frames, full-screen mode (F12), drops, and the key and command routing of the window.
#include <string>
#include <vector>

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include "app/ChildFrm.h"
#include "platform/qt/CommandTarget.h"
#include "platform/qt/DocView.h"
#include "platform/qt/MenuBuilder.h"
#include "platform/qt/PaneStatusBar.h"

class QKeyEvent;
class QMdiArea;
class QToolBar;
class QUrl;
class CMoskFalApp;
class CDLG_2DSpline_Setting;

// The status bar; its tool tip shows the text of the pane under the pointer.
class CTextualStatusBar : public platform::PaneStatusBar {
public:
    explicit CTextualStatusBar(QWidget* parent = nullptr);
    // The tip's current text ("Tool tip for status bar" until a pane is pointed at).
    const QString& toolTipText() const { return m_toolTip; }
    // Updates the tip text from the pane under `pos` (bar coordinates); between panes it stays.
    void updateToolTipAt(const QPoint& pos);

protected:
    bool event(QEvent* event) override;

private:
    QString m_toolTip;
};

class CMainFrame : public QMainWindow, public platform::CommandTarget, public platform::MainFrameServices {
public:
    explicit CMainFrame(CMoskFalApp& app);
    ~CMainFrame() override;

    // Creates the bars, the status bar and the MDI area; false when a step fails.
    bool LoadFrame();

    // Full screen.
    void onViewFullScreen();
    // "More windows…": a dialog listing every window; the one chosen becomes active.
    void onMoreWindows();
    // Cascade (窗口 ▸ 层叠): the windows restored, each a good part of the area, each a title bar
    // below and right of the one before, the active one last and in front.
    void cascadeChildren();
    void enterFullScreen();
    void leaveFullScreen() override;
    bool isFullScreen() const override { return m_bFullScreen; }
    QWidget* mainWidget() override { return this; }
    // The owner of a box or dialog shown without one: the dialog or box in progress, else the
    // active window, unless that is another document's panel or there is none (a dialog has just
    // gone): then the active document's panel, else this frame.
    QWidget* boxOwner() override;
    void addToRecentFileList(const std::string& path) override;

    // Child frames.
    CChildFrame* createChildFrame(platform::DocTemplate& tmpl, platform::Document& doc, const std::string& path);
    CChildFrame* activeChild() const;
    // Makes `child` the active window: its view takes the keys, its panel comes to the front.
    void activateChild(CChildFrame* child);
    std::vector<CChildFrame*> childFrames() const;
    // The documents of the windows, each once, in the order of their first windows.
    std::vector<platform::Document*> openDocuments() const;
    QMdiArea* mdiArea() const { return m_mdiArea; }
    PaneFactories m_paneFactories = PaneFactories::defaults();

    // Commands: the chain is active view, its document, its template, the child frame, this
    // frame, the application.
    std::vector<platform::CommandTarget*> commandChain() const;
    // The same chain from `view` in `child` (either may be null).
    std::vector<platform::CommandTarget*> commandChainOf(CChildFrame* child, platform::ViewBase* view) const;
    bool executeCommand(int id);
    platform::CmdUI updateCommand(int id) const;
    // The key handling of the window, in order: F12, the active view's pre-translation (which
    // takes the keys it acts on), the accelerator table. True when the key was consumed.
    bool preTranslateKey(QKeyEvent& event);

    // Routes the first dropped file like File > Open; the others are ignored.
    void onDropFiles(const std::vector<std::string>& paths);

    // The menu resource in force (128 without a document, else the active document's).
    int currentMenuId() const { return m_currentMenu; }
    void updateFrameMenu();
    void updateToolBars();
    // updateToolBars once the events in hand are handled (several requests, one update).
    void scheduleToolBarUpdate();
    const platform::MenuHooks& menuHooks() const { return m_menuHooks; }

    CTextualStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QToolBar* m_wndToolBar2 = nullptr;
    int m_fullScreenMenu = 0;  // the menu detached while in full screen, 0 for none
    bool m_bFullScreen = false;
    bool m_bStatusBarWasVisible = false;
    bool m_bToolBarWasVisible = false;
    QRect m_rcWindowBeforeFullScreen;
    QByteArray m_savedWindowState;  // saveGeometry() before full screen
    QToolBar* m_pFullScreenBar = nullptr;
    bool m_bChildWasMaximized = false;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wouldTranslate(const QKeyEvent& event) const;
    // The frame's own modeless window that `w` is in (a panel, or a dialog kept above the frame),
    // else null.
    QWidget* ownedWindowOf(QWidget* w) const;
    // Whether a key in such a window (`receiver` is the control it is for) is one the frame would
    // take: Ctrl+Tab; F12, an accelerator or a menu's mnemonic (Alt and a letter), unless the
    // control uses the key itself (or a control of the window has the mnemonic).
    bool ownedWindowWouldTranslate(const QWidget* receiver, const QKeyEvent& event) const;
    // The menu of the menu bar whose mnemonic the key is (Alt+W for "窗口(&W)"), while the menu bar
    // shows; else null.
    QAction* menuOfMnemonic(const QKeyEvent& event) const;
    void openMenuOfMnemonic(QAction* menu);
    // Ctrl+Tab from a window of the frame's own: the window in front before the current one comes
    // to the front, as Ctrl+Tab in the window area brings it.
    void activateWindowInFrontBefore();
    // A key in such a window: a panel's own shortcuts, Ctrl+Tab, then the keys of its view, then
    // F12, the accelerator table for its view's window and the menus' mnemonics. A key the control uses itself stays with it. True
    // when the key was used up.
    bool preTranslateOwnedKey(QWidget* window, QWidget* receiver, QKeyEvent& event);
    // The window of the document whose view `panel` works on, else null.
    CChildFrame* childOfPanel(const CDLG_2DSpline_Setting* panel) const;
    // Makes the window of `panel`'s document the active one when another is.
    void bringPanelDocumentForward(const CDLG_2DSpline_Setting* panel);
    // A top-level window became the active one, or one was hidden: after a modal box the focus
    // goes back where it was and the active document's panel stays in front.
    void windowActivatedOrHidden(QWidget* window, bool hidden);
    void setMenuFromResource(int id);
    void updateTitle();
    void expandRecentFiles(QMenu* menu);
    // Appends the open windows ("&1 title", the active one checked) to the Window menu.
    void expandWindowList(QMenu* menu);

    CMoskFalApp& m_app;
    QMdiArea* m_mdiArea = nullptr;
    platform::MenuHooks m_menuHooks;
    int m_currentMenu = 0;
    // A key press that no one took where it was sent goes on up through the widgets that hold
    // that widget, and the application's filter sees it at each of them: it is pre-translated at
    // the first only. A dialog that the key opened has run its own event loop before the press goes
    // on up, with other keys in it (the press's release, a held key's repeats), so the press is
    // known by its event and the widget that saw it last, not by the key that came last.
    struct KeyOnItsWay {
        const QKeyEvent* event = nullptr;
        int key = 0;
        int modifiers = 0;
        quint64 timestamp = 0;
        bool autoRepeat = false;
        QPointer<QWidget> at;
    };
    std::vector<KeyOnItsWay> m_keysOnTheirWay;
    // Whether the press, seen at `w`, is one pre-translated at a widget below `w` and not taken
    // there; it is then followed to `w`.
    bool keyGoesOnUp(QWidget* w, const QKeyEvent& event);
    // The press was pre-translated at `w` and not taken: it may go on up.
    void keyLeftUntaken(QWidget* w, const QKeyEvent& event);
    bool m_closing = false;
    bool m_toolBarUpdatePending = false;
    // The frame or panel active last (before a modal box), and whether a modal box has closed
    // since.
    QPointer<QWidget> m_lastActiveWindow;
    bool m_modalClosed = false;
};
