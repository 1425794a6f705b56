#pragma once
// Console text in the default float format of a C++ stream, whatever the locale: the lines are
// built in a classic-locale string stream and written whole to stderr or stdout.
#include <cstdio>
#include <locale>
#include <sstream>

class ConsoleLine {
public:
    ConsoleLine() { m_os.imbue(std::locale::classic()); }
    template <class T>
    ConsoleLine& operator<<(const T& v)
    {
        m_os << v;
        return *this;
    }
    void toErr() { std::fputs(m_os.str().c_str(), stderr); }
    void toOut() { std::fputs(m_os.str().c_str(), stdout); }

private:
    std::ostringstream m_os;
};
