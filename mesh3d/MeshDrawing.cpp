/*
 * Draws an Enriched_polyhedron with fixed-function OpenGL, from buffer objects or with
 * immediate-mode calls and display lists, plus overlays for picked vertices, edges and facets,
 * boundary loops, normals and the bounding box. MeshGLObjects holds the GL names: three buffers
 * and several display lists tied to one mesh pointer and its vertexBufferVersion. sync must run
 * before anything draws from them; it re-uploads when the mesh or version changes and deletes
 * lists compiled from older geometry. Overlays push attributes and pop them afterwards, so the
 * caller's GL state comes back unchanged.
 */
#include "mesh3d/MeshDrawing.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "support/PseudoColor.h"
#include "mesh3d/core/EnrichedPolyhedron.h"

namespace {

// Null when no context is current; callers then do nothing.
QOpenGLFunctions* glFunctions()
{
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    return ctx ? ctx->functions() : nullptr;
}

// The name is zeroed even when no context is current, so the list is recompiled next time rather
// than called by a stale name.
void deleteList(GLuint& list)
{
    if (list && hasCurrentGLContext())
        glDeleteLists(list, 1);
    list = 0;
}

template <class P>
void vertex(const P& p)
{
    glVertex3d(p.x(), p.y(), p.z());
}

}  // namespace

// ---- MeshGLObjects

MeshGLObjects::~MeshGLObjects()
{
    // Without a current context the GL names are left undeleted.
    if (hasCurrentGLContext())
        release();
}

// Returns to the never-synced state, so the next sync uploads everything again.
void MeshGLObjects::release()
{
    if (QOpenGLFunctions* f = glFunctions()) {
        GLuint buffers[3] = {m_position, m_normal, m_index};
        for (GLuint b : buffers)
            if (b)
                f->glDeleteBuffers(1, &b);
    }
    m_position = m_normal = m_index = 0;
    m_indexCount = 0;
    m_mesh = nullptr;
    // With m_position zeroed, the next sync cannot take its early return whatever version the mesh
    // reports.
    m_version = ~0u;
    dropLists();
    // The sphere list does not depend on geometry, so only a full release deletes it; dropLists
    // keeps it.
    deleteList(m_sphereList);
}

void MeshGLObjects::dropLists()
{
    deleteList(m_texturedList);
    deleteList(m_normalList);
    deleteList(m_edgesList);
    // Makes any comparison with the mesh's m_texCoordVersion fail, so the textured list gets
    // rebuilt.
    m_texturedVersion = ~0u;
}

bool MeshGLObjects::sync(Enriched_polyhedron& mesh)
{
    QOpenGLFunctions* f = glFunctions();
    if (!f)
        return false;
    // A different mesh releases all names first, so buffers holding the previous mesh are never
    // drawn for this one.
    if (&mesh != m_mesh) {
        release();
        m_mesh = &mesh;
    }
    // A mesh without facets gets no slot arrays, which leaves an empty upload and indexCount 0.
    if (mesh.slotCount() == 0 && mesh.size_of_facets() > 0)
        mesh.buildVertexBuffers(true);
    if (m_version == mesh.vertexBufferVersion() && m_position)
        return true;
    // Names are made once and reused; glBufferData replaces their storage on every upload.
    if (!m_position)
        f->glGenBuffers(1, &m_position);
    if (!m_normal)
        f->glGenBuffers(1, &m_normal);
    if (!m_index)
        f->glGenBuffers(1, &m_index);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_position);
    // Sizes are in bytes: 300 doubles upload as 2400 bytes.
    f->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.m_slotPositions.size() * sizeof(double)),
                    mesh.m_slotPositions.data(), GL_STATIC_DRAW);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_normal);
    f->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.m_slotNormals.size() * sizeof(double)),
                    mesh.m_slotNormals.data(), GL_STATIC_DRAW);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_index);
    f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.m_triangleIndices.size() * sizeof(unsigned)),
                    mesh.m_triangleIndices.data(), GL_STATIC_DRAW);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Three indices per triangle; glDrawElements draws this many.
    m_indexCount = static_cast<int>(mesh.m_triangleIndices.size());
    m_version = mesh.vertexBufferVersion();
    // Lists made from the old geometry are stale now.
    deleteList(m_normalList);
    deleteList(m_edgesList);
    deleteList(m_texturedList);
    // The textured list was just deleted, so its version must not match any more.
    m_texturedVersion = ~0u;
    return true;
}

