#include "app/MainFrm.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyCombination>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QToolBar>
#include <QToolTip>
#include <QUrl>

#include "app/MoreWindowsDlg.h"
#include "app/MoskFal.h"
#include "app/UnsavedWork.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/Mosk2DView.h"
#include "doc2d/PolygonRegionDlg.h"
#include "platform/qt/Accelerators.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/DialogTemplate.h"
#include "platform/qt/UnsavedWorkQuestion.h"
#include "res/Resources.h"

namespace {

constexpr const char* kFrameTitle = "Falvane@2013";
// The Window menu's entries of the open child windows: command ids from here on, one per window.
constexpr int kFirstMdiChild = 0xFF00;
constexpr int kMaxMdiChildren = 9;
// The Window menu's entry after the nine numbered windows.
constexpr int kMoreWindows = kFirstMdiChild + kMaxMdiChildren;
constexpr int kVkF4 = platform::VK_F1 + 3;

// A tool-bar button face: the first character of the command's prompt in a 19 x 19 square.
QIcon toolIcon(int id)
{
    QPixmap pm(19, 19);
    pm.fill(QColor(0xE8, 0xE8, 0xE8));
    QPainter p(&pm);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawRect(0, 0, 18, 18);
    const QString prompt = QString::fromStdString(res::loadString(id));
    QString glyph = prompt.isEmpty() ? QStringLiteral("·") : prompt.left(1);
    QFont f = p.font();
    f.setPixelSize(13);
    p.setFont(f);
    p.drawText(QRect(0, 0, 19, 19), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// A button's tip is its command's prompt; the panel's button, which has none, names the panel.
QString toolTipOf(int id)
{
    const QString prompt = QString::fromStdString(res::loadString(id));
    if (prompt.isEmpty() && id == doc2d_cmd::ID_SHOW_SPLINE_SETTING)
        return QStringLiteral("Polygon and Region");
    return prompt;
}

bool isTextInput(const QWidget* w)
{
    if (!w)
        return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

// Ctrl+Tab or Ctrl+Shift+Tab: the window area's switch to the window in front before.
bool isWindowSwitchKey(const QKeyEvent& event)
{
    const int k = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return (k == Qt::Key_Tab || k == Qt::Key_Backtab) && mods == Qt::ControlModifier;
}

// Alt and a letter or digit, with no other modifier but Shift: a menu's mnemonic.
QKeyCombination mnemonicOf(const QKeyEvent& event)
{
    const int k = event.key();
    const Qt::KeyboardModifiers mods =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods != Qt::AltModifier || !((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)))
        return QKeyCombination();
    return QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(k));
}

// A control of `window` whose caption has the key as its mnemonic ("&Save" for Alt+S).
bool windowHasMnemonic(const QWidget* window, QKeyCombination key)
{
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == QKeySequence(key))
            return true;
    for (const QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisible() && l->buddy() && QKeySequence::mnemonic(l->text()) == QKeySequence(key))
            return true;
    return false;
}

// Ctrl+F4: closes the active window, from the window area and from the frame's own windows alike.
bool isCloseWindowKey(const QKeyEvent& event)
{
    return platform::virtualKeyOf(event) == kVkF4 && platform::accelModifiersOf(event) == platform::kAccelControl;
}

// The entry of the frame's accelerator table for the key, or null.
const platform::AccelEntry* frameAccelerator(const QKeyEvent& event)
{
    return platform::findAccelerator(res::accelerators(res::IDR_MAINFRAME), platform::virtualKeyOf(event),
                                     platform::accelModifiersOf(event));
}

// Whether the pointer is over `panel`, and `panel` is the one in front there (panels overlap).
bool isFrontPanelUnderPointer(CDLG_2DSpline_Setting* panel)
{
    const QPoint at = QCursor::pos(panel->screen());
    if (!panel->frameGeometry().contains(at))
        return false;
    std::vector<QWidget*> under;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && dynamic_cast<CDLG_2DSpline_Setting*>(w) && w->frameGeometry().contains(at))
            under.push_back(w);
    QWidget* front = platform::lastRaisedOf(under);
    return !front || front == panel;
}

// Full screen shows the windows of the area bare, without title bar and frame; out of it each has
// its own. The flags take a window off the screen: it comes back in the state it had, at its place.
void setChildFramed(CChildFrame* child, bool framed)
{
    const Qt::WindowFlags flags = framed ? Qt::WindowFlags(Qt::SubWindow) : (Qt::SubWindow | Qt::FramelessWindowHint);
    if (child->windowFlags() == flags)
        return;
    const bool shown = !child->isHidden();
    const Qt::WindowStates state = child->windowState();
    const QRect place = child->geometry();
    child->setWindowFlags(flags);
    if (!shown)
        return;
    if (state & Qt::WindowMinimized) {
        child->showMinimized();
    } else if (state & Qt::WindowMaximized) {
        child->showMaximized();
    } else {
        child->setGeometry(place);
        child->showNormal();
    }
}

bool isPrintableKey(int vk)
{
    return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == platform::VK_SPACE || vk == platform::VK_OEM_3;
}

}  // namespace

