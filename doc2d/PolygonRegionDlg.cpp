#include "doc2d/PolygonRegionDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>

#include "support/Messages.h"
#include "doc2d/Doc2DGlobals.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/Mosk2DView.h"
#include "doc2d/PanelGlobals.h"
#include "doc2d/PanelOptions.h"
#include "doc2d/PanelSynthesis.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"
#include "platform/core/Text.h"
#include "platform/qt/Accelerators.h"
#include "platform/qt/ModifierKeys.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "res/Resources.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

const platform::DialogTemplate& panelTemplate()
{
    static const platform::DialogTemplate empty;
    const platform::DialogTemplate* t = res::dialogTemplate(res::IDD_POLYGON_REGION);
    return t ? *t : empty;
}

using R = CDLG_2DSpline_Setting::Rerun;

// The panel's window: its size, its distance from the top of the screen, and the column of places
// that panels of further documents take, each a title bar lower.
constexpr int kPanelWidth = 268;
constexpr int kPanelHeight = 480;
constexpr int kPanelTop = 74;
constexpr int kPanelStep = 24;
constexpr int kPanelSlots = 16;

// The sliders whose scrolls the panel handles.
constexpr int kSliders[] = {1093, 1350, 1351, 1361, 1362, 1439, 1459, 1531, 1585, 1637};

bool leftCtrlHeld(Qt::KeyboardModifiers modifiers)
{
    return platform::sideHeld(platform::VK_LCONTROL, platform::VK_RCONTROL, modifiers.testFlag(Qt::ControlModifier));
}

bool rightShiftHeld(Qt::KeyboardModifiers modifiers)
{
    return platform::sideHeld(platform::VK_RSHIFT, platform::VK_LSHIFT, modifiers.testFlag(Qt::ShiftModifier));
}

// Every panel of the run (one per 2D view that has opened it).
std::vector<CDLG_2DSpline_Setting*>& openPanels()
{
    static std::vector<CDLG_2DSpline_Setting*> panels;
    return panels;
}

// The option edits whose handlers are not rows of the option table.
const std::vector<PanelOption>& otherOptionEdits()
{
    static const std::vector<PanelOption> edits = {
        {1523, &g_autoCor, R::None},
        {1607, &g_lockWeight, R::None},
    };
    return edits;
}

// The shortest text with at least one decimal that reads back as `value` (as a float when
// `single`).
std::string optionText(double value, bool single)
{
    for (int decimals = 1; decimals <= (single ? 9 : 17); ++decimals) {
        const std::string text = platform::formatClassic("%.*f", decimals, value);
        double back = 0.0;
        if (platform::parseDouble(text, back) &&
            (single ? static_cast<float>(back) == static_cast<float>(value) : back == value))
            return text;
    }
    return platform::formatClassic(single ? "%.9g" : "%.17g", value);
}

}  // namespace

const std::vector<PanelOption>& panelOptions()
{
    static const std::vector<PanelOption> table = {
        // Edits.
        {1602, &mosk_jumpBound, R::None},
        {1662, &g_dpCounterBound, R::None},
        {1516, &smoothWt, R::None},
        {1595, &center_align_thred, R::None},
        {1597, &width_diff_thred, R::None},
        {1587, &thin_portal_width_thred, R::None},
        {1603, &g_stripLength, R::None},
        {1645, &g_sliceFilterRatio, R::None},
        {1532, &g_frameAlign, R::Bend},
        {1589, &g_offsetRatio, R::None},
        {1543, &g_autoCorUpperBound, R::None},
        {1609, &g_autoCorStep, R::None},
        {1586, &g_targetComponents, R::A0},
        {1658, &g_targetHoles, R::A0},
        {1198, &g_triangleMaxArea, R::None},
        {1650, &g_regularPolygonDegrees, R::None},
        // Check boxes.
        {1493, &g_showResultRegion, R::Repaint},
        {1481, &g_showAuxData, R::Repaint},
        {1508, &g_showResultHandle, R::Repaint},
        {1492, &g_showResultContour, R::Repaint},
        {1540, &g_editGuideCurve, R::None},
        {1618, &g_centerAlignCounted, R::None},
        {1619, &g_widthDiffCounted, R::None},
        {1515, &g_resample, R::None},
        {1612, &g_synthing, R::None},
        {1628, &g_gapGroup, R::None},
        {1643, &g_handleSlice, R::None},
        {1630, &g_unifiedSliceCost, R::None},
        {1580, &g_largeTable, R::None},
        {1576, &g_outTo2d, R::None},
        {1577, &g_outTo3d, R::None},
        {1529, &g_reunifyLocalFrame, R::Repaint},
        {1530, &g_useFitDirection, R::Repaint},
        {1623, &g_savePieceByPiece, R::None},
        {1504, &g_triangleConstrained, R::None},
    };
    return table;
}

