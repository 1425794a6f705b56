#pragma once
// The 2D option form (the command pane of a 2D window): the background colour of the 2D views,
// the colour map the lines are coloured with (chooser, colour-bar preview and colour range), the
// sizes of the view's arrow drawer and the "UI locker" that blocks the mouse in every 2D view.
#include <QPointer>

#include "platform/qt/DialogTemplate.h"
#include "platform/qt/DocView.h"

#include "doc2d/Mosk2DView.h"

class COptionFormView2d : public platform::TemplateForm, public platform::ViewBase {
public:
    static constexpr int IDC_BACKGROUND = 1561;
    static constexpr int IDC_COLOR_SET = 1552;
    static constexpr int IDC_COLOR_BAR = 1553;
    static constexpr int IDC_RANGE_LOW = 1554;
    static constexpr int IDC_RANGE_HIGH = 1555;
    static constexpr int IDC_ARROW_LENGTH = 1556;
    static constexpr int IDC_ARROW_DIAMETER = 1557;
    static constexpr int IDC_HEAD_LENGTH = 1558;
    static constexpr int IDC_HEAD_DIAMETER = 1559;
    static constexpr int IDC_DOUBLE_HEADS = 1560;
    static constexpr int IDC_UI_LOCKER = 1227;

    explicit COptionFormView2d(QWidget* parent = nullptr);
    QWidget* viewWidget() override { return this; }
    // Fills the colour-map chooser (the view's map type selected, "(Error)" for a type outside
    // 0..11) and sets the sliders' ranges and positions.
    void OnInitialUpdate() override;

    // Opens the colour dialog on the 2D background colour; OK applies the chosen colour.
    void onBackgroundClicked();
    // The chooser's selection became the view's colour map.
    void onSelchangeColorSet();
    // A user scroll of one of the sliders (`position` is the scrolled slider's new position).
    void OnHScroll(int id, int code, int position);
    void onDoubleHeads();
    void onUiLocker();
    // The colour range of the two range sliders onto the view's colour map (lines recoloured).
    void applyColorRange(int low, int high);
    // The four arrow sliders onto the view's arrow drawer.
    void applyArrowSizes();

    QPointer<CMosk_2Dview> m_pView;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
