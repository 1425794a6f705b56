/*
 * Builds platform dialog requests from one extension or a list of them, runs them through the
 * dialog backend and turns the answer into a path or an opened stream, logging the chosen file
 * name on the console. Each request's start folder comes from startFolderFor, which prefers an
 * existing absolute caller folder and otherwise the data folder setting. In
 * remember-current-directory mode it leaves the start folder empty and moves the current directory
 * to each chosen file's folder. The data folder is resolved as override, then profile entry, then
 * bundled folder, and the answer is cached so a reference can be returned.
 */
#include "support/FileDialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "support/Messages.h"
#include "support/Paths.h"
#include "platform/core/DialogBackend.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"

namespace fs = std::filesystem;

namespace {

const char* const kProfileSection = "Settings";
const char* const kProfileDataFolder = "Data Folder";

// The folder chooser's start folder, kept in portable form.
std::string g_browseFolderStart;
std::string g_openDialogFolderOverride;  // empty: the profile's value or the bundled folder
// Backing store for the reference openDialogDataFolder returns; every call overwrites it, so a
// held reference follows later calls.
std::string g_openDialogFolderCurrent;   // what openDialogDataFolder() last answered

// Each byte is cast to unsigned char before std::tolower, which needs a non-negative value for
// bytes above 127.
std::string toLower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string toUpper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Every dialog, open or save, starts in the data folder setting, or, when the caller names a
// folder of the user's own files (an absolute folder that exists, such as the folder of the open
// document), there. The callers' data sub-folders ("image_contours\\", "\\matlab_file") are
// relative to the current directory, which is wherever the program was started: they give way to
// the data folder. With g_rememberCurrentDirectory on no start folder is given, and the dialog
// opens in the current directory, the folder of the file chosen last.
std::string startFolderFor(const std::string& callerFolder)
{
    if (g_rememberCurrentDirectory)
        return std::string();
    const std::string f = toPortablePath(callerFolder);
    std::error_code ec;
    // The error_code overload makes a missing or unreadable folder count as not a directory
    // instead of throwing.
    if (!f.empty() && f.front() == '/' && fs::is_directory(fs::path(f), ec)) {
        // Normalised and stripped of trailing slashes, e.g. "/home/u/docs/./" becomes
        // "/home/u/docs"; size > 1 keeps the root "/" itself.
        std::string folder = fs::path(f).lexically_normal().string();
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    }
    return openDialogDataFolder();
}

// The folder of a chosen file becomes the current directory (remember-current-directory mode).
void enterFolderOf(const std::string& path)
{
    std::string folder = getFileFolder(path);
    // When getFileFolder gives nothing for an absolute path, the root is used; a relative path
    // with no folder leaves the current directory as it is.
    if (folder.empty() && !path.empty() && path.front() == '/')
        folder = "/";
    if (folder.empty())
        return;
    std::error_code ec;
    // A failure to change directory is absorbed by ec and ignored.
    fs::current_path(fs::path(folder), ec);
}

void logChosen(bool loading, const std::string& path)
{
    std::printf("%s%s\n", loading ? "#Loading from: " : "#Saving into: ", getFileName(path).c_str());
}

platform::FileDialogRequest oneExtensionRequest(platform::FileDialogRequest::Mode mode, const std::string& extension,
                                                const std::string& title, const std::string& folder, DialogOwner owner)
{
    // The label shows the extension upper-case and the mask lower-case, e.g. "Obj" gives "OBJ
    // Files (*.obj)" with pattern and default extension "*.obj" and "obj".
    const std::string lower = toLower(extension);
    const std::string upper = toUpper(extension);
    platform::FileDialogRequest r;
    r.mode = mode;
    r.title = title;
    r.filters.push_back({upper + " Files (*." + lower + ")", {"*." + lower}});
    r.selectedFilter = 0;
    r.defaultExtension = lower;
    r.initialName = "*." + lower;
    r.startFolder = startFolderFor(folder);
    // Only saves ask before overwriting, and this request never requires the file to exist, unlike
    // the multi-extension one.
    r.overwritePrompt = mode == platform::FileDialogRequest::Mode::Save;
    r.fileMustExist = false;
    r.owner = owner;
    return r;
}

platform::FileDialogRequest multiExtensionRequest(const std::vector<std::string>& extensions, const std::string& title,
                                                  const std::string& folder)
{
    platform::FileDialogRequest r;
    r.mode = platform::FileDialogRequest::Mode::Open;
    r.title = title;
    // Filled in the loop with every extension's pattern and appended after the per-extension
    // entries, so selectedFilter 0 picks the first extension's entry, not this one.
    platform::FileFilter all{"All Supported Files", {}};
    for (const std::string& ext : extensions) {
        const std::string pattern = "*." + toLower(ext);
        r.filters.push_back({toUpper(ext) + " Files ", {pattern}});
        all.patterns.push_back(pattern);
    }
    r.filters.push_back(all);
    r.filters.push_back({"All Files", {"*"}});
    r.selectedFilter = 0;
    r.startFolder = startFolderFor(folder);
    r.fileMustExist = true;
    return r;
}

// Runs the dialog; on OK follows the chosen folder when asked to. Nothing on cancel.
std::optional<std::string> runDialog(const platform::FileDialogRequest& request)
{
    std::optional<std::string> chosen = platform::dialogBackend().getFile(request);
    // An empty answer is not followed, so acceptPath can still report it.
    if (chosen && g_rememberCurrentDirectory && !chosen->empty())
        enterFolderOf(*chosen);
    return chosen;
}

// False on cancel (nullopt) and on an empty path, which is reported in a box; path is written only
// on success.
bool acceptPath(const std::optional<std::string>& chosen, std::string& path, bool loading)
{
    if (!chosen)
        return false;
    if (chosen->empty()) {
        frameworkMessageBox(platform::formatString("the file path name is empty : %s!", chosen->c_str()));
        return false;
    }
    path = *chosen;
    logChosen(loading, path);
    return true;
}

void openChosenForReading(std::ifstream& stream, const std::optional<std::string>& chosen)
{
    if (!chosen) {
        stream.close();  // a stream that was not open is left failed
        return;
    }
    if (chosen->empty()) {
        // No file was named: say so and leave the stream failed rather than in a usable-looking state.
        frameworkMessageBox(platform::formatString("the file path name is empty : %s!", chosen->c_str()));
        stream.setstate(std::ios::failbit);
        return;
    }
    // Closed and cleared first so a stream left open or failed by an earlier use can be reopened;
    // the classic locale is set before open.
    stream.close();
    stream.clear();
    platform::imbueClassic(stream);
    stream.open(*chosen, std::ios::in);
    if (stream.fail())
        frameworkMessageBox(platform::formatString("Cannot open file: %s!", chosen->c_str()));
    else
        logChosen(true, *chosen);
}

}  // namespace