CDLG_2DSpline_Setting::CDLG_2DSpline_Setting(CMosk_2Dview* view, QWidget* owner)
    : platform::TemplateDialog(panelTemplate(), owner), m_pView(view)
{
    setModal(false);
    platform::keepAboveOwner(this, owner);
    m_rerunTimer.setSingleShot(true);
    m_rerunTimer.setInterval(0);
    m_showActivationExpiry.setSingleShot(true);
    m_showActivationExpiry.setInterval(kShowActivationGraceMs);
    QObject::connect(&m_showActivationExpiry, &QTimer::timeout, this, [this] { m_showActivationDue = false; });
    QObject::connect(&m_rerunTimer, &QTimer::timeout, this, [this] {
        HandlerScope scope(this);
        flushRerun();
    });

    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    for (int id : kSliders) {
        onScroll(id, [this, id](int code, int) { OnHScroll(code, id); });
        if (auto* s = qobject_cast<QSlider*>(item(id)))
            QObject::connect(s, &QSlider::sliderPressed, this, [this, s] { m_synthesizedSliderValue = s->value(); });
    }
    registerControlTable();
    registerLineCommands();
    registerAnalysis();
    registerSynthesis();
    registerGeometry();
    registerOptionEcho();
    installRecordSteps();
    openPanels().push_back(this);
}

void CDLG_2DSpline_Setting::release()
{
    if (m_released)
        return;
    if (m_handlerDepth == 0) {
        delete this;
        return;
    }
    // Inside a handler: nothing of the view or the document is reached any more, and the
    // outermost handler scope lets the panel go.
    m_released = true;
    m_rerunTimer.stop();
    m_pendingReruns.clear();
    std::vector<CDLG_2DSpline_Setting*>& panels = openPanels();
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
    m_pBoundary = nullptr;
    m_holes.clear();
    m_pView = nullptr;
    m_pDoc = nullptr;
    hide();
}

CDLG_2DSpline_Setting::HandlerScope::HandlerScope(CDLG_2DSpline_Setting* panel) : m_panel(panel)
{
    ++m_panel->m_handlerDepth;
}

CDLG_2DSpline_Setting::HandlerScope::~HandlerScope()
{
    if (--m_panel->m_handlerDepth == 0 && m_panel->m_released)
        m_panel->deleteLater();
}

void CDLG_2DSpline_Setting::onClicked(int id, std::function<void()> handler)
{
    platform::TemplateDialog::onClicked(id, [this, handler = std::move(handler)] {
        HandlerScope scope(this);
        handler();
    });
}

void CDLG_2DSpline_Setting::onEditChange(int id, std::function<void()> handler)
{
    platform::TemplateDialog::onEditChange(id, [this, handler = std::move(handler)] {
        HandlerScope scope(this);
        handler();
    });
}

void CDLG_2DSpline_Setting::onScroll(int id, std::function<void(int code, int position)> handler)
{
    platform::TemplateDialog::onScroll(id, [this, handler = std::move(handler)](int code, int position) {
        HandlerScope scope(this);
        handler(code, position);
    });
}

CDLG_2DSpline_Setting::~CDLG_2DSpline_Setting()
{
    std::vector<CDLG_2DSpline_Setting*>& panels = openPanels();
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
    m_rerunTimer.stop();
    if (m_pView && m_pView->m_recordSteps.complete())
        m_pView->m_recordSteps = RecordResultsSteps{};
}

void CDLG_2DSpline_Setting::registerControlTable()
{
    for (const PanelOption& option : panelOptions()) {
        const int id = option.id;
        const R rerun = option.rerun;
        if (qobject_cast<QLineEdit*>(item(id))) {
            onEditChange(id, [this, id, rerun, variable = option.variable] {
                bool ok = false;
                if (float* const* f = std::get_if<float*>(&variable))
                    ok = editFloat(id, **f);
                else if (double* const* d = std::get_if<double*>(&variable))
                    ok = editDouble(id, **d);
                else if (int* const* i = std::get_if<int*>(&variable))
                    ok = editInt(id, **i);
                if (ok)
                    requestRerun(rerun);
            });
        } else {
            onClicked(id, [this, id, rerun, variable = option.variable] {
                if (bool* const* b = std::get_if<bool*>(&variable))
                    **b = isChecked(id);
                requestRerun(rerun);
            });
        }
    }
}

