#include "doc2d/Mosk2DDoc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/FileDialogs.h"
#include "support/Messages.h"
#include "support/Paths.h"
#include "doc2d/Mosk2DView.h"
#include "doc2d/PolygonRegionDlg.h"
#include "doc2d/ViewImage.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"
#include "linedrawing/ShapeDefects.h"
#include "linedrawing/SynthesisReplaceGuard.h"
#include "platform/core/DialogBackend.h"
#include "platform/core/StatusPanes.h"
#include "platform/core/Text.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/DialogTemplate.h"
#include "platform/qt/UnsavedWorkQuestion.h"
#include "polygon/Polygon.h"
#include "polygon/Spline2D.h"
#include "res/Resources.h"
#include "synthesis/Piece.h"
#include "synthesis/SynthesisContext.h"

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;

// A hash of what a polygon file keeps of the lines, field by field as CPolygon::recordText writes
// them (counts, closed flags, holes, the styles: fill flag and colour with alpha, pen width, dash
// and colour, the vertices): equal hashes mean that writing the lines again would change nothing.
// Numbers are hashed as the text writes them, without writing the text: a real number written
// with "%f" is its sign and its count of millionths, rounded half to even.
class RecordHash {
public:
    void add(std::uint64_t word)
    {
        // splitmix64's finaliser over the running value and the word.
        std::uint64_t z = m_h ^ (word + 0x9e3779b97f4a7c15ull + (m_h << 6) + (m_h >> 2));
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        m_h = z ^ (z >> 31);
    }
    void addInt(long long v) { add(static_cast<std::uint64_t>(v)); }
    // What "%f" writes of `v`.
    void addFixed6(double v)
    {
        if (std::isfinite(v)) {
            // Below 2^40 millionths the product is within 2^-14 of the exact one: away from a half
            // it rounds as the exact one does.
            const double r = std::fabs(v) * 1e6;
            if (r < 0x1p40) {
                const double whole = std::floor(r);
                const double frac = r - whole;
                if (std::fabs(frac - 0.5) > 0x1p-10) {
                    addMillionths(std::signbit(v), static_cast<std::uint64_t>(whole) + (frac > 0.5 ? 1u : 0u));
                    return;
                }
            }
        }
        // Near a half, large or no number: the text itself, read back as a count where it is one.
        char text[400];
        const std::to_chars_result written = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6);
        const char* end = written.ec == std::errc() ? written.ptr : text;
        const char* p = text;
        const bool negative = p < end && *p == '-';
        if (negative)
            ++p;
        std::uint64_t n = 0;
        int digits = 0;
        bool count = p < end;
        for (const char* q = p; q < end && count; ++q) {
            if (*q == '.')
                continue;
            if (*q < '0' || *q > '9' || ++digits > 18)
                count = false;
            else
                n = n * 10 + static_cast<std::uint64_t>(*q - '0');
        }
        if (count) {
            addMillionths(negative, n);
            return;
        }
        add(3);
        for (const char* q = text; q < end; ++q)
            add(static_cast<unsigned char>(*q));
        add(static_cast<std::uint64_t>(end - text));
    }
    std::uint64_t value() const { return m_h; }

private:
    void addMillionths(bool negative, std::uint64_t n)
    {
        add(negative ? 2 : 1);
        add(n);
    }
    std::uint64_t m_h = 0xcbf29ce484222325ull;
};

void hashRecord(RecordHash& h, const CPolygon& line)
{
    int holes = 0;
    for (const auto& hole : line.m_holes)
        holes += hole ? 1 : 0;
    h.addInt(line.getVertexNum());
    h.addInt(line.closed() ? 1 : 0);
    h.addInt(holes);
    h.addInt(line.m_bFill ? 1 : 0);
    h.add(line.fillColor());  // red, green, blue and alpha
    h.addFixed6(static_cast<double>(line.m_penWidth));
    h.addInt(line.m_dashStyle);
    h.add(line.lineColor() & 0x00ffffffu);  // red, green and blue
    for (const Point2D* p : line.vertices()) {
        h.addFixed6(p->x);
        h.addFixed6(p->y);
    }
    for (const auto& hole : line.m_holes)
        if (hole)
            hashRecord(h, *hole);
}

