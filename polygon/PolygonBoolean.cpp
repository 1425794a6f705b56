// Exact Boolean operations on regions: p n q and p - q of two closed polygons with holes, and
// the cut of a region by a straight line (the region against a large rectangle on one side of
// the line). Input is cleaned and validated before it reaches CGAL: CGAL answers a polygon that
// crosses itself or a hole of the wrong orientation with wrong results or a crash, never with a
// refusal of its own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iterator>
#include <list>
#include <string>
#include <utility>
#include <vector>

// GCC's optimiser reports a false uninitialised read inside CGAL's Epic_converter here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "support/Messages.h"
#include "polygon/ExactGeometry.h"
#include "polygon/Polygon.h"

using namespace exactgeom;

namespace {

ExactPolygonWithHoles cleanedRegion(const ExactPolygonWithHoles& pwh)
{
    ExactPolygonWithHoles out(withoutRepeatedPoints(pwh.outer_boundary()));
    for (auto h = pwh.holes_begin(); h != pwh.holes_end(); ++h)
        out.add_hole(withoutRepeatedPoints(*h));
    return out;
}

bool hasRepeatedPoints(const ExactPolygon2& ring)
{
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i)
        if (ring[i] == ring[(i + 1) % n])
            return true;
    return false;
}

// The region cleaned of repeated points: `pwh` itself when it has none, otherwise a cleaned copy
// kept in `store`.
const ExactPolygonWithHoles& cleanedRegion(const ExactPolygonWithHoles& pwh, ExactPolygonWithHoles& store)
{
    bool repeated = hasRepeatedPoints(pwh.outer_boundary());
    for (auto h = pwh.holes_begin(); h != pwh.holes_end() && !repeated; ++h)
        repeated = hasRepeatedPoints(*h);
    if (!repeated)
        return pwh;
    store = cleanedRegion(pwh);
    return store;
}

void release(std::vector<CPolygon*>& list)
{
    list.clear();  // the caller owns what the list held
}

// p is closed, counterclockwise and has a current exact copy. q == nullptr stands for the empty
// set. `cut`, when given, is the line P, Q of a cut: q is then a rectangle with one side on that
// line and the others beyond p. On refusal or failure both lists stay as they were and false is
// returned.
bool exactBoolean(CPolygon& p, const ExactPolygonWithHoles* q, std::vector<CPolygon*>& inter, std::vector<CPolygon*>& diff,
                  const Point2D* cut = nullptr)
{
    if (!p.m_plg) {
        showWarningMessage("CPolygon::intersectRegion() has quit. p has no exact copy.");
        return false;
    }
    std::vector<std::unique_ptr<CPolygon>> interOut, diffOut;
    try {
        ExactPolygonWithHoles store;
        const ExactPolygonWithHoles& pc = cleanedRegion(p.m_plg->plg, store);
        std::string problem = regionProblem(p, pc);
        if (!problem.empty()) {
            showWarningMessage("CPolygon::intersectRegion() has quit. p %s.", problem.c_str());
            return false;
        }
        PointRounder rounder;
        rounder.addRegion(pc);
        if (q && cut)
            rounder.addLine(cut[0], cut[1]);
        else if (q)
            rounder.addRegion(*q);
        rounder.prepare();
        std::list<ExactPolygonWithHoles> inters, diffs;
        if (q) {
            intersectRegions(pc, *q, inters);
            subtractRegions(pc, *q, diffs);
        } else {
            diffs.push_back(pc);
        }
        for (ExactPolygonWithHoles& r : inters)
            interOut.push_back(exactgeom::polygonFromExact(std::move(r), p, rounder));
        for (ExactPolygonWithHoles& r : diffs)
            diffOut.push_back(exactgeom::polygonFromExact(std::move(r), p, rounder));
    } catch (const std::exception& e) {
        showWarningMessage("CPolygon::intersectRegion() has quit. the exact operation failed: %s", e.what());
        return false;
    }
    release(inter);
    for (auto& r : interOut)
        inter.push_back(r.release());
    release(diff);
    for (auto& r : diffOut)
        diff.push_back(r.release());
    return true;
}

// Orients p and builds its copy (steps shared by the intersection and the cuts). A copy whose
// holes no longer match m_holes (holes changed without marking it stale) is reported and used
// as it is.
void prepareRegion(CPolygon& p, bool checkHoles)
{
    p.makeCounterClockwise();
    p.buildExactPolygon();
    if (checkHoles && p.m_plg && p.m_holes.size() != p.m_plg->plg.number_of_holes())
        showWarningMessage("CPolygon.intersectRegion() : m_holes.size()!=m_plg.number_of_holes()");
}

}  // namespace

