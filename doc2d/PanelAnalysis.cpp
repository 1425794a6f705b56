// The panel's line analyses: the panel gathers the parameters from its controls, hands them to the
// line set's analyses and shows the counts that come back.
#include <iostream>

#include "support/FileDialogs.h"
#include "support/Paths.h"
#include "support/PseudoColor.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/Mosk2DView.h"
#include "doc2d/PolygonRegionDlg.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"
#include "platform/core/Text.h"
#include "polygon/Polygon.h"

// Connects the panel's controls to the line-set analyses; each handler reads its parameters from
// the controls, or from the panel's stored fields, at click time.
void CDLG_2DSpline_Setting::registerAnalysis()
{
    // Edits that only store their value.
    onEditChange(1314, [this] { editFloat(1314, m_sampleLength); });
    // The filter length is read as an integer and stored as a float; text that editInt rejects
    // leaves the stored length unchanged.
    onEditChange(1323, [this] {
        int n = 0;
        if (editInt(1323, n))
            m_filterLength = static_cast<float>(n);
    });
    onEditChange(1310, [this] { editFloat(1310, m_offsetDist); });
    onEditChange(1313, [this] { editFloat(1313, m_divideThreshold); });
    onEditChange(1312, [this] { editFloat(1312, m_clusterScale); });
    onEditChange(1300, [this] { editFloat(1300, m_convergeThreshold); });
    onEditChange(1305, [this] { editFloat(1305, m_dragWeight); });
    // The junction gap is stored in the line set, so without lines this edit is not stored
    // anywhere.
    onEditChange(1347, [this] {
        if (lines())
            editFloat(1347, lines()->m_junctionGap);
    });

    // A button that needs lines and ends with a repaint.
    auto withLines = [this](int id, std::function<void(CMultiPolygon&)> action) {
        onClicked(id, [this, action] {
            if (lineCount() < 1)
                return;
            action(*lines());
            repaint();
        });
    };

    // m_keep is flipped and the check mark follows it; resampling passes it on as 1 or 0.
    onClicked(1094, [this] {
        m_keep = !m_keep;
        setCheck(1094, m_keep);
    });
    withLines(1298, [this](CMultiPolygon& set) { set.resampleUniformly(m_sampleLength, m_keep ? 1 : 0); });
    withLines(1322, [this](CMultiPolygon& set) {
        // Filtering changes the lines, so linesChanged runs and the document's pick is cleared
        // before the repaint.
        set.filterByLength(m_filterLength);
        linesChanged();
        if (m_pDoc)
            m_pDoc->clearPick();
    });
    withLines(1290, [this](CMultiPolygon& set) {
        // With a selection, only the hull of the selected lines is built; otherwise the set gets
        // the convex hull of all lines. The hull counts as valid and shown only when m_pHull is
        // set, and the show-hull check 1291 is then enabled and ticked.
        if (selectedCount() > 0)
            selection()->hullOfSelection();
        else
            set.setHull(set.convexHullOfLines(nullptr));
        set.m_hullValid = set.m_pHull != nullptr;
        set.m_showHull = set.m_hullValid;
        enableItem(1291, true);
        setCheck(1291, true);
    });
    // The show toggle does nothing until a hull is valid.
    withLines(1291, [](CMultiPolygon& set) {
        if (set.m_hullValid)
            set.m_showHull = !set.m_showHull;
    });
    withLines(1308, [this](CMultiPolygon& set) {
        set.makeOffsetTwins(m_offsetDist);
        // New offset twins are shown at once, and 1309 is ticked to match.
        m_seeOffsetTwins = true;
        setCheck(1309, true);
    });
    onClicked(1309, [this] {
        m_seeOffsetTwins = !m_seeOffsetTwins;
        setCheck(1309, m_seeOffsetTwins);
        // The flag and the check always flip, but they reach the lines only when there are any.
        if (lineCount() > 0)
            lines()->showOffsetTwins(m_seeOffsetTwins);
        repaint();
    });
    onClicked(1390, [this] {
        if (lines())
            lines()->togglePcaBoxes(false);
        repaint();
    });
    withLines(1342, [this](CMultiPolygon& set) {
        // Criterion 0 when 1378 is checked, 1 when 1379 is, and 2 otherwise.
        const int criterion = isChecked(1378) ? 0 : isChecked(1379) ? 1 : 2;
        set.divideLines(m_divideThreshold, criterion, isChecked(1382));
        linesChanged();
        if (m_pDoc)
            m_pDoc->clearPick();
    });
    withLines(1315, [this](CMultiPolygon& set) {
        // The scale is read from edit 1310 at click time, starting from m_offsetDist.
        float scale = m_offsetDist;
        editFloat(1310, scale);
        set.Dividing(scale);
        linesChanged();
        if (m_pDoc)
            m_pDoc->clearPick();
    });

    // "Condense".
    onClicked(1295, [this] { onKnnSwitch(); });
    // One attraction pass here; the next button runs thirty.
    onClicked(1299, [this] { onAttract(1); });
    onClicked(1301, [this] { onAttract(30); });
    onClicked(1303, [this] { m_fitPca = true; });
    onClicked(1304, [this] { m_fitPca = false; });
    withLines(1307, [this](CMultiPolygon& set) {
        set.GroupingAfterGathering();
        enableItem(1302, true);
        setCheck(1302, true);
    });

    // "Geometric Clustering".
    onClicked(1311, [this] { onClusterAll(); });
    onClicked(1320, [this] { onCluster2(); });
    // Top-level display (1321) and input-only display (1442) exclude each other: switching one on
    // switches the other off and clears its check.
    withLines(1321, [this](CMultiPolygon& set) {
        set.m_showTopLevel = !set.m_showTopLevel;
        setCheck(1321, set.m_showTopLevel);
        if (set.m_showTopLevel) {
            set.m_showInputOnly = false;
            setCheck(1442, false);
        }
    });
    withLines(1442, [this](CMultiPolygon& set) {
        set.m_showInputOnly = !set.m_showInputOnly;
        setCheck(1442, set.m_showInputOnly);
        if (set.m_showInputOnly) {
            set.m_showTopLevel = false;
            setCheck(1321, false);
        }
    });
    withLines(1302, [this](CMultiPolygon& set) {
        set.m_showGroupHulls = !set.m_showGroupHulls;
        setCheck(1302, set.m_showGroupHulls);
        // Without a view, the toggle is still stored, but the lines are not recoloured.
        if (m_pView)
            set.colorizeLines(m_pView->colorMap());
    });
    onClicked(1324, [this] {
        // Saving needs lines and a non-empty m_topLevelLines.
        if (lineCount() < 1 || lines()->m_topLevelLines.empty())
            return;
        std::string path;
        if (!saveFileDialog(path, "sply", "Save Simplified Polygons", g_dataRootFolder + "image_contours/", this))
            return;
        if (CMultiPolygon* set = lines())  // the document may have closed meanwhile
            set->saveSimplifiedPolygons(path.c_str());
    });

    // "CloseObject".
    withLines(1335, [this](CMultiPolygon& set) {
        // Starting values handed to the edit readers for the contour count, lambda, alpha and
        // maximum distance.
        int n = 1;
        double lambda = 0.001, alpha = 1.0, maxDist = 50.0;
        editInt(1339, n);
        editDouble(1338, lambda);
        editDouble(1337, alpha);
        editDouble(1340, maxDist);
        set.detectClosedContours(n, lambda, alpha, maxDist);
        setCheck(1336, true);
        set.m_showContours = true;
        // The contour count found is written back into the count edit.
        setEditInt(1339, set.m_contourNum);
    });
    withLines(1336, [this](CMultiPolygon& set) { set.m_showContours = isChecked(1336); });
    withLines(1341, [this](CMultiPolygon& set) { set.m_showContourVertices = isChecked(1341); });

    // Trace lines.
    withLines(1458, [](CMultiPolygon& set) { set.makeTraceLines(); });
    withLines(1460, [this](CMultiPolygon& set) { set.m_showTraceLines = isChecked(1460); });

    // "Junction".
    onClicked(1429, [this] {
        if (lines())
            lines()->m_crossJunctions = isChecked(1429);
    });
    withLines(1346, [this](CMultiPolygon& set) {
        // The gap is read from edit 1347 into the set. Detection gets the top-level lines when
        // there are any, and nullptr otherwise. The label shows how many line-end pairs came back.
        editFloat(1347, set.m_junctionGap);
        set.m_crossJunctions = isChecked(1429);
        set.detectJunctions(set.m_junctionGap, set.m_topLevelLines.empty() ? nullptr : &set.m_topLevelLines);
        setItemText(1363, platform::formatClassic("No.JuncPairs: %d", static_cast<int>(set.m_lineEnds.size())));
        enableItem(1345, true);
        setCheck(1345, set.m_showJunctions);
    });
    onClicked(1345, [this] {
        if (!lines())
            return;
        lines()->m_showJunctions = !lines()->m_showJunctions;
        setCheck(1345, lines()->m_showJunctions);
        repaint();
    });
    withLines(1356, [this](CMultiPolygon& set) {
        double radius = 15.0, angDiff = 20.0;
        editDouble(1355, radius);
        editDouble(1357, angDiff);
        set.fitSwitchmanDirections(radius, angDiff);
        editFloat(1347, set.m_junctionGap);
        // After the directions are fitted, the junctions are detected again, with nullptr in place
        // of the top-level lines.
        set.detectJunctions(set.m_junctionGap, nullptr);
        setItemText(1363, platform::formatClassic("No.JuncPairs: %d", static_cast<int>(set.m_lineEnds.size())));
    });
    withLines(1358, [this](CMultiPolygon& set) {
        double radius = 15.0;
        editDouble(1355, radius);
        // The label shows the count that matchEndPoints returns for the radius and the fixed
        // 270.0.
        setItemText(1363, platform::formatClassic("No.JuncPairs: %d", set.matchEndPoints(radius, 270.0)));
    });
}

