// A picked-image-points file (".pip") through the image's reader. A file refused keeps the points
// the image had and says why; a file taken gives the points it counts, at least one.
#include <array>
#include <locale>
#include <sstream>
#include <vector>

#include "doc2d/ImageResize.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qmfuzz::InputScope scope;
    Image_Resize image;
    const std::vector<std::array<int, 2>> before{{7, 8}, {9, 10}};
    image.m_pickedPoints = before;
    std::istringstream in(qmfuzz::bytes(data, size));
    in.imbue(std::locale::classic());
    if (!image.LoadPickPointPairs(in)) {
        if (image.m_pickedPoints != before)
            qmfuzz::broken("a refused file changed the picked points");
        if (scope.messages.messages.empty())
            qmfuzz::broken("a refused file gives no message");
        return 0;
    }
    if (image.m_pickedPoints.empty())
        qmfuzz::broken("a file taken gave no points");
    if (!scope.messages.messages.empty())
        qmfuzz::broken("a file taken raised a message");
    return 0;
}
