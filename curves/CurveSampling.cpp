#include "curves/CurveSampling.h"

#include <algorithm>
#include <cmath>

std::vector<float> arcLengthSteps(float length, float divisions)
{
    std::vector<float> steps;
    if (!(length > 0.0f) || !std::isfinite(length) || !(divisions > 0.0f) || !std::isfinite(divisions))
        return steps;
    // Beyond the cap the whole length is still covered, in coarser steps.
    const float used = std::min(divisions, static_cast<float>(kMaxCurveDrawSteps));
    const float step = length / used;
    if (!(step > 0.0f))
        return steps;
    // Positions from the index, not by accumulation, so a tiny step cannot stall the loop.
    const int count = static_cast<int>(std::ceil(used));
    for (int i = 0; i <= count; ++i) {
        const float s = static_cast<float>(i) * step;
        if (!(s < length))
            break;
        steps.push_back(s);
    }
    return steps;
}
