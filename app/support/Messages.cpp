/*
 * Formats printf-style text and hands it to the process-wide message sink, with a fixed kind and
 * title for each function. The variadic wrappers only open and close their va_list, and showV does
 * the formatting and the call to the sink. The framework functions pass their text unformatted
 * under the application title, and frameworkQuestion is true only when the sink answers kYes.
 */
#include "app/support/Messages.h"

#include <cstdarg>
#include <cstdlib>

#include "platform/core/MessageSink.h"
#include "platform/core/Text.h"

namespace {

int showV(platform::MessageKind kind, const char* title, const char* format, va_list args)
{
    // The sink's return value is passed back unchanged to every caller.
    return platform::messageSink().show(kind, title, platform::formatStringV(format, args));
}

}  // namespace

int showInfoMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = showV(platform::MessageKind::Information, "Information", format, args);
    va_end(args);
    return r;
}

int showWarningMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = showV(platform::MessageKind::Warning, "WARNING", format, args);
    va_end(args);
    return r;
}

int showErrorMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = showV(platform::MessageKind::Error, "ERROR", format, args);
    va_end(args);
    return r;
}

void showFatalErrorAndExit(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    showV(platform::MessageKind::Error, "ERROR", format, args);
    va_end(args);
    // std::exit still runs the atexit handlers and static destructors, so the process ends with
    // EXIT_FAILURE after the box.
    std::exit(EXIT_FAILURE);
}

int frameworkMessageBox(const std::string& text)
{
    return platform::messageSink().show(platform::MessageKind::Framework, platform::applicationTitle(), text);
}

bool frameworkQuestion(const std::string& text)
{
    return platform::messageSink().show(platform::MessageKind::Question, platform::applicationTitle(), text) ==
           platform::kYes;
}
