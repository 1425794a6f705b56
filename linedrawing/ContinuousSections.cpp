#include "linedrawing/ContinuousSections.h"

void scanContinuousSections(const std::set<int>& values, std::vector<std::pair<int, int>>& sections)
{
    sections.clear();
    auto it = values.begin();
    if (it == values.end())
        return;
    int first = *it, last = *it;
    for (++it; it != values.end(); ++it) {
        // last + 1 cannot overflow here: a larger value follows it in the set.
        if (*it == last + 1) {
            last = *it;
            continue;
        }
        sections.emplace_back(first, last);
        first = last = *it;
    }
    sections.emplace_back(first, last);
}
