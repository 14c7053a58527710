#pragma once
// Shows and reads the dates of one scenario in the user's locale (ICU
// underneath). It follows the project's choice of showing dates, times and
// seconds; a scenario with generic dates shows working-day offsets from its
// reference day ("T+5d ", "T day ", with the time when times are shown).
//
// Reading is lenient: the current styles, a short date, a day and month
// without a year, then a few fixed forms ("2024-03-05 14:30"); in a generic
// scenario an offset such as "+5d" or "-2w" from the reference day. A date
// typed without a time can go to the start or end of that day's work, and a
// typed date can be kept within a hundred years of the plan.
//
// Values are instants (Value dates); ZKDateTime values are shown through
// stringForDate. Main thread only.

#include "Platform/Foundation/Formatter.h"
#include "Platform/Foundation/SystemDate.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk {

class ZKDateTime;
class ZKScenario;

class ZKDateFormatter : public Formatter {
public:
    enum Style : int32_t { NoStyle = 0, ShortStyle = 1, MediumStyle = 2 };
    enum DefaultTime : int32_t { KeepTime = 0, StartOfWork = 1, EndOfWork = 2 };

    // Short dates, medium times, following the project.
    ZKDateFormatter();

    // The scenario whose dates are shown (weak).
    ZKScenario* scenario() const;
    void setScenario(ZKScenario* scenario);
    int32_t defaultTimeSetting() const { return defaultTimeSetting_; }
    void setDefaultTimeSetting(int32_t setting) { defaultTimeSetting_ = setting; }
    bool constrainRange() const { return constrainRange_; }
    void setConstrainRange(bool constrain) { constrainRange_ = constrain; }
    bool trackProjectDateFormat() const { return trackProjectDateFormat_; }
    void setTrackProjectDateFormat(bool track) { trackProjectDateFormat_ = track; }
    int32_t dateStyle() const { return dateStyle_; }
    void setDateStyle(int32_t style) { dateStyle_ = style; }
    int32_t timeStyle() const { return timeStyle_; }
    void setTimeStyle(int32_t style) { timeStyle_ = style; }

    // A date value's text; "" for any other value.
    std::string stringForObjectValue(const Value& value) const override;
    std::string stringForDate(SystemDate date) const;
    // A date, or null for blank text. Fails with a reason when no reader
    // takes the text (never in a generic scenario).
    bool getObjectValue(Value* obj, std::string_view forString, std::string* errorDescription) const override;

    // Stepping: a day (or an hour with times shown), a week for the large
    // steps; from the scenario's reference date when there is no value;
    // kept within the scenario's start (or fixed end).
    Value stepUpValue(const Value& value) const;
    Value stepDownValue(const Value& value) const;
    Value largeStepUpValue(const Value& value) const;
    Value largeStepDownValue(const Value& value) const;

    // The date moved by the default time setting.
    SystemDate adjustDateAppropriately(SystemDate date) const;
    SystemDate todayWithDefaultTime() const;

    Ref<ZKDateFormatter> copy() const;

private:
    void checkProjectDateFormat() const;
    std::optional<SystemDate> parseGeneric(std::string_view text, const ZKScenario& scenario) const;
    std::optional<SystemDate> parseReal(std::string_view text, std::string* errorDescription) const;
    SystemDate constrained(SystemDate date) const;
    Value stepped(const Value& value, int64_t days, bool small) const;

    Weak<ZKScenario> scenario_;
    int32_t defaultTimeSetting_ = KeepTime;
    bool constrainRange_ = false;
    bool trackProjectDateFormat_ = true;
    mutable int32_t dateStyle_ = ShortStyle;
    mutable int32_t timeStyle_ = MediumStyle;
};

// The scenario's one date formatter, made on first use and kept while the
// scenario lives; readers and writers of the scenario's dates share it.
// Main thread only.
ZKDateFormatter& sharedDateFormatterForScenario(ZKScenario& scenario);

// The text items of a token list joined in order; other items are left out
// ("MM", token, "/", "dd" gives "MM/dd").
std::string formatStringForTokenArray(const ValueArray& items);

} // namespace zk
