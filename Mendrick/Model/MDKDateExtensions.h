#pragma once
// Calendar helpers and human-readable date texts for the bug tracker and its
// views: the start of a day, week and month, due times, short date ranges,
// and "Today"/"Yesterday"/"Tomorrow" phrases. Arithmetic uses the shared
// calendar (Calendar::cachedCalendar()); texts use the user's locale.
// Main thread only (the texts share one formatter).

#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk {

class UserDefaults;

// Preference holding the default due time as "HH:MM[:SS]".
inline constexpr const char* MDKDueTimeDefaultsKey = "DueTime";
inline constexpr const char* MDKDefaultDueTime = "17:00";
// The name the human-readable date-and-time transformer is registered under.
inline constexpr const char* HumanReadableDateAndTimeTransformerName = "HumanReadableDateAndTime";

// Dates as seconds since the reference date: the same calendar day at the
// time given (the input unchanged when the calendar cannot split or rebuild
// it), and at 00:00:00.
double MDKDayIntervalWithHoursMinutesSeconds(double interval, int hours, int minutes, int seconds);
double MDKBeginningOfDayInterval(double interval);

// The platform date formatter's styles.
enum class MDKDateStyle { None, Short, Medium, Long, Full };

// The date type's extension, as functions of the date.
namespace MDKDate {

bool sameDayAsDate(SystemDate date, SystemDate other);
SystemDate beginningOfDay(SystemDate date);
SystemDate beginningOfPreviousDay(SystemDate date);
SystemDate beginningOfNextDay(SystemDate date);
SystemDate beginningOfHour(SystemDate date);
SystemDate beginningOfMinute(SystemDate date);
SystemDate beginningOfMonth(SystemDate date);
// Back to the latest first weekday (0 = Sunday ... 6 = Saturday; the
// user's when not given), at the start of that day.
SystemDate beginningOfWeek(SystemDate date, std::optional<int> firstWeekday = std::nullopt);
// Adds that many units of the named calendar component ("year", "month",
// "week", "day", "hour", "minute", "second"); an unknown name changes nothing.
SystemDate dateByAdding(SystemDate date, int64_t amount, std::string_view componentKey);
SystemDate dateWithHours(SystemDate date, int hours, int minutes, int seconds);
// The same day at the preference's due time (missing parts read as 0).
SystemDate dateWithDefaultDueTime(SystemDate date, const UserDefaults& defaults);
SystemDate dateWithDefaultDueTime(SystemDate date);

int dayOfWeekIndex(SystemDate date);  // 0 = Sunday ... 6 = Saturday
bool isFirstDayOfWeek(SystemDate date, std::optional<int> firstWeekday = std::nullopt);
int day(SystemDate date);
int month(SystemDate date);
int year(SystemDate date);

// A short text for the range from the date to the end date: "March 3",
// "March 3-9", "November 28 - December 2", "December 30 2024 - January 2 2025".
std::string shortStringForRangeToDay(SystemDate date, SystemDate end);

// "Today", "Yesterday, 09:30" ... for the days around today; otherwise the
// date and time texts in the styles, joined by ", ".
std::string humanReadableStringWithDateStyle(SystemDate date, MDKDateStyle dateStyle, MDKDateStyle timeStyle,
                                             std::optional<SystemDate> now = std::nullopt);
std::string humanReadableDateString(SystemDate date);
std::string humanReadableDateAndTimeString(SystemDate date);

} // namespace MDKDate

// Turns a date value into its human-readable date and time; anything else
// into the empty text. One way only.
class MDKHumanReadableDateAndTimeTransformer {
public:
    static bool allowsReverseTransformation() { return false; }
    Value transformedValue(const Value& value) const;
};

// The transformer registered under a name; nullptr for an unknown name.
const MDKHumanReadableDateAndTimeTransformer* MDKValueTransformerForName(std::string_view name);

} // namespace zk
