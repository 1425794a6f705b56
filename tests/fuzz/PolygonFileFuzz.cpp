// A one-polygon file through CPolygon's reader, into a polygon that already has vertices: a file
// refused leaves the polygon as it was.
#include <memory>

#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PolygonFuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qmfuzz::InputScope scope;
    resetPolygonGlobals();
    std::unique_ptr<CPolygon> polygon(qmfuzz::square());
    const std::string before = polygon->recordText();
    if (polygon->readPlyPolygonsText(qmfuzz::bytes(data, size), "fuzz.ply"))
        return 0;
    if (scope.messages.messages.size() != 1)
        qmfuzz::broken("a refused file shows no message or more than one");
    if (polygon->recordText() != before)
        qmfuzz::broken("a refused file changed the polygon");
    return 0;
}
