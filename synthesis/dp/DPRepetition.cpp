// The repetition penalty: the direct formula and the exponential table of the running sums.
#include "synthesis/dp/DPRepetition.h"

#include <cmath>

namespace {

// The sum over i of exp(-2|chain[i]-chain[i+k]|). For example, chain {3,3,4} with k=1 gives
// exp(0)+exp(-2). A negative k or k >= length gives 0.
template <class Chain>
float penaltyAtShift(const Chain& chain, int k)
{
    const int len = static_cast<int>(chain.size());
    float sum = 0.0f;
    if (k < 0 || len <= k)
        return sum;
    for (int i = 0; i + k < len; ++i)
        sum += std::exp(static_cast<float>(-2 * std::abs(chain[static_cast<size_t>(i)] -
                                                         chain[static_cast<size_t>(i + k)])));
    return sum;
}

}  // namespace

float repetitionPenaltyOfVector(const std::vector<int>& chain, int k)
{
    return penaltyAtShift(chain, k);
}

float repetitionPenalty(const std::deque<int>& chain, int k)
{
    return penaltyAtShift(chain, k);
}

// Appends only the missing distances, so a call with a smaller maxDistance does nothing and the
// table never shrinks.
void DPexpTable::ensure(int maxDistance)
{
    for (int d = static_cast<int>(m_e.size()); d <= maxDistance; ++d)
        m_e.push_back(std::exp(static_cast<float>(-2 * d)));
}
