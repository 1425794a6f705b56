/*
 * Helpers for tests: a temporary folder, whole-file reads and writes, fixture paths, a text form
 * of raster masks, a scoped comma-decimal locale, pinning of GL driver libraries, and capture or
 * redirection of stdout and stderr. Each class takes hold of its resource in its constructor and
 * gives it back in its destructor, so an object's scope is the span of its effect. gtest allows
 * only one capture per stream at a time, so a capture must end, by take() or by destruction,
 * before the next one begins.
 */
#include "tests/common/TestUtil.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

namespace qmtest {

TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "qmtest-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX inside the buffer itself, so the template has to live
    // in a writable string.
    char* p = mkdtemp(tmpl.data());
    // If mkdtemp fails, the path stays empty and the destructor removes nothing.
    m_path = p ? std::string(p) : std::string();
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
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
    // Without QM_TEST_DATA, the relative root is resolved against the working directory.
    return std::string(root ? root : "tests/data") + "/" + name;
}

std::string maskRows(const std::vector<int>& mask, int width, int height)
{
    std::string s;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c)
            s += mask[static_cast<size_t>(r * width + c)] ? '1' : '0';
        s += '\n';
    }
    return s;
}

CommaDecimalLocale::CommaDecimalLocale()
{
    // The returned name is copied at once, because a later setlocale call may overwrite it.
    // m_previousCpp already holds the global C++ locale from its default construction.
    const char* prev = std::setlocale(LC_NUMERIC, nullptr);
    m_previousC = prev ? prev : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        try {
            // An unknown name throws std::runtime_error, and the loop moves on to the next name.
            std::locale loc(name);
            // The C++ global is changed only after the C library has accepted the name as well.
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

namespace {

int collectDriverLibrary(dl_phdr_info* info, size_t, void* data)
{
    const char* name = info->dlpi_name;
    if (name && (std::strstr(name, "/dri/") || std::strstr(name, "gallium") || std::strstr(name, "libLLVM") ||
                 std::strstr(name, "GLX_mesa")))
        static_cast<std::vector<std::string>*>(data)->emplace_back(name);
    return 0;
}

}  // namespace

void pinGlDriverLibraries()
{
    std::vector<std::string> names;
    dl_iterate_phdr(collectDriverLibrary, &names);
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

StdoutCapture::StdoutCapture() : m_active(true)
{
    testing::internal::CaptureStdout();
}

StdoutCapture::~StdoutCapture()
{
    // A capture that was never taken is ended here and its text dropped, so a later capture of the
    // same stream can start.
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

CStreamTap::CStreamTap(FILE*& stream, std::function<void(const std::string&)> onText)
    : m_target(stream), m_saved(stream), m_onText(std::move(onText))
{
    cookie_io_functions_t io{};
    // The lambda captures nothing, so it converts to the plain function pointer fopencookie needs.
    // Returning size tells stdio that every byte was taken.
    io.write = [](void* self, const char* data, size_t size) -> ssize_t {
        static_cast<CStreamTap*>(self)->m_onText(std::string(data, size));
        return static_cast<ssize_t>(size);
    };
    // The cookie is this object. Read, seek and close stay null from the zero initialisation.
    m_stream = fopencookie(this, "w", io);
    if (m_stream) {
        setvbuf(m_stream, nullptr, _IONBF, 0);
        // When fopencookie fails, the caller's stream is left untouched and onText is never
        // called.
        m_target = m_stream;
    }
}

CStreamTap::~CStreamTap()
{
    // The caller's stream is put back before the tap's stream closes, so nothing can write to a
    // closed stream through it.
    m_target = m_saved;
    if (m_stream)
        std::fclose(m_stream);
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
