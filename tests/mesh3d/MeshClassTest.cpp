// The mesh class: statistics, numbering, normals and buffer slots, normalisation, counts,
// polygon facets, the cloner and the saved points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "tests/mesh3d/MeshTestUtil.h"
#include "tests/common/TestUtil.h"

using meshtest::loadFile;
using meshtest::loadFixture;
using meshtest::RecordingStatusPanes;

namespace {

// Reads panes 3 to 7 of the recorded status bar in order: components, the vertex, facet and edge
// counts, boundaries, genus, and the bracketed coordinates.
std::array<std::string, 5> panes(const RecordingStatusPanes& bar)
{
    return {bar.paneText(3), bar.paneText(4), bar.paneText(5), bar.paneText(6), bar.paneText(7)};
}

// An icosahedron subdivided `levels` times, projected on the unit sphere, as OFF text.
std::string sphereOff(int levels)
{
    // Uses the golden ratio, t = (1 + √5) / 2. The twelve points (±1, ±t, 0) and their cyclic
    // shifts are the corners of an icosahedron.
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<std::array<double, 3>> p = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                            {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11},
                                         {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                         {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8}, {3, 8, 9},
                                         {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    auto unit = [](std::array<double, 3> a) {
        const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        return std::array<double, 3>{a[0] / l, a[1] / l, a[2] / l};
    };
    for (auto& q : p)
        q = unit(q);
    // Each level splits every triangle into four. Midpoints are kept in a map keyed by the sorted
    // index pair, so two neighbouring triangles share one new point on their common edge. After L
    // levels there are 10·4^L + 2 points and 20·4^L triangles; three levels give 642 and 1280.
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<int, int>, int> middle;
        auto mid = [&](int a, int b) {
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto it = middle.find(key);
            if (it != middle.end())
                return it->second;
            p.push_back(unit({(p[a][0] + p[b][0]) / 2, (p[a][1] + p[b][1]) / 2, (p[a][2] + p[b][2]) / 2}));
            middle[key] = static_cast<int>(p.size()) - 1;
            return static_cast<int>(p.size()) - 1;
        };
        std::vector<std::array<int, 3>> next;
        for (const auto& tri : f) {
            const int a = mid(tri[0], tri[1]), b = mid(tri[1], tri[2]), c = mid(tri[2], tri[0]);
            // The three corner triangles and the middle one keep the winding of the triangle they
            // split, so the surface stays consistently oriented.
            next.push_back({tri[0], a, c});
            next.push_back({tri[1], b, a});
            next.push_back({tri[2], c, b});
            next.push_back({a, b, c});
        }
        f = next;
    }
    std::ostringstream out;
    // Seventeen significant digits let each double be read back exactly as written.
    out.precision(17);
    out << "OFF\n" << p.size() << " " << f.size() << " 0\n";
    for (const auto& q : p)
        out << q[0] << " " << q[1] << " " << q[2] << "\n";
    for (const auto& tri : f)
        out << "3 " << tri[0] << " " << tri[1] << " " << tri[2] << "\n";
    return out.str();
}

}  // namespace

TEST(MeshStatistics, PaneTextsOfTriangleTetrahedronAndTwoTriangles)
{
    RecordingStatusPanes bar;
    ASSERT_TRUE(loadFixture("triangle.off"));
    EXPECT_EQ(panes(bar), (std::array<std::string, 5>{"1 component ", "#v 3, #f 1, #e 3", "1 boundary", "genus 0",
                                                      "[-0.5000, -0.5000, 0.0000]"}));
    ASSERT_TRUE(loadFixture("tetrahedron.off"));
    EXPECT_EQ(panes(bar), (std::array<std::string, 5>{"1 component ", "#v 4, #f 4, #e 6", "no boundary", "genus 0",
                                                      "[-0.5000, -0.5000, -0.5000]"}));
    ASSERT_TRUE(loadFixture("two_triangles.obj"));
    EXPECT_EQ(panes(bar), (std::array<std::string, 5>{"2 components", "#v 6, #f 2, #e 6", "2 boundaries", "genus 0",
                                                      "[-3.0000, -0.5000, 0.0000]"}));
}

// Each mesh keeps its own counts. Showing a mesh without recounting uses its stored values, and
// counting again replaces the previous results rather than adding to them.
TEST(MeshStatistics, CountsBelongToEachMeshAndRecountsDoNotAccumulate)
{
    RecordingStatusPanes bar;
    auto two = loadFixture("two_triangles.obj");
    auto closed = loadFixture("tetrahedron.off");
    ASSERT_TRUE(two && closed);
    // Showing a mesh without recounting shows its own counts, not the last mesh loaded.
    showMeshStatistics(two.get(), false, false);
    EXPECT_EQ(bar.paneText(3), "2 components");
    EXPECT_EQ(bar.paneText(5), "2 boundaries");
    // Recounting twice must still give two loops. A count that appended to the previous loops
    // would give four.
    showMeshStatistics(two.get(), true, true);
    showMeshStatistics(two.get(), true, true);
    ASSERT_EQ(two->m_boundaryLoops.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        std::vector<int> loop = two->m_boundaryLoops[i];
        // The order of points within a loop is not fixed, so each loop is sorted. It must then
        // hold the three points of one triangle: 0 to 2 and 3 to 5.
        std::sort(loop.begin(), loop.end());
        const int first = static_cast<int>(3 * i);
        EXPECT_EQ(loop, (std::vector<int>{first, first + 1, first + 2}));
    }
    EXPECT_TRUE(closed->m_boundaryLoops.empty());
}

TEST(MeshBuffers, CubeOfTrianglesHasOneSlotPerCornerAndSmoothSphereOnePerVertex)
{
    auto cube = loadFixture("cube_triangles.off");
    ASSERT_TRUE(cube);
    // Twelve triangles with three corners each give 36 slots, because every cube vertex is sharp
    // and each corner gets its own slot.
    EXPECT_EQ(cube->slotCount(), 36);
    EXPECT_EQ(cube->triangleCount(), 12);
    for (auto v = cube->vertices_begin(); v != cube->vertices_end(); ++v)
        EXPECT_EQ(v->sharp(), 1);
    // Every corner of a flat cube face carries the face's normal.
    for (auto h = cube->halfedges_begin(); h != cube->halfedges_end(); ++h) {
        if (!h->is_border()) {
            // The squared difference below 1e-24 means the corner normal and the face normal
            // differ by less than 1e-12.
            EXPECT_NEAR((h->cornerNormal() - h->facet()->normal()).squared_length(), 0.0, 1e-24);
        }
    }
    // The slot data follows the corners: position and normal of each slot.
    ASSERT_EQ(cube->m_slotPositions.size(), 3u * 36);
    ASSERT_EQ(cube->m_triangleIndices.size(), 36u);
    for (int slot = 0; slot < 36; ++slot)
        EXPECT_EQ(cube->m_slotCornerIds[slot], slot);  // every corner made its own slot

    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("sphere.off"), sphereOff(3));
    auto sphere = loadFile(dir.file("sphere.off"));
    ASSERT_TRUE(sphere);
    // The sphere is smooth, so each of its 642 vertices gets exactly one slot.
    EXPECT_EQ(sphere->size_of_vertices(), 642u);
    EXPECT_EQ(sphere->slotCount(), 642);
    EXPECT_EQ(sphere->triangleCount(), 1280);
    for (auto v = sphere->vertices_begin(); v != sphere->vertices_end(); ++v) {
        EXPECT_EQ(v->sharp(), 0);
        // A vertex normal of a sphere about the origin points along the position.
        const auto p = v->point() - CGAL::ORIGIN;
        // The dot product of the normal with the unit position above 0.999 puts the normal within
        // about 2.6 degrees of the radius.
        EXPECT_GT(v->normal() * p / std::sqrt(p.squared_length()), 0.999);
    }
    // The index buffer reaches each slot; slots hold their vertex's position.
    for (std::size_t i = 0; i < sphere->m_slotVertexIds.size(); ++i) {
        // A slot's vertex id indexes m_vertexHandles, and the slot's first position entry must
        // equal that vertex's x coordinate.
        const auto& v = sphere->m_vertexHandles[static_cast<std::size_t>(sphere->m_slotVertexIds[i])];
        EXPECT_EQ(sphere->m_slotPositions[3 * i], v->point().x());
    }
}