void CDLG_2DSpline_Setting::registerOptionEcho()
{
    std::vector<int> edits, buttons;
    for (const std::vector<PanelOption>* list : {&panelOptions(), &otherOptionEdits()})
        for (const PanelOption& option : *list)
            (qobject_cast<QLineEdit*>(item(option.id)) ? edits : buttons).push_back(option.id);
    // The boxes and radios of the synthesis controls and "load scrpt". ("Load", "Init synthesis"
    // and ">>", which other windows run too, tell the panels themselves.)
    for (int id :
         {1525, 1533, 1631, 1477, 1605, 1480, 1521, 1522, 1520, 1527, 1528, 1584, 1598, 1600, 1596, 1659, 1588, 1663})
        buttons.push_back(id);
    // Registered after the handlers of the controls, so they run after them.
    for (int id : edits)
        onEditChange(id, [this, id] { publishOptions(id); });
    for (int id : buttons)
        onClicked(id, [this, id] { publishOptions(id); });
}

void CDLG_2DSpline_Setting::installRecordSteps()
{
    if (!m_pView)
        return;
    RecordResultsSteps steps;
    steps.loopCount = [this] {
        HandlerScope scope(this);
        DoDataExchange(true);
        return m_screenShotLoops;
    };
    steps.nextResult = [this] {
        HandlerScope scope(this);
        return onNext();
    };
    steps.repetitionWeight = [] { return static_cast<double>(g_autoCor); };
    steps.confirmResult = [this] {
        HandlerScope scope(this);
        CMultiPolygon* set = lines();
        return set && confirmResultToWrite(*set);
    };
    steps.writeResult = [this](const std::string& path) {
        CMultiPolygon* set = lines();
        const bool written = set && synthesisDrivers().writeResultPolygonsFile &&
                             synthesisDrivers().writeResultPolygonsFile(*set, path, 0);
        if (written && m_pDoc)
            m_pDoc->markResultWritten();
        return written;
    };
    m_pView->m_recordSteps = steps;
}

// ---- window

void CDLG_2DSpline_Setting::onInitDialog()
{
    m_pDoc = m_pView ? m_pView->document() : nullptr;
    updateTitle();
    m_initialising = true;
    initialState();
    m_initialising = false;
    DoDataExchange(false);
    // Beside the drawing, wide enough for the title. Panels of other documents keep their places:
    // a new one opens a title bar below the last one in the column, so that every title stays
    // readable (the places asked for: a window manager moves windows by its frame).
    const QSize size(platform::titleFitWidth(this, windowTitle(), kPanelWidth), kPanelHeight);
    const QPoint first = platform::placeBesideOwner(parentWidget(), size, kPanelTop);
    auto taken = [this](int slot) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* panel = dynamic_cast<CDLG_2DSpline_Setting*>(w);
                panel && panel != this && (panel->isVisible() || panel->m_hiddenFor3D) &&
                panel->property("qmPanelSlot").toInt() == slot)
                return true;
        return false;
    };
    // As many places as the screen's height holds.
    int places = kPanelSlots;
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        places = std::clamp((area.bottom() + 1 - size.height() - first.y()) / kPanelStep + 1, 1, kPanelSlots);
    }
    int slot = 0;
    while (slot < places && taken(slot))
        ++slot;
    if (slot == places)
        slot = 0;
    setProperty("qmPanelSlot", slot);
    move(first + QPoint(0, slot * kPanelStep));
    // The user may widen the panel to reach the controls right of its first column.
    resize(size);
    m_titleWidth = size.width();
    // The panel opens in "Pick", and its tool buttons say so: none of the drawing tools is ticked
    // (a tick left from the mode before would promise a tool that the clicks do not draw with).
    if (m_pView)
        m_pView->m_editMode = CMosk_2Dview::kModePick;
    selectToolRadio(0);
}

void CDLG_2DSpline_Setting::updateTitle()
{
    QString title = QStringLiteral("Polygon and Region");
    if (m_pDoc && !m_pDoc->GetTitle().empty())
        title += QStringLiteral(" - ") + QString::fromStdString(m_pDoc->GetTitle());
    setWindowTitle(title);
    // A placed panel takes the width of the new name, keeping its right edge; one the user has
    // resized keeps its size, unless the name needs more.
    if (property("qmPanelSlot").isValid()) {
        const int w = platform::titleFitWidth(this, title, kPanelWidth);
        const bool resizedByUser = width() != m_titleWidth;
        if (w != width() && (!resizedByUser || w > width())) {
            const int right = x() + width();
            resize(w, height());
            move(right - w, y());
            m_titleWidth = w;
        }
    }
}

void CDLG_2DSpline_Setting::showEvent(QShowEvent* event)
{
    platform::TemplateDialog::showEvent(event);  // the first show initialises the panel
    m_hiddenFor3D = false;
    m_showActivationDue = true;
    // The grace counts from the program's return to its event loop: the work that follows a show
    // (a document opening, a large drawing laid out) holds the window system's answer back.
    m_showActivationExpiry.stop();
    QTimer::singleShot(0, this, [this] {
        if (m_showActivationDue)
            m_showActivationExpiry.start();
    });
    showOptionsInForce();
    panelPlaceChanged();
}