// ---- CTextualStatusBar

CTextualStatusBar::CTextualStatusBar(QWidget* parent)
    : platform::PaneStatusBar(res::statusIndicators(), parent), m_toolTip(QStringLiteral("Tool tip for status bar"))
{
}

void CTextualStatusBar::updateToolTipAt(const QPoint& pos)
{
    const int i = paneAt(pos);
    if (i < 0)
        return;
    const QString text = QString::fromStdString(paneText(i));
    if (text != m_toolTip)
        m_toolTip = text;
}

bool CTextualStatusBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        updateToolTipAt(help->pos());
        if (m_toolTip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), m_toolTip, this);
        return true;
    }
    return platform::PaneStatusBar::event(event);
}

// ---- CMainFrame

CMainFrame::CMainFrame(CMoskFalApp& app) : m_app(app)
{
    setWindowTitle(QString::fromLatin1(kFrameTitle));
    m_menuHooks.command = [this](int id) { executeCommand(id); };
    m_menuHooks.update = [this](int id) { return updateCommand(id); };
    m_menuHooks.aboutToShow = [this](QMenu* menu) {
        expandRecentFiles(menu);
        expandWindowList(menu);
    };
    onCommandRange(kFirstMdiChild, kFirstMdiChild + kMaxMdiChildren - 1, [this](int id) {
        const std::vector<CChildFrame*> children = childFrames();
        const size_t i = static_cast<size_t>(id - kFirstMdiChild);
        if (i < children.size() && m_mdiArea)
            m_mdiArea->setActiveSubWindow(children[i]);
    });
    onUpdateRange(kFirstMdiChild, kFirstMdiChild + kMaxMdiChildren - 1, [this](platform::CmdUI& ui) {
        const std::vector<CChildFrame*> children = childFrames();
        const size_t i = static_cast<size_t>(ui.id - kFirstMdiChild);
        ui.enable(i < children.size());
        ui.setCheck(i < children.size() && children[i] == activeChild());
    });

    onCommand(kMoreWindows, [this] { onMoreWindows(); });
    onCommand(res::ID_VIEW_FULLSCREEN, [this] { onViewFullScreen(); });
    onCommand(res::ID_VIEW_TOOLBAR, [this] {
        if (m_wndToolBar)
            m_wndToolBar->setVisible(m_wndToolBar->isHidden());
    });
    onUpdate(res::ID_VIEW_TOOLBAR,
             [this](platform::CmdUI& ui) { ui.setCheck(m_wndToolBar && !m_wndToolBar->isHidden()); });
    onCommand(res::ID_VIEW_STATUS_BAR, [this] {
        if (m_wndStatusBar)
            m_wndStatusBar->setVisible(m_wndStatusBar->isHidden());
    });
    onUpdate(res::ID_VIEW_STATUS_BAR,
             [this](platform::CmdUI& ui) { ui.setCheck(m_wndStatusBar && !m_wndStatusBar->isHidden()); });
    onCommand(res::ID_FILE_CLOSE, [this] {
        // From its first step: the check for unsaved changes reads the whole document.
        platform::BusyCursor busy;
        if (CChildFrame* child = activeChild())
            if (platform::Document* doc = child->frameDocument();
                doc && closeDespiteUnsavedWork(childFrames(), {doc}) && doc->SaveModified())
                doc->OnCloseDocument();
    });
    onUpdate(res::ID_FILE_CLOSE, [this](platform::CmdUI& ui) { ui.enable(activeChild() != nullptr); });
    onCommand(res::ID_WINDOW_CASCADE, [this] { cascadeChildren(); });
    onCommand(res::ID_WINDOW_TILE_HORZ, [this] { m_mdiArea->tileSubWindows(); });
    onCommand(res::ID_WINDOW_ARRANGE, [this] { m_mdiArea->tileSubWindows(); });
    auto switchPane = [this] {
        CChildFrame* child = activeChild();
        if (!child || !child->renderPane() || !child->commandPane())
            return;
        platform::ViewBase* next =
            child->activeView() == child->renderPane() ? child->commandPane() : child->renderPane();
        next->viewWidget()->setFocus();
    };
    onCommand(res::ID_NEXT_PANE, switchPane);
    onCommand(res::ID_PREV_PANE, switchPane);

    qApp->installEventFilter(this);
    platform::setMainFrame(this);
    // The questions about unsaved work name documents as the Window menu tells them apart.
    platform::documentNaming() = [this](const platform::Document& doc) { return documentNameIn(childFrames(), doc); };
}

