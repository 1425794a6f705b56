/*
 * Computes the polyhedron's per-element geometry: unit facet normals, per-halfedge edge vectors,
 * lengths and opposite-corner angles, facet areas, and vertex and corner normals. The flags
 * m_edgeVectorsDone, m_edgeLengthsDone, m_areasDone and m_anglesDone let a repeated call skip
 * work. Lengths depend on edge vectors, and areas and angles depend on lengths, so each step first
 * calls the step it needs. Vertex and corner normals read the facet normals already stored, so
 * computeNormals runs computeFacetNormals first, then the area or angle pass its weighting needs,
 * then one walk per vertex that sets both kinds of normal. Every walk around a vertex steps h =
 * h->next()->opposite(), which visits the halfedges arriving at that vertex.
 */
#include <cmath>
#include <iterator>
#include <iostream>
#include <vector>

#include "mesh3d/core/EnrichedPolyhedron.h"

namespace {

using Vector = Enriched_polyhedron::Vector;

// v divided by its length taken in single precision; zero for a zero vector.
Vector unitOrZero(const Vector& v)
{
    // The quotient uses the length rounded to float, so the result is unit only to single
    // precision; a vector whose float length is 0 maps to zero.
    const float length = static_cast<float>(std::sqrt(v.squared_length()));
    if (length == 0.0f)
        return Vector(0.0, 0.0, 0.0);
    return v / static_cast<double>(length);
}

// The normal of h's facet times its weight at h's vertex: 1, the facet's area (weighting 1) or
// the facet's angle at the vertex (weighting 2).
Vector weightedFacetNormal(Enriched_polyhedron::Halfedge_handle h, int weighting)
{
    // Any weighting other than 1 or 2 leaves the weight at 1, so every facet counts equally.
    double w = 1.0;
    // For weighting 2 in a triangle, the angle stored on h->prev() is the one at its opposite
    // corner, which is h's own vertex.
    if (weighting == 1)
        w = h->facet()->area();
    else if (weighting == 2)
        w = h->prev()->angle();
    // Border halfedges have no facet; both callers skip them before calling.
    return h->facet()->normal() * w;
}

}  // namespace

void Enriched_polyhedron::computeFacetNormals()
{
    for (Facet_iterator f = facets_begin(); f != facets_end(); ++f) {
        const Facet_iterator after = std::next(f);
        if (after != facets_end())
            __builtin_prefetch(&*after->halfedge());
        Halfedge_handle h = f->halfedge();
        const Point& a = h->vertex()->point();
        const Point& b = h->next()->vertex()->point();
        const Point& c = h->next()->next()->vertex()->point();
        // Uses the cross product of the edges a→b and b→c, oriented by the facet's corner order.
        // Only three corners are read, so a larger facet gets the normal of its first triangle,
        // and a degenerate facet gets zero.
        f->normal() = unitOrZero(CGAL::cross_product(b - a, c - b));
    }
}

void Enriched_polyhedron::computeEdgeVectors()
{
    if (m_edgeVectorsDone)
        return;
    // Each vector runs from the halfedge's tail (its opposite's vertex) to its head, so a halfedge
    // and its opposite hold negated vectors.
    for (Halfedge_iterator h = halfedges_begin(); h != halfedges_end(); ++h)
        h->edgeVector() = h->vertex()->point() - h->opposite()->vertex()->point();
    m_edgeVectorsDone = true;
    // Lengths are taken from these vectors, so fresh vectors mark the lengths stale.
    m_edgeLengthsDone = false;
}

void Enriched_polyhedron::computeEdgeLengths()
{
    // Brings the vectors up to date first; if that recomputes them, it also clears
    // m_edgeLengthsDone, so the check below sees stale lengths.
    computeEdgeVectors();
    if (m_edgeLengthsDone)
        return;
    for (Halfedge_iterator h = halfedges_begin(); h != halfedges_end(); ++h)
        h->length() = std::sqrt(h->edgeVector().squared_length());
    m_edgeLengthsDone = true;
}

