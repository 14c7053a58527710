#include "Model/WorkTime/SystemDateExtensions.h"

#include "Platform/Foundation/Calendar.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

// Day numbers below this never move the anchor, so converting the distant
// past does not pull it away from the plan's dates.
constexpr int64_t kLowestAnchorDayNumber = -149999;

// The anchor of this thread for the given shared calendar: reset when the
// calendar was swapped, and set to day 0 when empty. The generation must be
// read before the calendar: a swap in between then only tags the anchor with
// an old generation, so it resets once more on the next call, whereas the
// other order could tag an anchor of the old calendar as current.
CachedDateAndDayNumber& currentAnchor(uint64_t generation, const Calendar& calendar)
{
    CachedDateAndDayNumber& cache = dateTimeCache();
    if (!cache.lastDate || cache.generation != generation) {
        cache.generation = generation;
        cache.lastDayNumber = 0;
        cache.lastDate = calendar.firstInstantOfLocalDay(0);
        cache.lastDateEnd = calendar.firstInstantOfLocalDay(1);
    }
    return cache;
}

} // namespace

CachedDateAndDayNumber& dateTimeCache()
{
    thread_local CachedDateAndDayNumber cache;
    return cache;
}

int64_t dayNumber(SystemDate date)
{
    const uint64_t generation = Calendar::generation();
    const Calendar& calendar = Calendar::cachedCalendar();
    CachedDateAndDayNumber& cache = currentAnchor(generation, calendar);
    if (*cache.lastDate <= date && date < cache.lastDateEnd)
        return cache.lastDayNumber;
    const int64_t n = calendar.localDay(date);
    if (n >= kLowestAnchorDayNumber) {
        cache.lastDayNumber = n;
        cache.lastDate = calendar.firstInstantOfLocalDay(n);
        cache.lastDateEnd = calendar.firstInstantOfLocalDay(n + 1);
    }
    return n;
}

SystemDate dateWithDayNumber(int64_t dayNumber)
{
    const uint64_t generation = Calendar::generation();
    const Calendar& calendar = Calendar::cachedCalendar();
    const CachedDateAndDayNumber& cache = currentAnchor(generation, calendar);
    if (dayNumber == cache.lastDayNumber)
        return *cache.lastDate;
    return calendar.firstInstantOfLocalDay(dayNumber);
}

SystemDate dateWithBeginningOfDay(SystemDate date)
{
    return dateWithDayNumber(dayNumber(date));
}

double timeIntervalSinceBeginningOfDay(SystemDate date)
{
    return date.timeIntervalSinceDate(dateWithBeginningOfDay(date));
}

SystemDate dateWithTimeIntervalSinceBeginningOfDay(SystemDate date, double seconds)
{
    return dateWithBeginningOfDay(date).dateByAddingTimeInterval(seconds);
}

SystemDate dateWithBeginningOfNextDay(SystemDate date)
{
    return dateWithDayNumber(dayNumber(date) + 1);
}

SystemDate dateWithTimeOnSameDay(SystemDate date, double seconds)
{
    const Calendar& calendar = Calendar::cachedCalendar();
    const int64_t day = calendar.localDay(date);
    const Calendar::CivilDate civil = Calendar::civilFromDays(day);
    // Truncation toward zero as for the wall-clock fields; non-finite or huge
    // arguments are bounded so the conversions stay defined.
    const double x = std::isfinite(seconds) ? std::clamp(seconds, -1e12, 1e12) : 0.0;
    const int64_t hour = int64_t(std::trunc(x / 3600));
    const int64_t minute = int64_t(std::trunc((x - 3600.0 * double(hour)) / 60));
    const int64_t second = int64_t(std::trunc(x - 3600.0 * double(hour) - 60.0 * double(minute)));
    DateComponents c;
    c.year = civil.year;
    c.month = civil.month;
    c.day = civil.day;
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    if (auto result = calendar.dateFromComponents(c))
        return *result;
    return calendar.firstInstantOfLocalDay(day);
}

double timeOfDay(SystemDate date)
{
    return std::floor(Calendar::cachedCalendar().wallClockSecondsOfDay(date));
}

} // namespace zk
