// The mesh writers: OBJ and PLY2 (methods of the mesh), OFF and VRML 2.0, and SaveMesh's
// format choice. Files are composed in memory in the classic number format and replace their
// target only once complete.
#include <algorithm>
#include <charconv>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "support/Messages.h"
#include "support/Paths.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/core/ReplacingFile.h"
#include "platform/core/StatusPanes.h"

namespace {

using Point = Enriched_polyhedron::Point;

// Six significant digits, as a default-formatted stream writes doubles.
void appendDefault(std::string& out, double value)
{
    // 64 characters fit any double at six significant digits; r.ptr marks the end of the text, and
    // only that much is appended.
    char buffer[64];
    // General format at precision 6 keeps six significant digits and drops trailing zeros, e.g.
    // 1234567.0 gives "1.23457e+06" and 0.5 gives "0.5".
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, r.ptr);
}

// The shortest text that reads back as the same double.
void appendExact(std::string& out, double value)
{
    char buffer[64];
    // With no format or precision, to_chars writes the shortest round-tripping text, e.g. 0.1
    // gives "0.1" and not "0.10000000000000001".
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

void appendInt(std::string& out, long long value)
{
    char buffer[32];
    // Any long long needs at most 20 characters with its sign, so 32 is enough.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

// The number of each vertex in list order: its index when the mesh is numbered, else its
// position in the list (found through the vertices' sorted addresses).
class VertexNumbers {
public:
    // The stored indices are used only when the handle list is as long as the vertex list, so a
    // mesh whose vertex count changed after numbering falls back to the address search.
    explicit VertexNumbers(const Enriched_polyhedron& mesh)
        : m_indexed(mesh.m_indexed && mesh.m_vertexHandles.size() == mesh.size_of_vertices())
    {
        if (m_indexed)
            return;
        m_position.reserve(mesh.size_of_vertices());
        // Positions are given in list order (0, 1, 2, ...), before the sort reorders the pairs by
        // address.
        for (auto v = mesh.vertices_begin(); v != mesh.vertices_end(); ++v)
            m_position.emplace_back(&*v, static_cast<long long>(m_position.size()));
        // Pairs compare by address first, and addresses are distinct, so after sorting the table
        // is ordered for the binary search below.
        std::sort(m_position.begin(), m_position.end());
    }
    long long operator()(Enriched_polyhedron::Vertex_const_handle v) const
    {
        if (m_indexed)
            return v->index();
        const void* key = &*v;
        // lower_bound returns the first entry whose address is not below the key, which for a
        // vertex of this mesh is its own entry: one O(log n) search per corner.
        auto it = std::lower_bound(m_position.begin(), m_position.end(), key,
                                   [](const std::pair<const void*, long long>& e, const void* k) { return e.first < k; });
        return it->second;
    }

private:
    bool m_indexed;
    std::vector<std::pair<const void*, long long>> m_position;
};

// One line per facet: `prefix`, the corner count when asked, the vertex number plus `base` of
// each corner from the facet's halfedge (separated, and after a count preceded, by `separator`),
// then `suffix`.
void appendFacets(std::string& out, const Enriched_polyhedron& mesh, const char* prefix, int base, bool withDegree,
                  const char* separator, const char* suffix)
{
    // Built once per call, so the sort's n log n cost is paid once and not once per facet.
    const VertexNumbers number(mesh);
    for (auto f = mesh.facets_begin(); f != mesh.facets_end(); ++f) {
        out += prefix;
        if (withDegree)
            appendInt(out, static_cast<long long>(f->facet_degree()));
        auto h = f->facet_begin();
        // Without a count the first corner gets no separator; with a count every corner, the first
        // included, follows a separator.
        bool first = !withDegree;
        // The circulator goes round the facet until it returns to facet_begin. For example, an OBJ
        // triangle on vertices 0, 1, 2 with base 1 gives "f 1 2 3", and in PLY2 it gives "3 0 1
        // 2".
        do {
            if (!first)
                out += separator;
            first = false;
            appendInt(out, number(h->vertex()) + base);
        } while (++h != f->facet_begin());
        out += suffix;
    }
}

bool writeReplacing(const std::string& path, const std::string& content)
{
    // The platform's result is passed through; false reaches saveMeshFile, which reports the
    // failure.
    return platform::writeFileReplacing(path, content);
}

}  // namespace

bool Enriched_polyhedron::writeObj(const char* path, int base) const
{
    // A null path returns false and writes nothing.
    if (!path)
        return false;
    std::string out;
    // The reserve assumes about 32 bytes per vertex line and 24 per facet line; it only sizes the
    // buffer, and longer text still fits.
    out.reserve(size_of_vertices() * 32 + size_of_facets() * 24);
    // Every digit the coordinates need: with six, a mesh far from the origin or thousands of
    // units across came back with its vertices moved or merged.
    for (auto v = vertices_begin(); v != vertices_end(); ++v) {
        // OBJ, OFF and WRL write denormalizedPoint of each held point, while PLY2 writes the
        // points as held.
        const Point p = denormalizedPoint(v->point());
        out += 'v';
        for (int a = 0; a < 3; ++a) {
            out += ' ';
            appendExact(out, p[a]);
        }
        out += '\n';
    }
    // OBJ numbers vertices from `base`; saveMeshFile passes 1.
    appendFacets(out, *this, "f ", base, false, " ", "\n");
    return writeReplacing(path, out);
}

bool Enriched_polyhedron::writePly2(const char* path) const
{
    if (!path)
        return false;
    std::string out;
    out.reserve(size_of_vertices() * 32 + size_of_facets() * 24);
    // The PLY2 header is the vertex count and the facet count, each on a line of its own, with no
    // keyword.
    appendInt(out, static_cast<long long>(size_of_vertices()));
    out += '\n';
    appendInt(out, static_cast<long long>(size_of_facets()));
    out += '\n';
    // The normalised coordinates, as the mesh holds them.
    for (auto v = vertices_begin(); v != vertices_end(); ++v) {
        const Point& p = v->point();
        // Unlike the other writers, PLY2 uses six significant digits.
        appendDefault(out, p.x());
        out += ' ';
        appendDefault(out, p.y());
        out += ' ';
        appendDefault(out, p.z());
        out += '\n';
    }
    // PLY2 facet lines begin with the corner count and number vertices from 0.
    appendFacets(out, *this, "", 0, true, " ", "\n");
    return writeReplacing(path, out);
}

bool writeOffFile(const std::string& path, const Enriched_polyhedron& mesh)
{
    // The OFF header is the keyword, then vertex, facet and edge counts, with the edge count
    // written as 0.
    std::string out = "OFF\n";
    out.reserve(size_t(mesh.size_of_vertices()) * 48 + mesh.size_of_facets() * 24);
    appendInt(out, static_cast<long long>(mesh.size_of_vertices()));
    out += ' ';
    appendInt(out, static_cast<long long>(mesh.size_of_facets()));
    out += " 0\n";
    for (auto v = mesh.vertices_begin(); v != mesh.vertices_end(); ++v) {
        const Point p = mesh.denormalizedPoint(v->point());
        appendExact(out, p.x());
        out += ' ';
        appendExact(out, p.y());
        out += ' ';
        appendExact(out, p.z());
        out += '\n';
    }
    // OFF facets match the PLY2 form, e.g. a quad gives "4 0 1 2 3".
    appendFacets(out, mesh, "", 0, true, " ", "\n");
    return writeReplacing(path, out);
}

namespace {

const char* const kWrlHeader =
    "#VRML V2.0 utf8\n"
    "# File written with the help of the CGAL Library\n"
    "#-- Begin of file header\n"
    "Group {\n"
    "    children [\n"
    "        Shape {\n"
    "          appearance DEF A1 Appearance {\n"
    "            material Material {\n"
    "              diffuseColor .6 .5 .9\n"
    "            }\n"
    "         }\n"
    "            appearance\n"
    "                Appearance {\n"
    "                    material DEF Material Material {}\n"
    "                }\n"
    "            geometry NULL\n"
    "        }\n"
    "        #-- End of file header\n";

const char* const kWrlFooter =
    "        #-- Begin of file footer\n"
    "    ]\n"
    "}\n"
    "#-- End of file footer\n";

}  // namespace

bool writeWrlFile(const std::string& path, const Enriched_polyhedron& mesh, const double (*rotation)[3])
{
    std::string out = kWrlHeader;
    // The extra 2048 bytes cover the fixed header, footer and node text.
    out.reserve(size_t(mesh.size_of_vertices()) * 56 + mesh.size_of_facets() * 40 + 2048);
    out +=
        "        Group {\n"
        "            children [\n"
        "                Shape {\n"
        "                    appearance USE A1\n"
        "                    geometry\n"
        "                        IndexedFaceSet {\n"
        "                            convex FALSE\n"
        "                            solid  FALSE\n"
        "                            coord  Coordinate {\n"
        "                                point [\n";
    // With saved points (a curve mesh keeps them) the file holds them turned by the camera's
    // rotation; the mesh itself keeps its positions.
    const bool rotate = rotation && mesh.m_pointsSaved && mesh.m_savedPoints.size() == mesh.size_of_vertices();
    // `i` counts vertices in list order, so m_savedPoints[i] belongs to the current vertex; the
    // size check in `rotate` keeps `i` within that list.
    std::size_t i = 0;
    for (auto v = mesh.vertices_begin(); v != mesh.vertices_end(); ++v, ++i) {
        Point p = v->point();
        if (rotate) {
            const Point& s = mesh.m_savedPoints[i];
            // Row r of `rotation` gives output coordinate r. The identity matrix leaves the saved
            // point as it is, and the turned point replaces the held one before denormalizing.
            p = Point(rotation[0][0] * s.x() + rotation[0][1] * s.y() + rotation[0][2] * s.z(),
                      rotation[1][0] * s.x() + rotation[1][1] * s.y() + rotation[1][2] * s.z(),
                      rotation[2][0] * s.x() + rotation[2][1] * s.y() + rotation[2][2] * s.z());
        }
        p = mesh.denormalizedPoint(p);
        out += "                                    ";
        appendExact(out, p.x());
        out += ' ';
        appendExact(out, p.y());
        out += ' ';
        appendExact(out, p.z());
        out += ",\n";
    }
    out +=
        "                                ]\n"
        "                            }\n"
        "                            coordIndex [\n";
    // Each facet becomes indices joined by ", " and ended by ", -1,", the end marker of a VRML
    // coordIndex face, e.g. "0, 1, 2, -1,".
    appendFacets(out, mesh, "                                ", 0, false, ", ", ", -1,\n");
    out +=
        "                            ]\n"
        "                        }\n"
        "                }\n"
        "            ]\n"
        "        }\n";
    out += kWrlFooter;
    return writeReplacing(path, out);
}

bool saveMeshFile(const std::string& path, const Enriched_polyhedron* mesh, const double (*rotation)[3])
{
    // The extension is compared with the exact strings off, wrl, obj and ply2.
    const std::string extension = getFileExtension(path);
    // A null mesh gets a warning and an early return, before any status text is shown.
    if (!mesh) {
        showWarningMessage("SaveMesh: there is no mesh to save.");
        return false;
    }
    bool ok = false;
    if (extension == "off") {
        showStatusText("Saving OFF file...");
        ok = writeOffFile(path, *mesh);
        if (ok)
            showStatusText("Saving OFF file...done");
    } else if (extension == "wrl") {
        showStatusText("Saving WRL file...");
        ok = writeWrlFile(path, *mesh, rotation);
        if (ok)
            showStatusText("Saving WRL file...done");
    } else if (extension == "obj") {
        showStatusText("Saving OBJ file...");
        // OBJ files are written with vertex numbers starting at 1.
        ok = mesh->writeObj(path.c_str(), 1);
        if (ok)
            showStatusText("Saving OBJ file...done");
    } else if (extension == "ply2") {
        showStatusText("Saving PLY2 file...");
        ok = mesh->writePly2(path.c_str());
        if (ok)
            showStatusText("Saving PLY2 file...done");
    } else {
        showWarningMessage("SaveMesh: cannot save \"%s\": the extension must be off, wrl, obj or ply2.", path.c_str());
        return false;
    }
    if (!ok) {
        // The "Saving ..." text from the failed write is cleared before the error is shown.
        platform::setStatusPaneText(0, "");
        showErrorMessage("SaveMesh: cannot write the file %s", path.c_str());
        return false;
    }
    // Only a successful save prints the path to standard output, flushed at once.
    std::cout << "model saved to : " << path << "\n" << std::flush;
    return true;
}
