#include "platform/qt/DialogTemplate.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QWindow>

#include "platform/core/Text.h"

namespace platform {

QSize dialogBaseUnits(const QFont& font)
{
    QFontMetrics fm(font);
    static const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int avg = (fm.horizontalAdvance(sample) / 26 + 1) / 2;
    return QSize(std::max(avg, 1), std::max(fm.height(), 1));
}

void DialogItems::buildControls(QWidget* host, const DialogTemplate& tmpl)
{
    m_template = tmpl;
    m_host = host;
    QFont font = host->font();
    if (!tmpl.fontName.empty()) {
        font.setFamily(QString::fromStdString(tmpl.fontName));
        font.setPointSize(tmpl.fontPointSize > 0 ? tmpl.fontPointSize : 9);
        host->setFont(font);
    }
    const QSize base = dialogBaseUnits(font);
    auto px = [&](int x) { return x * base.width() / 4; };
    auto py = [&](int y) { return y * base.height() / 8; };

    std::vector<QAbstractButton*>* radioGroup = nullptr;
    for (const ControlTemplate& c : tmpl.controls) {
        const QString caption = QString::fromStdString(c.caption);
        QWidget* w = nullptr;
        switch (c.kind) {
            case ControlKind::Static:
                w = new QLabel(caption, host);
                break;
            case ControlKind::BlackFrame: {
                auto* f = new QFrame(host);
                f->setFrameStyle(QFrame::Box | QFrame::Plain);
                f->setLineWidth(1);
                w = f;
                break;
            }
            case ControlKind::GroupBox:
                // A box only frames the controls around which it stands: it goes below all of
                // them (templates list it after its controls), so that their clicks reach them.
                w = new QGroupBox(caption, host);
                w->lower();
                break;
            case ControlKind::PushButton:
            case ControlKind::DefPushButton: {
                auto* b = new QPushButton(caption, host);
                b->setAutoDefault(false);
                if (c.kind == ControlKind::DefPushButton)
                    b->setDefault(true);
                w = b;
                break;
            }
            case ControlKind::CheckBox:
                w = new QCheckBox(caption, host);
                break;
            case ControlKind::RadioButton: {
                auto* r = new QRadioButton(caption, host);
                r->setAutoExclusive(false);
                if (!radioGroup || (c.style & kStyleGroup)) {
                    m_radioGroups.emplace_back();
                    radioGroup = &m_radioGroups.back();
                }
                radioGroup->push_back(r);
                w = r;
                break;
            }
            case ControlKind::Edit: {
                auto* e = new QLineEdit(caption, host);
                if (c.style & kStyleReadOnly)
                    e->setReadOnly(true);
                if (c.style & kStyleNumber)
                    e->setValidator(new QIntValidator(e));
                w = e;
                break;
            }
            case ControlKind::ComboBox:
                w = new QComboBox(host);
                break;
            case ControlKind::ListBox:
                w = new QListWidget(host);
                break;
            case ControlKind::Slider:
                w = new QSlider((c.style & kStyleVertical) ? Qt::Vertical : Qt::Horizontal, host);
                break;
        }
        if (c.kind != ControlKind::RadioButton)
            radioGroup = (c.style & kStyleGroup) ? nullptr : radioGroup;
        // A combo box's template height counts its open list: closed, it is one line tall.
        const int h = c.kind == ControlKind::ComboBox ? std::min(py(c.h), w->sizeHint().height()) : py(c.h);
        w->setGeometry(px(c.x), py(c.y), px(c.w), h);
        if (c.style & kStyleDisabled)
            w->setEnabled(false);
        if (c.style & kStyleHidden)
            w->hide();
        if (c.id >= 0) {
            m_items[c.id] = w;
            w->setObjectName(QString::number(c.id));
        }
        const int id = c.id;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            QObject::connect(b, &QAbstractButton::clicked, host, [this, b, id]() {
                if (qobject_cast<QRadioButton*>(b))
                    radioClicked(b);
                auto it = m_clickHandlers.find(id);
                if (it != m_clickHandlers.end() && !it->second.empty()) {
                    auto handlers = it->second;
                    for (auto& h : handlers)
                        h();
                    return;
                }
                if (auto* dlg = qobject_cast<QDialog*>(m_host)) {
                    if (id == IDOK)
                        dlg->accept();
                    else if (id == IDCANCEL)
                        dlg->reject();
                }
            });
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // textEdited: user changes only; program changes notify from setItemText.
            QObject::connect(e, &QLineEdit::textEdited, host, [this, id]() { fireEditChange(id); });
        }
    }
    host->resize(px(tmpl.w), py(tmpl.h));
    if (!tmpl.caption.empty())
        host->setWindowTitle(QString::fromStdString(tmpl.caption));
}

