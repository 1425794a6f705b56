#include "app/MoskFal.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <FreeImage.h>
#include <QApplication>
#include <QDialog>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <QThread>
#include <QTimer>

#include "app/AboutDlg.h"
#include "app/ChildFrm.h"
#include "app/Console.h"
#include "app/CurveWiring.h"
#include "app/MainFrm.h"
#include "support/FileDialogs.h"
#include "support/Messages.h"
#include "support/Paths.h"
#include "support/gl/GLBitmapFont.h"
#include "doc2d/Mosk2DDoc.h"
#include "mesh3d/Mosk3DDoc.h"
#include "platform/core/DialogBackend.h"
#include "platform/core/ModalBoxes.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"
#include "platform/qt/BusyCursor.h"
#include "res/Resources.h"

namespace {

CMoskFalApp* g_app = nullptr;

// Reads nothing: MAT files are only acknowledged.
void read_mat_file(std::istream&)
{
    std::printf("read_mat_file.\n");
}

struct FreeImageUse {
    FreeImageUse()
    {
        if (FreeImage_GetFIFCount() <= 0) {
            FreeImage_Initialise(FALSE);
            initialised = true;
        }
    }
    ~FreeImageUse()
    {
        if (initialised)
            FreeImage_DeInitialise();
    }
    bool initialised = false;
};

FreeImageUse& freeImage()
{
    static FreeImageUse use;
    return use;
}

std::string currentFolder()
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::string() : p.string();
}

}  // namespace

CMoskFalApp* theApp()
{
    return g_app;
}

CMoskFalApp::CMoskFalApp()
{
    freeImage();
    m_imageReadFilter = imageFileFilter(
        false, [](int fif) { return FreeImage_FIFSupportsReading(static_cast<FREE_IMAGE_FORMAT>(fif)) != FALSE; });
    m_imageWriteFilter = imageFileFilter(
        true, [](int fif) { return FreeImage_FIFSupportsWriting(static_cast<FREE_IMAGE_FORMAT>(fif)) != FALSE; });
    m_meshFilter = meshFileFilterPiece();
    m_openFilter = lineFileFilterPiece() + m_meshFilter + m_imageReadFilter;
    // Known from the start, so that a view made before the end of start-up finds its files.
    m_startFolder = currentFolder();

    onCommand(res::ID_FILE_NEW, [this] { onFileNew(); });
    onCommand(res::ID_FILE_OPEN, [this] { onFileOpen(); });
    onCommandRange(res::ID_FILE_MRU_FIRST, res::ID_FILE_MRU_LAST, [this](int id) { onOpenRecentFile(id); });
    onUpdateRange(res::ID_FILE_MRU_FIRST, res::ID_FILE_MRU_LAST, [this](platform::CmdUI& ui) {
        ui.enable(ui.id - res::ID_FILE_MRU_FIRST < static_cast<int>(m_recentFiles.entries().size()));
    });
    onCommand(res::ID_APP_ABOUT, [this] { onAppAbout(); });
    onCommand(res::ID_REMEMBER_CURRENT_DIRECTORY, [this] { onRememberCurrentDirectory(); });
    onUpdate(res::ID_REMEMBER_CURRENT_DIRECTORY, [this](platform::CmdUI& ui) { onUpdateRememberCurrentDirectory(ui); });
    onCommand(res::ID_LOAD_MAT_FILE, [this] { onLoadMatFile(); });
    onCommand(res::ID_FILE_PRINT_SETUP, [this] { onFilePrintSetup(); });
    onCommand(res::ID_APP_EXIT, [this] {
        if (m_pMainWnd)
            m_pMainWnd->close();
    });

    if (!g_app)
        g_app = this;
    if (!currentAppSettings())
        setCurrentAppSettings(this);
    platform::setApplicationEnding(false);
}

