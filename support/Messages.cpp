/*
 * Routes formatted information, warning and error messages either straight to the platform message
 * sink or into the innermost MessageCollector of the calling thread. Collectors nest through a
 * thread-local chain: each records the one in force at construction and restores it at
 * destruction. On flush a nested collector passes its merged messages up, and the outermost shows
 * one box with the highest severity and a combined text. A DeferredMessages posts that box to the
 * Qt event loop instead, reposting while any DeferredMessages on the thread is live.
 */
#include "support/Messages.h"

#include <cstdarg>
#include <cstdlib>
#include <string>
#include <utility>

#include <QCoreApplication>
#include <QTimer>

#include "platform/core/MessageSink.h"
#include "platform/core/ModalBoxes.h"
#include "platform/core/Text.h"

namespace {

// Innermost live collector on this thread; null means messages are shown at once.
thread_local MessageCollector* t_collector = nullptr;
// Number of live DeferredMessages on this thread.
thread_local int t_deferring = 0;

// Shows the box of a DeferredMessages once control is back in the event loop: not while a window
// is being made (a DeferredMessages is live), and after a box that is up.
void showWhenBackInTheEventLoop(platform::MessageKind kind, const std::string& title, const std::string& text)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        platform::messageSink().show(kind, title, text);
        return;
    }
    // A zero-delay timer runs the lambda from the application's event loop; kind, title and text
    // are captured by value, since the caller's strings may be gone by then.
    QTimer::singleShot(0, app, [kind, title, text] {
        // While a DeferredMessages is still live the lambda posts itself again instead of showing.
        if (t_deferring > 0) {
            showWhenBackInTheEventLoop(kind, title, text);
            return;
        }
        platform::runAfterModalBoxes([kind, title, text] {
            // The collector is cleared around the show so anything the sink raises is not gathered
            // into whatever collector is then in force.
            MessageCollector* saved = t_collector;
            t_collector = nullptr;
            platform::messageSink().show(kind, title, text);
            t_collector = saved;
        });
    });
}

// Ranks kinds for combinedKind: Error 2, Warning 1, every other kind 0.
int severity(platform::MessageKind kind)
{
    switch (kind) {
        case platform::MessageKind::Error:
            return 2;
        case platform::MessageKind::Warning:
            return 1;
        default:
            return 0;
    }
}

const char* titleOf(platform::MessageKind kind)
{
    switch (kind) {
        case platform::MessageKind::Error:
            return "ERROR";
        case platform::MessageKind::Warning:
            return "WARNING";
        default:
            return "Information";
    }
}

int showV(platform::MessageKind kind, const char* title, const char* format, va_list args)
{
    std::string text = platform::formatStringV(format, args);
    // With a collector in force the message is queued and the caller gets kOk at once, with no
    // box.
    if (MessageCollector::collect(kind, text))
        return platform::kOk;
    return platform::messageSink().show(kind, title, text);
}

}  // namespace

// Becomes the innermost collector on this thread, remembering the previous one so the destructor
// can restore it.
MessageCollector::MessageCollector(std::string operation) : m_operation(std::move(operation)), m_outer(t_collector)
{
    t_collector = this;
}

MessageCollector::~MessageCollector()
{
    flush();
    // Collectors end in reverse order of construction (they live on the stack).
    t_collector = m_outer;
}

bool MessageCollector::collect(platform::MessageKind kind, const std::string& text)
{
    if (!t_collector)
        return false;
    t_collector->add(kind, text, 1);
    return true;
}

// A linear search keeps first-seen order and merges an equal kind and text; count is added, so
// messages handed up from an inner collector keep their totals.
void MessageCollector::add(platform::MessageKind kind, const std::string& text, int count)
{
    for (CollectedMessage& m : m_messages) {
        if (m.kind == kind && m.text == text) {
            m.count += count;
            return;
        }
    }
    m_messages.push_back(CollectedMessage{kind, text, count});
}

platform::MessageKind MessageCollector::combinedKind() const
{
    platform::MessageKind kind = platform::MessageKind::Information;
    for (const CollectedMessage& m : m_messages)
        if (severity(m.kind) > severity(kind))
            kind = m.kind;
    return kind;
}

// A single message seen once is returned as is; otherwise the operation name, when set, heads one
// line per message with its repeat count, e.g. "Load" then "bad face (3 times)".
std::string MessageCollector::combinedText() const
{
    if (m_messages.empty())
        return std::string();
    if (m_messages.size() == 1 && m_messages[0].count == 1)
        return m_messages[0].text;
    std::string text;
    if (!m_operation.empty())
        text = m_operation;
    for (const CollectedMessage& m : m_messages) {
        if (!text.empty())
            text += "\n";
        text += m.text;
        if (m.count > 1)
            text += " (" + std::to_string(m.count) + " times)";
    }
    return text;
}

void MessageCollector::flush()
{
    if (m_messages.empty())
        return;
    // A nested collector hands its messages up with their counts and shows nothing itself.
    if (m_outer) {
        for (const CollectedMessage& m : m_messages)
            m_outer->add(m.kind, m.text, m.count);
        m_messages.clear();
        return;
    }
    const platform::MessageKind kind = combinedKind();
    const std::string text = combinedText();
    m_messages.clear();
    // The kind and text are computed and the list cleared before posting, so a later flush finds
    // nothing.
    if (m_deferred) {
        showWhenBackInTheEventLoop(kind, titleOf(kind), text);
        return;
    }
    // Shown with no collector in force on this thread (a box's own code may raise nothing,
    // but a sink that did would otherwise collect into this very list).
    MessageCollector* saved = t_collector;
    t_collector = nullptr;
    platform::messageSink().show(kind, titleOf(kind), text);
    t_collector = saved;
}

DeferredMessages::DeferredMessages(std::string operation) : MessageCollector(std::move(operation))
{
    m_deferred = true;
    ++t_deferring;
}

DeferredMessages::~DeferredMessages()
{
    --t_deferring;
    flush();  // posts the box; the base class then finds nothing left
}

int DeferredMessages::depth()
{
    return t_deferring;
}

int showInfoMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The title here is used only when no collector is in force; a collected message takes its
    // title from the combined kind.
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
    std::exit(EXIT_FAILURE);
}

int frameworkMessageBox(const std::string& text)
{
    return platform::messageSink().show(platform::MessageKind::Framework, platform::applicationTitle(), text);
}

bool frameworkQuestion(const std::string& text)
{
    // True only when the sink answers kYes.
    return platform::messageSink().show(platform::MessageKind::Question, platform::applicationTitle(), text) ==
           platform::kYes;
}

bool frameworkOkCancel(const std::string& text)
{
    return platform::messageSink().show(platform::MessageKind::OkCancel, platform::applicationTitle(), text) ==
           platform::kOk;
}
