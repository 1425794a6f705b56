/*
 * Clips closed shapes against convex cutters in exact arithmetic. A cache keyed by polygon address
 * builds, cleans and checks each closed polygon's exact region once, and stores null for a refused
 * polygon. A cutter is either a convex ring or the left half-plane of a directed segment; a
 * half-plane becomes a counterclockwise rectangle large enough to cover the region being cut.
 * intersectExact clips a region by each cutter in turn, and splitIntoBands halves it recursively
 * at middle cuts into the bands between successive cuts. Failures of the exact operations are
 * caught, reported as warnings and leave empty results.
 */
#include "synthesis/ExactCuts.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <list>
#include <string>

// GCC's optimiser reports a false uninitialised read inside CGAL's Epic_converter here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "support/Messages.h"
#include "polygon/ExactGeometry.h"
#include "polygon/Polygon.h"

using namespace exactgeom;

// Defined here so that the deleter below sees the complete type it deletes.
struct ExactRegion {
    ExactPolygonWithHoles plg;
};

void ExactRegionDeleter::operator()(ExactRegion* r) const
{
    delete r;
}

namespace {

void report(const std::string& text)
{
    showWarningMessage("%s", text.c_str());
}

ExactPolygonWithHoles cleaned(const ExactPolygonWithHoles& pwh)
{
    ExactPolygonWithHoles out(withoutRepeatedPoints(pwh.outer_boundary()));
    for (auto h = pwh.holes_begin(); h != pwh.holes_end(); ++h)
        out.add_hole(withoutRepeatedPoints(*h));
    return out;
}

// Far enough from P to pass every point of the region: the half-plane's rectangle reaches past it.
double reachOf(const ExactPolygonWithHoles& r, const Point2D& p)
{
    // 9999 is the floor. Each vertex raises the reach to twice its distance from p plus one; for
    // example, a vertex 6000 away gives 12001.
    double reach = 9999.0;
    auto grow = [&](const ExactPolygon2& ring) {
        for (const ExactPoint2& v : ring.container()) {
            const Point2D d = toPoint2D(v);
            reach = std::max(reach, 2.0 * std::hypot(d.x - p.x, d.y - p.y) + 1.0);
        }
    };
    grow(r.outer_boundary());
    for (auto h = r.holes_begin(); h != r.holes_end(); ++h)
        grow(*h);
    return reach;
}

// The cutter as a counterclockwise exact polygon; false when it has no area.
bool cutterPolygon(const ConvexCutter& c, const ExactPolygonWithHoles& region, ExactPolygon2& out)
{
    out.clear();
    // A ring cutter loses repeated points. A ring with no area is refused, and a clockwise ring is
    // reversed so the intersection always gets a counterclockwise boundary.
    if (!c.ring.empty()) {
        for (const Point2D& v : c.ring)
            out.push_back(toExact(v));
        out = withoutRepeatedPoints(out);
        const CGAL::Orientation o = ringOrientation(out);
        if (o == CGAL::COLLINEAR)
            return false;
        if (o == CGAL::CLOCKWISE)
            out.reverse_orientation();
        return true;
    }
    const double len = std::hypot(c.q.x - c.p.x, c.q.y - c.p.y);
    if (!(len > 0.0))
        return false;
    // t is how many segment lengths cover the reach. With len 10 and reach 9999, t is 1000, so the
    // rectangle runs 10000 past P and past Q along the segment and 10000 to its left. nrm is d
    // turned counterclockwise, so the order A, B, B+nrm·k, A+nrm·k is counterclockwise and lies
    // left of P→Q.
    const double t = std::ceil(reachOf(region, c.p) / len);
    if (!std::isfinite(t))
        return false;
    const ExactPoint2 P = toExact(c.p), Q = toExact(c.q);
    const ExactKernel::Vector_2 d = Q - P;
    const ExactKernel::Vector_2 nrm = d.perpendicular(CGAL::COUNTERCLOCKWISE);
    const ExactKernel::FT k(t);
    const ExactPoint2 A = P - d * k, B = Q + d * k;
    out.push_back(A);
    out.push_back(B);
    out.push_back(B + nrm * k);
    out.push_back(A + nrm * k);
    return true;
}

}  // namespace

ConvexCutter convexRing(const std::vector<Point2D>& ring)
{
    ConvexCutter c;
    c.ring = ring;
    return c;
}

ConvexCutter leftHalfPlane(const Point2D& p, const Point2D& q)
{
    ConvexCutter c;
    c.p = p;
    c.q = q;
    return c;
}

ExactRegionCache::ExactRegionCache() = default;
ExactRegionCache::~ExactRegionCache() = default;

void ExactRegionCache::clear()
{
    m_regions.clear();
    m_built = 0;
}

const ExactRegion* ExactRegionCache::regionOf(CPolygon& polygon)
{
    // A hit can return null for a polygon refused earlier, so each polygon is built and reported
    // at most once until clear().
    auto it = m_regions.find(&polygon);
    if (it != m_regions.end())
        return it->second.get();
    ExactRegionPtr region;
    if (!polygon.closed()) {
        report("CPolygon::intersectRegion() has quit. p is not closed.");
    } else {
        try {
            // The polygon is reoriented in place before its exact copy is built, so the caller's
            // polygon changes.
            polygon.makeCounterClockwise();
            polygon.buildExactPolygon();
            if (!polygon.m_plg) {
                report("CPolygon::intersectRegion() has quit. p has no exact copy.");
            } else {
                ExactPolygonWithHoles c = cleaned(polygon.m_plg->plg);
                const std::string problem = regionProblem(polygon, c);
                if (!problem.empty())
                    report("CPolygon::intersectRegion() has quit. p " + problem + ".");
                else
                    region.reset(new ExactRegion{std::move(c)});
            }
        } catch (const std::exception& e) {
            report(std::string("CPolygon::intersectRegion() has quit. the exact operation failed: ") + e.what());
            region.reset();
        }
    }
    // The count includes refused polygons, whose null entry is stored as well.
    ++m_built;
    const ExactRegion* raw = region.get();
    m_regions.emplace(&polygon, std::move(region));
    return raw;
}

