#pragma once
// The walk over working time day by day, forward from a start or backward
// from an end, over the snapshot of one schedule or over the snapshots of
// several resources at once. Each next() hands out the next (day number,
// work day) in the direction of the walk, with each schedule's efficiency
// applied and the days of several schedules folded into one by a combiner
// (WorkDay::summed for shared work, WorkDay::meeting for meetings). The walk
// covers only the days on which every schedule is in force.
//
// The normal week of the walk is computed once when the iterator is made and
// shared immutably, so a normal day costs one array index and no allocation.
// Exception days stream in order from the snapshots' sorted lists with no
// search per day, and a walk over an empty normal week jumps from exception
// day to exception day, then to the last day of its range.
//
// Iterators are values: a copy walks on independently. The snapshots they
// read are shared and never change; the exception sources hold them, and the
// combining source holds the combiner.

#include "Model/WorkTime/DateTime.h"
#include "Model/WorkTime/Schedule.h"
#include "Model/WorkTime/WorkDay.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zk {

// The combiner that answers its first day unchanged.
WorkDay keepFirst(const WorkDay& first, const WorkDay& second);

// Every exception source offers two ways to read it: next() hands out each
// exception day as a value; the walk instead asks whether a day is pending()
// and which, and then take()s its work day, which is answered in place (from the
// snapshot, or made in a scratch day that the caller owns and whose storage
// is reused), so that streaming exception days copies and allocates nothing.

// Exception days of one snapshot, ascending from a start index, each with an
// efficiency applied. The source holds the snapshot, which keeps its list.
class ForwardScheduleExceptionDayIterator {
public:
    ForwardScheduleExceptionDayIterator(Ref<const Schedule> schedule, Efficiency efficiency, int64_t index)
        : schedule_(std::move(schedule)), efficiency_(efficiency), index_(index) {}
    std::optional<ExceptionDay> next();

    // Whether an exception day is pending, and its day number.
    bool pending(int64_t& dayNumber) const
    {
        const auto& exceptions = schedule_->exceptions();
        if (index_ >= static_cast<int64_t>(exceptions.size()))
            return false;
        dayNumber = exceptions[static_cast<size_t>(index_)].dayNumber();
        return true;
    }
    // The pending day's work day, then moves on; only while one is pending.
    // The answer stays valid until scratch changes or the source moves on.
    const WorkDay& take(WorkDay& scratch);

private:
    Ref<const Schedule> schedule_;
    Efficiency efficiency_;
    int64_t index_;
};

// The same, descending; an index of -1 is exhausted.
class BackwardScheduleExceptionDayIterator {
public:
    BackwardScheduleExceptionDayIterator(Ref<const Schedule> schedule, Efficiency efficiency, int64_t index)
        : schedule_(std::move(schedule)), efficiency_(efficiency), index_(index) {}
    std::optional<ExceptionDay> next();

    bool pending(int64_t& dayNumber) const
    {
        if (index_ < 0)
            return false;
        dayNumber = schedule_->exceptions()[static_cast<size_t>(index_)].dayNumber();
        return true;
    }
    const WorkDay& take(WorkDay& scratch);

    // The index of the last exception at or before a day, or -1.
    static int64_t startIndex(const std::vector<ExceptionDay>& exceptions, int64_t dayNumber);

private:
    Ref<const Schedule> schedule_;
    Efficiency efficiency_;
    int64_t index_;
};

struct GeneratorState;

// Exception days of several schedules merged: each day that is an exception
// for at least one schedule, with every schedule contributing its exception
// or its normal weekday, folded by the combiner from the first schedule on.
//
// The source also folds the schedules' normal weeks, once: for each schedule
// the week of it and every schedule before it. On an exception day the fold
// starts from that week at the first schedule with an exception, as every
// schedule before it contributes its normal weekday. The combined week of the
// walk is the last of these weeks.
class CombiningExceptionDayIterator {
public:
    // `folded`, when given, holds the folds of the states' weeks as
    // foldedWeeks makes them, so that a walk need not fold them again.
    CombiningExceptionDayIterator(std::vector<GeneratorState> states, bool forward, WorkDayCombiner combiner,
                                  const std::vector<std::shared_ptr<const Schedule::Week>>* folded = nullptr);
    std::optional<ExceptionDay> next();

    bool pending(int64_t& dayNumber) const
    {
        dayNumber = pendingDay_;
        return pendingDay_ != (forward_ ? Schedule::noEndDay : Schedule::noStartDay);
    }
    const WorkDay& take(WorkDay& scratch);

    // The normal weeks of all schedules folded by the combiner.
    const std::shared_ptr<const Schedule::Week>& combinedWeek() const;

private:
    struct Entry;
    enum class Fold { summed, meeting, keepFirst, other };

    void findPendingDay();

    std::vector<Entry> entries_;
    bool forward_;
    WorkDayCombiner combiner_;
    Fold fold_;
    // The nearest pending exception day of all sources; noEndDay (forward)
    // or noStartDay (backward) when there is none.
    int64_t pendingDay_;
    // The days folded on an exception day; room for one per schedule is
    // kept so that folding does not allocate.
    std::vector<const WorkDay*> folding_;
};

