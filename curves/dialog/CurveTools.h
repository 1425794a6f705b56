#pragma once
// The space-curve tools of one 3D document (its curves, the "3d curve" dialog, the curve bender
// and the curve mesh that "output" builds), and the hooks through which the 3D view draws and
// edits the curves and the document reaches its tools.
//
// Every entry from the view, the document or the dialog binds the document's curve set first
// (bindCurveSet), so the curve globals always name the curves of the document being worked on.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "curves/CurveBender.h"
#include "curves/CurveGlobals.h"
#include "synthesis/Walls3D.h"

class CDLG_3DCurve;
class CMosk_3Ddoc;
class CMosk_3Dview;
class CMultiPolygon;
class CPolygon;
class Enriched_polyhedron;
class QWidget;

// What a fitting "synth" left for "output": the line set it laid along which curve, and what the
// curve and the shape were right after (curveShapeKey, shapeStateKey). "output" makes a slab only
// while all of it still holds: any edit of the curve (points added, moved or deleted, "clear",
// "close/open", "load", a filter), another curve chosen, or a change of the shape in its 2D window
// (a drag, "Init synthesis", another window's "synth") undoes it.
struct LaidAlongCurve {
    const CMultiPolygon* set = nullptr;  // null: nothing laid
    std::uint64_t curve = 0;             // spaceCurve_Base::identity()
    std::vector<double> curveShape;
    std::vector<double> shapeState;
};

// The last "synth" (or "Use G.F. Param") that laid nothing along a curve: of which shape along which
// curve as both stood then (the fields of LaidAlongCurve), and what it found. While both stand so,
// "output" and the commands that would send the user to "synth" say what it found instead: pressing
// it again finds the same. A fitting run forgets it; any edit of the curve or change of the shape
// makes it stale, as it does the shape laid.
struct SynthFoundNothing {
    LaidAlongCurve along;
    // Given up by the synthesis's bound (its own box said why); otherwise no assembly was found.
    bool givenUp = false;
    // What "synth" said after "No assembly of the shape fits the curve: " (the curve's length and
    // the nearest length found that the shape fits, or the lengths tried).
    std::string found;
};

struct DocCurveTools {
    DocCurveTools();
    ~DocCurveTools();
    SpaceCurveSet curves;
    CCurveBender bender;
    std::unique_ptr<Enriched_polyhedron> curveMesh;  // g_paramCurve's curve mesh, owned here
    // The identity of the curve that was current when the curve mesh came (spaceCurve_Base::identity).
    std::uint64_t curveMeshAlong = 0;
    std::unique_ptr<CDLG_3DCurve> dialog;
    // While set, a replaced document mesh is not given to the curve on a surface (the caller
    // gives it once it is done with the mesh).
    bool holdSurface = false;
    // A drag of control points whose synthesis step was given up ends there: its further moves
    // do nothing, and the next press starts a drag of its own.
    bool dragGivenUp = false;
    // A drag bent the curve mesh along the moving curve ("real mesh"): whether its walls fold
    // over themselves is said in a box when the button is released, not at a mouse step.
    bool foldUntoldInDrag = false;
    // A drag of control points moved the curve since the button went down: at the release the
    // status bar says whether the walls shown are still those made along the curve.
    bool curveDragged = false;
    // The curve as it stood when the curve mesh was made from the shape laid along it
    // (curveShapeKey): "real mesh" bends the slab only along the curve it was made for.
    std::vector<double> curveMeshShape;
    // The shape the last fitting "synth" (or synthesis step after an edit) laid along a curve.
    LaidAlongCurve laid;
    // The last run along a curve that laid nothing there.
    SynthFoundNothing foundNothing;
    // Each curve of the document as its last save wrote it ("save" the Bézier spline, "save curve
    // mesh" the curve on a surface) or its last file read it ("load", "open curve"), by
    // curveShapeKey; a curve never saved nor read has no entry.
    std::map<const spaceCurve_Base*, std::vector<double>> savedShapes;
};

// The curve as "output" compares it: its count of control points, closed flag, length and points
// at evenly spaced arc lengths.
std::vector<double> curveShapeKey(spaceCurve_Base& curve);
// `curve` of the document now stands as a file holds it (saved or read).
void noteCurveSaved(DocCurveTools& tools, spaceCurve_Base& curve);
// True when `curve` has control points and stands otherwise than its last save or read left it
// (or was never saved nor read).
bool curveUnsaved(const DocCurveTools& tools, spaceCurve_Base& curve);
// Before a file is read over `curve` of `doc`: unsaved points would go, and the user is asked
// first ("<verb> anyway?", No by default). True to go on.
bool replaceDespiteUnsavedCurve(const CMosk_3Ddoc& doc, const DocCurveTools& tools, spaceCurve_Base& curve,
                                const char* verb);
