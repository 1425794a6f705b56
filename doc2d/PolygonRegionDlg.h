#pragma once
// The modeless "Polygon and Region" panel (template 152) of a 2D view: file commands, drawing
// tools, selection and line editing, display switches, line styles, the line analyses, the
// synthesis controls and the triangulation, extrusion and slicing commands.
//
//   PolygonRegionDlg.cpp   frame, initial state, data exchange, shortcuts, sliders, control table
//   PanelLines.cpp         load/save/add, tools, selection, line editing, display, styles
//   PanelAnalysis.cpp      line analyses
//   PanelSynthesisUi.cpp   synthesis controls and the re-run procedures
//   PanelGeometry.cpp      triangulation, "3d cookie", slicing and intersection
//
// Number texts are read and written in the classic locale whatever the user's locale.
#include <functional>
#include <string>
#include <vector>

#include <QPointer>
#include <QSlider>
#include <QTimer>

#include "platform/qt/DialogTemplate.h"

class CMosk_2Ddoc;
class CMosk_2Dview;
class CMultiPolygon;
class CPolygon;
class CSelectionBox;
class QKeyEvent;

class CDLG_2DSpline_Setting : public platform::TemplateDialog {
public:
    // The view's panel (owner view set; the window's parent is `owner`).
    CDLG_2DSpline_Setting(CMosk_2Dview* view, QWidget* owner);
    ~CDLG_2DSpline_Setting() override;

    // How the view and the document let the panel go. A panel running one of its handlers (whose
    // dialog or message box runs an event loop in which the documents may close, as a termination
    // signal closes them) is detached from its view and document at once and hidden, and goes
    // once that handler has returned; otherwise it goes at once.
    void release();
    // Ticks the drawing tool button of edit mode `mode` and no other (none for the other modes).
    void selectToolRadio(int mode);
    bool released() const { return m_released; }

