#pragma once
// Small helpers shared by the tests.
#include <cstdio>
#include <functional>
#include <locale>
#include <string>
#include <vector>

namespace qmtest {

// A fresh temporary folder, removed with its contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// The path of a fixture under tests/data.
std::string dataPath(const std::string& name);
// A row-major raster mask as rows of '0' and '1' (non-zero), first row first, each row ending in
// a line break.
std::string maskRows(const std::vector<int>& mask, int width, int height);

// Puts the process (the C library's LC_NUMERIC and the C++ global locale) into a comma-decimal
// locale for the object's lifetime, when the machine has one (scripts/test generates de_DE.UTF-8).
class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;
    bool ok() const { return m_ok; }

private:
    std::string m_previousC;
    std::locale m_previousCpp;
    bool m_ok = false;
};

// Keeps the OpenGL driver libraries loaded until exit. The driver is loaded at run time and
// unloaded when the display closes, before the leak check at exit: its allocations would then
// show without a module name and escape the suppressions of system libraries. Call it once a GL
// context is current.
void pinGlDriverLibraries();

// Captures what the code under test writes to stdout (printf and std::cout alike).
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    std::string take();  // stops capturing and returns the text

private:
    bool m_active;
    std::string m_text;
};

class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    std::string take();

private:
    bool m_active;
    std::string m_text;
};

// While it lives, the C library's stream `stream` (stdout or stderr) is a stream of its own,
// unbuffered, that hands every text written to it to `onText` as it is written: from inside the
// work that reports its steps there, while it runs.
class CStreamTap {
public:
    CStreamTap(FILE*& stream, std::function<void(const std::string&)> onText);
    ~CStreamTap();
    CStreamTap(const CStreamTap&) = delete;
    CStreamTap& operator=(const CStreamTap&) = delete;

private:
    FILE*& m_target;
    FILE* m_saved;
    FILE* m_stream = nullptr;
    std::function<void(const std::string&)> m_onText;
};

}  // namespace qmtest