QWidget* DialogItems::item(int id) const
{
    auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second;
}

void DialogItems::onClicked(int id, std::function<void()> handler)
{
    m_clickHandlers[id].push_back(std::move(handler));
}

void DialogItems::onEditChange(int id, std::function<void()> handler)
{
    m_editHandlers[id].push_back(std::move(handler));
}

void DialogItems::fireEditChange(int id)
{
    auto it = m_editHandlers.find(id);
    if (it == m_editHandlers.end())
        return;
    auto handlers = it->second;
    for (auto& h : handlers)
        h();
}

void DialogItems::onSelChange(int id, std::function<void()> handler)
{
    QWidget* w = item(id);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        QObject::connect(c, &QComboBox::activated, m_host, [handler](int) { handler(); });
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        QObject::connect(l, &QListWidget::itemClicked, m_host, [handler](QListWidgetItem*) { handler(); });
    }
}

void DialogItems::onScroll(int id, std::function<void(int code, int position)> handler)
{
    auto* s = qobject_cast<QSlider*>(item(id));
    if (!s)
        return;
    // actionTriggered and sliderReleased come from the user only (mouse, keyboard, wheel);
    // setValue/setSliderPosition by the program emit neither.
    QObject::connect(s, &QAbstractSlider::actionTriggered, m_host, [s, handler](int action) {
        int code = -1;
        switch (action) {
            case QAbstractSlider::SliderSingleStepAdd:
                code = SB_LINEDOWN;
                break;
            case QAbstractSlider::SliderSingleStepSub:
                code = SB_LINEUP;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                code = SB_PAGEDOWN;
                break;
            case QAbstractSlider::SliderPageStepSub:
                code = SB_PAGEUP;
                break;
            case QAbstractSlider::SliderToMinimum:
                code = SB_TOP;
                break;
            case QAbstractSlider::SliderToMaximum:
                code = SB_BOTTOM;
                break;
            case QAbstractSlider::SliderMove:
                code = SB_THUMBTRACK;
                break;
            default:
                return;
        }
        handler(code, s->sliderPosition());
    });
    QObject::connect(s, &QAbstractSlider::sliderReleased, m_host, [s, handler]() {
        handler(SB_THUMBPOSITION, s->sliderPosition());
        handler(SB_ENDSCROLL, s->sliderPosition());
    });
}

void DialogItems::setItemText(int id, const std::string& text)
{
    QWidget* w = item(id);
    const QString t = QString::fromStdString(text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(t);
        fireEditChange(id);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(t);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(t);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(t);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setCurrentText(t);
    }
}

std::string DialogItems::itemText(int id) const
{
    QWidget* w = item(id);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text().toStdString();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title().toStdString();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText().toStdString();
    return std::string();
}

void DialogItems::setItemInt(int id, int value)
{
    setItemText(id, std::to_string(value));
}

bool DialogItems::itemInt(int id, int& value) const
{
    return parseInt(itemText(id), value);
}

void DialogItems::setCheck(int id, bool on)
{
    if (auto* b = qobject_cast<QAbstractButton*>(item(id))) {
        b->setCheckable(true);
        b->setChecked(on);
    }
}

bool DialogItems::isChecked(int id) const
{
    auto* b = qobject_cast<QAbstractButton*>(item(id));
    return b && b->isChecked();
}

void DialogItems::checkRadioButton(int firstId, int lastId, int checkId)
{
    for (int id = firstId; id <= lastId; ++id)
        setCheck(id, id == checkId);
}

void DialogItems::radioClicked(QAbstractButton* button)
{
    for (auto& group : m_radioGroups) {
        bool inGroup = false;
        for (QAbstractButton* b : group)
            inGroup = inGroup || b == button;
        if (!inGroup)
            continue;
        for (QAbstractButton* b : group)
            b->setChecked(b == button);
    }
}

void DialogItems::enableItem(int id, bool on)
{
    if (QWidget* w = item(id))
        w->setEnabled(on);
}

