#include "curves/CurveBender.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include <iostream>
#include <unordered_map>

#include "curves/BentSlab.h"
#include "curves/SpaceCurve.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "polygon/Polygon.h"
#include "support/Messages.h"

namespace {

void refuseBend(float s)
{
    showWarningMessage(
        "The mesh is not bent: the curve's point or frame at arc length %g is not finite or has an "
        "axis of length 0.",
        static_cast<double>(s));
}

// The mesh at its saved positions: the slab as it lies flat, with its triangles.
FlatSlab savedSlab(Enriched_polyhedron& mesh)
{
    std::unordered_map<const void*, int> index;
    const std::size_t n = std::min(mesh.m_savedPoints.size(), mesh.m_vertexHandles.size());
    std::vector<Point3D> points(n);
    for (std::size_t i = 0; i < n; ++i) {
        index.emplace(&*mesh.m_vertexHandles[i], static_cast<int>(i));
        const auto& q = mesh.m_savedPoints[i];
        points[i] = Point3D(q.x(), q.y(), q.z());
    }
    std::vector<std::array<int, 3>> triangles;
    for (auto f = mesh.facets_begin(); f != mesh.facets_end(); ++f) {
        auto h = f->facet_begin();
        const auto end = h;
        std::vector<int> corners;
        do {
            const auto it = index.find(&*h->vertex());
            corners.push_back(it == index.end() ? -1 : it->second);
        } while (++h != end);
        // A polygon is taken as the fan of triangles from its first corner.
        for (std::size_t k = 1; k + 1 < corners.size(); ++k)
            triangles.push_back({corners[0], corners[k], corners[k + 1]});
    }
    return flatSlab(std::move(points), triangles);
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
    m_slab = FlatSlab();
    m_slabMesh = nullptr;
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
        m_slab = FlatSlab();
        m_slabMesh = nullptr;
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
    if (m_slabMesh != m_mesh) {
        m_slab = savedSlab(mesh);
        m_slabMesh = m_mesh;
    }
    const double L = m_curve->curveLength();
    using Point = Enriched_polyhedron::Point;
    const SlabLayout layout = slabLayout(*m_curve, m_slab.points, m_x0, m_y0);
    if (!m_curve->m_closed) {
        m_lastFactor = layout.factor;
        std::cout << "real length=" << (layout.xmax - layout.xmin) << ",curve length=" << L << "\n";
        std::cout << "min x=" << layout.xmin << "\n";
    }
    // The bent positions are all computed first: a point or frame the curve cannot give (not
    // finite, or with an axis of length 0) leaves the mesh as it was.
    std::vector<Point3D> bent;
    float badArc = 0.0f;
    if (!bendSlabPoints(*m_curve, layout, m_slab.points, bent, badArc)) {
        refuseBend(badArc);
        return;
    }
    for (std::size_t i = 0; i < std::min(n, bent.size()); ++i)
        mesh.m_vertexHandles[i]->point() = Point(bent[i].x, bent[i].y, bent[i].z);
    finishMesh();
    reportFold(layout, bent, tellFold);
}

void CCurveBender::reportFold(const SlabLayout& layout, const std::vector<Point3D>& bent, bool tell)
{
    m_lastFold = findBentSlabFold(*m_curve, layout, m_slab, bent);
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
    showWarningMessage(
        "%s", ("The curve mesh folds over itself: " + place + ". " + curveFoldAdvice(*m_lastFold) + ".").c_str());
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
