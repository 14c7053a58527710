#pragma once
// Clock-change days: the days on which the local clock is put forward or back,
// so that a day is not 86400 seconds long and the wall-clock hours of a normal
// work day fall at other elapsed seconds. One process-wide table covers the
// days from 7300 before to 7299 after the day it is built; it is built on
// first use from the time zone's exact offset transitions, and built again
// when the calendar's time zone is switched.

#include "Model/WorkTime/TimeOfDay.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zk {

struct WeirdDay {
    int64_t dayNumber = 0;
    // The day's length from its midnight to the next day's midnight: 82800
    // for a day that loses an hour, 90000 for one that gains one; never 86400.
    TimeOfDay endOfDay;

    friend bool operator==(const WeirdDay&, const WeirdDay&) = default;
    friend bool operator<(const WeirdDay& a, const WeirdDay& b) { return a.dayNumber < b.dayNumber; }
};

using WeirdDayTable = std::vector<WeirdDay>;

// The table for the calendar's current time zone, ascending by day, without
// duplicates. A reader keeps the table it got even if the zone is switched
// meanwhile.
std::shared_ptr<const WeirdDayTable> weirdDays();

// The clock-change days from `from` (inclusive) to `to` (exclusive), in the
// calendar's current time zone, ascending.
WeirdDayTable findWeirdDays(int64_t from, int64_t to);

// The first entry of the table at or after a day, or none. Callers compare its
// day number with their own: a later entry means their day has no change.
std::optional<WeirdDay> weirdDay(int64_t atOrAfter);

} // namespace zk
