// Tessellation of polygons with holes through the GLU tessellator. The triangles are collected on
// the CPU in every case; OpenGL commands are issued only while a display list is being compiled,
// which needs a current context.
#include "polygon/Tessellation.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QOpenGLContext>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "support/Messages.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"

// These are the capacities of the contour buffer and of the hole rows; ensureTessCapacity raises
// them and resetTessellationState restores 300 and 50.
std::int32_t g_tessMaxContourVertices = 300;
std::int32_t g_tessMaxHoles = 50;
// All outer contours lie back to back here, with their lengths in g_tessOuterSizes. GLU is handed
// pointers into this buffer and into g_tessHoles as vertex data and uses them until the polygon
// ends, so neither may be resized between emitTessContours and finishTessellation.
std::vector<TessVertex> g_tessContour;
std::vector<std::vector<TessVertex>> g_tessHoles;
std::vector<std::int32_t> g_tessHoleSizes;
std::int32_t g_tessContourVertexCount = 0;
std::int32_t g_tessHoleCount = 0;
std::vector<std::int32_t> g_tessOuterSizes;
double g_tessNormal[3] = {0.0, 0.0, 1.0};
// 0 means no display list: either there is no context or glGenLists failed.
unsigned int g_tessListId = 0;
GLUtesselator* g_tessellator = nullptr;
bool g_tessArraysReady = false;
// Every three consecutive points form one triangle; the list is cleared at the start of each
// tessellation.
std::vector<Point3D> g_tessTriangles;

