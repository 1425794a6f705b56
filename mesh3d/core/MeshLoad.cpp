// Building a mesh from a parsed file, and LoadMesh.
#include <CGAL/Polyhedron_incremental_builder_3.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <unordered_map>

#include "support/Messages.h"
#include "support/Paths.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/core/Text.h"

namespace {

using HDS = Enriched_polyhedron::HalfedgeDS;

// Feeds a soup to CGAL's incremental builder. The quick pass adds the facets as they come and
// gives up at the first one the builder refuses; the careful pass tests every facet first and
// skips (and reports) those that cannot join the surface.
class SoupBuilder : public CGAL::Modifier_base<HDS> {
public:
    SoupBuilder(const MeshSoup& soup, MeshReadReport& report, bool careful)
        : m_soup(soup), m_report(report), m_careful(careful)
    {
    }

    void operator()(HDS& hds) override
    {
        CGAL::Polyhedron_incremental_builder_3<HDS> builder(hds, m_careful);
        builder.begin_surface(m_soup.pointCount(), m_soup.facetCount(), 2 * m_soup.corners.size());
        const std::vector<double>& p = m_soup.points;
        for (std::size_t i = 0; i + 2 < p.size(); i += 3)
            builder.add_vertex(Enriched_polyhedron::Point(p[i], p[i + 1], p[i + 2]));
        std::size_t begin = 0;
        for (std::size_t f = 0; f < m_soup.facetCount(); ++f) {
            const std::size_t end = m_soup.facetEnds[f];
            auto first = m_soup.corners.begin() + static_cast<std::ptrdiff_t>(begin);
            auto last = m_soup.corners.begin() + static_cast<std::ptrdiff_t>(end);
            begin = end;
            // The parsers checked ranges and repeated corners; the builder's own test finds
            // facets that would make an edge or a vertex non-manifold or turn against their
            // neighbours.
            if (m_careful && !builder.test_facet(first, last)) {
                m_report.skip(m_soup.facetLines[f], "the facet cannot join the surface (a non-manifold edge or vertex, "
                                                    "or an orientation against its neighbours)");
                continue;
            }
            builder.add_facet(first, last);
            if (builder.error()) {
                m_failed = true;
                builder.rollback();
                builder.end_surface();
                return;
            }
        }
        if (builder.check_unconnected_vertices())
            m_removed = true;
        builder.remove_unconnected_vertices();
        builder.end_surface();
    }

    bool failed() const { return m_failed; }
    bool removedVertices() const { return m_removed; }

private:
    const MeshSoup& m_soup;
    MeshReadReport& m_report;
    bool m_careful;
    bool m_failed = false;
    bool m_removed = false;
};

// One pass of a builder; false when it failed (the mesh is then empty).
template <class Builder>
bool runBuilder(Builder& builder, Enriched_polyhedron& mesh)
{
    try {
        mesh.delegate(builder);
    } catch (const std::exception&) {
        mesh.clearMesh();
        return false;
    }
    if (builder.failed()) {
        mesh.clearMesh();
        return false;
    }
    return true;
}

// The edges met so far, each with a value of type Use, found through the lower of its two end
// points: every point heads a short chain of the edges that run from it to higher points. Points
// and entries are numbered in 32 bits (buildMesh refuses larger soups).
template <class Use>
class EdgeTable {
public:
    EdgeTable(std::size_t pointCount, std::size_t expected)
    {
        m_heads.assign(pointCount, none);
        m_entries.reserve(expected);
    }

    // The edge's value, or null when the edge was not met yet.
    Use* find(std::size_t a, std::size_t b)
    {
        const std::uint32_t high = static_cast<std::uint32_t>(std::max(a, b));
        for (std::uint32_t i = m_heads[std::min(a, b)]; i != none; i = m_entries[i].next)
            if (m_entries[i].high == high)
                return &m_entries[i].use;
        return nullptr;
    }

