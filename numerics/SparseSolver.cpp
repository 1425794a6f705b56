/*
 * Factorises a held CsrMatrix with CHOLMOD (types -2 and 2, upper triangle stored) or UMFPACK
 * (types 11 and 1) and then solves with the factor. factorize copies or reuses the held matrix and
 * calls factorizeHeld, which checks the arrays, runs the symbolic analysis and then
 * factorizeNumeric. Only full success stores the library state in m_native and adds it to a
 * process-wide count that release takes back. refactorize keeps the symbolic analysis when the new
 * matrix has the same type and pattern, and solveNear refines a solution for such a matrix using
 * the existing factor. SparseLeastSquares forms the upper half of At * A and solves the normal
 * equations through an inner SparseSolver.
 */
#include "numerics/SparseSolver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstring>
#include <vector>

#include <cholmod.h>
#include <umfpack.h>

#include "numerics/NumericsGlobals.h"

namespace {

// Counts the solvers holding a factorisation. It rises at the end of a successful factorizeHeld
// and falls in release only while m_factorized is set, so the two stay paired.
std::atomic<int> g_liveFactorizations{0};

void reportFailure(const char* format, int code)
{
    std::printf(format, code);
    std::fflush(stdout);
}

// A factorisation whose pivots span more than this ratio (UMFPACK: min |U_ii| / max |U_ii|;
// CHOLMOD: (min L_ii / max L_ii)^2, a lower bound of the reciprocal condition number) comes from a
// matrix that is singular up to rounding: the libraries only flag pivots that are exactly zero, and
// solving with rounding-level pivots gives answers of magnitude 1e14 and more. Measured: matrices
// singular in exact arithmetic gave 5e-15 to 1.1e-14; the program's systems 1e-2 and above.
constexpr double kSingularRcond = 1e-13;

bool usesCholmod(int mtype)
{
    // Symmetric types, whose stored upper triangle CHOLMOD reads as a lower one.
    return mtype == -2 || mtype == 2;
}

bool usesUmfpack(int mtype)
{
    // Unsymmetric types; factorizeHeld refuses any type outside these four with error -1.
    return mtype == 11 || mtype == 1;
}

}  // namespace

// The library state of one factorisation.
struct SparseSolver::Native {
    // Set by startCholmod, so that free calls cholmod_finish only after cholmod_start.
    bool cholmodStarted = false;
    cholmod_common common;
    cholmod_factor* factor = nullptr;
    // Opaque UMFPACK objects from the symbolic and numerical steps; free releases each one and
    // sets it to null.
    void* symbolic = nullptr;
    void* numeric = nullptr;
    // control is filled by umfpack_di_defaults before use; info receives statistics, of which
    // factorizeNumeric reads UMFPACK_RCOND.
    double control[UMFPACK_CONTROL];
    double info[UMFPACK_INFO];

    // A CHOLMOD view of the held matrix: compressed upper rows = compressed lower columns.
    static cholmod_sparse lowerView(CsrMatrix& m)
    {
        cholmod_sparse s;
        // Zeroed first, so every field not set below is null or zero.
        std::memset(&s, 0, sizeof s);
        s.nrow = static_cast<size_t>(m.nrows);
        s.ncol = static_cast<size_t>(m.nrows);
        s.nzmax = m.values.size();
        // The view borrows the matrix's arrays, so m must not be resized or destroyed while
        // CHOLMOD uses it. Row starts of the upper rows are the column starts of the lower columns
        // of the same symmetric matrix, hence stype -1.
        s.p = m.rowStarts.data();
        s.i = m.colIdx.data();
        s.x = m.values.data();
        s.stype = -1;
        s.itype = CHOLMOD_INT;
        s.xtype = CHOLMOD_REAL;
        s.dtype = CHOLMOD_DOUBLE;
        // This holds because factorizeHeld accepts only matrices whose columns ascend strictly
        // within each row.
        s.sorted = 1;
        s.packed = 1;
        return s;
    }

    void startCholmod()
    {
        cholmod_start(&common);
        // CHOLMOD's own printing follows the program-wide message level.
        common.print = g_sparseSolverMessageLevel;
        cholmodStarted = true;
    }

