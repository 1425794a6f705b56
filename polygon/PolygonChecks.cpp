// Tests that look at a whole polygon: sharp spikes and fold-overs, the first crossing of a line
// with its own offset band, the vertices on a straight line, and the raster mask of the region.
#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <new>
#include <numeric>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>

#include "support/Messages.h"
#include "polygon/Polygon.h"
#include "polygon/RegionRowFill.h"
#include "polygon/Triangulation.h"

namespace {

using Epick = CGAL::Exact_predicates_inexact_constructions_kernel;
using Epeck = CGAL::Exact_predicates_exact_constructions_kernel;

// Outcome of crossSegments: no contact, a single point written to x and y, or a shared stretch for
// which no coordinates are given.
enum class Crossing { None, Point, Overlap };

// Segment a-b against c-d in double precision. Zero-length segments cross nothing.
Crossing crossSegments(const Point2D& a, const Point2D& b, const Point2D& c, const Point2D& d, double& x, double& y)
{
    const Epick::Point_2 pa(a.x, a.y), pb(b.x, b.y), pc(c.x, c.y), pd(d.x, d.y);
    if (pa == pb || pc == pd)
        return Crossing::None;
    const Epick::Segment_2 s(pa, pb), t(pc, pd);
    const auto result = CGAL::intersection(s, t);
    if (!result)
        return Crossing::None;
    // The intersection holds either a point or a segment; boost::get yields null for the segment,
    // which falls through to Overlap.
    if (const Epick::Point_2* p = boost::get<Epick::Point_2>(&*result)) {
        x = p->x();
        y = p->y();
        return Crossing::Point;
    }
    return Crossing::Overlap;
}

}  // namespace

// Measures the turn at each vertex from 1 to n-2 as the absolute angle between the edges to its
// neighbours; the first and last vertices are never tested. Under 5 degrees the path nearly
// doubles back. Exactly one such vertex is only reported and returns false, while two or more are
// a fold-over and return true. Example: (0,0),(10,0),(0,0.1) give u = (-10,0), v = (-10,0.1),
// cross 1, dot 100 and about 0.57 degrees, so vertex 1 is sharp.
bool CPolygon::detectFoldover() const
{
    const int n = getVertexNum();
    if (n <= 2)
        return false;
    std::vector<int> sharp;
    for (int i = 1; i <= n - 2; ++i) {
        const Point2D u = *m_pts[static_cast<size_t>(i - 1)] - *m_pts[static_cast<size_t>(i)];
        const Point2D v = *m_pts[static_cast<size_t>(i + 1)] - *m_pts[static_cast<size_t>(i)];
        const double cross = v.x * u.y - u.x * v.y;
        const double dot = u.dot(v);
        // A vertex equal to a neighbour gives a zero vector and an angle of 0, so it counts as
        // sharp.
        const double angle = (cross == 0.0 && dot == 0.0) ? 0.0 : std::atan2(cross, dot);
        // 57.2957... is the number of degrees in one radian.
        const float degrees = static_cast<float>(std::fabs(angle) * 57.29577951308232);
        if (degrees < 5.0f)
            sharp.push_back(i);
    }
    if (sharp.size() == 1) {
        const int i = sharp.front();
        showInfoMessage("L %d has Sharp Angle (%d, %d, %d)", m_id, i - 1, i, i + 1);
        std::cout << "#L " << m_id << " has Sharp Angle on: " << i - 1 << ", " << i << ", " << i + 1 << "\n";
        return false;
    }
    if (sharp.size() >= 2) {
        showInfoMessage("L %d has Foldover!", m_id);
        std::cout << "#L " << m_id << " has Foldover on: ";
        for (size_t k = 0; k + 1 < sharp.size(); ++k)
            std::cout << sharp[k] << ", ";
        std::cout << sharp.back() << "\n";
        return true;
    }
    return false;
}

// Tests each segment i to i+1 for i from 1 to n-3 against earlier segments of both offset twins,
// the positive twin first. The first point crossing sets idx to i+1, the segment's end vertex, and
// x and y to the point. Twins of n-1 vertices suffice, because j+1 never exceeds n-3.
bool CPolygon::intersectsPolyline(int& idx, double& x, double& y) const
{
    const int n = getVertexNum();
    if (n < 4)
        return false;
    // Without twins of this line's length there is no band to run into.
    if (!m_offsetTwinPlus || !m_offsetTwinMinus || m_offsetTwinPlus->getVertexNum() < n - 1 ||
        m_offsetTwinMinus->getVertexNum() < n - 1)
        return false;
    for (int i = 1; i <= n - 3; ++i) {
        const Point2D& a = *m_pts[static_cast<size_t>(i)];
        const Point2D& b = *m_pts[static_cast<size_t>(i + 1)];
        // Because j stops at i-1, the twin segment running beside segment i and all later ones are
        // skipped.
        for (int j = 0; j <= i - 1; ++j) {
            struct Side {
                const CPolygon* twin;
                const char* name;
            };
            for (const Side side : {Side{m_offsetTwinPlus.get(), "positive"}, Side{m_offsetTwinMinus.get(), "negative"}}) {
                const Point2D& c = *side.twin->m_pts[static_cast<size_t>(j)];
                const Point2D& d = *side.twin->m_pts[static_cast<size_t>(j + 1)];
                double px = 0.0, py = 0.0;
                switch (crossSegments(a, b, c, d, px, py)) {
                case Crossing::Point:
                    idx = i + 1;
                    x = px;
                    y = py;
                    return true;
                // An overlap ends the whole search with false, even if a later pair would cross at
                // a point.
                case Crossing::Overlap:
                    std::cout << "intersect between poly's " << i << "th seg & " << side.name << " off-curve" << j
                              << " is segment.\n";
                    return false;
                case Crossing::None: break;
                }
            }
        }
    }
    return false;
}

