#pragma once
// Day numbers of instants: the model's conversions between SystemDate and
// (day number, time of day), in the shared calendar
// (Calendar::cachedCalendar()), usable from any thread.
//
// A day number counts wall-clock days of the shared calendar's zone from
// 1 January 2001 in the Gregorian calendar (day 0, a Monday), whatever
// calendar the user's locale prefers. It is the civil-day difference of the
// local date from 2001-01-01, so a day number maps to the first instant of
// its local day and back, also across clock changes; where a change skips
// midnight the day begins at the first instant after the gap (01:00).
//
// Day numbers are exact for every instant Calendar supports (about +-115
// million days); instants and day numbers beyond that are clamped to it, so
// nothing wraps or overflows. The model itself keeps to -730000 ... 730000.

#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>

namespace zk {

// This thread's conversion anchor: the local day of the last instant
// converted to a day number, so that further instants of the same day
// convert without calendar work. It only remembers results; every answer is
// the same with or without it. The anchor starts at day 0, moves only for
// day numbers >= -149999 (conversions far in the past leave it where the
// plan's dates are), and starts afresh when the shared calendar is swapped.
struct CachedDateAndDayNumber {
    std::optional<SystemDate> lastDate;  // first instant of the anchor day
    int64_t lastDayNumber = 0;
    SystemDate lastDateEnd;              // first instant of the following day
    uint64_t generation = 0;             // Calendar::generation() it belongs to
};

// This thread's anchor, created empty on first use.
CachedDateAndDayNumber& dateTimeCache();

int64_t dayNumber(SystemDate date);
// The first instant of the local day with that number.
SystemDate dateWithDayNumber(int64_t dayNumber);
// The first instant of the date's local day.
SystemDate dateWithBeginningOfDay(SystemDate date);
// Elapsed seconds since the beginning of the date's local day, fraction kept.
double timeIntervalSinceBeginningOfDay(SystemDate date);
SystemDate dateWithTimeIntervalSinceBeginningOfDay(SystemDate date, double seconds);
// 00:00 of the next local day (the next day's first instant where a clock
// change skips that midnight).
SystemDate dateWithBeginningOfNextDay(SystemDate date);
// The wall-clock time x seconds after midnight on the date's local day:
// hour = trunc(x / 3600), minute and second likewise truncated; hour 24 is
// 00:00 of the next day. A wall time that a clock change skips moves forward
// by the gap; a repeated one takes its earlier occurrence.
SystemDate dateWithTimeOnSameDay(SystemDate date, double seconds);
// Wall-clock hour * 3600 + minute * 60 + second of the date, whole seconds
// (the fraction dropped), 0 ... 86399.
double timeOfDay(SystemDate date);

} // namespace zk
