// One polygon record (holes included) through CPolygon::readText, the reader of every polygon text
// file. A record read must be written back as a record that reads the same again.
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "polygon/PolygonText.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qmfuzz::InputScope scope;
    resetPolygonGlobals();
    PolygonTextReader reader;
    reader.setText(qmfuzz::bytes(data, size), "fuzz.txt");
    CPolygon polygon;
    if (!polygon.readText(reader)) {
        if (!reader.failed())
            qmfuzz::broken("a refused record records no failure");
        if (polygon.getVertexNum() != 0)
            qmfuzz::broken("a refused record changed the polygon");
        return 0;
    }
    const std::string written = polygon.recordText();
    PolygonTextReader again;
    again.setText(written, "written.txt");
    CPolygon copy;
    if (!copy.readText(again))
        qmfuzz::broken("the record written back cannot be read");
    if (copy.recordText() != written)
        qmfuzz::broken("the record written back reads differently");
    return 0;
}
