// The panel's synthesis controls: initialisation, options, the re-run procedures' triggers,
// ">>", the guide curve, the connection modes, scripts and result files.
#include <algorithm>

#include <QGuiApplication>

#include "platform/core/MessageSink.h"
#include "platform/qt/BusyCursor.h"
#include "support/FileDialogs.h"
#include "support/Messages.h"
#include "support/Paths.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/Mosk2DView.h"
#include "doc2d/PanelGlobals.h"
#include "doc2d/PanelSynthesis.h"
#include "doc2d/PolygonRegionDlg.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "synthesis/InitRefusal.h"
#include "synthesis/ResultFiles.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

std::string scriptFolder()
{
    return g_dataRootFolder + "image_contours/";
}

// The analysis and the initialisation of a large outline may take a while: the wait cursor is
// shown meanwhile, and keys and clicks the user gave the frozen windows are dropped when the work
// is done, not delivered to whatever is focused then; the scope therefore ends when the panel and
// the view show the outcome.
class BusyCursor final : public platform::BusyCursor {
public:
    BusyCursor() : platform::BusyCursor(PendingInput::Drop) {}
};

}  // namespace

void CDLG_2DSpline_Setting::initSynthesisState()
{
    setOptionText(1516, "0.8");
    setOptionText(1587, "%0.3f", thin_portal_width_thred);
    setOptionText(1595, "%0.3f", center_align_thred);
    setOptionText(1597, "%0.3f", width_diff_thred);
    setOptionText(1532, "%0.2f", g_frameAlign);
    setCheck(1515, true);
    setCheck(1528, true);
    setSliderRange(1531, 0, 200);
    setSliderPos(1531, 0);
    setOptionText(1586, "1");
    setSliderRange(1585, 1, 70);
    setSliderPos(1585, 1);
    setOptionText(1658, "1");
    setSliderRange(1637, 0, 150);
    setSliderPos(1637, 0);
    enableItem(1637, false);
    for (int id : {1600, 1598, 1584})
        enableItem(id, true);
    setCheck(1598, true);
    setOptionText(1602, "%0.1f", mosk_jumpBound);
    setOptionText(1603, "8.0");
    setCheck(1605, true);
    setCheck(1630, true);
    setOptionText(1607, "0.9");
    setOptionText(1609, "0.0003");
    setOptionText(1645, "0.05");
    setOptionText(1523, "0.08");
    setOptionText(1662, std::to_string(g_dpCounterBound));
    setCheck(1659, true);
}

