#pragma once
// A duration of either kind: working time (seconds counted only while
// somebody works) or calendar time (an ElapsedDuration, counted around the
// clock). The two kinds never compare equal: 3600 working seconds are not
// one elapsed hour.

#include "Model/WorkTime/ElapsedDuration.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zk {

class Duration {
public:
    enum class Kind { Work, Elapsed };

    // Working time of that many seconds.
    constexpr explicit Duration(int64_t workSeconds) : kind_(Kind::Work), work_(workSeconds) {}
    constexpr explicit Duration(const ElapsedDuration& elapsed) : kind_(Kind::Elapsed), elapsed_(elapsed) {}
    static constexpr Duration work(int64_t seconds) { return Duration(seconds); }
    static constexpr Duration elapsed(const ElapsedDuration& e) { return Duration(e); }

    Kind kind() const { return kind_; }
    bool isWork() const { return kind_ == Kind::Work; }
    bool isElapsed() const { return kind_ == Kind::Elapsed; }

    // Only working time of 0 seconds is empty; an elapsed duration never is.
    bool isEmpty() const { return isWork() && work_ == 0; }
    // The elapsed payload; working time as that many elapsed seconds.
    ElapsedDuration asElapsed() const;
    // The working seconds; for calendar time its hours, minutes and seconds,
    // absent when it has units of a day or more.
    std::optional<int64_t> asWorkSeconds() const;
    // "Work(S)" or "Elapsed(ElapsedDuration(...))", for debugging.
    std::string description() const;

    friend bool operator==(const Duration& a, const Duration& b);
    // Orders working time only: false whenever either side is elapsed.
    friend bool operator<(const Duration& a, const Duration& b);
    friend bool operator>(const Duration& a, const Duration& b) { return b < a; }
    friend bool operator<=(const Duration& a, const Duration& b) { return !(b < a); }
    friend bool operator>=(const Duration& a, const Duration& b) { return !(a < b); }
    // Working time adds as seconds; any other pair adds field by field as
    // elapsed time, and a result without units of a day or more collapses to
    // working time of its hours, minutes and seconds. Overflow of 64 bits
    // stops the program.
    friend Duration operator+(const Duration& a, const Duration& b);
    friend Duration operator-(const Duration& a, const Duration& b);

private:
    Kind kind_;
    int64_t work_ = 0;
    ElapsedDuration elapsed_{};
};

} // namespace zk
