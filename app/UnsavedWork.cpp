#include "app/UnsavedWork.h"

#include <algorithm>

#include "app/ChildFrm.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/Mosk2DDoc.h"
#include "mesh3d/Mosk3DDoc.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/UnsavedWorkQuestion.h"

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

std::string documentNameIn(const std::vector<CChildFrame*>& windows, const platform::Document& doc)
{
    int number = 0;
    bool shared = false;
    for (size_t i = 0; i < windows.size(); ++i) {
        const platform::Document* other = windows[i] ? windows[i]->frameDocument() : nullptr;
        if (other == &doc && number == 0)
            number = static_cast<int>(i) + 1;
        else if (other && other != &doc && other->GetTitle() == doc.GetTitle())
            shared = true;
    }
    return shared && number > 0 ? doc.GetTitle() + " (" + std::to_string(number) + ")" : doc.GetTitle();
}

std::vector<std::string> unsavedWorkOf(const std::vector<CChildFrame*>& windows,
                                       const std::vector<platform::Document*>& closing)
{
    // Every open document once, in the order of its first window.
    std::vector<platform::Document*> open;
    for (CChildFrame* window : windows) {
        platform::Document* doc = window ? window->frameDocument() : nullptr;
        if (doc && std::find(open.begin(), open.end(), doc) == open.end())
            open.push_back(doc);
    }
    std::vector<std::string> lines;
    for (platform::Document* doc : open) {
        if (std::find(closing.begin(), closing.end(), doc) == closing.end())
            continue;
        if (auto* doc2d = dynamic_cast<CMosk_2Ddoc*>(doc)) {
            if (doc2d->hasUnwrittenResult())
                lines.push_back(platform::unwrittenResultLine(documentNameIn(windows, *doc)));
        } else if (auto* doc3d = dynamic_cast<CMosk_3Ddoc*>(doc)) {
            if (const int curves = unsavedCurveCount(*doc3d))
                lines.push_back(platform::unsavedCurvesLine(documentNameIn(windows, *doc), curves));
        }
    }
    return lines;
}

bool closeDespiteUnsavedWork(const std::vector<CChildFrame*>& windows, const std::vector<platform::Document*>& closing,
                             const std::string& verb)
{
    std::vector<std::string> lines;
    {
        // The check reads every result and curve; the question, when it comes, shows with the
        // usual cursor.
        platform::BusyCursor busy;
        lines = unsavedWorkOf(windows, closing);
    }
    return platform::goOnDespiteUnsavedWork(lines, verb);
}
