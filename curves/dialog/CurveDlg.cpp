#include "curves/dialog/CurveDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>

#include <QAbstractButton>
#include <QLineEdit>

#include "curves/CurveGlobals.h"
#include "curves/CurveOutput.h"
#include "curves/MeshParamMap.h"
#include "curves/dialog/CurveTools.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/ShapeDefects.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/core/DialogBackend.h"
#include "platform/core/StatusPanes.h"
#include "platform/core/Text.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "res/Resources.h"
#include "support/FileDialogs.h"
#include "support/Messages.h"
#include "support/Paths.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "synthesis/Walls3D.h"

using namespace curvedlg;

void storeCurveRenderStyle(CMosk_3Dview& view);  // CurveTools.cpp
void loadCurveRenderStyle(CMosk_3Dview& view);

namespace {

const platform::DialogTemplate& curveTemplate()
{
    static const platform::DialogTemplate empty{};
    const platform::DialogTemplate* t = res::dialogTemplate(res::IDD_3DCURVE);
    return t ? *t : empty;
}

void tellOptionsChanged()
{
    if (curveOptionsChanged())
        curveOptionsChanged()();
}

// The triangulation "output" gives the slab.
void slabSettings(double& maxArea, bool& constrained)
{
    maxArea = 100.0;
    constrained = false;
    if (curveOutputSteps().triangulationSettings)
        curveOutputSteps().triangulationSettings(maxArea, constrained);
}

// Where the slab "output" builds of the pieces would cover part of the surface twice, bent along
// the current curve.
// The origin of the strip the pieces of `set` make along an open curve: the graph's first node as
// built.
void stripOrigin(CMultiPolygon* set, double& x0, double& y0)
{
    x0 = y0 = 0.0;
    if (set && set->hasSynthesis() && !set->synthesis().m_ArtiGraph_V.empty()) {
        x0 = set->synthesis().m_ArtiGraph_V[0].x;
        y0 = set->synthesis().m_ArtiGraph_V[0].y;
    }
}

// The first fault of the pieces laid along the current curve as regions, its place named along
// the curve (empty when there is none).
std::string piecesDefectAlongCurve(CMultiPolygon* set, const std::vector<std::unique_ptr<CPolygon>>& pieces)
{
    double x0 = 0.0, y0 = 0.0;
    stripOrigin(set, x0, y0);
    const SlabLayout layout = outputPiecesLayout(*g_currentCurve, pieces, x0, y0);
    return outputPiecesDefect(pieces, &layout);
}

std::optional<CurveFold> piecesFold(CMultiPolygon* set, const std::vector<std::unique_ptr<CPolygon>>& pieces)
{
    double x0 = 0.0, y0 = 0.0;
    stripOrigin(set, x0, y0);
    double maxArea = 100.0;
    bool constrained = false;
    slabSettings(maxArea, constrained);
    return outputPiecesFold(*g_currentCurve, pieces, x0, y0, maxArea, constrained, g_wallThickness);
}

// Refuses the pieces with a box when their slab would cover part of the surface twice bent along
// the current curve; true when refused.
bool refuseFoldingPieces(CMultiPolygon* set, const std::vector<std::unique_ptr<CPolygon>>& pieces)
{
    const std::optional<CurveFold> fold = piecesFold(set, pieces);
    if (!fold)
        return false;
    showErrorMessage("%s",
                     ("CDLG_3DCurve::onOutput() has quit. The walls would fold over themselves: " +
                      curveFoldPlace(*fold, "slab") + ". " + curveFoldAdvice(*fold) + ". Nothing is written or loaded.")
                         .c_str());
    return true;
}

// Why pieces that do not make a region (`defect`, the first fault found) are not made into walls:
// "synth" warns and "output" refuses with it.
std::string notARegionText(const std::string& defect)
{
    return "The pieces laid along this curve do not make a region: " + defect +
           " (the lines are the pieces in order; a ring crosses itself when its curve is too short for the shape)";
}

// The shape synthesized for "output" along the current curve (a strip along an open one, a ring
// against the target circle along a closed one), as "output" does first.
void synthesizeOutputShape(DocCurveTools& t, CMultiPolygon& set)
{
    g_outTo2d = true;
    g_outTo3d = false;
    g_seamless = true;
    if (curveOutputSteps().synthesizeForOutput) {
        curveOutputSteps().synthesizeForOutput(set, !g_notLoopy, g_currentCurve->curveLength());
        // Synthesized for this curve again: a later "output" takes the shape as it now stands.
        if (t.laid.set == &set && t.laid.curve == g_currentCurve->identity())
            noteLaidAlongCurve(t, set, *g_currentCurve);
    }
    g_outTo2d = true;
    g_outTo3d = true;
}

// The closed flag of the curve a command acts on is the one in force: a ring along a closed curve,
// a strip along an open one, whichever curve was used before.
void followClosedFlagOf(const spaceCurve_Base* curve)
{
    if (curve)
        g_notLoopy = !curve->m_closed;
}

// Says on the console and in the status bar of `view`'s window whether the curve is open or
// closed.
void tellOpenOrClosed(CMosk_3Dview* view, const spaceCurve_Base& curve)
{
    const char* text = curveClosureText(curve);
    std::cout << text << "\n";
    tellCurveStatus(view, text);
}

// A number as the edits read it: what the text starts with, 0 for no number.
double readNumber(const std::string& text) { return std::atof(text.c_str()); }

std::optional<std::string> fileDialog(bool save, const std::string& title, const std::string& ext)
{
    platform::FileDialogRequest r;
    r.mode = save ? platform::FileDialogRequest::Mode::Save : platform::FileDialogRequest::Mode::Open;
    r.title = title;
    r.filters = {{"文件格式(*." + ext + ")", {"*." + ext}}};
    r.defaultExtension = ext;
    r.overwritePrompt = save;
    r.fileMustExist = !save;
    return platform::dialogBackend().getFile(r);
}

// The tries of the search for a length the shape fits near a curve's: whole lengths a
// hundredth of the curve's length apart (a unit at least), up to a tenth of it either way.
constexpr int kNearLengthTries = 10;

// What "synth" found when no assembly of the shape fits a curve of `curveLength`, as its box says it
// after "No assembly of the shape fits the curve: ": the length nearest to the curve's at which the
// shape does fit (the same run from the shape as it stands, tried at whole lengths outward from the
// curve's, the shorter first at equal distance), or that none fits within the lengths tried. The
// shape is left as it stands.
std::string noAssemblyFound(CMultiPolygon& set, float curveLength)
{
    const double step = std::max(1.0, std::round(curveLength / 100.0));
    const double middle = std::round(curveLength);
    const unsigned refused = set.synthesis().m_refusedSteps;
    double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
    for (int k = 1; k <= kNearLengthTries && set.synthesis().m_refusedSteps == refused; ++k) {
        for (const double length : {middle - k * step, middle + k * step}) {
            // A try given up (too long a shape for a step; its box said so): none further.
            if (length <= 1.0 || set.synthesis().m_refusedSteps != refused)
                continue;
            if (chainFitsLength(set, static_cast<float>(length)))
                return platform::formatString("the curve is %g units long. The nearest length found that the shape "
                                              "fits is %g units: draw a curve of about that length.",
                                              curveLength, length);
            if (set.synthesis().m_refusedSteps == refused) {
                lowest = std::min(lowest, length);
                highest = std::max(highest, length);
            }
        }
    }
    if (lowest > highest)
        return platform::formatString("the curve is %g units long. Draw a longer curve.", curveLength);
    return platform::formatString("the curve is %g units long, and the shape fits no length from %g to %g units "
                                  "either. Draw a curve of another length.",
                                  curveLength, lowest, highest);
}

// Why nothing is made along the current curve after a "synth" there laid nothing, in place of the
// advice to press "synth" (which would find the same), followed by `ending`; empty while that
// "synth" does not stand for the curve and the shape as they are.
std::string foundNothingInstead(DocCurveTools& t, CMultiPolygon* set, const std::string& ending)
{
    if (!set || !g_currentCurve)
        return "";
    const std::string found = lastSynthFoundNothingText(t, *set, *g_currentCurve);
    return found.empty() || ending.empty() ? found : found + " " + ending;
}

}  // namespace

