// A ".p3c" file through the reader of the curve on a surface, on a small flat disk mesh, so that
// the control points read are also sampled and mapped onto the surface.
#include <cmath>
#include <memory>
#include <vector>

#include "curves/CurveGlobals.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// A disk of two rings of eight vertices around a centre, in the plane z = 0.
const char* const kDisk =
    "OFF\n17 24 0\n"
    "0 0 0\n"
    "20 0 0\n14.14 14.14 0\n0 20 0\n-14.14 14.14 0\n-20 0 0\n-14.14 -14.14 0\n0 -20 0\n14.14 -14.14 0\n"
    "40 0 0\n28.28 28.28 0\n0 40 0\n-28.28 28.28 0\n-40 0 0\n-28.28 -28.28 0\n0 -40 0\n28.28 -28.28 0\n"
    "3 0 1 2\n3 0 2 3\n3 0 3 4\n3 0 4 5\n3 0 5 6\n3 0 6 7\n3 0 7 8\n3 0 8 1\n"
    "3 1 9 10\n3 1 10 2\n3 2 10 11\n3 2 11 3\n3 3 11 12\n3 3 12 4\n3 4 12 13\n3 4 13 5\n"
    "3 5 13 14\n3 5 14 6\n3 6 14 15\n3 6 15 7\n3 7 15 16\n3 7 16 8\n3 8 16 9\n3 8 9 1\n";

struct Surface {
    std::unique_ptr<Enriched_polyhedron> mesh;
    param3DCurve curve;

    Surface()
    {
        qmfuzz::InputScope scope;
        Enriched_polyhedron* loaded = nullptr;
        if (!LoadMeshFromMemory(kDisk, "disk.off", loaded, false, 1.0, false) || !curve.setMesh(loaded))
            qmfuzz::broken("the disk mesh does not load");
        mesh.reset(loaded);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Surface* surface = new Surface;  // kept for the whole run
    qmfuzz::InputScope scope;
    resetCurveGlobals();
    param3DCurve& curve = surface->curve;
    // Start every input from the same curve: no control points, open.
    curve.readP3cText("\n#\n0\ne\n0\n", "empty.p3c");
    const bool read = curve.readP3cText(qmfuzz::bytes(data, size), "fuzz.p3c");
    if (!read && scope.messages.messages.empty())
        qmfuzz::broken("a failed read shows no message");
    if (!read && curve.numCtrlPts() != 0)
        qmfuzz::broken("a failed read changed the curve");
    if (read) {
        // An accepted curve can be measured and framed at every sample, in ascending arc length:
        // finite points and finite frames of unit length.
        const float length = curve.curveLength();
        if (!std::isfinite(length))
            qmfuzz::broken("an accepted curve has a length that is not finite");
        auto finite = [](const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
        curveFrame frame;
        const std::vector<double> lengths = curve.lengths();
        for (double l : lengths) {
            const float s = static_cast<float>(l);
            if (!finite(curve.point_s(s)))
                qmfuzz::broken("an accepted curve has a point that is not finite");
            if (curve.samples().size() < 2)
                continue;  // nothing to frame
            curve.localFrame_s(s, frame);
            for (const Point3D& axis : {frame.side, frame.tangent, frame.normal})
                if (!finite(axis) || !(std::fabs(axis.length() - 1.0) < 1e-6))
                    qmfuzz::broken("an accepted curve has a frame that is not a finite unit frame");
        }
    }
    return 0;
}