    void free()
    {
        // The factor is freed while common is still started, because freeing goes through it. Each
        // handle is nulled afterwards, so a second call to free does nothing.
        if (factor) {
            cholmod_free_factor(&factor, &common);
            factor = nullptr;
        }
        if (cholmodStarted) {
            cholmod_finish(&common);
            cholmodStarted = false;
        }
        if (symbolic) {
            umfpack_di_free_symbolic(&symbolic);
            symbolic = nullptr;
        }
        if (numeric) {
            umfpack_di_free_numeric(&numeric);
            numeric = nullptr;
        }
    }

    ~Native() { free(); }
};

SparseSolver::SparseSolver() = default;

SparseSolver::SparseSolver(const CsrMatrix& A) : m_m(A) {}

SparseSolver::~SparseSolver()
{
    release();
}

// Copies only the held matrix; the copy has no library state and must be factorised on its own.
SparseSolver::SparseSolver(const SparseSolver& other) : m_m(other.m_m) {}

SparseSolver& SparseSolver::operator=(const SparseSolver& other)
{
    if (this != &other) {
        // Releasing first takes any counted factorisation of this object out of the count before
        // its matrix is replaced; type, order and error are then reset.
        release();
        m_m = other.m_m;
        m_mtype = CsrMatrix::kGeneral;
        m_n = 0;
        m_error = 0;
    }
    return *this;
}

int SparseSolver::liveFactorizations()
{
    return g_liveFactorizations.load();
}

void SparseSolver::release()
{
    if (m_factorized)
        g_liveFactorizations.fetch_sub(1);
    if (m_native)
        m_native->free();
    m_native.reset();
    m_factorized = false;
    m_nrhs = 1;
}

bool SparseSolver::factorize(const CsrMatrix& A)
{
    // Releasing first means a failed call leaves no factor of the previous matrix behind.
    release();
    if (&A != &m_m)
        m_m = A;
    return factorizeHeld();
}

bool SparseSolver::factorize()
{
    release();
    return factorizeHeld();
}

bool SparseSolver::factorizeHeld()
{
    // The libraries read zero-based arrays.
    if (m_m.oneBased && !m_m.rowStarts.empty() && m_m.rowStarts[0] == 1)
        m_m.setOneBased(false);
    m_error = 0;
    m_mtype = m_m.mtype;
    // m_n comes from the row-start array, not from nrows, and is checked against nrows next; it
    // stays set even when the matrix is refused.
    m_n = m_m.rowStarts.empty() ? 0 : static_cast<int>(m_m.rowStarts.size()) - 1;
    // Inconsistent arrays (a matrix never filled, counts that disagree, indices out of range or
    // out of order) are refused without a message.
    if (m_m.oneBased || m_m.rowStarts.empty() || m_n != m_m.nrows || !m_m.isWellFormed())
        return false;

    applyBlasThreadPolicy();
    // Built locally and moved into m_native only after both steps succeed; on any early return its
    // destructor frees whatever was allocated.
    auto native = std::make_unique<Native>();

    if (usesCholmod(m_mtype)) {
        native->startCholmod();
        cholmod_common& cc = native->common;
        // Both libraries need a square matrix; a non-square one gets each library's own
        // invalid-matrix code.
        if (m_m.ncols != m_n) {
            m_error = CHOLMOD_INVALID;
            reportFailure("\nERROR during symbolic factorization: %d", m_error);
            return false;
        }
        cholmod_sparse view = Native::lowerView(m_m);
        native->factor = cholmod_analyze(&view, &cc);
        if (!native->factor || cc.status < CHOLMOD_OK) {
            // A null factor with a non-negative status still fails, reported as CHOLMOD_INVALID.
            m_error = cc.status < CHOLMOD_OK ? cc.status : CHOLMOD_INVALID;
            reportFailure("\nERROR during symbolic factorization: %d", m_error);
            return false;
        }
    } else if (usesUmfpack(m_mtype)) {
        umfpack_di_defaults(native->control);
        native->control[UMFPACK_PRL] = g_sparseSolverMessageLevel;
        if (m_m.ncols != m_n) {
            m_error = UMFPACK_ERROR_invalid_matrix;
            reportFailure("\nERROR during symbolic factorization: %d", m_error);
            return false;
        }
        const int* Ap = m_m.rowStarts.data();
        const int* Ai = m_m.colIdx.data();
        const double* Ax = m_m.values.data();
        // UMFPACK reads compressed columns, so it receives the transpose of the held matrix; solve
        // makes up for this with UMFPACK_At.
        const int status = umfpack_di_symbolic(m_n, m_n, Ap, Ai, Ax, &native->symbolic, native->control, native->info);
        if (status != UMFPACK_OK) {
            m_error = status;
            reportFailure("\nERROR during symbolic factorization: %d", m_error);
            return false;
        }
    } else {
        m_error = -1;
        reportFailure("\nERROR during symbolic factorization: %d", m_error);
        return false;
    }
    if (!factorizeNumeric(*native))
        return false;

    // m_native, m_factorized and the count change together, and only here.
    m_native = std::move(native);
    m_factorized = true;
    g_liveFactorizations.fetch_add(1);
    return true;
}

