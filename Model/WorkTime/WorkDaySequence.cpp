#include "Model/WorkTime/WorkDaySequence.h"

#include "Model/WorkTime/WorkScheduleCache.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/Diagnostics.h"

#include <cmath>

namespace zk {

CappedWorkDayIterator WorkDaySequence::makeIterator() const
{
    ZK_ASSERT(start || end, "a work-day sequence needs a start or an end");
    ZK_ASSERT(!schedules.empty(), "a work-day sequence needs a schedule");
    const bool forward = start.has_value();
    const int64_t dayNumber = forward ? start->dayNumber() : end->dayNumber();
    WorkDayIterator inner = schedules.size() == 1
                                ? WorkDayIterator(schedules.front().schedule, dayNumber, forward,
                                                  schedules.front().efficiency)
                                : WorkDayIterator(schedules, dayNumber, forward, combiner);
    return CappedWorkDayIterator(start.value_or(DateTime::distantPast), end.value_or(DateTime::distantFuture),
                                 std::move(inner));
}

namespace {

void appendSchedulesOf(const AssignmentScheduleSource* assignment, std::vector<AssignmentSchedule>& result)
{
    if (!assignment || !assignment->hasContributingResource())
        return;
    std::vector<const AssignmentScheduleSource*> specific = assignment->specificAssignmentSources();
    if (!specific.empty()) {
        for (const AssignmentScheduleSource* s : specific)
            appendSchedulesOf(s, result);
        return;
    }
    Ref<ZKSchedule> schedule = assignment->resourceSchedule();
    ZK_ASSERT(schedule, "a resource that contributes effort has a schedule");
    // std::round rounds halves away from zero: units 0.125 give 13 %.
    const double rate = std::round(assignment->resourceEfficiency() * assignment->unitsAssigned() * 100);
    ZK_ASSERT(std::isfinite(rate) && std::fabs(rate) < 1e15, "rate out of range");
    result.push_back({assignment, cachedWorkSchedule(*schedule), Efficiency(static_cast<int64_t>(rate))});
}

} // namespace

std::vector<AssignmentSchedule> schedulesOfAssignments(const std::vector<const AssignmentScheduleSource*>& assignments)
{
    std::vector<AssignmentSchedule> result;
    for (const AssignmentScheduleSource* assignment : assignments)
        appendSchedulesOf(assignment, result);
    return result;
}

} // namespace zk
