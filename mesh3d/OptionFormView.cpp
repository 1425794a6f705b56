/*
 * Builds the option panel under the 3D view and keeps its controls in step with the view's drawing
 * state and the shared application settings. The constructor wires every control to a handler.
 * OnInitialUpdate then fills the lists and sliders from the view and settings, so it must run
 * after m_pView is set. Each handler writes the new value into the view (m_style, the colour map,
 * the arrow, pick and clip fields), often mirrors it into the settings, and then repaints the
 * view. paintEvent draws the colour swatches and the colour-map bar straight onto the form. The
 * file handlers read and write materials, texture coordinates and picked objects for the current
 * mesh.
 */
#include "mesh3d/OptionFormView.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QSplitter>

#include "support/AppSettings.h"
#include "support/FileDialogs.h"
#include "support/Messages.h"
#include "support/Paths.h"
#include "support/PseudoColor.h"
#include "support/gl/GLDraw.h"
#include "mesh3d/MeshDrawing.h"
#include "mesh3d/MeshPicking.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/OptionFiles.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "platform/core/DialogBackend.h"
#include "platform/core/Text.h"
#include "res/Resources.h"

using namespace form3d;

namespace {

// Returns the form's layout resource, or a static empty template when the resource lookup finds
// none, so construction never dereferences null.
const platform::DialogTemplate& formTemplate()
{
    static const platform::DialogTemplate empty;
    const platform::DialogTemplate* t = res::dialogTemplate(res::IDD_OPTION_FORM_3D);
    return t ? *t : empty;
}

// List texts in entry order; the leading digit is the entry index, not the view's pick type (see
// kPickTypeOfEntry).
const char* const kPickTypes[] = {
    "0.No Picking", "1.Points",      "2.Faces",          "3.Edge",          "4.Points+Faces",
    "5.Faces+Edge", "6.Points+Edge", "7.SkeletonJoints", "8.SkeletonBones", "9.SpaceCurveTangentPoint"};
// The view's pick type of each entry of the pick-type list (entry 0 keeps the type).
const int kPickTypeOfEntry[] = {0, 1, 2, 3, 5, 6, 4, 7, 8, 10};

// Null when the id names no control or a control that is not a combo box, so callers must test the
// result.
QComboBox* combo(const platform::DialogItems& items, int id)
{
    return qobject_cast<QComboBox*>(items.item(id));
}

// The kind texts of the picking info: "X idx: %d\n" for one item, else "X amt: %d\n".
std::string kindText(const char* kind, int last, int count)
{
    // A last index of -1 means no single known item, so even a count of 1 falls back to the amount
    // line: kindText("V", 12, 1) gives "V idx: 12\n", kindText("V", -1, 1) gives "V amt: 1\n".
    if (count == 1 && last != -1)
        return platform::formatString("%s idx: %d\n", kind, last);
    return platform::formatString("%s amt: %d\n", kind, count);
}

std::uint32_t colorRef(const float rgb[3])
{
    // Packs red into the low byte, green into the next and blue into the third, the same order
    // paintEvent uses to unpack swatch colours.
    return materialByte(rgb[0]) | (materialByte(rgb[1]) << 8) | (materialByte(rgb[2]) << 16);
}

}  // namespace