// The numerical factorisation of the held matrix on the analysis in native (a factor from an
// earlier numerical factorisation is replaced).
bool SparseSolver::factorizeNumeric(Native& native)
{
    if (usesCholmod(m_mtype)) {
        cholmod_common& cc = native.common;
        cholmod_sparse view = Native::lowerView(m_m);
        const int ok = cholmod_factorize(&view, native.factor, &cc);
        // minor below n means the factorisation stopped at a column that was not positive
        // definite.
        if (!ok || cc.status != CHOLMOD_OK || native.factor->minor < native.factor->n) {
            m_error = cc.status != CHOLMOD_OK ? cc.status : CHOLMOD_NOT_POSDEF;
            reportFailure("\nERROR during numerical factorization: %d", m_error);
            return false;
        }
        const double rcond = cholmod_rcond(native.factor, &cc);
        // Written as !(rcond >= limit) so that a NaN estimate is refused too; 5e-15 is refused and
        // 1e-2 accepted. An empty matrix skips the test.
        if (m_n > 0 && !(rcond >= kSingularRcond)) {
            m_error = CHOLMOD_NOT_POSDEF;
            reportFailure("\nERROR during numerical factorization: %d", m_error);
            return false;
        }
        return true;
    }
    // A previous numeric object is freed before umfpack_di_numeric allocates a new one, whereas
    // cholmod_factorize refills its factor in place.
    if (native.numeric)
        umfpack_di_free_numeric(&native.numeric);
    const int status = umfpack_di_numeric(m_m.rowStarts.data(), m_m.colIdx.data(), m_m.values.data(),
                                          native.symbolic, &native.numeric, native.control, native.info);
    if (status != UMFPACK_OK) {
        // UMFPACK_WARNING_singular_matrix included: a singular matrix has no solution to give.
        m_error = status;
        reportFailure("\nERROR during numerical factorization: %d", m_error);
        return false;
    }
    const double rcond = native.info[UMFPACK_RCOND];
    if (m_n > 0 && !(rcond >= kSingularRcond)) {
        m_error = UMFPACK_WARNING_singular_matrix;
        reportFailure("\nERROR during numerical factorization: %d", m_error);
        return false;
    }
    return true;
}

bool SparseSolver::keepsAnalysisFor(const CsrMatrix& A) const
{
    // The held matrix itself is excluded, so it goes through factorize, which does not copy it
    // onto itself.
    return m_factorized && m_native && &A != &m_m && A.mtype == m_mtype && !A.oneBased && A.nrows == m_n &&
           A.ncols == m_n && A.rowStarts == m_m.rowStarts && A.colIdx == m_m.colIdx && A.isWellFormed();
}

bool SparseSolver::refactorize(const CsrMatrix& A)
{
    if (!keepsAnalysisFor(A))
        return factorize(A);
    // The structure is identical, so only the values are copied.
    m_m.values = A.values;
    return factorizeNumericHeld();
}

