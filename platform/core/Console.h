#pragma once
// The diagnostic console is the process's standard output and error, unbuffered, so that lines
// appear while long synchronous work runs.

namespace platform {

// Makes stdout and stderr unbuffered. Idempotent.
void initConsole();
// Sets the terminal title when standard output is a terminal.
void setConsoleTitle(const char* title);

}  // namespace platform
