#pragma once
// Where walls bent along a curve fold over themselves.
//
// The bender lays a flat slab point at arc length s and offset o across the curve at
// P(s) + o·side(s). That point moves forward along the curve as s grows only while
// d/ds [P(s) + o·side(s)] · T(s) > 0; where the curve turns tighter (in the surface) than the slab
// reaches toward the inside of the turn, the points there stand still or move backwards and the
// bent walls cover part of the surface twice. foldingStretches samples the curve's points and
// frames at a fine step, takes at each sample how far the slab reaches to either side (from the
// slab's own outline, as the bender maps it), and reports the stretches where that motion is not
// forward for an offset the slab reaches: they name the turns where walls judged as bent
// (findBentSlabFold) fold.
#include <optional>
#include <string>
#include <vector>

class spaceCurve_Base;

// How the bender lays a flat slab (x, y as in the slab mesh, that is with the pieces' y negated)
// along a curve of the given length.
struct SlabLayout {
    // A closed curve takes a ring centred on the z axis: the angle from +y toward +x becomes the
    // arc length, and a point at distance d from the axis lies at offset inward (R - d),
    // R = length / 2 pi.
    bool ring = false;
    double length = 0.0;
    // +1 where the frames' side points into the loop (a loop turning counter-clockwise about its
    // normal), -1 where it points out of it. A ring is laid with the frames' side and normal
    // times this (about the normal so turned the loop turns counter-clockwise): its inner rim lies
    // inside the loop, and its faces keep facing out of the slab, whichever way the curve runs.
    double inward = 1.0;
    // An open curve takes a strip: x - x0 times the strip factor becomes the arc length and the
    // offset is -y - y0.
    double x0 = 0.0, y0 = 0.0;
    double factor = 0.0;
    // The strip's x - x0 range (arc lengths factor times that).
    double xmin = 0.0, xmax = 0.0;
};

// The angle of the slab point (x, y) about the ring's axis, from +y toward +x, in [0, 2 pi); a
// point on the axis (or one that is not finite) takes angle 0.
double ringAngle(double x, double y);

// The largest strip factor: an open curve longer than the strip never stretches it.
constexpr double kMaxStripFactor = 0.999;

// The strip factor of a strip whose x - x0 runs over [xmin, xmax] along a curve of `length`.
double stripFactor(double length, double xmin, double xmax);
SlabLayout ringLayout(double length);
SlabLayout stripLayout(double length, double x0, double y0, double xmin, double xmax);

// One straight piece of the slab's outline (or of its triangulation), in slab coordinates.
struct FlatEdge {
    double ax, ay, bx, by;
};

struct CurveFold {
    double arcLength = 0.0;   // where the folding stretch starts, in units from the curve's start
    double turnRadius = 0.0;  // the radius of the curve's tightest turning in it, in units
    double reach = 0.0;       // how far the slab reaches toward the inside of the turn there, in units
    // The area the bent slab covers twice, in square units, each place once; measured up to eight
    // traces (foldTraceArea): a fold that covers more is said to cover at least that.
    double area = 0.0;
    // Walls of two stretches far apart along the curve that meet, with no turn tighter than the
    // slab's reach between them: those at arcLength meet those at otherArcLength (the larger);
    // turnRadius and reach are then 0.
    bool apart = false;
    double otherArcLength = 0.0;
    // The two places lie a short way apart along the curve: the walls fold at a turn the curve's
    // samples do not show (a corner).
    bool corner = false;
};

// A stretch of the curve along which points at some offset the slab reaches stop moving forward:
// where it starts, the tightest turn in it and the farthest the slab reaches into that turn there
// (`fold`, with the area its points sweep backwards), and where it ends. The curve's frames are
// asked from arc length 0 upwards.
struct FoldingStretch {
    CurveFold fold;
    double end = 0.0;
};

// Every such stretch of the slab bounded by `edges` laid along `curve`, in order along the curve,
// however little it sweeps.
std::vector<FoldingStretch> foldingStretches(spaceCurve_Base& curve, const SlabLayout& layout,
                                             const std::vector<FlatEdge>& edges);

// What counts as a trace of the sampling for the slab bounded by `edges`: a square unit for walls
// 60 units high, in proportion to the square of the walls' height otherwise.
double foldTraceArea(const SlabLayout& layout, const std::vector<FlatEdge>& edges);
// The height of those walls: the span of offsets across the curve the slab reaches.
double slabHeight(const SlabLayout& layout, const std::vector<FlatEdge>& edges);

// "at 212.5 units from its start the curve turns with a radius of 18.3 units, and the <what>
// reaches 29.6 units toward the inside of that turn"; lengths under a unit are given to three
// digits ("a radius of 0.183 units"). Walls far apart: "the walls at 120.5 units from its start
// meet those at 410.2 units".
std::string curveFoldPlace(const CurveFold& fold, const char* what);
// What the user can do about it: "Draw the curve with wider turns there, or a larger loop" for a
// turn or a corner, "Draw those stretches of the curve further apart" for walls far apart.
std::string curveFoldAdvice(const CurveFold& fold);
