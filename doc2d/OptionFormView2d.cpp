#include "doc2d/OptionFormView2d.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/support/AppSettings.h"
#include "app/support/PseudoColor.h"
#include "app/support/gl/GLDraw.h"
#include "doc2d/Mosk2DDoc.h"
#include "linedrawing/MultiPolygon.h"
#include "platform/core/DialogBackend.h"
#include "res/Resources.h"

namespace {

const platform::DialogTemplate& formTemplate()
{
    static const platform::DialogTemplate empty;
    const platform::DialogTemplate* t = res::dialogTemplate(res::IDD_OPTION_FORM_2D);
    return t ? *t : empty;
}

const char* const kColorSetNames[CPseudoColorRGB::kTypeCount] = {
    "Jet", "Hot", "Cool", "Bone", "Flag", "Zebra", "Space Jet", "Jet Isoline", "Spring", "Summer", "Autumn", "Winter"};

}  // namespace

COptionFormView2d::COptionFormView2d(QWidget* parent) : platform::TemplateForm(formTemplate(), parent)
{
    onSelChange(IDC_COLOR_SET, [this] { onSelchangeColorSet(); });
    if (QWidget* preview = item(IDC_BACKGROUND))
        preview->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    OnInitialUpdate();
}

void COptionFormView2d::OnInitialUpdate()
{
    resetContent(IDC_COLOR_SET);
    for (const char* name : kColorSetNames)
        addString(IDC_COLOR_SET, name);
    int type = 0;
    if (m_pView)
        type = m_pView->colorMap().type();
    else if (const MoskFalAppSettings* settings = currentAppSettings())
        type = settings->m_pseudoColorType;
    if (type >= 0 && type < CPseudoColorRGB::kTypeCount)
        setCurSel(IDC_COLOR_SET, type);
    else
        setItemText(IDC_COLOR_SET, "(Error)");
}

void COptionFormView2d::onBackgroundClicked()
{
    MoskFalAppSettings* settings = currentAppSettings();
    const std::uint32_t initial = settings ? settings->m_backColor : 0xFFFFFFu;
    const std::optional<std::uint32_t> chosen = platform::dialogBackend().chooseColor(initial);
    if (!chosen)
        return;
    if (settings)
        settings->m_backColor = *chosen;
    if (m_pView) {
        float rgb[3];
        colorRefToRGB(rgb, *chosen);
        m_pView->setBackground(rgb);
    }
    update();
}

void COptionFormView2d::onSelchangeColorSet()
{
    const std::string text = itemText(IDC_COLOR_SET);
    int type = -1;
    for (int i = 0; i < CPseudoColorRGB::kTypeCount; ++i)
        if (text == kColorSetNames[i])
            type = i;
    if (type < 0)
        return;
    if (MoskFalAppSettings* settings = currentAppSettings())
        settings->m_pseudoColorType = type;
    if (!m_pView)
        return;
    m_pView->colorMap().setType(type);
    if (CMosk_2Ddoc* doc = m_pView->document(); doc && doc->lines()->getLineNum() > 0)
        doc->lines()->colorizeLines(m_pView->colorMap());
    m_pView->update();
}

void COptionFormView2d::paintEvent(QPaintEvent* event)
{
    TemplateForm::paintEvent(event);
    QWidget* preview = item(IDC_BACKGROUND);
    if (!preview)
        return;
    std::uint32_t c = 0xFFFFFFu;
    if (const MoskFalAppSettings* settings = currentAppSettings())
        c = settings->m_backColor;
    QPainter p(this);
    p.fillRect(preview->geometry(), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
}

void COptionFormView2d::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        if (QWidget* preview = item(IDC_BACKGROUND);
            preview && preview->geometry().contains(event->position().toPoint()))
            onBackgroundClicked();
    TemplateForm::mouseReleaseEvent(event);
}
