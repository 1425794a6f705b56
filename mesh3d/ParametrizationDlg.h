#pragma once
// The modeless "Parameterization" dialog (dialog 172): runs the mesh parameterization, shows the
// flattened mesh in its own OpenGL preview (COpenGLControl, with its own trackball, zoom and pan;
// its context shares lists with the 3D view), and three sliders: the angle weight between the
// conformal and the authalic energy, and the u and v texture scales.
//
// The weight slider re-solves the parameterization; slider events are coalesced, so that a burst
// of moves costs one solve for the last position.
#include <QOpenGLWidget>
#include <QPointer>

#include "mesh3d/Trackball.h"
#include "platform/qt/DialogTemplate.h"

class CMosk_3Dview;
class Enriched_polyhedron;
class MeshGLObjects;
class MeshParameterization;

namespace param3d {
constexpr int IDC_DOMAIN = 1545, IDC_WEIGHT = 1546, IDC_EULER_LABEL = 1547, IDC_ANGLE_LABEL = 1548;
constexpr int IDC_SCALE_U = 1549, IDC_SCALE_V = 1550, IDC_ISO = 1227, IDC_NATURAL = 1480, IDC_TEXTURING = 1481;
constexpr int IDC_DO = 1186, IDC_MIN_EDGE_LEN = 1114;
}  // namespace param3d

// The preview of the flattened mesh.
class COpenGLControl : public QOpenGLWidget, public TrackballOwner {
public:
    COpenGLControl(CMosk_3Dview* view, QWidget* parent);
    ~COpenGLControl() override;

    void setMesh(Enriched_polyhedron* mesh);
    Enriched_polyhedron* mesh() const { return m_mesh; }
    // Zoom 1, no pan, no rotation.
    void resetView();

    // TrackballOwner (the preview runs no spins).
    void startTrackballTimer(int, int) override {}
    void killTrackballTimer(int) override {}
    void repaintNow() override { update(); }

    float m_zoom = 1.0f;
    float m_panX = 0.0f, m_panY = 0.0f;
    Trackball m_trackball;
    int m_width = 0, m_height = 0;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

public:
    // The mouse steps, in window points (tests call them).
    void onMouseMove(int x, int y, Qt::MouseButtons buttons, bool ctrl);

private:
    QPointer<CMosk_3Dview> m_view;
    Enriched_polyhedron* m_mesh = nullptr;
    std::unique_ptr<MeshGLObjects> m_gl;
    int m_lastX = 0, m_lastY = 0;
};

class CDLG_Parametrization : public platform::TemplateDialog {
public:
    explicit CDLG_Parametrization(CMosk_3Dview* view, QWidget* parent = nullptr);
    ~CDLG_Parametrization() override;

    void onInitDialog() override;
    // The parameterization to run (not owned; null when its mesh went away).
    void setParameterization(MeshParameterization* p);
    MeshParameterization* parameterization() const { return m_param; }

    void onDo();
    void onTexturing();
    void onMinEdgeLen();
    // Slider handlers (the weight's solve is queued and coalesced).
    void onWeightSlider();
    void onScaleU();
    void onScaleV();
    // Runs a queued weight solve now (also run from the event loop).
    void flushPendingSolve();
    int solveCount() const { return m_solves; }

    COpenGLControl* preview() const { return m_preview; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void resolve();
    void repaintAll();

    QPointer<CMosk_3Dview> m_view;
    MeshParameterization* m_param = nullptr;
    COpenGLControl* m_preview = nullptr;
    bool m_solved = false;  // a set-up ran: the weight slider re-solves
    bool m_solvePending = false;
    int m_solves = 0;
};