    // A new edge (not met yet) with its value.
    Use& add(std::size_t a, std::size_t b, const Use& use)
    {
        std::uint32_t& head = m_heads[std::min(a, b)];
        m_entries.push_back(Entry{static_cast<std::uint32_t>(std::max(a, b)), head, use});
        head = static_cast<std::uint32_t>(m_entries.size() - 1);
        return m_entries.back().use;
    }

    // The largest soup the table can number.
    static constexpr std::size_t limit = std::numeric_limits<std::uint32_t>::max() - 1;

private:
    static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
    struct Entry {
        std::uint32_t high;
        std::uint32_t next;
        Use use;
    };
    HugeArray<std::uint32_t> m_heads;
    HugeArray<Entry> m_entries;
};

// What the load keeps of an edge: how the accepted facets use it and the halfedge its first
// facet made in the direct build.
struct EdgeRecord {
    unsigned char facets = 0;
    bool upward = false;    // a facet runs from the lower to the higher index
    bool downward = false;  // a facet runs from the higher to the lower index
    HDS::Halfedge_handle made;
};
using EdgeRecords = EdgeTable<EdgeRecord>;

// The facets (in file order) whose edges each join at most two facets that run along them in
// opposite directions; a facet that would break that is skipped and reported. `edges` receives
// the edges of the accepted facets (it holds room for every corner, so its entries stay put).
HugeArray<std::size_t> facetsOnSoundEdges(const MeshSoup& soup, MeshReadReport& report, EdgeRecords& edges)
{
    HugeArray<std::size_t> accepted;
    accepted.reserve(soup.facetCount());
    std::vector<EdgeRecord*> met;
    std::size_t begin = 0;
    for (std::size_t f = 0; f < soup.facetCount(); ++f) {
        const std::size_t end = soup.facetEnds[f];
        bool sound = true;
        met.clear();
        for (std::size_t i = begin; i < end && sound; ++i) {
            const std::size_t a = soup.corners[i], b = soup.corners[i + 1 < end ? i + 1 : begin];
            EdgeRecord* use = edges.find(a, b);
            if (use)
                sound = use->facets < 2 && !(a < b ? use->upward : use->downward);
            met.push_back(use);
        }
        if (!sound) {
            report.skip(soup.facetLines[f], "the facet cannot join the surface (a non-manifold edge or vertex, "
                                            "or an orientation against its neighbours)");
        } else {
            // A facet's corners are distinct (the parsers see to it), so none of its edges is
            // added twice here.
            for (std::size_t i = begin; i < end; ++i) {
                const std::size_t a = soup.corners[i], b = soup.corners[i + 1 < end ? i + 1 : begin];
                EdgeRecord& use = met[i - begin] ? *met[i - begin] : edges.add(a, b, EdgeRecord());
                ++use.facets;
                (a < b ? use.upward : use.downward) = true;
            }
            accepted.push_back(f);
        }
        begin = end;
    }
    return accepted;
}

// True when some vertex holds more than one fan of facets (the fans meet only at that point). The
// builder cannot always refuse such a facet: the result then breaks the halfedge structure's rules
// (a vertex whose circulator misses some of its halfedges).
bool hasNonManifoldVertex(Enriched_polyhedron& mesh)
{
    // The vertices are numbered here for the count (the load numbers them again later).
    int number = 0;
    for (auto v = mesh.vertices_begin(); v != mesh.vertices_end(); ++v)
        v->index() = number++;
    HugeArray<std::size_t> incoming(mesh.size_of_vertices(), 0);
    for (auto h = mesh.halfedges_begin(); h != mesh.halfedges_end(); ++h)
        ++incoming[static_cast<std::size_t>(h->vertex()->index())];
    const std::size_t limit = mesh.size_of_halfedges();
    for (auto v = mesh.vertices_begin(); v != mesh.vertices_end(); ++v) {
        if (v->halfedge() == Enriched_polyhedron::Halfedge_handle())
            continue;
        std::size_t around = 0;
        auto c = v->vertex_begin();
        do {
            ++c;
            ++around;
        } while (c != v->vertex_begin() && around <= limit);
        if (around != incoming[static_cast<std::size_t>(v->index())])
            return true;
    }
    return false;
}

// The facets of `soup` listed in `accepted`, with all the points.
MeshSoup acceptedFacets(const MeshSoup& soup, const HugeArray<std::size_t>& accepted)
{
    MeshSoup out;
    out.points = soup.points;
    for (std::size_t f : accepted) {
        const std::size_t begin = f == 0 ? 0 : soup.facetEnds[f - 1];
        out.corners.insert(out.corners.end(), soup.corners.begin() + static_cast<std::ptrdiff_t>(begin),
                           soup.corners.begin() + static_cast<std::ptrdiff_t>(soup.facetEnds[f]));
        out.facetEnds.push_back(out.corners.size());
        out.facetLines.push_back(soup.facetLines[f]);
    }
    return out;
}

// The accepted facets of `soup` with every vertex that holds several fans split: the first fan (in
// file order) keeps the point, every other fan gets a copy of it. Facets are in one fan at a vertex
// when they share an edge there. Returns the number of copies made.
std::size_t splitFans(const MeshSoup& soup, const HugeArray<std::size_t>& accepted, MeshSoup& out)
{
    out = acceptedFacets(soup, accepted);
    // Where each facet's corners begin.
    std::vector<std::size_t> begins(out.facetEnds.size(), 0);
    for (std::size_t f = 1; f < begins.size(); ++f)
        begins[f] = out.facetEnds[f - 1];
    const std::size_t n = out.corners.size();
    std::vector<std::size_t> parent(n);
    for (std::size_t i = 0; i < n; ++i)
        parent[i] = i;
    auto find = [&parent](std::size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    auto join = [&](std::size_t a, std::size_t b) {
        a = find(a);
        b = find(b);
        if (a != b)
            parent[std::max(a, b)] = std::min(a, b);
    };
    // The corners at both ends of every edge, by edge: corners sharing an end of an edge are in one fan.
    // edge -> corners at its low, high end
    EdgeTable<std::pair<std::size_t, std::size_t>> first(soup.pointCount(), n);
    for (std::size_t f = 0; f < out.facetEnds.size(); ++f) {
        const std::size_t b = begins[f], e = out.facetEnds[f];
        for (std::size_t i = b; i < e; ++i) {
            const std::size_t j = i + 1 < e ? i + 1 : b;
            const std::size_t u = out.corners[i], w = out.corners[j];
            const std::pair<std::size_t, std::size_t> ends = u < w ? std::make_pair(i, j) : std::make_pair(j, i);
            if (const auto* met = first.find(u, w)) {
                join(met->first, ends.first);
                join(met->second, ends.second);
            } else {
                first.add(u, w, ends);
            }
        }
    }
    // The first fan met at a point keeps it; later fans get copies.
    std::vector<std::size_t> owner(out.pointCount(), n);
    std::unordered_map<std::size_t, std::size_t> copies;  // fan -> its point
    std::size_t made = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t v = out.corners[i];
        const std::size_t fan = find(i);
        if (owner[v] == n)
            owner[v] = fan;
        if (owner[v] == fan)
            continue;
        auto [it, inserted] = copies.emplace(fan, out.pointCount());
        if (inserted) {
            out.points.insert(out.points.end(), {soup.points[3 * v], soup.points[3 * v + 1], soup.points[3 * v + 2]});
            ++made;
        }
        out.corners[i] = it->second;
    }
    return made;
}

// Builds the halfedge structure straight from a sound soup (every edge joins at most two facets
// running along it in opposite directions, every point holds one fan of facets) in one pass over
// the facets. The items come out as the incremental builder makes them from the same soup:
// vertices in file order without the unused ones, facets in file order, a new edge's pair of
// halfedges when its first facet meets it (the facet's halfedge first), a vertex's halfedge the
// one entering it in its last facet, a facet's halfedge the one entering its first corner. The
// border halfedges are linked once every facet is in. Anything else leaves `failed()` set.
class DirectBuilder : public CGAL::Modifier_base<HDS> {
public:
    // `known`, when given, holds the edges of every facet of `soup` (facetsOnSoundEdges), with
    // no halfedge made yet.
    explicit DirectBuilder(const MeshSoup& soup, EdgeRecords* known = nullptr) : m_soup(soup), m_known(known) {}

