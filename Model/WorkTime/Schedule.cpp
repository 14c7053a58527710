#include "Model/WorkTime/Schedule.h"

#include "Model/WorkTime/DateTime.h"
#include "Model/WorkTime/SortedRanges.h"
#include "Model/WorkTime/WeirdDay.h"
#include "Platform/Foundation/Calendar.h"

#include <cassert>
#include <cmath>
#include <mutex>

namespace zk {

std::string ExceptionDay::debugDescription() const
{
    std::string text = "#";
    text += std::to_string(dayNumber_);
    text += ": ";
    text += workDay_.debugDescription();
    return text;
}

namespace {

// A shared snapshot per time zone: its clock-change days depend on the zone,
// so it is built again when Calendar::generation() moves.
class SharedSnapshot {
public:
    explicit SharedSnapshot(const WorkDay& (*weekday)(int)) : weekday_(weekday) {}

    Ref<Schedule> get()
    {
        const uint64_t generation = Calendar::generation();
        std::lock_guard lock(mutex_);
        if (!snapshot_ || generation != generation_) {
            auto s = make<Schedule>();
            for (int w = 0; w < 7; ++w)
                s->setWeekday(w, weekday_(w));
            s->finishBuilding();
            snapshot_ = s;
            generation_ = generation;
        }
        return snapshot_;
    }

private:
    const WorkDay& (*weekday_)(int);
    std::mutex mutex_;
    Ref<Schedule> snapshot_;
    uint64_t generation_ = 0;
};

const WorkDay& standardWeekday(int w)
{
    return w == 0 || w == 6 ? WorkDay::empty() : WorkDay::standard();
}

const WorkDay& allHoursWeekday(int)
{
    return WorkDay::allDay();
}

bool sameSpans(const WorkDay& a, const WorkDay& b)
{
    return a.spans() == b.spans();
}

} // namespace

Ref<Schedule> Schedule::standard()
{
    static SharedSnapshot shared(standardWeekday);
    return shared.get();
}

Ref<Schedule> Schedule::allHours()
{
    static SharedSnapshot shared(allHoursWeekday);
    return shared.get();
}

std::shared_ptr<const Schedule::Week> Schedule::actualWeekdays() const
{
    if (cachedActualWeekdays_)
        return cachedActualWeekdays_;
    auto week = std::make_shared<Week>();
    for (int w = 0; w < 7; ++w)
        (*week)[static_cast<size_t>(w)] = normalWorkDay(w);
    return week;
}

WorkDuration Schedule::weeklyWorkDuration() const
{
    if (cachedActualWeekdays_)
        return cachedWeeklyWorkDuration_;
    WorkDuration total;
    for (const WorkDay& day : *actualWeekdays())
        total += day.totalDuration();
    return total;
}

const WorkDay& Schedule::normalWorkDay(int weekday) const
{
    assert(weekday >= 0 && weekday < 7);
    const Schedule* s = this;
    while (s) {
        if (const auto& day = s->weekdays_[static_cast<size_t>(weekday)])
            return *day;
        s = s->parent_.get();
    }
    return WorkDay::empty();
}

int64_t Schedule::exceptionIndex(int64_t atOrAfter) const
{
    return sortedInsertionIndex(exceptions_, atOrAfter,
                                [](const ExceptionDay& e, int64_t day) { return e.dayNumber() < day; });
}

const WorkDay* Schedule::exceptionWorkDay(int64_t dayNumber) const
{
    const int64_t i = exceptionIndex(dayNumber);
    if (i < static_cast<int64_t>(exceptions_.size()) && exceptions_[static_cast<size_t>(i)].dayNumber() == dayNumber)
        return &exceptions_[static_cast<size_t>(i)].workDay();
    return nullptr;
}

int64_t Schedule::exceptionBound(int64_t from, bool forward) const
{
    const int64_t i = exceptionIndex(from);
    if (forward)
        return i < static_cast<int64_t>(exceptions_.size()) ? exceptions_[static_cast<size_t>(i)].dayNumber() : noEndDay;
    return i > 0 ? exceptions_[static_cast<size_t>(i - 1)].dayNumber() : noStartDay;
}

const WorkDay& Schedule::workDay(int64_t dayNumber) const
{
    if (const WorkDay* exception = exceptionWorkDay(dayNumber))
        return *exception;
    const int weekday = DateTime::weekday(dayNumber);
    if (cachedActualWeekdays_)
        return (*cachedActualWeekdays_)[static_cast<size_t>(weekday)];
    return normalWorkDay(weekday);
}

bool Schedule::hasHoursBetween(double start, double andEnd, int64_t onDayNumber) const
{
    return workDay(onDayNumber).hasWork(TimeOfDay(start), TimeOfDay(andEnd));
}

std::string Schedule::debugDescription() const
{
    std::string s;
    for (const ExceptionDay& e : exceptions_) {
        s += '\n';
        s += e.debugDescription();
    }
    return s;
}

void Schedule::setParent(Ref<Schedule> parent)
{
    parent_ = std::move(parent);
}

void Schedule::setWeekdays(WeekdayDefinitions weekdays)
{
    weekdays_ = std::move(weekdays);
    cachedActualWeekdays_.reset();
    cachedWeeklyWorkDuration_ = WorkDuration(0);
}

void Schedule::setWeekday(int weekday, std::optional<WorkDay> day)
{
    assert(weekday >= 0 && weekday < 7);
    weekdays_[static_cast<size_t>(weekday)] = std::move(day);
    cachedActualWeekdays_.reset();
    cachedWeeklyWorkDuration_ = WorkDuration(0);
}

void Schedule::finishBuilding()
{
    if (!cachedActualWeekdays_) {
        cachedActualWeekdays_ = actualWeekdays();
        WorkDuration total;
        for (const WorkDay& day : *cachedActualWeekdays_)
            total += day.totalDuration();
        cachedWeeklyWorkDuration_ = total;
    }
    const auto table = weirdDays();
    for (const WeirdDay& weird : *table) {
        const WorkDay& base = (*cachedActualWeekdays_)[static_cast<size_t>(DateTime::weekday(weird.dayNumber))];
        if (!base.hasSpans())
            continue;
        WorkDay mapped = base.mapped(weird.dayNumber, weird.endOfDay);
        if (sameSpans(mapped, base))
            continue;
        ExceptionDay exception(weird.dayNumber, std::move(mapped));
        const int64_t at = exceptionIndex(weird.dayNumber);
        exceptions_.insert(exceptions_.begin() + at, std::move(exception));
    }
}

void Schedule::applyWindow(int64_t onDay, TimeOfDay start, TimeOfDay end, bool overtime)
{
    TimeOfDay s = start;
    TimeOfDay e = end;
    if (auto weird = weirdDay(onDay); weird && weird->dayNumber == onDay) {
        const WorkSpan mapped = WorkSpan(start, end).mapped(onDay);
        s = mapped.startTime();
        e = mapped.endTime();
    }
    const WorkDay& normal = normalWorkDay(DateTime::weekday(onDay));
    const int64_t at = exceptionIndex(onDay);
    const bool hasException =
        at < static_cast<int64_t>(exceptions_.size()) && exceptions_[static_cast<size_t>(at)].dayNumber() == onDay;
    const WorkDay& base = hasException ? exceptions_[static_cast<size_t>(at)].workDay() : normal;

    WorkDay changed = base;
    if (overtime)
        changed.merge(s, e, Efficiency::standard);
    else
        changed.subtract(s, e);
    if (sameSpans(changed, base))
        return;
    if (hasException) {
        if (sameSpans(changed, normal))
            exceptions_.erase(exceptions_.begin() + at);
        else
            exceptions_[static_cast<size_t>(at)] = ExceptionDay(onDay, std::move(changed));
        return;
    }
    exceptions_.insert(exceptions_.begin() + at, ExceptionDay(onDay, std::move(changed)));
}

} // namespace zk
