/*
 * Tests the direct sparse solvers built on CsrMatrix. SparseSolver factorises a square matrix once
 * and then solves for one or more right-hand sides; SparseLeastSquares does the same for a tall
 * matrix through its normal equations. The fixture resets the numeric globals and records how many
 * factorisations are alive, and teardown requires the same count, so every test must release what
 * it factorises. Cases cover both types and numberings, singular and rank-deficient input with the
 * exact console message, refused array layouts, refactorisation with the pattern kept or changed,
 * copies, the BLAS thread setting, and solving a nearby matrix with the held factor.
 */
#include "numerics/SparseSolver.h"

#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "numerics/NumericsGlobals.h"
#include "tests/common/TestUtil.h"

namespace {

using Doubles = std::vector<double>;

// Builds a CSR matrix from a dense table. For the symmetric type -2 only the upper triangle (j >=
// i) is stored, the layout the solver takes for that type. The table must not be empty, since the
// column count comes from row 0.
CsrMatrix csrOf(const std::vector<Doubles>& dense, int mtype = 11)
{
    RowMat M;
    M.ncols = static_cast<int>(dense[0].size());
    M.rows.resize(dense.size());
    for (size_t i = 0; i < dense.size(); ++i)
        for (size_t j = 0; j < dense[i].size(); ++j)
            if (dense[i][j] != 0 && (mtype != -2 || j >= i))
                M.rows[i][static_cast<int>(j)] = dense[i][j];
    CsrMatrix C;
    EXPECT_TRUE(rowMatToCsr(C, M));
    C.mtype = mtype;
    return C;
}

class SparseSolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting the globals first keeps settings changed by one test out of the next.
        resetNumericsGlobals();
        m_live = SparseSolver::liveFactorizations();
    }
    // Fails the test if a factorisation created during it is still alive, or if one alive before
    // it was released.
    void TearDown() override { EXPECT_EQ(SparseSolver::liveFactorizations(), m_live); }
    int m_live = 0;
};

