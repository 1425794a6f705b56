#pragma once
// Work that a closing document takes with it although its file never held it: the synthesized
// result of a 2D document that neither "output" nor "Record Results" wrote as it stands, and the
// curves of a 3D window that neither "save" nor "save curve mesh" saved as they stand. Neither is
// a change of the document's file, so the question about saving changes never names them: before
// they go the user is asked once, whatever the number of documents closing.
#include <string>
#include <vector>

class CChildFrame;

namespace platform {
class Document;
}

// One line for each document of `closing` that holds such work, in the order of `windows` (the
// windows of the window area in the order the Window menu numbers them): "The synthesized result
// of <title> has not been written", "The curve of <title> has not been saved" ("The curves of
// <title> have not been saved" for both curves of a window). A title that another open document
// shares is followed by the number of the document's window in the Window menu: "sheet.off (3)".
std::vector<std::string> unsavedWorkOf(const std::vector<CChildFrame*>& windows,
                                       const std::vector<platform::Document*>& closing);
// Names that work in one question, close anyway (Yes) or go back (No). True when there is none or
// the answer is to close anyway.
bool closeDespiteUnsavedWork(const std::vector<CChildFrame*>& windows, const std::vector<platform::Document*>& closing);
