// The 3D option form's files about the mesh: texture coordinates ("txcd") when QM_FUZZ_TEXCOORDS
// is set, picked elements ("po") otherwise, read into a small cube.
#include <memory>
#include <sstream>
#include <vector>

#include "mesh3d/MeshPicking.h"
#include "mesh3d/OptionFiles.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// An OFF cube of eight unit-cube vertices and six four-sided facets, which makes 24 halfedges.
const char* const kCube =
    "OFF\n8 6 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n4 3 0 4 7\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qmfuzz::InputScope scope;
    Enriched_polyhedron* loaded = nullptr;
    // The cube is fixed text, so a failure here points at the harness rather than at the fuzz
    // input.
    if (!LoadMeshFromMemory(kCube, "cube.off", loaded, false, 1.0, false))
        qmfuzz::broken("the cube does not load");
    std::unique_ptr<Enriched_polyhedron> mesh(loaded);
    // The checks below index the vertex, facet and halfedge handle lists by position.
    mesh->ensureIndexed();
    std::istringstream in(qmfuzz::bytes(data, size));
    std::string error;
#ifdef QM_FUZZ_TEXCOORDS
    // Holds u then v for each vertex in handle order, so the cube gives 16 entries and one vector
    // compare covers them all.
    std::vector<double> before;
    for (const auto& v : mesh->m_vertexHandles)
        before.insert(before.end(), {v->u(), v->v()});
    // Only a refusal is checked; an accepted file may change the coordinates freely.
    if (!readTexcoords(in, *mesh, error)) {
        if (error.empty())
            qmfuzz::broken("a refused file gives no reason");
        std::vector<double> after;
        for (const auto& v : mesh->m_vertexHandles)
            after.insert(after.end(), {v->u(), v->v()});
        if (after != before)
            qmfuzz::broken("a refused file changed the texture coordinates");
    }
#else
    // The picked lists are checked however the read ended, so a partly read refused file must
    // still leave consistent lists.
    if (!readPickedObjects(in, *mesh, error) && error.empty())
        qmfuzz::broken("a refused file gives no reason");
    // Whatever was taken lists items of the mesh, each once and tagged as picked.
    auto check = [](const std::vector<int>& list, std::size_t size, auto tagOf) {
        // Marks ids already met, so a duplicate is caught in one pass over the list.
        std::vector<char> seen(size, 0);
        for (int id : list) {
            // The range test comes first so that an out-of-range id never indexes seen or the
            // handle list.
            if (id < 0 || static_cast<std::size_t>(id) >= size || seen[id] || !(tagOf(id) & kPickedBit))
                qmfuzz::broken("a picked list names an item that is not there, twice or untagged");
            seen[id] = 1;
        }
    };
    Enriched_polyhedron& m = *mesh;
    check(m.m_pickedVertices, m.m_vertexHandles.size(), [&m](int i) { return m.m_vertexHandles[i]->tag(); });
    check(m.m_pickedFacets, m.m_facetHandles.size(), [&m](int i) { return m.m_facetHandles[i]->tag(); });
    // Edges are numbered by halfedge, so for the cube an id must be below 24.
    check(m.m_pickedEdges, m.m_halfedgeHandles.size(), [&m](int i) { return m.m_halfedgeHandles[i]->tag(); });
#endif
    return 0;
}
