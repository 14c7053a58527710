// The task operations that shape the network the engine schedules: the
// schedule type, split tasks and their chunks (splitting at a date and
// rejoining chunks that touch again), replacing a task's links, the chains
// of tasks linked to a task and the links that hold a task's date.
//
// Splitting moves work between chunks while the split task's sums stay as
// they are: the balancing flag keeps the chunks' changes from being added to
// the split task, since every unit of effort (and effort done) taken from one
// chunk is given to another. Each step registers its own undo, so one undo
// of the "Split Task" group puts back the same chunk objects with the same
// values.

#include "Model/Plan/ZKTask.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/Scheduling/ZKSchedulingEngine.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>

namespace zk {

namespace {


std::optional<size_t> childIndex(const ZKTask& parent, const ZKTask& child)
{
    if (const auto& items = parent.children()) {
        for (size_t i = 0; i < items->size(); ++i) {
            if ((*items)[i].get() == &child)
                return i;
        }
    }
    return std::nullopt;
}

bool sameSchedulingDate(const Ref<ZKDateTime>& a, const Ref<ZKDateTime>& b)
{
    return a && b && a->compare(*b) == 0;
}

bool schedulingUsesElapsedDuration(const ZKTask& task)
{
    return task.durationObject() && task.durationObject()->usesElapsedTime();
}

constexpr unsigned startAndEndCaches = ZKSchedulingEngine::StartDateCache | ZKSchedulingEngine::EndDateCache;

} // namespace

// --- Schedule type

int32_t ZKTask::scheduleType() const
{
    if (taskType_ == Group) {
        Ref<ZKScenario> s = scenario();
        return s && s->hasFixedEndDate() ? AsLateAsPossible : AsSoonAsPossible;
    }
    return scheduleType_;
}

void ZKTask::setScheduleType(int32_t scheduleType)
{
    UndoManager* undo = undoManager();
    if (!(undo && undo->isUndoingOrRedoing()) && !isLoading()) {
        // A chunk keeps its place among its neighbours: under as late as
        // possible by an end constraint (unless it is the last), under as
        // soon as possible by a start constraint (unless it is the first).
        if (isSplitChunk()) {
            if (scheduleType == AsLateAsPossible) {
                if (nextSplitChunk() && endDate()) {
                    setNoLaterThanConstraintDate(endDate());
                    setNoLaterThanConstrainedTaskEnd(1);
                }
                if (previousSplitChunk())
                    setNoEarlierThanConstraintDate(nullptr);
            } else if (scheduleType == AsSoonAsPossible) {
                if (previousSplitChunk() && startDate()) {
                    setNoEarlierThanConstraintDate(startDate());
                    setNoEarlierThanConstrainedTaskEnd(0);
                }
                if (nextSplitChunk())
                    setNoLaterThanConstraintDate(nullptr);
            }
        }
        if (isSplitTask_)
            delaySplitRejoining();
        for (const auto& child : childTasks())
            child->setScheduleType(scheduleType);
    }
    // A group stores no type of its own: it follows its scenario.
    if (scheduleType == scheduleType_ || hasChildren())
        return;
    willChangeValueForKey("scheduleType");
    Ref<ZKTask> self(this);
    registerInverse([self, old = scheduleType_] { self->setScheduleType(old); });
    scheduleType_ = scheduleType;
    didChangeValueForKey("scheduleType");
    setResourceLeveledDate(nullptr);
    invalidateDateCaches(startAndEndCaches);
}

bool ZKTask::canBecomeHammock() const
{
    if (isLoading())
        return true;
    bool start = false;
    bool end = false;
    for (const auto& link : prerequisites()) {
        const int32_t kind = link->dependencyKind();
        start = start || kind == ZKDependency::StartToStart || kind == ZKDependency::FinishToStart;
        end = end || kind == ZKDependency::StartToFinish || kind == ZKDependency::FinishToFinish;
    }
    return start && end;
}

bool ZKTask::hasBothStartAndEndPrerequisites() const
{
    bool toEnd = false;
    bool toStart = false;
    for (const auto& link : prerequisites()) {
        if (link->dependentAlignedToEnd())
            toEnd = true;
        else
            toStart = true;
    }
    return toEnd && toStart;
}

Value ZKTask::scheduleTypeNumber() const
{
    if (taskType_ == Group)
        return Value();
    return Value(int(scheduleType()));
}

void ZKTask::setScheduleTypeNumber(const Value& number)
{
    setScheduleType(int32_t(number.integerValue()));
    if (taskType_ != Group)
        return;
    Ref<ZKTask> self(this);
    RunLoop::main().post([self] { self->swapScheduleTypeNumberBackToNil(); });
}

void ZKTask::swapScheduleTypeNumberBackToNil()
{
    willChangeValueForKey("scheduleTypeNumber");
    didChangeValueForKey("scheduleTypeNumber");
}

// --- Split tasks and chunks

void ZKTask::setIsSplitTask(bool split)
{
    willChangeValueForKey("isSplitTask");
    setTaskType(StandardTask, split);
    didChangeValueForKey("isSplitTask");
}

void ZKTask::setIsSplittableTask(bool splittable)
{
    if (splittable == isSplittableTask_)
        return;
    willChangeValueForKey("isSplittableTask");
    Ref<ZKTask> self(this);
    registerInverse([self, old = isSplittableTask_] { self->setIsSplittableTask(old); });
    isSplittableTask_ = splittable;
    didChangeValueForKey("isSplittableTask");
}

Ref<ZKTask> ZKTask::nextSplitChunk() const
{
    Ref<ZKTask> parent = parentTask();
    if (!isSplitChunk() || !parent)
        return nullptr;
    const std::optional<size_t> index = childIndex(*parent, *this);
    if (!index || *index + 1 >= parent->countOfChildren())
        return nullptr;
    return dynamicRefCast<ZKTask>(parent->objectInChildrenAtIndex(*index + 1));
}

Ref<ZKTask> ZKTask::previousSplitChunk() const
{
    Ref<ZKTask> parent = parentTask();
    if (!isSplitChunk() || !parent)
        return nullptr;
    const std::optional<size_t> index = childIndex(*parent, *this);
    if (!index || *index == 0)
        return nullptr;
    return dynamicRefCast<ZKTask>(parent->objectInChildrenAtIndex(*index - 1));
}

void ZKTask::willChangeSplitChunkiness()
{
    willChangeValueForKey("isSplitChunk");
}

void ZKTask::didChangeSplitChunkiness()
{
    willChangeValueForKey("style");
    checkStyle();
    didChangeValueForKey("style");
    didChangeValueForKey("isSplitChunk");
}

void ZKTask::becomeSplitChunk()
{
    willChangeSplitChunkiness();
    setFlag(IsSplitChunkFlag, true);
    didChangeSplitChunkiness();
}

void ZKTask::notSplitChunk()
{
    willChangeSplitChunkiness();
    setFlag(IsSplitChunkFlag, false);
    didChangeSplitChunkiness();
}

Ref<ZKTask> ZKTask::resumedChunkCopy() const
{
    Ref<ZKTask> chunk = copyForSplitChunk();
    chunk->setUserData(std::nullopt);
    // A copy starts without links and assignments; the chunk bit is set so
    // that the copy is a chunk before it joins the split task. The chunk's
    // assignments are given by keepAssignmentsInResumedChunk once the copy
    // has joined, so that their undo is registered with the document's.
    chunk->becomeSplitChunk();
    chunk->endLockedDate_ = endLockedDate_;
    chunk->noEarlierThanConstraintDate_ = noEarlierThanConstraintDate_;
    chunk->noLaterThanConstraintDate_ = noLaterThanConstraintDate_;
    chunk->resourceLeveledDate_ = resourceLeveledDate_;
    if (durationObject())
        chunk->fixedDuration_ = durationObject();
    return chunk;
}

// The resumed piece does the same work as the chunk it was cut from: it
// takes that chunk's assignments (and a group's members) at their units.
namespace {
void keepAssignmentsInResumedChunk(const ZKTask& from, const Ref<ZKTask>& resumed)
{
    if (resumed->assignments().empty())
        ZKAssignment::duplicateAssignments(from.assignments(), resumed);
}
} // namespace

bool ZKTask::splitAtDate(const Ref<ZKDateTime>& date, const Ref<ZKDateTime>& resumingAtDate, bool delayRejoining)
{
    if (isSplitChunk()) {
        Ref<ZKTask> split = parentTask();
        return split && split->splitAtDate(date, resumingAtDate, delayRejoining);
    }
    if (!isSplittableTask_ || !date || !resumingAtDate)
        return false;
    if (taskType_ != StandardTask)
        return false;
    Ref<ZKTask> keepAlive(this);
    delaySplitRejoining();
    {
        Ref<ZKTask> self(this);
        registerInverse([self, done = effortDone_] { self->setEffortDone(done); });
        if (UndoManager* undo = undoManager())
            undo->setActionName(localizedString("Split Task", "ZarvikModel"));
    }
    if (!isSplitTask_) {
        // The chunk takes the task's scheduling values (constraints, locks,
        // levelled date, kept duration), which the split task then drops.
        Ref<ZKTask> chunk = resumedChunkCopy();
        chunk->setFlag(IsSplitChunkFlag, false);
        chunk->startLockedDate_ = startLockedDate_;
        chunk->removeLinksAndAssignments(nullptr);
        std::vector<Ref<ZKTask>> chunks{chunk};
        setTaskType(StandardTask, true, chunks);
        if (!isSplitTask_)
            return false;
    }
    std::vector<Ref<ZKTask>> chunks = childTasks();
    if (chunks.empty())
        return false;
    if (chunks.back()->isEndDateLocked() && !isEndDateLocked())
        setIsEndDateLocked(true);

    setFlag(BalancingSplitEffortsFlag, true);
    const bool moved = isAsLateAsPossible() ? splitBackward(date, resumingAtDate) : splitForward(date, resumingAtDate);
    setFlag(BalancingSplitEffortsFlag, false);
    if (!moved)
        return false;
    chunks = childTasks();
    if (isEndDateLocked() && !chunks.empty() && !chunks.back()->isEndDateLocked())
        chunks.back()->setIsEndDateLocked(true);
    return true;
}

// The work after the split date moves to start at the resume date. Effort
// done counts against the earliest work: the kept part of the straddling
// chunk holds as much of it as it can and the resumed chunk the rest.
bool ZKTask::splitForward(const Ref<ZKDateTime>& date, const Ref<ZKDateTime>& resumingAtDate)
{
    double carried = 0;
    double surplus = 0;
    Ref<ZKDateTime> cursor = resumingAtDate;
    Ref<ZKTask> resumed;
    Ref<ZKTask> lastVisited;
    for (const Ref<ZKTask>& chunk : childTasks()) {
        Ref<ZKDateTime> start = chunk->startDate();
        Ref<ZKDateTime> end = chunk->endDate();
        if (!start || !end)
            continue;
        if (!end->isLaterThanDate(*date))
            continue;
        if (start->isLaterThanDate(*cursor))
            break;
        lastVisited = chunk;
        Ref<WorkDivisionScheduling> calculator = chunk->schedule();
        bool keptPart = false;
        if (carried == 0 && start->isEarlierThanDate(*date)) {
            const double done = chunk->effortDone();
            carried = calculator->effortBetweenStartDate(*date, *end);
            const double remainder = chunk->effort() - carried;
            if (remainder > 0) {
                if (schedulingUsesElapsedDuration(*chunk))
                    chunk->setEndDate(date);
                else
                    chunk->setEffort(remainder, nullptr);
                chunk->setEffortDone(std::min(remainder, done));
                if (done > remainder)
                    surplus = done - remainder;
                keptPart = true;
            } else {
                carried = 0;
            }
        }
        if (!keptPart) {
            carried += chunk->effort();
            if (!resumed) {
                resumed = chunk;
            } else if (std::optional<size_t> index = childIndex(*this, *chunk)) {
                removeObjectFromChildrenAtIndex(*index);
            }
        }
        cursor = calculator->endDateForStartDate(*resumingAtDate, carried);
    }
    if (carried == 0 || !lastVisited)
        return false;
    if (!resumed) {
        lastVisited->setIsEndDateLocked(false);
        resumed = lastVisited->resumedChunkCopy();
        resumed->startLockedDate_ = nullptr;
        const std::optional<size_t> index = childIndex(*this, *lastVisited);
        insertObject(resumed, index ? *index + 1 : countOfChildren());
        keepAssignmentsInResumedChunk(*lastVisited, resumed);
    }
    if (sameSchedulingDate(resumed->startDate(), resumingAtDate))
        return false;
    resumed->setNoEarlierThanConstraintDate(resumingAtDate);
    resumed->setNoEarlierThanConstrainedTaskEnd(0);
    if (schedulingUsesElapsedDuration(*resumed))
        resumed->setEndDate(cursor);
    else
        resumed->setEffort(carried, nullptr);
    resumed->setEffortDone(surplus);
    return true;
}

// The work before the split date moves to end at the resume date. The kept
// (later) part of the straddling chunk holds the effort done beyond the moved
// work; the resumed chunk holds the rest.
bool ZKTask::splitBackward(const Ref<ZKDateTime>& date, const Ref<ZKDateTime>& resumingAtDate)
{
    double carried = 0;
    double movedDone = 0;
    Ref<ZKDateTime> cursor = resumingAtDate;
    Ref<ZKTask> resumed;
    Ref<ZKTask> lastVisited;
    const std::vector<Ref<ZKTask>> chunks = childTasks();
    for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
        const Ref<ZKTask>& chunk = *it;
        Ref<ZKDateTime> start = chunk->startDate();
        Ref<ZKDateTime> end = chunk->endDate();
        if (!start || !end)
            continue;
        if (start->isLaterThanDate(*date))
            continue;
        if (end->isEarlierThanDate(*cursor))
            break;
        lastVisited = chunk;
        Ref<WorkDivisionScheduling> calculator = chunk->schedule();
        bool keptPart = false;
        if (carried == 0 && end->isLaterThanDate(*date)) {
            const double done = chunk->effortDone();
            carried = calculator->effortBetweenStartDate(*start, *date);
            const double remainder = chunk->effort() - carried;
            if (remainder > 0) {
                chunk->setEffort(remainder, nullptr);
                movedDone = std::min(carried, done);
                chunk->setEffortDone(std::max(0.0, done - carried));
                keptPart = true;
            } else {
                carried = 0;
            }
        }
        if (!keptPart) {
            carried += chunk->effort();
            if (!resumed) {
                resumed = chunk;
            } else if (std::optional<size_t> index = childIndex(*this, *chunk)) {
                removeObjectFromChildrenAtIndex(*index);
            }
        }
        cursor = calculator->startDateForEndDate(*resumingAtDate, carried);
    }
    if (carried == 0 || !lastVisited)
        return false;
    if (!resumed) {
        lastVisited->setIsEndDateLocked(false);
        resumed = lastVisited->resumedChunkCopy();
        resumed->startLockedDate_ = nullptr;
        const std::optional<size_t> index = childIndex(*this, *lastVisited);
        insertObject(resumed, index ? *index : 0);
        keepAssignmentsInResumedChunk(*lastVisited, resumed);
    }
    if (sameSchedulingDate(resumed->endDate(), resumingAtDate))
        return false;
    resumed->setEndDate(resumingAtDate);
    resumed->setEffort(carried, nullptr);
    resumed->setEffortDone(movedDone);
    return true;
}