CMainFrame::~CMainFrame()
{
    if (m_mdiArea)
        QObject::disconnect(m_mdiArea, nullptr, this, nullptr);
    for (CChildFrame* child : childFrames())
        QObject::disconnect(child, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    if (platform::mainFrame() == this) {
        platform::setMainFrame(nullptr);
        platform::documentNaming() = nullptr;
    }
    if (platform::statusPanes() == m_wndStatusBar)
        platform::setStatusPanes(nullptr);
    delete m_pFullScreenBar;
}

bool CMainFrame::LoadFrame()
{
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(m_mdiArea);
    QObject::connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        updateFrameMenu();
        updateToolBars();
        if (auto* child = dynamic_cast<CChildFrame*>(w))
            child->showActivated();
    });

    m_wndToolBar = new QToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("toolBar128"));
    m_wndToolBar->setIconSize(QSize(19, 19));
    const std::vector<int>& buttons = res::toolBar(res::IDR_MAINFRAME);
    if (buttons.empty())
        return false;
    for (int id : buttons) {
        if (id == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        QAction* a = m_wndToolBar->addAction(toolIcon(id), QString::fromStdString(res::loadString(id)));
        a->setProperty("qmCommandId", id);
        a->setToolTip(toolTipOf(id));
        a->setStatusTip(QString::fromStdString(res::loadString(id)));
        QObject::connect(a, &QAction::triggered, this, [this, id] { executeCommand(id); });
    }
    m_wndToolBar2 = new QToolBar(this);
    m_wndToolBar2->setObjectName(QStringLiteral("toolBar2"));
    addToolBar(Qt::RightToolBarArea, m_wndToolBar);
    addToolBar(Qt::LeftToolBarArea, m_wndToolBar2);

    m_wndStatusBar = new CTextualStatusBar(this);
    m_wndStatusBar->setObjectName(QStringLiteral("59393"));
    setStatusBar(m_wndStatusBar);
    m_wndStatusBar->setPaneText(0, res::loadString(res::IDS_IDLE_MESSAGE));
    platform::setStatusPanes(m_wndStatusBar);

    setMenuFromResource(res::IDR_MAINFRAME);
    updateToolBars();
    return true;
}

// ---- menus, title and tool bars

void CMainFrame::setMenuFromResource(int id)
{
    if (id == m_currentMenu)
        return;
    m_currentMenu = id;
    platform::buildMenuBar(menuBar(), res::menu(id), m_menuHooks);
}

void CMainFrame::updateFrameMenu()
{
    int id = res::IDR_MAINFRAME;
    if (CChildFrame* child = activeChild())
        if (platform::Document* doc = child->frameDocument())
            if (doc->GetDocTemplate())
                id = doc->GetDocTemplate()->menuResourceId();
    if (m_bFullScreen)
        m_fullScreenMenu = id;
    else
        setMenuFromResource(id);
    updateTitle();
}

void CMainFrame::updateTitle()
{
    QString title = QString::fromLatin1(kFrameTitle);
    if (CChildFrame* child = activeChild())
        title += QStringLiteral(" - [") + QString::fromStdString(child->title()) + QLatin1Char(']');
    setWindowTitle(title);
}

void CMainFrame::updateToolBars()
{
    if (!m_wndToolBar)
        return;
    for (QAction* a : m_wndToolBar->actions()) {
        const int id = a->property("qmCommandId").toInt();
        if (id == 0)
            continue;
        platform::CmdUI ui = updateCommand(id);
        a->setEnabled(ui.enabled);
        a->setCheckable(ui.checked || a->isCheckable());
        if (a->isCheckable())
            a->setChecked(ui.checked);
    }
}

void CMainFrame::expandRecentFiles(QMenu* menu)
{
    QList<QAction*> actions = menu->actions();
    int first = -1;
    for (int i = 0; i < actions.size(); ++i) {
        const int id = platform::actionCommandId(actions[i]);
        if (id >= res::ID_FILE_MRU_FIRST && id <= res::ID_FILE_MRU_LAST) {
            if (first < 0)
                first = i;
            menu->removeAction(actions[i]);
            actions[i]->deleteLater();
        }
    }
    if (first < 0)
        return;
    QAction* before = nullptr;
    for (int i = first; i < actions.size(); ++i) {
        const int id = platform::actionCommandId(actions[i]);
        if (!(id >= res::ID_FILE_MRU_FIRST && id <= res::ID_FILE_MRU_LAST)) {
            before = actions[i];
            break;
        }
    }
    const std::vector<std::string>& entries = m_app.recentFiles().entries();
    std::vector<std::pair<int, std::string>> items;
    if (entries.empty())
        items.emplace_back(res::ID_FILE_MRU_FIRST, "最近文件");
    for (size_t i = 0; i < entries.size() && i <= static_cast<size_t>(res::ID_FILE_MRU_LAST - res::ID_FILE_MRU_FIRST);
         ++i) {
        // A '&' in a path is shown as itself, not taken as a mnemonic.
        std::string shown;
        for (char ch : entries[i]) {
            shown += ch;
            if (ch == '&')
                shown += '&';
        }
        std::string text = "&" + std::to_string(i + 1) + " " + shown;
        items.emplace_back(res::ID_FILE_MRU_FIRST + static_cast<int>(i), text);
    }
    for (const auto& [id, text] : items) {
        QAction* a = platform::makeCommandAction(menu, id, text, m_menuHooks);
        menu->removeAction(a);
        menu->insertAction(before, a);
    }
}

