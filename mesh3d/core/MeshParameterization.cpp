// The fixed-border flattening of a disk-like mesh.
#include "mesh3d/core/MeshParameterization.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <numeric>
#include <ostream>
#include <random>

#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/ModelScale.h"
#include "numerics/Cubic.h"
#include "numerics/SparseSolver.h"

namespace {

// Corrections a slider step may take with the factorisation of an earlier weight (each costs
// about a twentieth of a numerical factorisation) before the matrix is refactorised.
constexpr int kNearCorrections = 4;

// The cotangent of a corner of a facet, bounded: a facet of zero area (three points on a line, or
// two in one place, as scans hold) has corners of 0 and 180 degrees, whose cotangents are infinite
// or of the order of 1e16 and left the system without a finite solution.
constexpr double kMaxCotangent = 1e4;

// Example: at angle 0, cos/sin is 1/0 = +inf and is clamped to 1e4; at π, sin is a tiny positive
// rounding value, and the quotient of about −8e15 is clamped to −1e4.
double cotangent(double angle)
{
    const double c = std::cos(angle) / std::sin(angle);
    // Only a NaN or infinite angle gives NaN here, and it counts as weight 0.
    if (std::isnan(c))
        return 0.0;
    return std::clamp(c, -kMaxCotangent, kMaxCotangent);
}

}  // namespace

namespace {

// The border loops of a mesh, in the order countBoundaries lists them (halfedge list order, each
// loop's vertices along its border halfedges), found without touching the mesh's tags: the
// source's halfedge tags carry its picked edges.
std::vector<std::vector<int>> borderLoops(Enriched_polyhedron& mesh)
{
    std::vector<std::vector<int>> loops;
    // Marks border halfedges already placed in a loop, indexed by halfedge index, so each loop is
    // collected once, from its first halfedge in list order.
    std::vector<bool> seen(mesh.size_of_halfedges(), false);
    const std::size_t limit = mesh.size_of_halfedges();
    for (auto start = mesh.halfedges_begin(); start != mesh.halfedges_end(); ++start) {
        if (!start->is_border() || seen[start->index()])
            continue;
        loops.emplace_back();
        auto h = start;
        // The step count caps a walk at size_of_halfedges() steps if next never leads back to
        // start.
        std::size_t steps = 0;
        do {
            seen[h->index()] = true;
            // Records the tail of each border halfedge (its prev's vertex) and follows next along
            // the border.
            loops.back().push_back(h->prev()->vertex()->index());
            h = h->next();
        } while (h != start && ++steps < limit);
    }
    return loops;
}

}  // namespace

MeshParameterization::MeshParameterization(Enriched_polyhedron* source) : m_source(source)
{
    // With a null source nothing is built; isDisk then fails, so both setups return false.
    if (!m_source)
        return;
    // Indices must exist before borderLoops reads index(), and angles are derived from edge
    // lengths, hence this order.
    m_source->ensureIndexed();
    m_source->computeEdgeLengths();
    m_source->computeHalfedgeAngles();
    m_loops = borderLoops(*m_source);
    m_vertexCount = static_cast<int>(m_source->size_of_vertices());
    // Each edge has two halfedges.
    m_edgeCount = static_cast<int>(m_source->size_of_halfedges() / 2);
    m_facetCount = static_cast<int>(m_source->size_of_facets());
    m_boundaryCount = static_cast<int>(m_loops.size());
    // m_lengthUnit2 is the square of the model scale k; authalicWeight multiplies by it, so its
    // 1/length² factor is taken relative to k.
    const double k = modelScaleOfVertexHandles(m_source->m_vertexHandles);
    m_lengthUnit2 = k * k;
    // Later code uses index i in both meshes for the same vertex, reading positions from one and
    // writing them to the other.
    m_flat.reset(cloneMesh(*m_source));
    m_flat->ensureIndexed();
    // Tags on the copy are cleared; the source's tags are left alone.
    m_flat->setVertexTags(0);
    m_flat->setHalfedgeTags(0);
    m_flat->setFacetTags(0);
    m_flat->m_boundaryLoops = m_loops;
}

MeshParameterization::~MeshParameterization() = default;

