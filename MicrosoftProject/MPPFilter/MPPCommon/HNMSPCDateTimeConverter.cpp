#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCDateTimeConverter.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Diagnostics.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace zk {

namespace {

// The first conversion of the process reports the zone the texts are in.
const Calendar& systemCalendar()
{
    static std::once_flag once;
    std::call_once(once, [] { logInfo("  Running in " + Calendar::cachedCalendar().timeZoneName()); });
    return Calendar::cachedCalendar();
}

const Calendar& utcCalendar()
{
    static const Calendar calendar("UTC");
    return calendar;
}

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "yyyy-MM-ddTHH:mm:ss" exactly, read as wall-clock time of the calendar.
// The formatter takes no quoted letters, so the "T" is checked here and
// read as a blank.
std::optional<SystemDate> readDateTime(std::string_view text, const Calendar& calendar)
{
    static constexpr size_t kLength = 19;
    if (text.size() != kLength || text[10] != 'T')
        return std::nullopt;
    std::string blanked(text);
    blanked[10] = ' ';
    return DateFormatter("yyyy-MM-dd HH:mm:ss", calendar).dateFromString(blanked);
}

std::string writeDateTime(SystemDate date, const Calendar& calendar)
{
    return DateFormatter("yyyy-MM-dd", calendar).stringFromDate(date) + "T" +
           DateFormatter("HH:mm:ss", calendar).stringFromDate(date);
}

// Reads a zone written as "Z", or a sign followed by hh, hhmm, hhmmss, hh:mm
// or hh:mm:ss, that makes up the whole text.
std::optional<int64_t> readZone(std::string_view zone)
{
    if (zone == "Z")
        return 0;
    if (zone.size() < 3 || (zone[0] != '+' && zone[0] != '-'))
        return std::nullopt;
    const bool negative = zone[0] == '-';
    zone.remove_prefix(1);
    int64_t parts[3] = {0, 0, 0};
    int count = 0;
    while (!zone.empty()) {
        if (count == 3 || zone.size() < 2 || !isDigit(zone[0]) || !isDigit(zone[1]))
            return std::nullopt;
        parts[count++] = (zone[0] - '0') * 10 + (zone[1] - '0');
        zone.remove_prefix(2);
        // A colon between two pairs is dropped; one at the end is not a zone.
        if (!zone.empty() && zone[0] == ':') {
            zone.remove_prefix(1);
            if (zone.empty())
                return std::nullopt;
        }
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return std::nullopt;
    const int64_t seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
    return negative ? -seconds : seconds;
}

std::string formatterZone(int32_t secondsFromGMT)
{
    // A four-digit zone; seconds of historic offsets are truncated.
    const int32_t magnitude = secondsFromGMT < 0 ? -secondsFromGMT : secondsFromGMT;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%c%02d%02d", secondsFromGMT < 0 ? '-' : '+', magnitude / 3600,
                  (magnitude / 60) % 60);
    return buffer;
}

} // namespace

std::optional<SystemDate> HNMSPCDateTimeConverter::mppFromMspdiDateTime(std::string_view text)
{
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    if (text.find('T') == std::string_view::npos)
        return mppFromMspdiDateOnly(text);
    return readDateTime(text, systemCalendar());
}

std::optional<SystemDate> HNMSPCDateTimeConverter::mppFromMspdiDateOnly(std::string_view text)
{
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    return DateFormatter("yyyy-MM-dd", systemCalendar()).dateFromString(text);
}

std::optional<std::string> HNMSPCDateTimeConverter::mspdiFromMppDateTime(std::optional<SystemDate> date)
{
    if (!date)
        return std::nullopt;
    return writeDateTime(*date, systemCalendar());
}

std::optional<std::string> HNMSPCDateTimeConverter::mspdiFromMppDateOnly(std::optional<SystemDate> date)
{
    if (!date)
        return std::nullopt;
    return DateFormatter("yyyy-MM-dd", systemCalendar()).stringFromDate(*date);
}

