#include "platform/core/MessageSink.h"

#include <cstdio>

#include "platform/core/ModalBoxes.h"

namespace platform {
namespace {

class StderrSink final : public MessageSink {
public:
    int show(MessageKind kind, const std::string& title, const std::string& text) override
    {
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
        std::fflush(stderr);
        // Nobody can answer here: a question is declined, and a yes/no/cancel or OK/Cancel one cancelled, so
        // that nothing is thrown away on an answer nobody gave.
        if (kind == MessageKind::Question || kind == MessageKind::QuestionDefaultNo)
            return kNo;
        return kind == MessageKind::YesNoCancel || kind == MessageKind::OkCancel ? kCancel : kOk;
    }
};

StderrSink g_stderrSink;
MessageSink* g_sink = nullptr;

// Every box passes here: it counts as up while the installed sink shows it, and an ending
// application shows none.
class CountingSink final : public MessageSink {
public:
    int show(MessageKind kind, const std::string& title, const std::string& text) override
    {
        if (applicationEnding())
            return g_stderrSink.show(kind, title, text);
        ModalBoxScope up;
        return (g_sink ? *g_sink : g_stderrSink).show(kind, title, text);
    }
};

CountingSink g_countingSink;

}  // namespace

MessageSink& messageSink()
{
    return g_countingSink;
}

MessageSink* setMessageSink(MessageSink* sink)
{
    MessageSink* old = g_sink;
    g_sink = sink;
    return old;
}

const char* applicationTitle()
{
    return "Quillmor";
}

}  // namespace platform
