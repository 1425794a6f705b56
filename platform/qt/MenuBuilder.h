#pragma once
// Builds Qt menus from MenuData. Each command action carries its id; triggering it calls the
// command hook, and before a pop-up opens every action of it is refreshed through the update
// hook (enabled, checked, text), the way update handlers work.
#include <functional>

#include "platform/qt/CommandTarget.h"
#include "platform/qt/UiResources.h"

class QAction;
class QMenu;
class QMenuBar;

namespace platform {

struct MenuHooks {
    std::function<void(int id)> command;
    std::function<CmdUI(int id)> update;
    // Called before a pop-up is refreshed (e.g. to expand the recent-file entries).
    std::function<void(QMenu* menu)> aboutToShow;
};

// Replaces the contents of `bar` with the pop-ups of `menu`.
void buildMenuBar(QMenuBar* bar, const MenuData& menu, const MenuHooks& hooks);
// Appends `items` to `menu`.
void buildMenu(QMenu* menu, const std::vector<MenuItemData>& items, const MenuHooks& hooks);
// Refreshes the actions of one pop-up (not its sub-menus) through the update hook.
void updateMenuActions(QMenu* menu, const MenuHooks& hooks);
// Makes an action for command `id` (its id is kept as the action's data).
QAction* makeCommandAction(QMenu* menu, int id, const std::string& text, const MenuHooks& hooks);
// The command id of an action, 0 for none.
int actionCommandId(const QAction* action);
// The first action of `menu` (searched recursively) with command `id`, or null.
QAction* findCommandAction(QMenu* menu, int id);

}  // namespace platform