void Enriched_polyhedron::computeFacetAreas()
{
    // Skips only when areas, vectors and lengths are all marked current; otherwise lengths are
    // refreshed and every area is recomputed.
    if (m_areasDone && m_edgeVectorsDone && m_edgeLengthsDone)
        return;
    computeEdgeLengths();
    for (Facet_iterator f = facets_begin(); f != facets_end(); ++f) {
        Halfedge_handle h = f->halfedge();
        const double a = h->length();
        const double b = h->next()->length();
        const double c = h->next()->next()->length();
        // Heron's formula on the first three halfedges' lengths: for sides 3, 4 and 5, s = 6, q =
        // 6·3·2·1 = 36 and the area is 6.
        const double s = 0.5 * (a + b + c);
        const double q = s * (s - a) * (s - b) * (s - c);
        // For three points on a line q is 0 in exact arithmetic but may round slightly negative,
        // where sqrt would give NaN; such facets get area 0.
        f->area() = q > 0.0 ? std::sqrt(q) : 0.0;
    }
    m_areasDone = true;
}

void Enriched_polyhedron::computeHalfedgeAngles()
{
    if (m_anglesDone && m_edgeVectorsDone && m_edgeLengthsDone)
        return;
    computeEdgeLengths();
    for (Halfedge_iterator h = halfedges_begin(); h != halfedges_end(); ++h) {
        // A border halfedge has no facet and therefore no corner, so it gets angle 0.
        if (h->is_border()) {
            h->angle() = 0.0;
            continue;
        }
        // In a triangle where h runs from t to i with third corner k, a runs k→i and b runs k→t.
        // Both vectors point away from k, so the angle stored on h is the facet's angle at k, the
        // corner opposite h.
        Halfedge_handle a = h->next()->opposite();
        Halfedge_handle b = h->prev();
        const double denominator = a->length() * b->length();
        // A zero-length neighbouring edge gives cosine 1, so the angle is 0.
        double c = denominator > 0.0 ? (a->edgeVector() * b->edgeVector()) / denominator : 1.0;
        // Rounding can push the quotient just outside [-1, 1], where acos returns NaN.
        c = std::max(-1.0, std::min(1.0, c));
        h->angle() = std::acos(c);
    }
    m_anglesDone = true;
    std::cerr << " >--halfedge angle updated.\n";
}

Enriched_polyhedron::Vector Enriched_polyhedron::vertexNormal(Halfedge_handle start, int weighting) const
{
    Vector sum(0.0, 0.0, 0.0);
    // A vertex with no halfedge gets the zero normal.
    if (start == Halfedge_handle())
        return sum;
    Halfedge_handle h = start;
    do {
        if (!h->is_border())
            sum = sum + weightedFacetNormal(h, weighting);
        h = h->next()->opposite();
    } while (h != start);
    return unitOrZero(sum);
}

void Enriched_polyhedron::computeVertexNormals(int weighting)
{
    for (Vertex_iterator v = vertices_begin(); v != vertices_end(); ++v)
        v->normal() = vertexNormal(v->halfedge(), weighting);
}

void Enriched_polyhedron::computeCornerNormals()
{
    computeCornerNormals(false, 0);
}

