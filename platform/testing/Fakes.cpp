/*
 * Test doubles that install themselves as the message sink or the dialog backend for their
 * lifetime and put back the previous one when destroyed, so nested instances must end in the
 * reverse order of their creation. The sink records every message and answers from fields the test
 * sets; the backend answers from queues.
 */
#include "platform/testing/Fakes.h"

namespace platform::testing {

RecordingMessageSink::RecordingMessageSink() : m_previous(setMessageSink(this)) {}

RecordingMessageSink::~RecordingMessageSink()
{
    setMessageSink(m_previous);
}

std::vector<std::string> RecordingMessageSink::takeTexts()
{
    std::vector<std::string> texts;
    for (const RecordedMessage& m : messages)
        texts.push_back(m.text);
    messages.clear();
    return texts;
}

int RecordingMessageSink::show(MessageKind kind, const std::string& title, const std::string& text)
{
    messages.push_back({kind, title, text});
    // With pressDefault each box gets its default button: Yes for Question and YesNoCancel, No for
    // QuestionDefaultNo, and OK for the rest, OkCancel included.
    if (pressDefault)
        return kind == MessageKind::Question || kind == MessageKind::YesNoCancel ? kYes
               : kind == MessageKind::QuestionDefaultNo                          ? kNo
                                                                                 : kOk;
    if (kind == MessageKind::YesNoCancel)
        return saveAnswer;
    if (kind == MessageKind::OkCancel)
        return okCancelAnswer;
    return kind == MessageKind::Question || kind == MessageKind::QuestionDefaultNo ? questionAnswer : kOk;
}

ScriptedDialogBackend::ScriptedDialogBackend() : m_previous(setDialogBackend(this)) {}

ScriptedDialogBackend::~ScriptedDialogBackend()
{
    setDialogBackend(m_previous);
}

namespace {
template <class T>
std::optional<T> pop(std::deque<std::optional<T>>& q)
{
    // An empty queue answers the way a cancelled dialog would; a queued nullopt scripts a cancel
    // explicitly.
    if (q.empty())
        return std::nullopt;
    auto v = q.front();
    q.pop_front();
    return v;
}
}  // namespace

std::optional<std::string> ScriptedDialogBackend::getFile(const FileDialogRequest& request)
{
    // Only file requests are recorded; the folder and colour calls keep no trace of their
    // arguments.
    fileRequests.push_back(request);
    return pop(fileAnswers);
}

std::optional<std::string> ScriptedDialogBackend::chooseFolder(const std::string&, const std::string&)
{
    return pop(folderAnswers);
}

std::optional<std::uint32_t> ScriptedDialogBackend::chooseColor(std::uint32_t)
{
    return pop(colorAnswers);
}

}  // namespace platform::testing
