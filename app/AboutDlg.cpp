/*
 * Builds the About box from its dialog template, or from an empty one when the resource lookup
 * yields null.
 */
#include "app/AboutDlg.h"

#include <QKeyEvent>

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

void CAboutDlg::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Return or Enter accepts; keys with modifiers go on to the base dialog.
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        accept();
        return;
    }
    platform::TemplateDialog::keyPressEvent(event);
}
