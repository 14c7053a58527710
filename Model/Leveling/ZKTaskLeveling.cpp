// Placing one task during a levelling run: the assignments levelling
// weighs, the test for over-allocation, moving a task past it, and cutting
// a task where a resource stops having room.
//
// Units are doubles with 1.0 = 100 %. The placement test compares spare
// and used units in hundredths (so that three tasks of 0.334 fit a
// resource of 1.0); moving and splitting use the exact values.

#include "Model/Leveling/ZKLevelingScratchInfo.h"
#include "Model/Leveling/ZKScenarioLeveling.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/AssignedDatesEnumerator.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

// Restarts of one placement before it is given up as stuck. Every restart
// follows a real change (a new levelled date, new group members or a swap),
// so a placement needs only a few; the bound keeps a plan whose values
// make the moves go round in circles from hanging the application.
constexpr int maximumPlacementRestarts = 10000;

double hundredths(double units)
{
    return std::round(units * 100);
}

bool sameLeveledDate(const Ref<ZKDateTime>& a, const Ref<ZKDateTime>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->isEqualToDate(b.get());
}

} // namespace

bool splitTaskForLeveling(ZKTask& task, const Ref<ZKDateTime>& atDate)
{
    // The split refuses a cut whose second piece would start at the resume
    // date anyway, which is always so when resuming at the cut itself.
    // Levelling sets that piece's levelled date and drops its constraint
    // right after, so it resumes a second after the cut (a second is the
    // precision of dates).
    const size_t before = task.isSplitTask() ? task.countOfChildren() : 1;
    Ref<ZKDateTime> resume = atDate->dateByAddingTimeInterval(task.isAsLateAsPossible() ? -1 : 1);
    if (!task.splitAtDate(atDate, resume, true) || task.countOfChildren() <= before)
        return false;
    // Every chunk does its work with the task's resources: a piece cut off
    // without assignments takes those of a chunk that has them.
    const std::vector<Ref<ZKTask>> chunks = task.childTasks();
    const auto staffed = std::find_if(chunks.begin(), chunks.end(),
                                      [](const Ref<ZKTask>& chunk) { return !chunk->assignments().empty(); });
    if (staffed != chunks.end()) {
        for (const auto& chunk : chunks) {
            if (chunk->assignments().empty())
                ZKAssignment::duplicateAssignments((*staffed)->assignments(), chunk);
        }
    }
    return true;
}

std::vector<Ref<ZKAssignment>> ZKScenario::assignmentsForLevelingTask(const ZKTask& task) const
{
    std::vector<Ref<ZKAssignment>> result;
    Ref<ZKLevelingScratchInfo> info = levelingInfo();
    if (!info)
        return result;
    const auto takesPart = [&](const ZKAssignment& assignment) {
        Ref<ZKResource> resource = assignment.resource();
        return resource && info->assignedDatesForResource(*resource);
    };
    for (const auto& assignment : task.assignments()) {
        Ref<ZKResource> resource = assignment->resource();
        if (resource && resource->isGroup()) {
            if (const auto& specifics = assignment->specificAssignments()) {
                for (const auto& specific : *specifics) {
                    if (takesPart(*specific))
                        result.push_back(specific);
                }
            }
            if (!assignment->specificAssignmentsFullySpecified() && takesPart(*assignment))
                result.push_back(assignment);
        } else if (takesPart(*assignment)) {
            result.push_back(assignment);
        }
    }
    return result;
}

