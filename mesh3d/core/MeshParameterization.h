#pragma once
// MeshParameterization: flattens a mesh with disk topology into the plane. Every vertex gets a
// position (u, v) that keeps the flattened triangles as little distorted as a blend of a conformal
// (angle-keeping) and an authalic (area-keeping) energy allows; the border is fixed on a circle.
// The result lives in a copy of the mesh (same vertex, halfedge and facet numbering) whose
// vertices become (u, v, 0).
//
// Usage: construct on the source mesh, set m_R (and m_w), setupFixedBorder(), solveFixedBorder().
// The system can be solved again with another weight without a new set-up.
#include <memory>
#include <vector>

#include "numerics/SparseMatrix.h"

class Enriched_polyhedron;

class MeshParameterization {
public:
    // Computes the source's halfedge lengths and corner angles (numbering it first when needed),
    // finds its border loops and clones it into the flattened copy. The source's tags are left
    // alone.
    explicit MeshParameterization(Enriched_polyhedron* source);
    ~MeshParameterization();
    MeshParameterization(const MeshParameterization&) = delete;
    MeshParameterization& operator=(const MeshParameterization&) = delete;

    // Zeroes bu, bv, u and v, places the border on the circle and assembles both matrices.
    void setupFixedBorder();
    // Border loop vertex j of m at (R sin(2 pi j / m), R cos(2 pi j / m), 0) in the copy; every
    // loop on the same circle.
    void placeBorderOnCircle();
    // Rows of border vertices: (i, i) = 1 with bu, bv their circle position. Rows of inner
    // vertices: cotangent weights of the edges (conformal) or cotangents of the angles at the
    // other end over the squared edge length (authalic), the diagonal minus the row's sum.
    void assembleConformal();
    void assembleAuthalic();
    // Solves w·conformal + (1 - w)·authalic for u and v and moves the copy's vertices there.
    // False, with the copy unchanged, when the system cannot be solved or the solution is not
    // finite.
    bool solveFixedBorder();
    // With texturing on: the source's texture coordinates from the flattened positions, scaled
    // into [0, su] x [0, sv].
    void updateTexCoords();

    Enriched_polyhedron* source() const { return m_source; }
    Enriched_polyhedron* flattened() const { return m_flat.get(); }

    int m_vertexCount = 0;
    int m_edgeCount = 0;
    int m_facetCount = 0;
    int m_boundaryCount = 0;
    double m_w = 0.5;               // weight of the conformal energy
    double m_wComplement = 0.5;     // 1 - w, set by every solve
    double m_R = 1.0;               // circle radius
    double m_su = 1.0, m_sv = 1.0;  // texture scales
    bool m_texturing = false;

    std::vector<std::vector<int>> m_loops;  // the source's border loops (vertex indices)
    RowMat m_conformal;
    RowMat m_authalic;
    RowMat m_combined;
    std::vector<double> m_bu, m_bv, m_u, m_v;

private:
    Enriched_polyhedron* m_source;
    std::unique_ptr<Enriched_polyhedron> m_flat;
};
