#pragma once
// Which of the left and right Shift, Control and Alt keys are held. Qt reports only "Shift is
// held"; the tracker watches key presses and releases application-wide and tells the keys apart
// by their native key symbols (xcb: Shift_L 0xffe1, Shift_R 0xffe2, Control_L 0xffe3,
// Control_R 0xffe4, Alt_L 0xffe9, Alt_R 0xffea). Tests feed it directly.
#include <QObject>

namespace platform {

class ModifierKeyTracker : public QObject {
public:
    // Installs itself as an application event filter when `install` is true.
    explicit ModifierKeyTracker(bool install = true, QObject* parent = nullptr);
    ~ModifierKeyTracker() override;

    // A virtual key VK_LSHIFT..VK_RMENU, or the combined 0x10 (Shift), 0x11 (Control), 0x12 (Alt).
    bool isDown(int virtualKey) const;
    // Records a press or release of a native key symbol; unknown symbols are ignored.
    void feedNative(quint32 nativeKey, bool down);
    void feed(int virtualKey, bool down);
    void releaseAll();
    // Keys the modifiers report up are released (a release delivered elsewhere is made good);
    // held ones stay as they are.
    void syncWithModifiers(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    unsigned m_down = 0;  // bit (virtualKey - VK_LSHIFT)
};

// The tracker in force (null until one is made); the first tracker made installs itself here.
ModifierKeyTracker* modifierKeys();
// True when the key is held according to the installed tracker.
bool isModifierDown(int virtualKey);
// Whether one side of a modifier is held: the tracker decides when it has seen either side of the
// key; otherwise the event's flag counts as that side.
bool sideHeld(int virtualKey, int otherSideKey, bool modifierFlag);

}  // namespace platform
