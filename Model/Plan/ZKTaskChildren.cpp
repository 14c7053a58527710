// The children of tasks (subtasks of groups, chunks of split tasks), moves
// of tasks between scenarios, deletion, and the collectors over subtrees.

#include "Model/Plan/ZKTask.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/ZKSchedulingEngine.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>

namespace zk {

namespace {

constexpr unsigned allDateCaches =
    ZKSchedulingEngine::StartDateCache | ZKSchedulingEngine::EndDateCache |
    ZKSchedulingEngine::AbsoluteStartLimitCache | ZKSchedulingEngine::CurrentStartLimitCache |
    ZKSchedulingEngine::AbsoluteEndLimitCache | ZKSchedulingEngine::CurrentEndLimitCache;

// The share of a task's effort done in its group's sums (a milestone's
// effort done is its completion and does not count).
double contributedDone(const ZKTask& task)
{
    return task.isMilestone() || task.effort() == 0 ? 0 : task.effortDone();
}

ZKTask* asTask(const Ref<ZKProjectItem>& item)
{
    return dynamic_cast<ZKTask*>(item.get());
}

Ref<ZKTask> ref(const ZKTask& task)
{
    return Ref<ZKTask>(const_cast<ZKTask*>(&task));
}

template <class Visit>
void forEachChildTask(const ZKTask& task, const Visit& visit)
{
    if (const auto& items = task.children()) {
        for (const auto& child : *items) {
            if (const ZKTask* subtask = asTask(child))
                visit(*subtask);
        }
    }
}

template <class Visit>
void preOrder(const ZKTask& task, const Visit& visit)
{
    if (!visit(task))
        return;
    forEachChildTask(task, [&](const ZKTask& child) { preOrder(child, visit); });
}

} // namespace

// --- Group-ness

bool ZKTask::isGroup() const
{
    if (isSplitTask_)
        return showSplitsAsGroups();
    return ZKProjectItem::isGroup();
}

void ZKTask::setIsGroup(bool isGroup)
{
    setTaskType(isGroup ? Group : StandardTask);
    // A task already of type group may still lack its children array (a
    // kind put back by undo before its children); asking for it makes it.
    if (isGroup && taskType_ == Group && !children())
        setHasChildrenArray(true);
}

// --- Children

void ZKTask::addChildTask(const Ref<ZKTask>& task)
{
    insertChildTask(task, countOfChildren());
}

void ZKTask::insertChildTask(const Ref<ZKTask>& task, size_t atIndex)
{
    insertObject(task, atIndex);
}

void ZKTask::removeChildTask(const Ref<ZKTask>& task)
{
    const auto& items = children();
    if (!items || !task)
        return;
    for (size_t i = 0; i < items->size(); ++i) {
        if ((*items)[i].get() == task.get()) {
            removeObjectFromChildrenAtIndex(i);
            return;
        }
    }
}

bool ZKTask::replaceChildTaskAtIndex(size_t index, const Ref<ZKTask>& withTask)
{
    return replaceObjectInChildrenAtIndex(index, withTask);
}

void ZKTask::insertObject(const Ref<ZKProjectItem>& item, size_t inChildrenAtIndex)
{
    ZKTask* child = asTask(item);
    if (!child) {
        logWarning("insertObject: only tasks can be children of a task; refused");
        return;
    }
    Ref<ZKProjectItem> oldParent = item->parent();
    if (!ZKProjectItem::children() && !isAncestor(child))
        setIsGroup(true);
    ZKProjectItem::insertObject(item, inChildrenAtIndex);
    // The base refuses an item that would contain its own parent.
    if (child->parent().get() != this)
        return;
    if (!isLoading() && oldParent.get() != this) {
        childDidChangeEffort(*child, child->effort(), contributedDone(*child));
        childDidChangeEstimate(*child, child->minEffortEstimate(), child->expectedEffortEstimate(),
                               child->maxEffortEstimate());
        childDidChangeStaticCost(*child, child->staticCost());
    }
    if (!isLoading() && oldParent.get() != this) {
        // A task may not be linked with its own group: links between the
        // arrival's subtree and its new ancestors are switched off, as when
        // such a link is made, and the new place may close a loop through
        // the outline. Left active, such a link makes the limits of the
        // task and its group read each other without end.
        bool linked = false;
        preOrder(*child, [&](const ZKTask& task) {
            if (!task.prerequisites().empty() || !task.dependents().empty()) {
                linked = true;
                ref(task)->deactivateDisallowedDependencies();
            }
            return true;
        });
        if (linked)
            child->recheckDependencies();
    }
    // The arrival's dates are computed anew.
    child->invalidateDateCaches(allDateCaches);
    if (isSplitTask_)
        performSplitOrdering();
}

bool ZKTask::removeObjectFromChildrenAtIndex(size_t index)
{
    Ref<ZKProjectItem> item = objectInChildrenAtIndex(index);
    if (!ZKProjectItem::removeObjectFromChildrenAtIndex(index))
        return false;
    const ZKTask* child = asTask(item);
    if (!child)
        return true;
    childDidChangeEffort(*child, -child->effort(), -contributedDone(*child));
    childDidChangeEstimate(*child, -child->minEffortEstimate(), -child->expectedEffortEstimate(),
                           -child->maxEffortEstimate());
    childDidChangeStaticCost(*child, -child->staticCost());
    if (isLoading())
        return true;
    recheckDependencies();
    // The dates this task takes from its children may have come from the
    // one that left (by a move, a deletion or an undone insertion). They are
    // dropped whatever they were: comparing them with the child's would
    // first compute the child's dates in the middle of the edit.
    invalidateEarliestPossibleEnd();
    invalidateLatestPossibleStart();
    invalidateStartDate();
    invalidateEndDate();
    needsSchedulingRecomputation();
    return true;
}

bool ZKTask::replaceObjectInChildrenAtIndex(size_t index, const Ref<ZKProjectItem>& withObject)
{
    Ref<ZKProjectItem> oldItem = objectInChildrenAtIndex(index);
    const ZKTask* old = asTask(oldItem);
    ZKTask* replacement = asTask(withObject);
    if (!old || !replacement) {
        logWarning("replaceObjectInChildrenAtIndex: no task at the index or no task to put there; refused");
        return false;
    }
    if (!ZKProjectItem::replaceObjectInChildrenAtIndex(index, withObject))
        return false;
    if (old != replacement) {
        childDidChangeEffort(*old, replacement->effort() - old->effort(),
                             contributedDone(*replacement) - contributedDone(*old));
        childDidChangeEstimate(*old, replacement->minEffortEstimate() - old->minEffortEstimate(),
                               replacement->expectedEffortEstimate() - old->expectedEffortEstimate(),
                               replacement->maxEffortEstimate() - old->maxEffortEstimate());
        childDidChangeStaticCost(*old, replacement->staticCost() - old->staticCost());
    }
    replacement->invalidateDateCaches(ZKSchedulingEngine::StartDateCache);
    return true;
}

// A child arrived, left or was replaced: the differences of its work join
// the sums that climb to the root task. While loading nothing is summed;
// the end of loading rebuilds the sums.
void ZKTask::childDidChangeEffort(const ZKTask& child, double effort, double andDone)
{
    if (effort != 0 || andDone != 0)
        childChangedEffort(child, effort, andDone);
}

void ZKTask::childDidChangeEstimate(const ZKTask& child, double min, double expected, double max)
{
    if (isLoading())
        return;
    if (min != 0 || expected != 0 || max != 0)
        childChangedEstimates(child, min, expected, max);
}

// A split task's fixed cost is its own (its chunks take shares of it), so
// only groups sum their children's.
void ZKTask::childDidChangeStaticCost(const ZKTask& child, double difference)
{
    if (isLoading() || isSplitTask_ || difference == 0)
        return;
    childChangedStaticCost(child, difference);
}

void ZKTask::performSplitOrdering()
{
    const auto& items = ZKProjectItem::children();
    if (!items)
        return;
    for (const auto& chunk : *items) {
        if (chunk->isLoading())
            return;
    }
    const auto earlier = [](const Ref<ZKProjectItem>& a, const Ref<ZKProjectItem>& b) {
        return asTask(a)->compareByStartDate(*asTask(b)) < 0;
    };
    bool ordered = true;
    for (size_t i = 1; i < items->size(); ++i) {
        if (!earlier((*items)[i - 1], (*items)[i]))
            ordered = false;
    }
    setFlag(DelayingSplitRejoiningFlag, true);
    if (ordered)
        return;
    Items sorted = *items;
    std::stable_sort(sorted.begin(), sorted.end(), earlier);
    reorderChildItems(sorted);
}

void ZKTask::setParent(ZKProjectItem* newParent)
{
    const auto* parentTask = dynamic_cast<const ZKTask*>(newParent);
    setFlag(IsSplitChunkFlag, parentTask && parentTask->isSplitTask());
    ZKProjectItem::setParent(newParent);
}

// --- Moves between scenarios

void ZKTask::setScenario(ZKScenario* newScenario)
{
    if (scenario().get() == newScenario)
        return;
    Ref<ZKTask> keepAlive(this);
    changeInformationFromProject(scenario().get(), newScenario);
}

void ZKTask::changeInformationFromProject(ZKScenario* oldScenario, ZKScenario* toProject)
{
    Ref<ZKScenario> old(oldScenario);
    Ref<ZKScenario> target(toProject);

    // The condition is taken once so that every will-change has its
    // did-change.
    const bool unassigned = !isGroup() && assignments().empty() && (!old || !old->isInvalid());
    if (unassigned) {
        if (old)
            old->willChangeValueForKey("unassignedTasks");
        if (target)
            target->willChangeValueForKey("unassignedTasks");
    }
    const bool milestone = isMilestone();
    if (milestone) {
        if (old)
            old->milestonesWillChange();
        if (target)
            target->milestonesWillChange();
    }

    ZKProjectItem::setScenario(toProject);
    setQueuedSchedulingRecomputation(false);
    if (target)
        target->taskNeedsSchedulingRecomputation(*this);

    // The task's issues move with it: the old scenario's counts fall and
    // the new one's rise by the same amounts, so neither drifts.
    const auto [errors, warnings] = issueCounts();
    if (old && !isLoading() && !old->isInvalid()) {
        old->taskWillBeRemoved(*this);
        if (errors || warnings)
            old->changeErrorsAndWarnings(-errors, -warnings);
        // A task takes neither links nor assignments into another scenario.
        removeLinksAndAssignments(nullptr);
    }
    if (target) {
        target->taskWillBeInserted(*this);
        if (errors || warnings)
            target->changeErrorsAndWarnings(errors, warnings);
    }

    if (unassigned) {
        if (old)
            old->didChangeValueForKey("unassignedTasks");
        if (target)
            target->didChangeValueForKey("unassignedTasks");
    }
    if (milestone) {
        if (old)
            old->milestonesDidChange();
        if (target)
            target->milestonesDidChange();
    }

    setFlag(DelayingSplitRejoiningFlag, true);
    if (const std::optional<Items>& items = children()) {
        const Items snapshot = *items;
        for (const auto& child : snapshot)
            child->setScenario(toProject);
    }
    setFlag(DelayingSplitRejoiningFlag, false);

    if (target) {
        checkStyle();
        // A group's schedule type follows its scenario; observers re-read
        // it. The value itself does not change, so change tracking is not
        // told.
        baseWillChangeValueForKey("scheduleType");
        baseDidChangeValueForKey("scheduleType");
    }
}

// --- Leaving the plan

void ZKTask::removeLinksAndAssignments(UndoManager* undoManager)
{
    const auto removeAll = [undoManager](auto items) {
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (undoManager)
                (*it)->removeWithUndoManager(undoManager);
            else
                (*it)->remove();
        }
    };
    removeAll(Dependencies(prerequisites()));
    removeAll(Dependencies(dependents()));
    removeAll(std::vector<Ref<ZKAssignment>>(assignments()));
}