std::uint64_t fingerprintOf(const CMultiPolygon& lines)
{
    RecordHash h;
    h.addInt(lines.getLineNum());
    for (int i = 0; i < lines.getLineNum(); ++i) {
        h.add(0x6c696e65ull);  // a line's record follows
        if (const CPolygon* line = lines.getLine(i))
            hashRecord(h, *line);
    }
    return h.value();
}

// A hash of what the synthesized result is made of, exact to the bit: the chains the cages hold,
// the graph's nodes and cages, the slidings and offsets of the assembly, the handles and the pieces
// of the chains as they stand (deformed or not), and the guide curve with its targets. The result
// the writer would write now is the one it wrote when the hash was taken as long as the hash is the
// same.
class ResultHash {
public:
    void add(std::uint64_t word) { m_words.add(word); }
    void addInt(long long v) { m_words.addInt(v); }
    void addDouble(double v)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        m_words.add(bits);
    }
    void addPoint(const Point2D& p)
    {
        addDouble(p.x);
        addDouble(p.y);
    }
    void addPolygon(const CPolygon* line)
    {
        if (!line) {
            add(0);
            return;
        }
        addInt(line->getVertexNum());
        addInt(line->closed() ? 1 : 0);
        for (const Point2D* p : line->vertices())
            addPoint(*p);
        addInt(static_cast<long long>(line->m_holes.size()));
        for (const PolygonPtr& hole : line->m_holes)
            addPolygon(hole.get());
    }
    void addPolygons(const std::vector<CPolygon*>& polygons)
    {
        addInt(static_cast<long long>(polygons.size()));
        for (const CPolygon* p : polygons)
            addPolygon(p);
    }
    void addPiece(const CPiece& piece)
    {
        addDouble(piece.m_refPoint[0]);
        addDouble(piece.m_refPoint[1]);
        addDouble(static_cast<double>(piece.m_width));
        addPolygons(piece.m_outlines);
        addPolygons(piece.m_loneRegions);
        addPolygons(piece.m_drawables);
    }
    template <typename Range>
    void addNumbers(const Range& values)
    {
        addInt(static_cast<long long>(values.size()));
        for (const auto& v : values)
            addDouble(static_cast<double>(v));
    }
    std::uint64_t value() const { return m_words.value(); }

private:
    RecordHash m_words;
};

std::uint64_t resultFingerprint(const SynthesisContext& S)
{
    ResultHash h;
    h.addInt(static_cast<long long>(S.m_cagePath.size()));
    for (const std::deque<int>& path : S.m_cagePath)
        h.addNumbers(path);
    h.addInt(static_cast<long long>(S.m_ArtiGraph_Vcur.size()));
    for (const Point2D& p : S.m_ArtiGraph_Vcur)
        h.addPoint(p);
    for (const auto& axis : S.m_cageAxis) {
        h.addPoint(axis[0]);
        h.addPoint(axis[1]);
    }
    h.addNumbers(S.m_cageLength);
    h.addNumbers(S.m_cagePieceNum);
    h.addNumbers(S.m_Slidings);
    h.addNumbers(S.m_DictateOffsets);
    for (const std::map<int, int>& placed : S.m_placeSlots) {
        h.addInt(static_cast<long long>(placed.size()));
        for (const auto& [at, piece] : placed) {
            h.addInt(at);
            h.addInt(piece);
        }
    }
    h.addInt(S.m_seamlessCuts ? 1 : 0);
    h.addInt(static_cast<long long>(S.m_Handle.size()));
    for (const CPiece& handle : S.m_Handle)
        h.addPiece(handle);
    h.addInt(static_cast<long long>(S.m_Piece.size()));
    for (size_t cage = 0; cage < S.m_Piece.size(); ++cage) {
        h.addInt(static_cast<long long>(S.m_Piece[cage].size()));
        if (cage >= S.m_cagePath.size())
            continue;
        for (const int p : S.m_cagePath[cage])
            if (p >= 0 && static_cast<size_t>(p) < S.m_Piece[cage].size())
                h.addPiece(S.m_Piece[cage][static_cast<size_t>(p)]);
    }
    h.addPolygon(S.m_guideCurve);
    for (const Point2D& p : S.m_JoinTargetPoints)
        h.addPoint(p);
    for (const Point2D& p : S.m_HandleTargetPoints)
        h.addPoint(p);
    return h.value();
}

// The texts of the status bar are written only while there is a bar to show them.
void setPane(int pane, const std::string& text)
{
    platform::setStatusPaneText(pane, text);
}

