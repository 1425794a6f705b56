// Junctions at line ends: detection (touches and gaps), merging of junctions that lie on top of
// each other, and their drawing.
#include <cmath>
#include <cstdio>
#include <numeric>
#include <set>

#include "linedrawing/ContourGraph.h"
#include "linedrawing/DrawShapes.h"
#include "linedrawing/LineKdTree.h"
#include "linedrawing/MultiPolygon.h"
#include "platform/gdi/Gdi.h"

namespace {

// Finds junctions at the ends of the chosen lines. A junction is either an end lying exactly on a
// vertex in the middle of another line, or an end segment meeting a segment of a nearby line
// within a given gap. Junctions whose points coincide are then merged. Vertex and junction lookups
// go through LineKdTree, and an owner map turns tree indices back into (line, vertex).
// detectJunctions replaces m_lineEnds, resets m_endIdx to every record and clears m_endLinks, so
// findJunctionPairs and matchEndPoints must run again afterwards.
const int kNearestVertices = 50;
// Junction points closer than this (squared) are one junction.
const double kCoincidentSq = 1e-7;

double cross(const Point2D& a, const Point2D& b)
{
    return a.x * b.y - a.y * b.x;
}

double dot(const Point2D& a, const Point2D& b)
{
    return a.x * b.x + a.y * b.y;
}

// The single point where the segment a-b (or, with asLine, the infinite line through a and b)
// meets the segment c-d. False when they miss each other, overlap along a stretch, or a-b is a
// single point.
bool meetAtOnePoint(const Point2D& a, const Point2D& b, const Point2D& c, const Point2D& d, bool asLine, Point2D& out)
{
    const Point2D r = b - a;
    const Point2D s = d - c;
    if (r.x == 0.0 && r.y == 0.0)
        return false;
    const Point2D ac = c - a;
    // t runs along a-b and u along c-d, both 0 at the start points. Example: a=(0,0), b=(2,0),
    // c=(1,-1), d=(1,1) give denom 4, t = u = 0.5, and the point (1,0).
    const double denom = cross(r, s);
    if (denom != 0.0) {
        const double t = cross(ac, s) / denom;
        const double u = cross(ac, r) / denom;
        // u is always limited to c-d; with asLine only t is free, so the point may lie beyond a or
        // b.
        if (u < 0.0 || u > 1.0 || (!asLine && (t < 0.0 || t > 1.0)))
            return false;
        out = c + s * u;
        return true;
    }
    if (cross(ac, r) != 0.0)
        return false;  // parallel, apart
    // On one line.
    if (s.x == 0.0 && s.y == 0.0) {
        // A degenerate c-d lies on the line through a-b; t places c along a-b and is checked only
        // in the segment case.
        const double t = dot(ac, r) / dot(r, r);
        if (!asLine && (t < 0.0 || t > 1.0))
            return false;
        out = c;
        return true;
    }
    if (asLine)
        return false;  // the whole segment lies on the line
    const double rr = dot(r, r);
    // For collinear segments, c and d are projected onto a-b as fractions t0 and t1, and [lo, hi]
    // is their overlap clipped to [0, 1]. Example: a=(0,0), b=(1,0), c=(1,0), d=(2,0) give t0=1,
    // t1=2 and lo=hi=1, so the one shared point is c. Disjoint segments give lo > hi.
    const double t0 = dot(c - a, r) / rr, t1 = dot(d - a, r) / rr;
    const double lo = std::max(0.0, std::min(t0, t1));
    const double hi = std::min(1.0, std::max(t0, t1));
    if (lo != hi)
        return false;  // an overlap, or nothing in common
    out = (lo == t0) ? c : (lo == t1 ? d : a + r * lo);
    return true;
}

// Union-find root lookup with path halving: each step points x at its grandparent, which shortens
// later lookups.
int findSet(std::vector<int>& parent, int x)
{
    while (parent[x] != x) {
        parent[x] = parent[parent[x]];
        x = parent[x];
    }
    return x;
}

}  // namespace

