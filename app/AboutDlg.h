#pragma once
// The About box (dialog 100).
#include "platform/qt/DialogTemplate.h"

class CAboutDlg : public platform::TemplateDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    // The box has no OK button: Enter closes it like Escape does.
    void keyPressEvent(QKeyEvent* event) override;
};
