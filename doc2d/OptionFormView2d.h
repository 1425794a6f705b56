#pragma once
// The 2D option form (the command pane of a 2D window).
#include <QPointer>

#include "platform/qt/DialogTemplate.h"
#include "platform/qt/DocView.h"

#include "doc2d/Mosk2DView.h"

class COptionFormView2d : public platform::TemplateForm, public platform::ViewBase {
public:
    explicit COptionFormView2d(QWidget* parent = nullptr);
    QWidget* viewWidget() override { return this; }

    QPointer<CMosk_2Dview> m_pView;
};