bool openFileDialog(std::string& path, const std::string& extension, const std::string& title,
                    const std::string& folder, DialogOwner owner)
{
    auto r = oneExtensionRequest(platform::FileDialogRequest::Mode::Open, extension, title, folder, owner);
    return acceptPath(runDialog(r), path, true);
}

bool saveFileDialog(std::string& path, const std::string& extension, const std::string& title,
                    const std::string& folder, DialogOwner owner)
{
    auto r = oneExtensionRequest(platform::FileDialogRequest::Mode::Save, extension, title, folder, owner);
    return acceptPath(runDialog(r), path, false);
}

void openFileStream(std::ifstream& stream, const std::string& extension, const std::string& title,
                    const std::string& folder, DialogOwner owner)
{
    auto r = oneExtensionRequest(platform::FileDialogRequest::Mode::Open, extension, title, folder, owner);
    openChosenForReading(stream, runDialog(r));
}

void saveFileStream(std::ofstream& stream, const std::string& extension, const std::string& title,
                    const std::string& folder, DialogOwner owner)
{
    auto r = oneExtensionRequest(platform::FileDialogRequest::Mode::Save, extension, title, folder, owner);
    // The same steps as openChosenForReading, except that the file is opened for writing and
    // truncated and the log says saving.
    std::optional<std::string> chosen = runDialog(r);
    if (!chosen) {
        stream.close();
        return;
    }
    if (chosen->empty()) {
        frameworkMessageBox(platform::formatString("the file path name is empty : %s!", chosen->c_str()));
        stream.setstate(std::ios::failbit);
        return;
    }
    stream.close();
    stream.clear();
    platform::imbueClassic(stream);
    stream.open(*chosen, std::ios::out | std::ios::trunc);
    if (stream.fail())
        frameworkMessageBox(platform::formatString("Cannot open file: %s!", chosen->c_str()));
    else
        logChosen(false, *chosen);
}

