#pragma once
// The 2D option form (the command pane of a 2D window): the background colour of the 2D view
// and the colour map the lines are coloured with.
#include <QPointer>

#include "platform/qt/DialogTemplate.h"
#include "platform/qt/DocView.h"

#include "doc2d/Mosk2DView.h"

class COptionFormView2d : public platform::TemplateForm, public platform::ViewBase {
public:
    static constexpr int IDC_COLOR_SET = 1552;
    static constexpr int IDC_BACKGROUND = 1561;

    explicit COptionFormView2d(QWidget* parent = nullptr);
    QWidget* viewWidget() override { return this; }
    // Fills the colour-map chooser and selects the view's map type.
    void OnInitialUpdate() override;

    // Opens the colour dialog on the background colour; OK applies the chosen colour.
    void onBackgroundClicked();
    // The chooser's selection became the view's colour map.
    void onSelchangeColorSet();

    QPointer<CMosk_2Dview> m_pView;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
