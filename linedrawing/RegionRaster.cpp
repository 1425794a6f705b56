#include "linedrawing/RegionRaster.h"

#include <algorithm>
#include <cmath>

#include "polygon/Polygon.h"

namespace {

// One crossing of a ring's edge with a row: ring 0 is the outline.
struct Crossing {
    int row;
    int ring;
    double x;
    bool operator<(const Crossing& o) const
    {
        if (row != o.row)
            return row < o.row;
        if (ring != o.ring)
            return ring < o.ring;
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

LineRegionRaster::LineRegionRaster(const CPolygon& line)
{
    // The points as the drawing layer's paths hold them: rounded to float.
    auto ring = [](const CPolygon& p) {
        Ring r;
        r.x.reserve(p.vertices().size());
        r.y.reserve(p.vertices().size());
        for (const Point2D* v : p.vertices()) {
            r.x.push_back(static_cast<double>(static_cast<float>(v->x)));
            r.y.push_back(static_cast<double>(static_cast<float>(v->y)));
        }
        return r;
    };
    if (line.getVertexNum() < 3)
        return;
    m_rings.push_back(ring(line));
    for (const auto& hole : line.m_holes)
        if (hole && hole->getVertexNum() > 2)
            m_rings.push_back(ring(*hole));
}

void LineRegionRaster::fill(std::vector<int>& mask, int cols, int x0, int y0, int c0, int c1, int r0, int r1)
{
    if (m_rings.empty() || c0 > c1 || r0 > r1)
        return;
    // Every crossing of an edge with a row it spans. An edge spans the rows y with
    // (yi > y) != (yj > y), that is min <= y < max; its crossing counts for the points strictly
    // left of it.
    std::vector<Crossing> crossings;
    for (size_t k = 0; k < m_rings.size(); ++k) {
        const Ring& ring = m_rings[k];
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
                    crossings.push_back(Crossing{r, static_cast<int>(k), xc});
            }
        }
    }
    std::sort(crossings.begin(), crossings.end());

    // Row by row: the outline's inside, less every hole's inside, added to the mask.
    std::vector<char> inside(static_cast<size_t>(c1 - c0 + 1));
    size_t a = 0;
    while (a < crossings.size()) {
        const int r = crossings[a].row;
        size_t rowEnd = a;
        while (rowEnd < crossings.size() && crossings[rowEnd].row == r)
            ++rowEnd;
        if (crossings[a].ring != 0) {
            a = rowEnd;  // the outline does not reach this row
            continue;
        }
        std::fill(inside.begin(), inside.end(), 0);
        for (size_t b = a; b < rowEnd;) {
            const int k = crossings[b].ring;
            size_t e = b;
            while (e < rowEnd && crossings[e].ring == k)
                ++e;
            // A point x lies inside the ring when an odd number of crossings lie right of it:
            // between the crossings with index q - 1 and q (sorted) that number is m - q.
            const size_t m = e - b;
            for (size_t q = 0; q <= m; ++q) {
                if ((m - q) % 2 == 0)
                    continue;
                const double left = q == 0 ? -HUGE_VAL : std::ceil(crossings[b + q - 1].x);
                const double right = q == m ? HUGE_VAL : std::ceil(crossings[b + q].x) - 1.0;
                int from = 0, to = -1;
                if (!clampedRange(left - x0, right - x0, c0, c1, from, to))
                    continue;
                std::fill(inside.begin() + (from - c0), inside.begin() + (to - c0 + 1), k == 0 ? 1 : 0);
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
