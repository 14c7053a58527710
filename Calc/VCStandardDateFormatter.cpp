#include "Calc/VCStandardDateFormatter.h"

#include "Calc/VCLocalTimeZone.h"

#include <date/tz.h>

#include <cmath>
#include <cstdio>

namespace zk {

namespace {

// Unix seconds of 0001-01-01 and 9999-12-31 23:59:59 UTC: the dates this
// formatter writes and reads.
constexpr double earliestFormattableUnixTime = -62135596800.0;
constexpr double latestFormattableUnixTime = 253402300799.0;

bool failWith(std::string* errorDescription, std::string message)
{
    if (errorDescription)
        *errorDescription = std::move(message);
    return false;
}

// Reads up to maxDigits digits; false when there is none.
bool readNumber(std::string_view text, size_t& i, int maxDigits, int& number)
{
    number = 0;
    int digits = 0;
    while (i < text.size() && digits < maxDigits && text[i] >= '0' && text[i] <= '9') {
        number = number * 10 + (text[i] - '0');
        ++i;
        ++digits;
    }
    return digits > 0;
}

} // namespace

std::string VCStandardDateFormatter::stringForObjectValue(const Value& value) const
{
    if (!value.isDate())
        return {};
    double unixTime = value.dateValue().unixTime();
    if (!std::isfinite(unixTime) || unixTime < earliestFormattableUnixTime || unixTime > latestFormattableUnixTime)
        return {};
    date::sys_seconds instant{std::chrono::seconds(int64_t(std::floor(unixTime)))};
    const date::time_zone* zone = vcLocalTimeZone();
    date::local_seconds local = zone ? zone->to_local(instant) : date::local_seconds(instant.time_since_epoch());
    date::local_days day = date::floor<date::days>(local);
    date::year_month_day ymd{day};
    date::hh_mm_ss<std::chrono::seconds> time{local - day};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), int(time.hours().count()), int(time.minutes().count()));
    return buffer;
}

bool VCStandardDateFormatter::getObjectValue(Value* objectValue, std::string_view text,
                                             std::string* errorDescription) const
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    size_t i = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readNumber(text, i, 4, year) || i >= text.size() || text[i++] != '-' || !readNumber(text, i, 2, month)
        || i >= text.size() || text[i++] != '-' || !readNumber(text, i, 2, day))
        return failWith(errorDescription, "expected a date like 2024-03-05");
    if (i < text.size()) {
        if (text[i] != ' ' && text[i] != 'T')
            return failWith(errorDescription, "unexpected text after the date");
        ++i;
        if (!readNumber(text, i, 2, hour) || i >= text.size() || text[i++] != ':' || !readNumber(text, i, 2, minute))
            return failWith(errorDescription, "expected a time like 14:30");
        if (i < text.size() && text[i] == ':') {
            ++i;
            if (!readNumber(text, i, 2, second))
                return failWith(errorDescription, "expected seconds after the minutes");
        }
        if (i != text.size())
            return failWith(errorDescription, "unexpected text after the time");
    }
    date::year_month_day ymd = date::year(year) / month / day;
    if (year < 1 || !ymd.ok())
        return failWith(errorDescription, "no such date");
    if (hour > 23 || minute > 59 || second > 59)
        return failWith(errorDescription, "no such time of day");
    date::local_seconds local = date::local_days(ymd) + std::chrono::hours(hour) + std::chrono::minutes(minute)
        + std::chrono::seconds(second);
    const date::time_zone* zone = vcLocalTimeZone();
    date::sys_seconds instant = zone ? zone->to_sys(local, date::choose::earliest)
                                     : date::sys_seconds(local.time_since_epoch());
    if (objectValue)
        *objectValue = Value(SystemDate::fromUnixTime(double(instant.time_since_epoch().count())));
    return true;
}

} // namespace zk
