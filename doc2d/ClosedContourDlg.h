#pragma once
// The modeless "Closed Contour Detection" dialog of a 2D view: OK and Cancel only.
#include "platform/qt/DialogTemplate.h"

class CMosk_2Dview;

class CDLG_ClosedContourDetection : public platform::TemplateDialog {
public:
    CDLG_ClosedContourDetection(CMosk_2Dview* view, QWidget* owner);

    CMosk_2Dview* m_pView;
};
