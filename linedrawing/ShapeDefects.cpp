#include "linedrawing/ShapeDefects.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "linedrawing/MultiPolygon.h"
#include "platform/core/Text.h"
#include "polygon/Polygon.h"

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using P2 = K::Point_2;

std::vector<P2> ringPoints(const CPolygon& ring)
{
    std::vector<P2> pts;
    pts.reserve(ring.vertices().size());
    for (const Point2D* p : ring.vertices())
        if (p)
            pts.emplace_back(p->x, p->y);
    return pts;
}

// The coordinate of largest magnitude of `ring` (NaN or infinity wins), 0 for none.
double largestCoordinate(const CPolygon& ring)
{
    double worst = 0.0;
    for (const Point2D* p : ring.vertices()) {
        if (!p)
            continue;
        for (double c : {p->x, p->y})
            if (!(std::fabs(c) <= std::fabs(worst)))
                worst = c;
    }
    return worst;
}

// Why the ring encloses no area (empty when it does): too few distinct points, or all of them
// on one straight line.
std::string degenerateRing(const CPolygon& ring)
{
    const std::vector<P2> pts = ringPoints(ring);
    std::vector<std::pair<double, double>> distinct;
    distinct.reserve(pts.size());
    for (const P2& p : pts)
        distinct.emplace_back(p.x(), p.y());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.size() < 3)
        return platform::formatClassic("its %d vertices lie on %d distinct point(s) and enclose no area",
                                       static_cast<int>(pts.size()), static_cast<int>(distinct.size()));
    const P2 a(distinct[0].first, distinct[0].second), b(distinct[1].first, distinct[1].second);
    for (size_t i = 2; i < distinct.size(); ++i)
        if (CGAL::orientation(a, b, P2(distinct[i].first, distinct[i].second)) != CGAL::COLLINEAR)
            return std::string();
    return "its vertices lie on one straight line and enclose no area";
}

enum class Side { Inside, Boundary, Outside };

// Where `p` lies against the closed ring `ring` (even-odd rule, exact predicates).
Side sideOf(const std::vector<P2>& ring, const P2& p)
{
    bool inside = false;
    for (size_t i = 0; i < ring.size(); ++i) {
        const P2& a = ring[i];
        const P2& b = ring[(i + 1) % ring.size()];
        const CGAL::Orientation o = CGAL::orientation(a, b, p);
        if (o == CGAL::COLLINEAR && std::min(a.x(), b.x()) <= p.x() && p.x() <= std::max(a.x(), b.x()) &&
            std::min(a.y(), b.y()) <= p.y() && p.y() <= std::max(a.y(), b.y()))
            return Side::Boundary;
        if (a.y() <= p.y() && p.y() < b.y() && o == CGAL::LEFT_TURN)
            inside = !inside;
        else if (b.y() <= p.y() && p.y() < a.y() && o == CGAL::RIGHT_TURN)
            inside = !inside;
    }
    return inside ? Side::Inside : Side::Outside;
}

// Empty when every vertex of `hole` lies inside or on `outline`; otherwise whether it lies
// wholly outside or crosses it.
std::string holeOutside(const std::vector<P2>& outline, const CPolygon& hole)
{
    int outside = 0, total = 0;
    for (const P2& p : ringPoints(hole)) {
        ++total;
        if (sideOf(outline, p) == Side::Outside)
            ++outside;
    }
    if (outside == 0)
        return std::string();
    return outside == total ? "lies outside its outline" : "crosses its outline";
}

std::string lineDefect(const CPolygon& line, int number)
{
    double worst = largestCoordinate(line);
    for (const auto& hole : line.m_holes)
        if (hole) {
            const double h = largestCoordinate(*hole);
            if (!(std::fabs(h) <= std::fabs(worst)))
                worst = h;
        }
    if (!(std::fabs(worst) <= kMaxShapeCoordinate))
        return platform::formatClassic("line %d has a coordinate too large to work with: %g (the limit is %g either way)",
                                       number, worst, kMaxShapeCoordinate);
    if (!line.closed())
        return std::string();
    if (const std::string why = degenerateRing(line); !why.empty())
        return platform::formatClassic("the outline of line %d is degenerate: ", number) + why;
    for (size_t h = 0; h < line.m_holes.size(); ++h)
        if (line.m_holes[h])
            if (const std::string why = degenerateRing(*line.m_holes[h]); !why.empty())
                return platform::formatClassic("hole %d of line %d is degenerate: ", static_cast<int>(h + 1), number) +
                       why;
    const std::vector<P2> outline = ringPoints(line);
    for (size_t h = 0; h < line.m_holes.size(); ++h)
        if (line.m_holes[h])
            if (const std::string where = holeOutside(outline, *line.m_holes[h]); !where.empty())
                return platform::formatClassic("hole %d of line %d ", static_cast<int>(h + 1), number) + where;
    return std::string();
}

}  // namespace

std::string firstShapeDefect(const CMultiPolygon& set, int firstLine)
{
    for (int i = std::max(0, firstLine); i < set.getLineNum(); ++i)
        if (const CPolygon* line = set.getLine(i))
            if (std::string why = lineDefect(*line, i + 1); !why.empty())
                return why;
    return std::string();
}
