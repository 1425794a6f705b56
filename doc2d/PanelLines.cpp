// The panel's file commands, drawing tools, selection and line editing, display switches and
// line styles.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

#include "support/AppSettings.h"
#include "support/FileDialogs.h"
#include "support/Messages.h"
#include "support/Paths.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/Mosk2DView.h"
#include "doc2d/PanelGlobals.h"
#include "doc2d/PanelSynthesis.h"
#include "doc2d/PolygonRegionDlg.h"
#include "doc2d/ViewImage.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"
#include "platform/core/DialogBackend.h"
#include "platform/core/Text.h"
#include "platform/qt/BusyCursor.h"
#include "polygon/Polygon.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

// The selected lines that exist, in selection order.
std::vector<CPolygon*> selectedLines(CSelectionBox* sel)
{
    // A null selection box gives an empty list, and null lines are skipped, so the result can be
    // shorter than getSelectedNum().
    std::vector<CPolygon*> out;
    if (!sel)
        return out;
    for (int pos = 0; pos < sel->getSelectedNum(); ++pos)
        if (CPolygon* line = sel->getSelectedLine(pos))
            out.push_back(line);
    return out;
}

// Red sits in the input's low byte and blue in bits 16–23. The output is ARGB with alpha on top,
// so 0x00302010 with alpha 255 gives 0xFF102030.
std::uint32_t argbFromColorRef(std::uint32_t colorRef, int alpha)
{
    const std::uint32_t r = colorRef & 0xffu, g = (colorRef >> 8) & 0xffu, b = (colorRef >> 16) & 0xffu;
    return (static_cast<std::uint32_t>(alpha & 0xff) << 24) | (r << 16) | (g << 8) | b;
}

// With no settings, or a filter string that yields no filter, one all-files filter is used so the
// dialog always offers at least one.
std::vector<platform::FileFilter> imageReadFilters()
{
    std::vector<platform::FileFilter> filters;
    if (const MoskFalAppSettings* settings = currentAppSettings())
        filters = filtersFromFilterString(settings->m_imageReadFilter);
    if (filters.empty())
        filters.push_back({"All Files (*.*)", {"*.*"}});
    return filters;
}

}  // namespace

