#pragma once
// The diagnostic console: standard output and error, unbuffered, titled.

// Makes the standard streams unbuffered, keeps the C++ streams in step with them and sets the
// terminal title (when standard output is a terminal).
void openDebugConsole(const char* title);
// Flushes the standard streams.
void releaseDebugConsole();
