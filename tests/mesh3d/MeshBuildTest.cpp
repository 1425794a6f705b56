// Building the mesh from a parsed facet list: the items and their links come out as CGAL's
// incremental builder makes them, and unsound facet sets are refused or repaired as before. The
// pool the items come from.
#include <gtest/gtest.h>

#include <CGAL/Polyhedron_incremental_builder_3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"

namespace {

using HDS = Enriched_polyhedron::HalfedgeDS;

// Builds a facet list whose points never coincide: point i sits at (0.5i, i mod 3, 0.25 (i mod
// 5)), so point 4 is (2, 1, 1) and only x is needed to tell points apart.
MeshSoup soupOf(int points, const std::vector<std::vector<std::size_t>>& facets)
{
    MeshSoup soup;
    for (int i = 0; i < points; ++i)
        soup.points.insert(soup.points.end(), {0.5 * i, 1.0 * (i % 3), 0.25 * (i % 5)});
    for (const auto& f : facets) {
        soup.corners.insert(soup.corners.end(), f.begin(), f.end());
        // facetEnds holds each facet's end offset into corners. For example, facets {0,1,2} and
        // {0,3,1} give six corners and ends {3, 6}, and each facet runs from the previous end to
        // its own.
        soup.facetEnds.push_back(soup.corners.size());
        soup.facetLines.push_back(static_cast<int>(soup.facetEnds.size()) + 2);
    }
    return soup;
}

// The reference: CGAL's incremental builder fed the facets as they stand.
class ReferenceBuilder : public CGAL::Modifier_base<HDS> {
public:
    // Only a reference to the soup is kept, so the soup must outlive the builder until delegate()
    // has run; in the test it is a local of the same loop pass.
    explicit ReferenceBuilder(const MeshSoup& soup) : m_soup(soup) {}
    void operator()(HDS& hds) override
    {
        // The second argument turns on CGAL's verbose reporting of facets the builder cannot add.
        CGAL::Polyhedron_incremental_builder_3<HDS> builder(hds, true);
        // The counts only reserve room. Each corner yields one halfedge and its opposite, hence
        // twice the corner count.
        builder.begin_surface(m_soup.pointCount(), m_soup.facetCount(), 2 * m_soup.corners.size());
        // Coordinates are stored flat, three per point, so point i reads entries 3i to 3i + 2.
        for (std::size_t i = 0; i < m_soup.pointCount(); ++i)
            builder.add_vertex(Enriched_polyhedron::Point(m_soup.points[3 * i], m_soup.points[3 * i + 1],
                                                          m_soup.points[3 * i + 2]));
        std::size_t begin = 0;
        for (std::size_t end : m_soup.facetEnds) {
            // Each facet is handed over as the corner range [begin, end) in file order. The
            // reference therefore sees facets in the same order as buildMesh.
            builder.add_facet(m_soup.corners.begin() + static_cast<std::ptrdiff_t>(begin),
                              m_soup.corners.begin() + static_cast<std::ptrdiff_t>(end));
            begin = end;
        }
        // Points that no facet uses are dropped, such as point 16 of the quad grid. Without this,
        // the reference would keep vertices that buildMesh does not create, and the layouts would
        // differ.
        builder.remove_unconnected_vertices();
        builder.end_surface();
    }

private:
    const MeshSoup& m_soup;
};

// Every item and link of the mesh as list positions (-1 for none), in list order.
std::vector<std::vector<double>> layout(const Enriched_polyhedron& mesh)
{
    // Each item's address is mapped to its position in its list. Emplacing with the current size
    // numbers the items 0, 1, 2 and so on, in iteration order.
    std::map<const void*, int> vertex, halfedge, facet;
    for (auto v = mesh.vertices_begin(); v != mesh.vertices_end(); ++v)
        vertex.emplace(&*v, static_cast<int>(vertex.size()));
    for (auto h = mesh.halfedges_begin(); h != mesh.halfedges_end(); ++h)
        halfedge.emplace(&*h, static_cast<int>(halfedge.size()));
    for (auto f = mesh.facets_begin(); f != mesh.facets_end(); ++f)
        facet.emplace(&*f, static_cast<int>(facet.size()));
    // An address missing from the map gives -1. Comparing positions rather than addresses lets two
    // separate meshes be compared.
    auto at = [](const std::map<const void*, int>& m, const void* p) {
        auto it = m.find(p);
        return it == m.end() ? -1.0 : static_cast<double>(it->second);
    };
    // Each row starts with 0, 1 or 2 for vertex, halfedge or facet. A vertex row then holds the
    // point and its halfedge. A halfedge row holds its vertex, opposite, next, prev and facet.
    // Equal rows therefore mean the same list order and the same links.
    std::vector<std::vector<double>> rows;
    for (auto v = mesh.vertices_begin(); v != mesh.vertices_end(); ++v)
        rows.push_back({0, v->point().x(), v->point().y(), v->point().z(), at(halfedge, &*v->halfedge())});
    for (auto h = mesh.halfedges_begin(); h != mesh.halfedges_end(); ++h)
        rows.push_back({1, at(vertex, &*h->vertex()), at(halfedge, &*h->opposite()), at(halfedge, &*h->next()),
                        at(halfedge, &*h->prev()), h->is_border() ? -1.0 : at(facet, &*h->facet())});
    for (auto f = mesh.facets_begin(); f != mesh.facets_end(); ++f)
        rows.push_back({2, at(halfedge, &*f->halfedge())});
    return rows;
}

// A named facet list over `points` points.
struct SoupCase {
    // Used in SCOPED_TRACE, so a failing case is named in the output.
    const char* name;
    // The number of points soupOf creates. It may exceed the highest index the facets use, which
    // leaves some points unused.
    int points;
    std::vector<std::vector<std::size_t>> facets;
};

// buildMesh leaves the flags that setPureDegreeFlags computes from the built facets.
void expectPureDegreeFlagsOfItsFacets(Enriched_polyhedron& mesh)
{
    // Both flags are set to the opposite of what buildMesh left. setPureDegreeFlags must then
    // write each flag back; a flag it failed to write would keep the inverted value and the check
    // would fail.
    const bool triangles = mesh.m_allTriangles, quads = mesh.m_allQuads;
    mesh.m_allTriangles = !triangles;
    mesh.m_allQuads = !quads;
    mesh.setPureDegreeFlags();
    EXPECT_EQ(triangles, mesh.m_allTriangles);
    EXPECT_EQ(quads, mesh.m_allQuads);
}

}  // namespace

