// The view's link to the shape synthesis: the canvas, the synthesis options, the graph-node drag
// and the "put" tool's calls, all on the line set's synthesis context. A set that holds no
// synthesis data draws nothing and hits nothing.
#include "doc2d/SynthesisLink.h"

#include <map>
#include <vector>

#include "support/Messages.h"
#include "synthesis/SynthesisCanvas.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace doc2d_synth {

void drawCanvas(CMultiPolygon& lines, gdi::Graphics& g, const CanvasFlags& flags)
{
    if (!lines.hasSynthesis())
        return;
    drawSynthesisCanvas(
        lines, g,
        SynthesisCanvasFlags{flags.vertex, flags.vertexIndex, flags.normal, flags.orientation, flags.endDirection});
}

bool onCurve()
{
    return g_onCurve;
}

bool editGuideCurve()
{
    return g_editGuideCurve;
}

int linearRotation()
{
    return g_linearRotation;
}

namespace {

// Runs one synthesis step and tells whether it was given up: the drivers count every step given
// up, whatever gave it up. Its boxes are shown when it is over: a step given up has put back the
// pose and the result by then, so that the view shows them while the box is up.
template <class Step>
DragStep stepOf(CMultiPolygon& lines, Step&& step)
{
    MessageCollector messages;
    const unsigned refused = lines.synthesis().m_refusedSteps;
    step();
    return lines.synthesis().m_refusedSteps != refused ? DragStep::Refused : DragStep::Taken;
}

}  // namespace

DragStep synthesizeForTarget(CMultiPolygon& lines, CPolygon* target)
{
    // A set never initialised has nothing to fit.
    if (!lines.hasSynthesis())
        return DragStep::None;
    if (target) {
        // A target needs two vertices for its spline.
        if (target->getVertexNum() < 2)
            return DragStep::None;
        return stepOf(lines, [&] { lines.synthesizeForTarget(*target, true); });
    }
    // No outline is being drawn: along the guide curve, when there is one.
    if (!lines.synthesis().m_guideCurve)
        return DragStep::None;
    return stepOf(lines, [&] {
        const CPolygon none;
        lines.synthesizeForTarget(none, true);
    });
}

int pickGraphNode(CMultiPolygon& lines, int x, int y)
{
    if (!lines.hasSynthesis())
        return -1;
    SynthesisContext& S = lines.synthesis();
    for (size_t i = 0; i < S.m_handleCages.size(); ++i) {
        const CPolygon* outline = S.m_handleCages[i];
        if (outline && outline->contains(x, y)) {
            S.m_selectedNode = static_cast<int>(i);
            return static_cast<int>(i);
        }
    }
    return -1;
}

DragStep dragGraphNode(CMultiPolygon& lines, int node, int dx, int dy, double modelX, double modelY)
{
    if (node < 0 || !lines.hasSynthesis())
        return DragStep::None;
    lines.moveGraphNodeAlongDirection(dx, dy, modelX, modelY);
    SynthesisContext& S = lines.synthesis();
    if (S.m_selectedEdge == -1)
        return DragStep::None;  // no edge to move along: nothing changed
    return stepOf(lines, [&] { lines.resynthesizeAllCages(true); });
}

void hitTestPiece(CMultiPolygon& lines, int x, int y)
{
    if (lines.hasSynthesis())
        ::hitTestPiece(lines, x, y);
}

DragStep dragResultPoint(CMultiPolygon& lines, int x, int y, bool leftShiftDown, bool altDown)
{
    // The pins as they were: a step given up puts them back, so that they match the result, before
    // its box.
    MessageCollector messages;
    std::vector<std::map<int, int>> pins;
    if (lines.hasSynthesis())
        pins = lines.synthesis().m_placeSlots;
    if (!::dragResultPoint(lines, x, y, leftShiftDown, altDown))
        return DragStep::None;
    // The selected cage again, with its pieces pinned where the slots say.
    const DragStep step = stepOf(lines, [&] {
        const int cage = lines.synthesis().m_selectedCage;
        if (g_singleObject) {
            lines.synthesizeSingleObject(cage);
        } else {
            lines.rev_synth(cage, true);
            if (lines.synthesis().deformsAfterSynthesis())
                lines.updateDeformation();
        }
    });
    if (step == DragStep::Refused) {
        lines.synthesis().m_placeSlots = std::move(pins);
    }
    return step;
}

void clearSlotMaps(CMultiPolygon& lines)
{
    ::clearSlotMaps(lines);
}

}  // namespace doc2d_synth
