#pragma once
// What the layers above the 3D view (the space curves) install into it: drawing the current curve,
// its normal ball and its mesh or the synthesis walls, picking and editing curve control points,
// the "space curve" command, and being told that a document replaced its mesh. Every hook is
// optional; without one the view skips that step.
#include <functional>

#include "mesh3d/MeshPicking.h"

class CMosk_3Ddoc;
class CMosk_3Dview;
class Enriched_polyhedron;

struct Mesh3DViewHooks {
    // Paint, after the mesh: the current curve (while the view shows curves), the normal ball
    // (while the view shows it), then the curve mesh or the walls of the view's synthesis set.
    std::function<void(CMosk_3Dview&)> drawCurve;
    std::function<void(CMosk_3Dview&)> drawNormalBall;
    std::function<void(CMosk_3Dview&)> drawCurveMeshOrWalls;
    // Before the mesh is drawn: true when the curve took the view's render style (the mesh then
    // does not get it).
    std::function<bool(CMosk_3Dview&)> storeStyleIntoCurve;
    // Pick type 10: control points under the ray (returns the picked point or -1) or in a box
    // (returns the number of points).
    std::function<int(CMosk_3Dview&, const Vec3& O, const Vec3& d, float radius, bool remove)> pickControlPoint;
    std::function<int(CMosk_3Dview&, const Vec3& A, const Vec3& e1, const Vec3& e2, const Vec3& e3, bool remove)>
        pickControlPointsInBox;
    // A picking click while point setting is on (x, y window point); a Ctrl drag of picked control
    // points by (dx, dy) pixels.
    std::function<void(CMosk_3Dview&, int x, int y)> curveEditClick;
    std::function<void(CMosk_3Dview&, int x, int y, int dx, int dy)> dragControlPoints;
    // The "space curve" command of a 3D document.
    std::function<void(CMosk_3Ddoc&)> spaceCurveCommand;
    // A document is about to delete `mesh` (replaced or closed): drop every reference to it.
    std::function<void(CMosk_3Ddoc&, Enriched_polyhedron* mesh)> meshReleased;
};

// The hooks in force (empty until the upper layer installs them).
Mesh3DViewHooks& mesh3DViewHooks();
