#pragma once
// What a scenario's recomputation pass asks of the scheduling engine: pull
// one queued task's dates and limits (and recheck its issues), and level the
// resources. A scenario without an engine drains its queue and renumbers,
// but computes no dates.

#include "Platform/Foundation/Object.h"

#include <vector>

namespace zk {

class ZKScenario;
class ZKTask;

class ZKSchedulingEngine {
public:
    virtual ~ZKSchedulingEngine() = default;

    // Called once for every task taken from the queue; the task's queued
    // flag is already clear, so a task invalidated again during the call is
    // queued anew and drained by the same pass.
    virtual void recomputeScheduling(ZKTask& task) = 0;
    // Levels the scenario's resources for those tasks (all when null).
    virtual void levelResourcesForTasks(ZKScenario& scenario, const std::vector<Ref<ZKTask>>* tasks) = 0;
    // Called once at the end of every pass (critical paths are recalculated
    // there).
    virtual void passDidFinish(ZKScenario& scenario) {}
};

} // namespace zk
