// The exact copy of a polygon (m_plg): building it, orientation tests and fixes, removing the
// holes, the two point tests used by the triangulation, and the conversion of an exact region
// back into a CPolygon.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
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

void CPolygon::buildExactPolygon()
{
    if (m_plgValid && m_plg)
        return;
    try {
        auto copy = ExactPolygonPtr(new ExactPolygon());
        ExactPolygon2& outer = copy->plg.outer_boundary();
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

std::unique_ptr<CPolygon> CPolygon::polygonFromExact(const ExactPolygon& region, const CPolygon& styleSource)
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
    const ExactPolygonWithHoles& pwh = region.plg;
    poly->vertices().reserve(pwh.outer_boundary().size());
    for (const ExactPoint2& p : pwh.outer_boundary().container())
        poly->vertices().push_back(new Point2D(toPoint2D(p)));
    for (auto h = pwh.holes_begin(); h != pwh.holes_end(); ++h) {
        auto hole = std::make_shared<CPolygon>();
        withView(*hole);
        hole->vertices().reserve(h->size());
        for (const ExactPoint2& p : h->container())
            hole->vertices().push_back(new Point2D(toPoint2D(p)));
        hole->setClosed();
        hole->update(true);
        poly->m_holes.push_back(hole);
    }
    // Closed before the refresh: the normals of the first and last vertex and the closing
    // edge's tangent are those of a ring.
    poly->setClosed();
    poly->update(true);
    poly->copyStyle(styleSource);
    poly->m_plg = ExactPolygonPtr(new ExactPolygon(region));
    poly->m_plgValid = true;
    return poly;
}
