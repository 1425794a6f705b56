/*
 * Fits a least-squares line through Point2D values converted to CGAL points with inexact
 * constructions; both public functions go through fit, which fails on fewer than two points or on
 * any exception, and both then return 0.
 */
#include "polygon/LineFitCgal.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/linear_least_squares_fitting_2.h>

namespace polygon_detail {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using KPoint = Kernel::Point_2;
using KLine = Kernel::Line_2;

bool fit(const std::vector<KPoint>& pts, KLine& line, double& quality)
{
    if (pts.size() < 2)
        return false;
    try {
        KPoint centroid;
        quality = CGAL::to_double(CGAL::linear_least_squares_fitting_2(pts.begin(), pts.end(), line, centroid,
                                                                       CGAL::Dimension_tag<0>()));
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

double lineFitQuality(const Point2D* points, int count)
{
    std::vector<KPoint> pts;
    // A negative count reserves nothing and the loop adds no point, so fit fails and the result is
    // 0.
    pts.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int i = 0; i < count; ++i)
        pts.emplace_back(points[i].x, points[i].y);
    KLine line;
    double quality = 0.0;
    if (!fit(pts, line, quality))
        return 0.0;
    return quality;
}

double fitLineAndProjectExact(const std::vector<Point2D*>& points)
{
    std::vector<KPoint> pts;
    pts.reserve(points.size());
    for (const Point2D* p : points)
        pts.emplace_back(p->x, p->y);
    KLine line;
    double quality = 0.0;
    // A degenerate line has no direction to project onto, so the points are left unmoved.
    if (!fit(pts, line, quality) || line.is_degenerate())
        return 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        // The kernel constructs in doubles, so each projected point is rounded and may lie
        // slightly off the line.
        KPoint q = line.projection(pts[i]);
        points[i]->set(q.x(), q.y());
    }
    return quality;
}

}  // namespace polygon_detail
