#pragma once
// Enriched_polyhedron: the mesh of the 3D document. A CGAL halfedge polyhedron on doubles whose
// items (EnrichedItems.h) carry numbering, tags, normals and measures, plus the mesh-wide data:
// bounding box and normalisation, picked elements, handle arrays, boundary data, the counts the
// status bar shows, a saved copy of the positions and the vertex buffers.
//
// The class is headless: the vertex buffers and the bounding-box drawings are plain data here;
// the 3D view uploads or draws them in its own GL context (vertexBufferVersion() tells it when
// the data changed).
//
// How the class is spread over files:
//   EnrichedPolyhedron.cpp  construction, box, normalisation, numbering, handle arrays, tags,
//                           saved points, Mesh_Cloner
//   MeshNormals.cpp         facet, vertex and corner normals and the per-item measures
//   MeshTopology.cpp        components, boundary loops, status-bar statistics
//   MeshBuffers.cpp         vertex buffers
//   MeshWriters.cpp         writeObj, writePly2 and the OFF and VRML writers (MeshFiles.h)
//
// Failures are reported, never thrown: no exception leaves a public method.
#include <CGAL/Modifier_base.h>
#include <CGAL/Polyhedron_3.h>

#include <array>
#include <string>
#include <vector>

#include "mesh3d/core/EnrichedItems.h"
#include "mesh3d/core/MeshItemPool.h"
#include "mesh3d/core/RenderStyle.h"

// One line segment of a bounding-box drawing.
struct BoxSegment {
    std::array<double, 3> a;
    std::array<double, 3> b;
};

// The two drawings of the bounding box, as the view draws them: `marks` are short segments at
// the 8 corners along the 3 box edges meeting there (lighting off); the framed drawing adds the
// 12 box edges between its marks (line width 1, stippled with factor 2 and pattern 0x1C47).
struct BoxDrawing {
    std::vector<BoxSegment> marks;  // 24 segments
    std::vector<BoxSegment> edges;  // 12 segments (framed drawing only)
};

