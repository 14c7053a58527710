#pragma once
// The immutable work-time snapshot of a schedule: the normal week as seven
// work days, every day that differs from it as a sorted list of exception
// days, and the first and last day on which the schedule is in force. A
// snapshot is filled only while it is built (by the snapshot cache, or here
// for the two shared snapshots) and never changes afterwards, so it is shared
// freely between threads and iterators.
//
// Every span of a snapshot works at standard efficiency; a resource's
// efficiency is applied by the work-day iterator. Spans on clock-change days
// count elapsed seconds, and such a day's dayLength is that day's length.

#include "Model/WorkTime/WorkDay.h"
#include "Platform/Foundation/Object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class ExceptionDay {
public:
    ExceptionDay() = default;
    ExceptionDay(int64_t dayNumber, WorkDay workDay) : dayNumber_(dayNumber), workDay_(std::move(workDay)) {}

    int64_t dayNumber() const { return dayNumber_; }
    const WorkDay& workDay() const { return workDay_; }

    // "#6574: [08:00:00 - 12:00:00 = 100%]"
    std::string debugDescription() const;

    // Exception days are equal and ordered by day number alone.
    friend bool operator==(const ExceptionDay& a, const ExceptionDay& b) { return a.dayNumber_ == b.dayNumber_; }
    friend bool operator<(const ExceptionDay& a, const ExceptionDay& b) { return a.dayNumber_ < b.dayNumber_; }

private:
    int64_t dayNumber_ = 0;
    WorkDay workDay_;
};

class Schedule : public RefCounted {
public:
    using Week = std::array<WorkDay, 7>;
    using WeekdayDefinitions = std::array<std::optional<WorkDay>, 7>;

    static constexpr int64_t noStartDay = -730000;
    static constexpr int64_t noEndDay = 730000;

    // An empty snapshot to be filled by a builder: no parent, no weekday
    // defined, no exceptions, no start and no end.
    Schedule() = default;

    // Shared snapshots. standard: Monday to Friday 8:00-12:00 and
    // 13:00-17:00, with the clock-change days on which those hours shift.
    // allHours: every day 0-24. Built on first use and built again after the
    // calendar's time zone is switched (the clock-change days move with it).
    static Ref<Schedule> standard();
    static Ref<Schedule> allHours();

    const Ref<Schedule>& parent() const { return parent_; }
    const WeekdayDefinitions& weekdays() const { return weekdays_; }
    const std::vector<ExceptionDay>& exceptions() const { return exceptions_; }
    int64_t startDay() const { return startDay_; }
    int64_t endDay() const { return endDay_; }
    // The seven actual weekdays (normalWorkDay of 0 ... 6) and their total,
    // filled by finishBuilding(); null and 0 before.
    const std::shared_ptr<const Week>& cachedActualWeekdays() const { return cachedActualWeekdays_; }
    WorkDuration cachedWeeklyWorkDuration() const { return cachedWeeklyWorkDuration_; }

    // The actual weekdays, from the cache when it is filled, else computed.
    std::shared_ptr<const Week> actualWeekdays() const;
    WorkDuration weeklyWorkDuration() const;

    // The day the schedule defines for a weekday (0 Sunday ... 6 Saturday),
    // else its parent's, else an empty day.
    const WorkDay& normalWorkDay(int weekday) const;
    // The work day of an exception with exactly that day number, or null.
    const WorkDay* exceptionWorkDay(int64_t dayNumber) const;
    // The index of the first exception at or after a day; the count when
    // there is none.
    int64_t exceptionIndex(int64_t atOrAfter) const;
    // Forward: the first exception day at or after `from`, else 730000.
    // Backward: the last exception day strictly before `from`, else -730000.
    int64_t exceptionBound(int64_t from, bool forward) const;
    // The work day of a day number: its exception day, else its weekday.
    const WorkDay& workDay(int64_t dayNumber) const;

    // Whether the day has work strictly between two times of day, given as
    // seconds since midnight (truncated to whole seconds).
    bool hasHoursBetween(double start, double andEnd, int64_t onDayNumber) const;

    // One "\n#day: [spans]" line per exception.
    std::string debugDescription() const;

    // Building. Only the builder of a snapshot calls these, before it is
    // shared.
    void setParent(Ref<Schedule> parent);
    // Clears the cached actual weekdays.
    void setWeekdays(WeekdayDefinitions weekdays);
    void setWeekday(int weekday, std::optional<WorkDay> day);
    void setStartDay(int64_t day) { startDay_ = day; }
    void setEndDay(int64_t day) { endDay_ = day; }
    void setExceptions(std::vector<ExceptionDay> exceptions) { exceptions_ = std::move(exceptions); }
    void removeAllExceptions() { exceptions_.clear(); }
    // Fills the actual-weekday cache when empty and records the clock-change
    // days on which a normal work day shifts as exception days.
    void finishBuilding();
    // Applies one calendar event window start...end (wall-clock seconds) on a
    // day: overtime merges it into the day, time off takes it out. The result
    // is stored as that day's exception, replacing an earlier one; an
    // exception that comes back to the normal day is removed.
    void applyWindow(int64_t onDay, TimeOfDay start, TimeOfDay end, bool overtime);

private:
    Ref<Schedule> parent_;
    WeekdayDefinitions weekdays_;
    std::vector<ExceptionDay> exceptions_;
    int64_t startDay_ = noStartDay;
    int64_t endDay_ = noEndDay;
    std::shared_ptr<const Week> cachedActualWeekdays_;
    WorkDuration cachedWeeklyWorkDuration_;
};

} // namespace zk
