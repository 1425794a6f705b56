/*
 * Saves and restores a camera view as 20 lines of one number each: three translation values, the
 * zoom, then the 16 entries of the trackball matrix. It also writes a per-vertex projection list.
 * parseDouble accepts exactly one finite number per line, and readCameraView parses and checks
 * every value in a local array before touching the camera, so a failed read leaves the camera
 * unchanged. writeVertexProjection writes the vertex count, then each vertex's window coordinates
 * from projectPoint and its normal rotated by the transpose of R.
 */
#include "mesh3d/CameraFiles.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <locale>
#include <ostream>
#include <sstream>

#include "mesh3d/Trackball.h"
#include "mesh3d/StreamLocale.h"
#include "mesh3d/core/EnrichedPolyhedron.h"

namespace {

using ClassicLocale = ClassicStreamLocale;

// Trailing CR, spaces and tabs are stripped and leading ones skipped; from_chars rejects a leading
// '+', so it is stepped over first. Example: " +1.5\r" gives 1.5 and true, while "1.5x" fails
// because r.ptr stops short of e.
bool parseDouble(std::string line, double& value)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos)
        return false;
    const char* b = line.data() + start;
    const char* e = line.data() + line.size();
    if (*b == '+')
        ++b;
    const auto r = std::from_chars(b, e, value);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(value);
}

}  // namespace

void writeCameraView(std::ostream& out, const CameraView& camera)
{
    // Held until the function returns, so it covers every value written below.
    ClassicLocale classic(out);
    for (float t : camera.translation)
        out << t << "\n";
    out << camera.zoom << "\n";
    double m[16];
    camera.trackball->getMatrix(m);
    for (double v : m)
        out << v << "\n";
}

bool readCameraView(std::istream& in, CameraView& camera, std::string& error)
{
    double values[20];
    std::string line;
    for (int i = 0; i < 20; ++i) {
        if (!std::getline(in, line)) {
            error = "line " + std::to_string(i + 1) + ": the file ends before all 20 values";
            return false;
        }
        if (!parseDouble(line, values[i])) {
            error = "line " + std::to_string(i + 1) + ": not a number: " + line;
            return false;
        }
        // The translation and the zoom are kept as floats.
        if (i < 4 && !(std::fabs(values[i]) <= std::numeric_limits<float>::max())) {
            // The first four values become floats, so 1e39 (above FLT_MAX, about 3.4e38) is
            // rejected here; the 16 matrix values stay doubles and only need to be finite.
            error = "line " + std::to_string(i + 1) + ": out of range: " + line;
            return false;
        }
    }
    for (int k = 0; k < 3; ++k)
        camera.translation[k] = static_cast<float>(values[k]);
    camera.zoom = static_cast<float>(values[3]);
    // Without a trackball the rotation values are still parsed and checked, but then dropped.
    if (camera.trackball)
        camera.trackball->setMatrix(values + 4);
    return true;
}

void writeVertexProjection(std::ostream& out, Enriched_polyhedron& mesh, const CameraMatrices& m, const Matrix3x3& R)
{
    ClassicLocale classic(out);
    mesh.ensureIndexed();
    out << "Vertex Projection\n" << mesh.m_vertexHandles.size() << "\n";
    for (const auto& v : mesh.m_vertexHandles) {
        Vec3 w{};
        projectPoint(m, {v->point().x(), v->point().y(), v->point().z()}, w);
        const auto& n = v->normal();
        // R^T n: as OpenGL rotates vectors by the trackball matrix.
        const double nx = R.m[0] * n.x() + R.m[3] * n.y() + R.m[6] * n.z();
        const double ny = R.m[1] * n.x() + R.m[4] * n.y() + R.m[7] * n.z();
        const double nz = R.m[2] * n.x() + R.m[5] * n.y() + R.m[8] * n.z();
        // Per line: a leading space, the three window coordinates, two spaces, the three rotated
        // normal components, and a trailing space.
        out << " " << w[0] << " " << w[1] << " " << w[2] << " "
            << " " << nx << " " << ny << " " << nz << " \n";
    }
}