// The documents alive: the guard of the sets' synthesis models asks the one that owns the set.
std::vector<CMosk_2Ddoc*>& liveDocuments()
{
    static std::vector<CMosk_2Ddoc*> documents;
    return documents;
}

bool askOwnerOfSet(CMultiPolygon& set, const std::string& operation)
{
    for (CMosk_2Ddoc* doc : liveDocuments())
        if (doc->lines() == &set)
            return doc->modelMayBeReplaced(operation);
    return true;
}

}  // namespace

CMosk_2Ddoc::CMosk_2Ddoc()
    : m_pLines(std::make_unique<CMultiPolygon>()), m_pSelection(std::make_unique<CSelectionBox>())
{
    m_pSelection->clearSelection();
    m_pLines->reset();
    m_pLines->setViewTransform(1.0f, 0.0f, 0.0f);
    m_pSelection->setOwner(m_pLines.get());
    m_pLines->m_pSelBox = m_pSelection.get();
    markSaved();
    registerSelectionCommands();
    registerImageCommands();
    onCommand(res::ID_FILE_SAVE, [this] { onFileSave(); });
    onCommand(res::ID_FILE_SAVE_AS, [this] { onFileSaveAs(); });
    onCommand(doc2d_cmd::ID_SHOW_SPLINE_SETTING, [this] { onShowSplineSetting(); });
    // Whatever command replaces the set's model (built anew, the lines read anew), the document
    // is asked first.
    liveDocuments().push_back(this);
    if (!synthesisReplaceGuard())
        synthesisReplaceGuard() = &askOwnerOfSet;
}

CMosk_2Ddoc::~CMosk_2Ddoc()
{
    std::vector<CMosk_2Ddoc*>& documents = liveDocuments();
    documents.erase(std::remove(documents.begin(), documents.end(), this), documents.end());
    destroyPanel();
    m_pDrawing.reset();
    // The set first (it only points at the box), then the box.
    m_pLines.reset();
    m_pSelection.reset();
}

bool CMosk_2Ddoc::OnNewDocument()
{
    m_path.clear();
    markSaved();
    return true;
}

bool CMosk_2Ddoc::OnOpenDocument(const std::string& path)
{
    // A file that cannot be read at all is reported by whoever asked for it.
    if (!platform::Document::OnOpenDocument(path))
        return false;
    const std::string ext = getFileExtension(path);
    const bool isLines = ext == "sply" || ext == "arc";
    if (isLines) {
        // The readers leave the set as it was (and say why) when the file is refused.
        const bool read = ext == "sply" ? m_pLines->loadPolygonsFile(path.c_str(), false)
                                        // No image lies under the lines of a fresh document: y flips about 0.
                                        : m_pLines->loadArcFile(path.c_str(), false, 0);
        if (!read)
            return false;
        reportLinesRead(path, m_pLines->getLineNum());
    } else {
        CViewImage* image = loadViewImage(path);
        if (!image)
            return false;
        if (CMosk_2Dview* view = renderView())
            view->setImage(image);
        else
            delete image;
    }
    // The current folder changes while the document is open (the file dialogs may remember the
    // last folder): a relative path would be saved somewhere else.
    m_path = absoluteFilePath(path);
    m_ext = ext;
    discardDrawing();
    clearPick();
    if (isLines)
        if (CMosk_2Dview* view = renderView())
            view->fitToLines();
    updateLineStatus();
    markSaved();
    // Saving would write the file again without the lines left out of it.
    m_linesLeftOutOfFile = isLines && m_pLines->m_linesLeftOut > 0;
    return true;
}

void CMosk_2Ddoc::reportLinesRead(const std::string& path, int linesKept) const
{
    MessageCollector messages;  // one box for both reports
    // A line of fewer than two vertices cannot be shown or edited: the set leaves it out, and the
    // user is told, so that a file of such lines does not open as an empty document in silence.
    const int leftOut = m_pLines->m_linesLeftOut;
    if (leftOut > 0)
        showWarningMessage("Lines of fewer than two vertices were left out of %s: %d of %d.", path.c_str(), leftOut,
                           leftOut + linesKept);
    // A shape that can be edited but not synthesized opens, and the user learns what to mend
    // before "Init synthesis" refuses it. The lines read are the last ones of the set.
    const std::string defect = firstShapeDefect(*m_pLines, m_pLines->getLineNum() - linesKept);
    if (!defect.empty())
        showWarningMessage("%s: %s. The shape is open for editing; \"Init synthesis\" refuses it until it is mended.",
                           path.c_str(), defect.c_str());
}

