#pragma once
// The geometry library's 2D least-squares line fitting, kept out of the headers (its includes
// are expensive). Internal to the polygon code.
#include <vector>

#include "polygon/Point.h"

namespace polygon_detail {

// Fit quality of `count` points: 1 - (smaller eigenvalue / larger eigenvalue) of their
// covariance; 1 for points on a line, 0 when both eigenvalues are equal (coincident points).
double lineFitQuality(const Point2D* points, int count);

// Fits a line to the points, moves each onto it (orthogonal projection) and returns the fit
// quality. Fewer than 2 points: nothing moves and the result is 0.
double fitLineAndProjectExact(const std::vector<Point2D*>& points);

}  // namespace polygon_detail