namespace {

// Vertices made by the combine callback; they must live until the polygon is ended.
std::deque<TessVertex> g_tessCombined;
// The primitive being received and its vertices.
GLenum g_tessPrimitive = GL_TRIANGLES;
// These are the pointers handed to the vertex callback, turned into triangles by the end callback.
std::vector<const TessVertex*> g_tessPrimitiveVertices;
// True while a display list is being compiled: only then are OpenGL commands issued.
bool g_tessCompiling = false;

bool hasCurrentContext()
{
    return QOpenGLContext::currentContext() != nullptr;
}

Point3D toPoint(const TessVertex* v)
{
    return Point3D(v->xyz[0], v->xyz[1], v->xyz[2]);
}

// GLU reports separate triangles, fans or strips; the type is kept for the end callback.
void GLAPIENTRY tessBeginCallback(GLenum type)
{
    g_tessPrimitive = type;
    g_tessPrimitiveVertices.clear();
    if (g_tessCompiling)
        glBegin(type);
}

void GLAPIENTRY tessVertexCallback(void* data)
{
    const TessVertex* v = static_cast<const TessVertex*>(data);
    g_tessPrimitiveVertices.push_back(v);
    if (g_tessCompiling) {
        // The normal is repeated before every vertex so that the compiled list carries it with
        // each one.
        glNormal3f(static_cast<float>(g_tessNormal[0]), static_cast<float>(g_tessNormal[1]),
                   static_cast<float>(g_tessNormal[2]));
        glVertex3dv(v->xyz);
    }
}

// Turns the primitive just received into separate triangles.
void GLAPIENTRY tessEndCallback()
{
    const auto& v = g_tessPrimitiveVertices;
    size_t m = v.size();
    // A fan v0..v4 gives (v0,v1,v2), (v0,v2,v3), (v0,v3,v4). In a strip every odd triangle swaps
    // its last two vertices, so i = 1 gives (v1,v3,v2) and all keep one winding. Leftover vertices
    // that do not fill a triangle add nothing, and neither do other primitive types.
    switch (g_tessPrimitive) {
        case GL_TRIANGLES:
            for (size_t i = 0; i + 2 < m; i += 3)
                for (size_t k = 0; k < 3; ++k)
                    g_tessTriangles.push_back(toPoint(v[i + k]));
            break;
        case GL_TRIANGLE_FAN:
            for (size_t i = 1; i + 1 < m; ++i) {
                g_tessTriangles.push_back(toPoint(v[0]));
                g_tessTriangles.push_back(toPoint(v[i]));
                g_tessTriangles.push_back(toPoint(v[i + 1]));
            }
            break;
        case GL_TRIANGLE_STRIP:
            for (size_t i = 0; i + 2 < m; ++i) {
                bool even = i % 2 == 0;
                g_tessTriangles.push_back(toPoint(v[i]));
                g_tessTriangles.push_back(toPoint(v[even ? i + 1 : i + 2]));
                g_tessTriangles.push_back(toPoint(v[even ? i + 2 : i + 1]));
            }
            break;
        default:
            break;
    }
    g_tessPrimitiveVertices.clear();
    if (g_tessCompiling)
        glEnd();
}

void GLAPIENTRY tessErrorCallback(GLenum code)
{
    // The callback only reports the error; it changes no state.
    const GLubyte* text = gluErrorString(code);
    std::fprintf(stderr, "[ERROR]: %s\n", text ? reinterpret_cast<const char*>(text) : "");
}

// Crossing contours: the new vertex is the crossing point itself.
void GLAPIENTRY tessCombineCallback(GLdouble coords[3], void* /*vertexData*/[4], GLfloat /*weight*/[4], void** outData)
{
    TessVertex v;
    v.xyz[0] = coords[0];
    v.xyz[1] = coords[1];
    v.xyz[2] = coords[2];
    // A deque keeps earlier elements in place as it grows, so the pointer handed back to GLU stays
    // valid; the weights are ignored, so a combined vertex carries only its position.
    g_tessCombined.push_back(v);
    *outData = &g_tessCombined.back();
}

// The number of 3D points of p that can be read as contour vertices: its vertex count, or fewer
// when the caller filled fewer 3D points (reported).
int usablePointCount(const CPolygon& p)
{
    int n = p.getVertexNum();
    int m = static_cast<int>(p.m_pts3D.size());
    // When fewer 3D points are stored than there are vertices, only the stored ones are read, so
    // no index goes past m_pts3D.
    if (m < n) {
        std::fprintf(stderr, "tessellation: a polygon of %d vertices has only %d 3D points; using those.\n", n, m);
        return m;
    }
    return n;
}

void copyPoints(const CPolygon& p, int count, TessVertex* out)
{
    for (int i = 0; i < count; ++i) {
        out[i].xyz[0] = p.m_pts3D[i].x;
        out[i].xyz[1] = p.m_pts3D[i].y;
        out[i].xyz[2] = p.m_pts3D[i].z;
    }
}

void fillHoles(const std::vector<const CPolygon*>& holes)
{
    // g_tessHoleCount must not exceed holes.size() or the rows of g_tessHoles, which
    // ensureTessCapacity has provided; a row that is too short grows to the needed size plus 100.
    for (int i = 0; i < g_tessHoleCount; ++i) {
        const CPolygon& h = *holes[i];
        int size = usablePointCount(h);
        g_tessHoleSizes[i] = size;
        if (static_cast<int>(g_tessHoles[i].size()) < size)
            g_tessHoles[i].resize(static_cast<size_t>(size) + 100);
        copyPoints(h, size, g_tessHoles[i].data());
    }
}

// Open outers are chained end to end into one contour, in list order (a point equal to the
// previous piece's last point is dropped); the chain stands where its first piece stood. Each
// closed outer is a contour of its own.
struct ContourPiece {
    const CPolygon* polygon = nullptr;
    int first = 0;  // first 3D point used
    int count = 0;  // 3D points used
};
struct OuterContour {
    std::vector<ContourPiece> pieces;
    int size = 0;
};

bool samePoint(const Point3D& a, const Point3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Example: open A (p, q, r), open B (r, s) and a closed C of 4 points give [A then B without its
// repeated r, size 4] and then [C]. Had B been (r, p), the chain would drop that final p and have
// size 3.
std::vector<OuterContour> outerContours(const std::vector<const CPolygon*>& outers)
{
    std::vector<OuterContour> contours;
    int chain = -1;                     // index of the open chain's contour, once it exists
    const Point3D* chainEnd = nullptr;  // last point of the chain so far
    const Point3D* chainStart = nullptr;
    for (const CPolygon* p : outers) {
        const int n = usablePointCount(*p);
        if (p->closed()) {
            contours.push_back(OuterContour{{ContourPiece{p, 0, n}}, n});
            continue;
        }
        // An empty open outer is skipped before it could start the chain, while an empty closed
        // outer still becomes a contour of size 0.
        if (n == 0)
            continue;
        if (chain < 0) {
            chain = static_cast<int>(contours.size());
            contours.emplace_back();
        }
        OuterContour& c = contours[static_cast<size_t>(chain)];
        // The comparison is exact, with no tolerance: only a bit-equal join point is dropped.
        const int first = chainEnd && samePoint(*chainEnd, p->m_pts3D[0]) ? 1 : 0;
        if (n - first > 0) {
            c.pieces.push_back(ContourPiece{p, first, n - first});
            c.size += n - first;
            chainEnd = &p->m_pts3D[static_cast<size_t>(n - 1)];
            if (!chainStart)
                chainStart = &p->m_pts3D[0];
        }
    }
    // A chain that comes back to its start point: the ring closes by itself.
    if (chain >= 0 && chainStart && chainEnd && chainStart != chainEnd && samePoint(*chainStart, *chainEnd)) {
        // The start and end pointers differ unless the chain is a single point. Dropping the
        // repeated start leaves GLU to close the ring, and at least one point is always kept.
        OuterContour& c = contours[static_cast<size_t>(chain)];
        if (c.size > 1) {
            --c.pieces.back().count;
            --c.size;
        }
    }
    return contours;
}

bool finiteInput(const std::vector<const CPolygon*>& outers, const std::vector<const CPolygon*>& holes, double nx,
                 double ny, double nz)
{
    // Every stored 3D point is checked, including those past the vertex count.
    auto finite = [](const CPolygon* p) {
        return std::all_of(p->m_pts3D.begin(), p->m_pts3D.end(), [](const Point3D& v) { return v.isFinite(); });
    };
    return std::isfinite(nx) && std::isfinite(ny) && std::isfinite(nz) &&
           std::all_of(outers.begin(), outers.end(), finite) && std::all_of(holes.begin(), holes.end(), finite);
}

unsigned int runTessellation(const std::vector<const CPolygon*>& outers, const std::vector<const CPolygon*>& holes,
                             double nx, double ny, double nz)
{
    // GLU would be handed NaN or infinite coordinates: nothing is tessellated.
    if (!finiteInput(outers, holes, nx, ny, nz)) {
        // Stale triangles are cleared so the caller finds none, and 0 is returned to mean no list.
        g_tessTriangles.clear();
        showWarningMessage("The polygon is not tessellated: a point or the normal has a coordinate that is not a "
                           "finite number.");
        return 0;
    }
    // This creates the tessellator and starts the display list (when there is a context) and the
    // GLU polygon; from here every path reaches finishTessellation.
    if (!CPolygon::tesslate_gl())
        return 0;

    const std::vector<OuterContour> contours = outerContours(outers);
    long long total = 0;
    for (const OuterContour& c : contours)
        total += c.size;
    // The sum is clamped so that it fits std::int32_t.
    g_tessContourVertexCount = static_cast<std::int32_t>(std::min<long long>(total, 2000000000LL));
    g_tessHoleCount = static_cast<std::int32_t>(holes.size());
    // The buffers grow here, before any vertex pointer is handed to GLU; growing them later would
    // move vertices GLU still refers to.
    ensureTessCapacity();

    g_tessOuterSizes.clear();
    // The pieces of one contour are copied back to back, and the contours follow in the order
    // emitTessContours reads them through g_tessOuterSizes.
    int offset = 0;
    for (const OuterContour& c : contours) {
        for (const ContourPiece& piece : c.pieces) {
            for (int i = 0; i < piece.count; ++i) {
                const Point3D& v = piece.polygon->m_pts3D[static_cast<size_t>(piece.first + i)];
                TessVertex& t = g_tessContour[static_cast<size_t>(offset + i)];
                t.xyz[0] = v.x;
                t.xyz[1] = v.y;
                t.xyz[2] = v.z;
            }
            offset += piece.count;
        }
        g_tessOuterSizes.push_back(c.size);
    }
    fillHoles(holes);

    g_tessNormal[0] = nx;
    g_tessNormal[1] = ny;
    g_tessNormal[2] = nz;
    // The normal sets GLU's projection plane and, kept in g_tessNormal, is also the normal
    // compiled into the list.
    gluTessNormal(g_tessellator, nx, ny, nz);

    emitTessContours();
    // This is the list id, 0 when there is no list; the triangles in g_tessTriangles are produced
    // either way.
    unsigned int list = g_tessListId;
    finishTessellation();
    return list;
}

}  // namespace

void resetTessellationState()
{
    // The capacities return to their starting values and the memory is released; g_tessArraysReady
    // = false makes the next allocTessArrays rebuild the buffers.
    g_tessMaxContourVertices = 300;
    g_tessMaxHoles = 50;
    g_tessContour.clear();
    g_tessContour.shrink_to_fit();
    g_tessHoles.clear();
    g_tessHoles.shrink_to_fit();
    g_tessHoleSizes.clear();
    g_tessContourVertexCount = 0;
    g_tessHoleCount = 0;
    g_tessOuterSizes.clear();
    g_tessNormal[0] = 0.0;
    g_tessNormal[1] = 0.0;
    g_tessNormal[2] = 1.0;
    g_tessListId = 0;
    g_tessArraysReady = false;
    g_tessTriangles.clear();
    g_tessCombined.clear();
}

bool CPolygon::tesslate_gl()
{
    // A new run discards the previous triangles, combined vertices and list id.
    g_tessTriangles.clear();
    g_tessCombined.clear();
    g_tessListId = 0;
    bool context = hasCurrentContext();
    // Without a current context no list is made and the run is CPU-only; a failed glGenLists is
    // reported and also leaves the run CPU-only.
    if (context) {
        g_tessListId = glGenLists(1);
        if (g_tessListId == 0)
            showErrorMessage("CPolygon::tesslate_gl():failed to create a list");
    }
    g_tessellator = gluNewTess();
    if (!g_tessellator) {
        showErrorMessage("CPolygon::tesslate_gl():failed to create tessellation object.");
        // The list is freed, so a failed start leaves nothing allocated.
        if (g_tessListId != 0)
            glDeleteLists(g_tessListId, 1);
        g_tessListId = 0;
        return false;
    }
    using Callback = void(GLAPIENTRY*)();
    gluTessCallback(g_tessellator, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&tessBeginCallback));
    gluTessCallback(g_tessellator, GLU_TESS_END, reinterpret_cast<Callback>(&tessEndCallback));
    gluTessCallback(g_tessellator, GLU_TESS_ERROR, reinterpret_cast<Callback>(&tessErrorCallback));
    gluTessCallback(g_tessellator, GLU_TESS_VERTEX, reinterpret_cast<Callback>(&tessVertexCallback));
    gluTessCallback(g_tessellator, GLU_TESS_COMBINE, reinterpret_cast<Callback>(&tessCombineCallback));

    // Values 0 to 4 select odd, nonzero, positive, negative and abs >= 2; any other value keeps
    // GLU's default.
    switch (g_tessWindingRule) {
        case 0:
            gluTessProperty(g_tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
            break;
        case 1:
            gluTessProperty(g_tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
            break;
        case 2:
            gluTessProperty(g_tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);
            break;
        case 3:
            gluTessProperty(g_tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NEGATIVE);
            break;
        case 4:
            gluTessProperty(g_tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ABS_GEQ_TWO);
            break;
        default:
            break;  // GLU's default: odd
    }

    g_tessCompiling = g_tessListId != 0;
    if (g_tessCompiling) {
        glNewList(g_tessListId, GL_COMPILE);
        // White is compiled into the list ahead of the triangles.
        glColor3f(1.0f, 1.0f, 1.0f);
    }
    // The polygon is begun here; its contours come from emitTessContours and it is ended in
    // finishTessellation.
    gluTessBeginPolygon(g_tessellator, nullptr);
    allocTessArrays();
    return true;
}

void ensureTessCapacity()
{
    bool grew = false;
    // Capacity grows with headroom: 450 contour vertices against 300 give 550, and 55 holes
    // against 50 give 65. Clearing the ready flag makes allocTessArrays resize.
    if (g_tessMaxContourVertices < g_tessContourVertexCount) {
        g_tessMaxContourVertices = g_tessContourVertexCount + 100;
        grew = true;
    }
    if (g_tessMaxHoles < g_tessHoleCount) {
        g_tessMaxHoles = g_tessHoleCount + 10;
        grew = true;
    }
    if (grew) {
        g_tessArraysReady = false;
        allocTessArrays();
        std::fprintf(stderr, "tess data array enlarged: #maxContour V %d #maxHoles: %d.\n", g_tessMaxContourVertices,
                     g_tessMaxHoles);
    }
}

void allocTessArrays()
{
    if (g_tessArraysReady)
        return;
    // Every hole row is sized to the contour capacity; a negative capacity counts as 0.
    size_t vertices = static_cast<size_t>(std::max(g_tessMaxContourVertices, 0));
    size_t holes = static_cast<size_t>(std::max(g_tessMaxHoles, 0));
    g_tessContour.resize(vertices);
    g_tessHoles.resize(holes);
    g_tessHoleSizes.resize(holes, 0);
    for (auto& h : g_tessHoles)
        h.resize(vertices);
    g_tessArraysReady = true;
}

void emitTessContours()
{
    int offset = 0;
    // Outer contours go first, then holes. GLU does not tell holes apart, so the winding rule and
    // each contour's orientation decide what is filled.
    for (std::int32_t size : g_tessOuterSizes) {
        gluTessBeginContour(g_tessellator);
        for (int i = 0; i < size; ++i)
            gluTessVertex(g_tessellator, g_tessContour[offset + i].xyz, &g_tessContour[offset + i]);
        gluTessEndContour(g_tessellator);
        offset += size;
    }
    for (int k = 0; k < g_tessHoleCount; ++k) {
        gluTessBeginContour(g_tessellator);
        for (int i = 0; i < g_tessHoleSizes[k]; ++i)
            gluTessVertex(g_tessellator, g_tessHoles[k][i].xyz, &g_tessHoles[k][i]);
        gluTessEndContour(g_tessellator);
    }
}

void finishTessellation()
{
    // GLU does its work here and calls the callbacks, so the triangles are complete only after
    // this call; the combined vertices can then be freed because the triangles hold copies.
    gluTessEndPolygon(g_tessellator);
    if (g_tessCompiling)
        glEndList();
    g_tessCompiling = false;
    gluDeleteTess(g_tessellator);
    g_tessellator = nullptr;
    g_tessCombined.clear();
}

unsigned int tessellatePolygon(const CPolygon& p, double nx, double ny, double nz)
{
    std::vector<const CPolygon*> outers{&p};
    std::vector<const CPolygon*> holes;
    // Null hole pointers are skipped.
    for (const PolygonPtr& h : p.m_holes)
        if (h)
            holes.push_back(h.get());
    return runTessellation(outers, holes, nx, ny, nz);
}

unsigned int tessellatePolygons(const std::vector<CPolygon*>& outers, const std::vector<CPolygon*>& holes, double nx,
                                double ny, double nz)
{
    std::vector<const CPolygon*> o, h;
    // Null entries in either list are skipped before anything is read.
    for (CPolygon* p : outers)
        if (p)
            o.push_back(p);
    for (CPolygon* p : holes)
        if (p)
            h.push_back(p);
    return runTessellation(o, h, nx, ny, nz);
}
