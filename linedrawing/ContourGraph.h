#pragma once
// The graph of closed-contour detection: lines are cut into straight fragments, fragment ends
// that lie close together are linked by gap edges, and the minimum-ratio cycle search
// (RatioCycle.h) picks closed contours out of it. These are the steps that need no line set;
// CMultiPolygon::detectClosedContours strings them together.
//
// Node numbering: fragment k owns nodes 4k .. 4k + 3: 4k its left end travelled with increasing
// x, 4k + 1 its left end with decreasing x, 4k + 2 its right end with increasing x, 4k + 3 its
// right end with decreasing x. The right end is the one with the larger x; when both ends have
// the same x, the one with the larger y (so a vertical fragment still has one end of each kind).
#include <string>
#include <vector>

#include "linedrawing/RatioCycle.h"
#include "polygon/Point.h"

class CPolygon;

// A straight piece of a line: ends a = (x0, y0) and b = (x1, y1).
struct Fragment {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    Point2D a() const { return Point2D(x0, y0); }
    Point2D b() const { return Point2D(x1, y1); }
};

// True when b is the fragment's right end.
bool fragmentEndBIsRight(const Fragment& f);

// The vertex pairs that make fragments of a line of n vertices, in order: (0,1), (2,3), ... and,
// for odd n, (n-2, n-1). None for n < 2.
std::vector<std::pair<int, int>> fragmentVertexPairs(int n);

// Fragments of every line (index order) with at least two vertices.
std::vector<Fragment> makeContourFragments(const std::vector<CPolygon*>& lines);

// For each fragment i, the fragments j > i (ascending) that may have an end within maxDist of one
// of i's ends: every such j is listed, and few others.
std::vector<std::vector<int>> contourGapCandidates(const std::vector<Fragment>& fragments, double maxDist);

// Solid edges of every fragment, then two dashed edges for each pair of fragments whose nearest
// ends lie within maxDist (and, with lambda > 0, whose gap does not turn back on either fragment
// and bends little enough). maxW1, maxW2: the largest gap cost and |area term| of the dashed
// edges (0 without any). Prints the steps on standard output.
std::vector<ContourEdge> buildContourGraphEdges(const std::vector<Fragment>& fragments, double lambda, double alpha,
                                                double maxDist, double& maxW1, double& maxW2);

// Scales the dashed edges' terms into -600..600 (area) and 0..600 (cost); a maximum of 0 leaves
// the terms it scales at 0.
void scaleContourEdges(std::vector<ContourEdge>& edges, double maxW1, double maxW2);

// Puts a cycle's fragments into their order along the cycle from its gap pairs (two fragment
// numbers per gap edge). False (order emptied) when the pairs do not form one simple cycle in
// which every fragment has exactly two gap partners.
bool orderCycleFragments(const std::vector<int>& gapPairs, std::vector<int>& order);

// The contour points of fragments in cycle order: two points per fragment, each fragment turned to
// follow the previous one, and the first point again at the end (2m + 1 points).
std::vector<Point2D> contourPointsOfCycle(const std::vector<Fragment>& fragments, const std::vector<int>& order);

// Number text as the console lines print it (classic locale, 6 significant digits).
std::string consoleNumber(double value);
