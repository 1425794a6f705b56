#include "numerics/SparseMatrix.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Entries of at most this magnitude never reach a solver.
inline bool keepValue(double v)
{
    return std::fabs(v) > DBL_EPSILON;
}

// Row starts and column indices can be walked safely: nrows + 1 non-decreasing row starts that
// begin at the base and end inside both value arrays, every column inside 0..ncols-1.
bool hasSafeStructure(const CsrMatrix& M)
{
    if (M.nrows < 0 || M.ncols < 0)
        return false;
    if (M.rowStarts.size() != static_cast<size_t>(M.nrows) + 1)
        return false;
    const int base = M.base();
    if (M.rowStarts[0] != base)
        return false;
    for (int i = 0; i < M.nrows; ++i)
        if (M.rowStarts[i + 1] < M.rowStarts[i])
            return false;
    const long long nnz = static_cast<long long>(M.rowStarts[M.nrows]) - base;
    if (nnz != static_cast<long long>(M.values.size()) || nnz != static_cast<long long>(M.colIdx.size()))
        return false;
    for (int c : M.colIdx)
        if (c - base < 0 || c - base >= M.ncols)
            return false;
    return true;
}

// Calls emit(i, columns, accumulator) for every row i of the upper triangle of L * R, with the
// touched columns (c >= i) sorted ascending. Sums are formed in the order L's row i lists its
// entries, as an ordered-map accumulation would.
template <class Emit>
void forEachUpperProductRow(const CsrMatrix& L, const CsrMatrix& R, Emit emit)
{
    std::vector<double> acc(static_cast<size_t>(R.ncols), 0.0);
    std::vector<char> used(static_cast<size_t>(R.ncols), 0);
    std::vector<int> cols;
    // With R's rows strictly ascending, a row is read from its end down to its first column below
    // i (each column is met once per row, so every sum still runs in the order of k); otherwise
    // the whole row, in order.
    const bool ascending = R.isWellFormed();
    auto add = [&](int c, double v) {
        if (!used[c]) {
            used[c] = 1;
            acc[c] = 0.0;
            cols.push_back(c);
        }
        acc[c] += v;
    };
    for (int i = 0; i < L.nrows; ++i) {
        cols.clear();
        for (int p = L.rowStarts[i]; p < L.rowStarts[i + 1]; ++p) {
            const int k = L.colIdx[p];
            const double a = L.values[p];
            if (ascending) {
                for (int q = R.rowStarts[k + 1] - 1; q >= R.rowStarts[k] && R.colIdx[q] >= i; --q)
                    add(R.colIdx[q], a * R.values[q]);
            } else {
                for (int q = R.rowStarts[k]; q < R.rowStarts[k + 1]; ++q)
                    if (R.colIdx[q] >= i)
                        add(R.colIdx[q], a * R.values[q]);
            }
        }
        std::sort(cols.begin(), cols.end());
        emit(i, cols, acc);
        for (int c : cols)
            used[c] = 0;
    }
}

bool checkProductOperands(const CsrMatrix& L, const CsrMatrix& R)
{
    if (L.oneBased || R.oneBased) {
        std::fprintf(stderr, "\nmatrix saved in 1-based format, pleased converted it to 0-based and try again!");
        std::fflush(stderr);
        return false;
    }
    if (L.ncols != R.nrows || L.nrows != R.ncols)
        return false;
    return hasSafeStructure(L) && hasSafeStructure(R);
}

}  // namespace

RowMat& RowMat::scale(double factor)
{
    for (auto& row : rows)
        for (auto& entry : row)
            entry.second *= factor;
    return *this;
}

RowMat RowMat::scaled(double factor) const
{
    RowMat copy(*this);
    copy.scale(factor);
    return copy;
}

int RowMat::add(const RowMat& other)
{
    if (rows.size() != other.rows.size())
        return -1;
    for (size_t i = 0; i < rows.size(); ++i)
        for (const auto& entry : other.rows[i])
            rows[i][entry.first] += entry.second;
    return 0;
}

void CsrMatrix::clear()
{
    nrows = 0;
    ncols = 0;
    mtype = kGeneral;
    oneBased = false;
    values.clear();
    rowStarts.clear();
    colIdx.clear();
}

bool CsrMatrix::setOneBased(bool wanted)
{
    if (wanted == oneBased)
        return true;
    if (rowStarts.size() != static_cast<size_t>(nrows) + 1 || nrows < 0)
        return false;
    const int from = oneBased ? 1 : 0;
    if (rowStarts[0] != from)
        return false;
    const long long nnz = static_cast<long long>(rowStarts[nrows]) - from;
    if (nnz < 0 || nnz > static_cast<long long>(colIdx.size()))
        return false;
    const int delta = wanted ? 1 : -1;
    for (long long p = 0; p < nnz; ++p)
        colIdx[p] += delta;
    for (int& s : rowStarts)
        s += delta;
    oneBased = wanted;
    return true;
}

bool CsrMatrix::isWellFormed() const
{
    if (!hasSafeStructure(*this))
        return false;
    const int base = this->base();
    for (int i = 0; i < nrows; ++i)
        for (int p = rowStarts[i] - base + 1; p < rowStarts[i + 1] - base; ++p)
            if (colIdx[p] <= colIdx[p - 1])
                return false;
    return true;
}

