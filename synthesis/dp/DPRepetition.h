#pragma once
// The repetition penalty of a chain of pieces: for a shift k, the sum over i of
// exp(-2 |chain[i] - chain[i + k]|), which is 1 for every exact repeat at distance k and e^-2
// for neighbours one apart. The solvers keep the sums of a chain for every shift and extend
// them by one entry in O(length), in the same summation order as the direct formula, so the
// costs are bit-identical to recomputing every sum.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <vector>

// The direct formula: 0 when chain.size() <= k. The exponent is formed as an integer and
// converted to float before the single-precision exponential.
float repetitionPenaltyOfVector(const std::vector<int>& chain, int k);
float repetitionPenalty(const std::deque<int>& chain, int k);

// exp(-2 d) in single precision for integer distances d, the same values the direct formula gets.
class DPexpTable {
public:
    // Makes the table cover distances 0..maxDistance.
    void ensure(int maxDistance);
    float operator()(int d) const { return m_e[static_cast<size_t>(d)]; }
    int size() const { return static_cast<int>(m_e.size()); }

private:
    std::vector<float> m_e;
};

// Extends the shift sums of a chain by one entry x. The chain (length t >= 1) is given last
// entry first: rc[0] = chain[t-1], ..., rc[t-1] = chain[0]. sums[k-1] holds the sum of shift k
// for k = 1..t-1. Writes the t sums of the longer chain into out[0..t-1] (shift k at k-1) and
// returns the largest of the shifts kLo..kHi (0 when none; out of range shifts are clipped).
// `out` may not alias `sums`. Distances must lie inside `e`.
inline float extendRepetitionSums(const DPexpTable& e, const int* rc, const float* sums, int t, int x, float* out,
                                  int kLo, int kHi)
{
    for (int k = 1; k < t; ++k)
        out[k - 1] = sums[k - 1] + e(std::abs(rc[k - 1] - x));
    out[t - 1] = 0.0f + e(std::abs(rc[t - 1] - x));
    float best = 0.0f;
    const int lo = std::max(kLo, 1), hi = std::min(kHi, t);
    for (int k = lo; k <= hi; ++k)
        best = std::max(best, out[k - 1]);
    return best;
}

// The largest of the shifts kLo..kHi of the extended chain without writing the sums.
inline float extendedRepetitionMax(const DPexpTable& e, const int* rc, const float* sums, int t, int x, int kLo,
                                   int kHi)
{
    float best = 0.0f;
    const int lo = std::max(kLo, 1), hi = std::min(kHi, t);
    for (int k = lo; k <= hi; ++k) {
        const float v = k < t ? sums[k - 1] + e(std::abs(rc[k - 1] - x)) : 0.0f + e(std::abs(rc[t - 1] - x));
        best = std::max(best, v);
    }
    return best;
}