    void operator()(HDS& hds) override
    {
        using Halfedge_handle = HDS::Halfedge_handle;
        const CGAL::HalfedgeDS_items_decorator<HDS> links;
        const std::size_t points = m_soup.pointCount();
        HugeArray<char> used(points, 0);
        for (std::size_t c : m_soup.corners)
            used[c] = 1;
        m_vertices.assign(points, HDS::Vertex_handle());
        m_edgesAt.assign(points, 0);
        HugeArray<HDS::Vertex_handle>& vertices = m_vertices;
        for (std::size_t i = 0; i < points; ++i) {
            if (!used[i]) {
                m_removed = true;
                continue;
            }
            const double* p = &m_soup.points[3 * i];
            vertices[i] = hds.vertices_push_back(HDS::Vertex(Enriched_polyhedron::Point(p[0], p[1], p[2])));
        }
        // Edge -> the halfedge made by its first facet.
        std::unique_ptr<EdgeRecords> own;
        if (!m_known)
            own = std::make_unique<EdgeRecords>(points, m_soup.corners.size());
        EdgeRecords& edges = m_known ? *m_known : *own;
        std::size_t borders = 0;
        std::vector<Halfedge_handle> around;
        std::size_t begin = 0;
        for (std::size_t f = 0; f < m_soup.facetCount(); ++f) {
            const std::size_t end = m_soup.facetEnds[f];
            HDS::Face_handle facet = hds.faces_push_back(HDS::Face());
            around.clear();
            for (std::size_t i = begin; i < end; ++i) {
                const std::size_t a = m_soup.corners[i], b = m_soup.corners[i + 1 < end ? i + 1 : begin];
                Halfedge_handle h;
                EdgeRecord* edge = edges.find(a, b);
                if (!edge)
                    edge = &edges.add(a, b, EdgeRecord());
                if (edge->made != Halfedge_handle()) {
                    h = edge->made->opposite();
                    if (h->vertex() != vertices[b] || !h->is_border()) {
                        m_failed = true;
                        return;
                    }
                    --borders;
                } else {
                    h = hds.edges_push_back(HDS::Halfedge(), HDS::Halfedge());
                    links.set_vertex(h, vertices[b]);
                    links.set_vertex(h->opposite(), vertices[a]);
                    edge->made = h;
                    ++m_edgesAt[a];
                    ++m_edgesAt[b];
                    ++borders;
                }
                links.set_face(h, facet);
                links.set_vertex_halfedge(vertices[b], h);
                around.push_back(h);
            }
            for (std::size_t k = 0; k < around.size(); ++k) {
                Halfedge_handle next = around[k + 1 < around.size() ? k + 1 : 0];
                around[k]->HBase::set_next(next);
                links.set_prev(next, around[k]);
            }
            links.set_face_halfedge(facet, around.back());
            begin = end;
        }
        linkBorders(hds, borders);
    }