// The items come from MeshItemPool (MeshItemPool.h).
class Enriched_polyhedron
    : public CGAL::Polyhedron_3<Enriched_kernel, Enriched_items, CGAL::HalfedgeDS_default, MeshItemAllocator<int>> {
public:
    using Base = CGAL::Polyhedron_3<Enriched_kernel, Enriched_items, CGAL::HalfedgeDS_default, MeshItemAllocator<int>>;
    using Point = Enriched_kernel::Point_3;
    using Vector = Enriched_kernel::Vector_3;

    Enriched_polyhedron();
    virtual ~Enriched_polyhedron();
    // Copies go through Mesh_Cloner (handle arrays must never point into another mesh).
    Enriched_polyhedron(const Enriched_polyhedron&) = delete;
    Enriched_polyhedron& operator=(const Enriched_polyhedron&) = delete;

    // Empties the halfedge structure and everything derived from it (keeps name, fit size,
    // normalisation and normal weighting).
    void clearMesh();

    // --- bounding box and normalisation ---
    void computeBoundingBox();  // a mesh without vertices keeps its box
    // factor 0: centre and fit the largest box side to m_fitSize (a box without extent keeps
    // the scale 1); otherwise centre and scale by `factor`.
    void normalize(double factor);
    // Moves every point back to the coordinates it had before the last normalisation.
    void denormalize();
    // The point's coordinates before the last normalisation (the mesh is not changed).
    Point denormalizedPoint(const Point& p) const;
    void buildBoxLists();
    const BoxDrawing& whiteBoxDrawing() const { return m_boxWhite; }  // marks of length s/5
    const BoxDrawing& greyBoxDrawing() const { return m_boxGrey; }    // marks s/7 and edges

    // --- numbering and handles ---
    // Numbers vertices, halfedges and facets in list order, splits the vertices into boundary
    // and interior ones, and (re)builds the handle arrays.
    void indexItems();
    // Numbers the mesh unless its numbering and handle arrays match its item counts.
    void ensureIndexed();
    void buildHandleArrays();
    bool isPureDegree(unsigned degree) const;  // true for a mesh without facets
    void setPureDegreeFlags();
    void setVertexTags(int tag);
    void setHalfedgeTags(int tag);
    void setFacetTags(int tag);
    // First border halfedge / facet in list order whose tag equals `tag`; null handle if none.
    Halfedge_handle findBorderHalfedgeWithTag(int tag);
    Facet_handle findFacetWithTag(int tag);
    static bool isBoundaryVertex(Vertex_const_handle v);

    // --- normals and measures (MeshNormals.cpp) ---
    void computeFacetNormals();
    void computeEdgeVectors();
    void computeEdgeLengths();
    void computeFacetAreas();
    void computeHalfedgeAngles();
    void computeVertexNormals(int weighting);
    void computeCornerNormals();
    void computeNormals();

    // --- topology (MeshTopology.cpp) ---
    int countComponents();  // sets every facet tag to 1; keeps the count in m_componentCount
    int countBoundaries();  // rebuilds m_boundaryLoops; keeps the count in m_boundaryCount
    // indexItems, countComponents and countBoundaries, with one pass over each item list.
    void indexAndCountTopology();

    // --- vertex buffers (MeshBuffers.cpp) ---
    // Fills the slot positions and normals (three doubles per slot), the slot vertex and corner
    // ids and, with `withIndexBuffer`, the triangle indices (facets fan-triangulated from their
    // first corner). Numbers the mesh first when it is not numbered. Vertex tags are left alone.
    void buildVertexBuffers(bool withIndexBuffer);
    int slotCount() const { return static_cast<int>(m_slotVertexIds.size()); }
    int triangleCount() const { return static_cast<int>(m_triangleIndices.size() / 3); }
    // Grows by one at every buildVertexBuffers: the view re-uploads when it differs from its copy.
    unsigned vertexBufferVersion() const { return m_bufferVersion; }

    // --- saved points ---
    void saveOriginalPoints();
    // Every vertex becomes R times its saved point (R by rows); nothing without saved points.
    void rotateSavedPoints(const double R[3][3]);

    // --- files (MeshWriters.cpp); false when the file could not be written ---
    bool writeObj(const char* path, int base) const;
    bool writePly2(const char* path) const;

    // Picked elements (vertex, facet and halfedge indices; each listed item has tag bit 0x10).
    std::vector<int> m_pickedVertices;
    std::vector<int> m_pickedFacets;
    std::vector<int> m_pickedEdges;

    // How the 3D view draws the mesh (the view copies its settings in before every paint).
    RenderStyle m_renderStyle;
    // Grows whenever the texture coordinates (u, v) change: the view rebuilds its textured drawing.
    unsigned m_texCoordVersion = 0;

    std::string m_name;  // path of the file the mesh was read from
    double m_boxMin[3] = {0.0, 0.0, 0.0};
    double m_boxMax[3] = {0.0, 0.0, 0.0};
    double m_scale = 1.0;  // scale of the last normalisation
    double m_center[3] = {0.0, 0.0, 0.0};
    bool m_normalized = false;
    double m_fitSize = 5.0;

    bool m_indexed = false;
    bool m_handleArraysBuilt = false;
    bool m_allQuads = false;
    bool m_allTriangles = false;

    // Vertex buffers. Corner ids: facet i's corners are m_facetCornerStart[i] + k for k from 0
    // (3i + k on a triangle mesh); m_facetCornerStart has one more entry than there are facets.
    std::vector<int> m_facetCornerStart;
    std::vector<int> m_cornerSlots;     // buffer slot of each corner
    std::vector<int> m_slotVertexIds;   // vertex index of each slot
    std::vector<int> m_slotCornerIds;   // the corner that made each slot
    std::vector<double> m_slotPositions;
    std::vector<double> m_slotNormals;
    std::vector<unsigned> m_triangleIndices;  // three slots per triangle

    std::vector<Point> m_savedPoints;
    bool m_pointsSaved = false;

    std::vector<Vertex_handle> m_vertexHandles;
    std::vector<Facet_handle> m_facetHandles;
    std::vector<Halfedge_handle> m_halfedgeHandles;

    bool m_edgeVectorsDone = false;
    bool m_edgeLengthsDone = false;
    bool m_areasDone = false;
    bool m_anglesDone = false;
    int m_normalWeighting = 0;  // 0 equal weights, 1 area, 2 angle

    std::vector<int> m_boundaryVertexIds;
    std::vector<int> m_interiorVertexIds;
    std::vector<std::vector<int>> m_boundaryLoops;  // vertex indices of each boundary loop

    int m_componentCount = 0;
    int m_boundaryCount = 0;

private:
    void emptyHandleArrays();
    void indexVertices();
    void numberBoundaryAndInteriorVertices();
    int traceBoundaryLoops(const std::vector<Halfedge_handle>& border);
    Vector vertexNormal(Halfedge_handle start, int weighting) const;
    void computeCornerNormals(bool withVertexNormals, int weighting);

    BoxDrawing m_boxWhite;
    BoxDrawing m_boxGrey;
    unsigned m_bufferVersion = 0;
};

// Rebuilds a copy of a source mesh in an empty halfedge structure: the source's points in list
// order and every facet with all its corners, so the copy numbers its items as the source does.
// The texture coordinates (u, v) come along.
class Mesh_Cloner : public CGAL::Modifier_base<Enriched_polyhedron::HalfedgeDS> {
public:
    explicit Mesh_Cloner(const Enriched_polyhedron& source) : m_source(source) {}
    void operator()(Enriched_polyhedron::HalfedgeDS& hds) override;

private:
    const Enriched_polyhedron& m_source;
};

// A new mesh copied from `source` (Mesh_Cloner), named, numbered and with its handle arrays,
// normalisation state and normals.
Enriched_polyhedron* cloneMesh(const Enriched_polyhedron& source);

// Status-bar texts (panes 3 to 7) for the mesh: components, counts, boundaries, genus, box
// minimum. The counts are recounted when asked, else the mesh's last counts are shown. Does
// nothing without a status bar.
void showMeshStatistics(Enriched_polyhedron* mesh, bool recountComponents, bool recountBoundaries);
// The texts showMeshStatistics puts in panes 3 to 7 (from the mesh's kept counts).
std::array<std::string, 5> meshStatisticsTexts(const Enriched_polyhedron& mesh);
// printf-style progress text in status pane 0 (at most 255 characters).
void showStatusText(const char* format, ...) __attribute__((format(printf, 1, 2)));
