// The two line deformations: the end-point Laplacian deformation (the interior keeps its rest
// second differences while the ends move) and the local-frame deformation (frames and edges of
// the rest shape kept in the least-squares sense between new end frames and positions).
// Both set their systems up once per vertex count and factorise them; a change of the vertex
// count redoes the set-up, and a failed factorisation or solve leaves the vertices as they were.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "numerics/SparseMatrix.h"
#include "numerics/SparseSolver.h"
#include "polygon/Polygon.h"

namespace {

// Returns false on the first NaN or infinity and true for an empty vector.
bool allFinite(const std::vector<double>& v)
{
    for (double x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}

}  // namespace

// ---- End-point Laplacian -------------------------------------------------------------------

void CPolygon::EndPointLaplacian_init()
{
    DeformScratch& scratch = deformScratch();
    const int n = getVertexNum();
    // The set-up stands while the stored second differences still number n - 2. Later calls
    // therefore keep the rest shape taken at the first set-up, not the current vertices.
    if (m_laplacianReady && static_cast<int>(scratch.m_lapDelta.size()) + 2 == n)
        return;
    // First set-up, or the vertex count changed since the last one: the stored Laplacians and
    // the factorised matrix no longer fit, so the current vertices become the rest shape.
    m_laplacianReady = false;
    m_laplacianSystem.reset();
    // The output buffers are resized to n and zeroed even when set-up fails below; max guards
    // against a negative count.
    m_deformX.assign(static_cast<size_t>(std::max(n, 0)), 0.0);
    m_deformY.assign(static_cast<size_t>(std::max(n, 0)), 0.0);
    // With fewer than two vertices, the polygon stays not ready.
    if (n < 2) {
        std::printf("EndPointLaplacian_init: num V < 2\n");
        return;
    }
    scratch.m_lapDelta.clear();
    // Delta k is the second difference 2*b - a - c at interior vertex k+1. For (0,0), (1,1), (2,0)
    // it is (0, 2).
    for (int k = 0; k + 2 < n; ++k) {
        const Point2D& a = *m_pts[static_cast<size_t>(k)];
        const Point2D& b = *m_pts[static_cast<size_t>(k + 1)];
        const Point2D& c = *m_pts[static_cast<size_t>(k + 2)];
        scratch.m_lapDelta.emplace_back(2.0 * b.x - a.x - c.x, 2.0 * b.y - a.y - c.y);
    }
    // These right-hand sides hold the plain deltas. Deform works on a copy and adds the end
    // positions to its first and last entries.
    scratch.m_lapRhsX.assign(scratch.m_lapDelta.size(), 0.0);
    scratch.m_lapRhsY.assign(scratch.m_lapDelta.size(), 0.0);
    for (size_t k = 0; k < scratch.m_lapDelta.size(); ++k) {
        scratch.m_lapRhsX[k] = scratch.m_lapDelta[k].x;
        scratch.m_lapRhsY[k] = scratch.m_lapDelta[k].y;
    }
    // Only four or more vertices need a matrix. Two vertices have no interior, and three have a
    // single interior vertex solved in closed form in Deform. Row k is -x[k] + 2 x[k+1] - x[k+2] =
    // delta k over the m = n - 2 interior unknowns; the known ends of rows 0 and m-1 move to the
    // right-hand side, which leaves the tridiagonal (-1, 2, -1) matrix.
    if (n >= 4) {
        const int m = n - 2;
        RowMat A;
        A.ncols = m;
        A.rows.resize(static_cast<size_t>(m));
        for (int k = 0; k < m; ++k) {
            auto& row = A.rows[static_cast<size_t>(k)];
            if (k > 0)
                row[k - 1] = -1.0;
            row[k] = 2.0;
            if (k + 1 < m)
                row[k + 1] = -1.0;
        }
        // The system is square and regular: factorise A itself. Its normal equations square
        // the condition number (about n^4) and lose every digit on long lines.
        CsrMatrix csr;
        auto solver = std::make_shared<SparseSolver>();
        // On failure the system stays null and the readiness flag false, so Deform refuses and the
        // next init call tries the set-up again.
        if (!rowMatToCsr(csr, A) || !solver->factorize(csr)) {
            std::printf("EndPointLaplacian_init: the factorisation failed\n");
            return;
        }
        m_laplacianSystem = solver;
    }
    // Two or three vertices count as ready without any factorised system.
    m_laplacianReady = true;
}

void CPolygon::EndPointLaplacian_Deform(Point2D start, Point2D end)
{
    DeformScratch& scratch = deformScratch();
    EndPointLaplacian_init();
    const int n = getVertexNum();
    if (n <= 1) {
        std::printf("EndPointLaplacian_Deform: num V < 2\n");
        return;
    }
    // Only lines of four or more vertices need the factorised system.
    if (!m_laplacianReady || (n > 3 && !m_laplacianSystem)) {
        std::printf("EndPointLaplacian_Deform: no factorised system, the line is kept\n");
        return;
    }
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) || !std::isfinite(end.y)) {
        std::printf("EndPointLaplacian_Deform: an end point is not finite, the line is kept\n");
        return;
    }
    // The two ends are placed as given; only the interior is solved for.
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    x[0] = start.x;
    y[0] = start.y;
    x[static_cast<size_t>(n - 1)] = end.x;
    y[static_cast<size_t>(n - 1)] = end.y;
    if (n > 3) {
        const size_t last = static_cast<size_t>(n - 3);
        std::vector<double> rx = scratch.m_lapRhsX, ry = scratch.m_lapRhsY;  // rest values with the two ends added
        // With n > 3 there are at least two rows, so the start and end terms land in different
        // entries. With a single row both would have to be added to the same entry, which is why n
        // == 3 has its own branch.
        rx[0] = scratch.m_lapDelta[0].x + start.x;
        ry[0] = scratch.m_lapDelta[0].y + start.y;
        rx[last] = scratch.m_lapDelta[last].x + end.x;
        ry[last] = scratch.m_lapDelta[last].y + end.y;
        std::vector<double> sx(static_cast<size_t>(n - 2)), sy(static_cast<size_t>(n - 2));
        // Nothing has been written to the vertices yet, so any failure here leaves the line
        // unchanged.
        if (!m_laplacianSystem->solve(rx.data(), sx.data(), 1) || !m_laplacianSystem->solve(ry.data(), sy.data(), 1) ||
            !allFinite(sx) || !allFinite(sy)) {
            std::printf("EndPointLaplacian_Deform: the solve failed, the line is kept\n");
            return;
        }
        std::copy(sx.begin(), sx.end(), x.begin() + 1);
        std::copy(sy.begin(), sy.end(), y.begin() + 1);
    } else if (n == 3) {
        // Solves 2 x1 - start - end = delta for the single interior vertex. With the rest shape
        // (0,0), (1,1), (2,0) and unmoved ends, this gives (0 + 0 + 2) / 2 = 1 and (2 + 0 + 0) / 2
        // = 1, the original middle vertex.
        x[1] = (scratch.m_lapDelta[0].x + start.x + end.x) * 0.5;
        y[1] = (scratch.m_lapDelta[0].y + start.y + end.y) * 0.5;
    }
    // Swapping puts the new coordinates in m_deformX/Y; the old buffers leave with x and y.
    m_deformX.swap(x);
    m_deformY.swap(y);
    for (int i = 0; i < n; ++i)
        m_pts[static_cast<size_t>(i)]->set(m_deformX[static_cast<size_t>(i)], m_deformY[static_cast<size_t>(i)]);
    update(true);
}

