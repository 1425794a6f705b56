// The 2D view's image tools: the "图像工具" commands (image, saliency map, picked image points),
// the warp control-point pairs of mode 1 with their files, the screen shot and "Record Results";
// and the closed-contour dialog.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <locale>
#include <memory>
#include <sstream>
#include <utility>

#include <QPainter>

#include "support/AppSettings.h"
#include "support/FileDialogs.h"
#include "support/Messages.h"
#include "support/Paths.h"

#include "doc2d/ClosedContourDlg.h"
#include "doc2d/ImageResize.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/Mosk2DView.h"
#include "doc2d/PolygonRegionDlg.h"
#include "doc2d/ScreenShot.h"
#include "doc2d/WarpPairs.h"
#include "platform/core/DialogBackend.h"
#include "platform/core/ReplacingFile.h"
#include "platform/core/Text.h"

namespace {

// Command ids tied to their handlers through onCommand. The view binds all of them except the
// closed-contour id, which the document binds in its own registerImageCommands at the end.
constexpr int kCmdLoadImage = 33028;
constexpr int kCmdLoadSalience = 1064;
constexpr int kCmdLoadPickedPoints = 32907;
constexpr int kCmdSavePickedPoints = 32908;
constexpr int kCmdLoadWarpPairs = 32951;
constexpr int kCmdSaveWarpPairs = 32952;
constexpr int kCmdScreenShot = 33029;
constexpr int kCmdRecordResults = 33030;
constexpr int kCmdClosedContour = 32998;

// The folder the image tools' dialogs start in (none while the current directory is remembered).
std::string startFolder(const std::string& folder)
{
    // When remembering is on, the request carries no start folder. rememberFolderOf keeps the
    // process's current directory at the folder of the last chosen file instead.
    return g_rememberCurrentDirectory ? std::string() : folder;
}

std::vector<platform::FileFilter> imageReadFilters()
{
    // The settings may be null. Then, or when the stored filter string yields no filter, a single
    // all-files filter is used, so the dialog always gets at least one filter.
    const MoskFalAppSettings* settings = currentAppSettings();
    std::vector<platform::FileFilter> filters;
    if (settings)
        filters = filtersFromFilterString(settings->m_imageReadFilter);
    if (filters.empty())
        filters.push_back({"All Files (*.*)", {"*.*"}});
    return filters;
}

std::vector<platform::FileFilter> pickedPointFilters()
{
    return {{"PickedImagePoints (*.pip)", {"*.pip"}}, {"All Files (*.*)", {"*.*"}}};
}

// An open or save dialog; the chosen path, or empty when cancelled.
std::string askFile(platform::FileDialogRequest::Mode mode, const std::string& title,
                    std::vector<platform::FileFilter> filters, const std::string& extension, const std::string& folder,
                    QWidget* owner)
{
    platform::FileDialogRequest request;
    request.mode = mode;
    request.title = title;
    request.filters = std::move(filters);
    request.defaultExtension = extension;
    request.startFolder = startFolder(folder);
    // Save dialogs ask before overwriting, and open dialogs demand an existing file. For each
    // mode, the other flag stays false.
    request.overwritePrompt = mode == platform::FileDialogRequest::Mode::Save;
    request.fileMustExist = mode == platform::FileDialogRequest::Mode::Open;
    request.owner = owner;
    const std::optional<std::string> path = platform::dialogBackend().getFile(request);
    // A cancelled dialog returns no value. Callers receive an empty string and treat it as "do
    // nothing".
    return path ? *path : std::string();
}

void rememberFolderOf(const std::string& path)
{
    // The current directory changes only when remembering is on. The error_code overload of
    // current_path does not throw, so a failed change is silently ignored.
    if (!g_rememberCurrentDirectory)
        return;
    std::error_code ec;
    const std::string folder = getFileFolder(path);
    if (!folder.empty())
        std::filesystem::current_path(folder, ec);
}

}  // namespace