bool MeshParameterization::isDisk(std::string* why) const
{
    auto fail = [why](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!m_source || m_vertexCount == 0 || m_facetCount == 0)
        return fail("The mesh has no facets: only a mesh shaped like a disk can be flattened.");
    // Components by union-find over the facets' corners.
    std::vector<int> parent(m_vertexCount);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&parent](int a) {
        // Path halving: each step links a to its grandparent, which shortens later finds.
        while (parent[a] != a)
            a = parent[a] = parent[parent[a]];
        return a;
    };
    // All corners of a facet are joined to the set of its first corner.
    for (const auto& f : m_source->m_facetHandles) {
        auto h = f->halfedge();
        const int first = find(h->vertex()->index());
        for (auto c = h->next(); c != h; c = c->next())
            parent[find(c->vertex()->index())] = first;
    }
    // Counts set roots; a vertex in no facet is a component of its own, so it also fails the test.
    int components = 0;
    for (int i = 0; i < m_vertexCount; ++i)
        if (find(i) == i)
            ++components;
    if (components != 1)
        return fail("The mesh has " + std::to_string(components) +
                    " components: only a mesh shaped like a disk (one piece) can be flattened.");
    if (m_boundaryCount == 0)
        return fail("The mesh is closed (it has no border): only a mesh shaped like a disk can be flattened.");
    if (m_boundaryCount != 1)
        return fail("The mesh has " + std::to_string(m_boundaryCount) +
                    " borders: only a mesh shaped like a disk (one border) can be flattened.");
    // V − E + F is 1 for a disk: a single triangle gives 3 − 3 + 1 = 1, while a disk with one
    // handle gives −1.
    const int euler = m_vertexCount - m_edgeCount + m_facetCount;
    if (euler != 1)
        return fail("The mesh has handles (Euler characteristic " + std::to_string(euler) +
                    "): only a mesh shaped like a disk can be flattened.");
    return true;
}

bool MeshParameterization::setupFixedBorder()
{
    // Clearing the blend cache and both matrices makes solveCombined rebuild the merged pattern.
    // If the mesh is refused, the matrices stay empty, so solveFixedBorder refuses too.
    m_blend = Blend();
    m_conformal = RowMat();
    m_authalic = RowMat();
    if (!isDisk())
        return false;
    m_bu.assign(m_vertexCount, 0.0);
    m_bv.assign(m_vertexCount, 0.0);
    m_u.assign(m_vertexCount, 0.0);
    m_v.assign(m_vertexCount, 0.0);
    // Border positions go on m_flat first because borderRows copies them into m_bu and m_bv while
    // assembling.
    placeBorderOnCircle();
    assembleConformal();
    assembleAuthalic();
    return true;
}

void MeshParameterization::placeBorderOnCircle()
{
    if (!m_source || !m_flat)
        return;
    const double twoPi = 2.0 * M_PI;
    for (const std::vector<int>& loop : m_loops) {
        const int m = static_cast<int>(loop.size());
        for (int j = 0; j < m; ++j) {
            // Border vertices are spaced by equal angle along the loop, not by edge length. The
            // first sits at (0, R) and the rest go clockwise: with m = 4 they land at (0, R), (R,
            // 0), (0, −R) and (−R, 0).
            const double a = twoPi * j / m;
            m_flat->m_vertexHandles[loop[j]]->point() =
                Enriched_polyhedron::Point(m_R * std::sin(a), m_R * std::cos(a), 0.0);
        }
    }
}

namespace {

// Rows of the border vertices: the identity with the circle position on the right-hand side.
// Returns which vertices are on the border.
std::vector<bool> borderRows(const std::vector<std::vector<int>>& loops, Enriched_polyhedron& flat, RowMat& M,
                             std::vector<double>& bu, std::vector<double>& bv)
{
    const int n = static_cast<int>(flat.size_of_vertices());
    std::vector<bool> border(n, false);
    for (const std::vector<int>& loop : loops)
        for (int i : loop)
            border[i] = true;
    // Every row is reset, so the interior rows start empty for assembleInteriorRows.
    M.rows.assign(n, {});
    M.ncols = n;
    for (int i = 0; i < n; ++i) {
        if (!border[i])
            continue;
        // An identity row: with the circle position as right-hand side, the solve returns that
        // position unchanged.
        M.rows[i][i] = 1.0;
        const auto& p = flat.m_vertexHandles[i]->point();
        bu[i] = p.x();
        bv[i] = p.y();
    }
    return border;
}

// Fills the rows of the interior vertices: weight(h) in the column of the neighbour across every
// halfedge h arriving at the vertex, minus the sum of the row's other entries on the diagonal.
template <class Weight>
void assembleInteriorRows(Enriched_polyhedron& mesh, int vertexCount, const std::vector<bool>& border, RowMat& M,
                          Weight weight)
{
    for (int i = 0; i < vertexCount; ++i) {
        if (border[i])
            continue;
        auto v = mesh.m_vertexHandles[i];
        auto start = v->halfedge();  // arrives at v
        if (start == Enriched_polyhedron::Halfedge_handle())
            continue;
        double sum = 0.0;
        auto h = start;
        do {
            // The neighbour is the tail of h.
            const int j = h->opposite()->vertex()->index();
            M.rows[i][j] = weight(h);
            h = h->next()->opposite();
        } while (h != start);
        // The diagonal is minus the off-diagonal sum, so each interior row sums to zero; with
        // right-hand side 0, the solve places the vertex at the weighted average of its
        // neighbours.
        for (const auto& [col, value] : M.rows[i])
            if (col != i)
                sum += value;
        M.rows[i][i] = -sum;
    }
}

}  // namespace