void CDLG_2DSpline_Setting::hideEvent(QHideEvent* event)
{
    platform::TemplateDialog::hideEvent(event);
    m_showActivationDue = false;
    m_showActivationExpiry.stop();
    panelPlaceChanged();
}

void CDLG_2DSpline_Setting::moveEvent(QMoveEvent* event)
{
    platform::TemplateDialog::moveEvent(event);
    panelPlaceChanged();
}

void CDLG_2DSpline_Setting::resizeEvent(QResizeEvent* event)
{
    platform::TemplateDialog::resizeEvent(event);
    panelPlaceChanged();
}

void CDLG_2DSpline_Setting::panelPlaceChanged()
{
    // The drawings kept fitted move out from under the panels, once for all the moves of a turn
    // of the event loop (a window manager places a panel in several steps).
    static bool pending = false;
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(0, qApp, [] {
        pending = false;
        CMosk_2Dview::refitKeptViews();
    });
}

void CDLG_2DSpline_Setting::giveWayToA3DWindow(bool a3DWindowActive, CDLG_2DSpline_Setting* front)
{
    // A copy: a panel's show or hide runs the handlers of other windows.
    const std::vector<CDLG_2DSpline_Setting*> panels(openPanels());
    if (a3DWindowActive) {
        for (CDLG_2DSpline_Setting* panel : panels)
            if (panel->isVisible()) {
                panel->hide();
                panel->m_hiddenFor3D = true;
            }
        return;
    }
    auto comeBack = [](CDLG_2DSpline_Setting* panel) {
        if (!panel->m_hiddenFor3D)
            return;
        panel->m_hiddenFor3D = false;
        panel->show();
        platform::raiseWindow(panel);
    };
    for (CDLG_2DSpline_Setting* panel : panels)
        if (panel != front)
            comeBack(panel);
    if (front && std::find(panels.begin(), panels.end(), front) != panels.end())
        comeBack(front);
}

bool CDLG_2DSpline_Setting::takeActivationOfItsShow()
{
    const bool due = m_showActivationDue;
    m_showActivationDue = false;
    m_showActivationExpiry.stop();
    return due;
}

void CDLG_2DSpline_Setting::publishOptions(int changedId)
{
    if (!m_initialising)
        showOptionsInPanels(this, changedId);
}

void CDLG_2DSpline_Setting::showOptionsInEveryPanel()
{
    showOptionsInPanels(nullptr, 0);
}

void CDLG_2DSpline_Setting::showOptionsInPanels(const CDLG_2DSpline_Setting* source, int changedId)
{
    // A copy: a panel may go while the others are shown the values. A panel still setting itself
    // up shows them when it is done.
    for (CDLG_2DSpline_Setting* panel : std::vector<CDLG_2DSpline_Setting*>(openPanels()))
        if (!panel->m_initialising)
            panel->showOptionsInForce(panel == source ? changedId : 0);
}

void CDLG_2DSpline_Setting::showOptionsInForce(int keepId)
{
    // An edit keeps a text that reads as the value in force (the user's own way of writing it).
    for (const std::vector<PanelOption>* list : {&panelOptions(), &otherOptionEdits()}) {
        for (const PanelOption& option : *list) {
            if (option.id == keepId || !qobject_cast<QLineEdit*>(item(option.id)))
                continue;
            if (const float* const* f = std::get_if<float*>(&option.variable)) {
                float shown = 0.0f;
                if (!editFloat(option.id, shown) || shown != **f)
                    showEditText(option.id, optionText(**f, true));
            } else if (const double* const* d = std::get_if<double*>(&option.variable)) {
                double shown = 0.0;
                if (!editDouble(option.id, shown) || shown != **d)
                    showEditText(option.id, optionText(**d, false));
            } else if (const int* const* i = std::get_if<int*>(&option.variable)) {
                int shown = 0;
                if (!editInt(option.id, shown) || shown != **i)
                    showEditText(option.id, std::to_string(**i));
            }
        }
    }
    // The sliders of "autoCor*", "#part*" and "#hole*".
    auto place = [this, keepId](int id, double position) {
        auto* s = qobject_cast<QSlider*>(item(id));
        if (!s || id == keepId || !std::isfinite(position))
            return;
        const int pos = static_cast<int>(std::lround(std::clamp(position, double(s->minimum()), double(s->maximum()))));
        if (s->value() != pos)
            setSliderPos(id, pos);
    };
    if (auto* s = qobject_cast<QSlider*>(item(1531)); s && g_autoCorUpperBound != 0.0f)
        place(1531, static_cast<double>(g_autoCor) / g_autoCorUpperBound * s->maximum());
    place(1585, g_targetComponents);
    place(1637, g_targetHoles);

    for (const PanelOption& option : panelOptions())
        if (bool* const* b = std::get_if<bool*>(&option.variable))
            setCheck(option.id, **b);
    const std::pair<int, bool> boxes[] = {
        {1525, g_onCurve},         {1533, !g_notLoopy},       {1631, g_closedRing},
        {1477, g_seamless},        {1605, g_fairing},         {1480, g_noBrokenPiece},
        {1521, g_singleObject},    {1522, g_reverseSynthesis}, {1520, g_putMode},
        {1527, g_linearRotation == 0}, {1528, g_linearRotation == 1}, {1584, g_connectionMode == 0},
        {1598, g_connectionMode == 1}, {1600, g_connectionMode == 2},
    };
    const int shownMode = isChecked(1584) ? 0 : isChecked(1598) ? 1 : isChecked(1600) ? 2 : -1;
    for (const auto& [id, on] : boxes)
        setCheck(id, on);
    // A mode that changes takes the two counted-cost boxes with it, as its radio does.
    if (shownMode != g_connectionMode) {
        enableItem(1618, g_connectionMode != 1);
        enableItem(1619, g_connectionMode != 1);
    }
    // A box that turns over here takes the controls it governs with it, as a click on it does.
    auto follow = [this](int id, bool on, std::initializer_list<int> governed, bool enabledWhenOn) {
        if (isChecked(id) == on)
            return;
        setCheck(id, on);
        for (int g : governed)
            enableItem(g, on == enabledWhenOn);
    };
    follow(1596, g_autoComponents, {1586, 1585}, false);
    follow(1659, g_autoHoles, {1658, 1637}, false);
    follow(1588, g_uniformSlicing, {1474}, true);
}

