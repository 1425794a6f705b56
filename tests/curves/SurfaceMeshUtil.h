#pragma once
// Small meshes built in memory for the curve-on-surface tests.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"

namespace curvetest {

inline std::unique_ptr<Enriched_polyhedron> meshFromSoup(const MeshSoup& soup)
{
    auto mesh = std::make_unique<Enriched_polyhedron>();
    MeshReadReport report;
    if (!buildMesh(soup, *mesh, report))
        return nullptr;
    mesh->indexItems();
    mesh->computeNormals();
    return mesh;
}

inline void addFacet(MeshSoup& soup, std::initializer_list<std::size_t> corners)
{
    for (std::size_t c : corners)
        soup.corners.push_back(c);
    soup.facetEnds.push_back(soup.corners.size());
    soup.facetLines.push_back(static_cast<int>(soup.facetEnds.size()));
}

// A disk of `rings` rings of `segments` vertices around a centre, ring r at radius 20 r, in the
// plane z = height(x, y). Vertex 0 is the centre; ring r, segment k is vertex 1 + (r - 1) segments + k.
// The whole is scaled by `scale` about the origin, then moved by `offset` along each axis.
inline std::unique_ptr<Enriched_polyhedron> diskMesh(int rings, int segments,
                                                     const std::function<double(double, double)>& height,
                                                     double scale = 1.0, double offset = 0.0)
{
    MeshSoup soup;
    auto point = [&](double x, double y) {
        soup.points.insert(soup.points.end(),
                           {offset + scale * x, offset + scale * y, offset + scale * height(x, y)});
    };
    point(0.0, 0.0);
    for (int r = 1; r <= rings; ++r)
        for (int k = 0; k < segments; ++k) {
            const double a = 2.0 * M_PI * k / segments;
            point(20.0 * r * std::cos(a), 20.0 * r * std::sin(a));
        }
    auto id = [segments](int r, int k) { return static_cast<std::size_t>(1 + (r - 1) * segments + (k % segments)); };
    for (int k = 0; k < segments; ++k)
        addFacet(soup, {0, id(1, k), id(1, k + 1)});
    for (int r = 1; r < rings; ++r)
        for (int k = 0; k < segments; ++k) {
            addFacet(soup, {id(r, k), id(r + 1, k), id(r + 1, k + 1)});
            addFacet(soup, {id(r, k), id(r + 1, k + 1), id(r, k + 1)});
        }
    return meshFromSoup(soup);
}

inline std::unique_ptr<Enriched_polyhedron> flatDisk()
{
    return diskMesh(4, 16, [](double, double) { return 0.0; });
}

// A dome over the disk: heights up to 30 at the centre.
inline std::unique_ptr<Enriched_polyhedron> domeDisk()
{
    return diskMesh(5, 20, [](double x, double y) { return 30.0 * std::exp(-(x * x + y * y) / 2500.0); });
}

// A cap of a sphere of radius sqrt(10100) over a disk of 5 rings (the border 10 above the equator),
// 200 units across before it is scaled by across / 200 and moved by `offset` along each axis.
inline std::unique_ptr<Enriched_polyhedron> sphereCap(double across, double offset)
{
    return diskMesh(
        5, 20, [](double x, double y) { return std::sqrt(std::max(0.0, 10100.0 - x * x - y * y)); }, across / 200.0,
        offset);
}

}  // namespace curvetest
