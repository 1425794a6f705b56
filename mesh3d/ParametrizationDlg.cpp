/*
 * Implements the flattened-mesh preview and the handlers of the parameterization dialog.
 * COpenGLControl draws the flattened mesh in an orthographic box under its own pan, trackball
 * rotation and zoom, and compiles that drawing again on every paint. CDLG_Parametrization wires
 * its sliders and buttons in the constructor. onDo checks that the mesh is a disk, sets up and
 * solves with a natural or a fixed border, then hands the flattened mesh to the preview. Only
 * after that does the weight slider re-solve, through a zero-delay timer, while the scale sliders
 * and the texturing button only recompute texture coordinates and repaint the 3D view.
 */
#include "mesh3d/ParametrizationDlg.h"

#include <iostream>

#include <QAbstractSlider>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QTimer>

#include "support/Messages.h"
#include "mesh3d/MeshDrawing.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshParameterization.h"
#include "platform/core/Text.h"
#include "res/Resources.h"

using namespace param3d;

namespace {

// Falls back to a static empty template when the resources hold none, so the base-class
// constructor always gets a valid reference.
const platform::DialogTemplate& parametrizationTemplate()
{
    static const platform::DialogTemplate empty;
    const platform::DialogTemplate* t = res::dialogTemplate(res::IDD_PARAMETRIZATION);
    return t ? *t : empty;
}

// The slider's range maximum (1 when it has none, so no division by zero).
int sliderMax(const platform::DialogItems& items, int id)
{
    // The cast yields null when the item is missing or is no slider; that case and a maximum of 0
    // or less both give 1.
    const auto* s = qobject_cast<const QAbstractSlider*>(items.item(id));
    return s && s->maximum() > 0 ? s->maximum() : 1;
}

}  // namespace

// ---- COpenGLControl

COpenGLControl::COpenGLControl(CMosk_3Dview* view, QWidget* parent)
    : QOpenGLWidget(parent), m_trackball(this, 0, 0, 1), m_view(view), m_gl(std::make_unique<MeshGLObjects>())
{
    setObjectName(QStringLiteral("OpenGL"));
    setMouseTracking(true);
}

COpenGLControl::~COpenGLControl()
{
    // GL objects can only be freed with their context current; without a context there is nothing
    // to make current.
    if (context()) {
        makeCurrent();
        m_gl->release();
        doneCurrent();
    }
}

void COpenGLControl::setMesh(Enriched_polyhedron* mesh)
{
    // The compiled objects are released only when the mesh really changes and a context exists;
    // setting the same mesh again keeps them.
    if (mesh != m_mesh && context()) {
        makeCurrent();
        m_gl->release();
        doneCurrent();
    }
    m_mesh = mesh;
    update();
}

void COpenGLControl::resetView()
{
    m_zoom = 1.0f;
    m_panX = m_panY = 0.0f;
    m_trackball.reset();
    update();
}

void COpenGLControl::initializeGL()
{
    glShadeModel(GL_SMOOTH);
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void COpenGLControl::resizeGL(int w, int h)
{
    m_width = w;
    m_height = h;
    // m_height keeps the real 0, and only the local h becomes 1 to keep the aspect division
    // finite.
    if (h == 0)
        h = 1;
    // The box is always 8 units tall, and its width follows the aspect ratio so the picture is not
    // stretched: 800 x 400 gives halfWidth 8, a box of -8..8 by -4..4.
    const double halfWidth = static_cast<double>(w) / h * 4.0;
    const qreal dpr = devicePixelRatioF();
    // w and h are logical pixels; the viewport wants device pixels, so at ratio 2 an 800 x 400
    // widget gets 1600 x 800.
    glViewport(0, 0, static_cast<GLsizei>(w * dpr), static_cast<GLsizei>(h * dpr));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-halfWidth, halfWidth, -4.0, 4.0, -100.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.0, 0.0, -18.0);
    m_trackball.setWindowSize(w, h);
}

void COpenGLControl::paintGL()
{
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    // Push and pop keep pan, rotation and zoom from piling onto the camera set in resizeGL. Pan
    // comes first, so it moves along screen axes whatever the rotation.
    glPushMatrix();
    glTranslatef(m_panX, m_panY, 0.0f);
    m_trackball.apply();
    glScalef(m_zoom, m_zoom, m_zoom);
    if (m_mesh) {
        // The flattened mesh is rebuilt by every solve: compile its drawing again.
        m_gl->dropLists();
        glDisable(GL_LIGHTING);
        glColor3f(0.75f, 0.8f, 0.95f);
        // Pushes the filled faces slightly back so the edge lines drawn at the same depth show on
        // top of them.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
        drawFacets(*m_mesh, false, false, false);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glColor3f(0.3f, 0.3f, 0.3f);
        glBegin(GL_LINES);
        // Walks each facet's halfedge cycle and draws each edge from its vertex to its opposite's
        // vertex, so an edge shared by two facets is drawn twice.
        for (const auto& f : m_mesh->m_facetHandles) {
            auto h = f->halfedge();
            const auto start = h;
            do {
                const auto& a = h->vertex()->point();
                const auto& b = h->opposite()->vertex()->point();
                glVertex3d(a.x(), a.y(), a.z());
                glVertex3d(b.x(), b.y(), b.z());
                h = h->next();
            } while (h != start);
        }
        glEnd();
        drawPickedVertices(*m_mesh, *m_gl, 0.005f);
        if (m_view && m_view->m_showBorder)
            drawBoundaryLoops(*m_mesh, *m_view->m_pColorMap);
    }
    glPopMatrix();
}