CDLG_3DCurve::CDLG_3DCurve(CMosk_3Dview* view, CMosk_3Ddoc* doc, QWidget* parent)
    : platform::TemplateDialog(curveTemplate(), parent), m_view(view), m_doc(doc)
{
    setModal(false);
    setWindowTitle("3d curve");
    bindHandlers();
}

CDLG_3DCurve::~CDLG_3DCurve() = default;

DocCurveTools* CDLG_3DCurve::tools() { return m_doc ? &curveToolsOf(*m_doc) : nullptr; }

CMultiPolygon* CDLG_3DCurve::lineSet() { return m_view ? linkedLineSet(*m_view) : nullptr; }

void CDLG_3DCurve::repaintView()
{
    if (m_view)
        m_view->repaintNow();  // the GL canvas, not only the host widget
}

bool CDLG_3DCurve::createModeless(bool quiet)
{
    if (!m_view || !m_doc || !hasItem(IDC_FRAMES))
        return false;
    tools();
    std::unique_ptr<meshParamMap> surface;
    if (m_doc->m_pMesh) {
        surface = std::make_unique<meshParamMap>();
        std::string error;
        if (!surface->build(m_doc->m_pMesh, error)) {
            if (quiet)
                return false;
            showWarningMessage("%s", error.c_str());
            surface.reset();
        }
    }
    setSliderRange(IDC_FRAMES, 0, 10000);
    // The data exchange's first transfer: the four numbers into their edits.
    setItemText(IDC_DS, "0");
    setItemInt(IDC_NUM, num);
    setItemText(IDC_SIGMA, "0");
    setItemText(IDC_RATE, platform::formatClassic("%g", static_cast<double>(rate)));
    m_view->m_settingPoints = true;
    m_view->m_showCurve = true;
    showState();
    g_seamless = true;
    if (surface)
        g_paramCurve->setSurfaceMap(std::move(surface));
    show();
    tellOptionsChanged();
    return true;
}

namespace {

// The label of each number edit, by which a refusal names it.
const char* editLabel(int id)
{
    switch (id) {
        case IDC_DS:
            return "ds=";
        case IDC_NUM:
            return "num=";
        case IDC_SIGMA:
            return "sigma=";
        case IDC_RATE:
            return "rate=";
        default:
            return "";
    }
}

}  // namespace

bool CDLG_3DCurve::exchangeNumber(int id, double low, double high, double& value) const
{
    char* end = nullptr;
    const std::string text = itemText(id);
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v >= low && v <= high)) {
        showWarningMessage("%s", platform::formatClassic("Please enter a number between %.15g and %.15g in \"%s\".", low,
                                                         high, editLabel(id))
                                     .c_str());
        return false;
    }
    value = v;
    return true;
}

bool CDLG_3DCurve::exchangeData()
{
    double d = 0.0;
    if (!exchangeNumber(IDC_DS, 0.0, 999999999.0, d))
        return false;
    ds = d;
    int i = 0;
    if (!itemInt(IDC_NUM, i) || i < 0 || i > 999999999) {
        showWarningMessage("Please enter an integer between 0 and 999999999 in \"%s\".", editLabel(IDC_NUM));
        return false;
    }
    num = i;
    double s = 0.0;
    if (!exchangeNumber(IDC_SIGMA, 0.0, 99999999999.0, s))
        return false;
    sigma = s;
    double r = 0.0;
    if (!exchangeNumber(IDC_RATE, 0.1, 100.0, r))
        return false;
    rate = static_cast<float>(r);
    return true;
}

