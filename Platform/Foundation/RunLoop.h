#pragma once
// The main loop: a queue of closures, one-shot timers and end-of-turn
// observers, driven by whoever calls runOneTurn() (the GUI adapter, a
// command-line tool, a test).
//
// One turn runs the closures that were queued when the turn began, then the
// timers due at that moment (earliest first), then the end-of-turn observers
// (the undo manager closes its by-event group there). Work queued during a
// turn waits for the next one. post() and the timer calls are thread-safe;
// the turns run on one thread at a time. A turn inside another runs no end-
// of-turn observers (the outer one does), and a throw cuts no turn short.
// Time for timers is the steady clock plus an offset that tests move with
// advanceClock(), so a test never has to sleep.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace zk {

class RunLoop {
public:
    using Clock = std::chrono::steady_clock;
    using TimerId = uint64_t;     // 0 is never a valid id
    using ObserverToken = uint64_t;  // 0 is never a valid token

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The loop of the main thread.
    static RunLoop& main();
    // True on the thread that started the program.
    static bool isMainThread();
    // Runs the closure now when called on the main thread, else on a later
    // turn of the main loop; the closure re-checks whatever state it needs.
    static void performOnMainThread(std::function<void()> closure);

    void post(std::function<void()> closure);

    TimerId scheduleTimer(double secondsFromNow, std::function<void()> closure);
    // True when the timer was still waiting.
    bool cancelTimer(TimerId id);

    ObserverToken addEndOfTurnObserver(std::function<void()> callback);
    void removeEndOfTurnObserver(ObserverToken token);

    void runOneTurn();  // then rethrows the first exception of the turn
    // Runs turns while closures are queued or timers are due (at least one
    // turn, so that end-of-turn work happens), but no more than maxTurns.
    // True when the loop became idle.
    bool runUntilIdle(int maxTurns = 10000);
    // Runs turns, waiting for posts and timers in between, until the
    // deadline.
    void runUntil(Clock::time_point deadline);
    // Runs turns until the predicate (checked before the first turn and after
    // each one) holds or the timeout in seconds passes. True when it holds.
    bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds);

    // True when closures are queued or a timer is due now.
    bool hasPendingWork() const;
    // Seconds until the next timer, or a negative number when none waits.
    double secondsUntilNextTimer() const;

    // Called, on the posting thread and with no lock held, after every post,
    // timer change and clock move, so that a host event loop sleeping in its
    // own wait (Qt's) wakes up and runs a turn. Empty by default.
    void setWakeUpHook(std::function<void()> hook);

    // The loop's idea of now: the steady clock moved by advanceClock().
    Clock::time_point now() const;
    void advanceClock(double seconds);

private:
    struct Observer;
    bool hasPendingWorkLocked(Clock::time_point now) const;
    void wakeHost();

    mutable std::mutex mutex_;
    std::condition_variable wakeUp_;
    std::deque<std::function<void()>> queue_;
    // Keyed by (due time, id) so that timers due together run in the order
    // they were scheduled.
    std::map<std::pair<Clock::time_point, TimerId>, std::function<void()>> timers_;
    std::map<TimerId, Clock::time_point> dueOfTimer_;
    std::vector<std::shared_ptr<Observer>> endOfTurnObservers_;
    Clock::duration clockOffset_{};
    uint64_t nextId_ = 1;
    std::shared_ptr<const std::function<void()>> wakeUpHook_;
};

} // namespace zk
