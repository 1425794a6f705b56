// meshParamMap::build: the map of a mesh through its fixed-border flattening.
#include <cstdio>
#include <string>

#include "curves/MeshParamMap.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshParameterization.h"

// Here, where MeshParameterization is complete.
meshParamMap::meshParamMap() = default;
meshParamMap::~meshParamMap() = default;

bool meshParamMap::build(Enriched_polyhedron* mesh, std::string& error)
{
    error.clear();
    if (!mesh) {
        error = "There is no mesh.";
        return false;
    }
    if (mesh->size_of_facets() == 0) {
        error = "The mesh has no facets.";
        return false;
    }
    if (!mesh->isPureDegree(3)) {
        error = "The mesh has polygon facets: a curve on a surface needs a triangle mesh.";
        return false;
    }
    std::fputs("begin parameterization\n", stdout);
    auto param = std::make_unique<MeshParameterization>(mesh);
    if (param->m_boundaryCount == 0) {
        error = "The mesh has no border: a curve on a surface needs a mesh that flattens into a disk.";
        return false;
    }
    if (param->m_boundaryCount > 1) {
        // Every border would go on the same circle and the flattened facets would overlap.
        error = "The mesh has " + std::to_string(param->m_boundaryCount) +
                " borders: a curve on a surface needs a mesh that flattens into a disk (one border).";
        return false;
    }
    // One border is not enough: a second piece (closed, so without a border of its own) or a
    // handle would be flattened onto the same disk, its facets over the others.
    std::string why;
    if (!param->isDisk(&why)) {
        error = why;
        return false;
    }
    param->m_R = kBorderRadius;
    param->setupFixedBorder();
    if (!param->solveFixedBorder()) {
        error = "The mesh could not be flattened.";
        return false;
    }
    Enriched_polyhedron* flat = param->flattened();
    const int nv = static_cast<int>(mesh->size_of_vertices());
    if (!flat || static_cast<int>(flat->size_of_vertices()) != nv) {
        error = "The mesh could not be flattened.";
        return false;
    }
    std::vector<Point3D> positions(nv);
    std::vector<Point2D> params(nv);
    for (int i = 0; i < nv; ++i) {
        const auto& p = mesh->m_vertexHandles[i]->point();
        positions[i] = Point3D(p.x(), p.y(), p.z());
        const auto& q = flat->m_vertexHandles[i]->point();
        params[i] = Point2D(q.x(), q.y());
    }
    std::vector<std::array<int, 3>> facets(mesh->size_of_facets());
    for (size_t f = 0; f < facets.size(); ++f) {
        auto h = mesh->m_facetHandles[f]->halfedge();
        facets[f] = {h->vertex()->index(), h->next()->vertex()->index(), h->next()->next()->vertex()->index()};
    }
    if (!setGeometry(positions, params, facets)) {
        error = "The mesh could not be flattened.";
        return false;
    }
    buildLocateGrid();
    m_mesh = mesh;
    m_param = std::move(param);
    std::fputs("parameterization done\n", stdout);
    std::fflush(stdout);
    return true;
}

