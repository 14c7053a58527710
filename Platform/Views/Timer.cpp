#include "Platform/Views/Timer.h"

#include "Platform/Foundation/RunLoop.h"

namespace zk {

struct Timer::State : std::enable_shared_from_this<State> {
    double seconds;
    bool repeats;
    std::function<void()> callback;
    RunLoop::TimerId id = 0;
    bool valid = true;

    void schedule()
    {
        std::weak_ptr<State> weak = weak_from_this();
        id = RunLoop::main().scheduleTimer(seconds, [weak] {
            auto self = weak.lock();
            if (!self || !self->valid)
                return;
            self->id = 0;
            if (self->repeats)
                self->schedule();
            else
                self->valid = false;
            auto callback = self->callback;  // may invalidate the timer
            callback();
        });
    }
};

Timer::Timer(double seconds, bool repeats, std::function<void()> callback) : state_(std::make_shared<State>())
{
    state_->seconds = seconds;
    // A repeating timer of no interval would take every turn.
    state_->repeats = repeats && seconds > 0;
    state_->callback = std::move(callback);
    state_->schedule();
}

Timer::~Timer() { invalidate(); }

void Timer::invalidate()
{
    if (!state_->valid)
        return;
    state_->valid = false;
    if (state_->id)
        RunLoop::main().cancelTimer(state_->id);
    state_->id = 0;
}

bool Timer::isValid() const { return state_->valid; }

} // namespace zk
