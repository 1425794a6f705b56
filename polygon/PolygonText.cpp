#include "polygon/PolygonText.h"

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
    if (in.bad())
        return false;
    content = buf.str();
    return true;
}

bool PolygonTextReader::openFile(const std::string& path)
{
    std::string text;
    if (!readFileText(path, text))
        return false;
    setText(text, path);
    return true;
}

void PolygonTextReader::setText(const std::string& text, const std::string& name)
{
    m_lines.clear();
    m_next = 0;
    m_name = name;
    m_failed = false;
    m_reason.clear();
    m_failedLine = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        platform::stripCarriageReturn(line);
        m_lines.push_back(std::move(line));
        start = end + 1;
    }
}

bool PolygonTextReader::readLine(std::string& line)
{
    if (m_next >= m_lines.size())
        return false;
    line = m_lines[m_next++];
    return true;
}

bool PolygonTextReader::readContentLine(std::string& line)
{
    while (readLine(line)) {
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
