#include "Sync/CalDAV/VCDCalObject.h"

#include <libical/ical.h>

#include <cctype>
#include <cmath>
#include <ctime>

namespace zk {

namespace {

std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// Text values: "\n", "\,", "\;" and "\\" stand for themselves.
std::string unescapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out += (next == 'n' || next == 'N') ? '\n' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string escapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ';': out += "\\;"; break;
        case ',': out += "\\,"; break;
        case '\n': out += "\\n"; break;
        case '\r': break;
        default: out += c;
        }
    }
    return out;
}

// Keys whose values are text and carry escapes.
bool isTextKey(std::string_view key)
{
    return key == "SUMMARY" || key == "DESCRIPTION" || key == "LOCATION" || key == "COMMENT" || key == "X-WR-CALNAME"
        || key == "CATEGORIES";
}

VCDCalObject::Line parseLine(std::string_view line)
{
    VCDCalObject::Line result;
    // The key runs to the first ';' or ':'; parameter values may be quoted
    // and hold either.
    size_t i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':')
        ++i;
    result.key = upper(line.substr(0, i));
    while (i < line.size() && line[i] == ';') {
        size_t nameStart = ++i;
        while (i < line.size() && line[i] != '=' && line[i] != ';' && line[i] != ':')
            ++i;
        std::string name = upper(line.substr(nameStart, i - nameStart));
        std::string value;
        if (i < line.size() && line[i] == '=') {
            ++i;
            bool quoted = false;
            while (i < line.size() && (quoted || (line[i] != ';' && line[i] != ':'))) {
                if (line[i] == '"')
                    quoted = !quoted;
                else
                    value += line[i];
                ++i;
            }
        }
        result.parameters.emplace_back(std::move(name), std::move(value));
    }
    if (i < line.size() && line[i] == ':')
        ++i;
    std::string_view value = line.substr(std::min(i, line.size()));
    result.value = isTextKey(result.key) ? unescapeText(value) : std::string(value);
    return result;
}

bool allDigits(std::string_view text)
{
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return !text.empty();
}

int number(std::string_view text)
{
    int value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return value;
}

std::optional<SystemDate> localDate(int year, int month, int day, int hour, int minute, int second)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    std::time_t seconds = std::mktime(&fields);
    if (seconds == std::time_t(-1) && !(year == 1969 && month == 12 && day == 31))
        return std::nullopt;
    return SystemDate::fromUnixTime(double(seconds));
}

} // namespace

SystemDate dateByAddingComponents(SystemDate date, const VCDDateComponents& components)
{
    const int64_t sign = components.negative ? -1 : 1;
    const int64_t days = sign * (components.weeks * 7 + components.days);
    if (days != 0) {
        std::time_t seconds = std::time_t(std::floor(date.unixTime()));
        const double fraction = date.unixTime() - double(seconds);
        std::tm fields{};
        localtime_r(&seconds, &fields);
        fields.tm_mday += int(days);
        fields.tm_isdst = -1;
        date = SystemDate::fromUnixTime(double(std::mktime(&fields)) + fraction);
    }
    const int64_t rest = components.hours * 3600 + components.minutes * 60 + components.seconds;
    return date.dateByAddingTimeInterval(double(sign * rest));
}