void CDLG_3DCurve::showState()
{
    if (!g_currentCurve)
        return;
    setCheck(IDC_BEZIER, g_currentCurve == g_bezierCurve);
    setCheck(IDC_PARAM, g_currentCurve == g_paramCurve);
    setCheck(IDC_CTRL_POINTS, g_currentCurve->m_showCtrlPts != 0);
    setCheck(IDC_LOCAL_FRAME, g_currentCurve->m_showLocalFrame != 0);
    setCheck(IDC_SHOW_CURVE, g_currentCurve->m_showCurve != 0);
    setCheck(IDC_C2, g_currentCurve->m_c2Continuity != 0);
    setCheck(IDC_NORMALIZED, g_normalizeFrameAxes);
    if (m_view) {
        setCheck(IDC_SET_POINTS, m_view->m_settingPoints);
        setCheck(IDC_SET_DRAGGING, m_view->m_pickType == 10);
    }
    setCheck(IDC_DOUBLE_SIDE, g_doubleSide);
    setCheck(IDC_AUX_DATA, g_showAuxData);
    setCheck(IDC_CONTOUR, g_showResultContour);
    setCheck(IDC_REGION, g_showResultRegion);
    setCheck(IDC_SYNTHING, g_curveSynthing);
    setCheck(IDC_OVERLAP, g_overlapAvoidance);
    setCheck(IDC_REAL_MESH, g_realMesh);
    setCheck(IDC_GAUSSIAN, g_paramCurve->m_gaussianFilter);
    setCheck(IDC_CURVE_COLOR, g_paramCurve->m_curveColor);
    setCheck(IDC_SHOW_MESH_NORMAL, g_paramCurve->m_showMeshNormal);
    setCheck(IDC_COLOR_SMOOTH_NORMAL, g_paramCurve->m_colorSmoothNormal);
    setCheck(IDC_SHOW_NORMAL_CURVE, g_paramCurve->m_showNormalCurve);
    setCheck(IDC_GET_EDGE_POINT, g_paramCurve->m_getEdgePoint);
    setCheck(IDC_SHOW_EDGE_POINT, g_paramCurve->m_showEdgePoint);
}

void CDLG_3DCurve::reopen()
{
    tools();
    if (!isVisible())
        show();
    raise();
    showState();
}

void CDLG_3DCurve::done(int result)
{
    curveDialogClosedByUser(*this);
    platform::TemplateDialog::done(result);
}

void CDLG_3DCurve::hideEvent(QHideEvent* event)
{
    rememberCurveDialogPlace(*this);
    curveDialogWentWithItsWindow(*this);
    platform::TemplateDialog::hideEvent(event);
}

double CDLG_3DCurve::editNumber(int id) const { return readNumber(itemText(id)); }

bool CDLG_3DCurve::editFloat(int id, float& value) const
{
    const double v = editNumber(id);
    if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        showWarningMessage("Please enter a number between %g and %g.",
                           -static_cast<double>(std::numeric_limits<float>::max()),
                           static_cast<double>(std::numeric_limits<float>::max()));
        return false;
    }
    value = static_cast<float>(v);
    return true;
}

