#include "platform/qt/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/core/ModalBoxes.h"
#include "platform/qt/PendingInput.h"

namespace platform {
namespace {

int g_busyScopes = 0;        // scopes alive
bool g_cursorSet = false;    // the wait cursor is on the application's override stack
int g_setAsideAtBoxes = 0;   // the boxes up when a box set the cursor aside; 0: not set aside

bool haveGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void setWaitCursor()
{
    if (!g_cursorSet && haveGui()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        g_cursorSet = true;
    }
}

void takeWaitCursorAway()
{
    if (g_cursorSet) {
        QGuiApplication::restoreOverrideCursor();
        g_cursorSet = false;
    }
}

// A box goes up: the cursor steps aside; the box that set it aside comes down: it comes back.
void onModalBox(bool up)
{
    if (up) {
        if (g_cursorSet) {
            takeWaitCursorAway();
            g_setAsideAtBoxes = openModalBoxes();
        }
    } else if (g_setAsideAtBoxes > 0 && openModalBoxes() < g_setAsideAtBoxes) {
        g_setAsideAtBoxes = 0;
        if (g_busyScopes > 0)
            setWaitCursor();
    }
}

}  // namespace

BusyCursor::BusyCursor(PendingInput input) : m_dropInput(input == PendingInput::Drop)
{
    setModalBoxObserver(&onModalBox);
    if (g_busyScopes++ == 0)
        setWaitCursor();
}

bool BusyCursor::active()
{
    return g_busyScopes > 0;
}

BusyCursor::~BusyCursor()
{
    if (m_dropInput)
        dropPendingInput();
    if (--g_busyScopes == 0) {
        takeWaitCursorAway();
        g_setAsideAtBoxes = 0;
    }
}

}  // namespace platform