bool openFileDialogMultiExt(std::string& path, const std::vector<std::string>& extensions, const std::string& title,
                            const std::string& folder)
{
    // With no extensions there is nothing to filter on: no dialog is shown and path is left
    // unchanged.
    if (extensions.empty())
        return false;
    return acceptPath(runDialog(multiExtensionRequest(extensions, title, folder)), path, true);
}

void openFileStreamMultiExt(std::ifstream& stream, const std::vector<std::string>& extensions, const std::string& title,
                            const std::string& folder)
{
    if (extensions.empty()) {
        // No dialog is shown; the failbit lets a caller's stream check see failure.
        stream.setstate(std::ios::failbit);
        return;
    }
    openChosenForReading(stream, runDialog(multiExtensionRequest(extensions, title, folder)));
}

// Names are sorted by byte order and joined to the folder by one '/'; an empty folder lists "."
// and yields bare names. Matching looks at names only, so a matching directory is listed too. An
// unreadable folder leaves list empty, and an error mid-listing keeps the names read so far.
void listFilesWithExtension(const std::string& folder, const std::string& extension, std::vector<std::string>& list)
{
    list.clear();
    const std::string dir = toPortablePath(folder);
    std::string root = dir;
    if (!root.empty() && root.back() != '/')
        root += '/';
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    if (ec)
        return;
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // Exactly `extension` after the last dot, case included: a.OBJ and a.objx do not match obj.
        const auto dot = name.rfind('.');
        if (dot != std::string::npos && name.compare(dot + 1, std::string::npos, extension) == 0)
            list.push_back(root + name);
    }
}

void setBrowseFolderStart(const std::string& folder)
{
    g_browseFolderStart = toPortablePath(folder);
}

const std::string& browseFolderStart()
{
    return g_browseFolderStart;
}

// An empty answer counts as cancel; folder changes only on success.
bool browseForFolder(std::string& folder, const std::string& title)
{
    std::optional<std::string> chosen = platform::dialogBackend().chooseFolder(title, g_browseFolderStart);
    if (!chosen || chosen->empty())
        return false;
    folder = *chosen;
    return true;
}

// The first non-empty of the override set in this run, the profile's "Data Folder" entry and the
// bundled folder wins.
const std::string& openDialogDataFolder()
{
    if (!g_openDialogFolderOverride.empty()) {
        g_openDialogFolderCurrent = g_openDialogFolderOverride;
        return g_openDialogFolderCurrent;
    }
    if (platform::Profile* p = platform::profile()) {
        std::string stored = toPortablePath(p->getString(kProfileSection, kProfileDataFolder, std::string()));
        if (!stored.empty()) {
            g_openDialogFolderCurrent = stored;
            return g_openDialogFolderCurrent;
        }
    }
    g_openDialogFolderCurrent = bundledDataFolder();
    return g_openDialogFolderCurrent;
}

void setOpenDialogDataFolder(const std::string& folder)
{
    // Written to the profile even when empty, so an empty folder also clears the stored entry and
    // the next openDialogDataFolder falls back to the bundled folder.
    g_openDialogFolderOverride = toPortablePath(folder);
    if (platform::Profile* p = platform::profile())
        p->writeString(kProfileSection, kProfileDataFolder, g_openDialogFolderOverride);
}

void resetFileDialogDefaults()
{
    g_rememberCurrentDirectory = false;
    g_dataRootFolder.clear();
    g_browseFolderStart.clear();
    // The override and the cached answer are cleared together; the profile's stored entry is left
    // as it is and will be read again.
    g_openDialogFolderOverride.clear();
    g_openDialogFolderCurrent.clear();
}