bool CMosk_2Ddoc::savesImage() const
{
    const CMosk_2Dview* view = renderView();
    return view && view->image() && m_ext != "sply" && m_ext != "arc";
}

bool CMosk_2Ddoc::OnSaveDocument(const std::string& path)
{
    if (savesImage()) {
        if (!renderView()->image()->save(path)) {
            showWarningMessage("Cannot write %s", path.c_str());
            return false;
        }
        return true;
    }
    return writeLines(path);
}

namespace {
// A large line set takes seconds to write.
bool saveLinesBusy(CMultiPolygon& lines, const std::string& path)
{
    platform::BusyCursor busy;
    return lines.savePolygons(path.c_str());
}
}  // namespace

bool CMosk_2Ddoc::writeLines(const std::string& path)
{
    // The document's file keeps every line, whatever the "Input" display shows.
    const bool inputOnly = m_pLines->m_showInputOnly;
    m_pLines->m_showInputOnly = false;
    const bool written = saveLinesBusy(*m_pLines, path);
    m_pLines->m_showInputOnly = inputOnly;
    if (!written) {
        showWarningMessage("Cannot write %s", path.c_str());
        return false;
    }
    markSaved();
    return true;
}

int CMosk_2Ddoc::inputLinesWritten() const
{
    const int n = m_pLines->getLineNum();
    if (m_pLines->m_showInputOnly && m_pLines->m_inputLineNum >= 0 && m_pLines->m_inputLineNum < n)
        return m_pLines->m_inputLineNum;
    return n;
}

void CMosk_2Ddoc::markSaved()
{
    m_savedFingerprint = fingerprintOf(*m_pLines);
    m_linesLeftOutOfFile = false;
}

bool CMosk_2Ddoc::IsModified() const
{
    return m_linesLeftOutOfFile || fingerprintOf(*m_pLines) != m_savedFingerprint;
}

bool CMosk_2Ddoc::hasUnwrittenResult() const
{
    CMultiPolygon& set = *m_pLines;
    if (!hasSynthesisModel(set) || !set.synthesis().hasSynthesizedChain())
        return false;
    return !m_writtenResult || *m_writtenResult != resultFingerprint(set.synthesis());
}

CMosk_2Ddoc::ResultMayGo CMosk_2Ddoc::letUnwrittenResultGo(const std::string& verb)
{
    ResultMayGo leave;
    if (m_resultMayGo.expired() && hasUnwrittenResult() &&
        !platform::goOnDespiteUnsavedWork({platform::unwrittenResultLine(platform::questionNameOf(*this))}, verb))
        return leave;
    leave.m_token = m_resultMayGo.lock();
    if (!leave.m_token) {
        leave.m_token = std::make_shared<const char>('\0');
        m_resultMayGo = leave.m_token;
    }
    return leave;
}

bool CMosk_2Ddoc::modelMayBeReplaced(const std::string& operation)
{
    return static_cast<bool>(letUnwrittenResultGo(operation));
}

void CMosk_2Ddoc::markResultWritten()
{
    if (hasSynthesisModel(*m_pLines))
        m_writtenResult = resultFingerprint(m_pLines->synthesis());
}

std::string CMosk_2Ddoc::documentFolder() const
{
    const std::string folder = m_path.empty() ? std::string() : getFileFolder(m_path);
    return folder.empty() ? openDialogDataFolder() : folder;
}

bool CMosk_2Ddoc::DoFileSave()
{
    if (m_ext == "sply" && !m_path.empty())
        return writeLines(m_path);
    CMosk_2Dview* view = renderView();
    std::string path;
    if (!saveFileDialog(path, "sply", "Save Polygons", documentFolder(), view ? view->window() : nullptr))
        return false;
    if (!writeLines(path))
        return false;
    // A document of no polygon file now stands for the one it was saved as.
    if (!(view && view->image()))
        renameDocument(path, "sply");
    return true;
}

void CMosk_2Ddoc::onFileSave()
{
    const bool image = savesImage();
    if (m_path.empty() || (!image && m_ext != "sply")) {
        // Nothing of this kind was opened: a polyline file is not written back as one.
        onFileSaveAs();
        return;
    }
    if (!frameworkQuestion("Overwrite original files?"))
        return;
    if (OnSaveDocument(m_path))
        updateLineStatus();
}