TEST_F(SparseSolverTest, GeneralMatrixWithTwoRightHandSides)
{
    // An unsymmetric matrix: solving with the transpose by mistake gives other answers.
    const CsrMatrix A = csrOf({{4, 1, 0}, {2, 5, 1}, {0, 3, 6}});
    SparseSolver solver;
    ASSERT_TRUE(solver.factorize(A));
    EXPECT_FALSE(A.oneBased);  // the caller's matrix is copied, not converted
    EXPECT_EQ(solver.order(), 3);
    // x1 = (1, 2, 3), x2 = (-1, 0, 2)
    const double b[6] = {6, 15, 24, -4, 0, 12};
    double x[6] = {};
    // The third argument is the number of right-hand sides; x receives the solutions in the same
    // layout.
    ASSERT_TRUE(solver.solve(b, x, 2));
    EXPECT_EQ(solver.lastRhsCount(), 2);
    const double want[6] = {1, 2, 3, -1, 0, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(x[i], want[i], 1e-12) << i;
}

TEST_F(SparseSolverTest, SymmetricUpperTriangle)
{
    const CsrMatrix A = csrOf({{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}, -2);
    // The five stored values are 4 and 1 in row 0, 3 and 1 in row 1, and 2 in row 2; the lower
    // half follows from symmetry.
    EXPECT_EQ(A.values.size(), 5u);  // upper triangle only
    // x = (1, -1, 2): b = (3, 0, 3)
    const double b[3] = {3, 0, 3};
    double x[3] = {};
    ASSERT_TRUE(solveSparseSystem(A, b, x, 1));
    EXPECT_NEAR(x[0], 1, 1e-12);
    EXPECT_NEAR(x[1], -1, 1e-12);
    EXPECT_NEAR(x[2], 2, 1e-12);
}

TEST_F(SparseSolverTest, OneBasedInputIsAccepted)
{
    CsrMatrix A = csrOf({{2, 1}, {1, 3}});
    ASSERT_TRUE(A.setOneBased(true));
    const double b[2] = {3, 4};
    double x[2] = {};
    // solveSparseSystem accepts a one-based matrix and is called here without a right-hand-side
    // count.
    ASSERT_TRUE(solveSparseSystem(A, b, x));
    EXPECT_NEAR(x[0], 1, 1e-12);
    EXPECT_NEAR(x[1], 1, 1e-12);
}

TEST_F(SparseSolverTest, LeastSquaresTwoRightHandSidesAgainstClosedForm)
{
    // Fit p + q t at t = 0..3: At A = [[4, 6], [6, 14]], (At A)^-1 = [[14, -6], [-6, 4]] / 20.
    const CsrMatrix A = csrOf({{1, 0}, {1, 1}, {1, 2}, {1, 3}});
    SparseLeastSquares lsq;
    ASSERT_TRUE(lsq.factorize(A));
    const double b[8] = {1, 3, 5, 7,   // exactly 1 + 2t
                         0, 1, 1, 3};  // At b = (5, 12): x = (70 - 72, -30 + 48) / 20
    double x[4] = {};
    // Each solution has as many values as A has columns (2), and each right-hand side as many as A
    // has rows (4).
    ASSERT_TRUE(lsq.solve(b, x, 2));
    EXPECT_NEAR(x[0], 1.0, 1e-12);
    EXPECT_NEAR(x[1], 2.0, 1e-12);
    EXPECT_NEAR(x[2], -0.1, 1e-12);
    EXPECT_NEAR(x[3], 0.9, 1e-12);

    double y[2] = {};
    // The free function solves a single system from the second right-hand side, b + 4.
    ASSERT_TRUE(solveLeastSquares(A, b + 4, y, 1));
    EXPECT_NEAR(y[0], -0.1, 1e-12);
    EXPECT_NEAR(y[1], 0.9, 1e-12);
}

TEST_F(SparseSolverTest, LeastSquaresOnAGridMatchesTheNormalEquations)
{
    // A 12 x 12 grid Laplacian with a few weighted anchors, solved by least squares; the result
    // must satisfy At A x = At b.
    const int k = 12, n = k * k;
    RowMat M;
    M.ncols = n;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            std::map<int, double> row;
            const int v = i * k + j;
            int deg = 0;
            for (auto [di, dj] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                const int ni = i + di, nj = j + dj;
                if (ni < 0 || nj < 0 || ni >= k || nj >= k)
                    continue;
                row[ni * k + nj] = -1.0 - 0.1 * ((ni + nj) % 3);
                deg++;
            }
            row[v] = deg + 0.5;
            M.rows.push_back(row);
        }
    // Three anchor rows add equations, making A 147 x 144 and the system overdetermined.
    for (int v : {0, n - 1, n / 2}) {
        M.rows.emplace_back();
        M.rows.back()[v] = 10.0;
    }
    CsrMatrix A;
    ASSERT_TRUE(rowMatToCsr(A, M));
    std::vector<double> b(A.nrows);
    for (int i = 0; i < A.nrows; ++i)
        b[i] = std::sin(0.3 * i);
    std::vector<double> x(n);
    ASSERT_TRUE(solveLeastSquares(A, b.data(), x.data()));

    CsrMatrix At;
    transposeCsr(A, At);
    std::vector<double> Ax(A.nrows), lhs(n), rhs(n);
    // Checks the normal equations by forming At (A x) and At b as two transposed products, without
    // building At A.
    multiplyCsrVector(A, x.data(), Ax.data());
    multiplyCsrVector(At, Ax.data(), lhs.data());
    multiplyCsrVector(At, b.data(), rhs.data());
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(lhs[i], rhs[i], 1e-9) << i;
}

TEST_F(SparseSolverTest, SingularGeneralMatrixIsAFailure)
{
    const CsrMatrix A = csrOf({{1, 2}, {2, 4}});
    SparseSolver solver;
    // Factorisation failures are reported on standard output, unlike conversion errors, which go
    // to standard error.
    qmtest::StdoutCapture out;
    EXPECT_FALSE(solver.factorize(A));
    EXPECT_EQ(out.take(), "\nERROR during numerical factorization: 1");
    EXPECT_FALSE(solver.isFactorized());
    const double b[2] = {1, 2};
    // x is prefilled so that any write to it can be detected.
    double x[2] = {7, 7};
    EXPECT_FALSE(solver.solve(b, x, 1));
    EXPECT_EQ(x[0], 7);  // nothing written
}

TEST_F(SparseSolverTest, SingularSymmetricMatrixIsAFailure)
{
    const CsrMatrix A = csrOf({{1, 2}, {2, 4}}, -2);
    qmtest::StdoutCapture out;
    const double b[2] = {1, 1};
    double x[2] = {};
    EXPECT_FALSE(solveSparseSystem(A, b, x));
    EXPECT_EQ(out.take(), "\nERROR during numerical factorization: 1");
}

TEST_F(SparseSolverTest, MatricesSingularUpToRoundingAreFailures)
{
    // The third column is 0.1 * first + 0.3 * second: rounding leaves tiny non-zero pivots that the
    // libraries accept, and a solve then answers with values of 1e14 and more.
    const std::vector<Doubles> rows = {{1.3, 2.7}, {-0.9, 1.1}, {2.2, -0.4}, {0.7, 0.6}};
    // Builds count rows whose third entry is 0.1 times the first plus 0.3 times the second: 3 rows
    // give a square singular matrix, and 4 rows a rank-deficient least-squares problem.
    auto withDependentColumn = [&](size_t count) {
        std::vector<Doubles> dense;
        for (size_t i = 0; i < count; ++i)
            dense.push_back({rows[i][0], rows[i][1], 0.1 * rows[i][0] + 0.3 * rows[i][1]});
        return dense;
    };
    {
        SparseSolver solver;
        qmtest::StdoutCapture out;
        EXPECT_FALSE(solver.factorize(csrOf(withDependentColumn(3))));
        EXPECT_EQ(out.take(), "\nERROR during numerical factorization: 1");
        EXPECT_FALSE(solver.isFactorized());
    }
    {
        SparseLeastSquares lsq;
        qmtest::StdoutCapture out;
        EXPECT_FALSE(lsq.factorize(csrOf(withDependentColumn(4))));
        EXPECT_EQ(out.take(), "\nERROR during numerical factorization: 1");
    }
    {
        // The same matrices with an independent third column still solve.
        std::vector<Doubles> dense = withDependentColumn(3);
        // Perturbing one entry makes the third column independent.
        dense[0][2] += 0.5;
        const CsrMatrix A = csrOf(dense);
        const double x0[3] = {1, -2, 3};
        // b is formed from the known solution x0 so that the solve can be checked against it.
        double b[3];
        for (int i = 0; i < 3; ++i)
            b[i] = dense[i][0] * x0[0] + dense[i][1] * x0[1] + dense[i][2] * x0[2];
        double x[3] = {};
        ASSERT_TRUE(solveSparseSystem(A, b, x));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(x[i], x0[i], 1e-9) << i;
    }
}

TEST_F(SparseSolverTest, LongPathLaplacianWithTwoAnchorsStillSolves)
{
    // Badly conditioned (the condition number of At A grows with the fourth power of the length)
    // but regular: the pivots stay far from rounding level, so the singularity test lets it pass.
    for (int n : {500, 2000}) {
        RowMat M;
        M.ncols = n;
        // Rows 1 to n - 2 are second differences; with the two anchor rows, A is n x n.
        for (int i = 1; i + 1 < n; ++i)
            M.rows.push_back({{i - 1, 1.0}, {i, -2.0}, {i + 1, 1.0}});
        M.rows.push_back({{0, 1.0}});
        M.rows.push_back({{n - 1, 1.0}});
        CsrMatrix A;
        ASSERT_TRUE(rowMatToCsr(A, M));
        // x = i / (n - 1): zero Laplacian, anchors 0 and 1.
        std::vector<double> b(M.rows.size(), 0.0), x(static_cast<size_t>(n), 0.0);
        // Only the last anchor has right-hand side 1; the first keeps 0.
        b.back() = 1.0;
        ASSERT_TRUE(solveLeastSquares(A, b.data(), x.data())) << n;
        for (int i : {0, n / 3, n - 1})
            EXPECT_NEAR(x[static_cast<size_t>(i)], static_cast<double>(i) / (n - 1), 1e-4) << n << " " << i;
    }
}

TEST_F(SparseSolverTest, RankDeficientLeastSquaresIsAFailure)
{
    const CsrMatrix A = csrOf({{1, 1}, {2, 2}, {3, 3}});  // two equal columns
    SparseLeastSquares lsq;
    qmtest::StdoutCapture out;
    EXPECT_FALSE(lsq.factorize(A));
    EXPECT_EQ(out.take(), "\nERROR during numerical factorization: 1");
    const double b[3] = {1, 2, 3};
    double x[2] = {};
    EXPECT_FALSE(lsq.solve(b, x, 1));
}

TEST_F(SparseSolverTest, AnalysisFailures)
{
    struct Case {
        const char* name;
        CsrMatrix matrix;
        const char* text;
    };
    // Each case pairs a matrix with the exact message the symbolic stage prints for it.
    CsrMatrix nonSquare = csrOf({{1, 2, 3}, {4, 5, 6}});
    CsrMatrix nonSquareSym = nonSquare;
    nonSquareSym.mtype = -2;
    CsrMatrix complexType = csrOf({{1, 0}, {0, 1}});
    complexType.mtype = 6;
    const Case cases[] = {
        {"general, not square", nonSquare, "\nERROR during symbolic factorization: -8"},
        {"symmetric, not square", nonSquareSym, "\nERROR during symbolic factorization: -4"},
        {"unsupported type", complexType, "\nERROR during symbolic factorization: -1"},
    };
    for (const Case& c : cases) {
        SparseSolver solver;
        qmtest::StdoutCapture out;
        EXPECT_FALSE(solver.factorize(c.matrix)) << c.name;
        EXPECT_EQ(out.take(), c.text) << c.name;
    }
}

TEST_F(SparseSolverTest, InconsistentArraysAreRefusedQuietly)
{
    // Each matrix breaks the CSR layout in one way: no arrays at all, one value fewer than
    // indices, column index 5 in a 2-column matrix, and columns out of order within a row.
    // factorize refuses all of them without printing.
    CsrMatrix neverFilled;
    CsrMatrix shortValues = csrOf({{1, 0}, {0, 1}});
    shortValues.values.pop_back();
    CsrMatrix badColumn = csrOf({{1, 0}, {0, 1}});
    badColumn.colIdx[1] = 5;
    CsrMatrix unsorted = csrOf({{1, 2}, {3, 4}});
    std::swap(unsorted.colIdx[0], unsorted.colIdx[1]);
    for (const CsrMatrix* m : {&neverFilled, &shortValues, &badColumn, &unsorted}) {
        SparseSolver solver;
        qmtest::StdoutCapture out;
        EXPECT_FALSE(solver.factorize(*m));
        EXPECT_EQ(out.take(), "");
    }
}

TEST_F(SparseSolverTest, RefactorisationReleasesThePreviousFactor)
{
    const int base = SparseSolver::liveFactorizations();
    {
        SparseSolver solver;
        // One held factorisation adds one to the live count.
        ASSERT_TRUE(solver.factorize(csrOf({{2, 0}, {0, 4}})));
        EXPECT_EQ(SparseSolver::liveFactorizations(), base + 1);
        // Refactorising replaces the held factor, so the count stays at base + 1.
        ASSERT_TRUE(solver.factorize(csrOf({{1, 1}, {0, 1}})));
        EXPECT_EQ(SparseSolver::liveFactorizations(), base + 1);
        const double b[2] = {3, 1};
        double x[2] = {};
        ASSERT_TRUE(solver.solve(b, x));
        EXPECT_NEAR(x[0], 2, 1e-12);  // the second matrix, not the first
        EXPECT_NEAR(x[1], 1, 1e-12);

        qmtest::StdoutCapture out;
        // A failed factorisation also releases the earlier factor, and solve is then refused.
        EXPECT_FALSE(solver.factorize(csrOf({{1, 1}, {1, 1}})));
        out.take();
        EXPECT_EQ(SparseSolver::liveFactorizations(), base);
        EXPECT_FALSE(solver.solve(b, x));

        ASSERT_TRUE(solver.factorize(csrOf({{2, 0}, {0, 4}})));
        solver.release();
        EXPECT_EQ(SparseSolver::liveFactorizations(), base);
        solver.release();  // twice is harmless
    }
    {
        // Destroying a solver that never factorised must not change the count.
        SparseSolver neverFactorised;
    }
    EXPECT_EQ(SparseSolver::liveFactorizations(), base);
}

// A 40 x 40 band matrix with a fixed pattern (the diagonal and the neighbours at distances 1
// and 7), its values depending on w: a slider step changes the values, never the pattern.
CsrMatrix bandMatrix(double w, int mtype)
{
    // For the symmetric type, csrOf keeps only the upper triangle, so the mirrored lower side only
    // fills the dense table. With the weights the tests use, no entry comes out zero; this matters
    // because csrOf drops zeros, which would change the pattern.
    const int n = 40;
    std::vector<Doubles> dense(n, Doubles(n, 0.0));
    for (int i = 0; i < n; ++i) {
        dense[i][i] = 10.0 + w * (i % 5);
        for (int d : {1, 7}) {
            if (i + d >= n)
                continue;
            dense[i][i + d] = -1.0 - w * ((i * d) % 3);
            // The lower side mirrors the upper one for the symmetric type, differs otherwise.
            dense[i + d][i] = mtype == -2 ? dense[i][i + d] : -0.5 + w * ((i + d) % 4) / 4.0;
        }
    }
    return csrOf(dense, mtype);
}

TEST_F(SparseSolverTest, RefactorisingWithThePatternKeptSolvesLikeAFreshFactorisation)
{
    for (int mtype : {11, -2}) {
        SCOPED_TRACE(mtype);
        const CsrMatrix first = bandMatrix(0.2, mtype), second = bandMatrix(0.7, mtype);
        // Confirms that the two value sets share one pattern before refactorised and fresh results
        // are compared.
        ASSERT_EQ(first.colIdx, second.colIdx);
        Doubles b(40);
        for (int i = 0; i < 40; ++i)
            b[i] = std::sin(1.0 + i);
        SparseSolver kept, fresh;
        ASSERT_TRUE(kept.factorize(first));
        // With an unchanged pattern, refactorize keeps the held analysis and redoes only the
        // numeric step.
        ASSERT_TRUE(kept.refactorize(second));
        ASSERT_TRUE(fresh.factorize(second));
        Doubles x(40), want(40);
        ASSERT_TRUE(kept.solve(b.data(), x.data()));
        ASSERT_TRUE(fresh.solve(b.data(), want.data()));
        EXPECT_EQ(x, want);  // the same factors: not merely close
        // Handing the matrix over rather than copying it: the same factors, the arrays taken.
        SparseSolver moved;
        ASSERT_TRUE(moved.factorize(first));
        CsrMatrix handed = second;
        // The rvalue overload takes over the arrays, leaving handed empty.
        ASSERT_TRUE(moved.refactorize(std::move(handed)));
        EXPECT_TRUE(handed.values.empty());
        ASSERT_TRUE(moved.solve(b.data(), x.data()));
        EXPECT_EQ(x, want);
        // Another pattern (an entry more) is analysed anew.
        CsrMatrix wider = bandMatrix(0.7, mtype);
        RowMat rows;
        rows.ncols = 40;
        rows.rows.resize(40);
        for (int r = 0; r < 40; ++r)
            for (int k = wider.rowStarts[r]; k < wider.rowStarts[r + 1]; ++k)
                rows.rows[r][wider.colIdx[k]] = wider.values[k];
        // Entry (0, 39) lies in the upper triangle, so it widens the pattern for both types.
        rows.rows[0][39] = 0.25;
        ASSERT_TRUE(rowMatToCsr(wider, rows));
        wider.mtype = mtype;
        // refactorize notices the new pattern, analyses it again and stores the new matrix, as
        // matrix() shows.
        ASSERT_TRUE(kept.refactorize(wider));
        ASSERT_TRUE(fresh.factorize(wider));
        ASSERT_TRUE(kept.solve(b.data(), x.data()));
        ASSERT_TRUE(fresh.solve(b.data(), want.data()));
        EXPECT_EQ(x, want);
        EXPECT_EQ(kept.matrix().colIdx, wider.colIdx);
        handed = wider;
        ASSERT_TRUE(moved.refactorize(std::move(handed)));
        EXPECT_TRUE(handed.colIdx.empty());
        EXPECT_EQ(moved.matrix().colIdx, wider.colIdx);
        ASSERT_TRUE(moved.solve(b.data(), x.data()));
        EXPECT_EQ(x, want);
    }
}

TEST_F(SparseSolverTest, FailedRefactorisationWithThePatternKeptHoldsNoFactor)
{
    const int base = SparseSolver::liveFactorizations();
    for (int mtype : {11, -2}) {
        SCOPED_TRACE(mtype);
        SparseSolver solver;
        ASSERT_TRUE(solver.factorize(csrOf({{2, 1}, {1, 2}}, mtype)));
        // Same pattern, singular values.
        qmtest::StdoutCapture out;
        // Same pattern with singular values: the numeric step fails, and the old factor is
        // released, not kept.
        EXPECT_FALSE(solver.refactorize(csrOf({{1, 1}, {1, 1}}, mtype)));
        EXPECT_EQ(out.take(), "\nERROR during numerical factorization: 1");
        EXPECT_FALSE(solver.isFactorized());
        EXPECT_EQ(SparseSolver::liveFactorizations(), base);
        const double b[2] = {3, 3};
        double x[2] = {};
        EXPECT_FALSE(solver.solve(b, x));
        // Without a factor held, refactorize analyses from scratch.
        ASSERT_TRUE(solver.refactorize(csrOf({{2, 1}, {1, 2}}, mtype)));
        ASSERT_TRUE(solver.solve(b, x));
        EXPECT_NEAR(x[0], 1, 1e-12);
        EXPECT_NEAR(x[1], 1, 1e-12);
        EXPECT_EQ(SparseSolver::liveFactorizations(), base + 1);
    }
    // Each iteration's solver is destroyed at the end of the loop body, so the count is back at
    // base afterwards.
    EXPECT_EQ(SparseSolver::liveFactorizations(), base);
}

TEST_F(SparseSolverTest, FailedLeastSquaresRefactorisationDropsTheOldFactor)
{
    SparseLeastSquares lsq;
    ASSERT_TRUE(lsq.factorize(csrOf({{1, 0}, {1, 1}, {1, 2}, {1, 3}})));
    CsrMatrix oneBased = csrOf({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    ASSERT_TRUE(oneBased.setOneBased(true));
    qmtest::StderrCapture err;
    // The one-based matrix is refused while the normal matrix is formed, with its message on
    // standard error, and the earlier factor is dropped.
    EXPECT_FALSE(lsq.factorize(oneBased));
    err.take();
    // The old factor must not be used with the new, differently sized transpose.
    const double b[3] = {1, 2, 3};
    double x[3] = {};
    EXPECT_FALSE(lsq.solve(b, x, 1));
    EXPECT_FALSE(lsq.isFactorized());
}

TEST_F(SparseSolverTest, ConversionFailureIsNotFactorisedFromStaleData)
{
    CsrMatrix C = csrOf({{2, 0}, {0, 2}});
    RowMat noColumns;
    noColumns.rows.resize(2);
    qmtest::StderrCapture err;
    // The failed conversion clears C, so factorize has nothing to work from.
    EXPECT_FALSE(rowMatToCsr(C, noColumns));
    err.take();
    SparseSolver solver;
    EXPECT_FALSE(solver.factorize(C));
}

TEST_F(SparseSolverTest, CopiesCarryTheMatrixButNotTheFactor)
{
    SparseSolver a;
    ASSERT_TRUE(a.factorize(csrOf({{2, 0}, {0, 4}})));
    // A copy carries the stored matrix but holds no factor; factorize with no argument factorises
    // that stored matrix.
    SparseSolver b(a);
    EXPECT_FALSE(b.isFactorized());
    ASSERT_TRUE(b.factorize());
    const double rhs[2] = {2, 4};
    double x[2] = {};
    ASSERT_TRUE(b.solve(rhs, x));
    EXPECT_NEAR(x[0], 1, 1e-12);
    EXPECT_NEAR(x[1], 1, 1e-12);
}

TEST(BlasThreads, PolicyIsAppliedAndCanBeRestored)
{
    resetNumericsGlobals();
    applyBlasThreadPolicy();
    // A BLAS without thread control reports 0 threads, and the test is then skipped.
    if (blasThreadsInForce() == 0)
        GTEST_SKIP() << "BLAS without thread control";
    EXPECT_EQ(blasThreadsInForce(), kDefaultBlasThreadCount);
    // The global count is applied by the next applyBlasThreadPolicy call; resetting the globals
    // and applying again restores the default.
    g_blasThreadCount = 2;
    applyBlasThreadPolicy();
    EXPECT_EQ(blasThreadsInForce(), 2);
    resetNumericsGlobals();
    applyBlasThreadPolicy();
    EXPECT_EQ(blasThreadsInForce(), kDefaultBlasThreadCount);
}

}  // namespace

TEST_F(SparseSolverTest, SolvingNearTheHeldFactorisationAgreesWithAFreshOneOrDeclines)
{
    const CsrMatrix held = bandMatrix(0.2, 11);
    Doubles b(40);
    for (int i = 0; i < 40; ++i)
        b[i] = std::sin(1.0 + i);
    SparseSolver fromHeld;
    ASSERT_TRUE(fromHeld.factorize(held));
    Doubles heldAnswer(40);
    ASSERT_TRUE(fromHeld.solve(b.data(), heldAnswer.data()));
    // The live count after the held factorisation; solveNear must leave no factorisation of its
    // own alive.
    const int live = SparseSolver::liveFactorizations();
    struct Case {
        double w;
        int corrections;
        bool solved;
    };
    // Near weights are corrected to rounding level; a far one, or too few corrections allowed,
    // is declined.
    const Case cases[] = {{0.2, 4, true}, {0.201, 4, true}, {0.25, 8, true}, {0.201, 0, false}, {3.0, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        SCOPED_TRACE(c.corrections);
        const CsrMatrix A = bandMatrix(c.w, 11);
        Doubles x(40, 0.0), want(40);
        // solveNear solves A with the factor held for another matrix of the same pattern, and
        // returns false when it cannot reach the accuracy within the allowed corrections.
        EXPECT_EQ(fromHeld.solveNear(A, b.data(), x.data(), c.corrections), c.solved);
        // The reference answer comes from a fresh factorisation of A.
        ASSERT_TRUE(solveSparseSystem(A, b.data(), want.data()));
        if (c.solved) {
            for (int i = 0; i < 40; ++i)
                EXPECT_NEAR(x[i], want[i], 1e-13 * std::fabs(want[i]) + 1e-15) << i;
        }
        // The held factorisation is kept whatever the outcome.
        EXPECT_TRUE(fromHeld.isFactorized());
        EXPECT_EQ(SparseSolver::liveFactorizations(), live);
        ASSERT_TRUE(fromHeld.solve(b.data(), x.data()));
        // The held factor still gives exactly its earlier answer, so solveNear leaves it
        // unchanged.
        EXPECT_EQ(x, heldAnswer);
    }
    // Another pattern, the symmetric type and no factorisation held are declined.
    Doubles x(40);
    // A dense all-ones 40 x 40 matrix has a different pattern from the band.
    const CsrMatrix wider = csrOf(std::vector<Doubles>(40, Doubles(40, 1.0)), 11);
    EXPECT_FALSE(fromHeld.solveNear(wider, b.data(), x.data(), 4));
    SparseSolver symmetric;
    ASSERT_TRUE(symmetric.factorize(bandMatrix(0.2, -2)));
    EXPECT_FALSE(symmetric.solveNear(bandMatrix(0.201, -2), b.data(), x.data(), 4));
    EXPECT_FALSE(SparseSolver().solveNear(held, b.data(), x.data(), 4));
}
