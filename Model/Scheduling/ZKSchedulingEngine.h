#pragma once
// Helpers of the scheduling engine shared by the task's date and limit
// computations, and the levelling hook of the scenario.

#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Object.h"

#include <vector>

namespace zk {

class ZKScenario;
class ZKTask;

// The earliest (latest) of the dates that the objects passing the filter
// answer; absent dates are ignored, and the answer is null when no object
// answers one. Shared by the task's date and limit computations.
template <typename Objects, typename DateOf, typename Filter>
Ref<ZKDateTime> earliestDateAmongObjects(const Objects& objects, DateOf dateOf, Filter filter)
{
    Ref<ZKDateTime> earliest;
    for (const auto& object : objects) {
        if (filter(*object))
            earliest = ZKDateTime::earlierDate(earliest, dateOf(*object));
    }
    return earliest;
}

template <typename Objects, typename DateOf, typename Filter>
Ref<ZKDateTime> latestDateAmongObjects(const Objects& objects, DateOf dateOf, Filter filter)
{
    Ref<ZKDateTime> latest;
    for (const auto& object : objects) {
        if (filter(*object))
            latest = ZKDateTime::laterDate(latest, dateOf(*object));
    }
    return latest;
}

// Automatic levelling: through the engine set with
// ZKScenario::setSchedulingEngine when there is one (tests stand in their
// own), otherwise the scenario's own levelResourcesForTasks.
void levelResourcesOfScenario(ZKScenario& scenario, const std::vector<Ref<ZKTask>>* tasks);

// An engine that stands in for the scenario's own resource levelling.
// Dates and limits are the tasks' own.
class ZKSchedulingEngine {
public:
    virtual ~ZKSchedulingEngine() = default;

    // Levels the scenario's resources for those tasks (all when null).
    virtual void levelResourcesForTasks(ZKScenario& scenario, const std::vector<Ref<ZKTask>>* tasks) = 0;

    // The caches a stored change made stale, as a mask for the task's
    // invalidateDateCaches: each bit runs the matching invalidation, which
    // spreads to whatever derives from that value.
    enum TaskDateCache : unsigned {
        StartDateCache = 1u << 0,
        EndDateCache = 1u << 1,
        AbsoluteStartLimitCache = 1u << 2,
        CurrentStartLimitCache = 1u << 3,
        AbsoluteEndLimitCache = 1u << 4,
        CurrentEndLimitCache = 1u << 5,
    };
};

} // namespace zk
