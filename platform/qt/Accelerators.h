#pragma once
// Accelerator tables: key events are turned into virtual-key codes and modifiers and looked up.
#include "platform/qt/UiResources.h"

class QKeyEvent;

namespace platform {

// The virtual-key code of a key event, 0 when the key has none. Shifted digits and the
// tilde are mapped back to their keys ('@' is the key '2', '~' is 192) as on a US keyboard.
int virtualKeyOf(const QKeyEvent& event);
// kAccelShift | kAccelControl | kAccelAlt as held during the event.
unsigned accelModifiersOf(const QKeyEvent& event);
// The entry matching the key exactly (same modifiers), or null.
const AccelEntry* findAccelerator(const AccelTable& table, int virtualKey, unsigned modifiers);

}  // namespace platform
