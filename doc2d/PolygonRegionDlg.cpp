#include "doc2d/PolygonRegionDlg.h"

#include <QGuiApplication>
#include <QScreen>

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
}

void CDLG_PolygonAndRegion::onInitDialog()
{
    // Beside the 2D view: the right edge of the screen, below the top.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.right() - width() - 20, r.top() + 60);
    }
}
