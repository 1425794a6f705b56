/*
 * Keeps the installed StatusPanes in one file-local pointer that setStatusPaneText checks, so
 * texts sent while none is installed are dropped.
 */
#include "platform/core/StatusPanes.h"

namespace platform {
namespace {
StatusPanes* g_statusPanes = nullptr;
}

StatusPanes* statusPanes()
{
    return g_statusPanes;
}

StatusPanes* setStatusPanes(StatusPanes* p)
{
    StatusPanes* old = g_statusPanes;
    g_statusPanes = p;
    return old;
}

void setStatusPaneText(int index, const std::string& text)
{
    if (g_statusPanes)
        g_statusPanes->setPaneText(index, text);
}

}  // namespace platform
