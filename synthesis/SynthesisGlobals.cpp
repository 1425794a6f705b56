/*
 * Defines every process-wide synthesis option with its start value, puts them all back with
 * resetSynthesisGlobals, and writes and reads the eleven-line parameter script. The start values
 * are written twice, once in the definitions and once in the reset, and the two are kept in step
 * by hand. synthParameterScriptText emits the lines in the same order that the reader table in
 * readSynthParameterScript follows. The save and load only wrap these two with a file and a
 * warning box. Three script lines, the g_localFrame options, are defined with the polygon options,
 * not here.
 */
#include "synthesis/SynthesisGlobals.h"

#include <fstream>
#include <functional>
#include <string>

#include "support/Messages.h"
#include "platform/core/ReplacingFile.h"
#include "platform/core/Text.h"

float mosk_jumpBound = 20.0f;
int g_dpCounterBound = 10;
float g_autoCor = 0.0f;
bool g_largeTable = true;
bool g_reverseSynthesis = false;
bool g_noBrokenPiece = false;
bool g_backtrackOption1519 = false;
bool g_hasSolution = false;
float g_chainWidth = 0.0f;
int g_targetHoles = 0;
int g_targetComponents = 0;
bool g_autoHoles = true;
bool g_autoComponents = false;
bool g_singleObject = false;

bool g_showResultContour = true;
bool g_showResultRegion = true;
bool g_showResultHandle = true;
bool g_showAuxData = false;
bool g_showSynthesisExtra = false;

int g_graphLayout = 5;
float g_stripLength = 8.0f;
float g_sliceFilterRatio = 0.05f;
bool g_uniformSlicing = false;
bool g_gapGroup = false;
bool g_handleSlice = false;
float g_offsetRatio = 0.05f;
float g_maxSliceWidth = 0.0f;
float g_minSliceWidth = 0.0f;
int g_brokenPieceCount = 0;

float smoothWt = 0.8f;
float center_align_thred = 99999.0f;
float width_diff_thred = 99999.0f;
float thin_portal_width_thred = 0.0f;
float g_maxWidthDiff = -999999.0f;
float g_maxCenterMisalign = -999999.0f;
float g_minWidthSum = 999999.0f;
bool g_widthDiffCounted = true;
bool g_centerAlignCounted = false;
bool g_unifiedSliceCost = true;

int g_connectionMode = 1;
bool g_notLoopy = true;
bool g_closedRing = false;
bool g_fairing = true;
float g_frameAlign = 0.8f;
float g_lockWeight = 0.9f;
bool g_seamless = false;
bool g_resample = true;

bool g_onCurve = false;
bool g_editGuideCurve = false;
bool g_putMode = false;
bool g_savePieceByPiece = false;
bool g_dumpByRegion = false;

// Each assignment must repeat the start value of its definition above; an option left out keeps
// whatever an earlier run or test set.
void resetSynthesisGlobals()
{
    mosk_jumpBound = 20.0f;
    g_dpCounterBound = 10;
    g_autoCor = 0.0f;
    g_largeTable = true;
    g_reverseSynthesis = false;
    g_noBrokenPiece = false;
    g_backtrackOption1519 = false;
    g_hasSolution = false;
    g_chainWidth = 0.0f;
    g_targetHoles = 0;
    g_targetComponents = 0;
    g_autoHoles = true;
    g_autoComponents = false;
    g_singleObject = false;

    g_showResultContour = true;
    g_showResultRegion = true;
    g_showResultHandle = true;
    g_showAuxData = false;
    g_showSynthesisExtra = false;

    g_graphLayout = 5;
    g_stripLength = 8.0f;
    g_sliceFilterRatio = 0.05f;
    g_uniformSlicing = false;
    g_gapGroup = false;
    g_handleSlice = false;
    g_offsetRatio = 0.05f;
    g_maxSliceWidth = 0.0f;
    g_minSliceWidth = 0.0f;
    g_brokenPieceCount = 0;

    smoothWt = 0.8f;
    center_align_thred = 99999.0f;
    width_diff_thred = 99999.0f;
    thin_portal_width_thred = 0.0f;
    g_maxWidthDiff = -999999.0f;
    g_maxCenterMisalign = -999999.0f;
    g_minWidthSum = 999999.0f;
    g_widthDiffCounted = true;
    g_centerAlignCounted = false;
    g_unifiedSliceCost = true;

    g_connectionMode = 1;
    g_notLoopy = true;
    g_closedRing = false;
    g_fairing = true;
    g_frameAlign = 0.8f;
    g_lockWeight = 0.9f;
    g_seamless = false;
    g_resample = true;

    g_onCurve = false;
    g_editGuideCurve = false;
    g_putMode = false;
    g_savePieceByPiece = false;
    g_dumpByRegion = false;
}

