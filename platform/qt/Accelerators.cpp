/*
 * Turns a Qt key event into the virtual-key code and modifier bits that accelerator tables use,
 * then finds the matching table entry. It also decides whether the focused control of a dialog
 * should keep a key instead of passing it on as a shortcut. The key filter must pass each release
 * to noteKeyRelease before isKeyRepeat checks the next press, because both functions use one
 * file-level record of the last release.
 */
#include "platform/qt/Accelerators.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace platform {

int virtualKeyOf(const QKeyEvent& event)
{
    const int k = event.key();
    // Qt's letter, digit and function-key codes are contiguous, so the offset keeps their order.
    // For example, Key_C gives 'A' + 2 = 'C', and Key_F3 gives VK_F1 + 2.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return VK_F1 + (k - Qt::Key_F1);
    switch (k) {
        // Qt reports a shifted digit as the character it produces, for example Shift+2 as Key_At.
        // These cases map each character back to its digit key, so an entry for Shift+2 still
        // matches.
        case Qt::Key_Exclam:
            return '1';
        case Qt::Key_At:
            return '2';
        case Qt::Key_NumberSign:
            return '3';
        case Qt::Key_Dollar:
            return '4';
        case Qt::Key_Percent:
            return '5';
        case Qt::Key_AsciiCircum:
            return '6';
        case Qt::Key_Ampersand:
            return '7';
        case Qt::Key_Asterisk:
            return '8';
        case Qt::Key_ParenLeft:
            return '9';
        case Qt::Key_ParenRight:
            return '0';
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde:
            return VK_OEM_3;
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as Key_Backtab. It maps to VK_TAB, and Shift is carried separately
        // in the modifiers.
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        default:
            return 0;
    }
}

unsigned accelModifiersOf(const QKeyEvent& event)
{
    // Only Shift, Control and Alt are collected. Meta and the keypad flag are dropped, so they
    // never stop an entry from matching.
    unsigned m = 0;
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods & Qt::ShiftModifier)
        m |= kAccelShift;
    if (mods & Qt::ControlModifier)
        m |= kAccelControl;
    if (mods & Qt::AltModifier)
        m |= kAccelAlt;
    return m;
}

const AccelEntry* findAccelerator(const AccelTable& table, int virtualKey, unsigned modifiers)
{
    // Code 0 means the key has no virtual-key code, so it never matches, not even an entry whose
    // key is 0.
    if (virtualKey == 0)
        return nullptr;
    // The scan returns the first entry that matches, so the earlier of two duplicate entries wins.
    // The modifiers must be equal, not a superset: Ctrl+Shift+S does not match an entry for
    // Ctrl+S.
    for (const AccelEntry& e : table.entries)
        if (e.virtualKey == virtualKey && e.modifiers == modifiers)
            return &e;
    return nullptr;
}

namespace {
// The last key released and its time stamp (0: none; events made up without a time have 0).
struct LastRelease {
    int key = 0;
    quint64 timestamp = 0;
} g_lastRelease;
}  // namespace

bool isKeyRepeat(const QKeyEvent& event)
{
    if (event.isAutoRepeat())
        return true;
    // A zero time stamp is excluded, because events created without a time all carry 0 and would
    // falsely match each other.
    return event.type() == QEvent::KeyPress && event.timestamp() != 0 && event.key() == g_lastRelease.key &&
           event.timestamp() == g_lastRelease.timestamp;
}

void noteKeyRelease(const QKeyEvent& event)
{
    // Only releases are recorded; any other event passed here is ignored. Each release overwrites
    // the one before, so only the last one is kept.
    if (event.type() == QEvent::KeyRelease)
        g_lastRelease = LastRelease{event.key(), event.timestamp()};
}

bool keyUsedByControl(const QWidget* focus, const QKeyEvent& event)
{
    const int k = event.key();
    // The dialog keys are claimed before the focus check, so they belong to the dialog even when
    // no widget has focus.
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape)
        return true;
    if (!focus)
        return false;
    // Keypad and Shift are masked out, so Shift+arrow selection and keypad arrows still count as
    // plain keys. Control, Alt or Meta make the key not plain.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool plain = mods == Qt::NoModifier;
    const bool arrow = k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down;
    const bool paging = k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_Home || k == Qt::Key_End;
    auto* combo = qobject_cast<const QComboBox*>(focus);
    // An editable combo box is treated as a text field here. Only non-editable combo boxes reach
    // the list and slider branch below.
    const bool text = qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
                      qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus) ||
                      (combo && combo->isEditable());
    if (text) {
        // A key counts as typed only when its first character is printable, so control characters
        // do not count as typing.
        const bool typed = !event.text().isEmpty() && event.text().at(0).isPrint();
        if (plain && (typed || arrow || paging || k == Qt::Key_Backspace || k == Qt::Key_Delete))
            return true;
        // These standard editing shortcuts stay with the text field even though they use Control
        // or other modifiers. event.matches follows the platform's own key bindings.
        for (QKeySequence::StandardKey edit : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                               QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll,
                                               QKeySequence::MoveToPreviousWord, QKeySequence::MoveToNextWord,
                                               QKeySequence::SelectPreviousWord, QKeySequence::SelectNextWord,
                                               QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord})
            if (event.matches(edit))
                return true;
        return false;
    }
    if (qobject_cast<const QAbstractSlider*>(focus) || qobject_cast<const QAbstractItemView*>(focus) || combo)
        return plain && (arrow || paging || (combo && k == Qt::Key_Space));
    if (qobject_cast<const QAbstractButton*>(focus))
        return plain && (k == Qt::Key_Space || arrow);
    // A focused widget of any other type claims none of the remaining keys.
    return false;
}

}  // namespace platform
