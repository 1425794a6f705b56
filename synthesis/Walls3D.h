#pragma once
// Walls along a space curve: the synthesized chain of cage 0 laid along a curve of the 3D side.
// The chain's x becomes arc length, the shape's height the curve's side direction, and each wall
// surface lies at a signed offset along the curve normal.
//
// Compute first, draw after: synthesizeAlongSpaceCurve and buildWalls3D fill plain data (points
// and frames on the curve, the junction and handle cut records carried into 3D, the pieces'
// 3D points, the tessellated wall surfaces and the quads of the side walls, WallGeometry below);
// drawWalls3D, in the 3D view's OpenGL context, compiles that data into display lists on its
// first call after a build and calls them. clearWallBuffers empties the data and hands the
// compiled lists over for deletion, which happens in the next drawWalls3D (the context is current
// only there).
//
// The synthesis cannot see the 3D side's curve classes: the curve is reached through WallCurve,
// which the 3D side implements over its current curve.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "polygon/Point.h"

class CMultiPolygon;
class CPiece;
struct CPieceCut;
struct SynthesisContext;

// Three rows of three doubles: side S, tangent T, normal N.
using WallFrame = std::array<double, 9>;

// The height of the chain's own axis: that of the node cage 0 starts from, where it stands now.
// The pieces' reference points and the handles' nodes lie on it; laying the chain along a curve
// (the guide curve in the plane, a space curve for the walls) takes it onto the curve. 0 without
// a graph.
double chainAxisHeight(const SynthesisContext& S);

inline Point3D wallSide(const WallFrame& f) { return Point3D(f[0], f[1], f[2]); }
inline Point3D wallTangent(const WallFrame& f) { return Point3D(f[3], f[4], f[5]); }
inline Point3D wallNormal(const WallFrame& f) { return Point3D(f[6], f[7], f[8]); }

// What the walls ask of a curve.
class WallCurve {
public:
    virtual ~WallCurve() = default;
    virtual int numCtrlPts() const = 0;
    virtual float curveLength() = 0;
    virtual Point3D point_s(float s) = 0;
    virtual void localFrame_s(float s, WallFrame& frame) = 0;
    // Which curve this is: the walls remember the curve they were built along and are drawn and
    // rebuilt along that one only. 0 (the default) for a curve that does not tell.
    virtual std::uint64_t identity() const { return 0; }
    // Whether the curve is closed: along a closed curve the chain is laid as a ring, along an open
    // one as a strip. A curve that does not tell leaves g_notLoopy as it stands.
    virtual std::optional<bool> closed() const { return std::nullopt; }
};

// The synthesis option g_notLoopy follows the curve's closed flag (nothing for a curve that does
// not tell): every run along a curve lays a ring along a closed curve and a strip along an open
// one, whichever curve (of whichever window) was used before.
void followCurveClosedFlag(const WallCurve* curve);

// One tessellated wall surface (a section or a lone region) with its normal, and the quads of a
// side wall (four corners and one normal each).
struct WallSurface {
    std::vector<Point3D> triangles;  // three corners per triangle
    Point3D normal;
};
struct WallQuad {
    std::array<Point3D, 4> corners;
    Point3D normal;
};
// One placed piece or handle: its surfaces (both sides), and its side wall when both sides exist.
struct WallPart {
    std::vector<WallSurface> surfaces;
    std::vector<WallQuad> sideQuads;
    bool hasSideWall = false;
};
struct WallGeometry {
    std::vector<WallPart> pieces;       // per placed piece of cage 0
    std::array<WallPart, 2> handles;    // handle 0 and handle 1 (open chain)
    unsigned builtVersion = 0;          // grows at every build
    unsigned compiledVersion = 0;       // the build the lists were compiled from
    std::vector<unsigned> listsToDelete;  // compiled lists of earlier builds
    std::uint64_t builtAlong = 0;       // WallCurve::identity() of the curve of the last build
    bool builtLoop = false;             // the last build laid a ring (a closed curve): no handles
};
// The set's wall geometry (made on first use).
WallGeometry& wallGeometry(SynthesisContext& S);

// The synthesis steps the walls call: the cage drivers and the result deformation (the defaults);
// tests replace them. A step left empty is skipped. The sections' sub-lines get their 3D points from the local-frame
// deformation to the 3D cut records (rotation mode 1); otherwise (no deformation step, or the
// Laplacian end-point deformation of mode 0, which moves only the plane points) they are placed
// rigidly with the piece.
struct WallSynthesisSteps {
    std::function<void(CMultiPolygon&, bool rebuild)> resynthesizeAllCages;
    std::function<void(CMultiPolygon&)> updateDeformation;
    std::function<void(CPiece&, CPieceCut& a, CPieceCut& b)> deformSectionsToJoinCuts;
    std::function<void(CPiece&, std::vector<CPieceCut>& cuts)> deformSectionsToHandleCuts;
};
WallSynthesisSteps& wallSynthesisSteps();
WallSynthesisSteps defaultWallSynthesisSteps();

