// Group resources during a levelling run: an assignment of a group asks for
// units of the group, and levelling turns it into specific assignments to
// leaf members who are free over the task's span, the members who would
// finish the remaining work soonest first. When placing a task meets an
// over-allocated member, another task's member assignment may move to an
// equivalent member to make room. Everything made here goes through the
// scratch state, so that the run stays one undo step.

#include "Model/Leveling/ZKLevelingScratchInfo.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/AssignedDatesEnumerator.h"
#include "Model/WorkTime/ZKSchedule.h"

#include <algorithm>

namespace zk {

namespace {

// Units closer than this count as equal.
constexpr double unitTolerance = 0.0001;

Ref<WorkDivisionScheduling> memberWorkDivision(const ZKResource& member)
{
    Ref<ZKSchedule> schedule = member.schedule();
    return schedule ? schedule->simpleWorkDivision() : nullptr;
}

// The assignment's resource and every group above it, below the root: the
// indexes that carry its load.
template <class Change>
void forResourceAndGroups(const ZKScenario& scenario, const ZKLevelingScratchInfo& info, const Ref<ZKResource>& resource,
                          Change change)
{
    for (Ref<ZKResource> r = resource; r && r != scenario.rootResource(); r = r->parentResource()) {
        if (Ref<AssignedDates> dates = info.assignedDatesForResource(*r))
            change(*dates);
    }
}

} // namespace

bool ZKScenario::generateSpecificAssignmentsForAssignment(const Ref<ZKAssignment>& assignment, bool moveToFuture,
                                                          bool* shouldAbort)
{
    if (shouldAbort)
        *shouldAbort = false;
    Ref<ZKLevelingScratchInfo> info = levelingInfo();
    Ref<ZKTask> task = assignment->task();
    Ref<ZKResource> group = assignment->resource();
    if (!info || !task || !group) {
        if (shouldAbort)
            *shouldAbort = true;
        return false;
    }

    // All chunks of a split task use the members the first fully staffed
    // chunk got.
    if (task->isSplitChunk()) {
        if (Ref<ZKTask> parent = task->parentTask()) {
            for (const auto& sibling : parent->childTasks()) {
                if (sibling == task)
                    continue;
                Ref<ZKAssignment> other = sibling->assignmentForResource(*group);
                if (!other || !other->specificAssignmentsFullySpecified() || !other->specificAssignments())
                    continue;
                ZKAssignment::List copies;
                for (const auto& specific : *other->specificAssignments())
                    copies.push_back(ZKAssignment::ghostAssignmentWithTask(task, specific->unitsAssigned(),
                                                                           specific->resource()));
                info->recordSpecificAssignments(std::move(copies), assignment);
                return false;
            }
        }
    }

    double needed = assignment->unitsAssigned();
    if (const auto& specifics = assignment->specificAssignments()) {
        for (const auto& specific : *specifics)
            needed -= specific->unitsAssigned();
    }

    Ref<AssignedDates> groupDates = info->assignedDatesForResource(*group);
    Ref<ZKDateTime> uncompleted = task->uncompletedStartDate();
    Ref<ZKDateTime> end = task->endDate();
    std::vector<Ref<ZKDateTime>> dates;
    std::vector<Ref<ZKResource>> candidates;
    if (groupDates && uncompleted && end) {
        candidates = moveToFuture ? newPossibleSpecificResourcesForAssignment(*assignment, dates)
                                  : newPossibleSpecificResourcesForAssignmentWithStartDates(*assignment, dates);
    }
    if (candidates.empty()) {
        if (shouldAbort)
            *shouldAbort = true;
        return false;
    }
    AssignedDatesEnumerator enumerator = moveToFuture ? groupDates->enumeratorWithBeginningDate(*uncompleted)
                                                      : groupDates->enumeratorWithEndingDate(*end);

    // Give each candidate what it has free over the span up to the horizon;
    // a candidate that would finish beyond the horizon widens it, and the
    // members already given units are then checked again over the wider
    // span.
    Ref<ZKDateTime> horizon = moveToFuture ? end : uncompleted;
    ZKAssignment::List made;
    double left = needed;
    for (bool again = true; again;) {
        again = false;
        made.clear();
        left = needed;
        for (size_t i = 0; i < candidates.size(); ++i) {
            const Ref<ZKResource>& member = candidates[i];
            const Ref<ZKDateTime>& date = dates[i];
            if (moveToFuture ? date->isLaterThanDate(*horizon) : date->isEarlierThanDate(*horizon)) {
                horizon = date;
                if (left < needed) {
                    again = true;
                    break;
                }
            }
            Ref<AssignedDates> memberDates = info->assignedDatesForResource(*member);
            Ref<WorkDivisionScheduling> division = memberWorkDivision(*member);
            if (!memberDates || !division)
                continue;
            double busy = 0;
            if (moveToFuture) {
                Ref<ZKDateTime> from = division->adjustDateForUseAsStartDate(*uncompleted);
                busy = memberDates->maxAssignedUnitsFromDate(*from, *horizon);
            } else {
                Ref<ZKDateTime> to = division->adjustDateForUseAsEndDate(*end);
                busy = memberDates->maxAssignedUnitsFromDate(*horizon, *to);
            }
            double free = member->unitsAvailable() - busy;
            for (const auto& own : member->assignmentsForTask(*task))
                free -= own->unitsAssigned();
            const double take = std::min(free, left);
            if (take > 0) {
                if (Ref<ZKAssignment> existing = assignment->specificAssignmentForResource(*member)) {
                    existing->setUnitsAssigned(existing->unitsAssigned() + take);
                } else {
                    Ref<ZKAssignment> specific = ZKAssignment::ghostAssignmentWithTask(task, take, member);
                    specific->setGeneralAssignment(assignment.get());
                    made.push_back(specific);
                }
                left -= take;
                if (left < unitTolerance)
                    break;
            }
        }
    }
    if (left < unitTolerance) {
        info->recordSpecificAssignments(std::move(made), assignment);
        return true;
    }

    // Nobody is free enough: move the task to the next change of the
    // group's load.
    Ref<WorkDivisionScheduling> calculator = task->schedule();
    const bool fixedEnd = hasFixedEndDate();
    Ref<ZKDateTime> moved;
    if (moveToFuture) {
        Ref<ZKDateTime> change = enumerator.currentEndDate();
        if (calculator && change)
            moved = task->startDateForUncompletedStartDate(calculator->adjustDateForUseAsStartDate(*change));
        if (fixedEnd && moved)
            moved = task->endDateForStartDate(moved);
    } else {
        Ref<ZKDateTime> change = enumerator.currentStartDate();
        if (calculator && change)
            moved = calculator->adjustDateForUseAsEndDate(*change);
        if (!fixedEnd && moved)
            moved = task->startDateForEndDate(moved);
    }
    const Ref<ZKDateTime>& current = task->resourceLeveledDate();
    if (!moved || (current && current->isEqualToDate(moved.get()))) {
        // No progress.
        if (shouldAbort)
            *shouldAbort = true;
        return false;
    }
    task->setResourceLeveledDate(moved);
    return false;
}

namespace {

// The members of the group that contribute effort with the date each would
// finish (start) the task's remaining work alone, quickest first; equal
// dates keep the members' order.
std::vector<Ref<ZKResource>> possibleMembers(const ZKAssignment& assignment, std::vector<Ref<ZKDateTime>>& dates,
                                             bool withEndDates)
{
    dates.clear();
    std::vector<Ref<ZKResource>> members;
    Ref<ZKTask> task = assignment.task();
    Ref<ZKResource> group = assignment.resource();
    if (!task || !group)
        return members;
    const double units = task->totalUnitEfficiencyAssigned();
    Ref<ZKDateTime> uncompleted = task->uncompletedStartDate();
    Ref<ZKDateTime> end = task->endDate();
    if (!(units > 0) || !uncompleted || !end)
        return members;
    const double workPerUnit = (task->effort() - task->effortDone()) / units;
    for (const auto& member : group->leafResources()) {
        if (!member->doesContributeEffort())
            continue;
        Ref<WorkDivisionScheduling> division = memberWorkDivision(*member);
        if (!division)
            continue;
        Ref<ZKDateTime> date;
        // A null bound means the calendar is unbounded on that side; a
        // member whose calendar never works has the distant date as bound,
        // or could finish the work only at the distant date.
        Ref<ZKDateTime> earliest = division->earliestPossibleWorkMoment();
        Ref<ZKDateTime> latest = division->latestPossibleWorkMoment();
        if (withEndDates) {
            if (earliest && earliest->isEqualToDate(ZKDateTime::distantFuture().get()))
                continue;
            Ref<ZKDateTime> from = ZKDateTime::laterDate(uncompleted, earliest);
            date = division->endDateForStartDate(*from, workPerUnit);
            if (!date || date->isEqualToDate(ZKDateTime::distantFuture().get()) ||
                (latest && latest->isEarlierThanDate(*date)))
                continue;
        } else {
            if (latest && latest->isEqualToDate(ZKDateTime::distantPast().get()))
                continue;
            Ref<ZKDateTime> to = ZKDateTime::earlierDate(end, latest);
            date = division->startDateForEndDate(*to, workPerUnit);
            if (!date || date->isEqualToDate(ZKDateTime::distantPast().get()) ||
                (earliest && earliest->isLaterThanDate(*date)))
                continue;
        }
        const auto at = std::upper_bound(dates.begin(), dates.end(), date,
                                         [&](const Ref<ZKDateTime>& value, const Ref<ZKDateTime>& element) {
                                             return withEndDates ? value->compare(*element) < 0
                                                                 : value->compare(*element) > 0;
                                         });
        const auto index = at - dates.begin();
        dates.insert(at, date);
        members.insert(members.begin() + index, member);
    }
    return members;
}

} // namespace

std::vector<Ref<ZKResource>> ZKScenario::newPossibleSpecificResourcesForAssignment(
    const ZKAssignment& assignment, std::vector<Ref<ZKDateTime>>& withEndDates)
{
    return possibleMembers(assignment, withEndDates, true);
}

std::vector<Ref<ZKResource>> ZKScenario::newPossibleSpecificResourcesForAssignmentWithStartDates(
    const ZKAssignment& assignment, std::vector<Ref<ZKDateTime>>& withStartDates)
{
    return possibleMembers(assignment, withStartDates, false);
}

std::vector<Ref<ZKResource>> ZKScenario::newEquivalentSpecificResourcesForAssignment(const ZKAssignment& assignment)
{
    std::vector<Ref<ZKResource>> equivalent;
    Ref<ZKAssignment> general = assignment.generalAssignment();
    Ref<ZKResource> resource = assignment.resource();
    if (!general || !resource)
        return equivalent;
    std::vector<Ref<ZKDateTime>> dates;
    const std::vector<Ref<ZKResource>> candidates = newPossibleSpecificResourcesForAssignment(*general, dates);
    const auto found = std::find(candidates.begin(), candidates.end(), resource);
    if (found == candidates.end())
        return equivalent;
    const size_t i = size_t(found - candidates.begin());
    for (size_t j = i; j-- > 0 && dates[j]->isEqualToDate(dates[i].get());)
        equivalent.push_back(candidates[j]);
    for (size_t j = i + 1; j < candidates.size() && dates[j]->isEqualToDate(dates[i].get()); ++j)
        equivalent.push_back(candidates[j]);
    return equivalent;
}

bool ZKScenario::findAssignmentSwapForAssignment(const Ref<ZKAssignment>& assignment)
{
    Ref<ZKLevelingScratchInfo> info = levelingInfo();
    Ref<ZKTask> task = assignment->task();
    Ref<ZKResource> resource = assignment->resource();
    if (!info || !task || !resource || resource->isGroup() || task->isSplitChunk())
        return false;
    Ref<AssignedDates> dates = info->assignedDatesForResource(*resource);
    Ref<ZKDateTime> uncompleted = task->uncompletedStartDate();
    if (!dates || !uncompleted)
        return false;
    AssignedDatesEnumerator enumerator = dates->enumeratorWithBeginningDate(*uncompleted);
    for (const auto& other : enumerator.currentAssignments()) {
        Ref<ZKAssignment> general = other->generalAssignment();
        Ref<ZKTask> otherTask = other->task();
        if (!general || !otherTask || !info->canSwapOutAssignment(other) || otherTask->isSplitChunk())
            continue;
        Ref<ZKDateTime> start = otherTask->startDate();
        Ref<ZKDateTime> end = otherTask->endDate();
        if (!start || !end)
            continue;
        for (const auto& member : newEquivalentSpecificResourcesForAssignment(*other)) {
            Ref<AssignedDates> memberDates = info->assignedDatesForResource(*member);
            if (!memberDates)
                continue;
            const double free = member->unitsAvailable() - memberDates->maxAssignedUnitsFromDate(*start, *end);
            if (free < other->unitsAssigned())
                continue;
            Ref<ZKAssignment> merged = general->specificAssignmentForResource(*member);
            double units = other->unitsAssigned();
            if (merged)
                units += merged->unitsAssigned();
            Ref<ZKAssignment> replacement = ZKAssignment::ghostAssignmentWithTask(otherTask, units, member);
            // The indexes of the members and of the groups above them carry
            // each assignment's load; keep them in step with the swap.
            if (merged)
                forResourceAndGroups(*this, *info, member, [&](AssignedDates& d) { d.removeAssignment(merged); });
            forResourceAndGroups(*this, *info, resource, [&](AssignedDates& d) { d.removeAssignment(other); });
            info->swapAssignment(other, replacement);
            forResourceAndGroups(*this, *info, member, [&](AssignedDates& d) { d.addAssignment(replacement); });
            return true;
        }
    }
    return false;
}

} // namespace zk