// Binds the panel's line controls by id. Most handlers first test for a document, view or
// selection, since any of them may be absent, and end with a repaint.
void CDLG_2DSpline_Setting::registerLineCommands()
{
    onClicked(32868, [this] { onLoadPolygons(); });
    onClicked(32869, [this] { onSavePolygons(); });
    onClicked(32870, [this] { onAddPolygons(); });

    // Drawing tools.
    for (auto [id, mode] : {std::pair{1070, 2}, std::pair{1071, 3}, std::pair{1072, 4}, std::pair{1073, 5}})
        onClicked(id, [this, mode = mode] {
            // The four radio buttons map to view tool modes 2 to 5. The ticks change even without
            // a view.
            if (m_pView)
                m_pView->selectTool(mode);
            selectToolRadio(mode);
        });
    onEditChange(1478, [this] {
        // An unreadable sides edit counts as 3, and anything below 3 is raised to 3, so typing 1
        // still draws triangles.
        int sides = 0;
        if (!editInt(1478, sides))
            sides = 3;
        if (m_pView)
            m_pView->m_regularSides = std::max(sides, 3);
    });
    onClicked(1074, [this] { onPick(); });
    onClicked(1075, [this] { onMoveV(); });

    // Selection and line editing.
    onClicked(1085, [this] { onDel(); });
    onClicked(1086, [this] {
        if (m_pDoc)
            m_pDoc->selectAll();
        repaint();
    });
    onClicked(1506, [this] {
        if (m_pDoc)
            m_pDoc->invertSelection();
        repaint();
    });
    onClicked(1092, [this] {
        m_groupMode = m_groupMode ? 0 : 1;
        setCheck(1092, m_groupMode != 0);
        if (selection())
            selection()->setGroupMode(m_groupMode);
        repaint();
    });
    onClicked(1087, [this] {
        if (m_pDoc)
            m_pDoc->reverseSelected();
        repaintBoth();
    });
    onClicked(1090, [this] {
        // Splitting alters the set's lines, so linesChanged runs before the repaint.
        if (m_pDoc)
            m_pDoc->splitPickedLine();
        linesChanged();
        repaint();
    });
    onClicked(1186, [this] {
        if (selection())
            selection()->toggleClosed();
        repaintBoth();
    });
    onClicked(1502, [this] { onBoundary(); });
    onClicked(1187, [this] { onSetHoles(); });
    onClicked(1518, [this] { onEditHoles(); });
    // Builds a handler that calls a CSelectionBox member on the selection and does nothing when
    // there are no lines or none are selected. Only linking passes true to mark the lines changed,
    // and each handler refreshes the document's line status when there is a document.
    auto selectionCommand = [this](int id, void (CSelectionBox::*op)(), bool changesLines) {
        onClicked(id, [this, op, changesLines] {
            if (lineCount() < 1 || selectedCount() < 1)
                return;
            (selection()->*op)();
            if (changesLines)
                linesChanged();
            if (m_pDoc)
                m_pDoc->updateLineStatus();
            repaint();
        });
    };
    selectionCommand(1352, &CSelectionBox::linkSelectedPair, true);
    selectionCommand(1427, &CSelectionBox::moveSelectedUp, false);
    selectionCommand(1428, &CSelectionBox::moveSelectedDown, false);
    selectionCommand(1091, &CSelectionBox::swapSelectedPair, false);
    onClicked(1486, [this] {
        if (lineCount() < 1 || selectedCount() < 1)
            return;
        selection()->shuffleSelectedOrder();
        repaint();
    });
    onClicked(1444, [this] {
        float len = 0.0f;
        // Nothing happens with no lines or an unreadable length in edit 1334. Box 1005 becomes
        // pickByLength's second argument.
        if (lineCount() < 1 || !editFloat(1334, len))
            return;
        for (CPolygon* line : lines()->m_lines)
            line->length();  // the cached lengths may be stale after edits
        selection()->pickByLength(len, isChecked(1005));
        if (m_pDoc)
            m_pDoc->updateLineStatus();
        repaint();
    });
    onClicked(1446, [this] {
        int k = 0;
        if (lineCount() < 1 || !editInt(1450, k))
            return;
        // k is clamped to 0..lineCount() inclusive: with 5 lines, typing 9 passes 5 and typing -2
        // passes 0.
        selection()->pickByIndex(std::clamp(k, 0, lineCount()), isChecked(1447));
        if (m_pDoc)
            m_pDoc->updateLineStatus();
        repaint();
    });
    onClicked(1483, [this] {
        if (!m_pDoc || lineCount() < 1)
            return;
        // validatePick runs first so the picked indices refer to a line and vertex that still
        // exist. A negative index means nothing is picked.
        m_pDoc->validatePick();
        if (m_pDoc->m_pickedLine < 0 || m_pDoc->m_pickedVertex < 0)
            return;
        CPolygon* line = lines()->getLine(m_pDoc->m_pickedLine);
        if (!line || !line->closed())
            return;
        line->setStartVertex(m_pDoc->m_pickedVertex);
        line->update(true);
        repaint();
    });
    onClicked(1494, [this] {
        double degrees = 0.0;
        if (!selection() || !editDouble(1495, degrees))
            return;
        // The constant is pi/180, which turns degrees into radians: 90 becomes about 1.5708.
        selection()->rotateSelection(degrees * 0.017453292519943295);
        repaint();
    });
    onClicked(1377, [this] {
        if (selectedCount() < 1)
            return;
        // m_fitPca is passed as the fitting choice. linesChanged follows because the set's lines
        // may differ afterwards.
        selection()->addStraightFits(m_fitPca);
        linesChanged();
        repaint();
    });
    onClicked(1386, [this] {
        float len = 0.0f;
        if (lineCount() < 1 || !editFloat(1385, len))
            return;
        lines()->mergeShortSegments(len);
        repaint();
    });
    onClicked(1387, [this] {
        if (lineCount() < 1)
            return;
        std::cerr << "m_fDivideThred " << platform::formatClassic("%g", m_divideThreshold) << "\n";
        lines()->simplifyFitLines(m_divideThreshold);
        repaint();
    });
    onClicked(1410, [this] {
        if (lineCount() < 1)
            return;
        for (CPolygon* line : lines()->m_lines)
            line->detectFoldover();
    });
    onClicked(1423, [this] {
        if (lineCount() < 1)
            return;
        CMultiPolygon& set = *lines();
        // Both length ranges are computed before they are printed. The top-level lines are passed
        // only when there are some; otherwise null is passed.
        set.computeLineLengthRange(true);
        set.computeEdgeLengthRange(true);
        set.printLengthStatistics(set.m_topLevelLines.empty() ? nullptr : &set.m_topLevelLines);
    });

    // Display.
    onClicked(1081, [this] {
        if (m_pView)
            onShowToggle(1081, m_showCurve, m_pView->m_showCurve, false);
    });
    onClicked(1082, [this] {
        if (m_pView)
            onShowToggle(1082, m_showVertex, m_pView->m_showVertex, true);
    });
    onClicked(1083, [this] {
        if (m_pView)
            onShowToggle(1083, m_showVertexIdx, m_pView->m_showVertexIndex, true);
    });
    onClicked(1227, [this] {
        if (m_pView)
            onShowToggle(1227, m_showXY, m_pView->m_showXY, true);
    });
    onClicked(1089, [this] {
        if (m_pView)
            onShowToggle(1089, m_showNormal, m_pView->m_showNormal, true);
    });
    onClicked(1285, [this] {
        if (selection())
            selection()->showLineIndex(isChecked(1285));
        repaint();
    });
    onClicked(1489, [this] {
        if (m_pView)
            m_pView->m_showOrientation = isChecked(1489);
        if (selection())
            selection()->showOrientation(isChecked(1489));
        repaint();
    });
    onClicked(1415, [this] {
        if (m_pView)
            m_pView->m_showEndDir = isChecked(1415);
        repaint();
    });
    onClicked(1417, [this] {
        if (lineCount() < 1)
            return;
        // After every line's end directions are computed, their display is forced on in both the
        // box and the view so they show.
        for (CPolygon* line : lines()->m_lines)
            line->computeEndDirections();
        setCheck(1415, true);
        if (m_pView)
            m_pView->m_showEndDir = true;
        repaint();
    });
    onClicked(1084, [this] {
        // The panel's flag is the source: it flips, the box and the set copy it, and colours are
        // recomputed only when a view supplies a colour map.
        m_colorize = !m_colorize;
        setCheck(1084, m_colorize);
        if (lines()) {
            lines()->m_colorize = m_colorize;
            if (m_pView)
                lines()->colorizeLines(m_pView->colorMap());
        }
        repaint();
    });

    // Styles.
    for (auto [id, style] : {std::pair{1432, 0}, std::pair{1433, 1}, std::pair{1437, 2}, std::pair{1434, 3},
                             std::pair{1435, 4}, std::pair{1436, 5}})
        onClicked(id, [this, style = style] { applyDash(style); });
    // Applies slider 1439's position as the selected lines' width. applyLineWidth reads box 1507
    // itself to choose the unit.
    onClicked(1507, [this] { applyLineWidth(sliderPos(1439)); });
    onClicked(1441, [this] {
        if (selectedCount() < 1)
            return;
        // The colour dialog starts from 0. Cancelling changes nothing, and the chosen pen colour
        // is fully opaque.
        const std::optional<std::uint32_t> chosen = platform::dialogBackend().chooseColor(0);
        if (!chosen)
            return;
        m_penColor = argbFromColorRef(*chosen, 255);
        for (CPolygon* line : selectedLines(selection()))
            line->setLineColor(m_penColor);
        repaint();
    });
    onClicked(1443, [this] {
        if (selectedCount() < 1)
            return;
        const std::optional<std::uint32_t> chosen = platform::dialogBackend().chooseColor(0);
        if (!chosen)
            return;
        m_fillColor = argbFromColorRef(*chosen, m_fillAlpha);
        for (CPolygon* line : selectedLines(selection()))
            line->setFillColor(m_fillColor);
        repaint();
    });
    onClicked(1471, [this] {
        if (selectedCount() < 1)
            return;
        selection()->setFilled(isChecked(1471));
        repaint();
    });
    onEditChange(1472, [this] { onChangeFillAlpha(); });
    onClicked(1642, [this] {
        if (selectedCount() < 1)
            return;
        platform::FileDialogRequest request;
        request.mode = platform::FileDialogRequest::Mode::Open;
        request.title = "Load filled texture image";
        request.filters = imageReadFilters();
        request.fileMustExist = true;
        request.owner = this;
        const std::optional<std::string> path = platform::dialogBackend().getFile(request);
        if (!path || path->empty())
            return;
        // When the setting asks for it, the working directory follows the chosen file's folder. A
        // failure is reported in ec and ignored.
        if (g_rememberCurrentDirectory) {
            std::error_code ec;
            const std::string folder = getFileFolder(*path);
            if (!folder.empty())
                std::filesystem::current_path(folder, ec);
        }
        for (CPolygon* line : selectedLines(selection()))
            if (!line->setTextureFromFile(*path))
                break;  // reported once; the other lines keep their style
        repaint();
    });
    // Builds a handler that writes the box's state into one bool member of each selected line. It
    // then copies that line's style into its non-null holes so they draw alike.
    auto textureFlag = [this](int id, bool CPolygon::*flag) {
        onClicked(id, [this, id, flag] {
            if (selectedCount() < 1)
                return;
            for (CPolygon* line : selectedLines(selection())) {
                line->*flag = isChecked(id);
                for (const PolygonPtr& hole : line->m_holes)
                    if (hole)
                        hole->copyStyle(*line);
            }
            repaint();
        });
    };
    textureFlag(1641, &CPolygon::m_bTextureFill);
    textureFlag(1652, &CPolygon::m_bTextureOutline);
}