std::string synthParameterScriptText()
{
    // Floats go out as doubles with six decimals, the two flags as the integer of their byte.
    auto f = [](float v) { return platform::formatClassic("%f\n", static_cast<double>(v)); };
    std::string s;
    s += f(g_stripLength);
    s += f(g_autoCor);
    s += f(mosk_jumpBound);
    s += f(center_align_thred);
    s += f(width_diff_thred);
    s += platform::formatClassic("%d\n", g_dpCounterBound);
    // Written as 0 or 1; on reading, flagInto takes any non-zero integer as true.
    s += platform::formatClassic("%d\n", g_localFrameRebuild ? 1 : 0);
    s += f(g_localFrameFalloff);
    s += f(g_localFrameParam2);
    s += f(g_frameAlign);
    s += platform::formatClassic("%d\n", g_resample ? 1 : 0);
    return s;
}

bool saveSynthParameterScript(const char* path)
{
    // A null path writes nothing and is reported with an empty name.
    if (!path || !platform::writeFileReplacing(path, synthParameterScriptText())) {
        showWarningMessage("Cannot write the parameter script %s.", path ? path : "");
        return false;
    }
    return true;
}

int loadSynthParameterScript(const char* path)
{
    std::ifstream in;
    // With a null path the stream stays unopened, so the check below reports it and no option
    // changes.
    if (path)
        in.open(path);
    if (!in) {
        showWarningMessage("Cannot open the parameter script %s. No parameter has changed.", path ? path : "");
        return -1;
    }
    return readSynthParameterScript(in);
}

int readSynthParameterScript(std::istream& in)
{
    // One reader per line, in file order; the first that fails ends the reading.
    auto floatInto = [](float& target) {
        return [&target](const std::string& line) {
            float v = 0.0f;
            if (!platform::parseFloat(line, v))
                return false;
            // The target is assigned only after a successful parse, so a line that fails leaves
            // its option as it was.
            target = v;
            return true;
        };
    };
    auto intInto = [](int& target) {
        return [&target](const std::string& line) {
            int v = 0;
            if (!platform::parseInt(line, v))
                return false;
            target = v;
            return true;
        };
    };
    auto flagInto = [](bool& target) {
        return [&target](const std::string& line) {
            int v = 0;
            if (!platform::parseInt(line, v))
                return false;
            // Any non-zero integer counts as true, for example 2 sets the flag.
            target = v != 0;
            return true;
        };
    };
    using Reader = std::function<bool(const std::string&)>;
    // The order must match synthParameterScriptText line for line; a reader moved in one but not
    // the other puts each value into the wrong option.
    const Reader readers[] = {floatInto(g_stripLength),       floatInto(g_autoCor),
                              floatInto(mosk_jumpBound),      floatInto(center_align_thred),
                              floatInto(width_diff_thred),    intInto(g_dpCounterBound),
                              flagInto(g_localFrameRebuild),  floatInto(g_localFrameFalloff),
                              floatInto(g_localFrameParam2),  floatInto(g_frameAlign),
                              flagInto(g_resample)};
    int taken = 0;
    std::string line;
    for (const Reader& read : readers) {
        // A script shorter than eleven lines ends the reading here. For example, a file of six
        // good lines returns 6: g_dpCounterBound is set and the five later options keep their
        // values.
        if (!std::getline(in, line))
            break;
        // Drops a carriage return left by Windows line ends, which would otherwise make the parse
        // of the line fail.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!read(line))
            break;
        ++taken;
    }
    // The count of options taken, from 0 to 11; lines after the eleventh are never read.
    return taken;
}
