#include "mesh3d/Mosk3DDoc.h"

#include "platform/core/StatusPanes.h"

CMosk_3Ddoc::CMosk_3Ddoc() = default;
CMosk_3Ddoc::~CMosk_3Ddoc() = default;

bool CMosk_3Ddoc::OnOpenDocument(const std::string& path)
{
    return platform::Document::OnOpenDocument(path);
}

void CMosk_3Ddoc::OnCloseDocument()
{
    for (int i = 1; i <= 8; ++i)
        platform::setStatusPaneText(i, "");
    m_bClosing = true;
    if (platform::MainFrameServices* frame = platform::mainFrame(); frame && frame->isFullScreen())
        frame->leaveFullScreen();
    platform::Document::OnCloseDocument();
}