// ---- files

bool CDLG_2DSpline_Setting::readLinesFile(bool append, std::string& path)
{
    // Each "Add" tells only about itself: a cancelled or failed one added nothing.
    if (append)
        g_polygonsAdded = false;
    // A cancelled dialog leaves an append's flag false. Both sply and arc files are offered,
    // starting in the data folder's image_contours.
    if (!openFileDialogMultiExt(path, {"sply", "arc"}, "Load Polygons", g_dataRootFolder + "image_contours/"))
        return false;
    if (append)
        g_polygonsAdded = true;
    // Box 1302 is disabled and unticked and any pick is dropped, since line indices may not match
    // after the read.
    enableItem(1302, false);
    setCheck(1302, false);
    if (m_pDoc)
        m_pDoc->clearPick();
    const std::string ext = getFileExtension(path);
    CMultiPolygon* set = lines();
    // The count taken before lets the report give only the lines read: 10 lines before an Add and
    // 14 after report 4. A replacing load reports all lines.
    const int before = append && set ? set->getLineNum() : 0;
    platform::BusyCursor busy;  // a large file takes seconds to read
    bool read = false;
    // The extension picks the reader. Arc files also get the view image's height, or 0 without an
    // image, and any other extension fails.
    if (set && ext == "sply")
        read = set->loadPolygonsFile(path.c_str(), append);
    else if (set && ext == "arc")
        read = set->loadArcFile(path.c_str(), append, m_pView && m_pView->image() ? m_pView->image()->height() : 0);
    if (!read) {
        // The readers have said why; the lines are as they were.
        if (append)
            g_polygonsAdded = false;
        return false;
    }
    // set is non-null here, since without it read stays false. The new lines take the view's zoom
    // and origin.
    if (m_pView)
        set->setViewTransform(m_pView->m_zoom, m_pView->m_origin[0], m_pView->m_origin[1]);
    if (m_pDoc)
        m_pDoc->reportLinesRead(path, set->getLineNum() - before);
    return true;
}

