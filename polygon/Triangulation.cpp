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
#include <set>
#include <unordered_map>
#include <utility>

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

// Why the triangulation does not cover the regions, or empty when it does: every point of a
// closed ring (outline or hole) is a corner of a triangle (a repeated point counts as the point
// it repeats), and the triangles cover the area of the regions (the outlines less the holes' free
// insides) within a millionth of the rings' own area.
std::string triangulationFault(const TriangulateIO& in, const InputRegions& regions, const TriangulateIO& out)
{
    std::vector<char> used(static_cast<size_t>(out.numberofpoints), 0);
    for (int c : out.trianglelist)
        if (c >= 0 && c < out.numberofpoints)
            used[static_cast<size_t>(c)] = 1;
    // -0.0 and 0.0 are one coordinate.
    auto key = [&in](int i) { return std::make_pair(in.pointlist[2 * i] + 0.0, in.pointlist[2 * i + 1] + 0.0); };
    std::set<std::pair<double, double>> usedPlaces;
    bool placesKnown = false;
    int unused = 0, ringPoints = 0, firstUnused = -1;
    for (const auto* rings : {&regions.outlines, &regions.holes}) {
        for (const InputRing& r : *rings) {
            for (int k = 0; k < r.count; ++k) {
                const int i = r.first + k;
                ++ringPoints;
                if (used[static_cast<size_t>(i)])
                    continue;
                if (!placesKnown) {
                    for (int j = 0; j < in.numberofpoints; ++j)
                        if (used[static_cast<size_t>(j)])
                            usedPlaces.insert(key(j));
                    placesKnown = true;
                }
                if (usedPlaces.count(key(i)))
                    continue;
                if (unused++ == 0)
                    firstUnused = i;
            }
        }
    }
    if (unused > 0)
        return platform::formatClassic("%d of the %d points of the closed outlines and their holes lie in no "
                                       "triangle, the first at (%g, %g)",
                                       unused, ringPoints, in.pointlist[2 * firstUnused],
                                       -in.pointlist[2 * firstUnused + 1] + 0.0);

    double covered = 0.0;
    for (int t = 0; t < out.numberoftriangles; ++t) {
        const int a = out.trianglelist[3 * t], b = out.trianglelist[3 * t + 1], c = out.trianglelist[3 * t + 2];
        const double ax = out.pointlist[2 * a], ay = out.pointlist[2 * a + 1];
        covered += 0.5 * ((out.pointlist[2 * b] - ax) * (out.pointlist[2 * c + 1] - ay) -
                          (out.pointlist[2 * b + 1] - ay) * (out.pointlist[2 * c] - ax));
    }
    // Disjoint outlines with their holes inside (and islands in the holes): the outlines less the
    // holes. Otherwise (outlines that overlap or lie one in another) the exact regions decide.
    double scale = 0.0, simple = 0.0;
    for (const InputRing& r : regions.outlines) {
        const double a = 0.5 * std::fabs(twiceSignedArea(in, r));
        scale += a;
        simple += a;
    }
    for (const InputRing& r : regions.holes) {
        const double a = 0.5 * std::fabs(twiceSignedArea(in, r));
        scale += a;
        simple -= a;
    }
    const double tolerance = 1e-6 * scale;
    if (std::fabs(covered - simple) <= tolerance)
        return std::string();
    double exact = 0.0;
    if (!exactRegionsArea(in, regions, exact))
        return std::string();  // a ring crosses itself: the regions have no area to compare with
    if (std::fabs(covered - exact) <= tolerance)
        return std::string();
    return platform::formatClassic("its triangles cover an area of %g, the regions an area of %g", covered, exact);
}

}  // namespace

double twiceSignedArea(const TriangulateIO& io, const InputRing& r)
{
    double a = 0.0;
    for (int k = 0; k < r.count; ++k) {
        const int i = r.first + k, j = r.first + (k + 1) % r.count;
        a += io.pointlist[2 * i] * io.pointlist[2 * j + 1] - io.pointlist[2 * j] * io.pointlist[2 * i + 1];
    }
    return a;
}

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

    // Points and segments of every polygon followed by its holes; the closed rings are noted for
    // the holes' markers and for the check of the result.
    TriangulateIO& in = g_triangleIn;
    InputRegions regions;
    auto append = [&in](const CPolygon& p) {
        const int v = p.getVertexNum();
        const int s = segmentCount(p);
        const int base = in.numberofpoints;
        for (const Point2D* q : p.m_pts) {
            in.pointlist.push_back(q->x);
            in.pointlist.push_back(-q->y);
        }
        for (int j = 0; j < s; ++j) {
            in.segmentlist.push_back(base + j % v);
            in.segmentlist.push_back(base + (j + 1) % v);
        }
        in.numberofpoints += v;
        in.numberofsegments += s;
        return base;
    };
    for (size_t i = 0; i < polygons.size(); ++i) {
        const CPolygon* p = polygons[i];
        if (!p)
            continue;
        const int base = append(*p);
        if (p->closed() && p->getVertexNum() >= 3)
            regions.outlines.push_back({base, p->getVertexNum(), static_cast<int>(i), -1});
        int k = 0;
        for (const PolygonPtr& h : p->m_holes) {
            if (!h)
                continue;
            const int holeBase = append(*h);
            // An open hole bounds nothing: its segments are constraints only.
            if (h->closed() && h->getVertexNum() >= 3)
                regions.holes.push_back({holeBase, h->getVertexNum(), static_cast<int>(i), k});
            ++k;
        }
    }

    std::string switches = triangulationSwitches(maxArea, constrained);
    std::string error;
    bool ok = runConstrainedTriangulation(in, regions, maxArea, constrained, g_triangleOut, error);
    std::fprintf(stderr, "%s%s],", constrained ? "#constrained DT[" : "#conforming constrained DT[", switches.c_str());
    if (!ok) {
        releaseTriangleIo(g_triangleIn);
        showWarningMessage("triangulateRegions() has quit. %s.", error.c_str());
        return false;
    }
    // A triangulation that misses part of the regions is not kept: nothing can save it.
    const std::string wrong = triangulationFault(in, regions, g_triangleOut);
    if (!wrong.empty()) {
        releaseTriangleIo(g_triangleIn);
        releaseTriangleIo(g_triangleOut);
        showWarningMessage("triangulateRegions() has quit. The triangulation is wrong: %s. Nothing is written.",
                           wrong.c_str());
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
