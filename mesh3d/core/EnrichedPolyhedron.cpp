/*
 * Brings a mesh to a known state and keeps derived data in step with it. clearMesh empties the
 * structure and everything derived from it. normalize centres and scales the points and records
 * the centre and scale, which denormalizedPoint and denormalize then invert. indexItems numbers
 * every item list, refills the handle arrays and splits the vertices into boundary and interior
 * ones, and ensureIndexed reruns it when its flag or the item counts disagree. Saved points are
 * kept in handle-array order so rotateSavedPoints can pair them with vertices, and cloneMesh
 * copies a mesh through Mesh_Cloner before rebuilding its derived state.
 */
#include "mesh3d/core/EnrichedPolyhedron.h"

#include <CGAL/Polyhedron_incremental_builder_3.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "support/Messages.h"

Enriched_polyhedron::Enriched_polyhedron() = default;
Enriched_polyhedron::~Enriched_polyhedron() = default;

void Enriched_polyhedron::clearMesh()
{
    clear();
    m_pickedVertices.clear();
    m_pickedFacets.clear();
    m_pickedEdges.clear();
    // With these flags false, ensureIndexed and saveOriginalPoints rebuild from scratch.
    m_indexed = m_handleArraysBuilt = m_allQuads = m_allTriangles = false;
    m_facetCornerStart.clear();
    m_cornerSlots.clear();
    m_slotVertexIds.clear();
    m_slotCornerIds.clear();
    m_slotPositions.clear();
    m_slotNormals.clear();
    m_triangleIndices.clear();
    // The view compares this version with its copy, so the bump makes it drop the old mesh's
    // buffers even though no buffer was rebuilt.
    ++m_bufferVersion;
    m_savedPoints.clear();
    m_pointsSaved = false;
    m_vertexHandles.clear();
    m_facetHandles.clear();
    m_halfedgeHandles.clear();
    m_edgeVectorsDone = m_edgeLengthsDone = m_areasDone = m_anglesDone = false;
    m_boundaryVertexIds.clear();
    m_interiorVertexIds.clear();
    m_boundaryLoops.clear();
    m_componentCount = m_boundaryCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Bounding box and normalisation

void Enriched_polyhedron::computeBoundingBox()
{
    // A mesh without vertices keeps its old box.
    if (size_of_vertices() == 0)
        return;
    // Seeding with the first point keeps the box made of real coordinates; the loop visits that
    // point again, which changes nothing.
    const Point& first = vertices_begin()->point();
    for (int a = 0; a < 3; ++a)
        m_boxMin[a] = m_boxMax[a] = first[a];
    for (Vertex_const_iterator v = vertices_begin(); v != vertices_end(); ++v) {
        const Point& p = v->point();
        for (int a = 0; a < 3; ++a) {
            m_boxMin[a] = std::min(m_boxMin[a], p[a]);
            m_boxMax[a] = std::max(m_boxMax[a], p[a]);
        }
    }
    buildBoxLists();
}

void Enriched_polyhedron::normalize(double factor)
{
    // The box is taken from the current points, so normalizing an already normalized mesh centres
    // it again.
    computeBoundingBox();
    for (int a = 0; a < 3; ++a)
        m_center[a] = 0.5 * (m_boxMin[a] + m_boxMax[a]);
    // Worked example: a box from (0,0,0) to (10,4,2) with m_fitSize 5 gives centre (5,2,1),
    // largest side 10 and scale 0.5, so the point (10,4,2) becomes (2.5,1,0.5).
    if (factor == 0.0) {
        const double dx = m_boxMax[0] - m_boxMin[0];
        const double dy = m_boxMax[1] - m_boxMin[1];
        const double dz = m_boxMax[2] - m_boxMin[2];
        if (dx < 0.0 || dy < 0.0 || dz < 0.0)
            showErrorMessage("BOUNDING BOX SIZE ERROR");
        const double largest = std::max({dx, dy, dz});
        // A box without extent (a point, or no vertex) cannot be fitted: keep the size.
        m_scale = largest > 0.0 ? m_fitSize / largest : 1.0;
    } else {
        m_scale = factor;
    }
    for (Vertex_iterator v = vertices_begin(); v != vertices_end(); ++v) {
        const Point& p = v->point();
        v->point() = Point((p.x() - m_center[0]) * m_scale, (p.y() - m_center[1]) * m_scale,
                           (p.z() - m_center[2]) * m_scale);
    }
    // The box goes through the same map as the points, so it does not need another pass over the
    // vertices.
    for (int a = 0; a < 3; ++a) {
        m_boxMin[a] = (m_boxMin[a] - m_center[a]) * m_scale;
        m_boxMax[a] = (m_boxMax[a] - m_center[a]) * m_scale;
    }
    m_normalized = true;
    // Vectors, lengths and areas change with the points. Angles stay marked as done because moving
    // and uniformly scaling the mesh keeps them.
    m_edgeVectorsDone = m_edgeLengthsDone = m_areasDone = false;
    buildBoxLists();
}

Enriched_polyhedron::Point Enriched_polyhedron::denormalizedPoint(const Point& p) const
{
    // Returns the point unchanged when there was no normalisation, and also when the scale is 0,
    // so the division below is never by zero.
    if (!m_normalized || m_scale == 0.0)
        return p;
    // Inverse of normalize: with scale 0.5 and centre (5,2,1), (2.5,1,0.5) maps back to (10,4,2).
    return Point(p.x() / m_scale + m_center[0], p.y() / m_scale + m_center[1], p.z() / m_scale + m_center[2]);
}

void Enriched_polyhedron::denormalize()
{
    // m_normalized, the centre, the scale and the box are left as they are.
    for (Vertex_iterator v = vertices_begin(); v != vertices_end(); ++v)
        v->point() = denormalizedPoint(v->point());
    m_edgeVectorsDone = m_edgeLengthsDone = m_areasDone = false;
}

void Enriched_polyhedron::buildBoxLists()
{
    // Both drawings start empty, so a mesh without vertices draws no box.
    m_boxWhite = BoxDrawing();
    m_boxGrey = BoxDrawing();
    if (size_of_vertices() == 0)
        return;
    // Marks are sized from the shortest side s, so the marks at the two ends of any edge, at most
    // s/5 each, never cross.
    const double s = std::min({m_boxMax[0] - m_boxMin[0], m_boxMax[1] - m_boxMin[1], m_boxMax[2] - m_boxMin[2]});
    // Bit a of c chooses the maximum on axis a: c = 5 (binary 101) is the corner (max x, min y,
    // max z) with inward (-1, +1, -1).
    for (int c = 0; c < 8; ++c) {
        std::array<double, 3> corner;
        std::array<double, 3> inward;  // direction along the box edges from this corner
        for (int a = 0; a < 3; ++a) {
            const bool high = (c >> a) & 1;
            corner[a] = high ? m_boxMax[a] : m_boxMin[a];
            inward[a] = high ? -1.0 : 1.0;
        }
        for (int a = 0; a < 3; ++a) {
            std::array<double, 3> w = corner;
            std::array<double, 3> g = corner;
            w[a] += inward[a] * s / 5.0;
            g[a] += inward[a] * s / 7.0;
            m_boxWhite.marks.push_back({corner, w});
            m_boxGrey.marks.push_back({corner, g});
            // Each box edge once: from the low end along axis a.
            if (!((c >> a) & 1)) {
                std::array<double, 3> far = corner;
                far[a] = m_boxMax[a];
                std::array<double, 3> from = corner;
                std::array<double, 3> to = far;
                from[a] += s / 7.0;
                to[a] -= s / 7.0;
                m_boxGrey.edges.push_back({from, to});
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Numbering, handles, tags

void Enriched_polyhedron::indexItems()
{
    // One pass per item list: a vertex is on the boundary when a border halfedge points to it
    // (or it has no halfedge at all). The handle arrays come along.
    indexVertices();
    // Vertex numbering, the boundary reset and the empty, reserved handle arrays already come from
    // indexVertices.
    int index = 0;
    for (Halfedge_iterator h = halfedges_begin(); h != halfedges_end(); ++h) {
        h->index() = index++;
        // Every border halfedge points into a border vertex, so this marks each vertex on a hole.
        // It only ever sets the flag, which indexVertices cleared beforehand.
        if (h->is_border())
            h->vertex()->boundary() = true;
        m_halfedgeHandles.push_back(h);
    }
    index = 0;
    for (Facet_iterator f = facets_begin(); f != facets_end(); ++f) {
        f->index() = index++;
        m_facetHandles.push_back(f);
    }
    // Runs after the halfedge pass because the boundary flags are final only then.
    numberBoundaryAndInteriorVertices();
}

// Empties the handle arrays, with room for every item.
void Enriched_polyhedron::emptyHandleArrays()
{
    m_vertexHandles.clear();
    m_facetHandles.clear();
    m_halfedgeHandles.clear();
    reserveHugePages(m_vertexHandles, size_of_vertices());
    reserveHugePages(m_facetHandles, size_of_facets());
    reserveHugePages(m_halfedgeHandles, size_of_halfedges());
}

// Empties and reserves the handle arrays, numbers the vertices and fills their handle array;
// a vertex starts on the boundary when it has no halfedge.
void Enriched_polyhedron::indexVertices()
{
    emptyHandleArrays();
    int index = 0;
    for (Vertex_iterator v = vertices_begin(); v != vertices_end(); ++v) {
        v->index() = index++;
        // An isolated vertex counts as a boundary vertex. Every other vertex starts as interior
        // until the halfedge pass marks it.
        v->boundary() = v->halfedge() == Halfedge_handle();
        m_vertexHandles.push_back(v);
    }
}

// The boundary and interior numbers of the vertices, once their flags are final.
void Enriched_polyhedron::numberBoundaryAndInteriorVertices()
{
    m_interiorVertexIds.clear();
    m_boundaryVertexIds.clear();
    // Walking the handle array in index order means the ids follow vertex order. Flags (boundary,
    // interior, boundary) give m_boundaryVertexIds {0,2} and m_interiorVertexIds {1}.
    for (Vertex_handle v : m_vertexHandles) {
        if (v->boundary()) {
            v->boundaryId() = static_cast<int>(m_boundaryVertexIds.size());
            v->interiorId() = -1;
            m_boundaryVertexIds.push_back(v->index());
        } else {
            v->interiorId() = static_cast<int>(m_interiorVertexIds.size());
            v->boundaryId() = -1;
            m_interiorVertexIds.push_back(v->index());
        }
    }
    m_indexed = true;
    m_handleArraysBuilt = true;
}

void Enriched_polyhedron::ensureIndexed()
{
    // Only the flag and the three counts are compared, so an edit that leaves every count
    // unchanged does not trigger renumbering.
    if (!m_indexed || m_vertexHandles.size() != size_of_vertices() || m_facetHandles.size() != size_of_facets() ||
        m_halfedgeHandles.size() != size_of_halfedges())
        indexItems();
}

bool Enriched_polyhedron::isBoundaryVertex(Vertex_const_handle v)
{
    Halfedge_const_handle start = v->halfedge();
    if (start == Halfedge_const_handle())
        return true;
    Halfedge_const_handle h = start;
    do {
        if (h->is_border())
            return true;
        // h points into the vertex, h->next() leaves it, and that halfedge's opposite points back
        // in, so the loop visits each incoming halfedge once.
        h = h->next()->opposite();
    } while (h != start);
    return false;
}

void Enriched_polyhedron::buildHandleArrays()
{
    emptyHandleArrays();
    for (Vertex_iterator v = vertices_begin(); v != vertices_end(); ++v)
        m_vertexHandles.push_back(v);
    for (Facet_iterator f = facets_begin(); f != facets_end(); ++f)
        m_facetHandles.push_back(f);
    for (Halfedge_iterator h = halfedges_begin(); h != halfedges_end(); ++h)
        m_halfedgeHandles.push_back(h);
    // Only the handles are refilled: numbering, boundary data and m_indexed are not touched.
    m_handleArraysBuilt = true;
}

bool Enriched_polyhedron::isPureDegree(unsigned degree) const
{
    for (Facet_const_iterator f = facets_begin(); f != facets_end(); ++f)
        if (f->facet_degree() != degree)
            return false;
    return true;
}

void Enriched_polyhedron::setPureDegreeFlags()
{
    m_allQuads = m_allTriangles = true;
    // The loop stops once both flags are false. A triangle followed by a quad clears both by the
    // second facet, and a mesh without facets keeps both true.
    for (Facet_const_iterator f = facets_begin(); f != facets_end() && (m_allQuads || m_allTriangles); ++f) {
        const std::size_t degree = f->facet_degree();
        m_allQuads = m_allQuads && degree == 4;
        m_allTriangles = m_allTriangles && degree == 3;
    }
}

void Enriched_polyhedron::setVertexTags(int tag)
{
    for (Vertex_iterator v = vertices_begin(); v != vertices_end(); ++v)
        v->tag() = tag;
}

void Enriched_polyhedron::setHalfedgeTags(int tag)
{
    for (Halfedge_iterator h = halfedges_begin(); h != halfedges_end(); ++h)
        h->tag() = tag;
}

void Enriched_polyhedron::setFacetTags(int tag)
{
    for (Facet_iterator f = facets_begin(); f != facets_end(); ++f)
        f->tag() = tag;
}

Enriched_polyhedron::Halfedge_handle Enriched_polyhedron::findBorderHalfedgeWithTag(int tag)
{
    for (Halfedge_iterator h = halfedges_begin(); h != halfedges_end(); ++h)
        if (h->is_border() && h->tag() == tag)
            return h;
    // A default-constructed handle, which callers compare against Halfedge_handle() to detect a
    // miss.
    return Halfedge_handle();
}

Enriched_polyhedron::Facet_handle Enriched_polyhedron::findFacetWithTag(int tag)
{
    for (Facet_iterator f = facets_begin(); f != facets_end(); ++f)
        if (f->tag() == tag)
            return f;
    return Facet_handle();
}

// ---------------------------------------------------------------------------------------------
// Saved points

void Enriched_polyhedron::saveOriginalPoints()
{
    // Only the first call saves. Later calls keep the old copy until clearMesh resets the flag.
    if (m_pointsSaved)
        return;
    // Saved points are stored in handle-array order, so the array must match the current vertices
    // first.
    if (!m_handleArraysBuilt || m_vertexHandles.size() != size_of_vertices())
        buildHandleArrays();
    m_savedPoints.clear();
    m_savedPoints.reserve(m_vertexHandles.size());
    for (Vertex_handle v : m_vertexHandles)
        m_savedPoints.push_back(v->point());
    m_pointsSaved = true;
}

void Enriched_polyhedron::rotateSavedPoints(const double R[3][3])
{
    if (!m_pointsSaved)
        return;
    if (!m_handleArraysBuilt || m_vertexHandles.size() != size_of_vertices())
        buildHandleArrays();
    // Taking the smaller size avoids reading past either array when the vertex count changed after
    // saving.
    const std::size_t n = std::min(m_savedPoints.size(), m_vertexHandles.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Point& s = m_savedPoints[i];
        // Each new coordinate is row i of R times the saved point, so the identity matrix restores
        // the saved positions.
        m_vertexHandles[i]->point() = Point(R[0][0] * s.x() + R[0][1] * s.y() + R[0][2] * s.z(),
                                            R[1][0] * s.x() + R[1][1] * s.y() + R[1][2] * s.z(),
                                            R[2][0] * s.x() + R[2][1] * s.y() + R[2][2] * s.z());
    }
    m_edgeVectorsDone = false;
}

// ---------------------------------------------------------------------------------------------
// Mesh_Cloner

void Mesh_Cloner::operator()(Enriched_polyhedron::HalfedgeDS& hds)
{
    using HDS = Enriched_polyhedron::HalfedgeDS;
    // The second argument makes the builder verbose, so it reports its errors.
    CGAL::Polyhedron_incremental_builder_3<HDS> builder(hds, true);
    builder.begin_surface(m_source.size_of_vertices(), m_source.size_of_facets(), m_source.size_of_halfedges());
    // Vertex numbers by list position (the source's own numbering may be stale), found through
    // the sorted addresses of the source's vertices.
    std::vector<std::pair<const void*, std::size_t>> position;
    position.reserve(m_source.size_of_vertices());
    for (auto v = m_source.vertices_begin(); v != m_source.vertices_end(); ++v) {
        // position.size() is read before the pair is added, so it equals this vertex's list
        // position.
        position.emplace_back(&*v, position.size());
        builder.add_vertex(v->point());
    }
    std::sort(position.begin(), position.end());
    auto positionOf = [&](Enriched_polyhedron::Vertex_const_handle v) {
        const void* key = &*v;
        auto it = std::lower_bound(position.begin(), position.end(), key,
                                   [](const std::pair<const void*, std::size_t>& e, const void* k) { return e.first < k; });
        // Every corner vertex of the source is in its own vertex list, so the search always finds
        // its address.
        return it->second;
    };
    std::vector<std::size_t> corners;
    // Adding facets stops at the first builder error.
    for (auto f = m_source.facets_begin(); f != m_source.facets_end() && !builder.error(); ++f) {
        corners.clear();
        auto h = f->facet_begin();
        do {
            corners.push_back(positionOf(h->vertex()));
        } while (++h != f->facet_begin());
        builder.add_facet(corners.begin(), corners.end());
    }
    if (builder.error()) {
        std::cerr << "Mesh_Cloner: the source mesh could not be copied\n";
        // Undoes what the builder added since begin_surface, leaving the structure as it was.
        builder.rollback();
        return;
    }
    // Source vertices without facets are dropped here, which can make the copy's vertex count
    // smaller than the source's.
    if (builder.check_unconnected_vertices())
        builder.remove_unconnected_vertices();
    builder.end_surface();
}

Enriched_polyhedron* cloneMesh(const Enriched_polyhedron& source)
{
    // The caller owns the returned mesh.
    auto* copy = new Enriched_polyhedron;
    try {
        Mesh_Cloner cloner(source);
        // delegate runs Mesh_Cloner on the copy's halfedge structure. Any std::exception thrown by
        // it is caught below and leaves the copy empty, so none reaches the caller.
        copy->delegate(cloner);
    } catch (const std::exception& e) {
        std::cerr << "Mesh_Cloner: " << e.what() << "\n";
        copy->clearMesh();
    }
    copy->m_name = source.m_name;
    copy->m_scale = source.m_scale;
    for (int a = 0; a < 3; ++a) {
        copy->m_center[a] = source.m_center[a];
        copy->m_boxMin[a] = source.m_boxMin[a];
        copy->m_boxMax[a] = source.m_boxMax[a];
    }
    copy->m_normalized = source.m_normalized;
    copy->m_fitSize = source.m_fitSize;
    copy->m_normalWeighting = source.m_normalWeighting;
    // Texture coordinates are paired by list position, so they are copied only when no vertex was
    // dropped and the copy did not fail.
    if (copy->size_of_vertices() == source.size_of_vertices()) {
        auto d = copy->vertices_begin();
        for (auto s = source.vertices_begin(); s != source.vertices_end(); ++s, ++d) {
            d->u() = s->u();
            d->v() = s->v();
        }
    }
    // The box lists come from the copied box values rather than from a new computation.
    copy->buildBoxLists();
    copy->setPureDegreeFlags();
    copy->buildHandleArrays();
    // Runs after buildHandleArrays and refills the handle arrays again while numbering the items
    // and setting the boundary data.
    copy->indexItems();
    // Normals are computed last, once the normal weighting has been copied and the items are
    // numbered.
    copy->computeNormals();
    return copy;
}