void CDLG_2DSpline_Setting::registerSynthesis()
{
    onClicked(1284, [this] { onInitSynthesis(); });
    onClicked(1509, [this] { onOutput(); });
    onClicked(1525, [this] {
        const bool wasOn = g_onCurve;
        g_onCurve = !g_onCurve;
        if (wasOn) {
            g_closedRing = false;
            setCheck(1631, false);
        }
        g_seamless = true;
    });
    onClicked(1533, [this] {
        if (!g_onCurve || !lines())
            return;
        g_notLoopy = !isChecked(1533);
        if (!isChecked(1533)) {
            g_closedRing = false;
            setCheck(1631, false);
        }
        if (g_synthing) {
            synthesisDrivers().synthesizeForTarget(*lines(), m_pDoc->drawing(), 1);
            repaint();
        }
    });
    onClicked(1631, [this] {
        g_closedRing = isChecked(1631);
        if (g_onCurve && !g_notLoopy && g_synthing && lines()) {
            synthesisDrivers().synthesizeForTarget(*lines(), m_pDoc->drawing(), 0);
            repaint();
        }
    });
    onClicked(1537, [this] {
        if (!g_onCurve)
            return;
        onAddPolygons();
        if (g_polygonsAdded && lineCount() > 0) {
            lines()->synthesis().setGuideCurve(lines()->getLine(lineCount() - 1));
            synthesisDrivers().synthesizeForTarget(*lines(), nullptr, 1);
        }
        repaint();
    });
    onClicked(1541, [this] { onDelCurve(); });
    onClicked(1542, [this] {
        if (!g_onCurve || selectedCount() < 1)
            return;
        CPolygon* line = selection()->getSelectedLine(0);
        if (!line)
            return;
        lines()->synthesis().setGuideCurve(line);
        synthesisDrivers().synthesizeForTarget(*lines(), nullptr, 1);
        repaint();
    });
    onClicked(1596, [this] { onAuto(); });
    onClicked(1659, [this] { onAuto(); });
    onEditChange(1523, [this] { onChangeAutoCor(); });
    onClicked(1604, [this] { onNext(); });
    onClicked(1584, [this] { onConnectionMode(0); });
    onClicked(1598, [this] { onConnectionMode(1); });
    onClicked(1600, [this] { onConnectionMode(2); });
    onClicked(1570, [this] {
        if (!lines())
            return;
        lines()->initAllPieceMergeCost();
        if (g_synthing)
            rerunA(1);
    });
    onClicked(1588, [this] {
        g_uniformSlicing = isChecked(1588);
        enableItem(1474, g_uniformSlicing);
    });
    onClicked(1477, [this] {
        g_seamless = isChecked(1477);
        if (!g_synthing || !lines())
            return;
        if (g_seamless) {
            bend();
        } else {
            lines()->restoreAllPieceShapes();
            repaint();
        }
    });
    onClicked(1605, [this] {
        g_fairing = isChecked(1605);
        if (!lines())
            return;
        if (!g_fairing && lines()->hasSynthesis()) {
            SynthesisContext& c = lines()->synthesis();
            if (g_connectionMode == 1)
                c.m_Slidings = c.m_SavedSlidings;
            else if (g_connectionMode == 2)
                c.m_DictateOffsets = c.m_SavedDictateOffsets;
        }
        bend();
    });
    onEditChange(1607, [this] {
        if (!editFloat(1607, g_lockWeight) || g_connectionMode != 2 || !lines())
            return;
        if (lines()->synthesis().deformsAfterSynthesis())
            synthesisDrivers().updateDeformation(*lines());
        if (g_onCurve)
            synthesisDrivers().synthesizeForTarget(*lines(), m_pDoc->drawing(), 1);
        repaint();
    });
    onClicked(1480, [this] {
        g_noBrokenPiece = isChecked(1480);
        if (g_brokenPieceCount == 0 || !lines())
            return;
        if (g_onCurve)
            synthesisDrivers().synthesizeForTarget(*lines(), m_pDoc->drawing(), 1);
        else
            synthesisDrivers().synthesizeAllCagesAndDeform(*lines());
        repaint();
    });
    onClicked(1521, [this] {
        g_singleObject = isChecked(1521);
        if (!lines() || !m_pView)
            return;
        if (m_pView->m_editMode == CMosk_2Dview::kModeSynthesis || m_pView->m_editMode == CMosk_2Dview::kModePut) {
            rerunB(1);
        } else if (g_onCurve) {
            synthesisDrivers().synthesizeForTarget(*lines(), m_pDoc->drawing(), 1);
            repaint();
        }
    });
    onClicked(1522, [this] {
        g_reverseSynthesis = isChecked(1522);
        if (!lines())
            return;
        SynthesisDrivers& d = synthesisDrivers();
        if (g_singleObject) {
            d.synthesizeSingleObjectAllCages(*lines());
        } else {
            d.synthesizeAllCages(*lines(), 1);
            if (lines()->synthesis().deformsAfterSynthesis())
                d.updateDeformation(*lines());
        }
        if (g_onCurve)
            d.synthesizeForTarget(*lines(), m_pDoc->drawing(), 1);
        repaint();
    });
    onClicked(1520, [this] { onPut(); });
    onClicked(1527, [this] {
        g_linearRotation = 0;
        repaint();
    });
    onClicked(1528, [this] {
        g_linearRotation = 1;
        repaint();
    });
    onClicked(1488, [this] {
        m_endpointsDeform = isChecked(1488);
        m_movingSlicing = false;
        if (m_pView) {
            m_pView->m_endpointsDeform = m_endpointsDeform;
            m_pView->m_movingSlicing = false;
        }
        setCheck(1485, false);
    });
    onClicked(1490, [this] {
        if (lines())
            lines()->synthesis().m_freeDrag = isChecked(1490);
    });
    onClicked(1624, [this] { onDumpRawPiece(); });
    onClicked(1663, [this] {
        std::string path;
        if (openFileDialog(path, "script", "Load Synth Parameter Script", scriptFolder(), this))
            loadSynthParameterScript(path.c_str());
    });
    onClicked(1664, [this] {
        std::string path;
        if (saveFileDialog(path, "script", "Save Synth Parameter Script", scriptFolder(), this))
            saveSynthParameterScript(path.c_str());
    });
    onClicked(1590, [this] {
        if (lineCount() == 0) {
            repaint();
            return;
        }
        BusyCursor busy;
        lines()->analyzeResizableParts();
        repaint();
    });
}

