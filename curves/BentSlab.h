#pragma once
// The slab as the bender lays it along a curve, and where the walls so built cover part of the
// surface twice.
//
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
#include <array>
#include <optional>
#include <vector>

#include "curves/CurveFold.h"
#include "polygon/Point.h"

class spaceCurve_Base;

// A slab as it lies flat, in slab coordinates (y as in the slab mesh, z across its thickness).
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

struct FlatSlab {
    std::vector<Point3D> points;
    // The triangles of its upper face (corners as indices into points) and of its lower face
    // (none for a slab of one layer).
    std::vector<std::array<int, 3>> upper, lower;
    // The edges of the upper face's triangles, seen from above.
    std::vector<FlatEdge> edges;
    // Made by flatSlab; a slab without them is judged triangle by triangle throughout.
    SlabPatches patches;
};

// The slab of `points` and `triangles`: its upper face is the triangles at its greatest height
// facing up (counter-clockwise seen from above), its lower face those at its least height facing
// down, when that lies below the upper one.
FlatSlab flatSlab(std::vector<Point3D> points, const std::vector<std::array<int, 3>>& triangles);
// The slab whose upper face is `top` with `triangles` (counter-clockwise seen from above) and
// whose lower face is the same points at the height `bottom`, facing down, as the slab file is
// written.
FlatSlab twoFacedSlab(std::vector<Point3D> top, const std::vector<std::array<int, 3>>& triangles, double bottom);

// The layout the bender gives the slab of `points` along a curve of `length` (a ring when
// `closed`, otherwise a strip with origin (x0, y0) over the points' x - x0). A ring laid so has
// its inner rim along the frames' side.
SlabLayout slabLayout(bool closed, double length, const std::vector<Point3D>& points, double x0, double y0);
// The same along `curve`, of its closure and length; a ring has its inner rim inside the loop
// (ringInward).
SlabLayout slabLayout(spaceCurve_Base& curve, const std::vector<Point3D>& points, double x0, double y0);

// Which way from a closed curve the inside of its loop lies: +1 along its frames' side, -1 against
// it. A frame's side is normal x tangent, the curve's left: it points into a loop that turns
// counter-clockwise about the surface's normal and out of one that turns clockwise. The loop's
// turning is that of its samples seen along their mean normal, whatever the surface's height or
// the loop's shape (a bowl, a saddle, a dumbbell); where that decides nothing (a figure-eight, which
// turns once each way, a curve whose normals cancel out, a curve that folds straight back on
// itself) the answer is +1. The frames are asked in ascending arc length from 0.
double ringInward(spaceCurve_Base& curve);

// The arc length the slab point (x, y) is laid at.
double slabArcLength(const SlabLayout& layout, double x, double y);

// The slab's points bent along `curve` as the bender bends them: the point at arc length s and
// offset o across the curve goes to P(s) + o side(s) - z normal(s), around a ring with side and
// normal times layout.inward. The frames are asked in ascending arc length from 0. False (with
// `badArc` the arc length) where the curve's point or frame is not finite or has an axis of
// length 0; `bent` is then incomplete.
bool bendSlabPoints(spaceCurve_Base& curve, const SlabLayout& layout, const std::vector<Point3D>& flat,
                    std::vector<Point3D>& bent, float& badArc);

// Where the slab's faces bent to `bent` (as bendSlabPoints bends slab.points) cover the surface
// twice; none when neither face, nor the faces of two stretches that meet, covers more than a
// trace of it twice (a square unit for walls 60 units high, in proportion to the square of their
// height otherwise). The side walls are not judged: they join the two faces along the slab's
// outline, so that walls whose sides pass through each other have faces that overlap. A turn
// tighter than the slab reaches into it is named by its folding stretch (foldingStretches); walls
// far apart along the curve that meet by both places.
std::optional<CurveFold> findBentSlabFold(spaceCurve_Base& curve, const SlabLayout& layout, const FlatSlab& slab,
                                          const std::vector<Point3D>& bent);
