/*
 * Holds the meshes of one 3D window, the current mesh m_pMesh and the pool m_meshPool filled by a
 * batch load, and routes the window's menu commands to handlers that load, save, replace and
 * analyse them. Every load path (open, load another, batch) reads through LoadMesh with
 * m_normalizeFactor and then has the view fit the new mesh. A replacement first passes
 * goOnReplacingMeshes, and the ReplacementAgreed counter keeps one command from asking twice.
 * Before any mesh is deleted, meshReleased lets the hooks, the parameterization with its dialog,
 * the harmonic field and the view drop it. The view is reached through m_pView, which the view
 * sets once its GL set-up ran, or else by searching the document's views.
 */
#include "mesh3d/Mosk3DDoc.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/AppSettings.h"
#include "support/FileDialogs.h"
#include "support/Messages.h"
#include "support/Paths.h"
#include "mesh3d/CameraFiles.h"
#include "mesh3d/HarmonicField.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ParametrizationDlg.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "mesh3d/core/MeshParameterization.h"
#include "platform/core/DialogBackend.h"
#include "platform/core/StatusPanes.h"
#include "platform/core/Text.h"
#include "platform/qt/BusyCursor.h"
#include "res/Resources.h"

CMosk_3Ddoc::CMosk_3Ddoc()
{
    // Commands are bound once, when the document is made, each to a lambda that captures this
    // document.
    registerCommands();
}

CMosk_3Ddoc::~CMosk_3Ddoc()
{
    // The dialog and the curve tools go before the meshes. With m_pParamDlg already null,
    // meshReleased does not hand the dialog a null parameterization, and the curve tools are
    // destroyed while the meshes they refer to still exist.
    if (!m_meshPool.empty())
        std::printf("~ %d meshes in the pool.\n", static_cast<int>(m_meshPool.size()));
    m_pParamDlg.reset();
    m_curveTools.reset();
    releaseAllMeshes();
}

void CMosk_3Ddoc::registerCommands()
{
    using namespace doc3d;
    onCommand(res::ID_FILE_SAVE, [this] { onFileSave(); });
    onCommand(res::ID_FILE_SAVE_AS, [this] { onFileSaveAs(); });
    onCommand(ID_LOAD_CAMERA_VIEW, [this] { onLoadCameraView(); });
    onCommand(ID_SAVE_CAMERA_VIEW, [this] { onSaveCameraView(); });
    onCommand(ID_LOAD_ANOTHER_MESH, [this] { onLoadAnotherMesh(); });
    onCommand(ID_BATCH_LOAD_MESH, [this] { onBatchLoadMesh(); });
    onCommand(ID_SAVE_2D_PROJECTION, [this] { onSave2DProjection(); });
    onCommand(ID_SPACE_CURVE, [this] { onSpaceCurve(); });
    onCommand(ID_PARAMETRIZATION, [this] { onParametrization(); });
    onCommand(ID_HARMONIC_BUILD, [this] { onHarmonicFieldBuild(); });
    onUpdate(ID_SPACE_CURVE,
             [](platform::CmdUI& ui) { ui.enable(static_cast<bool>(mesh3DViewHooks().spaceCurveCommand)); });
}

CMosk_3Dview* CMosk_3Ddoc::view() const
{
    // m_pView is set only by a view whose GL set-up succeeded; until then the first CMosk_3Dview
    // among the document's views is returned, or null when there is none.
    if (m_pView)
        return m_pView;
    for (platform::ViewBase* v : views())
        if (auto* view = dynamic_cast<CMosk_3Dview*>(v))
            return view;
    return nullptr;
}

void CMosk_3Ddoc::invalidateView()
{
    if (CMosk_3Dview* v = view())
        v->repaintNow();
}

bool CMosk_3Ddoc::OnNewDocument()
{
    m_meshPath.clear();
    return true;
}

