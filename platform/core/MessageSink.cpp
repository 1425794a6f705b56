#include "platform/core/MessageSink.h"

#include <cstdio>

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
        if (kind == MessageKind::Question)
            return kNo;
        return kind == MessageKind::YesNoCancel || kind == MessageKind::OkCancel ? kCancel : kOk;
    }
};

StderrSink g_stderrSink;
MessageSink* g_sink = nullptr;

}  // namespace

MessageSink& messageSink()
{
    return g_sink ? *g_sink : g_stderrSink;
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