// Each command id maps to one handler on this view. The lambdas capture `this`, so the bindings
// belong to this view only.
void CMosk_2Dview::registerImageCommands()
{
    onCommand(kCmdLoadImage, [this] { onLoadImage(); });
    onCommand(kCmdLoadSalience, [this] { onLoadSalienceMap(); });
    onCommand(kCmdSavePickedPoints, [this] { onSavePickedImagePoints(); });
    onCommand(kCmdLoadPickedPoints, [this] { onLoadPickedImagePoints(); });
    onCommand(kCmdSaveWarpPairs, [this] { onSaveWarpPairs(); });
    onCommand(kCmdLoadWarpPairs, [this] { onLoadWarpPairs(); });
    onCommand(kCmdScreenShot, [this] { onScreenShot(); });
    onCommand(kCmdRecordResults, [this] { onRecordResults(); });
}

// ---- the image and its points

void CMosk_2Dview::onLoadImage()
{
    const std::string path = askFile(platform::FileDialogRequest::Mode::Open, "Load Image", imageReadFilters(), "",
                                     openDialogDataFolder(), this);
    if (path.empty())
        return;
    rememberFolderOf(path);
    // The file loads into a fresh object, so a failed load leaves m_pImage, and the image on
    // screen, untouched.
    auto image = std::make_unique<Image_Resize>();
    if (!image->LoadFromFile(path.c_str(), false)) {
        // The image shown so far stays.
        showWarningMessage("Cannot open %s: it is no image the image library reads.", path.c_str());
        return;
    }
    // The header marks the image as owned by the view, so the pointer is released to setImage
    // rather than deleted here.
    setImage(image.release());
    // No mouse event comes with a load, so the image status is refreshed at the last known mouse
    // position.
    if (CMosk_2Ddoc* doc = document())
        doc->updateImageStatus(m_lastMouse.x(), m_lastMouse.y());
}

void CMosk_2Dview::onLoadSalienceMap()
{
    // Saliency maps and picked points live only on an Image_Resize. Any other CViewImage, or none,
    // makes this command print a hint and stop.
    auto* image = dynamic_cast<Image_Resize*>(m_pImage.get());
    if (!image) {
        std::printf("load a image first!\n");
        return;
    }
    const std::string path = askFile(platform::FileDialogRequest::Mode::Open, "Open Salience Image", imageReadFilters(),
                                     "", g_dataRootFolder + "Image_Saliency/", this);
    if (path.empty())
        return;
    rememberFolderOf(path);
    image->LoadSalienceMap(path.c_str());
}

void CMosk_2Dview::onSavePickedImagePoints()
{
    auto* image = dynamic_cast<Image_Resize*>(m_pImage.get());
    // With no image or no picked points, no dialog opens and nothing is written.
    if (!image || image->m_pickedPoints.empty())
        return;
    const std::string path = askFile(platform::FileDialogRequest::Mode::Save, "Save Picked Image Points",
                                     pickedPointFilters(), "pip", openDialogDataFolder(), this);
    if (path.empty())
        return;
    std::ostringstream text;
    // The classic locale keeps decimal points as dots whatever the user's locale is, so the file
    // reads back the same everywhere.
    text.imbue(std::locale::classic());
    // If the image declines to write its points, no file is created and the view is not repainted.
    if (!image->savePickedImagePoints(text))
        return;
    // The whole text is handed over in one call. On failure the user is told, and no repaint
    // follows.
    if (!platform::writeFileReplacing(path, text.str())) {
        frameworkMessageBox(platform::formatString("Cannot open file: %s!", path.c_str()));
        return;
    }
    update();
}

void CMosk_2Dview::onLoadPickedImagePoints()
{
    auto* image = dynamic_cast<Image_Resize*>(m_pImage.get());
    if (!image)
        return;
    const std::string path = askFile(platform::FileDialogRequest::Mode::Open, "Load Picked Image Points",
                                     pickedPointFilters(), "pip", openDialogDataFolder(), this);
    if (path.empty())
        return;
    std::ifstream in(path);
    in.imbue(std::locale::classic());
    if (!in) {
        frameworkMessageBox(platform::formatString("Cannot open file: %s!", path.c_str()));
        return;
    }
    // The view repaints only when the image reports the points were read.
    if (image->LoadPickPointPairs(in))
        update();
}

