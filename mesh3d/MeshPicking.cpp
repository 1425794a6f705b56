#include "mesh3d/MeshPicking.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "mesh3d/Trackball.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/ModelScale.h"

namespace {

using Mesh = Enriched_polyhedron;

double dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec3 sub(const Vec3& a, const Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Any vector of some length, however short: the sides of a pick box around a few vertices of a
// mesh a hundredth of a unit across are shorter than a ten-thousandth of a unit.
void normalizeIfNotZero(Vec3& v)
{
    const double len = std::sqrt(dot(v, v));
    if (len > 0.0 && std::isfinite(len)) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

Vec3 toVec(const Mesh::Point& p)
{
    return {p.x(), p.y(), p.z()};
}

Vec3 toVec(const Mesh::Vector& v)
{
    return {v.x(), v.y(), v.z()};
}

// Adds or removes `id` from `list`, keeping the picked bit of `tag` in step.
void updatePick(std::vector<int>& list, int& tag, int id, bool remove)
{
    if (remove) {
        if (tag & kPickedBit) {
            list.erase(std::remove(list.begin(), list.end(), id), list.end());
            tag &= ~kPickedBit;
        }
    } else if (!(tag & kPickedBit)) {
        list.push_back(id);
        tag |= kPickedBit;
    }
}

// The length of the line of sight that the front value is measured against (the distance of
// the pick origin from the model in an unzoomed orthographic view), whatever the zoom, the
// projection and the mesh's size.
constexpr double kFrontReach = 1e8;

Vec3 stretchedToReach(Vec3 e)
{
    const double len = std::sqrt(dot(e, e));
    if (len > 0.0)
        for (double& c : e)
            c *= kFrontReach / len;
    return e;
}

// The vector the front and profile tests measure: the line of sight from the pick origin (or
// with an eye from the eye) to P, stretched to the reach.
Vec3 frontVector(const Vec3& P, const Vec3& origin, const Vec3* eye)
{
    return stretchedToReach(sub(P, eye ? *eye : origin));
}

// The front and profile tests of an item with normal n at P (origin: the pick origin).
bool passesTests(const Vec3& n, const Vec3& P, const Vec3& origin, const PickTests& t)
{
    const double ne = dot(n, frontVector(P, origin, t.eye));
    if (t.front)
        return !(ne > t.frontValue);
    if (t.profile)
        return t.profileLow < ne && ne < t.profileHigh;
    return true;
}

// A x B for OpenGL-ordered matrices.
void glMultiply(const double A[16], const double B[16], double out[16])
{
    double c[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += A[4 * k + i] * B[4 * j + k];
            c[4 * j + i] = s;
        }
    std::copy(c, c + 16, out);
}

void glTransform(const double A[16], const double v[4], double out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = A[i] * v[0] + A[4 + i] * v[1] + A[8 + i] * v[2] + A[12 + i] * v[3];
}

void identity(double m[16])
{
    std::fill(m, m + 16, 0.0);
    m[0] = m[5] = m[10] = m[15] = 1.0;
}

// ---- what the surface hides

// A point near the pick ray that the surface may hide from the eye: a vertex (a) or the midpoint
// of an edge (a, b); the facets through all of its vertices pass through it and cannot hide it.
struct SightPoint {
    Vec3 P;
    int a = -1, b = -1;
};

// The surface hides a point when a drawn facet crosses its line of sight: towards the eye in
// perspective, along the ray back towards the viewer in the orthographic projection. A facet
// turned away from the eye is drawn only when back faces are not culled (`cullBack` false); a
// culled one hides nothing. `d` is the unit direction of the pick ray. Every facet is walked
// once; the few points of one pick are tested only against the facets whose outline, seen along
// the ray, reaches them.
std::vector<char> hiddenPoints(Mesh& mesh, const std::vector<SightPoint>& points, const Vec3& d, const Vec3* eye,
                               bool cullBack)
{
    std::vector<char> hidden(points.size(), 0);
    if (points.empty())
        return hidden;
    // Two directions across the ray: the screen's axes up to a turn.
    const Vec3 helper = std::fabs(d[0]) < 0.6 ? Vec3{1.0, 0.0, 0.0} : Vec3{0.0, 1.0, 0.0};
    Vec3 b1 = cross(d, helper);
    normalizeIfNotZero(b1);
    const Vec3 b2 = cross(d, b1);
    // Where a point is seen along the ray (false when it lies at or behind the eye).
    auto seenAt = [&](const Vec3& X, double out[2]) {
        if (!eye) {
            out[0] = dot(X, b1);
            out[1] = dot(X, b2);
            return true;
        }
        const Vec3 e = sub(X, *eye);
        const double z = dot(e, d);
        if (!(z > 0.0))
            return false;
        out[0] = dot(e, b1) / z;
        out[1] = dot(e, b2) / z;
        return true;
    };
    std::vector<std::array<double, 2>> seen(points.size());
    double lo[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double hi[2] = {-lo[0], -lo[1]};
    std::vector<char> measurable(points.size(), 0);
    for (std::size_t k = 0; k < points.size(); ++k) {
        measurable[k] = seenAt(points[k].P, seen[k].data());
        if (!measurable[k])
            continue;
        for (int c = 0; c < 2; ++c) {
            lo[c] = std::min(lo[c], seen[k][c]);
            hi[c] = std::max(hi[c], seen[k][c]);
        }
    }
    // A facet this near the point along its line of sight touches it rather than hides it.
    const double tMin = 1e-9 * modelScaleOfVertexHandles(mesh.m_vertexHandles) * kReferenceModelSize;
    std::vector<Vec3> corners;
    std::vector<int> ids;
    for (const auto& f : mesh.m_facetHandles) {
        corners.clear();
        ids.clear();
        auto h = f->halfedge();
        do {
            corners.push_back(toVec(h->vertex()->point()));
            ids.push_back(h->vertex()->index());
            h = h->next();
        } while (h != f->halfedge() && corners.size() <= mesh.m_halfedgeHandles.size());
        if (corners.size() < 3)
            continue;
        // The facet's outline seen along the ray; one corner at or behind the eye: no bound.
        double flo[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
        double fhi[2] = {-flo[0], -flo[1]};
        bool bounded = true;
        for (const Vec3& c : corners) {
            double q[2];
            if (!seenAt(c, q)) {
                bounded = false;
                break;
            }
            for (int a = 0; a < 2; ++a) {
                flo[a] = std::min(flo[a], q[a]);
                fhi[a] = std::max(fhi[a], q[a]);
            }
        }
        if (bounded && (fhi[0] < lo[0] || flo[0] > hi[0] || fhi[1] < lo[1] || flo[1] > hi[1]))
            continue;
        for (std::size_t k = 0; k < points.size(); ++k) {
            if (hidden[k])
                continue;
            const SightPoint& sp = points[k];
            if (bounded && measurable[k] &&
                (seen[k][0] < flo[0] || seen[k][0] > fhi[0] || seen[k][1] < flo[1] || seen[k][1] > fhi[1]))
                continue;
            const bool hasA = std::find(ids.begin(), ids.end(), sp.a) != ids.end();
            const bool hasB = sp.b < 0 || std::find(ids.begin(), ids.end(), sp.b) != ids.end();
            if (hasA && hasB)
                continue;  // the point lies on this facet
            // The line of sight from the point: to the eye, or back along the ray without end.
            Vec3 s = eye ? sub(*eye, sp.P) : Vec3{-d[0], -d[1], -d[2]};
            const double tMax = eye ? std::sqrt(dot(s, s)) : std::numeric_limits<double>::infinity();
            normalizeIfNotZero(s);
            // The facet as the fan the drawing fills, each triangle met by Moeller-Trumbore.
            for (std::size_t i = 1; i + 1 < corners.size() && !hidden[k]; ++i) {
                const Vec3 E1 = sub(corners[i], corners[0]), E2 = sub(corners[i + 1], corners[0]);
                const Vec3 P = cross(s, E2);
                // det = -s . (E1 x E2): negative when the triangle's front (counter-clockwise) side
                // faces the point's line of sight. With back faces culled, facets turned away are
                // not drawn and hide nothing; drawn, they hide as front faces do.
                const double det = dot(E1, P);
                const double edgeOn = 1e-12 * std::sqrt(dot(E1, E1) * dot(E2, E2));
                if (!(-det > edgeOn) && (cullBack || !(det > edgeOn)))
                    continue;  // culled, or seen edge-on
                const Vec3 T = sub(sp.P, corners[0]);
                const double u = dot(T, P) / det;
                if (u < 0.0 || u > 1.0)
                    continue;
                const Vec3 Q = cross(T, E1);
                const double v = dot(s, Q) / det;
                if (v < 0.0 || u + v > 1.0)
                    continue;
                const double t = dot(E2, Q) / det;
                hidden[k] = t > tMin && t < tMax;
            }
        }
    }
    return hidden;
}

}  // namespace

int pickVertex(Mesh& mesh, const Vec3& O, Vec3 d, float r2, bool front, float frontValue, bool remove, const Vec3* eye,
               const PixelScale* pixels, bool cullBack)
{
    mesh.ensureIndexed();
    normalizeIfNotZero(d);
    // The vertices within the bound, in list order; with the front test, those the surface hides
    // are dropped before the nearest is taken (a corner behind a fold is not seen, so not picked).
    struct Near {
        int id;
        double s, t;
    };
    std::vector<Near> near;
    std::vector<SightPoint> sights;
    NearestPick nearest(r2);
    for (const auto& v : mesh.m_vertexHandles) {
        const Vec3 p = toVec(v->point());
        if (front && dot(toVec(v->normal()), frontVector(p, O, eye)) > frontValue)
            continue;
        double t = 0.0;
        const double s = rayDistance2(p, O, d, pixels, t);
        if (!nearest.within(s, t))
            continue;
        near.push_back({v->index(), s, t});
        sights.push_back({p, v->index(), -1});
    }
    const std::vector<char> hidden =
        front ? hiddenPoints(mesh, sights, d, eye, cullBack) : std::vector<char>(near.size(), 0);
    int result = -1;
    for (std::size_t k = 0; k < near.size(); ++k)
        if (!hidden[k] && nearest.offer(near[k].s, near[k].t))
            result = near[k].id;
    if (result >= 0)
        updatePick(mesh.m_pickedVertices, mesh.m_vertexHandles[result]->tag(), result, remove);
    return result;
}

int pickFacet(Mesh& mesh, const Vec3& O, const Vec3& d, bool front, float frontValue, bool remove, bool cullBack)
{
    mesh.ensureIndexed();
    // det is the facet's doubled area seen along the ray: the bound of a ray along the facet's
    // plane is taken to the mesh's size (ModelScale.h), so that the facets of a fine mesh a
    // hundredth of a unit across are hit as those of a large one.
    const double scale = modelScaleOfVertexHandles(mesh.m_vertexHandles);
    const double kEps = 1.1920929e-7 * scale * scale;
    double best = 3.4028234663852886e38;
    int result = -1;
    const Vec3 sight = stretchedToReach(d);
    for (std::size_t pos = 0; pos < mesh.m_facetHandles.size(); ++pos) {
        const auto f = mesh.m_facetHandles[pos];
        auto h = f->halfedge();
        const Vec3 V0 = toVec(h->vertex()->point());
        h = h->next();
        const Vec3 V1 = toVec(h->vertex()->point());
        h = h->next();
        const Vec3 V2 = toVec(h->vertex()->point());
        const Vec3 E1 = sub(V1, V0), E2 = sub(V2, V0);
        const Vec3 P = cross(d, E2);
        const double det = dot(E1, P);
        if (det > -kEps && det < kEps)
            continue;
        // A drawn back face stops the ray as any other facet; the front test then refuses it
        // below, so that what it covers is not picked through it.
        const bool turnedAway = front && dot(toVec(f->normal()), sight) > frontValue;
        if (turnedAway && cullBack)
            continue;
        const Vec3 T = sub(O, V0);
        const double u = dot(T, P) / det;
        if (u < 0.0 || u > 1.0)
            continue;
        const Vec3 Q = cross(T, E1);
        const double v = dot(d, Q) / det;
        if (v < 0.0 || v > 1.0 || u + v > 1.0)
            continue;
        const double t = dot(E2, Q) / det;
        if (t > 0.0 && t < best) {
            best = t;
            result = turnedAway ? -1 : static_cast<int>(pos);
        }
    }
    if (result >= 0)
        updatePick(mesh.m_pickedFacets, mesh.m_facetHandles[result]->tag(), result, remove);
    return result;
}

int pickEdge(Mesh& mesh, const Vec3& O, Vec3 d, float r2, bool remove, const PixelScale* pixels, const PickTests* tests)
{
    mesh.ensureIndexed();
    normalizeIfNotZero(d);
    // As for vertices: with the front test, edges whose midpoint the surface hides are dropped.
    const bool front = tests && tests->front;
    struct Near {
        int id;
        double s, t;
    };
    std::vector<Near> near;
    std::vector<SightPoint> sights;
    NearestPick nearest(r2);
    for (const auto& h : mesh.m_halfedgeHandles) {
        const Vec3 a = toVec(h->vertex()->point()), b = toVec(h->opposite()->vertex()->point());
        const Vec3 m = {(a[0] + b[0]) * 0.5, (a[1] + b[1]) * 0.5, (a[2] + b[2]) * 0.5};
        if (tests && tests->front) {
            // An edge is in front when one of its facets is.
            const Vec3 e = frontVector(m, O, tests->eye);
            bool seen = false;
            for (const auto& side : {h, h->opposite()})
                if (!side->is_border() && !(dot(toVec(side->facet()->normal()), e) > tests->frontValue))
                    seen = true;
            if (!seen)
                continue;
        }
        double t = 0.0;
        const double s = rayDistance2(m, O, d, pixels, t);
        if (!nearest.within(s, t))
            continue;
        near.push_back({h->index(), s, t});
        sights.push_back({m, h->vertex()->index(), h->opposite()->vertex()->index()});
    }
    const std::vector<char> hidden =
        front ? hiddenPoints(mesh, sights, d, tests->eye, tests->cullBack) : std::vector<char>(near.size(), 0);
    int result = -1;
    for (std::size_t k = 0; k < near.size(); ++k)
        if (!hidden[k] && nearest.offer(near[k].s, near[k].t))
            result = near[k].id;
    if (result >= 0)
        updatePick(mesh.m_pickedEdges, mesh.m_halfedgeHandles[result]->tag(), result, remove);
    return result;
}

namespace {

// Box picks share their walk: `visit` gets each passing vertex or facet index.
template <class Visit>
void forVerticesInBox(Mesh& mesh, const Vec3& A, const Vec3& e1, const Vec3& e2, const Vec3& e3, const PickTests& t,
                      Visit visit)
{
    mesh.ensureIndexed();
    for (const auto& v : mesh.m_vertexHandles) {
        const Vec3 p = toVec(v->point());
        if (inPickPrism(p, A, e1, e2, e3) && passesTests(toVec(v->normal()), p, A, t))
            visit(v->index());
    }
}

template <class Visit>
void forFacetsInBox(Mesh& mesh, const Vec3& A, const Vec3& e1, const Vec3& e2, const Vec3& e3, const PickTests& t,
                    Visit visit)
{
    mesh.ensureIndexed();
    for (std::size_t pos = 0; pos < mesh.m_facetHandles.size(); ++pos) {
        const auto f = mesh.m_facetHandles[pos];
        auto h = f->halfedge();
        bool inside = true;
        Vec3 third{};
        for (int k = 0; k < 3; ++k, h = h->next()) {
            const Vec3 p = toVec(h->vertex()->point());
            inside = inside && inPickPrism(p, A, e1, e2, e3);
            third = p;
        }
        if (inside && passesTests(toVec(f->normal()), third, A, t))
            visit(static_cast<int>(pos));
    }
}

}  // namespace

int pickVerticesInBox(Mesh& mesh, const Vec3& A, const Vec3& e1, const Vec3& e2, const Vec3& e3, const PickTests& t)
{
    int last = -1;
    forVerticesInBox(mesh, A, e1, e2, e3, t, [&](int id) {
        last = id;
        updatePick(mesh.m_pickedVertices, mesh.m_vertexHandles[id]->tag(), id, false);
    });
    return last;
}

int pickFacetsInBox(Mesh& mesh, const Vec3& A, const Vec3& e1, const Vec3& e2, const Vec3& e3, const PickTests& t)
{
    int last = -1;
    forFacetsInBox(mesh, A, e1, e2, e3, t, [&](int id) {
        last = id;
        updatePick(mesh.m_pickedFacets, mesh.m_facetHandles[id]->tag(), id, false);
    });
    return last;
}

void unpickVerticesInBox(Mesh& mesh, const Vec3& A, const Vec3& e1, const Vec3& e2, const Vec3& e3, const PickTests& t)
{
    forVerticesInBox(mesh, A, e1, e2, e3, t,
                     [&](int id) { updatePick(mesh.m_pickedVertices, mesh.m_vertexHandles[id]->tag(), id, true); });
}

void unpickFacetsInBox(Mesh& mesh, const Vec3& A, const Vec3& e1, const Vec3& e2, const Vec3& e3, const PickTests& t)
{
    forFacetsInBox(mesh, A, e1, e2, e3, t,
                   [&](int id) { updatePick(mesh.m_pickedFacets, mesh.m_facetHandles[id]->tag(), id, true); });
}

namespace {

template <class Handles>
bool pickById(Handles& handles, std::vector<int>& list, int id)
{
    if (id < 0 || id >= static_cast<int>(handles.size()))
        return false;
    int& tag = handles[id]->tag();
    if (tag & kPickedBit)
        return false;
    list.push_back(id);
    tag |= kPickedBit;
    return true;
}

template <class Handles>
void clearPicks(Handles& handles, std::vector<int>& list)
{
    for (int id : list)
        if (id >= 0 && id < static_cast<int>(handles.size()))
            handles[id]->tag() &= ~kPickedBit;
    list.clear();
}

}  // namespace

bool pickVertexById(Mesh& mesh, int id)
{
    mesh.ensureIndexed();
    return pickById(mesh.m_vertexHandles, mesh.m_pickedVertices, id);
}

bool pickFacetById(Mesh& mesh, int id)
{
    mesh.ensureIndexed();
    return pickById(mesh.m_facetHandles, mesh.m_pickedFacets, id);
}

bool pickEdgeById(Mesh& mesh, int id)
{
    mesh.ensureIndexed();
    return pickById(mesh.m_halfedgeHandles, mesh.m_pickedEdges, id);
}

void clearPickedVertices(Mesh& mesh)
{
    mesh.ensureIndexed();
    clearPicks(mesh.m_vertexHandles, mesh.m_pickedVertices);
}

void clearPickedFacets(Mesh& mesh)
{
    mesh.ensureIndexed();
    clearPicks(mesh.m_facetHandles, mesh.m_pickedFacets);
}

void clearPickedEdges(Mesh& mesh)
{
    mesh.ensureIndexed();
    clearPicks(mesh.m_halfedgeHandles, mesh.m_pickedEdges);
}

void movePickedVertices(Mesh& mesh, double dx, double dy, const Matrix3x3& M)
{
    mesh.ensureIndexed();
    const double mx = M.m[0] * dx + M.m[1] * dy, my = M.m[3] * dx + M.m[4] * dy, mz = M.m[6] * dx + M.m[7] * dy;
    for (int id : mesh.m_pickedVertices) {
        if (id < 0 || id >= static_cast<int>(mesh.m_vertexHandles.size()))
            continue;
        auto& p = mesh.m_vertexHandles[id]->point();
        p = Mesh::Point(p.x() + mx, p.y() + my, p.z() + mz);
    }
}

// ---- camera matrices

void orthoProjection(double out[16], int w, int h, double zNear, double zFar)
{
    const double l = -w / 2.0, r = w / 2.0, b = -h / 2.0, t = h / 2.0;
    identity(out);
    out[0] = r != l ? 2.0 / (r - l) : 1.0;
    out[5] = t != b ? 2.0 / (t - b) : 1.0;
    out[10] = -2.0 / (zFar - zNear);
    out[12] = r != l ? -(r + l) / (r - l) : 0.0;
    out[13] = t != b ? -(t + b) / (t - b) : 0.0;
    out[14] = -(zFar + zNear) / (zFar - zNear);
}

void perspectiveProjection(double out[16], int w, int h, double zNear, double zFar)
{
    const double aspect = h == 0 ? static_cast<double>(w) : static_cast<double>(w) / h;
    const double f = 1.0 / std::tan(25.0 * 0.5 * kDegToRad);
    std::fill(out, out + 16, 0.0);
    out[0] = aspect != 0.0 ? f / aspect : f;
    out[5] = f;
    out[10] = (zFar + zNear) / (zNear - zFar);
    out[11] = -1.0;
    out[14] = 2.0 * zFar * zNear / (zNear - zFar);
}

void cameraModelView(double out[16], bool ortho, const CameraView& camera, bool withZ)
{
    double m[16];
    identity(m);
    m[12] = camera.translation[0];
    m[13] = camera.translation[1];
    m[14] = (ortho ? -5.0 : -18.0) + (withZ ? camera.translation[2] : 0.0);
    double rot[16];
    if (camera.trackball)
        camera.trackball->getMatrix(rot);
    else
        identity(rot);
    glMultiply(m, rot, m);
    double s[16];
    identity(s);
    s[0] = s[5] = s[10] = camera.zoom;
    glMultiply(m, s, out);
}

CameraMatrices pickMatrices(bool ortho, int w, int h, const CameraView& camera)
{
    CameraMatrices m{};
    if (ortho)
        orthoProjection(m.projection, w, h, -1e8, 1e8);
    else
        perspectiveProjection(m.projection, w, h, 0.01, 1e8);
    cameraModelView(m.modelView, ortho, camera, false);
    m.viewport[0] = 0;
    m.viewport[1] = 0;
    m.viewport[2] = w;
    m.viewport[3] = h;
    return m;
}

namespace {

// out = the point that the OpenGL matrix M maps to the homogeneous point v (false when M is
// singular or the result lies at infinity).
bool inverseTransform(const double M[16], const double v[4], Vec3& out)
{
    Matrix4x4 a, inv;
    a.setFromArray(M);
    if (a.determinant() == 0.0)
        return false;
    inv.setInverse(a);  // index-wise inverse = inverse of the OpenGL matrix, in the same order
    double r[4];
    glTransform(inv.a, v, r);
    if (r[3] == 0.0)
        return false;
    out = {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
    return true;
}

}  // namespace

PixelScale pixelScaleOf(const CameraMatrices& m)
{
    return PixelScale::fromMatrices(m.modelView, m.projection, m.viewport[3]);
}

bool eyePoint(const CameraMatrices& m, Vec3& out)
{
    const double origin[4] = {0.0, 0.0, 0.0, 1.0};
    return inverseTransform(m.modelView, origin, out);
}

bool unprojectPoint(const CameraMatrices& m, double wx, double wy, double wz, Vec3& out)
{
    if (m.viewport[2] == 0 || m.viewport[3] == 0)
        return false;
    double pm[16];
    glMultiply(m.projection, m.modelView, pm);
    const double ndc[4] = {2.0 * (wx - m.viewport[0]) / m.viewport[2] - 1.0,
                           2.0 * (wy - m.viewport[1]) / m.viewport[3] - 1.0, 2.0 * wz - 1.0, 1.0};
    return inverseTransform(pm, ndc, out);
}

bool projectPoint(const CameraMatrices& m, const Vec3& p, Vec3& out)
{
    const double v[4] = {p[0], p[1], p[2], 1.0};
    double e[4], c[4];
    glTransform(m.modelView, v, e);
    glTransform(m.projection, e, c);
    if (c[3] == 0.0)
        return false;
    out = {m.viewport[0] + m.viewport[2] * (c[0] / c[3] + 1.0) / 2.0,
           m.viewport[1] + m.viewport[3] * (c[1] / c[3] + 1.0) / 2.0, (c[2] / c[3] + 1.0) / 2.0};
    return true;
}

void computePickRay(const CameraMatrices& m, int x, int y, int H, Vec3& O, Vec3& d)
{
    Vec3 far{};
    O = {0.0, 0.0, 0.0};
    d = {0.0, 0.0, -1.0};
    if (!unprojectPoint(m, x, H - y, 0.0, O) || !unprojectPoint(m, x, H - y, 1.0, far))
        return;
    d = sub(far, O);
}

void computePickBox(const CameraMatrices& m, int x0, int y0, int x1, int y1, int H, Vec3& A, Vec3& e1, Vec3& e2,
                    Vec3& e3)
{
    Vec3 B{}, C{}, D{};
    A = {};
    unprojectPoint(m, x0, H - y0, 0.0, A);
    unprojectPoint(m, x1, H - y0, 0.0, B);
    unprojectPoint(m, x0, H - y1, 0.0, C);
    unprojectPoint(m, x1, H - y1, 1.0, D);
    e1 = sub(B, A);
    e2 = sub(C, A);
    e3 = sub(D, A);
}
