/*
 * Helpers for the mesh tests. RecordingStatusPanes installs itself as the platform's status panes
 * for its lifetime and keeps every text it is sent. loadFile and loadFixture run LoadMesh and pass
 * ownership of the new mesh to the caller. listsOf and facetsOf turn a loaded mesh or a raw soup
 * into plain index lists that tests can compare. texts joins recorded messages, and gridOff and
 * sphereOff write OFF texts of known shape.
 */
#include "tests/mesh3d/MeshTestUtil.h"

#include <cmath>

#include "tests/common/TestUtil.h"

namespace meshtest {

// The constructor puts this object in place of the current panes and keeps the one it replaced;
// the destructor puts that one back, so recorders created one inside another unwind in reverse
// order.
RecordingStatusPanes::RecordingStatusPanes() : m_previous(platform::setStatusPanes(this)) {}

RecordingStatusPanes::~RecordingStatusPanes()
{
    platform::setStatusPanes(m_previous);
}

bool RecordingStatusPanes::setPaneText(int index, const std::string& text)
{
    // Indices outside 0 to 8 are refused, matching the nine panes that paneCount reports.
    if (index < 0 || index >= 9)
        return false;
    m_texts[static_cast<std::size_t>(index)] = text;
    if (index == 0)
        history0.push_back(text);
    return true;
}

std::string RecordingStatusPanes::paneText(int index) const
{
    if (index < 0 || index >= 9)
        return {};
    return m_texts[static_cast<std::size_t>(index)];
}

std::unique_ptr<Enriched_polyhedron> loadFile(const std::string& path, bool normalize, double factor)
{
    Enriched_polyhedron* mesh = nullptr;
    // LoadMesh sets mesh only when it succeeds; a failure returns null, so callers can ASSERT on
    // the result.
    if (!LoadMesh(path, mesh, normalize, factor, true))
        return nullptr;
    return std::unique_ptr<Enriched_polyhedron>(mesh);
}

std::unique_ptr<Enriched_polyhedron> loadFixture(const std::string& name)
{
    return loadFile(qmtest::dataPath("mesh3d/" + name));
}

MeshLists listsOf(Enriched_polyhedron& mesh)
{
    // Numbers the mesh's items first, so the vertex index() read below matches the position of
    // each point in lists.points.
    mesh.indexItems();
    MeshLists lists;
    for (auto v = mesh.vertices_begin(); v != mesh.vertices_end(); ++v)
        lists.points.push_back({v->point().x(), v->point().y(), v->point().z()});
    for (auto f = mesh.facets_begin(); f != mesh.facets_end(); ++f) {
        std::vector<int> corners;
        // Goes once around the facet's halfedge cycle, taking each halfedge's vertex as the next
        // corner, until it is back at the first halfedge.
        auto h = f->facet_begin();
        do {
            corners.push_back(h->vertex()->index());
        } while (++h != f->facet_begin());
        lists.facets.push_back(corners);
    }
    return lists;
}

std::vector<std::vector<std::size_t>> facetsOf(const MeshSoup& soup)
{
    std::vector<std::vector<std::size_t>> facets;
    std::size_t begin = 0;
    // Each entry of facetEnds is one past a facet's last corner in soup.corners, so a facet runs
    // from the previous end to its own. For example, corners 0 1 2 1 3 2 with ends 3 and 6 give
    // {0,1,2} and {1,3,2}.
    for (std::size_t end : soup.facetEnds) {
        facets.emplace_back(soup.corners.begin() + static_cast<std::ptrdiff_t>(begin),
                            soup.corners.begin() + static_cast<std::ptrdiff_t>(end));
        begin = end;
    }
    return facets;
}

std::string texts(const platform::testing::RecordingMessageSink& sink)
{
    std::string all;
    for (const auto& m : sink.messages) {
        if (!all.empty())
            all += " | ";
        all += m.text;
    }
    return all;
}

std::string gridOff(double size)
{
    std::string off = "OFF\n9 8 0\n";
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            off += std::to_string((c - 1) * size / 2) + " " + std::to_string((1 - r) * size / 2) + " 0\n";
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            // Vertex r*3+c sits at x = (c-1)*size/2 and y = (1-r)*size/2. Each cell is split into
            // the triangles bl-br-tr and bl-tr-tl, both counter-clockwise when seen from +z. With
            // size 2, cell (0,0) gives (-1,0), (0,0), (0,1), a left turn.
            const int tl = r * 3 + c, tr = tl + 1, bl = tl + 3, br = tl + 4;
            off += "3 " + std::to_string(bl) + " " + std::to_string(br) + " " + std::to_string(tr) + "\n";
            off += "3 " + std::to_string(bl) + " " + std::to_string(tr) + " " + std::to_string(tl) + "\n";
        }
    return off;
}

// The mesh has 2 + (stacks-1)*slices vertices and 2*slices*(stacks-1) triangles. The fan at the +z
// pole and the fan at the -z pole take their ring corners in opposite orders, so all triangles
// keep one orientation.
std::string sphereOff(double r, int stacks, int slices)
{
    std::string v, f;
    int nv = 0, nf = 0;
    auto add = [&](double x, double y, double z) {
        v += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
        ++nv;
    };
    add(0, 0, r);
    for (int i = 1; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const double th = M_PI * i / stacks, ph = 2 * M_PI * j / slices;
            add(r * std::sin(th) * std::cos(ph), r * std::sin(th) * std::sin(ph), r * std::cos(th));
        }
    add(0, 0, -r);
    // Maps ring i (1 to stacks-1) and slice j to a vertex number; j % slices makes slice number
    // "slices" the same as slice 0, which closes the seam.
    auto ring = [slices](int i, int j) { return 1 + (i - 1) * slices + (j % slices); };
    auto tri = [&](int a, int b, int c) {
        f += "3 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
        ++nf;
    };
    for (int j = 0; j < slices; ++j)
        tri(0, ring(1, j), ring(1, j + 1));
    for (int i = 1; i + 1 < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            tri(ring(i, j), ring(i + 1, j), ring(i + 1, j + 1));
            tri(ring(i, j), ring(i + 1, j + 1), ring(i, j + 1));
        }
    for (int j = 0; j < slices; ++j)
        tri(nv - 1, ring(stacks - 1, j + 1), ring(stacks - 1, j));
    return "OFF\n" + std::to_string(nv) + " " + std::to_string(nf) + " 0\n" + v + f;
}

}  // namespace meshtest
