#pragma once
// What the layers above the 3D view (the space curves) install into it: drawing the current curve,
// its normal ball and its mesh or the synthesis walls, picking and editing curve control points,
// the "space curve" command, and being told that a document replaced its mesh. Every hook is
// optional; without one the view skips that step.
#include <functional>
#include <string>
#include <vector>

#include "mesh3d/MeshPicking.h"

class CMosk_3Ddoc;
class CMultiPolygon;
namespace platform {
class Document;
}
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
    // Pick type 10: control points under the ray within `radius` (a squared distance in window
    // pixels, measured with the view's pixelScale; returns the picked point or -1) or in a box
    // (returns the number of points).
    std::function<int(CMosk_3Dview&, const Vec3& O, const Vec3& d, float radius, bool remove)> pickControlPoint;
    std::function<int(CMosk_3Dview&, const Vec3& A, const Vec3& e1, const Vec3& e2, const Vec3& e3, bool remove)>
        pickControlPointsInBox;
    // Pick by id of pick type 10: part `part` (0, 1 or 2) of control point `index`; false when
    // either is out of range.
    std::function<bool(CMosk_3Dview&, int index, int part)> pickControlPointById;
    // A picking click (x, y window point): point setting, or the add-after mode while point
    // setting is off; a Ctrl drag of picked control points by (dx, dy) pixels.
    std::function<void(CMosk_3Dview&, int x, int y)> curveEditClick;
    std::function<void(CMosk_3Dview&, int x, int y, int dx, int dy)> dragControlPoints;
    // The left button was released in picking mode (a click or a drag of control points ended).
    std::function<void(CMosk_3Dview&)> curveEditRelease;
    // Whether the curve tools work on the view's clicks: its document's "3d curve" dialog is shown.
    // Without it (or the hook) the clicks neither add nor drag curve points.
    std::function<bool(const CMosk_3Dview&)> curveEditing;
    // The mesh the view shows in front of its document's mesh (the curve mesh while "real mesh" is
    // ticked), or null: the status bar counts that one.
    std::function<Enriched_polyhedron*(CMosk_3Dview&)> shownCurveMesh;
    // The view's window became the active one (the view's activation).
    std::function<void(CMosk_3Dview&)> viewActivated;
    // The "space curve" command of a 3D document.
    std::function<void(CMosk_3Ddoc&)> spaceCurveCommand;
    // A document is about to delete `mesh` (replaced or closed): drop every reference to it.
    std::function<void(CMosk_3Ddoc&, Enriched_polyhedron* mesh)> meshReleased;
    // Before the document's meshes are replaced: asks about the work that lies on them and no file
    // holds, "<verb> anyway?"; true to go on (also when there is none).
    std::function<bool(CMosk_3Ddoc&, const std::string& verb)> replaceMeshesDespiteWork;
    // The document's current mesh was replaced by another (m_pMesh is the new one).
    std::function<void(CMosk_3Ddoc&)> currentMeshReplaced;
    // The open 2D documents whose line sets can be laid along a curve, and the line set of one of
    // them (null when it is not open any more: the pointer is only compared, never followed).
    std::function<std::vector<platform::Document*>()> lineSetDocuments;
    std::function<CMultiPolygon*(platform::Document*)> lineSetOf;
};

// The hooks in force (empty until the upper layer installs them).
Mesh3DViewHooks& mesh3DViewHooks();
