#pragma once
// Accelerator tables: key events are turned into virtual-key codes and modifiers and looked up.
#include "platform/qt/UiResources.h"

class QKeyEvent;
class QWidget;

namespace platform {

// The virtual-key code of a key event, 0 when the key has none. Shifted digits and the
// tilde are mapped back to their keys ('@' is the key '2', '~' is 192) as on a US keyboard.
int virtualKeyOf(const QKeyEvent& event);
// kAccelShift | kAccelControl | kAccelAlt as held during the event.
unsigned accelModifiersOf(const QKeyEvent& event);
// The entry matching the key exactly (same modifiers), or null.
const AccelEntry* findAccelerator(const AccelTable& table, int virtualKey, unsigned modifiers);
// True when the focused control of a dialog uses the key itself: typing, moving and editing in a
// text field, arrows and page keys on a slider, Space on a button, arrows in a list, and the
// dialog keys (Tab, Enter, Escape) everywhere. Such a key is no window's shortcut.
bool keyUsedByControl(const QWidget* focus, const QKeyEvent& event);

// Whether a key press is a repeat of a key held down. The window system marks most repeats; some
// come unmarked (a dialog's own event loop took the one before), as a release and a press of the
// key with one time stamp, which a key let go and pressed again never have.
bool isKeyRepeat(const QKeyEvent& event);
// Records a key release for isKeyRepeat; the application's key filter hands every release here.
void noteKeyRelease(const QKeyEvent& event);

}  // namespace platform
