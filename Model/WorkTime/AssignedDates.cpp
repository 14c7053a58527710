#include "Model/WorkTime/AssignedDates.h"

#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/AssignedDatesEnumerator.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Model/WorkTime/ZKTimeVaryingValue.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>
#include <cmath>

namespace zk {

const char* const ZKAssignedDateEnumeratorDidChangeNotification = "ZKAssignedDateEnumeratorDidChangeNotification";

namespace {

// One second inside each bound: a recorded start lies after the first
// range's start and a recorded end before the last range's end, so that an
// assignment reaching a bound is still recorded and both ends stay empty.
constexpr DateTime lowestRecordedDate{DateTime::distantPast.dayNumber(), int64_t{1}};
constexpr DateTime highestRecordedDate{DateTime::distantFuture.dayNumber() - 1, int64_t{86399}};

} // namespace

DateTime assignedDateFor(const ZKDateTime& date)
{
    const DateTime d(date);
    if (d < lowestRecordedDate)
        return lowestRecordedDate;
    if (highestRecordedDate < d)
        return highestRecordedDate;
    return d;
}

std::optional<DateTime> assignedDateOf(const ZKAssignment& assignment, AssignedDateBound bound)
{
    Ref<ZKDateTime> date;
    switch (bound) {
    case AssignedDateBound::startDate:
        date = assignment.taskStartDate();
        break;
    case AssignedDateBound::progressDate:
        date = assignment.taskUncompletedStartDate();
        break;
    case AssignedDateBound::endDate:
        date = assignment.taskEndDate();
        break;
    }
    if (!date)
        return std::nullopt;
    return assignedDateFor(*date);
}

AssignedDates::AssignedDates(const std::vector<Ref<ZKAssignment>>& assignments)
    : ranges_(DateTime::distantPast, DateTime::distantFuture)
{
    for (const auto& assignment : assignments) {
        if (assignment)
            record(assignment);
    }
}

void AssignedDates::record(const Ref<ZKAssignment>& assignment)
{
    const std::optional<DateTime> start = assignedDateOf(*assignment, lowerBound_);
    const std::optional<DateTime> end = assignedDateOf(*assignment, upperBound_);
    if (!start || !end || !(*start < *end)) {
        watchedAssignments_.insert(assignment);
        return;
    }
    assignmentStarts_[assignment] = *start;
    ranges_.insert(assignment, *start, *end);
}

void AssignedDates::unrecord(const Ref<ZKAssignment>& assignment)
{
    auto found = assignmentStarts_.find(assignment);
    if (found == assignmentStarts_.end())
        return;
    ranges_.remove(assignment, found->second);
    assignmentStarts_.erase(found);
}

void AssignedDates::noteChange()
{
    if (sentChangeNotification_)
        return;
    sentChangeNotification_ = true;
    NotificationCenter::defaultCenter().post(ZKAssignedDateEnumeratorDidChangeNotification, this);
}

void AssignedDates::addAssignment(const Ref<ZKAssignment>& assignment)
{
    if (!assignment)
        return;
    changedAssignments_.insert(assignment);
    noteChange();
}

void AssignedDates::removeAssignment(const Ref<ZKAssignment>& assignment)
{
    if (!assignment)
        return;
    changedAssignments_.erase(assignment);
    watchedAssignments_.erase(assignment);
    unrecord(assignment);
    noteChange();
}

void AssignedDates::assignmentTaskDatesWillChange(const Ref<ZKAssignment>& assignment)
{
    if (!assignment || (!assignmentStarts_.count(assignment) && !watchedAssignments_.count(assignment)))
        return;
    changedAssignments_.insert(assignment);
    unrecord(assignment);
    noteChange();
}

void AssignedDates::updateChangedAssignments()
{
    // Taken out first: reading a task's dates may compute them, and a task
    // that announces its dates while doing so queues nothing new here for
    // an assignment that is being recorded.
    AssignmentSet queued;
    queued.swap(changedAssignments_);
    for (const auto& assignment : queued) {
        // A queued assignment may still sit in the ranges (added twice);
        // recording it again would count it twice.
        unrecord(assignment);
        record(assignment);
    }
    sentChangeNotification_ = false;
}

const AssignedDateRanges& AssignedDates::ranges()
{
    updateChangedAssignments();
    return ranges_;
}

AssignedDatesEnumerator AssignedDates::enumeratorWithBeginningDate(const ZKDateTime& date)
{
    updateChangedAssignments();
    return AssignedDatesEnumerator(ranges_, ranges_.startIndex(DateTime(date)), skipSchedule_);
}

AssignedDatesEnumerator AssignedDates::enumeratorWithEndingDate(const ZKDateTime& date)
{
    updateChangedAssignments();
    const DateTime d(date);
    int64_t index = ranges_.startIndex(d);
    if (index > 0 && ranges_.ranges()[static_cast<size_t>(index)].start == d)
        --index;
    return AssignedDatesEnumerator(ranges_, index, skipSchedule_);
}

void AssignedDates::skipDowntimeInSchedule(const Ref<ZKSchedule>& schedule)
{
    skipSchedule_ = schedule;
}

double AssignedDates::maxUnits(const ZKDateTime& from, const ZKDateTime& to, bool localOnly)
{
    updateChangedAssignments();
    double most = 0;
    for (const AssignedDateRange& range : ranges_.indexRange(DateTime(from), DateTime(to))) {
        double sum = 0;
        for (const auto& assignment : range.contents) {
            if (!localOnly || assignment->isLocal())
                sum += assignment->unitsAssigned();
        }
        most = std::max(most, sum);
    }
    return most;
}

double AssignedDates::maxAssignedUnitsFromDate(const ZKDateTime& from, const ZKDateTime& toDate)
{
    return maxUnits(from, toDate, false);
}

double AssignedDates::maxLocallyAssignedUnitsFromDate(const ZKDateTime& from, const ZKDateTime& toDate)
{
    return maxUnits(from, toDate, true);
}

std::vector<Ref<ZKAssignment>> AssignedDates::allExternalAssignments() const
{
    std::vector<Ref<ZKAssignment>> external;
    for (const auto& [assignment, start] : assignmentStarts_) {
        if (!assignment->isLocal())
            external.push_back(assignment);
    }
    for (const auto& assignment : changedAssignments_) {
        if (!assignment->isLocal() && !assignmentStarts_.count(assignment))
            external.push_back(assignment);
    }
    return external;
}

Ref<ZKTimeVaryingValue> AssignedDates::dailyAssignedUnitsLocalOnly(bool localOnly)
{
    updateChangedAssignments();
    Ref<ZKTimeVaryingValue> load = make<ZKTimeVaryingValue>(Value(0.0));
    auto setOn = [&load](double units, int64_t day) {
        load->setValue(Value(units), std::clamp<int64_t>(day, ZKTimeVaryingValue::minimumDayNumber,
                                                         ZKTimeVaryingValue::maximumDayNumber));
    };
    AssignedDatesEnumerator cursor(ranges_, 0, skipSchedule_);
    cursor.nextDateRange();
    int64_t day = cursor.currentRange().start.dayNumber();
    double carried = 0;
    while (!cursor.isAtEnd()) {
        const AssignedDateRange& range = cursor.currentRange();
        const int64_t s = range.start.dayNumber();
        const int64_t e = range.end.dayNumber();
        const double u = localOnly ? cursor.locallyAssignedUnits() : cursor.totalAssignedUnits();
        const double most = s == day ? std::max(carried, u) : carried;
        if (day < e) {
            // The range runs into a later day: that day starts from its units.
            setOn(most, day);
            setOn(u, day + 1);
            carried = u;
            day = e;
        } else {
            carried = most;
        }
        cursor.nextDateRange();
    }
    setOn(carried, day);
    if (carried > 0)
        setOn(0.0, cursor.currentRange().start.dayNumber() + 1);
    return load;
}

std::string AssignedDates::debugDescription()
{
    updateChangedAssignments();
    std::string text;
    for (const AssignedDateRange& range : ranges_.ranges()) {
        text += range.start.debugDescription();
        text += " - ";
        text += range.end.debugDescription();
        text += ":";
        std::vector<std::string> names;
        for (const auto& assignment : range.contents) {
            Ref<ZKTask> task = assignment->task();
            const double percent = assignment->unitsAssigned() * 100;
            const int64_t shown = std::isfinite(percent) ? static_cast<int64_t>(std::clamp(percent, -1e15, 1e15)) : 0;
            names.push_back((task ? task->title() : std::string("?")) + "{" + std::to_string(shown) + "%}");
        }
        std::sort(names.begin(), names.end());
        for (const auto& name : names)
            text += " " + name;
        text += "\n";
    }
    return text;
}

} // namespace zk