void CMainFrame::expandWindowList(QMenu* menu)
{
    // Only the Window menu (the one with "Cascade") lists the windows.
    if (!platform::findCommandAction(menu, res::ID_WINDOW_CASCADE))
        return;
    for (QAction* a : menu->actions()) {
        if (a->property("qmWindowList").toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    }
    const std::vector<CChildFrame*> children = childFrames();
    if (children.empty())
        return;
    QAction* separator = menu->addSeparator();
    separator->setProperty("qmWindowList", true);
    for (size_t i = 0; i < children.size() && i < static_cast<size_t>(kMaxMdiChildren); ++i) {
        std::string shown;
        for (char ch : children[i]->title()) {
            shown += ch;
            if (ch == '&')
                shown += '&';
        }
        QAction* a = platform::makeCommandAction(menu, kFirstMdiChild + static_cast<int>(i),
                                                 "&" + std::to_string(i + 1) + " " + shown, m_menuHooks);
        a->setCheckable(true);
        a->setProperty("qmWindowList", true);
    }
    if (children.size() > static_cast<size_t>(kMaxMdiChildren)) {
        QAction* more = platform::makeCommandAction(menu, kMoreWindows, "More windows…", m_menuHooks);
        more->setProperty("qmWindowList", true);
    }
}

void CMainFrame::cascadeChildren()
{
    if (!m_mdiArea)
        return;
    // The area's own cascade sizes each window by its size hint, a bare title bar for ours: each
    // window gets its place of the cascade that a restored window opens at instead. The window in
    // front last is the last of the cascade, and stays in front; minimised windows stay as they are.
    QMdiSubWindow* active = m_mdiArea->currentSubWindow();
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder))
        if (!w->isHidden() && !w->isMinimized())
            windows.push_back(w);
    if (windows.empty())
        return;
    for (QMdiSubWindow* w : windows)
        if (w->isMaximized())
            w->showNormal();
    const QSize area = m_mdiArea->viewport()->size();
    int slot = 0;
    for (QMdiSubWindow* w : windows) {
        w->setGeometry(CChildFrame::cascadePlace(area, slot++, CChildFrame::cascadeStep(*w)));
        w->raise();
    }
    if (active && m_mdiArea->currentSubWindow() != active)
        m_mdiArea->setActiveSubWindow(active);
}

void CMainFrame::onMoreWindows()
{
    const std::vector<CChildFrame*> children = childFrames();
    std::vector<std::string> titles;
    int current = -1;
    for (size_t i = 0; i < children.size(); ++i) {
        titles.push_back(children[i]->title());
        if (children[i] == activeChild())
            current = static_cast<int>(i);
    }
    std::vector<QPointer<CChildFrame>> windows(children.begin(), children.end());
    CMoreWindowsDlg dlg(titles, current, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int chosen = dlg.selected();
    if (chosen >= 0 && chosen < static_cast<int>(windows.size()) && windows[chosen] && m_mdiArea)
        m_mdiArea->setActiveSubWindow(windows[chosen]);
}

// ---- commands

std::vector<platform::CommandTarget*> CMainFrame::commandChain() const
{
    CChildFrame* child = activeChild();
    return commandChainOf(child, child ? child->activeView() : nullptr);
}

std::vector<platform::CommandTarget*> CMainFrame::commandChainOf(CChildFrame* child, platform::ViewBase* view) const
{
    std::vector<platform::CommandTarget*> chain;
    if (view) {
        chain.push_back(view);
        // The command pane serves the view above it: what the pane does not take goes on to
        // that view, so its tool-bar buttons work while a control of the pane has the focus.
        if (child && view == child->commandPane() && child->renderPane())
            chain.push_back(child->renderPane());
        if (platform::Document* doc = view->GetDocument()) {
            chain.push_back(doc);
            chain.push_back(doc->GetDocTemplate());
        }
    }
    if (child)
        chain.push_back(child);
    chain.push_back(const_cast<CMainFrame*>(this));
    chain.push_back(&m_app);
    return chain;
}

bool CMainFrame::executeCommand(int id)
{
    const bool ran = platform::routeCommand(commandChain(), id);
    updateToolBars();
    return ran;
}

platform::CmdUI CMainFrame::updateCommand(int id) const
{
    return platform::routeUpdate(commandChain(), id);
}

// ---- keys

bool CMainFrame::wouldTranslate(const QKeyEvent& event) const
{
    const int vk = platform::virtualKeyOf(event);
    if (vk == platform::VK_F12)
        return true;
    if (isCloseWindowKey(event))
        return true;
    const unsigned mods = platform::accelModifiersOf(event);
    if (!frameAccelerator(event))
        return false;
    // Plain typing in a text field stays typing.
    if ((mods & ~platform::kAccelShift) == 0 && isPrintableKey(vk) && isTextInput(QApplication::focusWidget()))
        return false;
    return true;
}

bool CMainFrame::preTranslateKey(QKeyEvent& event)
{
    const int vk = platform::virtualKeyOf(event);
    if (vk == platform::VK_F12) {
        onViewFullScreen();
        return true;
    }
    if (isCloseWindowKey(event)) {
        // Ctrl+F4 closes the active window (its document with its last window).
        if (CChildFrame* child = activeChild())
            child->close();
        return true;
    }
    if (CChildFrame* child = activeChild())
        if (platform::ViewBase* view = child->activeView())
            if (view->preTranslateKey(event))
                return true;
    if (!wouldTranslate(event))
        return false;
    if (const platform::AccelEntry* accel = frameAccelerator(event))
        executeCommand(accel->commandId);
    return true;
}

QWidget* CMainFrame::ownedWindowOf(QWidget* w) const
{
    QWidget* window = w ? w->window() : nullptr;
    if (!window || window == this || window->isModal() || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return nullptr;
    // Menus, lists dropped down and tips keep their keys.
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip)
        return nullptr;
    QWidget* owner = window->parentWidget();
    if (owner)
        return owner->window() == this ? window : nullptr;
    // A dialog of its own that the window system keeps above the frame (the "3d curve" dialog).
    const QWindow* handle = window->windowHandle();
    return handle && windowHandle() && handle->transientParent() == windowHandle() ? window : nullptr;
}

bool CMainFrame::ownedWindowWouldTranslate(const QWidget* receiver, const QKeyEvent& event) const
{
    if (isWindowSwitchKey(event))
        return true;
    if (platform::keyUsedByControl(receiver, event))
        return false;
    if (platform::virtualKeyOf(event) == platform::VK_F12 || isCloseWindowKey(event) || frameAccelerator(event))
        return true;
    const QWidget* window = receiver ? receiver->window() : nullptr;
    return menuOfMnemonic(event) && !(window && windowHasMnemonic(window, mnemonicOf(event)));
}

QAction* CMainFrame::menuOfMnemonic(const QKeyEvent& event) const
{
    const QKeyCombination key = mnemonicOf(event);
    // Full screen hides the menu bar, and its mnemonics with it.
    if (key == QKeyCombination() || !menuBar() || menuBar()->isHidden() || m_bFullScreen)
        return nullptr;
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->isVisible() && a->isEnabled() && QKeySequence::mnemonic(a->text()) == QKeySequence(key))
            return a;
    return nullptr;
}

