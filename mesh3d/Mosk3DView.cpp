/*
 * Draws the document's current mesh on an OpenGL canvas and turns mouse, wheel and key input into
 * camera moves, picking and tool actions. C3DCanvas forwards GL set-up, sizing and painting to
 * initializeGL, OnSize and OnPaint; without OpenGL the widget paints a note instead. Each entry of
 * m_cameras holds a trackball, a zoom and a translation, and setCurrentCamera points m_pTrackball,
 * m_pZoom and m_pTranslation into the current one. Every paint refits the depth range in
 * setProjection. applyFit chooses a zoom that frames the mesh's box, and rememberFit with
 * cameraStillFitted keeps that fit across resizes until the camera moves. Optional behaviour such
 * as curves, line sets, the normal ball and control points runs through the global mesh3DViewHooks
 * table.
 */
#include "mesh3d/Mosk3DView.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "platform/qt/DialogTemplate.h"
#include "support/AppSettings.h"
#include "support/FileDialogs.h"
#include "support/Messages.h"
#include "support/Paths.h"
#include "support/PseudoColor.h"
#include "support/Stopwatch.h"
#include "support/gl/GLBitmapFont.h"
#include "support/gl/GLDraw.h"
#include "support/gl/Texture.h"
#include "mesh3d/HarmonicField.h"
#include "mesh3d/MeshDrawing.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/OptionFormView.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "platform/core/DialogBackend.h"
#include "platform/core/StatusPanes.h"
#include "platform/core/Text.h"
#include "platform/qt/ModifierKeys.h"
#include "platform/qt/UiResources.h"

CMultiPolygon* CMosk_3Dview::synthesisSet() const
{
    const Mesh3DViewHooks& hooks = mesh3DViewHooks();
    // Null unless a document is set and both hooks exist.
    if (!m_synthesisDocument || !hooks.lineSetOf || !hooks.lineSetDocuments)
        return nullptr;
    // The document is only asked for its set while it is open.
    const std::vector<platform::Document*> open = hooks.lineSetDocuments();
    // Checking that the document is among the open ones keeps a closed document's pointer from
    // ever reaching lineSetOf.
    if (std::find(open.begin(), open.end(), m_synthesisDocument) == open.end())
        return nullptr;
    return hooks.lineSetOf(m_synthesisDocument);
}

Mesh3DViewHooks& mesh3DViewHooks()
{
    // A function-local static, so there is one hook table for the whole program, built on first
    // use.
    static Mesh3DViewHooks hooks;
    return hooks;
}

namespace {

// The OpenGL canvas inside the view: forwards GL set-up, sizing, painting and input.
class C3DCanvas : public QOpenGLWidget {
public:
    explicit C3DCanvas(CMosk_3Dview* view) : QOpenGLWidget(view), m_view(view)
    {
        // Tracking delivers moves without a button, which keeps the cursor point for wheel zoom
        // and the mouse status pane current. The canvas takes no focus; a press gives focus to the
        // view, which handles keys.
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void initializeGL() override { m_view->initializeGL(); }
    void resizeGL(int w, int h) override { m_view->OnSize(w, h); }
    void paintGL() override { m_view->OnPaint(); }

    void mousePressEvent(QMouseEvent* e) override
    {
        m_view->setFocus();
        const QPoint p = e->position().toPoint();
        const auto k = keys(e->modifiers());
        // Only the left, middle and right buttons are routed; other buttons are ignored.
        if (e->button() == Qt::LeftButton)
            m_view->OnLButtonDown(p.x(), p.y(), k);
        else if (e->button() == Qt::MiddleButton)
            m_view->OnMButtonDown(p.x(), p.y(), k);
        else if (e->button() == Qt::RightButton)
            m_view->OnRButtonDown(p.x(), p.y(), k);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QPoint p = e->position().toPoint();
        const auto k = keys(e->modifiers());
        if (e->button() == Qt::LeftButton)
            m_view->OnLButtonUp(p.x(), p.y(), k);
        else if (e->button() == Qt::MiddleButton)
            m_view->OnMButtonUp(p.x(), p.y(), k);
        else if (e->button() == Qt::RightButton)
            m_view->OnRButtonUp(p.x(), p.y(), k);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        const QPoint p = e->position().toPoint();
        const auto k = keys(e->modifiers());
        // Right and middle double-clicks have their own handlers. Any other double-click is
        // treated as another press, so a left double-click picks again.
        if (e->button() == Qt::RightButton)
            m_view->OnRButtonDblClk(p.x(), p.y(), k);
        else if (e->button() == Qt::MiddleButton)
            m_view->OnMButtonDblClk(p.x(), p.y(), k);
        else
            mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint p = e->position().toPoint();
        // The held buttons pass as an int bit mask of Qt::MouseButtons, which OnMouseMove tests
        // bit by bit.
        m_view->OnMouseMove(p.x(), p.y(), static_cast<int>(e->buttons()), keys(e->modifiers()));
    }
    // Only the vertical wheel delta is used, in Qt's eighths of a degree (120 per usual notch).
    void wheelEvent(QWheelEvent* e) override { m_view->OnMouseWheel(e->angleDelta().y(), keys(e->modifiers())); }

private:
    static CMosk_3Dview::Keys keys(Qt::KeyboardModifiers m)
    {
        CMosk_3Dview::Keys k;
        k.ctrl = m & Qt::ControlModifier;
        k.alt = m & Qt::AltModifier;
        // Without a key tracker, any Control key counts as the left one.
        k.leftCtrl = platform::modifierKeys() ? platform::isModifierDown(platform::VK_LCONTROL) : k.ctrl;
        if (!k.ctrl)
            k.leftCtrl = false;
        return k;
    }
    CMosk_3Dview* m_view;
};

// The id handled by OnTimer for an immediate repaint; id 1 there advances the trackball's spin.
constexpr int kTimerRepaint = 101;

}  // namespace

// ---- construction

CMosk_3Dview::CMosk_3Dview(QWidget* parent) : QWidget(parent)
{
    g_viewClock.go();  // the first view starts the shared clock
    setFocusPolicy(Qt::StrongFocus);
    // Without settings, the error is shown and the view goes on with default settings
    // (loadStyleFromSettings falls back to them).
    if (!currentAppSettings())
        showErrorMessage("Frame App not good!");
    loadStyleFromSettings();
    m_pColorMap = std::make_unique<CPseudoColorRGB>();
    // The pseudo-colour map starts with the range 0 to 2, before the type from the settings is
    // applied.
    m_pColorMap->setColorRange(0.0, 2.0);
    if (const MoskFalAppSettings* s = currentAppSettings())
        m_pColorMap->setType(s->m_pseudoColorType);
    m_cameras.push_back(CameraView::create(this, 0, 0, 1));
    // The single initial camera becomes current, which binds the trackball, zoom and translation
    // pointers to it.
    setCurrentCamera(0);
    m_meshGL = std::make_unique<MeshGLObjects>();
    // The canvas exists only when OpenGL is available; paintEvent and resizeEvent take the other
    // path when it is null.
    if (openGLAvailable()) {
        m_canvas = new C3DCanvas(this);
    } else {
        std::fprintf(stderr, "OpenGL is not available on this display: the 3D view draws nothing.\n");
    }
    registerCommands();
}

CMosk_3Dview::~CMosk_3Dview()
{
    // Timers stop first, so no OnTimer runs on a view that is being destroyed.
    for (auto& [id, timer] : m_timers)
        timer->stop();
    // GL objects exist only after a successful initializeGL, and they are released with the
    // canvas's context current.
    if (m_canvas && m_glReady) {
        m_canvas->makeCurrent();
        m_meshGL->release();
        m_pTexture.reset();
        if (m_pFont)
            m_pFont->release();
        m_pFont.reset();
        m_pArrow.reset();
        if (m_pixelOrthoList)
            glDeleteLists(m_pixelOrthoList, 1);
        m_canvas->doneCurrent();
    }
    // Clearing the document's pointer keeps CMosk_3Ddoc::view from returning this destroyed view.
    if (CMosk_3Ddoc* doc = document(); doc && doc->m_pView == this)
        doc->m_pView = nullptr;
}

bool CMosk_3Dview::openGLAvailable()
{
    // Probed once per process; every later call returns the cached answer.
    static const bool available = [] {
        // The offscreen platform composes widgets in plain memory: an OpenGL widget gets no frame
        // buffer there, even when the platform can make a context (through GLX when a display is
        // reachable), and flushing one crashes. Such a view shows its note instead.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            return false;
        QOpenGLContext probe;
        // A context that can be created shows that the platform can provide OpenGL at all.
        return probe.create();
    }();
    return available;
}

QOpenGLWidget* CMosk_3Dview::canvas() const
{
    return m_canvas;
}

QImage CMosk_3Dview::grabFrame()
{
    return m_canvas ? m_canvas->grabFramebuffer() : QImage();
}

bool CMosk_3Dview::makeCurrent()
{
    // False before the canvas's context exists (before initializeGL) or without a canvas; callers
    // then skip their GL work.
    if (!m_canvas || !m_canvas->context())
        return false;
    m_canvas->makeCurrent();
    return true;
}

COptionFormView* CMosk_3Dview::setOptionView(COptionFormView* form)
{
    m_pOptionView = form;
    // Sets the form's back-pointer, so the form can reach the view.
    if (form)
        form->m_pView = this;
    return form;
}

COptionFormView* CMosk_3Dview::optionView() const
{
    return m_pOptionView.data();
}

CMosk_3Ddoc* CMosk_3Dview::document() const
{
    return dynamic_cast<CMosk_3Ddoc*>(GetDocument());
}

Enriched_polyhedron* CMosk_3Dview::currentMesh() const
{
    CMosk_3Ddoc* doc = document();
    return doc ? doc->m_pMesh : nullptr;
}

void CMosk_3Dview::loadStyleFromSettings()
{
    const MoskFalAppSettings* s = currentAppSettings();
    const MoskFalAppSettings defaults;
    // Defaults stand in when no settings exist, so the style is always filled.
    if (!s)
        s = &defaults;
    colorRefToRGB(m_style.background, s->m_backColor);
    colorRefToRGB(m_style.frontAmbient, s->m_ambientColor);
    colorRefToRGB(m_style.frontDiffuse, s->m_diffuseColor);
    colorRefToRGB(m_style.frontSpecular, s->m_specularColor);
    colorRefToRGB(m_style.frontEmission, s->m_emissionColor);
    // The front colours are made opaque; setAlpha later changes their alpha.
    m_style.frontAmbient[3] = m_style.frontDiffuse[3] = m_style.frontSpecular[3] = m_style.frontEmission[3] = 1.0f;
    m_style.halveBackMaterial();
    m_style.shininess = static_cast<float>(static_cast<unsigned>(s->m_shininess));
}

// ---- GL set-up, size and paint

void CMosk_3Dview::initializeGL()
{
    // Called while the window is being shown: a box now would run its event loop inside the
    // making of this window and its children. What goes wrong here is said once it is made.
    DeferredMessages deferred;
    // The fixed-function calls below need 2.1 with the compatibility profile. For example, a 3.3
    // core context is refused, as is 2.0, while 4.6 compatibility is accepted.
    const QSurfaceFormat f = QOpenGLContext::currentContext()->format();
    const bool compatible = f.profile() != QSurfaceFormat::CoreProfile &&
                            (f.majorVersion() > 2 || (f.majorVersion() == 2 && f.minorVersion() >= 1));
    if (!compatible) {
        showErrorMessage("The 3D view needs OpenGL 2.1 with the compatibility profile; the system granted %d.%d%s.",
                         f.majorVersion(), f.minorVersion(),
                         f.profile() == QSurfaceFormat::CoreProfile ? " core profile" : "");
        // m_glReady stays false, so painting, the GL part of OnSize and the destructor's GL
        // release all do nothing.
        return;
    }
    m_glReady = true;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_DITHER);
    if (m_style.cullBack)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glClearDepth(1.0);
    glClearColor(m_style.background[0], m_style.background[1], m_style.background[2], 1.0f);
    glLightfv(GL_LIGHT0, GL_AMBIENT, m_style.lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, m_style.lightDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, m_style.lightSpecular);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The light is positioned while the modelview is the identity, so its position is fixed in eye
    // space and does not turn with the mesh.
    glLightfv(GL_LIGHT0, GL_POSITION, m_style.lightPosition);
    const float light1[4] = {-10000.0f, 0.0f, -1e8f, 1.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, light1);
    applyLitMaterial(m_style);

