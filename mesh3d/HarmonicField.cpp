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
    // The matrix of assemble() + rowMatToCsr, built straight into compressed rows.
    CsrMatrix csr;
    std::vector<double> b[3];
    if (!prepare(b))
        return false;
    const int n = m_vertexCount;
    csr.nrows = n;
    csr.ncols = n;
    csr.rowStarts.reserve(static_cast<size_t>(n) + 1);
    csr.rowStarts.push_back(0);
    std::vector<std::pair<int, double>> row;
    for (int i = 0; i < n; ++i) {
        laplacianRow(i, row);
        for (const auto& [col, value] : row) {
            if (!(std::fabs(value) > DBL_EPSILON))
                continue;  // rowMatToCsr drops these
            csr.colIdx.push_back(col);
            csr.values.push_back(value);
        }
        csr.rowStarts.push_back(static_cast<int>(csr.colIdx.size()));
    }
    // The least-squares solve of L x = b: (Lt L) x = Lt b, the upper triangle of Lt L factorised
    // by the symmetric solver, its analysis kept from the last build when the pattern is the same.
    CsrMatrix At, normal;
    transposeCsr(csr, At);
    if (!m_normalSolver)
        m_normalSolver = std::make_unique<SparseSolver>();
    if (!formNormalMatrix(At, csr, normal) || !m_normalSolver->refactorize(normal))
        return false;
    std::vector<double> y(static_cast<size_t>(n));
    for (int k = 0; k < 3; ++k) {
        m_field[k].assign(n, 0.0);
        multiplyCsrVector(At, b[k].data(), y.data());
        if (!m_normalSolver->solve(y.data(), m_field[k].data())) {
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
    std::vector<std::pair<int, double>> row;
    for (int i = 0; i < n; ++i) {
        laplacianRow(i, row);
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

void HarmonicField::laplacianRow(int i, std::vector<std::pair<int, double>>& row) const
{
    // Cotangent Laplacian rows for the free vertices, identity rows for the constrained ones.
    // Entries are set in order, a later one replacing an earlier one of the same column.
    row.clear();
    row.emplace_back(i, 1.0);
    if (m_fixed[i])
        return;
    const auto v = m_mesh->m_vertexHandles[i];
    const auto start = v->halfedge();
    if (start == Enriched_polyhedron::Halfedge_handle())
        return;
    double sum = 0.0;
    auto h = start;
    do {
        const int j = h->opposite()->vertex()->index();
        // A border side has no facet and no angle: only the facet that exists counts.
        double w = 0.0;
        if (!h->is_border())
            w += cotangent(h->angle());
        if (!h->opposite()->is_border())
            w += cotangent(h->opposite()->angle());
        w *= 0.5;
        if (std::isfinite(w)) {
            row.emplace_back(j, -w);
            sum += w;
        }
        h = h->next()->opposite();
    } while (h != start);
    // By column; of equal columns the last set stays.
    std::stable_sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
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
            map.colorBytes(c, std::min(1.0, std::max(0.0, value)));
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
