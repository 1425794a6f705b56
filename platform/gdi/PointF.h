#pragma once
// A point of two floats: screen points, handles and drawing coordinates.

namespace gdi {

struct PointF {
    float X = 0.0f;
    float Y = 0.0f;
    PointF() = default;
    PointF(float x, float y) : X(x), Y(y) {}
};

}  // namespace gdi