// ---- warp control-point pairs (mode 1)

void CMosk_2Dview::pressWarp(const QPoint& pt)
{
    // The flag is cleared at every press, so moveWarp can move only a target that this very press
    // added.
    m_warpPairAdded = false;
    if (!m_pImage || m_displayImage.isNull())
        return;
    // The image's pixel size, inclusive, in client pixels (not moved by the zoom or origin).
    if (pt.x() < 0 || pt.x() > m_displayImage.width() || pt.y() < 0 || pt.y() > m_displayImage.height())
        return;
    // Source and target start equal, which keeps both vectors the same length. For example, a
    // press at (40, 25) appends (40, 25) to both lists; dragging to (60, 30) then turns only the
    // last target into (60, 30).
    m_warpSources.push_back(pt);
    m_warpTargets.push_back(pt);
    m_warpPairAdded = true;
    std::cout << "source point"
              << "\t:\t[" << static_cast<double>(pt.x()) << ",\t" << static_cast<double>(pt.y()) << "]\n"
              << std::flush;
}

bool CMosk_2Dview::moveWarp(const QPoint& pt)
{
    if (!m_pImage)
        return false;
    // With no pairs at all there is nothing to move: the view just repaints and returns true.
    if (m_warpSources.empty()) {
        update();
        return true;
    }
    // Only the pair this press added follows the mouse; a press beside the image edits nothing.
    if (m_warpPairAdded) {
        // The last target, the one this press added, is replaced by the current mouse point.
        if (!m_warpTargets.empty())
            m_warpTargets.pop_back();
        m_warpTargets.push_back(pt);
    }
    update();
    return false;
}

void CMosk_2Dview::releaseWarp()
{
    if (!m_pImage)
        return;
    // The pair count is reported after each release. The flag is cleared so that moves without a
    // new press edit nothing.
    std::cout << "Image Warping: 选了" << m_warpTargets.size() << "对控制点\n" << std::flush;
    m_warpPairAdded = false;
    update();
}

void CMosk_2Dview::onSaveWarpPairs()
{
    if (!m_pImage || m_warpSources.empty())
        return;
    std::string path;
    // saveFileDialog fills the path and returns false when cancelled. In that case only the
    // repaint below runs.
    if (saveFileDialog(path, "wcp", "Save Warp Control Point Pairs", openDialogDataFolder(), this)) {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        writeWarpPairs(text, m_warpSources, m_warpTargets);
        // Through a temporary file: a failed write leaves an older file as it was.
        if (!platform::writeFileReplacing(path, text.str()))
            frameworkMessageBox(platform::formatString("Cannot open file: %s!", path.c_str()));
    }
    update();
}

void CMosk_2Dview::onLoadWarpPairs()
{
    if (!m_pImage)
        return;
    std::ifstream in;
    // A cancelled or failed open leaves the stream unusable. Both cases end in a repaint without
    // calling readWarpPairs.
    openFileStream(in, "wcp", "Load Warp Control Point Pairs", openDialogDataFolder(), this);
    if (!in.is_open() || !in) {
        update();
        return;
    }
    // Only a result of Loaded switches to the warp tool and updates the panel's radio button. Any
    // other result leaves the edit mode as it was.
    if (readWarpPairs(in, m_warpSources, m_warpTargets) == WarpPairsRead::Loaded) {
        m_editMode = kModeWarp;
        // The clicks place warp points now: the panel ticks no drawing tool.
        if (CDLG_2DSpline_Setting* panel = polygonDialog())
            panel->selectToolRadio(kModeWarp);
        update();
    }
}

// ---- screen shots and recorded results

