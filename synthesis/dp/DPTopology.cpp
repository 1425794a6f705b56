// The cage view's consistency check.
#include "synthesis/dp/DPTopology.h"

#include <cstddef>

// Checks that both tables are n x n and every candidate lies in [0, n). An empty cage with no
// candidates passes.
bool DPcageView::consistent(const std::vector<int>& candidates) const
{
    const size_t n = pieces.size();
    if (mergeCost.size() != n || mergeSlide.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (mergeCost[i].size() != n || mergeSlide[i].size() != n)
            return false;
    for (int c : candidates)
        if (c < 0 || static_cast<size_t>(c) >= n)
            return false;
    return true;
}
