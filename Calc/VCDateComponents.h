#pragma once
// Calendar components of a time span, and adding them to an instant in the
// current calendar (Gregorian, in the process's local time zone).

#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <optional>

namespace zk {

struct VCDateComponents {
    int64_t years = 0;
    int64_t months = 0;
    int64_t weeksOfMonth = 0;
    int64_t days = 0;
    int64_t hours = 0;
    int64_t minutes = 0;
    double seconds = 0;

    VCDateComponents negated() const;
    friend bool operator==(const VCDateComponents&, const VCDateComponents&) = default;
};

// Years and months move the local calendar date (a day past the end of the
// month clamps to its last day), weeks and days move the local date keeping
// the wall-clock time, hours, minutes and seconds move the instant. Answers
// none when the result lies outside the years 1 to 9999 or a component is
// not finite.
std::optional<SystemDate> dateByAddingComponents(const VCDateComponents& components, SystemDate toDate);

} // namespace zk