// Built once on first call and sorted by name, so a list index, the material combo's selection and
// the saved m_predefinedMaterial all refer to this sorted order rather than the order written
// here.
const std::vector<PredefinedMaterial>& predefinedMaterials()
{
    // A function-local static with an initialising lambda: the table is built and sorted only on
    // the first call, and later calls return the same vector.
    static const std::vector<PredefinedMaterial> sorted = [] {
        std::vector<PredefinedMaterial> m = {
            {"Cyan blue",
             {0.207843f, 0.501961f, 0.486275f},
             {0.513726f, 0.921569f, 0.85098f},
             {0.309804f, 0.309804f, 0.309804f},
             64.0f},
            {"Light blue", {0.0f, 0.5f, 0.75f}, {0.0f, 0.5f, 1.0f}, {0.75f, 0.75f, 0.75f}, 64.0f},
            {"Black plastic", {0.0f, 0.0f, 0.0f}, {0.01f, 0.01f, 0.01f}, {0.5f, 0.5f, 0.5f}, 32.0f},
            {"Brass",
             {0.329412f, 0.223529f, 0.027451f},
             {0.780392f, 0.268627f, 0.113725f},
             {0.992157f, 0.741176f, 0.807843f},
             27.8974f},
            {"Skin", {0.83f, 0.69f, 0.588f}, {0.83f, 0.69f, 0.588f}, {0.25f, 0.25f, 0.25f}, 64.0f},
            {"Jade", {0.135f, 0.2225f, 0.1575f}, {0.54f, 0.89f, 0.63f}, {0.316228f, 0.316228f, 0.316228f}, 12.8f},
            {"Emerald",
             {0.0215f, 0.1745f, 0.0215f},
             {0.07568f, 0.61424f, 0.07568f},
             {0.633f, 0.727811f, 0.633f},
             76.8f},
            {"Obsidian",
             {0.05375f, 0.05f, 0.06625f},
             {0.18275f, 0.17f, 0.22525f},
             {0.332741f, 0.328634f, 0.346435f},
             38.4f},
            {"Pewter",
             {0.105882f, 0.058824f, 0.113725f},
             {0.427451f, 0.470588f, 0.541176f},
             {0.333333f, 0.333333f, 0.521569f},
             9.84615f},
            {"Copper",
             {0.19125f, 0.0735f, 0.0225f},
             {0.7038f, 0.27048f, 0.0828f},
             {0.256777f, 0.137622f, 0.086014f},
             12.8f},
            {"Gold",
             {0.24725f, 0.1995f, 0.0745f},
             {0.75164f, 0.60648f, 0.22648f},
             {0.628281f, 0.555802f, 0.366065f},
             51.2f},
            {"Polished gold",
             {0.24725f, 0.2245f, 0.0645f},
             {0.34615f, 0.3143f, 0.0903f},
             {0.797357f, 0.723991f, 0.208006f},
             83.2f},
            {"Chrome", {0.25f, 0.25f, 0.25f}, {0.4f, 0.4f, 0.4f}, {0.774597f, 0.774597f, 0.774597f}, 76.8f},
            {"Silver",
             {0.19225f, 0.19225f, 0.19225f},
             {0.50754f, 0.50754f, 0.50754f},
             {0.508273f, 0.508273f, 0.508273f},
             51.2f},
            {"Polished silver",
             {0.23125f, 0.23125f, 0.23125f},
             {0.2775f, 0.2775f, 0.2775f},
             {0.773911f, 0.773911f, 0.773911f},
             89.6f},
            {"Polished bronze",
             {0.25f, 0.148f, 0.006475f},
             {0.4f, 0.2368f, 0.1036f},
             {0.774597f, 0.458561f, 0.200621f},
             76.8f},
            {"Polished copper",
             {0.2295f, 0.08825f, 0.0275f},
             {0.5508f, 0.2118f, 0.066f},
             {0.580594f, 0.223257f, 0.0695701f},
             51.2f},
            {"Pearl", {0.25f, 0.20725f, 0.20725f}, {1.0f, 0.829f, 0.829f}, {0.296648f, 0.296648f, 0.296648f}, 11.264f},
            {"Ruby",
             {0.1745f, 0.01175f, 0.01175f},
             {0.61424f, 0.04136f, 0.04136f},
             {0.727811f, 0.626959f, 0.626959f},
             76.8f},
            {"Turquoise",
             {0.1f, 0.18725f, 0.1745f},
             {0.396f, 0.74151f, 0.69102f},
             {0.297254f, 0.30829f, 0.306678f},
             12.8f},
        };
        // Byte-wise string comparison, so the order is case-sensitive; every name here starts with
        // a capital, so "Black plastic" comes first and "Turquoise" last.
        std::sort(m.begin(), m.end(), [](const PredefinedMaterial& a, const PredefinedMaterial& b) {
            return std::string(a.name) < b.name;
        });
        return m;
    }();
    return sorted;
}

// Controls are wired before the view exists; handlers that need the view test m_pView themselves.
COptionFormView::COptionFormView(QWidget* parent) : platform::TemplateForm(formTemplate(), parent)
{
    connectControls();
    // The pick information grows downwards from its first line.
    if (auto* info = qobject_cast<QLabel*>(item(IDC_PICK_INFO)))
        info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The whole form stays visible below the view: its pane never shrinks below the form.
    setMinimumHeight(height());
}

// Null when no view is attached, so any code holding a non-null mesh also has a view.
Enriched_polyhedron* COptionFormView::mesh() const
{
    return m_pView ? m_pView->currentMesh() : nullptr;
}

void COptionFormView::repaintView()
{
    if (m_pView)
        m_pView->repaintNow();
}

// Keeps the text in m_pickInfo as well as in the label, so other code can read what was last
// shown.
void COptionFormView::showPickInfo(const std::string& text)
{
    m_pickInfo = text;
    setItemText(IDC_PICK_INFO, text);
}

// The four render-mode radios are not numbered in a row: tick one, clear the others.
void COptionFormView::checkRenderMode(int id)
{
    for (int r : {IDC_POINTS, IDC_LINES, IDC_FACES, IDC_FACES_LINES})
        setCheck(r, r == id);
}

// Index -1 with placeholder text shows a message in the combo box without adding an entry to its
// list, so later selections still match list indices.
void COptionFormView::showListText(int id, const char* text)
{
    if (QComboBox* c = combo(*this, id)) {
        c->setPlaceholderText(QString::fromUtf8(text));
        c->setCurrentIndex(-1);
    }
}

void COptionFormView::setMaterialNotUsed()
{
    showListText(IDC_MATERIAL, "(Not Used)");
}

// ---- set-up

