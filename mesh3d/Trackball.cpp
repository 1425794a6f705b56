/*
 * Implements the trackball rotation and the camera's zoom and pan. A drag maps window points onto
 * a unit sphere, turns each move into an angle and an axis, and composes that step into the
 * accumulated matrix. Time stamps shared by every trackball decide on release whether the owner's
 * timer keeps the last step going; its ticks call spinStep. A spin turns 1.6 degrees a tick about
 * a fixed axis until a full turn. CameraView zooms about a centred point by keeping that point's
 * model position fixed, and refuses zooms a float cannot hold.
 */
#include "mesh3d/Trackball.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "support/Messages.h"
#include "support/gl/GLHeaders.h"

namespace {

std::function<std::int64_t()>& clockFunction()
{
    // A function-local static exists before any caller needs it. When empty, the steady clock is
    // used.
    static std::function<std::int64_t()> clock;
    return clock;
}

// The shared time stamps: the last stamp and the time since the one before.
std::int64_t g_lastStamp = 0;
// These are globals, so a stamp by one trackball changes another's inertia test.
std::int64_t g_sinceLastStamp = 0;

}  // namespace

void setTrackballClock(std::function<std::int64_t()> clock)
{
    clockFunction() = std::move(clock);
}

std::int64_t trackballNow()
{
    if (clockFunction())
        return clockFunction()();
    using namespace std::chrono;
    // The steady clock never jumps backwards, so differences between stamps stay meaningful.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Trackball::Trackball(TrackballOwner* owner, int width, int height, int timerId)
{
    init(owner, timerId, 2);
    setWindowSize(width, height);
}

void Trackball::init(TrackballOwner* owner, int timerId, int intervalMs)
{
    m_pOwner = owner;
    m_timerId = timerId;
    m_timerElapse = intervalMs;
    m_matrix.setIdentity();
    m_angle = 0.0;
    m_axis = {};
    m_spinAngle = 0.0;
    m_spinning = false;
    m_dragging = false;
    m_timerOn = false;
    m_inertiaTime = 10;
}

void Trackball::apply() const
{
    glMultMatrixd(m_matrix.a);
}

void Trackball::getMatrix(double out[16]) const
{
    if (!out)
        return;
    for (int i = 0; i < 16; ++i)
        out[i] = m_matrix.a[i];
}

void Trackball::getRotation3x3(Matrix3x3& out) const
{
    const int idx[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int i = 0; i < 9; ++i)
        out.m[i] = m_matrix.a[idx[i]];
}

Vec3d Trackball::mapToSphere(double a, double b) const
{
    const double W = m_width, H = m_height;
    Vec3d p;
    // Maps the window onto [-1, 1] with y upwards; a zero size gives 0.
    p.x = W > 0 ? (2.0 * a - W) / W : 0.0;
    p.y = H > 0 ? (H - 2.0 * b) / H : 0.0;
    float d = std::sqrt(static_cast<float>(p.x * p.x + p.y * p.y));
    // Clamps to the rim, and also catches NaN. z = cos(d * pi/2), so the centre gives 1 and the
    // rim 0: (200, 200) in a 400 x 400 window maps to (0, 0, 1), and (400, 200) maps to about (1,
    // 0, 0).
    if (!(d < 1.0f))
        d = 1.0f;
    p.z = std::cos(d * 1.570796325);
    const float f = 1.0f / std::sqrt(static_cast<float>(p.x * p.x + p.y * p.y + p.z * p.z));
    p.x *= f;
    p.y *= f;
    p.z *= f;
    return p;
}

void Trackball::stamp()
{
    const std::int64_t now = trackballNow();
    g_sinceLastStamp = now - g_lastStamp;
    g_lastStamp = now;
}

void Trackball::beginDrag(int x, int y)
{
    m_dragging = true;
    stamp();
    m_lastPoint = mapToSphere(x, y);
}

void Trackball::drag(int x, int y)
{
    if (!m_dragging)
        return;
    const Vec3d p = mapToSphere(x, y);
    const Vec3d& L = m_lastPoint;
    const double dx = p.x - L.x, dy = p.y - L.y, dz = p.z - L.z;
    // The angle is the chord between the sphere points times 90 degrees: from (0,0,1) to (1,0,0)
    // the chord is about 1.414, giving about 127 degrees. The axis is L x p with z zeroed, here
    // (0, 1, 0), so a drag turns only about axes in the screen plane.
    m_angle = std::sqrt(dx * dx + dy * dy + dz * dz) * 90.0;
    m_axis = {L.y * p.z - L.z * p.y, L.z * p.x - L.x * p.z, 0.0};
    composeStep();
    stamp();
    m_lastPoint = p;
}

void Trackball::endDrag()
{
    m_dragging = false;
    stamp();
    // A release within m_inertiaTime (10 ms) of the last drag stamp, with the timer on, keeps the
    // last step turning at every tick. Otherwise the angle is zeroed so that ticks do not turn.
    if (g_sinceLastStamp < m_inertiaTime && m_timerOn) {
        if (m_pOwner)
            m_pOwner->startTrackballTimer(m_timerId, m_timerElapse);
    } else {
        m_angle = 0.0;
        if (m_timerOn && m_pOwner)
            m_pOwner->killTrackballTimer(m_timerId);
    }
}

void Trackball::composeStep()
{
    if (m_angle == 0.0)
        return;
    Matrix4x4 r;
    r.setAxisRotation(m_angle, m_axis.x, m_axis.y, m_axis.z);
    m_matrix.multiply(m_matrix, r);  // as OpenGL matrices: R x M
}

void Trackball::spinStep()
{
    if (!m_spinning) {
        if (m_timerOn && !m_dragging)
            composeStep();  // inertia: the last drag step once per tick (a drag turns by itself)
        if (m_pOwner)
            m_pOwner->repaintNow();
        return;
    }
    // With 1.6 degrees a step, a full turn takes about 225 ticks.
    if (m_spinAngle >= 360.0) {
        m_spinning = false;
        m_timerOn = false;
        if (m_pOwner) {
            m_pOwner->killTrackballTimer(m_timerId);
            m_pOwner->repaintNow();
        }
        showInfoMessage("转了一圈了。");
        return;
    }
    m_spinAngle += m_angle;
    composeStep();
    if (m_pOwner)
        m_pOwner->repaintNow();
}

void Trackball::setSpin(double x, double y, double z)
{
    // Only arms the spin; the ticks come once setTimer(true) starts the timer.
    m_spinning = true;
    m_angle = 1.6;
    m_axis = {x, y, z};
    m_spinAngle = 0.0;
}

void Trackball::setTimer(bool on)
{
    m_timerOn = on;
    if (!m_pOwner)
        return;
    if (on)
        m_pOwner->startTrackballTimer(m_timerId, m_timerElapse);
    else
        m_pOwner->killTrackballTimer(m_timerId);
}

void Trackball::reset()
{
    m_matrix.setIdentity();
    m_angle = 0.0;
    m_dragging = false;
    m_spinning = false;
    // The window timer is killed only when it was on.
    if (m_timerOn && m_pOwner)
        m_pOwner->killTrackballTimer(m_timerId);
    m_timerOn = false;
}

// ---- CameraView

CameraView CameraView::create(TrackballOwner* owner, int width, int height, int timerId)
{
    CameraView c;
    c.trackball = std::make_unique<Trackball>(owner, width, height, timerId);
    return c;
}

void CameraView::zoomAbout(double cx, double cy, float newZoom)
{
    // The model point under c before the change.
    const double qx = zoom != 0.0f ? (cx - translation[0]) / zoom : 0.0;
    const double qy = zoom != 0.0f ? (cy - translation[1]) / zoom : 0.0;
    zoom = newZoom;
    translation[0] = static_cast<float>(cx - zoom * qx);
    translation[1] = static_cast<float>(cy - zoom * qy);
}

namespace {

// A zoom a float holds without reaching 0 or infinity (else the zoom stays).
bool usableZoom(double z)
{
    // float min is the smallest normal positive value, so 0, denormals, overflow and NaN all fail.
    return std::fabs(z) >= std::numeric_limits<float>::min() && std::fabs(z) <= std::numeric_limits<float>::max();
}

}  // namespace

void CameraView::wheel(double cx, double cy, int delta, bool ctrl, float wheelStep)
{
    // Each notch of 120 by the same ratio, however the turn is split into events.
    const double notch = 1.0 + 120.0 * static_cast<double>(wheelStep) * (ctrl ? 20.0 : 1.0);
    // delta is narrowed to 16 bits. Two events of 60 each enlarge by 1.2^0.5, together by 1.2,
    // just like one event of 120; -120 divides by 1.2.
    const double z = zoom * std::pow(notch, static_cast<std::int16_t>(delta) / 120.0);
    if (usableZoom(z))
        zoomAbout(cx, cy, static_cast<float>(z));
}

void CameraView::middleDrag(double cx, double cy, int pressY, int y, bool ctrl, float wheelStep, float zoomAtPress)
{
    const double s = (y - pressY) * static_cast<double>(wheelStep) * (ctrl ? 10.0 : 1.0);
    // Scaled from the zoom at press, so the same pointer height always gives the same zoom: at
    // step 1/600, 60 pixels down gives s = 0.1, a factor of 1.1, and 60 up gives 1/1.1.
    const double z = zoomAtPress * zoomFactor(s);
    if (usableZoom(z))
        zoomAbout(cx, cy, static_cast<float>(z));
}

void CameraView::pan(int lastX, int lastY, int x, int y, float step)
{
    // Moving 10 pixels right at step 0.01 adds 0.1 to x; y is flipped because window y grows
    // downwards.
    translation[0] -= static_cast<float>(lastX - x) * step;
    translation[1] += static_cast<float>(lastY - y) * step;
}

void CameraView::reset()
{
    translation[0] = translation[1] = translation[2] = 0.0f;
    zoom = 1.0f;
    if (trackball)
        trackball->reset();
}
