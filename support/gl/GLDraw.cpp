/*
 * Provides legacy OpenGL drawing helpers: colour conversion from a packed 0x00BBGGRR value, the
 * three coordinate axes with triangle heads, and CGLArrow, an arrow made of GLU quadric cylinders
 * and disks. computeGeometry turns two points into a scaled length, shaft and head lengths, and a
 * rotation that takes the quadric's +z axis onto the arrow direction. drawComputed then draws
 * everything along +z in that rotated frame. setHead reads the current shaft radius, so setLength
 * must come first for the head radius to follow a new shaft radius.
 */
#include "support/gl/GLDraw.h"

#include <algorithm>
#include <cmath>

void colorRefToRGB(float rgb[3], std::uint32_t color)
{
    // Example: 0x00336699 gives red 0x99/255 = 0.6, green 0x66/255 = 0.4 and blue 0x33/255 = 0.2.
    rgb[0] = static_cast<float>(color & 0xFF) / 255.0f;
    rgb[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    rgb[2] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
}

namespace {

// Ring of the arrow heads around an axis, as (a, b) offsets in the two other coordinates.
constexpr float kRing[8][2] = {{0.0f, 0.04f},  {0.028f, 0.028f},   {0.04f, 0.0f},  {0.028f, -0.028f},
                               {0.0f, -0.04f}, {-0.028f, -0.028f}, {-0.04f, 0.0f}, {-0.028f, 0.028f}};
constexpr float kHeadBase = 0.9f;

// Emits the point with `along` on axis `axis` and the ring offsets on the next two axes.
void axisVertex(int axis, float along, float a, float b)
{
    float p[3] = {0.0f, 0.0f, 0.0f};
    // The offsets go on the next axes in cyclic order: for axis 2 (z), a lies on x and b on y.
    p[axis] = along;
    p[(axis + 1) % 3] = a;
    p[(axis + 2) % 3] = b;
    glVertex3fv(p);
}

void drawAxis(int axis)
{
    float color[3] = {0.0f, 0.0f, 0.0f};
    // Axis 0 is drawn red, axis 1 green and axis 2 blue.
    color[axis] = 1.0f;
    glColor3fv(color);
    glBegin(GL_LINES);
    axisVertex(axis, 0.0f, 0.0f, 0.0f);
    axisVertex(axis, 1.0f, 0.0f, 0.0f);
    glEnd();
    glBegin(GL_TRIANGLES);
    // Each of the eight ring steps emits two triangles: a side from the tip to two neighbouring
    // ring points, and a base piece from the ring's centre with the ring order reversed, which
    // gives it the opposite winding.
    for (int k = 0; k < 8; ++k) {
        const float* r0 = kRing[k];
        const float* r1 = kRing[(k + 1) % 8];
        axisVertex(axis, 1.0f, 0.0f, 0.0f);
        axisVertex(axis, kHeadBase, r0[0], r0[1]);
        axisVertex(axis, kHeadBase, r1[0], r1[1]);
        axisVertex(axis, kHeadBase, 0.0f, 0.0f);
        axisVertex(axis, kHeadBase, r1[0], r1[1]);
        axisVertex(axis, kHeadBase, r0[0], r0[1]);
    }
    glEnd();
}

constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

void drawCoordinateAxes()
{
    // Saving all attributes undoes the smoothing, blending, line width and disabled lighting on
    // return.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glLineWidth(2.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPushMatrix();
    for (int axis = 0; axis < 3; ++axis)
        drawAxis(axis);
    glPopMatrix();
    glPopAttrib();
}

// setLength later scales the shaft radius from m_baseRadius, not from the current shaft radius, so
// repeated calls do not compound.
CGLArrow::CGLArrow(float radius) : m_shaftRadius(radius), m_baseRadius(radius)
{
    // gluNewQuadric can return null; draw and drawStick then draw nothing.
    m_quadric = gluNewQuadric();
}

CGLArrow::~CGLArrow()
{
    if (m_quadric)
        gluDeleteQuadric(m_quadric);
}

void CGLArrow::setLength(float scale, float factor)
{
    m_lengthScale = scale;
    // Example: base 0.02 with factor 1.5 gives a shaft radius of 0.03.
    m_shaftRadius = m_baseRadius * factor;
}

void CGLArrow::setHead(float length, float factor)
{
    m_headLength = length;
    m_headRadius = m_shaftRadius * factor;
}

bool CGLArrow::computeGeometry(const double p1[3], const double p2[3])
{
    const double d[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double norm = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The test is written as !(norm > 0) so that a NaN norm is rejected as well. No member has
    // changed yet, so the previous arrow's geometry stays intact.
    if (!(norm > 0.0) || !std::isfinite(norm))
        return false;
    std::copy(d, d + 3, m_direction);
    // The stored length includes the length scale, while m_direction keeps the unscaled
    // difference.
    m_length = static_cast<float>(norm) * m_lengthScale;
    float h = m_headLength;
    if (m_doubleHeads) {
        // Two heads need room, so each is capped at a third of the length: length 0.6 with head
        // 0.3 gives heads of 0.2 and a shaft of 0.2.
        h = std::min(h, m_length / 3.0f);
        m_shaftLength = m_length - 2.0f * h;
    } else {
        // A head longer than the arrow would push the shaft behind the tail.
        h = std::min(h, m_length);
        m_shaftLength = m_length - h;
    }
    m_drawnHeadLength = h;

    // 90 degrees minus the elevation is the tilt away from +z: 0 along +z, 180 along -z and 90 in
    // the xy plane. The clamp keeps rounding from pushing asin outside its domain.
    const double c = std::clamp(d[2] / norm, -1.0, 1.0);
    m_rotationAngle = 90.0 - std::asin(c) * kDegreesPerRadian;
    const double* r = m_referenceAxis;
    // The cross product of the reference +z with d is the axis that turns +z toward d.
    m_rotationAxis[0] = r[1] * d[2] - r[2] * d[1];
    m_rotationAxis[1] = r[2] * d[0] - r[0] * d[2];
    m_rotationAxis[2] = r[0] * d[1] - r[1] * d[0];
    // Along the reference axis the cross product vanishes: turn about x instead (0 or 180 degrees).
    const double axisNorm = std::sqrt(m_rotationAxis[0] * m_rotationAxis[0] +
                                      m_rotationAxis[1] * m_rotationAxis[1] +
                                      m_rotationAxis[2] * m_rotationAxis[2]);
    // The threshold is relative to norm, so the test does not depend on the arrow's length.
    if (axisNorm <= 1e-12 * norm) {
        m_rotationAxis[0] = 1.0;
        m_rotationAxis[1] = 0.0;
        m_rotationAxis[2] = 0.0;
    }
    return true;
}

void CGLArrow::drawComputed(const double p1[3])
{
    const double h = m_drawnHeadLength;
    glPushMatrix();
    glTranslated(p1[0], p1[1], p1[2]);
    glRotated(m_rotationAngle, m_rotationAxis[0], m_rotationAxis[1], m_rotationAxis[2]);
    // With double heads, a tail cone widens from a point to the head radius and a ring closes it
    // onto the shaft; otherwise a flat disk caps the shaft's tail.
    if (m_doubleHeads) {
        gluCylinder(m_quadric, 0.0, m_headRadius, h, 16, 4);
        glTranslated(0.0, 0.0, h);
        gluDisk(m_quadric, m_headRadius, m_shaftRadius, 16, 2);
    } else {
        gluDisk(m_quadric, 0.0, m_shaftRadius, 16, 2);
    }
    gluCylinder(m_quadric, m_shaftRadius, m_shaftRadius, m_shaftLength, 10, 6);
    glTranslated(0.0, 0.0, m_shaftLength);
    // A ring from the shaft radius to the head radius, then the cone whose tip lands at the end of
    // the drawn length along +z.
    gluDisk(m_quadric, m_shaftRadius, m_headRadius, 16, 2);
    gluCylinder(m_quadric, m_headRadius, 0.0, h, 16, 4);
    glPopMatrix();
}

void CGLArrow::draw(const double p1[3], const double p2[3])
{
    if (!m_quadric || !computeGeometry(p1, p2))
        return;
    drawComputed(p1);
}

void CGLArrow::draw2D(const double p1[2], const double p2[2])
{
    const double a[3] = {p1[0], p1[1], 0.0};
    const double b[3] = {p2[0], p2[1], 0.0};
    // This goes through draw, so the 2D arrow gets the same scaling and head limits.
    draw(a, b);
}

void CGLArrow::drawStick(const double p1[3], const double p2[3])
{
    if (!m_quadric || !computeGeometry(p1, p2))
        return;
    // The stick uses the unscaled distance, unlike draw, which applies m_lengthScale;
    // computeGeometry is still called for its rotation.
    const double d = std::sqrt(m_direction[0] * m_direction[0] + m_direction[1] * m_direction[1] +
                               m_direction[2] * m_direction[2]);
    glPushMatrix();
    glTranslated(p1[0], p1[1], p1[2]);
    glRotated(m_rotationAngle, m_rotationAxis[0], m_rotationAxis[1], m_rotationAxis[2]);
    gluCylinder(m_quadric, m_shaftRadius, m_shaftRadius, d, 16, 4);
    glPopMatrix();
}
