#include "mesh3d/OptionFormView.h"

#include "res/Resources.h"

namespace {
const platform::DialogTemplate& formTemplate()
{
    static const platform::DialogTemplate empty;
    const platform::DialogTemplate* t = res::dialogTemplate(res::IDD_OPTION_FORM_3D);
    return t ? *t : empty;
}

constexpr int IDC_PICK_INFO = 1012;
}  // namespace

COptionFormView::COptionFormView(QWidget* parent) : platform::TemplateForm(formTemplate(), parent) {}

void COptionFormView::showPickInfo(const std::string& text)
{
    m_pickInfo = text;
    setItemText(IDC_PICK_INFO, text);
}

void COptionFormView::onTransparency()
{
    if (!m_pView)
        return;
    RenderStyle& s = m_pView->m_style;
    s.blend = !s.blend;
    m_pView->setAlpha(s.blend ? 0.5f : 1.0f);
    m_pView->repaintNow();
}
