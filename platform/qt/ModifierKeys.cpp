#include "platform/qt/ModifierKeys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputEvent>
#include <QKeyEvent>

#include "platform/qt/UiResources.h"

namespace platform {
namespace {

ModifierKeyTracker* g_tracker = nullptr;

int virtualFromNative(quint32 native)
{
    switch (native) {
        case 0xffe1:
            return VK_LSHIFT;
        case 0xffe2:
            return VK_RSHIFT;
        case 0xffe3:
            return VK_LCONTROL;
        case 0xffe4:
            return VK_RCONTROL;
        case 0xffe9:
            return VK_LMENU;
        case 0xffea:
            return VK_RMENU;
        default:
            return 0;
    }
}

}  // namespace

ModifierKeyTracker::ModifierKeyTracker(bool install, QObject* parent) : QObject(parent)
{
    if (install && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    if (!g_tracker)
        g_tracker = this;
}

ModifierKeyTracker::~ModifierKeyTracker()
{
    if (g_tracker == this)
        g_tracker = nullptr;
}

void ModifierKeyTracker::feed(int virtualKey, bool down)
{
    if (virtualKey < VK_LSHIFT || virtualKey > VK_RMENU)
        return;
    const unsigned bit = 1u << (virtualKey - VK_LSHIFT);
    m_down = down ? (m_down | bit) : (m_down & ~bit);
}

void ModifierKeyTracker::feedNative(quint32 nativeKey, bool down)
{
    feed(virtualFromNative(nativeKey), down);
}

void ModifierKeyTracker::releaseAll()
{
    m_down = 0;
}

void ModifierKeyTracker::syncWithModifiers(Qt::KeyboardModifiers modifiers)
{
    // Only keys that are up are learnt: a held modifier does not tell which side is held.
    const struct {
        Qt::KeyboardModifier flag;
        int left, right;
    } keys[] = {{Qt::ShiftModifier, VK_LSHIFT, VK_RSHIFT},
                {Qt::ControlModifier, VK_LCONTROL, VK_RCONTROL},
                {Qt::AltModifier, VK_LMENU, VK_RMENU}};
    for (const auto& k : keys)
        if (!(modifiers & k.flag)) {
            feed(k.left, false);
            feed(k.right, false);
        }
}

bool ModifierKeyTracker::isDown(int virtualKey) const
{
    auto bit = [this](int vk) { return (m_down >> (vk - VK_LSHIFT)) & 1u; };
    switch (virtualKey) {
        case 0x10:
            return bit(VK_LSHIFT) || bit(VK_RSHIFT);
        case 0x11:
            return bit(VK_LCONTROL) || bit(VK_RCONTROL);
        case 0x12:
            return bit(VK_LMENU) || bit(VK_RMENU);
        default:
            if (virtualKey < VK_LSHIFT || virtualKey > VK_RMENU)
                return false;
            return bit(virtualKey) != 0;
    }
}

bool ModifierKeyTracker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(event);
            // Each key event reaches the filter once per receiver in the parent chain; only the
            // first delivery (to a widget or window) changes anything, and repeats are harmless.
            feedNative(ke->nativeVirtualKey(), event->type() == QEvent::KeyPress);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // A release that went to another window (a file dialog opened by a Ctrl chord) never
            // reaches the filter: the mouse event's own modifiers tell which keys are up.
            syncWithModifiers(static_cast<QInputEvent*>(event)->modifiers());
            break;
        case QEvent::WindowActivate:
            syncWithModifiers(QGuiApplication::queryKeyboardModifiers());
            break;
        case QEvent::ApplicationDeactivate:
            releaseAll();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

ModifierKeyTracker* modifierKeys()
{
    return g_tracker;
}

bool isModifierDown(int virtualKey)
{
    return g_tracker && g_tracker->isDown(virtualKey);
}

bool sideHeld(int virtualKey, int otherSideKey, bool modifierFlag)
{
    if (g_tracker) {
        if (g_tracker->isDown(virtualKey))
            return true;
        if (g_tracker->isDown(otherSideKey))
            return false;
    }
    return modifierFlag;
}

}  // namespace platform
