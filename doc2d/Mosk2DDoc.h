#pragma once
// The 2D document: the line/polygon set of one 2D window, its selection, the outline being drawn
// (also the target outline of the synthesis), the picked line and vertex, and the document texts
// of the status bar.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/qt/DocView.h"

class CMosk_2Dview;
class CMultiPolygon;
class CPolygon;
class CSelectionBox;

// Selection commands of the 2D document (string-table texts in res/).
namespace doc2d_cmd {
constexpr int ID_ANCHOR_UPPER_LEFT = 32974;
constexpr int ID_ANCHOR_LOWER_LEFT = 32975;
constexpr int ID_ANCHOR_LOWER_RIGHT = 32976;
constexpr int ID_ANCHOR_UPPER_RIGHT = 32977;
constexpr int ID_ANCHOR_CENTER = 32978;
constexpr int ID_ANCHOR_SELECTED_VERTEX = 32979;
constexpr int ID_ANCHOR_FIRST_VERTEX = 32980;
constexpr int ID_ALIGN_LEFTS = 32981;
constexpr int ID_ALIGN_RIGHTS = 32982;
constexpr int ID_ALIGN_CENTERS = 32983;
constexpr int ID_ALIGN_TOPS = 32984;
constexpr int ID_ALIGN_BOTTOMS = 32985;
constexpr int ID_ALIGN_MIDDLES = 32986;
constexpr int ID_ALIGN_CENTERS_XY = 32987;
constexpr int ID_ALIGN_ON_FIRST = 32988;
constexpr int ID_DISTRIBUTE_HORZ = 32989;
constexpr int ID_DISTRIBUTE_VERT = 32990;
constexpr int ID_LEFT_TURN_90 = 32991;
constexpr int ID_RIGHT_TURN_90 = 32992;
constexpr int ID_MIRROR_Y = 32993;
constexpr int ID_MIRROR_X = 32994;
constexpr int ID_MOVE_ALONG_X = 32995;
constexpr int ID_MOVE_ALONG_Y = 32996;
constexpr int ID_SHOW_SPLINE_SETTING = 32883;
}  // namespace doc2d_cmd

class CMosk_2Ddoc : public platform::Document {
public:
    CMosk_2Ddoc();
    ~CMosk_2Ddoc() override;

    bool OnNewDocument() override;
    // By the lower-case extension: "sply" polygon files and "arc" polyline files are read into the
    // line set; anything else is taken for an image. A file the reader refuses fails the open (the
    // reader has said why) and leaves the document as it was.
    bool OnOpenDocument(const std::string& path) override;
    // Writes the document to `path`: the image in its own format when the view shows one, else the
    // line set as a polygon file (through a temporary file). False (reported) on failure.
    bool OnSaveDocument(const std::string& path);
    // Leaves full screen first when the main frame is in it, then closes.
    void OnCloseDocument() override;
    // The lines differ from what was last opened or written.
    bool IsModified() const override;
    // Writes the lines to the opened polygon file, or to a ".sply" file asked for when the
    // document has none (then the document stands for it). False when cancelled or not written.
    bool DoFileSave() override;

    // File Save: after "Overwrite original files?" is confirmed, writes over the opened image or
    // polygon file; a document without such a file asks for a path (File Save As).
    void onFileSave();
    // File Save As: asks for a ".sply" path (or the image's path) and saves there.
    void onFileSaveAs();

    // Shows the view's "Polygon and Region" dialog, creating it (and switching the view to
    // edit mode 3) when it does not exist yet, then repaints the view.
    void onShowSplineSetting();
    // "Closed Contour Detection": shows the view's closed-contour dialog, creating it first.
    void onCloseContourDetection();

    CMosk_2Dview* renderView() const;
    // True when the document stands for the image its view shows (opened as an image, or new
    // with an image loaded); a document of lines with an image under them saves its lines.
    bool savesImage() const;
    CMultiPolygon* lines() const { return m_pLines.get(); }
    CSelectionBox* selection() const { return m_pSelection.get(); }
    CPolygon* drawing() const { return m_pDrawing.get(); }
    // Starts a new empty outline with the view's transform (replacing any unfinished one).
    CPolygon* startDrawing();
    // Deletes the outline being drawn.
    void discardDrawing();

    // The outline being drawn goes into the line set as it is (an outline of fewer than two
    // vertices is dropped).
    void finishPolygon();
    // The outline being drawn goes into the line set as the sampled spline through its vertices
    // (when it has at least two); the outline itself is dropped in every case.
    void commitDrawnCurve();
    // Empties the selection and forgets the picked line and vertex.
    void clearPick();
    // Forgets a picked line or vertex that no longer exists (after the lines changed).
    void validatePick();
    // In the "Pick" mode only: deletes the selected lines.
    void deleteSelected();
    void reverseSelected();
    // Both end a drawn outline and switch the view to "Pick" first.
    void selectAll();
    void invertSelection();
    // Erases the picked vertex of the picked line; a line left with fewer than two vertices is
    // removed from the set. False when nothing is picked.
    bool erasePickedVertex();

