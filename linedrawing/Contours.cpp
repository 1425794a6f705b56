// Closed-contour detection of the line set: fragments, the gap graph, minimum-ratio cycles,
// the contour polygons, the lines' contour vertices, and the contours' drawing.
#include <algorithm>
#include <cstdio>
#include <set>

#include "support/PseudoColor.h"
#include "linedrawing/DrawShapes.h"
#include "linedrawing/MultiPolygon.h"
#include "platform/gdi/Gdi.h"

std::vector<ContourEdge> CMultiPolygon::buildContourGraph(const std::vector<Fragment>& fragments, double Lambda,
                                                          double Alpha, double MaxDist, double& MAX_W1, double& MAX_W2)
{
    return buildContourGraphEdges(fragments, Lambda, Alpha, MaxDist, MAX_W1, MAX_W2);
}

void CMultiPolygon::detectClosedContours(int N, double Lambda, double Alpha, double MaxDist)
{
    // 1. Fragments, remembering the line and the two vertices of each.
    struct FragmentSource {
        int line, v0, v1;
    };
    std::vector<Fragment> fragments;
    std::vector<FragmentSource> sources;
    for (int li = 0; li < getLineNum(); ++li) {
        const CPolygon* line = m_lines[li];
        for (const auto& pr : fragmentVertexPairs(line->getVertexNum())) {
            const Point2D& a = *line->vertices()[pr.first];
            const Point2D& b = *line->vertices()[pr.second];
            fragments.push_back(Fragment{a.x, a.y, b.x, b.y});
            sources.push_back(FragmentSource{li, pr.first, pr.second});
        }
    }
    // 2.-4. Graph, scaling, search.
    double maxW1 = 0.0, maxW2 = 0.0;
    std::vector<ContourEdge> edges = buildContourGraph(fragments, Lambda, Alpha, MaxDist, maxW1, maxW2);
    scaleContourEdges(edges, maxW1, maxW2);
    std::vector<std::vector<int>> cycles, gaps;
    // Every non-empty cycle takes at least one dashed edge out of play, so more cycles than
    // dashed edges can only come back empty.
    N = std::max(0, std::min(N, static_cast<int>(edges.size()) - 2 * static_cast<int>(fragments.size()) + 1));
    findRatioCycles(edges, 4 * static_cast<int>(fragments.size()), static_cast<int>(edges.size()), N, cycles, gaps);

    // 5.-6. The leading non-empty cycles, each put into its order along the contour. A cycle
    // whose gaps do not close into one simple loop cannot be drawn as a contour and is left out.
    std::vector<std::vector<int>> orders;
    std::vector<int> kept;
    for (int c = 0; c < static_cast<int>(cycles.size()) && c < N; ++c) {
        if (cycles[c].empty())
            break;
        std::vector<int> order;
        if (c < static_cast<int>(gaps.size()) && orderCycleFragments(gaps[c], order)) {
            orders.push_back(order);
            kept.push_back(c);
        } else {
            std::printf("Contour %d does not close into one loop; left out.\n", c);
        }
    }
    m_contourNum = static_cast<int>(kept.size());
    std::printf("*Detection finished, %d contours are valid.\n", m_contourNum);

    // 7. Contour polygons.
    for (CPolygon* old : m_contours)
        delete old;
    m_contours.clear();
    for (int c = 0; c < m_contourNum; ++c) {
        std::vector<Point2D> pts = contourPointsOfCycle(fragments, orders[c]);
        std::vector<Point2D*> owned;
        owned.reserve(pts.size());
        for (const Point2D& p : pts)
            owned.push_back(new Point2D(p));
        CPolygon* contour = new CPolygon();
        contour->setVertices(owned);
        contour->setViewTransform(m_scale, m_offsetX, m_offsetY);
        contour->update(true);
        m_contours.push_back(contour);
    }

    // 8. Which vertices of each line lie on which contour.
    for (CPolygon* line : m_lines) {
        line->m_contourVertexIds.clear();
        line->m_contourVertexIds.resize(static_cast<size_t>(m_contourNum));
    }
    for (int c = 0; c < m_contourNum; ++c) {
        std::vector<std::set<int>> perLine(m_lines.size());
        for (int f : cycles[kept[c]]) {
            if (f < 0 || f >= static_cast<int>(sources.size()))
                continue;
            perLine[sources[f].line].insert(sources[f].v0);
            perLine[sources[f].line].insert(sources[f].v1);
        }
        for (size_t li = 0; li < m_lines.size(); ++li)
            m_lines[li]->m_contourVertexIds[c].assign(perLine[li].begin(), perLine[li].end());
    }
    // 9.
    m_showContours = true;
}

void CMultiPolygon::drawContours(gdi::Graphics& g, CPseudoColorRGB& map, bool vertices)
{
    map.setValueRange(0.0, 1.0);
    const int count = static_cast<int>(m_contours.size());
    std::vector<std::uint32_t> colors;
    for (int s = 0; s < count; ++s) {
        std::uint32_t color = makeArgb(255, 102, 102, 102);
        if (map.m_pfnColorBytes) {
            unsigned char rgb[3];
            // A single contour takes the start of the map.
            const double t = count > 1 ? static_cast<double>(s) / (count - 1) : 0.0;
            map.colorBytes(rgb, t);
            color = makeArgb(255, rgb[0], rgb[1], rgb[2]);
        }
        colors.push_back(color);
        CPolygon* contour = m_contours[s];
        contour->setLineColor(color);
        contour->setLineWidth(static_cast<float>(s + 3));
        contour->setDashStyle(kDashSolid);
        contour->draw(g);
    }
    if (!vertices)
        return;
    for (int s = 0; s < count; ++s) {
        const gdi::Pen pen(colors[s], 1.0f);
        for (const CPolygon* line : m_lines) {
            if (s >= static_cast<int>(line->m_contourVertexIds.size()))
                continue;
            for (int v : line->m_contourVertexIds[s]) {
                if (v < 0 || v >= static_cast<int>(line->m_screenPts.size()))
                    continue;
                const PointF& p = line->m_screenPts[v];
                drawEllipseOutline(g, pen, p.X - 4.0f, p.Y - 4.0f, 8.0f, 8.0f);
            }
        }
    }
}