    bool failed() const { return m_failed; }
    bool removedVertices() const { return m_removed; }

    // After a build: true when some vertex holds more than one fan of facets (its circulator then
    // misses some of the edges at it).
    bool severalFans() const
    {
        for (std::size_t i = 0; i < m_vertices.size(); ++i) {
            if (i + 1 < m_vertices.size() && m_vertices[i + 1] != HDS::Vertex_handle())
                __builtin_prefetch(&*m_vertices[i + 1]->halfedge());  // the walk waits on memory
            if (m_vertices[i] == HDS::Vertex_handle())
                continue;
            const std::size_t edges = m_edgesAt[i];
            std::size_t around = 0;
            auto c = m_vertices[i]->vertex_begin();
            const auto start = c;
            do {
                ++c;
                ++around;
            } while (c != start && around <= edges);
            if (around != edges)
                return true;
        }
        return false;
    }

private:
    using HBase = HDS::Halfedge::Base;

    // Each border halfedge goes on to the border halfedge leaving the vertex it enters; a vertex
    // with more than one border halfedge leaving it fails the build.
    void linkBorders(HDS& hds, std::size_t borders)
    {
        using Halfedge_handle = HDS::Halfedge_handle;
        const CGAL::HalfedgeDS_items_decorator<HDS> links;
        int number = 0;
        for (auto v = hds.vertices_begin(); v != hds.vertices_end(); ++v)
            v->index() = number++;
        HugeArray<Halfedge_handle> leaving(static_cast<std::size_t>(number));
        std::vector<Halfedge_handle> border;
        border.reserve(borders);
        for (auto h = hds.halfedges_begin(); h != hds.halfedges_end(); ++h) {
            if (!h->is_border())
                continue;
            Halfedge_handle& out = leaving[static_cast<std::size_t>(h->opposite()->vertex()->index())];
            if (out != Halfedge_handle()) {
                m_failed = true;
                return;
            }
            out = h;
            border.push_back(h);
        }
        for (Halfedge_handle h : border) {
            Halfedge_handle next = leaving[static_cast<std::size_t>(h->vertex()->index())];
            h->HBase::set_next(next);
            links.set_prev(next, h);
        }
    }

