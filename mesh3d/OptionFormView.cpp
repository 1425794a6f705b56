#include "mesh3d/OptionFormView.h"

#include "res/Resources.h"

namespace {
const platform::DialogTemplate& formTemplate()
{
    static const platform::DialogTemplate empty;
    const platform::DialogTemplate* t = res::dialogTemplate(res::IDD_OPTION_FORM_3D);
    return t ? *t : empty;
}
}  // namespace

COptionFormView::COptionFormView(QWidget* parent) : platform::TemplateForm(formTemplate(), parent) {}
