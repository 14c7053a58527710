#pragma once
// The default time-span formatter of the formula language, counting standard
// calendar time: a minute of 60 s, an hour of 60 min, a day of 24 h, a week
// of 7 days, a month of 30 days and a year of 365 days.
//
// Text form: whole units with letters, largest first ("1w 2d 3h 30m"); a
// zero span is "0h". Parsing takes a sequence of numbers each followed by a
// unit ("y", "mo", "w", "d", "h", "m", "s", with optional spaces and an
// optional leading sign for the whole text); a bare number counts hours.

#include "Calc/VCTimeSpanFormatter.h"

namespace zk {

class VCStandardTimeSpanFormatter : public VCTimeSpanFormatter {
public:
    static constexpr double secondsPerMinute = 60;
    static constexpr double secondsPerHour = 3600;
    static constexpr double secondsPerDay = 86400;
    static constexpr double secondsPerWeek = 7 * secondsPerDay;
    static constexpr double secondsPerMonth = 30 * secondsPerDay;
    static constexpr double secondsPerYear = 365 * secondsPerDay;

    std::string stringForObjectValue(const Value& span) const override;
    bool getObjectValue(Value* objectValue, std::string_view forString, std::string* errorDescription) const override;
    Value timeSpanValueForNumberValue(const Value& seconds) const override;
};

} // namespace zk
