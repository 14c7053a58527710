#include "Model/WorkTime/ZKDateTime.h"

#include "Model/WorkTime/SystemDateExtensions.h"
#include "Platform/Foundation/DateFormatter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace zk {

// --- Dates

ZKDateTime::ZKDateTime(SystemDate date)
{
    nsDate_.store(date.timeIntervalSinceReferenceDate, std::memory_order_relaxed);
    known_.store(HasDate, std::memory_order_release);
}

ZKDateTime::ZKDateTime(int64_t dayNumber, double timeOfDay)
{
    // -1.0 is the marker of a time not yet computed; a date made from a day
    // number with it has no system date to take a time from and starts its
    // day. A time that is not a number would make compare() meaningless.
    if (timeOfDay == -1.0 || !std::isfinite(timeOfDay))
        timeOfDay = 0;
    dayNumber_.store(dayNumber, std::memory_order_relaxed);
    timeOfDay_.store(timeOfDay, std::memory_order_relaxed);
    known_.store(HasDayNumber | HasTimeOfDay, std::memory_order_release);
}

ZKDateTime::ZKDateTime(SystemDate date, int64_t dayNumber, double timeOfDay)
{
    nsDate_.store(date.timeIntervalSinceReferenceDate, std::memory_order_relaxed);
    dayNumber_.store(dayNumber, std::memory_order_relaxed);
    timeOfDay_.store(timeOfDay, std::memory_order_relaxed);
    known_.store(HasDate | HasDayNumber | HasTimeOfDay, std::memory_order_release);
}

Ref<ZKDateTime> ZKDateTime::today() { return make<ZKDateTime>(SystemDate::now()); }

Ref<ZKDateTime> ZKDateTime::distantPast()
{
    static const Ref<ZKDateTime> date = make<ZKDateTime>(-730000, 0.0);
    return date;
}

Ref<ZKDateTime> ZKDateTime::distantFuture()
{
    static const Ref<ZKDateTime> date = make<ZKDateTime>(730000, 0.0);
    return date;
}

Ref<ZKDateTime> ZKDateTime::earlierDate(const Ref<ZKDateTime>& a, const Ref<ZKDateTime>& b)
{
    if (a && b)
        return a->earlierDate(b);
    return a ? a : b;
}

Ref<ZKDateTime> ZKDateTime::laterDate(const Ref<ZKDateTime>& a, const Ref<ZKDateTime>& b)
{
    if (a && b)
        return a->laterDate(b);
    return a ? a : b;
}

int64_t ZKDateTime::weekdayForDayNumber(int64_t dayNumber)
{
    int64_t r = (dayNumber % 7 + 1) % 7;  // (n + 1) mod 7 without overflow at the int64 ends
    return r < 0 ? r + 7 : r;
}

int64_t ZKDateTime::dayNumber() const
{
    if (known_.load(std::memory_order_acquire) & HasDayNumber)
        return dayNumber_.load(std::memory_order_relaxed);
    const int64_t n = zk::dayNumber(nsDate());
    dayNumber_.store(n, std::memory_order_relaxed);
    known_.fetch_or(HasDayNumber, std::memory_order_release);
    return n;
}

double ZKDateTime::timeOfDay() const
{
    if (known_.load(std::memory_order_acquire) & HasTimeOfDay)
        return timeOfDay_.load(std::memory_order_relaxed);
    const double t = zk::timeOfDay(nsDate());
    timeOfDay_.store(t, std::memory_order_relaxed);
    known_.fetch_or(HasTimeOfDay, std::memory_order_release);
    return t;
}

SystemDate ZKDateTime::nsDate() const
{
    if (known_.load(std::memory_order_acquire) & HasDate)
        return SystemDate(nsDate_.load(std::memory_order_relaxed));
    // Made from numbers: both are known.
    const SystemDate date = zk::dateWithTimeOnSameDay(dateWithDayNumber(dayNumber()), timeOfDay());
    nsDate_.store(date.timeIntervalSinceReferenceDate, std::memory_order_relaxed);
    known_.fetch_or(HasDate, std::memory_order_release);
    return date;
}

