#pragma once
// Small OpenGL drawing aids: the coordinate axes, an arrow on GLU quadrics and colour conversion.
#include <cstdint>

#include "support/gl/GLHeaders.h"

// 0x00BBGGRR -> red, green, blue in 0..1.
void colorRefToRGB(float rgb[3], std::uint32_t color);

// The unit axes from the origin in red (x), green (y) and blue (z), each with a triangle arrow head
// from 0.9 to its tip. Attributes and the current matrix are saved and restored.
void drawCoordinateAxes();

// An arrow made of a cylinder, disks and cones. Sizes are set by the views' sliders.
class CGLArrow {
public:
    explicit CGLArrow(float radius);
    ~CGLArrow();
    CGLArrow(const CGLArrow&) = delete;
    CGLArrow& operator=(const CGLArrow&) = delete;

    // Length scale = scale, shaft radius = base radius * factor.
    void setLength(float scale, float factor);
    // Head length = length, head radius = shaft radius * factor.
    void setHead(float length, float factor);
    void setDoubleHeads(bool flag) { m_doubleHeads = flag; }

    // Draws an arrow from p1 to p2 (the tip at p2, scaled by the length scale). A zero-length
    // arrow draws nothing.
    void draw(const double p1[3], const double p2[3]);
    // The same in the plane z = 0.
    void draw2D(const double p1[2], const double p2[2]);
    // Only a cylinder of the shaft radius from p1 to p2 (unscaled).
    void drawStick(const double p1[3], const double p2[3]);

    // Computes direction, length, shaft length, rotation axis and angle of an arrow from p1 to p2
    // as a draw does. Returns false for a zero-length (or non-finite) arrow, which is not drawn.
    bool computeGeometry(const double p1[3], const double p2[3]);

    float shaftRadius() const { return m_shaftRadius; }
    float headRadius() const { return m_headRadius; }
    float length() const { return m_length; }
    float lengthScale() const { return m_lengthScale; }
    float headLength() const { return m_headLength; }
    float shaftLength() const { return m_shaftLength; }
    // Head length used by the last computed arrow (limited for double heads and short arrows).
    float drawnHeadLength() const { return m_drawnHeadLength; }
    const double* direction() const { return m_direction; }
    const double* rotationAxis() const { return m_rotationAxis; }
    double rotationAngle() const { return m_rotationAngle; }
    bool doubleHeads() const { return m_doubleHeads; }
    float baseRadius() const { return m_baseRadius; }

private:
    void drawComputed(const double p1[3]);

    float m_shaftRadius;
    float m_headRadius = 0.0f;
    float m_length = 0.0f;
    float m_lengthScale = 1.0f;
    float m_headLength = 0.0f;
    float m_shaftLength = 0.0f;
    double m_direction[3] = {0.0, 0.0, 0.0};
    double m_rotationAxis[3] = {0.0, 0.0, 0.0};
    double m_rotationAngle = 0.0;
    double m_referenceAxis[3] = {0.0, 0.0, 1.0};
    bool m_doubleHeads = false;
    float m_baseRadius;
    GLUquadric* m_quadric = nullptr;
    float m_drawnHeadLength = 0.0f;
};
