/*
 * Loads a polygon text file, or a string, into one held buffer and walks it line by line, counting
 * lines up front so callers can check how many remain before allocating. Failures are recorded
 * once, with the line they happened on, and turned into warning messages. openFile or setText must
 * come first: both reset the reader through startText, and readLine, readContentLine and fail then
 * work on that text. openFile fills anonymous private pages that Mapping unmaps, and falls back to
 * readFileText when that route cannot be used.
 */
#include "polygon/PolygonText.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>


#include "support/Messages.h"
#include "platform/core/ReplacingFile.h"
#include "platform/core/Text.h"

bool readFileText(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buf;
    buf << in.rdbuf();
    // Only badbit on the input stream counts as a read failure here.
    if (in.bad())
        return false;
    content = buf.str();
    return true;
}

PolygonTextReader::Mapping::~Mapping()
{
    // A null address means nothing was mapped, so there is nothing to release.
    if (address)
        munmap(address, size);
}

bool PolygonTextReader::openFile(const std::string& path)
{
    // Earlier text is dropped first, so a failed open leaves no old text readable.
    m_mapping.reset();
    m_ownText.clear();
    m_text = std::string_view();
    // A regular file is read into pages of its own, outside the heap (a mapping of the file itself
    // could fault if another program shortened the file meanwhile); anything else, or a file whose
    // size changes while it is read, goes through readFileText.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        // A size of zero skips this route, since a zero-length mmap fails; such files go through
        // readFileText.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            const auto size = static_cast<std::size_t>(st.st_size);
            // PROT_WRITE is needed because read() fills these pages directly.
            void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (address != MAP_FAILED) {
                auto mapping = std::make_unique<Mapping>();
                mapping->address = address;
                mapping->size = size;
                char* data = static_cast<char*>(address);
                std::size_t got = 0;
                // Short reads accumulate and EINTR retries; a 0 return (the file shrank) or any
                // other error leaves got below size.
                while (got < size) {
                    const ssize_t n = read(fd, data + got, size - got);
                    if (n > 0)
                        got += static_cast<std::size_t>(n);
                    else if (n < 0 && errno == EINTR)
                        continue;
                    else
                        break;
                }
                char extra = 0;
                // A one-byte probe must return 0, proving the file did not grow after fstat;
                // otherwise the local mapping is destroyed (unmapped) and the fallback below is
                // used.
                if (got == size && read(fd, &extra, 1) == 0) {
                    m_mapping = std::move(mapping);
                    m_text = std::string_view(data, size);
                }
            }
        }
        close(fd);
    }
    if (!m_mapping) {
        if (!readFileText(path, m_ownText))
            return false;
        // m_ownText stays allocated so m_text remains valid until the next open or setText.
        m_text = m_ownText;
    }
    m_name = path;
    startText();
    return true;
}

void PolygonTextReader::setText(const std::string& text, const std::string& name)
{
    m_mapping.reset();
    m_ownText = text;
    m_text = m_ownText;
    m_name = name;
    startText();
}

void PolygonTextReader::startText()
{
    m_pos = 0;
    m_next = 0;
    m_failed = false;
    m_reason.clear();
    m_failedLine = 0;
    // A line per '\n', and one more for text after the last '\n'.
    m_lineCount = static_cast<std::size_t>(std::count(m_text.begin(), m_text.end(), '\n'));
    if (!m_text.empty() && m_text.back() != '\n')
        ++m_lineCount;
}

bool PolygonTextReader::readLine(std::string_view& line)
{
    if (m_pos >= m_text.size())
        return false;
    std::size_t end = m_text.find('\n', m_pos);
    if (end == std::string_view::npos)
        end = m_text.size();
    std::size_t len = end - m_pos;
    // For example, "ab\r\n" yields "ab"; only the one '\r' just before the line end is removed.
    if (len > 0 && m_text[end - 1] == '\r')
        --len;  // a trailing '\r' is stripped
    line = m_text.substr(m_pos, len);
    // After a last line without '\n', m_pos becomes size + 1, which the test at the top still
    // treats as the end.
    m_pos = end + 1;
    ++m_next;
    return true;
}

bool PolygonTextReader::readLine(std::string& line)
{
    std::string_view view;
    if (!readLine(view))
        return false;
    line.assign(view.data(), view.size());
    return true;
}

bool PolygonTextReader::readContentLine(std::string& line)
{
    while (readLine(line)) {
        // Only space, tab, form feed and vertical tab count as blank; skipped lines still advance
        // lineNumber.
        if (line.find_first_not_of(" \t\f\v") != std::string::npos)
            return true;
    }
    return false;
}

void PolygonTextReader::fail(const std::string& reason)
{
    if (m_failed)
        return;
    m_failed = true;
    m_reason = reason;
    // This is the number of the last line read, 0 if nothing has been read yet.
    m_failedLine = lineNumber();
}

std::string PolygonTextReader::errorText() const
{
    return platform::formatString("%s, line %d: %s", m_name.c_str(), m_failedLine, m_reason.c_str());
}

void PolygonTextReader::report(const char* method) const
{
    showWarningMessage("%s() has quit. %s", method, errorText().c_str());
}

void PolygonTextReader::reportOpenFailure(const char* method, const std::string& path)
{
    showWarningMessage("%s() has quit. Cannot open the file %s.", method, path.c_str());
}

bool writeTextFileReplacing(const std::string& path, const std::string& content)
{
    return platform::writeFileReplacing(path, content);
}