bool ZKScenario::insertTask(const Ref<ZKTask>& task, std::vector<Ref<ZKTask>>* fromTaskList, bool allowSplit,
                            bool resolvingBackward, const Ref<ZKDateTime>& withLimit)
{
    Ref<ZKLevelingScratchInfo> info = levelingInfo();
    if (!info || !task)
        return false;
    const bool fixedEnd = hasFixedEndDate();
    bool toFuture = resolvingBackward ? fixedEnd : task->isAsSoonAsPossible();
    bool turned = false;
    Ref<ZKDateTime> limit = withLimit;

    for (int restarts = 0; restarts < maximumPlacementRestarts; ++restarts) {
        if (task->isSplitTask()) {
            // Split by an earlier step: its chunks carry the work and are
            // placed in its stead.
            if (fromTaskList) {
                const auto found = std::find(fromTaskList->begin(), fromTaskList->end(), task);
                size_t at = found == fromTaskList->end() ? fromTaskList->size() : size_t(found - fromTaskList->begin()) + 1;
                for (const auto& chunk : task->childTasks()) {
                    if (std::find(fromTaskList->begin(), fromTaskList->end(), chunk) == fromTaskList->end())
                        fromTaskList->insert(fromTaskList->begin() + long(at++), chunk);
                }
            }
            return true;
        }
        if (allowSplit) {
            Ref<ZKTask> newChunk;
            if (performSplitForTask(task, newChunk)) {
                size_t at = 0;
                if (fromTaskList) {
                    const auto found = std::find(fromTaskList->begin(), fromTaskList->end(), task);
                    at = found == fromTaskList->end() ? fromTaskList->size() : size_t(found - fromTaskList->begin()) + 1;
                }
                if (task->isSplitTask()) {
                    // A plain task became a split task: its chunks are placed
                    // as the list goes on.
                    info->newlySplitTask(task);
                    if (fromTaskList) {
                        const std::vector<Ref<ZKTask>> chunks = task->childTasks();
                        fromTaskList->insert(fromTaskList->begin() + long(at), chunks.begin(), chunks.end());
                    }
                    return true;
                }
                if (fromTaskList && newChunk)
                    fromTaskList->insert(fromTaskList->begin() + long(at), newChunk);
            }
        }

        bool restart = false;
        for (const auto& assignment : assignmentsForLevelingTask(*task)) {
            Ref<ZKResource> resource = assignment->resource();
            Ref<AssignedDates> dates = resource ? info->assignedDatesForResource(*resource) : nullptr;
            if (!dates)
                continue;
            const double available = resource->unitsAvailable();
            const double requirement = task->totalRequirementForResource(*resource);
            const double spare = (hundredths(available) - hundredths(requirement)) / 100;
            if (spare < 0)
                return false; // the task alone needs more than the resource has
            Ref<ZKDateTime> uncompleted = task->uncompletedStartDate();
            Ref<ZKDateTime> end = task->endDate();
            if (!uncompleted || !end)
                return false;
            const double used = hundredths(dates->maxAssignedUnitsFromDate(*uncompleted, *end)) / 100;
            if (used > spare) {
                if (!resolvingBackward && info->hasSpecificAssignments() && findAssignmentSwapForAssignment(assignment)) {
                    restart = true;
                    break;
                }
                if (resolveOverallocationToFuture(toFuture, assignment, limit)) {
                    restart = true;
                    break;
                }
                if (resolvingBackward || turned || task->isAsLateAsPossible() == fixedEnd)
                    return false;
                // Scheduled against the scenario's direction: with no room
                // that way, try the other, without a limit.
                if (fixedEnd ? task->levelingStartLimit() : task->levelingEndLimit())
                    return false;
                toFuture = !toFuture;
                limit = nullptr;
                turned = true;
                restart = true;
                break;
            }
            if (resource->isGroup() && !assignment->specificAssignmentsFullySpecified()) {
                assignment->setSpecificAssignments(std::nullopt);
                bool abort = false;
                if (!generateSpecificAssignmentsForAssignment(assignment, toFuture, &abort)) {
                    if (abort)
                        return false;
                    restart = true;
                    break;
                }
            }
        }
        if (restart)
            continue;
        task->setResourceLeveledDate(fixedEnd ? task->endDate() : task->startDate());
        info->addTaskAssignedDates(*task);
        return true;
    }
    return false;
}

bool ZKScenario::resolveOverallocationToFuture(bool toFuture, const Ref<ZKAssignment>& forAssignment,
                                               const Ref<ZKDateTime>& limitDate)
{
    Ref<ZKLevelingScratchInfo> info = levelingInfo();
    Ref<ZKTask> task = forAssignment->task();
    Ref<ZKResource> resource = forAssignment->resource();
    if (!info || !task || !resource)
        return false;
    Ref<AssignedDates> dates = info->assignedDatesForResource(*resource);
    if (!dates)
        return false;
    const bool fixedEnd = hasFixedEndDate();
    const double spare = resource->unitsAvailable() - task->totalRequirementForResource(*resource);
    Ref<ZKDateTime> newStart;
    Ref<ZKDateTime> newEnd;
    if (toFuture) {
        Ref<ZKDateTime> uncompleted = task->uncompletedStartDate();
        if (!uncompleted)
            return false;
        AssignedDatesEnumerator enumerator = dates->enumeratorWithBeginningDate(*uncompleted);
        enumerator.nextDateRangeWithSpareUnits(spare);
        Ref<ZKDateTime> resumeAt = enumerator.currentStartDate();
        if (!resumeAt || (limitDate && limitDate->isEarlierThanDate(*resumeAt)))
            return false;
        newStart = task->startDateForUncompletedStartDate(resumeAt);
        if (fixedEnd && newStart)
            newEnd = task->endDateForStartDate(newStart);
    } else {
        Ref<ZKDateTime> end = task->endDate();
        if (!end)
            return false;
        AssignedDatesEnumerator enumerator = dates->enumeratorWithEndingDate(*end);
        enumerator.previousDateRangeWithSpareUnits(spare);
        newEnd = enumerator.currentEndDate();
        if (!newEnd || (limitDate && limitDate->isLaterThanDate(*newEnd)))
            return false;
        if (!fixedEnd)
            newStart = task->startDateForEndDate(newEnd);
    }
    Ref<ZKDateTime> leveled = fixedEnd ? newEnd : newStart;
    if (!leveled || sameLeveledDate(leveled, task->resourceLeveledDate()))
        return false;
    task->setResourceLeveledDate(leveled);
    return true;
}

