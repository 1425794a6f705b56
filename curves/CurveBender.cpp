#include "curves/CurveBender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include <iostream>
#include <unordered_map>

#include "curves/SpaceCurve.h"
#include "support/Messages.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "polygon/Polygon.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The indices of `keys` in ascending order of their keys (equal keys keep their order).
std::vector<std::size_t> ascendingOrder(const std::vector<float>& keys)
{
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

// A point and frame the mesh can be laid out with: finite, and no axis of length 0.
bool usable(const Point3D& P, const curveFrame& F)
{
    if (!P.isFinite())
        return false;
    for (const Point3D* axis : {&F.side, &F.tangent, &F.normal})
        if (!axis->isFinite() || !(axis->length() > 1e-6))
            return false;
    return true;
}

void refuseBend(float s)
{
    showWarningMessage("The mesh is not bent: the curve's point or frame at arc length %g is not finite or has an "
                       "axis of length 0.",
                       static_cast<double>(s));
}

// The mesh's edges at their saved positions, seen from above (x, y): the slab as it lies flat.
std::vector<FlatEdge> savedEdges(Enriched_polyhedron& mesh)
{
    std::unordered_map<const void*, std::size_t> index;
    const std::size_t n = std::min(mesh.m_savedPoints.size(), mesh.m_vertexHandles.size());
    for (std::size_t i = 0; i < n; ++i)
        index.emplace(&*mesh.m_vertexHandles[i], i);
    std::vector<FlatEdge> edges;
    for (auto h = mesh.halfedges_begin(); h != mesh.halfedges_end(); ++h) {
        const auto a = index.find(&*h->opposite()->vertex()), b = index.find(&*h->vertex());
        // Each edge once: from the halfedge whose end has the larger index.
        if (a == index.end() || b == index.end() || a->second > b->second)
            continue;
        const auto& p = mesh.m_savedPoints[a->second];
        const auto& q = mesh.m_savedPoints[b->second];
        edges.push_back({p.x(), p.y(), q.x(), q.y()});
    }
    return edges;
}

}  // namespace

void CCurveBender::attach(Enriched_polyhedron* mesh, spaceCurve_Base* curve, double x0, double y0)
{
    m_curve = curve;
    m_x0 = x0;
    m_y0 = y0;
    attachMesh(mesh);
}

void CCurveBender::attachMesh(Enriched_polyhedron* mesh)
{
    m_mesh = mesh;
    m_vertexCount = 0;
    m_foldEdges.clear();
    m_foldEdgesMesh = nullptr;
    m_foldShown = false;
    m_lastFold.reset();
    if (!mesh)
        return;
    m_vertexCount = static_cast<int>(mesh->size_of_vertices());
    mesh->saveOriginalPoints();
}

void CCurveBender::releaseMesh(const Enriched_polyhedron* mesh)
{
    if (mesh && mesh == m_mesh) {
        m_mesh = nullptr;
        m_vertexCount = 0;
        m_foldEdges.clear();
        m_foldEdgesMesh = nullptr;
    }
}

void CCurveBender::finishMesh()
{
    m_mesh->m_scale = 1.0;
    m_mesh->m_center[0] = m_mesh->m_center[1] = m_mesh->m_center[2] = 0.0;
    m_mesh->computeNormals();
    m_mesh->buildVertexBuffers(true);
}

