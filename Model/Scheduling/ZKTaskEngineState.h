#pragma once
// The scheduling engine's private state of one task: the computed dates and
// limits it caches, the flags of the invalidation drain, the task's place in
// the pass being ordered, the calculator kept for reuse and the loop
// search's traversal links. A task holds it from its construction to its
// destruction (ZKTask::engine_); only the engine's sources and the parts of
// the task that drop its caches include this header, so that the task's
// public header stays free of it.
//
// Every field is derived state: nothing here is archived, copied with a
// task or restored by undo (the simulation's snapshot carries the
// uncompleted start alone, for speed). Main thread only, like the task
// (simulation copies: the worker thread that owns the copy).

#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Object.h"

#include <cstddef>
#include <cstdint>

namespace zk {

class WorkDivisionScheduling;
class ZKCriticalPath;
class ZKDependency;

struct ZKTaskEngineState {
    // Computed on first request and cached until invalidated
    // (ZKTaskDates.cpp, ZKTaskLimits.cpp); null is "not computed" for the
    // dates and, for the limits, also "no limit" once computed.
    Ref<ZKDateTime> startDate;
    Ref<ZKDateTime> endDate;
    Ref<ZKDateTime> uncompletedStartDate;
    Ref<ZKDateTime> currentStartLimit;
    Ref<ZKDateTime> currentStartLimitExcludingOppositeScheduling;
    Ref<ZKDateTime> currentEndLimit;
    Ref<ZKDateTime> absoluteStartLimit;
    Ref<ZKDateTime> absoluteEndLimit;
    Ref<ZKDateTime> earliestPossibleEnd;
    Ref<ZKDateTime> latestPossibleStart;
    // Valid under LevelingStartLimitIsValidFlag and LevelingEndLimitIsValidFlag
    // of the task's flags, since null is a valid limit.
    Ref<ZKDateTime> levelingStartLimit;
    Ref<ZKDateTime> levelingEndLimit;

    // The limits a link carries from the task at its other end whose
    // invalidation across the link waits for a fresh value (ZKTask::LinkCheck
    // bits).
    uint8_t pendingLinkChecks = 0;
    // The earliest end (1) and latest start (2) steps that passed on from
    // an empty cache during the running invalidation drain.
    uint8_t passedOnInDrain = 0;

    // A root task's earliest end (latest start in a plan with a fixed end)
    // from before it was cleared, while the limits derived from it wait to
    // learn whether it moved (ZKTaskDates.cpp).
    Ref<ZKDateTime> rootBoundBeforeChange;
    bool rootBoundCheckPending = false;
    bool rootBoundIsLatestStart = false;

    // The task's place in the batch its scenario's pass is ordering.
    size_t batchSlot = size_t(-1);

    // The work calculator kept for the reuse scope of the thread computing
    // the task, good while its generation is the scope's current one
    // (WorkDivisionScheduling.cpp).
    Ref<WorkDivisionScheduling> keptCalculator;
    uint64_t keptCalculatorGeneration = 0;

    // The critical path rooted at the task; set and cleared by the scenario.
    Weak<ZKCriticalPath> criticalPathRoot;

    // Meaningful only during a loop search (ZKDependencyLoops.cpp): the task
    // whose node led to this start node, and the link along which the
    // search reached the end node.
    Weak<ZKTask> startTraversal;
    Weak<ZKDependency> endTraversal;
};

} // namespace zk
