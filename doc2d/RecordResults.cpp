/*
 * Names and runs a recording of synthesis results. A local-time stamp, made unique against files
 * already in the folder, and each result's weight form the base name of that result's files. The
 * recording loop calls the steps and the writers once per kept result, in this order: next step,
 * confirmation, weight, screen shot, polygon file. The summary it returns feeds the closing text.
 */
#include "doc2d/RecordResults.h"

#include <cstdio>
#include <filesystem>

#include "platform/core/Text.h"

namespace {

constexpr int kMaxRepeats = 50;

bool stampInUse(const std::string& folder, const std::string& stamp)
{
    namespace fs = std::filesystem;
    // Any file of a recording with this stamp matches, whatever its extension; a file of stamp S_2
    // starts with S_2_synthResult_ and so does not match stamp S.
    const std::string prefix = stamp + "_synthResult_";
    std::error_code ec;
    // A folder that cannot be listed sets ec, which ends the loop and leaves the stamp counted as
    // free.
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

}  // namespace

std::string recordingTimeStamp(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[32] = {0};
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

std::string uniqueRecordingStamp(const std::string& folder, const std::string& stamp)
{
    std::string candidate = stamp;
    // The stamp is tried as it is first, then S_2, S_3 and so on, until no file in the folder
    // starts with its prefix.
    for (int k = 2; stampInUse(folder, candidate); ++k)
        candidate = stamp + "_" + std::to_string(k);
    return candidate;
}

std::string recordingBaseName(const std::string& folder, const std::string& stamp, double weight)
{
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    return base + stamp + "_synthResult_" + platform::formatString("%0.5f", weight);
}

RecordingSummary runResultRecording(int loops, const std::string& folder, const std::string& stamp,
                                    const RecordResultsSteps& steps, const RecordingOutput& output)
{
    std::printf("max screen shot loops=%d\n", loops);
    RecordingSummary summary;
    int repeat = 0;
    for (int i = 0; i < loops; ++i) {
        std::printf("i=%d,repeat=%d\n", i, repeat);
        // Index 0 takes the result already shown without stepping.
        const bool changed = i > 0 ? steps.nextResult() : true;
        if (!changed) {
            // The same index again, until 50 tries of ">>" gave nothing new.
            if (++repeat < kMaxRepeats)
                --i;
            else
                repeat = 0;
            continue;
        }
        std::printf("new results\n");
        // Asked before its picture is taken: a result not to be written leaves no file.
        if (steps.confirmResult && !steps.confirmResult()) {
            summary.declined = true;
            break;
        }
        // The weight is read after the step, so the name carries the weight of the result being
        // written: 0.25 gives _synthResult_0.25000.
        const std::string base = recordingBaseName(folder, stamp, steps.repetitionWeight());
        std::printf("save result to:%s.bmp\n", base.c_str());
        // Each writer reports its own failure; the series goes on.
        output.saveScreenShot(base + ".bmp");
        output.writeResult(base + ".sply");
        // The result is counted whether or not the writers succeeded.
        ++summary.kept;
        repeat = 0;
    }
    return summary;
}

std::string recordingEndText(const RecordingSummary& summary)
{
    if (!summary.declined)
        return "done.";
    return "Recording stopped after " + std::to_string(summary.kept) + (summary.kept == 1 ? " result" : " results") +
           ": the next result was not written.";
}
