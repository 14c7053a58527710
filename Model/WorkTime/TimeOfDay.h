#pragma once
// A time of day in whole seconds since local midnight. On a day on which the
// clocks change, seconds are elapsed seconds, so a day can run to 82800 or
// 90000. Nothing clamps a time to a day: arithmetic may leave 0...90000.

#include "Model/WorkTime/WorkDuration.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <compare>
#include <concepts>
#include <cstdint>
#include <string>

namespace zk {

class TimeOfDay {
public:
    constexpr TimeOfDay() = default;
    template <std::integral I>
    constexpr explicit TimeOfDay(I seconds) : t_(static_cast<int64_t>(seconds)) {}
    // Truncates toward zero; a value that is not finite or does not fit in
    // 64 bits is a programming error.
    explicit TimeOfDay(double seconds) : t_(truncatedSeconds(seconds)) {}
    // No range check: hour 25 gives 90000, negative parts are allowed.
    constexpr TimeOfDay(int64_t hour, int64_t minute, int64_t second)
        : t_(hour * 3600 + minute * 60 + second) {}

    static const TimeOfDay min;        // 0, midnight at the start of a day
    static const TimeOfDay normalMax;  // 86400, the end of an ordinary day
    static const TimeOfDay max;        // 90000, later than the end of any day

    constexpr int64_t t() const { return t_; }
    constexpr int64_t hour() const { return t_ / 3600; }
    constexpr int64_t minute() const { return (t_ - hour() * 3600) / 60; }
    // The remainder keeps the sign of t: -1 s has second -1.
    constexpr int64_t second() const { return t_ - (t_ / 60) * 60; }
    constexpr double timeInterval() const { return static_cast<double>(t_); }

    // "08:30:00"; 90000 reads 25:00:00.
    std::string debugDescription() const
    {
        char text[64];
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(hour()),
                      static_cast<long long>(minute()), static_cast<long long>(second()));
        return text;
    }

    friend constexpr bool operator==(TimeOfDay a, TimeOfDay b) { return a.t_ == b.t_; }
    friend constexpr auto operator<=>(TimeOfDay a, TimeOfDay b) { return a.t_ <=> b.t_; }

    friend constexpr WorkDuration operator-(TimeOfDay a, TimeOfDay b) { return WorkDuration(a.t_ - b.t_); }
    friend constexpr TimeOfDay operator+(TimeOfDay a, WorkDuration d) { return TimeOfDay(a.t_ + d.d()); }
    friend constexpr TimeOfDay operator-(TimeOfDay a, WorkDuration d) { return TimeOfDay(a.t_ - d.d()); }

    // Truncation of floating-point seconds shared by every conversion of the
    // work-time arithmetic.
    static int64_t truncatedSeconds(double seconds)
    {
        assert(std::isfinite(seconds) && seconds > -9.2e18 && seconds < 9.2e18);
        return static_cast<int64_t>(seconds);
    }

private:
    int64_t t_ = 0;
};

inline constexpr TimeOfDay TimeOfDay::min{0};
inline constexpr TimeOfDay TimeOfDay::normalMax{86400};
inline constexpr TimeOfDay TimeOfDay::max{90000};

} // namespace zk
