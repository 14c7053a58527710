#pragma once
// A timer on the main run loop, one-shot or repeating, owned by a handle:
// destroying or invalidating the Timer stops it, so a callback never
// outlives its owner.

#include <functional>
#include <memory>

namespace zk {

class Timer {
public:
    Timer(double seconds, bool repeats, std::function<void()> callback);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void invalidate();
    bool isValid() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace zk
