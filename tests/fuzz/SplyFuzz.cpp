// A polygon set file (".sply") through the line set's reader, into a set that already holds a
// line, as when the 2D document opens a file: a file refused leaves that line as it was.
#include "tests/fuzz/LineSetFuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return qmfuzz::fuzzLineSetLoad(data, size, [](CMultiPolygon& set, const std::string& text) {
        return set.loadPolygonsText(text, "fuzz.sply", false);
    });
}
