#include "polygon/RegionRowFill.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// One crossing of an edge of a group's ring with a row.
struct Crossing {
    int group;
    double x;
    bool operator<(const Crossing& o) const
    {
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
    const size_t rows = static_cast<size_t>(r1 - r0 + 1);
    // An edge spans the rows y with (yi > y) != (yj > y), that is min <= y < max; its crossing
    // counts for the points strictly left of it. The rows an edge spans, within r0..r1 (false
    // when none).
    auto span = [&](double yi, double yj, int& from, int& to) {
        if (!(yi != yj) || std::isnan(yi) || std::isnan(yj))
            return false;  // level, or not a point: crosses no row
        const double lo = std::min(yi, yj), hi = std::max(yi, yj);
        return clampedRange(std::ceil(lo) - y0, std::ceil(hi) - 1.0 - y0, r0, r1, from, to);
    };
    // The crossings are laid out row after row: first the number each row can get, from +1 at
    // the first row of each span and -1 after its last.
    std::vector<std::ptrdiff_t> spanning(rows + 1, 0);
    for (const auto& group : m_groups)
        for (const Ring& ring : group) {
            const size_t n = ring.x.size();
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                int from = 0, to = -1;
                if (!span(ring.y[i], ring.y[j], from, to))
                    continue;
                ++spanning[static_cast<size_t>(from - r0)];
                --spanning[static_cast<size_t>(to - r0) + 1];
            }
        }
    std::vector<size_t> first(rows + 1, 0);
    size_t total = 0;
    std::ptrdiff_t edges = 0;
    for (size_t r = 0; r < rows; ++r) {
        edges += spanning[r];
        first[r] = total;
        total += static_cast<size_t>(edges);
    }
    first[rows] = total;
    // Then the crossings of every edge with each row it spans.
    std::vector<Crossing> crossings(total);
    std::vector<size_t> next(first.begin(), first.end() - 1);
    for (size_t g = 0; g < m_groups.size(); ++g)
        for (const Ring& ring : m_groups[g]) {
            const size_t n = ring.x.size();
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                const double xi = ring.x[i], yi = ring.y[i];
                const double xj = ring.x[j], yj = ring.y[j];
                int from = 0, to = -1;
                if (!span(yi, yj, from, to))
                    continue;
                for (int r = from; r <= to; ++r) {
                    ++m_edgeTests;
                    const double y = static_cast<double>(y0 + r);
                    if ((yi > y) == (yj > y))
                        continue;
                    const double xc = xj + (y - yj) * (xi - xj) / (yi - yj);
                    if (!std::isnan(xc))  // a point is never left of it
                        crossings[next[static_cast<size_t>(r - r0)]++] = Crossing{static_cast<int>(g), xc};
                }
            }
        }

    // Row by row: group 0's inside, less every later group's inside, added to the mask.
    std::vector<char> inside(static_cast<size_t>(c1 - c0 + 1));
    for (size_t r = 0; r < rows; ++r) {
        const size_t a = first[r], rowEnd = next[r];
        if (a == rowEnd)
            continue;
        std::sort(crossings.begin() + static_cast<std::ptrdiff_t>(a),
                  crossings.begin() + static_cast<std::ptrdiff_t>(rowEnd));
        if (crossings[a].group != 0)
            continue;  // the region does not reach this row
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
        int* row = mask.data() + (static_cast<size_t>(r0) + r) * static_cast<size_t>(cols);
        for (int c = c0; c <= c1; ++c)
            if (inside[static_cast<size_t>(c - c0)])
                row[c] = 1;
    }
}
