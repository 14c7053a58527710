#include "Mendrick/Model/MDKDateExtensions.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/StringUtilities.h"
#include "Platform/Foundation/UserDefaults.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace zk {

namespace {

constexpr const char* kRangeTable = "DateRanges";
constexpr const char* kPhraseTable = "QuindleModel";

const Calendar& calendar() { return Calendar::cachedCalendar(); }

// The date rebuilt from the listed fields of its components; the date
// itself when the calendar cannot rebuild it.
SystemDate rebuilt(SystemDate date, DateComponents fields)
{
    return calendar().dateFromComponents(fields).value_or(date);
}

DateComponents dayFields(SystemDate date)
{
    const DateComponents c = calendar().components(date);
    DateComponents day;
    day.year = c.year;
    day.month = c.month;
    day.day = c.day;
    return day;
}

SystemDate movedByDays(SystemDate date, int64_t days)
{
    DateComponents step;
    step.day = days;
    return calendar().dateByAddingComponents(step, date);
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::DateFormat::EStyle icuStyle(MDKDateStyle style)
{
    switch (style) {
    case MDKDateStyle::Short: return icu::DateFormat::kShort;
    case MDKDateStyle::Medium: return icu::DateFormat::kMedium;
    case MDKDateStyle::Long: return icu::DateFormat::kLong;
    case MDKDateStyle::Full: return icu::DateFormat::kFull;
    case MDKDateStyle::None: break;
    }
    return icu::DateFormat::kNone;
}

// The date's text in one style, the other part left out; "" for no style.
std::string styledText(SystemDate date, MDKDateStyle dateStyle, MDKDateStyle timeStyle)
{
    if (dateStyle == MDKDateStyle::None && timeStyle == MDKDateStyle::None)
        return {};
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), icu::Locale::getDefault()));
    if (!format)
        return {};
    const std::string& zone = calendar().timeZoneName();
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    icu::UnicodeString text;
    format->format(date.unixTime() * 1000.0, text);
    return utf8(text);
}

std::string monthName(int64_t month)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icu::Locale::getDefault(), status);
    int32_t count = 0;
    const icu::UnicodeString* months = symbols.getMonths(count);
    if (U_FAILURE(status) || month < 1 || month > count)
        return std::to_string(month);
    return utf8(months[month - 1]);
}

std::string phrase(const char* key) { return localizedString(key, kPhraseTable); }

