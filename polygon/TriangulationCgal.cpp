// The constrained Delaunay triangulation of regions on CGAL: points, constraints, the holes'
// markers, the domain (inside the segments, outside the holes) and the refinement to a maximum
// triangle area.
#include "polygon/TriangulationCore.h"

#include "polygon/PolygonGlobals.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2_algorithms.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <numeric>

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = K::Point_2;

struct VertexInfo {
    int index = -1;  // number in the output point list; -1 until numbered
};
using Vb = CGAL::Triangulation_vertex_base_with_info_2<VertexInfo, K>;
// A face's info: the number of the hole whose inside was last flooded over it (0: none).
using Fbi = CGAL::Triangulation_face_base_with_info_2<int, K>;
using Fb = CGAL::Delaunay_mesh_face_base_2<K, CGAL::Constrained_triangulation_face_base_2<K, Fbi>>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;
using VertexHandle = CDT::Vertex_handle;
using FaceHandle = CDT::Face_handle;

double faceArea(const FaceHandle& f)
{
    return std::fabs(CGAL::to_double(CGAL::area(f->vertex(0)->point(), f->vertex(1)->point(), f->vertex(2)->point())));
}

// A triangle is bad when its area exceeds the bound; nothing else (no angle bound: an angle
// bound never finishes refining near small input angles).
class MaxAreaCriteria {
public:
    using Quality = double;  // the triangle's area
    using Face_handle = CDT::Face_handle;

    explicit MaxAreaCriteria(double maxArea) : m_maxArea(maxArea) {}

    class Is_bad {
    public:
        explicit Is_bad(double maxArea) : m_maxArea(maxArea) {}
        CGAL::Mesh_2::Face_badness operator()(const Quality q) const
        {
            // Imperatively bad: a size bound is refined also next to small input angles.
            return q > m_maxArea ? CGAL::Mesh_2::IMPERATIVELY_BAD : CGAL::Mesh_2::NOT_BAD;
        }
        CGAL::Mesh_2::Face_badness operator()(const Face_handle& f, Quality& q) const
        {
            q = faceArea(f);
            return (*this)(q);
        }

    private:
        double m_maxArea;
    };

    Is_bad is_bad_object() const { return Is_bad(m_maxArea); }

private:
    double m_maxArea;
};

// In domain: the finite faces not reachable from the infinite face or from a hole marker
// without crossing a constraint. Run once on the unrefined triangulation: the refinement carries
// the marks to the faces it makes.
void markDomain(CDT& cdt, const std::vector<Point>& markers)
{
    for (FaceHandle f : cdt.all_face_handles())
        f->set_in_domain(true);
    std::vector<FaceHandle> stack;
    auto flood = [&](FaceHandle start) {
        if (start == FaceHandle() || !start->is_in_domain())
            return;
        start->set_in_domain(false);
        stack.push_back(start);
        while (!stack.empty()) {
            FaceHandle f = stack.back();
            stack.pop_back();
            for (int i = 0; i < 3; ++i) {
                if (f->is_constrained(i))
                    continue;
                FaceHandle g = f->neighbor(i);
                if (g->is_in_domain()) {
                    g->set_in_domain(false);
                    stack.push_back(g);
                }
            }
        }
    };
    flood(cdt.infinite_face());
    for (const Point& p : markers)
        flood(cdt.locate(p));
}

double domainArea(const CDT& cdt)
{
    double area = 0.0;
    for (FaceHandle f : cdt.finite_face_handles())
        if (f->is_in_domain())
            area += faceArea(f);
    return area;
}

size_t tooLargeCount(const CDT& cdt, double maxArea)
{
    size_t count = 0;
    for (FaceHandle f : cdt.finite_face_handles())
        if (f->is_in_domain() && faceArea(f) > maxArea)
            ++count;
    return count;
}

// ---- Hole markers ------------------------------------------------------------------------------

struct Box {
    double xl = 0, xh = 0, yl = 0, yh = 0;
    bool overlaps(const Box& o) const { return xl <= o.xh && o.xl <= xh && yl <= o.yh && o.yl <= yh; }
    bool holds(const Box& o) const { return xl <= o.xl && o.xh <= xh && yl <= o.yl && o.yh <= yh; }
};

