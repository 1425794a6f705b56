#include "mesh3d/Mosk3DView.h"

#include <QPainter>

#include "app/support/Stopwatch.h"

#include "app/support/AppSettings.h"
#include "mesh3d/OptionFormView.h"

CMosk_3Dview::CMosk_3Dview(QWidget* parent) : QWidget(parent)
{
    g_viewClock.go();  // the first view starts the shared clock
    setFocusPolicy(Qt::StrongFocus);
}

CMosk_3Dview::~CMosk_3Dview() = default;

COptionFormView* CMosk_3Dview::setOptionView(COptionFormView* form)
{
    m_pOptionView = form;
    if (form)
        form->m_pView = this;
    return form;
}

COptionFormView* CMosk_3Dview::optionView() const
{
    return m_pOptionView.data();
}

std::string CMosk_3Dview::gridTexturePath() const
{
    return startFolderPath("data/grid_100x100.jpg");
}

void CMosk_3Dview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const MoskFalAppSettings* s = currentAppSettings();
    const std::uint32_t c = s ? s->m_backColor : 0;
    p.fillRect(rect(), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
}
