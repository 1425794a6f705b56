// meshParamMap: the geometry it keeps, the locate grid and the maps between the parameter domain
// and the mesh.
#include "curves/MeshParamMap.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "mesh3d/core/ModelScale.h"

bool baryInTriangle2D(double x0, double y0, double x1, double y1, double x2, double y2, double px, double py,
                      double weights[3])
{
    // Twice the signed area of the triangle, taken from each vertex in turn; a zero one (a
    // degenerate triangle) sends the point to the fallback weights.
    const double a0 = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
    const double a1 = (x2 - x1) * (y0 - y1) - (y2 - y1) * (x0 - x1);
    const double a2 = (x0 - x2) * (y1 - y2) - (y0 - y2) * (x1 - x2);
    if (a0 != 0.0 && a1 != 0.0 && a2 != 0.0) {
        // Each weight is the sub-area facing its vertex over the whole. For (0,0), (1,0), (0,1)
        // and p = (0.25, 0.25): a0 = 1, w0 = 0.5625 - 0.0625 = 0.5, w1 = w2 = 0.25, and the sum is
        // 1.
        const double w0 = ((x1 - px) * (y2 - py) - (y1 - py) * (x2 - px)) / a0;
        const double w1 = ((x2 - px) * (y0 - py) - (y2 - py) * (x0 - px)) / a1;
        const double w2 = ((x0 - px) * (y1 - py) - (y0 - py) * (x1 - px)) / a2;
        // A point on an edge gets a zero weight and counts as inside, so on an edge shared by two
        // facets the first one tested wins.
        if (w0 >= 0.0 && w1 >= 0.0 && w2 >= 0.0 && std::fabs(w0 + w1 + w2 - 1.0) < 1e-5) {
            weights[0] = w0;
            weights[1] = w1;
            weights[2] = w2;
            return true;
        }
    }
    // A point outside the triangle still gets weights summing to 1, but the false return tells
    // callers not to use them.
    weights[0] = 0.33;
    weights[1] = 0.33;
    weights[2] = 0.34;
    return false;
}


bool meshParamMap::setGeometry(const std::vector<Point3D>& positions, const std::vector<Point2D>& params,
                               const std::vector<std::array<int, 3>>& facets)
{
    // All indices are checked before any member changes, so a false return leaves the map as it
    // was.
    const int nv = static_cast<int>(positions.size());
    if (static_cast<int>(params.size()) != nv)
        return false;
    for (const auto& f : facets)
        for (int v : f)
            if (v < 0 || v >= nv)
                return false;
    m_positions = positions;
    m_modelScale = modelScaleOfPoints(m_positions);
    m_params = params;
    m_facets = facets;
    m_normals.assign(facets.size(), Point3D());
    m_neighbours.assign(facets.size(), {-1, -1, -1});
    m_neighbourEdges.assign(facets.size(), {-1, -1, -1});
    // Edge k of a facet is keyed by (t[k], t[k+1]). A neighbour is found under the reversed key,
    // so only facets with consistent orientation are linked. For facets (0,1,2) and (2,1,3), edge
    // 1 of facet 0 (1→2) meets edge 0 of facet 1 (2→1).
    std::map<std::pair<int, int>, std::pair<int, int>> edges;  // directed edge -> (facet, edge)
    for (int f = 0; f < facetCount(); ++f) {
        const auto& t = m_facets[f];
        const Point3D n = (m_positions[t[1]] - m_positions[t[0]]).cross(m_positions[t[2]] - m_positions[t[0]]);
        const double len = n.length();
        // A zero-area facet keeps a zero normal rather than dividing by zero.
        m_normals[f] = len > 0.0 ? n / len : n;
        for (int k = 0; k < 3; ++k)
            edges[{t[k], t[(k + 1) % 3]}] = {f, k};
    }
    for (int f = 0; f < facetCount(); ++f) {
        const auto& t = m_facets[f];
        for (int k = 0; k < 3; ++k) {
            auto it = edges.find({t[(k + 1) % 3], t[k]});
            if (it != edges.end()) {
                m_neighbours[f][k] = it->second.first;
                m_neighbourEdges[f][k] = it->second.second;
            }
        }
    }
    // The old grid no longer fits the new parameters: locate fails until buildLocateGrid runs.
    m_cells.clear();
    m_n = 0;
    return true;
}

int meshParamMap::neighbour(int f, int k, int* edgeThere) const
{
    if (!validFacet(f) || k < 0 || k > 2)
        return -1;
    if (edgeThere)
        *edgeThere = m_neighbourEdges[f][k];
    return m_neighbours[f][k];
}

