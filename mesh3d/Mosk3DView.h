#pragma once
// The 3D view (the render pane of a 3D window): an OpenGL canvas (2.1 compatibility profile,
// contexts shared across the application) drawing the document's current mesh with the view's
// render style, the trackball cameras, picking, the spin and repaint timers and the status texts.
//
// The view is a host widget: the canvas (a QOpenGLWidget) lives inside it only when the platform
// can make an OpenGL context; otherwise the view paints a note instead of the scene.
// The mouse and key handlers take window points (y downwards) so tests can drive them directly.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "mesh3d/MeshPicking.h"
#include "mesh3d/Trackball.h"
#include "mesh3d/core/RenderStyle.h"
#include "platform/qt/DocView.h"

class CGLArrow;
class CGLBitmapFont;
class CMosk_3Ddoc;
class CMultiPolygon;
class COptionFormView;
class CPseudoColorRGB;
class CTexture;
class HarmonicField;
class Enriched_polyhedron;
class MeshGLObjects;
class QOpenGLWidget;
class QTimer;

// Command ids of the view.
namespace view3d {
constexpr int ID_PICKING = 32780;
constexpr int ID_SPIN_X = 32814;
constexpr int ID_SPIN_Y = 32818;
constexpr int ID_INERTIA = 32827;
constexpr int ID_TRACKBALL = 32829;
constexpr int ID_SPIN_Z = 32832;
constexpr int ID_SHOW_AXES = 32833;
constexpr int ID_SHOW_BOX = 32836;
constexpr int ID_SHOW_BACKGROUND = 32948;
constexpr int ID_LOAD_TEXTURE = 33002;
}  // namespace view3d

// The keys held with a mouse event.
struct ViewKeys {
    bool ctrl = false;      // either Control key
    bool leftCtrl = false;  // the left Control key
    bool alt = false;
};

enum ViewMode { kModeTrackball = 0, kModeSpinX = 1, kModeSpinY = 2, kModeSpinZ = 3, kModePicking = 4 };

class CMosk_3Dview : public QWidget, public platform::ViewBase, public TrackballOwner {
public:
    explicit CMosk_3Dview(QWidget* parent = nullptr);
    ~CMosk_3Dview() override;

    QWidget* viewWidget() override { return this; }
    bool preTranslateKey(const QKeyEvent& event) override;

    // Links the view and its option form both ways; returns the form.
    COptionFormView* setOptionView(COptionFormView* form);
    COptionFormView* optionView() const;
    CMosk_3Ddoc* document() const;
    Enriched_polyhedron* currentMesh() const;

    // True when the platform can make OpenGL contexts (checked once per process).
    static bool openGLAvailable();
    QOpenGLWidget* canvas() const;
    // The scene as the canvas last rendered it (empty without OpenGL): what printing sends.
    QImage grabFrame();
    // Makes the canvas's context current (false without one).
    bool makeCurrent();

    // ---- GL entry points (the canvas calls them with its context current)
    void initializeGL();
    void OnSize(int w, int h);
    void OnPaint();
    void OnTimer(int id);

    // ---- render style
    void storeRenderStyle(Enriched_polyhedron* mesh) const;
    void loadRenderStyle(const Enriched_polyhedron* mesh);
    void setAlpha(float a);
    // Sets the style from the application's colours and shininess (back = half the front).
    void loadStyleFromSettings();

    // ---- cameras (the paint uses the first camera; F1 moves the current one)
    // Unturned, and with a mesh fitted into the view as when it was opened (else zoom 1, centred).
    void resetCamera();
    void nextCamera();
    // Sets the current camera's zoom (and centres the mesh) so the current mesh's box, as the
    // camera turns it, fills most of the view in the current projection. Without a size yet the
    // fit waits for the first resize; without a mesh it does nothing.
    void fitMeshInView();
    // The projection radios: orthographic or perspective, keeping what the cameras show at the
    // depth of the model's origin the same size and place (an orthographic zoom and pan count
    // window pixels, a perspective one eye units at that depth).
    void setOrthographic(bool ortho);
    // Model units per window pixel for a point at `at` (null: the model's origin) with the current
    // camera: what a mouse motion of one pixel moves something at that depth by.
    double modelUnitsPerPixel(const Vec3* at = nullptr) const;
    // The view's measure of size on the screen (current camera, current projection): the pick
    // bounds, the curve's handles and frame arrows, the normal ball, the picked-vertex balls, the
    // normal vectors and the coordinate axes are given in pixels through it.
    PixelScale pixelScale() const;
    // Sizes on the screen, in window pixels: the radius of the picked-vertex balls of the
    // combined pick types (type 1 takes the "rad:" edit, `m_markerRadius`, in pixels too), the
    // length of the drawn vertex normals and of the coordinate axes.
    static constexpr float kPickedVertexPixels = 5.0f;
    static constexpr double kNormalPixels = 15.0;
    static constexpr double kAxisPixels = 100.0;
    CameraView& currentCamera() { return m_cameras[m_cameraIndex]; }
    CameraView& firstCamera() { return m_cameras.front(); }
    Trackball* trackball() const { return m_pTrackball; }