// The shape of the set's synthesis as "output" compares it: the graph's nodes, the pieces of the
// cages and whether they hold a chain.
std::vector<double> shapeStateKey(CMultiPolygon& set);
// The shape of `set` was just laid along `curve`.
void noteLaidAlongCurve(DocCurveTools& tools, CMultiPolygon& set, spaceCurve_Base& curve);
// True while `curve` is the curve of `identity` (spaceCurve_Base::identity) and still has the
// shape `shape` (curveShapeKey) taken of it then: no edit has changed it since.
bool curveStandsAsKept(spaceCurve_Base& curve, std::uint64_t identity, const std::vector<double>& shape);
// True while the shape of `set` stands as a fitting run laid it along `curve` (see LaidAlongCurve).
bool laidAlongCurve(const DocCurveTools& tools, CMultiPolygon& set, spaceCurve_Base& curve);
// A "synth" along `curve` just laid nothing of the shape of `set`: given up (`givenUp`), or no
// assembly found, which `found` tells as the box did after "No assembly of the shape fits the curve: ".
void noteNothingLaidAlongCurve(DocCurveTools& tools, CMultiPolygon& set, spaceCurve_Base& curve, bool givenUp,
                               const std::string& found);
// What the last "synth" found, said as the reason why nothing is made along `curve` ("The last
// \"synth\" found no assembly of the shape that fits this curve: the curve is 451.555 units long. The
// nearest length found ..."), while the shape of `set` and the curve stand as that "synth" left them;
// empty otherwise (no "synth" since either changed, or the last one laid the shape).
std::string lastSynthFoundNothingText(const DocCurveTools& tools, CMultiPolygon& set, spaceCurve_Base& curve);
// True while the curve mesh was made along `curve` as it stands now (see curveMeshShape).
bool curveMeshMadeAlong(const DocCurveTools& tools, spaceCurve_Base& curve);
// Why the curve mesh is not one made along `curve` as it stands, with both lengths ("the walls were
// made along the curve when it was 376.5 units long, and it is now 381.4 units long"); empty while
// it is (or when there is no curve mesh).
std::string curveMeshStaleText(const DocCurveTools& tools, spaceCurve_Base& curve);

// What the console and the status bar say of a curve's closure.
const char* curveClosureText(const spaceCurve_Base& curve);
// Writes `text` into the status bar as what a command in `view`'s window said: focus coming back
// to that window (from the command's file dialog or box) leaves it there.
void tellCurveStatus(CMosk_3Dview* view, const std::string& text);

// The document's tools, made on first use; the document's curve set is bound.
DocCurveTools& curveToolsOf(CMosk_3Ddoc& doc);
// The tools when the document has them (nothing is made); binds their set.
DocCurveTools* existingCurveToolsOf(CMosk_3Ddoc& doc);
// Replaces the curve mesh of g_paramCurve by `mesh` (null: none); the old one is released by the
// curves and the bender and deleted. The new one belongs to the set's current curve.
void replaceCurveMesh(DocCurveTools& tools, std::unique_ptr<Enriched_polyhedron> mesh);
// The curve mesh is put away (released and deleted) and the document's windows show the walls
// again ("real mesh" off).
void putAwayCurveMesh(DocCurveTools& tools);

// Gives the curve on a surface the document's current mesh, once the dialog has put the curve on
// the document's meshes; a mesh that cannot carry it leaves it without a surface, with a box.
void attachCurveToCurrentMesh(CMosk_3Ddoc& doc, DocCurveTools& tools);

// A spaceCurve_Base seen as the walls' curve.
class CurveWallAdapter : public WallCurve {
public:
    explicit CurveWallAdapter(spaceCurve_Base* curve) : m_curve(curve) {}
    int numCtrlPts() const override { return m_curve ? m_curve->numCtrlPts() : 0; }
    float curveLength() override { return m_curve ? m_curve->curveLength() : 0.0f; }
    Point3D point_s(float s) override { return m_curve ? m_curve->point_s(s) : Point3D(); }
    void localFrame_s(float s, WallFrame& f) override;
    std::uint64_t identity() const override { return m_curve ? m_curve->identity() : 0; }
    std::optional<bool> closed() const override
    {
        if (!m_curve)
            return std::nullopt;
        return m_curve->m_closed != 0;
    }

private:
    spaceCurve_Base* m_curve;
};

