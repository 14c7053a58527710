#include "Model/WorkDayIterator.h"

#include "Model/DateTime.h"
#include "Model/SortedRanges.h"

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
        (*applied)[w] = (*week)[w].applyingEfficiency(efficiency);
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

struct CombinedRange {
    int64_t startDay = Schedule::noStartDay;
    int64_t endDay = Schedule::noEndDay;
};

CombinedRange combinedRange(const std::vector<ScheduleAndEfficiency>& schedules)
{
    assert(!schedules.empty());
    CombinedRange range;
    for (const ScheduleAndEfficiency& entry : schedules) {
        range.startDay = std::max(range.startDay, entry.schedule->startDay());
        range.endDay = std::min(range.endDay, entry.schedule->endDay());
    }
    return range;
}

ExceptionDayIterator combiningSource(const std::vector<ScheduleAndEfficiency>& schedules, int64_t dayNumber,
                                     bool forward, WorkDayCombiner combiner)
{
    std::vector<GeneratorState> states;
    states.reserve(schedules.size());
    for (const ScheduleAndEfficiency& entry : schedules)
        states.push_back(GeneratorState{weekAt(*entry.schedule, entry.efficiency),
                                        exceptionSource(entry.schedule, entry.efficiency, dayNumber, forward),
                                        std::nullopt});
    return CombiningExceptionDayIterator(std::move(states), forward, combiner);
}

std::shared_ptr<const Schedule::Week> combinedWeek(const std::vector<ScheduleAndEfficiency>& schedules,
                                                   WorkDayCombiner combiner)
{
    std::shared_ptr<const Schedule::Week> first = weekAt(*schedules.front().schedule, schedules.front().efficiency);
    if (schedules.size() == 1)
        return first;
    auto week = std::make_shared<Schedule::Week>(*first);
    for (size_t i = 1; i < schedules.size(); ++i) {
        const auto other = weekAt(*schedules[i].schedule, schedules[i].efficiency);
        for (size_t w = 0; w < 7; ++w)
            (*week)[w] = combiner((*week)[w], (*other)[w]);
    }
    return week;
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

std::optional<ExceptionDay> BackwardScheduleExceptionDayIterator::next()
{
    if (index_ < 0)
        return std::nullopt;
    const ExceptionDay& e = schedule_->exceptions()[static_cast<size_t>(index_--)];
    return ExceptionDay(e.dayNumber(), e.workDay().applyingEfficiency(efficiency_));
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

CombiningExceptionDayIterator::CombiningExceptionDayIterator(std::vector<GeneratorState> states, bool forward,
                                                             WorkDayCombiner combiner)
    : states_(std::move(states)), forward_(forward), combiner_(combiner)
{
    for (GeneratorState& state : states_)
        state.next = state.exceptions.next();
}

std::optional<ExceptionDay> CombiningExceptionDayIterator::next()
{
    const int64_t none = forward_ ? Schedule::noEndDay : Schedule::noStartDay;
    int64_t day = none;
    for (const GeneratorState& state : states_) {
        if (!state.next)
            continue;
        day = forward_ ? std::min(day, state.next->dayNumber()) : std::max(day, state.next->dayNumber());
    }
    if (day == none)
        return std::nullopt;

    // Fold first, reading each state's day in place; then move on the
    // sources whose exception was used.
    const size_t weekday = static_cast<size_t>(DateTime::weekday(day));
    auto dayOf = [&](const GeneratorState& state) -> const WorkDay& {
        return state.next && state.next->dayNumber() == day ? state.next->workDay() : (*state.base)[weekday];
    };
    WorkDay result = dayOf(states_.front());
    for (size_t i = 1; i < states_.size(); ++i)
        result = combiner_(result, dayOf(states_[i]));
    for (GeneratorState& state : states_)
        if (state.next && state.next->dayNumber() == day)
            state.next = state.exceptions.next();
    return ExceptionDay(day, std::move(result));
}

std::optional<ExceptionDay> ExceptionDayIterator::next()
{
    return std::visit([](auto& source) { return source.next(); }, source_);
}

// WorkDayIterator

WorkDayIterator::WorkDayIterator(const Ref<const Schedule>& schedule, int64_t dayNumber, bool forward,
                                 Efficiency efficiency)
    : nextDayNumber_(firstDay(dayNumber, schedule->startDay(), schedule->endDay(), forward)),
      exceptions_(exceptionSource(schedule, efficiency, nextDayNumber_, forward)),
      forward_(forward),
      weekdays_(weekAt(*schedule, efficiency)),
      emptyWeek_(schedule->weeklyWorkDuration().isEmpty()),
      endDayNumber_(beyondDay(schedule->startDay(), schedule->endDay(), forward)),
      nextWeekday_(DateTime::weekday(nextDayNumber_))
{
    nextException_ = exceptions_.next();
}

WorkDayIterator::WorkDayIterator(const std::vector<ScheduleAndEfficiency>& schedules, int64_t dayNumber,
                                 bool forward, WorkDayCombiner combiner)
    : nextDayNumber_(firstDay(dayNumber, combinedRange(schedules).startDay, combinedRange(schedules).endDay, forward)),
      exceptions_(combiningSource(schedules, nextDayNumber_, forward, combiner)),
      forward_(forward),
      weekdays_(combinedWeek(schedules, combiner)),
      emptyWeek_(std::none_of(weekdays_->begin(), weekdays_->end(), [](const WorkDay& d) { return d.hasSpans(); })),
      endDayNumber_(beyondDay(combinedRange(schedules).startDay, combinedRange(schedules).endDay, forward)),
      nextWeekday_(DateTime::weekday(nextDayNumber_))
{
    nextException_ = exceptions_.next();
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
        exception = nextException_ && (forward_ ? nextException_->dayNumber() < endDayNumber_
                                                : nextException_->dayNumber() > endDayNumber_);
        day = exception ? nextException_->dayNumber() : (forward_ ? endDayNumber_ - 1 : endDayNumber_ + 1);
    } else {
        exception = nextException_ && nextException_->dayNumber() == day;
    }
    dayNumber = day;
    nextDayNumber_ = forward_ ? day + 1 : day - 1;
    nextWeekday_ = DateTime::weekday(nextDayNumber_);
    if (!exception)
        return &(*weekdays_)[static_cast<size_t>(DateTime::weekday(day))];
    current_ = nextException_->workDay();
    nextException_ = exceptions_.next();
    return &current_;
}

} // namespace zk