void COptionFormView::connectControls()
{
    // Each radio passes its own id, so one handler serves all four modes.
    for (int id : {IDC_POINTS, IDC_LINES, IDC_FACES, IDC_FACES_LINES})
        onClicked(id, [this, id] { onRenderMode(id); });
    // The form keeps its own antialiasing flag; the view flag set here is overridden by
    // onRenderMode, which turns it on only in the matching render mode.
    onClicked(IDC_POINT_AA, [this] {
        m_pointAntialiasing = !m_pointAntialiasing;
        if (m_pView)
            m_pView->m_pointSmooth = m_pointAntialiasing;
        repaintView();
    });
    onClicked(IDC_LINE_AA, [this] {
        m_lineAntialiasing = !m_lineAntialiasing;
        if (m_pView)
            m_pView->m_lineSmooth = m_lineAntialiasing;
        repaintView();
    });
    onClicked(IDC_SMOOTH, [this] {
        if (!m_pView)
            return;
        m_pView->m_style.smooth = !m_pView->m_style.smooth;
        // Switching between smooth and flat shading needs the mesh's vertex buffers rebuilt before
        // the repaint shows the change.
        if (Enriched_polyhedron* m = mesh())
            m->buildVertexBuffers(false);
        repaintView();
    });
    onClicked(IDC_CULL, [this] {
        if (!m_pView)
            return;
        m_pView->m_style.cullBack = !m_pView->m_style.cullBack;
        repaintView();
    });
    onClicked(IDC_TEXTURE, [this] {
        if (!m_pView)
            return;
        m_pView->m_texture = !m_pView->m_texture;
        // The tick is set from the view flag rather than from the click, so the box and the view
        // cannot drift apart.
        setCheck(IDC_TEXTURE, m_pView->m_texture);
        repaintView();
    });
    onClicked(IDC_BORDER, [this] {
        if (!m_pView)
            return;
        m_pView->m_showBorder = !m_pView->m_showBorder;
        repaintView();
    });
    onClicked(IDC_NORMALS, [this] {
        if (!m_pView)
            return;
        // Reads the box's state instead of toggling, so the view follows whatever the box now
        // shows.
        m_pView->m_showNormals = isChecked(IDC_NORMALS);
        repaintView();
    });
    onClicked(IDC_DOUBLE_HEADS, [this] {
        // Without a view or arrow only the repaint runs; the box state is applied on a later
        // click.
        if (m_pView && m_pView->m_pArrow)
            m_pView->m_pArrow->setDoubleHeads(isChecked(IDC_DOUBLE_HEADS));
        repaintView();
    });
    for (int id : {IDC_ORTHO, IDC_PERSPECTIVE})
        onClicked(id, [this, id] {
            if (!m_pView)
                return;
            m_pView->setOrthographic(id == IDC_ORTHO);
            repaintView();
        });
    onClicked(IDC_TRANSPARENCY, [this] { onTransparency(); });
    // One scroll handler serves all eight sliders; onSlider then picks the action by id.
    for (int id : {IDC_SHININESS, IDC_ALPHA, IDC_RANGE_LOW, IDC_RANGE_HIGH, IDC_ARROW_LENGTH, IDC_ARROW_DIAMETER,
                   IDC_HEAD_LENGTH, IDC_HEAD_DIAMETER})
        onScroll(id, [this, id](int code, int) {
            // Only scroll codes from SB_LINEUP through SB_ENDSCROLL reach onSlider; any other code
            // is ignored.
            if (code >= platform::SB_LINEUP && code <= platform::SB_ENDSCROLL)
                onSlider(id);
        });
    onSelChange(IDC_MATERIAL, [this] { onSelchangeMaterial(); });
    onSelChange(IDC_COLOR_MAP, [this] { onSelchangeColorMap(); });
    onSelChange(IDC_PICK_TYPE, [this] { onSelchangePickType(); });
    onClicked(IDC_FRONT, [this] { onFront(); });
    onClicked(IDC_PROFILE, [this] { onProfile(); });
    // Typed text goes to the front value only when front is ticked and profile is not, otherwise
    // to the profile low bound when profile is ticked; with neither ticked it is dropped.
    onEditChange(IDC_LOW, [this] {
        const std::string t = itemText(IDC_LOW);
        if (!m_pView || t.empty())
            return;
        // atof gives 0 for text that is not a number, so "abc" sets the value to 0.
        const float v = static_cast<float>(std::atof(t.c_str()));
        if (!isChecked(IDC_PROFILE) && isChecked(IDC_FRONT))
            m_pView->m_frontValue = v;
        else if (isChecked(IDC_PROFILE))
            m_pView->m_profileLow = v;
    });
    onEditChange(IDC_HIGH, [this] {
        const std::string t = itemText(IDC_HIGH);
        if (m_pView && !t.empty())
            m_pView->m_profileHigh = static_cast<float>(std::atof(t.c_str()));
    });
    onEditChange(IDC_RADIUS, [this] {
        if (!m_pView)
            return;
        // Unlike the low and high fields there is no empty-text check, so clearing the field sets
        // the radius to 0.
        m_pView->m_markerRadius = static_cast<float>(std::atof(itemText(IDC_RADIUS).c_str()));
        repaintView();
    });
    onClicked(IDC_MATERIAL_SAVE, [this] { onSaveMaterial(); });
    onClicked(IDC_MATERIAL_LOAD, [this] { onLoadMaterial(); });
    onClicked(IDC_TEXCOORD_SAVE, [this] { onSaveTexcoords(); });
    onClicked(IDC_TEXCOORD_LOAD, [this] { onLoadTexcoords(); });
    onClicked(IDC_PICKED_SAVE, [this] { onSavePickedObjects(); });
    onClicked(IDC_PICKED_LOAD, [this] { onLoadPickedObjects(); });
    // The filter lets eventFilter catch Return and Enter in the by-id field.
    if (QWidget* byId = item(IDC_BY_ID))
        byId->installEventFilter(this);
}