void CDLG_2DSpline_Setting::onLoadPolygons()
{
    // Neither an unwritten result nor the lines of a modified document are replaced unasked.
    CMosk_2Ddoc::ResultMayGo mayGo;
    // The unwritten result is asked about first and modifications second. Either refusal ends the
    // load with the panel refreshed.
    if (m_pDoc && !((mayGo = m_pDoc->letUnwrittenResultGo("Load")) && m_pDoc->SaveModified())) {
        update();
        return;
    }
    std::string path;
    if (!readLinesFile(false, path)) {
        update();
        return;
    }
    linesChanged();
    m_linesPath = path;
    if (m_pDoc)
        m_pDoc->linesLoadedFrom(path);
    setCheck(1291, false);
    enableItem(1291, false);
    enableItem(1322, true);
    enableItem(1298, true);
    enableItem(1345, false);
    setCheck(1345, false);
    // A script beside the file with the same base name, such as leaf.script for leaf.sply, is
    // loaded and its options are published.
    const std::string script = removeFileExtension(path) + ".script";
    std::error_code ec;
    if (std::filesystem::is_regular_file(script, ec)) {
        loadSynthParameterScript(script.c_str());
        publishOptions();
    }
    if (m_pView) {
        m_pView->m_showCurve = true;
        m_showCurve = true;
        setCheck(1081, true);
    }
    repaintBoth();
    update();
}

