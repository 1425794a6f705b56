// A "spacecurve" file through the Bézier spline's reader, then what drawing the curve asks of it:
// its length, points and transported frames along it.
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
    const float length = spline.curveLength();
    curveFrame frame;
    for (int i = 0; i <= 4; ++i) {
        const float s = length * static_cast<float>(i) / 4.0f;
        spline.point_s(s);
        spline.localFrame_s(s, frame);
    }
    spline.point_t(0.5f);
    spline.in();
    spline.out();
    return 0;
}
