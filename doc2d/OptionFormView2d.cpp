/*
 * Builds the 2D option form from a dialog template resource and wires its colour-map chooser,
 * range and arrow sliders, check boxes and two preview areas to handlers. Each handler writes into
 * the attached view (m_pView) or into globals shared by every 2D view, then repaints the view and
 * the form. Without an attached view, most handlers only change globals or application settings.
 * The form paints both previews itself, and its mouse-release handler works out which preview or
 * label a click landed on.
 */
#include "doc2d/OptionFormView2d.h"

#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

#include "support/AppSettings.h"
#include "support/Messages.h"
#include "support/PseudoColor.h"
#include "support/gl/GLDraw.h"
#include "doc2d/Doc2DGlobals.h"
#include "doc2d/Mosk2DDoc.h"
#include "linedrawing/MultiPolygon.h"
#include "platform/core/DialogBackend.h"
#include "res/Resources.h"

namespace {

// Returns the form's dialog template from the resources, or a function-local static empty template
// when the resource is absent; the static keeps the returned reference valid after the call.
const platform::DialogTemplate& formTemplate()
{
    static const platform::DialogTemplate empty;
    const platform::DialogTemplate* t = res::dialogTemplate(res::IDD_OPTION_FORM_2D);
    return t ? *t : empty;
}

// Names in colour-map type order: entry i is the chooser's row i and the name matched back to type
// i when the selection changes, so order and count must stay in step with the type numbering.
const char* const kColorSetNames[CPseudoColorRGB::kTypeCount] = {
    "Jet", "Hot", "Cool", "Bone", "Flag", "Zebra", "Space Jet", "Jet Isoline", "Spring", "Summer", "Autumn", "Winter"};

constexpr int kArrowSliders[] = {COptionFormView2d::IDC_ARROW_LENGTH, COptionFormView2d::IDC_ARROW_DIAMETER,
                                 COptionFormView2d::IDC_HEAD_LENGTH, COptionFormView2d::IDC_HEAD_DIAMETER};

// Inside a preview's frame (the frame is drawn over the form's picture).
QRect previewArea(const QWidget* preview)
{
    // A QFrame's border is trimmed off on every side so the fill never covers it, while a plain
    // widget uses its whole geometry; geometry() is in the form's coordinates, which the form's
    // painter draws in.
    const auto* frame = qobject_cast<const QFrame*>(preview);
    const int fw = frame ? frame->frameWidth() : 0;
    return preview->geometry().adjusted(fw, fw, -fw, -fw);
}

QColor colorOf(std::uint32_t c)
{
    // Red is the lowest byte, then green, then blue, and the top byte is ignored: 0x00FF8000 gives
    // red 0x00, green 0x80, blue 0xFF.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

COptionFormView2d::COptionFormView2d(QWidget* parent) : platform::TemplateForm(formTemplate(), parent)
{
    onSelChange(IDC_COLOR_SET, [this] { onSelchangeColorSet(); });
    // The previews pass mouse events through to the form, so mouseReleaseEvent sees clicks on the
    // background preview.
    for (int id : {IDC_BACKGROUND, IDC_COLOR_BAR})
        if (QWidget* preview = item(id))
            preview->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    for (int id :
         {IDC_RANGE_LOW, IDC_RANGE_HIGH, IDC_ARROW_LENGTH, IDC_ARROW_DIAMETER, IDC_HEAD_LENGTH, IDC_HEAD_DIAMETER})
        onScroll(id, [this, id](int code, int position) { OnHScroll(id, code, position); });
    onClicked(IDC_DOUBLE_HEADS, [this] { onDoubleHeads(); });
    onClicked(IDC_UI_LOCKER, [this] { onUiLocker(); });
    OnInitialUpdate();
}

void COptionFormView2d::OnInitialUpdate()
{
    resetContent(IDC_COLOR_SET);
    for (const char* name : kColorSetNames)
        addString(IDC_COLOR_SET, name);
    int type = 0;
    // The type comes from the attached view's map, otherwise from the application settings,
    // otherwise it stays 0.
    if (m_pView)
        type = m_pView->colorMap().type();
    else if (const MoskFalAppSettings* settings = currentAppSettings())
        type = settings->m_pseudoColorType;
    if (type >= 0 && type < CPseudoColorRGB::kTypeCount) {
        setCurSel(IDC_COLOR_SET, type);
    } else if (auto* chooser = qobject_cast<QComboBox*>(item(IDC_COLOR_SET))) {
        // A drop-down list shows a text of its own only while nothing is selected.
        chooser->setPlaceholderText("(Error)");
        // With index -1 no row is selected, so the placeholder is what shows.
        chooser->setCurrentIndex(-1);
    }

    // Sets range and position, and sets ticks below the slider only when the item really is a
    // QSlider.
    auto slider = [this](int id, int low, int high, int pos, int tick) {
        setSliderRange(id, low, high);
        setSliderPos(id, pos);
        if (auto* s = qobject_cast<QSlider*>(item(id))) {
            s->setTickPosition(QSlider::TicksBelow);
            s->setTickInterval(tick);
        }
    };
    // The range sliders are percentages of the colour map and start at the full range 0..100.
    slider(IDC_RANGE_LOW, 0, 100, 0, 10);
    slider(IDC_RANGE_HIGH, 0, 100, 100, 10);
    enableItem(IDC_RANGE_LOW, true);
    enableItem(IDC_RANGE_HIGH, true);
    // The arrow sliders run 0..200 with 100 in the middle; applyArrowSizes divides by 100, so 100
    // becomes a factor of 1.0.
    slider(IDC_ARROW_LENGTH, 0, 200, 100, 10000);
    for (int id : {IDC_ARROW_DIAMETER, IDC_HEAD_LENGTH, IDC_HEAD_DIAMETER})
        slider(id, 0, 200, 100, 100);
    setCheck(IDC_UI_LOCKER, g_uiLocked);
}

void COptionFormView2d::onBackgroundClicked()
{
    // An empty result leaves the colour as it is.
    const std::optional<std::uint32_t> chosen = platform::dialogBackend().chooseColor(g_backColor2D);
    if (!chosen)
        return;
    // One colour for every 2D view.
    g_backColor2D = *chosen & 0xFFFFFFu;
    // The view repaints with the new global colour, and the form repaints its background preview.
    if (m_pView)
        m_pView->update();
    update();
}

void COptionFormView2d::onSelchangeColorSet()
{
    // The map type is found by matching the chosen text against kColorSetNames, while the settings
    // store the row index; the two agree while the chooser holds exactly the names in table order.
    const std::string text = itemText(IDC_COLOR_SET);
    const int index = curSel(IDC_COLOR_SET);
    int type = -1;
    for (int i = 0; i < CPseudoColorRGB::kTypeCount; ++i)
        if (text == kColorSetNames[i])
            type = i;
    if (type >= 0 && m_pView)
        m_pView->colorMap().setType(type);
    if (index >= 0)
        if (MoskFalAppSettings* settings = currentAppSettings())
            settings->m_pseudoColorType = index;
    // Lines are recoloured only when the document has any; then the view and the form, with its
    // colour bar, repaint.
    if (m_pView) {
        if (CMosk_2Ddoc* doc = m_pView->document(); doc && doc->lines()->getLineNum() > 0)
            doc->lines()->colorizeLines(m_pView->colorMap());
        m_pView->update();
    }
    update();
}

void COptionFormView2d::OnHScroll(int id, int code, int position)
{
    // Only scroll codes from SB_LINEUP to SB_ENDSCROLL are handled.
    if (code < platform::SB_LINEUP || code > platform::SB_ENDSCROLL)
        return;
    if (id == IDC_RANGE_LOW || id == IDC_RANGE_HIGH) {
        // The scrolled slider's own value is `position` (its value follows after this call).
        int low = id == IDC_RANGE_LOW ? position : sliderPos(IDC_RANGE_LOW);
        int high = id == IDC_RANGE_HIGH ? position : sliderPos(IDC_RANGE_HIGH);
        // The range sliders may not cross. Moving one past the other pushes the other one step
        // beyond it: low dragged to 60 while high sits at 50 sets high to 61. The other slider's
        // value is read back, so the range applied is what that slider holds.
        if (low > high) {
            if (id == IDC_RANGE_LOW) {
                setSliderPos(IDC_RANGE_HIGH, low + 1);
                high = sliderPos(IDC_RANGE_HIGH);
            } else {
                setSliderPos(IDC_RANGE_LOW, high - 1);
                low = sliderPos(IDC_RANGE_LOW);
            }
        }
        applyColorRange(low, high);
    } else {
        // Any other slider is one of the arrow sliders.
        applyArrowSizes();
    }
    if (m_pView)
        m_pView->update();
    update();
}

void COptionFormView2d::applyColorRange(int low, int high)
{
    if (!m_pView)
        return;
    // Slider percentages become fractions of the map, so 20 and 80 give the range 0.2..0.8.
    m_pView->colorMap().setColorRange(low / 100.0, high / 100.0);
    if (CMosk_2Ddoc* doc = m_pView->document(); doc && doc->lines()->getLineNum() > 0)
        doc->lines()->colorizeLines(m_pView->colorMap());
}

void COptionFormView2d::applyArrowSizes()
{
    if (!m_pView)
        return;
    // An item that is not a QSlider counts as the middle value 100.
    auto pos = [this](int id) {
        QSlider* s = qobject_cast<QSlider*>(item(id));
        // During a scroll the thumb is ahead of the value.
        return s ? s->sliderPosition() : 100;
    };
    CGLArrow& arrow = m_pView->arrow();
    arrow.setLength(pos(IDC_ARROW_LENGTH) / 100.0f, pos(IDC_ARROW_DIAMETER) / 100.0f);
    // The head diameter gets 1.0 added, so its 0..200 slider gives 1.0..3.0 and 100 gives 2.0; the
    // other three give 0.0..2.0.
    arrow.setHead(pos(IDC_HEAD_LENGTH) / 100.0f, pos(IDC_HEAD_DIAMETER) / 100.0f + 1.0f);
    m_pView->update();
}

void COptionFormView2d::onDoubleHeads()
{
    if (!m_pView)
        return;
    m_pView->arrow().setDoubleHeads(isChecked(IDC_DOUBLE_HEADS));
    m_pView->update();
}

void COptionFormView2d::onUiLocker()
{
    // One flag for every 2D view.
    g_uiLocked = isChecked(IDC_UI_LOCKER);
    if (g_uiLocked)
        showWarningMessage("Be careful! UI is locked now! Mouse won't work!");
}

void COptionFormView2d::paintEvent(QPaintEvent* event)
{
    // The form's own painting comes after the base class's, and both previews are filled inside
    // their frames.
    TemplateForm::paintEvent(event);
    QPainter p(this);
    // The colour the 2D views paint their background with.
    if (QWidget* preview = item(IDC_BACKGROUND))
        p.fillRect(previewArea(preview), colorOf(g_backColor2D));
    QWidget* bar = item(IDC_COLOR_BAR);
    if (!bar || !m_pView)
        return;
    CPseudoColorRGB& map = m_pView->colorMap();
    // Sets the view's own map to values 0..1, so each column's fraction maps straight onto it.
    map.setValueRange(0.0, 1.0);
    const QRect r = previewArea(bar);
    const int left = r.left();
    const int right = r.left() + r.width();  // one past the last column
    // Column x gets the fraction (x - left) / width: a 200-pixel bar gives 0.0 at its first column
    // and 0.5 at column 100. A map without a colour function paints grey 102,102,102.
    for (int x = left; x < right - 1; ++x) {
        unsigned char rgb[3] = {102, 102, 102};
        if (map.m_pfnColorBytes)
            map.colorBytes(rgb, static_cast<double>(x - left) / (right - left));
        p.fillRect(QRect(x, r.top(), 1, r.height()), QColor(rgb[0], rgb[1], rgb[2]));
    }
}

void COptionFormView2d::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        // The previews ignore the mouse, so the form tests the release position against their
        // geometry itself.
        if (QWidget* preview = item(IDC_BACKGROUND); preview && preview->geometry().contains(at))
            onBackgroundClicked();
        // A click on one of the four arrow labels applies the arrow sliders.
        for (int id : {res::IDC_ARROW_LENGTH_LABEL, res::IDC_ARROW_DIAMETER_LABEL, res::IDC_HEAD_LENGTH_LABEL,
                       res::IDC_HEAD_DIAMETER_LABEL})
            if (QWidget* label = item(id); label && label->geometry().contains(at)) {
                applyArrowSizes();
                break;
            }
    }
    // The base class still receives every release, whatever button it was.
    TemplateForm::mouseReleaseEvent(event);
}
