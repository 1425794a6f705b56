#pragma once
// Straight lines, directions and oriented boxes fitted to 2D points through the principal
// component analysis (CPca). Points are given as n pointers, each to an (x, y) pair of doubles;
// overloads take pointers to any point type with x and y members.
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

// The line a*x + b*y + c = 0 through the points (line = {a, b, c}); not written for n < 2, which
// shows an error box.
void fitLine2D(const double* const* points, int n, double line[3]);

// The unit direction of the fitted line, or (0, 0) when there is none. Returns `direction`.
double* fitLineDirection(double direction[2], const double* const* points, int n);

// The oriented bounding box along the principal axes: centre, full side lengths along axis 1 (the
// principal axis, turned to x >= 0) and axis 2.
void computePcaBoundingBox(const double* const* points, int n, double centre[2], double extents[2], double axis1[2],
                           double axis2[2]);

namespace numerics::detail {

template <class P>
struct PointPairs {
    PointPairs(const P* const* points, int n)
    {
        const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
        xy.resize(2 * count);
        ptrs.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            xy[2 * i] = static_cast<double>(points[i]->x);
            xy[2 * i + 1] = static_cast<double>(points[i]->y);
        }
        for (std::size_t i = 0; i < count; ++i)
            ptrs[i] = xy.data() + 2 * i;
    }
    std::vector<double> xy;
    std::vector<const double*> ptrs;
};

}  // namespace numerics::detail

template <class P, class = decltype(std::declval<const P&>().x + std::declval<const P&>().y)>
void fitLine2D(const P* const* points, int n, double line[3])
{
    numerics::detail::PointPairs<P> pairs(points, n);
    fitLine2D(pairs.ptrs.data(), n, line);
}

template <class P, class = decltype(std::declval<const P&>().x + std::declval<const P&>().y)>
double* fitLineDirection(double direction[2], const P* const* points, int n)
{
    numerics::detail::PointPairs<P> pairs(points, n);
    return fitLineDirection(direction, pairs.ptrs.data(), n);
}

template <class P, class = decltype(std::declval<const P&>().x + std::declval<const P&>().y)>
void computePcaBoundingBox(const P* const* points, int n, double centre[2], double extents[2], double axis1[2],
                           double axis2[2])
{
    numerics::detail::PointPairs<P> pairs(points, n);
    computePcaBoundingBox(pairs.ptrs.data(), n, centre, extents, axis1, axis2);
}