bool rowMatToCsr(CsrMatrix& out, const RowMat& M)
{
    if (M.ncols <= 0) {
        std::fprintf(stderr, "\nnumber of column not specified in the RowMat, exit!");
        std::fflush(stderr);
        out.clear();
        return false;
    }
    out.clear();
    out.nrows = M.nrows();
    out.ncols = M.ncols;
    size_t total = 0;
    for (const auto& row : M.rows)
        total += row.size();
    out.rowStarts.reserve(M.rows.size() + 1);
    out.values.reserve(total);
    out.colIdx.reserve(total);
    out.rowStarts.push_back(0);
    for (const auto& row : M.rows) {
        int start = out.rowStarts.back();
        for (const auto& entry : row) {
            if (!keepValue(entry.second))
                continue;
            ++start;
            out.colIdx.push_back(entry.first);
            out.values.push_back(entry.second);
        }
        out.rowStarts.push_back(start);
    }
    return true;
}

void transposeCsr(const CsrMatrix& src, CsrMatrix& dst)
{
    if (src.isSymmetricType()) {
        if (&dst != &src)
            dst = src;
        return;
    }
    if (src.nrows <= 0) {
        // The transpose has no columns: refused like any RowMat without a column count.
        RowMat none;
        rowMatToCsr(dst, none);
        return;
    }
    if (!hasSafeStructure(src)) {
        dst.clear();
        return;
    }
    // Counting sort by column; rows are scanned in order, so each output row comes out ascending.
    const int base = src.base();
    CsrMatrix t;
    t.nrows = src.ncols;
    t.ncols = src.nrows;
    t.rowStarts.assign(static_cast<size_t>(t.nrows) + 1, 0);
    for (size_t p = 0; p < src.colIdx.size(); ++p)
        if (keepValue(src.values[p]))
            ++t.rowStarts[src.colIdx[p] - base + 1];
    for (int r = 0; r < t.nrows; ++r)
        t.rowStarts[r + 1] += t.rowStarts[r];
    const int nnz = t.rowStarts[t.nrows];
    t.values.resize(nnz);
    t.colIdx.resize(nnz);
    std::vector<int> next(t.rowStarts.begin(), t.rowStarts.end() - 1);
    for (int i = 0; i < src.nrows; ++i) {
        for (int p = src.rowStarts[i] - base; p < src.rowStarts[i + 1] - base; ++p) {
            const double v = src.values[p];
            if (!keepValue(v))
                continue;
            const int slot = next[src.colIdx[p] - base]++;
            t.colIdx[slot] = i;
            t.values[slot] = v;
        }
    }
    dst = std::move(t);
}

bool multiplyCsrUpper(const CsrMatrix& L, const CsrMatrix& R, RowMat& out)
{
    if (!checkProductOperands(L, R))
        return false;
    out.rows.assign(static_cast<size_t>(L.nrows), {});
    forEachUpperProductRow(L, R, [&](int i, const std::vector<int>& cols, const std::vector<double>& acc) {
        auto& row = out.rows[i];
        for (int c : cols)
            row.emplace_hint(row.end(), c, acc[c]);
    });
    return true;
}

bool formNormalMatrix(const CsrMatrix& At, const CsrMatrix& A, CsrMatrix& out)
{
    if (!checkProductOperands(At, A))
        return false;
    if (At.nrows <= 0) {
        // No columns in A: the product has no column count either.
        RowMat none;
        rowMatToCsr(out, none);
        return false;
    }
    // Built straight into compressed rows; the result equals converting the RowMat of
    // multiplyCsrUpper, without its per-entry map nodes.
    CsrMatrix C;
    C.nrows = At.nrows;
    C.ncols = At.nrows;
    C.rowStarts.reserve(static_cast<size_t>(C.nrows) + 1);
    C.rowStarts.push_back(0);
    // Room for twice the entries of A: enough for a mesh Laplacian's upper half (about 10 per row
    // against 7 in A), and pages reserved but never written cost nothing.
    C.colIdx.reserve(2 * A.colIdx.size());
    C.values.reserve(2 * A.colIdx.size());
    forEachUpperProductRow(At, A, [&](int, const std::vector<int>& cols, const std::vector<double>& acc) {
        for (int c : cols) {
            if (!keepValue(acc[c]))
                continue;
            C.colIdx.push_back(c);
            C.values.push_back(acc[c]);
        }
        C.rowStarts.push_back(static_cast<int>(C.values.size()));
    });
    C.mtype = CsrMatrix::kSymmetricIndefinite;
    out = std::move(C);
    return true;
}

void multiplyCsrVector(const CsrMatrix& M, const double* x, double* y)
{
    const int base = M.base();
    for (int i = 0; i < M.nrows; ++i) {
        double s = 0.0;
        for (int p = M.rowStarts[i] - base; p < M.rowStarts[i + 1] - base; ++p)
            s += M.values[p] * x[M.colIdx[p] - base];
        y[i] = s;
    }
}
