#pragma once
// The direction of one branch leaving a junction point, fitted to the branch's vertices near the
// point. Shared by the pairing of junction ends and the relinking at junctions.
#include <vector>

#include "polygon/Point.h"

class CPolygon;

struct BranchFit {
    Point2D dir;           // unit direction from the junction point along the branch; (0, 0) when
                           // the branch has no vertices
    bool reaches = false;  // a vertex at distance R or more was met
};

// Fits the branch made of `line`'s vertices in the given order (an index list). The points go into
// `scratch` (its size bounds the points used: the junction point and at most size - 1 more): the
// junction point P, every vertex closer than R, and, at the first vertex at R or beyond, the
// midpoint of the last point taken and that vertex. A branch without vertices is not fitted.
BranchFit fitBranchDirection(const Point2D& P, const CPolygon& line, const std::vector<int>& order, double R,
                             std::vector<Point2D>& scratch);

// The vertex indices from `from` towards `to` (inclusive, either direction); empty when from is
// outside 0..n-1.
std::vector<int> vertexRun(int from, int to, int n);