void CPolygon::deformEndPoints(const Point2D* start, const Point2D* end)
{
    // A null end point leaves the line unchanged.
    if (!start || !end)
        return;
    EndPointLaplacian_Deform(*start, *end);
}

// ---- Local frames --------------------------------------------------------------------------

namespace {

// Entry [p][q] of F G^T: axis p of F dotted with axis q of G.
double frameDot(const LocalFrame& F, int p, const LocalFrame& G, int q)
{
    // A frame holds nine values, with axis p in entries 3p, 3p+1 and 3p+2.
    return F[static_cast<size_t>(3 * p)] * G[static_cast<size_t>(3 * q)] +
           F[static_cast<size_t>(3 * p + 1)] * G[static_cast<size_t>(3 * q + 1)] +
           F[static_cast<size_t>(3 * p + 2)] * G[static_cast<size_t>(3 * q + 2)];
}

// The neighbours of vertex i on the open chain of n vertices, in order.
std::vector<int> neighbours(int i, int n)
{
    // On the chain, each end has one neighbour and each inner vertex has two, so there are 2n - 2
    // neighbour pairs in all. That count gives the 6n - 6 frame rows and the 2n - 2 edge rows in
    // the systems below.
    if (i == 0)
        return {1};
    if (i == n - 1)
        return {n - 2};
    return {i - 1, i + 1};
}

// Row weights: 1 at the ends, 1 - falloff at the vertex farthest (by arc length) from both.
std::vector<float> falloffWeights(const CPolygon& poly, float falloff)
{
    // s is the cumulative arc length and d the arc distance to the nearer end. d[0] stays 0
    // because the loop starts at 1. For three vertices one unit apart with falloff 0.5, s = 0, 1,
    // 2, d = 0, 1, 0, dmax = 1 and w = 1, 0.5, 1. When dmax is 0 (fewer than two vertices, or all
    // vertices coincident), every weight stays 1.
    const int n = poly.getVertexNum();
    std::vector<float> s(static_cast<size_t>(n), 0.0f), d(static_cast<size_t>(n), 0.0f);
    for (int i = 1; i < n; ++i)
        s[static_cast<size_t>(i)] = s[static_cast<size_t>(i - 1)] +
                                    static_cast<float>((*poly.vertexAt(i) - *poly.vertexAt(i - 1)).length());
    const float total = n > 0 ? s.back() : 0.0f;
    float dmax = 0.0f;
    for (int i = 1; i < n; ++i) {
        d[static_cast<size_t>(i)] = std::min(s[static_cast<size_t>(i)], total - s[static_cast<size_t>(i)]);
        dmax = std::max(dmax, d[static_cast<size_t>(i)]);
    }
    std::vector<float> w(static_cast<size_t>(n), 1.0f);
    if (dmax > 0.0f)
        for (int i = 0; i < n; ++i)
            w[static_cast<size_t>(i)] = 1.0f - falloff * (d[static_cast<size_t>(i)] / dmax);
    return w;
}

bool frameSystemsFit(const CPolygon& poly)
{
    const int n = poly.getVertexNum();
    // Any change of the vertex count breaks the row-count test, so the set-up is redone. A failed
    // factorisation leaves one of the systems null, which also fails the test.
    return poly.m_frameSystemReady && poly.m_frameRowCount == 6 * n - 6 &&
           static_cast<int>(poly.m_localFrames.size()) == n && poly.m_frameSystemA && poly.m_frameSystemB;
}

void setUpFrameSystems(CPolygon& poly, bool weighted)
{
    CPolygon::DeformScratch& scratch = poly.deformScratch();
    const int n = poly.getVertexNum();
    if (frameSystemsFit(poly))
        return;
    if (n < 2) {
        std::printf("LocalFrameDeform_init: num V < 2\n");
        return;
    }
    // A system that is now unfit, or frames of another count, mean the stored frames cannot be
    // taken as current.
    if (poly.m_frameSystemReady || static_cast<int>(poly.m_localFrames.size()) != n)
        poly.m_localFramesReady = false;  // frames of another vertex count
    poly.m_frameSystemReady = false;
    poly.initLocalFrames();
    // Only the build path weights rows by the falloff; init uses weight 1 everywhere.
    poly.m_frameWeights =
        weighted ? falloffWeights(poly, g_localFrameFalloff) : std::vector<float>(static_cast<size_t>(n), 1.0f);
    const auto& F = poly.m_localFrames;
    const double c1 = g_frameConstraintWeight, c2 = g_positionConstraintWeight;

    // Both matrices go straight into compressed rows, each row's columns ascending and entries of
    // magnitude at most DBL_EPSILON left out, as the conversion of row maps stores them; a vertex
    // has at most two neighbours, so the rows are known in size and order without maps.
    CsrMatrix csrA, csrB;
    // A has three rows per neighbour pair plus six end-frame rows, and one column per frame axis
    // (3i+q is axis q of vertex i). It is solved once per coordinate component. B has one row per
    // neighbour pair plus two end-position rows, and one column per vertex. It is solved once per
    // coordinate.
    csrA.nrows = 6 * n;
    csrA.ncols = 3 * n;
    csrB.nrows = 2 * n;
    csrB.ncols = n;
    csrA.rowStarts.reserve(static_cast<size_t>(csrA.nrows) + 1);
    // An A row has at most four entries (one -w and three frame products) and a B row at most two.
    csrA.colIdx.reserve(static_cast<size_t>(4 * csrA.nrows));
    csrA.values.reserve(static_cast<size_t>(4 * csrA.nrows));
    csrB.rowStarts.reserve(static_cast<size_t>(csrB.nrows) + 1);
    csrB.colIdx.reserve(static_cast<size_t>(2 * csrB.nrows));
    csrB.values.reserve(static_cast<size_t>(2 * csrB.nrows));
    csrA.rowStarts.push_back(0);
    csrB.rowStarts.push_back(0);
    auto put = [](CsrMatrix& m, int col, double v) {
        if (std::fabs(v) > DBL_EPSILON) {
            m.colIdx.push_back(col);
            m.values.push_back(v);
        }
    };
    // Closing a row records the running entry count as the next row start.
    auto endRow = [](CsrMatrix& m) { m.rowStarts.push_back(static_cast<int>(m.values.size())); };
    scratch.m_localEdges.assign(static_cast<size_t>(n), {});
    for (int i = 0; i < n; ++i) {
        const double w = poly.m_frameWeights[static_cast<size_t>(i)];
        const LocalFrame& Fi = F[static_cast<size_t>(i)];
        // For neighbour j of i, row p asks that w times (sum over q of (Fj axis p . Fi axis q)
        // times X[i][q], minus X[j][p]) be zero, keeping frame j's axes in the rest relation to
        // frame i's. Since j = i ± 1, column 3j+p lies wholly below or above the block 3i..3i+2.
        // The -w therefore goes before the block when j < i and after it when j > i, which keeps
        // the columns ascending.
        for (int j : neighbours(i, n)) {
            const LocalFrame& Fj = F[static_cast<size_t>(j)];
            for (int p = 0; p < 3; ++p) {
                if (j < i)
                    put(csrA, 3 * j + p, -w);
                for (int q = 0; q < 3; ++q)
                    put(csrA, 3 * i + q, w * frameDot(Fj, p, Fi, q));
                if (j > i)
                    put(csrA, 3 * j + p, -w);
                endRow(csrA);
            }
            // In both orders this row is w * (x[j] - x[i]), written with its smaller column first.
            put(csrB, std::min(i, j), i < j ? -w : w);
            put(csrB, std::max(i, j), i < j ? w : -w);
            endRow(csrB);
            // The rest edge from i to j is expressed in frame i's three axes. Points are 2D, so
            // only the x and y entries of each axis (0/1, 3/4, 6/7) are used.
            const Point2D e = *poly.vertexAt(j) - *poly.vertexAt(i);
            scratch.m_localEdges[static_cast<size_t>(i)].emplace_back(
                e.x * Fi[0] + e.y * Fi[1], e.x * Fi[3] + e.y * Fi[4], e.x * Fi[6] + e.y * Fi[7]);
        }
    }
    // The first and last vertices' three axes are tied to the given end frames with weight c1.
    // Deform puts c1 times those frames on the right-hand side.
    for (int k = 0; k < 3; ++k) {
        put(csrA, k, c1);
        endRow(csrA);
    }
    for (int k = 0; k < 3; ++k) {
        put(csrA, 3 * n - 3 + k, c1);
        endRow(csrA);
    }
    // The first and last vertices are tied to the given end positions with weight c2.
    put(csrB, 0, c2);
    endRow(csrB);
    put(csrB, n - 1, c2);
    endRow(csrB);

    auto sysA = std::make_shared<SparseLeastSquares>();
    auto sysB = std::make_shared<SparseLeastSquares>();
    // On failure both systems are dropped and the readiness flag stays false, so Deform refuses
    // until a later set-up succeeds.
    if (!sysA->factorize(csrA) || !sysB->factorize(csrB)) {
        std::printf("LocalFrameDeform_init: the factorisation failed\n");
        poly.m_frameSystemA.reset();
        poly.m_frameSystemB.reset();
        return;
    }
    poly.m_frameSystemA = sysA;
    poly.m_frameSystemB = sysB;
    // m_frameRowCount counts only the neighbour rows; Deform appends the six end-frame values
    // after that many zeros.
    poly.m_frameRowCount = 6 * n - 6;
    scratch.m_frameRhs0.assign(static_cast<size_t>(poly.m_frameRowCount), 0.0);
    scratch.m_frameRhs1 = scratch.m_frameRhs0;
    scratch.m_frameRhs2 = scratch.m_frameRhs0;
    scratch.m_frameSol0.assign(static_cast<size_t>(3 * n), 0.0);
    scratch.m_frameSol1 = scratch.m_frameSol0;
    scratch.m_frameSol2 = scratch.m_frameSol0;
    scratch.m_posRhsX.assign(static_cast<size_t>(2 * n), 0.0);
    scratch.m_posRhsY = scratch.m_posRhsX;
    scratch.m_posRhsZ = scratch.m_posRhsX;
    poly.m_deformX.assign(static_cast<size_t>(n), 0.0);
    poly.m_deformY = poly.m_deformX;
    poly.m_deformZ = poly.m_deformX;
    poly.m_frameSystemReady = true;
}

}  // namespace