namespace {

std::vector<CPolygon*> intersectExact(const ExactPolygonWithHoles& region, const std::vector<ConvexCutter>& cutters,
                                      const CPolygon& style)
{
    std::vector<CPolygon*> out;
    try {
        // Every piece a cutter leaves goes into the next list. A cutter without area drops the
        // region it was offered, and an empty list stops the loop early.
        std::list<ExactPolygonWithHoles> current{region};
        for (const ConvexCutter& c : cutters) {
            std::list<ExactPolygonWithHoles> next;
            for (const ExactPolygonWithHoles& r : current) {
                ExactPolygon2 cut;
                if (!cutterPolygon(c, r, cut))
                    continue;  // a cutter without area keeps nothing
                intersectRegions(r, ExactPolygonWithHoles(cut), next);
            }
            current.swap(next);
            if (current.empty())
                break;
        }
        // Each surviving region becomes a new CPolygon styled from `style`, and the caller owns
        // it. On an exception the partial results are deleted and the result is empty.
        for (const ExactPolygonWithHoles& r : current) {
            ExactPolygon e{r};
            out.push_back(CPolygon::polygonFromExact(e, style).release());
        }
    } catch (const std::exception& e) {
        for (CPolygon* p : out)
            delete p;
        out.clear();
        report(std::string("CPolygon::intersectRegion() has quit. the exact operation failed: ") + e.what());
    }
    return out;
}

}  // namespace

std::vector<CPolygon*> intersectConvex(const ExactRegion& region, const std::vector<ConvexCutter>& cutters,
                                       const CPolygon& style)
{
    return intersectExact(region.plg, cutters, style);
}

bool intersectConvexCarried(const CPolygon& part, const std::vector<ConvexCutter>& cutters,
                            std::vector<CPolygon*>& out)
{
    out.clear();
    // Returns false only when the part carries no valid exact copy. A failed exact operation still
    // returns true with an empty `out`.
    if (!part.closed() || !part.m_plgValid || !part.m_plg)
        return false;
    out = intersectExact(part.m_plg->plg, cutters, part);
    return true;
}

namespace {

using RegionList = std::list<ExactPolygonWithHoles>;

RegionList clipAll(const RegionList& regions, const ConvexCutter& cutter)
{
    RegionList out;
    for (const ExactPolygonWithHoles& r : regions) {
        ExactPolygon2 cut;
        if (cutterPolygon(cutter, r, cut))
            intersectRegions(r, ExactPolygonWithHoles(cut), out);
    }
    return out;
}

// Bands lo .. hi - 1 of `regions`, which lie between cuts[lo] and cuts[hi].
void splitRange(const RegionList& regions, const std::vector<CPolygon*>& cuts, size_t lo, size_t hi,
                std::vector<RegionList>& bands)
{
    if (regions.empty())
        return;
    // With one band left, all the regions belong to it. For cuts 0..4 the bands are 0..3: the
    // first split is at cut 2, the left of a→b feeds bands 0–1 and the left of b→a feeds bands
    // 2–3. The first and last cuts are never used as cutters, so whatever reaches them fills bands
    // 0 and last unclipped on their outer sides.
    if (hi - lo <= 1) {
        bands[lo] = regions;
        return;
    }
    const size_t mid = (lo + hi) / 2;
    const Point2D a = *cuts[mid]->getVertex(0), b = *cuts[mid]->getVertex(1);
    splitRange(clipAll(regions, leftHalfPlane(a, b)), cuts, lo, mid, bands);
    splitRange(clipAll(regions, leftHalfPlane(b, a)), cuts, mid, hi, bands);
}

}  // namespace

bool splitIntoBands(const CPolygon& part, const std::vector<CPolygon*>& cuts,
                    std::vector<std::vector<CPolygon*>>& bands)
{
    bands.clear();
    // False tells the caller to split another way. After an exception the result is true with
    // every band empty.
    if (!part.closed() || !part.m_plgValid || !part.m_plg || cuts.size() < 2)
        return false;
    for (const CPolygon* c : cuts)
        if (!c || c->getVertexNum() < 2)
            return false;
    bands.resize(cuts.size() - 1);
    try {
        std::vector<RegionList> exact(bands.size());
        splitRange(RegionList{part.m_plg->plg}, cuts, 0, bands.size(), exact);
        for (size_t j = 0; j < exact.size(); ++j)
            for (const ExactPolygonWithHoles& r : exact[j]) {
                ExactPolygon e{r};
                bands[j].push_back(CPolygon::polygonFromExact(e, part).release());
            }
    } catch (const std::exception& e) {
        for (auto& band : bands)
            for (CPolygon* p : band)
                delete p;
        bands.assign(cuts.size() - 1, {});
        report(std::string("CPolygon::intersectRegion() has quit. the exact operation failed: ") + e.what());
    }
    return true;
}