void CMosk_2Ddoc::onFileSaveAs()
{
    CMosk_2Dview* view = renderView();
    const bool image = savesImage();
    std::string path;
    const std::string ext = image ? m_ext : std::string("sply");
    if (!saveFileDialog(path, ext, image ? "Save Image" : "Save Polygons", documentFolder(),
                        view ? view->window() : nullptr))
        return;
    // The document now stands for the file it was saved as, and its windows say so.
    if (OnSaveDocument(path))
        renameDocument(path, ext);
}

void CMosk_2Ddoc::OnCloseDocument()
{
    platform::BusyCursor busy;  // the window that comes to the front lays out and paints its drawing
    m_bClosing = true;
    // Full screen stays while other windows do: the window frame leaves it with the last window.
    destroyPanel();
    platform::Document::OnCloseDocument();
}

void CMosk_2Ddoc::destroyPanel()
{
    for (platform::ViewBase* v : views())
        if (auto* view = dynamic_cast<CMosk_2Dview*>(v))
            if (CDLG_2DSpline_Setting* panel = view->polygonDialog())
                panel->release();
}

void CMosk_2Ddoc::renameDocument(const std::string& path, const std::string& ext, bool addToRecentFiles)
{
    m_path = path;
    m_ext = ext;
    renameTo(path, addToRecentFiles);
    if (CMosk_2Dview* view = renderView())
        if (CDLG_2DSpline_Setting* panel = view->polygonDialog())
            panel->updateTitle();
}

CMosk_2Dview* CMosk_2Ddoc::renderView() const
{
    for (platform::ViewBase* v : views())
        if (auto* view = dynamic_cast<CMosk_2Dview*>(v))
            return view;
    return nullptr;
}

void CMosk_2Ddoc::onShowSplineSetting()
{
    CMosk_2Dview* view = renderView();
    if (!view)
        return;
    if (CDLG_2DSpline_Setting* dlg = view->polygonDialog()) {
        dlg->show();
        platform::raiseWindow(dlg);
    } else {
        view->m_editMode = 3;
        view->createPolygonDialog();
    }
    view->update();
}

// ---- the outline being drawn

CPolygon* CMosk_2Ddoc::startDrawing()
{
    m_pDrawing = std::make_unique<CPolygon>();
    if (CMosk_2Dview* view = renderView())
        m_pDrawing->setViewTransform(view->m_zoom, view->m_origin[0], view->m_origin[1]);
    return m_pDrawing.get();
}

void CMosk_2Ddoc::discardDrawing()
{
    m_pDrawing.reset();
}

void CMosk_2Ddoc::finishPolygon()
{
    if (m_pDrawing) {
        if (CMosk_2Dview* view = renderView())
            m_pDrawing->setViewTransform(view->m_zoom, view->m_origin[0], view->m_origin[1]);
        m_pDrawing->update(true);
        // The set takes the outline over (in front), and deletes one it refuses.
        if (m_pLines->addLine(m_pDrawing.release(), false))
            linesInsertedInFront();
        updateLineStatus();
    }
    repaintView();
}

void CMosk_2Ddoc::commitDrawnCurve()
{
    if (m_pDrawing) {
        if (m_pDrawing->getVertexNum() > 1) {
            CSpline2D spline(*m_pDrawing);
            spline.computeCoefficients();
            std::vector<Point2D> samples;
            spline.sample(samples, m_pDrawing->closed());
            auto line = std::make_unique<CPolygon>();
            for (const Point2D& p : samples)
                line->addVertex(p.x, p.y);
            line->closed() = m_pDrawing->closed();
            if (CMosk_2Dview* view = renderView())
                line->setViewTransform(view->m_zoom, view->m_origin[0], view->m_origin[1]);
            line->update(true);
            if (m_pLines->addLine(line.release(), false))
                linesInsertedInFront();
        }
        m_pDrawing.reset();
        updateLineStatus();
    }
    repaintView();
}

// ---- picking and selection

void CMosk_2Ddoc::clearPick()
{
    m_pSelection->clearSelection();
    m_pickedLine = -1;
    m_pickedVertex = -1;
}

void CMosk_2Ddoc::validatePick()
{
    const CPolygon* line = m_pLines->getLine(m_pickedLine);
    if (!line) {
        m_pickedLine = -1;
        m_pickedVertex = -1;
    } else if (m_pickedVertex >= line->getVertexNum()) {
        m_pickedVertex = -1;
    }
}

