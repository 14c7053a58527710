#pragma once
// The work calculator of a task or of one schedule: the schedules of
// everybody working (each snapshot with its rate as an integer percentage),
// the granularity of dates and how the days of several schedules are
// combined. It turns effort into dates and back, measures effort and working
// time between dates and moves dates to where work can start or end.
//
// A calculator is immutable and answers for the schedules as they were when
// it was made; ZKTask::schedule() makes a new one for every question, except
// within a TaskCalculatorReuse scope (a scheduling pass), where each task's
// calculator is made once.
//
// Inside, effort and working time are whole seconds. Day numbers stay within
// -730000 ... 730000: effort that does not fit on the calendars before that
// bound is placed around the clock, and only when even that runs out is the
// answer distantFuture (or distantPast).

#include "Model/WorkTime/DateTime.h"
#include "Model/WorkTime/Efficiency.h"
#include "Model/WorkTime/Schedule.h"
#include "Model/WorkTime/WorkDay.h"
#include "Model/WorkTime/WorkDayIterator.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zk {

class ZKDateTime;
class ZKDuration;
class ZKTask;

class WorkDivisionScheduling : public Object {
public:
    enum Granularity : unsigned { exact = 0, hours = 1, days = 2 };

    // A calculator over the given entries (at least one). A granularity other
    // than 0, 1 or 2 is reported and taken as exact.
    WorkDivisionScheduling(std::vector<ScheduleAndEfficiency> schedules, unsigned granularity,
                           WorkDayCombiner combiner);

    // The calculator of a task: the entries of its assignments (of its last
    // chunk for a split task with chunks), else its scenario's schedule at
    // 100 %; the meeting combiner for a meeting-type task; the scenario's
    // granularity. Null when the task has no scenario, or has no entries and
    // its scenario no schedule.
    static Ref<WorkDivisionScheduling> withTask(const ZKTask& task);

    // The shared all-hours snapshot: every day 0-24 at 100 %, no bounds.
    static Ref<const Schedule> allHoursSchedule();

    const std::vector<ScheduleAndEfficiency>& schedules() const { return schedules_; }
    // The days of the combined schedules from the day on, forward or back.
    WorkDayIterator dayIterator(int64_t dayNumber, bool forward) const;
    unsigned granularity() const { return granularity_; }
    WorkDayCombiner combiner() const { return combiner_; }
    // The schedules' weeks folded, or null with a single schedule.
    const WeekFolds* weekFolds() const { return schedules_.size() > 1 ? &folds_ : nullptr; }

    // True when there is no working time between the dates (also when the
    // start is not before the end). A span at 0 % still counts as working.
    bool offBetweenStartDate(const ZKDateTime& start, const ZKDateTime& andEndDate) const;
    bool offBetweenDates(DateTime start, DateTime end) const;

    // The working seconds between two dates over the combined schedules;
    // minus the reverse when the end lies before the start.
    double durationBetweenStartDate(const ZKDateTime& start, const ZKDateTime& andEndDate) const;
    // The effort in seconds done between two dates (working seconds weighted
    // by the rates); minus the reverse when the end lies before the start.
    double effortBetweenStartDate(const ZKDateTime& start, const ZKDateTime& andEndDate) const;

    // Where an effort (seconds) begun at the start is done; the start itself
    // for 0, the other direction for a negative effort. An effort that is
    // not a number counts as 0; an infinite one gives distantFuture (or
    // distantPast).
    Ref<ZKDateTime> endDateForStartDate(const ZKDateTime& start, double andEffort) const;
    // Where an effort must begin to be done by the end; the mirror image.
    Ref<ZKDateTime> startDateForEndDate(const ZKDateTime& end, double andEffort) const;
    // A work duration is used as effort; an elapsed one is added to the date
    // as calendar components (negated for the start).
    Ref<ZKDateTime> endDateForStartDate(const ZKDateTime& start, const ZKDuration& andDuration) const;
    Ref<ZKDateTime> startDateForEndDate(const ZKDateTime& end, const ZKDuration& andDuration) const;

    // Gives each assignment of the task that does work its time spent between
    // the dates: its working seconds there times its units.
    void setAssignmentTimeSpentForTask(const ZKTask& task, const ZKDateTime& start, const ZKDateTime& end) const;

    // The date moved forward to where work can start (rounded up to the hour
    // under hours granularity, to the day's first remaining span under
    // days); unchanged when no work follows.
    Ref<ZKDateTime> adjustDateForUseAsStartDate(const ZKDateTime& date) const;
    // The date moved back to the latest working moment at or before it;
    // never rounded; unchanged when no work precedes.
    Ref<ZKDateTime> adjustDateForUseAsEndDate(const ZKDateTime& date) const;

    // The latest first day of the entries' schedules at 0:00, and the
    // earliest last day at 25:00; null when no schedule has such a bound.
    Ref<ZKDateTime> earliestPossibleWorkMoment() const;
    Ref<ZKDateTime> latestPossibleWorkMoment() const;

    // One "\n------\n" and schedule description per entry.
    std::string debugDescription() const;

    // The same computations on whole seconds. The week skipping of a single
    // entry can be switched off; it gives the same results as the plain walk
    // (the switch exists so that this can be checked).
    DateTime endDateTimeForStart(DateTime start, int64_t effort, bool skipWeeks = true) const;
    DateTime startDateTimeForEnd(DateTime end, int64_t effort) const;
    int64_t effortBetweenDates(DateTime start, DateTime end) const;
    int64_t durationBetweenDates(DateTime start, DateTime end, bool skipWeeks = true) const;

private:
    bool isAllHoursOnly() const;
    // The latest first day and the earliest last day among the entries.
    int64_t firstDay() const;
    int64_t lastDay() const;
    DateTime endOnDay(int64_t dayNumber, const WorkDay& day, int64_t effort) const;
    DateTime startOnDay(int64_t dayNumber, const WorkDay& day, int64_t effort) const;
    DateTime adjustForStart(DateTime date) const;
    DateTime adjustForEnd(DateTime date) const;

    std::vector<ScheduleAndEfficiency> schedules_;
    unsigned granularity_;
    WorkDayCombiner combiner_;
    // The schedules' weeks folded once, for the many walks over them (only
    // with more than one schedule).
    WeekFolds folds_;
};

// While one of these lives on a thread, ZKTask::schedule() keeps each
// task's calculator and answers it again instead of making a new one. Any
// invalidation of task dates on the thread drops every kept calculator: all
// that a calculator reads (assignments, units, resource weeks and days off,
// the plan's calendar and granularity, meeting type, chunks) invalidates
// the dates of the tasks it concerns when it changes. Scopes nest.
class TaskCalculatorReuse {
public:
    TaskCalculatorReuse();
    ~TaskCalculatorReuse();
    TaskCalculatorReuse(const TaskCalculatorReuse&) = delete;
    TaskCalculatorReuse& operator=(const TaskCalculatorReuse&) = delete;

    // The kept calculator of the task, or null (also outside any scope).
    static Ref<WorkDivisionScheduling> find(const ZKTask& task);
    // Keeps the task's calculator while a scope lives.
    static void keep(const ZKTask& task, const Ref<WorkDivisionScheduling>& calculator);
    // Drops every kept calculator of this thread.
    static void forgetAll();
};

} // namespace zk