CMoskFalApp::~CMoskFalApp()
{
    // Documents go first (they let go of their frames and views), then the windows.
    m_template2D.reset();
    m_template3D.reset();
    m_pMainWnd.reset();
    m_exitWaitCursor.reset();  // the windows have gone
    if (g_app == this)
        g_app = nullptr;
    if (currentAppSettings() == this)
        setCurrentAppSettings(nullptr);
    releaseDebugConsole();
    platform::setApplicationEnding(false);
}

platform::Profile* CMoskFalApp::settingsProfile()
{
    if (platform::Profile* p = platform::profile())
        return p;
    if (!m_ownProfile)
        m_ownProfile = platform::makeUserProfile();
    return m_ownProfile.get();
}

bool CMoskFalApp::InitInstance(const std::vector<std::string>& arguments)
{
    // 1-2. The console.
    openDebugConsole("Falvane@2013");

    // 3. Settings store and the recent-file list of 10 entries.
    m_recentFiles.readFrom(*settingsProfile());
    reportBrokenSettingsFile();

    // 4. The templates, 2D first.
    auto makeFrame = [this](platform::DocTemplate& t, platform::Document& d,
                            const std::string& path) -> platform::DocFrame* {
        return m_pMainWnd ? m_pMainWnd->createChildFrame(t, d, path) : nullptr;
    };
    m_template2D = std::make_unique<platform::DocTemplate>(
        res::IDR_Mosk_2DTYPE, [] { return std::make_unique<CMosk_2Ddoc>(); }, makeFrame);
    m_template3D = std::make_unique<platform::DocTemplate>(
        res::IDR_Mosk_3DTYPE, [] { return std::make_unique<CMosk_3Ddoc>(); }, makeFrame);
    installCurveWiring();

    // 5. The main frame.
    m_pMainWnd = std::make_unique<CMainFrame>(*this);
    if (!m_pMainWnd->LoadFrame())
        return false;

    // 6. Settings.
    loadSettings();
    // The windows opened from here on find the font from the start folder, whatever the current
    // directory becomes.
    g_glStartFolder = m_startFolder;

    // 8. A file named on the command line opens like File > Open; a failure is reported and
    //    start-up goes on.
    platform::Document* named = nullptr;
    if (!arguments.empty() && !arguments.front().empty()) {
        const std::string& path = arguments.front();
        named = openDocumentRouted(path);
        if (!named && isOpenableFormat(path))
            frameworkMessageBox(platform::formatString("Cannot open file: %s!", path.c_str()));
    }
    // A termination signal that arrived meanwhile (while the box showed) ends the start-up.
    if (m_terminationRequested)
        return true;

    // 9-10. Drops; show the frame (maximised).
    m_pMainWnd->setAcceptDrops(true);
    m_pMainWnd->showMaximized();
    m_gdiplusToken = 1;

    // 11-12. Numbers on the console use a point; the data folder.
    platform::useClassicNumericLocale();
    g_glStartFolder = m_startFolder;  // the font is found from here, whatever the current directory
    std::cout << "Root : " << g_dataRootFolder << "\n";

    // 13.
    g_rememberCurrentDirectory = false;

    // 14. One empty 2D document with its control dialog.
    if (platform::Document* doc = m_template2D->OpenDocumentFile(""))
        if (auto* doc2D = dynamic_cast<CMosk_2Ddoc*>(doc))
            doc2D->onShowSplineSetting();
    // The file the user named stays the active window, in front of the empty one, with its panel
    // in front of the other panels: full screen shows it.
    if (named && !named->frames().empty())
        if (auto* child = dynamic_cast<CChildFrame*>(named->frames().front()))
            m_pMainWnd->activateChild(child);
    m_pMainWnd->updateFrameMenu();
    m_pMainWnd->updateToolBars();

    // 15.
    m_pMainWnd->enterFullScreen();
    return true;
}