void CDLG_2DSpline_Setting::onInitSynthesis()
{
    CMultiPolygon* set = lines();
    if (!set || set->getLineNum() < 1) {
        showWarningMessage("Init synthesis: there is no shape to synthesize. Open or draw a closed outline first.");
        return;
    }
    // A shape that cannot be synthesized is named before it is analysed: the analysis of a shape
    // too large would refuse its raster in terms of the raster alone, and go on. The size it
    // advises is one Init takes with the "#Slice:" count typed.
    int typedSliceNum = set->synthesis().m_sliceNum;
    if (g_uniformSlicing)
        editInt(1474, typedSliceNum);
    if (const std::string defect = initSynthesisShapeRefusal(*set, typedSliceNum); !defect.empty()) {
        showWarningMessage("%s", defect.c_str());
        return;
    }
    // The model is built anew: a result synthesized from the old one and never written goes with
    // it unless the user lets it (asked before anything changes, kept on No).
    CMosk_2Ddoc::ResultMayGo mayGo;
    if (m_pDoc && !(mayGo = m_pDoc->letUnwrittenResultGo("Init synthesis")))
        return;
    // One box for the whole gesture, whatever the analysis and the initialisation raise.
    MessageCollector messages("Init synthesis");
    BusyCursor busy;
    SynthesisContext& S = set->synthesis();
    // A refused initialisation leaves the count, the view and the options as they were.
    const int sliceNumBefore = S.m_sliceNum;
    set->analyzeResizableParts();
    const int stripSliceNum = S.m_sliceNum;
    if (g_uniformSlicing) {
        int n = 0;
        if (editInt(1474, n))
            S.m_sliceNum = n;
    }
    if (!set->initSynthesis()) {
        S.m_sliceNum = sliceNumBefore;
        if (m_pView)
            m_pView->handTransformOn();  // the analysis drew the set in the identity view
        repaint();
        return;
    }
    if (m_pDoc)
        m_pDoc->modelRebuilt();
    if (m_pView)
        m_pView->m_editMode = CMosk_2Dview::kModeSynthesis;
    // The clicks drag the graph's nodes now: no drawing tool is ticked any more.
    selectToolRadio(CMosk_2Dview::kModeSynthesis);
    if (!g_uniformSlicing)
        setEditInt(1474, stripSliceNum);
    // The analysis above drew the set in the identity view: the lines and the new cages and
    // pieces go back to the view's zoom and origin before anything is painted.
    if (m_pView)
        m_pView->handTransformOn();
    setItemText(1589, "0.05");
    if (m_pView)
        m_pView->m_showCurve = false;
    m_showCurve = false;
    setCheck(1081, false);
    g_showAuxData = true;
    publishOptions();  // "auxdata" shows the option in force
    repaint();
}

bool CDLG_2DSpline_Setting::onNext()
{
    flushRerun();
    CMultiPolygon* set = lines();
    if (!set)
        return false;
    SynthesisDrivers& d = synthesisDrivers();
    const std::vector<int> before = firstCagePath(*set);
    for (int step = 0; step < 30 && firstCagePath(*set) == before; ++step) {
        g_autoCor += g_autoCorStep;
        d.synthesizeAllCages(*set, 1);
    }
    g_autoCorEditEnabled = false;
    setEditText(1523, "%0.5f", g_autoCor);
    g_autoCorEditEnabled = true;  // the edit's notification showed the value in every panel
    if (g_onCurve)
        d.synthesizeForTarget(*set, m_pDoc->drawing(), 0);
    else if (set->synthesis().deformsAfterSynthesis())
        d.updateDeformation(*set);
    repaint();
    m_resultChanged = firstCagePath(*set) != before;
    return m_resultChanged;
}

void CDLG_2DSpline_Setting::onChangeAutoCor()
{
    if (!g_autoCorEditEnabled)
        return;
    if (editFloat(1523, g_autoCor))
        requestRerun(Rerun::B1);
}

void CDLG_2DSpline_Setting::onConnectionMode(int mode)
{
    g_connectionMode = mode;
    switch (mode) {
        case 0:
            enableItem(1618, true);
            enableItem(1619, true);
            g_centerAlignCounted = true;
            g_widthDiffCounted = true;
            setCheck(1618, true);
            setCheck(1619, true);
            break;
        case 1:
            g_centerAlignCounted = false;
            g_widthDiffCounted = false;
            enableItem(1618, false);
            enableItem(1619, false);
            break;
        default:
            enableItem(1618, true);
            enableItem(1619, true);
            g_centerAlignCounted = false;
            g_widthDiffCounted = true;
            setCheck(1618, false);
            setCheck(1619, true);
            break;
    }
}

void CDLG_2DSpline_Setting::onAuto()
{
    g_autoComponents = isChecked(1596);
    g_autoHoles = isChecked(1659);
    enableItem(1586, !g_autoComponents);
    enableItem(1585, !g_autoComponents);
    enableItem(1658, !g_autoHoles);
    enableItem(1637, !g_autoHoles);
    if (g_synthing && (g_autoComponents || g_autoHoles))
        rerunA(0);
}

