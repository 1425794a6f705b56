// Triangulation of polygon regions: building the input (points, segments, hole markers) from the
// polygons, the kept triangulation, and its flat and extruded OBJ files.
#include "polygon/Triangulation.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <unordered_map>

#include "support/Messages.h"
#include "platform/core/ReplacingFile.h"
#include "platform/core/Text.h"
#include "polygon/Polygon.h"
#include "polygon/TriangulationCore.h"

TriangulateIO g_triangleIn;
TriangulateIO g_triangleOut;

void clearTriangleIo(TriangulateIO& io)
{
    io.pointlist.clear();
    io.numberofpoints = 0;
    io.trianglelist.clear();
    io.numberoftriangles = 0;
    io.segmentlist.clear();
    io.numberofsegments = 0;
    io.holelist.clear();
    io.numberofholes = 0;
}

void releaseTriangleIo(TriangulateIO& io)
{
    io = TriangulateIO();
}

void resetTriangulationState()
{
    releaseTriangleIo(g_triangleIn);
    releaseTriangleIo(g_triangleOut);
}

std::string triangulationSwitches(double maxArea, bool constrained)
{
    std::string s = "Qpz";
    if (constrained)
        s += "YY";
    s += platform::formatClassic("a%0.9f", maxArea);
    return s;
}

namespace {

// The segments of a ring or a polyline of v vertices: v for a closed one, v - 1 for an open one.
int segmentCount(const CPolygon& p)
{
    int v = p.getVertexNum();
    if (v < 2)
        return 0;
    return p.closed() ? v : v - 1;
}

bool finitePolygon(const CPolygon& p)
{
    for (const Point2D* v : p.m_pts)
        if (!std::isfinite(v->x) || !std::isfinite(v->y))
            return false;
    return true;
}

}  // namespace

bool triangulateRegions(const std::vector<CPolygon*>& polygons, double maxArea, bool constrained)
{
    releaseTriangleIo(g_triangleIn);
    releaseTriangleIo(g_triangleOut);

    bool anyClosed = false;
    for (const CPolygon* p : polygons)
        if (p && p->closed())
            anyClosed = true;
    if (!anyClosed) {
        std::fputs("no closed region to do DT!\n", stderr);
        return false;
    }
    if (!(maxArea > 0.0) || !std::isfinite(maxArea)) {
        showWarningMessage("triangulateRegions() has quit. The maximum triangle area must be a positive number.");
        return false;
    }

    // The working list: every polygon followed by its holes.
    std::vector<CPolygon*> list;
    for (CPolygon* p : polygons) {
        if (!p)
            continue;
        list.push_back(p);
        for (const PolygonPtr& h : p->m_holes) {
            if (!h)
                continue;
            list.push_back(h.get());
        }
    }
    for (const CPolygon* p : list) {
        if (!finitePolygon(*p)) {
            showWarningMessage("triangulateRegions() has quit. A vertex has a coordinate that is not a number.");
            return false;
        }
    }

    TriangulateIO& in = g_triangleIn;
    for (const CPolygon* p : list) {
        int v = p->getVertexNum();
        int s = segmentCount(*p);
        int base = in.numberofpoints;
        for (const Point2D* q : p->m_pts) {
            in.pointlist.push_back(q->x);
            in.pointlist.push_back(-q->y);
        }
        for (int j = 0; j < s; ++j) {
            in.segmentlist.push_back(base + j % v);
            in.segmentlist.push_back(base + (j + 1) % v);
        }
        in.numberofpoints += v;
        in.numberofsegments += s;
    }

    // A marker inside each hole and outside the other given outlines that do not contain it
    // (islands inside the hole).
    // The exact tests run inside this boundary: what the geometry library throws is reported.
    try {
        for (size_t i = 0; i < polygons.size(); ++i) {
            CPolygon* owner = polygons[i];
            if (!owner)
                continue;
            for (const PolygonPtr& h : owner->m_holes) {
                if (!h || h->getVertexNum() < 3)
                    continue;
                std::vector<CPolygon*> outside;
                for (size_t j = 0; j < polygons.size(); ++j) {
                    CPolygon* other = polygons[j];
                    if (j == i || !other)
                        continue;
                    other->buildExactPolygon();
                    if (!other->containsPolygon(*h))
                        outside.push_back(other);
                }
                Point2D marker = h->randomInteriorPoint(outside);
                if (!std::isfinite(marker.x) || !std::isfinite(marker.y))
                    continue;
                // A hole without free interior (no area, or covered by the islands in it) gets no
                // marker: the fallback point may lie on a segment or in an island, and flooding
                // from there would remove the region around it.
                CPolygon at;
                at.m_pts.push_back(new Point2D(marker));
                bool usable = h->containsPolygon(at);
                for (CPolygon* other : outside)
                    usable = usable && !other->containsPolygon(at);
                if (!usable)
                    continue;
                in.holelist.push_back(marker.x);
                in.holelist.push_back(-marker.y);
                ++in.numberofholes;
            }
        }
    } catch (const std::exception& e) {
        releaseTriangleIo(g_triangleIn);
        showWarningMessage("triangulateRegions() has quit. %s.", e.what());
        return false;
    }
    std::string switches = triangulationSwitches(maxArea, constrained);
    std::string error;
    bool ok = runConstrainedTriangulation(in, maxArea, constrained, g_triangleOut, error);
    in.holelist.clear();
    in.numberofholes = 0;
    std::fprintf(stderr, "%s%s],", constrained ? "#constrained DT[" : "#conforming constrained DT[", switches.c_str());
    if (!ok) {
        releaseTriangleIo(g_triangleIn);
        showWarningMessage("triangulateRegions() has quit. %s.", error.c_str());
        return false;
    }
    return true;
}

