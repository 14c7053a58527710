#include "Platform/Foundation/SystemDateXML.h"

#include "Platform/Foundation/Calendar.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zk {

namespace {

bool readNumber(std::string_view text, size_t& pos, size_t count, int64_t& value)
{
    if (pos + count > text.size())
        return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool expect(std::string_view text, size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// The fraction text "0.ddd" as a double, read the same way by writer and
// reader so that the written text reads back to the same instant.
double fractionValue(std::string_view digits)
{
    std::string text = "0.";
    text += digits;
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

std::string xmlString(SystemDate date)
{
    static const Calendar utc("UTC");
    double t = date.timeIntervalSinceReferenceDate;
    if (std::isnan(t))
        t = 0;
    t = std::fmax(-Calendar::maxSupportedSeconds, std::fmin(Calendar::maxSupportedSeconds, t));
    const double whole = std::floor(t);
    const double fraction = t - whole;  // exact in binary floating point
    const DateComponents c = utc.components(SystemDate(whole));

    char buffer[96];
    const long long year = static_cast<long long>(*c.year);
    const char* sign = year < 0 ? "-" : "";
    std::snprintf(buffer, sizeof buffer, "%s%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", sign, std::llabs(year),
                  static_cast<long long>(*c.month), static_cast<long long>(*c.day),
                  static_cast<long long>(*c.hour), static_cast<long long>(*c.minute),
                  static_cast<long long>(*c.second));
    std::string out = buffer;
    if (fraction > 0) {
        // The shortest fraction that reads back to the same instant.
        for (int digits = 1; digits <= 17; ++digits) {
            char text[32];
            std::snprintf(text, sizeof text, "%.*f", digits, fraction);
            std::string_view view(text);
            if (view.substr(0, 2) != "0.")
                continue;  // rounded up to 1.0: needs more digits
            std::string_view fractionDigits = view.substr(2);
            while (!fractionDigits.empty() && fractionDigits.back() == '0')
                fractionDigits.remove_suffix(1);
            if (fractionDigits.empty())
                continue;
            if (whole + fractionValue(fractionDigits) == t || digits == 17) {
                out += '.';
                out += fractionDigits;
                break;
            }
        }
    }
    out += 'Z';
    return out;
}

std::optional<SystemDate> systemDateFromXMLString(std::string_view text)
{
    size_t pos = 0;
    bool negativeYear = false;
    if (pos < text.size() && text[pos] == '-') {
        negativeYear = true;
        ++pos;
    }
    size_t yearDigits = 0;
    while (pos + yearDigits < text.size() && text[pos + yearDigits] >= '0' && text[pos + yearDigits] <= '9')
        ++yearDigits;
    if (yearDigits < 4 || yearDigits > 6)
        return std::nullopt;
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readNumber(text, pos, yearDigits, year))
        return std::nullopt;
    if (negativeYear)
        year = -year;
    if (!expect(text, pos, '-') || !readNumber(text, pos, 2, month) || !expect(text, pos, '-')
        || !readNumber(text, pos, 2, day) || !expect(text, pos, 'T') || !readNumber(text, pos, 2, hour)
        || !expect(text, pos, ':') || !readNumber(text, pos, 2, minute) || !expect(text, pos, ':')
        || !readNumber(text, pos, 2, second))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > Calendar::daysInMonth(year, month) || minute > 59
        || second > 59 || hour > 24)
        return std::nullopt;

    double fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        size_t digits = 0;
        while (pos + digits < text.size() && text[pos + digits] >= '0' && text[pos + digits] <= '9')
            ++digits;
        if (digits == 0 || digits > 18)
            return std::nullopt;
        fraction = fractionValue(text.substr(pos, digits));
        pos += digits;
    }
    if (hour == 24 && (minute != 0 || second != 0 || fraction != 0))
        return std::nullopt;

    int64_t offset = 0;
    if (pos < text.size()) {
        const char designator = text[pos++];
        if (designator == 'Z') {
            offset = 0;
        } else if (designator == '+' || designator == '-') {
            int64_t offsetHours = 0, offsetMinutes = 0;
            if (!readNumber(text, pos, 2, offsetHours) || !expect(text, pos, ':')
                || !readNumber(text, pos, 2, offsetMinutes) || offsetHours > 14 || offsetMinutes > 59)
                return std::nullopt;
            offset = (offsetHours * 3600 + offsetMinutes * 60) * (designator == '-' ? -1 : 1);
        } else {
            return std::nullopt;
        }
    }
    if (pos != text.size())
        return std::nullopt;

    const int64_t whole = Calendar::daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60
                          + second - offset;
    if (std::llabs(whole) > int64_t(Calendar::maxSupportedSeconds))
        return std::nullopt;
    return SystemDate(double(whole) + fraction);
}

} // namespace zk
