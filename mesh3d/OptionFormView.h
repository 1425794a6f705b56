#pragma once
// The 3D option form (the command pane of a 3D window).
#include <QPointer>

#include "platform/qt/DialogTemplate.h"
#include "platform/qt/DocView.h"

#include "mesh3d/Mosk3DView.h"

class COptionFormView : public platform::TemplateForm, public platform::ViewBase {
public:
    explicit COptionFormView(QWidget* parent = nullptr);
    QWidget* viewWidget() override { return this; }

    QPointer<CMosk_3Dview> m_pView;
};
