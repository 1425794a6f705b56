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
    // Floods mark facets by index; the tags are written in the same list pass that seeds the
    // floods (every facet ends with tag 1).
    std::vector<char> reached(size_of_facets(), 0);
    int count = 0;
    std::vector<Facet_handle> stack;
    for (Facet_iterator seed = facets_begin(); seed != facets_end(); ++seed) {
        seed->tag() = 1;
        char& mark = reached[static_cast<std::size_t>(seed->index())];
        if (mark)
            continue;
        ++count;
        mark = 1;
        stack.push_back(seed);
        while (!stack.empty()) {
            Facet_handle f = stack.back();
            stack.pop_back();
            Halfedge_handle h = f->halfedge();
            do {
                Halfedge_handle o = h->opposite();
                if (!o->is_border()) {
                    char& m = reached[static_cast<std::size_t>(o->facet()->index())];
                    if (!m) {
                        m = 1;
                        stack.push_back(o->facet());
                    }
                }
                h = h->next();
            } while (h != f->halfedge());
        }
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
