#pragma once
// Steps the running animations of every layer on timers of the main run
// loop (about 60 times a second while any run) and tells the hosts that
// draw layers to redraw after each step. Main thread only.

#include <functional>
#include <memory>

namespace zk {

class Layer;

class AnimationTimer {
public:
    static constexpr double interval = 1.0 / 60;

    // Registers a layer with running animations; starts the timer.
    static void track(Layer& layer);
    // Called after each step with animations changed; the returned handle
    // keeps the observer registered.
    static std::shared_ptr<void> observeFrames(std::function<void()> observer);
    static bool isRunning();
    // Animation time in seconds from `clock` instead of the main run loop's
    // clock (which follows real time), so that tests see exact values;
    // null restores the run loop's.
    static void setClockForTesting(std::function<double()> clock);
};

} // namespace zk