bool CMosk_3Ddoc::OnOpenDocument(const std::string& path)
{
    // The base open must succeed first. m_meshPath is then set even when the extension check or
    // the load below fails.
    if (!platform::Document::OnOpenDocument(path))
        return false;
    m_meshPath = path;
    const std::string ext = getFileExtension(path);
    // Only these four extension strings reach LoadMesh; any other returns false here without a
    // message.
    if (ext != "obj" && ext != "off" && ext != "wrl" && ext != "ply")
        return false;
    if (!LoadMesh(path, m_pMesh, true, m_normalizeFactor, true))
        return false;
    fitViewToMesh();
    return true;
}

void CMosk_3Ddoc::fitViewToMesh()
{
    if (CMosk_3Dview* v = view())
        v->fitMeshInView();
}

bool CMosk_3Ddoc::OnSaveDocument(const std::string& path)
{
    // Cancel returns false and writes nothing, which Save As relies on to keep the document's
    // file.
    if (!frameworkOkCancel("Overwrite original model?"))
        return false;
    return SaveMesh(path, m_pMesh);
}

void CMosk_3Ddoc::OnCloseDocument()
{
    platform::BusyCursor busy;
    // Panes 1 to 8 are emptied, and m_bClosing is set before the base close runs, so teardown sees
    // the document as closing while it proceeds.
    for (int i = 1; i <= 8; ++i)
        platform::setStatusPaneText(i, "");
    m_bClosing = true;
    // Full screen stays while other windows do: the window frame leaves it with the last window.
    platform::Document::OnCloseDocument();
}

