#pragma once
// Triangulation of polygon regions: closed outlines with their holes, and open polylines as
// constraints, triangulated by a constrained Delaunay triangulation with a maximum triangle area.
// The last triangulation is kept in two process-wide records until it is saved once (as a flat
// OBJ mesh or as an extruded slab, the "cookie") or the next triangulation starts.
//
// Coordinates: the records and the written files hold (x, -y) of the polygons' vertices.
// Not reentrant; runs on the user-interface thread.
#include <string>
#include <vector>

class CPolygon;

// The input or output of one triangulation. Points are numbered from 0; the output keeps every
// input point first and in order, followed by the points the triangulation added.
struct TriangulateIO {
    std::vector<double> pointlist;  // x, y per point
    int numberofpoints = 0;
    std::vector<int> trianglelist;  // three corners per triangle, counterclockwise
    int numberoftriangles = 0;
    std::vector<int> segmentlist;  // two end points per segment
    int numberofsegments = 0;
    std::vector<double> holelist;  // x, y per hole marker (the output: the markers chosen)
    int numberofholes = 0;
};

extern TriangulateIO g_triangleIn;
extern TriangulateIO g_triangleOut;

// Empties a record without releasing its storage; releaseTriangleIo also frees it.
void clearTriangleIo(TriangulateIO& io);
void releaseTriangleIo(TriangulateIO& io);
// Releases both records (tests call it so that each starts clean).
void resetTriangulationState();

// The switch string of a triangulation: "Qpz", "YY" when constrained, then "a%0.9f".
std::string triangulationSwitches(double maxArea, bool constrained);

// Replaces the kept triangulation by a triangulation of the polygons (each followed by its
// holes). constrained: no point is added on any segment. Every closed hole is cut out, less the
// other outlines in it that do not contain it (islands); its markers, points well inside it, are
// left in the output's hole list. Logs "#constrained DT[<switches>]," (or "#conforming
// constrained DT[...],") on stderr. False when nothing could be triangulated, and when the
// result would leave a point of a closed outline or hole in no triangle or cover another area
// than the regions (the outlines less what the holes cut out): reported, and the kept
// triangulation is then empty.
bool triangulateRegions(const std::vector<CPolygon*>& polygons, double maxArea, bool constrained);

// Write the kept triangulation as a flat OBJ ("# vertices: %d  triangles: %d" header, z = 0) or
// as a slab of the given thickness (top, bottom and the side walls along the boundary of the
// triangulated region), then release it. Without a kept triangulation they warn and write
// nothing; a file that cannot be written leaves the triangulation for another try.
bool saveTriangulationObj(const std::string& path);
bool saveCookieObj(const std::string& path, float thickness);
bool saveTriangulationObjPath(const std::string& path);
bool saveCookieObjPath(const std::string& path, float thickness);

// Boundary edges of a triangle list: edges used by exactly one triangle, each directed as in
// that triangle (so the triangle lies on its left), in the order of the triangles.
std::vector<int> boundaryEdges(const std::vector<int>& triangles);
