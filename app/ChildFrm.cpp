#include "app/ChildFrm.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QMdiArea>
#include <QResizeEvent>
#include <QStyle>

#include "app/UnsavedWork.h"
#include "support/Allocator.h"
#include "support/Messages.h"
#include "support/Paths.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/Mosk2DView.h"
#include "doc2d/OptionFormView2d.h"
#include "doc2d/PolygonRegionDlg.h"
#include "platform/core/StatusPanes.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/DialogTemplate.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/OptionFormView.h"

// ---- CMySplitterWnd

CMySplitterWnd::CMySplitterWnd(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    setHandleWidth(4);
    setChildrenCollapsible(true);
}

void CMySplitterWnd::resizeEvent(QResizeEvent* event)
{
    const int h = event->size().height();
    const bool collapse = count() == 2 && m_topRowHeight > 0;
    m_topRowHeight = h - m_bottomRowHeight;
    QSplitter::resizeEvent(event);
    if (collapse)
        setSizes({h, 0});
}

// ---- pane factories

PaneFactories PaneFactories::defaults()
{
    PaneFactories f;
    f.createSplitter = [] { return true; };
    f.createRenderPane = [](bool twoD) -> platform::ViewBase* {
        if (twoD)
            return new CMosk_2Dview;
        return new CMosk_3Dview;
    };
    f.createCommandPane = [](bool twoD) -> platform::ViewBase* {
        if (twoD)
            return new COptionFormView2d;
        return new COptionFormView;
    };
    return f;
}

// ---- CChildFrame

namespace {
const QSize kMinRestoredSize(640, 480);
}  // namespace

bool CChildFrame::isMeshPath(const std::string& path)
{
    const std::string ext = getFileExtension(path);
    return ext == "obj" || ext == "off" || ext == "wrl" || ext == "ply";
}

CChildFrame::CChildFrame(const std::string& openingPath, QWidget* parent) : QMdiSubWindow(parent)
{
    m_title = openingPath.empty() ? std::string("Mosk:Falvane") : openingPath;
    m_b2DPanes = !isMeshPath(m_title);
    setWindowTitle(QString::fromStdString(m_title));
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CChildFrame::~CChildFrame()
{
    platform::BusyCursor busy;  // the view of a large line set takes a while to free
    // The panes go first (the view's image and picture with them), the document has gone
    // already: what the window and its document held goes back to the system, not only to the
    // heap (a large line set leaves hundreds of megabytes there otherwise).
    delete m_wndSplitter;
    m_wndSplitter = nullptr;
    m_render = nullptr;
    m_command = nullptr;
    releaseFreeMemory();
}

bool CChildFrame::OnCreateClient(platform::Document& doc, const PaneFactories& factories)
{
    if (!factories.createSplitter || !factories.createSplitter()) {
        frameworkMessageBox("Failed to CreateStaticSplitter");
        return false;
    }
    m_wndSplitter = new CMySplitterWnd(this);
    setWidget(m_wndSplitter);

    m_render = factories.createRenderPane ? factories.createRenderPane(m_b2DPanes) : nullptr;
    if (!m_render) {
        frameworkMessageBox("Failed to create render view pane");
        return false;
    }
    m_wndSplitter->addWidget(m_render->viewWidget());
    m_render->attachDocument(&doc);

    m_command = factories.createCommandPane ? factories.createCommandPane(m_b2DPanes) : nullptr;
    if (!m_command) {
        frameworkMessageBox("Failed to create command view pane");
        return false;
    }
    m_wndSplitter->addWidget(m_command->viewWidget());
    m_command->attachDocument(&doc);

    auto* view2D = dynamic_cast<CMosk_2Dview*>(m_render);
    auto* form2D = dynamic_cast<COptionFormView2d*>(m_command);
    auto* view3D = dynamic_cast<CMosk_3Dview*>(m_render);
    auto* form3D = dynamic_cast<COptionFormView*>(m_command);
    if (view2D && form2D)
        view2D->attachOptionView(form2D);
    else if (view3D && form3D)
        view3D->setOptionView(form3D);
    // The render pane takes the focus when the frame is shown (activateFrame): focus given now
    // would make a frame whose document then fails to open the active one for a moment, and
    // another window than the one active before would follow it.
    return true;
}

platform::ViewBase* CChildFrame::activeView() const
{
    if (m_command) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* form = m_command->viewWidget();
        if (focus && (focus == form || form->isAncestorOf(focus)))
            return m_command;
    }
    return m_render;
}

QRect CChildFrame::cascadePlace(const QSize& area, int slot, int step)
{
    const QSize size =
        QSize(area.width() * 3 / 4, area.height() * 3 / 4).expandedTo(kMinRestoredSize * 3 / 4).boundedTo(area);
    step = std::max(1, step);
    const int room = std::max(0, std::min(area.width() - size.width(), area.height() - size.height())) / step;
    const int k = std::max(0, slot) % (room + 1);
    return QRect(QPoint(k * step, k * step), size);
}

