#include "doc2d/PolygonRegionDlg.h"

#include <QGuiApplication>
#include <QScreen>

#include "doc2d/Mosk2DView.h"
#include "polygon/PolygonGlobals.h"
#include "res/Resources.h"

namespace {
const platform::DialogTemplate& polygonRegionTemplate()
{
    static const platform::DialogTemplate empty;
    const platform::DialogTemplate* t = res::dialogTemplate(res::IDD_POLYGON_REGION);
    return t ? *t : empty;
}
}  // namespace

CDLG_PolygonAndRegion::CDLG_PolygonAndRegion(CMosk_2Dview* view, QWidget* owner)
    : platform::TemplateDialog(polygonRegionTemplate(), owner), m_pView(view)
{
    setModal(false);
    setWindowFlag(Qt::Tool, true);
    setSliderRange(res::IDC_SAMPLE_SLIDER, 1, 100);
    setSliderPos(res::IDC_SAMPLE_SLIDER, 50);
    enableItem(res::IDC_SAMPLE_SLIDER, true);
    onScroll(res::IDC_SAMPLE_SLIDER, [this](int code, int position) {
        if (code >= platform::SB_LINEUP && code <= platform::SB_ENDSCROLL)
            onSampleScroll(position);
    });
}

void CDLG_PolygonAndRegion::onInitDialog()
{
    // Beside the 2D view: the right edge of the screen, below the top.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.right() - width() - 20, r.top() + 60);
    }
}

void CDLG_PolygonAndRegion::onSampleScroll(int position)
{
    if (!m_pView || m_pView->m_editMode != CMosk_2Dview::kModeDrawCurve)
        return;
    g_splineSampleStep = static_cast<double>(static_cast<float>(position) / 50.0f);
    m_pView->refresh();
}
