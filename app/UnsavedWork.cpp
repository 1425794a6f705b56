#include "app/UnsavedWork.h"

#include <algorithm>

#include "app/ChildFrm.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/Mosk2DDoc.h"
#include "mesh3d/Mosk3DDoc.h"
#include "platform/core/MessageSink.h"
#include "platform/qt/BusyCursor.h"

namespace {

// The curves of a 3D document that hold unsaved work (0, 1 or 2). The tools are read as they are:
// binding the document's curves would make them the ones the dialogs and views work on.
int unsavedCurveCount(CMosk_3Ddoc& doc)
{
    auto* tools = static_cast<DocCurveTools*>(doc.m_curveTools.get());
    if (!tools)
        return 0;
    int count = 0;
    for (spaceCurve_Base* curve : {static_cast<spaceCurve_Base*>(&tools->curves.bezierCurve),
                                   static_cast<spaceCurve_Base*>(&tools->curves.paramCurve)})
        if (curveUnsaved(*tools, *curve))
            ++count;
    return count;
}

}  // namespace

std::vector<std::string> unsavedWorkOf(const std::vector<CChildFrame*>& windows,
                                       const std::vector<platform::Document*>& closing)
{
    // Every open document once, with the number of its first window.
    std::vector<std::pair<platform::Document*, int>> open;
    for (size_t i = 0; i < windows.size(); ++i) {
        platform::Document* doc = windows[i] ? windows[i]->frameDocument() : nullptr;
        if (doc && std::none_of(open.begin(), open.end(), [doc](const auto& o) { return o.first == doc; }))
            open.emplace_back(doc, static_cast<int>(i) + 1);
    }
    auto nameOf = [&open](platform::Document* doc, int number) {
        const std::string& title = doc->GetTitle();
        const bool shared = std::any_of(open.begin(), open.end(), [doc, &title](const auto& o) {
            return o.first != doc && o.first->GetTitle() == title;
        });
        return shared ? title + " (" + std::to_string(number) + ")" : title;
    };
    std::vector<std::string> lines;
    for (const auto& [doc, number] : open) {
        if (std::find(closing.begin(), closing.end(), doc) == closing.end())
            continue;
        if (auto* doc2d = dynamic_cast<CMosk_2Ddoc*>(doc)) {
            if (doc2d->hasUnwrittenResult())
                lines.push_back("The synthesized result of " + nameOf(doc, number) + " has not been written");
        } else if (auto* doc3d = dynamic_cast<CMosk_3Ddoc*>(doc)) {
            const int curves = unsavedCurveCount(*doc3d);
            if (curves == 1)
                lines.push_back("The curve of " + nameOf(doc, number) + " has not been saved");
            else if (curves > 1)
                lines.push_back("The curves of " + nameOf(doc, number) + " have not been saved");
        }
    }
    return lines;
}

bool closeDespiteUnsavedWork(const std::vector<CChildFrame*>& windows, const std::vector<platform::Document*>& closing)
{
    std::vector<std::string> lines;
    {
        // The check reads every result and curve; the question, when it comes, shows with the
        // usual cursor.
        platform::BusyCursor busy;
        lines = unsavedWorkOf(windows, closing);
    }
    if (lines.empty())
        return true;
    std::string text;
    for (const std::string& line : lines)
        text += line + ".\n";
    text += "Close anyway?";
    return platform::messageSink().show(platform::MessageKind::Question, platform::applicationTitle(), text) ==
           platform::kYes;
}