// The format with its "%@" (text) and "%d" (number) places filled, in order.
std::string filled(std::string_view format, std::initializer_list<std::string> values)
{
    std::string out;
    auto value = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == '@' || format[i + 1] == 'd')) {
            if (value != values.end())
                out += *value++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace

double MDKDayIntervalWithHoursMinutesSeconds(double interval, int hours, int minutes, int seconds)
{
    const SystemDate date(interval);
    DateComponents fields = dayFields(date);
    fields.hour = hours;
    fields.minute = minutes;
    fields.second = seconds;
    const std::optional<SystemDate> result = calendar().dateFromComponents(fields);
    return result ? result->timeIntervalSinceReferenceDate : interval;
}

double MDKBeginningOfDayInterval(double interval)
{
    return MDKDayIntervalWithHoursMinutesSeconds(interval, 0, 0, 0);
}

namespace MDKDate {

bool sameDayAsDate(SystemDate date, SystemDate other)
{
    // Era is implied: the calendar's years run on through year zero.
    return dayFields(date) == dayFields(other);
}

SystemDate beginningOfDay(SystemDate date) { return rebuilt(date, dayFields(date)); }

SystemDate beginningOfPreviousDay(SystemDate date) { return movedByDays(beginningOfDay(date), -1); }

SystemDate beginningOfNextDay(SystemDate date) { return movedByDays(beginningOfDay(date), 1); }

SystemDate beginningOfHour(SystemDate date)
{
    DateComponents fields = dayFields(date);
    fields.hour = calendar().components(date).hour;
    return rebuilt(date, fields);
}

SystemDate beginningOfMinute(SystemDate date)
{
    const DateComponents c = calendar().components(date);
    DateComponents fields = dayFields(date);
    fields.hour = c.hour;
    fields.minute = c.minute;
    return rebuilt(date, fields);
}

SystemDate beginningOfMonth(SystemDate date)
{
    DateComponents fields = dayFields(date);
    fields.day = 1;
    return rebuilt(date, fields);
}

SystemDate beginningOfWeek(SystemDate date, std::optional<int> firstWeekday)
{
    const int first = firstWeekday.value_or(Calendar::firstWeekday());
    const int weekday = dayOfWeekIndex(date);
    if (weekday == first)
        return beginningOfDay(date);
    const int back = weekday < first ? first - (weekday + 7) : first - weekday;
    return movedByDays(beginningOfDay(date), back);
}

SystemDate dateByAdding(SystemDate date, int64_t amount, std::string_view componentKey)
{
    DateComponents step;
    if (componentKey == "year")
        step.year = amount;
    else if (componentKey == "month")
        step.month = amount;
    else if (componentKey == "week" || componentKey == "weekOfMonth" || componentKey == "weekOfYear")
        step.weekOfMonth = amount;
    else if (componentKey == "day")
        step.day = amount;
    else if (componentKey == "hour")
        step.hour = amount;
    else if (componentKey == "minute")
        step.minute = amount;
    else if (componentKey == "second")
        step.second = amount;
    else
        return date;
    return calendar().dateByAddingComponents(step, date);
}

SystemDate dateWithHours(SystemDate date, int hours, int minutes, int seconds)
{
    const DateComponents c = calendar().components(date);
    if (c.hour == hours && c.minute == minutes && c.second == seconds && c.nanosecond.value_or(0) == 0)
        return date;
    return SystemDate(MDKDayIntervalWithHoursMinutesSeconds(date.timeIntervalSinceReferenceDate, hours, minutes, seconds));
}

SystemDate dateWithDefaultDueTime(SystemDate date, const UserDefaults& defaults)
{
    std::string dueTime = defaults.stringForKey(MDKDueTimeDefaultsKey);
    if (dueTime.empty())
        dueTime = MDKDefaultDueTime;
    int parts[3] = {0, 0, 0};
    size_t index = 0;
    for (const std::string& part : componentsSeparatedByCharacter(dueTime, ':')) {
        if (index == 3)
            break;
        parts[index++] = int(std::strtol(part.c_str(), nullptr, 10));
    }
    return dateWithHours(date, parts[0], parts[1], parts[2]);
}

SystemDate dateWithDefaultDueTime(SystemDate date)
{
    return dateWithDefaultDueTime(date, UserDefaults::standardUserDefaults());
}

int dayOfWeekIndex(SystemDate date) { return int(calendar().components(date).weekday.value_or(0)); }

bool isFirstDayOfWeek(SystemDate date, std::optional<int> firstWeekday)
{
    return dayOfWeekIndex(date) == firstWeekday.value_or(Calendar::firstWeekday());
}

int day(SystemDate date) { return int(calendar().components(date).day.value_or(0)); }
int month(SystemDate date) { return int(calendar().components(date).month.value_or(0)); }
int year(SystemDate date) { return int(calendar().components(date).year.value_or(0)); }

std::string shortStringForRangeToDay(SystemDate date, SystemDate end)
{
    const DateComponents from = calendar().components(date);
    const DateComponents to = calendar().components(end);
    const int64_t fromDay = from.day.value_or(0), toDay = to.day.value_or(0);
    const std::string fromMonth = monthName(from.month.value_or(0));
    const std::string toMonth = monthName(to.month.value_or(0));
    if (from.year != to.year)
        return filled(localizedString("%@ %d %d - %@ %d %d", kRangeTable),
                    {fromMonth, std::to_string(fromDay), std::to_string(from.year.value_or(0)), toMonth,
                     std::to_string(toDay), std::to_string(to.year.value_or(0))});
    if (from.month != to.month)
        return filled(localizedString("%@ %d - %@ %d", kRangeTable),
                    {fromMonth, std::to_string(fromDay), toMonth, std::to_string(toDay)});
    if (fromDay == toDay)
        return filled(localizedString("%@ %d", kRangeTable), {fromMonth, std::to_string(fromDay)});
    return filled(localizedString("%@ %d-%d", kRangeTable), {fromMonth, std::to_string(fromDay), std::to_string(toDay)});
}

std::string humanReadableStringWithDateStyle(SystemDate date, MDKDateStyle dateStyle, MDKDateStyle timeStyle,
                                             std::optional<SystemDate> now)
{
    const std::string timeText = styledText(date, MDKDateStyle::None, timeStyle);
    const auto withTime = [&](const char* alone, const char* withTimeFormat) {
        if (timeStyle == MDKDateStyle::None)
            return phrase(alone);
        return filled(phrase(withTimeFormat), {timeText});
    };
    if (dateStyle != MDKDateStyle::None) {
        const SystemDate today = now.value_or(SystemDate::now());
        if (sameDayAsDate(date, today))
            return withTime("Today", "Today, %@");
        if (sameDayAsDate(date, movedByDays(today, -1)))
            return withTime("Yesterday", "Yesterday, %@");
        if (sameDayAsDate(date, movedByDays(today, 1)))
            return withTime("Tomorrow", "Tomorrow, %@");
    }
    const std::string dateText = styledText(date, dateStyle, MDKDateStyle::None);
    if (timeText.empty())
        return dateText;
    if (dateText.empty())
        return timeText;
    return filled(phrase("%@, %@"), {dateText, timeText});
}

std::string humanReadableDateString(SystemDate date)
{
    return humanReadableStringWithDateStyle(date, MDKDateStyle::Short, MDKDateStyle::None);
}

std::string humanReadableDateAndTimeString(SystemDate date)
{
    return humanReadableStringWithDateStyle(date, MDKDateStyle::Short, MDKDateStyle::Short);
}

} // namespace MDKDate

Value MDKHumanReadableDateAndTimeTransformer::transformedValue(const Value& value) const
{
    if (!value.isDate())
        return Value(std::string());
    return Value(MDKDate::humanReadableDateAndTimeString(value.dateValue()));
}

const MDKHumanReadableDateAndTimeTransformer* MDKValueTransformerForName(std::string_view name)
{
    static const MDKHumanReadableDateAndTimeTransformer humanReadable;
    return name == HumanReadableDateAndTimeTransformerName ? &humanReadable : nullptr;
}

} // namespace zk