    void onInitDialog() override;
    // Takes the values of the bound controls (true) or shows the members (false); false when
    // "screen shot loops" is not an integer in 0..99999999 (reported).
    bool DoDataExchange(bool saveAndValidate);
    // Enter: takes the values (and repaints the view); Escape and the close box: hide.
    void OnOK();
    void OnCancel();
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }
    // "Polygon and Region - " and the title of the panel's document.
    void updateTitle();
    // The controls of the process-wide options (boxes, radios, edits and sliders) show the values
    // in force (another document's panel or a script may have changed them); run when the panel
    // is shown, when its document becomes active and whenever a panel changes an option. The
    // control `keepId` (the one the user is working) is left as it is.
    void showOptionsInForce(int keepId = 0);
    // Every panel of the run shows the options in force; `changedId` is the control of this
    // panel that changed one.
    void publishOptions(int changedId = 0);
    // Every panel of the run shows the options in force (another window changed them).
    static void showOptionsInEveryPanel();
    // While a 3D window is the active one the panels keep out of its way: the shown ones are
    // hidden. Once a 2D window is active again they are shown where they were, `front` (the
    // active document's panel) last. A panel the user hid stays hidden.
    static void giveWayToA3DWindow(bool a3DWindowActive, CDLG_2DSpline_Setting* front);
    // A panel that shows may be activated by the window system: true (once) for that activation,
    // which is none of the user's doing (a click in the panel takes it, so that the next one
    // counts). The window system activates a window it maps at once or not at all: an activation
    // that has not come by a short while after the program is back in its event loop is the
    // user's (a click on the panel's title bar), whenever it comes.
    bool takeActivationOfItsShow();
    // How long after the show's return to the event loop its activation may still come.
    static constexpr int kShowActivationGraceMs = 400;
    // A scroll notification of a slider (code 0..8) with the slider that has the keyboard focus.
    void OnHScroll(int code, int sliderId);
    // The panel's shortcuts (true when the key was used up).
    bool PreTranslateMessage(const QKeyEvent& event);

    // ---- re-run of the synthesis after an option changed
    enum class Rerun { None, Repaint, A0, A1, B1, Bend };
    // Asks for a re-run; runs of the same kind that a later change makes stale are merged, and
    // the last request always runs (from the event loop, or at flushRerun()).
    void requestRerun(Rerun kind);
    // Runs the pending re-runs now.
    void flushRerun();
    // The re-run procedures themselves (run at once).
    void rerunA(int mode);
    void rerunB(int mode);
    void bend();

    // ---- commands that other windows also run
    void onLoadPolygons();
    void onSavePolygons();
    void onAddPolygons();
    void onPick();
    void onMoveV();
    void onDel();
    void onInitSynthesis();
    // ">>": true when the result of cage 0 changed.
    bool onNext();
    void onSliceOnce();
    void onIntersect();
    void onDelCurve();

    CMosk_2Dview* m_pView = nullptr;
    CMosk_2Ddoc* m_pDoc = nullptr;

    // Toggle state bytes ("curve", "vertex", "vertex idx", "x y", "normal", "colorize", "see" of
    // OffsetTwins, "keep").
    bool m_showCurve = true, m_showVertex = false, m_showVertexIdx = false, m_showXY = false;
    bool m_showNormal = false, m_colorize = false, m_seeOffsetTwins = false, m_keep = true;
    int m_groupMode = 0;

    // Values behind edits.
    float m_sampleLength = 7.0f;        // 1314
    float m_offsetDist = 80.0f;         // 1310
    float m_divideThreshold = 0.9995f;  // 1313
    float m_filterLength = 3.0f;        // 1323
    float m_clusterScale = 10.0f;       // 1312
    int m_neighbourCount = 23;          // 1250 with "KNN"
    float m_neighbourDist = 20.0f;      // 1250 without
    float m_convergeThreshold = 3.0f;   // 1300
    bool m_fitPca = true;               // "PCA" / "LS"
    float m_dragWeight = 0.2f;          // 1305
    float m_radiusScale = 0.0f, m_minAngle = 0.0f, m_collinearAngle = 270.0f, m_pairingDist = 50.0f;

    // The full path of the file the panel's "Load" read last.
    std::string m_linesPath;

    // The boundary of "boundary" / "holes" and the holes being collected.
    CPolygon* m_pBoundary = nullptr;
    std::vector<CPolygon*> m_holes;

    bool m_endpointsDeform = false;
    bool m_movingSlicing = false;
    int m_sampleVertexCount = 0;

    std::uint32_t m_penColor = 0xff000000u;
    std::uint32_t m_fillColor = 0xff000000u;
    int m_fillAlpha = 0;
    int m_dashStyle = 0;

    // Written by ">>", read by "Record Results".
    bool m_resultChanged = false;
    int m_screenShotLoops = 10;  // 1627

    // How many re-runs ran (each procedure call counts once); tests read it.
    int m_rerunCount = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Every handler of the panel runs inside one: the outermost lets a released panel go.
    class HandlerScope {
    public:
        explicit HandlerScope(CDLG_2DSpline_Setting* panel);
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        CDLG_2DSpline_Setting* m_panel;
    };
    // The control notifications, each handler run inside a scope.
    void onClicked(int id, std::function<void()> handler);
    void onEditChange(int id, std::function<void()> handler);
    void onScroll(int id, std::function<void(int code, int position)> handler);

    void registerControlTable();
    void registerLineCommands();  // PanelLines.cpp
    void registerAnalysis();      // PanelAnalysis.cpp
    void registerSynthesis();     // PanelSynthesisUi.cpp
    void registerGeometry();      // PanelGeometry.cpp
    void initialState();
    void initSynthesisState();  // PanelSynthesisUi.cpp
    void installRecordSteps();
    // The panel appeared, moved, changed its size or went: the drawings kept fitted leave it free.
    static void panelPlaceChanged();

    CMultiPolygon* lines() const;
    CSelectionBox* selection() const;
    int lineCount() const;
    int selectedCount() const;
    void repaint();
    void repaintBoth();
    // The line set changed: forget the boundary (it may be gone).
    void linesChanged();
    bool focusInEdit() const;

    // Typed numbers in the classic locale; false (value untouched) for text that is no number.
    bool editFloat(int id, float& value) const;
    bool editDouble(int id, double& value) const;
    bool editInt(int id, int& value) const;
    void setEditText(int id, const char* format, double value);
    void setEditInt(int id, int value);
    // Shows `text` in an edit without its change notification.
    void showEditText(int id, const std::string& text);
    // The initial text of an option's edit: the first panel of the run takes the value from it
    // (through the change notification), a later one only shows it until the value in force
    // replaces it.
    void setOptionText(int id, const std::string& text);
    void setOptionText(int id, const char* format, double value);
    // Controls whose handlers change process-wide options tell every panel afterwards.
    void registerOptionEcho();
    // Every panel of the run shows the options in force, the control `changedId` of `source`
    // left as it is.
    static void showOptionsInPanels(const CDLG_2DSpline_Setting* source, int changedId);

    // Lines ("Load", "Add"), the four drawing tools, styles.
    bool readLinesFile(bool append, std::string& path);
    void applyDash(int style);
    void applyLineWidth(int position);
    void onEnterIndex(bool ctrl);
    void onShowToggle(int id, bool& state, bool& viewFlag, bool bothViews);
    void onBoundary();
    void onSetHoles();
    void onEditHoles();
    void onChangeFillAlpha();
    void onKnnSwitch();
    void onAttract(int passes);
    void onClusterAll();
    void onCluster2();
    void triangulateOrCookie(bool cookie);
    // The path of the line set's file without its extension (asks for one when no file was read);
    // empty when cancelled.
    std::string objBaseName();
    void onChangeAutoCor();
    void onConnectionMode(int mode);
    void onAuto();
    void onPut();
    void onOutput();
    // Before the result of `set` is written ("output", "Record Results"): where it holds a chain
    // no synthesis at the current length would choose, the user is asked; false: not written.
    static bool confirmResultToWrite(CMultiPolygon& set);
    void onDumpRawPiece();

    std::vector<Rerun> m_pendingReruns;
    QTimer m_rerunTimer;
    // A slider dragged by the mouse re-synthesizes as it moves; its drag ends at the first step
    // given up (one box): the slider and its option go back at once to the value last
    // synthesized, before the box, and stay there (its moves are dropped) while the reruns wait
    // until the slider is let go (or the next press or key in the panel, when a box took the
    // release).
    QPointer<QSlider> m_heldSlider;
    int m_synthesizedSliderValue = 0;
    QSlider* sliderDraggedByMouse() const;
    void holdRerunsOfSlider(QSlider* slider);
    void putHeldSliderBack();
    void releaseHeldSlider();
    bool m_initialising = false;
    // The width the panel was last given for its title (0 before it is placed): while the user has
    // not resized the panel, a new title sizes it again.
    int m_titleWidth = 0;
    int m_handlerDepth = 0;
    bool m_released = false;
    bool m_hiddenFor3D = false;
    bool m_showActivationDue = false;
    QTimer m_showActivationExpiry;
};
