#pragma once
// Writes and reads time spans as texts such as "2d 4h".
//
// Unit strings. Archive units (usesArchiveUnitStrings) are fixed and never
// localized: "y" years, "mo" months, "w" weeks, "d" days, "h" hours, "m"
// minutes, "s" seconds; an elapsed span marks every unit with the prefix
// "e": "ey", "emo", "ew", "ed", "eh", "em", "es". A component is a decimal
// number (optional "-", digits, optional fraction, never an exponent)
// directly followed by its unit; components are separated by one blank and
// written from the largest unit down, zero counts left out, so
// "1ey 2emo 3.5ed" or "28800s". A span with all counts zero is "0s" (working)
// or "0es" (elapsed). Numbers are the shortest texts that read back to the
// same float, so with displayUnmodifiedTimeSpan an archive text reads back to
// the same counts and flag.
//
// The display form uses the same abbreviations, or with useVerboseFormat
// words ("2 days 4 hours", "3 elapsed days"). Unless
// displayUnmodifiedTimeSpan is set, a span is shown in the displayed units:
// its length in seconds is spread over them from the largest down, the
// smallest displayed unit taking the rest, rounded to roundingInterval.
//
// Reading accepts the abbreviations (and, outside archive mode, the words,
// singular or plural, with "elapsed" before an elapsed unit), blanks between
// components, a leading "+" or "-" on each number. A text may not mix
// elapsed and working units nor repeat a unit. A bare number without unit
// reads as hours in display mode and is refused in archive mode. Elapsed
// units are refused unless allowsElapsedUnits is set.

#include "Platform/Foundation/VFTimeSpan.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk {

class VFTimeSpanFormatter {
public:
    VFTimeSpanFormatter() = default;
    virtual ~VFTimeSpanFormatter() = default;

    bool useVerboseFormat() const { return useVerboseFormat_; }
    void setUseVerboseFormat(bool v) { useVerboseFormat_ = v; }
    // Whether reading answers numbers (seconds) rather than spans; kept for
    // subclasses, which decide what they hand out.
    bool shouldReturnNumber() const { return shouldReturnNumber_; }
    void setShouldReturnNumber(bool v) { shouldReturnNumber_ = v; }
    bool usesArchiveUnitStrings() const { return usesArchiveUnitStrings_; }
    void setUsesArchiveUnitStrings(bool v) { usesArchiveUnitStrings_ = v; }
    bool displayUnmodifiedTimeSpan() const { return displayUnmodifiedTimeSpan_; }
    void setDisplayUnmodifiedTimeSpan(bool v) { displayUnmodifiedTimeSpan_ = v; }
    bool allowsElapsedUnits() const { return allowsElapsedUnits_; }
    void setAllowsElapsedUnits(bool v) { allowsElapsedUnits_ = v; }
    // Rounding step of the smallest displayed unit; 0 does not round.
    float roundingInterval() const { return roundingInterval_; }
    void setRoundingInterval(float v) { roundingInterval_ = v; }

    // Working hours per unit, stored as given; subclasses that need limits
    // override the setters.
    float hoursPerDay() const { return hoursPerDay_; }
    float hoursPerWeek() const { return hoursPerWeek_; }
    float hoursPerMonth() const { return hoursPerMonth_; }
    float hoursPerYear() const { return hoursPerYear_; }
    virtual void setHoursPerDay(float v) { hoursPerDay_ = v; }
    virtual void setHoursPerWeek(float v) { hoursPerWeek_ = v; }
    virtual void setHoursPerMonth(float v) { hoursPerMonth_ = v; }
    virtual void setHoursPerYear(float v) { hoursPerYear_ = v; }

    // Units the display form may use (not used by the archive form).
    bool displaySeconds() const { return displaySeconds_; }
    bool displayMinutes() const { return displayMinutes_; }
    bool displayHours() const { return displayHours_; }
    bool displayDays() const { return displayDays_; }
    bool displayWeeks() const { return displayWeeks_; }
    bool displayMonths() const { return displayMonths_; }
    bool displayYears() const { return displayYears_; }
    void setDisplaySeconds(bool v) { displaySeconds_ = v; }
    void setDisplayMinutes(bool v) { displayMinutes_ = v; }
    void setDisplayHours(bool v) { displayHours_ = v; }
    void setDisplayDays(bool v) { displayDays_ = v; }
    void setDisplayWeeks(bool v) { displayWeeks_ = v; }
    void setDisplayMonths(bool v) { displayMonths_ = v; }
    void setDisplayYears(bool v) { displayYears_ = v; }

    std::string stringForObjectValue(const VFTimeSpan& timeSpan) const;
    // A number of seconds is shown as the span timeSpanValueForNumberValue
    // makes of it; other values give "".
    std::string stringForObjectValue(const Value& value) const;

    // The span a text describes, or nullopt with a reason in
    // *errorDescription when given.
    std::optional<VFTimeSpan> timeSpanValueForString(std::string_view string,
                                                     std::string* errorDescription = nullptr) const;
    // A working span of that many seconds (single precision).
    VFTimeSpan timeSpanValueForNumberValue(const Value& number) const;

private:
    std::string displayString(const VFTimeSpan& timeSpan) const;

    bool useVerboseFormat_ = false;
    bool shouldReturnNumber_ = true;
    bool usesArchiveUnitStrings_ = false;
    bool displayUnmodifiedTimeSpan_ = false;
    bool allowsElapsedUnits_ = false;
    float roundingInterval_ = 0;
    float hoursPerDay_ = 8, hoursPerWeek_ = 40, hoursPerMonth_ = 160, hoursPerYear_ = 1920;
    bool displaySeconds_ = false, displayMinutes_ = true, displayHours_ = true, displayDays_ = true;
    bool displayWeeks_ = false, displayMonths_ = false, displayYears_ = false;
};

} // namespace zk
