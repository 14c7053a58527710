#pragma once
// The hour and the dates that the plan tests write their cases in.

#include "Model/WorkTime/ZKDateTime.h"

#include <cstdint>

namespace zk::test {

// Seconds in an hour.
constexpr double hour = 3600;
// Seconds of work in a standard working day.
constexpr double workingDay = 8 * hour;

// The date `hours` hours into day `day` (day 0 is Monday, 1 January 2001).
inline Ref<ZKDateTime> at(int64_t day, double hours)
{
    return make<ZKDateTime>(day, hours * hour);
}

} // namespace zk::test