void CDLG_2DSpline_Setting::initialState()
{
    setItemText(1478, "60");
    enableItem(1450, true);
    enableItem(1474, false);
    setItemText(1474, "6");
    setCheck(1081, true);
    m_showCurve = true;
    for (int id : {1082, 1083, 1089, 1227, 1084})
        setCheck(id, false);
    m_showVertex = m_showVertexIdx = m_showNormal = m_showXY = m_colorize = false;
    m_fillColor = 100u;  // blue 100, alpha 0
    setItemText(1472, "85");
    enableItem(1291, false);
    setCheck(1309, false);
    enableItem(1345, false);
    setCheck(1345, false);
    setItemText(1310, "80.0");
    setItemText(1323, "3");
    setItemText(1312, "10.0");
    setItemText(1313, "0.9995");
    setItemText(1394, "60.0");
    setItemText(1397, "0.1");
    setCheck(1380, true);
    setCheck(1393, false);
    setCheck(1580, true);
    setCheck(1094, true);
    m_keep = true;
    setSliderRange(1093, 1, 100);
    setSliderPos(1093, 50);
    enableItem(1093, true);
    setItemText(1314, "7.0");
    setOptionText(1198, "100.0");
    setItemText(1514, "80");
    setItemText(1296, "Dist:");
    m_neighbourDist = 20.0f;
    m_neighbourCount = 23;
    setItemText(1250, "20.0");
    setItemText(1300, "3.0");
    setCheck(1303, true);
    m_fitPca = true;
    if (auto* e = qobject_cast<QLineEdit*>(item(1305)))
        e->setMaxLength(5);
    setItemText(1305, "0.2");
    enableItem(1302, false);
    setCheck(1302, false);
    setCheck(1321, false);
    setCheck(1442, false);
    setCheck(1325, true);
    setCheck(1326, true);
    setItemText(1334, "80.0");
    setItemText(1339, "1");
    setItemText(1337, "1.0");
    setItemText(1338, "0.001");
    setItemText(1340, "50.0");
    setItemText(1347, "2.0");
    setSliderRange(1350, 0, 100);
    setSliderPos(1350, 0);
    setItemText(1354, "0.0");
    setSliderRange(1351, 0, 120);
    setSliderPos(1351, 0);
    setItemText(1349, "0.0");
    setItemText(1355, "15.0");
    setItemText(1357, "20.0");
    setSliderRange(1362, 0, 300);
    setSliderPos(1362, 50);
    setItemText(1359, "50.0");
    setSliderRange(1361, 180, 360);
    setSliderPos(1361, 270);
    setItemText(1353, "270.0");
    setSliderRange(1439, 0, 250);
    setSliderPos(1439, 30);
    setCheck(1447, true);
    setCheck(1005, true);
    setSliderRange(1459, 0, 600);
    setSliderPos(1459, 20);
    setItemText(1385, "2.0");
    m_movingSlicing = false;
    m_endpointsDeform = false;
    initSynthesisState();
    g_panelOptionsInitialised = true;
    // Every option control shows its option, so that one click always changes it.
    showOptionsInForce();
}

