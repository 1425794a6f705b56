#include "platform/core/ModalBoxes.h"

#include <QCoreApplication>
#include <QObject>

#include <utility>
#include <vector>

namespace platform {
namespace {

int g_openBoxes = 0;
bool g_ending = false;
bool g_triggerPosted = false;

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
    (new PendingTasksTrigger(app))->deleteLater();
}

}  // namespace

int openModalBoxes()
{
    return g_openBoxes;
}

ModalBoxScope::ModalBoxScope()
{
    ++g_openBoxes;
}

ModalBoxScope::~ModalBoxScope()
{
    if (--g_openBoxes == 0)
        postPendingTasks();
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
