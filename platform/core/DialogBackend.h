#pragma once
// The system dialogs (file open/save, folder chooser, colour chooser) behind one interface.
// The application installs the Qt implementation; tests script the answers.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct FileFilter {
    std::string description;            // e.g. "SPLY Files (*.sply)"
    std::vector<std::string> patterns;  // e.g. {"*.sply"}
};

struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    std::string title;
    std::vector<FileFilter> filters;
    int selectedFilter = 0;
    std::string defaultExtension;  // added when the user types a name without one; may be empty
    std::string initialName;       // e.g. "*.sply"; may be empty
    std::string startFolder;       // empty: let the system choose
    bool overwritePrompt = false;
    bool fileMustExist = false;
    void* owner = nullptr;  // the owner window (a QWidget* in the application); null: the active window
};

class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> getFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> chooseFolder(const std::string& title, const std::string& startFolder) = 0;
    // Colours as 0x00BBGGRR (COLORREF order).
    virtual std::optional<std::uint32_t> chooseColor(std::uint32_t initial) = 0;
};

// The backend in force; never null (the default cancels every dialog).
DialogBackend& dialogBackend();
DialogBackend* setDialogBackend(DialogBackend* backend);

}  // namespace platform
