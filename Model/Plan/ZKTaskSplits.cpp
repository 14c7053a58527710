// Changes of a task's kind (standard task, milestone, group, hammock; split
// into chunks or whole) and the permissions that follow from the kind.
//
// Undo: a type change touches many stored values (effort, effort done,
// estimates, constraints, locks, assignments, children). Each of them
// registers its own inverse, and the kind itself is put back by
// restoreKind(), registered at the point where it changed. Undoing the
// group of a type change therefore replays exactly what was done in
// reverse: chunks deleted by a rejoin come back as the same objects with
// their links and assignments, and redo brings the same objects again.

#include "Model/Plan/ZKTask.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/ZKSchedulingEngine.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

namespace zk {

namespace {

// Seconds of effort a task is given when it becomes a standard task without
// work of its own and without a scenario to ask.
constexpr double fallbackTaskEffort = 28800;

// The share of a task's effort done in its group's sums (a milestone's
// effort done is its completion and does not count).
double splitContributedDone(const ZKTask& task)
{
    return task.isMilestone() || task.effort() == 0 ? 0 : task.effortDone();
}


void removeAllAssignments(const ZKTask& task)
{
    const ZKAssignment::List assignments = task.assignments();
    for (auto it = assignments.rbegin(); it != assignments.rend(); ++it)
        (*it)->remove();
}

constexpr unsigned splitDateCaches =
    ZKSchedulingEngine::StartDateCache | ZKSchedulingEngine::EndDateCache |
    ZKSchedulingEngine::AbsoluteStartLimitCache | ZKSchedulingEngine::CurrentStartLimitCache |
    ZKSchedulingEngine::AbsoluteEndLimitCache | ZKSchedulingEngine::CurrentEndLimitCache;

} // namespace

void ZKTask::setTaskType(uint64_t taskType)
{
    setTaskType(taskType, false);
}

void ZKTask::setTaskType(uint64_t taskType, bool splitTask)
{
    setTaskType(taskType, splitTask, std::nullopt);
}

void ZKTask::setTaskType(uint64_t taskType, bool splitTask,
                         const std::optional<std::vector<Ref<ZKTask>>>& withSplitChildren)
{
    if (taskType > Hammock) {
        ZK_NOT_REACHED("setTaskType: unknown task type " + std::to_string(taskType));
        return;
    }
    const bool wasSplit = isSplitTask_;
    if (taskType == taskType_ && splitTask == wasSplit)
        return;
    if (taskType == Hammock && !canBecomeHammock())
        return;
    // A group that holds tasks keeps its kind; only standard tasks split.
    if (!wasSplit && hasChildren())
        return;
    if (splitTask && taskType != StandardTask)
        return;

    Ref<ZKTask> keepAlive(this);
    Ref<ZKScenario> s = scenario();
    UndoManager* undo = undoManager();
    const bool milestoneChange = taskType_ == Milestone || taskType == Milestone;
    if (milestoneChange && s)
        s->milestonesWillChange();
    const bool unanchoredHammock = taskType_ == Hammock && !hasBothStartAndEndPrerequisites();

    willChangeValueForKey("taskType");
    willChangeValueForKey("scheduleType");
    willChangeValueForKey("isSplittableTask");

    // A milestone's effort done counts for nothing in its group's sums, so a
    // task becomes one only once its work is gone; until then it keeps its
    // old type.
    const uint64_t interimType = taskType == Milestone ? taskType_ : taskType;
    restoreKind(interimType, wasSplit);

    if (splitTask && !wasSplit) {
        setEffortDone(0);
        internalChangeEffort(0);
        setNoEarlierThanConstraintDate(nullptr);
        setNoLaterThanConstraintDate(nullptr);
        setHasChildrenArray(true);
        if (withSplitChildren) {
            // Each arrival passes its effort, effort done and estimates up,
            // so the split task's sums become the chunks' sums.
            for (const auto& chunk : *withSplitChildren) {
                if (chunk)
                    insertObject(chunk, countOfChildren());
            }
        }
    }

    if (splitTask != wasSplit) {
        restoreKind(interimType, splitTask);
        invalidateDateCaches(splitDateCaches);
        if (splitTask && withSplitChildren)
            performSplitOrdering();
    }

    if (taskType == Group) {
        setEffortDone(0);
        setDurationObject(nullptr);
        setResourceAssignmentType(FixedEffort);
        setIsStartDateLocked(false);
        setIsEndDateLocked(false);
        for (const auto& link : Dependencies(prerequisites()))
            link->releaseDependentEndAlignment();
        setResourceLeveledDate(nullptr);
        if (!wasSplit) {
            // Its own work goes before children bring theirs.
            internalChangeEffort(0);
            if (minEffortEstimate_ != 0)
                setMinEffortEstimate(0);
            if (expectedEffortEstimate_ != 0)
                setExpectedEffortEstimate(0);
            if (maxEffortEstimate_ != 0)
                setMaxEffortEstimate(0);
        }
        setHasChildrenArray(true);
        removeAllAssignments(*this);
    } else if (splitTask) {
        const ZKAssignment::List own = assignments();
        for (const auto& chunk : childTasks())
            ZKAssignment::duplicateAssignments(own, chunk);
        removeAllAssignments(*this);
    } else {
        const double completion = completed();
        const std::vector<Ref<ZKTask>> former = childTasks();
        double effort = 0;
        double done = 0;
        ZKAssignment::List assignmentsToCopy;
        if (!former.empty()) {
            for (const auto& chunk : former) {
                effort += chunk->effort();
                done += splitContributedDone(*chunk);
            }
            const Ref<ZKTask>& first = former.front();
            const Ref<ZKTask>& last = former.back();
            assignmentsToCopy = first->assignments();
            setResourceLeveledDate(first->resourceLeveledDate());
            setNoEarlierThanConstraintDate(first->noEarlierThanConstraintDate());
            setNoEarlierThanConstrainedTaskEnd(0);
            setNoLaterThanConstraintDate(last->noLaterThanConstraintDate());
            setNoLaterThanConstrainedTaskEnd(1);
        } else if (unanchoredHammock || effort_ == 0) {
            effort = s ? s->defaultTaskEffortIgnorePrototype(false) : fallbackTaskEffort;
            done = completion * effort;
        } else {
            effort = effort_;
            done = effortDone_;
        }
        // The former children are deleted with undo registered (their
        // removal from this task, their links and assignments), so that
        // undo brings each back exactly.
        for (auto it = former.rbegin(); it != former.rend(); ++it)
            (*it)->deleteSelf();
        setHasChildrenArray(false);
        if (!assignmentsToCopy.empty())
            ZKAssignment::duplicateAssignments(assignmentsToCopy, keepAlive);

        switch (taskType) {
        case Milestone:
            setResourceAssignmentType(FixedEffort);
            internalChangeEffort(0);
            restoreKind(Milestone, splitTask);
            // A milestone, like a group, takes no link onto its end (a link
            // made onto one is turned onto its start).
            for (const auto& link : Dependencies(prerequisites()))
                link->releaseDependentEndAlignment();
            // A milestone is complete only when the task was.
            setCompleted(completion >= 1 ? 1 : 0);
            break;
        case StandardTask:
            internalChangeEffort(effort);
            setEffortDone(done);
            break;
        case Hammock:
            setResourceAssignmentType(FixedEffort);
            setIsStartDateLocked(false);
            setIsEndDateLocked(false);
            invalidateDateCaches(ZKSchedulingEngine::CurrentEndLimitCache | ZKSchedulingEngine::AbsoluteEndLimitCache |
                                 ZKSchedulingEngine::CurrentStartLimitCache |
                                 ZKSchedulingEngine::AbsoluteStartLimitCache | ZKSchedulingEngine::EndDateCache);
            break;
        default:
            break;
        }
    }

    if (undo)
        undo->setActionName(localizedString("Set Task Type", "ZarvikModel"));
    if (milestoneChange && s)
        s->milestonesDidChange();
    // The kind decides whether the limits are moved onto working time (a
    // task with work is, a milestone is not): the limits go with the dates.
    invalidateDateCaches(splitDateCaches);
    didChangeValueForKey("taskType");
    checkStyle();
    didChangeValueForKey("scheduleType");
    didChangeValueForKey("isSplittableTask");
}

void ZKTask::restoreKind(uint64_t taskType, bool splitTask)
{
    if (taskType == taskType_ && splitTask == isSplitTask_)
        return;
    Ref<ZKTask> self(this);
    registerInverse([self, oldType = taskType_, oldSplit = isSplitTask_] { self->restoreKind(oldType, oldSplit); });
    Ref<ZKScenario> s = scenario();
    UndoManager* undo = undoManager();
    // Inside a type change the change itself tells the scenario; undo and
    // redo tell it here.
    const bool tellMilestones = undo && undo->isUndoingOrRedoing() && s &&
                                (taskType_ == Milestone || taskType == Milestone);
    if (tellMilestones)
        s->milestonesWillChange();
    const double oldDone = splitContributedDone(*this);
    if (taskType != taskType_) {
        willChangeValueForKey("taskType");
        taskType_ = taskType;
        didChangeValueForKey("taskType");
    }
    // A milestone's effort done does not count in its group's sums: the
    // group learns when the task starts or stops being one.
    if (Ref<ZKTask> parent = parentTask(); parent && splitContributedDone(*this) != oldDone)
        parent->childChangedEffort(*this, 0, splitContributedDone(*this) - oldDone);
    if (splitTask != isSplitTask_) {
        const std::vector<Ref<ZKTask>> chunks = childTasks();
        willChangeValueForKey("isSplitTask");
        for (const auto& chunk : chunks)
            chunk->willChangeValueForKey("isSplitChunk");
        isSplitTask_ = splitTask;
        for (const auto& chunk : chunks)
            chunk->setFlag(IsSplitChunkFlag, splitTask);
        if (s)
            s->tasksNeedRenumbering();
        for (const auto& chunk : chunks) {
            chunk->checkStyle();
            chunk->didChangeValueForKey("isSplitChunk");
        }
        didChangeValueForKey("isSplitTask");
    }
    if (tellMilestones)
        s->milestonesDidChange();
    if (undo && undo->isUndoingOrRedoing()) {
        // Undo and redo replay the kind alone; the dates and limits it
        // decides go with it, as in a type change.
        invalidateDateCaches(splitDateCaches);
        checkStyle();
    }
}

void ZKTask::setHasChildrenArray(bool present)
{
    if (present == children().has_value())
        return;
    if (!present && hasChildren()) {
        ZK_NOT_REACHED("setHasChildrenArray: the children array to drop is not empty");
        return;
    }
    // The item's own switch would register itself as its undo, and on a
    // task that runs a whole type change again; this registers the plain
    // switch instead.
    UndoManager* undo = undoManager();
    if (undo)
        undo->disableUndoRegistration();
    ZKProjectItem::setIsGroup(present);
    if (undo)
        undo->enableUndoRegistration();
    Ref<ZKTask> self(this);
    registerInverse([self, present] { self->setHasChildrenArray(!present); });
}

bool ZKTask::allowDurationChange() const
{
    if (taskType_ != StandardTask)
        return false;
    return !(isStartDateLocked() && isEndDateLocked());
}

bool ZKTask::allowCompletionChange() const
{
    if (taskType_ == Group)
        return false;
    if (!isSplitChunk())
        return true;
    const double c = completed();
    if (c == 0) {
        Ref<ZKTask> previous = previousSplitChunk();
        return !previous || previous->completed() == 1;
    }
    if (c == 1) {
        Ref<ZKTask> next = nextSplitChunk();
        return !next || next->completed() == 0;
    }
    return true;
}

} // namespace zk
