// A synthesis parameter script (".script") through its reader, from the default parameters. The
// parameters it takes are finite.
#include <cmath>
#include <sstream>

#include "polygon/PolygonGlobals.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qmfuzz::InputScope scope;
    resetPolygonGlobals();
    resetSynthesisGlobals();
    std::istringstream in(qmfuzz::bytes(data, size));
    const int taken = readSynthParameterScript(in);
    if (taken < 0 || taken > 11)
        qmfuzz::broken("the count of values taken is out of range");
    for (float v : {g_stripLength, g_autoCor, mosk_jumpBound, center_align_thred, width_diff_thred,
                    g_localFrameFalloff, g_localFrameParam2, g_frameAlign})
        if (!std::isfinite(v))
            qmfuzz::broken("a parameter taken is not finite");
    // What saving writes must read back to the same values.
    const std::string written = synthParameterScriptText();
    std::istringstream again(written);
    if (readSynthParameterScript(again) != 11 || synthParameterScriptText() != written)
        qmfuzz::broken("the script written back does not read the same");
    resetPolygonGlobals();
    resetSynthesisGlobals();
    return 0;
}