// Collects the vertices lying on the infinite line through the two points and orders them by
// distance from the first point. Example: a line from (0,0) to (1,0) with vertices (5,0), (1,1)
// and (-2,0) finds 0 and 2 at squared distances 25 and 4, so out becomes [2, 0].
void CPolygon::verticesOnLine(double x0, double y0, double x1, double y1, std::vector<int>& out) const
{
    out.clear();
    const Epeck::Point_2 p0(x0, y0), p1(x1, y1);
    if (p0 == p1)
        return;  // two equal points give no line
    const Epeck::Line_2 line(p0, p1);
    std::vector<int> found;
    std::vector<Epeck::FT> fromStart;
    for (int i = 0; i < getVertexNum(); ++i) {
        const Epeck::Point_2 v(m_pts[static_cast<size_t>(i)]->x, m_pts[static_cast<size_t>(i)]->y);
        // The squared distance is computed exactly and then compared as a double; 1e-20 allows a
        // distance of 1e-10.
        if (CGAL::to_double(CGAL::squared_distance(v, line)) < 1e-20) {
            found.push_back(i);
            fromStart.push_back(CGAL::squared_distance(v, p0));
        }
    }
    std::vector<size_t> order(found.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Equal distances (vertices on both sides of P0) keep their vertex order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return fromStart[a] < fromStart[b]; });
    out.reserve(found.size());
    for (size_t k : order)
        out.push_back(found[k]);
}

// The chord's first and last vertices fix the line; a chord without them leaves out empty.
void CPolygon::projectOntoChord(const CPolygon& chord, std::vector<int>& out) const
{
    const Point2D* a = chord.firstVertex();
    const Point2D* b = chord.lastVertex();
    if (!a || !b) {
        out.clear();
        return;
    }
    verticesOnLine(a->x, a->y, b->x, b->y, out);
}

// Leaves width and height at 0 when there are no vertices or the box is too large. Otherwise it
// sets them to the mask's size and reports the fill's edge test count through edgeTests when that
// is given.
void CPolygon::rasterMask(std::vector<int>& mask, int& width, int& height, std::size_t* edgeTests)
{
    if (edgeTests)
        *edgeTests = 0;
    if (getVertexNum() == 0) {
        width = height = 0;
        return;  // no box to cover
    }
    // The drawing layer's region of the screen path (the holes' figures appended, alternate
    // rule) less each hole's own path, filled row by row from the crossings of the edges that
    // span each row.
    updatePath();
    auto ring = [](const PathFigure& f) {
        RegionRowFill::Ring r;
        r.x.reserve(f.points.size());
        r.y.reserve(f.points.size());
        for (const PointF& p : f.points) {
            r.x.push_back(static_cast<double>(p.X));
            r.y.push_back(static_cast<double>(p.Y));
        }
        return r;
    };
    RegionRowFill region;
    for (const PathFigure& f : m_path.figures)
        region.addRing(0, ring(f));
    // Outer figures share group 0, and each non-null hole takes the next number from 1 in m_holes
    // order; a null hole uses no number.
    std::size_t group = 1;
    for (const auto& hole : m_holes) {
        if (!hole)
            continue;
        for (const PathFigure& f : hole->m_path.figures)
            region.addRing(group, ring(f));
        ++group;
    }

    // The box is widened by half a pixel and truncated toward zero: m_minX = 2.3 and m_maxX = 7.8
    // give lo = 1, hi = 8 and w = 8 columns.
    const double lo[2] = {std::trunc(m_minX - 0.5), std::trunc(m_minY - 0.5)};
    const double hi[2] = {std::trunc(m_maxX + 0.5), std::trunc(m_maxY + 0.5)};
    const double w = hi[0] - lo[0] + 1.0, h = hi[1] - lo[1] + 1.0;
    // The negated test also rejects NaN sizes, and the limits keep the int casts below in range.
    if (!(w >= 1.0 && h >= 1.0) || w * h > static_cast<double>(INT_MAX) || std::fabs(lo[0]) > INT_MAX / 2 ||
        std::fabs(lo[1]) > INT_MAX / 2) {
        showWarningMessage("Raster mask of L %d is too large (%g x %g).", m_id, w, h);
        width = height = 0;
        return;
    }
    const int x0 = static_cast<int>(lo[0]), y0 = static_cast<int>(lo[1]);
    const int cols = static_cast<int>(w), rows = static_cast<int>(h);
    try {
        // An allocation failure is reported as an oversized mask and returns with 0 sizes rather
        // than throwing.
        mask.resize(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0);
    } catch (const std::bad_alloc&) {
        showWarningMessage("Raster mask of L %d is too large (%g x %g).", m_id, w, h);
        width = height = 0;
        return;
    }
    width = cols;
    height = rows;
    // The whole mask, columns 0 to cols-1 and rows 0 to rows-1, is passed with the box corner (x0,
    // y0) as its origin.
    region.fill(mask, cols, x0, y0, 0, cols - 1, 0, rows - 1);
    if (edgeTests)
        *edgeTests = region.edgeTests();
}

bool CPolygon::triangulate(double maxArea, bool constrained)
{
    // Delegates to triangulateRegions with a list holding only this polygon.
    return triangulateRegions({this}, maxArea, constrained);
}