bool CDLG_3DCurve::editInt(int id, std::int32_t& value) const
{
    const double v = std::trunc(editNumber(id));
    if (!(v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())) {
        showWarningMessage("Please enter an integer between %d and %d.", std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max());
        return false;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

void CDLG_3DCurve::paramOnly(const std::function<void()>& body)
{
    if (!tools() || !g_isParamCurve)
        return;
    body();
    repaintView();
}

void CDLG_3DCurve::bezierOnly(const std::function<void()>& body)
{
    if (!tools() || g_isParamCurve)
        return;
    body();
    repaintView();
}

void CDLG_3DCurve::bindHandlers()
{
    auto flag = [this](int id, const std::function<void(bool)>& set, bool repaint = true) {
        onClicked(id, [this, id, set, repaint] {
            if (!tools())
                return;
            set(isChecked(id));
            if (repaint)
                repaintView();
        });
    };
    onClicked(IDC_LOAD, [this] {
        DocCurveTools* t = tools();
        if (!t || !replaceDespiteUnsavedCurve(*m_doc, *t, *g_currentCurve, "Load"))
            return;
        std::string path;
        if (openFileDialog(path, "spacecurve", "Save space curve", g_dataRootFolder + "image_contours/") &&
            g_currentCurve->load(path))
            noteCurveSaved(*t, *g_currentCurve);
        repaintView();
    });
    onClicked(IDC_SAVE, [this] {
        DocCurveTools* t = tools();
        if (!t)
            return;
        // The curve on a surface has no "spacecurve" file: its control points go to its ".p3c" file.
        if (g_isParamCurve) {
            showInfoMessage(
                "This curve is saved with \"save curve mesh\" (a .p3c file): \"save\" saves the Bezier "
                "spline.");
            return;
        }
        std::string path;
        if (!saveFileDialog(path, "spacecurve", "Save space curve", g_dataRootFolder + "image_contours/"))
            return;
        if (g_currentCurve->dump(path)) {
            noteCurveSaved(*t, *g_currentCurve);
            showInfoMessage("Saved %d control points to %s", g_currentCurve->numCtrlPts(), path.c_str());
        } else if (g_currentCurve->numCtrlPts() < 1) {
            showWarningMessage("Nothing saved: the curve has no control points.");
        } else {
            showErrorMessage("The curve could not be saved to %s", path.c_str());
        }
    });
    onClicked(IDC_CLEAR, [this] {
        DocCurveTools* t = tools();
        if (!t)
            return;
        g_currentCurve->clear();
        followClosedFlagOf(g_currentCurve);
        tellOpenOrClosed(m_view, *g_currentCurve);
        // The walls laid along the cleared curve go with it (those of another window's curve
        // stay), and so does the curve mesh bent along it: a curve drawn next has neither.
        if (CMultiPolygon* set = lineSet())
            clearWallsAlongCurve(*set, CurveWallAdapter(g_currentCurve));
        if (t->curveMesh && t->curveMeshAlong == g_currentCurve->identity())
            putAwayCurveMesh(*t);
        repaintView();
    });
    flag(IDC_CTRL_POINTS, [](bool on) { g_currentCurve->m_showCtrlPts = on; });
    flag(IDC_LOCAL_FRAME, [](bool on) { g_currentCurve->m_showLocalFrame = on; });
    flag(IDC_SHOW_CURVE, [](bool on) { g_currentCurve->m_showCurve = on; });
    flag(IDC_C2, [](bool on) { g_currentCurve->m_c2Continuity = on; });
    flag(IDC_NORMALIZED, [](bool on) { g_normalizeFrameAxes = on; });
    flag(IDC_SET_POINTS, [this](bool on) {
        if (m_view) {
            m_view->m_settingPoints = on;
            m_view->m_pickType = 1;
        }
    });
    flag(IDC_SET_DRAGGING, [this](bool on) {
        if (m_view)
            m_view->m_pickType = on ? 10 : 1;
    });
    flag(IDC_BEZIER, [this](bool) {
        selectCurrentCurve(g_bezierCurve);
    });
    flag(IDC_PARAM, [this](bool) {
        selectCurrentCurve(g_paramCurve);
    });
    onClicked(IDC_SYNTH, [this] { onSynth(); });
    // A number beyond the range of its variable is refused with a box; the variable keeps its value.
    onEditChange(IDC_THICKNESS, [this] { editFloat(IDC_THICKNESS, g_wallThickness); });
    flag(IDC_DOUBLE_SIDE, [](bool on) { g_doubleSide = on; });
    onEditChange(IDC_WINDING, [this] {
        editInt(IDC_WINDING, g_tessWindingRule);
        if (m_view)
            m_view->m_showAxes = !m_view->m_showAxes;
        repaintView();
    });
    flag(IDC_AUX_DATA, [](bool on) { g_showAuxData = on; });
    flag(IDC_CONTOUR, [](bool on) { g_showResultContour = on; });
    flag(IDC_REGION, [](bool on) { g_showResultRegion = on; });
    flag(IDC_SYNTHING, [](bool on) { g_curveSynthing = on; }, false);
    flag(IDC_OVERLAP, [](bool on) { g_overlapAvoidance = on; }, false);
    onEditChange(IDC_FRAME_ALIGN, [this] { onFrameAlignChange(); });
    onEditChange(IDC_OFFSET_FACTOR, [this] { editFloat(IDC_OFFSET_FACTOR, g_curveMeshOffsetFactor); });
    onEditChange(IDC_OFFSET_UNITS, [this] { editFloat(IDC_OFFSET_UNITS, g_curveMeshOffsetUnits); });
    onClicked(IDC_OUTPUT, [this] { onOutput(); });
    onClicked(IDC_RESUME_OUTPUT, [this] { onResumeOutput(); });
    onClicked(IDC_REAL_MESH, [this] { onRealMesh(); });
    onClicked(IDC_RULED_SURFACE, [this] { onRuledSurface(); });
    onClicked(IDC_SAVE_PLANE_CURVE, [this] {
        if (!tools())
            return;
        if (auto path = fileDialog(true, "", "sply"); path && !path->empty())
            if (!savePlaneCurveSply(*g_paramCurve, *path))
                std::cout << "no plane curve saved: the curve has no samples or " << *path
                          << " cannot be written.\n";
    });
    onClicked(IDC_SAVE_CURVE_MESH, [this] { onSaveCurveMesh(); });
    onClicked(IDC_OPEN_CURVE, [this] {
        paramOnly([this] {
            if (!replaceDespiteUnsavedCurve(*m_doc, *tools(), *g_paramCurve, "Open"))
                return;
            if (auto path = fileDialog(false, "", "p3c"); path && !path->empty() && g_paramCurve->readP3c(*path)) {
                noteCurveSaved(*tools(), *g_paramCurve);
                if (m_view)
                    storeCurveRenderStyle(*m_view);
            }
            followClosedFlagOf(g_paramCurve);
            tellOpenOrClosed(m_view, *g_paramCurve);
        });
    });
    onClicked(IDC_GAUSSIAN, [this] { paramOnly([this] { g_paramCurve->m_gaussianFilter = isChecked(IDC_GAUSSIAN); }); });
    onClicked(IDC_USE_GF, [this] { onUseGaussianParams(); });
    onClicked(IDC_CURVE_COLOR, [this] {
        paramOnly([this] {
            g_paramCurve->m_curveColor = isChecked(IDC_CURVE_COLOR);
            if (!m_view)
                return;
            if (g_paramCurve->m_curveColor) {
                loadCurveRenderStyle(*m_view);
                m_view->loadRenderStyle(g_paramCurve->m_curveMesh);
            } else {
                m_view->loadRenderStyle(m_doc->m_pMesh);
            }
        });
    });
    onClicked(IDC_DELETE_CTRPT, [this] { paramOnly([] { g_paramCurve->deleteSelectCtrPt(); }); });
    onClicked(IDC_TO_BEZIER, [this] {
        paramOnly([this] {
            // The "3d bezier" spline is replaced by the converted curve.
            if (!replaceDespiteUnsavedCurve(*m_doc, *tools(), *g_bezierCurve, "Replace"))
                return;
            g_paramCurve->toBezier(*g_bezierCurve);
            selectCurrentCurve(g_bezierCurve);
        });
    });
    onClicked(IDC_SHORT_TANGENT, [this] { onShortTangent(); });
    onClicked(IDC_CLOSE_OPEN, [this] {
        paramOnly([this] {
            g_paramCurve->setClosed(!g_paramCurve->m_closed);
            followClosedFlagOf(g_paramCurve);
            tellOpenOrClosed(m_view, *g_paramCurve);
        });
    });
    onClicked(IDC_REVERSE, [this] { paramOnly([] { g_paramCurve->reverse(); }); });
    onClicked(IDC_ADD_AFTER, [this] { paramOnly([] { g_paramCurve->m_addAfterMode = true; }); });
    onClicked(IDC_SMOOTH_NORMAL, [this] {
        paramOnly([] {
            g_paramCurve->m_smoothNormal = !g_paramCurve->m_smoothNormal;
            std::cout << (g_paramCurve->m_smoothNormal ? "smooth mesh normal !\n" : "no smooth mesh normal!\n");
        });
    });
    onClicked(IDC_NORMAL_BALL, [this] {
        if (!m_view)
            return;
        m_view->m_showNormalBall = !m_view->m_showNormalBall;
        std::cout << (m_view->m_showNormalBall ? "show mesh normal ball!\n" : "no show mesh normal ball!\n");
        repaintView();
    });
    onClicked(IDC_SHOW_MESH_NORMAL,
              [this] { paramOnly([this] { g_paramCurve->m_showMeshNormal = isChecked(IDC_SHOW_MESH_NORMAL); }); });
    onClicked(IDC_COLOR_SMOOTH_NORMAL, [this] {
        paramOnly([this] { g_paramCurve->m_colorSmoothNormal = isChecked(IDC_COLOR_SMOOTH_NORMAL); });
    });
    onClicked(IDC_SHOW_NORMAL_CURVE, [this] {
        paramOnly([this] { g_paramCurve->m_showNormalCurve = isChecked(IDC_SHOW_NORMAL_CURVE); });
    });
    onClicked(IDC_GET_EDGE_POINT, [this] {
        paramOnly([this] {
            g_paramCurve->m_getEdgePoint = isChecked(IDC_GET_EDGE_POINT);
            g_paramCurve->update();
        });
    });
    onClicked(IDC_SHOW_EDGE_POINT,
              [this] { paramOnly([this] { g_paramCurve->m_showEdgePoint = isChecked(IDC_SHOW_EDGE_POINT); }); });
    onScroll(IDC_FRAMES, [this](int, int position) { onHScroll(IDC_FRAMES, position); });
    onScroll(IDC_TSCALE, [this](int, int position) { onHScroll(IDC_TSCALE, position); });
    // Registered after the handlers of the controls, so they run after them: the options a
    // handler set are shown by the windows that show them.
    for (const platform::ControlTemplate& control : dialogTemplate().controls) {
        QWidget* w = control.id >= 0 ? item(control.id) : nullptr;
        if (qobject_cast<QLineEdit*>(w))
            onEditChange(control.id, [] { tellOptionsChanged(); });
        else if (qobject_cast<QAbstractButton*>(w))
            onClicked(control.id, [this] {
                // The boxes and radios show what the click changed (or that it changed nothing), and
                // the status bar counts the mesh the window shows ("real mesh": the curve mesh).
                if (tools()) {
                    showState();
                    if (m_view)
                        m_view->showStatistics();
                }
                tellOptionsChanged();
            });
    }
}

void CDLG_3DCurve::onHScroll(int id, int position)
{
    if (!tools())
        return;
    if (id == IDC_FRAMES)
        g_framesToShow = static_cast<float>(position);
    if (id == IDC_TSCALE) {
        if (g_isParamCurve) {
            g_paramCurve->m_tScale = position / 100.0f * 2.0f + 1e-8f;
            g_paramCurve->update();
        }
        std::cout << "tScale=" << g_paramCurve->m_tScale << "\n";
    }
    repaintView();
}

bool CDLG_3DCurve::synthesizeAlongCurve()
{
    CMultiPolygon* set = lineSet();
    if (!set) {
        std::cout << kNoInitialisedSynthesis << "\n";
        showInfoMessage("%s", kNoInitialisedSynthesis);
        return false;
    }
    // A linked 2D document whose synthesis has not run yet has nothing to lay along the curve.
    const SynthesisContext& S = set->synthesis();
    if (S.m_ArtiGraph_Vcur.size() < 2 || S.m_cagePath.empty()) {
        std::cout << "no synthesis result to output.\n";
        showInfoMessage("no synthesis result to output.");
        return false;
    }
    const float curveLength = g_currentCurve->curveLength();
    const unsigned refused = S.m_refusedSteps;
    CurveWallAdapter curve(g_currentCurve);
    const bool laid = synthesizeAlongSpaceCurve(*set, &curve, g_wallThickness, g_doubleSide);
    if (laid)
        noteLaidAlongCurve(*tools(), *set, *g_currentCurve);
    // No assembly of the pieces chosen at the curve's length (or the curve is too short to try):
    // say so, unless the step was given up and its own box has said why. A chain kept from an
    // earlier curve does not count.
    if (std::isfinite(curveLength) && S.m_refusedSteps == refused && (curveLength <= 1.0f || !laid)) {
        const std::string found = noAssemblyFound(*set, curveLength);
        const std::string text = "No assembly of the shape fits the curve: " + found;
        std::cout << text << "\n";
        showWarningMessage("%s", text.c_str());
        noteNothingLaidAlongCurve(*tools(), *set, *g_currentCurve, false, found);
    } else if (!laid && S.m_refusedSteps != refused) {
        noteNothingLaidAlongCurve(*tools(), *set, *g_currentCurve, true, "");
    }
    return laid;
}

void CDLG_3DCurve::onSynth()
{
    DocCurveTools* t = tools();
    if (!t || !g_currentCurve)
        return;
    followClosedFlagOf(g_currentCurve);
    if (const int points = g_currentCurve->numCtrlPts(); points < 2) {
        const std::string text = platform::formatClassic(
            "Nothing is laid along the curve: it has %d point%s, and \"synth\" needs a curve of two points or more.",
            points, points == 1 ? "" : "s");
        std::cout << text << "\n";
        showWarningMessage("%s", text.c_str());
        return;
    }
    // A "synth" that lays nothing changes nothing: the curve mesh, the tick and the walls stay.
    if (!synthesizeAlongCurve())
        return;
    // Laid, but the slab "output" would build of it covers part of the surface twice bent along
    // the curve, or its pieces cross each other: said now, from the same checks "output" refuses
    // by.
    if (CMultiPolygon* set = lineSet(); set && set->hasSynthesis() && set->synthesis().hasSynthesizedChain()) {
        synthesizeOutputShape(*t, *set);
        const SynthesisContext& S = set->synthesis();
        std::string warning;
        if (S.hasSynthesizedChain() && (!g_notLoopy || S.chainChosenAtPresentLength())) {
            const std::vector<std::unique_ptr<CPolygon>> pieces = collectOutputPieces(S.m_Regions);
            const std::string defect = pieces.empty() ? std::string() : piecesDefectAlongCurve(set, pieces);
            if (!defect.empty())
                warning = notARegionText(defect) + ". \"output\" refuses them: draw a longer curve.";
            else if (const std::optional<CurveFold> fold = pieces.empty() ? std::nullopt : piecesFold(set, pieces))
                warning = "The walls laid along this curve would fold over themselves: " +
                          curveFoldPlace(*fold, "slab") + ". " + curveFoldAdvice(*fold) + ", before \"output\".";
        }
        if (!warning.empty())
            showWarningMessage("%s", warning.c_str());
    }
    // A curve mesh made along another curve (the other radio's) does not belong to this one.
    if (t->curveMesh && t->curveMeshAlong != g_currentCurve->identity())
        putAwayCurveMesh(*t);
    // The walls just laid are what the window shows (the curve mesh stays; "real mesh" shows it
    // again, bent along the curve).
    g_realMesh = false;
    repaintView();
}

void CDLG_3DCurve::onFrameAlignChange()
{
    if (!editFloat(IDC_FRAME_ALIGN, g_frameAlign))
        return;
    if (!m_doc || !tools() || !g_currentCurve || g_currentCurve->numCtrlPts() <= 1 || !m_view)
        return;
    if (CMultiPolygon* set = lineSet()) {
        CurveWallAdapter curve(g_currentCurve);
        rebuildWalls3D(*set, &curve, g_wallThickness, g_doubleSide);
    }
    repaintView();
}

void CDLG_3DCurve::onUseGaussianParams()
{
    if (!tools() || !g_isParamCurve)
        return;
    // A refused box (named in the message) leaves the curve as it was.
    if (!exchangeData())
        return;
    GaussianFilterParams params;
    params.ds = ds;
    params.num = num;
    params.sigma = sigma;
    // Refused values (a box says which) leave the curve's filter as it was.
    if (!g_paramCurve->setGaussianParams(params))
        return;
    std::cout << "==========Gaussian Filter Parameterization=============\n"
              << "ds   =" << ds << "\n"
              << "num  =" << num << "\n"
              << "sigma=" << sigma << "\n";
    if (g_curveSynthing && g_currentCurve->numCtrlPts() > 1)
        synthesizeAlongCurve();
    repaintView();
}

void CDLG_3DCurve::onShortTangent()
{
    if (!tools() || g_isParamCurve)
        return;
    if (!exchangeData())
        return;
    if (rate == 0.0f)
        return;
    g_bezierCurve->m_rate = rate;
    std::cout << "rate=" << rate << "\n";
    g_bezierCurve->shortenTangents();
    repaintView();
}

void CDLG_3DCurve::onOutput()
{
    DocCurveTools* t = tools();
    if (!t || !g_currentCurve)
        return;
    followClosedFlagOf(g_currentCurve);
    CMultiPolygon* set = lineSet();
    if (!set) {
        std::cout << kNoInitialisedSynthesis << "\n";
        showInfoMessage("%s", kNoInitialisedSynthesis);
        return;
    }
    // The shape's length as it was built (an earlier "synth" stretched the current graph to the
    // curve's length).
    double shapeLength = 0.0;
    if (const SynthesisContext& S = set->synthesis(); S.m_ArtiGraph_V.size() >= 2)
        shapeLength = S.m_ArtiGraph_V[1].x - S.m_ArtiGraph_V[0].x;
    const float curveLength = g_currentCurve->curveLength();
    // The slab is made from the shape as a fitting "synth" laid it along this very curve, and only
    // while neither has changed since. Anything else (no "synth" yet, one that found no assembly and
    // put the shape back, one along another curve, a curve edited since, a drag in the shape's 2D
    // window) is not laid here, even at a length near the curve's: an open chain would be
    // re-synthesized at its own length and make a slab that "real mesh" squeezes or stretches onto
    // the curve, and a ring would be re-synthesized from a search set up for another length.
    if (set->hasSynthesis()) {
        const SynthesisContext& S = set->synthesis();
        if (S.m_ArtiGraph_Vcur.size() >= 2) {
            const double laid = S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x;
            if (!laidAlongCurve(*t, *set, *g_currentCurve)) {
                // Pressed along this very curve, "synth" laid nothing: what it found is what holds.
                if (const std::string found = foundNothingInstead(*t, set, "Nothing is written or loaded.");
                    !found.empty()) {
                    showErrorMessage("%s", ("CDLG_3DCurve::onOutput() has quit. " + found).c_str());
                    return;
                }
                showErrorMessage("CDLG_3DCurve::onOutput() has quit. The shape is not laid along this curve: the "
                                 "curve is %g units long, the shape %g units. Press \"synth\" first; nothing is "
                                 "written or loaded.",
                                 curveLength, laid);
                return;
            }
        }
    }
    synthesizeOutputShape(*t, *set);
    if (set->hasSynthesis() && !set->synthesis().m_Piece.empty() &&
        (!set->synthesis().hasSynthesizedChain() || (g_notLoopy && !set->synthesis().chainChosenAtPresentLength()))) {
        showErrorMessage("CDLG_3DCurve::onOutput() has quit. There is no synthesized result: no chain of pieces has "
                         "been found; nothing is written or loaded. The curve is %g units long, the shape %g units. "
                         "Draw a curve nearer the shape's length.",
                         curveLength, shapeLength);
        return;
    }
    std::vector<std::unique_ptr<CPolygon>> pieces = collectOutputPieces(set->synthesis().m_Regions);
    if (pieces.empty()) {
        std::cout << "no synthesis result to output.\n";
        showInfoMessage("no synthesis result to output.");
        return;
    }
    if (g_overlapAvoidance) {
        if (outputPiecesDefect(pieces).empty() && refuseFoldingPieces(set, pieces))
            return;
        const std::string path = curveOutputPiecesPath();
        if (!writeOutputPiecesFile(path, pieces)) {
            std::cout << "the pieces could not be written to " << path << ".\n";
            return;
        }
        std::cout << "#Saving into: " << path << "\n"
                  << "edit it, then press resume_output.\n";
        return;
    }
    finishOutput(pieces, false);
}

void CDLG_3DCurve::onResumeOutput()
{
    if (!g_overlapAvoidance || !tools())
        return;
    std::vector<std::unique_ptr<CPolygon>> pieces;
    if (!readOutputPiecesFile(curveOutputPiecesPath(), pieces) || pieces.empty())
        return;
    finishOutput(pieces, true);
}

void CDLG_3DCurve::finishOutput(const std::vector<std::unique_ptr<CPolygon>>& pieces, bool fromPiecesFile)
{
    DocCurveTools* t = tools();
    // Pieces that do not make a region (a ring laid along a curve too tight for the shape crosses
    // itself; a pieces file edited before "resume_output") would be triangulated into a slab that
    // is not the shape: the box names the first fault and nothing is written or loaded. The fault
    // of pieces laid along the curve is named along the curve; that of the pieces file where the
    // file has it.
    {
        const std::string defect =
            fromPiecesFile || !g_currentCurve ? outputPiecesDefect(pieces) : piecesDefectAlongCurve(lineSet(), pieces);
        if (!defect.empty()) {
            showErrorMessage("%s", ("CDLG_3DCurve::onOutput() has quit. " + notARegionText(defect) +
                                    ". Nothing is written or loaded.")
                                       .c_str());
            return;
        }
    }
    if (refuseFoldingPieces(lineSet(), pieces))
        return;
    double maxArea = 100.0;
    bool constrained = false;
    slabSettings(maxArea, constrained);
    std::unique_ptr<Enriched_polyhedron> mesh =
        buildSlabMesh(pieces, maxArea, constrained, g_wallThickness, curveOutputMeshPath());
    if (!mesh)
        return;
    if (m_view)
        m_view->storeRenderStyle(mesh.get());
    replaceCurveMesh(*t, std::move(mesh));
    // While "real mesh" shows the curve mesh, the new one is shown bent along the curve like the
    // one it replaces, not lying flat where the slab was built.
    if (g_realMesh)
        bendCurveMesh(*t);
    g_outTo2d = true;
    g_outTo3d = true;
    repaintView();
}

void CDLG_3DCurve::onRealMesh()
{
    DocCurveTools* t = tools();
    if (!t)
        return;
    g_realMesh = isChecked(IDC_REAL_MESH);
    if (g_realMesh && !g_paramCurve->m_curveMesh) {
        // Nothing to show: the box stays unticked, and the window goes on showing the walls.
        g_realMesh = false;
        setCheck(IDC_REAL_MESH, false);
        showInfoMessage("There is no curve mesh to show or bend yet: press \"output\" first to build the slab along "
                        "the curve.");
        return;
    }
    // The slab is bent only along the curve it was made for, as it stood then: as "output" makes a
    // slab only from a shape a "synth" laid along this very curve since it last changed. Unticked,
    // any other curve mesh only goes out of sight.
    if (t->curveMesh && g_currentCurve && !curveMeshMadeAlong(*t, *g_currentCurve)) {
        if (g_realMesh) {
            g_realMesh = false;
            setCheck(IDC_REAL_MESH, false);
            const std::string notMadeAlong = platform::formatString(
                "CDLG_3DCurve::onRealMesh() has quit. The curve mesh was not made along this curve as it stands (the "
                "curve is %g units long): it was made before the curve last changed, or along another curve.",
                static_cast<double>(g_currentCurve->curveLength()));
            const std::string found = foundNothingInstead(*t, lineSet(), "Nothing is bent.");
            const std::string text =
                notMadeAlong + " " +
                (found.empty() ? "Press \"synth\", then \"output\", for a slab along it; nothing is bent." : found);
            std::cout << text << "\n";
            showErrorMessage("%s", text.c_str());
        }
        repaintView();
        return;
    }
    bendCurveMesh(*t);
    repaintView();
}

namespace {

// Writes `mesh` through the document's writer as it lies flat: at the positions a bend saved
// (the slab as "output" built it), or as it is when it was never bent. The mesh in memory stays
// as it is shown.
bool saveFlatSlab(CMosk_3Ddoc& doc, Enriched_polyhedron& mesh, const std::string& path)
{
    if (!mesh.m_pointsSaved)
        return doc.SaveMesh(path, &mesh);
    if (!mesh.m_handleArraysBuilt || mesh.m_vertexHandles.size() != mesh.size_of_vertices())
        mesh.buildHandleArrays();
    const std::size_t n = std::min(mesh.m_savedPoints.size(), mesh.m_vertexHandles.size());
    std::vector<Enriched_polyhedron::Point> shown(n);
    for (std::size_t i = 0; i < n; ++i) {
        shown[i] = mesh.m_vertexHandles[i]->point();
        mesh.m_vertexHandles[i]->point() = mesh.m_savedPoints[i];
    }
    const bool ok = doc.SaveMesh(path, &mesh);
    for (std::size_t i = 0; i < n; ++i)
        mesh.m_vertexHandles[i]->point() = shown[i];
    return ok;
}

}  // namespace

std::string CDLG_3DCurve::whyWallsNotSaved(DocCurveTools& t)
{
    std::vector<std::string> reasons;
    const std::string stale = curveMeshStaleText(t, *g_currentCurve);
    if (!stale.empty())
        reasons.push_back(stale);
    // The fold of the walls as shown: bent along the current curve (again, quietly, when the bender
    // last bent another mesh or along another curve and the walls are the curve's own).
    if (stale.empty() && (t.bender.mesh() != t.curveMesh.get() || t.bender.curve() != g_currentCurve))
        bendCurveMesh(t, false);
    if (t.bender.mesh() == t.curveMesh.get() && t.bender.curve() == g_currentCurve)
        if (const std::optional<CurveFold>& fold = t.bender.lastFold())
            reasons.push_back("bent along it, they fold over themselves: " + curveFoldPlace(*fold, "slab"));
    std::string why;
    for (const std::string& r : reasons)
        why += (why.empty() ? "" : "; ") + r;
    return why;
}

void CDLG_3DCurve::onSaveCurveMesh()
{
    DocCurveTools* t = tools();
    if (!t)
        return;
    auto path = fileDialog(true, "", "p3c");
    if (!path)
        return;
    // The curve is the user's: written as it stands.
    const bool curveWritten = !path->empty() && g_paramCurve->writeP3c(*path);
    if (curveWritten)
        noteCurveSaved(*t, *g_paramCurve);
    Enriched_polyhedron* mesh = g_paramCurve->m_curveMesh;
    if (!mesh) {
        std::cout << "no curve mesh outputed.\n";
        if (curveWritten)
            tellCurveStatus(m_view, "the curve was written to " + *path +
                                        "; no mesh is written: \"output\" has not built one");
        return;
    }
    // Shown bent ("real mesh"), the walls are written only when they were made along the curve as
    // it stands and do not fold over themselves; otherwise the box says why before any file
    // dialog, and no walls file is written.
    const bool walls = g_realMesh && g_currentCurve;
    if (walls) {
        if (const std::string why = whyWallsNotSaved(*t); !why.empty()) {
            const std::string found = foundNothingInstead(*t, lineSet(), "");
            const std::string text =
                "No walls file is written: " + why + ". " +
                (found.empty() ? "Press \"synth\", then \"output\", for walls along the curve as it stands." : found);
            std::cout << text << "\n";
            showWarningMessage("%s", text.c_str());
            return;
        }
    }
    auto obj = fileDialog(true, "", "obj");
    if (!obj || obj->empty())
        return;
    if (!(walls ? m_doc->SaveMesh(*obj, mesh) : saveFlatSlab(*m_doc, *mesh, *obj)))
        return;
    const std::string text = walls ? "the walls along the curve were written to " + *obj
                                   : "the flat slab (\"real mesh\" is off) was written to " + *obj;
    std::cout << text << "\n";
    tellCurveStatus(m_view, text);
}

void CDLG_3DCurve::bendCurveMesh(DocCurveTools& t, bool tellFold)
{
    double x0 = 0.0, y0 = 0.0;
    if (CMultiPolygon* set = lineSet())
        if (set->hasSynthesis() && !set->synthesis().m_ArtiGraph_V.empty()) {
            x0 = set->synthesis().m_ArtiGraph_V[0].x;
            y0 = set->synthesis().m_ArtiGraph_V[0].y;
        }
    t.bender.attach(g_paramCurve->m_curveMesh, g_currentCurve, x0, y0);
    // Walls that fold over themselves are said when they are shown.
    t.bender.bendAlongSpaceCurve(g_realMesh && tellFold);
    // Shown bent along the current curve, the curve mesh goes with it from now on.
    if (g_realMesh && t.curveMesh && g_currentCurve)
        t.curveMeshAlong = g_currentCurve->identity();
}

void CDLG_3DCurve::onRuledSurface()
{
    DocCurveTools* t = tools();
    if (!t || !m_doc)
        return;
    // Only the formats the mesh loader reads. Only a model read takes the mesh's place and is bent:
    // cancelled, a file that cannot be read (the loader's box says why) or a replacement declined,
    // the mesh, the curve on it and the walls along the curve stay as they were.
    std::string path;
    if (!openFileDialogMultiExt(path, {"obj", "wrl", "off"}, "Load 3d Model", ""))
        return;
    Enriched_polyhedron* loaded = nullptr;
    if (!LoadMesh(path, loaded, false, 1.0, true) || !loaded)
        return;
    // The curve goes onto the new mesh once it is bent, not before.
    t->holdSurface = true;
    const bool replaced = m_doc->replaceCurrentMesh(loaded);
    t->holdSurface = false;
    if (!replaced)
        return;
    if (m_view)
        m_view->meshChanged();
    // The first line of the linked 2D document; without a link, of the first initialised one.
    CMultiPolygon* set = m_view ? m_view->synthesisSet() : nullptr;
    if (!set)
        set = lineSet();
    if (m_doc->m_pMesh && set && set->getLineNum() > 0) {
        t->bender.attachMesh(m_doc->m_pMesh);
        t->bender.bendAlongPlaneCurve(set->getLine(0));
    }
    attachCurveToCurrentMesh(*m_doc, *t);
    repaintView();
}
