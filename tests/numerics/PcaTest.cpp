/*
 * Tests CPca, which takes row pointers, a dimension, a row count, a requested component count and
 * a flag to project the rows, and exposes the mean, the eigenvalues, the eigenvectors stored one
 * row of dim floats per component, and an optional projected data source. The tests also cover
 * CSimDataSource, the row container with squared and weighted distances. Rows keeps each row's
 * storage alive and hands out the double* array the constructors read.
 */
#include "numerics/Pca.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/common/TestUtil.h"

namespace {

struct Rows {
    explicit Rows(std::vector<std::vector<double>> r) : data(std::move(r))
    {
        for (auto& row : data)
            ptrs.push_back(row.data());
    }
    std::vector<std::vector<double>> data;
    std::vector<double*> ptrs;
    int count() const { return static_cast<int>(ptrs.size()); }
};

TEST(Pca, CollinearPointsHaveOneNonZeroAxis)
{
    Rows pts({{0, 0}, {1, 1}, {2, 2}});
    // Requesting 0 components keeps all of them, two here. Eigenvalues come out ascending, so the
    // principal axis is the second eigenvector row.
    CPca pca(pts.ptrs.data(), 2, pts.count(), 0, false);
    EXPECT_EQ(pca.nComponents, 2);
    EXPECT_FLOAT_EQ(pca.mean[0], 1.0f);
    EXPECT_FLOAT_EQ(pca.mean[1], 1.0f);
    // Scatter: sum of (x - m)(x - m)' = [[2, 2], [2, 2]]; eigenvalues 0 and 4, ascending.
    EXPECT_NEAR(pca.eigenvalues[0], 0.0f, 1e-5);
    EXPECT_NEAR(pca.eigenvalues[1], 4.0f, 1e-5);
    // Principal axis in entries 2, 3, up to sign; minor axis orthogonal to it.
    EXPECT_NEAR(std::fabs(pca.eigenvectors[2]), 0.70710678f, 1e-6);
    EXPECT_NEAR(pca.eigenvectors[2], pca.eigenvectors[3], 1e-6);
    EXPECT_NEAR(std::fabs(pca.eigenvectors[0]), 0.70710678f, 1e-6);
    EXPECT_NEAR(pca.eigenvectors[0], -pca.eigenvectors[1], 1e-6);
    EXPECT_FALSE(pca.projected);
}

TEST(Pca, ComponentCountIsClampedOrKept)
{
    Rows pts({{0, 0}, {4, 0}, {0, 1}, {4, 1}});  // spread 4 along x, 1 along y
    // A request above the dimension is clamped to 2. Asking for 1 keeps the largest: x deviations
    // of +-2 over four points give 4*4 = 16.
    CPca all(pts.ptrs.data(), 2, pts.count(), 5, false);
    EXPECT_EQ(all.nComponents, 2);
    CPca one(pts.ptrs.data(), 2, pts.count(), 1, false);
    EXPECT_EQ(one.nComponents, 1);
    EXPECT_NEAR(one.eigenvalues[0], 16.0f, 1e-4);
    EXPECT_NEAR(std::fabs(one.eigenvectors[0]), 1.0f, 1e-6);
    EXPECT_NEAR(one.eigenvectors[1], 0.0f, 1e-6);
}

TEST(Pca, ProjectionUsesTheRawRows)
{
    Rows pts({{1, 3}, {3, 3}, {2, 3}});  // mean (2, 3); principal axis +-x
    qmtest::StdoutCapture out;
    CPca pca(pts.ptrs.data(), 2, pts.count(), 1, true);
    // Projection prints this progress text to stdout with no trailing newline.
    EXPECT_EQ(out.take(), "\n=====\tConverting source and saving result...");
    ASSERT_TRUE(pca.projected);
    EXPECT_EQ(pca.projected->count, 3);
    EXPECT_EQ(pca.projected->dim, 1);
    // The axis sign is free, so the expected projections take the sign of its x entry.
    const double sign = pca.eigenvectors[0] > 0 ? 1.0 : -1.0;
    double v = 0;
    pca.projected->getRow(2, &v);  // the row equal to the mean projects to 2, not 0
    EXPECT_NEAR(v, sign * 2.0, 1e-6);
    pca.projected->getRow(0, &v);
    EXPECT_NEAR(v, sign * 1.0, 1e-6);
}

TEST(Pca, NoRowsGivesEmptyAxesWithoutNotANumber)
{
    // With no rows the mean still has dim entries and none is NaN, and no components are produced.
    CPca pca(nullptr, 2, 0, 0, false);
    ASSERT_EQ(pca.mean.size(), 2u);
    EXPECT_EQ(pca.nComponents, 0);
    for (float v : pca.mean)
        EXPECT_FALSE(std::isnan(v));
}

TEST(Pca, SourceOfAnotherDimensionIsIgnored)
{
    Rows pts({{1, 2, 3}});
    CSimDataSource<double> three(pts.ptrs.data(), 1, 3);
    Rows two({{0, 0}, {1, 0}, {2, 1}});
    CPca pca(two.ptrs.data(), 2, two.count(), 0, false);
    const std::vector<float> mean = pca.mean;
    // The source has dimension 3 against the PCA's 2, so the mean must stay as the earlier compute
    // left it.
    pca.compute(three, false);
    EXPECT_EQ(pca.mean, mean);
}

TEST(DataSource, BorrowedAndCopiedRows)
{
    Rows pts({{1, 2}, {3, 4}});
    // The fourth argument chooses between keeping the caller's row pointers (false), which sees
    // the later edit to 30, and copying the rows (true), which does not.
    CSimDataSource<double> borrowed(pts.ptrs.data(), 2, 2, false);
    CSimDataSource<double> copied(pts.ptrs.data(), 2, 2, true);
    pts.data[1][0] = 30;
    double row[2];
    borrowed.getRow(1, row);
    EXPECT_EQ(row[0], 30);
    copied.getRow(1, row);
    EXPECT_EQ(row[0], 3);
    // Distances are squared: rows (1,2) and (3,4) give 4 + 4 = 8, and row 0 against (1,0) gives 0
    // + 4 = 4.
    EXPECT_DOUBLE_EQ(copied.rowDistance(0, 1), 8.0);
    const double v[2] = {1, 0};
    EXPECT_DOUBLE_EQ(copied.distanceToRow(0, v), 4.0);

    // Built with no rows, the source owns three rows and row 2 reads back 0.
    CSimDataSource<double> own(nullptr, 3, 2);
    own.getRow(2, row);
    EXPECT_EQ(row[0], 0.0);
}

TEST(DataSource, WeightedDistanceWrapsTheShiftAt32Bits)
{
    Rows pts({{0, 0}});
    CSimDataSource<double> src(pts.ptrs.data(), 1, 2);
    const double p[2] = {1, 2};
    const double q[2] = {0, 0};
    struct Case {
        int w0, w1;
        double want;
    };
    // p - q = (1, 2), so the plain terms are 1 and 4. Each weight scales its term by 1 shifted
    // left by w mod 32 as a signed 32-bit int: w = 1 doubles it, w = 3 makes 4*8 = 32, and w = 31
    // or -1 gives -2^31.
    const Case cases[] = {
        {0, 0, 5.0},  // same as the plain distance
        {1, 0, 2.0 + 4.0},
        {33, 0, 2.0 + 4.0},            // 33 mod 32 = 1
        {32, 32, 5.0},                 // 32 mod 32 = 0
        {31, 0, -2147483648.0 + 4.0},  // the sign bit
        {-1, 0, -2147483648.0 + 4.0},  // -1 mod 32 = 31
        {0, 3, 1.0 + 32.0},
    };
    for (const Case& c : cases) {
        const int w[2] = {c.w0, c.w1};
        EXPECT_DOUBLE_EQ(src.weightedSquaredDistance(p, q, w), c.want) << c.w0 << " " << c.w1;
    }
    const int zero[2] = {0, 0};
    EXPECT_DOUBLE_EQ(src.weightedSquaredDistance(p, q, zero), src.squaredDistance(p, q));
    // With zero weights this is the plain squared distance from p to row 0 at the origin, 1 + 4 =
    // 5.
    EXPECT_DOUBLE_EQ(src.weightedDistanceToRow(0, p, zero), 5.0);
}

}  // namespace