void DialogItems::showItem(int id, bool on)
{
    if (QWidget* w = item(id))
        w->setVisible(on);
}

void DialogItems::setSliderRange(int id, int low, int high)
{
    if (auto* s = qobject_cast<QSlider*>(item(id)))
        s->setRange(low, high);
}

void DialogItems::setSliderPos(int id, int position)
{
    if (auto* s = qobject_cast<QSlider*>(item(id)))
        s->setValue(position);
}

int DialogItems::sliderPos(int id) const
{
    auto* s = qobject_cast<QSlider*>(item(id));
    return s ? s->sliderPosition() : 0;
}

void DialogItems::addString(int id, const std::string& text)
{
    QWidget* w = item(id);
    if (auto* c = qobject_cast<QComboBox*>(w))
        c->addItem(QString::fromStdString(text));
    else if (auto* l = qobject_cast<QListWidget*>(w))
        l->addItem(QString::fromStdString(text));
}

void DialogItems::resetContent(int id)
{
    QWidget* w = item(id);
    if (auto* c = qobject_cast<QComboBox*>(w))
        c->clear();
    else if (auto* l = qobject_cast<QListWidget*>(w))
        l->clear();
}

void DialogItems::setCurSel(int id, int index)
{
    QWidget* w = item(id);
    if (auto* c = qobject_cast<QComboBox*>(w))
        c->setCurrentIndex(index);
    else if (auto* l = qobject_cast<QListWidget*>(w))
        l->setCurrentRow(index);
}

int DialogItems::curSel(int id) const
{
    QWidget* w = item(id);
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentIndex();
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->currentRow();
    return -1;
}

TemplateDialog::TemplateDialog(const DialogTemplate& tmpl, QWidget* parent) : QDialog(parent)
{
    buildControls(this, tmpl);
}

void TemplateDialog::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        m_initialised = true;
        onInitDialog();
    }
    QDialog::showEvent(event);
}

TemplateForm::TemplateForm(const DialogTemplate& tmpl, QWidget* parent) : QWidget(parent)
{
    buildControls(this, tmpl);
}

namespace {

// A window manager reads which window a window is transient for when it maps it, and keeps it
// above that window only when that one is already mapped and managed. A tool window shown before
// its owner (a panel opened with a document named on the command line, before the main window
// shows) would be managed as a free window and drop behind the owner at the first click there.
// This filter maps such a dialog again once, when the owner's window is first exposed. It watches
// the owner widget until its window exists (the owner's show event), then that window.
class RemapWhenOwnerShows final : public QObject {
public:
    RemapWhenOwnerShows(QWidget* dialog, QWidget* owner) : QObject(owner), m_dialog(dialog), m_owner(owner)
    {
        owner->installEventFilter(this);
        if (QWindow* w = owner->windowHandle())
            w->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_done)
            return false;
        if (watched == m_owner && event->type() == QEvent::Show) {
            if (QWindow* w = m_owner->windowHandle())
                w->installEventFilter(this);
        } else if (watched != m_owner && event->type() == QEvent::Expose &&
                   static_cast<QWindow*>(watched)->isExposed()) {
            m_done = true;
            m_owner->removeEventFilter(this);
            watched->removeEventFilter(this);
            if (m_dialog && m_dialog->isVisible()) {
                m_dialog->hide();
                m_dialog->show();
            }
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_dialog;
    QWidget* m_owner;  // the filter's parent: it lives as long as the owner
    bool m_done = false;
};

// Qt destroys a top-level widget's native window and makes a new one when a widget that draws
// through OpenGL first joins it (the first 3D window in the main window). A dialog kept above that
// widget would stay transient for the window that went, which the window manager reads as none
// (or as the program's hidden leader window), and drop behind the new one. This filter, a child of
// the dialog, watches the owner widget: when its window is made anew the dialog is told the new
// one, and a dialog on the screen meanwhile is mapped again once the new window is exposed (the
// window manager reads the owner when it maps the dialog).
class FollowOwnerWindow final : public QObject {
public:
    FollowOwnerWindow(QWidget* dialog, QWidget* owner) : QObject(dialog), m_dialog(dialog)
    {
        setObjectName(QStringLiteral("qmFollowOwnerWindow"));
        setOwner(owner);
    }
    void setOwner(QWidget* owner)
    {
        if (m_owner == owner)
            return;
        if (m_owner)
            m_owner->removeEventFilter(this);
        m_owner = owner;
        if (owner)
            owner->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_owner && event->type() == QEvent::WinIdChange)
            follow();
        return false;
    }

private:
    void follow()
    {
        // The window that went tells its id 0 after it has gone; the new one its own id.
        QWindow* ownerWindow = m_owner && m_owner->internalWinId() ? m_owner->windowHandle() : nullptr;
        QWindow* own = m_dialog->windowHandle();
        if (!ownerWindow || !own || own == ownerWindow || own->transientParent() == ownerWindow)
            return;
        own->setTransientParent(ownerWindow);
        if (m_dialog->isVisible())
            new RemapWhenOwnerShows(m_dialog, m_owner);
    }