    // The grid image behind the scene: the start folder's, else the program's own; with none
    // readable there is no texture and no background.
    m_pTexture = loadBundledTexture(bundledFileCandidates(startFolderPath("data/grid_100x100.jpg"),
                                                          "data/grid_100x100.jpg"),
                                    true);
    // No texture means no parameters; drawBackgroundImage and the textured mode then check
    // m_pTexture.
    if (m_pTexture)
        m_pTexture->setParameters(GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, GL_MODULATE);
    // Texturing is off by default and is enabled only where a draw needs it.
    glDisable(GL_TEXTURE_2D);

    applyBlendAndShading(m_style);
    // Filled faces are pushed slightly back in depth, so edges and lines drawn at the same depth
    // show on top.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);

    m_pFont = std::make_unique<CGLBitmapFont>();
    m_pArrow = std::make_unique<CGLArrow>(0.04f);
    m_pArrow->setHead(0.3f, 1.5f);
    // The document learns of this view only here, so its view() prefers a view whose GL is ready.
    if (CMosk_3Ddoc* doc = document())
        doc->m_pView = this;
}

void CMosk_3Dview::OnSize(int w, int h)
{
    m_wndWidth = w;
    m_wndHeight = h;
    // With a height of 0, the aspect becomes the width instead of a division by zero.
    m_aspect = h == 0 ? static_cast<double>(w) : static_cast<double>(w) / h;
    // Every camera's trackball gets the new size, not only the current one, so a later switch by
    // nextCamera finds it right.
    for (CameraView& c : m_cameras)
        c.trackball->setWindowSize(w, h);
    showWindowSize(w, h);
    if (m_ortho) {
        // In orthographic, one eye unit is one pixel, matching eyeUnitsPerPixel; these sizes also
        // scale the background image.
        m_orthoWidth = static_cast<float>(w);
        m_orthoHeight = static_cast<float>(h);
    }
    // The mesh is refitted when a fit waits for a size, or when the camera is untouched since the
    // last fit, so resizing keeps an untouched mesh framed.
    if (m_fitPending || cameraStillFitted())
        applyFit();
    if (!m_glReady)
        return;
    // The projection radios call this from the form, where another context may be current.
    if (m_canvas && QOpenGLContext::currentContext() != m_canvas->context())
        m_canvas->makeCurrent();
    setProjection();
    if (m_pixelOrthoList)
        glDeleteLists(m_pixelOrthoList, 1);
    // The list pushes the projection and loads a pixel ortho projection; drawRubberBand calls it
    // and pops the projection again. It is recompiled here because it holds the size.
    m_pixelOrthoList = glGenLists(1);
    glNewList(m_pixelOrthoList, GL_COMPILE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, w, 0.0, h);
    glEndList();
}