struct Ring {
    std::vector<Point> pts;
    Box box;
};

Ring ringOf(const TriangulateIO& in, const InputRing& r)
{
    Ring ring;
    ring.pts.reserve(static_cast<size_t>(r.count));
    for (int k = 0; k < r.count; ++k) {
        const int i = r.first + k;
        ring.pts.emplace_back(in.pointlist[2 * i], in.pointlist[2 * i + 1]);
    }
    if (!ring.pts.empty()) {
        ring.box = {ring.pts[0].x(), ring.pts[0].x(), ring.pts[0].y(), ring.pts[0].y()};
        for (const Point& p : ring.pts) {
            ring.box.xl = std::min(ring.box.xl, p.x());
            ring.box.xh = std::max(ring.box.xh, p.x());
            ring.box.yl = std::min(ring.box.yl, p.y());
            ring.box.yh = std::max(ring.box.yh, p.y());
        }
    }
    return ring;
}

bool strictlyInside(const Ring& ring, const Point& p)
{
    if (ring.pts.size() < 3 || p.x() < ring.box.xl || p.x() > ring.box.xh || p.y() < ring.box.yl || p.y() > ring.box.yh)
        return false;
    return CGAL::bounded_side_2(ring.pts.begin(), ring.pts.end(), p, K()) == CGAL::ON_BOUNDED_SIDE;
}

// The edges of the triangulation along the segment va-vb, from va: the segment itself, or its
// pieces where vertices of the input or crossings with other segments lie on it (a crossing is
// rounded: the next piece is the constrained edge that heads for vb most nearly). Each edge is
// given as a face and the index of the edge in it.
std::vector<CDT::Edge> edgesAlong(const CDT& cdt, VertexHandle va, VertexHandle vb)
{
    std::vector<CDT::Edge> edges;
    VertexHandle at = va;
    for (size_t step = 0; step < cdt.number_of_vertices() && at != vb; ++step) {
        FaceHandle f;
        int i = 0;
        if (cdt.is_edge(at, vb, f, i)) {
            edges.emplace_back(f, i);
            break;
        }
        const double dx = vb->point().x() - at->point().x(), dy = vb->point().y() - at->point().y();
        const double length = std::hypot(dx, dy);
        VertexHandle next;
        double best = 0.999999;
        CDT::Edge_circulator e = cdt.incident_edges(at), done = e;
        if (e == nullptr || !(length > 0.0))
            break;
        do {
            if (cdt.is_infinite(*e) || !cdt.is_constrained(*e))
                continue;
            const FaceHandle g = e->first;
            const VertexHandle w = g->vertex(CDT::cw(e->second)) == at ? g->vertex(CDT::ccw(e->second))
                                                                        : g->vertex(CDT::cw(e->second));
            const double wx = w->point().x() - at->point().x(), wy = w->point().y() - at->point().y();
            const double wl = std::hypot(wx, wy);
            if (!(wl > 0.0) || wl >= length)
                continue;
            const double heading = (wx * dx + wy * dy) / (wl * length);
            if (heading > best) {
                best = heading;
                next = w;
            }
        } while (++e != done);
        if (next == VertexHandle() || !cdt.is_edge(at, next, f, i))
            break;
        edges.emplace_back(f, i);
        at = next;
    }
    return edges;
}

// Centre and radius of the circle inscribed in a face.
double inscribedCircle(const FaceHandle& f, Point& centre)
{
    const Point &a = f->vertex(0)->point(), &b = f->vertex(1)->point(), &c = f->vertex(2)->point();
    const double la = std::sqrt(CGAL::to_double(CGAL::squared_distance(b, c)));
    const double lb = std::sqrt(CGAL::to_double(CGAL::squared_distance(c, a)));
    const double lc = std::sqrt(CGAL::to_double(CGAL::squared_distance(a, b)));
    const double perimeter = la + lb + lc;
    if (!(perimeter > 0.0) || !std::isfinite(perimeter))
        return 0.0;
    centre = Point((la * a.x() + lb * b.x() + lc * c.x()) / perimeter,
                   (la * a.y() + lb * b.y() + lc * c.y()) / perimeter);
    return 2.0 * faceArea(f) / perimeter;
}

