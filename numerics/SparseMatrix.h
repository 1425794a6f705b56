#pragma once
// Sparse matrices as the linear systems of the workbench build them: a RowMat is filled row by
// row (one ordered map per row), then converted into the compressed-row form CsrMatrix that the
// direct solvers take.
#include <map>
#include <vector>

// A sparse matrix being filled. Column indices are zero-based and are not checked against ncols.
struct RowMat {
    std::vector<std::map<int, double>> rows;
    int ncols = 0;  // conversion refuses a matrix whose ncols is not positive

    int nrows() const { return static_cast<int>(rows.size()); }

    // Multiplies every stored value in place.
    RowMat& scale(double factor);
    // A copy with every stored value multiplied by the factor.
    RowMat scaled(double factor) const;
    // Adds the other matrix entry by entry, inserting missing entries. -1 (and no change) when the
    // row counts differ, else 0. ncols is not touched.
    int add(const RowMat& other);
};

// Compressed sparse rows. Types 2, 6 and -2 are symmetric: only the upper triangle is stored.
struct CsrMatrix {
    static constexpr int kGeneral = 11;
    static constexpr int kSymmetricIndefinite = -2;

    int nrows = 0;
    int ncols = 0;
    int mtype = kGeneral;
    bool oneBased = false;
    std::vector<double> values;
    std::vector<int> rowStarts;  // nrows + 1 entries once filled
    std::vector<int> colIdx;

    void clear();
    // Switches the index numbering in place; false (and no change) when the arrays do not carry
    // the numbering the flag claims, or the matrix was never filled.
    bool setOneBased(bool wanted);

    int base() const { return oneBased ? 1 : 0; }
    bool isSymmetricType() const { return mtype == 2 || mtype == 6 || mtype == -2; }
    // True when the arrays are consistent: nrows + 1 non-decreasing row starts beginning at the
    // base, as many values and column indices as the last row start says, columns inside
    // 0..ncols-1 (after the base) and strictly ascending within each row.
    bool isWellFormed() const;
};

// Converts M into out: zero-based, type 11, entries with |value| <= DBL_EPSILON dropped.
// When M has no positive column count it reports on stderr, empties out (so that nothing stale is
// factorised later) and returns false.
bool rowMatToCsr(CsrMatrix& out, const RowMat& M);

// dst = transpose of src. Symmetric types are copied unchanged; otherwise dst is zero-based,
// type 11 (one-based sources are accepted).
void transposeCsr(const CsrMatrix& src, CsrMatrix& dst);

// out = upper triangle (diagonal included) of L * R, which must be square (L.nrows == R.ncols and
// L.ncols == R.nrows) and zero-based. out.ncols is not set.
bool multiplyCsrUpper(const CsrMatrix& L, const CsrMatrix& R, RowMat& out);

// out = upper triangle of At * A as a type -2 matrix; out is unchanged on failure.
bool formNormalMatrix(const CsrMatrix& At, const CsrMatrix& A, CsrMatrix& out);

// y = M * x for a CSR matrix in either numbering (x has ncols values, y gets nrows values).
void multiplyCsrVector(const CsrMatrix& M, const double* x, double* y);