void MeshParameterization::assembleConformal()
{
    if (!m_source || !m_flat)
        return;
    const std::vector<bool> border = borderRows(m_loops, *m_flat, m_conformal, m_bu, m_bv);
    // Weights read angles and lengths from the source mesh, so they describe the 3-D shape, while
    // row indices match the flat copy.
    assembleInteriorRows(*m_source, m_vertexCount, border, m_conformal, [](const auto& h) {
        // In triangles, h->angle() and its opposite's angle are the angles facing the edge in its
        // two facets, giving the cotangent weight.
        return cotangent(h->angle()) + cotangent(h->opposite()->angle());
    });
}

double MeshParameterization::authalicWeight(double gamma, double delta, double length) const
{
    // An edge of length 0 (two vertices in one place) has no area to keep: the angle-keeping
    // weights alone hold its ends together.
    if (!(length > 0.0))
        return 0.0;
    // Example: gamma = delta = 45°, length 2 and k = 1 give (1 + 1)·1/4 = 0.5.
    const double w = (cotangent(gamma) + cotangent(delta)) * m_lengthUnit2 / (length * length);
    // A length small enough to overflow the quotient counts as weight 0.
    return std::isfinite(w) ? w : 0.0;
}

void MeshParameterization::assembleAuthalic()
{
    if (!m_source || !m_flat)
        return;
    const std::vector<bool> border = borderRows(m_loops, *m_flat, m_authalic, m_bu, m_bv);
    assembleInteriorRows(*m_source, m_vertexCount, border, m_authalic, [this](const auto& h) {
        // In triangles, h->next()->angle() and h->opposite()->prev()->angle() are both angles at
        // the neighbour's end of the edge, one in each facet beside it.
        return authalicWeight(h->next()->angle(), h->opposite()->prev()->angle(), h->length());
    });
}

