#pragma once
// The constrained Delaunay triangulation behind triangulateRegions (TriangulationCgal.cpp, the
// only file that includes the triangulation headers of CGAL), and the exact area of the regions
// it is checked against (ExactBooleans.cpp).
#include <string>
#include <vector>

#include "polygon/Triangulation.h"

// A closed ring of the input: `count` consecutive points of the point list from `first`.
// `region`: the position in the caller's polygon list of the outline it is, or of the outline
// whose hole it is; `hole`: the hole's position among that outline's holes (-1 for an outline).
struct InputRing {
    int first = 0;
    int count = 0;
    int region = -1;
    int hole = -1;
};

// The closed outlines of the input and the holes to cut out of them.
struct InputRegions {
    std::vector<InputRing> outlines;
    std::vector<InputRing> holes;
};

// Twice the signed area of the ring (positive: counterclockwise in the input's coordinates).
double twiceSignedArea(const TriangulateIO& in, const InputRing& r);

// Triangulates in.pointlist with the segments of in.segmentlist as constraints and keeps the
// triangles inside the outlines: those reachable from the infinite face or from a hole's marker
// without crossing a segment are removed. Each hole of `regions` gets a marker in every part of
// its inside that is bounded by segments, lies inside its ring and outside every other outline
// that does not contain the hole (islands); the marker is the centre of the largest circle
// inscribed in a triangle of the unrefined triangulation, so it keeps that circle's radius away
// from every segment. The domain is marked once, before refining, and the refinement carries the
// marks to the triangles it makes. Then refines until no triangle exceeds maxArea.
// noPointsOnSegments: only interior points are added (centroids of too-large triangles);
// otherwise the refinement may also split segments. Fills out.pointlist (the input points first,
// in order), out.trianglelist and out.holelist (the markers). A hole without free inside gets
// no marker (said on the console). False with `error` set on failure; `out` is then empty.
bool runConstrainedTriangulation(const TriangulateIO& in, const InputRegions& regions, double maxArea,
                                 bool noPointsOnSegments, TriangulateIO& out, std::string& error);

// Largest number of triangles a refinement may aim at (region area / maximum area).
constexpr double kMaxRefinedTriangles = 2.0e7;

// The area of the regions, computed exactly: the union of the outlines, less every hole's
// inside that is not inside another outline that does not contain the hole (an outline contains
// a hole when every vertex of the hole lies strictly inside it). Rings without area count for
// nothing. False when a ring crosses or touches itself (the regions have no exact area) or the
// computation fails.
bool exactRegionsArea(const TriangulateIO& in, const InputRegions& regions, double& area);