// Must run after m_pView is set; every control falls back to a default when the view is absent.
void COptionFormView::OnInitialUpdate()
{
    // Gives the view a pointer back to this form.
    if (m_pView)
        m_pView->setOptionView(this);
    // In the window's splitter the form's pane cannot be collapsed away (a resize of the window
    // gives the view all the height it can, not the form's share).
    if (auto* splitter = qobject_cast<QSplitter*>(parentWidget()))
        splitter->setCollapsible(splitter->indexOf(this), false);
    // m_initialised is set before the controls are filled.
    m_initialised = true;
    MoskFalAppSettings* app = currentAppSettings();
    CMosk_3Dview* v = m_pView.data();
    setCheck(IDC_TEXTURE, v && v->m_texture);
    setCheck(IDC_BORDER, false);
    auto ticks = [this](int id, int frequency) {
        if (auto* s = qobject_cast<QSlider*>(item(id))) {
            s->setTickPosition(QSlider::TicksBelow);
            s->setTickInterval(frequency);
        }
    };
    setSliderRange(IDC_RANGE_LOW, 0, 100);
    setSliderPos(IDC_RANGE_LOW, 0);
    ticks(IDC_RANGE_LOW, 10);
    setSliderRange(IDC_RANGE_HIGH, 0, 100);
    setSliderPos(IDC_RANGE_HIGH, 100);
    for (int id : {IDC_ARROW_LENGTH, IDC_ARROW_DIAMETER, IDC_HEAD_LENGTH, IDC_HEAD_DIAMETER}) {
        setSliderRange(id, 0, 200);
        setSliderPos(id, 100);
        ticks(id, id == IDC_ARROW_LENGTH ? 10000 : 100);
    }
    enableItem(IDC_TRANSPARENCY, true);
    setSliderRange(IDC_ALPHA, 1, 100);
    setSliderPos(IDC_ALPHA, 50);
    enableItem(IDC_ALPHA, v && v->m_style.blend);
    setSliderRange(IDC_SHININESS, 1, 120);
    const int shininess = app ? app->m_shininess : 60;
    // A saved shininess above the slider's top value of 120 falls back to 60.
    setSliderPos(IDC_SHININESS, shininess <= 120 ? shininess : 60);
    enableItem(IDC_POINT_AA, false);
    enableItem(IDC_LINE_AA, false);
    enableItem(IDC_SMOOTH, true);
    checkRenderMode(IDC_FACES);
    checkRadioButton(IDC_ORTHO, IDC_PERSPECTIVE, (!v || v->m_ortho) ? IDC_ORTHO : IDC_PERSPECTIVE);
    setCheck(IDC_SMOOTH, !v || v->m_style.smooth);
    setCheck(IDC_CULL, !v || v->m_style.cullBack);

    // Clearing first keeps a second call from listing the materials twice.
    resetContent(IDC_MATERIAL);
    for (const PredefinedMaterial& m : predefinedMaterials())
        addString(IDC_MATERIAL, m.name);
    // Selecting entry 0 first leaves a valid selection before the saved index is checked.
    setCurSel(IDC_MATERIAL, 0);
    const int material = app ? app->m_predefinedMaterial : -1;
    // 20 is the number of predefined materials; a negative or larger saved index shows "(Not
    // Used)" instead.
    if (material >= 0 && material < 20)
        setCurSel(IDC_MATERIAL, material);
    else
        setMaterialNotUsed();

    resetContent(IDC_COLOR_MAP);
    // Entries are added in type order, so a list index equals a colour-map type, which
    // onSelchangeColorMap relies on.
    for (int t = 0; t < CPseudoColorRGB::kTypeCount; ++t)
        addString(IDC_COLOR_MAP, CPseudoColorRGB::typeName(t));
    const int mapType = v ? v->m_pColorMap->type() : 0;
    if (mapType >= 0 && mapType < CPseudoColorRGB::kTypeCount)
        setCurSel(IDC_COLOR_MAP, mapType);
    else
        showListText(IDC_COLOR_MAP, "(Error)");

    showPickInfo("V Amount: 0");
    resetContent(IDC_PICK_TYPE);
    for (const char* t : kPickTypes)
        addString(IDC_PICK_TYPE, t);
    // View pick types 0 to 8 select the entry with the same index and type 10 selects entry 9; any
    // other value shows "(Error)".
    const int pickType = v ? v->m_pickType : 1;
    if (pickType >= 0 && pickType <= 8)
        setCurSel(IDC_PICK_TYPE, pickType);
    else if (pickType == 10)
        setCurSel(IDC_PICK_TYPE, 9);
    else
        showListText(IDC_PICK_TYPE, "(Error)");

    // With no view the front test is ticked and the profile test is not, and the low and high
    // fields show -10.00 and 10.00.
    setCheck(IDC_FRONT, !v || v->m_frontClip);
    setCheck(IDC_PROFILE, v && v->m_profileClip);
    setItemText(IDC_LOW, platform::formatString("%0.2f", v ? v->m_profileLow : -10.0f));
    setItemText(IDC_HIGH, platform::formatString("%0.2f", v ? v->m_profileHigh : 10.0f));
    // The bound fields are editable only while the profile test is ticked.
    enableItem(IDC_LOW, isChecked(IDC_PROFILE));
    enableItem(IDC_HIGH, isChecked(IDC_PROFILE));
    for (int id : {IDC_FRONT, IDC_PROFILE, IDC_BY_ID})
        enableItem(id, true);
    update();
}

// ---- swatches and the colour bar

