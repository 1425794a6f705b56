/*
 * Implements the shared test helpers: a temporary folder that deletes itself, whole-file reading
 * and writing, a lookup for fixture paths, a guard that switches numeric formatting to a
 * comma-decimal locale, and guards around googletest's stdout and stderr capture. Each guard
 * undoes its change in its destructor.
 */
#include "tests/support/TestUtil.h"

#include <clocale>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace qmtest {

TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "qmtest-XXXXXX").string();
    // mkdtemp overwrites the trailing XXXXXX in place, which is why the buffer must be writable.
    // On failure the path stays empty and the destructor removes nothing.
    char* p = mkdtemp(tmpl.data());
    m_path = p ? std::string(p) : std::string();
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing.
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    // Reads the whole file in one go; a missing file gives an empty string.
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string dataPath(const std::string& name)
{
    const char* root = std::getenv("QM_TEST_DATA");
    // Without QM_TEST_DATA, the path is relative to the working directory.
    return std::string(root ? root : "tests/data") + "/" + name;
}

CommaDecimalLocale::CommaDecimalLocale()
{
    const char* prev = std::setlocale(LC_NUMERIC, nullptr);
    m_previousC = prev ? prev : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        try {
            // Both the C++ locale constructor (which throws on an unknown name) and setlocale must
            // accept a name before it is used; otherwise the next name is tried.
            std::locale loc(name);
            if (!std::setlocale(LC_NUMERIC, name))
                continue;
            std::locale::global(loc);
            m_ok = true;
            return;
        } catch (const std::runtime_error&) {
        }
    }
}

CommaDecimalLocale::~CommaDecimalLocale()
{
    std::setlocale(LC_NUMERIC, m_previousC.c_str());
    if (m_ok)
        std::locale::global(m_previousCpp);
}

StdoutCapture::StdoutCapture() : m_active(true)
{
    testing::internal::CaptureStdout();
}

StdoutCapture::~StdoutCapture()
{
    // If take was never called, the capture is drained here, so that a later capture can start.
    if (m_active)
        testing::internal::GetCapturedStdout();
}

std::string StdoutCapture::take()
{
    if (m_active) {
        m_text = testing::internal::GetCapturedStdout();
        m_active = false;
    }
    return m_text;
}

StderrCapture::StderrCapture() : m_active(true)
{
    testing::internal::CaptureStderr();
}

StderrCapture::~StderrCapture()
{
    if (m_active)
        testing::internal::GetCapturedStderr();
}

std::string StderrCapture::take()
{
    if (m_active) {
        m_text = testing::internal::GetCapturedStderr();
        m_active = false;
    }
    return m_text;
}

}  // namespace qmtest
