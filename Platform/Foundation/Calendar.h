#pragma once
// The calendar of the model: always the proleptic Gregorian calendar (year 0
// exists, no switch in 1582), whatever calendar the user's locale prefers, so
// that day 0 of the model is 1 January 2001 everywhere. Only the time zone
// varies. Zone offsets come from the system time-zone database through
// Howard Hinnant's date/tz library.
//
// Units: instants are SystemDate (seconds since 2001-01-01 00:00:00 UTC);
// offsets are whole seconds east of UTC; a "local day" is a count of civil
// days since 1 January 2001 in the calendar's zone (day 0 = 2001-01-01).
//
// Supported instants: |seconds| <= maxSupportedSeconds (about 316,000 years
// either side of 2001). Inputs beyond that (and NaN, taken as 0) are clamped
// to it, so no conversion wraps or overflows.
//
// Wall times that a clock change skips or repeats are resolved by a
// WallTimePolicy: by default a skipped time moves forward by the length of
// the gap (2:30 in a gap 2:00-3:00 becomes 3:30) and a repeated time takes
// its earlier occurrence.
//
// A Calendar is an immutable value, cheap to copy (its zone table is shared),
// and safe to use from any thread.

#include "Platform/Foundation/DateComponents.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

enum class SkippedWallTime {
    MoveForwardByGap,  // 2:30 in a gap 2:00-3:00 becomes 3:30 (the default)
    NextValidTime,     // the first instant after the gap (3:00)
};

enum class RepeatedWallTime {
    Earlier,  // the first occurrence (the default)
    Later,    // the second occurrence
};

struct WallTimePolicy {
    SkippedWallTime skipped = SkippedWallTime::MoveForwardByGap;
    RepeatedWallTime repeated = RepeatedWallTime::Earlier;
};

// An instant at which the zone's UTC offset changes.
struct OffsetTransition {
    SystemDate date;        // first instant with offsetAfter
    int32_t offsetBefore;   // seconds east of UTC
    int32_t offsetAfter;

    friend bool operator==(const OffsetTransition&, const OffsetTransition&) = default;
};

class Calendar {
public:
    static constexpr double maxSupportedSeconds = 1e13;

    // A calendar in the named IANA zone ("Europe/Berlin", "UTC"). An unknown
    // name gives a calendar in UTC; ask isKnownTimeZone first to tell.
    explicit Calendar(std::string_view zoneName);

    static bool isKnownTimeZone(std::string_view ianaName);

    // The name of the user's zone: the TZ environment variable when it names
    // a known zone (an empty TZ means UTC), else the zone of /etc/localtime,
    // else "UTC".
    static std::string systemTimeZoneName();

    // The process's shared calendar, in the user's zone until
    // setCachedCalendarTimeZone changes it. Calendars handed out here are
    // never freed (one is kept per zone name), so the reference stays valid
    // for the life of the process, also across swaps.
    static const Calendar& cachedCalendar();
    // Swaps the shared calendar atomically for one in the named zone and
    // bumps generation(). Answers false, and changes nothing, for an unknown
    // zone. For tests, and for when the system zone changes.
    static bool setCachedCalendarTimeZone(std::string_view ianaName);
    // Counts swaps of the shared calendar; per-thread caches keyed on the
    // shared calendar compare it to know when to start afresh.
    static uint64_t generation();

    const std::string& timeZoneName() const;

    // The weekday that begins the user's week, 0 = Sunday ... 6 = Saturday,
    // from the LC_TIME locale; Sunday when the locale does not say.
    static int firstWeekday();

    // Offset of the zone from UTC at that instant, in seconds east of UTC.
    int32_t secondsFromGMT(SystemDate date) const;

    // Every instant in [from, to) at which the UTC offset changes, in order.
    // Changes of name or of daylight-saving flag alone are not listed. The
    // database lists changes up to 2037; the last offset holds after that.
    std::vector<OffsetTransition> offsetTransitions(SystemDate from, SystemDate to) const;

    // All fields of the date in this calendar: year, month, day, hour,
    // minute, second, nanosecond, weekday and weekOfMonth (the week of the
    // month, weeks starting on firstWeekday(), the week holding the 1st
    // being week 1).
    DateComponents components(SystemDate date) const;

    // The instant of the given wall-clock fields. Fields are normalised
    // leniently: month 13 is January of the next year, day 32 or day 0 or a
    // negative day counts on from the first of the month, hour 24 is 00:00
    // of the next day, and so on. Unset fields are year 2001, month 1, day 1
    // and 0 for the time fields; weekday and weekOfMonth are ignored.
    // nullopt when a field or the result lies outside the supported range.
    std::optional<SystemDate> dateFromComponents(const DateComponents& components,
                                                 WallTimePolicy policy = {}) const;

    // Adds the set fields to the date. Years and months move the wall-clock
    // date (a day past the end of the target month is pulled back to its
    // last day: 31 January + 1 month = 28 or 29 February); weekOfMonth (as a
    // count of weeks) and days then move the date by whole calendar days;
    // all keep the wall-clock time, resolved by the policy where the new
    // date skips or repeats it. Hours, minutes, seconds and nanoseconds are
    // then added as elapsed time. Results beyond the supported range are
    // clamped to it.
    SystemDate dateByAddingComponents(const DateComponents& components, SystemDate date,
                                      WallTimePolicy policy = {}) const;

    // The difference from `from` to `to` in the given units, largest unit
    // first: years and months as wall-clock months, weeks and days as
    // wall-clock days that can be added to `from` without passing `to`, then
    // the remaining elapsed time as hours, minutes, seconds and nanoseconds.
    // Only the asked units are set; every set field has the sign of
    // to - from (or is 0). What the smallest unit cannot hold is dropped.
    DateComponents componentsFrom(CalendarUnits units, SystemDate from, SystemDate to) const;

    // Civil day (0 = 2001-01-01) of the instant in this zone.
    int64_t localDay(SystemDate date) const;
    // Wall-clock seconds since the start of the instant's local civil day,
    // fraction kept; 0 <= result < 86400.
    double wallClockSecondsOfDay(SystemDate date) const;
    // The first instant of the local civil day (0 = 2001-01-01): its 00:00,
    // or, where a clock change skips midnight, the first instant after the
    // gap. A civil day that the zone skips entirely answers the first
    // instant of the next day that exists.
    SystemDate firstInstantOfLocalDay(int64_t localDay) const;

    // Days since 1 January 2001 of a proleptic Gregorian date, and back.
    static int64_t daysFromCivil(int64_t year, int64_t month, int64_t day);
    struct CivilDate {
        int64_t year;
        int64_t month;  // 1 ... 12
        int64_t day;    // 1 ... 31
    };
    static CivilDate civilFromDays(int64_t days);
    static int64_t daysInMonth(int64_t year, int64_t month);

    struct ZoneTable;

private:
    std::shared_ptr<const ZoneTable> table_;
};

} // namespace zk
