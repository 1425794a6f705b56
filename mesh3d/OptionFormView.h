#pragma once
// The 3D option form (the command pane of a 3D window).
#include <string>

#include <QPointer>

#include "platform/qt/DialogTemplate.h"
#include "platform/qt/DocView.h"

#include "mesh3d/Mosk3DView.h"

class COptionFormView : public platform::TemplateForm, public platform::ViewBase {
public:
    explicit COptionFormView(QWidget* parent = nullptr);
    QWidget* viewWidget() override { return this; }

    // The picking text of the view, shown in the info field.
    void showPickInfo(const std::string& text);
    const std::string& pickInfo() const { return m_pickInfo; }
    // Transparency on (blending, alpha 0.5) or off (alpha 1), then a repaint.
    void onTransparency();

    QPointer<CMosk_3Dview> m_pView;

private:
    std::string m_pickInfo;
};