TEST(MeshBuffers, RebuildingPositionsKeepsTagsAndTheIndexBuffer)
{
    auto cube = loadFixture("cube_triangles.off");
    ASSERT_TRUE(cube);
    // A picked vertex keeps its picked bit when the buffers follow a moved vertex.
    cube->m_vertexHandles[2]->tag() = 0x10;
    cube->m_vertexHandles[2]->point() = Enriched_polyhedron::Point(3, 3, 3);
    const std::vector<unsigned> indices = cube->m_triangleIndices;
    // The version must change on a rebuild so that any user of the buffers can tell the data is
    // new.
    const unsigned version = cube->vertexBufferVersion();
    // buildVertexBuffers is called with false. The slot layout, the index buffer and vertex 2's
    // tag must stay as they were; only the slot positions follow the moved vertex.
    cube->buildVertexBuffers(false);
    EXPECT_EQ(cube->m_vertexHandles[2]->tag(), 0x10);
    EXPECT_EQ(cube->m_triangleIndices, indices);
    EXPECT_NE(cube->vertexBufferVersion(), version);
    for (int slot = 0; slot < cube->slotCount(); ++slot) {
        // Only the slots of vertex 2 are checked. Each of them must carry the new x of 3.
        if (cube->m_slotVertexIds[static_cast<std::size_t>(slot)] == 2) {
            EXPECT_EQ(cube->m_slotPositions[3 * static_cast<std::size_t>(slot)], 3.0);
        }
    }
}

