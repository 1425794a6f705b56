#pragma once
// The space-curve globals: the curves of the current 3D document and the switches of the curve
// dialog, with their defaults.
//
// The curves belong to the 3D document that holds their mesh: each document owns a SpaceCurveSet
// and binds it while it is the active one (bindCurveSet). g_bezierCurve, g_paramCurve and
// g_currentCurve always point into the bound set; with no document bound they point into the
// process's own set, whose curve on a surface has no mesh. A document calls releaseCurveSet before
// its set goes (the set's destructor does it too), and releaseMeshFromCurves before it deletes a
// mesh, so nothing keeps pointing at a closed document's curves or meshes.
#include "curves/Bezier3DSpline.h"
#include "curves/ParamCurve.h"

// The curves of one 3D document and which of them is current.
class SpaceCurveSet {
public:
    SpaceCurveSet();
    ~SpaceCurveSet();
    SpaceCurveSet(const SpaceCurveSet&) = delete;
    SpaceCurveSet& operator=(const SpaceCurveSet&) = delete;

    Bezier3DSpline bezierCurve;       // the dialog's "3d bezier" curve
    param3DCurve paramCurve;          // the dialog's "param curve"
    spaceCurve_Base* currentCurve;    // the curve the dialog, the view, the bender and the synthesis use
    bool isParamCurve;                // true while paramCurve is current
    bool realMesh = false;            // the document's windows show its curve mesh ("real mesh")
};

// The bound set's curves.
extern Bezier3DSpline* g_bezierCurve;
extern param3DCurve* g_paramCurve;
extern spaceCurve_Base* g_currentCurve;
extern bool g_isParamCurve;
// The bound set's "real mesh" (false): its view draws the curve mesh instead of the walls. Each
// document has its own, as it has its own curve mesh; a value set here is kept in the bound set
// when another is bound.
extern bool g_realMesh;

// Switches of the curve dialog (process-wide). Its "winding:" edit sets the tessellation's own
// g_tessWindingRule (polygon/PolygonGlobals.h).
extern float g_wallThickness;           // 20: synthesis walls and extruded curve mesh ("thickness:")
extern bool g_doubleSide;               // false: walls also at minus half the thickness ("double side")
extern bool g_curveSynthing;            // false: re-synthesize or re-bend after a control-point edit ("synthing")
extern bool g_overlapAvoidance;         // false: "output" stops at a temporary polygon file
extern float g_curveMeshOffsetFactor;   // 0: polygon-offset factor before drawing the curve mesh or walls
extern float g_curveMeshOffsetUnits;    // -6: polygon-offset units of the same call
extern float g_framesToShow;            // 100: local frames drawn along a curve
extern bool g_normalizeFrameAxes;       // true: the Bézier spline normalises frame axes before drawing

// Binds `set` (null: the process's own set). The current-curve choice of the set bound before is
// kept in that set.
void bindCurveSet(SpaceCurveSet* set);
// The bound set (never null).
SpaceCurveSet* boundCurveSet();
// The process's own set.
SpaceCurveSet* processCurveSet();
// For a document that closes: when `set` is bound, the process's own set is bound instead.
void releaseCurveSet(SpaceCurveSet* set);
// Makes the curve `curve` of the bound set current and sets g_isParamCurve with it; a curve that
// is not one of the bound set's is ignored.
void selectCurrentCurve(spaceCurve_Base* curve);
// For a mesh about to be deleted: every curve of the process's own set and of the bound set lets go
// of it (see param3DCurve::releaseMesh).
void releaseMeshFromCurves(const Enriched_polyhedron* mesh);

// Restores every default: the switches, the process's own set (emptied) bound and its default
// current curve.
void resetCurveGlobals();
