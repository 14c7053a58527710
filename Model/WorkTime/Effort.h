#pragma once
// An amount of effort in whole seconds: working seconds weighted by the
// efficiency at which they are worked (an hour at 50 % is 1800 s of effort).

#include <compare>
#include <cstdint>

namespace zk {

class Effort {
public:
    constexpr Effort() = default;
    constexpr explicit Effort(int64_t seconds) : e_(seconds) {}

    constexpr int64_t e() const { return e_; }

    friend constexpr bool operator==(Effort a, Effort b) { return a.e_ == b.e_; }
    friend constexpr auto operator<=>(Effort a, Effort b) { return a.e_ <=> b.e_; }
    friend constexpr Effort operator+(Effort a, Effort b) { return Effort(a.e_ + b.e_); }
    friend constexpr Effort operator-(Effort a, Effort b) { return Effort(a.e_ - b.e_); }
    friend constexpr Effort operator*(Effort a, int64_t k) { return Effort(a.e_ * k); }
    constexpr Effort& operator+=(Effort o) { e_ += o.e_; return *this; }
    constexpr Effort& operator-=(Effort o) { e_ -= o.e_; return *this; }

private:
    int64_t e_ = 0;
};

} // namespace zk