TEST(MeshBuffers, QuadFacetsAreFannedAndClonerKeepsNumbering)
{
    auto cube = loadFixture("cube_quads.off");
    ASSERT_TRUE(cube);
    EXPECT_TRUE(cube->m_allQuads);
    EXPECT_FALSE(cube->m_allTriangles);
    EXPECT_EQ(cube->size_of_facets(), 6u);
    // Six quads have 24 corners, and fanning each into two triangles gives 12 triangles.
    EXPECT_EQ(cube->m_cornerSlots.size(), 24u);
    EXPECT_EQ(cube->slotCount(), 24);
    EXPECT_EQ(cube->triangleCount(), 12);
    // Face 0 is "4 0 3 2 1": triangles (0 3 2) and (0 2 1) through their slots.
    const std::vector<int>& ids = cube->m_slotVertexIds;
    std::vector<int> firstTwo;
    for (int k = 0; k < 6; ++k)
        firstTwo.push_back(ids[cube->m_triangleIndices[static_cast<std::size_t>(k)]]);
    // The fan starts at the facet's first corner, 0. It takes (0 3 2) and then (0 2 1), read
    // through the slots back to vertex ids.
    EXPECT_EQ(firstTwo, (std::vector<int>{0, 3, 2, 0, 2, 1}));

    // cloneMesh returns a new mesh owned by the caller.
    std::unique_ptr<Enriched_polyhedron> copy(cloneMesh(*cube));
    auto original = meshtest::listsOf(*cube);
    auto cloned = meshtest::listsOf(*copy);
    EXPECT_EQ(cloned.points, original.points);
    EXPECT_EQ(cloned.facets, original.facets);
    EXPECT_TRUE(copy->m_allQuads);
    EXPECT_TRUE(copy->is_valid());
}

TEST(MeshNormalize, CentresScalesFitsAndKeepsSizeOfFlatBox)
{
    qmtest::TempDir dir;
    // A corner tetrahedron spans 0 to 2 on each axis, so its box is a cube of side 2 centred on
    // (1, 1, 1).
    qmtest::writeFile(dir.file("box.off"), "OFF\n4 4 0\n0 0 0\n2 0 0\n0 2 0\n0 0 2\n"
                                           "3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n");
    // With scale 1.0 the box is centred and kept at its size, giving -1 to 1 on each axis. Point
    // 1, (2, 0, 0), becomes (1, -1, -1).
    auto centred = loadFile(dir.file("box.off"), true, 1.0);
    ASSERT_TRUE(centred);
    for (int a = 0; a < 3; ++a) {
        EXPECT_DOUBLE_EQ(centred->m_boxMin[a], -1.0);
        EXPECT_DOUBLE_EQ(centred->m_boxMax[a], 1.0);
    }
    EXPECT_EQ(meshtest::listsOf(*centred).points[1], (std::array<double, 3>{1.0, -1.0, -1.0}));

    // With scale 0.0 the fit is automatic. Here it scales by 2.5, so the box becomes -2.5 to 2.5.
    auto fitted = loadFile(dir.file("box.off"), true, 0.0);
    ASSERT_TRUE(fitted);
    for (int a = 0; a < 3; ++a) {
        EXPECT_DOUBLE_EQ(fitted->m_boxMin[a], -2.5);
        EXPECT_DOUBLE_EQ(fitted->m_boxMax[a], 2.5);
    }
    EXPECT_DOUBLE_EQ(fitted->m_scale, 2.5);
    // Denormalising restores the file's coordinates.
    fitted->denormalize();
    EXPECT_EQ(meshtest::listsOf(*fitted).points[3], (std::array<double, 3>{0.0, 0.0, 2.0}));

    // A triangle whose corners coincide has no extent: the automatic fit keeps the scale 1.
    platform::testing::RecordingMessageSink sink;
    // All three points coincide, so the box has zero extent and the facet has zero area.
    qmtest::writeFile(dir.file("point.off"), "OFF\n3 1 0\n1 1 1\n1 1 1\n1 1 1\n3 0 1 2\n");
    auto point = loadFile(dir.file("point.off"), true, 0.0);
    ASSERT_TRUE(point);
    // With nothing to fit, the scale stays 1 and the point moves to the origin. The facet normal
    // is the zero vector, and no message is written.
    EXPECT_EQ(point->m_scale, 1.0);
    EXPECT_EQ(meshtest::listsOf(*point).points[0], (std::array<double, 3>{0.0, 0.0, 0.0}));
    for (auto f = point->facets_begin(); f != point->facets_end(); ++f)
        EXPECT_EQ(f->normal(), Enriched_polyhedron::Vector(0, 0, 0));
    EXPECT_TRUE(sink.messages.empty());
}

