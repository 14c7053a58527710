#include "Model/WorkTime/WeirdDay.h"

#include "Model/WorkTime/SortedRanges.h"
#include "Model/WorkTime/SystemDateExtensions.h"
#include "Model/WorkTime/WorkDay.h"
#include "Model/WorkTime/WorkSpan.h"
#include "Platform/Foundation/Calendar.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace zk {

namespace {

// Days on either side of the day the table is built.
constexpr int64_t tableReach = 7300;

struct TableState {
    std::mutex mutex;
    std::shared_ptr<const WeirdDayTable> table;
    uint64_t generation = 0;
};

TableState& tableState()
{
    static TableState state;
    return state;
}

// Seconds from the first instant of a day to the first instant of the next.
int64_t dayLength(int64_t day)
{
    const double seconds = dateWithDayNumber(day + 1).timeIntervalSinceDate(dateWithDayNumber(day));
    return static_cast<int64_t>(seconds);
}

} // namespace

// The days are found from the zone's exact offset transitions rather than by
// comparing the lengths of windows of days: two opposite changes a few weeks
// apart (as in zones that suspend daylight saving for a month) cancel out in
// any window that holds both. Each transition changes the length of its own
// day; the days beside it are checked too, for zones that skip or repeat a
// whole calendar day.
WeirdDayTable findWeirdDays(int64_t from, int64_t to)
{
    WeirdDayTable result;
    if (from >= to)
        return result;
    const Calendar& calendar = Calendar::cachedCalendar();
    const auto transitions = calendar.offsetTransitions(dateWithDayNumber(from - 1), dateWithDayNumber(to + 1));
    for (const OffsetTransition& transition : transitions) {
        const int64_t day = dayNumber(transition.date);
        for (int64_t d = day - 1; d <= day + 1; ++d) {
            if (d < from || d >= to)
                continue;
            if (!result.empty() && result.back().dayNumber >= d)
                continue;
            const int64_t length = dayLength(d);
            if (length != TimeOfDay::normalMax.t())
                result.push_back(WeirdDay{d, TimeOfDay(length)});
        }
    }
    return result;
}

std::shared_ptr<const WeirdDayTable> weirdDays()
{
    TableState& state = tableState();
    const uint64_t generation = Calendar::generation();
    std::lock_guard lock(state.mutex);
    if (!state.table || state.generation != generation) {
        const int64_t today = dayNumber(SystemDate::now());
        state.table = std::make_shared<const WeirdDayTable>(findWeirdDays(today - tableReach, today + tableReach));
        state.generation = generation;
    }
    return state.table;
}

std::optional<WeirdDay> weirdDay(int64_t atOrAfter)
{
    const auto table = weirdDays();
    const int64_t i = sortedInsertionIndex(*table, atOrAfter,
                                           [](const WeirdDay& w, int64_t day) { return w.dayNumber < day; });
    if (i >= static_cast<int64_t>(table->size()))
        return std::nullopt;
    return (*table)[static_cast<size_t>(i)];
}

// Wall-clock seconds on the day's date: a time that the clock change skips
// resolves to the first instant after the gap, a time that occurs twice to
// its later occurrence.
WorkSpan WorkSpan::mapped(int64_t toDay) const
{
    const Calendar& calendar = Calendar::cachedCalendar();
    const SystemDate midnight = dateWithDayNumber(toDay);
    const DateComponents date = calendar.components(midnight);
    const WallTimePolicy policy{SkippedWallTime::NextValidTime, RepeatedWallTime::Later};

    auto wallClock = [&](TimeOfDay t) {
        DateComponents c;
        c.year = date.year;
        c.month = date.month;
        c.day = date.day;
        c.hour = t.t() / 3600;
        c.minute = (t.t() % 3600) / 60;
        c.second = t.t() % 60;
        return calendar.dateFromComponents(c, policy);
    };

    const std::optional<SystemDate> startDate = wallClock(startTime_);
    std::optional<SystemDate> endDate;
    // 24:00 is the start of the next day, also where a clock change skips
    // that day's midnight, so a span to 24:00 ends at the day's length.
    if (endTime_ == TimeOfDay::normalMax) {
        endDate = dateWithDayNumber(toDay + 1);
    } else {
        endDate = wallClock(endTime_);
    }
    if (!startDate || !endDate)
        return *this;
    return WorkSpan(TimeOfDay(startDate->timeIntervalSinceDate(midnight)),
                    TimeOfDay(endDate->timeIntervalSinceDate(midnight)), Efficiency::standard);
}

WorkDay WorkDay::mapped(int64_t toDay, TimeOfDay dayLength) const
{
    WorkSpanList spans;
    for (const WorkSpan& s : spans_)
        spans.push_back(s.mapped(toDay));
    return WorkDay(std::move(spans), dayLength);
}

} // namespace zk
