#include "doc2d/Mosk2DDoc.h"

#include <algorithm>
#include <cctype>

#include "doc2d/Mosk2DView.h"
#include "doc2d/PolygonRegionDlg.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"

namespace {

std::string lowerExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

constexpr double kQuarterTurn = 1.5707963267948966;

}  // namespace

CMosk_2Ddoc::CMosk_2Ddoc()
    : m_pLines(std::make_unique<CMultiPolygon>()), m_pSelection(std::make_unique<CSelectionBox>())
{
    m_pSelection->clearSelection();
    m_pLines->reset();
    m_pLines->setViewTransform(1.0f, 0.0f, 0.0f);
    m_pSelection->setOwner(m_pLines.get());
    m_pLines->m_pSelBox = m_pSelection.get();
    registerSelectionCommands();
}

CMosk_2Ddoc::~CMosk_2Ddoc()
{
    // The set first (it only points at the box), then the box.
    m_pLines.reset();
    m_pSelection.reset();
}

bool CMosk_2Ddoc::OnNewDocument()
{
    m_path.clear();
    return true;
}

bool CMosk_2Ddoc::OnOpenDocument(const std::string& path)
{
    if (!platform::Document::OnOpenDocument(path))
        return false;
    m_path = path;
    m_ext = lowerExtension(path);
    if (m_ext == "sply") {
        m_pLines->loadPolygonsFile(path.c_str(), false);
    } else if (m_ext == "arc") {
        // No image is shown under the lines, so the file's y axis is flipped about 0.
        m_pLines->loadArcFile(path.c_str(), false, 0);
    } else {
        return true;
    }
    m_pSelection->clearSelection();
    if (CMosk_2Dview* view = renderView())
        view->fitToLines();
    return true;
}

void CMosk_2Ddoc::OnCloseDocument()
{
    m_bClosing = true;
    if (platform::MainFrameServices* frame = platform::mainFrame(); frame && frame->isFullScreen())
        frame->leaveFullScreen();
    platform::Document::OnCloseDocument();
}

CMosk_2Dview* CMosk_2Ddoc::renderView() const
{
    for (platform::ViewBase* v : views())
        if (auto* view = dynamic_cast<CMosk_2Dview*>(v))
            return view;
    return nullptr;
}

void CMosk_2Ddoc::onShowSplineSetting()
{
    CMosk_2Dview* view = renderView();
    if (!view)
        return;
    if (CDLG_PolygonAndRegion* dlg = view->polygonDialog()) {
        dlg->show();
        dlg->raise();
    } else {
        view->m_editMode = 3;
        view->createPolygonDialog();
    }
    view->update();
}

void CMosk_2Ddoc::clearPick()
{
    m_pSelection->clearSelection();
    m_pickedLine = -1;
    m_pickedVertex = -1;
}

void CMosk_2Ddoc::repaintView()
{
    if (CMosk_2Dview* view = renderView())
        view->refresh();
}

void CMosk_2Ddoc::registerSelectionCommands()
{
    using namespace doc2d_cmd;
    CSelectionBox* sel = m_pSelection.get();
    auto add = [this](int id, std::function<void()> op, std::function<bool()> enabled) {
        onCommand(id, [this, op] {
            op();
            repaintView();
        });
        onUpdate(id, [enabled](platform::CmdUI& ui) { ui.enable(enabled()); });
    };
    auto atLeastOne = [sel] { return sel->getSelectedNum() >= 1; };
    auto alignable = [sel] { return sel->getSelectedNum() >= 2 && sel->groupMode() == 0; };
    auto distributable = [sel] { return sel->getSelectedNum() >= 3 && sel->groupMode() == 0; };

    add(
        ID_ANCHOR_UPPER_LEFT, [sel] { sel->setAnchorToHandle(0); }, atLeastOne);
    add(
        ID_ANCHOR_LOWER_LEFT, [sel] { sel->setAnchorToHandle(2); }, atLeastOne);
    add(
        ID_ANCHOR_LOWER_RIGHT, [sel] { sel->setAnchorToHandle(4); }, atLeastOne);
    add(
        ID_ANCHOR_UPPER_RIGHT, [sel] { sel->setAnchorToHandle(6); }, atLeastOne);
    add(
        ID_ANCHOR_CENTER, [sel] { sel->setAnchorToCenter(); }, atLeastOne);
    add(
        ID_ANCHOR_FIRST_VERTEX, [sel] { sel->setAnchorToFirstVertex(); }, atLeastOne);
    add(
        ID_ALIGN_LEFTS, [sel] { sel->alignLefts(); }, alignable);
    add(
        ID_ALIGN_RIGHTS, [sel] { sel->alignRights(); }, alignable);
    add(
        ID_ALIGN_CENTERS, [sel] { sel->alignCenters(); }, alignable);
    add(
        ID_ALIGN_TOPS, [sel] { sel->alignTops(); }, alignable);
    add(
        ID_ALIGN_BOTTOMS, [sel] { sel->alignBottoms(); }, alignable);
    add(
        ID_ALIGN_MIDDLES, [sel] { sel->alignMiddles(); }, alignable);
    add(
        ID_ALIGN_CENTERS_XY, [sel] { sel->alignCentersXY(); }, alignable);
    add(
        ID_ALIGN_ON_FIRST, [sel] { sel->alignOnFirst(false); }, alignable);
    add(
        ID_DISTRIBUTE_HORZ, [sel] { sel->distributeHorizontally(); }, distributable);
    add(
        ID_DISTRIBUTE_VERT, [sel] { sel->distributeVertically(); }, distributable);
    add(
        ID_LEFT_TURN_90, [sel] { sel->rotateSelection(-kQuarterTurn); }, atLeastOne);
    add(
        ID_RIGHT_TURN_90, [sel] { sel->rotateSelection(kQuarterTurn); }, atLeastOne);
}