// Edit 1250 is shared. With 1295 checked it holds the neighbour count K; unchecked, it holds the
// neighbour distance shown with two decimals.
void CDLG_2DSpline_Setting::onKnnSwitch()
{
    if (isChecked(1295)) {
        setItemText(1296, "K:");
        setEditInt(1250, m_neighbourCount);
    } else {
        setItemText(1296, "Dist:");
        setEditText(1250, "%0.2f", m_neighbourDist);
    }
}

void CDLG_2DSpline_Setting::onAttract(int passes)
{
    if (lineCount() < 1)
        return;
    // The edit is read into the count or the distance by the same check that onKnnSwitch uses to
    // label it.
    const bool knn = isChecked(1295);
    if (knn)
        editInt(1250, m_neighbourCount);
    else
        editFloat(1250, m_neighbourDist);
    for (int i = 0; i < passes; ++i)
        lines()->attractLines(knn, m_neighbourCount, m_neighbourDist, m_convergeThreshold, m_fitPca, m_dragWeight);
    // The count is written back after the passes, so the edit shows the value in use.
    if (knn)
        setEditInt(1250, m_neighbourCount);
    repaint();
}

void CDLG_2DSpline_Setting::onClusterAll()
{
    if (lineCount() < 1)
        return;
    CMultiPolygon& set = *lines();
    // The parameters are copied into the set before buildClusterHierarchy, which gets the filter
    // length truncated to an int.
    set.m_fitTolerance = m_divideThreshold;
    set.m_fitMerged = isChecked(1393);
    editFloat(1394, set.m_crossAngleLimit);
    editFloat(1397, set.m_mergeWeight);
    set.m_lenWeighted = isChecked(1326);
    set.buildClusterHierarchy(m_clusterScale, static_cast<int>(m_filterLength), isChecked(1325), 0);
    set.m_showTopLevel = true;
    setCheck(1321, true);
    // Filtering (1322) and resampling (1298) are disabled after clustering.
    enableItem(1322, false);
    enableItem(1298, false);
    enableItem(1325, true);
    enableItem(1302, true);
    setCheck(1302, set.m_showGroupHulls);
    if (m_pView)
        m_pView->colorMap().setType(7);
    m_colorize = true;
    setCheck(1084, true);
    set.m_colorize = true;
    if (m_pView)
        set.colorizeLines(m_pView->colorMap());
    // The set ends up showing input lines only, with top-level display off, even though
    // m_showTopLevel was set true above.
    set.m_showInputOnly = true;
    setCheck(1442, true);
    set.m_showTopLevel = false;
    setCheck(1321, false);
    repaint();
}

void CDLG_2DSpline_Setting::onCluster2()
{
    // Needs exactly two selected lines; the set's length ranges and search trees are rebuilt
    // before the pair is tested.
    if (selectedCount() != 2)
        return;
    CMultiPolygon& set = *lines();
    const int a = selection()->getSelectedIndex(0);
    const int b = selection()->getSelectedIndex(1);
    set.computeLineLengthRange(true);
    set.computeEdgeLengthRange(true);
    set.invalidateSearchTrees();
    set.buildSearchTrees(false);
    set.m_fitMerged = isChecked(1393);
    set.m_fitTolerance = m_divideThreshold;
    editFloat(1394, set.m_crossAngleLimit);
    // A pair that passes testLinePair is merged and the lines are refreshed; otherwise only the
    // pair's coverage is computed.
    if (set.testLinePair(a, b, m_clusterScale, true)) {
        set.mergeLinePair(a, b, m_clusterScale, true);
        linesChanged();
        if (m_pDoc)
            m_pDoc->clearPick();
    } else {
        std::cout << "InValid group.\n";
        set.computeLineCoverage(a, b, m_clusterScale, true);
    }
    repaint();
}