    const MeshSoup& m_soup;
    EdgeRecords* m_known;
    HugeArray<HDS::Vertex_handle> m_vertices;  // by point; null for unused points
    HugeArray<std::uint32_t> m_edgesAt;         // by point: the edges made at it
    bool m_failed = false;
    bool m_removed = false;
};

}  // namespace

namespace {

// The direct build of a sound soup whose every point holds one fan; false (and the mesh empty)
// when the soup is not of that kind.
bool buildDirectly(const MeshSoup& soup, EdgeRecords& edges, Enriched_polyhedron& mesh, bool& removed)
{
    DirectBuilder direct(soup, &edges);
    if (!runBuilder(direct, mesh))
        return false;
    if (direct.severalFans()) {
        mesh.clearMesh();
        return false;
    }
    removed = direct.removedVertices();
    // The facets are those of the soup.
    mesh.m_allTriangles = mesh.m_allQuads = true;
    std::size_t begin = 0;
    for (std::size_t end : soup.facetEnds) {
        mesh.m_allTriangles = mesh.m_allTriangles && end - begin == 3;
        mesh.m_allQuads = mesh.m_allQuads && end - begin == 4;
        begin = end;
    }
    return true;
}

void reportRemoved(const MeshSoup& soup, const Enriched_polyhedron& mesh, bool removed)
{
    if (removed)
        std::cerr << "LoadMesh: " << (soup.pointCount() - mesh.size_of_vertices())
                  << " points that no facet uses were removed\n";
}

}  // namespace