void ZKTask::delaySplitRejoining()
{
    if (Ref<ZKScenario> s = scenario())
        s->taskNeedsUndoNotification(*this);
}

void ZKTask::performSplitRejoining()
{
    if (isSplitTask_)
        delaySplitRejoining();
}

void ZKTask::enableSplitRejoining()
{
    setFlag(DelayingSplitRejoiningFlag, false);
    performSplitRejoiningPreviouslyDelayed();
}

void ZKTask::performSplitRejoiningPreviouslyDelayed()
{
    if ((taskFlags_ & DelayingSplitRejoiningFlag) || isLoading() || !isSplitTask_)
        return;
    // Undo and redo bring back chunks exactly as they were; merging them
    // again there would make redo replay a different plan.
    if (UndoManager* undo = undoManager(); undo && undo->isUndoingOrRedoing())
        return;
    Ref<ZKTask> keepAlive(this);
    // Ordering marks the task as held; this rejoining is not.
    performSplitOrdering();
    setFlag(DelayingSplitRejoiningFlag, false);
    std::vector<Ref<ZKTask>> chunks = childTasks();
    if (chunks.empty())
        return;
    // Pairs are looked at from the last to the first; a pass that merged
    // something is followed by another.
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = chunks.size(); i-- > 1;) {
            const Ref<ZKTask> earlier = chunks[i - 1];
            const Ref<ZKTask> later = chunks[i];
            Ref<ZKDateTime> end = earlier->endDate();
            Ref<ZKDateTime> start = later->startDate();
            if (!end || !start || !later->schedule()->offBetweenStartDate(*end, *start))
                continue;
            const double effort = earlier->effort() + later->effort();
            const double done = earlier->effortDone() + later->effortDone();
            earlier->internalChangeEffort(effort);
            earlier->setEffortDone(done);
            later->deleteSelf();
            chunks.erase(chunks.begin() + std::ptrdiff_t(i));
            merged = true;
        }
    }
    if (chunks.size() == 1)
        setTaskType(StandardTask, false);
}

