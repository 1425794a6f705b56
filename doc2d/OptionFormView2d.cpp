#include "doc2d/OptionFormView2d.h"

#include "res/Resources.h"

namespace {
const platform::DialogTemplate& formTemplate()
{
    static const platform::DialogTemplate empty;
    const platform::DialogTemplate* t = res::dialogTemplate(res::IDD_OPTION_FORM_2D);
    return t ? *t : empty;
}
}  // namespace

COptionFormView2d::COptionFormView2d(QWidget* parent) : platform::TemplateForm(formTemplate(), parent) {}
