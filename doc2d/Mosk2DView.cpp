#include "doc2d/Mosk2DView.h"

#include <QPainter>

#include "app/support/Stopwatch.h"

#include "doc2d/Mosk2DDoc.h"
#include "doc2d/OptionFormView2d.h"
#include "doc2d/PolygonRegionDlg.h"

CMosk_2Dview::CMosk_2Dview(QWidget* parent) : QWidget(parent)
{
    g_viewClock.go();  // the first view starts the shared clock
    setFocusPolicy(Qt::StrongFocus);
}

CMosk_2Dview::~CMosk_2Dview()
{
    delete m_pPolygonDlg.data();
}

COptionFormView2d* CMosk_2Dview::optionView() const
{
    return m_pOptionView.data();
}

CDLG_PolygonAndRegion* CMosk_2Dview::polygonDialog() const
{
    return m_pPolygonDlg.data();
}

CMosk_2Ddoc* CMosk_2Dview::document() const
{
    return dynamic_cast<CMosk_2Ddoc*>(GetDocument());
}

COptionFormView2d* CMosk_2Dview::attachOptionView(COptionFormView2d* form)
{
    m_pOptionView = form;
    if (form)
        form->m_pView = this;
    return form;
}

CDLG_PolygonAndRegion* CMosk_2Dview::createPolygonDialog()
{
    if (!m_pPolygonDlg) {
        QWidget* owner = platform::mainFrame() ? platform::mainFrame()->mainWidget() : window();
        m_pPolygonDlg = new CDLG_PolygonAndRegion(this, owner);
        m_pPolygonDlg->show();
    }
    return m_pPolygonDlg;
}

void CMosk_2Dview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}
