#include "Model/WorkTime/ElapsedDuration.h"

#include "Platform/Foundation/DateComponents.h"

#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace zk {

namespace {

[[noreturn]] void stopOnElapsedOverflow(const char* operation)
{
    std::fprintf(stderr, "ElapsedDuration: 64-bit overflow in %s\n", operation);
    std::abort();
}

int64_t checkedAdd(int64_t a, int64_t b, const char* operation)
{
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        stopOnElapsedOverflow(operation);
    return r;
}

int64_t checkedSub(int64_t a, int64_t b, const char* operation)
{
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r))
        stopOnElapsedOverflow(operation);
    return r;
}

// The time part in 128 bits, so that any counts add up without wrapping.
__extension__ typedef __int128 Int128;

Int128 timeSeconds(const ElapsedDuration& e)
{
    return Int128(e.hours) * 3600 + Int128(e.minutes) * 60 + Int128(e.seconds);
}

bool hasCalendarUnits(const ElapsedDuration& e)
{
    return e.years != 0 || e.months != 0 || e.weeks != 0 || e.days != 0;
}

auto fields(const ElapsedDuration& e)
{
    return std::tie(e.years, e.months, e.weeks, e.days, e.hours, e.minutes, e.seconds);
}

} // namespace

std::optional<int64_t> ElapsedDuration::asWorkSeconds() const
{
    if (hasCalendarUnits(*this))
        return std::nullopt;
    const Int128 s = timeSeconds(*this);
    if (s < INT64_MIN || s > INT64_MAX)
        return std::nullopt;
    return int64_t(s);
}

bool ElapsedDuration::isEmpty() const
{
    return !hasCalendarUnits(*this) && timeSeconds(*this) == 0;
}

DateComponents ElapsedDuration::asDateComponents() const
{
    DateComponents c;
    c.year = years;
    c.month = months;
    c.weekOfMonth = weeks;
    c.day = days;
    c.hour = hours;
    c.minute = minutes;
    c.second = seconds;
    return c;
}

std::string ElapsedDuration::description() const
{
    return "ElapsedDuration(years: " + std::to_string(years) + ", months: " + std::to_string(months) +
           ", weeks: " + std::to_string(weeks) + ", days: " + std::to_string(days) +
           ", hours: " + std::to_string(hours) + ", minutes: " + std::to_string(minutes) +
           ", seconds: " + std::to_string(seconds) + ")";
}

bool operator<(const ElapsedDuration& a, const ElapsedDuration& b)
{
    return fields(a) < fields(b);
}

ElapsedDuration operator+(const ElapsedDuration& a, const ElapsedDuration& b)
{
    const char* op = "addition";
    return {checkedAdd(a.years, b.years, op),     checkedAdd(a.months, b.months, op),
            checkedAdd(a.weeks, b.weeks, op),     checkedAdd(a.days, b.days, op),
            checkedAdd(a.hours, b.hours, op),     checkedAdd(a.minutes, b.minutes, op),
            checkedAdd(a.seconds, b.seconds, op)};
}

ElapsedDuration operator-(const ElapsedDuration& a, const ElapsedDuration& b)
{
    const char* op = "subtraction";
    return {checkedSub(a.years, b.years, op),     checkedSub(a.months, b.months, op),
            checkedSub(a.weeks, b.weeks, op),     checkedSub(a.days, b.days, op),
            checkedSub(a.hours, b.hours, op),     checkedSub(a.minutes, b.minutes, op),
            checkedSub(a.seconds, b.seconds, op)};
}

} // namespace zk
