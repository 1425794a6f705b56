#pragma once
// The exact copy of a polygon with holes. Only the .cpp files of the exact operations include
// this header: the CGAL headers are expensive to compile.
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include "polygon/Polygon.h"

using ExactKernel = CGAL::Exact_predicates_exact_constructions_kernel;
using ExactPoint2 = ExactKernel::Point_2;
using ExactPolygon2 = CGAL::Polygon_2<ExactKernel>;
using ExactPolygonWithHoles = CGAL::Polygon_with_holes_2<ExactKernel>;

struct ExactPolygon {
    ExactPolygonWithHoles plg;
};
