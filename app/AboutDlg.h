#pragma once
// The About box (dialog 100).
#include "platform/qt/DialogTemplate.h"

class CAboutDlg : public platform::TemplateDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
