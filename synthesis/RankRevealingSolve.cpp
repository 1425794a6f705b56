/*
 * Solves a sparse least-squares problem A x = b with the SuiteSparseQR backslash. It copies the
 * compressed-row matrix into a CHOLMOD compressed-column matrix and b into a dense column, then
 * solves and copies the n results into x. It returns false, with a message on stderr, when the
 * input is rejected, an allocation or the solve fails, or any result is not finite.
 */
#include "synthesis/RankRevealingSolve.h"

#include <SuiteSparseQR_C.h>

#include <cmath>
#include <cstdio>
#include <vector>

bool solveLeastSquaresRankRevealing(const CsrMatrix& A, const double* b, double* x)
{
    // Input is rejected before cholmod_l_start, so no CHOLMOD state exists to finish on this path.
    if (A.nrows <= 0 || A.ncols <= 0 || !A.isWellFormed() || A.isSymmetricType() || !b || !x)
        return false;
    cholmod_common cc;
    cholmod_l_start(&cc);
    cc.print = 0;
    const long m = A.nrows, n = A.ncols;
    const size_t nnz = A.values.size();
    cholmod_sparse* S = cholmod_l_allocate_sparse(static_cast<size_t>(m), static_cast<size_t>(n), nnz, 1, 1, 0,
                                                  CHOLMOD_REAL, &cc);
    cholmod_dense* B = cholmod_l_allocate_dense(static_cast<size_t>(m), 1, static_cast<size_t>(m), CHOLMOD_REAL, &cc);
    bool ok = false;
    if (S && B) {
        // Compressed rows -> compressed columns.
        auto* Ap = static_cast<SuiteSparse_long*>(S->p);
        auto* Ai = static_cast<SuiteSparse_long*>(S->i);
        auto* Ax = static_cast<double*>(S->x);
        // Counting sort by column: count[c + 1] first holds column c's entry count, and the prefix
        // sum turns count[c] into that column's start. For example, counts 2 and 1 in two columns
        // give Ap = 0, 2, 3.
        std::vector<SuiteSparse_long> count(static_cast<size_t>(n) + 1, 0);
        const int base = A.base();
        for (size_t k = 0; k < nnz; ++k)
            ++count[static_cast<size_t>(A.colIdx[k] - base) + 1];
        for (long c = 0; c < n; ++c)
            count[static_cast<size_t>(c) + 1] += count[static_cast<size_t>(c)];
        for (long c = 0; c <= n; ++c)
            Ap[c] = count[static_cast<size_t>(c)];
        for (long r = 0; r < m; ++r)
            for (int k = A.rowStarts[static_cast<size_t>(r)] - base; k < A.rowStarts[static_cast<size_t>(r) + 1] - base; ++k) {
                const size_t c = static_cast<size_t>(A.colIdx[static_cast<size_t>(k)] - base);
                // Rows are visited in ascending order, so each column's row indices come out
                // sorted, as the allocation's sorted flag declares.
                const SuiteSparse_long dst = count[c]++;
                Ai[dst] = r;
                Ax[dst] = A.values[static_cast<size_t>(k)];
            }
        auto* Bx = static_cast<double*>(B->x);
        for (long r = 0; r < m; ++r)
            Bx[r] = b[r];
        cholmod_dense* X = SuiteSparseQR_C_backslash_default(S, B, &cc);
        if (X) {
            const auto* Xx = static_cast<const double*>(X->x);
            ok = true;
            // A non-finite entry marks failure, but every one of the n entries of x is still
            // written.
            for (long c = 0; c < n; ++c) {
                x[c] = Xx[c];
                if (!std::isfinite(x[c]))
                    ok = false;
            }
            cholmod_l_free_dense(&X, &cc);
        }
    }
    if (!ok)
        std::fprintf(stderr, "rank-revealing least squares failed (status %d)\n", cc.status);
    cholmod_l_free_sparse(&S, &cc);
    cholmod_l_free_dense(&B, &cc);
    cholmod_l_finish(&cc);
    return ok;
}
