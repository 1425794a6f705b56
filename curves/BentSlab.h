#pragma once
// The slab as the bender lays it along a curve: its faces as it lies flat, its layout along the
// curve and its points bent as the bender bends them. Where the walls so built cover part of the
// surface twice is judged by findBentSlabFold (SlabFoldCheck.h).
#include <array>
#include <optional>
#include <vector>

#include "curves/CurveFold.h"
#include "curves/SlabFoldCheck.h"
#include "polygon/Point.h"

class spaceCurve_Base;

// A slab as it lies flat, in slab coordinates (y as in the slab mesh, z across its thickness).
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

// Two axes across the unit normal n, the same wherever n is: u, and w = n x u.
void axesAcross(const Point3D& n, Point3D& u, Point3D& w);

// The arc length the slab point (x, y) is laid at.
double slabArcLength(const SlabLayout& layout, double x, double y);

// The slab's points bent along `curve` as the bender bends them: the point at arc length s and
// offset o across the curve goes to P(s) + o side(s) - z normal(s), around a ring with side and
// normal times layout.inward. The frames are asked in ascending arc length from 0. False (with
// `badArc` the arc length) where the curve's point or frame is not finite or has an axis of
// length 0; `bent` is then incomplete.
bool bendSlabPoints(spaceCurve_Base& curve, const SlabLayout& layout, const std::vector<Point3D>& flat,
                    std::vector<Point3D>& bent, float& badArc);