void COptionFormView::paintEvent(QPaintEvent* event)
{
    // The template's own painting comes first so the swatches and bar are drawn on top of it.
    platform::TemplateForm::paintEvent(event);
    QPainter p(this);
    const MoskFalAppSettings* app = currentAppSettings();
    // Default-constructed settings stand in when there are none, so the swatches are always
    // filled.
    const MoskFalAppSettings defaults;
    if (!app)
        app = &defaults;
    const std::pair<int, std::uint32_t> swatches[] = {{IDC_BACK_COLOR, app->m_backColor},
                                                      {IDC_AMBIENT, app->m_ambientColor},
                                                      {IDC_DIFFUSE, app->m_diffuseColor},
                                                      {IDC_SPECULAR, app->m_specularColor},
                                                      {IDC_EMISSION, app->m_emissionColor}};
    // Each swatch is the control's rectangle filled with the packed colour, with red from the low
    // byte as colorRef stores it.
    for (const auto& [id, c] : swatches)
        if (QWidget* w = item(id))
            p.fillRect(w->geometry(), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    QWidget* bar = item(IDC_COLOR_BAR);
    if (bar && m_pView) {
        CPseudoColorRGB& map = *m_pView->m_pColorMap;
        // The value range is reset to 0 to 1 before drawing so each column maps to its fraction of
        // the bar.
        map.setValueRange(0.0, 1.0);
        const QRect r = bar->geometry();
        // Each column takes the colour at its fraction of the width: with left 10 and right 110,
        // column 60 samples 0.5 and column 109 samples 0.99, so the last sample stays just below
        // 1.
        for (int x = r.left(); x < r.right(); ++x) {
            unsigned char c[3] = {0x66, 0x66, 0x66};
            // When the map has no colour function the column stays grey.
            if (map.m_pfnColorBytes)
                map.colorBytes(c, static_cast<double>(x - r.left()) / (r.right() - r.left()));
            p.setPen(QColor(c[0], c[1], c[2]));
            p.drawLine(x, r.top(), x, r.bottom());
        }
    }
}

void COptionFormView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    for (int id : {IDC_BACK_COLOR, IDC_AMBIENT, IDC_DIFFUSE, IDC_SPECULAR, IDC_EMISSION})
        if (QWidget* w = item(id); w && w->geometry().contains(at)) {
            onSwatch(id);
            return;
        }
    // Each pair links the label beside an arrow slider to that slider.
    const std::pair<int, int> labels[] = {
        {1234, IDC_ARROW_LENGTH}, {1235, IDC_ARROW_DIAMETER}, {1236, IDC_HEAD_LENGTH}, {1237, IDC_HEAD_DIAMETER}};
    for (const auto& [label, slider] : labels)
        if (QWidget* w = item(label); w && w->geometry().contains(at)) {
            // A click on the label puts the slider back to 100, the middle of its 0 to 200 range,
            // and re-applies all four arrow sizes.
            setSliderPos(slider, 100);
            applyArrowSizes();
            return;
        }
    platform::TemplateForm::mouseReleaseEvent(event);
}

void COptionFormView::onSwatch(int id)
{
    // Needs both the settings, where the colour is stored, and the view, where it is drawn.
    MoskFalAppSettings* app = currentAppSettings();
    if (!app || !m_pView)
        return;
    // Any id other than the first four targets the emission colour.
    std::uint32_t* target = id == IDC_BACK_COLOR ? &app->m_backColor
                            : id == IDC_AMBIENT  ? &app->m_ambientColor
                            : id == IDC_DIFFUSE  ? &app->m_diffuseColor
                            : id == IDC_SPECULAR ? &app->m_specularColor
                                                 : &app->m_emissionColor;
    const std::optional<std::uint32_t> chosen = platform::dialogBackend().chooseColor(*target);
    // A cancelled chooser leaves the settings and the view unchanged.
    if (!chosen)
        return;
    *target = *chosen;
    RenderStyle& s = m_pView->m_style;
    // The background colour touches only the view's background; the other swatches change the
    // front material.
    if (id == IDC_BACK_COLOR) {
        colorRefToRGB(s.background, *chosen);
    } else {
        float* front = id == IDC_AMBIENT    ? s.frontAmbient
                       : id == IDC_DIFFUSE  ? s.frontDiffuse
                       : id == IDC_SPECULAR ? s.frontSpecular
                                            : s.frontEmission;
        colorRefToRGB(front, *chosen);
        // Back material values are recomputed from the front ones after every material change.
        s.halveBackMaterial();
        // A hand-picked colour no longer matches any preset, so the material list shows "(Not
        // Used)".
        setMaterialNotUsed();
    }
    update();
    repaintView();
}

// ---- sliders

void COptionFormView::onSlider(int id)
{
    switch (id) {
        case IDC_SHININESS:
            // Shininess edited by hand also breaks the match with a preset material.
            applyShininess();
            setMaterialNotUsed();
            break;
        case IDC_ALPHA:
            applyTransparency();
            break;
        case IDC_RANGE_LOW:
            // Keeps the low end at or below the high end: dragging low to 60 while high is 50
            // moves high to 61.
            if (sliderPos(IDC_RANGE_LOW) > sliderPos(IDC_RANGE_HIGH))
                setSliderPos(IDC_RANGE_HIGH, sliderPos(IDC_RANGE_LOW) + 1);
            applyColorRange();
            break;
        case IDC_RANGE_HIGH:
            // The mirror case: dragging high to 30 while low is 40 moves low to 29.
            if (sliderPos(IDC_RANGE_LOW) > sliderPos(IDC_RANGE_HIGH))
                setSliderPos(IDC_RANGE_LOW, sliderPos(IDC_RANGE_HIGH) - 1);
            applyColorRange();
            break;
        default:
            // The four arrow sliders are the only ids left, and all four are applied together.
            applyArrowSizes();
            break;
    }
    repaintView();
}

void COptionFormView::applyShininess()
{
    // The slider value becomes both the view's shininess and the saved setting.
    const int s = sliderPos(IDC_SHININESS);
    if (m_pView)
        m_pView->m_style.shininess = static_cast<float>(s);
    if (MoskFalAppSettings* app = currentAppSettings())
        app->m_shininess = s;
}

void COptionFormView::applyTransparency()
{
    if (!m_pView)
        return;
    // Alpha is the slider position over 100, so position 50 gives 0.5; with blending off the
    // view's alpha is left alone.
    if (m_pView->m_style.blend)
        m_pView->setAlpha(sliderPos(IDC_ALPHA) / 100.0f);
}

void COptionFormView::enableTransparency()
{
    applyTransparency();
    enableItem(IDC_TRANSPARENCY, true);
    // The alpha slider is enabled only while blending is on.
    enableItem(IDC_ALPHA, m_pView && m_pView->m_style.blend);
}

