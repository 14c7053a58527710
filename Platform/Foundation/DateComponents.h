#pragma once
// Calendar fields of a date, each optional: what Calendar splits a date
// into, composes a date from, adds to a date, or answers as a difference.

#include <cstdint>
#include <optional>

namespace zk {

struct DateComponents {
    std::optional<int64_t> year;
    std::optional<int64_t> month;        // 1 ... 12 when split from a date
    std::optional<int64_t> day;          // day of the month, 1 ... 31
    std::optional<int64_t> hour;         // wall clock, 0 ... 23
    std::optional<int64_t> minute;
    std::optional<int64_t> second;
    std::optional<int64_t> nanosecond;   // fraction of the second
    std::optional<int64_t> weekday;      // 0 = Sunday ... 6 = Saturday
    // Week of the month (1-based) when split from a date; a count of weeks
    // when added to a date or answered as a difference.
    std::optional<int64_t> weekOfMonth;

    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

// Units of a difference (Calendar::componentsFrom); combine with |.
enum CalendarUnit : unsigned {
    CalendarUnitYear = 1u << 0,
    CalendarUnitMonth = 1u << 1,
    CalendarUnitWeekOfMonth = 1u << 2,
    CalendarUnitDay = 1u << 3,
    CalendarUnitHour = 1u << 4,
    CalendarUnitMinute = 1u << 5,
    CalendarUnitSecond = 1u << 6,
    CalendarUnitNanosecond = 1u << 7,
};
using CalendarUnits = unsigned;

} // namespace zk
