// Resource levelling of a scenario: the run that delays tasks until every
// resource they use has room for them, its task order and its diagnostics.
// Placing one task lives in ZKTaskLeveling.cpp, group members and swaps in
// ZKLevelingGroupResources.cpp, the scratch state in
// ZKLevelingScratchInfo.cpp and the backward reservations of deadline tasks
// in ZKBackwardPositioning.cpp.
//
// Direction: in a scenario scheduled forward the levelled date is a start
// and tasks move to the future; with a fixed end date it is an end and
// everything mirrors.

#include "Model/Leveling/ZKScenarioLeveling.h"

#include "Model/Leveling/ZKLevelingScratchInfo.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKRelatedTaskSet.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/Scheduling/ZKIssueClasses.h"
#include "Model/Scheduling/ZKRootBoundSpread.h"
#include "Model/Scheduling/ZKSchedulingEngine.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unordered_map>

namespace zk {

const std::string ZKScenarioSlowLevelingNotification = "ZKScenarioSlowLevelingNotification";
const char* const ZKLogLevelingPerformanceDefault = "LogLevelingPerformance";

namespace {

// A comparison that reads an expensive value once per task: the working
// window of compareByMostSlack (widest first), ties by priority.
ZKScenario::TaskComparison mostSlackComparison(const std::vector<Ref<ZKTask>>& tasks)
{
    auto windows = std::make_shared<std::unordered_map<const ZKTask*, double>>();
    windows->reserve(tasks.size());
    for (const auto& task : tasks) {
        double window = 0;
        Ref<ZKDateTime> start = task->absoluteStartLimit();
        Ref<ZKDateTime> end = task->absoluteEndLimit();
        if (start && end)
            window = task->schedule()->durationBetweenStartDate(*start, *end);
        windows->emplace(task.get(), window);
    }
    return [windows](const ZKTask& a, const ZKTask& b) {
        const auto wa = windows->find(&a);
        const auto wb = windows->find(&b);
        const double x = wa == windows->end() ? 0 : wa->second;
        const double y = wb == windows->end() ? 0 : wb->second;
        if (x > y)
            return -1;
        if (x < y)
            return 1;
        return a.compareByPriority(b);
    };
}

void sortTasks(std::vector<Ref<ZKTask>>& tasks, const ZKScenario::TaskComparison& comparison)
{
    std::stable_sort(tasks.begin(), tasks.end(),
                     [&](const Ref<ZKTask>& a, const Ref<ZKTask>& b) { return comparison(*a, *b) < 0; });
}

ZKScenario::TaskComparison byMember(int (ZKTask::*member)(const ZKTask&) const)
{
    return [member](const ZKTask& a, const ZKTask& b) { return (a.*member)(b); };
}

void addDescendants(const ZKTask& task, std::vector<Ref<ZKTask>>& into)
{
    for (const auto& child : task.childTasks()) {
        into.push_back(child);
        addDescendants(*child, into);
    }
}

} // namespace

// --- Entry points

void levelResourcesOfScenario(ZKScenario& scenario, const std::vector<Ref<ZKTask>>* tasks)
{
    if (const auto& engine = scenario.schedulingEngine())
        engine->levelResourcesForTasks(scenario, tasks);
    else
        scenario.levelResourcesForTasks(tasks);
}

bool ZKScenario::levelResourcesForTasks(const std::vector<Ref<ZKTask>>* tasks)
{
    ZKProject* p = project();
    if (!p || !rootTask_ || isInvalid_)
        return true;
    // Only the actual scenario (the first placeholder's) is levelled.
    const auto& placeholders = p->scenarioPlaceholders();
    if (placeholders.empty() || placeholders.front()->scenarioUUID() != scenarioUUID())
        return true;
    // A run started while one is under way (by an observer of the changes
    // the run makes) would corrupt the running one's indexes.
    if (levelingInfo())
        return true;
    Ref<ZKScenario> keepAlive(this);
    const auto started = std::chrono::steady_clock::now();

    UndoManager* undo = undoManager();
    if (undo)
        undo->disableUndoRegistration();
    setIsLevelingResources(true);
    Ref<ZKLevelingScratchInfo> info = make<ZKLevelingScratchInfo>(*this, tasks);
    setLevelingInfo(info);

    std::optional<ZKTask::TaskSet> taskSet;
    if (tasks)
        taskSet.emplace(tasks->begin(), tasks->end());
    std::vector<Ref<ZKTask>> failures;
    {
        // Every move clears the moved task's dates up to the root and the
        // next test reads dates again: a bound check per move would walk
        // the whole plan each time.
        RootBoundSpreadsAtOnce runOfMoves;
        priorityBasedLevelingForTasks(taskSet ? &*taskSet : nullptr, failures);
    }

    setIsLevelingResources(false);
    info->levelingComplete();
    if (undo) {
        undo->enableUndoRegistration();
        undo->registerUndo(Ref<Object>(this), [info] { info->undoLeveling(); });
    }

    // One warning per stuck task; a chunk reports on its split task.
    std::unordered_set<const ZKTask*> warned;
    for (const auto& failure : failures) {
        Ref<ZKTask> task = failure;
        if (task->isSplitChunk()) {
            if (Ref<ZKTask> parent = task->parentTask())
                task = parent;
        }
        if (warned.insert(task.get()).second)
            ZKLevelingStuckWarning::issueForTask(*task);
    }
    setLevelingInfo(nullptr);
    rootTask_->recursivelyCheckSchedulingIssues();

    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (UserDefaults::standardUserDefaults().boolForKey(ZKLogLevelingPerformanceDefault)) {
        char text[96];
        std::snprintf(text, sizeof text, "Leveling completed. Total elapsed time: %f seconds", elapsed);
        logInfo(text);
    }
    if (elapsed > 1.0 && p->autoLevelResources())
        NotificationCenter::defaultCenter().post(ZKScenarioSlowLevelingNotification, this);
    return true;
}

void ZKScenario::clearLevelingForTasks(const std::vector<Ref<ZKTask>>* tasks)
{
    if (rootTask_)
        rootTask_->clearLevelingForTasks(tasks);
}

Ref<ZKDateTime> ZKScenario::levelingLimit() const
{
    Ref<ZKDateTime> tomorrow = currentEditingDate()->dateWithBeginningOfNextDay();
    Ref<ZKSchedule> plan = schedule();
    if (!plan)
        return tomorrow;
    return plan->simpleWorkDivision()->adjustDateForUseAsStartDate(*tomorrow);
}

// --- Order

std::vector<Ref<ZKTask>> ZKScenario::sortTasksViaDependenciesByPriority(const TaskComparison& comparison)
{
    std::vector<Ref<ZKTask>> collected;
    if (rootTask_)
        addDescendants(*rootTask_, collected);
    std::unordered_set<const ZKTask*> unvisited;
    unvisited.reserve(collected.size());
    for (const auto& task : collected)
        unvisited.insert(task.get());
    sortTasks(collected, comparison);
    std::vector<Ref<ZKTask>> result;
    result.reserve(collected.size());
    const bool fixedEnd = hasFixedEndDate();
    for (const auto& task : collected) {
        if (!unvisited.count(task.get()))
            continue;
        if (fixedEnd)
            addDependentsForTask(*task, comparison, result, unvisited);
        else
            addPrerequisitesForTask(*task, comparison, result, unvisited);
    }
    return result;
}

namespace {

// The visit of levelling's order with an explicit stack: long chains of
// links must not nest a call per task. A task leaves the unvisited set when
// its visit begins, so that a cycle the loop search has not broken yet ends
// the walk instead of running for ever; without cycles the order is the
// same as when it leaves at the end.
void visitTasks(ZKTask& start, const ZKScenario::TaskComparison& comparison, std::vector<Ref<ZKTask>>& toArray,
                std::unordered_set<const ZKTask*>& fromSet, bool byPrerequisites)
{
    struct Frame {
        explicit Frame(Ref<ZKTask> t) : task(std::move(t)) {}
        Ref<ZKTask> task;
        bool parentDone = false;
        std::optional<std::vector<Ref<ZKTask>>> candidates;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    fromSet.erase(&start);
    stack.emplace_back(Ref<ZKTask>(&start));
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (!frame.parentDone) {
            frame.parentDone = true;
            Ref<ZKTask> parent = frame.task->parentTask();
            if (parent && fromSet.count(parent.get())) {
                fromSet.erase(parent.get());
                stack.emplace_back(parent);
                continue;
            }
        }
        if (!frame.candidates) {
            std::vector<Ref<ZKTask>> candidates;
            const auto& links = byPrerequisites ? frame.task->prerequisites() : frame.task->dependents();
            for (const auto& link : links) {
                if (!link->isActive())
                    continue;
                Ref<ZKTask> other = byPrerequisites ? link->prerequisite() : link->dependent();
                if (!other)
                    continue;
                candidates.push_back(other);
                addDescendants(*other, candidates);
            }
            sortTasks(candidates, comparison);
            frame.candidates = std::move(candidates);
        }
        bool pushed = false;
        while (frame.next < frame.candidates->size()) {
            Ref<ZKTask> candidate = (*frame.candidates)[frame.next++];
            if (fromSet.count(candidate.get())) {
                fromSet.erase(candidate.get());
                stack.emplace_back(candidate);
                pushed = true;
                break;
            }
        }
        if (pushed)
            continue;
        toArray.push_back(frame.task);
        stack.pop_back();
    }
}

} // namespace

void ZKScenario::addPrerequisitesForTask(ZKTask& task, const TaskComparison& byPriority,
                                         std::vector<Ref<ZKTask>>& toArray, std::unordered_set<const ZKTask*>& fromSet)
{
    visitTasks(task, byPriority, toArray, fromSet, true);
}

void ZKScenario::addDependentsForTask(ZKTask& task, const TaskComparison& byPriority,
                                      std::vector<Ref<ZKTask>>& toArray, std::unordered_set<const ZKTask*>& fromSet)
{
    visitTasks(task, byPriority, toArray, fromSet, false);
}

// --- The run

namespace {

// The deadline of a task and whether levelling may move it.
struct Deadline {
    Ref<ZKDateTime> date;
    bool movable = true;
};

Deadline deadlineOfTask(const ZKTask& task, bool fixedEnd)
{
    Deadline deadline;
    deadline.date = fixedEnd ? task.levelingEarliestPossibleEnd() : task.levelingLastPossibleStart();
    if (!deadline.date)
        return deadline;
    if (fixedEnd) {
        Ref<ZKDateTime> end = task.endDate();
        deadline.movable = (end && deadline.date->isEarlierThanDate(*end)) || task.isAsSoonAsPossible();
    } else {
        Ref<ZKDateTime> start = task.startDate();
        deadline.movable = (start && deadline.date->isLaterThanDate(*start)) || task.isAsLateAsPossible();
    }
    return deadline;
}

bool containsTask(const std::vector<Ref<ZKTask>>& tasks, const ZKTask* task)
{
    return std::any_of(tasks.begin(), tasks.end(), [&](const Ref<ZKTask>& t) { return t.get() == task; });
}

} // namespace

std::vector<Ref<ZKTask>> ZKScenario::priorityBasedLevelingForTasks(const ZKTask::TaskSet* tasks,
                                                                   std::vector<Ref<ZKTask>>& withFailures)
{
    Ref<ZKLevelingScratchInfo> info = levelingInfo();
    ZKProject* p = project();
    if (!info || !p)
        return {};
    const bool fixedEnd = hasFixedEndDate();
    const auto inSet = [&](const Ref<ZKTask>& task) { return !tasks || tasks->count(task) > 0; };
    // The scratch state records (and undo restores) only standard tasks of
    // the set, a chunk through its split task.
    const auto isRecorded = [&](const Ref<ZKTask>& task) {
        if (task->taskType() != ZKTask::StandardTask)
            return false;
        if (!tasks || tasks->count(task))
            return true;
        Ref<ZKTask> parent = task->isSplitChunk() ? task->parentTask() : nullptr;
        return parent && tasks->count(parent) > 0;
    };

    // Step 1: classification.
    std::vector<Ref<ZKTask>> fixed;
    std::vector<Ref<ZKTask>> pinned;
    std::unordered_set<const ZKTask*> fixedSet;
    ZKRelatedTaskSet::Sets relatedSets;
    for (const auto& task : sortTasksViaDependenciesByPriority(byMember(&ZKTask::compareByReversePriority))) {
        if (task->effort() == 0 || task->completed() >= 1.0 || task->isHammockTask() || !inSet(task)) {
            fixed.push_back(task);
            fixedSet.insert(task.get());
            continue;
        }
        const Deadline deadline = deadlineOfTask(*task, fixedEnd);
        if (!deadline.movable && task->isAsLateAsPossible() == fixedEnd) {
            fixed.push_back(task);
            fixedSet.insert(task.get());
            pinned.push_back(task);
        } else if (deadline.date) {
            ZKRelatedTaskSet::addTask(task, relatedSets);
        }
    }

    // Step 2: fixed tasks load their resources where they stand. Only the
    // tasks the run records keep that position as their levelled date:
    // undo could not take it back from any other.
    for (const auto& task : fixed) {
        info->addTaskAssignedDates(*task);
        if (isRecorded(task))
            task->setResourceLeveledDate(fixedEnd ? task->endDate() : task->startDate());
    }

    // Step 3: reservations for tasks with deadlines.
    if (!relatedSets.empty()) {
        std::vector<Ref<ZKTask>> all;
        if (rootTask_)
            addDescendants(*rootTask_, all);
        const std::vector<Ref<ZKTask>> slackOrder = sortTasksViaDependenciesByPriority(mostSlackComparison(all));
        std::unordered_map<const ZKTask*, size_t> rank;
        rank.reserve(slackOrder.size());
        for (size_t i = 0; i < slackOrder.size(); ++i)
            rank.emplace(slackOrder[i].get(), i);
        for (auto& set : relatedSets) {
            // Tasks the order does not know go first, in their own order.
            std::vector<Ref<ZKTask>> ordered = set->tasks();
            std::stable_sort(ordered.begin(), ordered.end(), [&](const Ref<ZKTask>& a, const Ref<ZKTask>& b) {
                const auto ra = rank.find(a.get());
                const auto rb = rank.find(b.get());
                const long long x = ra == rank.end() ? -1 : static_cast<long long>(ra->second);
                const long long y = rb == rank.end() ? -1 : static_cast<long long>(rb->second);
                return x < y;
            });
            if (ordered != set->tasks()) {
                // A set takes its members in the order they are added.
                Ref<ZKRelatedTaskSet> reordered = make<ZKRelatedTaskSet>();
                for (const auto& task : ordered)
                    reordered->addTask(task);
                set = reordered;
            }
            positionSetBackwards(*set);
        }
    }

    // Step 4: placement in priority order.
    std::vector<Ref<ZKTask>> placement;
    for (const auto& task : sortTasksViaDependenciesByPriority(byMember(&ZKTask::compareByPriority))) {
        if (!fixedSet.count(task.get()))
            placement.push_back(task);
    }
    const double minimumSplit = p->minimumSplitDuration();
    const bool constrainsCompletion = p->levelConstrainsCompletionDate() && !hasGenericDates();
    // The status date does not change during the run.
    const Ref<ZKDateTime> tomorrow = levelingLimit();
    for (size_t i = 0; i < placement.size(); ++i) {
        Ref<ZKTask> task = placement[i];
        if (!task->parentTask())
            continue; // a chunk a split merged away
        if (task->resourceLeveledDate()) {
            info->removeTaskAssignedDates(*task);
            task->setResourceLeveledDate(nullptr);
        }
        task->setResourceLeveledDate(task->levelingBeginningPoint());
        const Ref<ZKDateTime>& limit = tomorrow;
        Ref<ZKDateTime> uncompleted = constrainsCompletion ? task->uncompletedStartDate() : nullptr;
        if (constrainsCompletion && task->isAsSoonAsPossible() && limit && uncompleted &&
            limit->isLaterThanDate(*uncompleted)) {
            // The remaining work would start before tomorrow: it may not.
            bool splitAtStatus = false;
            if (minimumSplit != 0 && task->isSplittableTask() && task->effortDone() > 0) {
                Ref<ZKTask> whole = task->isSplitChunk() ? task->parentTask() : task;
                if (whole && splitTaskForLeveling(*whole, uncompleted) && whole->countOfChildren() >= 2) {
                    const std::vector<Ref<ZKTask>> chunks = whole->childTasks();
                    const ZKTask* first = whole == task ? chunks.front().get() : task.get();
                    const auto at = std::find_if(chunks.begin(), chunks.end(),
                                                 [&](const Ref<ZKTask>& c) { return c.get() == first; });
                    if (at != chunks.end() && at + 1 != chunks.end()) {
                        Ref<ZKTask> nextChunk = *(at + 1);
                        nextChunk->setResourceLeveledDate(limit);
                        info->newlySplitTask(task);
                        placement[i] = nextChunk;
                        --i;
                        splitAtStatus = true;
                    }
                }
            }
            if (splitAtStatus)
                continue;
            task->setResourceLeveledDate(task->startDateForUncompletedStartDate(limit));
        }
        if (!insertTask(task, &placement, true, false, task->levelingLimit()))
            withFailures.push_back(task);
    }

    // Step 5: compaction; every task may move back towards its beginning
    // point into room that later placements left, never past where it
    // stood. Mirrored in a scenario with a fixed end date.
    {
        std::vector<Ref<ZKTask>> byDate = placement;
        sortTasks(byDate, byMember(fixedEnd ? &ZKTask::compareByEndDate : &ZKTask::compareByStartDate));
        std::unordered_set<const ZKTask*> failed;
        for (const auto& task : withFailures)
            failed.insert(task.get());
        for (const auto& task : byDate) {
            if (failed.count(task.get()) || task->isSplitTask() || task->isAsLateAsPossible() != fixedEnd)
                continue;
            Ref<ZKDateTime> reference = fixedEnd ? task->endDate() : task->startDate();
            if (!reference || !task->parentTask())
                continue;
            bool statusRule = false;
            if (!fixedEnd && constrainsCompletion) {
                Ref<ZKDateTime> uncompleted = task->uncompletedStartDate();
                statusRule = uncompleted && currentEditingDate()->isLaterThanDate(*uncompleted);
            }
            // A task already at its beginning point cannot come back any
            // further; its own load keeps its room, so it would be placed
            // where it stands.
            if (!statusRule) {
                Ref<ZKDateTime> beginning = task->levelingBeginningPoint();
                if (beginning && beginning->isEqualToDate(reference.get()))
                    continue;
            }
            info->removeTaskAssignedDates(*task);
            task->setResourceLeveledDate(nullptr);
            if (statusRule)
                task->setResourceLeveledDate(task->startDateForUncompletedStartDate(tomorrow));
            std::vector<Ref<ZKTask>> list{task};
            for (size_t j = 0; j < list.size(); ++j) {
                Ref<ZKTask> placed = list[j];
                if (!insertTask(placed, &list, true, false, reference)) {
                    placed->setResourceLeveledDate(reference);
                    info->addTaskAssignedDates(*placed);
                }
            }
            if (list.size() >= 2) {
                const auto at = std::find(placement.begin(), placement.end(), task);
                if (at != placement.end()) {
                    const size_t index = size_t(at - placement.begin());
                    placement.erase(at);
                    placement.insert(placement.begin() + long(index), list.begin(), list.end());
                }
            }
        }
    }

    // Step 6: retry the failures without splitting; each success starts
    // the pass over.
    for (bool placedOne = true; placedOne;) {
        placedOne = false;
        for (size_t i = 0; i < withFailures.size(); ++i) {
            Ref<ZKTask> task = withFailures[i];
            if (insertTask(task, nullptr, false, false, task->levelingLimit())) {
                withFailures.erase(withFailures.begin() + long(i));
                placedOne = true;
                break;
            }
        }
    }

    // Step 7.
    for (const auto& task : withFailures)
        task->setResourceLeveledDate(nullptr);

    // Step 8: pinned tasks keep their place and are only checked.
    for (const auto& task : pinned) {
        info->removeTaskAssignedDates(*task);
        bool stuck = false;
        const Ref<ZKDateTime> kept = task->resourceLeveledDate();
        for (const auto& assignment : assignmentsForLevelingTask(*task)) {
            Ref<ZKResource> resource = assignment->resource();
            Ref<AssignedDates> dates = resource ? info->assignedDatesForResource(*resource) : nullptr;
            Ref<ZKDateTime> uncompleted = task->uncompletedStartDate();
            Ref<ZKDateTime> end = task->endDate();
            if (!dates || !uncompleted || !end)
                continue;
            const double spare = resource->unitsAvailable() - task->totalRequirementForResource(*resource);
            if (dates->maxAssignedUnitsFromDate(*uncompleted, *end) > spare) {
                stuck = true;
                break;
            }
            if (resource->isGroup()) {
                assignment->setSpecificAssignments(std::nullopt);
                if (!generateSpecificAssignmentsForAssignment(assignment, false, nullptr)) {
                    // Generation moves a task it cannot staff; a pinned
                    // task stays where it is and is only reported.
                    task->setResourceLeveledDate(kept);
                    stuck = true;
                    break;
                }
            }
        }
        if (stuck && !containsTask(withFailures, task.get()))
            withFailures.push_back(task);
        if (!stuck)
            info->addTaskAssignedDates(*task);
    }
    return placement;
}

// --- Diagnostics

size_t ZKScenario::independentTaskSetsForLeveling()
{
    if (!rootTask_)
        return 0;
    const bool fixedEnd = hasFixedEndDate();
    std::vector<Ref<ZKTask>> withResources;
    rootTask_->addDescendentsWithResourcesToArray(withResources);
    ZKRelatedTaskSet::Sets sets;
    for (const auto& task : withResources) {
        if (task->effort() == 0 || task->completed() >= 1.0 || task->isHammockTask())
            continue;
        const Deadline deadline = deadlineOfTask(*task, fixedEnd);
        if (deadline.movable || task->isAsLateAsPossible() != fixedEnd)
            ZKRelatedTaskSet::addTask(task, sets);
    }
    ZKProject* p = project();
    logInfo((p ? p->title() : std::string()) + ": task sets during leveling: " + countStringOfTasksInSets(sets));
    return sets.size();
}

std::string ZKScenario::countStringOfTasksInSets(const std::vector<Ref<ZKRelatedTaskSet>>& sets)
{
    size_t total = 0;
    size_t largest = 0;
    std::string sizes;
    for (const auto& set : sets) {
        const size_t size = set->tasks().size();
        total += size;
        largest = std::max(largest, size);
        if (!sizes.empty())
            sizes += ",";
        sizes += std::to_string(size);
    }
    const size_t share = total == 0 ? 100 : largest * 100 / total;
    return std::to_string(sets.size()) + " sets " + std::to_string(share) + "% (" + sizes + ")";
}

} // namespace zk