int CChildFrame::cascadeStep(const QMdiSubWindow& window)
{
    return std::max(16, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
}

void CChildFrame::activateFrame(int showCommand)
{
    // Every child opens maximised; restored, it has a usable size of its own: the whole area
    // when it is the only window, else a step down the cascade of the others.
    (void)showCommand;
    if (QMdiArea* area = mdiArea(); area && !isMaximized()) {
        QSize whole = area->viewport()->size();
        if (whole.width() < kMinRestoredSize.width() || whole.height() < kMinRestoredSize.height())
            whole = whole.expandedTo(kMinRestoredSize);  // the area is not laid out yet
        int others = 0;
        for (QMdiSubWindow* w : area->subWindowList())
            others += w != this ? 1 : 0;
        if (others == 0)
            setGeometry(QRect(QPoint(0, 0), whole));
        else
            setGeometry(cascadePlace(whole, others, cascadeStep(*this)));
    }
    showMaximized();
    if (mdiArea())
        mdiArea()->setActiveSubWindow(this);
    if (m_render)
        m_render->viewWidget()->setFocus();
}

void CChildFrame::destroyFrame()
{
    if (m_destroying)
        return;
    m_destroying = true;
    detachFrameDocument();
    if (m_render)
        m_render->attachDocument(nullptr);
    if (m_command)
        m_command->attachDocument(nullptr);
    QMdiArea* area = mdiArea();
    // The window area shows a maximised window's successor restored, at its place in the
    // cascade: the windows stay maximised as they were.
    const bool maximized = isMaximized() && area && area->currentSubWindow() == this;
    hide();
    if (area) {
        area->removeSubWindow(this);
        QMdiSubWindow* next = area->currentSubWindow();
        if (!next) {
            const QList<QMdiSubWindow*> order = area->subWindowList(QMdiArea::ActivationHistoryOrder);
            next = order.isEmpty() ? nullptr : order.back();
        }
        if (maximized && next && !next->isMaximized())
            next->showMaximized();
        // Full screen shows the window in front: the next one takes the screen, and with the
        // last window gone the frame leaves full screen (its menus are the way on).
        if (!next)
            if (platform::MainFrameServices* frame = platform::mainFrame(); frame && frame->isFullScreen())
                frame->leaveFullScreen();
    }
    deleteLater();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    platform::Document* doc = frameDocument();
    if (m_destroying || !doc) {
        event->accept();
        return;
    }
    event->ignore();
    if (doc->frames().size() <= 1 && !doc->isClosing()) {
        // The document goes with its last window: unwritten work and then a modified document ask
        // first. The checks read the whole document: the wait cursor shows from the start.
        platform::BusyCursor busy;
        if (closeDespiteUnsavedWork(windowsOfTheArea(), {doc}) && doc->SaveModified())
            doc->OnCloseDocument();  // destroys this frame
    } else {
        destroyFrame();
    }
}

std::vector<CChildFrame*> CChildFrame::windowsOfTheArea() const
{
    std::vector<CChildFrame*> windows;
    if (QMdiArea* area = mdiArea())
        for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder))
            if (auto* child = dynamic_cast<CChildFrame*>(w))
                windows.push_back(child);
    if (windows.empty())
        windows.push_back(const_cast<CChildFrame*>(this));
    return windows;
}

void CChildFrame::showActivated()
{
    platform::Document* doc = frameDocument();
    if (!doc || doc->isClosing() || !m_render)
        return;
    for (int pane = 1; pane <= 8; ++pane)
        platform::setStatusPaneText(pane, "");
    // The views write their texts on activation.
    QFocusEvent activation(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(m_render->viewWidget(), &activation);
    auto* view = dynamic_cast<CMosk_2Dview*>(m_render);
    // The 2D documents' panels keep out of a 3D window's way (its tool buttons and its drawing)
    // and come back with a 2D window.
    CDLG_2DSpline_Setting::giveWayToA3DWindow(!view, view ? view->polygonDialog() : nullptr);
    if (view) {
        // Likewise the "3d curve" dialog, which belongs to a 3D window.
        curveDialogsStepAside();
        view->updateZoomStatus(view->m_lastMouse.x(), view->m_lastMouse.y());
        if (CDLG_2DSpline_Setting* panel = view->polygonDialog())
            panel->showOptionsInForce();
        // The active document's panel comes to the front of the others.
        raisePanel();
    }
}

void CChildFrame::raisePanel()
{
    if (auto* view = dynamic_cast<CMosk_2Dview*>(m_render))
        if (CDLG_2DSpline_Setting* panel = view->polygonDialog(); panel && panel->isVisible())
            platform::raiseWindow(panel);
}

void CChildFrame::documentRenamed()
{
    if (platform::Document* doc = frameDocument()) {
        m_title = doc->GetPathName();
        setWindowTitle(QString::fromStdString(m_title));
    }
}