// The synthesis steps of "output" (the defaults run the cage drivers; tests replace them):
// re-synthesize the set for a strip (open chain) or a ring of the given length and leave the
// result's regions in the set's m_Regions.
struct CurveOutputSteps {
    std::function<void(CMultiPolygon&, bool ring, float curveLength)> synthesizeForOutput;
    // The triangulation settings of the "Polygon and Region" panel (maximum area, constrained).
    std::function<void(double& maxArea, bool& constrained)> triangulationSettings;
};
CurveOutputSteps& curveOutputSteps();
CurveOutputSteps defaultCurveOutputSteps();

// Run when the "3d curve" dialog opens and after each of its buttons and edits acted: the
// synthesis options they set ("seamless", "loopy", "region", "frameAlign", the outputs...) are
// process-wide and other windows show them (the application installs what shows them). Empty by
// default.
std::function<void()>& curveOptionsChanged();

// The line set linked to the view. When there is none, or its document closed or its synthesis
// is no longer initialised, the view is linked to the first open 2D document whose synthesis has
// been initialised ("Init synthesis": the set has pieces). Null when there is none.
CMultiPolygon* linkedLineSet(CMosk_3Dview& view);
// What the synthesis commands of the "3d curve" dialog say when no line set can be linked.
extern const char* const kNoInitialisedSynthesis;

// The "space curve" command: makes the document's "3d curve" dialog on first use (a mesh the curve
// on a surface cannot lie on is named in a box), else shows it again. Any other document's dialog
// is hidden: one dialog shows at a time, at the place the user last had one.
void openCurveDialog(CMosk_3Ddoc& doc);
// `view`'s window became the active one (or was worked in). While a dialog goes with the active
// window, the dialogs of other documents are hidden and the view's document's own is shown at the
// user's place; a document without one gets one made as "space curve" makes it, but quietly: on a
// mesh the curve on a surface cannot lie on, none is made and nothing is said. The dialog of a
// document that is closing goes with it, and no other takes its place. False when nothing was
// shown.
bool curveDialogFollows(CMosk_3Dview& view);
// A 2D window became the active one: the shown dialog steps aside (its place is remembered) and
// comes back with the next 3D window that is activated, as long as a dialog goes with the active
// window.
void curveDialogsStepAside();

// Where the "3d curve" dialogs show and whether one goes with the active 3D window.
struct CurveDialogShowing {
    // The top-left corner of the dialog's client area where the user last had a dialog; none
    // before the first one was shown (a new dialog then goes where it covers least of its view).
    std::optional<QPoint> place;
    // Set by "space curve"; cleared when the user closes the dialog or its window closes.
    bool withActiveWindow = false;
    // The margins of the last frame the window manager put round a dialog (curveDialogFrameMargins):
    // the guess for the next new dialog's frame.
    std::optional<QMargins> frame;
};
CurveDialogShowing& curveDialogShowing();
// The top-left corner of the frame (`frame` is its size, title bar included) where a new dialog
// first opens, before the user put one anywhere: where it covers least of the 3D view `view` and of
// the main window's tool bars, trying beside the main window (right, then left), beside the view
// (right, then left) and at the main window's right edge, as low as it fits and below the tool
// buttons there. Rectangles
// are global; `mainFrame` is the main window with its frame, `mainClient` without it.
QPoint firstCurveDialogPlace(QSize frame, const QRect& screen, const QRect& mainFrame, const QRect& mainClient,
                             const QRect& view, const std::vector<QRect>& toolBars);
// The margins of the frame the window system put round a shown dialog (none before the window
// manager has framed it, or without one): a new dialog's first place is corrected by them once they
// are known, so that the whole frame is on the screen. Tests put a frame of their own here.
std::function<QMargins(const QWidget&)>& curveDialogFrameMargins();
// A shown dialog is being hidden (or goes): its place is remembered.
void rememberCurveDialogPlace(const CDLG_3DCurve& dialog);
// The user closed `dialog` (its close button, Enter or Esc): no dialog follows the windows until
// the next "space curve".
void curveDialogClosedByUser(const CDLG_3DCurve& dialog);
// `dialog` was hidden: when its document is closing it goes with its window (whatever hides
// it first, the window or the next one's activation), and no dialog comes in its place.
void curveDialogWentWithItsWindow(const CDLG_3DCurve& dialog);

// Installs the curve hooks of the 3D view and document (drawing, picking, the "space curve"
// command, released meshes).
void installCurveHooks();
