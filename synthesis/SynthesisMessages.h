#pragma once
// Message boxes of one synthesis operation. The steps of an operation report the same fault for
// many pieces or cuts; the batch collects the boxes and shows each distinct one once when the
// operation ends (flush, or the batch going out of scope), in the order they were first raised.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/MessageSink.h"

class MessageBatch {
public:
    MessageBatch() = default;
    ~MessageBatch() { flush(); }
    MessageBatch(const MessageBatch&) = delete;
    MessageBatch& operator=(const MessageBatch&) = delete;

    void warning(const std::string& text) { add(platform::MessageKind::Warning, text); }
    void error(const std::string& text) { add(platform::MessageKind::Error, text); }
    // How many times the text was raised since the last flush.
    int count(const std::string& text) const;
    // Shows every collected box once and empties the batch.
    void flush();

private:
    struct Entry {
        platform::MessageKind kind;
        std::string text;
        int count;
    };
    void add(platform::MessageKind kind, const std::string& text);
    std::vector<Entry> m_entries;
};
