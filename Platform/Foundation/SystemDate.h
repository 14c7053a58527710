#pragma once
// An absolute instant: seconds since 1 January 2001 00:00:00 UTC, the
// platform's reference date. Calendar arithmetic on it lives in Calendar.h.

#include <compare>

namespace zk {

struct SystemDate {
    double timeIntervalSinceReferenceDate = 0;

    constexpr SystemDate() = default;
    constexpr explicit SystemDate(double seconds) : timeIntervalSinceReferenceDate(seconds) {}

    // Seconds between 1970-01-01 and 2001-01-01.
    static constexpr double unixEpochOffset = 978307200.0;

    static SystemDate now();
    static constexpr SystemDate fromUnixTime(double seconds) { return SystemDate(seconds - unixEpochOffset); }
    constexpr double unixTime() const { return timeIntervalSinceReferenceDate + unixEpochOffset; }

    constexpr SystemDate dateByAddingTimeInterval(double seconds) const
    {
        return SystemDate(timeIntervalSinceReferenceDate + seconds);
    }
    constexpr double timeIntervalSinceDate(SystemDate other) const
    {
        return timeIntervalSinceReferenceDate - other.timeIntervalSinceReferenceDate;
    }

    friend constexpr auto operator<=>(SystemDate, SystemDate) = default;
};

} // namespace zk