bool MeshParameterization::solveCombined(const RowMat& a, const RowMat& b, int n, const std::vector<double*>& rhs,
                                         const std::vector<double*>& out)
{
    // The system is m_w·a + (1 − m_w)·b; both callers pass the conformal matrix as a and the
    // authalic matrix as b.
    m_wComplement = 1.0 - m_w;
    // The merged pattern is rebuilt only when the matrices' addresses or the size change, so a new
    // m_w reuses it.
    if (m_blend.a != &a || m_blend.b != &b || static_cast<int>(m_blend.rowStarts.size()) != n + 1) {
        m_blend = Blend();
        m_blend.a = &a;
        m_blend.b = &b;
        m_blend.rowStarts.push_back(0);
        for (int r = 0; r < n; ++r) {
            auto ia = a.rows[r].begin(), ea = a.rows[r].end();
            auto ib = b.rows[r].begin(), eb = b.rows[r].end();
            while (ia != ea || ib != eb) {
                // Merges two rows in ascending column order, which relies on each row being so
                // ordered; equal columns advance both. Example: a with columns {1, 3} and b with
                // {1, 2} give 1 (both), 2 (a value 0) and 3 (b value 0).
                const bool takeA = ib == eb || (ia != ea && ia->first <= ib->first);
                const bool takeB = ia == ea || (ib != eb && ib->first <= ia->first);
                m_blend.colIdx.push_back(takeA ? ia->first : ib->first);
                m_blend.aValues.push_back(takeA ? ia->second : 0.0);
                m_blend.bValues.push_back(takeB ? ib->second : 0.0);
                if (takeA)
                    ++ia;
                if (takeB)
                    ++ib;
            }
            m_blend.rowStarts.push_back(static_cast<int>(m_blend.colIdx.size()));
        }
    }
    // The blend, without the entries that vanish (one matrix alone at w = 0 or 1).
    CsrMatrix& c = m_combined;
    // The combined matrix is rebuilt from the cached pattern on every call, in zero-based CSR
    // form.
    c.clear();
    c.nrows = c.ncols = n;
    c.mtype = CsrMatrix::kGeneral;
    c.oneBased = false;
    c.rowStarts.assign(1, 0);
    c.colIdx.reserve(m_blend.colIdx.size());
    c.values.reserve(m_blend.colIdx.size());
    for (int r = 0; r < n; ++r) {
        for (int k = m_blend.rowStarts[r]; k < m_blend.rowStarts[r + 1]; ++k) {
            const double v = m_w * m_blend.aValues[k] + m_wComplement * m_blend.bValues[k];
            if (std::fabs(v) > std::numeric_limits<double>::epsilon()) {
                c.colIdx.push_back(m_blend.colIdx[k]);
                c.values.push_back(v);
            }
        }
        c.rowStarts.push_back(static_cast<int>(c.colIdx.size()));
    }
    // A new weight keeps the pattern (unless an entry vanishes). A small step is solved with the
    // factorisation held, corrected to rounding level; a larger one reuses the analysis of the
    // last solve and redoes only the numerical factorisation.
    bool near = m_solver.isFactorized();
    // Tries the held factorisation for every right-hand side, with at most kNearCorrections
    // corrections each; the first failure ends the attempt.
    for (std::size_t k = 0; near && k < rhs.size(); ++k)
        near = m_solver.solveNear(c, rhs[k], out[k], kNearCorrections);
    // A non-finite component also rejects the near solve.
    for (std::size_t k = 0; near && k < rhs.size(); ++k)
        for (int i = 0; near && i < n; ++i)
            near = std::isfinite(out[k][i]);
    if (near)
        return true;
    // Counts full numerical factorisations.
    ++m_factorizations;
    if (!m_solver.refactorize(c))
        return false;
    // Every right-hand side is solved again from scratch, overwriting what the near attempt left
    // in out; any failure or non-finite value fails the whole call.
    for (std::size_t k = 0; k < rhs.size(); ++k) {
        if (!m_solver.solve(rhs[k], out[k]))
            return false;
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(out[k][i]))
                return false;
    }
    return true;
}

bool MeshParameterization::solveFixedBorder()
{
    // Refuses unless setupFixedBorder has assembled the conformal matrix for this vertex count.
    if (!m_source || !m_flat || m_conformal.nrows() != m_vertexCount || m_vertexCount == 0)
        return false;
    std::vector<double> u(m_vertexCount), v(m_vertexCount);
    // u and v share one matrix and are solved as two right-hand sides; on failure, m_u, m_v and
    // the flat mesh keep their earlier values.
    if (!solveCombined(m_conformal, m_authalic, m_vertexCount, {m_bu.data(), m_bv.data()}, {u.data(), v.data()}))
        return false;
    m_u = u;
    m_v = v;
    // The flat mesh takes the solution as its points, with z = 0.
    for (int i = 0; i < m_vertexCount; ++i)
        m_flat->m_vertexHandles[i]->point() = Enriched_polyhedron::Point(m_u[i], m_v[i], 0.0);
    updateTexCoords();
    return true;
}

