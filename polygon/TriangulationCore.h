#pragma once
// The constrained Delaunay triangulation behind triangulateRegions (TriangulationCgal.cpp, the
// only file that includes the triangulation headers of CGAL).
#include <string>

#include "polygon/Triangulation.h"

// Triangulates in.pointlist with the segments of in.segmentlist as constraints, removes the
// triangles outside the segments and those reachable from the markers of in.holelist without
// crossing a segment, and refines until no triangle exceeds maxArea. noPointsOnSegments: only
// interior points are added (centroids of too-large triangles); otherwise the refinement may
// also split segments. Fills out.pointlist (the input points first, in order) and
// out.trianglelist. False with `error` set on failure; `out` is then empty.
bool runConstrainedTriangulation(const TriangulateIO& in, double maxArea, bool noPointsOnSegments, TriangulateIO& out,
                                 std::string& error);

// Largest number of triangles a refinement may aim at (region area / maximum area).
constexpr double kMaxRefinedTriangles = 2.0e7;
