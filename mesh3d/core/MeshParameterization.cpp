// The fixed-border flattening of a disk-like mesh.
#include "mesh3d/core/MeshParameterization.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mesh3d/core/EnrichedPolyhedron.h"
#include "numerics/SparseSolver.h"

namespace {

double cotangent(double angle)
{
    return std::cos(angle) / std::sin(angle);
}

}  // namespace

namespace {

// The border loops of a mesh, in the order countBoundaries lists them (halfedge list order, each
// loop's vertices along its border halfedges), found without touching the mesh's tags: the
// source's halfedge tags carry its picked edges.
std::vector<std::vector<int>> borderLoops(Enriched_polyhedron& mesh)
{
    std::vector<std::vector<int>> loops;
    std::vector<bool> seen(mesh.size_of_halfedges(), false);
    const std::size_t limit = mesh.size_of_halfedges();
    for (auto start = mesh.halfedges_begin(); start != mesh.halfedges_end(); ++start) {
        if (!start->is_border() || seen[start->index()])
            continue;
        loops.emplace_back();
        auto h = start;
        std::size_t steps = 0;
        do {
            seen[h->index()] = true;
            loops.back().push_back(h->prev()->vertex()->index());
            h = h->next();
        } while (h != start && ++steps < limit);
    }
    return loops;
}

}  // namespace

MeshParameterization::MeshParameterization(Enriched_polyhedron* source) : m_source(source)
{
    if (!m_source)
        return;
    m_source->ensureIndexed();
    m_source->computeEdgeLengths();
    m_source->computeHalfedgeAngles();
    m_loops = borderLoops(*m_source);
    m_vertexCount = static_cast<int>(m_source->size_of_vertices());
    m_edgeCount = static_cast<int>(m_source->size_of_halfedges() / 2);
    m_facetCount = static_cast<int>(m_source->size_of_facets());
    m_boundaryCount = static_cast<int>(m_loops.size());
    m_flat.reset(cloneMesh(*m_source));
    m_flat->ensureIndexed();
    m_flat->setVertexTags(0);
    m_flat->setHalfedgeTags(0);
    m_flat->setFacetTags(0);
    m_flat->m_boundaryLoops = m_loops;
}

MeshParameterization::~MeshParameterization() = default;

void MeshParameterization::setupFixedBorder()
{
    m_bu.assign(m_vertexCount, 0.0);
    m_bv.assign(m_vertexCount, 0.0);
    m_u.assign(m_vertexCount, 0.0);
    m_v.assign(m_vertexCount, 0.0);
    placeBorderOnCircle();
    assembleConformal();
    assembleAuthalic();
}

void MeshParameterization::placeBorderOnCircle()
{
    if (!m_source || !m_flat)
        return;
    const double twoPi = 2.0 * M_PI;
    for (const std::vector<int>& loop : m_loops) {
        const int m = static_cast<int>(loop.size());
        for (int j = 0; j < m; ++j) {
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
    M.rows.assign(n, {});
    M.ncols = n;
    for (int i = 0; i < n; ++i) {
        if (!border[i])
            continue;
        M.rows[i][i] = 1.0;
        const auto& p = flat.m_vertexHandles[i]->point();
        bu[i] = p.x();
        bv[i] = p.y();
    }
    return border;
}

}  // namespace

void MeshParameterization::assembleConformal()
{
    if (!m_source || !m_flat)
        return;
    const std::vector<bool> border = borderRows(m_loops, *m_flat, m_conformal, m_bu, m_bv);
    for (int i = 0; i < m_vertexCount; ++i) {
        if (border[i])
            continue;
        auto v = m_source->m_vertexHandles[i];
        auto start = v->halfedge();  // arrives at v
        if (start == Enriched_polyhedron::Halfedge_handle())
            continue;
        double sum = 0.0;
        auto h = start;
        do {
            const int j = h->opposite()->vertex()->index();
            const double w = cotangent(h->angle()) + cotangent(h->opposite()->angle());
            m_conformal.rows[i][j] = w;
            h = h->next()->opposite();
        } while (h != start);
        for (const auto& [col, value] : m_conformal.rows[i])
            if (col != i)
                sum += value;
        m_conformal.rows[i][i] = -sum;
    }
}

void MeshParameterization::assembleAuthalic()
{
    if (!m_source || !m_flat)
        return;
    const std::vector<bool> border = borderRows(m_loops, *m_flat, m_authalic, m_bu, m_bv);
    for (int i = 0; i < m_vertexCount; ++i) {
        if (border[i])
            continue;
        auto v = m_source->m_vertexHandles[i];
        auto start = v->halfedge();
        if (start == Enriched_polyhedron::Halfedge_handle())
            continue;
        double sum = 0.0;
        auto h = start;
        do {
            const int j = h->opposite()->vertex()->index();
            const double length = h->length();
            const double w = (cotangent(h->next()->angle()) + cotangent(h->opposite()->prev()->angle())) /
                             (length * length);
            m_authalic.rows[i][j] = w;
            h = h->next()->opposite();
        } while (h != start);
        for (const auto& [col, value] : m_authalic.rows[i])
            if (col != i)
                sum += value;
        m_authalic.rows[i][i] = -sum;
    }
}

bool MeshParameterization::solveFixedBorder()
{
    if (!m_source || !m_flat || m_conformal.nrows() != m_vertexCount || m_vertexCount == 0)
        return false;
    m_wComplement = 1.0 - m_w;
    m_combined = m_conformal.scaled(m_w);
    m_combined.add(m_authalic.scaled(m_wComplement));
    m_combined.ncols = m_vertexCount;
    CsrMatrix csr;
    if (!rowMatToCsr(csr, m_combined))
        return false;
    SparseSolver solver;
    if (!solver.factorize(csr))
        return false;
    std::vector<double> u(m_vertexCount), v(m_vertexCount);
    if (!solver.solve(m_bu.data(), u.data()) || !solver.solve(m_bv.data(), v.data()))
        return false;
    for (int i = 0; i < m_vertexCount; ++i)
        if (!std::isfinite(u[i]) || !std::isfinite(v[i]))
            return false;
    m_u = u;
    m_v = v;
    for (int i = 0; i < m_vertexCount; ++i)
        m_flat->m_vertexHandles[i]->point() = Enriched_polyhedron::Point(m_u[i], m_v[i], 0.0);
    updateTexCoords();
    return true;
}

void MeshParameterization::updateTexCoords()
{
    if (!m_texturing || !m_source || !m_flat || m_vertexCount == 0)
        return;
    m_flat->computeBoundingBox();
    const double dx = m_flat->m_boxMax[0] - m_flat->m_boxMin[0];
    const double dy = m_flat->m_boxMax[1] - m_flat->m_boxMin[1];
    for (int i = 0; i < m_vertexCount; ++i) {
        const auto& p = m_flat->m_vertexHandles[i]->point();
        auto v = m_source->m_vertexHandles[i];
        v->u() = dx > 0.0 ? (p.x() - m_flat->m_boxMin[0]) / dx * m_su : 0.0;
        v->v() = dy > 0.0 ? (p.y() - m_flat->m_boxMin[1]) / dy * m_sv : 0.0;
    }
}
