#pragma once
// Message boxes and system dialogs run an event loop of their own while they wait for the user,
// and anything may happen in it: a termination signal, for one, arrives there. The code that
// showed the box still holds its document, view and lines when the box returns, so whatever would
// free them (closing the documents) waits until that code has returned to the event loop.
//
// Every box goes through platform::messageSink() and every dialog through
// platform::dialogBackend(); both count the boxes that are up here. Once the application is
// ending, neither shows anything: a question is cancelled (a yes/no one answered No), a dialog
// cancelled, a notice only written to standard error.
#include <functional>

namespace platform {

// The boxes and dialogs that are up now (nested ones count each).
int openModalBoxes();

// Held while one box or dialog is up.
class ModalBoxScope {
public:
    ModalBoxScope();
    ~ModalBoxScope();
    ModalBoxScope(const ModalBoxScope&) = delete;
    ModalBoxScope& operator=(const ModalBoxScope&) = delete;
};

// Called as each box or dialog goes up (true, counted already) and comes down (false, no longer
// counted); one observer, null for none.
using ModalBoxObserver = void (*)(bool up);
void setModalBoxObserver(ModalBoxObserver observer);

// Runs `task` at once when no box is up; otherwise once the outermost box has returned and the
// code that showed it has returned to the event loop (tasks run in the order given).
void runAfterModalBoxes(std::function<void()> task);

// The application is ending: no box or dialog is shown any more. Cleared by the application
// object when it is made and when it goes.
void setApplicationEnding(bool ending);
bool applicationEnding();

}  // namespace platform
