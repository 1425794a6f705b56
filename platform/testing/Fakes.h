#pragma once
// Recording and scripted stand-ins for the platform seam, installed for the lifetime of a test.
#include <deque>
#include <string>
#include <vector>

#include "platform/core/DialogBackend.h"
#include "platform/core/MessageSink.h"

namespace platform::testing {

struct RecordedMessage {
    MessageKind kind;
    std::string title;
    std::string text;
};

// Records every box; answers yes/no questions with `questionAnswer` and yes/no/cancel ones with
// `saveAnswer`, OK/Cancel ones with `okCancelAnswer`. With `pressDefault` every box is answered
// with its default button instead, as Return would answer it (No for QuestionDefaultNo).
class RecordingMessageSink final : public MessageSink {
public:
    RecordingMessageSink();
    ~RecordingMessageSink() override;
    int show(MessageKind kind, const std::string& title, const std::string& text) override;
    // The texts of the boxes shown since the last call (or since it was made), forgotten here.
    std::vector<std::string> takeTexts();

    std::vector<RecordedMessage> messages;
    int questionAnswer = kYes;
    int saveAnswer = kCancel;
    int okCancelAnswer = kOk;
    bool pressDefault = false;

private:
    MessageSink* m_previous;
};

// Answers dialogs from queues; an empty queue cancels. Records every file request.
class ScriptedDialogBackend final : public DialogBackend {
public:
    ScriptedDialogBackend();
    ~ScriptedDialogBackend() override;
    std::optional<std::string> getFile(const FileDialogRequest& request) override;
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& startFolder) override;
    std::optional<std::uint32_t> chooseColor(std::uint32_t initial) override;

    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<std::optional<std::string>> folderAnswers;
    std::deque<std::optional<std::uint32_t>> colorAnswers;
    std::vector<FileDialogRequest> fileRequests;

private:
    DialogBackend* m_previous;
};

}  // namespace platform::testing
