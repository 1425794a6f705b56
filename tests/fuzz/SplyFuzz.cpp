// A polygon set file (".sply") through the line set's reader, into a set that already holds a
// line, as when the 2D document opens a file: a file refused leaves that line as it was.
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
    if (set.loadPolygonsText(qmfuzz::bytes(data, size), "fuzz.sply", false)) {
        // What the document does next: fit the view to the lines' bounds.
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