    // The operations the view's keys share with the "Polygon and Region" panel.
    // Replaces the lines with those of a chosen ".sply" or ".arc" file; a modified document asks
    // first, as on close.
    void loadPolygons();
    // The lines were replaced by those of `path`: the document now stands for that file (one that
    // stands for its image keeps standing for it), and counts as modified while the file holds
    // lines that were left out.
    void linesLoadedFrom(const std::string& path);
    // After a line file was read into the lines (`linesKept` of its lines kept, the last ones of the
    // set): tells in one box what was left out of it (lines of fewer than two vertices) and the
    // first defect of the shapes read that "Init synthesis" would refuse, if any.
    void reportLinesRead(const std::string& path, int linesKept) const;
    // Writes the lines to a chosen ".sply" file (nothing without lines); a file that took every
    // line is the document's file from then on (title, path, saved state).
    void savePolygons();
    // Splits the picked line at the picked vertex.
    void splitPickedLine();
    // Joins the two selected lines at their nearest ends (the panel's "Lnk2" without the panel).
    void linkSelectedPair();
    // The colour dialog; on OK the chosen colour becomes the pen colour of every selected line.
    void chooseLineColor();

    // The set holds a synthesized result ("output" would write it) that differs from the one
    // "output" or "Record Results" last wrote for this document, or no result was written yet. A
    // synthesis, a drag, "Init synthesis" or a deletion since the write makes the result unwritten
    // again; a set without a chain holds no result.
    bool hasUnwrittenResult() const;
    // The result as it stands has just been written to a file.
    void markResultWritten();
    // Leave for the document's result to go with what replaces it. While one lives, the set's
    // model may be replaced without a further question: the command that holds it has asked.
    // Empty (false) when the answer was to keep the result.
    class ResultMayGo {
    public:
        explicit operator bool() const { return m_token != nullptr; }

    private:
        friend class CMosk_2Ddoc;
        std::shared_ptr<const char> m_token;
    };
    // Before a command replaces the synthesis model or the lines ("Init synthesis", "Load"): an
    // unwritten result would go, and the user is asked first ("<verb> anyway?", No by default).
    // Granted when there is nothing to lose or the answer is Yes.
    ResultMayGo letUnwrittenResultGo(const std::string& verb);
    // Consulted by the set itself before its model is replaced (whatever command reached it):
    // true under a granted leave, when nothing unwritten would go, or when the user says Yes.
    bool modelMayBeReplaced(const std::string& operation);
    // "Init synthesis" built the model anew: no result of it has been written, even one that
    // comes out as the one written before.
    void modelRebuilt() { m_writtenResult.reset(); }

    // Status texts: panes 7 and 8 (lines), and panes 3, 4 and 6 for the image at the cursor.
    void updateLineStatus(int x = 0, int y = 0);
    void updateImageStatus(int x, int y);
    // A printf-style text in pane 0.
    static void setStatusMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

    std::string m_path;
    std::string m_ext;  // lower-case extension of the opened file
    int m_pickedLine = -1;
    int m_pickedVertex = -1;
    int m_hitHandle = 11;

private:
    void registerSelectionCommands();
    void registerImageCommands();  // Mosk2DViewImage.cpp
    void repaintView();
    // Writes every line to `path` (a failure is reported); the current lines count as saved.
    bool writeLines(const std::string& path);
    // How many lines "Save" writes: the input lines while "Input" shows only them, else all.
    int inputLinesWritten() const;
    // The lines as they are now count as the saved state.
    void markSaved();
    // Where the document's file dialogs start: the folder of its file, else the data folder.
    std::string documentFolder() const;
    // The document now stands for `path`: its windows and its panel are retitled, and with
    // `addToRecentFiles` (a file it was saved as) the path heads the recent-file list.
    void renameDocument(const std::string& path, const std::string& ext, bool addToRecentFiles = true);
    // The view's panel works on this document: it goes first, while the document is whole.
    void destroyPanel();
    // Finishes the outline being drawn as the view's drawing mode wants it, and selects "Pick".
    void switchToPick();
    // Renumbers the selected lines after lines were added or removed.
    void remapSelection(const std::function<int(int)>& newIndex);
    void linesInsertedInFront();

    std::unique_ptr<CMultiPolygon> m_pLines;
    std::unique_ptr<CSelectionBox> m_pSelection;
    std::unique_ptr<CPolygon> m_pDrawing;
    std::uint64_t m_savedFingerprint = 0;
    // The document's file holds lines that the set left out when it was read.
    bool m_linesLeftOutOfFile = false;
    // The result last written (resultFingerprint); none before the first write.
    std::optional<std::uint64_t> m_writtenResult;
    // The leave of the command under way, if granted (see ResultMayGo).
    std::weak_ptr<const char> m_resultMayGo;
};