void CDLG_2DSpline_Setting::onPut()
{
    CMultiPolygon* set = lines();
    if (!set || !m_pView)
        return;
    SynthesisDrivers& d = synthesisDrivers();
    if (m_pView->m_editMode == CMosk_2Dview::kModePut) {
        d.clearSlotMaps(*set);
        if (g_singleObject) {
            d.synthesizeSingleObjectAllCages(*set);
        } else {
            d.synthesizeAllCages(*set, 1);
            if (set->synthesis().deformsAfterSynthesis())
                d.updateDeformation(*set);
        }
        if (g_onCurve) {
            m_pView->m_editMode = CMosk_2Dview::kModeDrawCurve;
            d.synthesizeForTarget(*set, m_pDoc->drawing(), 1);
        } else {
            m_pView->m_editMode = CMosk_2Dview::kModeSynthesis;
        }
    } else {
        m_pView->m_editMode = CMosk_2Dview::kModePut;
    }
    // The tool buttons tick the tool the clicks use now: "draw curve" when the result goes back to
    // following the drawn target, none while they place the result's pieces or drag the graph.
    selectToolRadio(m_pView->m_editMode);
    g_putMode = isChecked(1520);
    repaint();
}

void CDLG_2DSpline_Setting::onDelCurve()
{
    CMultiPolygon* set = lines();
    if (!set || set->getLineNum() < 1)
        return;
    // Only the guide curve goes, and only when it is a line of this set.
    SynthesisContext& S = set->synthesis();
    const auto it = std::find(set->m_lines.begin(), set->m_lines.end(), S.m_guideCurve);
    if (S.m_guideCurve && it != set->m_lines.end()) {
        selection()->clearSelection();
        set->removeLine(static_cast<int>(it - set->m_lines.begin()), false);
        if (m_pDoc)
            m_pDoc->validatePick();
    }
    S.setGuideCurve(nullptr);
    linesChanged();
    repaintBoth();
}

bool CDLG_2DSpline_Setting::confirmResultToWrite(CMultiPolygon& set)
{
    // Questions about writing a doubtful result: No, the default, writes nothing, so that Return
    // pressed out of habit leaves the files as they are.
    auto writeAnyway = [](const std::string& text) {
        return platform::messageSink().show(platform::MessageKind::QuestionDefaultNo, platform::applicationTitle(),
                                            text) == platform::kYes;
    };
    // At a length where no chain was found the assembly would be the last chain deformed to it;
    // polygons that it makes cross are named with it.
    if (set.hasSynthesis() && set.synthesis().keepsAnEarlierChain()) {
        const std::string crossing = resultRecordsCrossing(set);
        if (!writeAnyway("No assembly of the shape was found at its current length: the file would hold the last "
                         "chain found, squeezed or stretched to this length" +
                         (crossing.empty() ? std::string() : ", and " + crossing) + ". Write it anyway?"))
            return false;
    }
    // A result the shape reader would refuse is asked about before it can replace a file, as the
    // write would find it.
    const std::string refused = resultRecordsRefused(set);
    return refused.empty() ||
           writeAnyway("The file would hold a shape that \"Init synthesis\" refuses: " + refused + ". Write it anyway?");
}

void CDLG_2DSpline_Setting::onOutput()
{
    CMultiPolygon* set = lines();
    if (!set || set->getLineNum() < 1) {
        // No file dialog for nothing: the user learns why nothing is written.
        showInfoMessage("There is nothing to write: the document holds no shape. Open or draw a shape, press "
                        "\"Init synthesis\" and drag a handle first.");
        return;
    }
    // Lines never synthesized have no result either: the file would hold no polygon.
    if (!hasSynthesisModel(*set)) {
        showInfoMessage("There is nothing to write: the shape has not been synthesized. Press \"Init synthesis\" "
                        "and drag a handle first.");
        return;
    }
    // A model in which no chain was found has no result to write: said before a name is asked for.
    if (modelWithoutChain(*set)) {
        showErrorMessage("%s", modelWithoutChainText("\"output\"", std::string()).c_str());
        return;
    }
    if (!confirmResultToWrite(*set))
        return;
    std::string path;
    // The document may have closed while the dialog was open: the set is taken again.
    if (saveFileDialog(path, "sply", "Save Polygons", scriptFolder(), this) && (set = lines())) {
        platform::BusyCursor busy;
        if (synthesisDrivers().writeResultPolygonsFile(*set, path, 0) && m_pDoc)
            m_pDoc->markResultWritten();
    }
    update();
}

void CDLG_2DSpline_Setting::onDumpRawPiece()
{
    CMultiPolygon* set = lines();
    if (!set || !hasSynthesisModel(*set)) {
        showInfoMessage("There are no pieces to dump: run \"Init synthesis\" first.");
        return;
    }
    g_dumpByRegion = isChecked(1498);
    std::string path;
    if (saveFileDialog(path, "sply", "Save Polygons", scriptFolder(), this) && (set = lines())) {
        platform::BusyCursor busy;
        synthesisDrivers().writePolygonsFile(*set, path);
    }
    update();
}