bool CDLG_2DSpline_Setting::DoDataExchange(bool saveAndValidate)
{
    if (!saveAndValidate) {
        setEditInt(1627, m_screenShotLoops);
        return true;
    }
    int loops = 0;
    if (!editInt(1627, loops)) {
        frameworkMessageBox("Please enter an integer.");
        if (QWidget* w = item(1627))
            w->setFocus();
        return false;
    }
    if (loops < 0 || loops > 99999999) {
        frameworkMessageBox("Please enter an integer between 0 and 99999999.");
        if (QWidget* w = item(1627))
            w->setFocus();
        return false;
    }
    m_screenShotLoops = loops;
    return true;
}

void CDLG_2DSpline_Setting::OnOK()
{
    HandlerScope scope(this);  // a range message box may run while the documents close
    if (!DoDataExchange(true))
        return;
    // The values are taken; the view only needs to show them.
    if (m_pView)
        m_pView->refresh();
}

void CDLG_2DSpline_Setting::OnCancel()
{
    hide();
}

// ---- keys

bool CDLG_2DSpline_Setting::focusInEdit() const
{
    return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
}

bool CDLG_2DSpline_Setting::PreTranslateMessage(const QKeyEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    // The main frame hands the panel's keys here too: a handler's dialog may close the documents.
    HandlerScope scope(this);
    const int key = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool inEdit = focusInEdit();
    // A held key does not run again what opens a file dialog or asks first: the repeat is taken
    // and dropped.
    const bool repeat = platform::isKeyRepeat(event);
    if (ctrl && key == Qt::Key_L && leftCtrlHeld(mods)) {
        if (!repeat)
            onLoadPolygons();
        return true;
    }
    if (ctrl && key == Qt::Key_S && leftCtrlHeld(mods)) {
        if (!repeat)
            onSavePolygons();
        return true;
    }
    if (ctrl && key == Qt::Key_Z && leftCtrlHeld(mods)) {
        if (CSelectionBox* sel = selection())
            sel->restoreSelectedShapes();
        repaint();
        return true;
    }
    // Keys that type into an edit stay there.
    if (!inEdit && !ctrl) {
        if (key == Qt::Key_Delete) {
            onDel();
            return true;
        }
        if (key == Qt::Key_S && mods.testFlag(Qt::ShiftModifier) && leftShiftHeld(mods)) {
            onPick();
            return true;
        }
        if (key == Qt::Key_M && mods.testFlag(Qt::ShiftModifier) && rightShiftHeld(mods)) {
            onMoveV();
            return true;
        }
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && QApplication::focusWidget() == item(1450)) {
        onEnterIndex(ctrl);
        return true;
    }
    if (!inEdit && !ctrl && key == Qt::Key_0 && !mods.testFlag(Qt::ShiftModifier)) {
        if (!repeat)
            onLoadPolygons();
        return true;
    }
    return false;
}

bool CDLG_2DSpline_Setting::eventFilter(QObject* watched, QEvent* event)
{
    // A box that took the release of the held slider's drag leaves it down: the next press or key
    // in the panel ends that drag.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) && m_heldSlider)
        releaseHeldSlider();
    // The held slider stays at the value last synthesized until its drag ends.
    if (event->type() == QEvent::MouseMove && m_heldSlider && watched == m_heldSlider)
        return true;
    if (event->type() == QEvent::KeyPress && PreTranslateMessage(*static_cast<QKeyEvent*>(event)))
        return true;
    return platform::TemplateDialog::eventFilter(watched, event);
}

void CDLG_2DSpline_Setting::mousePressEvent(QMouseEvent* event)
{
    // A press on the panel's own background (no control of it sees it) ends a held drag too.
    if (m_heldSlider)
        releaseHeldSlider();
    platform::TemplateDialog::mousePressEvent(event);
}

void CDLG_2DSpline_Setting::keyPressEvent(QKeyEvent* event)
{
    HandlerScope scope(this);
    if (PreTranslateMessage(*event))
        return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    platform::TemplateDialog::keyPressEvent(event);
}

// ---- sliders