// The projection for the current size, with a depth range fitted to the scene: the mesh (its
// box about the origin, turned and zoomed), the axes and the background image.
void CMosk_3Dview::setProjection()
{
    const int w = m_wndWidth, h = m_wndHeight;
    const qreal dpr = m_canvas ? m_canvas->devicePixelRatioF() : 1.0;
    // The widget size is in logical pixels, and the viewport is in device pixels, hence the
    // device-pixel-ratio factor.
    glViewport(0, 0, static_cast<GLsizei>(w * dpr), static_cast<GLsizei>(h * dpr));
    const CameraView& cam = m_cameras.front();
    double radius = 0.0;
    // radius is the largest distance from the model origin to a box corner, not from the box
    // centre. For example, a box from -1 to 1 on each axis gives sqrt(3), about 1.732.
    if (const Enriched_polyhedron* mesh = currentMesh()) {
        double r2 = 0.0;
        for (int i = 0; i < 8; ++i) {
            const double x = (i & 1) ? mesh->m_boxMax[0] : mesh->m_boxMin[0];
            const double y = (i & 2) ? mesh->m_boxMax[1] : mesh->m_boxMin[1];
            const double z = (i & 4) ? mesh->m_boxMax[2] : mesh->m_boxMin[2];
            r2 = std::max(r2, x * x + y * y + z * z);
        }
        radius = std::sqrt(r2);
    }
    // Room for curves and walls drawn around the mesh, and for what is drawn at a size on the
    // screen about the origin (the axes with their labels, the normal ball).
    const double R = std::max(2.0 * std::fabs(cam.zoom) * radius, 1.1 * kAxisPixels * eyeUnitsPerPixel()) + 1.0;
    const double base = m_ortho ? -5.0 : -18.0;
    const double centre = base + cam.translation[2];
    double zMin = std::min(centre - R, base + m_backgroundDepth) - 1.0;
    double zMax = std::max(centre + R, base + m_backgroundDepth) + 1.0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    double p[16];
    if (m_ortho) {
        m_drawNear = -zMax;
        m_drawFar = -zMin;
        orthoProjection(p, w, h, m_drawNear, m_drawFar);
    } else {
        // Near is half the distance to the nearest scene depth, at least 0.01, and far is at least
        // near + 1. In the example, a zMax of -12.536 gives a near of 6.268, unless the background
        // lies nearer.
        m_drawNear = std::max(0.01, -zMax * 0.5);
        m_drawFar = std::max(-zMin, m_drawNear + 1.0);
        perspectiveProjection(p, w, h, m_drawNear, m_drawFar);
    }
    glLoadMatrixd(p);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The modelview starts at base; drawScene adds the camera's translation, rotation and zoom on
    // top of it.
    glTranslated(0.0, 0.0, base);
}

void CMosk_3Dview::storeRenderStyle(Enriched_polyhedron* mesh) const
{
    // Each mesh keeps a copy of the style it was last drawn with, so loadRenderStyle can bring it
    // back.
    if (mesh)
        mesh->m_renderStyle = m_style;
}

void CMosk_3Dview::loadRenderStyle(const Enriched_polyhedron* mesh)
{
    if (mesh)
        m_style = mesh->m_renderStyle;
}

void CMosk_3Dview::setAlpha(float a)
{
    // The front colours take alpha a, and the back colours become 0.9 of the front RGB with the
    // same alpha; for example, a front diffuse red of 0.8 gives a back red of 0.72.
    m_style.alpha = a;
    for (float* c : {m_style.frontAmbient, m_style.frontDiffuse, m_style.frontSpecular, m_style.frontEmission})
        c[3] = a;
    const std::pair<float*, float*> pairs[] = {{m_style.frontAmbient, m_style.backAmbient},
                                               {m_style.frontDiffuse, m_style.backDiffuse},
                                               {m_style.frontSpecular, m_style.backSpecular},
                                               {m_style.frontEmission, m_style.backEmission}};
    for (const auto& [front, back] : pairs) {
        for (int k = 0; k < 3; ++k)
            back[k] = 0.9f * front[k];
        back[3] = a;
    }
}

