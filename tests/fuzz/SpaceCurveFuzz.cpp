// A "spacecurve" file through the Bézier spline's reader, then what drawing the curve asks of it:
// its length, points and transported frames along it.
#include <cmath>
#include <vector>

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
    // An accepted curve can be measured and framed everywhere: at every entry of its arc-length
    // table (in ascending arc length, as drawing asks) and at five places on every segment (the
    // table misses most segments of a long curve). Every frame is finite and of unit length.
    const float length = spline.curveLength();
    if (!std::isfinite(length))
        qmfuzz::broken("an accepted spline has a length that is not finite");
    auto finite = [](const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    auto unit = [&finite](const curveFrame& f) {
        for (const Point3D& axis : {f.side, f.tangent, f.normal})
            if (!finite(axis) || !(std::fabs(axis.length() - 1.0) < 1e-4))
                return false;
        return true;
    };
    curveFrame frame;
    for (float s : std::vector<float>(spline.curve().table())) {
        if (!finite(spline.point_s(s)))
            qmfuzz::broken("an accepted spline has a point that is not finite");
        spline.localFrame_s(s, frame);
        if (!unit(frame))
            qmfuzz::broken("an accepted spline has a transported frame that is not a finite unit frame");
    }
    const int segments = spline.numCtrlPts() - 1;
    for (int k = 0; k < segments; ++k)
        for (float u : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            const float t = (static_cast<float>(k) + u) / static_cast<float>(segments);
            if (!finite(spline.point_t(t)) || !finite(spline.normal_t(t)))
                qmfuzz::broken("an accepted spline has a point that is not finite");
            spline.localFrame_t(t, frame);
            if (!unit(frame))
                qmfuzz::broken("an accepted spline has a frame that is not a finite unit frame");
        }
    if (!finite(spline.in()) || !finite(spline.out()))
        qmfuzz::broken("an accepted spline has a point that is not finite");
    return 0;
}