void CMoskFalApp::reportBrokenSettingsFile()
{
    platform::Profile* p = settingsProfile();
    const std::string problem = p->readProblem();
    const std::string file = p->fileName();
    if (problem.empty() || file.empty())
        return;
    std::string text = "The settings file " + file + " ";
    if (problem == "cannot be read") {
        text += "cannot be read.\nThe settings start from their defaults and are not stored at exit.";
    } else {
        // Kept aside before anything is written into it.
        const std::string kept = p->keepBrokenFile();
        text += "is not in the settings format.\nThe settings it does not give start from their defaults; ";
        text += kept.empty() ? "it cannot be kept as " + file +
                                   ".broken, so it is left as it is and the settings are not stored at exit."
                             : "the file is kept as " + kept + " and written anew at exit.";
    }
    // Said once the windows are made.
    DeferredMessages deferred;
    showWarningMessage("%s", text.c_str());
}

void CMoskFalApp::requestTermination()
{
    m_terminationRequested = true;
    // No box or dialog is shown from now on.
    platform::setApplicationEnding(true);
    // Each modal box ends its own event loop; a bounded number of rounds guards against a box
    // that refuses to close.
    for (int round = 0; round < 16; ++round) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    // The code that showed a box still works on its document, its view and its lines when the
    // box returns: the windows close once that code has returned to the event loop.
    const bool hadFrame = m_pMainWnd != nullptr;
    platform::runAfterModalBoxes([frame = QPointer<CMainFrame>(m_pMainWnd.get()), hadFrame] {
        if (frame)
            frame->close();
        else if (!hadFrame)
            QCoreApplication::quit();
    });
}

int CMoskFalApp::ExitInstance(int exitCode)
{
    if (m_exited)
        return exitCode;
    m_exited = true;
    m_gdiplusToken = 0;
    // A start-up that stopped before the settings were read leaves the stored ones alone.
    if (m_settingsLoaded)
        saveSettings();
    return exitCode;
}

void CMoskFalApp::loadSettings()
{
    loadSettingsFrom(*settingsProfile());
    m_settingsLoaded = true;
}

void CMoskFalApp::saveSettings()
{
    platform::Profile* p = settingsProfile();
    saveSettingsTo(*p);
    m_recentFiles.writeTo(*p);
    p->sync();
}

platform::DocTemplate* CMoskFalApp::templateForPath(const std::string& path) const
{
    return CChildFrame::isMeshPath(path) ? m_template3D.get() : m_template2D.get();
}

std::vector<std::string> CMoskFalApp::openPatterns() const
{
    std::vector<std::string> patterns;
    for (const platform::FileFilter& f : filtersFromFilterString(m_openFilter))
        for (const std::string& p : f.patterns)
            if (p != "*.*" && std::find(patterns.begin(), patterns.end(), p) == patterns.end())
                patterns.push_back(p);
    return patterns;
}

bool CMoskFalApp::isOpenableFormat(const std::string& path) const
{
    const std::string ext = getFileExtension(path);
    if (ext.empty())
        return false;
    const std::vector<std::string> patterns = openPatterns();
    return std::find(patterns.begin(), patterns.end(), "*." + ext) != patterns.end();
}

platform::Document* CMoskFalApp::openDocumentRouted(const std::string& path)
{
    platform::DocTemplate* t = templateForPath(path);
    if (!t || path.empty())
        return nullptr;
    if (!isOpenableFormat(path)) {
        // No document reads this kind of file: say which kinds open, and open nothing.
        std::string list;
        for (const std::string& p : openPatterns())
            list += (list.empty() ? "" : " ") + p;
        frameworkMessageBox(platform::formatString("Cannot open file: %s!\nThe formats that open are: %s",
                                                   path.c_str(), list.c_str()));
        return nullptr;
    }
    m_openingPath = path;
    platform::Document* doc = t->OpenDocumentFile(path, true);
    m_openingPath.clear();
    if (doc)
        addToRecentFileList(path);
    // Every 2D document has its own panel, open with its window.
    if (auto* doc2D = dynamic_cast<CMosk_2Ddoc*>(doc))
        doc2D->onShowSplineSetting();
    if (m_pMainWnd) {
        m_pMainWnd->updateFrameMenu();
        m_pMainWnd->updateToolBars();
    }
    return doc;
}

