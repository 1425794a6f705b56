#pragma once
// Small helpers shared by the line analyses.
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "polygon/Point.h"

// The line indices an operation works on: the given list, or every line in index order.
inline std::vector<int> listOrAll(const std::vector<int>* lines, int count)
{
    if (lines)
        return *lines;
    std::vector<int> all(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        all[static_cast<size_t>(i)] = i;
    return all;
}

// acos in degrees of a single-precision cosine, clamped to [-1, 1] first: a dot product of two
// float-rounded unit vectors can exceed 1 and acos would answer NaN.
inline float clampedAcosDegrees(float c)
{
    if (std::isnan(c))
        return std::nanf("");
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    return static_cast<float>(std::acos(c) * 57.29577951308232);
}

// Coverage of a line of n vertices: a covered stretch that stops at most two vertices short of
// an end is extended to that end. An empty set stays empty.
void closeCoveredEnds(std::set<int>& covered, int n);

// The longest run of consecutive values (first, last); the first of equally long runs wins.
// (0, -1) for an empty set.
std::pair<int, int> longestSection(const std::set<int>& values);

// Whether a covered set counts as continuous: contiguous, or covering more than the
// single-precision 0.7 of the line's n vertices (the comparison is made in double, so 7 of 10
// and 14 of 20 pass).
bool isContiguous(const std::set<int>& covered);
bool coversMostOfLine(const std::set<int>& covered, int n);

class CMultiPolygon;
// The covered sets of a pair (before closing the ends): the vertices of line a within `dist` of
// a vertex of line b, and the vertices of b they found. Builds the search trees when needed.
void coverLinePair(CMultiPolygon& set, int a, int b, float dist, std::set<int>& covA, std::set<int>& covB);

// Copies the points into the front of the set's scratch buffer and points `ptrs` at them. The
// buffer grows when they do not fit and never shrinks (other users bound their own use by its
// size).
void fillScratch(std::vector<Point2D>& scratch, const std::vector<Point2D>& pts, std::vector<const Point2D*>& ptrs);
