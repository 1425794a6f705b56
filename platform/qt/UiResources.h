#pragma once
// Declarative user-interface resources: menus, accelerator tables, dialog templates and string
// tables, kept as plain data (res/ holds the program's own) and turned into widgets here.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One menu entry: a command (id > 0), a separator, or a pop-up with children.
struct MenuItemData {
    enum class Kind { Command, Separator, Popup };
    Kind kind = Kind::Command;
    int id = 0;
    std::string text;  // "&" marks the mnemonic; the part after '\t' is the shortcut shown
    std::vector<MenuItemData> children;

    static MenuItemData command(int id, std::string text) { return {Kind::Command, id, std::move(text), {}}; }
    static MenuItemData separator() { return {Kind::Separator, 0, {}, {}}; }
    static MenuItemData popup(std::string text, std::vector<MenuItemData> items)
    {
        return {Kind::Popup, 0, std::move(text), std::move(items)};
    }
};

struct MenuData {
    int resourceId = 0;
    std::vector<MenuItemData> popups;  // the menu bar's pop-ups, left to right
};

// Accelerator modifiers.
enum AccelModifier : unsigned { kAccelShift = 1, kAccelControl = 2, kAccelAlt = 4 };

// One accelerator: a virtual-key code (letters and digits are their upper-case ASCII codes,
// F1 = 0x70, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_BACK = 0x08, VK_SPACE = 0x20, 192 the key
// left of 1) with modifiers, mapped to a command id.
struct AccelEntry {
    int virtualKey = 0;
    unsigned modifiers = 0;
    int commandId = 0;
};

struct AccelTable {
    int resourceId = 0;
    std::vector<AccelEntry> entries;
};

// Virtual-key codes used by the tables.
enum VirtualKey : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F6 = 0x75,
    VK_F12 = 0x7B,
    VK_OEM_3 = 192,  // '`' / '~'
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
};

// Control kinds of a dialog template.
enum class ControlKind {
    Static,      // text
    BlackFrame,  // a black rectangle outline (static frame)
    GroupBox,
    PushButton,
    DefPushButton,  // the default button
    CheckBox,
    RadioButton,
    Edit,
    ComboBox,  // drop-down list
    ListBox,
    Slider,  // track bar
};

// Control style bits of our own.
enum ControlStyle : unsigned {
    kStyleGroup = 1,     // starts a group (radio buttons up to the next group start belong together)
    kStyleVertical = 2,  // slider orientation
    kStyleReadOnly = 4,  // edit
    kStyleDisabled = 8,
    kStyleHidden = 16,
    kStyleNumber = 32,  // edit accepts digits only
};

// Positions and sizes are in dialog units (converted with the dialog font's average character
// width / 4 horizontally and its height / 8 vertically).
struct ControlTemplate {
    ControlKind kind = ControlKind::Static;
    int id = -1;  // -1: a control nobody addresses
    std::string caption;
    int x = 0, y = 0, w = 0, h = 0;
    unsigned style = 0;
};

struct DialogTemplate {
    int resourceId = 0;
    std::string caption;
    int x = 0, y = 0, w = 0, h = 0;
    std::string fontName;
    int fontPointSize = 9;
    std::vector<ControlTemplate> controls;
};

// Standard dialog command ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

}  // namespace platform