bool SparseSolver::refactorize(CsrMatrix&& A)
{
    if (&A == &m_m)
        return factorize();
    if (!keepsAnalysisFor(A)) {
        // The old factor is released before the move, so it is never paired with the new matrix; A
        // is cleared, leaving the caller's object empty.
        release();
        m_m = std::move(A);
        A.clear();
        return factorizeHeld();
    }
    m_m.values = std::move(A.values);
    A.clear();
    return factorizeNumericHeld();
}

bool SparseSolver::factorizeNumericHeld()
{
    m_error = 0;
    applyBlasThreadPolicy();
    // Reuses the symbolic analysis in m_native. On failure all state is released, so the solver
    // holds no factor of values it no longer has.
    if (!factorizeNumeric(*m_native)) {
        release();
        return false;
    }
    return true;
}

bool SparseSolver::solve(const double* b, double* x, int nrhs)
{
    if (!m_factorized || !m_native || nrhs < 0 || (nrhs > 0 && (!b || !x)))
        return false;
    m_nrhs = nrhs;
    m_error = 0;
    // With nothing to solve, the call succeeds without touching x.
    if (nrhs == 0 || m_n == 0)
        return true;
    applyBlasThreadPolicy();
    const size_t n = static_cast<size_t>(m_n);

    if (usesCholmod(m_mtype)) {
        cholmod_common& cc = m_native->common;
        // B wraps b without copying it: column-major with leading dimension n, so column k starts
        // at b + k * n. One call solves every column and returns a new dense X, which is copied
        // into x and then freed.
        cholmod_dense B;
        std::memset(&B, 0, sizeof B);
        B.nrow = n;
        B.ncol = static_cast<size_t>(nrhs);
        B.nzmax = n * B.ncol;
        B.d = n;
        B.x = const_cast<double*>(b);  // read only
        B.xtype = CHOLMOD_REAL;
        B.dtype = CHOLMOD_DOUBLE;
        cholmod_dense* X = cholmod_solve(CHOLMOD_A, m_native->factor, &B, &cc);
        if (!X || cc.status < CHOLMOD_OK) {
            m_error = cc.status < CHOLMOD_OK ? cc.status : CHOLMOD_INVALID;
            if (X)
                cholmod_free_dense(&X, &cc);
            reportFailure("\nERROR during solution: %d", m_error);
            return false;
        }
        std::memcpy(x, X->x, sizeof(double) * n * static_cast<size_t>(nrhs));
        cholmod_free_dense(&X, &cc);
        return true;
    }

    // UMFPACK wants the right-hand side and the solution apart.
    std::vector<double> bCopy;
    // b and x may be the same array; b is copied in that case because each solve writes x while it
    // reads b.
    if (b == x) {
        bCopy.assign(b, b + n * static_cast<size_t>(nrhs));
        b = bCopy.data();
    }
    // The held compressed rows are the compressed columns of the transpose: solve At' x = b.
    const int* Ap = m_m.rowStarts.data();
    const int* Ai = m_m.colIdx.data();
    const double* Ax = m_m.values.data();
    // One column per call; for n = 3 and nrhs = 2, the second column starts at offset 3 in both b
    // and x.
    for (int k = 0; k < nrhs; ++k) {
        const int status = umfpack_di_solve(UMFPACK_At, Ap, Ai, Ax, x + k * n, b + k * n, m_native->numeric,
                                            m_native->control, m_native->info);
        if (status != UMFPACK_OK) {
            m_error = status;
            reportFailure("\nERROR during solution: %d", m_error);
            return false;
        }
    }
    return true;
}

