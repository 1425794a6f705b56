#pragma once
// Remaking a top-level widget's native window, as the window tests need it.
#include <QWidget>

namespace qmtest {

// Destroys the native window of the top-level `w` and makes a new one, as Qt does when a widget
// that draws through OpenGL first joins a window. (The offscreen platform draws no OpenGL: its 3D
// windows never make Qt do it.)
struct NativeWindowRemade : QWidget {
    static void of(QWidget* w)
    {
        void (QWidget::*destroyWindow)(bool, bool) = &NativeWindowRemade::destroy;
        void (QWidget::*createWindow)(WId, bool, bool) = &NativeWindowRemade::create;
        (w->*destroyWindow)(true, true);
        (w->*createWindow)(0, true, true);
    }
};

}  // namespace qmtest