void CCurveBender::bendAlongSpaceCurve(bool tellFold)
{
    if (!m_mesh || !m_curve || !m_mesh->m_pointsSaved)
        return;
    Enriched_polyhedron& mesh = *m_mesh;
    if (!mesh.m_handleArraysBuilt || mesh.m_vertexHandles.size() != mesh.size_of_vertices())
        mesh.buildHandleArrays();
    const std::size_t n = std::min(mesh.m_savedPoints.size(), mesh.m_vertexHandles.size());
    const double L = m_curve->curveLength();
    curveFrame F;
    using Point = Enriched_polyhedron::Point;
    // The bent positions are all computed first: a point or frame the curve cannot give (not
    // finite, or with an axis of length 0) leaves the mesh as it was.
    std::vector<Point3D> bent(n);
    SlabLayout layout = ringLayout(L);

    if (m_curve->m_closed) {
        const double R = L / (2.0 * kPi);
        std::vector<float> arc(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Point& q = mesh.m_savedPoints[i];
            arc[i] = static_cast<float>(ringAngle(q.x(), q.y()) / (2.0 * kPi) * L);
        }
        // As for the strip: the frames are asked from s = 0 in ascending arc length.
        m_curve->localFrame_s(0.0f, F);
        for (std::size_t i : ascendingOrder(arc)) {
            const Point& q = mesh.m_savedPoints[i];
            const double d = std::sqrt(q.x() * q.x() + q.y() * q.y());
            const Point3D P = m_curve->point_s(arc[i]);
            m_curve->localFrame_s(arc[i], F);
            if (!usable(P, F)) {
                refuseBend(arc[i]);
                return;
            }
            bent[i] = P + F.side * (R - d) - F.normal * q.z();
        }
    } else {
        double xmin = std::numeric_limits<double>::max(), xmax = -std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < n; ++i) {
            const double x = mesh.m_savedPoints[i].x() - m_x0;
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
        }
        if (n == 0)
            xmin = xmax = 0.0;
        const double range = xmax - xmin;
        const double f = stripFactor(L, xmin, xmax);
        m_lastFactor = f;
        layout = stripLayout(L, m_x0, m_y0, xmin, xmax);
        std::cout << "real length=" << range << ",curve length=" << L << "\n";
        std::cout << "min x=" << xmin << "\n";
        // A curve may carry its frames from one query to the next (the Bézier spline does): the
        // vertices are taken from s = 0 in ascending x - x0, so each frame follows on from the
        // one before it whatever the order of the mesh's vertices.
        std::vector<float> xs(n);
        for (std::size_t i = 0; i < n; ++i)
            xs[i] = static_cast<float>(mesh.m_savedPoints[i].x());
        m_curve->localFrame_s(0.0f, F);
        for (std::size_t i : ascendingOrder(xs)) {
            const Point& q = mesh.m_savedPoints[i];
            const float s = static_cast<float>((q.x() - m_x0) * f);
            const Point3D P = m_curve->point_s(s);
            m_curve->localFrame_s(s, F);
            if (!usable(P, F)) {
                refuseBend(s);
                return;
            }
            bent[i] = P + F.side * (-q.y() - m_y0) - F.normal * q.z();
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        mesh.m_vertexHandles[i]->point() = Point(bent[i].x, bent[i].y, bent[i].z);
    finishMesh();
    reportFold(layout, tellFold);
}

void CCurveBender::reportFold(const SlabLayout& layout, bool tell)
{
    if (m_foldEdgesMesh != m_mesh) {
        m_foldEdges = savedEdges(*m_mesh);
        m_foldEdgesMesh = m_mesh;
    }
    m_lastFold = findCurveFold(*m_curve, layout, m_foldEdges);
    // Said once: a drag that keeps the fold does not repeat it at every step; once the fold has
    // gone, the next one is said again.
    if (!m_lastFold) {
        m_foldShown = false;
        return;
    }
    if (m_foldShown || !tell)
        return;
    m_foldShown = true;
    const std::string place = curveFoldPlace(*m_lastFold, "slab");
    showWarningMessage("%s", ("The curve mesh folds over itself: " + place +
                              ". Draw the curve with wider turns there, or a larger loop.")
                                 .c_str());
}

void CCurveBender::bendAlongPlaneCurve(CPolygon* curve)
{
    if (!curve || curve->getVertexNum() == 0 || !m_mesh || !m_mesh->m_pointsSaved)
        return;
    Enriched_polyhedron& mesh = *m_mesh;
    if (!mesh.m_handleArraysBuilt || mesh.m_vertexHandles.size() != mesh.size_of_vertices())
        mesh.buildHandleArrays();
    const std::size_t n = std::min(mesh.m_savedPoints.size(), mesh.m_vertexHandles.size());
    double xmin = 1e11, xmax = -1e11;
    for (std::size_t i = 0; i < n; ++i) {
        xmin = std::min(xmin, mesh.m_savedPoints[i].x());
        xmax = std::max(xmax, mesh.m_savedPoints[i].x());
    }
    const float length = curve->length();
    std::cerr << "band mesh length " << (xmax - xmin) << "\n"
                           << "curve length " << length << "\n";
    curve->computeNormals();
    const double range = xmax - xmin;
    using Point = Enriched_polyhedron::Point;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& q = mesh.m_savedPoints[i];
        const float t = range > 0.0 ? static_cast<float>((q.x() - xmin) / range) : 0.0f;
        Point2D N;
        const Point2D P = curve->pointAtFraction(t, N);
        // In double precision: single precision moved the vertices of a model far from the
        // origin (a scan) by up to a hundredth of a unit, flattening a small one.
        const double z = q.z();
        mesh.m_vertexHandles[i]->point() = Point(P.x + N.x * z, -(P.y + N.y * z), q.y());
    }
    finishMesh();
}