void CMoskFalApp::addToRecentFileList(const std::string& path)
{
    // The list outlives the current directory (remember-current-directory, the next run): it
    // keeps full paths.
    m_recentFiles.add(absoluteFilePath(path));
}

void CMoskFalApp::closeAllDocuments()
{
    if (m_template2D)
        m_template2D->closeAllDocuments();
    if (m_template3D)
        m_template3D->closeAllDocuments();
}

bool CMoskFalApp::saveAllModified()
{
    return (!m_template2D || m_template2D->saveAllModified()) && (!m_template3D || m_template3D->saveAllModified());
}

void CMoskFalApp::holdWaitCursorUntilTheWindowsGo()
{
    // With no event loop running there is none to end, and nothing goes later.
    if (!m_pMainWnd || QThread::currentThread()->loopLevel() == 0)
        return;
    if (!m_exitWaitCursor)
        m_exitWaitCursor = std::make_unique<platform::BusyCursor>();
    // An event loop that has ended runs no timer: then the cursor goes with this object. The
    // interval is not 0, which would be a posted call that the current turn of the loop may still
    // deliver before the loop ends.
    QTimer::singleShot(1, m_pMainWnd.get(), [this] { m_exitWaitCursor.reset(); });
}

void CMoskFalApp::onFileNew()
{
    if (m_template2D)
        if (auto* doc2D = dynamic_cast<CMosk_2Ddoc*>(m_template2D->OpenDocumentFile("")))
            doc2D->onShowSplineSetting();
    if (m_pMainWnd)
        m_pMainWnd->updateFrameMenu();
}

void CMoskFalApp::onFileOpen()
{
    platform::FileDialogRequest request;
    request.mode = platform::FileDialogRequest::Mode::Open;
    request.title = "Open Files";
    request.filters = filtersFromFilterString(m_openFilter);
    request.fileMustExist = true;
    request.owner = m_pMainWnd.get();
    // The active document's folder, else the data folder.
    std::string folder;
    if (CChildFrame* child = m_pMainWnd ? m_pMainWnd->activeChild() : nullptr)
        if (platform::Document* doc = child->frameDocument())
            folder = getFileFolder(doc->GetPathName());
    request.startFolder = g_rememberCurrentDirectory ? std::string() : folder.empty() ? openDialogDataFolder() : folder;
    std::optional<std::string> path = platform::dialogBackend().getFile(request);
    if (path && !path->empty())
        openDocumentRouted(*path);
}

void CMoskFalApp::onOpenRecentFile(int id)
{
    const int index = id - res::ID_FILE_MRU_FIRST;
    const std::vector<std::string>& entries = m_recentFiles.entries();
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return;
    const std::string path = entries[static_cast<size_t>(index)];
    if (!openDocumentRouted(path)) {
        // The entry moved nowhere: the open failed, so it is still at `index`.
        if (index < static_cast<int>(m_recentFiles.entries().size()) &&
            m_recentFiles.entries()[static_cast<size_t>(index)] == path)
            m_recentFiles.remove(index);
    }
}

void CMoskFalApp::onAppAbout()
{
    if (m_modalAbout) {
        CAboutDlg dlg(m_pMainWnd.get());
        dlg.exec();
        return;
    }
    auto* dlg = new CAboutDlg(m_pMainWnd.get());
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->show();
    m_lastAbout = dlg;
}

void CMoskFalApp::onRememberCurrentDirectory()
{
    g_rememberCurrentDirectory = !g_rememberCurrentDirectory;
}

void CMoskFalApp::onUpdateRememberCurrentDirectory(platform::CmdUI& ui)
{
    ui.setCheck(g_rememberCurrentDirectory);
}

void CMoskFalApp::onLoadMatFile()
{
    std::ifstream in;
    openFileStream(in, "mat", "Load MAT File", g_dataRootFolder + "\\matlab_file", m_pMainWnd.get());
    if (in.is_open())
        read_mat_file(in);
}

void CMoskFalApp::onFilePrintSetup()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    QPageSetupDialog dlg(m_printer.get(), m_pMainWnd.get());
    dlg.exec();
}
