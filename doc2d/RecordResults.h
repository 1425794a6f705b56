#pragma once
// "Record Results": steps the shape synthesis through a series of repetition weights and keeps
// every new result as a screen shot (".bmp") and a result polygon file (".sply"), all named from
// one time stamp, "_synthResult_" and the weight.
#include <ctime>
#include <functional>
#include <string>

// What the recording needs of the synthesis; the "Polygon and Region" panel installs it on its
// view. Unset steps make the command say that the panel's synthesis controls are missing.
struct RecordResultsSteps {
    // The panel's "screen shot loops=" value, read from its controls.
    std::function<int()> loopCount;
    // The panel's ">>" step: raises the repetition weight and synthesizes again; true when the
    // synthesized result changed.
    std::function<bool()> nextResult;
    // The current repetition weight (g_autoCor).
    std::function<double()> repetitionWeight;
    // Writes the synthesized result as a polygon file; false (reported by the writer) on failure.
    std::function<bool(const std::string& path)> writeResult;
    // Asked before anything of a result is written (a result the shape reader would refuse, the
    // last chain squeezed to a length where none was found): false keeps it from being written.
    // Unset: every result is written.
    std::function<bool()> confirmResult;

    bool complete() const { return loopCount && nextResult && repetitionWeight && writeResult; }
};

// The writers of one recording.
struct RecordingOutput {
    std::function<bool(const std::string& bmpPath)> saveScreenShot;
    std::function<bool(const std::string& splyPath)> writeResult;
};

// The local time as "%Y%m%d%H%M%S".
std::string recordingTimeStamp(std::time_t when);
// `stamp`, or `stamp` + "_2", "_3", ... when files of an earlier recording with that stamp are in
// `folder` already, so that a second recording started within the same second overwrites nothing.
std::string uniqueRecordingStamp(const std::string& folder, const std::string& stamp);
// The base name (without extension) of a result: folder / stamp + "_synthResult_" + weight ("%0.5f").
std::string recordingBaseName(const std::string& folder, const std::string& stamp, double weight);

struct RecordingSummary {
    int kept = 0;           // results written (a picture and a polygon file each)
    bool declined = false;  // the recording ended at a result the user chose not to write
};

// The recording loop: index 0 keeps the current result; each further index runs ">>" until a
// new result comes (up to 50 tries, then the index is given up) and keeps it. Each result is
// asked about (steps.confirmResult) before its picture is taken; a result not to be written ends
// the recording. Prints the console lines of the recording.
RecordingSummary runResultRecording(int loops, const std::string& folder, const std::string& stamp,
                                    const RecordResultsSteps& steps, const RecordingOutput& output);
// The box that ends a recording: "done.", or, when it ended at a result not to be written, how
// many were recorded ("Recording stopped after 2 results: the next result was not written.").
std::string recordingEndText(const RecordingSummary& summary);