// For sound facet sets, buildMesh must give the same items, in the same list order and with the
// same links, as CGAL's builder given the same facets.
TEST(MeshBuild, ItemsAndLinksMatchTheIncrementalBuilder)
{
    // Sound facet sets: each edge joins at most two facets of opposite directions and every
    // point holds one fan.
    const SoupCase cases[] = {
        {"one triangle", 3, {{0, 1, 2}}},
        {"tetrahedron", 4, {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {0, 2, 3}}},
        // 3x3 grid of quads, the middle one first, the rest out of row order; point 16 unused.
        {"grid of quads", 17, {{5, 6, 10, 9}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {4, 5, 9, 8},
                                  {6, 7, 11, 10}, {8, 9, 13, 12}, {10, 11, 15, 14}, {9, 10, 14, 13}}},
        {"two pieces, mixed degrees", 9, {{0, 1, 2}, {3, 4, 5, 6}, {2, 1, 7}, {4, 8, 5}}},
        // A fan closed last, around point 0, its facets given out of turn.
        {"closed fan", 6, {{0, 1, 2}, {0, 3, 4}, {0, 2, 3}, {0, 5, 1}, {0, 4, 5}}},
        {"unused points first and last", 6, {{1, 2, 3}, {3, 2, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshSoup soup = soupOf(c.points, c.facets);
        Enriched_polyhedron built, reference;
        MeshReadReport report;
        // A sound set must build with nothing reported as skipped.
        ASSERT_TRUE(buildMesh(soup, built, report));
        EXPECT_TRUE(report.skipped.empty());
        EXPECT_TRUE(built.is_valid());
        ReferenceBuilder builder(soup);
        reference.delegate(builder);
        // The reference must keep every facet. Otherwise the comparison would be against a builder
        // that itself refused part of the input.
        ASSERT_EQ(reference.size_of_facets(), c.facets.size());
        EXPECT_EQ(layout(built), layout(reference));
        expectPureDegreeFlagsOfItsFacets(built);
    }
}

// Unsound sets still build. Refused facets are named by their line, and a point shared by separate
// fans is copied. The expected vertex count counts each copy, so the bow tie's 5 points give 6
// vertices.
TEST(MeshBuild, UnsoundFacetsAreSkippedOrSplitAndPiecesAndBordersCounted)
{
    // The same skip message is used for every reason a facet cannot join the surface. Each case
    // prefixes it with "line N: ".
    const std::string skip = "the facet cannot join the surface (a non-manifold edge or vertex, or an orientation "
                             "against its neighbours)";
    // The columns per case are: points given, the vertex and facet counts expected after the
    // build, components, boundary loops, and the skip messages in order.
    const struct {
        const char* name;
        int points;
        std::vector<std::vector<std::size_t>> facets;
        std::size_t vertices, facetCount;
        int components, boundaries;
        std::vector<std::string> skipped;
    } cases[] = {
        {"tetrahedron", 4, {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {0, 2, 3}}, 4, 4, 1, 0, {}},
        {"grid with a hole", 16, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {4, 5, 9, 8}, {6, 7, 11, 10},
                                  {8, 9, 13, 12}, {9, 10, 14, 13}, {10, 11, 15, 14}}, 16, 8, 1, 2, {}},
        {"three triangles on one edge", 5, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}, 4, 2, 1, 1,
         {"line 5: " + skip}},
        {"a triangle turned against its neighbour", 4, {{0, 1, 2}, {0, 1, 3}}, 3, 1, 1, 1, {"line 4: " + skip}},
        // Two triangles meeting at point 0 only: the second gets a copy of the point.
        {"bow tie", 5, {{0, 1, 2}, {0, 3, 4}}, 6, 2, 2, 2, {}},
        {"two pieces and an unused point", 8, {{0, 1, 2}, {3, 4, 5}, {4, 3, 6}}, 7, 3, 2, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Enriched_polyhedron mesh;
        MeshReadReport report;
        // buildMesh still succeeds when facets are skipped; the report holds the refusals.
        ASSERT_TRUE(buildMesh(soupOf(c.points, c.facets), mesh, report));
        EXPECT_TRUE(mesh.is_valid());
        EXPECT_EQ(report.skipped, c.skipped);
        EXPECT_EQ(mesh.size_of_vertices(), c.vertices);
        EXPECT_EQ(mesh.size_of_facets(), c.facetCount);
        expectPureDegreeFlagsOfItsFacets(mesh);
        // Items are numbered before the counts are taken, the same order the separate calls use in
        // the preparation test.
        mesh.indexItems();
        EXPECT_EQ(mesh.countComponents(), c.components);
        EXPECT_EQ(mesh.countBoundaries(), c.boundaries);
    }
}

// The pool test uses three item sizes: below the free-list link, a vertex-sized item spread over
// several blocks, and one item larger than the first block.
TEST(MeshItemPool, ItemsAreDistinctAlignedReusedAndBlocksGoBackWhenAllAreFree)
{
    const struct {
        std::size_t itemSize;
        std::size_t count;
    } cases[] = {
        {1, 100},                   // smaller than the free-list link
        {168, 40000},               // a vertex-sized item, over several blocks
        {3 * 1024 * 1024 + 8, 3},   // larger than the first block
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itemSize);
        MeshItemPool pool(c.itemSize);
        // The pool may round the size up, for example to make room for the free-list link in a
        // 1-byte item, but never down.
        EXPECT_GE(pool.itemSize(), c.itemSize);
        std::vector<char*> items;
        for (std::size_t i = 0; i < c.count; ++i) {
            char* p = static_cast<char*>(pool.allocate());
            // Every item must be aligned for any scalar type, whatever its size.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
            // Each item is filled with its own byte pattern, i mod 128. The later read of the last
            // byte finds any item that a neighbour overwrote.
            std::memset(p, static_cast<int>(i & 0x7f), c.itemSize);
            items.push_back(p);
        }
        EXPECT_EQ(pool.liveItems(), c.count);
        for (std::size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(items[i][c.itemSize - 1], static_cast<char>(i & 0x7f)) << "item " << i << " was overwritten";
        std::vector<char*> sorted = items;
        std::sort(sorted.begin(), sorted.end());
        // Once the addresses are sorted, neighbours at least itemSize apart prove that no two
        // items overlap.
        for (std::size_t i = 1; i < sorted.size(); ++i)
            ASSERT_GE(static_cast<std::size_t>(sorted[i] - sorted[i - 1]), c.itemSize);
        // A freed item is handed out again before the pool grows.
        const std::size_t blocks = pool.blockCount();
        // The freed middle item must come back from the very next allocate. No new block is taken,
        // which proves that free items are reused before the pool grows.
        pool.deallocate(items[c.count / 2]);
        EXPECT_EQ(pool.allocate(), items[c.count / 2]);
        EXPECT_EQ(pool.blockCount(), blocks);
        for (char* p : items)
            pool.deallocate(p);
        // After every item is freed, both the live count and the block count must reach zero. This
        // shows that the blocks themselves are released, not just listed as free.
        EXPECT_EQ(pool.liveItems(), 0u);
        EXPECT_EQ(pool.blockCount(), 0u);
        // A pool emptied once serves again.
        void* again = pool.allocate();
        EXPECT_NE(again, nullptr);
        pool.deallocate(again);
    }
}

TEST(MeshItemPool, MeshesGiveTheirItemsBack)
{
    using Pools = std::array<MeshItemPool*, 3>;
    // One pool per item type: vertices, facets, and halfedges, which come in pairs with their
    // opposites.
    const Pools pools = {&MeshItemPool::of<HDS::Vertex>(), &MeshItemPool::of<HDS::Face>(),
                         &MeshItemPool::of<std::pair<HDS::Halfedge, HDS::Halfedge>>()};
    auto live = [&pools] {
        std::array<std::size_t, 3> n{};
        for (std::size_t i = 0; i < 3; ++i)
            n[i] = pools[i]->liveItems();
        return n;
    };
    // The counts are taken before building because other tests may already have left live items in
    // these shared pools.
    const auto before = live();
    {
        Enriched_polyhedron mesh;
        MeshReadReport report;
        ASSERT_TRUE(buildMesh(soupOf(6, {{0, 1, 2}, {0, 2, 3}, {3, 4, 5}}), mesh, report));
        const auto after = live();
        // Vertex and facet lists each take one extra item for their end, so the difference is the
        // item count plus one.
        EXPECT_EQ(after[0] - before[0], mesh.size_of_vertices() + 1);      // with the list's own end item
        EXPECT_EQ(after[1] - before[1], mesh.size_of_facets() + 1);
        std::unique_ptr<Enriched_polyhedron> copy(cloneMesh(mesh));
        // A mesh holds one pair per edge, that is, size_of_halfedges / 2. The original and its
        // copy together therefore hold size_of_halfedges pairs; for example, 8 edges give 8 pairs
        // each and 16 in all.
        EXPECT_EQ(live()[2] - before[2], mesh.size_of_halfedges());         // pairs of both meshes
    }
    // Once both meshes leave scope, every pool must be back to its starting count.
    EXPECT_EQ(live(), before);
}

// The combined indexAndCountTopology must leave the mesh in exactly the state that indexItems,
// countComponents and countBoundaries leave when called in that order.
TEST(MeshPreparation, OnePassNumberingAndCountsEqualTheSeparateCalls)
{
    const SoupCase cases[] = {
        {"tetrahedron", 4, {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {0, 2, 3}}},
        {"grid with a hole", 16, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {4, 5, 9, 8}, {6, 7, 11, 10},
                                  {8, 9, 13, 12}, {9, 10, 14, 13}, {10, 11, 15, 14}}},
        {"bow tie", 5, {{0, 1, 2}, {0, 3, 4}}},
        {"three pieces, one closed", 11, {{0, 1, 2}, {3, 4, 5}, {4, 3, 6}, {7, 8, 9}, {7, 10, 8}, {8, 10, 9}, {7, 9, 10}}},
    };
    // Everything the numbering and the counts leave in the mesh, in list order.
    auto state = [](Enriched_polyhedron& mesh) {
        std::vector<std::vector<int>> rows;
        for (auto v = mesh.vertices_begin(); v != mesh.vertices_end(); ++v)
            rows.push_back({0, v->index(), v->boundary(), v->boundaryId(), v->interiorId(), v->tag()});
        for (auto h = mesh.halfedges_begin(); h != mesh.halfedges_end(); ++h)
            rows.push_back({1, h->index(), h->tag()});
        for (auto f = mesh.facets_begin(); f != mesh.facets_end(); ++f)
            rows.push_back({2, f->index(), f->tag()});
        // Each handle in a handle array becomes its distance from the start of its list. Arrays on
        // different meshes can then be compared.
        auto position = [](const auto& handles, const auto& begin) {
            std::vector<int> at;
            for (const auto& h : handles)
                at.push_back(static_cast<int>(std::distance(begin, decltype(begin)(h))));
            return at;
        };
        rows.push_back(position(mesh.m_vertexHandles, mesh.vertices_begin()));
        rows.push_back(position(mesh.m_halfedgeHandles, mesh.halfedges_begin()));
        rows.push_back(position(mesh.m_facetHandles, mesh.facets_begin()));
        rows.push_back(mesh.m_boundaryVertexIds);
        rows.push_back(mesh.m_interiorVertexIds);
        rows.insert(rows.end(), mesh.m_boundaryLoops.begin(), mesh.m_boundaryLoops.end());
        // The booleans are compared as 0 or 1 together with the two counts.
        rows.push_back({mesh.m_componentCount, mesh.m_boundaryCount, mesh.m_indexed, mesh.m_handleArraysBuilt});
        return rows;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Enriched_polyhedron separate, together;
        MeshReadReport report;
        ASSERT_TRUE(buildMesh(soupOf(c.points, c.facets), separate, report));
        ASSERT_TRUE(buildMesh(soupOf(c.points, c.facets), together, report));
        // Stale tags and numbers from an earlier use.
        for (Enriched_polyhedron* mesh : {&separate, &together}) {
            mesh->setVertexTags(7);
            mesh->setHalfedgeTags(7);
            mesh->setFacetTags(7);
        }
        separate.indexItems();
        separate.countComponents();
        separate.countBoundaries();
        together.indexAndCountTopology();
        EXPECT_EQ(state(together), state(separate));
    }
}
