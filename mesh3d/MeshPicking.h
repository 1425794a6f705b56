#pragma once
// Picking on a mesh: the ray and box picks, picks by id, clearing and moving picked vertices,
// and the camera matrices and unprojection the view's picks use. Everything here is plain
// arithmetic on the mesh (no OpenGL context), so tests call it without a window.
//
// Picked elements are the mesh's lists m_pickedVertices, m_pickedFacets and m_pickedEdges
// (vertex, facet and halfedge indices in pick order); every listed item carries the picked bit
// 0x10 in its tag. Distances and depths are compared in double precision: the orthographic pick
// ray starts 1e8 units before the model, where single precision cannot tell two vertices 0.5
// units apart.
#include <array>

#include "mesh3d/core/PixelScale.h"
#include "numerics/SmallMatrix.h"

class Enriched_polyhedron;
struct CameraView;

constexpr int kPickedBit = 0x10;

// The tests of the box picks (and of the single picks, which use only the front test).
struct PickTests {
    bool front = true;  // skip items whose normal . (P - origin) exceeds frontValue
    float frontValue = -10.0f;
    bool profile = false;  // keep items with low < normal . (P - origin) < high
    float profileLow = -10.0f;
    float profileHigh = 10.0f;
    // The eye of a perspective camera (model coordinates). Without it the front and profile tests
    // measure along the line of sight from the pick origin, with it from the eye; either is
    // scaled to 1e8 units (the pick origin's distance in an unzoomed orthographic view), so the
    // front value means the same in both projections, at every zoom and mesh size.
    const Vec3* eye = nullptr;
    // Back faces culled (the view's "cullback"): facets turned away from the eye are not drawn
    // and hide nothing from the single picks' front test; drawn, they hide what lies behind them.
    bool cullBack = true;
};

// The vertex nearest the ray within the squared distance `r2` (of two as near, the one nearer the
// eye); adds it (or with `remove` removes it) from the picked vertices. `d` need not be
// normalised. With `pixels` the distances and the bound are in window pixels (see rayDistance2),
// otherwise in model units. With the front test a vertex that a facet hides from the eye is not
// picked either (a visible one farther from the ray is); which facets hide follows `cullBack`
// (see PickTests::cullBack). Returns the vertex index or -1.
// `eye`: see PickTests::eye; it is also where the lines of sight of the hiding test end.
int pickVertex(Enriched_polyhedron& mesh, const Vec3& O, Vec3 d, float r2, bool front, float frontValue, bool remove,
               const Vec3* eye = nullptr, const PixelScale* pixels = nullptr, bool cullBack = true);
// Nearest facet hit by the ray (first three corners, Moeller-Trumbore); facets seen edge-on are
// not hit. The front test measures the normal against `d` scaled to 1e8 units: with `cullBack`
// a facet turned away is passed over (it is not drawn), without it the ray stops at it and
// nothing is picked (it is drawn and covers what lies behind). Returns the facet index or -1.
int pickFacet(Enriched_polyhedron& mesh, const Vec3& O, const Vec3& d, bool front, float frontValue, bool remove,
              bool cullBack = true);
// Halfedge whose edge midpoint is nearest the ray (of a pair, the first in list order), bound and
// `pixels` as for vertices. With the front test of `tests`, only edges with a facet in front
// whose midpoint no drawn facet hides from the eye.
int pickEdge(Enriched_polyhedron& mesh, const Vec3& O, Vec3 d, float r2, bool remove,
             const PixelScale* pixels = nullptr, const PickTests* tests = nullptr);

// Box picks: the last passing id (-1 when none); passing items are listed with their bit.
int pickVerticesInBox(Enriched_polyhedron& mesh, const Vec3& A, const Vec3& e1, const Vec3& e2, const Vec3& e3,
                      const PickTests& tests);
int pickFacetsInBox(Enriched_polyhedron& mesh, const Vec3& A, const Vec3& e1, const Vec3& e2, const Vec3& e3,
                    const PickTests& tests);
void unpickVerticesInBox(Enriched_polyhedron& mesh, const Vec3& A, const Vec3& e1, const Vec3& e2, const Vec3& e3,
                         const PickTests& tests);
void unpickFacetsInBox(Enriched_polyhedron& mesh, const Vec3& A, const Vec3& e1, const Vec3& e2, const Vec3& e3,
                       const PickTests& tests);

// Ids outside the mesh's range, or items already picked, are refused (false).
bool pickVertexById(Enriched_polyhedron& mesh, int id);
bool pickFacetById(Enriched_polyhedron& mesh, int id);
bool pickEdgeById(Enriched_polyhedron& mesh, int id);
void clearPickedVertices(Enriched_polyhedron& mesh);
void clearPickedFacets(Enriched_polyhedron& mesh);
void clearPickedEdges(Enriched_polyhedron& mesh);
// Every picked vertex moves by M (dx, dy, 0), M as Trackball::getRotation3x3 gives it.
void movePickedVertices(Enriched_polyhedron& mesh, double dx, double dy, const Matrix3x3& M);

// ---- camera matrices

// The matrices of one camera: model-view and projection in OpenGL order, and the viewport.
struct CameraMatrices {
    double modelView[16];
    double projection[16];
    int viewport[4];
};

// The projection of the view: orthographic (one unit one pixel, the box [-w/2, w/2] x
// [-h/2, h/2], depth range near..far) or perspective (25 degrees, aspect w/h or w when h is 0).
void orthoProjection(double out[16], int w, int h, double zNear, double zFar);
void perspectiveProjection(double out[16], int w, int h, double zNear, double zFar);
// The camera's model-view: the base translation (0, 0, -5 orthographic, -18 perspective), the
// camera's translation (x, y and, with `withZ`, z), its rotation and its zoom.
void cameraModelView(double out[16], bool ortho, const CameraView& camera, bool withZ);
// The matrices the view's picks use: the projection with the depth range -1e8..1e8 (orthographic)
// or 0.01..1e8 (perspective), the model-view without the camera's z.
CameraMatrices pickMatrices(bool ortho, int w, int h, const CameraView& camera);

// What one window pixel spans at each model point with these matrices.
PixelScale pixelScaleOf(const CameraMatrices& m);
// The eye in model coordinates (false for a singular model-view).
bool eyePoint(const CameraMatrices& m, Vec3& out);
// Window point (x right, y up, depth 0..1) to model point, and back; false for a singular matrix.
bool unprojectPoint(const CameraMatrices& m, double wx, double wy, double wz, Vec3& out);
bool projectPoint(const CameraMatrices& m, const Vec3& p, Vec3& out);
// The pick ray under the window point (x, y) (y downwards, H the window height): O on the near
// plane at depth 0, d towards depth 1 (not normalised).
void computePickRay(const CameraMatrices& m, int x, int y, int H, Vec3& O, Vec3& d);
// The box of a rectangle pick between (x0, y0) and (x1, y1): A, B, C on the near plane and D on
// the far plane; e1 = B - A, e2 = C - A, e3 = D - A.
void computePickBox(const CameraMatrices& m, int x0, int y0, int x1, int y1, int H, Vec3& A, Vec3& e1, Vec3& e2,
                    Vec3& e3);