void CMainFrame::openMenuOfMnemonic(QAction* menu)
{
    // As a click on the menu bar: the frame becomes the active window and the menu drops down.
    activateWindow();
    menuBar()->setActiveAction(menu);
}

void CMainFrame::activateWindowInFrontBefore()
{
    if (!m_mdiArea)
        return;
    // As a Ctrl+Tab typed in the window area: the window that was in front before the current one.
    const QList<QMdiSubWindow*> history = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    QMdiSubWindow* current = m_mdiArea->currentSubWindow();
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (*it == current || (*it)->isHidden())
            continue;
        if (auto* child = dynamic_cast<CChildFrame*>(*it))
            activateChild(child);
        else
            m_mdiArea->setActiveSubWindow(*it);
        return;
    }
}

bool CMainFrame::preTranslateOwnedKey(QWidget* window, QWidget* receiver, QKeyEvent& event)
{
    // A document's panel: its own shortcuts, then the keys of the view it works on. The keys act
    // on what the user sees: the panel's document comes to the front first.
    auto* panel = dynamic_cast<CDLG_2DSpline_Setting*>(window);
    bringPanelDocumentForward(panel);
    if (panel && panel->PreTranslateMessage(event))
        return true;
    if (isWindowSwitchKey(event)) {
        if (event.type() == QEvent::KeyPress)
            activateWindowInFrontBefore();
        return true;
    }
    if (platform::keyUsedByControl(receiver, event))
        return false;
    CMosk_2Dview* view = panel ? panel->m_pView : nullptr;
    CChildFrame* child = activeChild();
    if (view) {
        child = childOfPanel(panel);
        if (view->preTranslateKey(event))
            return true;
    }
    // Then the frame's keys, for that view's window.
    if (platform::virtualKeyOf(event) == platform::VK_F12) {
        onViewFullScreen();
        return true;
    }
    if (isCloseWindowKey(event)) {
        // The window the panel works in, else the active one. The panel goes with it: it closes
        // once the key has left the panel's controls.
        if (child && event.type() == QEvent::KeyPress)
            QTimer::singleShot(0, child, [child] { child->close(); });
        return true;
    }
    const platform::AccelEntry* accel = frameAccelerator(event);
    if (!accel) {
        // Alt and a letter: the frame's menu of that mnemonic, unless a control here has it.
        if (QAction* menu = menuOfMnemonic(event); menu && !windowHasMnemonic(window, mnemonicOf(event))) {
            openMenuOfMnemonic(menu);
            return true;
        }
        return false;
    }
    platform::ViewBase* target = view ? static_cast<platform::ViewBase*>(view) : child ? child->activeView() : nullptr;
    platform::routeCommand(commandChainOf(child, target), accel->commandId);
    updateToolBars();
    return true;
}