bool SparseSolver::solveNear(const CsrMatrix& A, const double* b, double* x, int maxCorrections)
{
    // Works only for UMFPACK types and a matrix with the held pattern, whose values may differ
    // from the factorised ones. b must differ from x, because b is read again for every residual.
    if (!m_factorized || !m_native || !b || !x || b == x || A.mtype != m_mtype || !usesUmfpack(m_mtype) ||
        A.oneBased || A.nrows != m_n || A.ncols != m_n || A.rowStarts != m_m.rowStarts || A.colIdx != m_m.colIdx)
        return false;
    const std::size_t n = static_cast<std::size_t>(m_n);
    if (n == 0)
        return true;
    // Infinity norms: normA is the largest absolute row sum of A, and normB is the largest |b_i|.
    double normA = 0.0, normB = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double row = 0.0;
        for (int k = A.rowStarts[i]; k < A.rowStarts[i + 1]; ++k)
            row += std::fabs(A.values[k]);
        normA = std::max(normA, row);
        normB = std::max(normB, std::fabs(b[i]));
    }
    if (!std::isfinite(normA))
        return false;
    if (!solve(b, x))
        return false;
    std::vector<double> r(n), dx(n);
    // Starts infinite, so the rate test cannot stop the first correction.
    double previous = std::numeric_limits<double>::infinity();
    for (int step = 0;; ++step) {
        multiplyCsrVector(A, x, r.data());
        double normR = 0.0, normX = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            r[i] = b[i] - r[i];
            normR = std::max(normR, std::fabs(r[i]));
            normX = std::max(normX, std::fabs(x[i]));
        }
        if (!std::isfinite(normR) || !std::isfinite(normX))
            return false;
        // Example: normA 10, normX 1 and normB 1 give a target of 1.1e-13.
        const double target = 1e-14 * (normA * normX + normB);
        if (normR <= target)
            return true;
        // Give up as soon as the rate seen so far (a digit per correction at least) would not
        // reach the target within maxCorrections: a refactorisation is cheaper then.
        if (step >= maxCorrections || normR > 0.1 * previous)
            return false;
        // The log ratio estimates how many more corrections the last reduction rate needs.
        // Example: previous 1e-6, normR 1e-8 and target 1e-14 give 6 / 2 = 3 more; at step 1 with
        // maxCorrections 3 that makes 4 > 3, so it stops.
        if (step > 0 && step + std::log(target / normR) / std::log(normR / previous) > maxCorrections)
            return false;
        previous = normR;
        // The correction uses the factor of the held matrix against the residual of A.
        if (!solve(r.data(), dx.data()))
            return false;
        for (std::size_t i = 0; i < n; ++i)
            x[i] += dx[i];
    }
}

bool SparseLeastSquares::factorize(const CsrMatrix& A)
{
    // Drop the previous factorisation whatever happens below: a failed call must not leave the
    // old factor paired with the new At.
    m_solver.release();
    transposeCsr(A, m_At);
    // Writes the upper triangle of At * A, of type -2, straight into the inner solver's held
    // matrix, so CHOLMOD factorises it.
    if (!formNormalMatrix(m_At, A, m_solver.m_m)) {
        m_solver.m_m.clear();
        return false;
    }
    return m_solver.factorize();
}

bool SparseLeastSquares::solve(const double* b, double* x, int nrhs)
{
    if (!m_solver.isFactorized() || nrhs < 0 || (nrhs > 0 && (!b || !x)))
        return false;
    // n is the column count of A and the order of the normal matrix, and m is A's row count. For a
    // 5 x 3 A, each right-hand side takes 5 values of b and gives 3 of x.
    const int n = m_At.nrows;
    const int m = m_At.ncols;
    // Refuses to solve when At and the factor come from matrices of different sizes.
    if (n != m_solver.order())
        return false;
    std::vector<double> y(static_cast<size_t>(n) * static_cast<size_t>(nrhs), 0.0);
    // y = At * b is formed column by column, and then (At A) x = y is solved.
    for (int k = 0; k < nrhs; ++k)
        multiplyCsrVector(m_At, b + static_cast<size_t>(k) * m, y.data() + static_cast<size_t>(k) * n);
    return m_solver.solve(y.data(), x, nrhs);
}

bool solveSparseSystem(const CsrMatrix& A, const double* b, double* x, int nrhs)
{
    // A local solver: its destructor releases the factor and its place in the count on every
    // return.
    SparseSolver solver(A);
    if (!solver.factorize())
        return false;
    return solver.solve(b, x, nrhs);
}

bool solveLeastSquares(const CsrMatrix& A, const double* b, double* x, int nrhs)
{
    SparseLeastSquares lsq;
    if (!lsq.factorize(A))
        return false;
    return lsq.solve(b, x, nrhs);
}
