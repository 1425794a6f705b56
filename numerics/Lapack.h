#pragma once
// The single-precision BLAS/LAPACK routines the analysis uses, behind plain C++ signatures.
// The Fortran symbols are declared in Lapack.cpp only.

namespace numerics {

// C = alpha * A * A' + beta * C on the upper triangle; A is n x k, column-major.
void ssyrkUpper(int n, int k, float alpha, const float* A, int lda, float beta, float* C, int ldc);

// Eigenvalues il..iu (1-based, ascending) and their eigenvectors of the symmetric n x n matrix A
// (upper triangle read, A overwritten). Returns LAPACK's info; found receives the count.
int ssyevrByIndex(int n, float* A, int lda, int il, int iu, int& found, float* w, float* z, int ldz);

}  // namespace numerics