CChildFrame* CMainFrame::childOfPanel(const CDLG_2DSpline_Setting* panel) const
{
    const CMosk_2Dview* view = panel ? panel->m_pView : nullptr;
    for (QWidget* p = view ? view->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* child = dynamic_cast<CChildFrame*>(p))
            return child;
    return nullptr;
}

void CMainFrame::bringPanelDocumentForward(const CDLG_2DSpline_Setting* panel)
{
    CChildFrame* child = childOfPanel(panel);
    if (!child || child == activeChild() || !m_mdiArea || !m_mdiArea->subWindowList().contains(child))
        return;
    activateChild(child);
}

void CMainFrame::windowActivatedOrHidden(QWidget* window, bool hidden)
{
    if (hidden) {
        // A modal box or dialog closed. The window system then gives the focus to a window of
        // ours, maybe the panel of another document (the box's owner), and raises it.
        if (window->isModal() && window != this) {
            m_modalClosed = true;
            QTimer::singleShot(0, this, [this] {
                if (CChildFrame* child = activeChild())
                    child->raisePanel();
            });
            // A window system that gives the focus elsewhere (to another program) leaves the
            // next activation, a later click of the user's, alone.
            QTimer::singleShot(1000, this, [this] { m_modalClosed = false; });
        }
        return;
    }
    if (window != this && !ownedWindowOf(window))
        return;
    if (!m_modalClosed) {
        m_lastActiveWindow = window;
        // A panel that the window system activated under the pointer (a click on its frame)
        // brings its document to the front, as a click in it does. The activation that comes of
        // its own showing does not, nor one the window system chose itself elsewhere (a window of
        // ours went and another one took the focus). While a 3D window is in front the panels
        // are out of its way, and no activation of one is the user's.
        auto* panel = dynamic_cast<CDLG_2DSpline_Setting*>(window);
        CChildFrame* child = activeChild();
        if (panel && !panel->takeActivationOfItsShow() && panel->isVisible() && child && child->has2DPanes() &&
            isFrontPanelUnderPointer(panel))
            bringPanelDocumentForward(panel);
        return;
    }
    // The first activation after the box: the window the user worked in before it gets the
    // focus back when the window system chose another, and the active document's panel stays
    // in front of the other panels.
    m_modalClosed = false;
    CChildFrame* child = activeChild();
    auto* view = child ? dynamic_cast<CMosk_2Dview*>(child->renderPane()) : nullptr;
    QWidget* panel = view ? view->polygonDialog() : nullptr;
    QWidget* before = m_lastActiveWindow;
    if (before != this && before != panel)
        before = nullptr;
    if (!before && window != this && window != panel)
        before = panel && panel->isVisible() ? panel : this;  // another document's panel
    if (before && before != window && before->isVisible())
        before->activateWindow();
    if (child)
        child->raisePanel();
}

QWidget* CMainFrame::boxOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    CChildFrame* child = activeChild();
    auto* view = child ? dynamic_cast<CMosk_2Dview*>(child->renderPane()) : nullptr;
    QWidget* panel = view ? view->polygonDialog() : nullptr;
    if (panel && !panel->isVisible())
        panel = nullptr;
    // A box that belongs to no window belongs to the whole program: the window manager raises
    // every window of ours under it, the panels in an order of its own (the first document's on
    // top). One that belongs to another document's panel raises that panel. Either way the
    // active document's panel would end up behind another one.
    QWidget* active = QApplication::activeWindow();
    if (!active || (dynamic_cast<CDLG_2DSpline_Setting*>(active) && active != panel))
        return panel ? panel : this;
    return active;
}

void CMainFrame::scheduleToolBarUpdate()
{
    if (m_toolBarUpdatePending)
        return;
    m_toolBarUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_toolBarUpdatePending = false;
        updateToolBars();
    });
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Whatever the user did may have changed what the buttons show (a list of a pane switched
    // the view's mode, the focus moved to another pane): the bars follow once it is handled.
    if (type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease || type == QEvent::FocusIn)
        scheduleToolBarUpdate();
    if (type == QEvent::KeyRelease) {
        platform::noteKeyRelease(*static_cast<QKeyEvent*>(event));
        return false;
    }
    // A click in a panel, or the wheel turned over it, brings its document's window to the front
    // first: a panel acts only on the drawing in view.
    if (type == QEvent::MouseButtonPress || type == QEvent::Wheel) {
        if (auto* w = qobject_cast<QWidget*>(watched))
            if (QWidget* owned = ownedWindowOf(w))
                if (auto* panel = dynamic_cast<CDLG_2DSpline_Setting*>(owned)) {
                    // The panel is the user's now: its next activation is the user's too.
                    panel->takeActivationOfItsShow();
                    bringPanelDocumentForward(panel);
                }
        return false;
    }
    if (type == QEvent::WindowActivate || type == QEvent::Hide) {
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow())
            windowActivatedOrHidden(w, type == QEvent::Hide);
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    // The menu accelerators work from the frame's own modeless windows (the documents' panels)
    // too.
    QWidget* owned = ownedWindowOf(w);
    if (owned && type == QEvent::ShortcutOverride) {
        if (!ownedWindowWouldTranslate(w, *ke))
            return false;
        ke->accept();
        return true;
    }
    if (!owned && w->window() != this)
        return false;
    if (type == QEvent::ShortcutOverride) {
        if (wouldTranslate(*ke)) {
            ke->accept();
            return true;
        }
        return false;
    }
    // Each widget on the key's way up to the window sees it here: it is decided on once.
    if (keyGoesOnUp(w, *ke))
        return false;
    const bool taken = owned ? preTranslateOwnedKey(owned, w, *ke) : preTranslateKey(*ke);
    if (!taken)
        keyLeftUntaken(w, *ke);
    return taken;
}