bool ZKScenario::performSplitForTask(const Ref<ZKTask>& task, Ref<ZKTask>& newTask)
{
    newTask = nullptr;
    Ref<ZKLevelingScratchInfo> info = levelingInfo();
    ZKProject* p = project();
    if (!info || !p)
        return false;
    const double minimum = p->minimumSplitDuration();
    if (minimum == 0 || (!task->isSplitChunk() && !task->isSplittableTask()))
        return false;
    const bool fixedEnd = hasFixedEndDate();
    Ref<ZKDateTime> uncompleted = task->uncompletedStartDate();
    Ref<ZKDateTime> start = task->startDate();
    Ref<ZKDateTime> end = task->endDate();
    if (!uncompleted || !start || !end)
        return false;

    // Where the first resource stops having room (forward), or where the
    // last stretch with room for all begins (fixed end).
    Ref<ZKDateTime> cut;
    for (const auto& assignment : assignmentsForLevelingTask(*task)) {
        Ref<ZKResource> resource = assignment->resource();
        Ref<AssignedDates> dates = resource ? info->assignedDatesForResource(*resource) : nullptr;
        if (!dates)
            continue;
        const double spare = resource->unitsAvailable() - task->totalRequirementForResource(*resource);
        if (fixedEnd) {
            AssignedDatesEnumerator enumerator = dates->enumeratorWithEndingDate(*end);
            cut = ZKDateTime::laterDate(cut, enumerator.currentFitStartDateWithSpareUnits(spare));
        } else {
            AssignedDatesEnumerator enumerator = dates->enumeratorWithBeginningDate(*uncompleted);
            cut = ZKDateTime::earlierDate(cut, enumerator.currentFitEndDateWithSpareUnits(spare));
        }
    }
    if (!cut || cut->isEarlierThanDate(*uncompleted)) {
        if (fixedEnd)
            return false;
        cut = uncompleted;
    }
    Ref<ZKDateTime> before = fixedEnd ? end : start;
    if (fixedEnd ? !cut->isLaterThanDate(*start) : !cut->isEarlierThanDate(*end))
        return false;

    // Each piece keeps at least the minimum of work.
    Ref<WorkDivisionScheduling> calculator = task->schedule();
    const double units = task->totalUnitEfficiencyAssigned();
    if (!calculator || !(units > 0))
        return false;
    if (fixedEnd) {
        if (minimum > calculator->effortBetweenStartDate(*start, *cut) / units)
            cut = calculator->endDateForStartDate(*start, units * minimum);
    } else {
        if (minimum > calculator->effortBetweenStartDate(*cut, *end) / units)
            cut = calculator->startDateForEndDate(*end, units * minimum);
    }
    if (!cut)
        return false;
    if (cut->isEarlierThanDate(*uncompleted))
        cut = uncompleted;
    double firstLength = 0;
    if (fixedEnd) {
        if (!cut->isLaterThanDate(*end))
            firstLength = calculator->durationBetweenStartDate(*cut, *end);
    } else {
        if (!cut->isEarlierThanDate(*start))
            firstLength = calculator->durationBetweenStartDate(*start, *cut);
    }
    if (minimum > firstLength)
        cut = uncompleted;
    if (!cut->isLaterThanDate(*start))
        return false;

    Ref<ZKTask> whole = task->isSplitChunk() ? task->parentTask() : task;
    if (!whole)
        return false;
    const std::vector<Ref<ZKTask>> chunksBefore = whole->isSplitTask() ? whole->childTasks() : std::vector<Ref<ZKTask>>{};
    if (!splitTaskForLeveling(*whole, cut) || whole->countOfChildren() < 2)
        return false;
    // The new chunk is the piece the split moved: the later one for a task
    // scheduled as soon as possible, the earlier one otherwise. The other
    // piece is the task itself, or its first chunk when it was not split.
    const std::vector<Ref<ZKTask>> chunks = whole->childTasks();
    const bool movedLater = !whole->isAsLateAsPossible();
    size_t moved = chunks.size();
    if (chunksBefore.empty()) {
        if (chunks.size() == 2)
            moved = movedLater ? 1 : 0;
    } else {
        for (size_t i = 0; i < chunks.size() && moved == chunks.size(); ++i) {
            if (std::find(chunksBefore.begin(), chunksBefore.end(), chunks[i]) == chunksBefore.end())
                moved = i;
        }
    }
    if (moved == chunks.size())
        return false;
    if (movedLater ? moved == 0 : moved + 1 == chunks.size())
        return false;
    Ref<ZKTask> earlier = movedLater ? chunks[moved - 1] : chunks[moved];
    Ref<ZKTask> later = movedLater ? chunks[moved] : chunks[moved + 1];
    if (fixedEnd) {
        // Mirrored: the later piece ends where the task ended, the earlier
        // one at the cut.
        earlier->setResourceLeveledDate(cut);
        later->setResourceLeveledDate(before);
    } else {
        earlier->setResourceLeveledDate(before);
        later->setResourceLeveledDate(cut);
    }
    // The split holds the moved piece with a constraint at its resume date;
    // levelling places it instead.
    if (movedLater)
        chunks[moved]->setNoEarlierThanConstraintDate(nullptr);
    else
        chunks[moved]->setNoLaterThanConstraintDate(nullptr);
    newTask = chunks[moved];
    return true;
}

} // namespace zk