int64_t ZKDateTime::weekday() const { return weekdayForDayNumber(dayNumber()); }

namespace {

// floor(x) as an integer, bounded so that huge times of day stay defined.
int64_t floorToInteger(double x)
{
    constexpr double bound = 9e15;
    return int64_t(std::floor(std::clamp(x, -bound, bound)));
}

} // namespace

int64_t ZKDateTime::hour() const
{
    // Kept within 32 bits as the hour field of a date is.
    const int64_t h = floorToInteger(timeOfDay() / 3600);
    return std::clamp<int64_t>(h, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

int64_t ZKDateTime::minute() const
{
    const double t = timeOfDay();
    return int64_t(std::trunc((t - double(floorToInteger(t / 3600)) * 3600) / 60));
}

int64_t ZKDateTime::second() const
{
    const double t = timeOfDay();
    return int64_t(std::trunc(t - double(floorToInteger(t / 60)) * 60));
}

Ref<ZKDateTime> ZKDateTime::dateWithTimeOnSameDay(double timeOfDay) const
{
    if (timeOfDay == this->timeOfDay())
        return self();
    return make<ZKDateTime>(dayNumber(), timeOfDay);
}

Ref<ZKDateTime> ZKDateTime::dateByAddingDays(int64_t days) const
{
    return make<ZKDateTime>(dayNumber() + days, timeOfDay());
}

Ref<ZKDateTime> ZKDateTime::dateByAddingTimeInterval(double seconds) const
{
    return make<ZKDateTime>(nsDate().dateByAddingTimeInterval(seconds));
}

Ref<ZKDateTime> ZKDateTime::dateWithBeginningOfNextDay() const { return make<ZKDateTime>(dayNumber() + 1, 0.0); }

Ref<ZKDateTime> ZKDateTime::dateWithEndOfPreviousDay() const { return make<ZKDateTime>(dayNumber() - 1, 86400.0); }

int ZKDateTime::compare(const ZKDateTime& other) const
{
    const int64_t a = dayNumber();
    const int64_t b = other.dayNumber();
    if (a != b)
        return a < b ? -1 : 1;
    const double delta = timeOfDay() - other.timeOfDay();
    if (std::fabs(delta) < 1.0)
        return 0;
    return delta < 0 ? -1 : 1;
}

int ZKDateTime::reverseCompare(const ZKDateTime& other) const { return -compare(other); }

bool ZKDateTime::isEqual(const RefCounted* other) const
{
    const auto* date = dynamic_cast<const ZKDateTime*>(other);
    return date && compare(*date) == 0;
}

bool ZKDateTime::isEqualToDate(const ZKDateTime* other) const { return other && compare(*other) == 0; }

Ref<ZKDateTime> ZKDateTime::earlierDate(const Ref<ZKDateTime>& other) const
{
    if (other && compare(*other) == 1)
        return other;
    return self();
}

Ref<ZKDateTime> ZKDateTime::laterDate(const Ref<ZKDateTime>& other) const
{
    if (other && compare(*other) == -1)
        return other;
    return self();
}

bool ZKDateTime::isEarlierThanDate(const ZKDateTime& other) const { return compare(other) == -1; }

bool ZKDateTime::isLaterThanDate(const ZKDateTime& other) const { return compare(other) == 1; }

size_t ZKDateTime::hash() const { return std::hash<int64_t>()(dayNumber()); }

std::string ZKDateTime::description() const { return systemDateDescription(nsDate()); }

bool ZKDateTimeOrder::operator()(const ZKDateTime& a, const ZKDateTime& b) const
{
    const int64_t da = a.dayNumber();
    const int64_t db = b.dayNumber();
    if (da != db)
        return da < db;
    return a.timeOfDay() < b.timeOfDay();
}

} // namespace zk