bool CMainFrame::keyGoesOnUp(QWidget* w, const QKeyEvent& event)
{
    for (KeyOnItsWay& k : m_keysOnTheirWay)
        if (k.event == &event && k.key == event.key() && k.modifiers == static_cast<int>(event.modifiers()) &&
            k.timestamp == event.timestamp() && k.autoRepeat == event.isAutoRepeat() && k.at &&
            k.at->parentWidget() == w) {
            k.at = w;
            return true;
        }
    return false;
}

void CMainFrame::keyLeftUntaken(QWidget* w, const QKeyEvent& event)
{
    // A press kept here has ended its way, or its object now holds this one.
    m_keysOnTheirWay.erase(std::remove_if(m_keysOnTheirWay.begin(), m_keysOnTheirWay.end(),
                                          [&event](const KeyOnItsWay& k) { return !k.at || k.event == &event; }),
                           m_keysOnTheirWay.end());
    constexpr size_t kKept = 8;  // presses in dialogs that keys opened, one inside another
    if (m_keysOnTheirWay.size() >= kKept)
        m_keysOnTheirWay.erase(m_keysOnTheirWay.begin());
    m_keysOnTheirWay.push_back(KeyOnItsWay{&event, event.key(), static_cast<int>(event.modifiers()),
                                           event.timestamp(), event.isAutoRepeat(), w});
}

// ---- full screen

void CMainFrame::onViewFullScreen()
{
    if (m_bFullScreen)
        leaveFullScreen();
    else
        enterFullScreen();
}

void CMainFrame::enterFullScreen()
{
    CChildFrame* child = activeChild();
    if (!child || m_bFullScreen)
        return;
    m_bToolBarWasVisible = m_wndToolBar && !m_wndToolBar->isHidden();
    if (m_wndToolBar)
        m_wndToolBar->hide();
    m_bStatusBarWasVisible = m_wndStatusBar && !m_wndStatusBar->isHidden();
    if (m_wndStatusBar)
        m_wndStatusBar->hide();

    // The full-screen bar has no buttons: it is kept off the screen (shown, it would be an empty
    // window of its own at the top of the screen).
    m_pFullScreenBar = new QToolBar(this);
    m_pFullScreenBar->setMovable(false);
    m_pFullScreenBar->setAllowedAreas(Qt::NoToolBarArea);
    m_pFullScreenBar->hide();

    m_rcWindowBeforeFullScreen = geometry();
    // With its frame and its maximised state: restoring the bare client rectangle of a maximised
    // window puts its title bar off the screen under a window manager.
    m_savedWindowState = saveGeometry();
    m_bChildWasMaximized = child->isMaximized();
    m_fullScreenMenu = m_currentMenu;
    menuBar()->hide();

    // The screen is the window manager's to give; a geometry set on top of it leaves the
    // bottom of the window off the screen when the manager adds its own offsets.
    showFullScreen();
    // Every window goes bare, not only the one in front: another one brought to the front later
    // shows no title bar either.
    for (CChildFrame* other : childFrames())
        if (other != child)
            setChildFramed(other, false);
    setChildFramed(child, false);
    child->showMaximized();
    if (m_mdiArea && m_mdiArea->currentSubWindow() != child)
        m_mdiArea->setActiveSubWindow(child);
    m_bFullScreen = true;
    // The window manager stacks the panels anew when the frame changes its state.
    child->raisePanel();
}

void CMainFrame::leaveFullScreen()
{
    if (!m_bFullScreen)
        return;
    m_fullScreenMenu = 0;
    menuBar()->show();
    delete m_pFullScreenBar;
    m_pFullScreenBar = nullptr;

    showNormal();
    if (m_bToolBarWasVisible && m_wndToolBar)
        m_wndToolBar->show();
    if (m_bStatusBarWasVisible && m_wndStatusBar)
        m_wndStatusBar->show();
    if (m_savedWindowState.isEmpty() || !restoreGeometry(m_savedWindowState))
        setGeometry(m_rcWindowBeforeFullScreen);

    m_bFullScreen = false;
    // Every window gets its title bar and frame back, also those that were in front for a while
    // in full screen (tile and cascade show them all); the one in front now ends in the state the
    // window in front had when full screen began.
    CChildFrame* child = activeChild();
    for (CChildFrame* other : childFrames())
        if (other != child)
            setChildFramed(other, true);
    if (child) {
        setChildFramed(child, true);
        if (m_bChildWasMaximized)
            child->showMaximized();
        else
            child->showNormal();
        if (m_mdiArea && m_mdiArea->currentSubWindow() != child)
            m_mdiArea->setActiveSubWindow(child);
        child->raisePanel();
    }
    updateFrameMenu();
}

