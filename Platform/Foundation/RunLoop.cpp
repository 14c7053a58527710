#include "Platform/Foundation/RunLoop.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/MainThread.h"

#include <algorithm>
#include <exception>
#include <string>
#include <thread>

namespace zk {

namespace {
// Dynamic initialisation of namespace-scope objects runs on the thread that
// starts the program, before main().
const std::thread::id mainThreadId = std::this_thread::get_id();
} // namespace

struct RunLoop::Observer {
    ObserverToken token;
    std::function<void()> callback;
    bool alive = true;  // read and written on the loop's thread only
};

RunLoop::RunLoop() = default;
RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main()
{
    static RunLoop loop;
    return loop;
}

bool RunLoop::isMainThread() { return std::this_thread::get_id() == mainThreadId; }

void RunLoop::performOnMainThread(std::function<void()> closure)
{
    if (isMainThread()) {
        closure();
        return;
    }
    main().post(std::move(closure));
}

void checkMainThread(const char* entryPoint)
{
    if (!RunLoop::isMainThread()) [[unlikely]]
        ZK_FATAL(std::string(entryPoint) + " called off the main thread");
}

void RunLoop::post(std::function<void()> closure)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(closure));
    }
    wakeUp_.notify_all();
    wakeHost();
}

void RunLoop::setWakeUpHook(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    wakeUpHook_ = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}

void RunLoop::wakeHost()
{
    std::shared_ptr<const std::function<void()>> hook;
    {
        std::lock_guard lock(mutex_);
        hook = wakeUpHook_;
    }
    if (hook)
        (*hook)();
}

RunLoop::TimerId RunLoop::scheduleTimer(double secondsFromNow, std::function<void()> closure)
{
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        // Negative or NaN delays mean "as soon as possible"; very long ones
        // are capped (about 30 years) so that the due time cannot overflow.
        double seconds = secondsFromNow > 0 ? std::min(secondsFromNow, 1e9) : 0;
        auto due = Clock::now() + clockOffset_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        timers_.emplace(std::make_pair(due, id), std::move(closure));
        dueOfTimer_.emplace(id, due);
    }
    wakeUp_.notify_all();
    wakeHost();
    return id;
}

bool RunLoop::cancelTimer(TimerId id)
{
    std::lock_guard lock(mutex_);
    auto it = dueOfTimer_.find(id);
    if (it == dueOfTimer_.end())
        return false;
    timers_.erase({it->second, id});
    dueOfTimer_.erase(it);
    return true;
}

RunLoop::ObserverToken RunLoop::addEndOfTurnObserver(std::function<void()> callback)
{
    std::lock_guard lock(mutex_);
    auto observer = std::make_shared<Observer>();
    observer->token = nextId_++;
    observer->callback = std::move(callback);
    endOfTurnObservers_.push_back(observer);
    return observer->token;
}

void RunLoop::removeEndOfTurnObserver(ObserverToken token)
{
    std::lock_guard lock(mutex_);
    auto it = std::find_if(endOfTurnObservers_.begin(), endOfTurnObservers_.end(),
                           [token](const auto& o) { return o->token == token; });
    if (it == endOfTurnObservers_.end())
        return;
    (*it)->alive = false;
    endOfTurnObservers_.erase(it);
}

namespace {

// The loops whose turns run on this thread, innermost last, as a chain of
// plain pointers (usable while the thread ends).
struct TurnOnThisThread {
    const RunLoop* loop;
    const TurnOnThisThread* outer;
};
thread_local const TurnOnThisThread* innermostTurn = nullptr;

bool isRunningTurnOf(const RunLoop* loop)
{
    for (const TurnOnThisThread* turn = innermostTurn; turn; turn = turn->outer)
        if (turn->loop == loop)
            return true;
    return false;
}

// Runs one piece of a turn. The first exception of a turn is kept to be
// thrown once the turn is complete; later ones are logged, so that one
// failing closure neither stops the others nor goes unnoticed.
void runCatching(const std::function<void()>& work, std::exception_ptr& firstFailure)
{
    try {
        work();
    } catch (...) {
        if (!firstFailure) {
            firstFailure = std::current_exception();
            return;
        }
        try {
            throw;
        } catch (const std::exception& e) {
            logError(std::string("RunLoop: a closure failed after an earlier one of the same turn: ") + e.what());
        } catch (...) {
            logError("RunLoop: a closure failed after an earlier one of the same turn");
        }
    }
}

} // namespace

