// The constrained Delaunay triangulation of regions on CGAL: points, constraints, the domain
// (inside the segments, outside the holes) and the refinement to a maximum triangle area.
#include "polygon/TriangulationCore.h"

#include "polygon/PolygonGlobals.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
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
using Fb = CGAL::Delaunay_mesh_face_base_2<K, CGAL::Constrained_triangulation_face_base_2<K>>;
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
// without crossing a constraint.
void markDomain(CDT& cdt, const std::vector<Point>& holes)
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
    for (const Point& p : holes)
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

// Inserts the centroid of every too-large triangle of the domain, round after round, until none
// is left. Centroids lie inside their triangles, so no point lands on a segment. At most
// g_triangleRefineRounds rounds; stopping with triangles still above the bound (the round limit,
// or no centroid could be inserted) is said on the console.
void refineByCentroids(CDT& cdt, const std::vector<Point>& holes, double maxArea)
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
            if (lt != CDT::FACE)  // rounded onto an edge or a vertex: leave it
                continue;
            VertexHandle v = cdt.insert(c, f);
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
        markDomain(cdt, holes);
    }
    const size_t left = tooLargeCount(cdt, maxArea);
    if (left > 0)
        std::printf(
            "triangulation: the area refinement stopped after %d rounds; %zu triangles remain larger than "
            "the maximum area %g.\n",
            rounds, left, maxArea);
}

bool triangulate(const TriangulateIO& in, double maxArea, bool noPointsOnSegments, TriangulateIO& out,
                 std::string& error)
{
    const int n = in.numberofpoints;
    std::vector<Point> points;
    points.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        points.emplace_back(in.pointlist[2 * i], in.pointlist[2 * i + 1]);
    std::vector<Point> holes;
    for (int i = 0; i < in.numberofholes; ++i)
        holes.emplace_back(in.holelist[2 * i], in.holelist[2 * i + 1]);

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

    if (cdt.dimension() == 2) {
        markDomain(cdt, holes);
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
        if (noPointsOnSegments) {
            refineByCentroids(cdt, holes, maxArea);
        } else {
            CGAL::Delaunay_mesher_2<CDT, MaxAreaCriteria> mesher(cdt, MaxAreaCriteria(maxArea));
            mesher.set_seeds(holes.begin(), holes.end(), false);
            mesher.refine_mesh();
            // What the mesher leaves too large (it may skip a triangle whose refinement point
            // falls outside the domain) is split from inside.
            markDomain(cdt, holes);
            refineByCentroids(cdt, holes, maxArea);
        }
        markDomain(cdt, holes);
    }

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

bool runConstrainedTriangulation(const TriangulateIO& in, double maxArea, bool noPointsOnSegments, TriangulateIO& out,
                                 std::string& error)
{
    releaseTriangleIo(out);
    try {
        if (triangulate(in, maxArea, noPointsOnSegments, out, error))
            return true;
    } catch (const std::exception& e) {
        error = std::string("the triangulation failed: ") + e.what();
    } catch (...) {
        error = "the triangulation failed";
    }
    releaseTriangleIo(out);
    return false;
}