bool MeshParameterization::setupNaturalBorder()
{
    m_blend = Blend();
    m_naturalConformal = RowMat();
    m_naturalAuthalic = RowMat();
    m_pinned.clear();
    if (!isDisk())
        return false;
    // Unknowns are interleaved: row and column 2i hold vertex i's u, and 2i + 1 hold its v.
    const int n = m_vertexCount;
    // Right-hand sides stay 0 except on the pinned rows.
    m_naturalRhs.assign(2 * n, 0.0);
    m_naturalSolution.assign(2 * n, 0.0);
    // Pin the farthest pair of every loop.
    auto pick = [](Enriched_polyhedron& mesh, int id) {
        if (id < 0 || id >= static_cast<int>(mesh.m_vertexHandles.size()))
            return;
        // Bit 0x10 of a vertex tag marks it as picked, so repeat calls do not add it to
        // m_pickedVertices twice.
        int& tag = mesh.m_vertexHandles[id]->tag();
        if (tag & 0x10)
            return;
        mesh.m_pickedVertices.push_back(id);
        tag |= 0x10;
    };
    for (const std::vector<int>& loop : m_loops) {
        if (loop.empty())
            continue;
        // Tries every ordered pair, O(m²) in the loop length; the strict > keeps the first pair
        // that reaches the largest distance.
        double best = -1.0;
        std::pair<int, int> pair{loop[0], loop[0]};
        for (int a : loop) {
            const auto& pa = m_source->m_vertexHandles[a]->point();
            for (int b : loop) {
                const double d = CGAL::squared_distance(pa, m_source->m_vertexHandles[b]->point());
                if (d > best) {
                    best = d;
                    pair = {a, b};
                }
            }
        }
        m_pinned.push_back(pair);
        // The pair is placed at (0, −R) and (0, R) on the flat copy; those positions become the
        // pinned right-hand sides below.
        m_flat->m_vertexHandles[pair.first]->point() = Enriched_polyhedron::Point(0.0, -m_R, 0.0);
        m_flat->m_vertexHandles[pair.second]->point() = Enriched_polyhedron::Point(0.0, m_R, 0.0);
        // The pinned vertices are marked in both meshes.
        for (Enriched_polyhedron* mesh : {m_source, m_flat.get()}) {
            pick(*mesh, pair.first);
            pick(*mesh, pair.second);
        }
    }
    std::vector<bool> border(n, false);
    for (const std::vector<int>& loop : m_loops)
        for (int i : loop)
            border[i] = true;
    // Only the first loop's pair enters the systems; isDisk has ensured there is exactly one loop.
    const std::pair<int, int> pinned = m_pinned.front();
    // Both systems are built in one pass and differ only in their interior weights.
    for (RowMat* M : {&m_naturalAuthalic, &m_naturalConformal}) {
        const bool authalic = M == &m_naturalAuthalic;
        const RowMat& fixed = authalic ? m_authalic : m_conformal;
        M->rows.assign(2 * n, {});
        M->ncols = 2 * n;
        for (int i = 0; i < n; ++i) {
            auto& ru = M->rows[2 * i];
            auto& rv = M->rows[2 * i + 1];
            if (!border[i]) {
                // The interior weights, once for u and once for v.
                auto v = m_source->m_vertexHandles[i];
                auto start = v->halfedge();
                double sum = 0.0;
                auto h = start;
                do {
                    const int j = h->opposite()->vertex()->index();
                    // The same weights as assembleConformal and assembleAuthalic, written once
                    // into the u row for the u columns and once into the v row for the v columns.
                    const double w =
                        authalic ? authalicWeight(h->next()->angle(), h->opposite()->prev()->angle(), h->length())
                                 : cotangent(h->angle()) + cotangent(h->opposite()->angle());
                    ru[2 * j] = w;
                    rv[2 * j + 1] = w;
                    h = h->next()->opposite();
                } while (h != start);
                // The row holds no diagonal yet, so this sums every neighbour weight.
                for (const auto& [col, value] : ru)
                    sum += value;
                ru[2 * i] = -sum;
                rv[2 * i + 1] = -sum;
                (void)fixed;
            } else if (i == pinned.first || i == pinned.second) {
                // An identity row for each coordinate, whose right-hand side is the pinned
                // position.
                ru[2 * i] += 1.0;
                rv[2 * i + 1] += 1.0;
                const auto& p = m_flat->m_vertexHandles[i]->point();
                m_naturalRhs[2 * i] = p.x();
                m_naturalRhs[2 * i + 1] = p.y();
            } else {
                // A free border vertex: the conformality of each of its facets, the same in both
                // systems.
                auto v = m_source->m_vertexHandles[i];
                auto start = v->halfedge();
                auto h = start;
                do {
                    if (!h->is_border()) {
                        const int j1 = h->opposite()->vertex()->index();
                        const int j2 = h->next()->vertex()->index();
                        // In a triangle with corners i, j1 and j2, h->angle() is the angle at j2
                        // and h->next()->angle() the angle at j1, so a weights j1 and b weights
                        // j2.
                        const double a = cotangent(h->angle()), b = cotangent(h->next()->angle());
                        ru[2 * i] += a + b;
                        ru[2 * j1] -= a;
                        ru[2 * j2] -= b;
                        // The ±1 terms tie each u to the v of the facet's other two corners, and
                        // each v to their u, with opposite signs in the two rows.
                        ru[2 * j2 + 1] += 1.0;
                        ru[2 * j1 + 1] -= 1.0;
                        rv[2 * i + 1] += a + b;
                        rv[2 * j1 + 1] -= a;
                        rv[2 * j2 + 1] -= b;
                        rv[2 * j1] += 1.0;
                        rv[2 * j2] -= 1.0;
                    }
                    h = h->next()->opposite();
                } while (h != start);
            }
        }
    }
    return true;
}

