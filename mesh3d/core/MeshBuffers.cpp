#include <iterator>
#include <vector>

#include "mesh3d/core/EnrichedPolyhedron.h"

// A smooth vertex has one slot shared by all its corners; a sharp vertex has one slot per
// corner (its corner normals differ). Corner ids number the facet corners in list order.
void Enriched_polyhedron::buildVertexBuffers(bool withIndexBuffer)
{
    ensureIndexed();
    const std::size_t facetCount = size_of_facets();
    // Corners are numbered in the one walk over the facets below; a facet has at most as many
    // corners as the mesh has halfedges outside the border.
    const std::size_t cornerBound = size_of_halfedges();
    reserveHugePages(m_facetCornerStart, facetCount + 1);
    m_facetCornerStart.assign(facetCount + 1, 0);
    m_cornerSlots.clear();
    reserveHugePages(m_cornerSlots, cornerBound);

    // The slot of each smooth vertex (by vertex index), -1 until its first corner.
    HugeArray<int> vertexSlot(size_of_vertices(), -1);
    m_slotPositions.clear();
    m_slotNormals.clear();
    m_slotVertexIds.clear();
    m_slotCornerIds.clear();
    // Room for a slot per corner (only the part used is ever touched).
    reserveHugePages(m_slotPositions, 3 * cornerBound);
    reserveHugePages(m_slotNormals, 3 * cornerBound);
    reserveHugePages(m_slotVertexIds, cornerBound);
    reserveHugePages(m_slotCornerIds, cornerBound);

    std::size_t i = 0;
    int corner = 0;
    for (Facet_const_iterator f = facets_begin(); f != facets_end(); ++f, ++i) {
        // The walk waits on memory: ask early for the next facet's first halfedge.
        const Facet_const_iterator after = std::next(f);
        if (after != facets_end())
            __builtin_prefetch(&*after->halfedge());
        m_facetCornerStart[i] = corner;
        Halfedge_const_handle h = f->halfedge();
        do {
            Vertex_const_handle v = h->vertex();
            int& slot = vertexSlot[static_cast<std::size_t>(v->index())];
            if (slot == -1 || v->sharp()) {
                const Point& p = v->point();
                const Vector& n = h->cornerNormal();
                m_slotPositions.push_back(p.x());
                m_slotPositions.push_back(p.y());
                m_slotPositions.push_back(p.z());
                m_slotNormals.push_back(n.x());
                m_slotNormals.push_back(n.y());
                m_slotNormals.push_back(n.z());
                m_slotVertexIds.push_back(v->index());
                m_slotCornerIds.push_back(corner);
                slot = static_cast<int>(m_slotVertexIds.size()) - 1;
            }
            m_cornerSlots.push_back(slot);
            ++corner;
            h = h->next();
        } while (h != f->halfedge());
    }
    m_facetCornerStart[facetCount] = corner;
    const std::size_t cornerCount = static_cast<std::size_t>(corner);

    if (withIndexBuffer) {
        m_triangleIndices.clear();
        reserveHugePages(m_triangleIndices, 3 * (cornerCount - 2 * facetCount));
        for (std::size_t k = 0; k < facetCount; ++k) {
            const int first = m_facetCornerStart[k];
            const int end = m_facetCornerStart[k + 1];
            for (int c = first + 1; c + 1 < end; ++c) {
                m_triangleIndices.push_back(static_cast<unsigned>(m_cornerSlots[first]));
                m_triangleIndices.push_back(static_cast<unsigned>(m_cornerSlots[c]));
                m_triangleIndices.push_back(static_cast<unsigned>(m_cornerSlots[c + 1]));
            }
        }
    }
    ++m_bufferVersion;
}
