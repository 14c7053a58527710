#pragma once
// Drives the main RunLoop from Qt's event loop, for programs with windows.
//
// While it exists, anything that gives the main loop work (a post from any
// thread, a timer, a clock move) wakes Qt through a posted event, and Qt
// runs the loop's turns; a Qt timer waits for the loop's next timer. No
// polling.
//
// The turn rule: each input event (key, mouse, menu choice) is handled in a
// turn of its own, after the work queued before it, so that two user
// actions never share a turn and never fall into one undo group (the undo
// manager closes its group at the end of each turn). Windows deliver their
// input through deliverInputEvent(). No nested event loops: drags are state
// machines and dialogs end through callbacks.

#include <functional>
#include <memory>

namespace zk {

class QtMainLoop {
public:
    // Needs the Qt application object (see ensureGuiEnvironment()); one at a
    // time, on the main thread.
    QtMainLoop();
    ~QtMainLoop();
    QtMainLoop(const QtMainLoop&) = delete;
    QtMainLoop& operator=(const QtMainLoop&) = delete;

    // Runs the work queued so far in turns, then `handler` as one turn.
    static void deliverInputEvent(const std::function<void()>& handler);

    // Qt's event loop until quit(); returns its exit code.
    int exec();
    void quit(int code = 0);

    // The number of wake-ups Qt received (for tests: wakes are coalesced).
    long wakeCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace zk