// --- Dependencies and chains

Ref<ZKDependency> ZKTask::dependentForTask(const ZKTask& task) const
{
    for (const auto& link : dependents()) {
        if (link->dependent().get() == &task)
            return link;
    }
    return nullptr;
}

void ZKTask::clearPrerequisites()
{
    const Dependencies links = prerequisites();
    for (auto it = links.rbegin(); it != links.rend(); ++it)
        (*it)->remove();
}

void ZKTask::clearDependents()
{
    const Dependencies links = dependents();
    for (auto it = links.rbegin(); it != links.rend(); ++it)
        (*it)->remove();
}

namespace {

// The new link takes the given one's kind and lead; the given one goes (a
// ghost is left as it is).
void replaceLink(const Ref<ZKTask>& prerequisite, const Ref<ZKTask>& dependent, const Ref<ZKDependency>& model)
{
    Ref<ZKDependency> link = ZKDependency::dependencyWithPrerequisite(prerequisite, dependent);
    if (!link)
        return;
    link->setDependencyKind(model->dependencyKind());
    if (model->leadTimeIsPercentage())
        link->setLeadTimePercentage(model->leadTimePercentage());
    else if (model->leadTimeDuration())
        link->setLeadTimeDuration(model->leadTimeDuration());
    model->remove();
}

} // namespace

