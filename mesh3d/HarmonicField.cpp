#include "mesh3d/HarmonicField.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "support/PseudoColor.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "numerics/SparseMatrix.h"
#include "numerics/SparseSolver.h"

namespace {

double cotangent(double angle)
{
    return std::cos(angle) / std::sin(angle);
}

}  // namespace

HarmonicField::HarmonicField(Enriched_polyhedron* mesh) : m_mesh(mesh) {}

HarmonicField::~HarmonicField()
{
    if (QOpenGLContext::currentContext())
        releaseBuffer();
}

bool HarmonicField::build()
{
    for (auto& f : m_field)
        f.clear();
    std::vector<double> b[3];
    if (!prepare(b))
        return false;
    const int n = m_vertexCount;
    // The least-squares solve of L x = b: (Lt L) x = Lt b, the upper triangle of Lt L factorised
    // by the symmetric solver, its analysis kept from the last build when the pattern is the same.
    // L (the matrix of assemble() + rowMatToCsr, built straight into compressed rows) and its
    // transpose are gone before the factorisation takes its memory.
    CsrMatrix normal;
    {
        CsrMatrix csr;
        csr.nrows = n;
        csr.ncols = n;
        csr.rowStarts.reserve(static_cast<size_t>(n) + 1);
        csr.rowStarts.push_back(0);
        // At most the diagonal and one entry per halfedge.
        const size_t bound = static_cast<size_t>(n) + m_mesh->size_of_halfedges();
        csr.colIdx.reserve(bound);
        csr.values.reserve(bound);
        const Stars around = stars();
        std::vector<std::pair<int, double>> row;
        for (int i = 0; i < n; ++i) {
            laplacianRow(i, around, row);
            for (const auto& [col, value] : row) {
                if (!(std::fabs(value) > DBL_EPSILON))
                    continue;  // rowMatToCsr drops these
                csr.colIdx.push_back(col);
                csr.values.push_back(value);
            }
            csr.rowStarts.push_back(static_cast<int>(csr.colIdx.size()));
        }
        CsrMatrix At;
        transposeCsr(csr, At);
        if (!formNormalMatrix(At, csr, normal))
            return false;
    }
    if (!m_normalSolver)
        m_normalSolver = std::make_unique<SparseSolver>();
    if (!m_normalSolver->refactorize(std::move(normal)))
        return false;
    // Lt b is b itself: b is 1 only at constrained vertices, whose rows are rows of the identity,
    // and 0 elsewhere (the product would add only exact zeros to each of its ones).
    // With one constrained vertex the third right-hand side is the first, and so is its solution.
    for (int k = 0; k < 3; ++k) {
        if (k == 2 && b[2] == b[0]) {
            m_field[2] = m_field[0];
            break;
        }
        m_field[k].assign(n, 0.0);
        if (!m_normalSolver->solve(b[k].data(), m_field[k].data())) {
            for (auto& f : m_field)
                f.clear();
            return false;
        }
    }
    return true;
}

bool HarmonicField::assemble(RowMat& L, std::vector<double> (&b)[3])
{
    if (!prepare(b))
        return false;
    const int n = m_vertexCount;
    L.rows.assign(n, {});
    L.ncols = n;
    const Stars around = stars();
    std::vector<std::pair<int, double>> row;
    for (int i = 0; i < n; ++i) {
        laplacianRow(i, around, row);
        L.rows[i].insert(row.begin(), row.end());
    }
    return true;
}

bool HarmonicField::prepare(std::vector<double> (&b)[3])
{
    if (!m_mesh || m_mesh->size_of_vertices() == 0)
        return false;
    Enriched_polyhedron& mesh = *m_mesh;
    mesh.ensureIndexed();
    mesh.computeHalfedgeAngles();
    const int n = static_cast<int>(mesh.size_of_vertices());
    m_vertexCount = n;

    // Constraints.
    m_constrained.clear();
    for (int id : mesh.m_pickedVertices)
        if (id >= 0 && id < n)
            m_constrained.push_back(id);
    auto point = [&](int i) { return mesh.m_vertexHandles[i]->point(); };
    if (m_constrained.empty()) {
        int lo = 0, hi = 0;
        for (int i = 1; i < n; ++i) {
            if (point(i).x() < point(lo).x())
                lo = i;
            if (point(i).x() > point(hi).x())
                hi = i;
        }
        m_constrained.push_back(hi);
        m_anchor = lo;
    } else {
        m_anchor = -1;
        double best = -1.0;
        for (int i = 0; i < n; ++i) {
            const double d = CGAL::squared_distance(point(i), point(m_constrained.front()));
            bool constrained = false;
            for (int c : m_constrained)
                constrained = constrained || c == i;
            if (!constrained && d > best) {
                best = d;
                m_anchor = i;
            }
        }
    }
    m_fixed.assign(n, 0);
    for (int c : m_constrained)
        m_fixed[c] = 1;
    if (m_anchor >= 0)
        m_fixed[m_anchor] = 1;

    for (auto& r : b)
        r.assign(n, 0.0);
    for (int c : m_constrained)
        b[0][c] = 1.0;
    if (m_anchor >= 0)
        b[1][m_anchor] = 1.0;
    b[2][m_constrained.front()] = 1.0;
    return true;
}

