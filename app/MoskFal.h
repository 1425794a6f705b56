#pragma once
// The application object: document templates, open routing, the recent-file list, settings,
// start-up and shut-down.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/RecentFileList.h"
#include "support/AppSettings.h"
#include "platform/qt/CommandTarget.h"
#include "platform/qt/DocView.h"

class CMainFrame;
class QPrinter;

namespace platform {
class BusyCursor;
class Profile;
}

class CMoskFalApp : public platform::CommandTarget, public MoskFalAppSettings {
public:
    CMoskFalApp();
    ~CMoskFalApp() override;

    // Start-up; `arguments` are the command-line arguments after the program name. False ends
    // the program before the event loop.
    bool InitInstance(const std::vector<std::string>& arguments);
    // Shut-down: writes the settings and the recent-file list back. Returns `exitCode`.
    int ExitInstance(int exitCode = 0);
    // A settings file that cannot be read, or is not in the settings format, is named in a warning
    // shown once the start-up windows are made; one that is not in the format is first copied
    // aside (or, when it cannot be, left unwritten).
    void reportBrokenSettingsFile();
    // A termination signal: closes any modal box (start-up may be showing one), then the main
    // frame, at once or, when a box was up, once the code that showed it has returned to the event
    // loop; no further box is shown. A start-up still running stops at its next step; the caller
    // then skips the event loop.
    void requestTermination();
    bool terminationRequested() const { return m_terminationRequested; }

    void loadSettings();
    void saveSettings();

    // Commands.
    void onFileNew();
    void onFileOpen();
    void onOpenRecentFile(int id);
    void onAppAbout();
    void onRememberCurrentDirectory();
    void onUpdateRememberCurrentDirectory(platform::CmdUI& ui);
    void onLoadMatFile();
    // The printer set-up dialog; the choices last for the run.
    void onFilePrintSetup();

    // Opens `path` in the 3D template when its lower-case extension is "obj", "off", "wrl" or
    // "ply", else in the 2D template; the new frame is titled with the path. Null on failure.
    platform::Document* openDocumentRouted(const std::string& path);
    platform::DocTemplate* templateForPath(const std::string& path) const;
    // Puts the full path of `path` at the head of the recent-file list.
    void addToRecentFileList(const std::string& path);
    // The patterns of the open filter ("*.sply", "*.obj", ...), each once, in the filter's order.
    std::vector<std::string> openPatterns() const;
    bool isOpenableFormat(const std::string& path) const;
    void closeAllDocuments();
    // Asks every modified document whether to save it; false when one answered Cancel.
    bool saveAllModified();
    // The main frame accepted its close and the event loop is to end: the wait cursor stays on
    // until the windows have gone with this object (the last of them when the frame is freed), not
    // only while the documents close. A loop that goes on all the same (none was running that
    // could end, or the end was refused) takes it away at its next turn.
    void holdWaitCursorUntilTheWindowsGo();

    CMainFrame* mainFrame() const { return m_pMainWnd.get(); }
    RecentFileList& recentFiles() { return m_recentFiles; }
    platform::DocTemplate* template2D() const { return m_template2D.get(); }
    platform::DocTemplate* template3D() const { return m_template3D.get(); }

    // When true (the default), the About box runs modally; tests turn it off and look at
    // m_lastAbout instead.
    bool m_modalAbout = true;
    QWidget* m_lastAbout = nullptr;

    std::string m_openingPath;  // set only while a routed open is in progress
    std::unique_ptr<platform::DocTemplate> m_template3D;
    std::unique_ptr<platform::DocTemplate> m_template2D;
    std::uintptr_t m_gdiplusToken = 0;

private:
    platform::Profile* settingsProfile();

    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::unique_ptr<platform::Profile> m_ownProfile;
    std::unique_ptr<QPrinter> m_printer;
    RecentFileList m_recentFiles{10};
    std::unique_ptr<platform::BusyCursor> m_exitWaitCursor;
    bool m_exited = false;
    bool m_terminationRequested = false;
    // Set once the stored settings have been read; until then there is nothing of ours to write
    // back, and writing would replace the user's values with the defaults.
    bool m_settingsLoaded = false;
};

// The running application object; null when there is none.
CMoskFalApp* theApp();
