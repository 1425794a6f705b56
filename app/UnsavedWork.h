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

// How questions name `doc`: its title, followed by the number of its first window in `windows`
// (the Window menu's order) when another document open there has the same title: "sheet.off (3)".
std::string documentNameIn(const std::vector<CChildFrame*>& windows, const platform::Document& doc);

// One line for each document of `closing` that holds such work, in the order of `windows` (the
// windows of the window area in the order the Window menu numbers them): "The synthesized result
// of <title> has not been written", "The curve of <title> has not been saved" ("The curves of
// <title> have not been saved" for both curves of a window). A title that another open document
// shares is followed by the number of the document's window in the Window menu: "sheet.off (3)".
std::vector<std::string> unsavedWorkOf(const std::vector<CChildFrame*>& windows,
                                       const std::vector<platform::Document*>& closing);
// Names that work in one question, "<verb> anyway?" ("Close" for windows, "Quit" at exit): Yes
// goes on, No (the default) goes back. True when there is none or the answer is to go on.
bool closeDespiteUnsavedWork(const std::vector<CChildFrame*>& windows, const std::vector<platform::Document*>& closing,
                             const std::string& verb = "Close");
