#pragma once
// Classic-locale formatting of one stream for the duration of one read or write: the stream's
// own locale comes back when the guard goes.
#include <ios>
#include <locale>

class ClassicStreamLocale {
public:
    explicit ClassicStreamLocale(std::ios& s) : m_stream(s), m_old(s.imbue(std::locale::classic())) {}
    ~ClassicStreamLocale() { m_stream.imbue(m_old); }
    ClassicStreamLocale(const ClassicStreamLocale&) = delete;
    ClassicStreamLocale& operator=(const ClassicStreamLocale&) = delete;

private:
    std::ios& m_stream;
    std::locale m_old;
};
