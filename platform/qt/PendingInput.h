#pragma once
// What the user typed and clicked while the program was busy (a long synchronous operation on
// the user-interface thread) waits in the window system's queue; delivered afterwards it would go
// to whatever is focused or under the mouse by then. The busy code drops it when it is done.

namespace platform {

// Delivers every event pending for the application except the user's input, which is dropped:
// keys and shortcuts, input-method text, mouse buttons, moves and wheel, tablet and touch
// input, context-menu requests, drags and drops, and closes of windows asked for from the window
// system. Paints, resizes, moves, timers and everything else are delivered as usual. The
// modifier-key tracker still learns of the dropped key presses and releases.
void dropPendingInput();

}  // namespace platform
