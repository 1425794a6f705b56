/*
 * Turns SIGTERM and SIGHUP into calls on the event loop. The handler writes the signal number as
 * one byte to a non-blocking pipe, and a socket notifier on the pipe's read end reads the bytes
 * back and passes each one to the installed function.
 */
#include "platform/qt/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace platform {
namespace {

int g_pipe[2] = {-1, -1};
std::function<void(int)>* g_onSignal = nullptr;
QSocketNotifier* g_notifier = nullptr;

extern "C" void writeSignal(int sig)
{
    // The interrupted code may be about to read errno (a conversion check, a failed call): a
    // full pipe must not change it under that code.
    const int savedErrno = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    ssize_t r = ::write(g_pipe[1], &b, 1);
    (void)r;
    errno = savedErrno;
}

}  // namespace

bool installTerminationHandler(std::function<void(int signal)> onSignal)
{
    // A repeated call only swaps the function; the pipe, the notifier and the handlers are set up
    // once.
    if (!g_onSignal)
        g_onSignal = new std::function<void(int)>();
    *g_onSignal = std::move(onSignal);
    if (g_notifier)
        return true;
    if (::pipe(g_pipe) != 0)
        return false;
    for (int fd : g_pipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(g_notifier, &QSocketNotifier::activated, [](QSocketDescriptor, QSocketNotifier::Type) {
        unsigned char b = 0;
        // Drains every queued byte, so that several signals arriving between two notifications are
        // each delivered; for SIGTERM the byte 15 is read back as 15. The non-blocking read ends
        // the loop once the pipe is empty.
        while (::read(g_pipe[0], &b, 1) == 1) {
            if (g_onSignal && *g_onSignal)
                (*g_onSignal)(b);
        }
    });
    struct sigaction sa {};
    sa.sa_handler = writeSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets calls that the signal interrupts resume instead of failing.
    sa.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGHUP, &sa, nullptr) == 0;
}

}  // namespace platform
