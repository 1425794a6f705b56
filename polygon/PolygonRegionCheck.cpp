// Validation of the regions handed to the exact Boolean operations (its own translation unit:
// CGAL's validity test instantiates a whole polygon-set machinery of its own).
#include <string>

// GCC's optimiser reports a false uninitialised read inside CGAL's Epic_converter here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <CGAL/Boolean_set_operations_2/Gps_polygon_validation.h>
#include <CGAL/Gps_segment_traits_2.h>

#include "polygon/ExactGeometry.h"
#include "polygon/Polygon.h"

using namespace exactgeom;

namespace {

using GpsTraits = CGAL::Gps_segment_traits_2<ExactKernel>;

}  // namespace

// Why a region cannot enter an exact Boolean operation; empty when it can.
std::string exactgeom::regionProblem(const CPolygon& poly, const ExactPolygonWithHoles& cleaned)
{
    for (const Point2D* p : poly.vertices())
        if (!p || !isFinite(*p))
            return "has a vertex that is not a finite number";
    const ExactPolygon2& outer = cleaned.outer_boundary();
    if (outer.size() < 3)
        return "has fewer than 3 distinct vertices";
    if (ringOrientation(outer) == CGAL::COLLINEAR)
        return "has no area";
    int k = 0;
    for (auto h = cleaned.holes_begin(); h != cleaned.holes_end(); ++h, ++k) {
        if (ringOrientation(*h) == CGAL::COLLINEAR)
            return "has a hole without area (hole " + std::to_string(k) + ")";
    }
    k = 0;
    for (auto h = cleaned.holes_begin(); h != cleaned.holes_end(); ++h, ++k)
        if (ringOrientation(*h) != CGAL::CLOCKWISE)
            return "has a hole that is not clockwise (hole " + std::to_string(k) + ")";
    // Fast path: a simple counterclockwise outer boundary without holes (a sweep, n log n).
    // CGAL's full test locates every edge by walking the arrangement, which is quadratic.
    if (cleaned.number_of_holes() == 0 && ringOrientation(outer) == CGAL::COUNTERCLOCKWISE &&
        CGAL::is_simple_2(outer.vertices_begin(), outer.vertices_end(), ExactKernel()))
        return std::string();
    GpsTraits traits;
    if (CGAL::is_valid_polygon_with_holes(cleaned, traits))
        return std::string();
    // Say what is wrong.
    if (!CGAL::is_valid_polygon_with_holes(ExactPolygonWithHoles(outer), traits))
        return "is not simple (its boundary crosses itself)";
    k = 0;
    for (auto h = cleaned.holes_begin(); h != cleaned.holes_end(); ++h, ++k) {
        ExactPolygon2 reversed = *h;
        reversed.reverse_orientation();
        if (!CGAL::is_valid_polygon_with_holes(ExactPolygonWithHoles(reversed), traits))
            return "has a hole that is not simple (hole " + std::to_string(k) + ")";
    }
    return "has holes that cross its boundary, each other or lie outside it";
}