bool strictlyInsideFace(const FaceHandle& f, const Point& p)
{
    for (int k = 0; k < 3; ++k)
        if (CGAL::orientation(f->vertex(k)->point(), f->vertex((k + 1) % 3)->point(), p) != CGAL::LEFT_TURN)
            return false;
    return true;
}

// One marker in each part of each hole's inside (the faces of the unrefined triangulation that
// are joined without crossing a constraint and lie next to the hole's ring on its inner side).
// Such a part lies wholly inside or outside every ring (every ring is made of constraints), so
// its largest inscribed circle decides for all of it: its centre is the marker when it lies
// inside the hole's ring and inside no other outline that does not contain the hole.
std::vector<Point> chooseHoleMarkers(CDT& cdt, const std::vector<VertexHandle>& handles, const TriangulateIO& in,
                                     const InputRegions& regions)
{
    std::vector<Point> markers;
    if (regions.holes.empty())
        return markers;
    for (FaceHandle f : cdt.all_face_handles())
        f->info() = 0;
    std::vector<Ring> outlines;
    outlines.reserve(regions.outlines.size());
    for (const InputRing& r : regions.outlines)
        outlines.push_back(ringOf(in, r));
    for (size_t k = 0; k < regions.holes.size(); ++k) {
        // Faces flooded for this hole carry its number (a face may lie in two overlapping holes).
        const int stamp = static_cast<int>(k) + 1;
        const InputRing& hole = regions.holes[k];
        const Ring ring = ringOf(in, hole);
        const double turn = hole.count >= 3 ? twiceSignedArea(in, hole) : 0.0;
        // The faces next to the ring on its inner side (none for a ring without area).
        std::vector<FaceHandle> starts;
        for (int j = 0; j < hole.count && turn != 0.0; ++j) {
            const VertexHandle va = handles[static_cast<size_t>(hole.first + j)];
            const VertexHandle vb = handles[static_cast<size_t>(hole.first + (j + 1) % hole.count)];
            if (va == vb)
                continue;
            for (const CDT::Edge& e : edgesAlong(cdt, va, vb)) {
                // The face of the edge lies on the left of the edge's direction from vertex
                // ccw(i) to vertex cw(i); the pieces run from va towards vb.
                const FaceHandle f = e.first;
                const int i = e.second;
                const Point& from = f->vertex(CDT::ccw(i))->point();
                const Point& to = f->vertex(CDT::cw(i))->point();
                const bool forward = (to.x() - from.x()) * (vb->point().x() - va->point().x()) +
                                         (to.y() - from.y()) * (vb->point().y() - va->point().y()) >
                                     0.0;
                const FaceHandle left = forward ? f : f->neighbor(i), right = forward ? f->neighbor(i) : f;
                starts.push_back(turn > 0.0 ? left : right);
            }
        }
        // Outlines of other regions that may hold part of the hole, and whether each contains it.
        std::vector<std::pair<const Ring*, int>> others;  // containment: -1 not known yet, 0 no, 1 yes
        for (size_t o = 0; o < outlines.size(); ++o)
            if (regions.outlines[o].region != hole.region && outlines[o].pts.size() >= 3 &&
                outlines[o].box.overlaps(ring.box))
                others.emplace_back(&outlines[o], -1);
        auto containsHole = [&](std::pair<const Ring*, int>& other) {
            if (other.second < 0) {
                bool all = other.first->box.holds(ring.box);
                for (size_t v = 0; v < ring.pts.size() && all; ++v)
                    all = strictlyInside(*other.first, ring.pts[v]);
                other.second = all ? 1 : 0;
            }
            return other.second == 1;
        };
        bool marked = false;
        for (const FaceHandle& start : starts) {
            if (cdt.is_infinite(start) || start->info() == stamp)
                continue;
            // One part: flood it, keeping its faces by the radius of their inscribed circles.
            std::vector<std::pair<double, FaceHandle>> faces;
            std::vector<FaceHandle> stack{start};
            start->info() = stamp;
            while (!stack.empty()) {
                FaceHandle f = stack.back();
                stack.pop_back();
                Point c;
                faces.emplace_back(inscribedCircle(f, c), f);
                for (int i = 0; i < 3; ++i) {
                    FaceHandle g = f->neighbor(i);
                    if (f->is_constrained(i) || cdt.is_infinite(g) || g->info() == stamp)
                        continue;
                    g->info() = stamp;
                    stack.push_back(g);
                }
            }
            std::sort(faces.begin(), faces.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
            // The largest circle whose centre the rounding kept inside its face.
            Point marker;
            bool found = false;
            for (size_t t = 0; t < faces.size() && t < 16 && !found; ++t) {
                if (!(faces[t].first > 0.0))
                    break;
                Point c;
                inscribedCircle(faces[t].second, c);
                found = strictlyInsideFace(faces[t].second, c);
                if (found)
                    marker = c;
            }
            if (!found || !strictlyInside(ring, marker))
                continue;
            bool covered = false;
            for (auto& other : others)
                if (strictlyInside(*other.first, marker) && !containsHole(other)) {
                    covered = true;
                    break;
                }
            if (covered)
                continue;
            markers.push_back(marker);
            marked = true;
        }
        if (!marked)
            std::printf("triangulation: hole %d of polygon %d has no inside free of the outlines within it: nothing "
                        "is cut out for it.\n",
                        hole.hole + 1, hole.region + 1);
    }
    return markers;
}

// Inserts the centroid of every too-large triangle of the domain, round after round, until none
// is left. Centroids lie inside their triangles, so no point lands on a segment, and the faces
// made by an insertion lie within the constraints around the triangle it was made in: they are
// in the domain. At most g_triangleRefineRounds rounds; stopping with triangles still above the
// bound (the round limit, or no centroid could be inserted) is said on the console.
void refineByCentroids(CDT& cdt, double maxArea)
{
    const int rounds = std::max(g_triangleRefineRounds, 0);
    for (int round = 0; round < rounds; ++round) {
        std::vector<Point> centroids;
        for (FaceHandle f : cdt.finite_face_handles())
            if (f->is_in_domain() && faceArea(f) > maxArea)
                centroids.push_back(
                    CGAL::centroid(f->vertex(0)->point(), f->vertex(1)->point(), f->vertex(2)->point()));
        if (centroids.empty())
            return;
        CGAL::spatial_sort(centroids.begin(), centroids.end());
        size_t inserted = 0;
        FaceHandle hint;
        for (const Point& c : centroids) {
            CDT::Locate_type lt;
            int li;
            FaceHandle f = cdt.locate(c, lt, li, hint);
            if (lt != CDT::FACE || !f->is_in_domain())  // rounded onto an edge or a vertex: leave it
                continue;
            VertexHandle v = cdt.insert(c, f);
            CDT::Face_circulator around = cdt.incident_faces(v), first = around;
            do {
                around->set_in_domain(true);
            } while (++around != first);
            hint = v->face();
            ++inserted;
        }
        if (inserted == 0) {
            std::printf(
                "triangulation: the area refinement is stuck after %d rounds; %zu triangles remain larger "
                "than the maximum area %g.\n",
                round, centroids.size(), maxArea);
            return;
        }
    }
    const size_t left = tooLargeCount(cdt, maxArea);
    if (left > 0)
        std::printf(
            "triangulation: the area refinement stopped after %d rounds; %zu triangles remain larger than "
            "the maximum area %g.\n",
            rounds, left, maxArea);
}

bool triangulate(const TriangulateIO& in, const InputRegions& regions, double maxArea, bool noPointsOnSegments,
                 TriangulateIO& out, std::string& error)
{
    const int n = in.numberofpoints;
    std::vector<Point> points;
    points.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        points.emplace_back(in.pointlist[2 * i], in.pointlist[2 * i + 1]);

    CDT cdt;
    // Points in spatial order with the previous vertex as the search hint.
    std::vector<std::size_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), std::size_t(0));
    using PointMap = CGAL::Pointer_property_map<Point>::type;
    CGAL::spatial_sort(order.begin(), order.end(),
                       CGAL::Spatial_sort_traits_adapter_2<K, PointMap>(CGAL::make_property_map(points)));
    std::vector<VertexHandle> handles(static_cast<size_t>(n));
    FaceHandle hint;
    for (std::size_t idx : order) {
        VertexHandle v = cdt.insert(points[idx], hint);
        if (v->info().index < 0)
            v->info().index = static_cast<int>(idx);
        handles[idx] = v;
        hint = v->face();
    }
    for (int s = 0; s < in.numberofsegments; ++s) {
        int a = in.segmentlist[2 * s], b = in.segmentlist[2 * s + 1];
        if (a < 0 || b < 0 || a >= n || b >= n || handles[a] == handles[b])
            continue;
        cdt.insert_constraint(handles[a], handles[b]);
    }

    std::vector<Point> markers;
    if (cdt.dimension() == 2) {
        // The markers and the domain on the triangulation of the input alone, where every
        // constraint is a segment of the input.
        markers = chooseHoleMarkers(cdt, handles, in, regions);
        markDomain(cdt, markers);
        const double area = domainArea(cdt);
        const double needed = area / maxArea;
        if (!(needed <= kMaxRefinedTriangles)) {
            // Beyond what a whole number holds (a region of coordinates near 1e300 has an
            // infinite area), the count is given in powers of ten.
            char count[32];
            if (needed < 1e15)
                std::snprintf(count, sizeof count, "%.0f", needed);
            else if (std::isfinite(needed))
                std::snprintf(count, sizeof count, "%.1e", needed);
            else
                std::snprintf(count, sizeof count, "more than 1e308");
            error = std::string("the maximum triangle area is too small for the region: about ") + count +
                    " triangles would be needed";
            return false;
        }
        if (!noPointsOnSegments) {
            // The mesher keeps the marks: init(true) takes the domain as marked, and each point it
            // inserts gives its new faces the marks of the faces they replace.
            CGAL::Delaunay_mesher_2<CDT, MaxAreaCriteria> mesher(cdt, MaxAreaCriteria(maxArea));
            mesher.init(true);
            mesher.refine_mesh();
        }
        // What is still too large (the mesher may skip a triangle whose refinement point falls
        // outside the domain) is split from inside.
        refineByCentroids(cdt, maxArea);
    }
    for (const Point& m : markers) {
        out.holelist.push_back(m.x());
        out.holelist.push_back(m.y());
    }
    out.numberofholes = static_cast<int>(markers.size());

    // Output: the input points first, then the added points in the triangulation's order.
    out.pointlist = in.pointlist;
    int next = n;
    for (VertexHandle v : cdt.finite_vertex_handles()) {
        if (v->info().index >= 0)
            continue;
        v->info().index = next++;
        out.pointlist.push_back(v->point().x());
        out.pointlist.push_back(v->point().y());
    }
    out.numberofpoints = next;
    out.trianglelist.clear();
    if (cdt.dimension() == 2) {
        for (FaceHandle f : cdt.finite_face_handles()) {
            if (!f->is_in_domain())
                continue;
            for (int k = 0; k < 3; ++k)
                out.trianglelist.push_back(f->vertex(k)->info().index);
        }
    }
    out.numberoftriangles = static_cast<int>(out.trianglelist.size() / 3);
    return true;
}

}  // namespace

bool runConstrainedTriangulation(const TriangulateIO& in, const InputRegions& regions, double maxArea,
                                 bool noPointsOnSegments, TriangulateIO& out, std::string& error)
{
    releaseTriangleIo(out);
    try {
        if (triangulate(in, regions, maxArea, noPointsOnSegments, out, error))
            return true;
    } catch (const std::exception& e) {
        error = std::string("the triangulation failed: ") + e.what();
    } catch (...) {
        error = "the triangulation failed";
    }
    releaseTriangleIo(out);
    return false;
}