void CPolygon::LocalFrameDeform_init()
{
    // Either path returns at once while the systems fit. The global therefore only matters when a
    // set-up is actually redone.
    if (g_localFrameRebuild) {
        LocalFrameDeform_build();
        return;
    }
    setUpFrameSystems(*this, false);
}

void CPolygon::LocalFrameDeform_build()
{
    setUpFrameSystems(*this, true);
}

// S and E are end frames laid out like LocalFrame, with S[3k+c] as component c of axis k. First A
// is solved three times, once per component c, for every vertex's axes. Each stored local edge is
// then mapped through the new axes of its vertex, and B is solved per coordinate for the
// positions, with the ends tied to (sx,sy,sz) and (ex,ey,ez).
void CPolygon::LocalFrameDeform_Deform(const double* S, const double* E, double sx, double sy, double sz, double ex,
                                       double ey, double ez)
{
    DeformScratch& scratch = deformScratch();
    const int n = getVertexNum();
    // A short line or a missing end frame returns before any set-up.
    if (n < 2 || !S || !E)
        return;
    LocalFrameDeform_init();
    if (!frameSystemsFit(*this)) {
        std::printf("LocalFrameDeform_Deform: no factorised system, the line is kept\n");
        return;
    }
    const double c1 = g_frameConstraintWeight, c2 = g_positionConstraintWeight;
    std::vector<double>* rhs[3] = {&scratch.m_frameRhs0, &scratch.m_frameRhs1, &scratch.m_frameRhs2};
    std::vector<double> sol[3];
    bool ok = true;
    for (int c = 0; c < 3; ++c) {
        std::vector<double>& r = *rhs[c];
        // The right-hand side has zeros for the neighbour rows, then the six end-frame values,
        // matching A's 6n rows.
        r.assign(static_cast<size_t>(m_frameRowCount), 0.0);
        for (int k = 0; k < 3; ++k)
            r.push_back(c1 * S[3 * k + c]);
        for (int k = 0; k < 3; ++k)
            r.push_back(c1 * E[3 * k + c]);
        sol[c].assign(static_cast<size_t>(3 * n), 0.0);
        // After the first failure, no further solves run.
        ok = ok && m_frameSystemA->solve(r.data(), sol[c].data(), 1) && allFinite(sol[c]);
    }
    if (!ok) {
        std::printf("LocalFrameDeform_Deform: the frame solve failed, the line is kept\n");
        return;
    }
    // The scratch solutions are replaced only once all three solves have succeeded.
    scratch.m_frameSol0.swap(sol[0]);
    scratch.m_frameSol1.swap(sol[1]);
    scratch.m_frameSol2.swap(sol[2]);
    auto axis = [&](int v, int k) {
        const size_t at = static_cast<size_t>(3 * v + k);
        // Axis k of vertex v is assembled from the three per-component solutions.
        return Point3D(scratch.m_frameSol0[at], scratch.m_frameSol1[at], scratch.m_frameSol2[at]);
    };
    std::vector<std::array<Point3D, 3>> axes(static_cast<size_t>(n));
    for (int v = 0; v < n; ++v)
        for (int k = 0; k < 3; ++k) {
            Point3D a = axis(v, k);
            // Axes of zero length are left as they are, so normalising never divides by zero.
            if (g_reunifyLocalFrame) {
                const double len = a.length();
                if (len > 0.0)
                    a = a / len;
            }
            axes[static_cast<size_t>(v)][static_cast<size_t>(k)] = a;
        }
    scratch.m_posRhsX.assign(static_cast<size_t>(2 * n), 0.0);
    scratch.m_posRhsY.assign(static_cast<size_t>(2 * n), 0.0);
    scratch.m_posRhsZ.assign(static_cast<size_t>(2 * n), 0.0);
    // The rows must come in the order B was built: per vertex, per neighbour in neighbours()
    // order, then the start and end rows. m_localEdges was filled in that same order.
    size_t row = 0;
    for (int i = 0; i < n; ++i) {
        const auto& edges = scratch.m_localEdges[static_cast<size_t>(i)];
        const auto& A = axes[static_cast<size_t>(i)];
        for (const Point3D& l : edges) {
            // The target edge is the local edge's components applied to frame i's new axes.
            const Point3D e = A[0] * l.x + A[1] * l.y + A[2] * l.z;
            scratch.m_posRhsX[row] = e.x;
            scratch.m_posRhsY[row] = e.y;
            scratch.m_posRhsZ[row] = e.z;
            ++row;
        }
    }
    // Here row equals 2n - 2, the first end-position row.
    scratch.m_posRhsX[row] = c2 * sx;
    scratch.m_posRhsY[row] = c2 * sy;
    scratch.m_posRhsZ[row] = c2 * sz;
    ++row;
    scratch.m_posRhsX[row] = c2 * ex;
    scratch.m_posRhsY[row] = c2 * ey;
    scratch.m_posRhsZ[row] = c2 * ez;
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n)), z(static_cast<size_t>(n));
    if (!m_frameSystemB->solve(scratch.m_posRhsX.data(), x.data(), 1) ||
        !m_frameSystemB->solve(scratch.m_posRhsY.data(), y.data(), 1) ||
        !m_frameSystemB->solve(scratch.m_posRhsZ.data(), z.data(), 1) || !allFinite(x) || !allFinite(y) ||
        !allFinite(z)) {
        std::printf("LocalFrameDeform_Deform: the position solve failed, the line is kept\n");
        return;
    }
    m_deformX.swap(x);
    m_deformY.swap(y);
    m_deformZ.swap(z);
    if (g_outTo3d) {
        m_pts3D.resize(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j)
            m_pts3D[static_cast<size_t>(j)] =
                Point3D(m_deformX[static_cast<size_t>(j)], m_deformY[static_cast<size_t>(j)], m_deformZ[static_cast<size_t>(j)]);
    }
    // The 2D output takes only x and y; the z coordinate of the solve is dropped.
    if (g_outTo2d) {
        for (int j = 0; j < n; ++j)
            m_pts[static_cast<size_t>(j)]->set(m_deformX[static_cast<size_t>(j)], m_deformY[static_cast<size_t>(j)]);
        updateScreenPoints();
        // The exact copy described the old shape; the next exact operation must rebuild it.
        m_plgValid = false;
    }
}