void CDLG_2DSpline_Setting::onAddPolygons()
{
    std::string path;
    // A failed or cancelled Add repaints nothing. The read leaves g_polygonsAdded set for the
    // guide curve command.
    if (!readLinesFile(true, path))
        return;
    repaintBoth();
}

void CDLG_2DSpline_Setting::onSavePolygons()
{
    if (m_pDoc)
        m_pDoc->savePolygons();
    repaint();
    update();
}

// ---- tools

void CDLG_2DSpline_Setting::selectToolRadio(int mode)
{
    // At most one box is ticked: a mode outside 2 to 5, such as 0, clears all four.
    setCheck(1070, mode == 2);
    setCheck(1071, mode == 3);
    setCheck(1072, mode == 4);
    setCheck(1073, mode == 5);
}

void CDLG_2DSpline_Setting::onPick()
{
    if (m_pView)
        m_pView->selectTool(CMosk_2Dview::kModePick);
    selectToolRadio(0);
    repaint();
}

void CDLG_2DSpline_Setting::onMoveV()
{
    if (m_pView) {
        // Moving vertices turns the vertex display on in the view, the panel and box 1082, so the
        // vertices show.
        m_pView->selectTool(CMosk_2Dview::kModeMoveVertex);
        m_pView->m_showVertex = true;
    }
    m_showVertex = true;
    setCheck(1082, true);
    selectToolRadio(0);
    repaint();
}

void CDLG_2DSpline_Setting::onDel()
{
    if (!m_pDoc)
        return;
    m_pDoc->deleteSelected();
    linesChanged();
    repaintBoth();
}

void CDLG_2DSpline_Setting::onEnterIndex(bool ctrl)
{
    int k = 0;
    CSelectionBox* sel = selection();
    // k must be a line index: with 5 lines, 0 to 4 are accepted and 5 is ignored.
    if (!sel || !editInt(1450, k) || k < 0 || k > lineCount() - 1)
        return;
    if (ctrl) {
        // With ctrl, exactly one selected line is moved to position k and k is then selected.
        // Without ctrl, k is only added to the selection.
        if (sel->getSelectedNum() != 1)
            return;
        sel->moveSelectedLineTo(k);
        m_pDoc->updateLineStatus();
        sel->addToSelection(k);
    } else {
        sel->addToSelection(k);
        m_pDoc->updateLineStatus();
    }
    repaint();
}

void CDLG_2DSpline_Setting::onShowToggle(int id, bool& state, bool& viewFlag, bool)
{
    // The view's flag decides: other commands ("Move V") turn it on without this box.
    viewFlag = !viewFlag;
    state = viewFlag;
    setCheck(id, state);
    repaint();
}

// ---- boundary and holes

void CDLG_2DSpline_Setting::onBoundary()
{
    // The edit mode is set directly to pick, not through selectTool, and all tool boxes are
    // cleared.
    if (m_pView)
        m_pView->m_editMode = CMosk_2Dview::kModePick;
    selectToolRadio(0);
    // If exactly one line is selected and it is closed, it becomes the boundary. It is turned
    // counter-clockwise and made solid, and the selection is inverted so the other lines become
    // hole candidates. A single open line clears the boundary instead. With zero or several lines
    // selected, the boundary stays as it was.
    if (selectedCount() == 1) {
        CPolygon* line = selection()->getSelectedLine(0);
        if (line && line->closed()) {
            m_pBoundary = line;
            line->makeCounterClockwise();
            line->m_solid = true;
            m_pDoc->invertSelection();
        } else {
            m_pBoundary = nullptr;
        }
    }
    repaint();
}

