#pragma once
// What the 2D view asks of the shape synthesis: the canvas drawn on every paint, the graph-node
// drag ("Init synthesis" mode), the result-point drag ("put" mode), the re-synthesis against the
// drawn outline, and the few synthesis options the mouse tools read. Every call is safe on a line
// set without synthesis data (nothing happens, nothing is drawn). This file is the one place where
// the view meets the synthesis; the view's handlers stay free of its types.
namespace gdi {
class Graphics;
}
class CMultiPolygon;
class CPolygon;

namespace doc2d_synth {

struct CanvasFlags {
    bool vertex = false;
    bool vertexIndex = false;
    bool normal = false;
    bool orientation = false;
    bool endDirection = false;
};

// Paint step of the synthesis canvas (after the lines and the tool overlays).
void drawCanvas(CMultiPolygon& lines, gdi::Graphics& g, const CanvasFlags& flags);

// The synthesis options the mouse tools read: on-curve synthesis, guide-curve editing and the
// deformation kind of the end-point drags (1: local frames, 0: Laplacian).
bool onCurve();
bool editGuideCurve();
int linearRotation();

// What one step of a mouse drag did to the synthesis: nothing (None), a synthesis that ran
// (Taken), or a synthesis given up (Refused: over the bound of a step, or out of memory, said in
// one box; the graph and the result stay as they were before the step). A drag ends at its first
// refused step, so that the rest of it does not raise the same box again and again.
enum class DragStep { None, Taken, Refused };

// Re-synthesizes against the drawn outline (the target); without one (null), along the line
// set's guide curve when it has one.
DragStep synthesizeForTarget(CMultiPolygon& lines, CPolygon* target);

// Graph-node drag: the node whose outline contains the screen point (-1: none; the line set's
// selected node follows), then one drag step by the screen motion with the model point under the
// cursor: Taken when it re-synthesized the cages (the view repaints then).
int pickGraphNode(CMultiPolygon& lines, int x, int y);
DragStep dragGraphNode(CMultiPolygon& lines, int node, int dx, int dy, double modelX, double modelY);

// "put": hit test of a result point at a press, drag of the pinned slots (the selected cage
// synthesized again), and the clearing of the selected cage's slot maps at the release.
void hitTestPiece(CMultiPolygon& lines, int x, int y);
DragStep dragResultPoint(CMultiPolygon& lines, int x, int y, bool leftShiftDown, bool altDown);
void clearSlotMaps(CMultiPolygon& lines);

}  // namespace doc2d_synth
