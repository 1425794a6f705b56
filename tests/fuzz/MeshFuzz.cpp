// A mesh file (OFF, OBJ or VRML by QM_FUZZ_MESH_NAME's extension) through LoadMesh's own steps:
// parse, build, normalise, number, count, normals and vertex buffers.
#include <memory>

#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qmfuzz::InputScope scope;
    Enriched_polyhedron* mesh = nullptr;
    const bool loaded = LoadMeshFromMemory(qmfuzz::bytes(data, size), QM_FUZZ_MESH_NAME, mesh, true, 1.0, true);
    std::unique_ptr<Enriched_polyhedron> owned(mesh);
    // A load either fails with a message and no mesh, or gives a valid mesh.
    if (loaded != (mesh != nullptr))
        qmfuzz::broken("the result and the mesh disagree");
    if (!loaded && scope.messages.messages.empty())
        qmfuzz::broken("a failed load shows no message");
    if (mesh && !mesh->is_valid())
        qmfuzz::broken("the mesh loaded is not valid");
    return 0;
}