void CDLG_2DSpline_Setting::OnHScroll(int code, int sliderId)
{
    if (code < platform::SB_LINEUP || code > platform::SB_ENDSCROLL)
        return;
    const int pos = sliderPos(sliderId);
    CMultiPolygon* set = lines();
    switch (sliderId) {
        case 1093: {
            const float ratio = static_cast<float>(pos) / 50.0f;
            if (!m_pView || m_pView->m_editMode == CMosk_2Dview::kModePolygon)
                break;
            if (m_pView->m_editMode == CMosk_2Dview::kModeDrawCurve) {
                g_splineSampleStep = static_cast<double>(ratio);  // the sample ratio of drawn curves
                m_pView->refresh();
                break;
            }
            if (CSelectionBox* sel = selection()) {
                m_sampleVertexCount = sel->resampleSelectedByRatio(ratio, m_keep);
                if (!m_pDoc || m_pDoc->m_pickedLine != 1)
                    setItemText(res::IDC_SAMPLE_BOX, platform::formatClassic("sample #V:%d", m_sampleVertexCount));
            }
            repaintBoth();
            break;
        }
        case 1350:
        case 1351:
            m_radiusScale = static_cast<float>(sliderPos(1350));
            m_minAngle = static_cast<float>(sliderPos(1351));
            setEditText(1354, "%0.3f", m_radiusScale);
            setEditText(1349, "%0.1f", m_minAngle);
            if (set && lineCount() > 0) {
                set->findJunctionPairs(m_radiusScale, m_minAngle);
                setItemText(1363, platform::formatClassic("No.JuncPairs: %d", static_cast<int>(set->m_endIdx.size())));
            }
            repaint();
            break;
        case 1361:
        case 1362:
            m_collinearAngle = static_cast<float>(sliderPos(1361));
            m_pairingDist = static_cast<float>(sliderPos(1362));
            setEditText(1353, "%0.1f", m_collinearAngle);
            setEditText(1359, "%0.1f", m_pairingDist);
            if (set && lineCount() > 0)
                setItemText(1363, platform::formatClassic("No.JuncPairs: %d",
                                                          set->matchEndPoints(m_pairingDist, m_collinearAngle)));
            repaint();
            break;
        case 1439:
            applyLineWidth(pos);
            break;
        case 1459:
            if (set && lineCount() > 0) {
                set->m_traceTension = static_cast<float>(pos) / 200.0f;
                set->makeTraceLines();
                repaint();
            }
            break;
        case 1531: {
            auto* s = qobject_cast<QSlider*>(item(1531));
            const int maxPos = s && s->maximum() > 0 ? s->maximum() : 1;
            g_autoCor = static_cast<float>(pos) / static_cast<float>(maxPos) * g_autoCorUpperBound;
            setEditText(1523, "%0.3f", g_autoCor);
            break;
        }
        case 1585:
            g_targetComponents = pos;
            setEditInt(1586, pos);
            break;
        case 1637:
            g_targetHoles = pos;
            setEditInt(1658, pos);
            break;
        default:
            break;
    }
}

// ---- re-runs

void CDLG_2DSpline_Setting::requestRerun(Rerun kind)
{
    if (kind == Rerun::None)
        return;
    if (kind == Rerun::Repaint) {
        repaint();
        return;
    }
    if (!g_synthing || m_heldSlider)
        return;
    for (Rerun r : m_pendingReruns)
        if (r == kind)
            return;  // the pending run reads the newest values when it runs
    m_pendingReruns.push_back(kind);
    m_rerunTimer.start();
}

void CDLG_2DSpline_Setting::flushRerun()
{
    m_rerunTimer.stop();
    std::vector<Rerun> pending;
    pending.swap(m_pendingReruns);
    // The boxes of the runs are shown when they are over: a slider whose step was given up is
    // back at the value last synthesized by then.
    MessageCollector messages;
    CMultiPolygon* set = lines();
    const unsigned refused = set ? set->synthesis().m_refusedSteps : 0;
    for (Rerun r : pending) {
        switch (r) {
            case Rerun::A0:
                rerunA(0);
                break;
            case Rerun::A1:
                rerunA(1);
                break;
            case Rerun::B1:
                rerunB(1);
                break;
            case Rerun::Bend:
                bend();
                break;
            default:
                break;
        }
        QSlider* dragged = sliderDraggedByMouse();
        if (!dragged || !set || set != lines())
            continue;
        if (set->synthesis().m_refusedSteps != refused) {
            holdRerunsOfSlider(dragged);
            return;
        }
        m_synthesizedSliderValue = dragged->value();
    }
}

QSlider* CDLG_2DSpline_Setting::sliderDraggedByMouse() const
{
    for (int id : kSliders)
        if (auto* s = qobject_cast<QSlider*>(item(id)); s && s->isSliderDown())
            return s;
    return nullptr;
}

void CDLG_2DSpline_Setting::holdRerunsOfSlider(QSlider* slider)
{
    m_heldSlider = slider;
    m_pendingReruns.clear();
    m_rerunTimer.stop();
    QObject::connect(slider, &QSlider::sliderReleased, this, [this] { releaseHeldSlider(); },
                     Qt::SingleShotConnection);
    putHeldSliderBack();
}

void CDLG_2DSpline_Setting::putHeldSliderBack()
{
    QSlider* slider = m_heldSlider;
    if (!slider)
        return;
    // The scroll handler writes the value back into the option with the reruns still held.
    slider->setValue(m_synthesizedSliderValue);
    for (int id : kSliders)
        if (item(id) == slider)
            OnHScroll(platform::SB_ENDSCROLL, id);
}

