#include "mesh3d/Mosk3DDoc.h"

#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/core/StatusPanes.h"

CMosk_3Ddoc::CMosk_3Ddoc() = default;

CMosk_3Ddoc::~CMosk_3Ddoc()
{
    delete m_pMesh;
}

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

bool CMosk_3Ddoc::SaveMesh(const std::string& path, const Enriched_polyhedron* mesh)
{
    // The view's camera rotation applies to a curve mesh's saved points; the view hands it over
    // once it has a trackball.
    return saveMeshFile(path, mesh, nullptr);
}
