// The 3D view on meshes of about 10k, 100k and 1M triangles: the time from opening a mesh file to
// the first frame of a view (load, upload, draw, read back), and the time of one pick (vertex,
// facet, rectangle of vertices) on the same meshes. Needs a display: run under xvfb-run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <QApplication>
#include <QSurfaceFormat>

#include "bench/TempFolder.h"
#include "mesh3d/MeshPicking.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/Trackball.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/core/Text.h"

namespace {

// std::to_chars returns the end of what it wrote, so only those characters are appended. Nine
// significant digits in general form fit easily in 32 bytes, sign and exponent included.
void append(std::string& out, double v)
{
    char buffer[32];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 9).ptr);
}

// A wavy height field of about `triangles` triangles, 300 units across, as an OFF file.
std::string meshFile(int triangles)
{
    // Keyed by triangle count, so each size is generated and written once per run, and later calls
    // return the same path.
    static std::map<int, std::string> made;
    if (auto it = made.find(triangles); it != made.end())
        return it->second;
    // A grid of cells x cells squares, each split into two triangles. For 10000 this gives
    // sqrt(5000) = 70.7, so 71 cells, 72 x 72 = 5184 vertices and 10082 facets.
    const int cells = static_cast<int>(std::lround(std::sqrt(triangles / 2.0)));
    const int side = cells + 1;
    // The OFF header gives the vertex count, the facet count and an edge count of 0.
    std::string text = "OFF\n" + std::to_string(side * side) + " " + std::to_string(2 * cells * cells) + " 0\n";
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            // Both coordinates run from -150 at index 0 to 150 at index cells.
            const double x = 300.0 * i / cells - 150.0, y = 300.0 * j / cells - 150.0;
            append(text, x);
            text += ' ';
            append(text, y);
            text += ' ';
            append(text, 10.0 * std::sin(x / 20.0) * std::cos(y / 30.0));
            text += '\n';
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            // For cell (i, j), a, b, c and d are its corners in row-major vertex order, and both
            // triangles share the diagonal a-c.
            const int a = j * side + i, b = a + 1, c = a + side + 1, d = a + side;
            text += "3 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
            text += "3 " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
        }
    // In a folder removed when the program ends (bench/TempFolder.h).
    const std::string path = benchtemp::folder("qm-viewbench-").file(std::to_string(triangles) + ".off");
    // The temporary stream is flushed and closed at the end of this statement, before the path is
    // returned and read.
    std::ofstream(path) << text;
    return made[triangles] = path;
}

void BM_OpenToFirstFrame(benchmark::State& state)
{
    const std::string path = meshFile(static_cast<int>(state.range(0)));
    // Each iteration builds a new document and view, so the time covers widget setup, loading,
    // upload and the first drawn frame.
    for (auto _ : state) {
        CMosk_3Ddoc doc;
        CMosk_3Dview view;
        view.attachDocument(&doc);
        view.resize(400, 400);
        view.show();
        std::fflush(stdout);
        if (!doc.OnOpenDocument(path)) {
            state.SkipWithError("load failed");
            break;
        }
        // Reading the frame back forces the draw to finish. DoNotOptimize keeps the image from
        // being discarded.
        const QImage frame = view.grabFrame();
        benchmark::DoNotOptimize(frame.constBits());
    }
    // Recomputes the generated facet count from the same rounding as meshFile: 10000 gives 10082,
    // 100000 gives 100352, and 1000000 gives 999698.
    state.counters["triangles"] = static_cast<double>(2 * std::pow(std::lround(std::sqrt(state.range(0) / 2.0)), 2));
}

Enriched_polyhedron& loaded(int triangles)
{
    // Meshes are loaded once per size and kept until exit, so the three pick benchmarks share them
    // and never time a load.
    static std::map<int, Enriched_polyhedron*> meshes;
    // operator[] inserts a null slot for a new size, and that slot is what LoadMesh receives.
    Enriched_polyhedron*& m = meshes[triangles];
    if (!m)
        LoadMesh(meshFile(triangles), m, true, 1.0, true);
    return *m;
}

void BM_PickVertex(benchmark::State& state)
{
    Enriched_polyhedron& mesh = loaded(static_cast<int>(state.range(0)));
    // The camera, matrices and ray are set up outside the loop, so only the pick itself is timed.
    CameraView cam = CameraView::create(nullptr, 400, 400, 1);
    const CameraMatrices m = pickMatrices(true, 400, 400, cam);
    Vec3 O, d;
    computePickRay(m, 230, 180, 400, O, d);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pickVertex(mesh, O, d, 1.0f, true, -10.0f, false));
        // Clearing the selection gives every iteration the same unselected mesh.
        clearPickedVertices(mesh);
    }
}

void BM_PickFacet(benchmark::State& state)
{
    Enriched_polyhedron& mesh = loaded(static_cast<int>(state.range(0)));
    CameraView cam = CameraView::create(nullptr, 400, 400, 1);
    const CameraMatrices m = pickMatrices(true, 400, 400, cam);
    Vec3 O, d;
    computePickRay(m, 230, 180, 400, O, d);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pickFacet(mesh, O, d, true, -10.0f, false));
        clearPickedFacets(mesh);
    }
}

void BM_PickVerticesInRectangle(benchmark::State& state)
{
    Enriched_polyhedron& mesh = loaded(static_cast<int>(state.range(0)));
    CameraView cam = CameraView::create(nullptr, 400, 400, 1);
    const CameraMatrices m = pickMatrices(true, 400, 400, cam);
    Vec3 A, e1, e2, e3;
    // The box is the central 100 x 100 pixels of the 400 x 400 viewport.
    computePickBox(m, 150, 150, 250, 250, 400, A, e1, e2, e3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pickVerticesInBox(mesh, A, e1, e2, e3, PickTests{}));
        clearPickedVertices(mesh);
    }
}

}  // namespace

// Three iterations only, because each one loads and draws the whole mesh.
BENCHMARK(BM_OpenToFirstFrame)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PickVertex)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickFacet)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickVerticesInRectangle)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The context-sharing attribute and the default surface format must be set before QApplication
    // is constructed, or the view's context is created without them.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    // Set after QApplication, so the numbers in the OFF files, written with '.' by to_chars, are
    // read back under the classic locale.
    platform::useClassicNumericLocale();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
