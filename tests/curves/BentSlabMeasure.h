#pragma once
// What the walls bent along a curve do to the surface, measured on their own: the area one face of
// the bent slab covers twice, the slab "output" builds of the regions laid last bent along the
// curve as "real mesh" bends it, and surfaces made on the bundled sheet's grid of vertices, with their
// heights in closed form.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "curves/CurveBender.h"
#include "curves/CurveGlobals.h"
#include "curves/CurveOutput.h"
#include "curves/dialog/CurveTools.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "polygon/Polygon.h"
#include "synthesis/SynthesisContext.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/LadderOnSheet.h"

namespace sheetfold {

// The surfaces the walls are laid on: the bundled sheet (a dome 30 units high over 360 x 240
// units), a bowl (the sheet's z negated: the sheet's mirror image, its normals turned with it, so
// that the slab's faces change places), a bowl 2.5 times as deep, a saddle on the sheet's grid
// rising 30 units at the ends of its long axis and falling 30 units at those of its short one, and
// the saddle z = (x^2 - y^2) / 1080, curved alike both ways (30 units up at the ends of the long
// axis, 13.3 units down at those of the short one).
enum class Surface { sheet, bowl, deepBowl, saddle, evenSaddle };

// The sheet's OFF file with each vertex's z made anew from its x, y and z.
inline std::string reshapedSheet(const std::string& sheet, Surface surface)
{
    return curvetest::reshapedSheetText(sheet, [surface](double x, double y, double z) {
        switch (surface) {
            case Surface::sheet:
                return z;
            case Surface::bowl:
                return -z;
            case Surface::deepBowl:
                return -2.5 * z;
            case Surface::saddle:
                return 30.0 * (x * x / (180.0 * 180.0) - y * y / (120.0 * 120.0));
            case Surface::evenSaddle:
                return (x * x - y * y) / 1080.0;
        }
        return z;
    });
}

// The height of a surface over (x, y) and its slopes along x and y.
struct SurfaceHeight {
    double z, dx, dy;
};

// `surface` over (x, y) in closed form: the bundled sheet's heights are 30 cos(pi x / 360)
// cos(pi y / 240) to the four decimals its file keeps, and the others are made from them or from x
// and y alone.
inline SurfaceHeight heightOf(Surface surface, double x, double y)
{
    const double pi = 3.141592653589793, ax = pi / 360.0, ay = pi / 240.0;
    const double cx = std::cos(ax * x), sx = std::sin(ax * x), cy = std::cos(ay * y), sy = std::sin(ay * y);
    const SurfaceHeight dome{30.0 * cx * cy, -30.0 * ax * sx * cy, -30.0 * ay * cx * sy};
    switch (surface) {
        case Surface::sheet:
            return dome;
        case Surface::bowl:
            return {-dome.z, -dome.dx, -dome.dy};
        case Surface::deepBowl:
            return {-2.5 * dome.z, -2.5 * dome.dx, -2.5 * dome.dy};
        case Surface::saddle:
            return {30.0 * (x * x / (180.0 * 180.0) - y * y / (120.0 * 120.0)), 60.0 * x / (180.0 * 180.0),
                    -60.0 * y / (120.0 * 120.0)};
        case Surface::evenSaddle:
            return {(x * x - y * y) / 1080.0, x / 540.0, -y / 540.0};
    }
    return dome;
}

// The place (x, y) of `surface` that the point (px, py, pz) lies over along the surface's normal
// there: from the point straight down, (x, y) is moved to (px, py) less the point's height over
// the surface along the normal at (x, y) times that normal's x and y, until it settles. False
// when it does not settle (the point further from the surface than the surface's curvature allows).
inline bool footOf(Surface surface, double px, double py, double pz, double& x, double& y)
{
    x = px;
    y = py;
    for (int step = 0; step < 100; ++step) {
        const SurfaceHeight s = heightOf(surface, x, y);
        const double length = std::sqrt(1.0 + s.dx * s.dx + s.dy * s.dy);
        const double nx = -s.dx / length, ny = -s.dy / length, nz = 1.0 / length;
        const double h = (px - x) * nx + (py - y) * ny + (pz - s.z) * nz;
        const double nextX = px - h * nx, nextY = py - h * ny;
        const bool settled = std::abs(nextX - x) + std::abs(nextY - y) < 1e-9;
        x = nextX;
        y = nextY;
        if (settled)
            return true;
    }
    return false;
}

// The area (square units) of `surface` that one face of the bent slab covers twice or more, the
// larger of its two faces: the top triangles (every corner at the greatest saved z) and the bottom
// ones (every corner at the least) at their bent positions, each face on its own. Each corner is
// taken to the place of the surface it lies over along the surface's normal, not straight down:
// on a slope two triangles stacked along the normal lie apart seen from above. The triangles are
// laid on a quarter-unit grid over (x, y) with their corners there, and each cell covered twice or
// more counts with the area of the surface over it. The side walls are left out.
inline double areaCoveredTwice(Enriched_polyhedron& mesh, Surface surface)
{
    mesh.buildHandleArrays();
    std::unordered_map<const void*, std::size_t> index;
    double top = -1e300, bottom = 1e300;
    for (std::size_t i = 0; i < mesh.m_vertexHandles.size(); ++i) {
        index.emplace(&*mesh.m_vertexHandles[i], i);
        top = std::max(top, static_cast<double>(mesh.m_savedPoints[i].z()));
        bottom = std::min(bottom, static_cast<double>(mesh.m_savedPoints[i].z()));
    }
    // Every vertex's place on the surface, found once.
    std::vector<double> footX(mesh.m_vertexHandles.size()), footY(mesh.m_vertexHandles.size());
    for (std::size_t i = 0; i < mesh.m_vertexHandles.size(); ++i) {
        const auto& p = mesh.m_vertexHandles[i]->point();
        EXPECT_TRUE(footOf(surface, p.x(), p.y(), p.z(), footX[i], footY[i]))
            << "no place on the surface under (" << p.x() << ", " << p.y() << ", " << p.z() << ")";
    }
    struct Tri {
        double x[3], y[3];
    };
    std::vector<Tri> faces[2];
    double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
    for (auto f = mesh.facets_begin(); f != mesh.facets_end(); ++f) {
        auto h = f->facet_begin();
        Tri t{};
        bool up = true, down = true;
        for (int k = 0; k < 3; ++k, ++h) {
            const std::size_t i = index.at(&*h->vertex());
            const double z = mesh.m_savedPoints[i].z();
            up = up && z == top;
            down = down && z == bottom;
            t.x[k] = footX[i];
            t.y[k] = footY[i];
            xmin = std::min(xmin, t.x[k]);
            xmax = std::max(xmax, t.x[k]);
            ymin = std::min(ymin, t.y[k]);
            ymax = std::max(ymax, t.y[k]);
        }
        if (up || down)
            faces[up ? 0 : 1].push_back(t);
    }
    const double cell = 0.25;
    const int w = static_cast<int>((xmax - xmin) / cell) + 2, hgt = static_cast<int>((ymax - ymin) / cell) + 2;
    double most = 0.0;
    for (const std::vector<Tri>& face : faces) {
        std::vector<std::uint8_t> count(static_cast<std::size_t>(w) * hgt, 0);
        for (const Tri& t : face) {
            const double area2 = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.y[1] - t.y[0]) * (t.x[2] - t.x[0]);
            if (area2 == 0.0)
                continue;
            const int c0 = static_cast<int>((std::min({t.x[0], t.x[1], t.x[2]}) - xmin) / cell);
            const int c1 = static_cast<int>((std::max({t.x[0], t.x[1], t.x[2]}) - xmin) / cell);
            const int r0 = static_cast<int>((std::min({t.y[0], t.y[1], t.y[2]}) - ymin) / cell);
            const int r1 = static_cast<int>((std::max({t.y[0], t.y[1], t.y[2]}) - ymin) / cell);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    const double px = xmin + (c + 0.5) * cell, py = ymin + (r + 0.5) * cell;
                    bool inside = true;
                    for (int k = 0; k < 3 && inside; ++k) {
                        const int l = (k + 1) % 3;
                        const double e = (t.x[l] - t.x[k]) * (py - t.y[k]) - (t.y[l] - t.y[k]) * (px - t.x[k]);
                        inside = e * area2 > 0.0;
                    }
                    std::uint8_t& n = count[static_cast<std::size_t>(r) * w + c];
                    if (inside && n < 255)
                        ++n;
                }
        }
        double twice = 0.0;
        for (int r = 0; r < hgt; ++r)
            for (int c = 0; c < w; ++c)
                if (count[static_cast<std::size_t>(r) * w + c] >= 2) {
                    const SurfaceHeight s = heightOf(surface, xmin + (c + 0.5) * cell, ymin + (r + 0.5) * cell);
                    twice += std::sqrt(1.0 + s.dx * s.dx + s.dy * s.dy) * cell * cell;
                }
        most = std::max(most, twice);
    }
    return most;
}

// The slab "output" builds from the regions of `S` (the synthesis laid last), written to
// `objPath` and bent along the current curve on `surface` as "real mesh" bends it: the area of the
// surface one of its faces covers twice; -1 (and a failure) when no slab is built.
inline double bentSlabOverlap(const SynthesisContext& S, const std::string& objPath, Surface surface)
{
    std::vector<std::unique_ptr<CPolygon>> pieces = collectOutputPieces(S.m_Regions);
    double maxArea = 100.0;
    bool constrained = false;
    if (curveOutputSteps().triangulationSettings)
        curveOutputSteps().triangulationSettings(maxArea, constrained);
    std::unique_ptr<Enriched_polyhedron> slab;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        slab = buildSlabMesh(pieces, maxArea, constrained, g_wallThickness, objPath);
    }
    EXPECT_NE(slab, nullptr);
    if (!slab)
        return -1.0;
    CCurveBender bender;
    bender.attach(slab.get(), g_paramCurve, S.m_ArtiGraph_V[0].x, S.m_ArtiGraph_V[0].y);
    {
        qmtest::StdoutCapture out;
        bender.bendAlongSpaceCurve(false);
    }
    return areaCoveredTwice(*slab, surface);
}

}  // namespace sheetfold
