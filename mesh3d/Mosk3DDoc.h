#pragma once
// The 3D document: the meshes of one 3D window.
#include <string>

#include "platform/qt/DocView.h"

class Enriched_polyhedron;

class CMosk_3Ddoc : public platform::Document {
public:
    CMosk_3Ddoc();
    ~CMosk_3Ddoc() override;

    bool OnOpenDocument(const std::string& path) override;
    // Empties status-bar panes 1 to 8, leaves full screen when the main frame is in it, closes.
    void OnCloseDocument() override;

    // Writes `mesh` to `path` in the format of its extension ("off", "wrl", "obj", "ply2");
    // the mesh itself is not changed. False, with a message, when nothing was written.
    bool SaveMesh(const std::string& path, const Enriched_polyhedron* mesh);

    std::string m_meshPath;
    Enriched_polyhedron* m_pMesh = nullptr;  // the current mesh, owned
    float m_normalizeFactor = 1.0f;          // the scale handed to every load
};