void ZKTask::recursiveDisconnectFromProject()
{
    Ref<ZKScenario> s = scenario();
    if (s && !isLoading())
        removeLinksAndAssignments(s->undoManager());
    if (s && !isLoading() && !issues_.empty()) {
        const auto [errors, warnings] = issueCounts();
        willChangeValueForKey("issues");
        issues_.clear();
        didChangeValueForKey("issues");
        s->changeErrorsAndWarnings(-errors, -warnings);
    }
    forEachChildTask(*this, [](const ZKTask& child) { const_cast<ZKTask&>(child).recursiveDisconnectFromProject(); });
}

void ZKTask::deleteSelf()
{
    Ref<ZKTask> keepAlive(this);
    setFlag(IsSplitChunkFlag, false);
    recursiveDisconnectFromProject();
    // Leaving the scenario (in the base deletion) reports taskWillBeRemoved
    // for this task and each task below it, once each.
    ZKProjectItem::deleteSelf();
}

// --- Collectors

void ZKTask::addLeafTasksToArray(std::vector<Ref<ZKTask>>& array) const
{
    if (ZKProjectItem::isGroup() || isSplitTask_) {
        forEachChildTask(*this, [&](const ZKTask& child) { child.addLeafTasksToArray(array); });
        return;
    }
    array.push_back(ref(*this));
}