void RunLoop::runOneTurn()
{
    std::deque<std::function<void()>> closures;
    std::vector<std::function<void()>> dueTimers;
    {
        std::lock_guard lock(mutex_);
        closures.swap(queue_);
        auto now = Clock::now() + clockOffset_;
        while (!timers_.empty() && timers_.begin()->first.first <= now) {
            auto node = timers_.extract(timers_.begin());
            dueOfTimer_.erase(node.key().second);
            dueTimers.push_back(std::move(node.mapped()));
        }
    }
    // A turn run from inside a closure or an observer of another turn (a
    // wait that keeps the loop going) runs only closures and timers: the
    // end of the turn belongs to the outermost one, so the undo manager's
    // group of that turn stays open until it ends.
    const bool outermost = !isRunningTurnOf(this);
    TurnOnThisThread turn{this, innermostTurn};
    innermostTurn = &turn;
    std::exception_ptr firstFailure;
    for (auto& closure : closures)
        runCatching(closure, firstFailure);
    for (auto& timer : dueTimers)
        runCatching(timer, firstFailure);

    if (outermost) {
        std::vector<std::shared_ptr<Observer>> observers;
        {
            std::lock_guard lock(mutex_);
            observers = endOfTurnObservers_;
        }
        for (const auto& observer : observers) {
            bool alive;
            {
                std::lock_guard lock(mutex_);
                alive = observer->alive;
            }
            if (alive)
                runCatching(observer->callback, firstFailure);
        }
    }
    innermostTurn = turn.outer;
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

bool RunLoop::hasPendingWorkLocked(Clock::time_point now) const
{
    return !queue_.empty() || (!timers_.empty() && timers_.begin()->first.first <= now);
}

bool RunLoop::hasPendingWork() const
{
    std::lock_guard lock(mutex_);
    return hasPendingWorkLocked(Clock::now() + clockOffset_);
}

bool RunLoop::runUntilIdle(int maxTurns)
{
    for (int turn = 0; turn < maxTurns; ++turn) {
        runOneTurn();
        if (!hasPendingWork())
            return true;
    }
    return !hasPendingWork();
}

void RunLoop::runUntil(Clock::time_point deadline)
{
    runUntil([] { return false; }, std::chrono::duration<double>(deadline - Clock::now()).count());
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double timeoutSeconds)
{
    double seconds = timeoutSeconds > 0 ? std::min(timeoutSeconds, 1e9) : 0;
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!predicate()) {
        if (Clock::now() >= deadline)
            return false;
        runOneTurn();
        if (predicate())
            return true;
        std::unique_lock lock(mutex_);
        if (hasPendingWorkLocked(Clock::now() + clockOffset_))
            continue;
        // Sleep until a post, the next timer or the deadline, whichever
        // comes first. The timer's due time is on the loop's clock, which
        // runs clockOffset_ ahead of the steady clock.
        auto wakeAt = deadline;
        if (!timers_.empty())
            wakeAt = std::min(wakeAt, timers_.begin()->first.first - clockOffset_);
        wakeUp_.wait_until(lock, wakeAt, [&] { return hasPendingWorkLocked(Clock::now() + clockOffset_); });
    }
    return true;
}

double RunLoop::secondsUntilNextTimer() const
{
    std::lock_guard lock(mutex_);
    if (timers_.empty())
        return -1;
    auto delta = timers_.begin()->first.first - (Clock::now() + clockOffset_);
    return std::max(0.0, std::chrono::duration<double>(delta).count());
}

RunLoop::Clock::time_point RunLoop::now() const
{
    std::lock_guard lock(mutex_);
    return Clock::now() + clockOffset_;
}

void RunLoop::advanceClock(double seconds)
{
    {
        std::lock_guard lock(mutex_);
        clockOffset_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
    wakeUp_.notify_all();
    wakeHost();
}

} // namespace zk
