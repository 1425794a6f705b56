#pragma once
// MeshParameterization: flattens a mesh with disk topology into the plane. Every vertex gets a
// position (u, v) that keeps the flattened triangles as little distorted as a blend of a conformal
// (angle-keeping) and an authalic (area-keeping) energy allows; the border is fixed on a circle.
// The result lives in a copy of the mesh (same vertex, halfedge and facet numbering) whose
// vertices become (u, v, 0).
//
// Usage: construct on the source mesh, set m_R (and m_w), setupFixedBorder(), solveFixedBorder()
// (or setupNaturalBorder(), solveNaturalBorder()). The system can be solved again with another
// weight without a new set-up. Only a disk flattens: a set-up refuses any other mesh (more than
// one component or border, a closed mesh, a handle), and a solve without a set-up does nothing.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "numerics/SparseMatrix.h"
#include "numerics/SparseSolver.h"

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

    // True when the source is a disk: one component, one border loop, Euler characteristic 1.
    // Otherwise false with the reason in `why` (a whole sentence).
    bool isDisk(std::string* why = nullptr) const;

    // Zeroes bu, bv, u and v, places the border on the circle and assembles both matrices.
    // False (nothing assembled) when the source is not a disk.
    bool setupFixedBorder();
    // Border loop vertex j of m at (R sin(2 pi j / m), R cos(2 pi j / m), 0) in the copy; every
    // loop on the same circle.
    void placeBorderOnCircle();
    // Rows of border vertices: (i, i) = 1 with bu, bv their circle position. Rows of inner
    // vertices: cotangent weights of the edges (conformal) or cotangents of the angles at the
    // other end over the squared edge length in the mesh's own size (authalic), the diagonal minus the row's sum.
    void assembleConformal();
    void assembleAuthalic();
    // Solves w·conformal + (1 - w)·authalic for u and v and moves the copy's vertices there.
    // False, with the copy unchanged, when the system cannot be solved or the solution is not
    // finite.
    bool solveFixedBorder();
    // Natural border: 2n unknowns (u_i at 2i, v_i at 2i + 1). Pins the farthest pair of each
    // border loop (a at (0, -R), b at (0, R), both picked in the source and the copy) and
    // assembles the natural conformal and authalic systems. False when the source is not a disk.
    bool setupNaturalBorder();
    // Solves w·natural conformal + (1 - w)·natural authalic and moves the copy's vertices there.
    bool solveNaturalBorder();
    // With texturing on: the source's texture coordinates from the flattened positions, scaled
    // into [0, su] x [0, sv]; the source's texture-coordinate version grows.
    void updateTexCoords();
    // True when the flattened facets all keep one orientation (none is turned over); facets of
    // zero area count as turned over.
    bool flattenedWithoutFolds() const;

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
    // The blend of the last solve, in compressed rows over the union of both matrices' entries.
    CsrMatrix m_combined;
    std::vector<double> m_bu, m_bv, m_u, m_v;

    RowMat m_naturalConformal;
    RowMat m_naturalAuthalic;
    std::vector<double> m_naturalRhs, m_naturalSolution;
    std::vector<std::pair<int, int>> m_pinned;  // one pair per border loop
    // Every solve factorises once; while the pattern stays (a new weight), on the analysis of the
    // last solve, redoing the numerical factorisation only.
    int m_factorizations = 0;  // counts factorisations (for tests and benches)

private:
    // The two matrices of a border kind in compressed rows over the union of their entries, so
    // that a new weight only blends two value arrays.
    struct Blend {
        const RowMat* a = nullptr;
        const RowMat* b = nullptr;
        std::vector<int> rowStarts, colIdx;
        std::vector<double> aValues, bValues;
    };
    bool solveCombined(const RowMat& a, const RowMat& b, int n, const std::vector<double*>& rhs,
                       const std::vector<double*>& out);
    // The authalic weight of an edge of that length with the angles gamma and delta at its far
    // end: the length is measured in the mesh's own size (ModelScale.h), so the blend of the two
    // energies at a weight w flattens a mesh alike at every size.
    double authalicWeight(double gamma, double delta, double length) const;
    double m_lengthUnit2 = 1.0;  // the square of the mesh's scale
    Blend m_blend;
    SparseSolver m_solver;  // the factorisation of the last solve
    Enriched_polyhedron* m_source;
    std::unique_ptr<Enriched_polyhedron> m_flat;
};

// The cubic solver's self-check: `trials` random cubics a x^3 + b x^2 + c x + d (coefficients in
// [-100, 100]); for each whose first root leaves a residual above 1e-7 a line
// "a A b B c C d D -- M err E" goes to `log`. Returns the number of such lines. The cubics are drawn
// from `seed` when one is given (the same seed gives the same cubics), else from the clock.
int cubicSolverCheck(int trials, std::ostream& log, std::optional<unsigned> seed = std::nullopt);