std::vector<int> boundaryEdges(const std::vector<int>& triangles)
{
    auto key = [](int a, int b) {
        unsigned lo = static_cast<unsigned>(a < b ? a : b), hi = static_cast<unsigned>(a < b ? b : a);
        return (static_cast<unsigned long long>(lo) << 32) | hi;
    };
    std::unordered_map<unsigned long long, int> uses;
    uses.reserve(triangles.size() * 2);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k)
            ++uses[key(triangles[t + k], triangles[t + (k + 1) % 3])];
    std::vector<int> edges;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            int a = triangles[t + k], b = triangles[t + (k + 1) % 3];
            if (uses[key(a, b)] == 1) {
                edges.push_back(a);
                edges.push_back(b);
            }
        }
    }
    return edges;
}

namespace {

using platform::ReplacingFile;

bool haveTriangulation(const char* saver)
{
    if (g_triangleOut.numberofpoints > 0)
        return true;
    showWarningMessage("%s: there is no triangulation to save. Triangulate first; a triangulation is saved only once.",
                       saver);
    return false;
}

// Null (reported) when there is nothing to save or the file cannot be created.
std::unique_ptr<ReplacingFile> beginSave(const char* saver, const std::string& path)
{
    if (!haveTriangulation(saver))
        return nullptr;
    auto out = std::make_unique<ReplacingFile>(path);
    if (!out->file()) {
        std::fputs("open file failure!\n", stderr);
        return nullptr;
    }
    return out;
}

bool finishSave(ReplacingFile& out, const std::string& path)
{
    if (!out.commit()) {
        std::fputs("write file failure!\n", stderr);
        return false;
    }
    releaseTriangleIo(g_triangleIn);
    releaseTriangleIo(g_triangleOut);
    std::fprintf(stderr, "saved into: %s\n", path.c_str());
    return true;
}

}  // namespace

bool saveTriangulationObj(const std::string& path)
{
    std::unique_ptr<ReplacingFile> out = beginSave("saveTriangulationObj()", path);
    if (!out)
        return false;
    platform::ClassicLocaleScope classic;
    FILE* f = out->file();
    const TriangulateIO& t = g_triangleOut;
    std::fprintf(f, "# vertices: %d  triangles: %d\n", t.numberofpoints, t.numberoftriangles);
    for (int i = 0; i < t.numberofpoints; ++i)
        std::fprintf(f, "v %f %f 0.0\n", t.pointlist[2 * i], t.pointlist[2 * i + 1]);
    for (int i = 0; i < t.numberoftriangles; ++i)
        std::fprintf(f, "f %d %d %d\n", t.trianglelist[3 * i] + 1, t.trianglelist[3 * i + 1] + 1,
                     t.trianglelist[3 * i + 2] + 1);
    return finishSave(*out, path);
}

bool saveCookieObj(const std::string& path, float thickness)
{
    std::unique_ptr<ReplacingFile> out = beginSave("saveCookieObj()", path);
    if (!out)
        return false;
    platform::ClassicLocaleScope classic;
    FILE* f = out->file();
    const TriangulateIO& t = g_triangleOut;
    const int n = t.numberofpoints;
    const int triangles = t.numberoftriangles;
    // The side walls follow the boundary of the triangulated region (split segments included),
    // each facing away from the triangle it borders.
    std::vector<int> walls = boundaryEdges(t.trianglelist);
    const int wallEdges = static_cast<int>(walls.size() / 2);

    std::fprintf(f, "# vertices: %d  triangles: %d\n", 2 * n, 2 * wallEdges + 2 * triangles);
    double top = static_cast<double>(thickness * 0.5f);
    double bottom = static_cast<double>(-thickness * 0.5f);
    for (int i = 0; i < n; ++i)
        std::fprintf(f, "v %f %f %f\n", t.pointlist[2 * i], t.pointlist[2 * i + 1], top);
    for (int i = 0; i < n; ++i)
        std::fprintf(f, "v %f %f %f\n", t.pointlist[2 * i], t.pointlist[2 * i + 1], bottom);
    for (int i = 0; i < triangles; ++i) {
        int a = t.trianglelist[3 * i] + 1, b = t.trianglelist[3 * i + 1] + 1, c = t.trianglelist[3 * i + 2] + 1;
        std::fprintf(f, "f %d %d %d\n", a, b, c);
    }
    for (int i = 0; i < triangles; ++i) {
        int a = t.trianglelist[3 * i] + 1, b = t.trianglelist[3 * i + 1] + 1, c = t.trianglelist[3 * i + 2] + 1;
        std::fprintf(f, "f %d %d %d\n", a + n, c + n, b + n);
    }
    for (int e = 0; e < wallEdges; ++e) {
        // The bordering triangle runs u -> v, so the outside is on the right of u -> v.
        int u = walls[2 * e] + 1, v = walls[2 * e + 1] + 1;
        std::fprintf(f, "f %d %d %d\n", v, u, v + n);
        std::fprintf(f, "f %d %d %d\n", u, u + n, v + n);
    }
    return finishSave(*out, path);
}

bool saveTriangulationObjPath(const std::string& path)
{
    return saveTriangulationObj(path);
}

bool saveCookieObjPath(const std::string& path, float thickness)
{
    return saveCookieObj(path, thickness);
}
