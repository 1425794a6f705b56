#pragma once
// Process-wide settings of the polygon geometry. None of them is stored; resetPolygonGlobals()
// puts every one back to its start value (tests call it so that each starts clean).
// Whoever adds a polygon-wide setting declares it here and resets it in PolygonGlobals.cpp.
#include <cstdint>

// Screen tolerances (pixels unless said otherwise).
extern double g_screenHitTolerance;  // 6: vertex, edge and handle picking
extern double g_pickRadius;          // 4: pick radius
extern double g_worldPickTolerance;  // pick radius in world units: 4 at start, 8 / scale after a view change

// Default style of new polygons. Colours are Windows colour values (red in the low byte).
extern int g_polygonDefaultFill;                  // 1
extern std::uint32_t g_polygonDefaultFillRGB;     // red 200, green 250, blue 250
extern std::uint32_t g_polygonDefaultLineRGB;     // black
extern std::uint32_t g_polygonDefaultVertexRGB;   // red 255, green 69, blue 0
extern unsigned int g_polygonDefaultPenWidth;     // 1

// Options of the two line deformations. Each has exactly one name: the "Polygon and Region"
// panel writes these very variables and the deformation code reads them (no copies, no aliases).
// First and last local frame from the end directions (check box "use fit dir"); off at start.
extern bool g_useFitDirection;
// Which deformation the view and the synthesis run when a line's ends move: 0 the end-point
// Laplacian (radio "laplacian"), 1 the local-frame deformation (radio "linear Rotation", the
// start value). The deformation methods themselves do not read it: their callers branch on it.
extern int g_linearRotation;
// Local-frame deformation set-up: on, LocalFrameDeform_init rebuilds the weighted system
// (LocalFrameDeform_build) at every call; off at start (synthesis parameter script, value 7).
extern bool g_localFrameRebuild;
// Falloff of the weights of the weighted set-up; 0.5 (script value 8).
extern float g_localFrameFalloff;
// Kept for the synthesis parameter script only (value 9); 1.0; no computation reads it.
extern float g_localFrameParam2;
// Scale every solved frame axis to length 1 (check box "reunify_localFrame"); off at start.
extern bool g_reunifyLocalFrame;
// Write the solved x, y into the vertices ("out 2 2d") and store the solved 3D points in
// m_pts3D ("out 2 3d"); both on at start. Callers that switch them restore them afterwards.
extern bool g_outTo2d;
extern bool g_outTo3d;
// Local-frame deformation: the weights of the end constraints.
extern float g_frameConstraintWeight;     // end-frame rows; 10000
extern float g_positionConstraintWeight;  // end-position rows; 1000

// State of the pseudo-random generator of randomInteriorPoint (draws 0..32767); 1 at start.
extern std::uint32_t g_interiorPointRandomState;

// Winding rule of the OpenGL tessellation: 0 odd, 1 non-zero, 2 positive, 3 negative, 4 abs >= 2.
extern std::int32_t g_tessWindingRule;
// Rounds of the triangulation's area refinement before it gives up (said on the console); 200.
extern int g_triangleRefineRounds;
// Sampling step of the 2D interpolating spline; 5.
extern double g_splineSampleStep;

void resetPolygonGlobals();