    // ---- mouse (window points, y downwards)
    using Keys = ViewKeys;
    void OnLButtonDown(int x, int y, Keys keys = {});
    void OnLButtonUp(int x, int y, Keys keys = {});
    void OnMButtonDown(int x, int y, Keys keys = {});
    void OnMButtonUp(int x, int y, Keys keys = {});
    void OnRButtonDown(int x, int y, Keys keys = {});
    void OnRButtonUp(int x, int y, Keys keys = {});
    void OnRButtonDblClk(int x, int y, Keys keys = {});
    void OnMButtonDblClk(int x, int y, Keys keys = {});
    // `buttons`: Qt::MouseButtons held during the move.
    void OnMouseMove(int x, int y, int buttons, Keys keys = {});
    void OnMouseWheel(int delta, Keys keys = {});

    // ---- picking
    CameraMatrices cameraMatrices() const;
    void computePickRay(int x, int y, Vec3& O, Vec3& d);
    void pickAt(int x, int y);
    void pickInRectangle(int x0, int y0, int x1, int y1);
    bool projectPoint(const Vec3& p, Vec3& window) const;
    bool unprojectPoint(double wx, double wy, double wz, Vec3& model) const;

    // ---- commands
    // Print (57607, Ctrl+P) and print preview (57609): the frame the canvas last rendered, scaled
    // onto the page. `printFrameHook` replaces the printer (tests).
    void onFilePrint(bool preview);
    static std::function<void(const QImage&)>& printFrameHook();
    void onLoadTextureImage();
    void onTogglePicking();
    // Picking mode (4): the mode left is kept in `m_prevMode` and the current trackball's timer is
    // switched off, so a spin does not go on under the picks. The toggle and the option form's
    // pick types both enter it here.
    void enterPickingMode();
    void onSpin(int mode);
    void showWindowSize(int w, int h);
    // The status bar's counts of the mesh the view shows: the curve mesh in front
    // (Mesh3DViewHooks::shownCurveMesh), else the document's mesh.
    void showStatistics();
    // Shows the cursor of a handle number over the view: 0 and 2 up arrow, 1 north-south, 3 and 5
    // west-east, 4 north-west to south-east, 6 north-east to south-west, 8 cross, 10 move; any
    // other number the arrow.
    void setHandleCursor(int handle);
    // Makes `dialog` a tool window of the window this view is in, so it stays above it (also
    // after clicks in the view); the dialog keeps its own owner in the program.
    void keepAboveMainWindow(QWidget* dialog);
    // The colour map changed: the harmonic field's colours are made again with it.
    void colorMapChanged();
    // The document's mesh changed (loaded, replaced, deleted): drop the GL objects made from it.
    void meshChanged();

    // ---- the line set laid along a curve (null until a 2D document's set is chosen)
    // The link to the 2D document whose line set is laid along the current curve (walls, "synth",
    // "output", "ruled Surface"). The set is looked up on every use, so a closed document simply
    // leaves no set (null) behind.
    void setSynthesisLink(platform::Document* document) { m_synthesisDocument = document; }
    platform::Document* synthesisLink() const { return m_synthesisDocument; }
    CMultiPolygon* synthesisSet() const;

    // TrackballOwner
    void startTrackballTimer(int id, int intervalMs) override;
    void killTrackballTimer(int id) override;
    void repaintNow() override;
    bool isTimerRunning(int id) const;

