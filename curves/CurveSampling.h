#pragma once
// The arc lengths at which the curves are drawn: s = 0, L/d, 2L/d, ... while s < L.
#include <vector>

// At most about this many positions: a huge division count would otherwise stall the view; the
// steps then grow so that they still cover the whole length.
constexpr int kMaxCurveDrawSteps = 100000;

// Empty for a length or a division count that is not positive and finite.
std::vector<float> arcLengthSteps(float length, float divisions);
