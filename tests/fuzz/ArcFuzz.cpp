// A polyline file (".arc") through the line set's reader, into a set that already holds a line,
// with the 2D document's height 0: a file refused leaves that line as it was.
#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/MultiPolygon.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PolygonFuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qmfuzz::InputScope scope;
    resetPolygonGlobals();
    resetLineDrawingGlobals();
    CMultiPolygon set;
    set.addLine(qmfuzz::square(), true);
    const std::string before = set.getLine(0)->recordText();
    if (set.loadArcText(qmfuzz::bytes(data, size), "fuzz.arc", false, 0)) {
        for (int i = 0; i < set.getLineNum(); ++i)
            set.getLine(i)->length();
        return 0;
    }
    if (scope.messages.messages.size() != 1)
        qmfuzz::broken("a refused file shows no message or more than one");
    if (set.getLineNum() != 1 || set.getLine(0)->recordText() != before)
        qmfuzz::broken("a refused file changed the set");
    return 0;
}
