#pragma once
// The main window's status-bar panes as the rest of the program sees them: views and long
// operations set pane texts (pane 0 carries progress texts) and the bar repaints at once.
// With no bar installed, texts go nowhere.
#include <string>

namespace platform {

class StatusPanes {
public:
    virtual ~StatusPanes() = default;
    virtual int paneCount() const = 0;
    // Sets the text of pane `index` and repaints it immediately; false for an unknown pane.
    virtual bool setPaneText(int index, const std::string& text) = 0;
    virtual std::string paneText(int index) const = 0;
};

StatusPanes* statusPanes();                   // null when none is installed
StatusPanes* setStatusPanes(StatusPanes* p);  // not owned; returns the previous one
// Sets a pane text through the installed bar; does nothing without one.
void setStatusPaneText(int index, const std::string& text);

}  // namespace platform
