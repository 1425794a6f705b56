// The exact copy of a polygon (m_plg): building it, orientation tests and fixes, removing the
// holes, the two point tests used by the triangulation, and the conversion of an exact region
// back into a CPolygon.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "support/Messages.h"
#include "polygon/ExactGeometry.h"
#include "polygon/Polygon.h"

using namespace exactgeom;

namespace {

// Draws of randomInteriorPoint before the deterministic search takes over.
constexpr int kMaxInteriorDraws = 1000;

// The classic 15-bit generator (values 0..32767), state in g_interiorPointRandomState.
int nextRandom15()
{
    g_interiorPointRandomState = g_interiorPointRandomState * 214013u + 2531011u;
    return static_cast<int>((g_interiorPointRandomState >> 16) & 0x7fffu);
}

int drawIndex(int n)
{
    return static_cast<int>(nextRandom15() / 32767.0 * (n - 1));
}

bool strictlyInside(const ExactPolygon2& ring, const ExactPoint2& p)
{
    if (ring.size() < 3)
        return false;
    return CGAL::bounded_side_2(ring.vertices_begin(), ring.vertices_end(), p, ExactKernel()) ==
           CGAL::ON_BOUNDED_SIDE;
}

// An interior point of the outer boundary that no listed outline has strictly inside; found by
// scanning horizontal lines half-way between vertex heights and trying the middles of the
// intervals between crossings. False when there is none (no area left).
bool scanForInteriorPoint(const ExactPolygon2& outer, const std::vector<const ExactPolygon2*>& others,
                          Point2D& found)
{
    std::vector<double> ys;
    for (const auto& p : outer.container())
        ys.push_back(CGAL::to_double(p.y()));
    for (const ExactPolygon2* o : others)
        for (const auto& p : o->container())
            ys.push_back(CGAL::to_double(p.y()));
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<const ExactPolygon2*> rings{&outer};
    rings.insert(rings.end(), others.begin(), others.end());
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const double y = 0.5 * (ys[k] + ys[k + 1]);
        std::vector<double> xs;
        for (const ExactPolygon2* r : rings) {
            const size_t m = r->size();
            for (size_t i = 0; i < m; ++i) {
                Point2D a = toPoint2D((*r)[static_cast<int>(i)]);
                Point2D b = toPoint2D((*r)[static_cast<int>((i + 1) % m)]);
                if ((a.y < y) != (b.y < y))
                    xs.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            ExactPoint2 c = toExact(0.5 * (xs[i] + xs[i + 1]), y);
            if (!strictlyInside(outer, c))
                continue;
            bool covered = false;
            for (const ExactPolygon2* o : others)
                if (strictlyInside(*o, c)) {
                    covered = true;
                    break;
                }
            if (!covered) {
                found = toPoint2D(c);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

namespace exactgeom {

namespace {

using ExactFT = ExactKernel::Exact_kernel::FT;

// Edges through the box of a crossing beyond which its exact value is computed instead.
constexpr size_t kMaxEdgesThroughBox = 8;

// Crossings rounded by a pass over all edges before the edge index is built.
constexpr int kPassesBeforeIndex = 16;

bool isDoublePoint(const ExactPoint2& p, Point2D& out)
{
    const auto& a = CGAL::approx(p);
    if (a.x().inf() != a.x().sup() || a.y().inf() != a.y().sup())
        return false;
    out = Point2D(a.x().inf(), a.y().inf());
    return true;
}

struct EdgeBox {
    double xmin, xmax, ymin, ymax;
};

// The box of the edge p-q from the points' intervals (for points that are doubles, the box of
// their values).
template <class Approx>
EdgeBox boxOf(const Approx& pa, const Approx& qa)
{
    return EdgeBox{std::min(pa.x().inf(), qa.x().inf()), std::max(pa.x().sup(), qa.x().sup()),
                   std::min(pa.y().inf(), qa.y().inf()), std::max(pa.y().sup(), qa.y().sup())};
}

template <class Approx>
bool isDouble(const Approx& a)
{
    return a.x().inf() == a.x().sup() && a.y().inf() == a.y().sup();
}

// An edge that starts left of this cannot reach a box starting at xl (two units in the last place
// below the rounded difference: never above the exact one).
// Calls f(p, q) for each edge of the rings, p to the next point and the last point back to the
// first, until f returns false; false when it stopped early.
template <class F>
bool forEachRingEdge(const std::vector<const ExactPolygon2*>& rings, F&& f)
{
    for (const ExactPolygon2* ring : rings) {
        const auto& pts = ring->container();
        const size_t n = pts.size();
        for (size_t i = 0; i < n; ++i)
            if (!f(pts[i], pts[i + 1 == n ? 0 : i + 1]))
                return false;
    }
    return true;
}

double leftmostStart(double xl, double maxWidth)
{
    return std::nextafter(std::nextafter(xl - maxWidth, -HUGE_VAL), -HUGE_VAL);
}

}  // namespace

void PointRounder::addRegion(const ExactPolygonWithHoles& region)
{
    m_rings.push_back(&region.outer_boundary());
    for (auto h = region.holes_begin(); h != region.holes_end(); ++h)
        m_rings.push_back(&*h);
}

void PointRounder::addLine(const Point2D& p, const Point2D& q)
{
    m_lines.push_back(p);
    m_lines.push_back(q);
}

void PointRounder::prepare()
{
    // The widest x-extent of an edge, and whether every point is a double: the interval of a
    // point that is not may narrow once its exact value is computed, so such edges are indexed
    // now, with the intervals they have before the first round.
    double widest = 0.0;
    bool anyEdge = false, allDoubles = true;
    forEachRingEdge(m_rings, [&](const ExactPoint2& p, const ExactPoint2& q) {
        const auto& pa = CGAL::approx(p);
        const EdgeBox e = boxOf(pa, CGAL::approx(q));
        widest = std::max(widest, e.xmax - e.xmin);
        allDoubles = allDoubles && isDouble(pa);
        anyEdge = true;
        return true;
    });
    // nextafter is monotonic: the largest of the widths taken one unit up; never below the width.
    m_maxWidth = anyEdge ? std::nextafter(widest, HUGE_VAL) : 0.0;
    m_indexed = false;
    m_edges.clear();
    m_passes = 0;
    if (!allDoubles)
        buildIndex();
}

void PointRounder::buildIndex() const
{
    size_t total = 0;
    for (const ExactPolygon2* ring : m_rings)
        total += ring->size();
    m_edges.clear();
    m_edges.reserve(total);
    forEachRingEdge(m_rings, [&](const ExactPoint2& p, const ExactPoint2& q) {
        const EdgeBox box = boxOf(CGAL::approx(p), CGAL::approx(q));
        Edge e{box.xmin, box.xmax, box.ymin, box.ymax, Point2D(), Point2D(), false};
        e.known = isDoublePoint(p, e.a) && isDoublePoint(q, e.b);
        m_edges.push_back(e);
        return true;
    });
    std::sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) { return a.xmin < b.xmin; });
    m_indexed = true;
}

bool PointRounder::edgesThroughBoxByIndex(double xl, double xh, double yl, double yh,
                                          std::vector<std::pair<Point2D, Point2D>>& through) const
{
    const double from = leftmostStart(xl, m_maxWidth);
    auto it = std::lower_bound(m_edges.begin(), m_edges.end(), from,
                               [](const Edge& e, double x) { return e.xmin < x; });
    for (; it != m_edges.end() && it->xmin <= xh; ++it) {
        if (it->xmax < xl || it->ymax < yl || it->ymin > yh)
            continue;
        // An edge whose ends are not doubles, or a box so wide (nearly parallel edges) that many
        // edges pass it: the exact value decides.
        if (!it->known || through.size() == kMaxEdgesThroughBox)
            return false;
        through.emplace_back(it->a, it->b);
    }
    return true;
}

// The same edges as edgesThroughBoxByIndex (those starting from leftmostStart on), found by a
// pass over the rings; none of their intervals has changed since prepare(), when the index was
// not built.
bool PointRounder::edgesThroughBoxByPass(double xl, double xh, double yl, double yh,
                                         std::vector<std::pair<Point2D, Point2D>>& through) const
{
    const double from = leftmostStart(xl, m_maxWidth);
    return forEachRingEdge(m_rings, [&](const ExactPoint2& p, const ExactPoint2& q) {
        const EdgeBox e = boxOf(CGAL::approx(p), CGAL::approx(q));
        if (e.xmin < from || e.xmin > xh || e.xmax < xl || e.ymax < yl || e.ymin > yh)
            return true;
        Point2D a, b;
        if (!isDoublePoint(p, a) || !isDoublePoint(q, b) || through.size() == kMaxEdgesThroughBox)
            return false;
        through.emplace_back(a, b);
        return true;
    });
}

bool PointRounder::crossingInBox(const ExactPoint2& v, Point2D& out) const
{
    const auto& box = CGAL::approx(v);
    const double xl = box.x().inf(), xh = box.x().sup(), yl = box.y().inf(), yh = box.y().sup();
    // Every edge through the box: every edge whose bounding box meets it, and every line. The
    // answer does not depend on the order in which they are found.
    std::vector<std::pair<Point2D, Point2D>> through;
    through.reserve(kMaxEdgesThroughBox + m_lines.size() / 2);
    if (!m_indexed && ++m_passes > kPassesBeforeIndex)
        buildIndex();
    if (!(m_indexed ? edgesThroughBoxByIndex(xl, xh, yl, yh, through)
                    : edgesThroughBoxByPass(xl, xh, yl, yh, through)))
        return false;
    for (size_t k = 0; k + 1 < m_lines.size(); k += 2)
        through.emplace_back(m_lines[k], m_lines[k + 1]);
    // The crossings of their supporting lines inside the box: v is one of them.
    bool found = false;
    ExactFT fx, fy;
    const ExactFT bxl(xl), bxh(xh), byl(yl), byh(yh);
    for (size_t i = 0; i < through.size(); ++i) {
        const ExactFT ax(through[i].first.x), ay(through[i].first.y);
        const ExactFT d1x = ExactFT(through[i].second.x) - ax, d1y = ExactFT(through[i].second.y) - ay;
        for (size_t j = i + 1; j < through.size(); ++j) {
            const ExactFT cx(through[j].first.x), cy(through[j].first.y);
            const ExactFT d2x = ExactFT(through[j].second.x) - cx, d2y = ExactFT(through[j].second.y) - cy;
            const ExactFT den = d1x * d2y - d1y * d2x;
            if (CGAL::is_zero(den))
                continue;  // parallel: a crossing of them is an end, a vertex
            const ExactFT t = ((cx - ax) * d2y - (cy - ay) * d2x) / den;
            const ExactFT x = ax + t * d1x, y = ay + t * d1y;
            if (x < bxl || x > bxh || y < byl || y > byh)
                continue;
            if (found && (x != fx || y != fy))
                return false;  // two candidates
            found = true;
            fx = x;
            fy = y;
        }
    }
    if (!found)
        return false;
    out = Point2D(nearestDoubleOf(fx), nearestDoubleOf(fy));
    return true;
}

size_t PointRounder::BoxHash::operator()(const Box& b) const
{
    std::uint64_t h = 0;
    for (const double d : b.bounds) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        h = (h ^ bits) * 0x100000001b3ull;
    }
    return static_cast<size_t>(h ^ (h >> 29));
}

bool PointRounder::Box::operator==(const Box& o) const
{
    return std::memcmp(bounds, o.bounds, sizeof bounds) == 0;
}

Point2D PointRounder::round(const ExactPoint2& v) const
{
    Point2D out;
    if (isDoublePoint(v, out))
        return out;
    // What crossingInBox finds depends on the box alone: a crossing met again (the same crossing
    // in the intersection and in the difference) is not worked out twice.
    const auto& a = CGAL::approx(v);
    const Box box{{a.x().inf(), a.x().sup(), a.y().inf(), a.y().sup()}};
    auto known = m_found.find(box);
    if (known == m_found.end())
        known = m_found.emplace(box, crossingInBox(v, out) ? std::optional<Point2D>(out) : std::nullopt).first;
    if (known->second)
        return *known->second;
    return toPoint2D(v);
}

}  // namespace exactgeom

void CPolygon::buildExactPolygon()
{
    if (m_plgValid && m_plg)
        return;
    try {
        auto copy = ExactPolygonPtr(new ExactPolygon());
        ExactPolygon2& outer = copy->plg.outer_boundary();
        outer.container().reserve(m_pts.size());
        for (const Point2D* p : m_pts)
            if (p && isFinite(*p))
                outer.push_back(toExact(*p));
        for (const PolygonPtr& h : m_holes) {
            if (!h)
                continue;
            h->m_plgValid = false;
            h->buildExactPolygon();
            copy->plg.add_hole(h->m_plg ? h->m_plg->plg.outer_boundary() : ExactPolygon2());
        }
        m_plg = std::move(copy);
        m_plgValid = true;
    } catch (const std::exception& e) {
        std::printf("CPolygon::buildExactPolygon() failed: %s\n", e.what());
        m_plgValid = false;
    }
}

bool CPolygon::isCounterClockwise()
{
    buildExactPolygon();
    if (!m_plg)
        return true;
    const CGAL::Orientation outer = ringOrientation(m_plg->plg.outer_boundary());
    std::vector<bool> holeCcw;
    for (const PolygonPtr& h : m_holes)
        holeCcw.push_back(h ? h->isCounterClockwise() : false);
    if (outer == CGAL::CLOCKWISE) {
        for (size_t k = 0; k < holeCcw.size(); ++k)
            if (!holeCcw[k]) {
                showWarningMessage("hole %d is not counterclockwise.", static_cast<int>(k));
                break;
            }
        return false;
    }
    for (size_t k = 0; k < holeCcw.size(); ++k)
        if (holeCcw[k]) {
            showWarningMessage("hole %d is not clockwise.", static_cast<int>(k));
            break;
        }
    return true;
}

void CPolygon::makeCounterClockwise()
{
    if (!isCounterClockwise())
        reverse();
}

void CPolygon::makeClockwise()
{
    if (isCounterClockwise())
        reverse();
}

void CPolygon::clearHoles()
{
    m_holes.clear();
    m_plgValid = false;
    updatePath();
    buildExactPolygon();
}

std::vector<std::unique_ptr<CPolygon>> CPolygon::takeHoles()
{
    std::vector<std::unique_ptr<CPolygon>> out;
    out.reserve(m_holes.size());
    for (const PolygonPtr& h : m_holes) {
        if (!h)
            continue;
        std::unique_ptr<CPolygon> line = h->clone(false);
        line->m_solid = true;
        out.push_back(std::move(line));
    }
    clearHoles();
    return out;
}

bool CPolygon::containsPolygon(const CPolygon& other)
{
    buildExactPolygon();
    if (other.m_pts.empty())
        return true;
    if (!m_plg)
        return false;
    // The boundary of the exact code: nothing the geometry library throws leaves this method
    // (it is called in loops, so the failure goes to the console, not to a box).
    try {
        const ExactPolygon2 outer = withoutRepeatedPoints(m_plg->plg.outer_boundary());
        for (const Point2D* p : other.m_pts) {
            if (!p || !isFinite(*p) || !strictlyInside(outer, toExact(*p)))
                return false;
        }
        return true;
    } catch (const std::exception& e) {
        std::printf("CPolygon::containsPolygon() failed: %s\n", e.what());
    } catch (...) {
        std::printf("CPolygon::containsPolygon() failed.\n");
    }
    return false;
}

Point2D CPolygon::randomInteriorPoint(std::vector<CPolygon*> others)
{
    const int n = getVertexNum();
    Point2D fallback;
    if (n > 0) {
        for (const Point2D* p : m_pts)
            fallback = fallback + *p;
        fallback = fallback / n;
    }
    buildExactPolygon();
    others.erase(std::remove(others.begin(), others.end(), nullptr), others.end());
    std::vector<const ExactPolygon2*> outlines;
    for (CPolygon* o : others) {
        o->buildExactPolygon();
        if (o->m_plg)
            outlines.push_back(&o->m_plg->plg.outer_boundary());
    }
    if (n == 0 || !m_plg) {
        std::printf("CPolygon::randomInteriorPoint() : the polygon has no vertices.\n");
        return fallback;
    }
    const ExactPolygon2 outer = withoutRepeatedPoints(m_plg->plg.outer_boundary());
    auto acceptable = [&](const ExactPoint2& c) {
        if (!strictlyInside(outer, c))
            return false;
        for (const ExactPolygon2* o : outlines)
            if (strictlyInside(*o, c))
                return false;
        return true;
    };
    try {
        for (int draw = 0; draw < kMaxInteriorDraws && outer.size() >= 3; ++draw) {
            const int a = drawIndex(n);
            const int b = drawIndex(n);
            const int c = drawIndex(n);
            const Point2D p = ((*m_pts[static_cast<size_t>(a)] + *m_pts[static_cast<size_t>(b)]) +
                               *m_pts[static_cast<size_t>(c)]) / 3.0;
            if (isFinite(p) && acceptable(toExact(p)))
                return p;
        }
        Point2D found;
        if (outer.size() >= 3 && scanForInteriorPoint(outer, outlines, found))
            return found;
    } catch (const std::exception& e) {
        std::printf("CPolygon::randomInteriorPoint() failed: %s\n", e.what());
        return fallback;
    }
    std::printf("CPolygon::randomInteriorPoint() : no interior point found.\n");
    return fallback;
}

namespace {

// The polygon of `region`, which becomes its exact copy.
template <class Round>
std::unique_ptr<CPolygon> buildFromExact(ExactPolygonPtr region, const CPolygon& styleSource, Round rounded)
{
    // Vertices are appended directly and refreshed once: appending one by one would refresh
    // the whole polygon per vertex.
    // The view transform is set before the refresh, so that the screen points are made once.
    auto withView = [&styleSource](CPolygon& q) {
        q.m_scale = styleSource.m_scale;
        q.m_offsetX = styleSource.m_offsetX;
        q.m_offsetY = styleSource.m_offsetY;
    };
    auto poly = std::make_unique<CPolygon>();
    withView(*poly);
    const ExactPolygonWithHoles& pwh = region->plg;
    poly->vertices().reserve(pwh.outer_boundary().size());
    for (const ExactPoint2& p : pwh.outer_boundary().container())
        poly->vertices().push_back(new Point2D(rounded(p)));
    for (auto h = pwh.holes_begin(); h != pwh.holes_end(); ++h) {
        auto hole = std::make_shared<CPolygon>();
        withView(*hole);
        hole->vertices().reserve(h->size());
        for (const ExactPoint2& p : h->container())
            hole->vertices().push_back(new Point2D(rounded(p)));
        hole->setClosed();
        hole->update(true);
        poly->m_holes.push_back(hole);
    }
    // Closed before the refresh: the normals of the first and last vertex and the closing
    // edge's tangent are those of a ring.
    poly->setClosed();
    poly->update(true);
    poly->copyStyle(styleSource);
    poly->m_plg = std::move(region);
    poly->m_plgValid = true;
    return poly;
}

}  // namespace

std::unique_ptr<CPolygon> CPolygon::polygonFromExact(const ExactPolygon& region, const CPolygon& styleSource)
{
    return buildFromExact(ExactPolygonPtr(new ExactPolygon(region)), styleSource,
                          [](const ExactPoint2& p) { return toPoint2D(p); });
}

std::unique_ptr<CPolygon> exactgeom::polygonFromExact(ExactPolygonWithHoles&& region, const CPolygon& styleSource,
                                                      const PointRounder& rounder)
{
    return buildFromExact(ExactPolygonPtr(new ExactPolygon{std::move(region)}), styleSource,
                          [&rounder](const ExactPoint2& p) { return rounder.round(p); });
}
