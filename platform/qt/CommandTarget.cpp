/*
 * Stores each target's command handlers and update handlers as inclusive id ranges, in the order
 * they were registered, and routes a command id along a chain of targets. routeCommand first asks
 * routeUpdate for the command's state, so a disabled command is never run. The update pass and the
 * run pass each stop at the first target that answers, and the two passes may stop at different
 * targets.
 */
#include "platform/qt/CommandTarget.h"

#include <utility>

namespace platform {

void CommandTarget::onCommand(int id, Handler handler)
{
    // A single id is stored as the range id..id. The wrapper drops the id argument, so single and
    // range handlers share one table.
    m_commands.push_back({id, id, [h = std::move(handler)](int) { h(); }});
}

void CommandTarget::onCommandRange(int first, int last, RangeHandler handler)
{
    m_commands.push_back({first, last, std::move(handler)});
}

void CommandTarget::onUpdate(int id, UpdateHandler handler)
{
    m_updates.push_back({id, id, std::move(handler)});
}

void CommandTarget::onUpdateRange(int first, int last, UpdateHandler handler)
{
    m_updates.push_back({first, last, std::move(handler)});
}

const CommandTarget::Entry* CommandTarget::findCommand(int id) const
{
    // The lookup is linear and the first match wins. When ranges overlap, the earlier registration
    // takes the id, and registering the same id again never replaces a handler.
    for (const Entry& e : m_commands)
        if (id >= e.first && id <= e.last)
            return &e;
    return nullptr;
}

const CommandTarget::UpdateEntry* CommandTarget::findUpdate(int id) const
{
    for (const UpdateEntry& e : m_updates)
        if (id >= e.first && id <= e.last)
            return &e;
    return nullptr;
}

bool CommandTarget::hasCommand(int id) const
{
    return findCommand(id) != nullptr;
}

bool CommandTarget::hasUpdate(int id) const
{
    return findUpdate(id) != nullptr;
}

bool CommandTarget::runCommand(int id)
{
    const Entry* e = findCommand(id);
    if (!e)
        return false;
    // Copy: the handler may change this target's tables or destroy the target.
    RangeHandler h = e->handler;
    h(id);
    return true;
}

bool CommandTarget::runUpdate(CmdUI& ui)
{
    const UpdateEntry* e = findUpdate(ui.id);
    if (!e)
        return false;
    UpdateHandler h = e->handler;
    h(ui);
    // The item is marked handled even if the handler changed nothing, so routeUpdate skips its
    // enable-if-handled fallback.
    ui.handled = true;
    return true;
}

CmdUI routeUpdate(const std::vector<CommandTarget*>& chain, int id)
{
    // The state starts enabled, so an update handler that never calls enable leaves the command
    // enabled.
    CmdUI ui(id);
    for (CommandTarget* t : chain)
        if (t && t->runUpdate(ui))
            return ui;
    // This fallback runs only when no target in the chain has an update handler for the id.
    for (CommandTarget* t : chain) {
        if (t && t->hasCommand(id)) {
            ui.enabled = true;
            ui.handled = true;
            return ui;
        }
    }
    ui.enabled = false;
    return ui;
}

bool routeCommand(const std::vector<CommandTarget*>& chain, int id)
{
    CmdUI ui = routeUpdate(chain, id);
    // For example, if the view handles the command but the frame's update handler disables it, the
    // command is not run, even though the view comes first in the chain.
    if (!ui.enabled)
        return false;
    for (CommandTarget* t : chain)
        if (t && t->runCommand(id))
            return true;
    return false;
}

}  // namespace platform
