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

// First and last local frame from the end directions ("use fit dir"); off at start.
extern bool g_useFitDirections;

// Line deformation: 0 end-point Laplacian, 1 local frames ("linear Rotation", the start value).
extern int g_deformMethod;
extern bool g_deformWeighted;   // weighted local-frame set-up; false
extern float g_deformFalloff;   // weight falloff; 0.5
// Local-frame deformation: output switches and the weights of the end constraints.
extern bool g_normaliseFrameAxes;         // scale every solved frame axis to length 1; false
extern bool g_deformOut2D;                // write solved x, y into the vertices; true
extern bool g_deformOut3D;                // store the solved 3D points in m_pts3D; true
extern float g_frameConstraintWeight;     // end-frame rows; 10000
extern float g_positionConstraintWeight;  // end-position rows; 1000

// State of the pseudo-random generator of randomInteriorPoint (draws 0..32767); 1 at start.
extern std::uint32_t g_interiorPointRandomState;

// Winding rule of the OpenGL tessellation: 0 odd, 1 non-zero, 2 positive, 3 negative, 4 abs >= 2.
extern std::int32_t g_tessWindingRule;
// Sampling step of the 2D interpolating spline; 5.
extern double g_splineSampleStep;

void resetPolygonGlobals();
