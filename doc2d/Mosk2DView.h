#pragma once
// The 2D view (the render pane of a 2D window). It paints the image, the document's line set,
// the outline being drawn, the selection, the tool overlays and the synthesis canvas into an
// off-screen image that is copied to the window in one step; it zooms (wheel, right drag), pans
// (middle drag) and resets (right double-click); and it runs the ten mouse tools (edit modes) and
// the view's keys.
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "doc2d/RecordResults.h"
#include "platform/qt/DocView.h"

class CDLG_ClosedContourDetection;
class CGLArrow;
class COptionFormView2d;
class CDLG_2DSpline_Setting;
class CMosk_2Ddoc;
class CPolygon;
class CPseudoColorRGB;
class CViewImage;
class QKeyEvent;
class QPainter;

class CMosk_2Dview : public QWidget, public platform::ViewBase {
public:
    // Edit modes (mouse tools).
    static constexpr int kModeWarp = 1;
    static constexpr int kModePolygon = 2;
    static constexpr int kModeDrawCurve = 3;
    static constexpr int kModeRectangle = 4;
    static constexpr int kModeEllipse = 5;
    static constexpr int kModePick = 6;
    static constexpr int kModeMoveVertex = 7;
    static constexpr int kModeSynthesis = 8;
    static constexpr int kModePut = 9;
    static constexpr int kModeMoveSlice = 10;

    // The mouse zooms within these bounds (pixels per model unit), or within the zoom in force when
    // a fit set one beyond them (a shape of some millionths of a unit, or of millions of units).
    static constexpr float kMinZoom = 1.0e-3f;
    static constexpr float kMaxZoom = 1.0e3f;
    // Every zoom lies within these: the fits of the largest and the smallest shapes shown whole.
    static constexpr float kLeastZoom = 1.0e-9f;
    static constexpr float kMostZoom = 1.0e12f;

    explicit CMosk_2Dview(QWidget* parent = nullptr);
    ~CMosk_2Dview() override;

    QWidget* viewWidget() override { return this; }
    CMosk_2Ddoc* document() const;
    void OnInitialUpdate() override;

    // Links the view and its option form both ways; returns the form.
    COptionFormView2d* attachOptionView(COptionFormView2d* form);
    COptionFormView2d* optionView() const;

    // The modeless "Polygon and Region" dialog, null until created.
    CDLG_2DSpline_Setting* polygonDialog() const;
    CDLG_2DSpline_Setting* createPolygonDialog();

    // The image shown under the lines (owned; null for none).
    CViewImage* image() const { return m_pImage.get(); }
    void setImage(CViewImage* image);

    // Screen (client pixels, y down) <-> model coordinates: screen = model * m_zoom + m_origin.
    QPointF screenToWorld(double sx, double sy) const;
    QPointF worldToScreen(double wx, double wy) const;
    // Sets zoom (clamped to kLeastZoom..kMostZoom) and origin and hands them to the line set, the
    // drawn outline and the selection's screen handles. Non-finite values change nothing.
    void setTransform(float zoom, float originX, float originY);
    // Origin (0, 0), zoom 1.
    void resetTransform();
    // Hands the zoom and origin in force on to the line set (its synthesis polygons with it), the
    // drawn outline and the selection's screen handles, after something placed them otherwise.
    void handTransformOn();
    // Fits the line set's bounding box into the part of the client area that the panels leave
    // free (kept fitted through resizes and through the panels' moves until the transform is set
    // otherwise). Nothing for an empty set.
    void fitToLines();
    // The part of the client area a fit uses: the largest band beside the "Polygon and Region"
    // panels that stand over the view, or the whole area when none does (or they cover it all).
    QRect fitArea() const;
    // Fits again when the view is kept fitted.
    void refitIfKept();
    // Every 2D view kept fitted fits again (a panel appeared, moved or went).
    static void refitKeptViews();

    // Draws the picture as the window shows it.
    void render(QPainter& painter);
    // Repaints the window.
    void refresh() { update(); }

    // The tools as the panel's buttons and the view's keys select them: each ends the outline
    // being drawn as the old tool wants it and clears the pick.
    void selectTool(int mode);

    // The view's keys, before the main window's accelerators. True when the view took the key:
    // it acted on it (or dropped a held key's repeat), and nothing else is to run it again.
    bool preTranslateKey(const QKeyEvent& event) override;

    CPseudoColorRGB& colorMap() { return *m_pColorMap; }
    // The background of every 2D view (g_backColor2D), from red, green, blue in 0..1.
    void setBackground(const float rgb[3]);
    // The arrow drawer the option form configures (nothing in a 2D window draws it).
    CGLArrow& arrow() { return *m_pArrow; }

