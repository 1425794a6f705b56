#include "app/AboutDlg.h"

#include "res/Resources.h"

namespace {
const platform::DialogTemplate& aboutTemplate()
{
    static const platform::DialogTemplate empty;
    const platform::DialogTemplate* t = res::dialogTemplate(res::IDD_ABOUTBOX);
    return t ? *t : empty;
}
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : platform::TemplateDialog(aboutTemplate(), parent) {}
