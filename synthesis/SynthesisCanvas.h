#pragma once
// The synthesis canvas: what the 2D view draws of a line set's synthesis on every paint (the
// source pieces moved to their places in the result, the handles, the pinned slots of the "put"
// tool, the strip boundaries and the topology status), and the "put" tool's hit test and drag of
// result points. The drawing moves the pieces into place and back; it keeps no state of its own.
//
// These are free functions of the set (and of a piece or section) rather than members, so that
// the classes' headers stay as the synthesis defines them.
#include "synthesis/StripDecomposer.h"

namespace gdi {
class Graphics;
}
class CMultiPolygon;
class CPiece;
class CPieceSection;

// The view's "vertex", "vertex idx", "normal", "orientation" and "endDir" display settings.
struct SynthesisCanvasFlags {
    bool vertex = false;
    bool vertexIndex = false;
    bool normal = false;
    bool orientation = false;
    bool endDirection = false;
};

// The whole canvas; nothing for a set without synthesis data.
void drawSynthesisCanvas(CMultiPolygon& set, gdi::Graphics& g, const SynthesisCanvasFlags& flags);
// The on-curve variant (cage 0 along the guide curve), called by drawSynthesisCanvas.
void drawOnCurveCanvas(CMultiPolygon& set, gdi::Graphics& g, const SynthesisCanvasFlags& flags);
// The handles and pieces at their result points, the handle outlines, the strip boundaries and
// the status: the canvas off the guide curve, called by drawSynthesisCanvas.
void drawPlacedPieces(CMultiPolygon& set, gdi::Graphics& g, const SynthesisCanvasFlags& flags);
// "put": a goldenrod square and index at every placed position, the pinned ones' index in
// orange-red; drawn above the pieces.
void drawPutMarkers(CMultiPolygon& set, gdi::Graphics& g);
// "Num.Components = %d, Num.Holes = %d" in red, or with " has no solution!" in grey.
void drawTopologyStatus(CMultiPolygon& set, gdi::Graphics& g);
// A piece: its section fills and lone regions (region), their outlines (contour), then its
// drawables' vertex dots, indices, normals, centre arrows and end directions as flagged.
void drawPiece(const CPiece& piece, gdi::Graphics& g, bool contour, bool region, const SynthesisCanvasFlags& flags);
// A section's region: its screen outline with its holes, alternate fill, in its outline's brush.
void fillRegion(const CPieceSection& section, gdi::Graphics& g);
// The boundary's right edge x1 from its lower to its upper y, in the boundary's colour.
void drawStripBoundary(const StripBoundary& boundary, gdi::Graphics& g, float scale, float offsetX, float offsetY);

// "put": selects the result position nearest the screen point (within 20 model units, else
// deselects) and pins or unpins it in the selected cage's slot map.
void hitTestPiece(CMultiPolygon& set, int x, int y);
// "put": moves the pinned slots to the path position nearest the screen point (left Shift: adds
// a slot there; Alt: moves the selected slot there; neither: shifts every slot). True when the
// slots were looked at (the caller then re-synthesizes the selected cage).
bool dragResultPoint(CMultiPolygon& set, int x, int y, bool leftShiftDown, bool altDown);
// Empties the selected cage's slot map, or every cage's when none is selected.
void clearSlotMaps(CMultiPolygon& set);
// The process-wide slot position the hit test and the drag select (-1: none).
int selectedSlotPosition();
void resetSelectedSlotPosition();