void ZKTask::addStandardTaskDescendentsToArray(std::vector<Ref<ZKTask>>& array) const
{
    if (isGroup()) {
        forEachChildTask(*this, [&](const ZKTask& child) { child.addStandardTaskDescendentsToArray(array); });
        return;
    }
    if (isStandardTask())
        array.push_back(ref(*this));
}

void ZKTask::addStandardTaskAndMilestoneDescendentsToArray(std::vector<Ref<ZKTask>>& array) const
{
    if (ZKProjectItem::isGroup() || isSplitTask_) {
        forEachChildTask(*this,
                         [&](const ZKTask& child) { child.addStandardTaskAndMilestoneDescendentsToArray(array); });
        return;
    }
    if (isStandardTask() || isMilestone())
        array.push_back(ref(*this));
}

void ZKTask::addDescendentsWithResourcesToArray(std::vector<Ref<ZKTask>>& array) const
{
    if (children()) {
        forEachChildTask(*this, [&](const ZKTask& child) { child.addDescendentsWithResourcesToArray(array); });
        return;
    }
    if (!assignments().empty() && !hasIssuesOfKind(std::string_view(assignmentIssueKind)))
        array.push_back(ref(*this));
}

std::optional<std::vector<Ref<ZKTask>>> ZKTask::leafDescendentSet() const
{
    if (parent())
        return std::nullopt;
    std::vector<Ref<ZKTask>> leaves;
    addLeafTasksToArray(leaves);
    return leaves;
}