void COpenGLControl::onMouseMove(int x, int y, Qt::MouseButtons buttons, bool ctrl)
{
    // Left drags the trackball, which turns only after a beginDrag. Right zooms by 0.06 per pixel
    // of downward move (0.6 with Ctrl): 10 pixels down adds 0.6, or 6 with Ctrl, and the zoom is
    // clamped at 0. Middle pans 0.02 units per pixel, with y flipped because window y grows
    // downwards.
    if (buttons & Qt::LeftButton) {
        m_trackball.drag(x, y);
    } else if (buttons & Qt::RightButton) {
        m_zoom += (y - m_lastY) * 0.06f * (ctrl ? 10.0f : 1.0f);
        if (m_zoom < 0.0f)
            m_zoom = 0.0f;
    } else if (buttons & Qt::MiddleButton) {
        m_panX += (x - m_lastX) * 0.02f;
        m_panY += (m_lastY - y) * 0.02f;
    }
    // The last point is tracked even with no button held (mouse tracking is on), so the next
    // drag's deltas start from where the pointer really is.
    m_lastX = x;
    m_lastY = y;
    if (buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))
        update();
}

void COpenGLControl::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    m_lastX = p.x();
    m_lastY = p.y();
    // Records the start of the deltas. Only the left button begins a trackball drag.
    if (e->button() == Qt::LeftButton)
        m_trackball.beginDrag(p.x(), p.y());
}

void COpenGLControl::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_trackball.endDrag();
}

void COpenGLControl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    onMouseMove(p.x(), p.y(), e->buttons(), e->modifiers() & Qt::ControlModifier);
}

void COpenGLControl::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A right double click resets the view. Any other double click counts as a press, so the
    // second click can still start a drag.
    if (e->button() == Qt::RightButton)
        resetView();
    else
        mousePressEvent(e);
}

// ---- CDLG_Parametrization

CDLG_Parametrization::CDLG_Parametrization(CMosk_3Dview* view, QWidget* parent)
    : platform::TemplateDialog(parametrizationTemplate(), parent), m_view(view)
{
    setModal(false);
    // The preview is laid exactly over the IDC_DOMAIN item.
    if (CMosk_3Dview::openGLAvailable()) {
        m_preview = new COpenGLControl(view, this);
        if (QWidget* domain = item(IDC_DOMAIN))
            m_preview->setGeometry(domain->geometry());
    } else if (auto* domain = qobject_cast<QLabel*>(item(IDC_DOMAIN))) {
        // No OpenGL frame buffer on this platform: the preview's place shows a note instead.
        domain->setText(QStringLiteral("OpenGL is not available: the preview cannot draw."));
        domain->setAlignment(Qt::AlignCenter);
        domain->setWordWrap(true);
        domain->show();
    }
    onScroll(IDC_WEIGHT, [this](int, int) { onWeightSlider(); });
    onScroll(IDC_SCALE_U, [this](int, int) { onScaleU(); });
    onScroll(IDC_SCALE_V, [this](int, int) { onScaleV(); });
    onClicked(IDC_DO, [this] { onDo(); });
    onClicked(IDC_TEXTURING, [this] { onTexturing(); });
    onClicked(IDC_MIN_EDGE_LEN, [this] { onMinEdgeLen(); });
}

CDLG_Parametrization::~CDLG_Parametrization() = default;

void CDLG_Parametrization::onInitDialog()
{
    // The weight starts at 5000 / 10000 = 0.5. Each scale slider starts at 50 / (300 / 30) = 5.
    setSliderRange(IDC_WEIGHT, 0, 10000);
    setSliderPos(IDC_WEIGHT, 5000);
    enableItem(IDC_SCALE_U, true);
    setSliderRange(IDC_SCALE_U, 0, 300);
    setSliderPos(IDC_SCALE_U, 50);
    setSliderRange(IDC_SCALE_V, 0, 300);
    setSliderPos(IDC_SCALE_V, 50);
}