bool CMosk_2Dview::saveClientBitmap(const std::string& path)
{
    // The image is at least 1×1, so a zero-sized widget still yields a valid image. render paints
    // the same picture the window shows.
    QImage picture(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32);
    {
        // The painter's scope closes before the file is written, so painting has finished when the
        // image is saved.
        QPainter p(&picture);
        render(p);
    }
    if (!writeBitmapFile(path, picture)) {
        frameworkMessageBox(platform::formatString("Cannot open file: %s!", path.c_str()));
        return false;
    }
    return true;
}

void CMosk_2Dview::onScreenShot()
{
    const std::string path =
        askFile(platform::FileDialogRequest::Mode::Save, "",
                {{"位图文件(*.bmp)", {"*.bmp"}}, {"全部文件(*.*)", {"*.*"}}}, "bmp", openDialogDataFolder(), this);
    if (!path.empty())
        saveClientBitmap(path);
}

void CMosk_2Dview::onRecordResults()
{
    // Every step must be installed by the panel. Otherwise the user is told, and nothing is asked,
    // chosen or written.
    if (!m_recordSteps.complete()) {
        showInfoMessage("Record Results needs the synthesis controls of the \"Polygon and Region\" panel.");
        return;
    }
    const int loops = m_recordSteps.loopCount();
    // This is a copy, so wrapping its confirmResult below leaves the panel's installed step as it
    // was.
    RecordResultsSteps steps = m_recordSteps;
    if (loops > 0 && steps.confirmResult) {
        // The current result, the first one recorded, is asked about before anything is chosen
        // or written; "No" ends the command there, as "output" writes nothing after it.
        if (!steps.confirmResult())
            return;
        // The result the user was just asked about is not asked about again. std::exchange returns
        // the old true and stores false, so the first call returns true without asking, and the
        // second and later calls run ask().
        steps.confirmResult = [ask = m_recordSteps.confirmResult, first = true]() mutable {
            return std::exchange(first, false) || ask();
        };
    }
    // The results go into a folder the user picks, starting at the data folder.
    const std::optional<std::string> folder =
        platform::dialogBackend().chooseFolder("Record Results", openDialogDataFolder());
    if (!folder || folder->empty())
        return;
    // The current time's stamp and the chosen folder go to uniqueRecordingStamp. Its result names
    // the files of this run.
    const std::string stamp = uniqueRecordingStamp(*folder, recordingTimeStamp(std::time(nullptr)));
    RecordingOutput output;
    // Each screen shot first schedules a repaint, then renders the view off-screen into the given
    // path. It returns false when the file cannot be written.
    output.saveScreenShot = [this](const std::string& path) {
        update();
        return saveClientBitmap(path);
    };
    output.writeResult = m_recordSteps.writeResult;
    // The outcome of the whole run is shown in one message box at the end.
    frameworkMessageBox(recordingEndText(runResultRecording(loops, *folder, stamp, steps, output)));
}

// ---- the closed-contour dialog

CDLG_ClosedContourDetection* CMosk_2Dview::contourDialog() const
{
    // QPointer becomes null once the dialog is destroyed. This returns null both before the dialog
    // is created and after it is gone.
    return m_pContourDlg.data();
}

CDLG_ClosedContourDetection* CMosk_2Dview::createContourDialog()
{
    // The dialog is created once and then reused. Its owner is the main frame's widget when there
    // is a main frame, otherwise this view's top-level window.
    if (!m_pContourDlg) {
        QWidget* owner = platform::mainFrame() ? platform::mainFrame()->mainWidget() : window();
        m_pContourDlg = new CDLG_ClosedContourDetection(this, owner);
    }
    // The dialog is shown and raised on every call, so a hidden or covered dialog comes to the
    // front.
    m_pContourDlg->show();
    m_pContourDlg->raise();
    return m_pContourDlg;
}

void CMosk_2Ddoc::onCloseContourDetection()
{
    // Without a render view the command does nothing. Otherwise the view creates or raises the
    // dialog and repaints.
    if (CMosk_2Dview* view = renderView()) {
        view->createContourDialog();
        view->update();
    }
}

void CMosk_2Ddoc::registerImageCommands()
{
    onCommand(kCmdClosedContour, [this] { onCloseContourDetection(); });
}