void COptionFormView::disableTransparency()
{
    // Sets the view fully opaque without changing the blend flag, so enableTransparency can bring
    // back the slider's alpha later.
    if (m_pView)
        m_pView->setAlpha(1.0f);
    enableItem(IDC_TRANSPARENCY, false);
    enableItem(IDC_ALPHA, false);
}

void COptionFormView::applyColorRange()
{
    if (m_pView) {
        // Slider positions become fractions: low 20 and high 80 give the range 0.2 to 0.8.
        m_pView->m_pColorMap->setColorRange(sliderPos(IDC_RANGE_LOW) / 100.0, sliderPos(IDC_RANGE_HIGH) / 100.0);
        m_pView->colorMapChanged();
    }
    // Repaints the form so the colour bar shows the new range.
    update();
}

void COptionFormView::applyArrowSizes()
{
    if (!m_pView || !m_pView->m_pArrow)
        return;
    // Each position over 100 gives a scale, so the default position 100 gives length 1 and
    // diameter 1.
    m_pView->m_pArrow->setLength(sliderPos(IDC_ARROW_LENGTH) / 100.0f, sliderPos(IDC_ARROW_DIAMETER) / 100.0f);
    // The head diameter gets 1 added, so the default position 100 gives 2.
    m_pView->m_pArrow->setHead(sliderPos(IDC_HEAD_LENGTH) / 100.0f, sliderPos(IDC_HEAD_DIAMETER) / 100.0f + 1.0f);
    repaintView();
}

void COptionFormView::onTransparency()
{
    if (!m_pView)
        return;
    RenderStyle& s = m_pView->m_style;
    s.blend = !s.blend;
    enableItem(IDC_ALPHA, s.blend);
    if (!s.blend)
        setSliderPos(IDC_ALPHA, 50);  // the alpha itself stays (a saved material keeps it)
    applyTransparency();
    setCheck(IDC_TRANSPARENCY, s.blend);
    repaintView();
    // Toggling transparency also marks the material list "(Not Used)".
    setMaterialNotUsed();
}

// ---- render modes

void COptionFormView::onRenderMode(int id)
{
    if (!m_pView)
        return;
    // The radios are ticked here because their ids are not in a row for a single radio-group call.
    checkRenderMode(id);
    enableItem(IDC_POINT_AA, id == IDC_POINTS);
    enableItem(IDC_LINE_AA, id == IDC_LINES);
    enableItem(IDC_SMOOTH, id == IDC_FACES || id == IDC_FACES_LINES);
    // Both face modes fill polygons; the faces-with-lines mode adds edges through m_facesAndEdges.
    m_pView->m_polygonMode = id == IDC_POINTS ? GL_POINT : id == IDC_LINES ? GL_LINE : GL_FILL;
    // Antialiasing takes effect only in its own mode and only if the form's flag is on.
    m_pView->m_pointSmooth = id == IDC_POINTS && m_pointAntialiasing;
    m_pView->m_lineSmooth = id == IDC_LINES && m_lineAntialiasing;
    // Only the plain faces mode allows transparency; every other mode makes the view opaque.
    if (id == IDC_FACES)
        enableTransparency();
    else
        disableTransparency();
    m_pView->m_facesAndEdges = id == IDC_FACES_LINES;
    repaintView();
}

// ---- lists

void COptionFormView::onSelchangeMaterial()
{
    // The selection indexes the sorted material list.
    const int sel = curSel(IDC_MATERIAL);
    const auto& materials = predefinedMaterials();
    if (sel < 0 || sel >= static_cast<int>(materials.size()))
        return;
    const PredefinedMaterial& m = materials[sel];
    MoskFalAppSettings* app = currentAppSettings();
    if (app) {
        app->m_predefinedMaterial = sel;
        app->m_ambientColor = colorRef(m.ambient);
        app->m_diffuseColor = colorRef(m.diffuse);
        app->m_specularColor = colorRef(m.specular);
        // Shininess is truncated to an integer: Brass's 27.8974 becomes 27.
        app->m_shininess = static_cast<int>(m.shininess);
    }
    setSliderPos(IDC_SHININESS, static_cast<int>(m.shininess));
    update();
    // Pushes the new slider value into the view and settings.
    applyShininess();
    if (m_pView) {
        RenderStyle& s = m_pView->m_style;
        // Front colours are read back from the packed setting colours, so they carry byte
        // precision; the emission colour is not changed.
        if (app) {
            colorRefToRGB(s.frontAmbient, app->m_ambientColor);
            colorRefToRGB(s.frontDiffuse, app->m_diffuseColor);
            colorRefToRGB(s.frontSpecular, app->m_specularColor);
        }
        s.halveBackMaterial();
    }
    repaintView();
}

void COptionFormView::onSelchangeColorMap()
{
    const int sel = curSel(IDC_COLOR_MAP);
    if (sel < 0 || !m_pView)
        return;
    // A list index is a colour-map type because OnInitialUpdate lists types in order.
    m_pView->m_pColorMap->setType(sel);
    if (MoskFalAppSettings* app = currentAppSettings())
        app->m_pseudoColorType = sel;
    update();
    m_pView->colorMapChanged();
    repaintView();
}

int COptionFormView::shownPickType() const
{
    const int entry = curSel(IDC_PICK_TYPE);
    // Entry 0, no selection or an index past the table gives 0; entry 4 gives 5 and entry 9 gives
    // 10.
    return entry > 0 && entry < static_cast<int>(std::size(kPickTypeOfEntry)) ? kPickTypeOfEntry[entry] : 0;
}

