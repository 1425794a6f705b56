/*
 * Opens the diagnostic console through the platform layer and flushes the C and C++ standard
 * streams on release.
 */
#include "app/Console.h"

#include <cstdio>
#include <iostream>

#include "platform/core/Console.h"

void openDebugConsole(const char* title)
{
    platform::initConsole();
    platform::setConsoleTitle(title);
    std::ios::sync_with_stdio(true);
}

void releaseDebugConsole()
{
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}
