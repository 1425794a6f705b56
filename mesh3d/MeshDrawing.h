#pragma once
// OpenGL drawing of a mesh: material, vertex buffers, immediate facets, picked elements, boundary
// loops, normals and the bounding box. The mesh keeps its buffers as plain data; MeshGLObjects
// holds what one GL context made of them (buffer objects and display lists) and uploads again
// when the mesh's buffer version changes. Every function needs a current compatibility context.
#include <memory>

#include "mesh3d/core/PixelScale.h"
#include "mesh3d/core/RenderStyleGL.h"
#include "support/gl/GLHeaders.h"

class CPseudoColorRGB;
class Enriched_polyhedron;
class QOpenGLFunctions;
struct RenderStyle;

class MeshGLObjects {
public:
    MeshGLObjects() = default;
    ~MeshGLObjects();  // releases what it holds when a context is current
    MeshGLObjects(const MeshGLObjects&) = delete;
    MeshGLObjects& operator=(const MeshGLObjects&) = delete;

    // Deletes the buffers and lists (the context that made them must be current).
    void release();
    // Uploads the mesh's vertex buffers when they changed since the last upload (or when the mesh
    // is another one). Builds them first when the mesh has none. False without a context.
    bool sync(Enriched_polyhedron& mesh);
    // Forgets the lists made from the mesh's geometry (normals, textured, edges): the next draw
    // compiles them again.
    void dropLists();

    const Enriched_polyhedron* mesh() const { return m_mesh; }
    GLuint positionBuffer() const { return m_position; }
    GLuint normalBuffer() const { return m_normal; }
    GLuint indexBuffer() const { return m_index; }
    int indexCount() const { return m_indexCount; }

    GLuint m_texturedList = 0;
    unsigned m_texturedVersion = ~0u;  // texture-coordinate version the textured list was made from
    GLuint m_normalList = 0;
    PixelScale m_normalScale;    // the normal list's vectors are `m_normalLength` pixels of this scale
    double m_normalLength = 0.0;
    GLuint m_edgesList = 0;   // drawWithEdges
    GLuint m_sphereList = 0;  // unit sphere of the picked-vertex markers

private:
    const Enriched_polyhedron* m_mesh = nullptr;
    unsigned m_version = ~0u;
    GLuint m_position = 0;
    GLuint m_normal = 0;
    GLuint m_index = 0;
    int m_indexCount = 0;
};

// The mesh's render style (applyRenderStyle, RenderStyleGL.h, which also holds the lit material
// and the blending the view sets up on its own).
void applyMaterial(Enriched_polyhedron& mesh);
void drawVertexBuffers(Enriched_polyhedron& mesh, MeshGLObjects& gl);
void drawVertexBuffersWithEdges(Enriched_polyhedron& mesh, MeshGLObjects& gl);
// Immediate mode, inside a triangles batch: a facet's first three corners.
void drawFacet(const Enriched_polyhedron& mesh, int facet, bool smooth, bool useNormals, bool useTexCoords);
void drawFacets(const Enriched_polyhedron& mesh, bool smooth, bool useNormals, bool useTexCoords);
// Lit facets and grey edge lines, compiled once into a list per mesh version.
void drawWithEdges(Enriched_polyhedron& mesh, MeshGLObjects& gl, bool smooth, bool useTexCoords);
// The same in immediate mode (meshes that change between paints, such as the curve mesh).
void drawWithEdges(const Enriched_polyhedron& mesh, bool smooth, bool useTexCoords);
// Balls of `radius` pixels of the scale at each picked vertex (the default scale: model units).
void drawPickedVertices(const Enriched_polyhedron& mesh, MeshGLObjects& gl, float radius, const PixelScale& pixels = {});
void drawPickedEdges(const Enriched_polyhedron& mesh);
void drawPickedFacets(const Enriched_polyhedron& mesh, bool smooth, bool useNormals);
void drawBoundaryLoops(const Enriched_polyhedron& mesh, CPseudoColorRGB& map);
// The vertex normals as lines of `length` pixels of the scale at each vertex; the list is compiled
// again when the scale or the length changes.
void buildNormalVectorList(const Enriched_polyhedron& mesh, MeshGLObjects& gl, double length, const PixelScale& pixels);
void drawNormalVectors(const Enriched_polyhedron& mesh, MeshGLObjects& gl, double length, const PixelScale& pixels);
// Replaces the textured list by one compiled from drawFacets with these flags.
void buildTexturedList(Enriched_polyhedron& mesh, MeshGLObjects& gl, bool smooth, bool useNormals, bool useTexCoords);
// The grey bounding-box drawing (corner marks and stippled edges).
void drawBoundingBox(const Enriched_polyhedron& mesh);
