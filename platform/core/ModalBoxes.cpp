#include "platform/core/ModalBoxes.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <utility>
#include <vector>

namespace platform {
namespace {

int g_openBoxes = 0;
bool g_ending = false;
bool g_triggerPosted = false;
ModalBoxObserver g_observer = nullptr;

std::vector<std::function<void()>>& pendingTasks()
{
    static std::vector<std::function<void()>> tasks;
    return tasks;
}

void runPendingTasks()
{
    // A task may ask for more (they run in turn).
    while (!pendingTasks().empty()) {
        std::vector<std::function<void()>> tasks;
        tasks.swap(pendingTasks());
        for (std::function<void()>& task : tasks)
            task();
    }
}

// Its deletion, posted where the outermost box returned, runs the waiting tasks: Qt delivers a
// deferred deletion only once control is back in the event loop that was running when it was
// posted, so not inside a later box, nor while the code that showed the box still runs.
class PendingTasksTrigger final : public QObject {
public:
    using QObject::QObject;
    ~PendingTasksTrigger() override
    {
        g_triggerPosted = false;
        if (QCoreApplication::closingDown()) {
            pendingTasks().clear();  // the application object goes: nothing is left to close
            return;
        }
        runPendingTasks();
    }
};

// How often the event loop is woken while the trigger waits. The deferred deletion is not
// delivered by an event loop the code that showed the box runs after it (a drain of pending
// input, a repaint that works through the queue): that loop puts it back in the queue without
// waking the loop it belongs to, which would then sleep on it until the next event of the window
// system (a mouse move, minutes later).
constexpr int kWakeMilliseconds = 10;

void postPendingTasks()
{
    if (g_triggerPosted || pendingTasks().empty())
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        runPendingTasks();  // no event loop to return to
        return;
    }
    g_triggerPosted = true;
    auto* trigger = new PendingTasksTrigger(app);
    // Goes with the trigger. Waking delivers nothing by itself: the deletion still waits for the
    // event loop it was posted in.
    auto* wake = new QTimer(trigger);
    QObject::connect(wake, &QTimer::timeout, [] {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
    });
    wake->start(kWakeMilliseconds);
    trigger->deleteLater();
}

}  // namespace

int openModalBoxes()
{
    return g_openBoxes;
}

ModalBoxScope::ModalBoxScope()
{
    ++g_openBoxes;
    if (g_observer)
        g_observer(true);
}

ModalBoxScope::~ModalBoxScope()
{
    --g_openBoxes;
    if (g_observer)
        g_observer(false);
    if (g_openBoxes == 0)
        postPendingTasks();
}

void setModalBoxObserver(ModalBoxObserver observer)
{
    g_observer = observer;
}

void runAfterModalBoxes(std::function<void()> task)
{
    pendingTasks().push_back(std::move(task));
    // No box is up: the tasks run now, those still waiting for an earlier box first (its code has
    // returned, or this request could not come).
    if (g_openBoxes == 0)
        runPendingTasks();
}

void setApplicationEnding(bool ending)
{
    g_ending = ending;
}

bool applicationEnding()
{
    return g_ending;
}

}  // namespace platform
