#pragma once
// What the walls bent along a curve do to the surface, measured on their own: the area one face of
// the bent slab covers twice, the slab "output" builds of the regions laid last bent along the
// curve as "real mesh" bends it, and surfaces made on the bundled sheet's grid of vertices.
#include <algorithm>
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

// The area (square units) of the surface's plane that one face of the bent slab covers twice or
// more, the larger of its two faces: the top triangles (every corner at the greatest saved z) and
// the bottom ones (every corner at the least) at their bent positions, each face seen from above
// on its own and counted per cell of a quarter-unit grid. The side walls are left out.
inline double areaCoveredTwice(Enriched_polyhedron& mesh)
{
    mesh.buildHandleArrays();
    std::unordered_map<const void*, std::size_t> index;
    double top = -1e300, bottom = 1e300;
    for (std::size_t i = 0; i < mesh.m_vertexHandles.size(); ++i) {
        index.emplace(&*mesh.m_vertexHandles[i], i);
        top = std::max(top, static_cast<double>(mesh.m_savedPoints[i].z()));
        bottom = std::min(bottom, static_cast<double>(mesh.m_savedPoints[i].z()));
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
            const double z = mesh.m_savedPoints[index.at(&*h->vertex())].z();
            up = up && z == top;
            down = down && z == bottom;
            t.x[k] = h->vertex()->point().x();
            t.y[k] = h->vertex()->point().y();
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
        const auto twice = std::count_if(count.begin(), count.end(), [](std::uint8_t n) { return n >= 2; });
        most = std::max(most, static_cast<double>(twice) * cell * cell);
    }
    return most;
}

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

// The slab "output" builds from the regions of `S` (the synthesis laid last), written to
// `objPath` and bent along the current curve on a surface as "real mesh" bends it: the area of the
// surface one of its faces covers twice; -1 (and a failure) when no slab is built.
inline double bentSlabOverlap(const SynthesisContext& S, const std::string& objPath)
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
    return areaCoveredTwice(*slab);
}

}  // namespace sheetfold
