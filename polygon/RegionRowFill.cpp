#include "polygon/RegionRowFill.h"

#include <algorithm>
#include <cmath>

namespace {

// One crossing of an edge of a group's ring with a row.
struct Crossing {
    int row;
    int group;
    double x;
    bool operator<(const Crossing& o) const
    {
        if (row != o.row)
            return row < o.row;
        if (group != o.group)
            return group < o.group;
        return x < o.x;
    }
};

// The integers n with lo <= n <= hi, clamped to [first, last]; false when there are none. The
// bounds may be infinite.
bool clampedRange(double lo, double hi, int first, int last, int& from, int& to)
{
    lo = std::max(lo, static_cast<double>(first));
    hi = std::min(hi, static_cast<double>(last));
    if (!(lo <= hi))
        return false;
    from = static_cast<int>(lo);
    to = static_cast<int>(hi);
    return true;
}

}  // namespace

void RegionRowFill::addRing(std::size_t group, Ring ring)
{
    if (ring.x.size() < 3 || ring.y.size() != ring.x.size())
        return;
    if (m_groups.size() <= group)
        m_groups.resize(group + 1);
    m_groups[group].push_back(std::move(ring));
}

void RegionRowFill::fill(std::vector<int>& mask, int cols, int x0, int y0, int c0, int c1, int r0, int r1)
{
    if (empty() || c0 > c1 || r0 > r1)
        return;
    // Every crossing of an edge with a row it spans. An edge spans the rows y with
    // (yi > y) != (yj > y), that is min <= y < max; its crossing counts for the points strictly
    // left of it.
    std::vector<Crossing> crossings;
    for (size_t g = 0; g < m_groups.size(); ++g)
        for (const Ring& ring : m_groups[g]) {
            const size_t n = ring.x.size();
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                const double xi = ring.x[i], yi = ring.y[i];
                const double xj = ring.x[j], yj = ring.y[j];
                if (!(yi != yj) || std::isnan(yi) || std::isnan(yj))
                    continue;  // level, or not a point: crosses no row
                const double lo = std::min(yi, yj), hi = std::max(yi, yj);
                int from = 0, to = -1;
                if (!clampedRange(std::ceil(lo) - y0, std::ceil(hi) - 1.0 - y0, r0, r1, from, to))
                    continue;
                for (int r = from; r <= to; ++r) {
                    ++m_edgeTests;
                    const double y = static_cast<double>(y0 + r);
                    if ((yi > y) == (yj > y))
                        continue;
                    const double xc = xj + (y - yj) * (xi - xj) / (yi - yj);
                    if (!std::isnan(xc))  // a point is never left of it
                        crossings.push_back(Crossing{r, static_cast<int>(g), xc});
                }
            }
        }
    std::sort(crossings.begin(), crossings.end());

    // Row by row: group 0's inside, less every later group's inside, added to the mask.
    std::vector<char> inside(static_cast<size_t>(c1 - c0 + 1));
    size_t a = 0;
    while (a < crossings.size()) {
        const int r = crossings[a].row;
        size_t rowEnd = a;
        while (rowEnd < crossings.size() && crossings[rowEnd].row == r)
            ++rowEnd;
        if (crossings[a].group != 0) {
            a = rowEnd;  // the region does not reach this row
            continue;
        }
        std::fill(inside.begin(), inside.end(), 0);
        for (size_t b = a; b < rowEnd;) {
            const int g = crossings[b].group;
            size_t e = b;
            while (e < rowEnd && crossings[e].group == g)
                ++e;
            // A point x lies inside the group when an odd number of its crossings lie right of
            // it: between the crossings with index q - 1 and q (sorted) that number is m - q.
            const size_t m = e - b;
            for (size_t q = 0; q <= m; ++q) {
                if ((m - q) % 2 == 0)
                    continue;
                const double left = q == 0 ? -HUGE_VAL : std::ceil(crossings[b + q - 1].x);
                const double right = q == m ? HUGE_VAL : std::ceil(crossings[b + q].x) - 1.0;
                int from = 0, to = -1;
                if (!clampedRange(left - x0, right - x0, c0, c1, from, to))
                    continue;
                std::fill(inside.begin() + (from - c0), inside.begin() + (to - c0 + 1), g == 0 ? 1 : 0);
            }
            b = e;
        }
        int* row = mask.data() + static_cast<size_t>(r) * static_cast<size_t>(cols);
        for (int c = c0; c <= c1; ++c)
            if (inside[static_cast<size_t>(c - c0)])
                row[c] = 1;
        a = rowEnd;
    }
}
