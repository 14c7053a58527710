// Moving a task by a new start or end date, and where its not yet completed
// work starts.
//
// A task's dates are computed, so a new date is turned into the input that
// produces it: a constraint for tasks placed by their limits (and for
// milestones), the duration for tasks whose duration is fixed, the effort
// otherwise. The next recomputation then places the task.

#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/Scheduling/ZKTaskEngineState.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFTimeSpan.h"

namespace zk {

namespace {

void nameDateAction(UndoManager* undo, std::string_view name)
{
    if (undo)
        undo->setActionNameIfGrouped(localizedString(name, "ZarvikModel"));
}


} // namespace

void ZKTask::setStartDate(Ref<ZKDateTime> date)
{
    if (!date)
        return;
    if (isAsSoonAsPossible()) {
        setResourceLeveledDate(nullptr);
        setNoEarlierThanConstraintDate(date);
        setNoEarlierThanConstrainedTaskEnd(0);
    } else if (isMilestone()) {
        setNoLaterThanConstraintDate(date);
        setNoLaterThanConstrainedTaskEnd(1);
    } else if (resourceAssignmentType() != FixedEffort) {
        Ref<ZKDateTime> end = endDate();
        if (end) {
            if (isUsingElapsedDuration()) {
                setElapsedFromStartDate(*date, *end);
            } else if (Ref<WorkDivisionScheduling> plan = planWorkDivision()) {
                setDuration(plan->durationBetweenStartDate(*date, *end));
            }
        }
    } else {
        setEffortBasedOnStartDate(*date);
    }
    nameDateAction(undoManager(), "Set Start Date");
}

void ZKTask::setEndDate(Ref<ZKDateTime> date)
{
    if (!date)
        return;
    if (isAsLateAsPossible()) {
        setResourceLeveledDate(nullptr);
        setNoLaterThanConstraintDate(date);
        setNoLaterThanConstrainedTaskEnd(1);
    } else if (isMilestone()) {
        setNoEarlierThanConstraintDate(date);
        setNoEarlierThanConstrainedTaskEnd(0);
    } else if (resourceAssignmentType() != FixedEffort) {
        Ref<ZKDateTime> start = startDate();
        if (start) {
            if (isUsingElapsedDuration()) {
                setElapsedFromStartDate(*start, *date);
            } else if (Ref<WorkDivisionScheduling> plan = planWorkDivision()) {
                setDuration(plan->durationBetweenStartDate(*start, *date));
            }
        }
    } else {
        setEffortBasedOnEndDate(*date);
    }
    nameDateAction(undoManager(), "Set End Date");
}

bool ZKTask::isUsingElapsedDuration() const
{
    return fixedDuration_ && fixedDuration_->usesElapsedTime();
}

void ZKTask::setElapsedFromStartDate(const ZKDateTime& start, const ZKDateTime& endDate)
{
    constexpr CalendarUnits units = CalendarUnitYear | CalendarUnitMonth | CalendarUnitWeekOfMonth | CalendarUnitDay
                                    | CalendarUnitHour | CalendarUnitMinute | CalendarUnitSecond;
    const DateComponents components = Calendar::cachedCalendar().componentsFrom(units, start.nsDate(), endDate.nsDate());
    const ZKProject* plan = project();
    VFTimeSpan span = plan ? VFTimeSpan(plan->sharedDurationFormatter()) : VFTimeSpan();
    span.setYears(float(components.year.value_or(0)));
    span.setMonths(float(components.month.value_or(0)));
    span.setWeeks(float(components.weekOfMonth.value_or(0)));
    span.setDays(float(components.day.value_or(0)));
    span.setHours(float(components.hour.value_or(0)));
    span.setMinutes(float(components.minute.value_or(0)));
    span.setSeconds(float(components.second.value_or(0)));
    span.setElapsed(true);
    if (Ref<ZKDuration> duration = ZKDuration::withElapsed(span))
        setDurationObject(duration);
}

// --- Uncompleted work

Ref<ZKDateTime> ZKTask::uncompletedStartDateForStartDate(const Ref<ZKDateTime>& date) const
{
    if (!date)
        return nullptr;
    const double done = effortDone();
    if (done == 0)
        return date;
    if (done >= effort())
        return endDateForStartDate(date);
    Ref<WorkDivisionScheduling> calculator = schedule();
    if (!calculator)
        return date;
    Ref<ZKDateTime> end = calculator->endDateForStartDate(*date, done);
    if (!end || isUsingElapsedDuration())
        return end;
    return calculator->adjustDateForUseAsStartDate(*end);
}

Ref<ZKDateTime> ZKTask::uncompletedStartDate() const
{
    if (engine_->uncompletedStartDate)
        return engine_->uncompletedStartDate;
    if (isSplitTask()) {
        for (const auto& chunk : childTasks()) {
            if (chunk->completed() < 1.0)
                return chunk->uncompletedStartDate();
        }
        return endDate();
    }
    Ref<ZKDateTime> result = uncompletedStartDateForStartDate(startDate());
    Ref<ZKDateTime> end = endDate();
    if (result && end && result->isLaterThanDate(*end))
        result = end;
    // The cache belongs to the task's computed state, as its dates do.
    const_cast<ZKTask*>(this)->engine_->uncompletedStartDate = result;
    return result;
}

double ZKTask::effortDoneForUncompletedStartDate(const Ref<ZKDateTime>& date) const
{
    Ref<ZKDateTime> start = startDate();
    if (!date || !start || !date->isLaterThanDate(*start))
        return 0;
    Ref<ZKDateTime> end = endDate();
    if (end && !date->isEarlierThanDate(*end))
        return effort();
    if (isSplitTask()) {
        double sum = 0;
        for (const auto& chunk : childTasks()) {
            const double done = chunk->effortDoneForUncompletedStartDate(date);
            if (done == 0)
                break;
            sum += done;
        }
        return sum;
    }
    Ref<WorkDivisionScheduling> calculator = schedule();
    return calculator ? calculator->effortBetweenStartDate(*start, *date) : 0;
}

void ZKTask::setUncompletedStartDate(Ref<ZKDateTime> date)
{
    // Without a date there is no work to count, and the work done stays.
    if (!date)
        return;
    setEffortDone(effortDoneForUncompletedStartDate(date));
}

Ref<ZKDateTime> ZKTask::startDateForUncompletedStartDate(const Ref<ZKDateTime>& date) const
{
    if (!date || effort() == 0 || effortDone() == 0)
        return date;
    Ref<WorkDivisionScheduling> calculator = schedule();
    return calculator ? calculator->startDateForEndDate(*date, effortDone()) : date;
}

} // namespace zk