bool buildMesh(const MeshSoup& soup, Enriched_polyhedron& mesh, MeshReadReport& report)
{
    mesh.clearMesh();
    if (soup.pointCount() > EdgeTable<char>::limit || soup.corners.size() > EdgeTable<char>::limit) {
        report.error = "the mesh is too large";
        return false;
    }
    // The builder is only given a sound soup: facets that would use an edge a third time or run
    // along it in the same direction as another are skipped, and a point where separate fans of
    // facets meet is given to each fan on its own. On anything else its quick pass can loop for
    // ever or leave a broken halfedge structure.
    auto edges = std::make_unique<EdgeRecords>(soup.pointCount(), soup.corners.size());
    const HugeArray<std::size_t> accepted = facetsOnSoundEdges(soup, report, *edges);
    // Most soups have no point where separate fans meet: they are built as they stand, and the
    // check of every vertex's fan after the build sends the others to the splitting below.
    bool removed = false;
    if (accepted.size() == soup.facetCount()) {
        if (buildDirectly(soup, *edges, mesh, removed)) {
            reportRemoved(soup, mesh, removed);
            return true;
        }
    } else {
        const MeshSoup subset = acceptedFacets(soup, accepted);
        if (buildDirectly(subset, *edges, mesh, removed)) {
            reportRemoved(subset, mesh, removed);
            return true;
        }
    }
    edges.reset();
    MeshSoup sound;
    const std::size_t copies = splitFans(soup, accepted, sound);
    DirectBuilder direct(sound);
    bool built = runBuilder(direct, mesh);
    removed = direct.removedVertices();
    if (!built) {
        // Not expected on a sound soup; the incremental builder then decides as it always did.
        SoupBuilder quick(sound, report, false);
        built = runBuilder(quick, mesh);
        removed = quick.removedVertices();
    }
    if (!built) {
        SoupBuilder careful(sound, report, true);
        built = runBuilder(careful, mesh);
        removed = careful.removedVertices();
    }
    if (built && hasNonManifoldVertex(mesh)) {
        mesh.clearMesh();
        built = false;
    }
    if (!built) {
        report.error = "the mesh could not be built";
        return false;
    }
    if (copies > 0)
        std::cerr << "LoadMesh: " << copies << " points where separate fans of facets meet were duplicated\n";
    reportRemoved(sound, mesh, removed);
    mesh.setPureDegreeFlags();
    return true;
}

