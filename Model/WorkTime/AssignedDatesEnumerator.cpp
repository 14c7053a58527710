#include "Model/WorkTime/AssignedDatesEnumerator.h"

#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/WorkScheduleCache.h"
#include "Model/WorkTime/ZKDateTime.h"

#include <algorithm>

namespace zk {

namespace {

double unitsOf(const AssignedDateRange& range, int which)
{
    // which: 0 all, 1 local only, 2 external only.
    double sum = 0;
    for (const auto& assignment : range.contents) {
        if (which == 0 || (which == 1) == assignment->isLocal())
            sum += assignment->unitsAssigned();
    }
    return sum;
}

std::vector<Ref<ZKAssignment>> difference(const AssignedDateRange& range, const AssignedDateRange& other)
{
    std::vector<Ref<ZKAssignment>> result;
    for (const auto& assignment : range.contents) {
        if (!other.contents.count(assignment))
            result.push_back(assignment);
    }
    return result;
}

} // namespace

AssignedDatesEnumerator::AssignedDatesEnumerator(AssignedDateRanges ranges, int64_t index,
                                                 Ref<ZKSchedule> skipSchedule)
    : enumerator_(std::move(ranges), 0), skipSchedule_(std::move(skipSchedule))
{
    enumerator_.setIndex(std::clamp<int64_t>(index, 0, count() - 1));
}

bool AssignedDatesEnumerator::isOffTime(const AssignedDateRange& range) const
{
    if (!skipSchedule_)
        return false;
    if (range.start.dayNumber() == range.end.dayNumber()) {
        return !cachedWorkSchedule(*skipSchedule_)->hasHoursBetween(
            range.start.timeOfDay().timeInterval(), range.end.timeOfDay().timeInterval(), range.start.dayNumber());
    }
    return skipSchedule_->simpleWorkDivision()->offBetweenDates(range.start, range.end);
}

bool AssignedDatesEnumerator::isAtEnd() const
{
    return enumerator_.index() >= count() - 1;
}

bool AssignedDatesEnumerator::isAtBeginning() const
{
    return enumerator_.index() == 0;
}

void AssignedDatesEnumerator::nextDateRange()
{
    if (isAtEnd())
        return;
    enumerator_.setIndex(enumerator_.index() + 1);
    while (!isAtEnd() && isOffTime(currentRange()))
        enumerator_.setIndex(enumerator_.index() + 1);
}

void AssignedDatesEnumerator::previousDateRange()
{
    if (isAtBeginning())
        return;
    enumerator_.setIndex(enumerator_.index() - 1);
    while (!isAtBeginning() && isOffTime(currentRange()))
        enumerator_.setIndex(enumerator_.index() - 1);
}

Ref<ZKDateTime> AssignedDatesEnumerator::currentStartDate() const
{
    return currentRange().start.toZKDateTime();
}

Ref<ZKDateTime> AssignedDatesEnumerator::currentEndDate() const
{
    return currentRange().end.toZKDateTime();
}

std::vector<Ref<ZKAssignment>> AssignedDatesEnumerator::currentAssignments() const
{
    return {currentRange().contents.begin(), currentRange().contents.end()};
}

double AssignedDatesEnumerator::totalAssignedUnits() const
{
    return unitsOf(currentRange(), 0);
}

double AssignedDatesEnumerator::locallyAssignedUnits() const
{
    return unitsOf(currentRange(), 1);
}

double AssignedDatesEnumerator::externallyAssignedUnits() const
{
    return unitsOf(currentRange(), 2);
}

std::vector<Ref<ZKAssignment>> AssignedDatesEnumerator::assignmentsStartingAtStartDate() const
{
    if (isAtBeginning())
        return {};
    return difference(currentRange(), enumerator_.r().ranges()[static_cast<size_t>(index() - 1)]);
}

std::vector<Ref<ZKAssignment>> AssignedDatesEnumerator::assignmentsEndingAtEndDate() const
{
    if (isAtEnd())
        return {};
    return difference(currentRange(), enumerator_.r().ranges()[static_cast<size_t>(index() + 1)]);
}

Ref<ZKDateTime> AssignedDatesEnumerator::currentFitEndDateWithSpareUnits(double units)
{
    while (!isAtEnd() && totalAssignedUnits() <= units)
        nextDateRange();
    return currentStartDate();
}

Ref<ZKDateTime> AssignedDatesEnumerator::currentFitStartDateWithSpareUnits(double units)
{
    while (!isAtBeginning() && totalAssignedUnits() <= units)
        previousDateRange();
    return currentEndDate();
}

void AssignedDatesEnumerator::nextDateRangeWithSpareUnits(double units)
{
    if (totalAssignedUnits() <= units)
        currentFitEndDateWithSpareUnits(units);
    while (!isAtEnd() && totalAssignedUnits() > units)
        nextDateRange();
}

void AssignedDatesEnumerator::previousDateRangeWithSpareUnits(double units)
{
    if (totalAssignedUnits() <= units)
        currentFitStartDateWithSpareUnits(units);
    while (!isAtBeginning() && totalAssignedUnits() > units)
        previousDateRange();
}

} // namespace zk