void CMosk_2Ddoc::deleteSelected()
{
    CMosk_2Dview* view = renderView();
    if (!view || view->m_editMode != CMosk_2Dview::kModePick)
        return;
    if (m_pSelection->getSelectedNum() > 0) {
        m_pSelection->deleteSelectedLines();
        m_pickedLine = -1;
        m_pickedVertex = -1;
    }
    repaintView();
}

void CMosk_2Ddoc::reverseSelected()
{
    m_pSelection->reverseSelectedLines();
    repaintView();
}

void CMosk_2Ddoc::switchToPick()
{
    CMosk_2Dview* view = renderView();
    if (!view || view->m_editMode == CMosk_2Dview::kModePick)
        return;
    if (view->m_editMode == CMosk_2Dview::kModePolygon)
        finishPolygon();
    else if (view->m_editMode == CMosk_2Dview::kModeDrawCurve)
        commitDrawnCurve();
    view->m_editMode = CMosk_2Dview::kModePick;
    // The panel's tool buttons show that no drawing tool is in force any more.
    if (CDLG_2DSpline_Setting* panel = view->polygonDialog())
        panel->selectToolRadio(0);
}

void CMosk_2Ddoc::selectAll()
{
    switchToPick();
    clearPick();
    m_pSelection->selectAll();
    repaintView();
}

void CMosk_2Ddoc::invertSelection()
{
    switchToPick();
    m_pSelection->invertSelection();
    repaintView();
}

bool CMosk_2Ddoc::erasePickedVertex()
{
    validatePick();
    CPolygon* line = m_pLines->getLine(m_pickedLine);
    if (!line || m_pickedVertex < 0)
        return false;
    line->eraseVertex(m_pickedVertex);
    --m_pickedVertex;
    if (line->getVertexNum() < 2) {
        // A single point is no line: it goes, and so does its place in the selection.
        const int removed = m_pickedLine;
        const int pos = m_pSelection->findSelected(removed);
        if (pos >= 0)
            m_pSelection->removeFromSelection(pos);
        m_pLines->removeLine(removed, false);
        remapSelection([removed](int i) { return i > removed ? i - 1 : i; });
        m_pickedLine = -1;
        m_pickedVertex = -1;
    } else {
        line->update(false);
    }
    return true;
}

// ---- operations shared with the panel

void CMosk_2Ddoc::loadPolygons()
{
    const ResultMayGo mayGo = letUnwrittenResultGo("Load");
    if (!mayGo || !SaveModified())
        return;
    CMosk_2Dview* view = renderView();
    std::string path;
    if (!openFileDialogMultiExt(path, {"sply", "arc"}, "Load Polygons", g_dataRootFolder + "image_contours/"))
        return;
    const std::string ext = getFileExtension(path);
    if (ext != "sply" && ext != "arc")
        return;
    clearPick();
    platform::BusyCursor busy;  // a large file takes seconds to read
    const int height = view && view->image() ? view->image()->height() : 0;
    const bool read = ext == "sply" ? m_pLines->loadPolygonsFile(path.c_str(), false)
                                    : m_pLines->loadArcFile(path.c_str(), false, height);
    if (!read)
        return;
    reportLinesRead(path, m_pLines->getLineNum());
    if (view) {
        m_pLines->setViewTransform(view->m_zoom, view->m_origin[0], view->m_origin[1]);
        view->m_showCurve = true;
    }
    linesLoadedFrom(path);
    updateLineStatus();
    repaintView();
}

void CMosk_2Ddoc::linesLoadedFrom(const std::string& path)
{
    if (savesImage())
        return;
    // A later save writes the file the lines came from, not the one they replaced.
    renameDocument(absoluteFilePath(path), getFileExtension(path), false);
    markSaved();
    // Saving would write that file again without the lines left out of it.
    m_linesLeftOutOfFile = m_pLines->m_linesLeftOut > 0;
}

