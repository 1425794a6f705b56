#pragma once
// The 2D view (the render pane of a 2D window).
#include <QPointer>
#include <QWidget>

#include "platform/qt/DocView.h"

class COptionFormView2d;
class CDLG_PolygonAndRegion;
class CMosk_2Ddoc;

class CMosk_2Dview : public QWidget, public platform::ViewBase {
public:
    explicit CMosk_2Dview(QWidget* parent = nullptr);
    ~CMosk_2Dview() override;

    QWidget* viewWidget() override { return this; }
    CMosk_2Ddoc* document() const;

    // Links the view and its option form both ways; returns the form.
    COptionFormView2d* attachOptionView(COptionFormView2d* form);
    COptionFormView2d* optionView() const;

    // The modeless "Polygon and Region" dialog, null until created.
    CDLG_PolygonAndRegion* polygonDialog() const;
    CDLG_PolygonAndRegion* createPolygonDialog();

    int m_editMode = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<COptionFormView2d> m_pOptionView;
    QPointer<CDLG_PolygonAndRegion> m_pPolygonDlg;
};
