#include "platform/core/Console.h"

#include <cstdio>
#include <iostream>

#include <unistd.h>

namespace platform {

void initConsole()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::cout.setf(std::ios::unitbuf);
}

void setConsoleTitle(const char* title)
{
    if (isatty(STDOUT_FILENO))
        std::printf("\033]0;%s\007", title);
}

}  // namespace platform