void ZKTask::setPrerequisites(const Dependencies& dependencies)
{
    Ref<ZKTask> self(this);
    const Dependencies given = dependencies;
    willChangeValueForKey("prerequisites");
    clearPrerequisites();
    for (const auto& model : given) {
        Ref<ZKTask> prerequisite = model ? model->prerequisite() : nullptr;
        if (prerequisite && wouldBeAllowedPrerequisite(*prerequisite))
            replaceLink(prerequisite, self, model);
    }
    didChangeValueForKey("prerequisites");
}

void ZKTask::setDependents(const Dependencies& dependencies)
{
    Ref<ZKTask> self(this);
    const Dependencies given = dependencies;
    clearDependents();
    for (const auto& model : given) {
        Ref<ZKTask> dependent = model ? model->dependent() : nullptr;
        if (dependent && dependent->wouldBeAllowedPrerequisite(*this))
            replaceLink(self, dependent, model);
    }
}

// The walks keep their own worklists: plans imported from other tools hold
// chains of many thousands of tasks.
void ZKTask::addToPrerequisiteChain(TaskSet& set) const
{
    std::vector<const ZKTask*> pending{this};
    while (!pending.empty()) {
        const ZKTask* task = pending.back();
        pending.pop_back();
        for (const ZKTask* level = task; level; level = level->parentTask().get()) {
            for (const auto& link : level->prerequisites()) {
                Ref<ZKTask> prerequisite = link->prerequisite();
                if (prerequisite && set.insert(prerequisite).second)
                    pending.push_back(prerequisite.get());
            }
        }
        for (const Ref<ZKTask>& child : task->childTasks()) {
            if (set.insert(child).second)
                pending.push_back(child.get());
        }
    }
}

