#pragma once
// Tessellation of filled polygons with holes for the OpenGL views, through the GLU tessellator.
// The polygon's 3D points (m_pts3D) give the outer contour, those of its holes the inner
// contours; one normal serves the whole polygon. The triangles are always collected on the CPU
// (g_tessTriangles); when an OpenGL context is current they are also compiled into a display
// list, which belongs to the caller. The winding rule is g_tessWindingRule (PolygonGlobals.h).
//
// The vertex data handed to the tessellator lives in process-wide arrays that grow on demand and
// never shrink: the operations are not reentrant and run on the user-interface thread.
#include <cstdint>
#include <vector>

#include "polygon/Point.h"

class CPolygon;
struct GLUtesselator;

// A vertex record: the tessellator receives its address as coordinates and as vertex data.
struct TessVertex {
    double xyz[3] = {0.0, 0.0, 0.0};
};

// Capacities (start values 300 and 50): the outer-contour array and each hole array hold
// g_tessMaxContourVertices records, g_tessHoles holds g_tessMaxHoles arrays.
extern std::int32_t g_tessMaxContourVertices;
extern std::int32_t g_tessMaxHoles;
extern std::vector<TessVertex> g_tessContour;             // outer contours, one after another
extern std::vector<std::vector<TessVertex>> g_tessHoles;  // one array per hole
extern std::vector<std::int32_t> g_tessHoleSizes;         // vertex count of each hole
extern std::int32_t g_tessContourVertexCount;             // records used in g_tessContour
extern std::int32_t g_tessHoleCount;
// Vertex count of each outer contour within g_tessContour (one entry per contour: one per closed
// outer polygon, one for the chain of all open ones).
extern std::vector<std::int32_t> g_tessOuterSizes;
extern double g_tessNormal[3];
extern unsigned int g_tessListId;     // display list of the tessellation under way (0: none)
extern GLUtesselator* g_tessellator;  // tessellator of the tessellation under way
extern bool g_tessArraysReady;        // the arrays match the capacities
// Triangles of the last tessellation, three corners each, in the order GLU produced them.
extern std::vector<Point3D> g_tessTriangles;

// Puts the capacities back to 300 and 50, frees the arrays and forgets the last triangles.
void resetTessellationState();

// Tessellates p (its m_pts3D and its holes' m_pts3D) with the normal (nx, ny, nz); returns the
// new display list, 0 when no OpenGL context is current or the list could not be made.
unsigned int tessellatePolygon(const CPolygon& p, double nx, double ny, double nz);
// Outer contours: each closed polygon of `outers` gives a contour of its own (two disjoint closed
// squares give two filled squares); the open polylines of `outers` are joined end to end, in
// list order, into ONE contour (the open sub-lines of a section form the section's ring: a bar
// cut by two cuts passes its two sides and is filled as one quadrilateral). A point equal to the
// previous piece's last point, and a last point equal to the chain's first, are dropped. Each
// polygon of `holes` gives an inner contour. Polygons are read through their m_pts3D.
unsigned int tessellatePolygons(const std::vector<CPolygon*>& outers, const std::vector<CPolygon*>& holes, double nx,
                                double ny, double nz);

// The steps of a tessellation (CPolygon::tesslate_gl begins one).
void ensureTessCapacity();
void allocTessArrays();
void emitTessContours();
void finishTessellation();
