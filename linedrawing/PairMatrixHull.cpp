// Convex-hull distances of all line pairs (CGAL's polytope distance). Kept apart from the other
// pair matrices: the solver's headers are costly to compile.
// The solver's coordinate accessors trip GCC's uninitialised-value analysis after inlining
// (a false alarm inside the library's headers).
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <CGAL/Gmpzf.h>
#include <CGAL/Polytope_distance_d.h>
#include <CGAL/Polytope_distance_d_traits_2.h>
#include <CGAL/Simple_cartesian.h>

#include <cmath>
#include <cstdio>

#include "linedrawing/MultiPolygon.h"

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using Traits = CGAL::Polytope_distance_d_traits_2<Kernel, CGAL::Gmpzf, double>;
using PolytopeDistance = CGAL::Polytope_distance_d<Traits>;

std::vector<Kernel::Point_2> pointsOf(const CPolygon& line)
{
    std::vector<Kernel::Point_2> out;
    for (const Point2D* p : line.vertices())
        out.emplace_back(p->x, p->y);
    return out;
}

}  // namespace

void CMultiPolygon::buildConvexHullDistanceMatrix()
{
    const int n = getLineNum();
    // The matrix describes the lines as they were: keep it only while every vertex is unchanged.
    std::vector<double> signature;
    for (const CPolygon* line : m_lines) {
        signature.push_back(static_cast<double>(line->getVertexNum()));
        for (const Point2D* p : line->vertices()) {
            signature.push_back(p->x);
            signature.push_back(p->y);
        }
    }
    const size_t size = n > 1 ? static_cast<size_t>(sumIntRange(n - 1, 1)) : 0;
    if (n > 1 && m_hullDistMat.size() == size && signature == m_hullDistSignature)
        return;
    m_hullDistMat.assign(size, 0.0f);
    m_hullDistSignature = signature;
    if (n < 2)
        return;
    std::vector<std::vector<Kernel::Point_2>> pts;
    for (const CPolygon* line : m_lines)
        pts.push_back(pointsOf(*line));
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j, ++pos) {
            const auto& p = pts[static_cast<size_t>(i)];
            const auto& q = pts[static_cast<size_t>(j)];
            try {
                PolytopeDistance pd(p.begin(), p.end(), q.begin(), q.end());
                if (!pd.is_valid()) {
                    std::printf(" (%d, %d) ", i, j);
                    continue;
                }
                const double num = CGAL::to_double(pd.squared_distance_numerator());
                const double den = CGAL::to_double(pd.squared_distance_denominator());
                m_hullDistMat[pos] = den != 0.0 ? static_cast<float>(std::sqrt(num / den)) : 0.0f;
            } catch (const std::exception&) {
                std::printf(" (%d, %d) ", i, j);
            }
        }
    }
}
