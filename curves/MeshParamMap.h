#pragma once
// meshParamMap: the map between a triangle mesh and its flattening into a disk, used by the curve
// on a surface. It keeps, for every vertex, its 3D position and its parameter position (u, v),
// for every facet its three vertices in halfedge order with its unit normal and the facet across
// each of its edges, and a grid over the parameter domain that finds the facet holding a 2D point.
//
// The map takes a copy of that geometry when it is built, so it never reads the mesh afterwards;
// the mesh pointer is kept to tell which mesh the map was made for.
//
// Facet edge k runs from vertex k to vertex (k + 1) mod 3 of the facet.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "polygon/Point.h"

class Enriched_polyhedron;
class MeshParameterization;

// A point of a curve on a surface: its position and the facet holding it.
struct curveSample {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    int facet = -1;

    Point3D point() const { return Point3D(x, y, z); }
};

class meshParamMap {
public:
    // The circle the mesh border is placed on.
    static constexpr double kBorderRadius = 10000.0;

    meshParamMap();
    ~meshParamMap();
    meshParamMap(const meshParamMap&) = delete;
    meshParamMap& operator=(const meshParamMap&) = delete;

    // Flattens `mesh` (fixed border on the circle of radius kBorderRadius) and builds the grid.
    // False, with `error` set and the map unchanged, for a mesh that is not made of triangles
    // only, that has no border or more than one, or whose system cannot be solved.
    bool build(Enriched_polyhedron* mesh, std::string& error);

    // Takes the geometry as given: positions and parameter positions per vertex, vertex triples
    // per facet. Facet normals and neighbours are derived. False for a facet with a vertex index
    // out of range.
    bool setGeometry(const std::vector<Point3D>& positions, const std::vector<Point2D>& params,
                     const std::vector<std::array<int, 3>>& facets);
    // The grid over the parameter domain: n = (int)sqrt(F / 10), at least 10.
    void buildLocateGrid();

    // The facet of the grid cell of p whose triangle holds p (first in cell order), with its
    // barycentric weights; false when none does.
    bool locate(const Point2D& p, int& facet, double weights[3]) const;
    // The point on the mesh at parameter position p; false when p lies in no facet.
    bool map2Dto3D(const Point2D& p, curveSample& sample) const;
    // The parameter position of the point P of facet f (weights from the 3D sub-triangle areas).
    Point2D map3Dto2D(const Point3D& P, int facet) const;

    int vertexCount() const { return static_cast<int>(m_positions.size()); }
    int facetCount() const { return static_cast<int>(m_facets.size()); }
    bool validFacet(int f) const { return f >= 0 && f < facetCount(); }
    const Point3D& position(int v) const { return m_positions[v]; }
    const Point2D& param(int v) const { return m_params[v]; }
    const std::array<int, 3>& facet(int f) const { return m_facets[f]; }
    const Point3D& facetNormal(int f) const { return m_normals[f]; }
    // The facet across edge k of facet f, or -1 on the border; `edgeThere` gets the edge's index
    // in that facet.
    int neighbour(int f, int k, int* edgeThere = nullptr) const;

    Enriched_polyhedron* mesh() const { return m_mesh; }
    // The size of the mapped mesh over the reference size (ModelScale.h), from its positions.
    double modelScale() const { return m_modelScale; }
    // The flattening the map was built from (null for a map given its geometry directly).
    MeshParameterization* parameterization() const { return m_param.get(); }

    // The locate grid.
    int m_n = 0;
    double m_xMin = 0.0, m_xMax = 0.0, m_yMin = 0.0, m_yMax = 0.0;
    double m_cellWidth = 0.0, m_cellHeight = 0.0;
    std::vector<std::vector<int>> m_cells;  // cell (column c, row r) is entry r * n + c

    // The cell of p, each index clamped to 0..n - 1.
    void cellOf(const Point2D& p, int& column, int& row) const;

private:
    Enriched_polyhedron* m_mesh = nullptr;
    std::unique_ptr<MeshParameterization> m_param;
    std::vector<Point3D> m_positions;
    double m_modelScale = 1.0;
    std::vector<Point2D> m_params;
    std::vector<std::array<int, 3>> m_facets;
    std::vector<Point3D> m_normals;
    std::vector<std::array<int, 3>> m_neighbours;      // facet across each edge
    std::vector<std::array<int, 3>> m_neighbourEdges;  // that edge's index there
};

// The barycentric weights of p in the triangle (x0, y0), (x1, y1), (x2, y2). True when p is inside
// (no sub-area zero, all weights >= 0, their sum within 1e-5 of 1); otherwise the weights are
// (0.33, 0.33, 0.34).
bool baryInTriangle2D(double x0, double y0, double x1, double y1, double x2, double y2, double px, double py,
                      double weights[3]);
