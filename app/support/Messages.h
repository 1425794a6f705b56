#pragma once
// The four printf-style message boxes every part of the workbench uses, and the framework's
// fixed-text boxes. All go through platform::messageSink().
#include <string>

int showInfoMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));     // "Information"
int showWarningMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));  // "WARNING"
int showErrorMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));    // "ERROR"
// Shows an "ERROR" box, then ends the process with a non-zero exit code.
[[noreturn]] void showFatalErrorAndExit(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A framework box with a fixed text (e.g. "Cannot open file: %s!"), titled with the application title.
int frameworkMessageBox(const std::string& text);
// A framework yes/no question; true for yes.
bool frameworkQuestion(const std::string& text);
