/*
 * Checks the small fixed-size matrix types and the geometric helpers against hand-computed values.
 * The Matrix4x4 test fills a table of named cases, each holding the matrix left by one setter or
 * product and its 16 expected elements. It then compares them all in one loop with a 1e-12
 * tolerance. Matrix3x3, the scalar determinant and angle helpers, and the triangle-box overlap
 * test follow. Each overlap case runs through four overloads (double arrays, float arrays,
 * Matrix3x3 rows and P3 points), and all four must give the same answer.
 */
#include "numerics/SmallMatrix.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Minimal point type with x, y and z members, passed to the overloads that take points (rotate,
// transformPoint and triBoxOverlap).
struct P3 {
    double x, y, z;
};

// Compares all 16 elements of M in storage order with want and tags any failure with the case name
// and index; want must hold at least 16 values.
void expectMatrix(const Matrix4x4& M, const std::vector<double>& want, double tol, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(M.a[i], want[i], tol) << what << " element " << i;
}

// Builds a matrix from 16 values in storage order; v must hold at least 16.
Matrix4x4 fromArray(const std::vector<double>& v)
{
    Matrix4x4 M;
    M.setFromArray(v.data());
    return M;
}

const std::vector<double> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(Matrix4x4, OperationTable)
{
    struct Case {
        const char* what;
        Matrix4x4 result;
        std::vector<double> want;
    };
    std::vector<Case> cases;
    // m is reused: each setter overwrites it, and push_back copies its current value into the
    // table, so later setters do not change earlier cases.
    Matrix4x4 m;

    m.setAxisRotation(90, 0, 0, 1);
    cases.push_back({"rotation 90 about z", m, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}});
    // An axis of length 2 gives the same matrix as the unit axis, so the setter normalises its
    // axis.
    m.setAxisRotation(90, 0, 0, 2);
    cases.push_back({"axis is normalised", m, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}});
    // A zero-length axis yields the identity.
    m.setAxisRotation(90, 0, 0, 0);
    cases.push_back({"zero axis", m, kIdentity});
    m.setAxisRotation(180, 1, 0, 0);
    cases.push_back({"rotation 180 about x", m, {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}});
    // The expected array is the transpose of the 90 degree axis rotation about z above.
    m.setEulerRotation(0, 0, 90);
    cases.push_back({"euler z 90", m, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}});
    m.setEulerRotation(0, 90, 0);
    cases.push_back({"euler y 90", m, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}});
    m.setPerspective(45, 1, 1, 100);
    // Worked values for near 1 and far 100: element 10 is -(100 + 1) / 99, element 14 is -2 * 100
    // * 1 / 99, and element 11 holds -1.
    cases.push_back({"perspective", m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -101.0 / 99, -1, 0, 0, -200.0 / 99, 0}});
    m.setPerspective(45, 2, 1, 3);
    // Aspect 2 halves element 0 relative to element 5; near 1 and far 3 give -(3 + 1) / 2 = -2 and
    // -2 * 3 * 1 / 2 = -3.
    cases.push_back({"perspective aspect 2", m, {0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0}});
    m.setOrthographic(1, 3);
    // For near 1 and far 3, element 10 is -2 / (3 - 1) = -1 and element 14 is -(3 + 1) / (3 - 1) =
    // -2; the x and y entries 2 and -1 map 0..1 onto -1..1.
    cases.push_back({"orthographic", m, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, -1, -1, -2, 1}});

    const Matrix4x4 A = fromArray({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 3, 0, 0, 0, 1});
    const Matrix4x4 B = fromArray({1, 0, 0, 0, 4, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    m.multiply(A, B);
    // Reading the arrays row by row, element 0 is row 0 of A times column 0 of B: 1 * 1 + 2 * 4 =
    // 9.
    cases.push_back({"product", m, {9, 2, 0, 0, 4, 1, 0, 0, 0, 0, 2, 3, 0, 0, 0, 1}});
    m = A;
    // operator*= must match multiply(A, B) with A on the left, even though m is both an operand
    // and the result.
    m *= B;
    cases.push_back({"product in place", m, {9, 2, 0, 0, 4, 1, 0, 0, 0, 0, 2, 3, 0, 0, 0, 1}});
    Matrix4x4 id;
    m.multiply(id, A);
    cases.push_back({"identity on the left", m, {1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 3, 0, 0, 0, 1}});
    m.multiply(A, id);
    cases.push_back({"identity on the right", m, {1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 3, 0, 0, 0, 1}});
    // Element 1 (the 2) moves to element 4, and element 11 (the 3) moves to element 14.
    m.setTransposed(A);
    cases.push_back({"transpose", m, {1, 0, 0, 0, 2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1}});
    // Upper triangular with diagonal 1, 2, 3, 4.
    const Matrix4x4 U = fromArray({1, 2, 3, 4, 0, 2, 5, 6, 0, 0, 3, 7, 0, 0, 0, 4});
    // For diag(2, 4, 5, 10) the determinant is 400, so each adjugate diagonal entry is 400 divided
    // by the matching entry: 200, 100, 80, 40.
    m.setAdjugate(fromArray({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5, 0, 0, 0, 0, 10}));
    cases.push_back({"adjugate of a diagonal", m, {200, 0, 0, 0, 0, 100, 0, 0, 0, 0, 80, 0, 0, 0, 0, 40}});
    Matrix4x4 inv;
    inv.setInverse(U);
    // Checked through the product rather than element by element, so any accurate inverse of U
    // passes.
    m.multiply(U, inv);
    cases.push_back({"U times its inverse", m, kIdentity});
    m = fromArray({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // rotate multiplies m on the right by the 90 degree z rotation of the first case; reading by
    // rows, row 0 becomes 1 * (0, 1) + 2 * (-1, 0) = (-2, 1).
    m.rotate(90, P3{0, 0, 1});
    cases.push_back({"rotate about a point axis", m, {-2, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}});

    for (const Case& c : cases)
        expectMatrix(c.result, c.want, 1e-12, c.what);

    // A triangular determinant is the product of its diagonal, 1 * 2 * 3 * 4 = 24; swapping two
    // axes gives -1.
    EXPECT_DOUBLE_EQ(U.determinant(), 24.0);
    EXPECT_DOUBLE_EQ(fromArray({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).determinant(), -1.0);
}

TEST(Matrix3x3, OperationTable)
{
    Matrix3x3 M;
    // Row by row (2, 0, 1), (1, 3, 2), (1, 1, 2): determinant 2 * (6 - 2) + 1 * (1 - 3) = 6 and
    // trace 2 + 3 + 2 = 7.
    const double vals[9] = {2, 0, 1, 1, 3, 2, 1, 1, 2};
    for (int i = 0; i < 9; ++i)
        M[i] = vals[i];
    EXPECT_DOUBLE_EQ(M.determinant(), 6.0);
    EXPECT_DOUBLE_EQ(M.trace(), 7.0);

    Matrix3x3 adj;
    adj.setAdjugate(M);
    const double wantAdj[9] = {4, 1, -3, 0, 3, -3, -2, -2, 6};
    Matrix3x3 inv;
    inv.setInverse(M);
    Matrix3x3 T;
    T.setTransposed(M);
    const double wantT[9] = {2, 1, 1, 0, 3, 1, 1, 2, 2};
    Matrix3x3 Tin = M;
    Tin.transpose();
    for (int i = 0; i < 9; ++i) {
        EXPECT_DOUBLE_EQ(adj[i], wantAdj[i]) << i;
        // The inverse is the adjugate divided by the determinant 6.
        EXPECT_NEAR(inv[i], wantAdj[i] / 6, 1e-15) << i;
        EXPECT_EQ(T[i], wantT[i]) << i;
        EXPECT_EQ(Tin[i], wantT[i]) << i;
    }

    // Relies on a default-constructed Matrix3x3 being the identity (checked at the end), so only
    // the diagonal is set.
    Matrix3x3 diag;
    diag[0] = 2;
    diag[4] = 4;
    diag[8] = 8;
    Matrix3x3 dinv;
    dinv.setInverse(diag);
    const double wantDiag[9] = {0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125};
    // Exact equality holds because the reciprocals of 2, 4 and 8 are exact in binary.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(dinv[i], wantDiag[i]) << i;

    // transformPoint multiplies the rows by the point: (2 + 0 + 2, 1 - 3 + 4, 1 - 1 + 4) = (4, 2,
    // 4).
    const P3 p = M.transformPoint(P3{1, -1, 2});
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(p.z, 4);
    const Matrix3x3 fresh;
    EXPECT_EQ(fresh.trace(), 3.0);
    EXPECT_EQ(fresh.determinant(), 1.0);
}

TEST(ScalarHelpers, Table)
{
    // det2 gives 1 * 4 - 2 * 3 = -2, and Matrix2x2 {3, 1, 4, 2} gives 3 * 2 - 1 * 4 = 2.
    EXPECT_EQ(det2(1, 2, 3, 4), -2);
    EXPECT_EQ(det3(2, 0, 1, 1, 3, 2, 1, 1, 2), 6);
    EXPECT_EQ((Matrix2x2{{3, 1, 4, 2}}.determinant()), 2);
    EXPECT_NEAR(sinDeg(30), 0.5, 1e-15);
    EXPECT_NEAR(tanDeg(45), 1.0, 1e-15);
    // The near-zero threshold lies between 9.9e-7 and 1e-6 and applies to the magnitude, as the
    // negative case shows.
    EXPECT_EQ(isNearZero(1e-6), 0);
    EXPECT_EQ(isNearZero(9.9e-7), 1);
    EXPECT_EQ(isNearZero(-9.9e-7), 1);
}

TEST(TriBoxOverlap, Table)
{
    struct Case {
        const char* what;
        double tri[3][3];
        int want;
    };
    // Box centred at (1, 1, 1), half size 1: [0, 2]^3.
    const double c[3] = {1, 1, 1};
    const double h[3] = {1, 1, 1};
    const Case cases[] = {
        {"inside", {{0.5, 0.5, 0.5}, {1.5, 0.5, 0.5}, {0.5, 1.5, 1}}, 1},
        {"far away", {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, 0},
        {"crosses with every vertex outside", {{-5, 1, 1}, {5, 1, -3}, {5, 1, 5}}, 1},
        {"beside a face", {{2.1, 0, 0}, {2.1, 2, 0}, {2.1, 0, 2}}, 0},
        {"touching a face", {{2, 0, 0}, {2, 2, 0}, {2, 0, 2}}, 1},
        // In the plane x + y + z = 6.2 (the box corner (2, 2, 2) is at 6): only the plane separates.
        {"plane misses the corner", {{8.2, -1, -1}, {-1, 8.2, -1}, {-1, -1, 8.2}}, 0},
        {"plane cuts the corner", {{7.8, -1, -1}, {-1, 7.8, -1}, {-1, -1, 7.8}}, 1},
        // Every coordinate range overlaps the box, but x + y < 0 on the whole triangle.
        {"edge past a corner", {{0.5, -1, 0}, {-1, 0.5, 0}, {-3, -3, 2}}, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(triBoxOverlap(c, h, k.tri), k.want) << k.what;
        // The same case in single precision must give the same answer.
        float cf[3], hf[3], tf[3][3];
        for (int i = 0; i < 3; ++i) {
            cf[i] = static_cast<float>(c[i]);
            hf[i] = static_cast<float>(h[i]);
            for (int j = 0; j < 3; ++j)
                tf[i][j] = static_cast<float>(k.tri[i][j]);
        }
        EXPECT_EQ(triBoxOverlap(cf, hf, tf), k.want) << k.what << " (float)";
        // Row i of the matrix holds vertex i.
        Matrix3x3 rows;
        for (int i = 0; i < 9; ++i)
            rows[i] = k.tri[i / 3][i % 3];
        EXPECT_EQ(triBoxOverlap(c, h, rows), k.want) << k.what << " (matrix rows)";
        EXPECT_EQ(triBoxOverlap(P3{1, 1, 1}, P3{1, 1, 1}, P3{k.tri[0][0], k.tri[0][1], k.tri[0][2]},
                                P3{k.tri[1][0], k.tri[1][1], k.tri[1][2]}, P3{k.tri[2][0], k.tri[2][1], k.tri[2][2]}),
                  k.want)
            << k.what << " (points)";
    }
}

}  // namespace
