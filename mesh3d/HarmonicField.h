#pragma once
// HarmonicField: scalar fields over the vertices of a mesh that are harmonic (cotangent
// Laplacian zero) away from their constrained vertices, and a colour per vertex-buffer slot made
// from them through a colour map.
//
// Constraints: the mesh's picked vertices take the value 1 and one anchor vertex, the vertex
// farthest from the first constrained one, the value 0 (with nothing picked, the vertices of least
// and greatest x). The three fields: 0 picked = 1 / anchor = 0; 1 its complement (picked 0,
// anchor 1); 2 only the first constrained vertex at 1. Edges on the border use the one cotangent
// of their one facet.
#include <memory>
#include <utility>
#include <vector>

class CPseudoColorRGB;
class SparseSolver;
struct RowMat;
class Enriched_polyhedron;

class HarmonicField {
public:
    explicit HarmonicField(Enriched_polyhedron* mesh);
    ~HarmonicField();
    HarmonicField(const HarmonicField&) = delete;
    HarmonicField& operator=(const HarmonicField&) = delete;

    // Assembles and solves the three fields; false (fields emptied) for a mesh without vertices or
    // when the solver fails.
    bool build();
    // The system build() solves: the matrix (Laplacian rows, identity rows for the constrained
    // vertices) and the three right-hand sides; chooses the constraints. False for an empty mesh.
    bool assemble(RowMat& L, std::vector<double> (&rhs)[3]);
    // Three bytes per vertex-buffer slot: the colour map's colour of the first field, its value
    // range 0..1 spread over the whole map whatever the map's colour range (values outside are
    // clamped, non-finite ones grey).
    std::vector<unsigned char> slotColors(CPseudoColorRGB& map) const;
    // Uploads slotColors into the colour buffer (needs a current GL context).
    void uploadColors(CPseudoColorRGB& map);
    // Deletes the colour buffer (its context must be current).
    void releaseBuffer();

    Enriched_polyhedron* mesh() const { return m_mesh; }

    Enriched_polyhedron* m_mesh;
    int m_vertexCount = 0;
    std::vector<int> m_constrained;  // value 1
    int m_anchor = -1;               // value 0
    std::vector<double> m_field[3];
    unsigned m_colorBuffer = 0;

private:
    // The constraints, the right-hand sides and the angles (assemble's first part).
    bool prepare(std::vector<double> (&rhs)[3]);
    // The mesh around its vertices, by halfedge and vertex index.
    struct Stars {
        std::vector<double> weight;  // per halfedge: half the sum of the cotangents facing its edge
        std::vector<int> across;     // per halfedge: the vertex it comes from
        std::vector<int> around;     // per halfedge: the opposite of its next (the next one in)
        std::vector<int> first;      // per vertex: its halfedge, -1 for none
    };
    Stars stars() const;
    // Row i of the matrix, by column.
    void laplacianRow(int i, const Stars& stars, std::vector<std::pair<int, double>>& row) const;

    std::vector<char> m_fixed;  // per vertex: constrained or the anchor
    // The factorised normal matrix of the last build: a build whose system has the same pattern
    // (the same mesh and constraints) redoes only the numerical factorisation.
    std::unique_ptr<SparseSolver> m_normalSolver;
};