void CMosk_3Dview::OnPaint()
{
    if (!m_glReady)
        return;
    // The clear colour is set on every paint, because the style's background may have changed
    // since set-up.
    glClearColor(m_style.background[0], m_style.background[1], m_style.background[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The projection is redone on every paint, because its depth range depends on the current mesh
    // and camera.
    setProjection();
    glPolygonMode(GL_FRONT_AND_BACK, m_polygonMode);
    // Smoothing switches points between 4.5 and 1 pixel, and lines between 1.5 and 1 pixel.
    if (m_pointSmooth) {
        glEnable(GL_POINT_SMOOTH);
        glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
        glPointSize(4.5f);
    } else {
        glDisable(GL_POINT_SMOOTH);
        glPointSize(1.0f);
    }
    if (m_lineSmooth) {
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        glLineWidth(1.5f);
    } else {
        glDisable(GL_LINE_SMOOTH);
        glLineWidth(1.0f);
    }
    if (m_showBackground)
        drawBackgroundImage();
    drawScene();
    // The rubber band is drawn last, over the finished scene.
    if (m_rubberBand)
        drawRubberBand();
    // Blocks until all drawing has completed before the paint returns.
    glFinish();
}

void CMosk_3Dview::drawScene()
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const CameraView& cam = m_cameras.front();
    // The model is scaled about its origin, then turned, then shifted, as the matrix calls apply
    // in reverse order.
    glTranslatef(cam.translation[0], cam.translation[1], cam.translation[2]);
    cam.trackball->apply();
    glScalef(cam.zoom, cam.zoom, cam.zoom);
    // The zoom scales the normals too: keep them unit length so lighting holds at every zoom.
    glEnable(GL_NORMALIZE);

    // The depth state is saved here and restored at the end. A blended style below 0.9 alpha turns
    // off depth testing and depth writes, so all faces blend instead of hiding one another.
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    const bool seeThrough = m_style.blend && m_style.alpha < 0.9f;
    auto applyBlendDepth = [seeThrough] {
        if (seeThrough) {
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
        }
    };
    applyBlendDepth();

    Mesh3DViewHooks& hooks = mesh3DViewHooks();
    Enriched_polyhedron* mesh = currentMesh();
    // A hook that stores the style into the curve takes precedence; otherwise the style is stored
    // into the mesh.
    if (!(hooks.storeStyleIntoCurve && hooks.storeStyleIntoCurve(*this)))
        storeRenderStyle(mesh);
    if (mesh) {
        applyMaterial(*mesh);
        applyBlendDepth();  // the material turns the depth test on again
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
        // One face mode is drawn, in this precedence: faces with edges, then the texture, then the
        // harmonic colours (only for the field's own mesh once it has a colour buffer), then the
        // plain mesh.
        if (m_facesAndEdges) {
            drawVertexBuffersWithEdges(*mesh, *m_meshGL);
        } else if (m_texture) {
            // The pushed attributes undo the texture enable and the material. A fixed light grey
            // material lets the texture be modulated by the lighting rather than by the mesh's
            // colours.
            glPushAttrib(GL_TEXTURE_BIT | GL_LIGHTING_BIT);
            glEnable(GL_TEXTURE_2D);
            if (m_pTexture)
                m_pTexture->bind();
            const float ambient[4] = {0.4f, 0.4f, 0.4f, 1.0f};
            const float diffuse[4] = {0.94f, 0.94f, 0.94f, 1.0f};
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
            m_meshGL->sync(*mesh);
            // The textured list is rebuilt when it is missing or the mesh's texture coordinates
            // changed version.
            if (!m_meshGL->m_texturedList || m_meshGL->m_texturedVersion != mesh->m_texCoordVersion)
                buildTexturedList(*mesh, *m_meshGL, m_style.smooth, m_useNormals, true);
            glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_HINT_BIT);
            glCallList(m_meshGL->m_texturedList);
            glPopAttrib();
            glPopAttrib();
        } else if (m_pHarmonicField && m_pHarmonicField->mesh() == mesh && m_pHarmonicField->m_colorBuffer) {
            // The harmonic field's colours on the lit mesh.
            glDisable(GL_TEXTURE_2D);
            glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
            glEnable(GL_COLOR_MATERIAL);
            glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
            QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
            // glColorPointer records the buffer bound at the call, so unbinding afterwards still
            // leaves the colours, three unsigned bytes per vertex, read from the field's buffer.
            // Colour material makes them drive the ambient and diffuse lighting.
            f->glBindBuffer(GL_ARRAY_BUFFER, m_pHarmonicField->m_colorBuffer);
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(3, GL_UNSIGNED_BYTE, 0, nullptr);
            f->glBindBuffer(GL_ARRAY_BUFFER, 0);
            drawVertexBuffers(*mesh, *m_meshGL);
            glDisableClientState(GL_COLOR_ARRAY);
            glPopAttrib();
        } else {
            glDisable(GL_TEXTURE_2D);
            drawVertexBuffers(*mesh, *m_meshGL);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        if (m_showCurve && hooks.drawCurve)
            hooks.drawCurve(*this);
        if (m_showNormalBall && hooks.drawNormalBall)
            hooks.drawNormalBall(*this);
        if (hooks.drawCurveMeshOrWalls)
            hooks.drawCurveMeshOrWalls(*this);
        glDisable(GL_POLYGON_OFFSET_FILL);
        if (m_showBorder)
            drawBoundaryLoops(*mesh, *m_pColorMap);
        // One pixel scale serves the normals and the markers, so they keep their size on the
        // screen at any zoom.
        const PixelScale pixels = pixelScale();
        if (m_showNormals)
            drawNormalVectors(*mesh, *m_meshGL, kNormalPixels, pixels);
        // Pick types are 1 vertices (none drawn at a marker radius of 0), 2 facets, 3 edges, 4
        // vertices and edges, 5 facets and vertices, and 6 facets and edges; any other type,
        // including curve points, draws no picks here.
        switch (activePickType()) {
            case 1:
                if (m_markerRadius != 0.0f)
                    drawPickedVertices(*mesh, *m_meshGL, m_markerRadius, pixels);
                break;
            case 2:
                drawPickedFacets(*mesh, m_style.smooth, true);
                break;
            case 3:
                drawPickedEdges(*mesh);
                break;
            case 4:
                drawPickedVertices(*mesh, *m_meshGL, kPickedVertexPixels, pixels);
                drawPickedEdges(*mesh);
                break;
            case 5:
                drawPickedFacets(*mesh, m_style.smooth, true);
                drawPickedVertices(*mesh, *m_meshGL, kPickedVertexPixels, pixels);
                break;
            case 6:
                drawPickedFacets(*mesh, m_style.smooth, true);
                drawPickedEdges(*mesh);
                break;
            default:
                break;
        }
        if (m_showBox)
            drawBoundingBox(*mesh);
    }
    if (m_showAxes) {
        // Unit axes scaled to their length on the screen; the labels follow their ends.
        glPushMatrix();
        // kAxisPixels times the model units per pixel at the origin gives the axes the same pixel
        // length at every zoom.
        const double a = kAxisPixels * modelUnitsPerPixel();
        glScaled(a, a, a);
        drawCoordinateAxes();
        drawAxisLabels(m_ortho, m_wndWidth, m_wndHeight, m_pFont.get());
        glPopMatrix();
    }
    // Restores the depth state saved before the mesh, undoing a see-through style's changes.
    glPopAttrib();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void CMosk_3Dview::drawBackgroundImage()
{
    // Nothing is drawn without a loaded texture or before the window has a size.
    if (!m_pTexture || !m_pTexture->isLoaded() || m_wndWidth <= 0 || m_wndHeight <= 0)
        return;
    m_pTexture->bind();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPolygonMode(GL_FRONT, GL_FILL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    const double W = m_pTexture->width(), H = m_pTexture->height(), A = m_pTexture->aspect();
    double a, b;
    // An image no wider in aspect than the window is sized by height, otherwise by width. For
    // example, a 100x100 image in a 400x200 orthographic window gives b = 100/200*200 = 100 and a
    // = 100: a 200x200 quad, the image at one texel per pixel.
    if (A <= m_aspect) {
        b = (H / m_wndHeight) * m_orthoHeight;
        a = A * b;
    } else {
        a = (W / m_wndWidth) * m_orthoWidth;
        b = a / A;
    }
    // The quad lies at m_backgroundDepth under the base translation, which setProjection keeps
    // within its depth range.
    const double z = m_backgroundDepth;
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex3d(-a, -b, z);
    glTexCoord2d(1, 0);
    glVertex3d(a, -b, z);
    glTexCoord2d(1, 1);
    glVertex3d(a, b, z);
    glTexCoord2d(0, 1);
    glVertex3d(-a, b, z);
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

void CMosk_3Dview::drawRubberBand()
{
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // The inverse of the background colour keeps the band visible on any background.
    glColor3f(1.0f - m_style.background[0], 1.0f - m_style.background[1], 1.0f - m_style.background[2]);
    // Loads the pixel projection (the list pushes the old one, which is popped below); y is
    // flipped, since window y runs down and GL y runs up.
    glCallList(m_pixelOrthoList);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const int H = m_wndHeight;
    glBegin(GL_LINE_LOOP);
    glVertex2i(m_bandStart[0], H - m_bandStart[1]);
    glVertex2i(m_bandEnd[0], H - m_bandStart[1]);
    glVertex2i(m_bandEnd[0], H - m_bandEnd[1]);
    glVertex2i(m_bandStart[0], H - m_bandEnd[1]);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void CMosk_3Dview::paintEvent(QPaintEvent*)
{
    // With a canvas, the canvas paints; only the view without OpenGL draws here.
    if (m_canvas)
        return;
    // No OpenGL: the background and a note.
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(m_style.background[0], m_style.background[1], m_style.background[2]));
    p.setPen(Qt::gray);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("OpenGL is not available: the 3D view cannot draw."));
}

void CMosk_3Dview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The canvas fills the view and receives resizeGL; without one, OnSize is called directly so
    // the size, aspect and fit stay current.
    if (m_canvas)
        m_canvas->setGeometry(rect());
    else
        OnSize(width(), height());
}

void CMosk_3Dview::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    CMosk_3Ddoc* doc = document();
    // Nothing is shown on the status bar while the document closes.
    if (!doc || doc->isClosing())
        return;
    showWindowSize(m_wndWidth, m_wndHeight);
    showStatistics();
    if (mesh3DViewHooks().viewActivated)
        mesh3DViewHooks().viewActivated(*this);
}

void CMosk_3Dview::showStatistics()
{
    CMosk_3Ddoc* doc = document();
    if (!doc || doc->isClosing())
        return;
    // The curve mesh given by the hook is preferred; otherwise the document's current mesh is
    // shown.
    Enriched_polyhedron* shown = mesh3DViewHooks().shownCurveMesh ? mesh3DViewHooks().shownCurveMesh(*this) : nullptr;
    if (!shown)
        shown = doc->m_pMesh;
    if (shown)
        showMeshStatistics(shown, false, false);
}

void CMosk_3Dview::showWindowSize(int w, int h)
{
    if (CMosk_3Ddoc* doc = document(); doc && doc->isClosing())
        return;
    platform::setStatusPaneText(2, platform::formatString("WndSize: %d x %d", w, h));
}

void CMosk_3Dview::repaintNow()
{
    // Schedules a paint rather than painting at once.
    if (m_canvas)
        m_canvas->update();
    else
        update();
}

// ---- timers

void CMosk_3Dview::startTrackballTimer(int id, int intervalMs)
{
    // Timers are created on first use per id and reused. The reference lets the new map entry be
    // filled in place, and the lambda carries the id to OnTimer.
    QTimer*& t = m_timers[id];
    if (!t) {
        t = new QTimer(this);
        QObject::connect(t, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    t->start(intervalMs);
}

void CMosk_3Dview::killTrackballTimer(int id)
{
    auto it = m_timers.find(id);
    if (it != m_timers.end())
        it->second->stop();
}

bool CMosk_3Dview::isTimerRunning(int id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

void CMosk_3Dview::OnTimer(int id)
{
    // Other ids are ignored.
    if (id == 1 && m_pTrackball)
        m_pTrackball->spinStep();
    else if (id == kTimerRepaint) {
        if (m_canvas)
            m_canvas->repaint();
        else
            repaint();
    }
}

// ---- cameras

void CMosk_3Dview::setCurrentCamera(int index)
{
    // The index must be valid, since no check is made. The pointers refer into this camera, so
    // changes through m_pZoom and m_pTrackball move it.
    m_cameraIndex = index;
    CameraView& c = m_cameras[index];
    m_pTrackball = c.trackball.get();
    m_pZoom = &c.zoom;
    m_pTranslation = c.translation;
}

void CMosk_3Dview::resetCamera()
{
    currentCamera().reset();
    // The middle-drag zoom base restarts at 1 with the reset camera.
    m_zoomAtMiddleDown = 1.0f;
    // With a mesh, the camera starts over where the mesh was opened: unturned and fitted.
    if (currentMesh())
        fitMeshInView();
}

void CMosk_3Dview::fitMeshInView()
{
    // Marked pending, so when the window has no size yet the fit happens in OnSize once it does.
    m_fitPending = true;
    applyFit();
}

bool CMosk_3Dview::applyFit()
{
    const Enriched_polyhedron* mesh = currentMesh();
    // No fit without a mesh or a size; the pending mark then stays set.
    if (!mesh || m_wndWidth <= 0 || m_wndHeight <= 0)
        return false;
    m_fitPending = false;
    CameraView& cam = currentCamera();
    double R[16];
    cam.trackball->getMatrix(R);
    // Applies the rotation part of the trackball's column-major 4x4 matrix, where row 0 is R[0],
    // R[4], R[8].
    auto turn = [&R](double x, double y, double z) -> Vec3 {
        return {R[0] * x + R[4] * y + R[8] * z, R[1] * x + R[5] * y + R[9] * z, R[2] * x + R[6] * y + R[10] * z};
    };
    const Vec3 centre = {(mesh->m_boxMin[0] + mesh->m_boxMax[0]) * 0.5, (mesh->m_boxMin[1] + mesh->m_boxMax[1]) * 0.5,
                         (mesh->m_boxMin[2] + mesh->m_boxMax[2]) * 0.5};
    // The box fills this share of the view's width or height, whichever is reached first.
    constexpr double kFill = 0.8;
    const double w = m_wndWidth, h = m_wndHeight;
    // Half of a 25 degree vertical field of view, so t is about 0.2217.
    const double t = std::tan(25.0 * 0.5 * kDegToRad);
    // 18 - translation z is the eye's distance to the model origin (the scene base sits at -18);
    // orthographic needs no depth.
    const double depth = m_ortho ? 0.0 : 18.0 - cam.translation[2];
    double zoom = std::numeric_limits<double>::infinity();
    // Keeps the smallest admissible zoom; a denominator at or below zero sets no bound (a corner
    // on an axis, or one nearer than its share).
    auto bound = [&zoom](double num, double den) {
        if (den > 1e-300)
            zoom = std::min(zoom, num / den);
    };
    for (int i = 0; i < 8; ++i) {
        const Vec3 c = turn(((i & 1) ? mesh->m_boxMax[0] : mesh->m_boxMin[0]) - centre[0],
                            ((i & 2) ? mesh->m_boxMax[1] : mesh->m_boxMin[1]) - centre[1],
                            ((i & 4) ? mesh->m_boxMax[2] : mesh->m_boxMin[2]) - centre[2]);
        if (m_ortho) {
            // For example, an unturned cube of half-size 1 in an 800x600 window allows 0.8*400 =
            // 320 from x and 0.8*300 = 240 from y, so the zoom becomes 240.
            bound(kFill * w * 0.5, std::fabs(c[0]));
            bound(kFill * h * 0.5, std::fabs(c[1]));
        } else {
            // A corner at eye depth D - zoom z must project inside kFill of the half view:
            // zoom |x| <= kFill t a (D - zoom z), a the aspect for x and 1 for y.
            const double a = w / h;
            bound(kFill * t * a * depth, std::fabs(c[0]) + kFill * t * a * c[2]);
            // For example, the same cube in perspective at depth 18: the y bound is 0.8*0.2217*18
            // / (1 + 0.8*0.2217*1), about 3.19/1.18 = 2.71, lower than the x bound of about 3.44
            // and the depth bound of 9, so the zoom becomes about 2.71.
            bound(kFill * t * depth, std::fabs(c[1]) + kFill * t * c[2]);
            bound(0.5 * depth, c[2]);  // the nearest corner stays well before the eye
        }
    }
    if (!std::isfinite(zoom) || zoom <= 0.0)
        return true;  // a single point: nothing to fit
    cam.zoom = static_cast<float>(zoom);
    // x and y cancel the turned, zoomed box centre, which puts the centre on the view axis; the
    // depth is left unchanged.
    const Vec3 c = turn(centre[0], centre[1], centre[2]);
    cam.translation[0] = static_cast<float>(-zoom * c[0]);
    cam.translation[1] = static_cast<float>(-zoom * c[1]);
    m_zoomAtMiddleDown = cam.zoom;
    // Records the state that cameraStillFitted compares against.
    rememberFit();
    repaintNow();
    return true;
}

void CMosk_3Dview::rememberFit()
{
    const CameraView& cam = currentCamera();
    m_fitted.valid = true;
    m_fitted.index = m_cameraIndex;
    m_fitted.ortho = m_ortho;
    m_fitted.zoom = cam.zoom;
    std::copy(cam.translation, cam.translation + 3, m_fitted.translation);
    cam.trackball->getMatrix(m_fitted.rotation);
}

bool CMosk_3Dview::cameraStillFitted() const
{
    // A fit made for another camera or another projection does not count.
    if (!m_fitted.valid || m_fitted.index != m_cameraIndex || m_fitted.ortho != m_ortho)
        return false;
    const CameraView& cam = m_cameras[m_cameraIndex];
    // A drag or a spin in progress turns the camera at its next paint.
    if (cam.trackball->m_dragging || cam.trackball->m_timerOn)
        return false;
    double rotation[16];
    cam.trackball->getMatrix(rotation);
    // Exact comparison works because the fitted values are copies of these same fields.
    return cam.zoom == m_fitted.zoom && std::equal(cam.translation, cam.translation + 3, m_fitted.translation) &&
           std::equal(rotation, rotation + 16, m_fitted.rotation);
}

namespace {

// Eye units per window pixel in perspective at eye depth `depth` (18 when not before the eye).
double perspectiveUnitsPerPixel(double depth, int windowHeight)
{
    if (depth <= 0.0)
        depth = 18.0;
    // The visible height at that depth divided by the window's pixels. For example, depth 18 and a
    // height of 600 give 2*18*0.2217/600, about 0.0133.
    return 2.0 * depth * std::tan(25.0 * 0.5 * kDegToRad) / windowHeight;
}

}  // namespace

void CMosk_3Dview::setOrthographic(bool ortho)
{
    if (ortho != m_ortho && m_wndHeight > 0) {
        for (CameraView& c : m_cameras) {
            // Converts the zoom and the x and y shift with the pixel size at each camera's depth,
            // so the mesh keeps roughly its size on the screen. For example, k = 0.0133 turns a
            // zoom of 2.71 into about 204 in orthographic. Without a height, only the flag
            // changes.
            const double k = perspectiveUnitsPerPixel(18.0 - c.translation[2], m_wndHeight);
            const double f = ortho ? 1.0 / k : k;
            c.zoom = static_cast<float>(c.zoom * f);
            c.translation[0] = static_cast<float>(c.translation[0] * f);
            c.translation[1] = static_cast<float>(c.translation[1] * f);
        }
    }
    m_ortho = ortho;
    OnSize(width(), height());  // makes the view's context current
}

double CMosk_3Dview::eyeUnitsPerPixel() const
{
    // In orthographic, one eye unit is one pixel; 1 is also returned before the window has a
    // height.
    if (m_ortho || m_wndHeight <= 0)
        return 1.0;
    return perspectiveUnitsPerPixel(18.0 - m_cameras.front().translation[2], m_wndHeight);
}

double CMosk_3Dview::modelUnitsPerPixel(const Vec3* at) const
{
    return pixelScale().at(at ? *at : Vec3{0.0, 0.0, 0.0});
}

PixelScale CMosk_3Dview::pixelScale() const
{
    return pixelScaleOf(cameraMatrices());
}

const Vec3* CMosk_3Dview::perspectiveEye(Vec3& storage) const
{
    // An eye point exists only in perspective; null is returned in orthographic or when eyePoint
    // fails.
    if (m_ortho || !eyePoint(cameraMatrices(), storage))
        return nullptr;
    return &storage;
}

void CMosk_3Dview::nextCamera()
{
    // Cycles through the cameras, wrapping from the last to the first; the new current trackball
    // gets the window size.
    setCurrentCamera((m_cameraIndex + 1) % static_cast<int>(m_cameras.size()));
    m_pTrackball->setWindowSize(m_wndWidth, m_wndHeight);
}

// ---- mouse

void CMosk_3Dview::OnLButtonDown(int x, int y, Keys keys)
{
    m_leftDown = true;
    Enriched_polyhedron* mesh = currentMesh();
    if (m_mode == kModePicking) {
        if (mesh) {
            m_bandStart[0] = m_bandEnd[0] = x;
            m_bandStart[1] = m_bandEnd[1] = y;
            // Alt makes this press and its rubber band remove picks instead of adding them.
            m_removePicks = keys.alt;
            pickAt(x, y);
            // Point setting, and the curve's add-after mode while point setting is off.
            if (mesh3DViewHooks().curveEditClick)
                mesh3DViewHooks().curveEditClick(*this, x, y);
        }
        repaintNow();
    } else if (m_mode == kModeTrackball && mesh) {
        m_pTrackball->beginDrag(x, y);
    }
    // Updated on every press, so a Ctrl-drag measures its first delta from here.
    m_lastMousePoint[0] = x;
    m_lastMousePoint[1] = y;
}

void CMosk_3Dview::OnLButtonUp(int x, int y, Keys)
{
    m_leftDown = false;
    if (m_mode == kModePicking) {
        // A rectangle is picked only when the mouse moved with the left button held (OnMouseMove
        // set the band), not on a plain click.
        if (m_rubberBand && currentMesh())
            pickInRectangle(m_bandStart[0], m_bandStart[1], m_bandEnd[0], m_bandEnd[1]);
        m_rubberBand = false;
        repaintNow();
        if (mesh3DViewHooks().curveEditRelease)
            mesh3DViewHooks().curveEditRelease(*this);
    } else if (m_mode == kModeTrackball && currentMesh()) {
        m_pTrackball->endDrag();
    }
    (void)x;
    (void)y;
}

void CMosk_3Dview::OnMButtonDown(int x, int y, Keys)
{
    m_middleDownPoint[0] = x;
    m_middleDownPoint[1] = y;
    // The zoom at the press is the base for middleDrag, so the drag zooms relative to it.
    m_zoomAtMiddleDown = *m_pZoom;
}

void CMosk_3Dview::OnMButtonUp(int, int, Keys) {}
void CMosk_3Dview::OnMButtonDblClk(int, int, Keys) {}

void CMosk_3Dview::OnRButtonDown(int x, int y, Keys)
{
    m_rightDragPoint[0] = x;
    m_rightDragPoint[1] = y;
}

void CMosk_3Dview::OnRButtonUp(int x, int y, Keys)
{
    // The pan in OnMouseMove measures its deltas from this point.
    m_rightDragPoint[0] = x;
    m_rightDragPoint[1] = y;
}

void CMosk_3Dview::OnRButtonDblClk(int, int, Keys)
{
    resetCamera();
    repaintNow();
}

void CMosk_3Dview::OnMouseMove(int x, int y, int buttons, Keys keys)
{
    // One action per move, in this precedence: a left drag in picking, a left drag of the
    // trackball, the middle button without the left, then the right button alone.
    const bool left = buttons & Qt::LeftButton, middle = buttons & Qt::MiddleButton, right = buttons & Qt::RightButton;
    Enriched_polyhedron* mesh = currentMesh();
    if (left && m_mode == kModePicking && mesh) {
        // A left-Ctrl drag moves the picked vertices (type 1) or the curve's control points (type
        // 10 while editing a curve); any other left drag stretches the rubber band.
        if (keys.leftCtrl) {
            const int dx = x - m_lastMousePoint[0], dy = y - m_lastMousePoint[1];
            const int pickType = activePickType();
            if (pickType == 1) {
                if (mesh->m_pickedVertices.empty())
                    return;  // nothing moves; the previous mouse point stays
                // The picked vertices move in the plane at their depth, following the mouse.
                mesh->ensureIndexed();
                Vec3 centre{0.0, 0.0, 0.0};
                int n = 0;
                for (int id : mesh->m_pickedVertices) {
                    if (id < 0 || id >= static_cast<int>(mesh->m_vertexHandles.size()))
                        continue;
                    const auto& p = mesh->m_vertexHandles[id]->point();
                    centre[0] += p.x();
                    centre[1] += p.y();
                    centre[2] += p.z();
                    ++n;
                }
                for (double& c : centre)
                    c /= std::max(n, 1);
                // Model units per pixel at the picked vertices' centre make them follow the cursor
                // at their own depth; dy is negated because window y runs down, and the rotation
                // carries the screen-plane move into the model.
                const double s = modelUnitsPerPixel(&centre);
                Matrix3x3 M;
                m_pTrackball->getRotation3x3(M);
                movePickedVertices(*mesh, dx * s, -dy * s, M);
                // The box and the vertex buffers follow the moved points.
                mesh->computeBoundingBox();
                mesh->buildVertexBuffers(false);
            } else if (pickType == 10 && curveEditing() && mesh3DViewHooks().dragControlPoints) {
                mesh3DViewHooks().dragControlPoints(*this, x, y, dx, dy);
            }
        } else {
            m_rubberBand = true;
            m_bandEnd[0] = x;
            m_bandEnd[1] = y;
        }
        repaintNow();
    } else if (left && m_mode == kModeTrackball && mesh) {
        m_pTrackball->drag(x, y);
        repaintNow();
    } else if (middle && !left) {
        const double u = eyeUnitsPerPixel();
        // The press point, taken from the view's centre in eye units with y up, is the fixed point
        // of the middle-drag zoom.
        const double cx = (m_middleDownPoint[0] - m_wndWidth * 0.5) * u,
                     cy = (m_wndHeight * 0.5 - m_middleDownPoint[1]) * u;
        currentCamera().middleDrag(cx, cy, m_middleDownPoint[1], y, keys.ctrl, m_wheelStep, m_zoomAtMiddleDown);
        repaintNow();
    } else if (right && !left && !middle) {
        // Pans by the step from the last point in eye units; updating the point makes each move
        // incremental.
        currentCamera().pan(m_rightDragPoint[0], m_rightDragPoint[1], x, y,
                            static_cast<float>(m_panStep * eyeUnitsPerPixel()));
        m_rightDragPoint[0] = x;
        m_rightDragPoint[1] = y;
        repaintNow();
    }
    // The cursor point is what OnMouseWheel zooms about.
    m_lastMousePoint[0] = m_cursorPoint[0] = x;
    m_lastMousePoint[1] = m_cursorPoint[1] = y;
    if (CMosk_3Ddoc* doc = document(); !doc || !doc->isClosing())
        platform::setStatusPaneText(1, platform::formatString("mouse: %d, %d(GLy:%d)", x, y, m_wndHeight - y - 1));
}

void CMosk_3Dview::OnMouseWheel(int delta, Keys keys)
{
    // The centred cursor in eye units (pixels in orthographic; in perspective the plane through
    // the model's origin), so the point under the cursor stays there in both projections.
    const double u = eyeUnitsPerPixel();
    const double cx = (m_cursorPoint[0] - m_wndWidth * 0.5) * u, cy = (m_wndHeight * 0.5 - m_cursorPoint[1]) * u;
    currentCamera().wheel(cx, cy, delta, keys.ctrl, m_wheelStep);
    repaintNow();
}

// ---- picking

CameraMatrices CMosk_3Dview::cameraMatrices() const
{
    // Picking always uses the current camera, at the current size and projection.
    return pickMatrices(m_ortho, m_wndWidth, m_wndHeight, m_cameras[m_cameraIndex]);
}

void CMosk_3Dview::computePickRay(int x, int y, Vec3& O, Vec3& d)
{
    // Picking stops the trackball's spin, so the ray matches a still camera.
    if (m_pTrackball->m_timerOn) {
        m_pTrackball->m_timerOn = false;
        killTrackballTimer(m_pTrackball->m_timerId);
    }
    ::computePickRay(cameraMatrices(), x, y, m_wndHeight, O, d);
}

bool CMosk_3Dview::projectPoint(const Vec3& p, Vec3& window) const
{
    return ::projectPoint(cameraMatrices(), p, window);
}

bool CMosk_3Dview::unprojectPoint(double wx, double wy, double wz, Vec3& model) const
{
    return ::unprojectPoint(cameraMatrices(), wx, wy, wz, model);
}

void CMosk_3Dview::updatePickInfo(const char* kind, int last, int count)
{
    std::string line1, line2;
    // A count gives an index line without a number plus an amount line; a last index replaces the
    // first line. For example, ("V", 12, 3) gives "V idx: 12" and "V amt: 3", while (-1, 0) leaves
    // the info empty.
    if (count > 0) {
        line1 = platform::formatString("%s idx: \n", kind);
        line2 = platform::formatString("%s amt: %d\n", kind, count);
    }
    if (last != -1)
        line1 = platform::formatString("%s idx: %d\n", kind, last);
    m_pickInfo = line1 + line2;
}

bool CMosk_3Dview::curveEditing() const
{
    return mesh3DViewHooks().curveEditing && mesh3DViewHooks().curveEditing(*this);
}

int CMosk_3Dview::activePickType() const
{
    // Curve picking (10) applies only while a curve is edited; otherwise the form's shown type is
    // used, or vertices (1) when it shows none.
    if (m_pickType != 10 || curveEditing())
        return m_pickType;
    const int shown = m_pOptionView ? m_pOptionView->shownPickType() : 0;
    return shown > 0 ? shown : 1;
}

void CMosk_3Dview::showPickInfo()
{
    if (COptionFormView* form = optionView())
        form->showPickInfo(m_pickInfo);
}

void CMosk_3Dview::pickAt(int x, int y)
{
    Enriched_polyhedron* mesh = currentMesh();
    if (!mesh)
        return;
    Vec3 O, d, eyeStorage;
    computePickRay(x, y, O, d);
    const Vec3* eye = perspectiveEye(eyeStorage);
    // The bounds are squared window pixels, whatever the zoom and the projection.
    const PixelScale pixels = pixelScale();
    // m_pickRadius is the squared-pixel bound; curve control points take ten times it.
    const float r2 = m_pickRadius;
    PickTests front;
    front.front = m_frontClip;
    front.frontValue = m_frontValue;
    front.eye = eye;
    front.cullBack = m_style.cullBack;
    switch (activePickType()) {
        case 1:
            m_lastVertex =
                pickVertex(*mesh, O, d, r2, m_frontClip, m_frontValue, m_removePicks, eye, &pixels, m_style.cullBack);
            m_vertexCount = static_cast<int>(mesh->m_pickedVertices.size());
            updatePickInfo("V", m_lastVertex, m_vertexCount);
            break;
        case 2:
            m_lastFacet = pickFacet(*mesh, O, d, m_frontClip, m_frontValue, m_removePicks, m_style.cullBack);
            m_facetCount = static_cast<int>(mesh->m_pickedFacets.size());
            updatePickInfo("F", m_lastFacet, m_facetCount);
            break;
        case 3:
            m_lastEdge = pickEdge(*mesh, O, d, r2, m_removePicks, &pixels, &front);
            m_edgeCount = static_cast<int>(mesh->m_pickedEdges.size());
            updatePickInfo("E", m_lastEdge, m_edgeCount);
            break;
        case 10:
            if (mesh3DViewHooks().pickControlPoint)
                m_lastCurvePoint = mesh3DViewHooks().pickControlPoint(*this, O, d, 10.0f * r2, m_removePicks);
            break;
        default:
            break;
    }
    showPickInfo();
}

void CMosk_3Dview::pickInRectangle(int x0, int y0, int x1, int y1)
{
    Enriched_polyhedron* mesh = currentMesh();
    if (!mesh)
        return;
    // The wait cursor spans the box pick; every path below reaches the restore.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Vec3 A, e1, e2, e3;
    // The screen rectangle becomes the box, corner A with edges e1 to e3, that the box picks test
    // against.
    computePickBox(cameraMatrices(), x0, y0, x1, y1, m_wndHeight, A, e1, e2, e3);
    PickTests tests;
    tests.front = m_frontClip;
    tests.frontValue = m_frontValue;
    tests.profile = m_profileClip;
    tests.profileLow = m_profileLow;
    tests.profileHigh = m_profileHigh;
    Vec3 eyeStorage;
    tests.eye = perspectiveEye(eyeStorage);
    const int pickType = activePickType();
    auto vertices = [&] {
        if (m_removePicks)
            unpickVerticesInBox(*mesh, A, e1, e2, e3, tests);
        else
            m_lastVertex = pickVerticesInBox(*mesh, A, e1, e2, e3, tests);
        m_vertexCount = static_cast<int>(mesh->m_pickedVertices.size());
    };
    auto facets = [&] {
        if (m_removePicks)
            unpickFacetsInBox(*mesh, A, e1, e2, e3, tests);
        else
            m_lastFacet = pickFacetsInBox(*mesh, A, e1, e2, e3, tests);
        m_facetCount = static_cast<int>(mesh->m_pickedFacets.size());
    };
    switch (pickType) {
        case 1:
            vertices();
            updatePickInfo("V", m_lastVertex, m_vertexCount);
            break;
        case 2:
            facets();
            updatePickInfo("F", m_lastFacet, m_facetCount);
            break;
        // Picks both vertices and facets. The last entries of the lists become the last indices,
        // and each line shows an index only when exactly one item is picked, else the amount.
        case 5: {
            vertices();
            facets();
            if (!mesh->m_pickedFacets.empty())
                m_lastFacet = mesh->m_pickedFacets.back();
            if (!mesh->m_pickedVertices.empty())
                m_lastVertex = mesh->m_pickedVertices.back();
            const std::string line1 = (m_vertexCount == 1 && m_lastVertex != -1)
                                          ? platform::formatString("V idx: %d\n", m_lastVertex)
                                          : platform::formatString("V amt: %d\n", m_vertexCount);
            const std::string line2 = (m_facetCount == 1 && m_lastFacet != -1)
                                          ? platform::formatString("F idx: %d\n", m_lastFacet)
                                          : platform::formatString("F amt: %d\n", m_facetCount);
            m_pickInfo = line1 + line2;
            break;
        }
        case 10:
            if (mesh3DViewHooks().pickControlPointsInBox) {
                const int n = mesh3DViewHooks().pickControlPointsInBox(*this, A, e1, e2, e3, m_removePicks);
                // Only the count from the hook is shown.
                m_pickInfo = platform::formatString("#curve tangent point: %d", n);
            }
            break;
        default:
            break;
    }
    QGuiApplication::restoreOverrideCursor();
    showPickInfo();
}

// ---- commands

void CMosk_3Dview::registerCommands()
{
    using namespace view3d;
    onCommand(ID_TRACKBALL, [this] {
        // Choosing the trackball stops any spin.
        m_pTrackball->m_timerOn = false;
        killTrackballTimer(m_pTrackball->m_timerId);
        m_mode = kModeTrackball;
    });
    onUpdate(ID_TRACKBALL, [this](platform::CmdUI& ui) { ui.setCheck(m_mode == kModeTrackball); });
    // Toggles the current trackball's inertia timer.
    onCommand(ID_INERTIA, [this] { m_pTrackball->setTimer(!m_pTrackball->m_timerOn); });
    onUpdate(ID_INERTIA, [this](platform::CmdUI& ui) {
        ui.enable(m_mode == kModeTrackball);
        ui.setCheck(m_mode == kModeTrackball && m_pTrackball->m_timerOn);
    });
    onCommand(ID_SPIN_X, [this] { onSpin(kModeSpinX); });
    onCommand(ID_SPIN_Y, [this] { onSpin(kModeSpinY); });
    onCommand(ID_SPIN_Z, [this] { onSpin(kModeSpinZ); });
    const std::pair<int, int> spins[] = {{ID_SPIN_X, kModeSpinX}, {ID_SPIN_Y, kModeSpinY}, {ID_SPIN_Z, kModeSpinZ}};
    for (const auto& [id, mode] : spins)
        onUpdate(id,
                 [this, mode = mode](platform::CmdUI& ui) { ui.setCheck(m_mode == mode && m_pTrackball->m_timerOn); });
    onCommand(ID_SHOW_AXES, [this] {
        m_showAxes = !m_showAxes;
        repaintNow();
    });
    onUpdate(ID_SHOW_AXES, [this](platform::CmdUI& ui) { ui.setCheck(m_showAxes); });
    onCommand(ID_SHOW_BOX, [this] {
        m_showBox = !m_showBox;
        repaintNow();
    });
    onUpdate(ID_SHOW_BOX, [this](platform::CmdUI& ui) { ui.setCheck(m_showBox); });
    onCommand(ID_SHOW_BACKGROUND, [this] {
        // Without a texture, the flag never turns on.
        if (m_pTexture)
            m_showBackground = !m_showBackground;
        repaintNow();
    });
    onUpdate(ID_SHOW_BACKGROUND, [this](platform::CmdUI& ui) { ui.setCheck(m_showBackground); });
    onCommand(ID_PICKING, [this] { onTogglePicking(); });
    onUpdate(ID_PICKING, [this](platform::CmdUI& ui) {
        ui.enable(currentMesh() != nullptr);
        ui.setCheck(currentMesh() && m_mode == kModePicking);
    });
    onCommand(ID_LOAD_TEXTURE, [this] { onLoadTextureImage(); });
    onCommand(57607, [this] { onFilePrint(false); });
    onCommand(57609, [this] { onFilePrint(true); });
}

std::function<void(const QImage&)>& CMosk_3Dview::printFrameHook()
{
    // When set, the hook receives the grabbed frame in place of the print dialogs.
    static std::function<void(const QImage&)> hook;
    return hook;
}

void CMosk_3Dview::onFilePrint(bool preview)
{
    const QImage frame = grabFrame();
    // No canvas gives a null frame, and nothing is printed.
    if (frame.isNull())
        return;
    if (printFrameHook()) {
        printFrameHook()(frame);
        return;
    }
    // The image is scaled to the page with its aspect kept, and the window is set to the frame's
    // rectangle, so drawing at 0,0 fills the scaled viewport.
    auto paint = [frame](QPrinter* printer) {
        QPainter p(printer);
        const QRect page = p.viewport();
        QSize size = frame.size();
        size.scale(page.size(), Qt::KeepAspectRatio);
        p.setViewport(page.x(), page.y(), size.width(), size.height());
        p.setWindow(frame.rect());
        p.drawImage(0, 0, frame);
    };
    QPrinter printer;
    if (preview) {
        QPrintPreviewDialog dialog(&printer, this);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
        dialog.exec();
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            paint(&printer);
    }
}

void CMosk_3Dview::onSpin(int mode)
{
    auto start = [mode](Trackball& t) {
        if (mode == kModeSpinX)
            t.setSpinX();
        else if (mode == kModeSpinY)
            t.setSpinY();
        else
            t.setSpinZ();
        t.setTimer(true);
    };
    // Choosing the running spin again stops it and returns to the trackball mode.
    if (m_mode == mode) {
        m_pTrackball->m_timerOn = false;
        m_pTrackball->m_spinning = false;
        killTrackballTimer(m_pTrackball->m_timerId);
        m_mode = kModeTrackball;
        return;
    }
    // The Y spin starts on every camera; X and Z spin only the current one.
    if (mode == kModeSpinY) {
        for (CameraView& c : m_cameras)
            start(*c.trackball);
    } else {
        start(*m_pTrackball);
    }
    m_mode = mode;
}

void CMosk_3Dview::enterPickingMode()
{
    // The previous mode is kept only when entering from another mode, so a repeated call does not
    // overwrite it with picking.
    if (m_mode != kModePicking)
        m_prevMode = m_mode;
    m_mode = kModePicking;
    m_pTrackball->m_timerOn = false;
    killTrackballTimer(m_pTrackball->m_timerId);
}

void CMosk_3Dview::onTogglePicking()
{
    if (!currentMesh())
        return;
    if (m_mode != kModePicking) {
        enterPickingMode();
        return;
    }
    // Leaving picking restores the previous mode; a spin mode restarts on the current trackball,
    // and any other mode stops the timer.
    m_mode = m_prevMode;
    switch (m_mode) {
        case kModeSpinX:
            m_pTrackball->setSpinX();
            m_pTrackball->setTimer(true);
            break;
        case kModeSpinY:
            m_pTrackball->setSpinY();
            m_pTrackball->setTimer(true);
            break;
        case kModeSpinZ:
            m_pTrackball->setSpinZ();
            m_pTrackball->setTimer(true);
            break;
        default:
            m_pTrackball->m_timerOn = false;
            killTrackballTimer(m_pTrackball->m_timerId);
            break;
    }
}

void CMosk_3Dview::onLoadTextureImage()
{
    platform::FileDialogRequest r;
    r.mode = platform::FileDialogRequest::Mode::Open;
    r.title = "Load Image";
    if (const MoskFalAppSettings* s = currentAppSettings())
        r.filters = filtersFromFilterString(s->m_imageReadFilter);
    // An empty start folder is passed when the current directory is remembered.
    r.startFolder = g_rememberCurrentDirectory ? std::string() : g_dataRootFolder + "Human_image/";
    r.fileMustExist = true;
    const std::optional<std::string> chosen = platform::dialogBackend().getFile(r);
    if (!chosen || chosen->empty())
        return;
    std::printf("#Loading from: %s\n", getFileName(*chosen).c_str());
    if (g_rememberCurrentDirectory) {
        std::error_code ec;
        // The process's current directory moves to the image's folder; an error is ignored.
        std::filesystem::current_path(std::filesystem::path(*chosen).parent_path(), ec);
    }
    // Without a current context, the texture is not loaded.
    if (!makeCurrent())
        return;
    // The new texture replaces the old one while the context is current, so the old one is
    // destroyed in it.
    m_pTexture = std::make_unique<CTexture>(*chosen, true);
    glEnable(GL_TEXTURE_2D);
    m_pTexture->setParameters(GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, GL_MODULATE);
    m_pTexture->bind();
}

void CMosk_3Dview::keepAboveMainWindow(QWidget* dialog)
{
    platform::keepAboveOwner(dialog, window());
}

void CMosk_3Dview::colorMapChanged()
{
    // Harmonic colours are re-uploaded only when a buffer exists and the context can be made
    // current.
    if (m_pHarmonicField && m_pHarmonicField->m_colorBuffer && makeCurrent())
        m_pHarmonicField->uploadColors(*m_pColorMap);
    repaintNow();
}

void CMosk_3Dview::meshChanged()
{
    // Another mesh under the same camera: resizes leave the camera as it is until the next fit.
    m_fitted.valid = false;
    // The GL objects of the previous mesh are released, and the pick indices (-1) and counts (0)
    // are reset so none of the previous mesh's picks show.
    if (makeCurrent())
        m_meshGL->release();
    m_lastVertex = m_lastFacet = m_lastEdge = -1;
    m_vertexCount = m_facetCount = m_edgeCount = 0;
    repaintNow();
}

bool CMosk_3Dview::preTranslateKey(const QKeyEvent& event)
{
    // Only presses act: F1 moves to the next camera, and T with left Shift and a mesh lets the
    // form toggle transparency.
    if (event.type() != QEvent::KeyPress)
        return false;
    if (event.key() == Qt::Key_F1) {
        nextCamera();
    } else if (event.key() == Qt::Key_T && currentMesh()) {
        const bool leftShift = platform::modifierKeys() ? platform::isModifierDown(platform::VK_LSHIFT)
                                                        : (event.modifiers() & Qt::ShiftModifier);
        if (leftShift && optionView())
            optionView()->onTransparency();
    }
    // Every press repaints, whether or not it did anything.
    repaintNow();
    // The key goes on to the accelerators as well.
    return false;
}

void CMosk_3Dview::setHandleCursor(int handle)
{
    // By handle number; 7 and 9 are no handles.
    static const Qt::CursorShape shapes[] = {Qt::UpArrowCursor,   Qt::SizeVerCursor,   Qt::UpArrowCursor,
                                             Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeHorCursor,
                                             Qt::SizeBDiagCursor, Qt::ArrowCursor,     Qt::CrossCursor,
                                             Qt::ArrowCursor,     Qt::SizeAllCursor};
    // A handle outside 0 to 10 gets the arrow cursor.
    setCursor(handle >= 0 && handle <= 10 ? shapes[handle] : Qt::ArrowCursor);
}
