#pragma once
// The 2D view (the render pane of a 2D window): draws the document's line set and selection
// into an off-screen image, and drives the selection box with the mouse and the keyboard.
#include <memory>

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "platform/qt/DocView.h"

class COptionFormView2d;
class CDLG_PolygonAndRegion;
class CMosk_2Ddoc;
class CPseudoColorRGB;
class QKeyEvent;
class QPainter;

class CMosk_2Dview : public QWidget, public platform::ViewBase {
public:
    // Edit modes (mouse tools).
    static constexpr int kModeDrawCurve = 3;
    static constexpr int kModePick = 6;
    static constexpr int kModeMoveVertex = 7;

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

    // Screen (client pixels, y down) <-> model coordinates: screen = model * m_zoom + m_origin.
    QPointF screenToWorld(double sx, double sy) const;
    QPointF worldToScreen(double wx, double wy) const;
    // Sets zoom and origin and hands them to the line set and the selection's screen handles.
    void setTransform(float zoom, float originX, float originY);
    // Fits the line set's bounding box into the client area (kept fitted through resizes until
    // the transform is set otherwise). Nothing for an empty set.
    void fitToLines();

    // Draws the picture as the window shows it (background, lines, selection, rubber band).
    void render(QPainter& painter);
    // Repaints the window.
    void refresh() { update(); }

    // The keys of the view (arrows, Insert, Delete); the key is not consumed.
    void preTranslateKey(const QKeyEvent& event) override;

    CPseudoColorRGB& colorMap() { return *m_pColorMap; }
    // The background as red, green, blue in 0..1.
    void setBackground(const float rgb[3]);
    const float* background() const { return m_background; }

    int m_editMode = kModePick;
    float m_zoom = 1.0f;
    float m_origin[2] = {0.0f, 0.0f};

    // Mouse-tool state.
    QPoint m_lButtonDownPt;
    bool m_altAtPress = false;
    bool m_shiftAtPress = false;
    QPoint m_dragStart;
    QPoint m_dragLast;
    bool m_dragging = false;
    bool m_rubberBand = false;
    QRect m_dragRect;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void handleKey(int key);
    void applyHandleDrag(int code, const QPoint& from, const QPoint& to, bool shift);
    void applyFit();

    QPointer<COptionFormView2d> m_pOptionView;
    QPointer<CDLG_PolygonAndRegion> m_pPolygonDlg;
    std::unique_ptr<CPseudoColorRGB> m_pColorMap;
    float m_background[3] = {1.0f, 1.0f, 1.0f};
    bool m_keepFitted = false;
    QImage m_buffer;
};
