#pragma once
// A time span as the formula language's time-span formatter answers it: its
// length in seconds together with the calendar components it was written in
// (so that "1mo" added to a date moves it by one calendar month).
// Immutable; shared by reference inside Values.

#include "Calc/VCDateComponents.h"
#include "Platform/Foundation/Object.h"

namespace zk {

class VCTimeSpan : public Object {
public:
    VCTimeSpan(double seconds, VCDateComponents components);

    double seconds() const { return seconds_; }
    // The seconds as a 32-bit float, the precision of the formula language.
    float floatValue() const { return float(seconds_); }
    const VCDateComponents& dateComponentsValue() const { return components_; }

private:
    double seconds_;
    VCDateComponents components_;
};

} // namespace zk
