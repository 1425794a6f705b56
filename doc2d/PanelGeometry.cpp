// The panel's triangulation and "3d cookie" commands and the slicing and intersection of lines.
#include <cctype>
#include <iostream>

#include "support/FileDialogs.h"
#include "support/Messages.h"
#include "support/Paths.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/Mosk2DView.h"
#include "doc2d/PanelGlobals.h"
#include "doc2d/PolygonRegionDlg.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"
#include "platform/core/Text.h"
#include "polygon/Polygon.h"
#include "polygon/Triangulation.h"

namespace {

// The area text as it goes into a file name: surrounding blanks dropped, and every character
// other than a letter, a digit, '.', '+' or '-' replaced by '_' (no folder separator, no "..").
std::string fileNamePart(const std::string& text)
{
    // " 0.5 m/s" becomes "0.5m_s". "a...b" becomes "a_.b", because each ".." found turns into one
    // '_' and the search starts over.
    std::string out;
    for (char ch : text) {
        const unsigned char u = static_cast<unsigned char>(ch);
        if (std::isspace(u))
            continue;
        out += std::isalnum(u) || ch == '.' || ch == '+' || ch == '-' ? ch : '_';
    }
    for (std::string::size_type at = out.find(".."); at != std::string::npos; at = out.find(".."))
        out.replace(at, 2, "_");
    return out;
}

}  // namespace

// Returns a path without extension for the meshes, or an empty string when there are no lines or
// the dialog is cancelled. A stored path counts only when its file name equals the set's
// m_fileName.
std::string CDLG_2DSpline_Setting::objBaseName()
{
    CMultiPolygon* set = lines();
    if (!set)
        return {};
    // The full path of the file the set was read from: the panel's own "Load", or the document's.
    for (const std::string& path : {m_linesPath, m_pDoc ? m_pDoc->m_path : std::string()})
        if (!path.empty() && !set->m_fileName.empty() && getFileName(path) == set->m_fileName)
            return removeFileExtension(path);
    // No file was read: the user says where the meshes go.
    std::string path;
    if (!saveFileDialog(path, "obj", "Save Triangulation", g_dataRootFolder, this))
        return {};
    return removeFileExtension(path);
}

void CDLG_2DSpline_Setting::registerGeometry()
{
    onClicked(1114, [this] { triangulateOrCookie(false); });
    onClicked(1512, [this] { triangulateOrCookie(true); });
    onClicked(1484, [this] { onSliceOnce(); });
    // The moving-slicing flag is kept both in the panel and in the view.
    onClicked(1485, [this] {
        m_movingSlicing = isChecked(1485);
        if (m_pView)
            m_pView->m_movingSlicing = m_movingSlicing;
    });
    onClicked(1499, [this] { onIntersect(); });
    onClicked(1500, [this] {
        if (!lines())
            return;
        lines()->applySlicePieces();
        if (m_pDoc)
            m_pDoc->updateLineStatus();
        repaint();
    });
    // Puts the view into slice-moving mode and selects tool radio 0.
    onClicked(1657, [this] {
        if (m_pView)
            m_pView->m_editMode = CMosk_2Dview::kModeMoveSlice;
        selectToolRadio(0);
    });
}

void CDLG_2DSpline_Setting::triangulateOrCookie(bool cookie)
{
    CMultiPolygon* set = lines();
    if (!set || set->getLineNum() < 1)
        return;
    const std::string areaText = itemText(1198);
    double area = 0.0;
    // The area must parse as a number above zero; the thickness is checked only for a cookie.
    if (!platform::parseDouble(areaText, area) || area <= 0.0) {
        showWarningMessage("The triangle area \"%s\" is not a positive number.", areaText.c_str());
        return;
    }
    float thickness = 0.0f;
    if (cookie && !editFloat(1514, thickness)) {
        showWarningMessage("The thickness \"%s\" is not a number.", itemText(1514).c_str());
        return;
    }
    // Valid values go into the globals that triangulate is given below.
    g_triangleMaxArea = area;
    g_triangleConstrained = isChecked(1504);
    const bool alone = isChecked(1503);
    // Per-line mode with nothing selected writes nothing.
    if (alone && selectedCount() < 1)
        return;
    const std::string base = objBaseName();
    set = lines();  // the document may have closed while a dialog was open
    if (base.empty() || !set)
        return;
    const std::string areaPart = fileNamePart(areaText);
    const std::string ending = cookie ? "_3dCookie.obj" : ".obj";
    auto write = [&](const std::string& path) {
        if (cookie)
            saveCookieObjPath(path, thickness);
        else
            saveTriangulationObjPath(path);
    };
    if (alone) {
        for (int pos = 0; pos < selectedCount(); ++pos) {
            CPolygon* line = selection()->getSelectedLine(pos);
            // Lines that fail to triangulate are skipped without a message.
            if (!line || !line->triangulate(g_triangleMaxArea, g_triangleConstrained))
                continue;
            write(base + platform::formatClassic("_%d_", line->m_id) + areaPart + ending);
        }
    } else if (set->triangulate(g_triangleMaxArea, g_triangleConstrained)) {
        write(base + "_" + areaPart + ending);
    }
}

void CDLG_2DSpline_Setting::onSliceOnce()
{
    CMultiPolygon* set = lines();
    if (!set || set->getLineNum() < 2)
        return;
    CPolygon* target = set->getLine(0);
    std::vector<CPolygon*> cuts;
    for (int i = 1; i < set->getLineNum(); ++i) {
        CPolygon* cut = set->getLine(i);
        if (cut->getVertexNum() != 2) {
            std::cerr << std::to_string(i) + "th cuts must have 2 points\n";
            continue;
        }
        cut->setOpen();
        if (cut->m_pts[1]->y < cut->m_pts[0]->y)
            cut->reverse();
        cuts.push_back(cut);
    }
    if (cuts.empty())
        return;  // nothing to cut with: the pieces of an earlier slicing stay
    std::vector<std::vector<CPolygon*>> groups;
    target->sliceByLines(cuts, groups, isChecked(1498));
    for (size_t j = 0; j < groups.size(); ++j)
        for (CPolygon* piece : groups[j]) {
            // Pieces in group j get dash style j % 4 and width j % 4 + 1, so group 5 gets style 1
            // and width 2.
            piece->setDashStyle(static_cast<int>(j % 4));
            piece->setLineWidth(static_cast<float>(j % 4 + 1));
        }
    // Old pieces are cleared before the new groups replace them.
    set->clearSlicePieces();
    set->m_slicePieces = std::move(groups);
    repaint();
}

void CDLG_2DSpline_Setting::onIntersect()
{
    CMultiPolygon* set = lines();
    if (!set || set->getLineNum() < 2)
        return;
    CPolygon* a = set->getLine(0);
    CPolygon* b = set->getLine(1);
    std::vector<CPolygon*> first, second;
    if (isChecked(1498))
        a->intersectRegion(b, first, second);
    else
        clipLineByConvexRegion(*b, *a, first);
    set->clearSlicePieces();
    set->m_slicePieces.push_back(std::move(first));
    set->m_slicePieces.push_back(std::move(second));
    repaint();
}