HarmonicField::Stars HarmonicField::stars() const
{
    // One pass over the halfedges in the order they lie in memory, so that the rows then read
    // small arrays rather than chase the halfedge structure around every vertex. The two halfedges
    // of an edge get the same weight: the same sum in either order, worked out once.
    const auto& halfedges = m_mesh->m_halfedgeHandles;
    const size_t count = halfedges.size();
    Stars s;
    s.weight.assign(count, 0.0);
    s.across.assign(count, -1);
    s.around.assign(count, -1);
    // The halfedges of an edge are numbered 2e and 2e + 1 (checked on the way): the opposite of
    // the next is then found from the next's own number, without reading the opposite.
    bool paired = true;
    constexpr size_t kAhead = 16;
    for (size_t at = 0; at < count; ++at) {
        // The walk waits on memory: ask early for what a later halfedge will read.
        if (at + kAhead < count) {
            const auto later = halfedges[at + kAhead];
            __builtin_prefetch(&later->next()->index());
            __builtin_prefetch(&later->opposite()->vertex()->index());
        }
        const auto h = halfedges[at];
        const int k = h->index();
        const auto o = h->opposite();
        const int ko = o->index();
        paired = paired && ko == (k ^ 1);
        s.across[static_cast<size_t>(k)] = o->vertex()->index();
        s.around[static_cast<size_t>(k)] = h->next()->index() ^ 1;
        if (ko < k)
            continue;
        // A border side has no facet and no angle: only the facet that exists counts.
        double w = 0.0;
        if (!h->is_border())
            w += cotangent(h->angle());
        if (!o->is_border())
            w += cotangent(o->angle());
        w *= 0.5;
        s.weight[static_cast<size_t>(k)] = w;
        s.weight[static_cast<size_t>(ko)] = w;
    }
    if (!paired)
        for (const auto& h : halfedges)
            s.around[static_cast<size_t>(h->index())] = h->next()->opposite()->index();
    const auto& vertices = m_mesh->m_vertexHandles;
    s.first.assign(vertices.size(), -1);
    for (size_t i = 0; i < vertices.size(); ++i) {
        const auto start = vertices[i]->halfedge();
        if (start != Enriched_polyhedron::Halfedge_handle())
            s.first[i] = start->index();
    }
    return s;
}

void HarmonicField::laplacianRow(int i, const Stars& stars, std::vector<std::pair<int, double>>& row) const
{
    // Cotangent Laplacian rows for the free vertices, identity rows for the constrained ones.
    // Entries are set in order, a later one replacing an earlier one of the same column.
    row.clear();
    row.emplace_back(i, 1.0);
    if (m_fixed[i])
        return;
    const int start = stars.first[static_cast<size_t>(i)];
    if (start < 0)
        return;
    // Around the vertex from its halfedge: the halfedges pointing to it, each followed by the
    // opposite of its next.
    double sum = 0.0;
    int h = start;
    do {
        const double w = stars.weight[static_cast<size_t>(h)];
        if (std::isfinite(w)) {
            row.emplace_back(stars.across[static_cast<size_t>(h)], -w);
            sum += w;
        }
        h = stars.around[static_cast<size_t>(h)];
    } while (h != start);
    // By column, equal columns kept in the order set (a stable insertion sort: rows are short);
    // of equal columns the last set stays.
    for (size_t k = 1; k < row.size(); ++k) {
        const auto entry = row[k];
        size_t m = k;
        for (; m > 0 && row[m - 1].first > entry.first; --m)
            row[m] = row[m - 1];
        row[m] = entry;
    }
    size_t kept = 0;
    for (size_t k = 0; k < row.size(); ++k) {
        if (kept > 0 && row[kept - 1].first == row[k].first)
            row[kept - 1] = row[k];
        else
            row[kept++] = row[k];
    }
    row.resize(kept);
    if (sum != 0.0) {
        for (auto& [col, value] : row)
            value = col == i ? 1.0 : value / sum;
    }
}

std::vector<unsigned char> HarmonicField::slotColors(CPseudoColorRGB& map) const
{
    std::vector<unsigned char> colors;
    if (!m_mesh || m_field[0].empty())
        return colors;
    map.setValueRange(0.0, 1.0);
    colors.reserve(m_mesh->m_slotVertexIds.size() * 3);
    for (int v : m_mesh->m_slotVertexIds) {
        unsigned char c[3] = {0x66, 0x66, 0x66};
        const double value = v >= 0 && v < static_cast<int>(m_field[0].size()) ? m_field[0][v] : NAN;
        if (std::isfinite(value) && map.m_pfnColorBytes)
            map.colorBytes(c, std::min(1.0, std::max(0.0, value)), true);
        colors.insert(colors.end(), c, c + 3);
    }
    return colors;
}

void HarmonicField::uploadColors(CPseudoColorRGB& map)
{
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx)
        return;
    QOpenGLFunctions* f = ctx->functions();
    releaseBuffer();
    f->glGenBuffers(1, &m_colorBuffer);
    if (!m_mesh || m_mesh->slotCount() == 0)
        return;
    const std::vector<unsigned char> colors = slotColors(map);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_colorBuffer);
    f->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(colors.size()), colors.data(), GL_STATIC_DRAW);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void HarmonicField::releaseBuffer()
{
    if (m_colorBuffer && QOpenGLContext::currentContext())
        QOpenGLContext::currentContext()->functions()->glDeleteBuffers(1, &m_colorBuffer);
    m_colorBuffer = 0;
}
