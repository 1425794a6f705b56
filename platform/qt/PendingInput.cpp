#include "platform/qt/PendingInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QObject>

#include "platform/qt/ModifierKeys.h"

namespace platform {
namespace {

// An application event filter that swallows the user's input while it is installed.
class InputSwallower final : public QObject {
public:
    InputSwallower() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputSwallower() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputSwallower(const InputSwallower&) = delete;
    InputSwallower& operator=(const InputSwallower&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                if (ModifierKeyTracker* keys = modifierKeys())
                    keys->feedNative(static_cast<QKeyEvent*>(event)->nativeVirtualKey(),
                                     event->type() == QEvent::KeyPress);
                return true;
            case QEvent::ShortcutOverride:
                // Taken by the focus widget, so that no shortcut fires; its key press is dropped.
                event->accept();
                return true;
            case QEvent::Shortcut:
            case QEvent::InputMethod:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::NonClientAreaMouseButtonPress:
            case QEvent::NonClientAreaMouseButtonRelease:
            case QEvent::NonClientAreaMouseButtonDblClick:
            case QEvent::NonClientAreaMouseMove:
            case QEvent::Wheel:
            case QEvent::TabletPress:
            case QEvent::TabletMove:
            case QEvent::TabletRelease:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TouchCancel:
            case QEvent::ContextMenu:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::DragLeave:
            case QEvent::Drop:
                return true;
            case QEvent::Close:
                // A window's close button pressed meanwhile; a close the program asks for is kept.
                if (!event->spontaneous())
                    return false;
                event->ignore();
                return true;
            default:
                return false;
        }
    }
};

// The longest the pending events are worked through: a timer that keeps firing must not hold
// the program up.
constexpr int kDrainMilliseconds = 200;

}  // namespace

void dropPendingInput()
{
    if (!QCoreApplication::instance())
        return;
    InputSwallower swallower;
    // Posted events and the window system's queue, until nothing is left (or the time is up).
    QCoreApplication::processEvents(QEventLoop::AllEvents, kDrainMilliseconds);
}

}  // namespace platform
