#pragma once
// An amount of calendar time: independent counts of years, months, weeks,
// days, hours, minutes and seconds, counted around the clock. Nothing
// normalises the counts: 90 minutes stay 90 minutes, and a month is a
// calendar month wherever it is added.

#include <cstdint>
#include <optional>
#include <string>

namespace zk {

struct DateComponents;

struct ElapsedDuration {
    int64_t years = 0;
    int64_t months = 0;
    int64_t weeks = 0;
    int64_t days = 0;
    int64_t hours = 0;
    int64_t minutes = 0;
    int64_t seconds = 0;

    static constexpr ElapsedDuration zero() { return {}; }

    // Seconds of the hours, minutes and seconds; absent when any unit of a
    // day or more is set (those have no fixed length), or when the seconds
    // do not fit 64 bits.
    std::optional<int64_t> asWorkSeconds() const;
    // No calendar units and no time: the hours, minutes and seconds may be
    // set as long as they add up to 0.
    bool isEmpty() const;
    // The counts as calendar components (week as week of month); the
    // scheduling engine adds them to a date with the user's calendar.
    DateComponents asDateComponents() const;
    // "ElapsedDuration(years: Y, months: M, ...)", for debugging.
    std::string description() const;

    friend bool operator==(const ElapsedDuration&, const ElapsedDuration&) = default;
    // Lexicographic from years down to seconds.
    friend bool operator<(const ElapsedDuration& a, const ElapsedDuration& b);
    // Field by field; overflow of 64 bits stops the program.
    friend ElapsedDuration operator+(const ElapsedDuration& a, const ElapsedDuration& b);
    friend ElapsedDuration operator-(const ElapsedDuration& a, const ElapsedDuration& b);
};

} // namespace zk