bool CMosk_3Ddoc::SaveMesh(const std::string& path, const Enriched_polyhedron* mesh)
{
    platform::BusyCursor busy;  // a large mesh takes seconds to write
    // The identity is used when there is no view or trackball, so the points are then written
    // unturned. The trackball's 3x3 is copied row by row, R[i][j] = M.m[3i+j].
    double R[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (CMosk_3Dview* v = view(); v && v->trackball()) {
        Matrix3x3 M;
        v->trackball()->getRotation3x3(M);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                R[i][j] = M.m[3 * i + j];
    }
    return saveMeshFile(path, mesh, R);
}

void CMosk_3Ddoc::onFileSaveAs()
{
    platform::FileDialogRequest r;
    r.mode = platform::FileDialogRequest::Mode::Save;
    r.title = "Save As";
    r.filters = {{"OBJ Files (*.obj)", {"*.obj"}},
                 {"OFF Files (*.off)", {"*.off"}},
                 {"WRL Files (*.wrl)", {"*.wrl"}},
                 {"PLY2 Files (*.ply2)", {"*.ply2"}}};
    r.initialName = m_meshPath;
    r.overwritePrompt = true;
    const std::optional<std::string> chosen = platform::dialogBackend().getFile(r);
    // A cancelled dialog or an empty name does nothing.
    if (!chosen || chosen->empty())
        return;
    // Written, the document stands for the new file, as after any Save As: its window's title,
    // the Window menu and the recent-file list name it, the mesh holds it and the next Save As
    // proposes it. "Cancel" to the question writes nothing and the document keeps its file.
    if (!OnSaveDocument(*chosen))
        return;
    // The absolute path is stored, so the title, the mesh name and the next Save As all name the
    // same file.
    m_meshPath = absoluteFilePath(*chosen);
    if (m_pMesh)
        m_pMesh->m_name = m_meshPath;
    renameTo(m_meshPath, true);
}

// ---- meshes

void CMosk_3Ddoc::meshReleased(Enriched_polyhedron* mesh)
{
    if (!mesh)
        return;
    // The order is: the hook first, then the parameterization (the dialog is detached before the
    // object it shows is destroyed), then the harmonic field, then the view.
    if (mesh3DViewHooks().meshReleased)
        mesh3DViewHooks().meshReleased(*this, mesh);
    if (m_pParameterization && m_pParameterization->source() == mesh) {
        if (m_pParamDlg)
            m_pParamDlg->setParameterization(nullptr);
        m_pParameterization.reset();
    }
    if (m_pHarmonicField && m_pHarmonicField->mesh() == mesh) {
        CMosk_3Dview* v = view();
        // The field's GL buffer is released only when the view's context can be made current; the
        // view's pointer to the field is cleared in any case, so it never draws a destroyed field.
        if (v && v->makeCurrent())
            m_pHarmonicField->releaseBuffer();
        if (v)
            v->m_pHarmonicField = nullptr;
        m_pHarmonicField.reset();
    }
    // A view showing this mesh drops its GL objects and its pick state.
    if (CMosk_3Dview* v = view(); v && v->currentMesh() == mesh)
        v->meshChanged();
}

void CMosk_3Ddoc::releaseAllMeshes()
{
    // After a batch load m_pMesh is also the pool's first entry, so it is added only when absent;
    // otherwise it would be released and deleted twice.
    std::vector<Enriched_polyhedron*> all = m_meshPool;
    if (m_pMesh && std::find(all.begin(), all.end(), m_pMesh) == all.end())
        all.push_back(m_pMesh);
    // Every mesh is released before any is deleted, and the members are cleared before the
    // deletes, so nothing reached from them points at a freed mesh.
    for (Enriched_polyhedron* mesh : all)
        meshReleased(mesh);
    m_meshPool.clear();
    m_pMesh = nullptr;
    for (Enriched_polyhedron* mesh : all)
        delete mesh;
}

// Marks the span of a command whose replacement of the meshes the user agreed to.
class CMosk_3Ddoc::ReplacementAgreed {
public:
    // A counter rather than a flag, so nested scopes agree until the outermost one ends.
    explicit ReplacementAgreed(CMosk_3Ddoc& doc) : m_doc(doc) { ++m_doc.m_replacementAgreed; }
    ~ReplacementAgreed() { --m_doc.m_replacementAgreed; }
    ReplacementAgreed(const ReplacementAgreed&) = delete;
    ReplacementAgreed& operator=(const ReplacementAgreed&) = delete;

private:
    CMosk_3Ddoc& m_doc;
};

bool CMosk_3Ddoc::goOnReplacingMeshes(const std::string& verb)
{
    // Inside an agreed command, no second question is asked. Without a hook, replacement always
    // goes on.
    if (m_replacementAgreed > 0)
        return true;
    const auto& ask = mesh3DViewHooks().replaceMeshesDespiteWork;
    return !ask || ask(*this, verb);
}

bool CMosk_3Ddoc::loadAnotherMesh(const std::string& path)
{
    Enriched_polyhedron* loaded = nullptr;
    // When the load fails, the current mesh is left as it was.
    if (!LoadMesh(path, loaded, true, m_normalizeFactor, true) || !loaded)
        return false;
    if (!replaceCurrentMesh(loaded))
        return false;
    fitViewToMesh();
    return true;
}

bool CMosk_3Ddoc::replaceCurrentMesh(Enriched_polyhedron* loaded)
{
    Enriched_polyhedron* old = m_pMesh;
    // Replacing a mesh with itself changes nothing and deletes nothing.
    if (old == loaded)
        return true;
    if (!goOnReplacingMeshes()) {
        // When refused, the new mesh is deleted here, so a caller must not use it after a false
        // return.
        delete loaded;
        return false;
    }
    if (old) {
        meshReleased(old);
        // The old mesh is erased from the pool too, so releaseAllMeshes never deletes it a second
        // time; other pool entries stay.
        m_meshPool.erase(std::remove(m_meshPool.begin(), m_meshPool.end(), old), m_meshPool.end());
        m_pMesh = nullptr;
        delete old;
    }
    m_pMesh = loaded;
    if (mesh3DViewHooks().currentMeshReplaced)
        mesh3DViewHooks().currentMeshReplaced(*this);
    return true;
}

void CMosk_3Ddoc::onLoadAnotherMesh()
{
    if (!goOnReplacingMeshes("Load"))
        return;
    // The scope covers the dialog and the load, so replaceCurrentMesh, reached through
    // loadAnotherMesh, goes on without asking again.
    const ReplacementAgreed agreed(*this);
    platform::FileDialogRequest r;
    r.mode = platform::FileDialogRequest::Mode::Open;
    r.title = "Open Mesh";
    if (const MoskFalAppSettings* s = currentAppSettings())
        r.filters = filtersFromFilterString(s->m_meshFilter);
    // An empty start folder is passed when the current directory is remembered.
    r.startFolder = g_rememberCurrentDirectory ? std::string() : openDialogDataFolder();
    r.fileMustExist = true;
    const std::optional<std::string> chosen = platform::dialogBackend().getFile(r);
    if (chosen && !chosen->empty())
        loadAnotherMesh(*chosen);
    invalidateView();
}

void CMosk_3Ddoc::batchLoadMesh(const std::string& folder)
{
    std::vector<std::string> files;
    // Only ".obj" files are listed. Sorting fixes the pool's order and makes the alphabetically
    // first file the current mesh.
    listFilesWithExtension(folder, "obj", files);
    if (files.empty())
        return;
    std::sort(files.begin(), files.end());
    std::vector<Enriched_polyhedron*> loaded;
    loaded.reserve(files.size());
    for (const std::string& file : files) {
        Enriched_polyhedron* mesh = nullptr;
        if (LoadMesh(file, mesh, true, m_normalizeFactor, true) && mesh)
            loaded.push_back(mesh);
        else
            showInfoMessage("error occur when loading mesh from : %s", file.c_str());
    }
    const int count = static_cast<int>(loaded.size());
    // With nothing loaded, no question is asked, the meshes held stay, and the count printed is 0.
    if (count > 0 && !goOnReplacingMeshes()) {
        // The work on the meshes held is kept: the new ones go, and nothing was loaded.
        for (Enriched_polyhedron* mesh : loaded)
            delete mesh;
        return;
    }
    if (count > 0) {
        // The meshes held so far go only once the new ones are in hand.
        releaseAllMeshes();
        m_meshPool = std::move(loaded);
        // The current mesh and the pool's first entry are the same object, which releaseAllMeshes
        // accounts for.
        m_pMesh = m_meshPool.front();
        // As for every other replacement of the current mesh: what depends on it (the curve on
        // a surface) is given the new one.
        if (mesh3DViewHooks().currentMeshReplaced)
            mesh3DViewHooks().currentMeshReplaced(*this);
        fitViewToMesh();
    }
    std::printf("%d mesh files have been loaded.\n", count);
    invalidateView();
}

void CMosk_3Ddoc::onBatchLoadMesh()
{
    if (!goOnReplacingMeshes("Load"))
        return;
    const ReplacementAgreed agreed(*this);
    std::error_code ec;
    // The error code keeps a failing current_path from throwing; the folder dialog then starts at
    // a relative "mesh".
    setBrowseFolderStart((std::filesystem::current_path(ec) / "mesh").string());
    std::string folder;
    if (!browseForFolder(folder, "请指定存放.obj/off/wrl的文件目录") || folder.empty())
        return;
    batchLoadMesh(folder);
}

// ---- camera view and projection files

void CMosk_3Ddoc::onSaveCameraView()
{
    CMosk_3Dview* v = view();
    std::string path;
    // With no view, no file is chosen; the dialog starts in the "view" folder under
    // g_dataRootFolder.
    if (!v || !saveFileDialog(path, "cmv", "Save Camera View", g_dataRootFolder + "view\\") || path.empty())
        return;
    std::ofstream out(path);
    if (!out) {
        frameworkMessageBox(platform::formatString("Cannot open file: %s!", path.c_str()));
        return;
    }
    writeCameraView(out, v->currentCamera());
}

void CMosk_3Ddoc::onLoadCameraView()
{
    CMosk_3Dview* v = view();
    std::string path;
    if (!v || !openFileDialog(path, "cmv", "Load Camera View", g_dataRootFolder + "view\\") || path.empty())
        return;
    std::ifstream in(path);
    if (!in) {
        frameworkMessageBox(platform::formatString("Cannot open file: %s!", path.c_str()));
        return;
    }
    std::string error;
    // A read error is reported with the path. The view repaints either way, because the camera may
    // have been partly read.
    if (!readCameraView(in, v->currentCamera(), error))
        showErrorMessage("%s: %s", path.c_str(), error.c_str());
    invalidateView();
}

void CMosk_3Ddoc::onSave2DProjection()
{
    CMosk_3Dview* v = view();
    if (!v)
        return;
    if (m_pMesh) {
        std::ofstream out;
        // saveFileStream opens the stream; a stream left closed means the user cancelled and
        // nothing is written.
        saveFileStream(out, "vprj", "Save Mesh Vertices Projection", openDialogDataFolder());
        if (out.is_open() && out.good()) {
            Matrix3x3 R;
            v->trackball()->getRotation3x3(R);
            writeVertexProjection(out, *m_pMesh, v->cameraMatrices(), R);
        }
    }
    invalidateView();
}

void CMosk_3Ddoc::onSpaceCurve()
{
    if (mesh3DViewHooks().spaceCurveCommand)
        mesh3DViewHooks().spaceCurveCommand(*this);
    invalidateView();
}

// ---- tools

void CMosk_3Ddoc::onParametrization()
{
    if (!m_pMesh)
        return;
    // The parameterization is made once and reused until meshReleased drops it with its mesh. A
    // mesh that is not a disk is not stored, so the next command checks it again.
    if (!m_pParameterization) {
        auto param = std::make_unique<MeshParameterization>(m_pMesh);
        std::string why;
        if (!param->isDisk(&why)) {
            showErrorMessage("%s", why.c_str());
            return;
        }
        m_pParameterization = std::move(param);
    }
    if (!m_pParamDlg) {  // owned by the document, a tool window above the view's window
        // The dialog is made once, with the view as its parent.
        m_pParamDlg = std::make_unique<CDLG_Parametrization>(view());
        if (CMosk_3Dview* v = view())
            v->keepAboveMainWindow(m_pParamDlg.get());
    }
    // The dialog is rebound only when it shows another parameterization, such as after the old one
    // was dropped.
    if (m_pParamDlg->parameterization() != m_pParameterization.get())
        m_pParamDlg->setParameterization(m_pParameterization.get());
    m_pParamDlg->show();
    m_pParamDlg->raise();
    invalidateView();
}

void CMosk_3Ddoc::onHarmonicFieldBuild()
{
    if (!m_pMesh)
        return;
    // The field object is kept across builds; each command calls build again on it.
    if (!m_pHarmonicField)
        m_pHarmonicField = std::make_unique<HarmonicField>(m_pMesh);
    // After a failed build, the colours uploaded for an earlier build are released and the view
    // stops drawing them.
    if (!m_pHarmonicField->build()) {
        // The colours of an earlier build do not belong to the failed field any more.
        if (CMosk_3Dview* v = view()) {
            if (v->makeCurrent())
                m_pHarmonicField->releaseBuffer();
            v->m_pHarmonicField = nullptr;
        }
        invalidateView();
        showErrorMessage("The harmonic field could not be solved on this mesh.");
        return;
    }
    // Colours are uploaded and shown only when the view's context can be made current; otherwise
    // the view keeps no pointer to the field and draws the plain mesh.
    if (CMosk_3Dview* v = view(); v && v->makeCurrent()) {
        m_pHarmonicField->uploadColors(*v->m_pColorMap);
        v->m_pHarmonicField = m_pHarmonicField.get();
    }
    invalidateView();
}
