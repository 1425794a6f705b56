#pragma once
// Principal component analysis of row vectors. The rows are read through CDataSource;
// CSimDataSource keeps them in memory. CPca finds the mean, the scatter matrix and the largest
// eigenpairs in single precision (BLAS ssyrk, LAPACK ssyevr).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Rows of `dim` values, `count` of them. "Distance" means squared Euclidean distance.
template <class T>
class CDataSource {
public:
    CDataSource(int count, int dim) : dim(dim), count(count) {}
    virtual ~CDataSource() = default;
    CDataSource(const CDataSource&) = delete;
    CDataSource& operator=(const CDataSource&) = delete;

    // Copies row i into buffer (dim values).
    virtual void getRow(int i, T* buffer) const = 0;

    virtual double distanceToRow(int i, const T* v) const
    {
        std::vector<T> row(static_cast<std::size_t>(dim));
        getRow(i, row.data());
        return squaredDistance(row.data(), v);
    }

    virtual double squaredDistance(const T* p, const T* q) const
    {
        double s = 0.0;
        for (int k = 0; k < dim; ++k) {
            const double d = static_cast<double>(p[k]) - static_cast<double>(q[k]);
            s += d * d;
        }
        return s;
    }

    virtual double rowDistance(int i, int j) const
    {
        std::vector<T> a(static_cast<std::size_t>(dim)), b(static_cast<std::size_t>(dim));
        getRow(i, a.data());
        getRow(j, b.data());
        double s = 0.0;
        for (int k = 0; k < dim; ++k) {
            const double d = static_cast<double>(a[k]) - static_cast<double>(b[k]);
            s += d * d;
        }
        return s;
    }

    virtual double weightedDistanceToRow(int i, const T* v, const int* w) const
    {
        std::vector<T> row(static_cast<std::size_t>(dim));
        getRow(i, row.data());
        return weightedSquaredDistance(row.data(), v, w);
    }

    // Sum of W_k (p_k - q_k)^2 with W_k = 1 << (w_k mod 32) as a signed 32-bit integer, so an
    // exponent of 31 weighs -2^31 and one of 33 weighs 2.
    virtual double weightedSquaredDistance(const T* p, const T* q, const int* w) const
    {
        double s = 0.0;
        for (int k = 0; k < dim; ++k) {
            const double d = static_cast<double>(p[k]) - static_cast<double>(q[k]);
            s += static_cast<double>(weightOf(w[k])) * d * d;
        }
        return s;
    }

    // The 32-bit weight of an exponent: the shift is taken modulo 32 and wraps into the sign bit.
    static std::int32_t weightOf(int exponent)
    {
        const unsigned shift = static_cast<unsigned>(exponent) & 31u;
        return static_cast<std::int32_t>(std::uint32_t{1} << shift);
    }

    int dim;
    int count;
};

template <class T>
class CSimDataSource : public CDataSource<T> {
public:
    // rows == nullptr: count zero-filled rows are allocated. copy: the rows are copied into own
    // storage. Otherwise the caller's rows are used as they are and must outlive the source.
    CSimDataSource(T* const* rows, int count, int dim, bool copy = false) : CDataSource<T>(count, dim)
    {
        const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
        const std::size_t d = dim > 0 ? static_cast<std::size_t>(dim) : 0;
        rowPointers.resize(n);
        if (!rows || copy) {
            ownRows.assign(n * d, T{});
            for (std::size_t i = 0; i < n; ++i) {
                rowPointers[i] = ownRows.data() + i * d;
                if (rows)
                    for (std::size_t k = 0; k < d; ++k)
                        rowPointers[i][k] = rows[i][k];
            }
        } else {
            for (std::size_t i = 0; i < n; ++i)
                rowPointers[i] = rows[i];
        }
    }

    void getRow(int i, T* buffer) const override
    {
        const T* row = rowPointers[static_cast<std::size_t>(i)];
        for (int k = 0; k < this->dim; ++k)
            buffer[k] = row[k];
    }

    std::vector<T*> rowPointers;  // the rows in use
    std::vector<T> ownRows;       // storage of rows the source allocated itself, row after row
};

class CPca {
public:
    // Analyses `count` rows of `dim` doubles (rows[i] points at row i). nComponents outside
    // 1..dim keeps every component. With `project`, the rows are also expressed in the kept
    // components (`projected`).
    CPca(const double* const* rows, int dim, int count, int nComponents, bool project = false);
    ~CPca();
    CPca(const CPca&) = delete;
    CPca& operator=(const CPca&) = delete;

    // Runs the analysis on a source of this analysis's dimension (other sources are ignored).
    void compute(const CDataSource<double>& source, bool project);

    std::vector<float> mean;          // dim values
    std::vector<float> scatter;       // dim x dim, column-major, upper triangle filled
    std::vector<float> eigenvalues;   // first nComponents: the largest, ascending
    std::vector<float> eigenvectors;  // vector k (unit length) at k*dim .. k*dim+dim-1
    std::unique_ptr<CSimDataSource<double>> projected;
    int dim;
    int nComponents;
    int count;
};
