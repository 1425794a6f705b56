// A material file ("glm") through the 3D option form's reader. A file refused leaves the material
// as it was; a file taken gives finite colours and shininess.
#include <cmath>
#include <cstring>
#include <sstream>

#include "mesh3d/OptionFiles.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qmfuzz::InputScope scope;
    GlMaterial material;
    material.ambient[0] = 0.25f;
    material.shininess = 7.0f;
    const GlMaterial before = material;
    std::istringstream in(qmfuzz::bytes(data, size));
    std::string error;
    if (!readMaterial(in, material, error)) {
        if (error.empty())
            qmfuzz::broken("a refused file gives no reason");
        if (std::memcmp(&material, &before, sizeof material) != 0)
            qmfuzz::broken("a refused file changed the material");
        return 0;
    }
    bool finite = std::isfinite(material.shininess);
    for (const float* c : {material.ambient, material.diffuse, material.specular})
        for (int k = 0; k < 4; ++k) {
            finite = finite && std::isfinite(c[k]);
            materialByte(c[k]);
        }
    if (!finite)
        qmfuzz::broken("the material took a value that is not finite");
    return 0;
}
