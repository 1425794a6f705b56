/*
 * Wraps the Fortran BLAS routine ssyrk and the LAPACK routine ssyevr behind value arguments. Each
 * wrapper passes the addresses of its locals and fixed one-letter option strings with hidden
 * lengths of 1, and owns any scratch arrays the routine needs.
 */
#include "numerics/Lapack.h"

#include <cstddef>
#include <vector>

// Fortran entry points, all arguments by address, with gfortran's hidden string lengths at the end.
extern "C" {
void ssyrk_(const char* uplo, const char* trans, const int* n, const int* k, const float* alpha, const float* a,
            const int* lda, const float* beta, float* c, const int* ldc, std::size_t uploLen, std::size_t transLen);
void ssyevr_(const char* jobz, const char* range, const char* uplo, const int* n, float* a, const int* lda,
             const float* vl, const float* vu, const int* il, const int* iu, const float* abstol, int* m, float* w,
             float* z, const int* ldz, int* isuppz, float* work, const int* lwork, int* iwork, const int* liwork,
             int* info, std::size_t jobzLen, std::size_t rangeLen, std::size_t uploLen);
}

namespace numerics {

void ssyrkUpper(int n, int k, float alpha, const float* A, int lda, float beta, float* C, int ldc)
{
    // Upper triangle, no transpose: C = alpha*A*A' + beta*C, with A n x k.
    ssyrk_("U", "N", &n, &k, &alpha, A, &lda, &beta, C, &ldc, 1, 1);
}

int ssyevrByIndex(int n, float* A, int lda, int il, int iu, int& found, float* w, float* z, int ldz)
{
    std::vector<int> isuppz(2 * static_cast<std::size_t>(n));
    // The workspaces are sized up front at 26n and 10n rather than by a workspace query, so one
    // call does the work.
    const int lwork = 26 * n;
    const int liwork = 10 * n;
    std::vector<float> work(static_cast<std::size_t>(lwork));
    std::vector<int> iwork(static_cast<std::size_t>(liwork));
    const float vl = 0.0f;
    // vl and vu are read only when range is "V"; with range "I" they are placeholders. abstol 0
    // lets LAPACK use its default tolerance.
    const float vu = 0.0f;
    const float abstol = 0.0f;
    int info = 0;
    found = 0;
    ssyevr_("V", "I", "U", &n, A, &lda, &vl, &vu, &il, &iu, &abstol, &found, w, z, &ldz, isuppz.data(), work.data(),
            &lwork, iwork.data(), &liwork, &info, 1, 1, 1);
    return info;
}

}  // namespace numerics
