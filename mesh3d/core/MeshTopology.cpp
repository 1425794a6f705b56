#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "mesh3d/core/EnrichedPolyhedron.h"
#include "platform/core/StatusPanes.h"
#include "platform/core/Text.h"

namespace {

// Union-find over facet numbers: every facet starts as its own root; a join links the larger
// root under the smaller.
class FacetSets {
public:
    explicit FacetSets(std::size_t facets) : m_parent(facets)
    {
        for (std::size_t i = 0; i < facets; ++i)
            m_parent[i] = static_cast<int>(i);
    }
    void join(int a, int b)
    {
        a = root(a);
        b = root(b);
        if (a != b)
            m_parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }
    bool isRoot(int i) const { return m_parent[static_cast<std::size_t>(i)] == i; }

private:
    int root(int i)
    {
        while (m_parent[static_cast<std::size_t>(i)] != i) {
            int& up = m_parent[static_cast<std::size_t>(i)];
            up = m_parent[static_cast<std::size_t>(up)];
            i = up;
        }
        return i;
    }
    HugeArray<int> m_parent;
};

}  // namespace

int Enriched_polyhedron::countComponents()
{
    ensureIndexed();
    // Facets are joined across every edge with a facet on both sides: one pass over the edges
    // joins their facets' numbers, one pass over the facets counts the roots and sets the tags
    // (every facet ends with tag 1).
    FacetSets sets(size_of_facets());
    for (Edge_iterator e = edges_begin(); e != edges_end(); ++e)
        if (!e->is_border_edge())
            sets.join(e->facet()->index(), e->opposite()->facet()->index());
    int count = 0;
    for (Facet_iterator f = facets_begin(); f != facets_end(); ++f) {
        f->tag() = 1;
        if (sets.isRoot(f->index()))
            ++count;
    }
    m_componentCount = count;
    return count;
}

int Enriched_polyhedron::countBoundaries()
{
    ensureIndexed();
    // Clearing the tags and finding the border halfedges share one pass.
    std::vector<Halfedge_handle> border;
    for (Halfedge_iterator h = halfedges_begin(); h != halfedges_end(); ++h) {
        h->tag() = 0;
        if (h->is_border())
            border.push_back(h);
    }
    return traceBoundaryLoops(border);
}

// Walks the loop of every border halfedge (all halfedge tags 0) not walked yet: the halfedges of
// loop k get tag k (from 1) and the loop's vertices go to m_boundaryLoops.
int Enriched_polyhedron::traceBoundaryLoops(const std::vector<Halfedge_handle>& border)
{
    m_boundaryLoops.clear();
    int tag = 1;
    int count = 0;
    const std::size_t limit = size_of_halfedges();
    for (Halfedge_handle start : border) {
        if (start->tag() != 0)
            continue;
        m_boundaryLoops.emplace_back();
        std::vector<int>& loop = m_boundaryLoops.back();
        Halfedge_handle h = start;
        std::size_t steps = 0;
        do {
            h->tag() = tag;
            loop.push_back(h->prev()->vertex()->index());
            h = h->next();
        } while (h != start && ++steps < limit);
        ++tag;
        ++count;
    }
    m_boundaryCount = count;
    return count;
}

void Enriched_polyhedron::indexAndCountTopology()
{
    indexVertices();
    int index = 0;
    for (Facet_iterator f = facets_begin(); f != facets_end(); ++f) {
        f->index() = index++;
        f->tag() = 1;
        m_facetHandles.push_back(f);
    }
    // The halfedges of an edge are next to each other in the list (as the edge iterator steps).
    FacetSets sets(size_of_facets());
    std::vector<Halfedge_handle> border;
    index = 0;
    for (Halfedge_iterator h = halfedges_begin(); h != halfedges_end(); ++h) {
        const bool first = (index & 1) == 0;
        h->index() = index++;
        h->tag() = 0;
        if (h->is_border()) {
            h->vertex()->boundary() = true;
            border.push_back(h);
        } else if (first && !h->opposite()->is_border()) {
            sets.join(h->facet()->index(), h->opposite()->facet()->index());
        }
        m_halfedgeHandles.push_back(h);
    }
    numberBoundaryAndInteriorVertices();
    int components = 0;
    for (std::size_t i = 0; i < m_facetHandles.size(); ++i)
        if (sets.isRoot(static_cast<int>(i)))
            ++components;
    m_componentCount = components;
    traceBoundaryLoops(border);
}

namespace {

std::string fixed4(double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    if (result.ec != std::errc())
        return "nan";
    return std::string(buffer, result.ptr);
}

}  // namespace

std::array<std::string, 5> meshStatisticsTexts(const Enriched_polyhedron& mesh)
{
    const int c = mesh.m_componentCount;
    const int v = static_cast<int>(mesh.size_of_vertices());
    const int f = static_cast<int>(mesh.size_of_facets());
    const int e = static_cast<int>(mesh.size_of_halfedges() / 2);
    const int b = mesh.m_boundaryCount;
    std::array<std::string, 5> texts;
    texts[0] = platform::formatString("%d component%c", c, c < 2 ? ' ' : 's');
    texts[1] = platform::formatString("#v %d, #f %d, #e %d", v, f, e);
    texts[2] = b == 0 ? std::string("no boundary") : platform::formatString("%d boundar%s", b, b == 1 ? "y" : "ies");
    texts[3] = platform::formatString("genus %d", (2 * c + e - b - f - v) / 2);
    texts[4] = "[" + fixed4(mesh.m_boxMin[0]) + ", " + fixed4(mesh.m_boxMin[1]) + ", " + fixed4(mesh.m_boxMin[2]) + "]";
    return texts;
}

void showMeshStatistics(Enriched_polyhedron* mesh, bool recountComponents, bool recountBoundaries)
{
    if (!mesh || !platform::statusPanes())
        return;
    if (recountComponents)
        mesh->countComponents();
    if (recountBoundaries)
        mesh->countBoundaries();
    const std::array<std::string, 5> texts = meshStatisticsTexts(*mesh);
    for (int i = 0; i < 5; ++i)
        platform::setStatusPaneText(3 + i, texts[i]);
}

void showStatusText(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    platform::setStatusPaneText(0, buffer);
}
