#pragma once
// The triangle of the ring fixtures, shared by the synthesis tests and benchmarks (no test
// framework needed).
#include <array>
#include <cmath>

#include "polygon/Point.h"

namespace synthtest {

// The corners of the ring fixtures' triangle (254, 75), (424, 365), (83, 365), every side moved
// outwards by `offset` (inwards when negative) about the incentre.
inline std::array<Point2D, 3> ringTriangle(double offset)
{
    const Point2D A(254, 75), B(424, 365), C(83, 365);
    const double a = (B - C).length(), b = (C - A).length(), c = (A - B).length();
    const Point2D I = (A * a + B * b + C * c) / (a + b + c);  // the incentre
    const double r = std::fabs((B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y)) / (a + b + c);
    const double k = (r + offset) / r;
    return {I + (A - I) * k, I + (B - I) * k, I + (C - I) * k};
}

}  // namespace synthtest
