#pragma once
// The 3D document: the meshes of one 3D window.
#include <string>

#include "platform/qt/DocView.h"

class CMosk_3Ddoc : public platform::Document {
public:
    CMosk_3Ddoc();
    ~CMosk_3Ddoc() override;

    bool OnOpenDocument(const std::string& path) override;
    // Empties status-bar panes 1 to 8, leaves full screen when the main frame is in it, closes.
    void OnCloseDocument() override;
};
