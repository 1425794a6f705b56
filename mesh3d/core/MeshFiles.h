#pragma once
// Mesh files: the readers (OFF, Wavefront OBJ, VRML 2.0 indexed face sets), the writers (OFF,
// VRML 2.0, OBJ, PLY2) and LoadMesh, which turns a file into a prepared Enriched_polyhedron.
//
// Every reader works on the whole file in memory and parses numbers with std::from_chars, so
// files read the same under every locale; every writer writes in the classic "C" form.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class Enriched_polyhedron;

// A mesh as a file describes it: points and facets (zero-based corner indices, resolved and
// range-checked by the parser), with the line each facet came from.
struct MeshSoup {
    std::vector<double> points;            // x, y, z per point
    std::vector<std::size_t> corners;      // corner indices of all facets, one after the other
    std::vector<std::size_t> facetEnds;    // end of each facet in `corners`
    std::vector<int> facetLines;           // line of each facet in the file
    std::size_t pointCount() const { return points.size() / 3; }
    std::size_t facetCount() const { return facetEnds.size(); }
};

// What a reader found wrong. `error` stops the load (nothing is built); skipped facets are
// listed in `skipped` ("line N: reason") and the rest of the mesh is built.
struct MeshReadReport {
    std::string error;        // "line N: reason" (errorLine > 0), a reason, or a whole message
    int errorLine = 0;
    bool standalone = false;  // `error` is a whole message of its own
    std::vector<std::string> skipped;
    int firstSkippedLine = 0;
    void fail(int line, const std::string& reason);
    void skip(int line, const std::string& reason);
};

// The parsers (false with report.error set on a fatal error).
bool parseOff(std::string_view data, MeshSoup& soup, MeshReadReport& report);
bool parseObj(std::string_view data, MeshSoup& soup, MeshReadReport& report);
// The VRML reader's own texts ("WRL Parsing: not version2.0", "WRL_parser: point not found!",
// ...) go into report.error as standalone messages.
bool parseWrl(std::string_view data, MeshSoup& soup, MeshReadReport& report);

// Builds the soup into the (empty) mesh with CGAL's incremental builder: facets that cannot
// join the surface (a non-manifold edge, an orientation against a neighbour) are skipped and
// reported; a point where separate fans of facets meet gets one copy per fan; points no facet
// uses are removed; the mesh's pure-degree flags are set. On a failure of the builder itself the
// mesh is left empty and false is returned.
bool buildMesh(const MeshSoup& soup, Enriched_polyhedron& mesh, MeshReadReport& report);

// Reads a whole file; false (and errno kept) when it cannot be opened or read; `opened` tells
// which of the two failed.
bool readWholeFile(const std::string& path, std::string& data, bool* opened = nullptr);

// Loads a mesh file (extension "off", "obj" or "wrl", any case): prints "#Loading from: <path>",
// builds a new mesh, names it, normalises it when asked (with `factor`, see
// Enriched_polyhedron::normalize), numbers it, counts its components and boundaries, shows its
// statistics, computes its normals and, when asked, its vertex buffers. On success `mesh`
// receives the new mesh (what it held before is not deleted: the caller's concern) and the
// result is true. On failure a message is shown, `mesh` is left as it was and the result is false.
bool LoadMesh(const std::string& path, Enriched_polyhedron*& mesh, bool normalize, double factor, bool buffers);
// LoadMesh on bytes already in memory: `path` names the mesh, stands for the file in messages and
// chooses the reader by its extension. Nothing is read from disk and "#Loading from: " is not printed.
bool LoadMeshFromMemory(std::string data, const std::string& path, Enriched_polyhedron*& mesh, bool normalize,
                        double factor, bool buffers);

// The writers. Positions are written as they were before the mesh's normalisation (OFF, VRML and
// OBJ); `rotation` (3 x 3 by rows, may be null) applies to the saved points of the VRML output.
// None of them changes the mesh. False when the file could not be written.
bool writeOffFile(const std::string& path, const Enriched_polyhedron& mesh);
bool writeWrlFile(const std::string& path, const Enriched_polyhedron& mesh, const double (*rotation)[3]);

// SaveMesh without the document: chooses the format by extension ("off", "wrl", "obj", "ply2"),
// shows the progress texts in status pane 0 and prints "model saved to : <path>" on success.
// Any other extension, or a file that cannot be written, shows a message and returns false.
bool saveMeshFile(const std::string& path, const Enriched_polyhedron* mesh, const double (*rotation)[3]);
