#pragma once
// The question asked before work that no file holds goes with a document: the synthesized result
// of a 2D document that no write took as it stands, the curves of a 3D window that no save took.
// Closing a window, quitting and the commands that read a file over such work all ask it in the
// same words; its default answer keeps the work.
#include <functional>
#include <string>
#include <vector>

namespace platform {

class Document;

// How the question names a document. The application installs a naming that tells documents of
// one title apart (by the number of their window in the Window menu); with none, the title.
std::function<std::string(const Document&)>& documentNaming();
std::string questionNameOf(const Document& doc);

// "The synthesized result of <name> has not been written"
std::string unwrittenResultLine(const std::string& name);
// "The curve of <name> has not been saved"; for more than one curve "The curves of <name> have
// not been saved".
std::string unsavedCurvesLine(const std::string& name, int curves);

// One question naming every line, each ended by a full stop on a line of its own, then
// "<verb> anyway?". No is the default button and Escape answers No. True when there is nothing to
// lose or the answer is Yes.
bool goOnDespiteUnsavedWork(const std::vector<std::string>& lines, const std::string& verb);

}  // namespace platform
