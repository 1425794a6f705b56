/*
 * Builds the texts of the unsaved-work question and asks it through the installed message sink.
 */
#include "platform/qt/UnsavedWorkQuestion.h"

#include "platform/core/MessageSink.h"
#include "platform/qt/DocView.h"

namespace platform {

std::function<std::string(const Document&)>& documentNaming()
{
    // Empty until the application installs a naming; questionNameOf then falls back to the
    // document's title.
    static std::function<std::string(const Document&)> naming;
    return naming;
}

std::string questionNameOf(const Document& doc)
{
    return documentNaming() ? documentNaming()(doc) : doc.GetTitle();
}

std::string unwrittenResultLine(const std::string& name)
{
    return "The synthesized result of " + name + " has not been written";
}

std::string unsavedCurvesLine(const std::string& name, int curves)
{
    // A count of one or less gives the singular line.
    return curves > 1 ? "The curves of " + name + " have not been saved" : "The curve of " + name + " has not been saved";
}

bool goOnDespiteUnsavedWork(const std::vector<std::string>& lines, const std::string& verb)
{
    if (lines.empty())
        return true;
    std::string text;
    // Lines {"A", "B"} with the verb "Close" give "A.\nB.\nClose anyway?".
    for (const std::string& line : lines)
        text += line + ".\n";
    text += verb + " anyway?";
    return messageSink().show(MessageKind::QuestionDefaultNo, applicationTitle(), text) == kYes;
}

}  // namespace platform