// A source of exception days, one of the three kinds above.
class ExceptionDayIterator {
public:
    using Source = std::variant<ForwardScheduleExceptionDayIterator, BackwardScheduleExceptionDayIterator,
                                CombiningExceptionDayIterator>;
    template <class Kind>
        requires(!std::is_same_v<Kind, ExceptionDayIterator>)
    ExceptionDayIterator(Kind source) : source_(std::move(source)) {}
    std::optional<ExceptionDay> next();
    bool pending(int64_t& dayNumber) const
    {
        return std::visit([&dayNumber](const auto& source) { return source.pending(dayNumber); }, source_);
    }
    const WorkDay& take(WorkDay& scratch);

private:
    Source source_;
};

// One schedule's part in a combining source: its week with its efficiency
// applied and its own exception source.
struct GeneratorState {
    std::shared_ptr<const Schedule::Week> base;
    ExceptionDayIterator exceptions;
};

struct CombiningExceptionDayIterator::Entry {
    GeneratorState state;
    // The normal weeks of this schedule and every one before it, folded.
    std::shared_ptr<const Schedule::Week> folded;
    // The state's pending exception day, noEndDay or noStartDay for none.
    int64_t pendingDay;
    // Where the state's exception day is made when its efficiency applies.
    WorkDay applied;
};

inline const std::shared_ptr<const Schedule::Week>& CombiningExceptionDayIterator::combinedWeek() const
{
    return entries_.back().folded;
}

struct ScheduleAndEfficiency {
    Ref<const Schedule> schedule;
    Efficiency efficiency;
};

// The normal weeks of several schedules at their efficiencies, and for each
// schedule the fold of its week and every week before it: what every walk
// over the same schedules starts from, made once by a calculator that walks
// them many times.
struct WeekFolds {
    std::vector<std::shared_ptr<const Schedule::Week>> bases;
    std::vector<std::shared_ptr<const Schedule::Week>> folded;
};
WeekFolds foldedWeeks(const std::vector<ScheduleAndEfficiency>& schedules, WorkDayCombiner combiner);

class WorkDayIterator {
public:
    // One schedule at one efficiency, from a day in a direction.
    WorkDayIterator(const Ref<const Schedule>& schedule, int64_t dayNumber, bool forward, Efficiency efficiency);
    // Several schedules (at least one) folded by a combiner.
    // `folds`, when given, are foldedWeeks of the same schedules and
    // combiner.
    WorkDayIterator(const std::vector<ScheduleAndEfficiency>& schedules, int64_t dayNumber, bool forward,
                    WorkDayCombiner combiner = keepFirst, const WeekFolds* folds = nullptr);

    // The next day of the walk, or none at the end of its range (and ever
    // after).
    std::optional<std::pair<int64_t, WorkDay>> next();

    // The same walk without copying the day: the next day's number goes to
    // dayNumber and its work day is answered by reference, valid until the
    // next call; null at the end. For hot loops that only read the day.
    const WorkDay* advance(int64_t& dayNumber)
    {
        if (forward_ ? nextDayNumber_ >= endDayNumber_ : nextDayNumber_ <= endDayNumber_)
            return nullptr;
        if (emptyWeek_ || (hasNextException_ && nextException_ == nextDayNumber_))
            return advanceToException(dayNumber);
        dayNumber = nextDayNumber_;
        const WorkDay* day = &(*weekdays_)[static_cast<size_t>(nextWeekday_)];
        if (forward_) {
            ++nextDayNumber_;
            nextWeekday_ = nextWeekday_ == 6 ? 0 : nextWeekday_ + 1;
        } else {
            --nextDayNumber_;
            nextWeekday_ = nextWeekday_ == 0 ? 6 : nextWeekday_ - 1;
        }
        return day;
    }

    bool forward() const { return forward_; }
    int64_t nextDayNumber() const { return nextDayNumber_; }
    int64_t endDayNumber() const { return endDayNumber_; }
    const Schedule::Week& weekdays() const { return *weekdays_; }
    bool emptyWeek() const { return emptyWeek_; }

private:
    WorkDayIterator(int64_t firstDay, int64_t beyondDay, bool forward, CombiningExceptionDayIterator exceptions);

    // The days that are not a plain next weekday: an exception day, or the
    // jumps over an empty week.
    const WorkDay* advanceToException(int64_t& dayNumber);

    // The fields read for every day come first. The two that change every
    // day are kept apart from the flags, which are read together.
    int64_t nextDayNumber_;
    // The weekday of nextDayNumber_, kept in step to save a division per day.
    int64_t nextWeekday_;
    int64_t endDayNumber_;
    // Whether an exception day is pending, and its day number; its work day
    // is read from the source only when the walk reaches it.
    int64_t nextException_ = 0;
    std::shared_ptr<const Schedule::Week> weekdays_;
    bool hasNextException_ = false;
    bool forward_;
    bool emptyWeek_;
    ExceptionDayIterator exceptions_;
    // Where exception days handed out by advance() are made when they are not
    // a snapshot's own day; its span storage is reused from day to day.
    WorkDay current_;
};

} // namespace zk
