#pragma once
// Least squares by rank-revealing sparse QR (SuiteSparseQR): the fallback of the synthesis for
// systems the normal equations cannot take (rank-deficient or singular ones). A rank-deficient
// system gets a basic least-squares solution (the columns QR finds dependent are set to 0).
#include "numerics/SparseMatrix.h"

// x (A.ncols values) minimises |A x - b| (b: A.nrows values). False when A is empty or malformed
// or the library fails (reported on standard error).
bool solveLeastSquaresRankRevealing(const CsrMatrix& A, const double* b, double* x);
