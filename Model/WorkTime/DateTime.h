#pragma once
// A day number with a time of day in whole seconds: the date form used inside
// the work-time calculations. Day 0 is 1 January 2001 in the user's calendar,
// a Monday; day numbers stay within -730000 ... 730000. Converts to and from
// ZKDateTime and system dates at the edges of the calculations.

#include "Model/WorkTime/TimeOfDay.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"

#include <compare>
#include <cstdint>
#include <string>

namespace zk {

class ZKDateTime;

class DateTime {
public:
    constexpr DateTime() = default;
    constexpr DateTime(int64_t dayNumber, int64_t seconds) : dayNumber_(dayNumber), timeOfDay_(seconds) {}
    constexpr DateTime(int64_t dayNumber, TimeOfDay timeOfDay) : dayNumber_(dayNumber), timeOfDay_(timeOfDay) {}
    // The day number and time of day of an instant, the time truncated to
    // whole seconds.
    explicit DateTime(SystemDate nsDate);
    // The day number and time of day of a model date, the time truncated to
    // whole seconds.
    explicit DateTime(const ZKDateTime& date);

    static const DateTime distantPast;    // day -730000 at 0
    static const DateTime distantFuture;  // day 730000 at 0

    static DateTime today();

    constexpr int64_t dayNumber() const { return dayNumber_; }
    constexpr TimeOfDay timeOfDay() const { return timeOfDay_; }

    SystemDate toNSDate() const;
    Ref<ZKDateTime> toZKDateTime() const;
    // Midnight at the start of a day.
    static SystemDate date(int64_t dayNumber);

    // 0 Sunday, 1 Monday ... 6 Saturday, also for negative day numbers.
    constexpr int weekday() const { return weekday(dayNumber_); }
    static constexpr int weekday(int64_t ofDay)
    {
        const int64_t w = (ofDay + 1) % 7;
        return static_cast<int>(w < 0 ? w + 7 : w);
    }

    constexpr int64_t hour() const { return timeOfDay_.hour(); }
    constexpr int64_t minute() const { return timeOfDay_.minute(); }
    constexpr int64_t second() const { return timeOfDay_.second(); }

    // "6574@08:30:00"
    std::string debugDescription() const;

    friend constexpr bool operator==(DateTime a, DateTime b) = default;
    friend constexpr auto operator<=>(DateTime a, DateTime b)
    {
        if (auto c = a.dayNumber_ <=> b.dayNumber_; c != 0)
            return c;
        return a.timeOfDay_ <=> b.timeOfDay_;
    }

private:
    int64_t dayNumber_ = 0;
    TimeOfDay timeOfDay_;
};

inline constexpr DateTime DateTime::distantPast{-730000, int64_t{0}};
inline constexpr DateTime DateTime::distantFuture{730000, int64_t{0}};

} // namespace zk