void CMultiPolygon::detectJunctions(double minGap, const std::vector<int>* lines)
{
    m_lineEnds.clear();
    // Links name records by index: those of an earlier detection would join unrelated junctions.
    m_endLinks.clear();
    std::vector<int> list;
    // Indices outside the set are dropped silently; duplicates in the list are kept.
    if (lines) {
        for (int i : *lines)
            if (i >= 0 && i < getLineNum())
                list.push_back(i);
    } else {
        list.resize(static_cast<size_t>(getLineNum()));
        std::iota(list.begin(), list.end(), 0);
    }
    // With nothing to examine, the method returns before printing and leaves m_showJunctions as it
    // was.
    if (list.empty()) {
        m_endIdx.clear();
        return;
    }
    std::printf("Detect junction on %d Lines [MinGap=%s]...", static_cast<int>(list.size()),
                consoleNumber(minGap).c_str());
    if (m_crossJunctions)
        std::printf("(use Line in Tjunc Detect).\n");
    const double minGapSq = minGap * minGap;

    // The vertex map: (line, vertex) of every point of the tree.
    std::vector<std::pair<int, int>> owner;
    // points[i] and owner[i] describe the same vertex. Only the listed lines enter the tree, so an
    // end can meet only listed lines.
    std::vector<Point2D> points;
    for (int li : list) {
        const CPolygon* line = m_lines[li];
        for (int v = 0; v < line->getVertexNum(); ++v) {
            owner.emplace_back(li, v);
            points.push_back(*line->vertices()[v]);
        }
    }
    const int m = static_cast<int>(points.size());
    std::vector<JunctionRecord> found;
    if (m > 0) {
        LineKdTree tree(points);
        const int k = std::min(kNearestVertices, m);
        std::vector<int> idx(static_cast<size_t>(k));
        std::vector<double> d2(static_cast<size_t>(k));
        for (int li : list) {
            const CPolygon* line = m_lines[li];
            const int n = line->getVertexNum();
            // Lines of fewer than two vertices have no end segment and are skipped.
            if (n < 2)
                continue;
            for (int end : {0, n - 1}) {
                const Point2D p = *line->vertices()[end];
                // Touch: the end point lies exactly on a vertex of another line.
                bool settled = false;
                // Two nearest points suffice: the end's own vertex is one hit at distance 0, so a
                // coincident vertex of another line, if any, is the other. A touch needs a
                // distance of exactly zero.
                const int got = tree.kSearch(p.x, p.y, 2, idx.data(), d2.data());
                for (int q = 0; q < got && !settled; ++q) {
                    const auto& o = owner[idx[q]];
                    if (d2[q] != 0.0 || o.first == li)
                        continue;
                    settled = true;
                    const int H = m_lines[o.first]->getVertexNum();
                    // Only touches in the middle of the met line are recorded: with H = 10, K = 2
                    // and F must lie in 2..8. A touch nearer an end still settles this end, so no
                    // gap is sought for it.
                    const int K = static_cast<int>(H * 0.25);
                    const int F = o.second;
                    if (K <= F && F <= H - K) {
                        JunctionRecord r;
                        r.type = 0;
                        r.dist = 0.0;
                        r.line = li;
                        r.endVertex = end;
                        r.otherLine = o.first;
                        r.otherVertex = F;
                        r.x = p.x;
                        r.y = p.y;
                        found.push_back(r);
                    }
                }
                if (settled)
                    continue;
                // Gap: the end segment (or its supporting line) meets a segment of a nearby line.
                const Point2D inner = *line->vertices()[end == 0 ? 1 : n - 2];
                const int near = tree.kSearch(p.x, p.y, k, idx.data(), d2.data());
                // The set lists each nearby line once, in index order. The own line is removed so
                // that an end never meets itself.
                std::set<int> others;
                for (int q = 0; q < near; ++q)
                    others.insert(owner[idx[q]].first);
                others.erase(li);
                // best holds the smallest squared distance from p found so far; meetings at or
                // beyond its start value are never taken.
                double best = 1e7;
                bool hit = false;
                JunctionRecord r;
                for (int ol : others) {
                    const CPolygon* other = m_lines[ol];
                    for (int G = 0; G + 1 < other->getVertexNum(); ++G) {
                        Point2D X;
                        if (!meetAtOnePoint(inner, p, *other->vertices()[G], *other->vertices()[G + 1],
                                            m_crossJunctions, X))
                            continue;
                        const double dd = (X - p).squaredLength();
                        // The strict comparison keeps the first of equally near meetings, in line
                        // order and then segment order.
                        if (dd < best) {
                            best = dd;
                            hit = true;
                            r.type = 1;
                            r.line = li;
                            r.endVertex = end;
                            r.otherLine = ol;
                            r.otherVertex = G;
                            r.x = X.x;
                            r.y = X.y;
                        }
                    }
                }
                // minGap is compared squared: minGap 3 accepts meetings up to 9 squared units
                // away, that is 3 units.
                if (hit && best <= minGapSq) {
                    r.dist = std::sqrt(best);
                    found.push_back(r);
                }
            }
        }
    }

    const int n = static_cast<int>(found.size());
    // With fewer than two records there is nothing to merge, so every record is indexed as it is.
    if (n < 2) {
        m_lineEnds = found;
        m_endIdx.resize(static_cast<size_t>(n));
        std::iota(m_endIdx.begin(), m_endIdx.end(), 0);
        m_showJunctions = true;
        return;
    }

    // Junctions on top of each other: every pair within the radius joins one cluster; a cluster
    // keeps its smallest record.
    std::vector<Point2D> jp;
    for (const JunctionRecord& r : found)
        jp.emplace_back(r.x, r.y);
    LineKdTree jtree(jp);
    std::vector<int> parent(static_cast<size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<int> idx(static_cast<size_t>(n));
    std::vector<double> d2(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The radius is squared, like kCoincidentSq; the results include i itself, which adds no
        // new union.
        const int within = jtree.frSearch(jp[i].x, jp[i].y, kCoincidentSq, n, idx.data(), d2.data());
        // Reads are capped at the n slots that were handed to the search.
        for (int q = 0; q < std::min(within, n); ++q) {
            const int a = findSet(parent, i), b = findSet(parent, idx[q]);
            if (a != b)
                parent[std::max(a, b)] = std::min(a, b);
        }
    }
    std::vector<int> members(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        ++members[findSet(parent, i)];
    int clusters = 0, removed = 0;
    for (int i = 0; i < n; ++i) {
        // Example: with five records where 0, 2 and 4 coincide, members[0] = 3, giving one cluster
        // and two removed.
        if (members[i] >= 2) {
            ++clusters;
            removed += members[i] - 1;
        }
    }
    std::printf("%djunctions identified by gap; %d clusters, and %d overlapped removed, ", n, clusters, removed);
    m_lineEnds.clear();
    // Only roots survive, in their original order. m_endIdx then lists every survivor, unfiltered
    // until findJunctionPairs runs.
    for (int i = 0; i < n; ++i)
        if (findSet(parent, i) == i)
            m_lineEnds.push_back(found[i]);
    const int left = static_cast<int>(m_lineEnds.size());
    m_endIdx.resize(static_cast<size_t>(left));
    std::iota(m_endIdx.begin(), m_endIdx.end(), 0);
    m_showJunctions = true;
    std::printf("%d left.\n", left);
}

void CMultiPolygon::drawJunctions(gdi::Graphics& g, CPseudoColorRGB& /*map*/)
{
    const gdi::Font font{"Candara", 14.0f, gdi::FontStyleRegular};
    const gdi::Brush text = gdi::Brush::solid(gdi::makeArgb(255, 255, 140, 0));
    const gdi::Pen pen(gdi::makeArgb(255, 255, 0, 0), 1.0f);
    const int count = static_cast<int>(m_lineEnds.size());
    for (int i : m_endIdx) {
        if (i < 0 || i >= count)
            continue;
        const JunctionRecord& r = m_lineEnds[i];
        // World to screen: scale first, then offset; the links below use the same mapping.
        const float sx = static_cast<float>(r.x * m_scale + m_offsetX);
        const float sy = static_cast<float>(r.y * m_scale + m_offsetY);
        // Draws a 10-pixel circle centred on the junction, labelled with the record index that
        // m_endLinks also uses.
        drawEllipseOutline(g, pen, sx - 5.0f, sy - 5.0f, 10.0f, 10.0f);
        g.drawString(std::to_string(i), -1, font, gdi::PointF(sx, sy), text);
    }
    // The link pen is a copy of the red pen, made dash-dot and 3 wide.
    gdi::Pen link = pen;
    link.dashStyle = gdi::DashDashDot;
    link.width = 3.0f;
    for (const auto& pr : m_endLinks) {
        // Links whose indices no longer name a record are skipped.
        if (pr.first < 0 || pr.first >= count || pr.second < 0 || pr.second >= count)
            continue;
        const JunctionRecord& a = m_lineEnds[pr.first];
        const JunctionRecord& b = m_lineEnds[pr.second];
        g.drawLine(link, static_cast<float>(a.x * m_scale + m_offsetX), static_cast<float>(a.y * m_scale + m_offsetY),
                   static_cast<float>(b.x * m_scale + m_offsetX), static_cast<float>(b.y * m_scale + m_offsetY));
    }
}
