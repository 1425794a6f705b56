#pragma once
// The 3D document: the meshes of one 3D window and the tools that work on them.
//
// Ownership of the meshes: every mesh the document holds is either the current mesh m_pMesh or
// an entry of the pool m_meshPool (after a batch load the current mesh is also the pool's first
// entry). The document deletes each exactly once (releaseAllMeshes); before a mesh is deleted the
// view's GL objects and every tool holding it (parameterization, harmonic field, curve) drop it.
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/DocView.h"

class CDLG_Parametrization;
class CMosk_3Dview;
class Enriched_polyhedron;
class HarmonicField;
class MeshParameterization;

namespace doc3d {
constexpr int ID_LOAD_CAMERA_VIEW = 32897;
constexpr int ID_SAVE_CAMERA_VIEW = 32898;
constexpr int ID_BATCH_LOAD_MESH = 32914;
constexpr int ID_SAVE_2D_PROJECTION = 32929;
constexpr int ID_LOAD_ANOTHER_MESH = 32939;
constexpr int ID_PARAMETRIZATION = 33000;
constexpr int ID_SPACE_CURVE = 33026;
constexpr int ID_HARMONIC_BUILD = 33035;
}  // namespace doc3d

class CMosk_3Ddoc : public platform::Document {
public:
    CMosk_3Ddoc();
    ~CMosk_3Ddoc() override;

    bool OnNewDocument() override;
    // Loads "obj", "off" and "wrl" files (any case) through LoadMesh; "ply" reaches LoadMesh too,
    // which refuses it with its message. Any other extension fails without a message.
    bool OnOpenDocument(const std::string& path) override;
    // Asks "Overwrite original model?"; on OK writes the current mesh through SaveMesh.
    bool OnSaveDocument(const std::string& path);
    // Empties status-bar panes 1 to 8, leaves full screen when the main frame is in it, closes.
    void OnCloseDocument() override;

    // Writes `mesh` to `path` in the format of its extension ("off", "wrl", "obj", "ply2"),
    // with the view's camera rotation for the saved points; the mesh itself is not changed.
    // False, with a message, when nothing was written.
    bool SaveMesh(const std::string& path, const Enriched_polyhedron* mesh);

    // Commands (menu 129).
    void onFileSave() {}
    // Save As: the dialog proposes the document's file; once written the document stands for the
    // new one.
    void onFileSaveAs();
    void onLoadCameraView();
    void onSaveCameraView();
    // Asks first when work lies on the current mesh (goOnReplacingMeshes), then shows the file
    // dialog.
    void onLoadAnotherMesh();
    // Loads `path` in place of the current mesh; the current mesh stays when the load fails or
    // the user keeps the work on it.
    bool loadAnotherMesh(const std::string& path);
    // Makes `mesh` (owned from now on) the current mesh; the previous current mesh is released
    // (view and tools first) and deleted. When the user keeps the work that lies on the current
    // mesh (goOnReplacingMeshes), `mesh` is deleted instead and nothing changes: false.
    bool replaceCurrentMesh(Enriched_polyhedron* mesh);
    // Asks first when work lies on the current mesh (goOnReplacingMeshes), then shows the folder
    // dialog.
    void onBatchLoadMesh();
    // Loads every ".obj" file of `folder` into the pool (the first becomes the current mesh). The
    // meshes held so far stay when none loads or the user keeps the work that lies on them.
    void batchLoadMesh(const std::string& folder);
    // Every replacement of the document's meshes passes here before a mesh goes: work that lies
    // on them and no file holds (the curve on a surface, drawn on the current mesh) would go with
    // them, and the user is asked "<verb> anyway?" (No by default). A command asks before its
    // file dialog and is not asked again when it replaces the mesh. True to go on.
    bool goOnReplacingMeshes(const std::string& verb = "Load");
    void onSave2DProjection();
    void onSpaceCurve();
    // Creates the parameterization for the current mesh (once per mesh) and shows its dialog; a
    // mesh that is not a disk is refused with a message.
    void onParametrization();
    // Builds the harmonic field of the current mesh and shows its colours.
    void onHarmonicFieldBuild();

    // Deletes every mesh (current and pool) once, after the view and the tools dropped them.
    void releaseAllMeshes();
    // Tells the view and the tools that `mesh` is about to be deleted.
    void meshReleased(Enriched_polyhedron* mesh);

    CMosk_3Dview* m_pView = nullptr;  // set by the view when its GL set-up ran
    std::string m_meshPath;
    Enriched_polyhedron* m_pMesh = nullptr;        // the current mesh
    std::vector<Enriched_polyhedron*> m_meshPool;  // meshes of the last batch load
    float m_normalizeFactor = 1.0f;                // the scale handed to every load
    // The tools, for the mesh that was current when they were made; dropped with that mesh.
    std::unique_ptr<MeshParameterization> m_pParameterization;
    std::unique_ptr<HarmonicField> m_pHarmonicField;
    std::unique_ptr<CDLG_Parametrization> m_pParamDlg;
    // The space-curve tools of this document (its curves, the "3d curve" dialog, the curve bender
    // and the curve mesh), made by the curve layer on the first "space curve" command.
    std::shared_ptr<void> m_curveTools;

    CMosk_3Dview* view() const;

private:
    // While a command that was answered "go on" by goOnReplacingMeshes runs.
    class ReplacementAgreed;
    int m_replacementAgreed = 0;

    void registerCommands();
    void invalidateView();
    // A newly opened or loaded mesh: the view's camera fits it (a mesh about 1 unit across would
    // otherwise be a dot of one pixel).
    void fitViewToMesh();
};
