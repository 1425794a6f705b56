#pragma once
// The line-set targets: one input read into a set that already holds a square, as the 2D
// document's loads do. An accepted file is measured as the document does next; a refused one must
// show exactly one message and leave the square as it was.
#include <string>

#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/MultiPolygon.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PolygonFuzzUtil.h"

namespace qmfuzz {

// `load(set, text)` reads `text` into `set` and answers whether the file was accepted.
template <class Load>
int fuzzLineSetLoad(const std::uint8_t* data, std::size_t size, Load load)
{
    InputScope scope;
    resetPolygonGlobals();
    resetLineDrawingGlobals();
    CMultiPolygon set;
    set.addLine(square(), true);
    const std::string before = set.getLine(0)->recordText();
    if (load(set, bytes(data, size))) {
        // What the document does next: fit the view to the lines' bounds.
        for (int i = 0; i < set.getLineNum(); ++i)
            set.getLine(i)->length();
        return 0;
    }
    if (scope.messages.messages.size() != 1)
        broken("a refused file shows no message or more than one");
    if (set.getLineNum() != 1 || set.getLine(0)->recordText() != before)
        broken("a refused file changed the set");
    return 0;
}

}  // namespace qmfuzz