void CPolygon::intersectRegion(CPolygon* q, std::vector<CPolygon*>& inter, std::vector<CPolygon*>& diff)
{
    // Both lists are emptied first (pointers only): after the call, refused or not, they hold
    // exactly the results of this call, so a caller that reuses its vectors owns nothing twice.
    release(inter);
    release(diff);
    if (!m_closed) {
        showWarningMessage("CPolygon::intersectRegion() has quit. p is not closed.");
        return;
    }
    if (!q || !q->closed()) {
        showWarningMessage("CPolygon::intersectRegion() has quit. q is not closed.");
        return;
    }
    prepareRegion(*this, false);
    prepareRegion(*q, false);
    if (m_plg && m_holes.size() != m_plg->plg.number_of_holes())
        showWarningMessage("CPolygon.intersectRegion() : m_holes.size()!=m_plg.number_of_holes()");
    if (!q->m_plg) {
        showWarningMessage("CPolygon::intersectRegion() has quit. q has no exact copy.");
        return;
    }
    try {
        ExactPolygonWithHoles store;
        const ExactPolygonWithHoles& qc = cleanedRegion(q->m_plg->plg, store);
        const std::string problem = regionProblem(*q, qc);
        if (!problem.empty()) {
            showWarningMessage("CPolygon::intersectRegion() has quit. q %s.", problem.c_str());
            return;
        }
        exactBoolean(*this, &qc, inter, diff);
    } catch (const std::exception& e) {
        showWarningMessage("CPolygon::intersectRegion() has quit. the exact operation failed: %s", e.what());
    }
}

void CPolygon::sliceRegionByLine(double x0, double y0, double x1, double y1, std::vector<CPolygon*>& first,
                                 std::vector<CPolygon*>& second)
{
    // Like intersectRegion, on which it is built: both lists are emptied first (pointers only).
    release(first);
    release(second);
    if (!m_closed) {
        showWarningMessage("CPolygon::intersectRegion() has quit. p is not closed.");
        return;
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        showWarningMessage("CPolygon::sliceRegionByLine() has quit. the slice line is not finite.");
        return;
    }
    prepareRegion(*this, true);
    try {
        const double dx = x1 - x0, dy = y1 - y0;
        const double len = std::hypot(dx, dy);
        // Half-length and depth of the cutting rectangle: it reaches past every point of the
        // region, whatever its size.
        double reach = 9999.0;
        for (const Point2D* p : m_pts)
            if (p && isFinite(*p))
                reach = std::max(reach, 2.0 * std::hypot(p->x - x0, p->y - y0) + 1.0);
        for (const PolygonPtr& h : m_holes)
            if (h)
                for (const Point2D* p : h->vertices())
                    if (p && isFinite(*p))
                        reach = std::max(reach, 2.0 * std::hypot(p->x - x0, p->y - y0) + 1.0);
        const double t = len > 0.0 ? std::ceil(reach / len) : 0.0;
        if (len == 0.0 || !std::isfinite(t) || !std::isfinite(t * len)) {
            // No direction: the rectangle collapses, nothing lies on the positive side.
            exactBoolean(*this, nullptr, second, first);
            return;
        }
        // Corners exactly on the line through P and Q, beyond both, then across on the
        // positive side (left of P->Q): counterclockwise.
        const ExactPoint2 P = toExact(x0, y0), Q = toExact(x1, y1);
        const ExactKernel::Vector_2 d = Q - P;
        const ExactKernel::Vector_2 nrm = d.perpendicular(CGAL::COUNTERCLOCKWISE);
        const ExactKernel::FT k(t);
        const ExactPoint2 A = P - d * k, B = Q + d * k;
        ExactPolygon2 rect;
        rect.push_back(A);
        rect.push_back(B);
        rect.push_back(B + nrm * k);
        rect.push_back(A + nrm * k);
        const ExactPolygonWithHoles rectangle(rect);
        const Point2D cut[2] = {Point2D(x0, y0), Point2D(x1, y1)};
        exactBoolean(*this, &rectangle, second, first, cut);
    } catch (const std::exception& e) {
        showWarningMessage("CPolygon::intersectRegion() has quit. the exact operation failed: %s", e.what());
    }
}

void CPolygon::sliceRegion(const CPolygon* sliceLn, std::vector<CPolygon*>& first, std::vector<CPolygon*>& second)
{
    if (!sliceLn || sliceLn->getVertexNum() != 2) {
        showWarningMessage("CPolygon::sliceRegion() has quit. sliceLn should have 2 points.");
        return;
    }
    sliceRegionByLine(sliceLn->vertexAt(0)->x, sliceLn->vertexAt(0)->y, sliceLn->vertexAt(1)->x,
                      sliceLn->vertexAt(1)->y, first, second);
}