// --- Subtree queries

std::vector<Ref<ZKTask>> ZKTask::milestones() const
{
    std::vector<Ref<ZKTask>> result;
    preOrder(*this, [&](const ZKTask& t) {
        if (t.isMilestone())
            result.push_back(ref(t));
        return true;
    });
    return result;
}

std::vector<Ref<ZKTask>> ZKTask::childTasks() const
{
    std::vector<Ref<ZKTask>> tasks;
    if (const auto& items = children()) {
        tasks.reserve(items->size());
        for (const auto& item : *items)
            tasks.push_back(Ref<ZKTask>(static_cast<ZKTask*>(item.get())));
    }
    return tasks;
}

std::vector<Ref<ZKTask>> ZKTask::unassignedTasks() const
{
    std::vector<Ref<ZKTask>> result;
    preOrder(*this, [&](const ZKTask& t) {
        if (t.isGroup() || t.isSplitTask() || !t.parent())
            return true;
        if (t.assignments().empty())
            result.push_back(ref(t));
        return false;
    });
    return result;
}

std::vector<Ref<ZKTask>> ZKTask::allTasksButSelf() const
{
    std::vector<Ref<ZKTask>> result;
    preOrder(*this, [&](const ZKTask& t) {
        if (&t != this)
            result.push_back(ref(t));
        return true;
    });
    return result;
}

} // namespace zk