VCDCalObject::VCDCalObject(std::string_view text)
{
    std::string current;
    bool have = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        if (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) {
            current.append(raw.substr(1));  // a folded continuation
        } else {
            if (have && !current.empty())
                lines_.push_back(parseLine(current));
            current.assign(raw);
            have = true;
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    if (have && !current.empty())
        lines_.push_back(parseLine(current));
}

bool VCDCalObject::nextLine()
{
    if (index_ + 1 >= ptrdiff_t(lines_.size())) {
        index_ = ptrdiff_t(lines_.size());
        return false;
    }
    ++index_;
    return true;
}

const std::string& VCDCalObject::key() const
{
    static const std::string none;
    return index_ >= 0 && index_ < ptrdiff_t(lines_.size()) ? lines_[size_t(index_)].key : none;
}

const std::string& VCDCalObject::value() const
{
    static const std::string none;
    return index_ >= 0 && index_ < ptrdiff_t(lines_.size()) ? lines_[size_t(index_)].value : none;
}

std::optional<std::string> VCDCalObject::valueForModifier(std::string_view parameter) const
{
    if (index_ < 0 || index_ >= ptrdiff_t(lines_.size()))
        return std::nullopt;
    const std::string name = upper(parameter);
    for (const auto& [key, value] : lines_[size_t(index_)].parameters)
        if (key == name)
            return value;
    return std::nullopt;
}

std::optional<SystemDate> VCDCalObject::valueAsDateIsFullDay(bool* isFullDay) const
{
    return dateFromICSString(value(), valueForModifier("TZID"), isFullDay);
}

std::optional<SystemDate> VCDCalObject::dateFromICSString(std::string_view text, const std::optional<std::string>& tzid,
                                                          bool* isFullDay)
{
    if (isFullDay)
        *isFullDay = false;
    if (text.size() == 8 && allDigits(text)) {
        if (isFullDay)
            *isFullDay = true;
        return localDate(number(text.substr(0, 4)), number(text.substr(4, 2)), number(text.substr(6, 2)), 0, 0, 0);
    }
    const bool utc = text.size() == 16 && text.back() == 'Z';
    if (!(text.size() == 15 || utc) || text[8] != 'T' || !allDigits(text.substr(0, 8)) || !allDigits(text.substr(9, 6)))
        return std::nullopt;
    const int year = number(text.substr(0, 4)), month = number(text.substr(4, 2)), day = number(text.substr(6, 2));
    const int hour = number(text.substr(9, 2)), minute = number(text.substr(11, 2)), second = number(text.substr(13, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    if (utc) {
        std::tm fields{};
        fields.tm_year = year - 1900;
        fields.tm_mon = month - 1;
        fields.tm_mday = day;
        fields.tm_hour = hour;
        fields.tm_min = minute;
        fields.tm_sec = second;
        return SystemDate::fromUnixTime(double(timegm(&fields)));
    }
    if (tzid && !tzid->empty()) {
        if (icaltimezone* zone = icaltimezone_get_builtin_timezone(tzid->c_str())) {
            icaltimetype time = icaltime_null_time();
            time.year = year;
            time.month = month;
            time.day = day;
            time.hour = hour;
            time.minute = minute;
            time.second = second;
            return SystemDate::fromUnixTime(double(icaltime_as_timet_with_zone(time, zone)));
        }
    }
    return localDate(year, month, day, hour, minute, second);
}

std::optional<SystemDate> VCDCalObject::zuluStringAsDate(std::string_view text)
{
    if (text.empty() || text.back() != 'Z')
        return std::nullopt;
    return dateFromICSString(text, std::nullopt, nullptr);
}

std::string VCDCalObject::datetimeAsZuluString(SystemDate date)
{
    std::time_t seconds = std::time_t(std::floor(date.unixTime()));
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &fields);
    return text;
}

std::optional<VCDDateComponents> VCDCalObject::icalDurationAsDateComponents(std::string_view text)
{
    VCDDateComponents components;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        components.negative = text[i++] == '-';
    if (i >= text.size() || text[i++] != 'P')
        return std::nullopt;
    bool inTime = false, any = false;
    while (i < text.size()) {
        if (text[i] == 'T') {
            inTime = true;
            ++i;
            continue;
        }
        size_t digits = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (digits == i || i >= text.size() || i - digits > 9)
            return std::nullopt;
        const int64_t value = number(text.substr(digits, i - digits));
        switch (text[i++]) {
        case 'W': components.weeks = value; break;
        case 'D': components.days = value; break;
        case 'H': if (!inTime) return std::nullopt; components.hours = value; break;
        case 'M': if (!inTime) return std::nullopt; components.minutes = value; break;
        case 'S': if (!inTime) return std::nullopt; components.seconds = value; break;
        default: return std::nullopt;
        }
        any = true;
    }
    if (!any)
        return std::nullopt;
    return components;
}

// --- Writing

VCDMutableCalObject::VCDMutableCalObject(std::string objectType, bool includeCalendarDeclaration)
    : objectType_(std::move(objectType)), declaration_(includeCalendarDeclaration)
{
}

void VCDMutableCalObject::appendKey(std::string key)
{
    key_ = std::move(key);
}

void VCDMutableCalObject::writeLine(std::string line)
{
    // Lines longer than 75 octets are folded, never inside a UTF-8
    // sequence.
    size_t start = 0;
    size_t limit = 75;
    while (line.size() - start > limit) {
        size_t cut = start + limit;
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        body_.append(line, start, cut - start);
        body_ += "\r\n ";
        start = cut;
        limit = 74;
    }
    body_.append(line, start, std::string::npos);
    body_ += "\r\n";
    key_.clear();
}

void VCDMutableCalObject::stringValue(std::string_view text)
{
    writeLine(key_ + ":" + escapeText(text));
}

void VCDMutableCalObject::rawValue(std::string_view text)
{
    writeLine(key_ + ":" + std::string(text));
}

void VCDMutableCalObject::dateValue(SystemDate date)
{
    std::time_t seconds = std::time_t(std::floor(date.unixTime()));
    std::tm fields{};
    localtime_r(&seconds, &fields);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &fields);
    writeLine(key_ + ";VALUE=DATE:" + text);
}

void VCDMutableCalObject::datetimeValue(SystemDate date)
{
    writeLine(key_ + ":" + VCDCalObject::datetimeAsZuluString(date));
}

void VCDMutableCalObject::integerValue(int64_t value)
{
    writeLine(key_ + ":" + std::to_string(value));
}

std::string VCDMutableCalObject::icsString() const
{
    std::string text;
    if (declaration_)
        text += "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Zarvik//Zarvik//EN\r\nCALSCALE:GREGORIAN\r\n";
    text += "BEGIN:" + objectType_ + "\r\n" + body_ + "END:" + objectType_ + "\r\n";
    if (declaration_)
        text += "END:VCALENDAR\r\n";
    return text;
}

Data VCDMutableCalObject::icsData() const
{
    std::string text = icsString();
    return Data(text.begin(), text.end());
}

} // namespace zk