void ZKTask::addToDependentChain(TaskSet& set) const
{
    std::vector<const ZKTask*> pending{this};
    while (!pending.empty()) {
        const ZKTask* task = pending.back();
        pending.pop_back();
        for (const ZKTask* level = task; level; level = level->parentTask().get()) {
            for (const auto& link : level->dependents()) {
                Ref<ZKTask> dependent = link->dependent();
                if (dependent && set.insert(dependent).second)
                    pending.push_back(dependent.get());
            }
        }
        for (const Ref<ZKTask>& child : task->childTasks()) {
            if (set.insert(child).second)
                pending.push_back(child.get());
        }
    }
}

ZKTask::TaskSet ZKTask::prerequisiteChain() const
{
    TaskSet set;
    addToPrerequisiteChain(set);
    return set;
}

ZKTask::TaskSet ZKTask::dependentChain() const
{
    TaskSet set;
    addToDependentChain(set);
    return set;
}

void ZKTask::addToPrerequisites(TaskSet& set, const TaskFilter& inFilter, const ZKTask& forOriginalTask) const
{
    // Each task is searched from once, which also ends the walk in a loop.
    std::unordered_set<const ZKTask*> searched;
    std::vector<const ZKTask*> pending{this};
    while (!pending.empty()) {
        const ZKTask* task = pending.back();
        pending.pop_back();
        if (!searched.insert(task).second)
            continue;
        for (const auto& link : task->prerequisites()) {
            if (!link->isActive())
                continue;
            Ref<ZKTask> prerequisite = link->prerequisite();
            if (!prerequisite)
                continue;
            if (inFilter(*prerequisite))
                set.insert(prerequisite);
            else
                pending.push_back(prerequisite.get());
        }
        Ref<ZKTask> parent = task->parentTask();
        if (!parent)
            continue;
        if (!inFilter(*parent))
            pending.push_back(parent.get());
        else if (parent.get() != &forOriginalTask && !forOriginalTask.isAncestor(parent.get()))
            set.insert(parent);
    }
}