void CMainFrame::addToRecentFileList(const std::string& path)
{
    m_app.addToRecentFileList(path);
}

// ---- child frames

CChildFrame* CMainFrame::createChildFrame(platform::DocTemplate&, platform::Document& doc, const std::string& path)
{
    auto* child = new CChildFrame(path);
    if (m_bFullScreen)
        setChildFramed(child, false);  // not shown yet
    child->attachFrameDocument(&doc);
    // A new document goes by its window's name everywhere (its panel, the question before closing).
    if (path.empty() && doc.GetTitle().empty())
        doc.SetTitle(child->title());
    if (!child->OnCreateClient(doc, m_paneFactories)) {
        delete child;
        return nullptr;
    }
    m_mdiArea->addSubWindow(child);
    // A renamed document retitles the main window too. So does a window restored or maximised
    // (Cascade, Tile, its own buttons): the window area then gives the main window a title of its
    // own, without the active document's.
    QObject::connect(child, &QWidget::windowTitleChanged, this, [this] { updateTitle(); });
    QObject::connect(child, &QMdiSubWindow::windowStateChanged, this, [this] { updateTitle(); });
    return child;
}

CChildFrame* CMainFrame::activeChild() const
{
    if (!m_mdiArea)
        return nullptr;
    QMdiSubWindow* w = m_mdiArea->currentSubWindow();
    if (!w) {
        const QList<QMdiSubWindow*> all = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
        if (!all.isEmpty())
            w = all.back();
    }
    return dynamic_cast<CChildFrame*>(w);
}

void CMainFrame::activateChild(CChildFrame* child)
{
    if (!child || !m_mdiArea)
        return;
    if (m_mdiArea->currentSubWindow() != child)
        m_mdiArea->setActiveSubWindow(child);
    else
        child->showActivated();
    if (platform::ViewBase* view = child->renderPane())
        view->viewWidget()->setFocus();
}

std::vector<platform::Document*> CMainFrame::openDocuments() const
{
    std::vector<platform::Document*> docs;
    for (CChildFrame* c : childFrames())
        if (platform::Document* doc = c->frameDocument(); doc && std::find(docs.begin(), docs.end(), doc) == docs.end())
            docs.push_back(doc);
    return docs;
}

std::vector<CChildFrame*> CMainFrame::childFrames() const
{
    std::vector<CChildFrame*> out;
    if (!m_mdiArea)
        return out;
    for (QMdiSubWindow* w : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* c = dynamic_cast<CChildFrame*>(w))
            out.push_back(c);
    return out;
}

// ---- drops and closing

void CMainFrame::onDropFiles(const std::vector<std::string>& paths)
{
    if (paths.empty() || paths.front().empty())
        return;
    m_app.openDocumentRouted(paths.front());
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // Only the first dropped item counts; one that is not a local file opens nothing.
    std::vector<std::string> paths;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile())
        paths.push_back(urls.front().toLocalFile().toStdString());
    event->acceptProposedAction();
    onDropFiles(paths);
}

bool CMainFrame::event(QEvent* event)
{
    // Qt destroys the frame's native window and makes a new one when a widget that draws through
    // OpenGL first joins it (the first 3D window opened). The new window starts in no state of its
    // own: it is given the frame's (full screen, maximised), which the window manager reads when
    // it maps it.
    if (event->type() == QEvent::WinIdChange)
        if (QWindow* w = internalWinId() ? windowHandle() : nullptr) {
            const Qt::WindowStates states = windowState() & ~Qt::WindowActive;
            if ((w->windowStates() & ~Qt::WindowActive) != states)
                w->setWindowStates(states);
        }
    // Fly-by help: the prompt of the button under the pointer in the message pane, the idle
    // text once the pointer has left it.
    if (event->type() == QEvent::StatusTip) {
        if (m_wndStatusBar) {
            const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
            m_wndStatusBar->setPaneText(0, tip.isEmpty() ? res::loadString(res::IDS_IDLE_MESSAGE) : tip.toStdString());
        }
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Unwritten work (one question for all of it) or a modified document may keep the window
    // open; a termination signal asks nothing. The checks read every document: the wait cursor
    // shows from the start.
    platform::BusyCursor busy;
    if (!m_closing && !m_app.terminationRequested() &&
        !(closeDespiteUnsavedWork(childFrames(), openDocuments(), "Quit") && m_app.saveAllModified())) {
        event->ignore();
        return;
    }
    if (!m_closing) {
        m_closing = true;
        m_app.closeAllDocuments();
        m_closing = false;
    }
    event->accept();
    // The windows go after this (the frame hides, the event loop ends, the windows are freed):
    // the wait cursor stays until they have gone.
    m_app.holdWaitCursorUntilTheWindowsGo();
    QCoreApplication::quit();
}
