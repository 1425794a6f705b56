// The exact Boolean operations on regions. CGAL's polygon-set operations are instantiated in this
// unit only (they take minutes to compile): every other file calls the functions here.
#include <iterator>
#include <list>

// GCC's optimiser reports a false uninitialised read inside CGAL's Epic_converter here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <CGAL/Boolean_set_operations_2.h>

#include "polygon/ExactGeometry.h"

void exactgeom::intersectRegions(const ExactPolygonWithHoles& p, const ExactPolygonWithHoles& q,
                                 std::list<ExactPolygonWithHoles>& out)
{
    CGAL::intersection(p, q, std::back_inserter(out));
}

void exactgeom::subtractRegions(const ExactPolygonWithHoles& p, const ExactPolygonWithHoles& q,
                                std::list<ExactPolygonWithHoles>& out)
{
    CGAL::difference(p, q, std::back_inserter(out));
}

void exactgeom::rawIntersectionAndDifference(const ExactPolygonWithHoles& p, const ExactPolygonWithHoles& q,
                                             size_t& interCount, size_t& diffCount)
{
    std::list<ExactPolygonWithHoles> inters, diffs;
    CGAL::intersection(p, q, std::back_inserter(inters));
    CGAL::difference(p, q, std::back_inserter(diffs));
    interCount = inters.size();
    diffCount = diffs.size();
}
