/*
 * Builds Qt menus and menu bars from MenuData and ties each action to a command id, kept as a
 * dynamic property on the action. A triggered action passes its id to hooks.command. Each popup,
 * just before it shows, runs hooks.aboutToShow and then refreshes the enabled state, check state
 * and text of its command actions from hooks.update. findCommandAction and actionCommandId read
 * the stored id back.
 */
#include "platform/qt/MenuBuilder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>

namespace platform {
namespace {

constexpr const char* kCommandProperty = "qmCommandId";

void connectUpdates(QMenu* menu, const MenuHooks& hooks)
{
    // The hooks are captured by value, so the connection keeps its own copy of the callbacks after
    // the caller's MenuHooks is gone.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, hooks]() {
        if (hooks.aboutToShow)
            hooks.aboutToShow(menu);
        updateMenuActions(menu, hooks);
    });
}

}  // namespace

int actionCommandId(const QAction* action)
{
    if (!action)
        return 0;
    bool ok = false;
    int id = action->property(kCommandProperty).toInt(&ok);
    // A missing or non-integer property gives 0, which the other functions treat as "no command".
    return ok ? id : 0;
}

QAction* makeCommandAction(QMenu* menu, int id, const std::string& text, const MenuHooks& hooks)
{
    QAction* a = menu->addAction(QString::fromStdString(text));
    a->setProperty(kCommandProperty, id);
    // Only the command callback is copied into the connection.
    auto command = hooks.command;
    QObject::connect(a, &QAction::triggered, a, [command, id]() {
        if (command)
            command(id);
    });
    return a;
}

void buildMenu(QMenu* menu, const std::vector<MenuItemData>& items, const MenuHooks& hooks)
{
    for (const MenuItemData& item : items) {
        switch (item.kind) {
            case MenuItemData::Kind::Separator:
                menu->addSeparator();
                break;
            case MenuItemData::Kind::Popup: {
                QMenu* sub = menu->addMenu(QString::fromStdString(item.text));
                buildMenu(sub, item.children, hooks);
                // Each nested popup gets its own connection, so opening a popup refreshes only
                // that popup's actions.
                connectUpdates(sub, hooks);
                break;
            }
            case MenuItemData::Kind::Command:
                makeCommandAction(menu, item.id, item.text, hooks);
                break;
        }
    }
}

void buildMenuBar(QMenuBar* bar, const MenuData& menu, const MenuHooks& hooks)
{
    // The bar is rebuilt rather than added to.
    bar->clear();
    for (const MenuItemData& popup : menu.popups) {
        QMenu* m = bar->addMenu(QString::fromStdString(popup.text));
        buildMenu(m, popup.children, hooks);
        connectUpdates(m, hooks);
    }
}

void updateMenuActions(QMenu* menu, const MenuHooks& hooks)
{
    if (!hooks.update)
        return;
    for (QAction* a : menu->actions()) {
        int id = actionCommandId(a);
        // Submenu entries and actions without a command id, such as separators, are skipped.
        if (id == 0 || a->menu())
            continue;
        CmdUI ui = hooks.update(id);
        a->setEnabled(ui.enabled);
        // An action becomes checkable the first time update reports it checked and stays
        // checkable; later reports uncheck it.
        if (ui.checked && !a->isCheckable())
            a->setCheckable(true);
        if (a->isCheckable())
            a->setChecked(ui.checked);
        // When no text is given, the current text is kept.
        if (ui.text)
            a->setText(QString::fromStdString(*ui.text));
    }
}

QAction* findCommandAction(QMenu* menu, int id)
{
    // The search is depth-first, and the first match in menu order wins.
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* found = findCommandAction(a->menu(), id))
                return found;
        } else if (actionCommandId(a) == id) {
            return a;
        }
    }
    return nullptr;
}

}  // namespace platform