// ---- drawing

void applyMaterial(Enriched_polyhedron& mesh)
{
    applyRenderStyle(mesh.m_renderStyle);
}

namespace {

// Needs a prior successful sync. With a buffer bound, the null pointers are offset 0 into it, read
// as packed triples of doubles. The element buffer stays bound for glDrawElements.
void bindArrays(QOpenGLFunctions* f, MeshGLObjects& gl)
{
    f->glBindBuffer(GL_ARRAY_BUFFER, gl.positionBuffer());
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_DOUBLE, 0, nullptr);
    f->glBindBuffer(GL_ARRAY_BUFFER, gl.normalBuffer());
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_DOUBLE, 0, nullptr);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer());
}

// Bindings return to zero so later client-array calls with real pointers are not taken as buffer
// offsets.
void unbindArrays(QOpenGLFunctions* f)
{
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace

void drawVertexBuffers(Enriched_polyhedron& mesh, MeshGLObjects& gl)
{
    QOpenGLFunctions* f = glFunctions();
    // Nothing is drawn without a context, when sync fails, or with no indices.
    if (!f || !gl.sync(mesh) || gl.indexCount() == 0)
        return;
    bindArrays(f, gl);
    glDrawElements(GL_TRIANGLES, gl.indexCount(), GL_UNSIGNED_INT, nullptr);
    unbindArrays(f);
}

void drawVertexBuffersWithEdges(Enriched_polyhedron& mesh, MeshGLObjects& gl)
{
    QOpenGLFunctions* f = glFunctions();
    if (!f || !gl.sync(mesh) || gl.indexCount() == 0)
        return;
    bindArrays(f, gl);
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glColor3ub(78, 78, 78);
    // First pass: the same triangles as unlit dark-grey lines; the second pass fills them with
    // lighting on.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(1.3f);
    glDrawElements(GL_TRIANGLES, gl.indexCount(), GL_UNSIGNED_INT, nullptr);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LIGHTING);
    glDrawElements(GL_TRIANGLES, gl.indexCount(), GL_UNSIGNED_INT, nullptr);
    glPopAttrib();
    unbindArrays(f);
}

// Must be called between glBegin(GL_TRIANGLES) and glEnd. Emits three corners starting at the
// facet's halfedge, so it expects triangle facets. Flat shading sends one facet normal, smooth
// shading a normal per corner.
void drawFacet(const Enriched_polyhedron& mesh, int facet, bool smooth, bool useNormals, bool useTexCoords)
{
    const auto f = mesh.m_facetHandles[facet];
    if (useNormals && !smooth)
        glNormal3d(f->normal().x(), f->normal().y(), f->normal().z());
    auto h = f->halfedge();
    for (int k = 0; k < 3; ++k, h = h->next()) {
        if (useNormals && smooth)
            glNormal3d(h->cornerNormal().x(), h->cornerNormal().y(), h->cornerNormal().z());
        if (useTexCoords)
            glTexCoord2d(h->vertex()->u(), h->vertex()->v());
        vertex(h->vertex()->point());
    }
}

void drawFacets(const Enriched_polyhedron& mesh, bool smooth, bool useNormals, bool useTexCoords)
{
    // A single glBegin/glEnd pair covers every facet.
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < static_cast<int>(mesh.m_facetHandles.size()); ++i)
        drawFacet(mesh, i, smooth, useNormals, useTexCoords);
    glEnd();
}

