/*
 * Formats and parses numbers under the classic C locale. ClassicLocaleScope switches only the
 * calling thread to one shared C locale object and back again; formatClassic, parseDouble and
 * parseFloat run inside such a scope. Each parser accepts a token only when the C library consumed
 * all of it except trailing blanks.
 */
#include "platform/core/Text.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <vector>

namespace platform {
namespace {

locale_t classicLocale()
{
    // Made once on first use and shared by every scope and thread; it is never freed.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

bool onlyBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    return *p == '\0';
}

}  // namespace

// uselocale answers the thread's previous locale, which the destructor puts back, so scopes nest.
ClassicLocaleScope::ClassicLocaleScope() : m_previous(uselocale(classicLocale())) {}

ClassicLocaleScope::~ClassicLocaleScope()
{
    uselocale(m_previous);
}

std::string formatStringV(const char* fmt, va_list args)
{
    va_list copy;
    // The first vsnprintf consumes its list, so it gets a copy and args stays fresh for the second
    // pass; a 600-character result gives n = 600 and is redone into 601 bytes.
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    return std::string(big.data(), static_cast<size_t>(n));
}

std::string formatString(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string s = formatStringV(fmt, args);
    va_end(args);
    return s;
}

std::string formatClassic(const char* fmt, ...)
{
    ClassicLocaleScope scope;
    va_list args;
    va_start(args, fmt);
    std::string s = formatStringV(fmt, args);
    va_end(args);
    return s;
}

void imbueClassic(std::ios_base& stream)
{
    stream.imbue(std::locale::classic());
}

bool parseDouble(const std::string& token, double& out)
{
    ClassicLocaleScope scope;
    const char* s = token.c_str();
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s, &end);
    // strtod also takes inf, nan and overflowing text such as 1e999; isfinite turns them all away.
    if (end == s || !onlyBlanks(end) || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool parseFloat(const std::string& token, float& out)
{
    double d = 0;
    if (!parseDouble(token, d))
        return false;
    float f = static_cast<float>(d);
    // A finite double can still overflow a float: 1e39 becomes infinity here and is refused.
    if (!std::isfinite(f))
        return false;
    out = f;
    return true;
}

bool parseInt(const std::string& token, int& out)
{
    const char* s = token.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (end == s || !onlyBlanks(end) || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool parseUInt32(const std::string& token, unsigned int& out)
{
    const char* s = token.c_str();
    while (*s == ' ' || *s == '\t')
        ++s;
    // strtoull would accept "-1" and wrap it to the largest value, so a minus sign after the
    // skipped blanks is refused first.
    if (*s == '-')
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s, &end, 10);
    if (end == s || !onlyBlanks(end) || errno == ERANGE || v > 0xFFFFFFFFull)
        return false;
    out = static_cast<unsigned int>(v);
    return true;
}

void stripCarriageReturn(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

void useClassicNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace platform
