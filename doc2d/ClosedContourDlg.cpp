#include "doc2d/ClosedContourDlg.h"

#include "res/Resources.h"

namespace {
const platform::DialogTemplate& contourTemplate()
{
    static const platform::DialogTemplate empty;
    const platform::DialogTemplate* t = res::dialogTemplate(res::IDD_CLOSED_CONTOUR);
    return t ? *t : empty;
}
}  // namespace

CDLG_ClosedContourDetection::CDLG_ClosedContourDetection(CMosk_2Dview* view, QWidget* owner)
    : platform::TemplateDialog(contourTemplate(), owner), m_pView(view)
{
    // OK and Cancel close it (the template's default handling); it exchanges no data.
    setModal(false);
    setWindowFlag(Qt::Tool, true);
}