std::optional<SystemDate> HNMSPCDateTimeConverter::mppFromZklxDateTime(std::string_view text)
{
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    if (text.find('T') == std::string_view::npos)
        return mppFromZklxDateOnly(text);
    if (text.size() < 19)
        return std::nullopt;
    std::optional<SystemDate> wall = readDateTime(text.substr(0, 19), utcCalendar());
    if (!wall)
        return std::nullopt;
    std::string_view rest = text.substr(19);
    // The texts this converter writes carry no fraction; milliseconds and
    // finer are accepted.
    double fraction = 0;
    if (!rest.empty() && rest[0] == '.') {
        size_t digits = 1;
        double scale = 0.1;
        while (digits < rest.size() && isDigit(rest[digits]) && digits <= 9) {
            fraction += (rest[digits] - '0') * scale;
            scale /= 10;
            ++digits;
        }
        if (digits == 1)
            return std::nullopt;
        rest.remove_prefix(digits);
    }
    std::optional<int64_t> offset = readZone(rest);
    if (!offset)
        return std::nullopt;
    return wall->dateByAddingTimeInterval(fraction - double(*offset));
}

std::optional<SystemDate> HNMSPCDateTimeConverter::mppFromZklxDateOnly(std::string_view text)
{
    return mppFromMspdiDateOnly(text);
}

std::optional<std::string> HNMSPCDateTimeConverter::zklxFromMppDateTime(std::optional<SystemDate> date, bool forceUTC)
{
    if (!date)
        return std::nullopt;
    const Calendar& calendar = forceUTC ? utcCalendar() : systemCalendar();
    return ensureISOTimeZoneFormat(writeDateTime(*date, calendar) + formatterZone(calendar.secondsFromGMT(*date)),
                                   forceUTC);
}

std::optional<std::string> HNMSPCDateTimeConverter::zklxFromMppDateOnly(std::optional<SystemDate> date, bool forceUTC)
{
    if (!date)
        return std::nullopt;
    std::string text = DateFormatter("yyyy-MM-dd", forceUTC ? utcCalendar() : systemCalendar()).stringFromDate(*date);
    const size_t t = text.find('T');
    if (t != std::string::npos)
        text.resize(t);
    return text;
}

std::optional<std::string> HNMSPCDateTimeConverter::mspdiFromZklxDateTime(std::string_view text)
{
    return mspdiFromMppDateTime(mppFromZklxDateTime(text));
}

std::optional<std::string> HNMSPCDateTimeConverter::mspdiFromZklxDateOnly(std::string_view text)
{
    return mspdiFromMppDateOnly(mppFromZklxDateOnly(text));
}

std::optional<std::string> HNMSPCDateTimeConverter::zklxFromMspdiDateTime(std::string_view text, bool forceUTC)
{
    return zklxFromMppDateTime(mppFromMspdiDateTime(text), forceUTC);
}

std::optional<std::string> HNMSPCDateTimeConverter::zklxFromMspdiDateOnly(std::string_view text, bool forceUTC)
{
    return zklxFromMppDateOnly(mppFromMspdiDateOnly(text), forceUTC);
}

std::string HNMSPCDateTimeConverter::ensureISOTimeZoneFormat(std::string_view text, bool forceUTC)
{
    if (text.empty())
        throw std::logic_error("No date string specified.");
    size_t digits = 0;
    while (digits < text.size() && isDigit(text[text.size() - 1 - digits]))
        ++digits;
    const size_t sign = text.size() - digits - 1;
    const bool found = digits >= 4 && digits <= 6 && digits < text.size() && (text[sign] == '+' || text[sign] == '-');
    std::string out;
    if (found && forceUTC) {
        out = std::string(text.substr(0, sign)) + "Z";
    } else if (found) {
        // Hours and minutes, then the seconds when all six digits are there;
        // a fifth digit alone is no whole field and is dropped.
        const std::string_view zone = text.substr(sign + 1);
        out = std::string(text.substr(0, sign + 1));
        out += zone.substr(0, 2);
        out += ':';
        out += zone.substr(2, 2);
        out += ':';
        out += digits == 6 ? zone.substr(4, 2) : std::string_view("00");
    } else {
        out = std::string(text);
        if (out.find('T') == std::string::npos)
            out += "T00:00:00";
        out += "Z";
    }
    return out;
}

} // namespace zk
