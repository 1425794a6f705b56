#pragma once
// findBentSlabFold judges the walls as built: the triangles of both faces of the slab (the one at
// its greatest height and the one at its least) at their bent positions, each against every other
// near it. Two of them cover the surface twice where one, seen along the surface's normal there,
// overlaps the other; triangles of one face that share a corner only touch, unless one of them has
// been turned over (a fold), and a triangle of one face never meets those of the other face laid
// over the same part of the flat slab (they are its two sides). A face squeezed by the surface's
// bending (the one nearer the inside of a dome, or of a bowl) thus folds first whichever face it
// is. This finds a turn tighter than the slab's reach as well as walls of two stretches far apart
// along the curve that run over each other, and nothing where the walls cover nothing twice. On a
// finely cut slab most pairs of near triangles lie side by side within a few triangles of each
// other: the slab is cut into blocks (SlabPatches), and the pairs within a block whose bent
// outline shows it covers no place twice are not compared one by one.
#include <optional>
#include <vector>

#include "curves/CurveFold.h"
#include "polygon/Point.h"

class spaceCurve_Base;
struct FlatSlab;

// Each face of a slab cut into square patches of its flat plane, a few triangle sides across, and
// the blocks of two by two patches of a face: where a bent block lies flat enough and its outline
// runs clear of itself, seen along the surface's normal, no two of its triangles overlap, and the
// fold check need not compare them (findBentSlabFold). Patch p of face f, column i, row j is
// f * columns * rows + j * columns + i; block p is patch p with those after it along x and y.
struct SlabPatches {
    double size = 0.0;  // a patch's side (0: the slab is not cut)
    double x0 = 0.0, y0 = 0.0;
    int columns = 0, rows = 0;
    // The patch of each triangle (those of the upper face, then those of the lower one), and the
    // triangles of each patch: those from members[start[p]] to members[start[p + 1]].
    std::vector<int> patchOf;
    std::vector<int> start, members;
    // Of each block: the loops of its outline, each as its corners in order (each edge as its
    // triangle runs it) and a -1 after each; empty where a face's edge in it has more than two
    // triangles, or two that run it the same way, or its rim cannot be followed round.
    std::vector<std::vector<int>> outline;
};

// Cuts the faces of `slab` into patches and finds each block's outline (flatSlab does).
void cutIntoPatches(FlatSlab& slab);

// Where the slab's faces bent to `bent` (as bendSlabPoints bends slab.points) cover the surface
// twice; none when neither face, nor the faces of two stretches that meet, covers more than a
// trace of it twice (a square unit for walls 60 units high, in proportion to the square of their
// height otherwise). The side walls are not judged: they join the two faces along the slab's
// outline, so that walls whose sides pass through each other have faces that overlap. A turn
// tighter than the slab reaches into it is named by its folding stretch (foldingStretches); walls
// far apart along the curve that meet by both places.
std::optional<CurveFold> findBentSlabFold(spaceCurve_Base& curve, const SlabLayout& layout, const FlatSlab& slab,
                                          const std::vector<Point3D>& bent);
