#pragma once
// Formatting and parsing that do not depend on the process locale: every file this program
// writes or reads uses the classic "C" number format, whatever locale Qt or the user set.
#include <cstdarg>
#include <ios>
#include <string>

#include <locale.h>

namespace platform {

// Switches the calling thread to the classic locale for its lifetime (uselocale), so that
// printf/scanf/strtod families inside the scope use a '.' decimal point.
class ClassicLocaleScope {
public:
    ClassicLocaleScope();
    ~ClassicLocaleScope();
    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
    locale_t m_previous;
};

// printf-style formatting into a string of any length, in the process locale.
std::string formatString(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatStringV(const char* fmt, va_list args);
// printf-style formatting in the classic locale (for files and other stable text).
std::string formatClassic(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Makes a stream read and write numbers in the classic locale.
void imbueClassic(std::ios_base& stream);

// Strict classic-locale conversions: the whole token must convert (surrounding blanks allowed)
// and doubles must be finite.
bool parseDouble(const std::string& token, double& out);
bool parseFloat(const std::string& token, float& out);
bool parseInt(const std::string& token, int& out);
bool parseUInt32(const std::string& token, unsigned int& out);

// Removes one trailing '\r' (files written on Windows).
void stripCarriageReturn(std::string& line);

// Puts the C library's numeric locale back to "C" after a toolkit has changed it.
void useClassicNumericLocale();

}  // namespace platform
