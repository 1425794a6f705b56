#pragma once
// Helpers of the mesh tests: a recording status bar, loading fixtures and texts, reading a mesh
// back as plain lists.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/core/StatusPanes.h"
#include "platform/testing/Fakes.h"

namespace meshtest {

// Nine panes that keep their texts; installed for the object's lifetime.
class RecordingStatusPanes final : public platform::StatusPanes {
public:
    RecordingStatusPanes();
    ~RecordingStatusPanes() override;
    int paneCount() const override { return 9; }
    bool setPaneText(int index, const std::string& text) override;
    std::string paneText(int index) const override;
    std::vector<std::string> history0;  // every text set in pane 0

private:
    std::array<std::string, 9> m_texts;
    platform::StatusPanes* m_previous;
};

// LoadMesh of a fixture under tests/data/mesh3d (normalise with factor 1, buffers on).
std::unique_ptr<Enriched_polyhedron> loadFixture(const std::string& name);
// LoadMesh of a file; null when the load fails.
std::unique_ptr<Enriched_polyhedron> loadFile(const std::string& path, bool normalize = true, double factor = 1.0);

// The mesh as lists: points in list order (as the mesh holds them) and facets as vertex indices
// from each facet's halfedge.
struct MeshLists {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int>> facets;
};
MeshLists listsOf(Enriched_polyhedron& mesh);
// The soup's facets as corner lists.
std::vector<std::vector<std::size_t>> facetsOf(const MeshSoup& soup);

// An OFF text: a flat square of `size` units facing +z, centred on the origin, as a grid of 3 x 3
// vertices listed row by row from the top left (vertex 4 the centre, 6 the lower left corner).
std::string gridOff(double size);

// An OFF text: a UV sphere of radius r about the origin, poles on the z axis (vertex 0 the pole at
// +z, the last one the pole at -z), with `stacks` x `slices` quads split into triangles.
std::string sphereOff(double r, int stacks, int slices);

// The messages' texts, joined by " | ".
std::string texts(const platform::testing::RecordingMessageSink& sink);

}  // namespace meshtest