bool readWholeFile(const std::string& path, std::string& data, bool* opened)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (opened)
        *opened = file != nullptr;
    if (!file)
        return false;
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return false;
    }
    data.clear();
    bool ok = true;
    try {
        reserveHugePages(data, static_cast<std::size_t>(info.st_size));
        char buffer[1 << 16];
        for (;;) {
            const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
            data.append(buffer, n);
            if (n < sizeof buffer) {
                ok = !std::ferror(file);
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        data.clear();
        data.shrink_to_fit();
        ok = false;
        errno = ENOMEM;
    }
    const int saved = errno;
    std::fclose(file);
    errno = saved;
    return ok;
}

namespace {

// The framework's cause codes for a file that cannot be opened or read.
int fileErrorCause(int error)
{
    switch (error) {
        case ENOENT: return 2;   // file not found
        case ENOTDIR:
        case ENAMETOOLONG: return 3;  // bad path
        case EMFILE:
        case ENFILE: return 4;   // too many open files
        case EACCES:
        case EPERM:
        case EISDIR: return 5;   // access denied
        default: return 1;       // generic
    }
}

void reportSkipped(const std::string& path, const MeshReadReport& report)
{
    if (report.skipped.empty())
        return;
    for (const std::string& s : report.skipped)
        std::cerr << "LoadMesh: " << path << ", " << s << "\n";
    if (report.skipped.size() == 1)
        showWarningMessage("LoadMesh: %s, %s; the facet was skipped.", path.c_str(), report.skipped[0].c_str());
    else
        showWarningMessage("LoadMesh: %s, %s; %zu facets were skipped (listed on the console).", path.c_str(),
                           report.skipped[0].c_str(), report.skipped.size());
}

}  // namespace

namespace {

bool supportedExtension(const std::string& extension)
{
    if (extension == "off" || extension == "obj" || extension == "wrl")
        return true;
    frameworkMessageBox("LoadMesh: extension not supported");
    return false;
}

// Parses and builds the file's bytes; `extension` is one of the supported ones.
bool loadMeshBytes(std::string& data, const std::string& path, const std::string& extension,
                   Enriched_polyhedron*& mesh, bool normalize, double factor, bool buffers);

bool loadMeshFile(const std::string& path, Enriched_polyhedron*& mesh, bool normalize, double factor, bool buffers)
{
    std::cout << "#Loading from: " << path << "\n" << std::flush;
    const std::string extension = getFileExtension(path);
    if (!supportedExtension(extension))
        return false;
    std::string data;
    bool opened = false;
    if (!readWholeFile(path, data, &opened)) {
        if (errno == ENOMEM)
            frameworkMessageBox("insuffisant memory");
        else if (extension == "wrl" && opened)
            frameworkMessageBox(platform::formatString("Error during reading %d", fileErrorCause(errno)));
        else if (extension == "wrl")
            frameworkMessageBox(platform::formatString("File could not be opened %d", fileErrorCause(errno)));
        else
            frameworkMessageBox(platform::formatString("LoadMesh: cannot open file %s", path.c_str()));
        return false;
    }
    return loadMeshBytes(data, path, extension, mesh, normalize, factor, buffers);
}

bool loadMeshBytes(std::string& data, const std::string& path, const std::string& extension,
                   Enriched_polyhedron*& mesh, bool normalize, double factor, bool buffers)
{
    MeshSoup soup;
    MeshReadReport report;
    bool parsed = false;
    if (extension == "off")
        parsed = parseOff(data, soup, report);
    else if (extension == "obj")
        parsed = parseObj(data, soup, report);
    else
        parsed = parseWrl(data, soup, report);
    std::string().swap(data);
    if (!parsed) {
        if (report.standalone)
            frameworkMessageBox(report.error);
        else if (report.errorLine > 0)
            frameworkMessageBox(platform::formatString("LoadMesh: %s, %s", path.c_str(), report.error.c_str()));
        else
            frameworkMessageBox(platform::formatString("LoadMesh: %s: %s", path.c_str(), report.error.c_str()));
        return false;
    }
    auto built = std::make_unique<Enriched_polyhedron>();
    if (!buildMesh(soup, *built, report)) {
        reportSkipped(path, report);
        frameworkMessageBox(platform::formatString("LoadMesh: %s: %s", path.c_str(), report.error.c_str()));
        return false;
    }
    MeshSoup().points.swap(soup.points);
    reportSkipped(path, report);
    if (built->size_of_facets() == 0) {
        frameworkMessageBox(platform::formatString("LoadMesh: %s holds no facets", path.c_str()));
        return false;
    }

    Enriched_polyhedron& m = *built;
    m.m_name = path;
    if (normalize)
        m.normalize(factor);
    else
        m.computeBoundingBox();
    // buildMesh set the pure-degree flags. The builder made every item with tag 0. Numbering builds
    // the handle arrays too.
    m.indexAndCountTopology();
    showMeshStatistics(&m, false, false);
    m.computeNormals();
    if (buffers)
        m.buildVertexBuffers(true);
    mesh = built.release();
    return true;
}

}  // namespace

bool LoadMesh(const std::string& path, Enriched_polyhedron*& mesh, bool normalize, double factor, bool buffers)
{
    try {
        return loadMeshFile(path, mesh, normalize, factor, buffers);
    } catch (const std::bad_alloc&) {
        frameworkMessageBox("insuffisant memory");
    } catch (const std::exception& e) {
        frameworkMessageBox(platform::formatString("LoadMesh: %s: %s", path.c_str(), e.what()));
    }
    return false;
}

bool LoadMeshFromMemory(std::string data, const std::string& path, Enriched_polyhedron*& mesh, bool normalize,
                        double factor, bool buffers)
{
    try {
        const std::string extension = getFileExtension(path);
        return supportedExtension(extension) && loadMeshBytes(data, path, extension, mesh, normalize, factor, buffers);
    } catch (const std::bad_alloc&) {
        frameworkMessageBox("insuffisant memory");
    } catch (const std::exception& e) {
        frameworkMessageBox(platform::formatString("LoadMesh: %s: %s", path.c_str(), e.what()));
    }
    return false;
}
