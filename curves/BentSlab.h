#pragma once
// The slab as the bender lays it along a curve, and where the walls so built cover part of the
// surface twice.
//
// findBentSlabFold judges the walls as built: the triangles of the slab's upper face at their bent
// positions, each against every other near it. Two of them cover the surface twice where one,
// seen along the surface's normal there, overlaps the other; triangles that share a corner only
// touch, unless one of them has been turned over (a fold). This finds a turn tighter than the
// slab's reach as well as walls of two stretches far apart along the curve that run over each
// other, and nothing where the walls cover nothing twice.
#include <array>
#include <optional>
#include <vector>

#include "curves/CurveFold.h"
#include "polygon/Point.h"

class spaceCurve_Base;

// A slab as it lies flat, in slab coordinates (y as in the slab mesh, z across its thickness).
struct FlatSlab {
    std::vector<Point3D> points;
    // The triangles of its upper face (corners as indices into points).
    std::vector<std::array<int, 3>> upper;
    // The edges of those triangles, seen from above.
    std::vector<FlatEdge> edges;
};

// The slab of `points` and `triangles` (counter-clockwise seen from above): its upper face is the
// triangles at its greatest height facing up.
FlatSlab flatSlab(std::vector<Point3D> points, const std::vector<std::array<int, 3>>& triangles);

// The layout the bender gives the slab of `points` along a curve of `length` (a ring when
// `closed`, otherwise a strip with origin (x0, y0) over the points' x - x0).
SlabLayout slabLayout(bool closed, double length, const std::vector<Point3D>& points, double x0, double y0);

// The arc length the slab point (x, y) is laid at.
double slabArcLength(const SlabLayout& layout, double x, double y);

// The slab's points bent along `curve` as the bender bends them: the point at arc length s and
// offset o across the curve goes to P(s) + o side(s) - z normal(s). The frames are asked in
// ascending arc length from 0. False (with `badArc` the arc length) where the curve's point or
// frame is not finite or has an axis of length 0; `bent` is then incomplete.
bool bendSlabPoints(spaceCurve_Base& curve, const SlabLayout& layout, const std::vector<Point3D>& flat,
                    std::vector<Point3D>& bent, float& badArc);

// Where the slab's upper face bent to `bent` (as bendSlabPoints bends slab.points) covers the
// surface twice; none when it covers no more than a trace of it twice (a square unit for walls 60
// units high, in proportion to the square of their height otherwise). A turn tighter than the
// slab reaches into it is named by its folding stretch (foldingStretches); walls far apart along the curve that
// meet by both places.
std::optional<CurveFold> findBentSlabFold(spaceCurve_Base& curve, const SlabLayout& layout, const FlatSlab& slab,
                                          const std::vector<Point3D>& bent);
