// A task's priority and what resource levelling left on it: the levelled
// date and delay, and clearing them again.

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/ZKSchedulingEngine.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>

namespace zk {

namespace {

constexpr unsigned allLimits = ZKSchedulingEngine::AbsoluteEndLimitCache | ZKSchedulingEngine::CurrentEndLimitCache |
                               ZKSchedulingEngine::AbsoluteStartLimitCache |
                               ZKSchedulingEngine::CurrentStartLimitCache;

} // namespace

const char* const ZKTask::levelingIssueKind = "Leveling";

// --- Priority

void ZKTask::setPriority(int32_t priority)
{
    if (priority == priority_)
        return;
    if (isSplitTask_) {
        if (const std::optional<Items>& items = children()) {
            const Items chunks = *items;
            for (const auto& chunk : chunks)
                static_cast<ZKTask&>(*chunk).setPriority(priority);
        }
    }
    willChangeValueForKey("priority");
    Ref<ZKTask> self(this);
    registerInverse([self, old = priority_] { self->setPriority(old); }, "Set Priority");
    priority_ = priority;
    didChangeValueForKey("priority");
    Ref<ZKScenario> s = scenario();
    ZKProject* project = s ? s->project() : nullptr;
    if (project && project->autoLevelResources())
        s->taskNeedsSchedulingRecomputation(*this);
}

Value ZKTask::priorityNumber() const
{
    return isStandardTask() ? Value(static_cast<long long>(priority_)) : Value();
}

void ZKTask::setPriorityNumber(const Value& number)
{
    setPriority(number.isNull() ? 0 : static_cast<int32_t>(number.integerValue()));
}

// --- Levelled date

void ZKTask::setResourceLeveledDate(Ref<ZKDateTime> date)
{
    if (taskType_ == Group || taskType_ == Hammock)
        date = nullptr;
    if (!date && !resourceLeveledDate_)
        return;
    if (date && resourceLeveledDate_ && date->isEqual(resourceLeveledDate_.get()))
        return;
    willChangeValueForKey("resourceLeveledDate");
    Ref<ZKTask> self(this);
    registerInverse([self, old = resourceLeveledDate_] { self->setResourceLeveledDate(old); });
    resourceLeveledDate_ = std::move(date);
    didChangeValueForKey("resourceLeveledDate");
    if (!resourceLeveledDate_ && resourceLevelingDelay_ != 0)
        setResourceLevelingDelay(0);
    invalidateDateCaches(allLimits);
}

void ZKTask::setResourceLevelingDelay(double delay)
{
    if (delay == resourceLevelingDelay_)
        return;
    willChangeValueForKey("resourceLevelingDelay");
    resourceLevelingDelay_ = delay;
    didChangeValueForKey("resourceLevelingDelay");
}

Ref<ZKDateTime> ZKTask::resourceLeveledStartDate() const
{
    if (!resourceLeveledDate_)
        return nullptr;
    Ref<ZKScenario> s = scenario();
    if (s && s->hasFixedEndDate())
        return startDateForEndDate(resourceLeveledDate_);
    return resourceLeveledDate_;
}

Ref<ZKDateTime> ZKTask::resourceLeveledEndDate() const
{
    if (!resourceLeveledDate_)
        return nullptr;
    Ref<ZKScenario> s = scenario();
    if (s && s->hasFixedEndDate())
        return resourceLeveledDate_;
    return endDateForStartDate(resourceLeveledDate_);
}

// --- Clearing levelling

bool ZKTask::hasAnySpecificAssignments() const
{
    return std::any_of(assignments().begin(), assignments().end(), [](const Ref<ZKAssignment>& a) {
        return a->specificAssignments() && !a->specificAssignments()->empty();
    });
}

void ZKTask::clearLevelingForTasks(const std::vector<Ref<ZKTask>>* tasks)
{
    std::vector<const ZKTask*> sorted;
    if (tasks) {
        for (const auto& task : *tasks)
            sorted.push_back(task.get());
        std::sort(sorted.begin(), sorted.end());
    }
    clearLeveling(sorted, tasks == nullptr);
}

void ZKTask::clearLeveling(const std::vector<const ZKTask*>& sortedTasks, bool all)
{
    Ref<ZKTask> keepAlive(this);
    const auto contains = [&](const ZKTask* task) {
        return task && std::binary_search(sortedTasks.begin(), sortedTasks.end(), task);
    };
    Ref<ZKTask> parent = parentTask();
    const bool concerned = all || contains(this) || (isSplitChunk() && contains(parent.get()));
    if (concerned) {
        if (completed() < 1 && resourceLeveledDate_)
            setResourceLeveledDate(nullptr);
        // Work that has begun keeps its specific resources.
        if (effortDone_ == 0 && hasAnySpecificAssignments()) {
            Ref<ZKTask> self(this);
            registerInverse(
                [self, text = ZKAssignment::changeLogStringForAssignments(assignments())] {
                    self->reverseClearLeveling(text);
                });
            const std::vector<Ref<ZKAssignment>> snapshot = assignments();
            for (const auto& assignment : snapshot) {
                if (assignment->specificAssignments())
                    assignment->setSpecificAssignments(std::nullopt);
            }
        }
        removeIssuesOfKind(levelingIssueKind);
    }
    if (const std::optional<Items>& items = children()) {
        const Items snapshot = *items;
        for (const auto& child : snapshot)
            static_cast<ZKTask&>(*child).clearLeveling(sortedTasks, all);
    }
}

void ZKTask::reverseClearLeveling(const std::string& assignments)
{
    Ref<ZKTask> self(this);
    registerInverse([self, text = ZKAssignment::changeLogStringForAssignments(this->assignments())] {
        self->reverseClearLeveling(text);
    });
    const std::vector<Ref<ZKAssignment>> current = this->assignments();
    for (auto it = current.rbegin(); it != current.rend(); ++it)
        (*it)->remove();
    ZKAssignment::assignmentsForChangelogString(assignments, self);
}

// --- Desired start

void ZKTask::setDesiredStartDate(Ref<ZKDateTime> date)
{
    if (!date)
        return;
    Ref<ZKDateTime> limit = currentStartLimit();
    if (limit && limit->isLaterThanDate(*date)) {
        setNoLaterThanConstraintDate(endDateForStartDate(date));
        setNoLaterThanConstrainedTaskEnd(1);
        return;
    }
    setNoEarlierThanConstraintDate(std::move(date));
    setNoEarlierThanConstrainedTaskEnd(0);
}

} // namespace zk