void drawWithEdges(const Enriched_polyhedron& mesh, bool smooth, bool useTexCoords)
{
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glEnable(GL_LIGHTING);
    drawFacets(mesh, smooth, true, useTexCoords);
    glDisable(GL_LIGHTING);
    glColor3f(0.45f, 0.45f, 0.45f);
    glLineWidth(1.3f);
    glBegin(GL_LINES);
    for (const auto& f : mesh.m_facetHandles) {
        auto h = f->halfedge();
        const auto start = h;
        // Each halfedge of the facet gives one segment, so an interior edge is emitted twice, once
        // from each of its facets.
        do {
            vertex(h->vertex()->point());
            vertex(h->opposite()->vertex()->point());
            h = h->next();
        } while (h != start);
    }
    glEnd();
    glPopAttrib();
}

void drawWithEdges(Enriched_polyhedron& mesh, MeshGLObjects& gl, bool smooth, bool useTexCoords)
{
    // sync runs first because it deletes the edges list after a geometry change; the check below
    // then recompiles it. smooth and useTexCoords are fixed when the list compiles and ignored
    // while it exists.
    gl.sync(mesh);
    if (!gl.m_edgesList) {
        gl.m_edgesList = glGenLists(1);
        glNewList(gl.m_edgesList, GL_COMPILE);
        drawWithEdges(mesh, smooth, useTexCoords);
        glEndList();
    }
    glCallList(gl.m_edgesList);
}

void drawPickedVertices(const Enriched_polyhedron& mesh, MeshGLObjects& gl, float radius, const PixelScale& pixels)
{
    if (mesh.m_pickedVertices.empty())
        return;
    // Compiled once as a unit sphere and scaled per vertex.
    if (!gl.m_sphereList) {
        GLUquadric* q = gluNewQuadric();
        gl.m_sphereList = glGenLists(1);
        glNewList(gl.m_sphereList, GL_COMPILE);
        gluSphere(q, 1.0, 20, 20);
        glEndList();
        gluDeleteQuadric(q);
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glDisable(GL_BLEND);
    for (int id : mesh.m_pickedVertices) {
        // Ids outside the vertex list are skipped.
        if (id < 0 || id >= static_cast<int>(mesh.m_vertexHandles.size()))
            continue;
        const auto& p = mesh.m_vertexHandles[id]->point();
        glPushMatrix();
        glTranslatef(static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z()));
        // With radius 5 and pixels.at giving 0.01 at p, the sphere has radius 0.05 in model units.
        const double r = radius * pixels.at({p.x(), p.y(), p.z()});
        glScaled(r, r, r);
        glCallList(gl.m_sphereList);
        glPopMatrix();
    }
    glPopAttrib();
}

void drawPickedEdges(const Enriched_polyhedron& mesh)
{
    if (mesh.m_pickedEdges.empty())
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.25f, 0.87f, 0.15f);
    glLineWidth(3.5f);
    glBegin(GL_LINES);
    for (int id : mesh.m_pickedEdges) {
        // Ids index halfedges; the segment joins the halfedge's two end vertices.
        if (id < 0 || id >= static_cast<int>(mesh.m_halfedgeHandles.size()))
            continue;
        const auto h = mesh.m_halfedgeHandles[id];
        vertex(h->vertex()->point());
        vertex(h->opposite()->vertex()->point());
    }
    glEnd();
    glPopAttrib();
}

void drawPickedFacets(const Enriched_polyhedron& mesh, bool smooth, bool useNormals)
{
    if (mesh.m_pickedFacets.empty())
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    const float c[4] = {0.85f, 0.6f, 0.1f, 0.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c);
    glPolygonMode(GL_FRONT, GL_FILL);
    // Front faces are filled and back faces outlined.
    glPolygonMode(GL_BACK, GL_LINE);
    glBegin(GL_TRIANGLES);
    for (int id : mesh.m_pickedFacets)
        if (id >= 0 && id < static_cast<int>(mesh.m_facetHandles.size()))
            drawFacet(mesh, id, smooth, useNormals, false);
    glEnd();
    glPopAttrib();
}

