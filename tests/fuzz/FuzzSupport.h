#pragma once
// What every fuzz target does around one input: the console the readers write to is silenced (the
// sanitizers and libFuzzer keep the real standard error), message boxes are recorded and file
// dialogs cancel, so that nothing blocks or floods the terminal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <streambuf>
#include <string>

#include "platform/testing/Fakes.h"

namespace qmfuzz {

// Sends stdout and stderr (stdio and iostreams) to nowhere while it lives.
class QuietConsole {
public:
    QuietConsole();
    ~QuietConsole();
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

private:
    std::FILE* m_stdout;
    std::FILE* m_stderr;
    std::streambuf* m_cout;
    std::streambuf* m_cerr;
    std::streambuf* m_clog;
};

// One input's surroundings: a quiet console, a recording message sink, dialogs that cancel.
struct InputScope {
    QuietConsole quiet;
    platform::testing::RecordingMessageSink messages;
    platform::testing::ScriptedDialogBackend dialogs;
};

// A broken promise of the reader: names it on the real standard error and aborts, so that
// libFuzzer keeps the input and the replay test fails.
[[noreturn]] void broken(const char* what);

inline std::string bytes(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace qmfuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