void CDLG_Parametrization::setParameterization(MeshParameterization* p)
{
    // Clearing m_solved keeps the weight slider from re-solving a parameterization that onDo has
    // not set up yet, and the preview stops drawing the previous flattened mesh.
    m_param = p;
    m_solved = false;
    m_solvePending = false;
    if (m_preview)
        m_preview->setMesh(nullptr);
}

void CDLG_Parametrization::repaintAll()
{
    update();
    if (m_preview)
        m_preview->update();
    if (m_view)
        m_view->repaintNow();
}

void CDLG_Parametrization::onDo()
{
    if (!m_param)
        return;
    std::string why;
    // isDisk fills `why` with the reason, which the error message then shows.
    if (!m_param->isDisk(&why)) {
        showErrorMessage("%s", why.c_str());
        return;
    }
    const bool natural = isChecked(IDC_NATURAL);
    // The && skips the solve when its set-up fails. m_solved and the count advance after every
    // attempt.
    const bool ok = natural ? (m_param->setupNaturalBorder() && m_param->solveNaturalBorder())
                            : (m_param->setupFixedBorder() && m_param->solveFixedBorder());
    ++m_solves;
    if (!ok)
        showErrorMessage("The parameterization could not be solved.");
    m_solved = true;
    if (m_preview)
        m_preview->setMesh(m_param->flattened());
    repaintAll();
}

void CDLG_Parametrization::onWeightSlider()
{
    const int max = sliderMax(*this, IDC_WEIGHT);
    // pos / max: 2500 of 10000 gives 0.25, labelled "Angle wt:0.250" and "Euler-Chi wt:0.750". m_w
    // is stored even before any solve, so the first onDo uses it.
    const double w = static_cast<double>(sliderPos(IDC_WEIGHT)) / max;
    if (m_param)
        m_param->m_w = w;
    setItemText(IDC_ANGLE_LABEL, platform::formatString("Angle wt:%0.3f", w));
    setItemText(IDC_EULER_LABEL, platform::formatString("Euler-Chi wt:%0.3f", 1.0 - w));
    // While a solve is queued, further moves only update m_w, and the one queued solve then reads
    // the last value.
    if (!m_param || !m_solved || m_solvePending)
        return;
    m_solvePending = true;
    QTimer::singleShot(0, this, [this] { flushPendingSolve(); });
}

void CDLG_Parametrization::flushPendingSolve()
{
    // The flag is cleared before solving so that a move during the solve can queue another. When a
    // caller runs this first, the queued timer finds nothing pending.
    if (!m_solvePending)
        return;
    m_solvePending = false;
    resolve();
}

void CDLG_Parametrization::resolve()
{
    // Solves again without a set-up, relying on the one onDo ran; the solve's result is not
    // checked.
    if (!m_param || !m_solved)
        return;
    if (isChecked(IDC_NATURAL))
        m_param->solveNaturalBorder();
    else
        m_param->solveFixedBorder();
    ++m_solves;
    repaintAll();
}

void CDLG_Parametrization::onScaleU()
{
    const int max = sliderMax(*this, IDC_SCALE_U);
    // Maps the slider onto 0..30: position 50 of 300 gives 5.
    const double s = sliderPos(IDC_SCALE_U) / (max / 30.0);
    if (!m_param)
        return;
    m_param->m_su = s;
    if (isChecked(IDC_ISO)) {
        m_param->m_sv = s;
        // Uses the U slider's maximum, so the V slider takes the same position when both ranges
        // are 0..300: s = 5 gives 50.
        setSliderPos(IDC_SCALE_V, static_cast<int>(std::lround(max * s / 30.0)));
    }
    m_param->updateTexCoords();
    if (m_view)
        m_view->repaintNow();
}

void CDLG_Parametrization::onScaleV()
{
    const int max = sliderMax(*this, IDC_SCALE_V);
    const double s = sliderPos(IDC_SCALE_V) / (max / 30.0);
    if (!m_param)
        return;
    m_param->m_sv = s;
    if (isChecked(IDC_ISO)) {
        m_param->m_su = s;
        setSliderPos(IDC_SCALE_U, static_cast<int>(std::lround(max * s / 30.0)));
    }
    m_param->updateTexCoords();
    if (m_view)
        m_view->repaintNow();
}

void CDLG_Parametrization::onTexturing()
{
    if (!m_param)
        return;
    // Each click toggles the flag; the checkbox state is not read.
    m_param->m_texturing = !m_param->m_texturing;
    m_param->updateTexCoords();
    if (m_view)
        m_view->repaintNow();
}

void CDLG_Parametrization::onMinEdgeLen()
{
    // Reports to standard error with the argument 100000.
    cubicSolverCheck(100000, std::cerr);
}

void CDLG_Parametrization::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A right double click anywhere on the dialog resets the preview's pan, zoom and rotation.
    if (e->button() == Qt::RightButton && m_preview)
        m_preview->resetView();
    update();
}