void drawBoundaryLoops(const Enriched_polyhedron& mesh, CPseudoColorRGB& map)
{
    const std::size_t n = mesh.m_boundaryLoops.size();
    if (n == 0)
        return;
    map.setValueRange(0.0, 1.0);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glLineWidth(1.8f);
    glPointSize(3.6f);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c[3] = {0x66, 0x66, 0x66};
        // Loop i takes the colour at (i + 1) / n: with n = 4 that is 0.25, 0.5, 0.75 and 1.0. It
        // stays grey when the map has no colour function.
        if (map.m_pfnColorBytes)
            map.colorBytes(c, static_cast<double>(i + 1) / static_cast<double>(n));
        glColor3ub(c[0], c[1], c[2]);
        // Each loop is drawn twice, as a closed line and as points at its vertices.
        for (GLenum mode : {GLenum(GL_LINE_LOOP), GLenum(GL_POINTS)}) {
            glBegin(mode);
            for (int id : mesh.m_boundaryLoops[i])
                if (id >= 0 && id < static_cast<int>(mesh.m_vertexHandles.size()))
                    vertex(mesh.m_vertexHandles[id]->point());
            glEnd();
        }
    }
    glPopAttrib();
}

void buildNormalVectorList(const Enriched_polyhedron& mesh, MeshGLObjects& gl, double length, const PixelScale& pixels)
{
    deleteList(gl.m_normalList);
    // The scale and length are stored so drawNormalVectors can tell when this list no longer
    // matches.
    gl.m_normalScale = pixels;
    gl.m_normalLength = length;
    gl.m_normalList = glGenLists(1);
    glNewList(gl.m_normalList, GL_COMPILE);
    glBegin(GL_LINES);
    for (const auto& v : mesh.m_vertexHandles) {
        const auto& p = v->point();
        const auto& n = v->normal();
        // Each segment runs from p along the normal for length × pixels.at(p).
        const double a = length * pixels.at({p.x(), p.y(), p.z()});
        glVertex3d(p.x(), p.y(), p.z());
        glVertex3d(p.x() + a * n.x(), p.y() + a * n.y(), p.z() + a * n.z());
    }
    glEnd();
    glEndList();
}

void drawNormalVectors(const Enriched_polyhedron& mesh, MeshGLObjects& gl, double length, const PixelScale& pixels)
{
    const PixelScale& s = gl.m_normalScale;
    // Rebuilds when there is no list, or when the length or the scale's offset or gradient has
    // changed.
    if (!gl.m_normalList || gl.m_normalLength != length || s.offset != pixels.offset || s.gradient != pixels.gradient)
        buildNormalVectorList(mesh, gl, length, pixels);
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_HINT_BIT);
    glCallList(gl.m_normalList);
    glPopAttrib();
}

void buildTexturedList(Enriched_polyhedron& mesh, MeshGLObjects& gl, bool smooth, bool useNormals, bool useTexCoords)
{
    // sync comes before compiling because a geometry change would make sync delete the new list.
    gl.sync(mesh);
    deleteList(gl.m_texturedList);
    gl.m_texturedList = glGenLists(1);
    glNewList(gl.m_texturedList, GL_COMPILE);
    drawFacets(mesh, smooth, useNormals, useTexCoords);
    glEndList();
    // Callers compare this with the mesh's m_texCoordVersion to decide whether to rebuild.
    gl.m_texturedVersion = mesh.m_texCoordVersion;
}

void drawBoundingBox(const Enriched_polyhedron& mesh)
{
    const BoxDrawing& box = mesh.greyBoxDrawing();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glColor3f(0.75f, 0.75f, 0.75f);
    glLineWidth(4.0f);
    glBegin(GL_LINES);
    for (const BoxSegment& s : box.marks) {
        glVertex3dv(s.a.data());
        glVertex3dv(s.b.data());
    }
    glEnd();
    glLineWidth(1.0f);
    // The stipple factor 2 stretches each bit of the pattern over two pixels; the marks above are
    // drawn solid and thicker.
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(2, 0x1C47);
    glBegin(GL_LINES);
    for (const BoxSegment& s : box.edges) {
        glVertex3dv(s.a.data());
        glVertex3dv(s.b.data());
    }
    glEnd();
    glPopAttrib();
}
