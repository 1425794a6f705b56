/*
 * Splits text into whitespace-separated tokens, each tagged with the 1-based line it sits on, then
 * hands them out one at a time. The typed readers parse each token with the platform helpers. Any
 * read past the end or bad value records a failure, and only the first one is kept, with its line,
 * for errorText. setText resets every field, so a reader can be reused for another text.
 */
#include "curves/CurveTokens.h"

#include "platform/core/Text.h"
#include "polygon/PolygonText.h"

bool CurveTokenReader::openFile(const std::string& path)
{
    std::string text;
    if (!readFileText(path, text))
        return false;
    setText(text, path);
    return true;
}

void CurveTokenReader::setText(const std::string& text, const std::string& name)
{
    m_tokens.clear();
    m_next = 0;
    m_name = name;
    m_failed = false;
    m_reason.clear();
    m_failedLine = 0;
    // Lines count from 1 and advance on '\n' only after the pending token is flushed, so a token
    // at the end of a line keeps that line; '\r' is plain whitespace, so CRLF text counts lines
    // the same.
    int line = 1;
    std::string current;
    auto flush = [&] {
        if (!current.empty())
            m_tokens.push_back({current, line});
        current.clear();
    };
    for (char c : text) {
        if (c == '\n') {
            flush();
            ++line;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            flush();
        } else {
            current += c;
        }
    }
    // Text with no final newline still yields its last token.
    flush();
}

bool CurveTokenReader::next(std::string& token)
{
    if (m_next >= m_tokens.size()) {
        // Pins the cursor at the end so remaining() reports 0.
        m_next = m_tokens.size();
        fail("the file ends early");
        return false;
    }
    token = m_tokens[m_next++].text;
    return true;
}

bool CurveTokenReader::nextInt(int& value, const char* what)
{
    std::string token;
    if (!next(token))
        return false;
    if (!platform::parseInt(token, value)) {
        fail(std::string("expected ") + what + ", found \"" + token + "\"");
        return false;
    }
    return true;
}

bool CurveTokenReader::nextFloat(float& value, const char* what)
{
    std::string token;
    if (!next(token))
        return false;
    if (!platform::parseFloat(token, value)) {
        fail(std::string("expected ") + what + ", found \"" + token + "\"");
        return false;
    }
    return true;
}

bool CurveTokenReader::nextDouble(double& value, const char* what)
{
    std::string token;
    if (!next(token))
        return false;
    if (!platform::parseDouble(token, value)) {
        fail(std::string("expected ") + what + ", found \"" + token + "\"");
        return false;
    }
    return true;
}

bool CurveTokenReader::nextChar(char& c)
{
    if (m_next >= m_tokens.size()) {
        fail("the file ends early");
        return false;
    }
    Token& t = m_tokens[m_next];
    // flush never stores an empty token, so text[0] exists. A token "ab" gives 'a' and becomes
    // "b"; the next call gives 'b' and moves on.
    c = t.text[0];
    if (t.text.size() > 1)
        t.text.erase(0, 1);
    else
        ++m_next;
    return true;
}

void CurveTokenReader::fail(const std::string& reason)
{
    // Later failures, such as the end of file after a bad number, do not replace the first cause.
    if (m_failed)
        return;
    m_failed = true;
    m_reason = reason;
    if (m_tokens.empty())
        m_failedLine = 1;
    else if (m_next == 0)
        m_failedLine = m_tokens.front().line;
    else
        m_failedLine = m_tokens[m_next - 1].line;
}

void CurveTokenReader::failAtLine(int line, const std::string& reason)
{
    if (m_failed)
        return;
    m_failed = true;
    m_reason = reason;
    m_failedLine = line;
}

std::string CurveTokenReader::errorText() const
{
    return platform::formatString("%s, line %d: %s", m_name.c_str(), m_failedLine, m_reason.c_str());
}
