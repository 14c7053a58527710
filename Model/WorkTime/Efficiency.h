#pragma once
// A rate of work in whole percent of the standard rate (100). Efficiencies
// add up when several resources work at once; they have no ordering.

#include "Model/WorkTime/Effort.h"
#include "Model/WorkTime/WorkDuration.h"

#include <cassert>
#include <cstdint>

namespace zk {

class Efficiency {
public:
    // The standard rate, so that a default span works at 100 %.
    constexpr Efficiency() = default;
    constexpr explicit Efficiency(int64_t units) : units_(units) {}

    static const Efficiency standard;  // 100 %

    constexpr int64_t units() const { return units_; }

    friend constexpr bool operator==(Efficiency a, Efficiency b) { return a.units_ == b.units_; }
    friend constexpr Efficiency operator+(Efficiency a, Efficiency b) { return Efficiency(a.units_ + b.units_); }

    // The effort that a working time yields at a rate, truncated toward zero:
    // 7201 s at 33 % give 2376 s.
    friend constexpr Effort operator*(WorkDuration d, Efficiency f)
    {
        return Effort(d.d() * f.units_ / 100);
    }

    // The working time needed for an effort at a rate, rounded up to the next
    // whole second so that dividing and multiplying back never loses effort:
    // 100 s at 30 % need 334 s. Dividing by 0 % is a programming error.
    friend constexpr WorkDuration operator/(Effort e, Efficiency f)
    {
        if (f.units_ == 100)
            return WorkDuration(e.e());
        assert(f.units_ != 0);
        const int64_t x = e.e() * 100;
        const int64_t q = x / f.units_;
        return WorkDuration(q * f.units_ == x ? q : q + 1);
    }

private:
    int64_t units_ = 100;
};

inline constexpr Efficiency Efficiency::standard{100};

} // namespace zk
