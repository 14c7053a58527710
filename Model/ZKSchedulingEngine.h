#pragma once
// What a scenario's recomputation pass asks of the scheduling engine: pull
// one queued task's dates and limits (and recheck its issues), and level the
// resources. A scenario without an engine drains its queue and renumbers,
// but computes no dates.

#include "Platform/Foundation/Object.h"

#include <vector>

namespace zk {

class ZKScenario;
class ZKDateTime;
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

    // The dates and limits of a task that the engine caches. A stored value
    // they derive from changed (a constraint, a lock, a levelled date, a
    // link): the engine drops the caches named by the mask and whatever it
    // passes them on to; the task queues itself for recomputation.
    enum TaskDateCache : unsigned {
        StartDateCache = 1u << 0,
        EndDateCache = 1u << 1,
        AbsoluteStartLimitCache = 1u << 2,
        CurrentStartLimitCache = 1u << 3,
        AbsoluteEndLimitCache = 1u << 4,
        CurrentEndLimitCache = 1u << 5,
    };
    virtual void invalidateTaskDateCaches(ZKTask& task, unsigned caches) {}
    // The earliest date the task may start at under its links and
    // constraints; null while the engine has none.
    virtual Ref<ZKDateTime> currentStartLimit(ZKTask& task) { return nullptr; }

    // Where a duration that starts at the date ends in the calculator's
    // working time (elapsed durations in calendar time); null while the
    // engine cannot place it.
    virtual Ref<ZKDateTime> endDateForStartDate(const class WorkDivisionScheduling& calculator,
                                                const ZKDateTime& start, const class ZKDuration& andDuration)
    {
        return nullptr;
    }
};

} // namespace zk