void CMosk_2Ddoc::savePolygons()
{
    if (m_pLines->getLineNum() < 1)
        return;
    CMosk_2Dview* view = renderView();
    std::string path;
    // The folder of the document's file, else the data folder's contours.
    const std::string folder = m_path.empty() ? g_dataRootFolder + "image_contours/" : documentFolder();
    if (!saveFileDialog(path, "sply", "Save Polygons", folder, view ? view->window() : nullptr))
        return;
    // With "Input" ticked only the input lines are written: the others stay unsaved, and the user
    // is told.
    const int total = m_pLines->getLineNum();
    const int written = inputLinesWritten();
    if (written == total) {
        // Every line is in that file: the document stands for it now, as after File Save As (one
        // that stands for its image keeps standing for it).
        if (writeLines(path) && !savesImage())
            renameDocument(absoluteFilePath(path), "sply");
    } else if (saveLinesBusy(*m_pLines, path)) {
        showInfoMessage(
            "\"Input\" is ticked: %s holds the input lines only, %d of the %d lines. The others are not saved.",
            path.c_str(), written, total);
    } else {
        showWarningMessage("Cannot write %s", path.c_str());
    }
    repaintView();
}

void CMosk_2Ddoc::splitPickedLine()
{
    validatePick();
    if (m_pickedLine < 0 || m_pickedVertex < 0)
        return;
    const int before = m_pLines->getLineNum();
    m_pLines->splitLineAtVertex(m_pickedLine, m_pickedVertex);
    if (m_pLines->getLineNum() != before)
        m_pSelection->clearSelection();
    validatePick();
    repaintView();
}

void CMosk_2Ddoc::chooseLineColor()
{
    const std::optional<std::uint32_t> chosen = platform::dialogBackend().chooseColor(0);
    if (!chosen)
        return;
    const ColorRef c{*chosen};
    for (int pos = 0; pos < m_pSelection->getSelectedNum(); ++pos)
        if (CPolygon* line = m_pSelection->getSelectedLine(pos))
            line->setLineColor(c);
    repaintView();
}

// ---- status texts

void CMosk_2Ddoc::linkSelectedPair()
{
    if (m_pLines->getLineNum() < 1 || m_pSelection->getSelectedNum() < 1)
        return;
    m_pSelection->linkSelectedPair();
    validatePick();
    updateLineStatus();
    repaintView();
}

void CMosk_2Ddoc::updateLineStatus(int, int)
{
    if (!platform::statusPanes())
        return;
    const int n = m_pSelection->getSelectedNum();
    if (n == 1) {
        const CPolygon* line = m_pSelection->getSelectedLine(0);
        setPane(7, platform::formatString(" picked L:%d, %dV %s", m_pSelection->getSelectedIndex(0),
                                          line ? line->getVertexNum() : 0, line && line->closed() ? "Closed" : ""));
    } else {
        setPane(7, platform::formatString(" #Picked L: %d", n));
    }
    setPane(8, platform::formatString(" #Lines:%d, #allV:%d", m_pLines->getLineNum(), m_pLines->getTotalVertexNum()));
}

void CMosk_2Ddoc::updateImageStatus(int x, int y)
{
    CMosk_2Dview* view = renderView();
    if (!platform::statusPanes() || !view || !view->image())
        return;
    const CViewImage& image = *view->image();
    const int w = image.width();
    const int h = image.height();
    setPane(3, platform::formatString(" ImgSize:%d x %d", w, h));
    const QPointF p = view->screenToWorld(x, y);
    int r = 0, g = 0, b = 0;
    const bool inside = p.x() >= 0.0 && p.y() >= 0.0 && p.x() < w && p.y() < h &&
                        image.getPixelRGB(static_cast<int>(p.x()), static_cast<int>(p.y()), r, g, b);
    setPane(4, inside ? platform::formatString(" R %3d, G %3d, B %3d", r, g, b) : std::string());
    const double tx = w > 0 ? static_cast<double>(x) / w : 0.0;
    const double ty = h > 0 ? 1.0 - static_cast<double>(y) / h : 0.0;
    setPane(6, platform::formatString(" TexXY:%0.3f, %0.3f", tx, ty));
}

void CMosk_2Ddoc::setStatusMessage(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    setPane(0, buffer);
}

void CMosk_2Ddoc::remapSelection(const std::function<int(int)>& newIndex)
{
    std::vector<int> moved;
    for (int i : m_pSelection->selected())
        moved.push_back(newIndex(i));
    m_pSelection->clearSelection();
    for (int i : moved)
        m_pSelection->addToSelection(i);
    if (!moved.empty())
        m_pSelection->updateBox(false);
}

void CMosk_2Ddoc::linesInsertedInFront()
{
    // Every line moved one place on: the selection and the pick follow their lines.
    remapSelection([](int i) { return i + 1; });
    if (m_pickedLine >= 0)
        ++m_pickedLine;
    validatePick();
}

