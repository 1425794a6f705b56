#pragma once
// Dialogs and form panes built from DialogTemplate data. Controls are addressed by their id;
// notifications keep the semantics the dialog code relies on:
//  - an edit's change notification fires on every text set, also when the program sets it;
//  - a slider's scroll notification fires only when the user scrolls it, never when the
//    program moves it;
//  - a button's click notification fires only on a user click;
//  - a combo box's selection-change notification fires only on a user choice;
//  - radio buttons of one group are exclusive on user clicks but the program can turn all off.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QDialog>
#include <QWidget>

#include "platform/qt/UiResources.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QSlider;

namespace platform {

// Scroll codes of slider notifications.
enum ScrollCode : int {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};

// Dialog units → pixels for a font.
QSize dialogBaseUnits(const QFont& font);

class DialogItems {
public:
    DialogItems() = default;
    virtual ~DialogItems() = default;
    DialogItems(const DialogItems&) = delete;
    DialogItems& operator=(const DialogItems&) = delete;

    // Creates the template's controls as children of `host` and sizes the host.
    void buildControls(QWidget* host, const DialogTemplate& tmpl);

    QWidget* item(int id) const;  // null for an unknown id
    bool hasItem(int id) const { return item(id) != nullptr; }

    // Notifications.
    void onClicked(int id, std::function<void()> handler);
    void onEditChange(int id, std::function<void()> handler);
    void onSelChange(int id, std::function<void()> handler);
    void onScroll(int id, std::function<void(int code, int position)> handler);

    // Data exchange by id. Unknown ids are ignored (getters return empty / 0 / false).
    void setItemText(int id, const std::string& text);  // an edit notifies its change handler
    std::string itemText(int id) const;
    void setItemInt(int id, int value);
    bool itemInt(int id, int& value) const;  // false when the text is not an integer
    void setCheck(int id, bool on);          // no click notification
    bool isChecked(int id) const;
    void checkRadioButton(int firstId, int lastId, int checkId);  // checkId outside: all off
    void enableItem(int id, bool on);
    void showItem(int id, bool on);
    // Sliders: range and position set by the program send no scroll notification.
    void setSliderRange(int id, int low, int high);
    void setSliderPos(int id, int position);
    int sliderPos(int id) const;
    // Combo and list boxes.
    void addString(int id, const std::string& text);
    void resetContent(int id);
    void setCurSel(int id, int index);  // no selection-change notification
    int curSel(int id) const;           // -1 for none

    const DialogTemplate& dialogTemplate() const { return m_template; }

private:
    void radioClicked(QAbstractButton* button);
    void fireEditChange(int id);

    DialogTemplate m_template;
    std::map<int, QWidget*> m_items;
    std::map<int, std::vector<std::function<void()>>> m_editHandlers;
    std::map<int, std::vector<std::function<void()>>> m_clickHandlers;
    QWidget* m_host = nullptr;
    std::vector<std::vector<QAbstractButton*>> m_radioGroups;
};

// A dialog built from a template; modal with exec(), modeless with show().
class TemplateDialog : public QDialog, public DialogItems {
public:
    explicit TemplateDialog(const DialogTemplate& tmpl, QWidget* parent = nullptr);
    // Runs once the controls exist, before the dialog is first shown (the dialog's own setup).
    virtual void onInitDialog() {}

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_initialised = false;
};

// A form pane (a child widget) built from a template.
class TemplateForm : public QWidget, public DialogItems {
public:
    explicit TemplateForm(const DialogTemplate& tmpl, QWidget* parent = nullptr);
};

// Makes `dialog` a tool window that the window system keeps above `owner`'s top-level window,
// also after a click in that window. A shown dialog stays shown; one shown while the owner's
// window is not yet on screen is shown again when it first is.
void keepAboveOwner(QWidget* dialog, QWidget* owner);

// Raises the top-level `window` above the others and notes it as the one raised last. The window
// system keeps the stacking order to itself: lastRaisedOf tells which of `windows` the program
// raised last (null when it raised none of them).
void raiseWindow(QWidget* window);
QWidget* lastRaisedOf(const std::vector<QWidget*>& windows);

// The width a tool window needs to show `title` whole in its title bar, with the window's icon
// and buttons beside it (the title font taken as the application's font in bold): at least
// `minimum`, at most half the width of the window's screen.
int titleFitWidth(const QWidget* window, const QString& title, int minimum);

// Where a tool window of `size` goes so that it leaves the drawing of `owner`'s window free: right
// of that window where the screen has room, else left of it, else over its right edge (the
// margin of a drawing centred in the window). `top` counts from the screen's top. An owner not
// on screen yet, maximised or in full screen counts as covering the whole screen.
QPoint placeBesideOwner(const QWidget* owner, QSize size, int top);

}  // namespace platform
