#pragma once
// Surface maps for the tests of the curve on a surface, built from plain geometry.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "curves/MeshParamMap.h"

namespace curvetest {

// A strip of nu x nv squares of 10 x 10 in (u, v), two triangles each, whose point (u, v) lies at
// place(u, v), with its locate grid built.
inline std::unique_ptr<meshParamMap> gridStrip(int nu, int nv, const std::function<Point3D(double, double)>& place)
{
    std::vector<Point3D> positions;
    std::vector<Point2D> params;
    std::vector<std::array<int, 3>> facets;
    auto id = [&](int i, int j) { return j * (nu + 1) + i; };
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            const double u = 10.0 * i, v = 10.0 * j;
            params.emplace_back(u, v);
            positions.push_back(place(u, v));
        }
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            facets.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
            facets.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
        }
    auto map = std::make_unique<meshParamMap>();
    map->setGeometry(positions, params, facets);
    map->buildLocateGrid();
    return map;
}

// A strip u in [0, 200], v in [0, 100] cut into 10 x 10 squares of two triangles each, folded
// up by 90 degrees at u = 100: (u, v) lies at (u, v, 0) for u <= 100 and at (100, v, u - 100)
// beyond. The fold keeps lengths, so a curve's length on the mesh is its length in (u, v).
// Facet normals: (0, 0, 1) on the flat half, (-1, 0, 0) on the raised half.
inline std::unique_ptr<meshParamMap> foldedStrip()
{
    return gridStrip(20, 10, [](double u, double v) {
        return u <= 100.0 ? Point3D(u, v, 0.0) : Point3D(100.0, v, u - 100.0);
    });
}

}  // namespace curvetest
