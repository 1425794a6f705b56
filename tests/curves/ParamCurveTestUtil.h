#pragma once
// Surface maps for the tests of the curve on a surface, built from plain geometry.
#include <memory>

#include "curves/MeshParamMap.h"

namespace curvetest {

// A strip u in [0, 200], v in [0, 100] cut into 10 x 10 squares of two triangles each, folded
// up by 90 degrees at u = 100: (u, v) lies at (u, v, 0) for u <= 100 and at (100, v, u - 100)
// beyond. The fold keeps lengths, so a curve's length on the mesh is its length in (u, v).
// Facet normals: (0, 0, 1) on the flat half, (-1, 0, 0) on the raised half.
inline std::unique_ptr<meshParamMap> foldedStrip()
{
    std::vector<Point3D> positions;
    std::vector<Point2D> params;
    std::vector<std::array<int, 3>> facets;
    const int nu = 20, nv = 10;
    auto id = [&](int i, int j) { return j * (nu + 1) + i; };
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            const double u = 10.0 * i, v = 10.0 * j;
            params.emplace_back(u, v);
            positions.push_back(u <= 100.0 ? Point3D(u, v, 0.0) : Point3D(100.0, v, u - 100.0));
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

}  // namespace curvetest
