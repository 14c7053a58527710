#include "Model/WorkTime/WorkDayIterator.h"

#include "Model/WorkTime/DateTime.h"
#include "Model/WorkTime/SortedRanges.h"

#include <algorithm>
#include <cassert>

namespace zk {

WorkDay keepFirst(const WorkDay& first, const WorkDay&)
{
    return first;
}

namespace {

// The snapshot's actual week with an efficiency applied; the snapshot's own
// shared week at standard efficiency.
std::shared_ptr<const Schedule::Week> weekAt(const Schedule& schedule, Efficiency efficiency)
{
    std::shared_ptr<const Schedule::Week> week = schedule.actualWeekdays();
    if (efficiency == Efficiency::standard)
        return week;
    auto applied = std::make_shared<Schedule::Week>();
    for (size_t w = 0; w < 7; ++w)
        (*applied)[w].assignApplyingEfficiency((*week)[w], efficiency);
    return applied;
}

ExceptionDayIterator exceptionSource(const Ref<const Schedule>& schedule, Efficiency efficiency, int64_t dayNumber,
                                     bool forward)
{
    if (forward)
        return ForwardScheduleExceptionDayIterator(schedule, efficiency, schedule->exceptionIndex(dayNumber));
    return BackwardScheduleExceptionDayIterator(
        schedule, efficiency, BackwardScheduleExceptionDayIterator::startIndex(schedule->exceptions(), dayNumber));
}

int64_t firstDay(int64_t dayNumber, int64_t startDay, int64_t endDay, bool forward)
{
    return forward ? std::max(dayNumber, startDay) : std::min(dayNumber, endDay);
}

int64_t beyondDay(int64_t startDay, int64_t endDay, bool forward)
{
    return forward ? endDay + 1 : startDay - 1;
}

// The first day of a walk over several schedules and the first day beyond
// it: only the days on which every schedule is in force.
struct WalkRange {
    int64_t first;
    int64_t beyond;
};

WalkRange walkRange(const std::vector<ScheduleAndEfficiency>& schedules, int64_t dayNumber, bool forward)
{
    assert(!schedules.empty());
    int64_t startDay = Schedule::noStartDay;
    int64_t endDay = Schedule::noEndDay;
    for (const ScheduleAndEfficiency& entry : schedules) {
        startDay = std::max(startDay, entry.schedule->startDay());
        endDay = std::min(endDay, entry.schedule->endDay());
    }
    return {firstDay(dayNumber, startDay, endDay, forward), beyondDay(startDay, endDay, forward)};
}

CombiningExceptionDayIterator combiningSource(const std::vector<ScheduleAndEfficiency>& schedules, int64_t dayNumber,
                                              bool forward, WorkDayCombiner combiner, const WeekFolds* folds)
{
    std::vector<GeneratorState> states;
    states.reserve(schedules.size());
    for (size_t i = 0; i < schedules.size(); ++i) {
        const ScheduleAndEfficiency& entry = schedules[i];
        states.push_back(GeneratorState{folds ? folds->bases[i] : weekAt(*entry.schedule, entry.efficiency),
                                        exceptionSource(entry.schedule, entry.efficiency, dayNumber, forward)});
    }
    return CombiningExceptionDayIterator(std::move(states), forward, combiner, folds ? &folds->folded : nullptr);
}

// The week of `first` folded with that of `second`, day by day.
std::shared_ptr<const Schedule::Week> foldWeeks(const Schedule::Week& first, const Schedule::Week& second,
                                                WorkDayCombiner combiner)
{
    auto week = std::make_shared<Schedule::Week>();
    for (size_t w = 0; w < 7; ++w) {
        if (combiner == WorkDay::summed)
            WorkDay::summedInto(first[w], second[w], (*week)[w]);
        else if (combiner == WorkDay::meeting)
            WorkDay::meetingInto(first[w], second[w], (*week)[w]);
        else
            (*week)[w] = combiner(first[w], second[w]);
    }
    return week;
}

bool hasNoWork(const Schedule::Week& week)
{
    return std::none_of(week.begin(), week.end(), [](const WorkDay& d) { return d.hasSpans(); });
}

} // namespace

// Exception sources

std::optional<ExceptionDay> ForwardScheduleExceptionDayIterator::next()
{
    const auto& exceptions = schedule_->exceptions();
    if (index_ >= static_cast<int64_t>(exceptions.size()))
        return std::nullopt;
    const ExceptionDay& e = exceptions[static_cast<size_t>(index_++)];
    return ExceptionDay(e.dayNumber(), e.workDay().applyingEfficiency(efficiency_));
}

const WorkDay& ForwardScheduleExceptionDayIterator::take(WorkDay& scratch)
{
    const WorkDay& day = schedule_->exceptions()[static_cast<size_t>(index_++)].workDay();
    if (efficiency_ == Efficiency::standard)
        return day;
    scratch.assignApplyingEfficiency(day, efficiency_);
    return scratch;
}

std::optional<ExceptionDay> BackwardScheduleExceptionDayIterator::next()
{
    if (index_ < 0)
        return std::nullopt;
    const ExceptionDay& e = schedule_->exceptions()[static_cast<size_t>(index_--)];
    return ExceptionDay(e.dayNumber(), e.workDay().applyingEfficiency(efficiency_));
}

const WorkDay& BackwardScheduleExceptionDayIterator::take(WorkDay& scratch)
{
    const WorkDay& day = schedule_->exceptions()[static_cast<size_t>(index_--)].workDay();
    if (efficiency_ == Efficiency::standard)
        return day;
    scratch.assignApplyingEfficiency(day, efficiency_);
    return scratch;
}

int64_t BackwardScheduleExceptionDayIterator::startIndex(const std::vector<ExceptionDay>& exceptions,
                                                        int64_t dayNumber)
{
    const int64_t i = sortedInsertionIndex(exceptions, dayNumber,
                                           [](const ExceptionDay& e, int64_t day) { return e.dayNumber() < day; });
    if (i < static_cast<int64_t>(exceptions.size()) && exceptions[static_cast<size_t>(i)].dayNumber() == dayNumber)
        return i;
    return i - 1;
}

CombiningExceptionDayIterator::CombiningExceptionDayIterator(
    std::vector<GeneratorState> states, bool forward, WorkDayCombiner combiner,
    const std::vector<std::shared_ptr<const Schedule::Week>>* foldedWeeks)
    : forward_(forward),
      combiner_(combiner),
      fold_(combiner == WorkDay::summed   ? Fold::summed
            : combiner == WorkDay::meeting ? Fold::meeting
            : combiner == keepFirst        ? Fold::keepFirst
                                           : Fold::other),
      pendingDay_(forward ? Schedule::noEndDay : Schedule::noStartDay)
{
    assert(!states.empty());
    assert(!foldedWeeks || foldedWeeks->size() == states.size());
    const int64_t none = pendingDay_;
    entries_.reserve(states.size());
    std::shared_ptr<const Schedule::Week> folded;
    for (size_t i = 0; i < states.size(); ++i) {
        GeneratorState& state = states[i];
        if (foldedWeeks)
            folded = (*foldedWeeks)[i];
        else
            folded = folded ? foldWeeks(*folded, *state.base, combiner_) : state.base;
        int64_t pendingDay = none;
        if (!state.exceptions.pending(pendingDay))
            pendingDay = none;
        entries_.push_back(Entry{std::move(state), folded, pendingDay, WorkDay()});
    }
    folding_.reserve(entries_.size());
    findPendingDay();
}

void CombiningExceptionDayIterator::findPendingDay()
{
    int64_t day = forward_ ? Schedule::noEndDay : Schedule::noStartDay;
    for (const Entry& entry : entries_)
        day = forward_ ? std::min(day, entry.pendingDay) : std::max(day, entry.pendingDay);
    pendingDay_ = day;
}

std::optional<ExceptionDay> CombiningExceptionDayIterator::next()
{
    int64_t day = 0;
    if (!pending(day))
        return std::nullopt;
    WorkDay scratch;
    const WorkDay& workDay = take(scratch);
    return ExceptionDay(day, workDay);
}

const WorkDay& CombiningExceptionDayIterator::take(WorkDay& scratch)
{
    const int64_t none = forward_ ? Schedule::noEndDay : Schedule::noStartDay;
    const int64_t day = pendingDay_;
    const size_t weekday = static_cast<size_t>(DateTime::weekday(day));

    // Every schedule before the first one with an exception on the day gives
    // its normal weekday, and their fold is that of the normal weeks.
    size_t first = 0;
    while (entries_[first].pendingDay != day)
        ++first;
    folding_.clear();
    if (first > 0)
        folding_.push_back(&(*entries_[first - 1].folded)[weekday]);
    for (size_t i = first; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (entry.pendingDay == day) {
            folding_.push_back(&entry.state.exceptions.take(entry.applied));
            if (!entry.state.exceptions.pending(entry.pendingDay))
                entry.pendingDay = none;
        } else {
            folding_.push_back(&(*entry.state.base)[weekday]);
        }
    }
    findPendingDay();

    switch (fold_) {
    case Fold::keepFirst:
        return *folding_.front();
    case Fold::summed:
        if (folding_.size() == 1)
            return *folding_.front();
        WorkDay::summedInto(folding_, scratch);
        return scratch;
    case Fold::meeting:
        if (folding_.size() == 1)
            return *folding_.front();
        WorkDay::meetingInto(folding_, scratch);
        return scratch;
    case Fold::other:
        break;
    }
    const WorkDay* result = folding_.front();
    for (size_t i = 1; i < folding_.size(); ++i) {
        scratch = combiner_(*result, *folding_[i]);
        result = &scratch;
    }
    return *result;
}

std::optional<ExceptionDay> ExceptionDayIterator::next()
{
    return std::visit([](auto& source) { return source.next(); }, source_);
}

const WorkDay& ExceptionDayIterator::take(WorkDay& scratch)
{
    return std::visit([&scratch](auto& source) -> const WorkDay& { return source.take(scratch); }, source_);
}

// WorkDayIterator

WorkDayIterator::WorkDayIterator(const Ref<const Schedule>& schedule, int64_t dayNumber, bool forward,
                                 Efficiency efficiency)
    : nextDayNumber_(firstDay(dayNumber, schedule->startDay(), schedule->endDay(), forward)),
      nextWeekday_(DateTime::weekday(nextDayNumber_)),
      endDayNumber_(beyondDay(schedule->startDay(), schedule->endDay(), forward)),
      weekdays_(weekAt(*schedule, efficiency)),
      forward_(forward),
      emptyWeek_(schedule->weeklyWorkDuration().isEmpty()),
      exceptions_(exceptionSource(schedule, efficiency, nextDayNumber_, forward))
{
    hasNextException_ = exceptions_.pending(nextException_);
}

WorkDayIterator::WorkDayIterator(const std::vector<ScheduleAndEfficiency>& schedules, int64_t dayNumber,
                                 bool forward, WorkDayCombiner combiner, const WeekFolds* folds)
    : WorkDayIterator(walkRange(schedules, dayNumber, forward).first, walkRange(schedules, dayNumber, forward).beyond,
                      forward,
                      combiningSource(schedules, walkRange(schedules, dayNumber, forward).first, forward, combiner,
                                      folds))
{
}

WeekFolds foldedWeeks(const std::vector<ScheduleAndEfficiency>& schedules, WorkDayCombiner combiner)
{
    WeekFolds folds;
    folds.bases.reserve(schedules.size());
    folds.folded.reserve(schedules.size());
    for (const ScheduleAndEfficiency& entry : schedules) {
        folds.bases.push_back(weekAt(*entry.schedule, entry.efficiency));
        folds.folded.push_back(folds.folded.empty() ? folds.bases.back()
                                                    : foldWeeks(*folds.folded.back(), *folds.bases.back(), combiner));
    }
    return folds;
}

WorkDayIterator::WorkDayIterator(int64_t firstDay, int64_t beyondDay, bool forward,
                                 CombiningExceptionDayIterator exceptions)
    : nextDayNumber_(firstDay),
      nextWeekday_(DateTime::weekday(nextDayNumber_)),
      endDayNumber_(beyondDay),
      weekdays_(exceptions.combinedWeek()),
      forward_(forward),
      emptyWeek_(hasNoWork(*weekdays_)),
      exceptions_(std::move(exceptions))
{
    hasNextException_ = exceptions_.pending(nextException_);
}

std::optional<std::pair<int64_t, WorkDay>> WorkDayIterator::next()
{
    int64_t day = 0;
    if (const WorkDay* workDay = advance(day))
        return std::optional<std::pair<int64_t, WorkDay>>(std::in_place, day, *workDay);
    return std::nullopt;
}

const WorkDay* WorkDayIterator::advanceToException(int64_t& dayNumber)
{
    int64_t day = nextDayNumber_;
    bool exception = false;
    if (emptyWeek_) {
        exception = hasNextException_ && (forward_ ? nextException_ < endDayNumber_ : nextException_ > endDayNumber_);
        day = exception ? nextException_ : (forward_ ? endDayNumber_ - 1 : endDayNumber_ + 1);
    } else {
        exception = hasNextException_ && nextException_ == day;
    }
    dayNumber = day;
    nextDayNumber_ = forward_ ? day + 1 : day - 1;
    nextWeekday_ = DateTime::weekday(nextDayNumber_);
    if (!exception)
        return &(*weekdays_)[static_cast<size_t>(DateTime::weekday(day))];
    const WorkDay& workDay = exceptions_.take(current_);
    hasNextException_ = exceptions_.pending(nextException_);
    return &workDay;
}

} // namespace zk