void CMosk_2Ddoc::repaintView()
{
    if (CMosk_2Dview* view = renderView())
        view->refresh();
}

// ---- selection commands

void CMosk_2Ddoc::registerSelectionCommands()
{
    using namespace doc2d_cmd;
    CSelectionBox* sel = m_pSelection.get();
    auto add = [this](int id, std::function<void()> op, std::function<bool()> enabled) {
        onCommand(id, [this, op] {
            op();
            repaintView();
        });
        onUpdate(id, [enabled](platform::CmdUI& ui) { ui.enable(enabled()); });
    };
    auto atLeastOne = [sel] { return sel->getSelectedNum() >= 1; };
    auto alignable = [sel] { return sel->getSelectedNum() >= 2 && sel->groupMode() == 0; };
    auto distributable = [sel] { return sel->getSelectedNum() >= 3 && sel->groupMode() == 0; };

    add(
        ID_ANCHOR_UPPER_LEFT, [sel] { sel->setAnchorToHandle(0); }, atLeastOne);
    add(
        ID_ANCHOR_LOWER_LEFT, [sel] { sel->setAnchorToHandle(2); }, atLeastOne);
    add(
        ID_ANCHOR_LOWER_RIGHT, [sel] { sel->setAnchorToHandle(4); }, atLeastOne);
    add(
        ID_ANCHOR_UPPER_RIGHT, [sel] { sel->setAnchorToHandle(6); }, atLeastOne);
    add(
        ID_ANCHOR_CENTER, [sel] { sel->setAnchorToCenter(); }, atLeastOne);
    add(
        ID_ANCHOR_SELECTED_VERTEX,
        [this] {
            validatePick();
            if (CPolygon* line = m_pLines->getLine(m_pickedLine); line && m_pickedVertex >= 0)
                line->setAnchorToVertex(m_pickedVertex);
        },
        [this] {
            const CMosk_2Dview* view = renderView();
            return view && view->m_editMode == CMosk_2Dview::kModeMoveVertex && m_pickedVertex >= 0;
        });
    add(
        ID_ANCHOR_FIRST_VERTEX, [sel] { sel->setAnchorToFirstVertex(); }, atLeastOne);
    add(
        ID_ALIGN_LEFTS, [sel] { sel->alignLefts(); }, alignable);
    add(
        ID_ALIGN_RIGHTS, [sel] { sel->alignRights(); }, alignable);
    add(
        ID_ALIGN_CENTERS, [sel] { sel->alignCenters(); }, alignable);
    add(
        ID_ALIGN_TOPS, [sel] { sel->alignTops(); }, alignable);
    add(
        ID_ALIGN_BOTTOMS, [sel] { sel->alignBottoms(); }, alignable);
    add(
        ID_ALIGN_MIDDLES, [sel] { sel->alignMiddles(); }, alignable);
    add(
        ID_ALIGN_CENTERS_XY, [sel] { sel->alignCentersXY(); }, alignable);
    add(
        ID_ALIGN_ON_FIRST, [sel] { sel->alignOnFirst(false); }, alignable);
    add(
        ID_DISTRIBUTE_HORZ, [sel] { sel->distributeHorizontally(); }, distributable);
    add(
        ID_DISTRIBUTE_VERT, [sel] { sel->distributeVertically(); }, distributable);
    add(
        ID_LEFT_TURN_90, [sel] { sel->rotateSelection(-kQuarterTurn); }, atLeastOne);
    add(
        ID_RIGHT_TURN_90, [sel] { sel->rotateSelection(kQuarterTurn); }, atLeastOne);
    add(
        ID_MIRROR_Y, [sel] { sel->mirrorY(); }, atLeastOne);
    add(
        ID_MIRROR_X, [sel] { sel->mirrorX(); }, atLeastOne);
    for (const int id : {ID_MOVE_ALONG_X, ID_MOVE_ALONG_Y}) {
        onCommand(id, [this, id] {
            if (CMosk_2Dview* view = renderView()) {
                bool& flag = id == ID_MOVE_ALONG_X ? view->m_moveAlongX : view->m_moveAlongY;
                flag = !flag;
            }
        });
        onUpdate(id, [this, id](platform::CmdUI& ui) {
            const CMosk_2Dview* view = renderView();
            ui.enable(true);
            ui.setCheck(view && (id == ID_MOVE_ALONG_X ? view->m_moveAlongX : view->m_moveAlongY));
        });
    }
}
