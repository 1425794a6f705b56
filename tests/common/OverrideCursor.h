#pragma once
// The application's override cursor as the wait-cursor tests read it.
#include <QCursor>
#include <QGuiApplication>

namespace qmtest {

// The shape of the application's override cursor, or -1 when none is in force.
inline int overrideShape()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? static_cast<int>(c->shape()) : -1;
}

}  // namespace qmtest