// With `withVertexNormals`, each vertex's normal for `weighting` is computed in the same walk
// around the vertex, before its corners use it.
void Enriched_polyhedron::computeCornerNormals(bool withVertexNormals, int weighting)
{
    // A crease is an edge whose two facet normals differ by more than 50 degrees, so their dot
    // product falls below cos 50° ≈ 0.643.
    const double threshold = std::cos(50.0 * M_PI / 180.0);
    std::vector<Halfedge_handle> around;
    std::vector<std::size_t> splits;
    for (Vertex_iterator v = vertices_begin(); v != vertices_end(); ++v) {
        // The walk around a vertex waits on memory: ask early for the next vertex's first steps.
        const Vertex_iterator after = std::next(v);
        if (after != vertices_end() && after->halfedge() != Halfedge_handle()) {
            const Halfedge_handle h = after->halfedge();
            __builtin_prefetch(&*h);
            if (!h->is_border())
                __builtin_prefetch(&*h->facet());
        }
        Halfedge_handle start = v->halfedge();
        // Reset to 0 here and set to 1 only when the walk finds at least one split.
        v->sharp() = 0;
        if (start == Halfedge_handle()) {
            if (withVertexNormals)
                v->normal() = Vector(0.0, 0.0, 0.0);
            continue;
        }
        // The vertex normal is summed in the walk below, in the order vertexNormal sums it.
        Vector vertexSum(0.0, 0.0, 0.0);
        around.clear();
        splits.clear();
        std::size_t smoothest = 0;
        bool haveSmoothest = false;
        double best = 0.0;
        Halfedge_handle h = start;
        do {
            const std::size_t k = around.size();
            around.push_back(h);
            if (withVertexNormals && !h->is_border())
                vertexSum = vertexSum + weightedFacetNormal(h, weighting);
            // The edge of around[k] separates h's facet from its opposite's; a border edge always
            // splits the fan.
            if (!h->is_border() && !h->opposite()->is_border()) {
                const double d = h->facet()->normal() * h->opposite()->facet()->normal();
                if (d < threshold) {
                    splits.push_back(k);
                } else if (!haveSmoothest || d >= best) {
                    best = d;
                    smoothest = k;
                    haveSmoothest = true;
                }
            } else {
                splits.push_back(k);
            }
            h = h->next()->opposite();
        } while (h != start && around.size() <= size_of_halfedges());
        if (withVertexNormals)
            v->normal() = unitOrZero(vertexSum);

        // A single crease does not divide the fan, so the smoothest edge becomes a second split to
        // make two sectors.
        if (splits.size() == 1 && haveSmoothest) {
            splits.push_back(smoothest);
            // Sectors run in walk order from one split to the next.
            if (splits[1] < splits[0])
                std::swap(splits[0], splits[1]);
        }
        // With no creases or borders, every corner takes the vertex normal, which was computed in
        // this walk only when withVertexNormals is set.
        if (splits.empty()) {
            for (Halfedge_handle g : around)
                if (!g->is_border())
                    g->cornerNormal() = v->normal();
            continue;
        }
        const std::size_t n = around.size();
        for (std::size_t s = 0; s < splits.size(); ++s) {
            const std::size_t from = splits[s];
            const std::size_t to = splits[(s + 1) % splits.size()];
            // Sector length in walk steps, wrapping around: with n = 6, from = 4 and to = 1 it is
            // (1 + 6 − 4) % 6 = 3, covering indices 4, 5 and 0. A lone split makes one sector of
            // the whole fan.
            const std::size_t length = splits.size() == 1 ? n : (to + n - from) % n;
            // A sector that opens on a border halfedge has no facet to take a normal from, so it
            // is skipped.
            if (around[from]->is_border())
                continue;
            Vector sum(0.0, 0.0, 0.0);
            for (std::size_t i = 0; i < length; ++i) {
                Halfedge_handle g = around[(from + i) % n];
                if (!g->is_border())
                    sum = sum + g->facet()->normal();
            }
            Vector normal = unitOrZero(sum);
            // If the sector's normals cancel, its corners take the first facet's normal instead.
            if (normal == Vector(0.0, 0.0, 0.0))
                normal = around[from]->facet()->normal();
            for (std::size_t i = 0; i < length; ++i) {
                Halfedge_handle g = around[(from + i) % n];
                if (!g->is_border())
                    g->cornerNormal() = normal;
            }
        }
        // Set whenever the fan had at least one split, whether border or crease.
        v->sharp() = 1;
    }
}

void Enriched_polyhedron::computeNormals()
{
    // Facet normals come first because the weighted vertex sum scales them and the corner walk
    // compares and sums them.
    computeFacetNormals();
    // Weighting 1 scales facet normals by area and weighting 2 by corner angle, so only the
    // matching quantity is computed.
    if (m_normalWeighting == 1)
        computeFacetAreas();
    else if (m_normalWeighting == 2)
        computeHalfedgeAngles();
    computeCornerNormals(true, m_normalWeighting);
}
