#include "doc2d/Mosk2DDoc.h"

#include "doc2d/Mosk2DView.h"
#include "doc2d/PolygonRegionDlg.h"

CMosk_2Ddoc::CMosk_2Ddoc() = default;
CMosk_2Ddoc::~CMosk_2Ddoc() = default;

bool CMosk_2Ddoc::OnNewDocument()
{
    return true;
}

bool CMosk_2Ddoc::OnOpenDocument(const std::string& path)
{
    return platform::Document::OnOpenDocument(path);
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