    // ---- images, warp pairs, screen shots and recorded results (Mosk2DViewImage.cpp)
    // The closed-contour dialog, null until created.
    CDLG_ClosedContourDetection* contourDialog() const;
    CDLG_ClosedContourDetection* createContourDialog();
    // "load image", "载入特征图", "保存图像点", "载入图像点".
    void onLoadImage();
    void onLoadSalienceMap();
    void onSavePickedImagePoints();
    void onLoadPickedImagePoints();
    // "保存变形控制点对" and "载入变形控制点对" (".wcp" files).
    void onSaveWarpPairs();
    void onLoadWarpPairs();
    // "screen shot": the view as a 24-bit BMP file at a chosen path.
    void onScreenShot();
    // The view's picture as a 24-bit BMP file; false (reported) when it cannot be written.
    bool saveClientBitmap(const std::string& path);
    // "Record Results" into a chosen folder (the data folder to start with).
    void onRecordResults();
    // Warp control-point pairs in client pixels (mode 1).
    std::vector<QPoint> m_warpSources;
    std::vector<QPoint> m_warpTargets;
    // What "Record Results" needs of the synthesis; the "Polygon and Region" panel installs it.
    RecordResultsSteps m_recordSteps;

    // Status texts: pane 1 (zoom and origin) with pane 5 (the position), pane 2 (window size).
    void updateZoomStatus(int x, int y);
    void updateWindowStatus();
    // True when the status panes show this view's texts: it is in the active window.
    bool showsStatusTexts() const;

    int m_editMode = kModePick;
    float m_zoom = 1.0f;
    float m_origin[2] = {0.0f, 0.0f};
    float m_zoomAtPress = 1.0f;
    float m_panStep = 1.0f;
    float m_wheelZoomStep = 0.001f;
    float m_dragZoomStep = 0.002f;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    QPoint m_lastMouse;

    // Display flags (the panel's check boxes).
    bool m_showCurve = true;
    bool m_showVertex = false;
    bool m_showVertexIndex = false;
    bool m_showXY = false;
    bool m_showNormal = false;
    bool m_showOrientation = false;
    bool m_showEndDir = false;
    bool m_showImage = false;
    bool m_showGrid = false;
    int m_regularSides = 60;
    // The panel's "endpoints deform" and "moving slicing" boxes.
    bool m_endpointsDeform = false;
    bool m_movingSlicing = false;

    // Mouse-tool state.
    QPoint m_lButtonDownPt;
    bool m_altAtPress = false;
    bool m_shiftAtPress = false;
    QPoint m_dragStart;
    QPoint m_dragLast;
    bool m_dragging = false;
    bool m_rubberBand = false;
    QRect m_dragRect;
    int m_pickedNode = -1;
    int m_pickedSlice = -1;
    // A step of this "put" drag was given up by the synthesis: the rest of the drag does nothing.
    bool m_putGivenUp = false;
    bool m_moveAlongX = false;
    bool m_moveAlongY = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Left-button tools.
    void pressDrawing(const QPoint& pt, bool ctrl);
    void moveDrawing(const QPoint& pt, bool leftShift);
    void releaseDrawing(const QPoint& pt, bool leftShift);
    void pressShape(const QPoint& pt);
    void moveShape(QPoint pt, bool shift);
    void releaseShape();
    void pressPick(const QPoint& pt, bool ctrl, bool shift);
    void movePick(const QPoint& pt, bool shift);
    void releasePick();
    void pressMoveVertex(const QPoint& pt, bool ctrl);
    void moveMoveVertex(const QPoint& pt);
    void releaseMoveVertex(const QPoint& pt);
    void applyHandleDrag(int code, const QPoint& from, const QPoint& to, bool shift);
    void hoverPick(const QPoint& pt);
    void hoverDrawing(const QPoint& pt);
    // The end-point arrows of the picked line in "Move V" (screen tips); false without them.
    bool endArrowTips(QPointF& startTip, QPointF& endTip) const;
    // The synthesis against the drawn outline when "onCurve" is set: true unless it was given up
    // (then the drag that ran it ends there).
    bool rerunTargetSynthesis();
    // The synthesis against the drawn outline after a step of a drag that edited lines, when
    // "edit" and "onCurve" are set: true unless it was given up.
    bool rerunGuideEditSynthesis();
    void drawOverlays(QPainter& painter);

    // Mode 1: a press on the image adds a pair whose destination follows the drag.
    void registerImageCommands();
    void pressWarp(const QPoint& pt);
    bool moveWarp(const QPoint& pt);
    void releaseWarp();
    bool m_warpPairAdded = false;

    // `autoRepeat`: the key is held down. A held key repeats what may repeat (moving the
    // selection, deleting vertices), never a command that opens a dialog or a question.
    bool handleKey(int key, bool ctrl, bool autoRepeat = false);
    // Clicks the button `id` of the "Polygon and Region" panel, as the user would (the panel
    // runs all it does for it); false when there is no panel.
    bool pressPanelButton(int id);
    void applyFit();
    void rebuildDisplayImage();

    QPointer<COptionFormView2d> m_pOptionView;
    QPointer<CDLG_2DSpline_Setting> m_pPolygonDlg;
    QPointer<CDLG_ClosedContourDetection> m_pContourDlg;
    std::unique_ptr<CPseudoColorRGB> m_pColorMap;
    std::unique_ptr<CGLArrow> m_pArrow;
    std::unique_ptr<CViewImage> m_pImage;
    QImage m_displayImage;
    bool m_keepFitted = false;
    QPoint m_rightPressPt;
    QPoint m_middleLast;
    QImage m_buffer;
};

// True while the left Shift key is held: the modifier tracker tells the sides apart; without its
// word on the side (or without a tracker), a Shift the event carries counts as the left one.
bool leftShiftHeld(Qt::KeyboardModifiers modifiers);
