#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "mesh3d/core/EnrichedPolyhedron.h"
#include "platform/core/StatusPanes.h"
#include "platform/core/Text.h"

int Enriched_polyhedron::countComponents()
{
    ensureIndexed();
    // Facets are joined across every edge with a facet on both sides: one pass over the edges
    // joins their facets' numbers (union-find), one pass over the facets counts the roots and
    // sets the tags (every facet ends with tag 1).
    HugeArray<int> parent(size_of_facets());
    for (std::size_t i = 0; i < parent.size(); ++i)
        parent[i] = static_cast<int>(i);
    auto root = [&parent](int i) {
        while (parent[static_cast<std::size_t>(i)] != i) {
            int& up = parent[static_cast<std::size_t>(i)];
            up = parent[static_cast<std::size_t>(up)];
            i = up;
        }
        return i;
    };
    for (Edge_iterator e = edges_begin(); e != edges_end(); ++e) {
        if (e->is_border_edge())
            continue;
        const int a = root(e->facet()->index());
        const int b = root(e->opposite()->facet()->index());
        if (a != b)
            parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }
    int count = 0;
    for (Facet_iterator f = facets_begin(); f != facets_end(); ++f) {
        f->tag() = 1;
        const int i = f->index();
        if (parent[static_cast<std::size_t>(i)] == i)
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
