#pragma once
// SIGTERM and SIGHUP end the run through the normal shut-down: the signal handler only writes
// to a pipe, and a socket notifier on the event loop calls the given function.
#include <functional>

namespace platform {

// Installs the handlers (once per process; a later call replaces the function). False when the
// pipe or the handlers cannot be set up.
bool installTerminationHandler(std::function<void(int signal)> onSignal);

}  // namespace platform
