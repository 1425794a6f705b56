#pragma once
// The modeless "Polygon and Region" control dialog of a 2D view.
#include "platform/qt/DialogTemplate.h"

class CMosk_2Dview;

class CDLG_PolygonAndRegion : public platform::TemplateDialog {
public:
    CDLG_PolygonAndRegion(CMosk_2Dview* view, QWidget* owner);
    void onInitDialog() override;

    // A user scroll of the "Sample" slider; in the "draw curve" mode it sets the spline's
    // sampling step to position / 50.
    void onSampleScroll(int position);

    CMosk_2Dview* m_pView;
};
