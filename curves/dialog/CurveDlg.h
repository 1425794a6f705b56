#pragma once
// The modeless "3d curve" dialog (dialog 170): which curve is current, its display flags and
// files, the Gaussian filtering of the curve on a surface, the synthesis along the curve with its
// walls, and the curve meshes ("output", "resume_output", "real mesh", "ruled Surface").
//
// The dialog belongs to one 3D document (its DocCurveTools); every handler binds that document's
// curves first. The synthesis it drives is the line set of the 2D document linked to the view
// (linkedLineSet): without one, the synthesis commands say so on the console and do nothing.
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <string>

#include "platform/qt/DialogTemplate.h"

class CMosk_3Ddoc;
class CMosk_3Dview;
class CMultiPolygon;
struct DocCurveTools;

namespace curvedlg {
constexpr int IDC_LOAD = 33024, IDC_SAVE = 33022, IDC_CLEAR = 33017, IDC_CTRL_POINTS = 33020,
              IDC_LOCAL_FRAME = 33025, IDC_SHOW_CURVE = 1569, IDC_C2 = 1227, IDC_FRAMES = 1567,
              IDC_NORMALIZED = 1481, IDC_SET_POINTS = 33015, IDC_SET_DRAGGING = 1508, IDC_BEZIER = 1583,
              IDC_PARAM = 1584, IDC_SYNTH = 1571, IDC_THICKNESS = 1250, IDC_DOUBLE_SIDE = 1480,
              IDC_WINDING = 1523, IDC_AUX_DATA = 1507, IDC_CONTOUR = 1573, IDC_REGION = 1574,
              IDC_SYNTHING = 1575, IDC_OVERLAP = 1612, IDC_FRAME_ALIGN = 1613, IDC_OFFSET_FACTOR = 1615,
              IDC_OFFSET_UNITS = 1616, IDC_OUTPUT = 1579, IDC_RESUME_OUTPUT = 1611, IDC_REAL_MESH = 1580,
              IDC_RULED_SURFACE = 1649, IDC_SAVE_PLANE_CURVE = 1609, IDC_SAVE_CURVE_MESH = 1598,
              IDC_OPEN_CURVE = 1114, IDC_GAUSSIAN = 1599, IDC_DS = 1600, IDC_NUM = 1601, IDC_SIGMA = 1602,
              IDC_USE_GF = 1570, IDC_CURVE_COLOR = 1603, IDC_DELETE_CTRPT = 1604, IDC_TO_BEZIER = 1606,
              IDC_SHORT_TANGENT = 1607, IDC_RATE = 1608, IDC_CLOSE_OPEN = 1632, IDC_REVERSE = 1646,
              IDC_ADD_AFTER = 1633, IDC_SMOOTH_NORMAL = 1634, IDC_NORMAL_BALL = 1635, IDC_TSCALE = 1637,
              IDC_SHOW_MESH_NORMAL = 1638, IDC_COLOR_SMOOTH_NORMAL = 1639, IDC_SHOW_NORMAL_CURVE = 1640,
              IDC_GET_EDGE_POINT = 98, IDC_SHOW_EDGE_POINT = 99, IDC_MOVE_CTRPT = 1582;
}  // namespace curvedlg

class CDLG_3DCurve : public platform::TemplateDialog {
public:
    CDLG_3DCurve(CMosk_3Dview* view, CMosk_3Ddoc* doc, QWidget* parent = nullptr);
    ~CDLG_3DCurve() override;

    // Creates the window: trackbar 1567 to 0..10000, the view's point setting and curve display
    // on, "set points" ticked, seamless synthesis on, the document's current mesh given to the
    // curve on a surface (a mesh it cannot lie on is named in a box); then shows it. False
    // (nothing changed) without a view or a document, and when `quiet`, also on a mesh the curve
    // cannot lie on (nothing is said).
    bool createModeless(bool quiet = false);
    // Shows the dialog again where it was placed (not centred anew), with its boxes and radios
    // showing the state of the curves.
    void reopen();
    // The radios show the current curve; the check boxes the flags and switches they set (the
    // current curve's display flags, the curve on a surface's own, the view's point setting and
    // dragging, the synthesis and output switches).
    void showState();
    // Reads the four edits with their ranges in order (ds, num, sigma, rate); the first value out
    // of its range is reported with the name of its box and stops the exchange (the values read
    // before it stay).
    bool exchangeData();

    CMosk_3Ddoc* document() const { return m_doc; }

    // Handlers (tests call them as the controls do).
    void onSynth();
    void onOutput();
    void onResumeOutput();
    void onRealMesh();
    void onRuledSurface();
    void onFrameAlignChange();
    void onUseGaussianParams();
    void onShortTangent();
    void onHScroll(int id, int position);

    // A number, not only a whole one: the Gaussian step is an arc length, and on a mesh a unit
    // across the curve is shorter than the smallest whole step.
    double ds = 0.0;
    int num = 0;
    double sigma = 0.0;
    // Within its range 0.1..100 from the start: "rate=" shows it when the dialog opens.
    float rate = 0.5f;

    // Enter, Esc and the close button: the user put the dialog away.
    void done(int result) override;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void bindHandlers();
    DocCurveTools* tools();
    CMultiPolygon* lineSet();
    void repaintView();
    // Runs "synth" on the linked line set when there is one; true when it laid the shape along the
    // current curve (a box says why not otherwise, and nothing changed).
    bool synthesizeAlongCurve();
    // Step 7 of "output": triangulate the pieces, write the slab, load it as the curve mesh
    // (`fromPiecesFile`: the pieces were read from the file "resume_output" reads).
    void finishOutput(const std::vector<std::unique_ptr<class CPolygon>>& pieces, bool fromPiecesFile);
    // Bends the curve mesh along the current curve from the strip origin of the linked shape,
    // saying a fold when "real mesh" shows it.
    void bendCurveMesh(DocCurveTools& t, bool tellFold = true);
    // Why the curve mesh shown bent ("real mesh") is not saved as the walls along the current
    // curve: made along it before it changed (both lengths), or folding over itself (the place);
    // empty when it may be saved.
    std::string whyWallsNotSaved(DocCurveTools& t);
    // "save curve mesh": the curve on a surface to a ".p3c" file, then its curve mesh (the walls
    // along the curve, or the flat slab while "real mesh" is off) to a mesh file.
    void onSaveCurveMesh();
    // A check box's state into a flag of the current curve (param-only boxes skip the Bézier).
    void paramOnly(const std::function<void()>& body);
    void bezierOnly(const std::function<void()>& body);
    double editNumber(int id) const;
    // The edit's whole text as a number in [low, high] into `value`; otherwise a box names the
    // range, `value` is left as it was and the result is false.
    bool exchangeNumber(int id, double low, double high, double& value) const;
    // The edit's number into `value`; beyond the range of the value's type (or not a finite
    // number) a box names the range, `value` is left as it was and the result is false.
    bool editFloat(int id, float& value) const;
    bool editInt(int id, std::int32_t& value) const;

    QPointer<CMosk_3Dview> m_view;
    CMosk_3Ddoc* m_doc;
};
