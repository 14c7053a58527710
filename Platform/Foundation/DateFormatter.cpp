#include "Platform/Foundation/DateFormatter.h"

#include <cstdio>

namespace zk {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `count` ASCII digits at `pos`.
bool readDigits(std::string_view text, size_t& pos, size_t count, int64_t& value)
{
    if (pos + count > text.size())
        return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (!isAsciiDigit(c))
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

void appendPadded(std::string& out, int64_t value, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
    out += buffer;
}

} // namespace

DateFormatter::DateFormatter(std::string_view pattern, std::optional<Calendar> calendar)
    : pattern_(pattern), calendar_(std::move(calendar))
{
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        if (!isAsciiLetter(c)) {
            for (size_t k = 0; k < run; ++k)
                tokens_.push_back({Field::Literal, c});
            i += run;
            continue;
        }
        const std::string_view letters = pattern.substr(i, run);
        Field field;
        if (letters == "yyyy")
            field = Field::Year4;
        else if (letters == "MM")
            field = Field::Month2;
        else if (letters == "dd")
            field = Field::Day2;
        else if (letters == "HH")
            field = Field::Hour24;
        else if (letters == "h")
            field = Field::Hour12;
        else if (letters == "hh")
            field = Field::Hour12Padded;
        else if (letters == "mm")
            field = Field::Minute2;
        else if (letters == "ss")
            field = Field::Second2;
        else {
            valid_ = false;
            tokens_.clear();
            return;
        }
        tokens_.push_back({field, 0});
        i += run;
    }
}

const Calendar& DateFormatter::calendar() const
{
    return calendar_ ? *calendar_ : Calendar::cachedCalendar();
}

std::string DateFormatter::stringFromDate(SystemDate date) const
{
    if (!valid_)
        return {};
    const DateComponents c = calendar().components(date);
    std::string out;
    for (const Token& token : tokens_) {
        switch (token.field) {
        case Field::Literal:
            out += token.literal;
            break;
        case Field::Year4:
            appendPadded(out, *c.year, 4);
            break;
        case Field::Month2:
            appendPadded(out, *c.month, 2);
            break;
        case Field::Day2:
            appendPadded(out, *c.day, 2);
            break;
        case Field::Hour24:
            appendPadded(out, *c.hour, 2);
            break;
        case Field::Hour12:
        case Field::Hour12Padded: {
            const int64_t hour12 = *c.hour % 12 == 0 ? 12 : *c.hour % 12;
            appendPadded(out, hour12, token.field == Field::Hour12 ? 1 : 2);
            break;
        }
        case Field::Minute2:
            appendPadded(out, *c.minute, 2);
            break;
        case Field::Second2:
            appendPadded(out, *c.second, 2);
            break;
        }
    }
    return out;
}

std::optional<SystemDate> DateFormatter::dateFromString(std::string_view text) const
{
    if (!valid_)
        return std::nullopt;
    DateComponents c;
    c.year = 2001;
    c.month = 1;
    c.day = 1;
    c.hour = 0;
    c.minute = 0;
    c.second = 0;
    size_t pos = 0;
    for (const Token& token : tokens_) {
        int64_t value = 0;
        switch (token.field) {
        case Field::Literal:
            if (pos >= text.size() || text[pos] != token.literal)
                return std::nullopt;
            ++pos;
            continue;
        case Field::Year4:
            if (!readDigits(text, pos, 4, value))
                return std::nullopt;
            c.year = value;
            continue;
        case Field::Month2:
            if (!readDigits(text, pos, 2, value) || value < 1 || value > 12)
                return std::nullopt;
            c.month = value;
            continue;
        case Field::Day2:
            if (!readDigits(text, pos, 2, value) || value < 1)
                return std::nullopt;
            c.day = value;
            continue;
        case Field::Hour24:
            if (!readDigits(text, pos, 2, value) || value > 23)
                return std::nullopt;
            c.hour = value;
            continue;
        case Field::Hour12: {
            // One digit, or two when a second digit follows that keeps the
            // hour within 1 ... 12.
            if (!readDigits(text, pos, 1, value))
                return std::nullopt;
            int64_t next = 0;
            size_t peek = pos;
            if (value == 1 && readDigits(text, peek, 1, next) && next <= 2) {
                value = 10 + next;
                pos = peek;
            }
            if (value < 1 || value > 12)
                return std::nullopt;
            c.hour = value % 12;
            continue;
        }
        case Field::Hour12Padded:
            if (!readDigits(text, pos, 2, value) || value < 1 || value > 12)
                return std::nullopt;
            c.hour = value % 12;
            continue;
        case Field::Minute2:
            if (!readDigits(text, pos, 2, value) || value > 59)
                return std::nullopt;
            c.minute = value;
            continue;
        case Field::Second2:
            if (!readDigits(text, pos, 2, value) || value > 59)
                return std::nullopt;
            c.second = value;
            continue;
        }
    }
    if (pos != text.size())
        return std::nullopt;
    if (*c.day > Calendar::daysInMonth(*c.year, *c.month))
        return std::nullopt;
    return calendar().dateFromComponents(c);
}

std::string systemDateDescription(SystemDate date)
{
    static const Calendar utc("UTC");
    const DateComponents c = utc.components(date);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld +0000",
                  static_cast<long long>(*c.year), static_cast<long long>(*c.month),
                  static_cast<long long>(*c.day), static_cast<long long>(*c.hour),
                  static_cast<long long>(*c.minute), static_cast<long long>(*c.second));
    return buffer;
}

} // namespace zk
