#include "mesh3d/HarmonicField.h"

#include <cmath>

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
    RowMat L;
    std::vector<double> b[3];
    if (!assemble(L, b))
        return false;
    const int n = m_vertexCount;
    CsrMatrix csr;
    if (!rowMatToCsr(csr, L))
        return false;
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
    std::vector<char> fixed(n, 0);
    for (int c : m_constrained)
        fixed[c] = 1;
    if (m_anchor >= 0)
        fixed[m_anchor] = 1;

    // Cotangent Laplacian rows for the free vertices, identity rows for the constrained ones.
    L.rows.assign(n, {});
    L.ncols = n;
    for (int i = 0; i < n; ++i) {
        L.rows[i][i] = 1.0;
        if (fixed[i])
            continue;
        const auto v = mesh.m_vertexHandles[i];
        const auto start = v->halfedge();
        if (start == Enriched_polyhedron::Halfedge_handle())
            continue;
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
                L.rows[i][j] = -w;
                sum += w;
            }
            h = h->next()->opposite();
        } while (h != start);
        if (sum != 0.0) {
            for (auto& [col, value] : L.rows[i])
                value = col == i ? 1.0 : value / sum;
        }
    }
    for (auto& r : b)
        r.assign(n, 0.0);
    for (int c : m_constrained)
        b[0][c] = 1.0;
    if (m_anchor >= 0)
        b[1][m_anchor] = 1.0;
    b[2][m_constrained.front()] = 1.0;
    return true;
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
