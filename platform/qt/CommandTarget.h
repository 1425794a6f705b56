#pragma once
// Numeric command routing. Every object that can take commands (application, frames, documents,
// templates, views) is a CommandTarget with two tables keyed by command id: handlers, which run
// the command, and update handlers, which decide how its menu item or tool-bar button looks.
// A command is offered along a chain of targets (active view, its document, the document's
// template, the child frame, the main frame, the application); the first target with a handler
// takes it. A command no target handles is shown disabled.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The state of one menu item or tool-bar button, filled by an update handler.
struct CmdUI {
    explicit CmdUI(int commandId = 0) : id(commandId) {}
    void enable(bool on = true) { enabled = on; }
    void setCheck(bool on = true) { checked = on; }
    void setText(const std::string& t) { text = t; }

    int id;
    bool enabled = true;
    bool checked = false;
    std::optional<std::string> text;  // unset: keep the item's own text
    bool handled = false;             // some target ran an update handler or owns the command
};

class CommandTarget {
public:
    using Handler = std::function<void()>;
    using RangeHandler = std::function<void(int id)>;
    using UpdateHandler = std::function<void(CmdUI&)>;

    CommandTarget() = default;
    virtual ~CommandTarget() = default;
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;

    void onCommand(int id, Handler handler);
    // Ids first..last inclusive (e.g. the recent-file entries 57616..57631).
    void onCommandRange(int first, int last, RangeHandler handler);
    void onUpdate(int id, UpdateHandler handler);
    void onUpdateRange(int first, int last, UpdateHandler handler);

    bool hasCommand(int id) const;
    bool hasUpdate(int id) const;
    // Runs the handler of `id`; false when this target has none.
    bool runCommand(int id);
    // Runs the update handler of `id`; false when this target has none.
    bool runUpdate(CmdUI& ui);

private:
    struct Entry {
        int first;
        int last;
        RangeHandler handler;
    };
    struct UpdateEntry {
        int first;
        int last;
        UpdateHandler handler;
    };
    const Entry* findCommand(int id) const;
    const UpdateEntry* findUpdate(int id) const;

    std::vector<Entry> m_commands;
    std::vector<UpdateEntry> m_updates;
};

// Offers `id` along `chain` (null entries skipped): the first target with a handler runs it.
// A command whose update state is disabled is not run. Returns true when a handler ran.
bool routeCommand(const std::vector<CommandTarget*>& chain, int id);
// The update state of `id` along `chain`: the first update handler decides; without one the
// command is enabled when some target handles it and disabled otherwise.
CmdUI routeUpdate(const std::vector<CommandTarget*>& chain, int id);

}  // namespace platform
