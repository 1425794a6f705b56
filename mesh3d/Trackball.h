#pragma once
// The camera of the 3D view: a Trackball that accumulates the rotation (left drags on a virtual
// sphere, inertia after a quick release, fixed-axis spins driven by a window timer) and the
// CameraView record (trackball, zoom, translation) with the pan and zoom steps of the mouse.
//
// The trackball composes a rotation step only where the step happens: in a drag and in a timer
// tick. Applying it to OpenGL (apply) or reading it never changes it, so the picture does not
// depend on how often the view paints.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "numerics/SmallMatrix.h"

// What a trackball asks of the window it turns: its timer and repaints.
class TrackballOwner {
public:
    virtual ~TrackballOwner() = default;
    virtual void startTrackballTimer(int id, int intervalMs) = 0;
    virtual void killTrackballTimer(int id) = 0;
    virtual void repaintNow() = 0;
};

// The process-wide clock of the trackballs' time stamps, in milliseconds (only differences
// are used). Null restores the wall clock; tests install their own.
void setTrackballClock(std::function<std::int64_t()> clock);
std::int64_t trackballNow();

struct Vec3d {
    double x = 0.0, y = 0.0, z = 0.0;
};

class Trackball {
public:
    explicit Trackball(TrackballOwner* owner = nullptr, int width = 0, int height = 0, int timerId = 1);

    // Resets the trackball for `owner` (identity, angle 0, no spin, no drag, timer off).
    void init(TrackballOwner* owner, int timerId, int intervalMs);
    // Multiplies the accumulated rotation onto the current OpenGL matrix (changes nothing here).
    void apply() const;
    void getMatrix(double out[16]) const;
    void setMatrix(const double in[16]) { m_matrix.setFromArray(in); }
    const Matrix4x4& matrix() const { return m_matrix; }
    // The upper-left 3 x 3 block row by row from elements 0, 1, 2, 4, 5, 6, 8, 9, 10: the
    // transpose of the rotation OpenGL applies.
    void getRotation3x3(Matrix3x3& out) const;

    Vec3d mapToSphere(double a, double b) const;
    void beginDrag(int x, int y);
    void drag(int x, int y);
    void endDrag();
    // Timer tick: an inertial turn or a spin step, then a repaint.
    void spinStep();
    void setSpinX() { setSpin(1, 0, 0); }
    void setSpinY() { setSpin(0, 1, 0); }
    void setSpinZ() { setSpin(0, 0, 1); }
    void setTimer(bool on);
    // Identity, angle 0, no drag, timer off (the window timer is killed as well).
    void reset();
    void setWindowSize(int w, int h)
    {
        m_width = w;
        m_height = h;
    }
    // m_matrix = R(m_angle, m_axis) x m_matrix, R applied after the accumulated rotation.
    void composeStep();

    bool m_spinning = false;
    double m_spinAngle = 0.0;
    TrackballOwner* m_pOwner = nullptr;
    Vec3d m_lastPoint;
    double m_angle = 0.0;
    Vec3d m_axis;
    Matrix4x4 m_matrix;
    int m_width = 0;
    int m_height = 0;
    bool m_dragging = false;
    bool m_timerOn = false;
    int m_timerId = 1;
    int m_timerElapse = 2;
    int m_inertiaTime = 10;

private:
    void setSpin(double x, double y, double z);
    void stamp();
};

// A camera: trackball, zoom and translation. Positions given to the mouse operations are
// centred window points (x - w/2, h/2 - y).
struct CameraView {
    std::unique_ptr<Trackball> trackball;
    float zoom = 1.0f;
    float translation[3] = {0.0f, 0.0f, 0.0f};

    static CameraView create(TrackballOwner* owner, int width, int height, int timerId);

    // Zoom about the centred point c: the model point under c stays under it.
    void zoomAbout(double cx, double cy, float newZoom);
    // The zoom steps change the picture by a ratio, so they look the same at every zoom and never
    // reach 0: a step s enlarges by 1 + s, and s < 0 shrinks by 1 / (1 - s).
    static double zoomFactor(double s) { return s >= 0.0 ? 1.0 + s : 1.0 / (1.0 - s); }
    // Wheel about c: every notch of 120 enlarges by the step of 120 x step (x 20 with Ctrl), or
    // shrinks by it backwards; at the step 1/600 a notch is 1.2 (5 with Ctrl).
    void wheel(double cx, double cy, int delta, bool ctrl, float wheelStep);
    // Middle drag from the press point c (window y of press and now): the zoom at press times the
    // step of dy x step (x 10 with Ctrl), about c. Dragging downwards enlarges.
    void middleDrag(double cx, double cy, int pressY, int y, bool ctrl, float wheelStep, float zoomAtPress);
    // Right drag from the last point to (x, y).
    void pan(int lastX, int lastY, int x, int y, float step);
    void reset();
};