bool MeshParameterization::solveNaturalBorder()
{
    const int n = m_vertexCount;
    // Refuses unless setupNaturalBorder has built the 2n-row system.
    if (!m_source || !m_flat || m_naturalConformal.nrows() != 2 * n || n == 0)
        return false;
    std::vector<double> x(2 * n);
    if (!solveCombined(m_naturalConformal, m_naturalAuthalic, 2 * n, {m_naturalRhs.data()}, {x.data()}))
        return false;
    m_naturalSolution = x;
    // De-interleaves x into the flat mesh's points.
    for (int i = 0; i < n; ++i)
        m_flat->m_vertexHandles[i]->point() = Enriched_polyhedron::Point(x[2 * i], x[2 * i + 1], 0.0);
    updateTexCoords();
    return true;
}

bool MeshParameterization::flattenedWithoutFolds() const
{
    if (!m_flat)
        return false;
    int positive = 0, negative = 0;
    for (const auto& f : m_flat->m_facetHandles) {
        auto h = f->halfedge();
        const auto& a = h->vertex()->point();
        const auto& b = h->next()->vertex()->point();
        const auto& c = h->next()->next()->vertex()->point();
        // Twice the signed area of the facet's first three corners in the plane, positive for
        // counter-clockwise order.
        const double area = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
        if (area > 0.0)
            ++positive;
        else if (area < 0.0)
            ++negative;
        else
            return false;
    }
    // Unfolded means all facets share one orientation; a zero-area facet has already returned
    // false, and a mesh with no facets counts as unfolded.
    return positive == 0 || negative == 0;
}

void MeshParameterization::updateTexCoords()
{
    // Coordinates are written only when m_texturing is set.
    if (!m_texturing || !m_source || !m_flat || m_vertexCount == 0)
        return;
    m_flat->computeBoundingBox();
    const double dx = m_flat->m_boxMax[0] - m_flat->m_boxMin[0];
    const double dy = m_flat->m_boxMax[1] - m_flat->m_boxMin[1];
    for (int i = 0; i < m_vertexCount; ++i) {
        const auto& p = m_flat->m_vertexHandles[i]->point();
        auto v = m_source->m_vertexHandles[i];
        // Scales the flat layout's bounding box to [0, m_su] × [0, m_sv]: with the box spanning x
        // from −1 to 1 and m_su = 1, a point at x = 0 gets u = 0.5; a box of zero width gives 0.
        v->u() = dx > 0.0 ? (p.x() - m_flat->m_boxMin[0]) / dx * m_su : 0.0;
        v->v() = dy > 0.0 ? (p.y() - m_flat->m_boxMin[1]) / dy * m_sv : 0.0;
    }
    // Incremented on every rewrite of the source's coordinates.
    ++m_source->m_texCoordVersion;
}

int cubicSolverCheck(int trials, std::ostream& log, std::optional<unsigned> seed)
{
    // A given seed repeats the same coefficients; without one, the clock seeds the run.
    std::mt19937 random(
        seed ? *seed : static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> draw(0, 32767);
    // Each coefficient is one of 32768 evenly spaced values in [−100, 100].
    auto coefficient = [&] { return draw(random) / 32767.0 * 200.0 - 100.0; };
    std::vector<std::complex<double>> roots;
    int bad = 0;
    for (int t = 0; t < trials; ++t) {
        const double a = coefficient(), b = coefficient(), c = coefficient(), d = coefficient();
        // A zero leading coefficient does not make a cubic, so the trial is skipped.
        if (a == 0.0)
            continue;
        solveCubic(a, b, c, d, roots);
        if (roots.empty())
            continue;
        // Only the real part of the first root returned is checked.
        const double m = roots.front().real();
        const double residual = std::fabs(a * m * m * m + b * m * m + c * m + d);
        // A residual above 1e-7 is counted as a failure, and its coefficients are logged.
        if (residual > 1e-7) {
            log << "a " << a << " b " << b << " c " << c << " d " << d << " -- " << m << " err " << residual << "\n";
            ++bad;
        }
    }
    // The number of failed trials.
    return bad;
}
