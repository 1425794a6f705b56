// A "spacecurve" file through the Bézier spline's reader, then what drawing the curve asks of it:
// its length, points and transported frames along it.
#include <cmath>

#include "curves/CurveGlobals.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qmfuzz::InputScope scope;
    resetCurveGlobals();
    Bezier3DSpline spline;
    const bool loaded = spline.loadText(qmfuzz::bytes(data, size), "fuzz.spacecurve");
    if (!loaded) {
        if (scope.messages.messages.size() != 1)
            qmfuzz::broken("a failed load shows no message or more than one");
        if (spline.numCtrlPts() != 0)
            qmfuzz::broken("a failed load changed the spline");
        return 0;
    }
    // An accepted curve can be measured and framed: the reader refuses one that cannot.
    const float length = spline.curveLength();
    if (!std::isfinite(length))
        qmfuzz::broken("an accepted spline has a length that is not finite");
    auto finite = [](const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    curveFrame frame;
    for (int i = 0; i <= 4; ++i) {
        const float s = length * static_cast<float>(i) / 4.0f;
        if (!finite(spline.point_s(s)))
            qmfuzz::broken("an accepted spline has a point that is not finite");
        spline.localFrame_s(s, frame);
        if (!finite(frame.side) || !finite(frame.tangent) || !finite(frame.normal))
            qmfuzz::broken("an accepted spline has a frame that is not finite");
    }
    if (!finite(spline.point_t(0.5f)) || !finite(spline.in()) || !finite(spline.out()))
        qmfuzz::broken("an accepted spline has a point that is not finite");
    return 0;
}