void COptionFormView::onSelchangePickType()
{
    if (!m_pView)
        return;
    CMosk_3Dview& v = *m_pView;
    // Remembers the mode in use before picking starts, unless picking is already active, so
    // leaving picking can return to it.
    if (v.m_mode != kModePicking)
        v.m_prevMode = v.m_mode;
    const int entry = curSel(IDC_PICK_TYPE);
    std::string text;
    if (entry <= 0) {
        // A single space replaces the pick counts in the label.
        text = " ";
        // The earlier mode is restored only when a pick type was active; m_pickType itself keeps
        // its value.
        if (v.m_pickType != 0)
            v.m_mode = v.m_prevMode;
        enableItem(IDC_BY_ID, false);
    } else {
        v.enterPickingMode();
        v.m_pickType = kPickTypeOfEntry[entry];
        // All three texts are built and the entry selects which to show; combined entries join two
        // of them.
        const std::string vt = kindText("V", v.m_lastVertex, v.m_vertexCount);
        const std::string ft = kindText("F", v.m_lastFacet, v.m_facetCount);
        const std::string et = kindText("E", v.m_lastEdge, v.m_edgeCount);
        switch (entry) {
            case 1:
                text = vt;
                break;
            case 2:
                text = ft;
                break;
            case 3:
                text = et;
                break;
            case 4:
                text = vt + ft;
                break;
            case 5:
                text = ft + et;
                break;
            case 6:
                text = vt + et;
                break;
            case 7:
                text = kindText("Joint", v.m_lastJoint, v.m_jointCount);
                break;
            case 8:
                text = kindText("Bone", v.m_lastBone, v.m_boneCount);
                break;
            default:
                text = "curve tangent point";
                break;
        }
        // Picking by id is offered only for the single-kind entries, not for the combined entries
        // 4, 5 and 6.
        enableItem(IDC_BY_ID, entry != 4 && entry != 5 && entry != 6);
    }
    showPickInfo(text);
    repaintView();
}

// ---- front and profile tests, picks by id

void COptionFormView::onFront()
{
    if (!m_pView)
        return;
    CMosk_3Dview& v = *m_pView;
    // Front and profile tests exclude each other: turning front on turns profile off and disables
    // the high field.
    v.m_frontClip = !v.m_frontClip;
    setCheck(IDC_FRONT, v.m_frontClip);
    enableItem(IDC_LOW, v.m_frontClip);
    if (v.m_frontClip) {
        v.m_profileClip = false;
        setCheck(IDC_PROFILE, false);
        enableItem(IDC_HIGH, false);
        // The low field then shows the front value, which the low-field handler now edits.
        setItemText(IDC_LOW, platform::formatString("%0.2f", v.m_frontValue));
    }
}

void COptionFormView::onProfile()
{
    if (!m_pView)
        return;
    CMosk_3Dview& v = *m_pView;
    v.m_profileClip = !v.m_profileClip;
    setCheck(IDC_PROFILE, v.m_profileClip);
    // Turning profile on or off enables or disables both bound fields together.
    enableItem(IDC_LOW, v.m_profileClip);
    enableItem(IDC_HIGH, v.m_profileClip);
    if (v.m_profileClip) {
        v.m_frontClip = false;
        setCheck(IDC_FRONT, false);
        setItemText(IDC_LOW, platform::formatString("%0.2f", v.m_profileLow));
        setItemText(IDC_HIGH, platform::formatString("%0.2f", v.m_profileHigh));
    }
}

bool COptionFormView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == item(IDC_BY_ID) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter in the by-id field run the pick and are consumed; every other key goes
        // on to the base class.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pickById();
            return true;
        }
    }
    return platform::TemplateForm::eventFilter(watched, event);
}

void COptionFormView::pickById()
{
    // The view's active pick type decides which kind of item the typed id selects.
    Enriched_polyhedron* m = mesh();
    const std::string t = itemText(IDC_BY_ID);
    if (!m || t.empty() || !m_pView)
        return;
    CMosk_3Dview& v = *m_pView;
    const int id = std::atoi(t.c_str());
    std::string text;
    switch (v.activePickType()) {
        case 1:
            // On success the count is the size of the mesh's picked list; on failure text stays
            // empty and the label is cleared.
            if (pickVertexById(*m, id)) {
                v.m_vertexCount = static_cast<int>(m->m_pickedVertices.size());
                text = platform::formatString("V idx: %d\nV amt: %d\n", id, v.m_vertexCount);
            }
            break;
        case 2:
            if (pickFacetById(*m, id)) {
                v.m_facetCount = static_cast<int>(m->m_pickedFacets.size());
                text = platform::formatString("F idx: %d\nF amt: %d\n", id, v.m_facetCount);
            }
            break;
        case 3:
            if (pickEdgeById(*m, id)) {
                v.m_edgeCount = static_cast<int>(m->m_pickedEdges.size());
                text = platform::formatString("E idx: %d\nE amt: %d\n", id, v.m_edgeCount);
            }
            break;
        case 10: {
            // "index,part": the integer before the first comma and the one after the last comma.
            const std::size_t first = t.find(','), last = t.rfind(',');
            // "3,1" gives index 3, part 1; "3" has no comma and gives index 3, part 0; "3,7,2"
            // gives index 3, part 2.
            const int part = last == std::string::npos ? 0 : std::atoi(t.c_str() + last + 1);
            const int index = std::atoi(t.substr(0, first).c_str());
            // The hook may be empty, in which case nothing is picked.
            const auto& pickHook = mesh3DViewHooks().pickControlPointById;
            if (pickHook && pickHook(v, index, part)) {
                // id is atoi of the whole text, which stops at the first comma, so it equals
                // index.
                v.m_lastCurvePoint = id;
                text = platform::formatString("3d curve tangent pt idx: %d", v.m_lastCurvePoint);
            }
            break;
        }
        default:
            break;
    }
    showPickInfo(text);
    repaintView();
}