void CDLG_2DSpline_Setting::onSetHoles()
{
    CSelectionBox* sel = selection();
    if (!m_pBoundary || !sel)
        return;
    // The boundary must still be a line of the set.
    if (std::find(lines()->m_lines.begin(), lines()->m_lines.end(), m_pBoundary) == lines()->m_lines.end()) {
        m_pBoundary = nullptr;
        return;
    }
    // The boundary never becomes its own hole.
    const auto& all = lines()->m_lines;
    // The boundary's index in the set is looked up in the selection and removed there.
    const int boundaryPos =
        sel->findSelected(static_cast<int>(std::find(all.begin(), all.end(), m_pBoundary) - all.begin()));
    if (boundaryPos >= 0)
        sel->removeFromSelection(boundaryPos);
    const std::vector<CPolygon*> chosen = selectedLines(sel);
    if (chosen.empty())
        return;
    // One open line ends the command before anything has changed.
    for (CPolygon* line : chosen)
        if (!line->closed()) {
            std::cerr << "CDLG_2DSpline_Setting::OnBtnSetHoles : hole must be closed.\n";
            return;
        }
    m_holes.clear();
    // Holes turn clockwise, opposite to the boundary, and stop being solid.
    for (CPolygon* line : chosen) {
        line->makeClockwise();
        line->m_solid = false;
        m_holes.push_back(line);
    }
    // The new holes join those the boundary has already.
    for (CPolygon* hole : m_holes)
        m_pBoundary->m_holes.push_back(PolygonPtr(hole));
    // m_plgValid is cleared to mark the boundary's polygon data invalid now that it has new holes.
    // The path is updated before filling is turned on.
    m_pBoundary->m_plgValid = false;
    m_pBoundary->m_solid = true;
    m_pBoundary->updatePath();
    m_pBoundary->m_bFill = true;
    sel->detachSelectedLines();  // the holes belong to the boundary now
    m_holes.clear();
    if (m_pDoc) {
        // Detaching shifted the line indices, so the pick is validated again before the status
        // refresh.
        m_pDoc->validatePick();
        m_pDoc->updateLineStatus();
    }
    repaint();
}

void CDLG_2DSpline_Setting::onEditHoles()
{
    if (selectedCount() < 1)
        return;
    for (CPolygon* line : selectedLines(selection())) {
        // Each hole leaves its line, becomes solid and is added back as an ordinary line, with its
        // ownership released to the set.
        for (auto& hole : line->takeHoles()) {
            hole->m_solid = true;
            lines()->addLine(hole.release(), true);
        }
        line->m_bFill = false;
    }
    m_pBoundary = nullptr;
    m_pDoc->selectAll();
    m_pDoc->updateLineStatus();
    repaint();
}

// ---- styles

void CDLG_2DSpline_Setting::applyDash(int style)
{
    if (selectedCount() < 1)
        return;
    m_dashStyle = style;
    for (CPolygon* line : selectedLines(selection()))
        line->setDashStyle(style);
    repaint();
}

void CDLG_2DSpline_Setting::applyLineWidth(int position)
{
    if (selectedCount() < 1)
        return;
    // Box 1507 chooses the unit: ticked, the slider position is the width; unticked, it counts
    // tenths. So position 15 gives 15.0 or 1.5.
    const float width = isChecked(1507) ? static_cast<float>(position) : static_cast<float>(position) / 10.0f;
    for (CPolygon* line : selectedLines(selection()))
        line->setLineWidth(width);
    repaint();
}

void CDLG_2DSpline_Setting::onChangeFillAlpha()
{
    int alpha = 0;
    if (!editInt(1472, alpha))
        return;
    // The alpha is remembered even with nothing selected, so the next fill colour picked uses it.
    m_fillAlpha = alpha;
    if (selectedCount() < 1)
        return;
    // Only the top byte changes: 0xFF102030 with alpha 128 becomes 0x80102030. Alpha is masked to
    // 8 bits, so 300 becomes 44.
    m_fillColor = (m_fillColor & 0x00ffffffu) | (static_cast<std::uint32_t>(alpha & 0xff) << 24);
    for (CPolygon* line : selectedLines(selection()))
        line->setFillColor(m_fillColor);
    repaint();
}
