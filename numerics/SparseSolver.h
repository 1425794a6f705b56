#pragma once
// Direct solution of sparse systems: SparseSolver factorises a square CsrMatrix once and solves
// for any number of right-hand sides; SparseLeastSquares solves A x ~ b in the least-squares sense
// through the normal equations At A x = At b.
//
// Matrix types: 11 (and 1) are general square matrices, factorised by UMFPACK (the compressed
// rows read as the compressed columns of the transpose, solved with the transposed system); -2
// (and 2) hold the upper triangle of a symmetric matrix, factorised by CHOLMOD (compressed upper
// rows are the compressed lower columns of the same matrix). A singular matrix (UMFPACK) or one
// that is not positive definite (CHOLMOD) is a failed numerical factorisation, and so is one that
// is singular up to rounding (pivots spanning more than a ratio of 1e13).
//
// Failures are printed on standard output, without a trailing newline:
//   "\nERROR during symbolic factorization: %d"  analysis refused the matrix
//   "\nERROR during numerical factorization: %d" singular / not positive definite
//   "\nERROR during solution: %d"
// with the library's status code (UMFPACK's or CHOLMOD's; -1 for a matrix type no library
// here handles).
#include <memory>

#include "numerics/SparseMatrix.h"

class SparseLeastSquares;

class SparseSolver {
public:
    SparseSolver();
    explicit SparseSolver(const CsrMatrix& A);
    ~SparseSolver();
    // Copies take the matrix, not the factorisation: a copy must be factorised before solving.
    SparseSolver(const SparseSolver& other);
    SparseSolver& operator=(const SparseSolver& other);

    // Analysis and numerical factorisation of A (copied into the solver) or of the matrix held.
    // A factorisation held before is released first.
    bool factorize(const CsrMatrix& A);
    bool factorize();
    // Factorises A, keeping the analysis of the factorisation held when A has the held matrix's
    // type, order and pattern (the same row starts and column indices): only the numerical
    // factorisation is redone then, which gives the same factors as a fresh factorize(A).
    // Otherwise the same as factorize(A). A failure leaves no factorisation held.
    bool refactorize(const CsrMatrix& A);
    // The same, taking A's arrays instead of copying them (A is left empty).
    bool refactorize(CsrMatrix&& A);
    // Solves A x = b (one right-hand side) for a matrix A with the held matrix's type, order and
    // pattern but other values, using the held factorisation as a preconditioner: x starts from
    // the held solve and is corrected with it until the residual is at rounding level,
    //   |b - A x|inf <= 1e-14 (|A|inf |x|inf + |b|inf),
    // so that x agrees with a fresh factorisation of A up to rounding. false, with x unspecified,
    // when A does not fit the factorisation held or the corrections do not reach that within
    // maxCorrections steps (the caller then refactorises A); the held factorisation is kept.
    // General matrices (UMFPACK) only: false for the symmetric types.
    bool solveNear(const CsrMatrix& A, const double* b, double* x, int maxCorrections);
    // Solves for nrhs right-hand sides: b and x hold nrhs blocks of n values. false when no
    // factorisation is held (nothing is written to x then).
    bool solve(const double* b, double* x, int nrhs = 1);
    // Frees the factorisation, if any.
    void release();

    bool isFactorized() const { return m_factorized; }
    // The solver's own copy of the matrix (zero-based once factorised).
    const CsrMatrix& matrix() const { return m_m; }
    int order() const { return m_n; }
    int lastError() const { return m_error; }
    int lastRhsCount() const { return m_nrhs; }

    // Number of library factorisations alive in the process (every solver together); lets tests
    // see that a factorisation is freed when it is replaced or released.
    static int liveFactorizations();

private:
    friend class SparseLeastSquares;
    struct Native;

    bool factorizeHeld();
    bool factorizeNumeric(Native& native);
    // True when A can be factorised on the analysis held (same type, order and pattern).
    bool keepsAnalysisFor(const CsrMatrix& A) const;
    // The numerical factorisation of the held matrix's new values on the analysis held.
    bool factorizeNumericHeld();

    CsrMatrix m_m;
    bool m_factorized = false;
    int m_mtype = CsrMatrix::kGeneral;
    int m_n = 0;
    int m_nrhs = 1;
    int m_error = 0;
    std::unique_ptr<Native> m_native;
};

class SparseLeastSquares {
public:
    SparseLeastSquares() = default;
    SparseLeastSquares(const SparseLeastSquares&) = default;  // unfactorised copy, as SparseSolver
    SparseLeastSquares& operator=(const SparseLeastSquares&) = default;

    // Stores At and factorises the upper triangle of At A (type -2). A must be zero-based. Any
    // previous factorisation is dropped first, also when this call fails.
    bool factorize(const CsrMatrix& A);
    // b: nrhs blocks of m values (one per equation); x: nrhs blocks of n values (one per
    // unknown). false when no factorisation is held.
    bool solve(const double* b, double* x, int nrhs = 1);

    bool isFactorized() const { return m_solver.isFactorized(); }
    const CsrMatrix& transposed() const { return m_At; }
    const SparseSolver& solver() const { return m_solver; }

private:
    CsrMatrix m_At;
    SparseSolver m_solver;
};

// One-shot forms: factorise, solve when that succeeded, release.
bool solveSparseSystem(const CsrMatrix& A, const double* b, double* x, int nrhs = 1);
bool solveLeastSquares(const CsrMatrix& A, const double* b, double* x, int nrhs = 1);