ZKTask::TaskSet ZKTask::prerequisiteTasksInFilter(const TaskFilter& filter) const
{
    TaskSet set;
    if (filter)
        addToPrerequisites(set, filter, *this);
    return set;
}

std::optional<ZKTask::TaskSet> ZKTask::controllingDependencyTasks() const
{
    if (isStartDateLocked() || isEndDateLocked())
        return std::nullopt;
    const bool adjust = (isStandardTask() || isSplitChunk()) && effort_ > 0;
    TaskSet set;
    if (isAsSoonAsPossible()) {
        Ref<ZKDateTime> best = computeCurrentStartLimitIgnoringDependencies();
        if (best && adjust)
            best = schedule()->adjustDateForUseAsStartDate(*best);
        Ref<ZKDateTime> start = startDate();
        if (!start || (best && !best->isEarlierThanDate(*start)))
            return std::nullopt;
        for (const auto& link : prerequisites()) {
            if (!link->isActive() || (isHammock() && link->dependentAlignedToEnd()))
                continue;
            Ref<ZKDateTime> limit = link->dateConstraint();
            Ref<ZKTask> prerequisite = link->prerequisite();
            if (!limit || !prerequisite)
                continue;
            if (!best || best->isEarlierThanDate(*limit)) {
                set.clear();
                set.insert(prerequisite);
                best = limit;
            } else if (best->compare(*limit) == 0) {
                set.insert(prerequisite);
            }
        }
        return set;
    }
    Ref<ZKDateTime> best = computeCurrentEndLimitIgnoringDependencies();
    if (best && adjust)
        best = schedule()->adjustDateForUseAsEndDate(*best);
    Ref<ZKDateTime> end = endDate();
    if (!end || (best && !best->isLaterThanDate(*end)))
        return std::nullopt;
    for (const auto& link : dependents()) {
        Ref<ZKTask> dependent = link->dependent();
        if (!link->isActive() || !dependent || dependent->isHammock())
            continue;
        Ref<ZKDateTime> limit = link->currentEndLimitConstraint();
        if (!limit)
            continue;
        if (!best || limit->isEarlierThanDate(*best)) {
            set.clear();
            set.insert(dependent);
            best = limit;
        } else if (best->compare(*limit) == 0) {
            set.insert(dependent);
        }
    }
    return set;
}

bool ZKTask::anyGroupsHaveXToFinishDepencencies() const
{
    std::vector<const ZKTask*> pending{this};
    while (!pending.empty()) {
        const ZKTask* task = pending.back();
        pending.pop_back();
        const Dependencies& links = task->dependents();
        for (auto it = links.rbegin(); it != links.rend(); ++it) {
            const int32_t kind = (*it)->dependencyKind();
            Ref<ZKTask> dependent = (*it)->dependent();
            if ((kind == ZKDependency::StartToFinish || kind == ZKDependency::FinishToFinish) && dependent &&
                dependent->taskType() == Group)
                return true;
        }
        const std::vector<Ref<ZKTask>> children = task->childTasks();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(it->get());
    }
    return false;
}

void ZKTask::topDownFindDependencyLoops()
{
    findNewDependencyLoops();
}

} // namespace zk
