#pragma once
// The wait cursor over the whole application while a long synchronous piece of work runs on the
// user-interface thread (opening or closing a document, a drag step that re-synthesizes, a large
// file written). A box or dialog raised meanwhile is shown with the usual cursor (it waits for
// the user, not the other way round) and the wait cursor comes back when it is closed. Scopes
// nest: the outermost one sets the cursor and takes it away.

namespace platform {

class BusyCursor {
public:
    enum class PendingInput {
        Keep,  // delivered as usual once the work is done
        Drop   // dropped when the work is done (dropPendingInput): keys and clicks given to the
               // frozen windows do not reach whatever is focused or under the mouse by then
    };
    explicit BusyCursor(PendingInput input = PendingInput::Keep);
    ~BusyCursor();
    // Whether a scope is open: the wait cursor is shown, or set aside for a box.
    static bool active();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_dropInput;
};

}  // namespace platform