    // State (names as the rest of the 3D code uses them).
    int m_prevMode = kModeTrackball;
    int m_wndWidth = 0;
    int m_wndHeight = 0;
    double m_aspect = 0.0;
    int m_mode = kModeTrackball;
    int m_rightDragPoint[2] = {0, 0};
    int m_middleDownPoint[2] = {0, 0};
    int m_lastMousePoint[2] = {0, 0};
    int m_pickType = 1;
    // The pick type the clicks and the drawing of the picks use: m_pickType, except that curve
    // control points ("set dragging", type 10) are picked only while the document's "3d curve"
    // dialog is shown; with the dialog put away the clicks pick what the option form shows
    // (vertices when it shows no type), until the dialog shows again.
    int activePickType() const;
    // The curve tools work on the clicks (the "3d curve" dialog of the view's document is shown).
    bool curveEditing() const;
    bool m_rubberBand = false;
    int m_bandStart[2] = {0, 0};
    int m_bandEnd[2] = {0, 0};
    bool m_removePicks = false;
    int m_lastVertex = -1, m_lastFacet = -1, m_lastEdge = -1, m_lastJoint = -1, m_lastBone = -1;
    int m_lastCurvePoint = -1;
    int m_vertexCount = 0, m_facetCount = 0, m_edgeCount = 0, m_jointCount = 0, m_boneCount = 0;
    // The bound of a click pick on the squared window distance (6 pixels; control points 10 times it).
    float m_pickRadius = 36.0f;
    std::string m_pickInfo;
    bool m_frontClip = true;
    bool m_profileClip = false;
    float m_profileLow = -10.0f;
    float m_profileHigh = 10.0f;
    float m_frontValue = -10.0f;
    float m_orthoWidth = 0.0f;
    float m_orthoHeight = 4.0f;
    // The depth range actually used when drawing (derived from the scene's extent at each paint).
    double m_drawNear = -1.0, m_drawFar = 1.0;
    RenderStyle m_style;
    bool m_showBorder = false;
    float m_markerRadius = 0.0f;  // window pixels
    bool m_useNormals = true;
    bool m_texture = false;
    bool m_showNormals = false;
    bool m_ortho = true;
    bool m_facesAndEdges = false;
    float m_panStep = 1.0f;
    float m_wheelStep = 1.0f / 600.0f;
    float m_zoomAtMiddleDown = 1.0f;
    float m_backgroundDepth = -5.0f;
    bool m_showAxes = true;
    bool m_showBox = false;
    bool m_showBackground = false;
    int m_cursorPoint[2] = {0, 0};
    bool m_showCurve = false;
    int m_cameraIndex = 0;
    bool m_settingPoints = false;
    bool m_showNormalBall = false;
    bool m_glReady = false;  // a compatibility context was granted and set up
    // Set by the option form, applied at every paint.
    unsigned m_polygonMode = 0x1B02;  // GL_FILL (GL_POINT 0x1B00, GL_LINE 0x1B01)
    bool m_pointSmooth = false;
    bool m_lineSmooth = false;
    // The document's harmonic field: its colours are drawn on the mesh it was built for.
    HarmonicField* m_pHarmonicField = nullptr;

    std::unique_ptr<CPseudoColorRGB> m_pColorMap;
    std::unique_ptr<CTexture> m_pTexture;
    std::unique_ptr<CGLBitmapFont> m_pFont;
    std::unique_ptr<CGLArrow> m_pArrow;
    std::vector<CameraView> m_cameras;
    Trackball* m_pTrackball = nullptr;
    float* m_pZoom = nullptr;
    float* m_pTranslation = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void registerCommands();
    void setCurrentCamera(int index);
    void setProjection();
    bool applyFit();
    // Eye units per window pixel in the plane at the eye depth of the model's origin (where the
    // camera's translation and zoom act); 1 in the orthographic projection.
    double eyeUnitsPerPixel() const;
    // The eye in model coordinates in perspective (for the front test); null in orthographic.
    const Vec3* perspectiveEye(Vec3& storage) const;
    void drawBackgroundImage();
    void drawRubberBand();
    void drawScene();
    void updatePickInfo(const char* kind, int last, int count);
    void showPickInfo();

    QPointer<COptionFormView> m_pOptionView;
    QOpenGLWidget* m_canvas = nullptr;
    std::unique_ptr<MeshGLObjects> m_meshGL;
    std::map<int, QTimer*> m_timers;
    unsigned m_pixelOrthoList = 0;
    platform::Document* m_synthesisDocument = nullptr;  // compared only; see synthesisSet()
    bool m_leftDown = false;
    bool m_fitPending = false;
    // The camera as the last fit left it. While the current camera still shows exactly that (the
    // user has not turned, zoomed or panned it since), every resize fits the mesh again: a window
    // is laid out and maximised after its mesh is opened, and the mesh must fill the final size.
    struct FittedCamera {
        bool valid = false;
        int index = 0;
        bool ortho = true;
        float zoom = 0.0f;
        float translation[3] = {0.0f, 0.0f, 0.0f};
        double rotation[16] = {};
    } m_fitted;
    void rememberFit();
    bool cameraStillFitted() const;
};
