/*
 * Computes the area of a union of convex plane polygons with exact CGAL Booleans. unionArea reads
 * each polygon's corners from the flat PlanePolygons arrays and takes their convex hull. It joins
 * the hulls into one polygon set in batches that double in size. After each join, setArea sums the
 * outer-boundary areas and the negative hole areas. The loop stops early once that total exceeds
 * the caller's bound.
 */
#include "curves/SlabFoldUnion.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <list>
#include <vector>

// GCC's optimiser reports a false uninitialised read inside CGAL's Epic_converter here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <CGAL/Boolean_set_operations_2.h>
#include <CGAL/Gps_segment_traits_2.h>
#include <CGAL/convex_hull_2.h>

#include "polygon/ExactPolygon.h"

namespace {

using GpsTraits = CGAL::Gps_segment_traits_2<ExactKernel>;
using PolygonSet = CGAL::General_polygon_set_2<GpsTraits>;

ExactKernel::FT setArea(const PolygonSet& set)
{
    std::list<ExactPolygonWithHoles> parts;
    set.polygons_with_holes(std::back_inserter(parts));
    ExactKernel::FT total = 0;
    for (const ExactPolygonWithHoles& part : parts) {
        total += part.outer_boundary().area();
        for (auto h = part.holes_begin(); h != part.holes_end(); ++h)
            total += h->area();  // clockwise: negative
    }
    return total;
}

}  // namespace

double unionArea(const PlanePolygons& polygons, double enough)
{
    try {
        PolygonSet set;
        std::vector<ExactPolygon2> batch;
        std::vector<ExactPoint2> corners, hull;
        // Batches that grow as the union does, so that its area is asked a few times only.
        std::size_t batchSize = 16;
        double area = 0.0;
        std::size_t from = 0;
        for (std::size_t i = 0; i < polygons.size(); ++i) {
            corners.clear();
            for (std::size_t k = from; k < polygons.ends[i]; ++k)
                corners.emplace_back(polygons.corners[k].x, polygons.corners[k].y);
            // Polygon i's corners end at ends[i], so the next polygon starts there.
            from = polygons.ends[i];
            hull.clear();
            CGAL::convex_hull_2(corners.begin(), corners.end(), std::back_inserter(hull), ExactKernel());
            // A hull of fewer than three points (repeated or collinear corners) has no area and is
            // skipped.
            if (hull.size() >= 3)
                batch.emplace_back(hull.begin(), hull.end());
            // Counting only non-degenerate polygons, joins fall after 16, 48 and 112 polygons,
            // plus once at the end for any remainder.
            if (batch.size() >= batchSize || (i + 1 == polygons.size() && !batch.empty())) {
                set.join(batch.begin(), batch.end());
                batch.clear();
                batchSize *= 2;
                area = CGAL::to_double(setArea(set));
                if (area > enough)
                    return area;
            }
        }
        // When the last polygons are all degenerate, the area from the previous join stands, or 0
        // if there was no join.
        return area;
    } catch (const std::exception&) {
        return -1.0;
    } catch (...) {
        return -1.0;
    }
}