void meshParamMap::buildLocateGrid()
{
    m_cells.clear();
    m_n = 0;
    if (m_params.empty())
        return;
    m_xMin = m_xMax = m_params[0].x;
    m_yMin = m_yMax = m_params[0].y;
    for (const Point2D& p : m_params) {
        m_xMin = std::min(m_xMin, p.x);
        m_xMax = std::max(m_xMax, p.x);
        m_yMin = std::min(m_yMin, p.y);
        m_yMax = std::max(m_yMax, p.y);
    }
    // For example, 10000 facets give sqrt(1000) = 31.6, so 31 cells a side; fewer than 1000 facets
    // give 10.
    m_n = std::max(10, static_cast<int>(std::sqrt(facetCount() / 10.0)));
    m_cellWidth = (m_xMax - m_xMin) / m_n;
    m_cellHeight = (m_yMax - m_yMin) / m_n;
    m_cells.assign(static_cast<size_t>(m_n) * m_n, {});
    // A facet is listed in every cell its parameter bounding box touches, so locate needs to
    // search only the one cell holding the point.
    for (int f = 0; f < facetCount(); ++f) {
        const auto& t = m_facets[f];
        Point2D lo = m_params[t[0]], hi = m_params[t[0]];
        for (int k = 1; k < 3; ++k) {
            const Point2D& p = m_params[t[k]];
            lo.x = std::min(lo.x, p.x);
            lo.y = std::min(lo.y, p.y);
            hi.x = std::max(hi.x, p.x);
            hi.y = std::max(hi.y, p.y);
        }
        int c0, r0, c1, r1;
        cellOf(lo, c0, r0);
        cellOf(hi, c1, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                m_cells[static_cast<size_t>(r) * m_n + c].push_back(f);
    }
}

void meshParamMap::cellOf(const Point2D& p, int& column, int& row) const
{
    // A domain of no width (all parameters on one line) puts everything in cell 0.
    const double cx = m_cellWidth > 0.0 ? (p.x - m_xMin) / m_cellWidth : 0.0;
    const double cy = m_cellHeight > 0.0 ? (p.y - m_yMin) / m_cellHeight : 0.0;
    auto toIndex = [this](double v) {
        if (!(v > 0.0))  // NaN too
            return 0;
        // The domain's maximum gives an index of exactly n, which is clamped into the last cell;
        // points outside the domain fall into the border cells.
        if (v >= m_n - 1)
            return m_n - 1;
        return static_cast<int>(v);
    };
    column = toIndex(cx);
    row = toIndex(cy);
}

bool meshParamMap::locate(const Point2D& p, int& facet, double weights[3]) const
{
    if (m_n <= 0 || m_cells.empty())
        return false;
    int c, r;
    cellOf(p, c, r);
    // Facets are tried in the order they were added to the cell, and the first one that holds p is
    // returned.
    for (int f : m_cells[static_cast<size_t>(r) * m_n + c]) {
        const auto& t = m_facets[f];
        const Point2D &q0 = m_params[t[0]], &q1 = m_params[t[1]], &q2 = m_params[t[2]];
        if (baryInTriangle2D(q0.x, q0.y, q1.x, q1.y, q2.x, q2.y, p.x, p.y, weights)) {
            facet = f;
            return true;
        }
    }
    return false;
}

bool meshParamMap::map2Dto3D(const Point2D& p, curveSample& sample) const
{
    int f;
    double w[3];
    if (!locate(p, f, w))
        return false;
    const auto& t = m_facets[f];
    // The 2D weights blend the facet's 3D corners, so the point lies on that facet.
    const Point3D q = m_positions[t[0]] * w[0] + m_positions[t[1]] * w[1] + m_positions[t[2]] * w[2];
    sample.x = q.x;
    sample.y = q.y;
    sample.z = q.z;
    sample.facet = f;
    return true;
}

Point2D meshParamMap::map3Dto2D(const Point3D& P, int facet) const
{
    if (!validFacet(facet))
        return Point2D();
    const auto& t = m_facets[facet];
    const Point3D &V0 = m_positions[t[0]], &V1 = m_positions[t[1]], &V2 = m_positions[t[2]];
    // Each weight is the unsigned area of the sub-triangle facing its vertex (a0 faces V0). The
    // weights are never negative, so the result stays within the facet's parameter triangle even
    // for a P off the facet.
    const double a0 = (V2 - P).cross(V1 - P).length();
    const double a1 = (V0 - P).cross(V2 - P).length();
    const double a2 = (V1 - P).cross(V0 - P).length();
    const double sum = a0 + a1 + a2;
    const Point2D &q0 = m_params[t[0]], &q1 = m_params[t[1]], &q2 = m_params[t[2]];
    if (!(sum > 0.0))  // a degenerate facet: its first vertex
        return q0;
    return Point2D((a0 * q0.x + a1 * q1.x + a2 * q2.x) / sum, (a0 * q0.y + a1 * q1.y + a2 * q2.y) / sum);
}