TEST(MeshNumbering, BoundaryAndInteriorIdsFollowListOrder)
{
    qmtest::TempDir dir;
    // A fan of four triangles around vertex 0: vertex 0 is interior, the rim is boundary.
    qmtest::writeFile(dir.file("fan.off"), "OFF\n5 4 0\n0 0 0\n1 0 0\n0 1 0\n-1 0 0\n0 -1 0\n"
                                           "3 0 1 2\n3 0 2 3\n3 0 3 4\n3 0 4 1\n");
    auto fan = loadFile(dir.file("fan.off"));
    ASSERT_TRUE(fan);
    // Only the hub, vertex 0, is interior. The rim vertices 1 to 4 are numbered as boundary
    // vertices in list order, so vertex 3 has boundary id 2.
    EXPECT_EQ(fan->m_interiorVertexIds, (std::vector<int>{0}));
    EXPECT_EQ(fan->m_boundaryVertexIds, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(fan->m_vertexHandles[0]->interiorId(), 0);
    EXPECT_EQ(fan->m_vertexHandles[0]->boundaryId(), -1);
    EXPECT_EQ(fan->m_vertexHandles[3]->boundaryId(), 2);
    // The interior vertex is smooth (one slot); each rim vertex has border edges: split corners.
    EXPECT_EQ(fan->m_vertexHandles[0]->sharp(), 0);
    EXPECT_EQ(fan->m_vertexHandles[1]->sharp(), 1);
    ASSERT_EQ(fan->m_boundaryLoops.size(), 1u);
    EXPECT_EQ(fan->m_boundaryLoops[0].size(), 4u);
    // After loading, a border halfedge tagged 1 is found, and none tagged 2.
    EXPECT_TRUE(fan->findBorderHalfedgeWithTag(1) != Enriched_polyhedron::Halfedge_handle());
    EXPECT_TRUE(fan->findBorderHalfedgeWithTag(2) == Enriched_polyhedron::Halfedge_handle());
}

TEST(MeshSavedPoints, RotationSetsPointsFromTheSavedCopy)
{
    auto tet = loadFixture("tetrahedron.off");  // centred: corners at -0.5 and 0.5
    ASSERT_TRUE(tet);
    // A turn of 60 degrees about the line through (1, -1, 1): no entry is zero and each differs from
    // the one across the diagonal, so a transposed product, a row read as a column or a dropped term
    // shows.
    const double turn[3][3] = {{2.0 / 3, 1.0 / 3, 2.0 / 3}, {-2.0 / 3, 2.0 / 3, 1.0 / 3}, {-1.0 / 3, -2.0 / 3, 2.0 / 3}};
    const auto before = meshtest::listsOf(*tet).points;
    // Without a saved copy, rotation leaves the points unchanged.
    tet->rotateSavedPoints(turn);  // nothing saved: nothing moves
    EXPECT_EQ(meshtest::listsOf(*tet).points, before);
    tet->saveOriginalPoints();
    tet->rotateSavedPoints(turn);
    // Both rotations start from the saved points. Two calls must therefore equal a single turn of
    // 60 degrees, not 120.
    tet->rotateSavedPoints(turn);  // from the saved copy again, not from the turned points
    const std::array<double, 3> expected[4] = {{-5.0 / 6, -1.0 / 6, 1.0 / 6},
                                               {-1.0 / 6, -5.0 / 6, -1.0 / 6},
                                               {-0.5, 0.5, -0.5},
                                               {-1.0 / 6, 1.0 / 6, 5.0 / 6}};
    const auto after = meshtest::listsOf(*tet).points;
    ASSERT_EQ(after.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(after[i][a], expected[i][a], 1e-12) << "vertex " << i << " axis " << a;
}