void CDLG_2DSpline_Setting::releaseHeldSlider()
{
    QSlider* slider = m_heldSlider;
    if (!slider)
        return;
    if (slider->isSliderDown()) {
        slider->setSliderDown(false);  // says sliderReleased, which comes back here
        if (!m_heldSlider)
            return;
    }
    putHeldSliderBack();
    m_heldSlider = nullptr;
    m_pendingReruns.clear();
}

void CDLG_2DSpline_Setting::rerunA(int mode)
{
    CMultiPolygon* set = lines();
    if (!set)
        return;
    ++m_rerunCount;
    SynthesisDrivers& d = synthesisDrivers();
    if (g_onCurve) {
        if (d.synthesizeForTarget)
            d.synthesizeForTarget(*set, m_pDoc->drawing(), mode);
    } else {
        if (d.synthesizeAllCages)
            d.synthesizeAllCages(*set, mode);
        if (set->synthesis().deformsAfterSynthesis() && d.updateDeformation)
            d.updateDeformation(*set);
    }
    repaint();
}

void CDLG_2DSpline_Setting::rerunB(int mode)
{
    CMultiPolygon* set = lines();
    if (!set)
        return;
    if (!g_onCurve && g_singleObject) {
        ++m_rerunCount;
        if (synthesisDrivers().synthesizeSingleObjectAllCages)
            synthesisDrivers().synthesizeSingleObjectAllCages(*set);
        repaint();
        return;
    }
    rerunA(mode);
}

void CDLG_2DSpline_Setting::bend()
{
    CMultiPolygon* set = lines();
    if (!set)
        return;
    ++m_rerunCount;
    SynthesisDrivers& d = synthesisDrivers();
    if (g_onCurve) {
        if (d.bendResultAlongTarget)
            d.bendResultAlongTarget(*set);
    } else if (set->synthesis().deformsAfterSynthesis() && d.updateDeformation) {
        d.updateDeformation(*set);
    }
    repaint();
}

// ---- helpers

CMultiPolygon* CDLG_2DSpline_Setting::lines() const
{
    return m_pDoc ? m_pDoc->lines() : nullptr;
}

CSelectionBox* CDLG_2DSpline_Setting::selection() const
{
    return m_pDoc ? m_pDoc->selection() : nullptr;
}

int CDLG_2DSpline_Setting::lineCount() const
{
    return lines() ? lines()->getLineNum() : 0;
}

int CDLG_2DSpline_Setting::selectedCount() const
{
    return selection() ? selection()->getSelectedNum() : 0;
}

void CDLG_2DSpline_Setting::repaint()
{
    if (m_pView)
        m_pView->refresh();
}

void CDLG_2DSpline_Setting::repaintBoth()
{
    repaint();
    if (m_pDoc)
        m_pDoc->updateLineStatus();
}

void CDLG_2DSpline_Setting::linesChanged()
{
    // The boundary may have been deleted or handed over; holes are made again from a new one.
    m_pBoundary = nullptr;
}

bool CDLG_2DSpline_Setting::editFloat(int id, float& value) const
{
    // A number beyond the range of a float is refused as a text that is no number is.
    float f = 0.0f;
    if (!platform::parseFloat(itemText(id), f))
        return false;
    value = f;
    return true;
}

bool CDLG_2DSpline_Setting::editDouble(int id, double& value) const
{
    double d = 0.0;
    if (!platform::parseDouble(itemText(id), d))
        return false;
    value = d;
    return true;
}

bool CDLG_2DSpline_Setting::editInt(int id, int& value) const
{
    const std::string text = itemText(id);
    int i = 0;
    if (platform::parseInt(text, i)) {
        value = i;
        return true;
    }
    // "12.7" counts as 12, as the integer controls always read it.
    double d = 0.0;
    if (!platform::parseDouble(text, d) || std::fabs(d) > 2.0e9)
        return false;
    value = static_cast<int>(d);
    return true;
}

void CDLG_2DSpline_Setting::setEditText(int id, const char* format, double value)
{
    setItemText(id, platform::formatClassic(format, value));
}

void CDLG_2DSpline_Setting::setEditInt(int id, int value)
{
    setItemText(id, std::to_string(value));
}

void CDLG_2DSpline_Setting::showEditText(int id, const std::string& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(item(id)))
        e->setText(QString::fromStdString(text));
}

void CDLG_2DSpline_Setting::setOptionText(int id, const std::string& text)
{
    if (g_panelOptionsInitialised)
        showEditText(id, text);
    else
        setItemText(id, text);
}

void CDLG_2DSpline_Setting::setOptionText(int id, const char* format, double value)
{
    setOptionText(id, platform::formatClassic(format, value));
}
