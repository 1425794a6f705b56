#pragma once
// The 2D document: the line/polygon set of one 2D window and its control dialog.
#include <string>

#include "platform/qt/DocView.h"

class CMosk_2Dview;

class CMosk_2Ddoc : public platform::Document {
public:
    CMosk_2Ddoc();
    ~CMosk_2Ddoc() override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    // Leaves full screen first when the main frame is in it, then closes.
    void OnCloseDocument() override;

    // Shows the view's "Polygon and Region" dialog, creating it (and switching the view to
    // edit mode 3) when it does not exist yet, then repaints the view.
    void onShowSplineSetting();

    CMosk_2Dview* renderView() const;
};
