// Attraction of vertices to the straight lines fitted to their neighbourhoods, shorter lines
// pulled harder than longer ones.
#include <CGAL/Simple_cartesian.h>
#include <CGAL/linear_least_squares_fitting_2.h>

#include <algorithm>
#include <cmath>

#include "linedrawing/LineAnalysisUtil.h"
#include "linedrawing/MultiPolygon.h"
#include "numerics/Fitting.h"

namespace {

using Kernel = CGAL::Simple_cartesian<double>;

}  // namespace

// Gives each line a weight from its length: the longest line gets 0, the shortest gets 1, linear
// in between. Lengths 2, 6 and 10 give 1, 0.5 and 0.
void CMultiPolygon::computeLengthWeights()
{
    // Refreshed whenever the line count no longer matches the table.
    if (m_lenWeightsValid && m_lenWeights.size() == m_lines.size())
        return;
    computeLineLengthRange(false);
    m_lenWeights.assign(m_lines.size(), 1.0f);
    const float span = m_maxLineLen - m_minLineLen;
    // Lines of one length all get weight 1 (there is no longest line to hold still).
    if (span > 0.0f)
        for (size_t l = 0; l < m_lines.size(); ++l)
            m_lenWeights[l] = (m_maxLineLen - m_lineLens[l]) / span;
    m_lenWeightsValid = true;
}

// Every vertex moves toward the line fitted to its neighbours. The neighbours are found among the
// positions before the pass, so moves made earlier in the pass do not change later fits. The step
// is drag times the line's length weight times the offset to the fitted line.
void CMultiPolygon::attractLines(bool knn, int& k, float dist, float threshold, bool pca, float drag)
{
    std::vector<Point2D> start;
    for (const CPolygon* line : m_lines)
        for (const Point2D* p : line->vertices())
            start.push_back(*p);
    const int T = static_cast<int>(start.size());
    if (T == 0)
        return;
    const LineKdTree tree(start);
    computeLengthWeights();
    const double r2 = static_cast<double>(dist) * dist;

    int K = 0;
    if (knn) {
        // At least 20 neighbours, at most half of all vertices, and the value used is handed back
        // in k: 30 vertices and k = 5 give 15.
        K = std::min(std::max(k, 20), T / 2);
        k = K;
        // Fewer than two neighbours define no line: the pass leaves every vertex in place.
        if (K < 2)
            return;
    }
    std::vector<int> idx(static_cast<size_t>(knn ? K : T));
    std::vector<double> dists(idx.size());
    std::vector<Kernel::Point_2> cgalPts;
    std::vector<const Point2D*> ptrs;
    std::vector<Point2D> neighbours;

    // Index in start of the current line's first vertex.
    int base = 0;
    for (size_t l = 0; l < m_lines.size(); ++l) {
        CPolygon* line = m_lines[l];
        const float w = l < m_lenWeights.size() ? m_lenWeights[l] : 1.0f;
        const int nv = line->getVertexNum();
        for (int i = 0; i < nv; ++i) {
            const Point2D& v0 = start[static_cast<size_t>(base + i)];
            int count = 0;
            if (knn) {
                count = tree.kSearch(v0.x, v0.y, K, idx.data(), dists.data());
            } else {
                // A first search with no buffer only counts; with fewer than 6 neighbours no line
                // is fitted for this vertex.
                const int found = tree.frSearch(v0.x, v0.y, r2, 0, nullptr, nullptr);
                if (found <= 5)
                    continue;
                count = std::min(found, T);
                tree.frSearch(v0.x, v0.y, r2, count, idx.data(), dists.data());
            }
            double a = 0.0, b = 0.0, c = 0.0;
            if (pca) {
                // The scratch buffer grows with the neighbourhood.
                neighbours.clear();
                for (int n = 0; n < count; ++n)
                    neighbours.push_back(start[static_cast<size_t>(idx[static_cast<size_t>(n)])]);
                fillScratch(m_fitPoints, neighbours, ptrs);
                double lineEq[3] = {0.0, 0.0, 0.0};
                fitLine2D(ptrs.data(), count, lineEq);
                a = lineEq[0];
                b = lineEq[1];
                c = lineEq[2];
            } else {
                cgalPts.clear();
                for (int n = 0; n < count; ++n) {
                    const Point2D& p = start[static_cast<size_t>(idx[static_cast<size_t>(n)])];
                    cgalPts.emplace_back(p.x, p.y);
                }
                Kernel::Line_2 fitted;
                CGAL::linear_least_squares_fitting_2(cgalPts.begin(), cgalPts.end(), fitted, CGAL::Dimension_tag<0>());
                a = fitted.a();
                b = fitted.b();
                c = fitted.c();
            }
            const double norm2 = a * a + b * b;
            // A fit with a zero or non-finite normal moves nothing.
            if (!(norm2 > 0.0) || !std::isfinite(norm2) || !std::isfinite(c))
                continue;
            // Foot of the perpendicular from v onto a x + b y + c = 0.
            const double s = (a * v0.x + b * v0.y + c) / norm2;
            // d runs from v to the foot: for the line y = 0 and v = (3, 2), s = 2 and d = (0, -2).
            const Point2D d(-a * s, -b * s);
            // threshold is compared with the squared offset, so offsets shorter than its square
            // root are left alone.
            if (d.squaredLength() >= static_cast<double>(threshold)) {
                Point2D& v = *line->vertices()[static_cast<size_t>(i)];
                // The longest line has weight 0 and stays in place.
                v.x += static_cast<double>(w) * drag * d.x;
                v.y += static_cast<double>(w) * drag * d.y;
            }
        }
        base += nv;
        line->setViewTransform(m_scale, m_offsetX, m_offsetY);
    }
    // The vertices have moved, so search trees built on the old positions are invalidated.
    invalidateSearchTrees();
}
