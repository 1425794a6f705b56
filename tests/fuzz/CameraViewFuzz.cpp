// A camera view file ("cmv") through the 3D document's reader. A file refused changes nothing; a
// file taken gives the view finite values to draw with.
#include <cmath>
#include <memory>
#include <sstream>

#include "mesh3d/CameraFiles.h"
#include "mesh3d/Trackball.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qmfuzz::InputScope scope;
    CameraView camera;
    // The trackball is made before the read so that its matrix can be taken now and compared with
    // the matrix after the read.
    camera.trackball = std::make_unique<Trackball>();
    double before[16];
    camera.trackball->getMatrix(before);
    std::istringstream in(qmfuzz::bytes(data, size));
    std::string error;
    const bool read = readCameraView(in, camera, error);
    double after[16];
    camera.trackball->getMatrix(after);
    if (!read) {
        if (error.empty())
            qmfuzz::broken("a refused file gives no reason");
        // Zoom and translation are not snapshotted: a refused file must leave them at 1 and at
        // zero, the values this check expects of a fresh camera.
        bool same = camera.zoom == 1.0f;
        for (int k = 0; k < 3; ++k)
            same = same && camera.translation[k] == 0.0f;
        for (int k = 0; k < 16; ++k)
            same = same && before[k] == after[k];
        if (!same)
            qmfuzz::broken("a refused file changed the view");
        return 0;
    }
    // A taken file must give only finite values. A NaN or infinity in the zoom, the three
    // translations or any of the 16 matrix entries counts as broken.
    bool finite = std::isfinite(camera.zoom);
    for (int k = 0; k < 3; ++k)
        finite = finite && std::isfinite(camera.translation[k]);
    for (int k = 0; k < 16; ++k)
        finite = finite && std::isfinite(after[k]);
    if (!finite)
        qmfuzz::broken("the view took a value that is not finite");
    return 0;
}
