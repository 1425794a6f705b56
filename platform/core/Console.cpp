#include "platform/core/Console.h"

#include <cstdio>
#include <iostream>
#include <locale>

#include <unistd.h>

namespace platform {

void initConsole()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::cout.setf(std::ios::unitbuf);
    // Console numbers keep the classic form whatever the global locale becomes later.
    std::cout.imbue(std::locale::classic());
    std::cerr.imbue(std::locale::classic());
}

void setConsoleTitle(const char* title)
{
    if (isatty(STDOUT_FILENO))
        std::printf("\033]0;%s\007", title);
}

}  // namespace platform