    QWidget* m_dialog;  // the filter's parent: it lives as long as the dialog
    QPointer<QWidget> m_owner;
};

}  // namespace

namespace {

// The windows raised through raiseWindow, the one raised last at the end.
std::vector<QPointer<QWidget>>& raisedWindows()
{
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

}  // namespace

void raiseWindow(QWidget* window)
{
    if (!window)
        return;
    std::vector<QPointer<QWidget>>& raised = raisedWindows();
    raised.erase(std::remove_if(raised.begin(), raised.end(),
                                [window](const QPointer<QWidget>& w) { return w.isNull() || w == window; }),
                 raised.end());
    raised.emplace_back(window);
    window->raise();
}

QWidget* lastRaisedOf(const std::vector<QWidget*>& windows)
{
    const std::vector<QPointer<QWidget>>& raised = raisedWindows();
    for (auto it = raised.rbegin(); it != raised.rend(); ++it)
        if (!it->isNull() && std::find(windows.begin(), windows.end(), it->data()) != windows.end())
            return it->data();
    return nullptr;
}

void keepAboveOwner(QWidget* dialog, QWidget* owner)
{
    owner = owner ? owner->window() : nullptr;
    if (!dialog || !owner || owner == dialog)
        return;
    const bool shown = dialog->isVisible();
    dialog->setWindowFlag(Qt::Tool, true);  // hides a shown window
    if (!dialog->parentWidget()) {
        // A window of its own: made native here so that it can be told its owner's window. (A
        // dialog with a parent widget is told its parent's window when it is created; making it
        // native by hand would make every other child of that parent native too, and an OpenGL
        // child among them would stop the parent's window from drawing.)
        dialog->winId();
        owner->winId();
    }
    QWindow* ownerWindow = owner->windowHandle();
    if (dialog->windowHandle() && ownerWindow)
        dialog->windowHandle()->setTransientParent(ownerWindow);
    if (!ownerWindow || !ownerWindow->isExposed())
        new RemapWhenOwnerShows(dialog, owner);
    if (auto* follower = dynamic_cast<FollowOwnerWindow*>(
            dialog->findChild<QObject*>(QStringLiteral("qmFollowOwnerWindow"), Qt::FindDirectChildrenOnly)))
        follower->setOwner(owner);
    else
        new FollowOwnerWindow(dialog, owner);
    if (shown)
        dialog->show();
}

namespace {

QRect screenAreaOf(const QWidget* w)
{
    QScreen* screen = w ? w->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

int titleFitWidth(const QWidget* window, const QString& title, int minimum)
{
    QFont bold = window ? window->font() : QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // The icon on the left, three buttons on the right, and the frame's padding.
    const int decorations = 6 * fm.height() + 16;
    const int cap = std::max(minimum, screenAreaOf(window).width() / 2);
    return std::clamp(fm.horizontalAdvance(title) + decorations, minimum, cap);
}

QPoint placeBesideOwner(const QWidget* owner, QSize size, int top)
{
    const QRect screen = screenAreaOf(owner);
    const QWidget* window = owner ? owner->window() : nullptr;
    // A maximised window may not have its final place yet: it takes the screen.
    const bool placed = window && window->isVisible() &&
                        !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    const QRect taken = placed ? window->frameGeometry() : screen;
    const int y = std::clamp(screen.top() + top, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    if (screen.right() - taken.right() >= size.width())
        return {taken.right() + 1, y};
    if (taken.left() - screen.left() >= size.width())
        return {taken.left() - size.width(), y};
    return {std::max(screen.left(), std::min(taken.right(), screen.right()) + 1 - size.width()), y};
}

}  // namespace platform
