// The view's link to the shape synthesis. The line set carries no synthesis data yet, so the
// canvas is empty, no graph node or result point can be hit, and the options keep their start
// values; the view's modes 8 and 9 are wired through here and act as soon as these calls do.
#include "doc2d/SynthesisLink.h"

namespace doc2d_synth {

void drawCanvas(CMultiPolygon&, gdi::Graphics&, const CanvasFlags&) {}

bool onCurve()
{
    return false;
}

bool editGuideCurve()
{
    return false;
}

int linearRotation()
{
    return 1;
}

void synthesizeForTarget(CMultiPolygon&, CPolygon*) {}

int pickGraphNode(CMultiPolygon&, int, int)
{
    return -1;
}

bool dragGraphNode(CMultiPolygon&, int, int, int, double, double)
{
    return false;
}

void hitTestPiece(CMultiPolygon&, int, int) {}

void dragResultPoint(CMultiPolygon&, int, int, bool, bool) {}

void clearSlotMaps(CMultiPolygon&) {}

}  // namespace doc2d_synth