// ---- files

void COptionFormView::onSaveMaterial()
{
    if (!m_pView)
        return;
    std::ofstream out;
    // Returns a closed stream when the dialog is cancelled, which the next check catches.
    saveFileStream(out, "glm", "Save OpenGL material", g_dataRootFolder + "OpenGl_Materials\\");
    if (!out.is_open() || !out.good())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    showStatusText("Saving OpenGL Material...");
    GlMaterial m;
    const RenderStyle& s = m_pView->m_style;
    // Four floats per colour are copied, the alpha included.
    std::copy(s.frontAmbient, s.frontAmbient + 4, m.ambient);
    std::copy(s.frontDiffuse, s.frontDiffuse + 4, m.diffuse);
    std::copy(s.frontSpecular, s.frontSpecular + 4, m.specular);
    m.shininess = s.shininess;
    writeMaterial(out, m);
    showStatusText("Saving OpenGL material... done");
    // Restored on the only path that sets the wait cursor, so it cannot stay stuck.
    QGuiApplication::restoreOverrideCursor();
}

void COptionFormView::onLoadMaterial()
{
    if (!m_pView)
        return;
    std::string path;
    if (!openFileDialog(path, "glm", "Load OpenGL Material", g_dataRootFolder + "OpenGl_Materials\\") || path.empty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    showStatusText("Loading OpenGL material...");
    std::ifstream in(path);
    GlMaterial m;
    std::string error;
    const bool opened = in.is_open();
    // The reader runs only on an opened file; either failure shows an error and returns before any
    // state changes.
    const bool ok = opened && readMaterial(in, m, error);
    if (!opened)
        showErrorMessage("Can not open file!");
    else if (!ok)
        showErrorMessage("%s", error.c_str());
    // The cursor is restored before the early return so a failed load does not leave it waiting.
    QGuiApplication::restoreOverrideCursor();
    if (!ok)
        return;
    showStatusText("Loading OpenGL material... done");
    MoskFalAppSettings* app = currentAppSettings();
    if (app) {
        app->m_ambientColor = colorRef(m.ambient);
        app->m_diffuseColor = colorRef(m.diffuse);
        app->m_specularColor = colorRef(m.specular);
        app->m_shininess = static_cast<int>(m.shininess);
    }
    setSliderPos(IDC_SHININESS, static_cast<int>(m.shininess));
    applyShininess();
    RenderStyle& s = m_pView->m_style;
    // As with the presets, colours pass through the packed setting values; emission comes from the
    // settings, not from the file.
    if (app) {
        colorRefToRGB(s.frontAmbient, app->m_ambientColor);
        colorRefToRGB(s.frontDiffuse, app->m_diffuseColor);
        colorRefToRGB(s.frontSpecular, app->m_specularColor);
        colorRefToRGB(s.frontEmission, app->m_emissionColor);
    }
    s.halveBackMaterial();
    update();
    repaintView();
    // A loaded material matches no preset, so the list shows "(Not Used)".
    setMaterialNotUsed();
}

void COptionFormView::onSaveTexcoords()
{
    Enriched_polyhedron* m = mesh();
    if (!m)
        return;
    // The status text is shown before the dialog and stays even if it is cancelled.
    showStatusText("Writing Texcoords...");
    std::ofstream out;
    saveFileStream(out, "txcd", "Save Texcoords", g_dataRootFolder + "Texcoords\\");
    if (out.is_open() && out.good())
        writeTexcoords(out, *m);
    repaintView();
}

void COptionFormView::onLoadTexcoords()
{
    Enriched_polyhedron* m = mesh();
    if (!m)
        return;
    showStatusText("Loading Texcoords...");
    std::ifstream in;
    openFileStream(in, "txcd", "Load Texcoords", g_dataRootFolder + "Texcoords\\");
    if (in.is_open() && in.good()) {
        std::string error;
        if (readTexcoords(in, *m, error)) {
            // m_pView is not tested here because a non-null mesh means a view exists; loaded
            // coordinates turn texturing on and tick the box.
            m_pView->m_texture = true;
            setCheck(IDC_TEXTURE, true);
        } else {
            showErrorMessage("%s", error.c_str());
        }
    }
    repaintView();
}

void COptionFormView::onSavePickedObjects()
{
    Enriched_polyhedron* m = mesh();
    if (!m)
        return;
    showStatusText("Writing Picked Objects...");
    // The view leaves picking mode before the dialog opens, even if the save is then cancelled.
    m_pView->m_mode = kModeTrackball;
    std::ofstream out;
    saveFileStream(out, "po", "Mesh Picked Objects", g_dataRootFolder + "Picked_Mesh_Objets\\");
    if (out.is_open() && out.good())
        writePickedObjects(out, *m);
    repaintView();
}

void COptionFormView::onLoadPickedObjects()
{
    Enriched_polyhedron* m = mesh();
    if (!m)
        return;
    showStatusText("Loading Picked Objects...");
    // As with saving, trackball mode is set first; a failed read shows its error and keeps that
    // mode.
    m_pView->m_mode = kModeTrackball;
    std::ifstream in;
    openFileStream(in, "po", "Load Picked Objects", g_dataRootFolder + "Picked_Mesh_Objets\\");
    if (in.is_open() && in.good()) {
        std::string error;
        if (!readPickedObjects(in, *m, error))
            showErrorMessage("%s", error.c_str());
    }
    repaintView();
}
