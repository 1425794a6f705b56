/*
 * Runs the analysis in a fixed order. It sums the mean in double and packs the centred rows as a
 * column-major dim x count float matrix. It then forms the scatter X*X' with ssyrk, takes the
 * largest eigenpairs from ssyevr on a copy, and can optionally project the rows. The constructor
 * views the caller's rows without copying them and analyses them at once.
 */
#include "numerics/Pca.h"

#include <cstdio>

#include "numerics/Lapack.h"
#include "numerics/NumericsGlobals.h"

CPca::CPca(const double* const* rows, int dim, int count, int nComponents, bool project)
    : dim(dim), nComponents(nComponents), count(count)
{
    // The const_cast only matches the source's row type; getRow only reads the rows.
    CSimDataSource<double> source(const_cast<double* const*>(rows), count, dim, false);
    compute(source, project);
}

CPca::~CPca() = default;

void CPca::compute(const CDataSource<double>& source, bool project)
{
    if (source.dim != dim || dim <= 0)
        return;
    // For example, dim 2 with nComponents 0 keeps both components.
    if (nComponents < 1 || nComponents > dim)
        nComponents = dim;
    const size_t d = static_cast<size_t>(dim);
    count = source.count;
    mean.assign(d, 0.0f);
    scatter.assign(d * d, 0.0f);
    eigenvalues.assign(d, 0.0f);
    eigenvectors.assign(d * d, 0.0f);
    projected.reset();
    // Even then the vectors are left zero-filled at their full size.
    if (count <= 0) {
        // Nothing to analyse: no mean, no axes.
        nComponents = 0;
        return;
    }
    const size_t n = static_cast<size_t>(count);

    std::vector<double> row(d);
    std::vector<double> sum(d, 0.0);
    for (int i = 0; i < count; ++i) {
        source.getRow(i, row.data());
        for (size_t j = 0; j < d; ++j)
            sum[j] += row[j];
    }
    for (size_t j = 0; j < d; ++j)
        mean[j] = static_cast<float>(sum[j] / static_cast<double>(count));

    {
        std::vector<float> X(n * d);
        for (int e = 0; e < count; ++e) {
            source.getRow(e, row.data());
            for (size_t j = 0; j < d; ++j)
                X[e * d + j] = static_cast<float>(row[j] - mean[j]);
        }
        applyBlasThreadPolicy();
        // The scatter is not divided by count, and only its upper triangle is written.
        numerics::ssyrkUpper(dim, count, 1.0f, X.data(), dim, 0.0f, scatter.data(), dim);
    }

    std::vector<float> work(scatter);
    int found = 0;
    // Indices dim-nComponents+1..dim select the largest nComponents eigenvalues in ascending
    // order. For example, dim 3 with nComponents 1 asks for index 3 only.
    const int info = numerics::ssyevrByIndex(dim, work.data(), dim, dim - nComponents + 1, dim, found,
                                             eigenvalues.data(), eigenvectors.data(), dim);
    // This is set before the check, so a failed run still holds LAPACK's count.
    nComponents = found;
    if (info != 0) {
        std::printf("Failded, Abort!\n");
        std::fflush(stdout);
        return;
    }
    if (project) {
        std::printf("\n=====\tConverting source and saving result...");
        std::fflush(stdout);
        projected = std::make_unique<CSimDataSource<double>>(nullptr, count, nComponents, false);
        for (int i = 0; i < count; ++i) {
            source.getRow(i, row.data());
            double* out = projected->rowPointers[static_cast<size_t>(i)];
            // Each output coordinate is the dot product of the row as read with a kept
            // eigenvector; the mean is not subtracted.
            for (int k = 0; k < nComponents; ++k) {
                double s = 0.0;
                for (size_t j = 0; j < d; ++j)
                    s += static_cast<double>(eigenvectors[k * d + j]) * row[j];
                out[k] = s;
            }
        }
    }
}