// Cut records and pieces in 3D.
void translatePoints3D(CPieceCut& cut, double dx, double dy, double dz);
// Every point p becomes Q + T (p.x - Q.x) + S (p.y - Q.y) + N (p.z - Q.z).
void toCurveFrame(CPieceCut& cut, const Point3D& Q, const WallFrame& frame);
// Every row r of every frame becomes T r.x + S r.y + N r.z.
void framesToCurveFrame(CPieceCut& cut, const WallFrame& frame);
// The lone regions and the sections' holes (and, with `withSubLines`, the sections' sub-lines)
// get 3D points: vertex (x, y) goes to refPoint + offset + S (y - ref.y) + T (x - ref.x).
void placeRegions3D(CPiece& piece, const WallFrame& frame, const Point3D& offset, bool withSubLines);
// One surface per section (its sub-lines as outer contours, its holes inner) and one per lone
// region, tessellated from their 3D points with the normal; appended to `part`.
void tessellateWalls(CPiece& piece, WallPart& part, const Point3D& normal);
// Copies of every drawable's 3D points.
void keepSidePoints(const CPiece& piece, std::vector<std::vector<Point3D>>& sides);
// The side wall between the drawables' current 3D points p and the saved points q: per segment
// one quad p[b], p[b+1], q[b+1], q[b] with the normal of (p[b+1] - p[b]) x (q[b+1] - p[b]); a
// closed drawable closes the strip.
void makeSideWallQuads(const CPiece& piece, const std::vector<std::vector<Point3D>>& saved, WallPart& part);

// Lays the synthesis result of cage 0 along the curve: matches the graph's span to the curve's
// length, re-synthesizes the cages and builds the walls at +thickness/2 (and -thickness/2 with
// doubleSide), in place of any walls built before (along this curve or another). True when it
// laid a chain chosen at the curve's length. False otherwise, and then nothing is changed: for a
// curve of length 1 or less or not finite (a box says so), an unset graph or an empty path, and
// when the step was given up or no chain was found at that length, which puts the shape and its
// result back as they were. The walls built earlier stay as they were built, whichever curve they
// were built along (none is built from a chain chosen for another length).
bool synthesizeAlongSpaceCurve(CMultiPolygon& set, WallCurve* curve, float thickness, bool doubleSide);
// Whether a run along a curve of `length` would lay a chain chosen at that length (as
// synthesizeAlongSpaceCurve decides it, from the shape as it stands); the shape, its result and
// the walls are put back as they were whatever it finds.
bool chainFitsLength(CMultiPolygon& set, float length);
// One wall side at offset h along the normal (the first side, or the second with its side wall
// when doubleSide). False when the curve gave a point or frame that is not finite: a box says so
// and no walls are left.
bool buildWalls3D(CMultiPolygon& set, WallCurve& curve, float h, bool firstSide, bool doubleSide);
// Empties the wall data; the compiled lists are deleted at the next drawWalls3D.
void clearWallBuffers(CMultiPolygon& set);
// Removes the walls of the last build altogether (their lists, points and frames): nothing is
// drawn along the curve until the next build.
void clearWallsAlongCurve(CMultiPolygon& set);
// The same, only when the walls were built along `curve` (a curve that is cleared takes its
// walls with it, and leaves those of another curve).
void clearWallsAlongCurve(CMultiPolygon& set, const WallCurve& curve);
// True when the set holds walls built along `curve`.
bool wallsBuiltAlong(CMultiPolygon& set, const WallCurve& curve);
// Rebuilds the walls of the last run (the "frameAlign" edit) when they were built along `curve`
// and the curve's length is still within 5 % of the length they were built at: clears them and
// builds both sides.
void rebuildWalls3D(CMultiPolygon& set, WallCurve* curve, float thickness, bool doubleSide);

// OpenGL, in the 3D view's current context: deletes the lists of earlier builds, compiles the
// current build when it was not compiled yet, and draws (aux data, regions, contours as the
// result display switches say). Nothing when the curve has at most one control point, or when the
// walls were built along another curve (that of another 3D window).
void drawWalls3D(CMultiPolygon& set, WallCurve* curve);
// Deletes every compiled list of the set (the context must be current); the data stay and are
// compiled again at the next draw.
void releaseWallLists(CMultiPolygon& set);
// Compiles a list of the quads (colour (1, 0, 0)); 0 when no list could be made, reported by a
// message box.
unsigned makeWallDrawList(const std::vector<WallQuad>& quads);
