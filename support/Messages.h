#pragma once
// The four printf-style message boxes every part of the workbench uses, and the framework's
// fixed-text boxes. All go through platform::messageSink().
#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/MessageSink.h"

int showInfoMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));     // "Information"
int showWarningMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));  // "WARNING"
int showErrorMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));    // "ERROR"
// Shows an "ERROR" box, then ends the process with a non-zero exit code.
[[noreturn]] void showFatalErrorAndExit(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A framework box with a fixed text (e.g. "Cannot open file: %s!"), titled with the application title.
int frameworkMessageBox(const std::string& text);
// A framework yes/no question; true for yes.
bool frameworkQuestion(const std::string& text);
// A framework OK/Cancel question with the warning icon; true for OK.
bool frameworkOkCancel(const std::string& text);

// MessageCollector: one box per operation instead of one box per refusal.
//
// Code that runs a geometric operation in a loop (every cage, every cut, every line) would show
// one modal box per refusal. A MessageCollector made on the stack around the loop gathers every
// showInfoMessage / showWarningMessage / showErrorMessage raised on this thread while it lives,
// from any depth of calls, and shows them as ONE box when it ends (or at flush()):
//
//     {
//         MessageCollector messages("Slicing");        // the operation's name, may be empty
//         for (CPolygon* cage : cages)
//             cage->intersectRegion(q, inter, diff);    // refusals are gathered, not shown
//     }                                                 // one box here, if anything was raised
//
// The box: the most severe kind gathered (error over warning over information) with that kind's
// title ("ERROR", "WARNING", "Information"). Its text: a single message is shown exactly as it
// was raised (the operation's name is not added, so one refusal reads as without a collector);
// several messages give the operation's name on the first line (when given), then each distinct
// text once, in first-raised order, followed by " (N times)" when it was raised N > 1 times.
// While collecting, the show functions return kOk at once. Framework boxes and questions
// (frameworkMessageBox, frameworkQuestion) are never collected: they are shown at once.
// Collectors nest: an inner collector hands what it gathered to the outer one when it ends, so
// an operation made of sub-operations still gives one box. Not shared between threads.
struct CollectedMessage {
    platform::MessageKind kind = platform::MessageKind::Information;
    std::string text;
    int count = 1;  // times raised
};

class MessageCollector {
public:
    explicit MessageCollector(std::string operation = std::string());
    ~MessageCollector();  // flush()
    MessageCollector(const MessageCollector&) = delete;
    MessageCollector& operator=(const MessageCollector&) = delete;

    // Distinct messages gathered so far, in first-raised order.
    const std::vector<CollectedMessage>& messages() const { return m_messages; }
    bool empty() const { return m_messages.empty(); }
    // Shows the one box now (or hands the messages to the enclosing collector) and empties the
    // list; the collector keeps collecting afterwards.
    void flush();
    // Forgets what was gathered (nothing is shown).
    void discard() { m_messages.clear(); }
    // The text and kind flush() would show (empty text when nothing was gathered).
    std::string combinedText() const;
    platform::MessageKind combinedKind() const;

    // Used by the show functions: adds one message to the innermost live collector; false when
    // none is live on this thread.
    static bool collect(platform::MessageKind kind, const std::string& text);

protected:
    // Shown once control is back in the event loop rather than at flush() (DeferredMessages).
    bool m_deferred = false;

private:
    void add(platform::MessageKind kind, const std::string& text, int count);

    std::string m_operation;
    std::vector<CollectedMessage> m_messages;
    MessageCollector* m_outer = nullptr;
};

// DeferredMessages: no box while a window is being made.
//
// A box runs an event loop of its own, and one that runs while a window is being made (inside
// the set-up of an OpenGL view, which the toolkit calls while it shows the window and its
// children) delivers paints, resizes and deferred deletions to widgets that are only half made.
// Made on the stack around such code, it gathers every message raised on this thread, as a
// MessageCollector does, and shows them as one box only once control is back in the event loop
// (and after any box that is up then), never from inside the code it wraps. Inside a live
// collector it hands its messages to that collector, whose code shows them when it ends. Without
// an application object there is no event loop to wait for: the box is shown when it ends.
class DeferredMessages : public MessageCollector {
public:
    explicit DeferredMessages(std::string operation = std::string());
    ~DeferredMessages();
    DeferredMessages(const DeferredMessages&) = delete;
    DeferredMessages& operator=(const DeferredMessages&) = delete;

    // DeferredMessages live on this thread now.
    static int depth();
};
