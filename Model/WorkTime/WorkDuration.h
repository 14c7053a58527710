#pragma once
// A length of working time in whole seconds.

#include <compare>
#include <cstdint>

namespace zk {

class WorkDuration {
public:
    constexpr WorkDuration() = default;
    constexpr explicit WorkDuration(int64_t seconds) : d_(seconds) {}

    constexpr int64_t d() const { return d_; }
    constexpr bool isEmpty() const { return d_ == 0; }

    friend constexpr bool operator==(WorkDuration a, WorkDuration b) { return a.d_ == b.d_; }
    friend constexpr auto operator<=>(WorkDuration a, WorkDuration b) { return a.d_ <=> b.d_; }
    friend constexpr WorkDuration operator+(WorkDuration a, WorkDuration b) { return WorkDuration(a.d_ + b.d_); }
    friend constexpr WorkDuration operator-(WorkDuration a, WorkDuration b) { return WorkDuration(a.d_ - b.d_); }
    constexpr WorkDuration& operator+=(WorkDuration o) { d_ += o.d_; return *this; }
    constexpr WorkDuration& operator-=(WorkDuration o) { d_ -= o.d_; return *this; }

private:
    int64_t d_ = 0;
};

} // namespace zk
