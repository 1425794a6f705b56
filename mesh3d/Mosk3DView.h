#pragma once
// The 3D view (the render pane of a 3D window).
#include <string>

#include <QPointer>
#include <QWidget>

#include "platform/qt/DocView.h"

class COptionFormView;

class CMosk_3Dview : public QWidget, public platform::ViewBase {
public:
    explicit CMosk_3Dview(QWidget* parent = nullptr);
    ~CMosk_3Dview() override;

    QWidget* viewWidget() override { return this; }

    // Links the view and its option form both ways; returns the form.
    COptionFormView* setOptionView(COptionFormView* form);
    COptionFormView* optionView() const;

    // The grid texture, found from the folder the program started in (not the current
    // directory, which the file dialogs may change).
    std::string gridTexturePath() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<COptionFormView> m_pOptionView;
};
