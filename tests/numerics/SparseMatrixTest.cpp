/*
 * Exercises the sparse storage types. RowMat holds per-row maps from column to value plus a column
 * count; CsrMatrix holds compressed row arrays with a type code and a 0/1-based flag. Tests build
 * RowMats from dense tables, convert them with rowMatToCsr and compare the three CSR arrays
 * exactly. They then cover numbering switches, transposition, the normal matrix At A kept as its
 * upper triangle, and matrix-vector products. Several tests check that refused input reports its
 * error as stated and leaves the output in a stated state.
 */
#include "numerics/SparseMatrix.h"

#include <gtest/gtest.h>

#include "tests/common/TestUtil.h"

namespace {

using Ints = std::vector<int>;
using Doubles = std::vector<double>;

// Zeros are left out of the maps; the column count comes from the first row, and an empty table
// gives zero columns.
RowMat fromDense(const std::vector<Doubles>& dense)
{
    RowMat M;
    M.ncols = dense.empty() ? 0 : static_cast<int>(dense[0].size());
    M.rows.resize(dense.size());
    for (size_t i = 0; i < dense.size(); ++i)
        for (size_t j = 0; j < dense[i].size(); ++j)
            if (dense[i][j] != 0)
                M.rows[i][static_cast<int>(j)] = dense[i][j];
    return M;
}

// Marks the running test as failed, without stopping it, when conversion is refused.
CsrMatrix csrOf(const std::vector<Doubles>& dense)
{
    CsrMatrix C;
    EXPECT_TRUE(rowMatToCsr(C, fromDense(dense)));
    return C;
}

void expectArrays(const CsrMatrix& C, const Ints& rowStarts, const Ints& colIdx, const Doubles& values)
{
    EXPECT_EQ(C.rowStarts, rowStarts);
    EXPECT_EQ(C.colIdx, colIdx);
    EXPECT_EQ(C.values, values);
}

TEST(RowMatToCsr, KeepsRowOrderAscendingColumnsAndDropsTinyEntries)
{
    RowMat M;
    M.ncols = 4;
    M.rows.resize(4);
    M.rows[0][3] = 1.5;
    M.rows[0][0] = -2.0;
    M.rows[0][1] = 0.0;      // explicit zero
    M.rows[0][2] = 2.2e-16;  // below DBL_EPSILON
    // row 1 stays empty
    M.rows[2][1] = -2.2e-16;
    M.rows[2][2] = 3e-16;  // above DBL_EPSILON: kept
    M.rows[3][0] = 7.0;

    CsrMatrix C;
    ASSERT_TRUE(rowMatToCsr(C, M));
    EXPECT_EQ(C.nrows, 4);
    EXPECT_EQ(C.ncols, 4);
    // A fresh conversion has type 11, the type the transposition tests treat as a general matrix,
    // and zero-based numbering.
    EXPECT_EQ(C.mtype, 11);
    EXPECT_FALSE(C.oneBased);
    // Entries whose magnitude is at or below about DBL_EPSILON are dropped in either sign. The
    // empty row repeats its start (2, 2). Row 0 comes out in ascending column order although it
    // was filled out of order.
    expectArrays(C, {0, 2, 2, 3, 4}, {0, 3, 2, 0}, {-2.0, 1.5, 3e-16, 7.0});
}

TEST(RowMatToCsr, MatrixWithoutRowsHasOneRowStart)
{
    RowMat M;
    M.ncols = 1;
    CsrMatrix C;
    ASSERT_TRUE(rowMatToCsr(C, M));
    EXPECT_EQ(C.nrows, 0);
    // With no rows, the row-start array still holds its closing entry 0, so its size is the row
    // count plus one.
    expectArrays(C, {0}, {}, {});
}

TEST(RowMatToCsr, MissingColumnCountIsReportedAndLeavesNothingStale)
{
    CsrMatrix C = csrOf({{1, 2}, {3, 4}});
    RowMat M;
    M.rows.resize(2);
    M.rows[0][0] = 1.0;
    qmtest::StderrCapture err;
    // ncols is never set on M, and conversion fails with a message on standard error.
    EXPECT_FALSE(rowMatToCsr(C, M));
    EXPECT_EQ(err.take(), "\nnumber of column not specified in the RowMat, exit!");
    // The earlier matrix must not survive to be factorised as if it were this one.
    EXPECT_EQ(C.nrows, 0);
    EXPECT_TRUE(C.rowStarts.empty());
    EXPECT_TRUE(C.values.empty());
}

TEST(RowMat, AddMergesRowsAndRefusesDifferentRowCounts)
{
    RowMat a, b;
    a.rows.resize(1);
    a.ncols = 8;
    a.rows[0][5] = 1.0;
    a.rows[0][7] = 2.0;
    b.rows.resize(1);
    b.ncols = 3;
    b.rows[0][1] = 10.0;
    b.rows[0][5] = 0.5;
    // Entries are summed per column (column 5: 1.0 + 0.5) or inserted (column 1), and the receiver
    // keeps its own column count 8 even though b has 3.
    EXPECT_EQ(a.add(b), 0);
    EXPECT_EQ(a.ncols, 8);
    EXPECT_EQ(a.rows[0], (std::map<int, double>{{1, 10.0}, {5, 1.5}, {7, 2.0}}));

    RowMat three, four;
    three.rows.resize(3);
    three.rows[2][0] = 4.0;
    four.rows.resize(4);
    four.rows[0][0] = 1.0;
    // Differing row counts return -1 and leave the receiver untouched.
    EXPECT_EQ(three.add(four), -1);
    EXPECT_EQ(three.rows.size(), 3u);
    EXPECT_EQ(three.rows[0].size(), 0u);
    EXPECT_EQ(three.rows[2].at(0), 4.0);

    RowMat e1, e2;
    // Two RowMats without rows add successfully.
    EXPECT_EQ(e1.add(e2), 0);
}

TEST(RowMat, ScaledCopiesAndScaleWorksInPlace)
{
    RowMat M = fromDense({{1, 0, 2}, {0, -3, 0}});
    RowMat zero = M.scaled(0.0);
    EXPECT_EQ(zero.ncols, 3);
    EXPECT_EQ(zero.rows[0].size(), 2u);  // entries kept, with value 0
    EXPECT_EQ(zero.rows[0].at(2), 0.0);
    EXPECT_EQ(M.rows[0].at(2), 2.0);  // source unchanged
    CsrMatrix C;
    ASSERT_TRUE(rowMatToCsr(C, zero));
    // The conversion drops the zero entries of the scaled copy, leaving two empty rows.
    expectArrays(C, {0, 0, 0}, {}, {});

    M.scale(2.0);
    EXPECT_EQ(M.rows[1].at(1), -6.0);
}

TEST(CsrNumbering, SwitchesOnceAndRefusesContradictingFlag)
{
    CsrMatrix C = csrOf({{1, 0, 2}, {0, 3, 0}});
    // Switching to the numbering already in force succeeds and changes nothing.
    EXPECT_TRUE(C.setOneBased(false));
    expectArrays(C, {0, 2, 3}, {0, 2, 1}, {1, 2, 3});
    EXPECT_TRUE(C.setOneBased(true));
    EXPECT_TRUE(C.setOneBased(true));
    // Going to one-based adds 1 to every row start and column index; the values stay as they are.
    expectArrays(C, {1, 3, 4}, {1, 3, 2}, {1, 2, 3});
    EXPECT_TRUE(C.oneBased);
    EXPECT_TRUE(C.setOneBased(false));
    expectArrays(C, {0, 2, 3}, {0, 2, 1}, {1, 2, 3});

    CsrMatrix liar = C;
    liar.oneBased = true;  // arrays still count from 0
    // The flag and the arrays disagree, so the switch is refused and the arrays are left
    // unchanged.
    EXPECT_FALSE(liar.setOneBased(false));
    EXPECT_EQ(liar.rowStarts, C.rowStarts);

    CsrMatrix empty;  // never filled: no row starts
    // A matrix with no row starts cannot be renumbered.
    EXPECT_FALSE(empty.setOneBased(true));
}

TEST(TransposeCsr, GeneralMatrixFromEitherNumbering)
{
    CsrMatrix C = csrOf({{1, 0, 2}, {0, 3, 0}});
    CsrMatrix T;
    transposeCsr(C, T);
    EXPECT_EQ(T.nrows, 3);
    EXPECT_EQ(T.ncols, 2);
    // The 2 x 3 matrix becomes 3 x 2: column 0 of C (1 in row 0) becomes row 0, column 1 (3 in row
    // 1) becomes row 1, and column 2 (2 in row 0) becomes row 2.
    expectArrays(T, {0, 1, 2, 3}, {0, 1, 0}, {1, 3, 2});

    ASSERT_TRUE(C.setOneBased(true));
    CsrMatrix T1;
    transposeCsr(C, T1);
    // A one-based input still yields a zero-based transpose of type 11.
    EXPECT_FALSE(T1.oneBased);
    EXPECT_EQ(T1.mtype, 11);
    expectArrays(T1, {0, 1, 2, 3}, {0, 1, 0}, {1, 3, 2});
}

TEST(TransposeCsr, SymmetricTypeIsCopiedUnchanged)
{
    CsrMatrix S = csrOf({{4, 1}, {0, 5}});
    S.mtype = -2;
    ASSERT_TRUE(S.setOneBased(true));
    CsrMatrix T;
    // For the symmetric type -2, the arrays, type and numbering are copied as they are, since a
    // symmetric matrix equals its transpose.
    transposeCsr(S, T);
    EXPECT_EQ(T.mtype, -2);
    EXPECT_TRUE(T.oneBased);
    expectArrays(T, S.rowStarts, S.colIdx, S.values);
}

TEST(NormalMatrix, UpperTriangleOfKnownProduct)
{
    // Columns c0 = (1,0,4,0,1), c1 = (0,3,0,0,1), c2 = (2,0,0,5,0):
    // c0.c0 = 18, c0.c1 = 1, c0.c2 = 2, c1.c1 = 10, c1.c2 = 0 (never formed), c2.c2 = 29.
    CsrMatrix A = csrOf({{1, 0, 2}, {0, 3, 0}, {4, 0, 0}, {0, 0, 5}, {1, 1, 0}});
    CsrMatrix At, N;
    transposeCsr(A, At);
    // formNormalMatrix takes the transpose first and the matrix second, and returns only the upper
    // triangle of the symmetric product, with type -2.
    ASSERT_TRUE(formNormalMatrix(At, A, N));
    EXPECT_EQ(N.mtype, -2);
    EXPECT_EQ(N.nrows, 3);
    EXPECT_EQ(N.ncols, 3);
    EXPECT_FALSE(N.oneBased);
    expectArrays(N, {0, 3, 4, 5}, {0, 1, 2, 1, 2}, {18, 1, 2, 10, 29});
}

TEST(NormalMatrix, RowsListedOutOfOrderGiveTheSameProduct)
{
    // The matrix of UpperTriangleOfKnownProduct with its first and last rows listed backwards.
    CsrMatrix sorted = csrOf({{1, 0, 2}, {0, 3, 0}, {4, 0, 0}, {0, 0, 5}, {1, 1, 0}});
    CsrMatrix A = sorted;
    // The transpose is built from sorted, so only the right-hand operand carries the unsorted
    // rows.
    A.colIdx = {2, 0, 1, 0, 2, 1, 0};
    A.values = {2, 1, 3, 4, 5, 1, 1};
    ASSERT_FALSE(A.isWellFormed());
    CsrMatrix At, N;
    transposeCsr(sorted, At);
    ASSERT_TRUE(formNormalMatrix(At, A, N));
    expectArrays(N, {0, 3, 4, 5}, {0, 1, 2, 1, 2}, {18, 1, 2, 10, 29});
}

TEST(NormalMatrix, CancellingProductsAreDropped)
{
    // Off-diagonal 1*1 + 1*(-1) = 0 is formed and then dropped.
    CsrMatrix A = csrOf({{1, 1}, {1, -1}});
    CsrMatrix At, N;
    transposeCsr(A, At);
    ASSERT_TRUE(formNormalMatrix(At, A, N));
    // Each diagonal entry is 1 * 1 + 1 * 1 = 2.
    expectArrays(N, {0, 1, 2}, {0, 1}, {2, 2});

    RowMat product;
    // multiplyCsrUpper keeps the cancelled entry as an explicit 0 in row 0; only the conversion
    // into N removes it.
    ASSERT_TRUE(multiplyCsrUpper(At, A, product));
    EXPECT_EQ(product.rows[0], (std::map<int, double>{{0, 2.0}, {1, 0.0}}));
    EXPECT_EQ(product.rows[1], (std::map<int, double>{{1, 2.0}}));
}

TEST(NormalMatrix, RefusedOperandsLeaveOutputUnchanged)
{
    CsrMatrix A = csrOf({{1, 2}, {3, 4}, {5, 6}});
    CsrMatrix At;
    transposeCsr(A, At);
    CsrMatrix N = csrOf({{9}});
    const CsrMatrix before = N;

    CsrMatrix A1 = A;
    ASSERT_TRUE(A1.setOneBased(true));
    qmtest::StderrCapture err;
    // A one-based right-hand operand is refused with a message on standard error.
    EXPECT_FALSE(formNormalMatrix(At, A1, N));
    EXPECT_EQ(err.take(), "\nmatrix saved in 1-based format, pleased converted it to 0-based and try again!");
    EXPECT_EQ(N.values, before.values);

    qmtest::StderrCapture quiet;
    EXPECT_FALSE(formNormalMatrix(A, A, N));  // 3x2 times 3x2: sizes do not chain
    // A size mismatch, unlike the numbering error, is refused without printing anything.
    EXPECT_EQ(quiet.take(), "");
    EXPECT_EQ(N.rowStarts, before.rowStarts);
    EXPECT_EQ(N.mtype, 11);
}

TEST(CsrVector, ProductInBothNumberings)
{
    CsrMatrix C = csrOf({{1, 0, 2}, {0, 3, 0}});
    const double x[3] = {1, 2, 3};
    double y[2] = {0, 0};
    // y = C x: 1 * 1 + 2 * 3 = 7 and 3 * 2 = 6; y needs room for one value per row.
    multiplyCsrVector(C, x, y);
    EXPECT_EQ(y[0], 7);
    EXPECT_EQ(y[1], 6);
    ASSERT_TRUE(C.setOneBased(true));
    // The product reads one-based arrays too and gives the same y.
    multiplyCsrVector(C, x, y);
    EXPECT_EQ(y[0], 7);
    EXPECT_EQ(y[1], 6);
}

}  // namespace
