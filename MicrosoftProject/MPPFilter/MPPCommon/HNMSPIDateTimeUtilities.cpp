#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/MSPExtensions.h"
#include "Platform/Foundation/DateFormatter.h"

#include <regex.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace zk {

namespace {

// A POSIX extended expression, compiled at first use and kept.
class Pattern {
public:
    explicit Pattern(const char* source)
    {
        const int status = regcomp(&regex_, source, REG_EXTENDED);
        if (status != 0) {
            char reason[256];
            regerror(status, &regex_, reason, sizeof reason);
            throw std::logic_error(std::string("Failed to compile reqular expression '") + source + "': " + reason);
        }
    }
    ~Pattern() { regfree(&regex_); }
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // The leftmost match in the text with `groups` subexpressions; the
    // text must hold no NUL (the callers check).
    bool search(const std::string& text, std::vector<regmatch_t>* matches, size_t groups) const
    {
        matches->assign(groups + 1, regmatch_t{-1, -1});
        return regexec(&regex_, text.c_str(), matches->size(), matches->data(), 0) == 0;
    }

private:
    regex_t regex_{};
};

const Pattern& datePattern()
{
    static const Pattern pattern("(-?([[:digit:]]*)-([[:digit:]]*)-([[:digit:]]*))?");
    return pattern;
}

const Pattern& timePattern()
{
    static const Pattern pattern("([[:digit:]]*):([[:digit:]]*):([[:digit:]]*)(.([[:digit:]]*))?"
                                 "(((\\+|-)([[:digit:]]*):([[:digit:]]*))|Z)?");
    return pattern;
}

const Pattern& durationPattern()
{
    static const Pattern pattern("P((([[:digit:]]*)Y)?(([[:digit:]]*)M)?(([[:digit:]]*)D)?)?"
                                 "T((([[:digit:]]*)H)?(([[:digit:]]*)M)?(([[:digit:]]*)S)?)?");
    return pattern;
}

const Pattern& mppDurationPattern()
{
    static const Pattern pattern("PT([[:digit:]]*)H([[:digit:]]*)M([[:digit:]]*)S");
    return pattern;
}

// More digits than this could overflow the field arithmetic (hours * 3600
// plus the rest stays below 2^63 for 15 digits).
constexpr size_t kMaximumDigits = 15;

enum class Group { Absent, Set, TooLong };

Group readGroup(const std::string& text, const regmatch_t& match, int64_t* value)
{
    if (match.rm_so < 0 || match.rm_eo <= match.rm_so)
        return Group::Absent;
    const size_t length = size_t(match.rm_eo - match.rm_so);
    if (length > kMaximumDigits)
        return Group::TooLong;
    int64_t v = 0;
    for (size_t i = 0; i < length; ++i)
        v = v * 10 + (text[size_t(match.rm_so) + i] - '0');
    *value = v;
    return Group::Set;
}

bool isParsable(std::string_view text)
{
    return !text.empty() && text.size() <= HNMSPIDateTimeUtilities::kMaximumTextLength &&
           text.find('\0') == std::string_view::npos;
}

std::string_view group(const std::string& text, const regmatch_t& match)
{
    if (match.rm_so < 0)
        return {};
    return std::string_view(text).substr(size_t(match.rm_so), size_t(match.rm_eo - match.rm_so));
}

std::string formatted(const char* pattern, ...)
{
    va_list arguments;
    va_start(arguments, pattern);
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string out(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(out.data(), out.size() + 1, pattern, arguments);
    va_end(arguments);
    return out;
}

[[noreturn]] void consistencyFailure(const char* before, std::string_view text, const char* after)
{
    throw std::logic_error(std::string(before) + std::string(text) + after);
}

[[noreturn]] void mspdiFailure(std::string_view text)
{
    consistencyFailure("Failed to make MSPCDateComponents from MSPDI date-time: '", text, "'.");
}

[[noreturn]] void zklxFailure(std::string_view text)
{
    consistencyFailure("Failed to make MSPCDateComponents from ZKLX date-time: '", text, "'.");
}

// The parse of a date-time text that must give some field: none for the
// failure value and for a text in which nothing was recognised.
std::optional<MSPCDateComponents> parsed(std::string_view text, int64_t* fields)
{
    MSPCDateComponents components;
    *fields = HNMSPIDateTimeUtilities::updateDateTimeComponents(components, text);
    if (*fields == kMSPNotFound || *fields == 0)
        return std::nullopt;
    return components;
}

// The integer value of a decimal text: leading blanks, a sign, digits up to
// the first other character; saturated at the 32-bit range, 0 when none.
int32_t intValue(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            value = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    }
    if (negative)
        return int32_t(-value);
    return int32_t(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

// A double truncated toward zero into [low, high]; NaN gives 0.
int64_t truncated(double value, int64_t low, int64_t high)
{
    if (std::isnan(value))
        return 0;
    if (value <= double(low))
        return low;
    if (value >= double(high))
        return high;
    return int64_t(value);
}

std::string clockSplit(int32_t s)
{
    const int32_t hours = s / 3600;
    return formatted("PT%dH%dM%dS", hours, s / 60 - 60 * hours, s - 60 * (s / 60));
}

uint64_t magnitude(int64_t value) { return value < 0 ? 0 - uint64_t(value) : uint64_t(value); }

} // namespace

namespace {

// The digits of text[at, at + count) as a number, if all are digits.
std::optional<int64_t> fixedDigits(std::string_view text, size_t at, size_t count)
{
    int64_t value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

int64_t HNMSPIDateTimeUtilities::updateDateTimeComponents(MSPCDateComponents& c, std::string_view isoDateTime)
{
    if (!isParsable(isoDateTime))
        return kMSPNotFound;
    // "YYYY-MM-DDTHH:MM:SS", the form of almost every date the readers
    // give, read without the expressions below (which give the same).
    if (isoDateTime.size() == 19 && isoDateTime[4] == '-' && isoDateTime[7] == '-' && isoDateTime[10] == 'T' &&
        isoDateTime[13] == ':' && isoDateTime[16] == ':') {
        const auto year = fixedDigits(isoDateTime, 0, 4), month = fixedDigits(isoDateTime, 5, 2),
                   day = fixedDigits(isoDateTime, 8, 2), hour = fixedDigits(isoDateTime, 11, 2),
                   minute = fixedDigits(isoDateTime, 14, 2), second = fixedDigits(isoDateTime, 17, 2);
        if (year && month && day && hour && minute && second) {
            c.year = year;
            c.month = month;
            c.day = day;
            c.hour = hour;
            c.minute = minute;
            c.second = second;
            c.fixUTC();
            return kMSPUnitYear | kMSPUnitMonth | kMSPUnitDay | kMSPUnitHour | kMSPUnitMinute | kMSPUnitSecond;
        }
    }
    const std::string text(isoDateTime);
    int64_t fields = 0;
    int64_t value = 0;
    std::vector<regmatch_t> m;

    // The date pattern may match nothing, so a date is found only where it
    // starts the text.
    datePattern().search(text, &m, 4);
    const bool hasDate = m[1].rm_so == 0 && m[1].rm_eo > 0;
    const size_t dateEnd = hasDate ? size_t(m[1].rm_eo) : 0;
    if (hasDate) {
        const std::pair<std::optional<int64_t>*, int64_t> slots[] = {
            {&c.year, kMSPUnitYear}, {&c.month, kMSPUnitMonth}, {&c.day, kMSPUnitDay}};
        for (size_t i = 0; i < 3; ++i) {
            const Group g = readGroup(text, m[i + 2], &value);
            if (g == Group::TooLong)
                return kMSPNotFound;
            if (g == Group::Set) {
                *slots[i].first = value;
                fields |= slots[i].second;
            }
        }
        if (dateEnd == text.size())
            return fields;
    }

    if (!timePattern().search(text, &m, 10))
        return fields;
    if (hasDate && (text[dateEnd] != 'T' || size_t(m[0].rm_so) != dateEnd + 1))
        throw std::logic_error("");

    const std::pair<std::optional<int64_t>*, int64_t> clock[] = {
        {&c.hour, kMSPUnitHour}, {&c.minute, kMSPUnitMinute}, {&c.second, kMSPUnitSecond}};
    for (size_t i = 0; i < 3; ++i) {
        const Group g = readGroup(text, m[i + 1], &value);
        if (g == Group::TooLong)
            return kMSPNotFound;
        if (g == Group::Set) {
            *clock[i].first = value;
            fields |= clock[i].second;
        }
    }

    const auto makeUTC = [&] {
        c.setTimeZoneHour(0);
        c.setTimeZoneMinute(0);
        c.setIsUTC(true);
        return fields | kMSPUnitUTCDesignator;
    };
    const std::string_view afterSeconds = group(text, m[4]);
    const std::string_view zone = group(text, m[6]);
    if (afterSeconds.size() == 1 && afterSeconds[0] == 'Z')
        return makeUTC();
    if (afterSeconds.size() >= 2 && afterSeconds[0] == '.') {
        // Fractions of a second are dropped. A numeric offset after them is
        // still honoured (read below), as it names the text's zone.
        if (zone == "Z")
            return makeUTC();
        if (zone.empty())
            return fields;
    }

    const bool negative = group(text, m[8]) == "-";
    Group g = readGroup(text, m[9], &value);
    if (g == Group::TooLong)
        return kMSPNotFound;
    if (g == Group::Set) {
        c.setTimeZoneHour(negative ? -value : value);
        fields |= kMSPUnitTimeZoneHour;
    }
    g = readGroup(text, m[10], &value);
    if (g == Group::TooLong)
        return kMSPNotFound;
    if (g == Group::Set) {
        c.setTimeZoneMinute(negative ? -value : value);
        fields |= kMSPUnitTimeZoneMinute;
    }
    c.fixUTC();
    return fields;
}

int64_t HNMSPIDateTimeUtilities::updateDateTimeComponentsFromISODuration(MSPCDateComponents& c,
                                                                         std::string_view isoDuration)
{
    if (!isParsable(isoDuration))
        return kMSPNotFound;
    const std::string text(isoDuration);
    std::vector<regmatch_t> m;
    if (!durationPattern().search(text, &m, 14))
        return kMSPNotFound;
    const std::tuple<size_t, std::optional<int64_t>*, int64_t> slots[] = {
        {3, &c.year, kMSPUnitYear},   {5, &c.month, kMSPUnitMonth},   {7, &c.day, kMSPUnitDay},
        {10, &c.hour, kMSPUnitHour}, {12, &c.minute, kMSPUnitMinute}, {14, &c.second, kMSPUnitSecond}};
    int64_t fields = 0;
    for (const auto& [index, slot, unit] : slots) {
        int64_t value = 0;
        const Group g = readGroup(text, m[index], &value);
        if (g == Group::TooLong)
            return kMSPNotFound;
        if (g == Group::Set) {
            *slot = value;
            fields |= unit;
        }
    }
    return fields;
}

std::optional<std::string> HNMSPIDateTimeUtilities::stringFromComponents(const MSPCDateComponents& c,
                                                                         int64_t unitFlags)
{
    if (unitFlags == kMSPNotFound)
        return std::nullopt;
    const auto has = [&](int64_t bits) { return (unitFlags & bits) != 0; };
    std::string out;
    if (has(kMSPDateUnits)) {
        if (has(kMSPUnitYear))
            out += formatted("%lld", (long long)c.year.value_or(0));
        if (!out.empty())
            out += "-";
        if (has(kMSPUnitMonth))
            out += formatted("%02lld", (long long)c.month.value_or(0));
        if (!out.empty())
            out += "-";
        if (has(kMSPUnitDay))
            out += formatted("%02lld", (long long)c.day.value_or(0));
    }
    if (has(kMSPTimeUnits | kMSPTimeZoneUnits) && !out.empty())
        out += "T";
    if (has(kMSPTimeUnits)) {
        if (has(kMSPUnitHour))
            out += formatted("%02lld", (long long)c.hour.value_or(0));
        if (!out.empty())
            out += ":";
        if (has(kMSPUnitMinute))
            out += formatted("%02lld", (long long)c.minute.value_or(0));
        if (!out.empty())
            out += ":";
        if (has(kMSPUnitSecond))
            out += formatted("%02lld", (long long)c.second.value_or(0));
    }
    if (has(kMSPTimeZoneUnits)) {
        if (has(kMSPUnitUTCDesignator) && c.isUTC()) {
            out += "Z";
        } else {
            const int64_t hours = has(kMSPUnitTimeZoneHour) ? c.timeZoneHour() : 0;
            const int64_t minutes = has(kMSPUnitTimeZoneMinute) ? c.timeZoneMinute() : 0;
            out += formatted("%c%02llu:%02llu", hours < 0 || minutes < 0 ? '-' : '+',
                          (unsigned long long)magnitude(hours), (unsigned long long)magnitude(minutes));
        }
    }
    return out;
}

std::optional<MSPCDateComponents> HNMSPIDateTimeUtilities::componentsFromISODateTime(std::string_view text)
{
    try {
        MSPCDateComponents components;
        if (updateDateTimeComponents(components, text) == kMSPNotFound)
            return std::nullopt;
        return components;
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

namespace {

// The field set of a text, kMSPNotFound also for a malformed one: the tests
// answer for any text instead of raising.
int64_t fieldsOf(std::string_view text)
{
    MSPCDateComponents components;
    try {
        return HNMSPIDateTimeUtilities::updateDateTimeComponents(components, text);
    } catch (const std::logic_error&) {
        return kMSPNotFound;
    }
}

} // namespace

bool HNMSPIDateTimeUtilities::isIsoiDateTime(std::string_view text)
{
    const int64_t fields = fieldsOf(text);
    return fields != kMSPNotFound && fields != 0;
}

bool HNMSPIDateTimeUtilities::isZklxDateTime(std::string_view text)
{
    const int64_t fields = fieldsOf(text);
    return fields != kMSPNotFound && fields != 0 && (fields & kMSPTimeZoneUnits) != 0;
}

bool HNMSPIDateTimeUtilities::isMspdiDateTime(std::string_view text)
{
    const int64_t fields = fieldsOf(text);
    return fields != kMSPNotFound && fields != 0 && (fields & kMSPTimeZoneUnits) == 0;
}

std::optional<std::string> HNMSPIDateTimeUtilities::mspdiToZklxDateTime(std::string_view mspdi)
{
    if (mspdi.empty())
        return std::nullopt;
    int64_t fields = 0;
    std::optional<MSPCDateComponents> c = parsed(mspdi, &fields);
    if (!c)
        mspdiFailure(mspdi);
    if ((fields & kMSPTimeZoneUnits) == 0) {
        std::optional<SystemDate> date = dateFromComponents(*c);
        if (!date)
            mspdiFailure(mspdi);
        c->forceSystemTimezoneforDate(date);
        return stringFromComponents(*c, kMSPAllDateTimeUnits);
    }
    return stringFromComponents(*c, fields | kMSPTimeZoneUnits);
}

std::optional<std::string> HNMSPIDateTimeUtilities::mspdiToZklxTimeOnly(std::string_view mspdi)
{
    if (mspdi.empty())
        return std::nullopt;
    int64_t fields = 0;
    std::optional<MSPCDateComponents> c = parsed(mspdi, &fields);
    if (!c)
        consistencyFailure("Failed to get time only value from MSPDI date-time: '", mspdi, "'.");
    int64_t seconds = 0;
    if (fields & kMSPUnitHour)
        seconds += *c->hour * 3600;
    if (fields & kMSPUnitMinute)
        seconds += *c->minute * 60;
    if (fields & kMSPUnitSecond)
        seconds += *c->second;
    return formatted("%lld", (long long)seconds);
}

std::optional<std::string> HNMSPIDateTimeUtilities::mspdiDateTimeToString(std::string_view mspdi)
{
    if (mspdi.empty())
        return std::nullopt;
    int64_t fields = 0;
    std::optional<MSPCDateComponents> c = parsed(mspdi, &fields);
    std::optional<SystemDate> date = c ? dateFromComponents(*c) : std::nullopt;
    if (!date)
        mspdiFailure(mspdi);
    return systemDateDescription(*date);
}

std::optional<SystemDate> HNMSPIDateTimeUtilities::mspdiToMppDateTime(std::string_view mspdi)
{
    if (mspdi.empty())
        return std::nullopt;
    MSPCDateComponents c;
    const int64_t fields = updateDateTimeComponents(c, mspdi);
    if (fields == kMSPNotFound)
        mspdiFailure(mspdi);
    if (fields == 0 || (fields & kMSPTimeZoneUnits) != 0)
        consistencyFailure("Not a valid MSPDI date-time: '", mspdi, "' (time zone?).");
    std::optional<SystemDate> date = dateFromComponents(c);
    if (!date)
        mspdiFailure(mspdi);
    return date;
}

std::optional<SystemDate> HNMSPIDateTimeUtilities::zklxToMppDateTime(std::string_view zklx)
{
    if (zklx.empty())
        return std::nullopt;
    int64_t fields = 0;
    std::optional<MSPCDateComponents> c = parsed(zklx, &fields);
    if (!c)
        zklxFailure(zklx);
    std::optional<SystemDate> date = (fields & kMSPTimeZoneUnits) ? c->instant() : dateFromComponents(*c);
    if (!date)
        zklxFailure(zklx);
    return date;
}

std::optional<std::string> HNMSPIDateTimeUtilities::zklxToMspdiDateTime(std::string_view zklx, int64_t calendarUnits)
{
    if (zklx.empty())
        return std::nullopt;
    int64_t fields = 0;
    std::optional<MSPCDateComponents> c = parsed(zklx, &fields);
    if (!c || c->convertToSystemTimezone() == kMSPNotFound)
        zklxFailure(zklx);
    const int64_t wanted = calendarUnits == 0 ? fields : fields & calendarUnits;
    return stringFromComponents(*c, wanted & ~kMSPTimeZoneUnits);
}

std::optional<std::string> HNMSPIDateTimeUtilities::zklxToMspdiDateOnly(std::string_view zklx)
{
    return zklxToMspdiDateTime(zklx, kMSPDateUnits);
}

std::optional<std::string> HNMSPIDateTimeUtilities::zklxToMspdiDateStartTime(std::string_view zklx)
{
    std::optional<std::string> date = zklxToMspdiDateOnly(zklx);
    if (!date)
        return std::nullopt;
    return *date + "T00:00:00";
}

std::optional<std::string> HNMSPIDateTimeUtilities::zklxToMspdiDateEndTime(std::string_view zklx)
{
    std::optional<std::string> date = zklxToMspdiDateOnly(zklx);
    if (!date)
        return std::nullopt;
    return *date + "T23:59:59";
}

std::string HNMSPIDateTimeUtilities::mppToZklxDateTime(SystemDate date)
{
    return mppToZklxDateTime(date, Calendar::cachedCalendar());
}

std::string HNMSPIDateTimeUtilities::mppToZklxDateTime(SystemDate date, const Calendar& calendar)
{
    MSPCDateComponents c(calendar.components(date));
    c.forceSystemTimezoneforDate(date);
    return *stringFromComponents(c, kMSPAllDateTimeUnits);
}

std::string HNMSPIDateTimeUtilities::mppToMspdiDateTime(SystemDate date)
{
    return zklxToMspdiDateTime(mppToZklxDateTime(date)).value_or(std::string());
}

MSPComparisonResult HNMSPIDateTimeUtilities::compareMspdiDateTime(std::string_view first,
                                                                  std::string_view toMspdiDateTime)
{
    const auto order = [](auto a, auto b) {
        return a < b ? MSPComparisonResult::Ascending
                     : (b < a ? MSPComparisonResult::Descending : MSPComparisonResult::Same);
    };
    if (first.empty() || toMspdiDateTime.empty())
        return order(first.size(), toMspdiDateTime.size());
    const auto dateOf = [](std::string_view text) {
        int64_t fields = 0;
        std::optional<MSPCDateComponents> c = parsed(text, &fields);
        std::optional<SystemDate> date = c ? dateFromComponents(*c) : std::nullopt;
        if (!date)
            mspdiFailure(text);
        return *date;
    };
    return order(dateOf(first), dateOf(toMspdiDateTime));
}

std::optional<std::string> HNMSPIDateTimeUtilities::isoDateTime(std::string_view isoDateTime,
                                                                double advanceByDuration, bool forward,
                                                                const HNMSPEScheduleCalendar* calendar)
{
    int64_t fields = 0;
    std::optional<MSPCDateComponents> c = parsed(isoDateTime, &fields);
    std::optional<SystemDate> date = c ? dateFromComponents(*c) : std::nullopt;
    if (!date)
        return std::nullopt;
    return mppToZklxDateTime(dateAdvancedByDuration(*date, advanceByDuration, forward, calendar));
}

std::optional<std::string> HNMSPIDateTimeUtilities::isoDateTime(std::string_view isoDateTime,
                                                                std::string_view advanceByZklxDuration,
                                                                bool forward, const HNMSPEScheduleCalendar* calendar)
{
    return HNMSPIDateTimeUtilities::isoDateTime(isoDateTime, double(intValue(advanceByZklxDuration)), forward,
                                                calendar);
}

std::string HNMSPIDateTimeUtilities::mapElapsedDurationFromStart(SystemDate start, SystemDate toEnd)
{
    const DateComponents d = Calendar::cachedCalendar().componentsFrom(
        CalendarUnitDay | CalendarUnitHour | CalendarUnitMinute | CalendarUnitSecond, start, toEnd);
    std::string out;
    const std::pair<std::optional<int64_t>, const char*> parts[] = {
        {d.day, "%lded"}, {d.hour, "%ldeh"}, {d.minute, "%ldem"}, {d.second, "%ldes"}};
    for (const auto& [value, pattern] : parts)
        if (value.value_or(0) != 0)
            out += formatted(pattern, long(*value));
    return out;
}

bool HNMSPIDateTimeUtilities::isWorkingDay(std::string_view isoDateTime, const HNMSPEScheduleCalendar* calendar)
{
    MSPCDateComponents c;
    const int64_t fields = [&] {
        try {
            return updateDateTimeComponents(c, isoDateTime);
        } catch (const std::logic_error&) {
            return kMSPNotFound;
        }
    }();
    if (fields == kMSPNotFound || fields == 0)
        return false;
    std::optional<SystemDate> date = dateFromComponents(c);
    return date && isWorkingDayInCalendar(*date, calendar);
}

double HNMSPIDateTimeUtilities::durationFromIsoDateTimeStart(std::string_view, std::string_view,
                                                             const HNMSPEScheduleCalendar*)
{
    return 0;
}

bool HNMSPIDateTimeUtilities::isMspdiDuration(std::string_view text)
{
    MSPCDateComponents c;
    return updateDateTimeComponentsFromISODuration(c, text) != kMSPNotFound;
}

int64_t HNMSPIDateTimeUtilities::mspdiDurationInSecs(std::string_view mspdi)
{
    if (mspdi.empty())
        return -1;
    MSPCDateComponents c;
    const int64_t fields = updateDateTimeComponentsFromISODuration(c, mspdi);
    if (fields == kMSPNotFound)
        consistencyFailure("Failed to convert MSPDI duration: '", mspdi, "'.");
    // Each field has at most 15 digits, so the sum stays below 2^63.
    int64_t seconds = 0;
    if (fields & kMSPUnitHour)
        seconds += *c.hour * 3600;
    if (fields & kMSPUnitMinute)
        seconds += *c.minute * 60;
    if (fields & kMSPUnitSecond)
        seconds += *c.second;
    return seconds;
}

std::optional<std::string> HNMSPIDateTimeUtilities::mspdiToZklxDuration(std::string_view mspdi)
{
    const int64_t seconds = mspdiDurationInSecs(mspdi);
    if (seconds < 0)
        return std::nullopt;
    return formatted("%lld", (long long)seconds);
}

double HNMSPIDateTimeUtilities::mspdiToMppDuration(std::string_view mspdi)
{
    if (!isParsable(mspdi))
        return 0;
    const std::string text(mspdi);
    std::vector<regmatch_t> m;
    if (!mppDurationPattern().search(text, &m, 3) || m[0].rm_so != 0)
        return 0;
    int64_t parts[3] = {0, 0, 0};
    for (size_t i = 0; i < 3; ++i)
        if (readGroup(text, m[i + 1], &parts[i]) == Group::TooLong)
            return 0;
    return double(parts[0] * 3600 + parts[1] * 60 + parts[2]);
}

std::string HNMSPIDateTimeUtilities::mppToZklxDuration(double seconds) { return formatted("%.02f", seconds); }

std::string HNMSPIDateTimeUtilities::mppToMspdiDuration(double seconds)
{
    return clockSplit(int32_t(
        truncated(seconds, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
}

std::string HNMSPIDateTimeUtilities::zklxToMspdiDuration(std::string_view zklx)
{
    return clockSplit(intValue(zklx));
}

std::string HNMSPIDateTimeUtilities::hourMinSecFromDuration(double seconds)
{
    const int64_t s = truncated(seconds, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    return formatted("%02ld:%02d:%02d", long(s / 3600), int((s % 3600) / 60), int((s % 3600) % 60));
}

std::optional<SystemDate> HNMSPIDateTimeUtilities::dateFromComponents(const MSPCDateComponents& components)
{
    return Calendar::cachedCalendar().dateFromComponents(components);
}

} // namespace zk
