#include "Calc/VCStandardTimeSpanFormatter.h"

#include "Calc/VCTimeSpan.h"
#include "Calc/VCValues.h"

#include <charconv>
#include <cmath>

namespace zk {

namespace {

// Spans beyond this (about 31 million years) have no calendar components
// that fit; they are written in seconds and refused as parsed text.
constexpr double maxComponentSeconds = 1e15;
// The largest number one unit of a parsed text may carry.
constexpr double maxParsedNumber = 1e9;

double secondsOf(const Value& span)
{
    if (span.isObject()) {
        if (auto* timeSpan = dynamic_cast<VCTimeSpan*>(span.objectValue().get()))
            return timeSpan->seconds();
    }
    if (span.isNumber())
        return span.doubleValue();
    return 0;
}

std::string describe(double d)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, result.ptr);
}

struct Unit {
    std::string_view letters;
    double seconds;
    int64_t VCDateComponents::*component;
};

// Longest letters first, so that "mo" is not read as "m".
constexpr Unit units[] = {
    {"mo", VCStandardTimeSpanFormatter::secondsPerMonth, &VCDateComponents::months},
    {"y", VCStandardTimeSpanFormatter::secondsPerYear, &VCDateComponents::years},
    {"w", VCStandardTimeSpanFormatter::secondsPerWeek, &VCDateComponents::weeksOfMonth},
    {"d", VCStandardTimeSpanFormatter::secondsPerDay, &VCDateComponents::days},
    {"h", VCStandardTimeSpanFormatter::secondsPerHour, &VCDateComponents::hours},
    {"m", VCStandardTimeSpanFormatter::secondsPerMinute, &VCDateComponents::minutes},
    {"s", 1, nullptr},
};

bool failTimeSpanParse(std::string* errorDescription, std::string message)
{
    if (errorDescription)
        *errorDescription = std::move(message);
    return false;
}

} // namespace

std::string VCStandardTimeSpanFormatter::stringForObjectValue(const Value& span) const
{
    double seconds = secondsOf(span);
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxComponentSeconds)
        return vcNumberDescription(vcFloatFromDouble(seconds)) + "s";
    if (seconds == 0)
        return "0h";
    std::string text = seconds < 0 ? "-" : "";
    double rest = std::fabs(seconds);
    constexpr std::pair<double, const char*> parts[] = {
        {secondsPerWeek, "w"}, {secondsPerDay, "d"}, {secondsPerHour, "h"}, {secondsPerMinute, "m"}};
    for (auto [unitSeconds, letter] : parts) {
        double count = std::floor(rest / unitSeconds);
        if (count <= 0)
            continue;
        rest -= count * unitSeconds;
        if (text.size() > 1 || (text.size() == 1 && text[0] != '-'))
            text += ' ';
        text += describe(count) + letter;
    }
    if (rest > 0) {
        if (text.size() > 1 || (text.size() == 1 && text[0] != '-'))
            text += ' ';
        text += describe(rest) + "s";
    }
    return text;
}

bool VCStandardTimeSpanFormatter::getObjectValue(Value* objectValue, std::string_view text,
                                                 std::string* errorDescription) const
{
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < text.size() && text[i] == ' ')
            ++i;
    };
    skipSpaces();
    double sign = 1;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        sign = text[i] == '-' ? -1 : 1;
        ++i;
        skipSpaces();
    }
    VCDateComponents components;
    double total = 0;
    int groups = 0;
    bool bareNumber = false;
    while (i < text.size()) {
        size_t start = i;
        while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.'))
            ++i;
        double number = 0;
        auto result = std::from_chars(text.data() + start, text.data() + i, number);
        if (start == i || result.ec != std::errc() || result.ptr != text.data() + i)
            return failTimeSpanParse(errorDescription, "expected a number at position " + std::to_string(start + 1));
        if (number > maxParsedNumber)
            return failTimeSpanParse(errorDescription, "number too large at position " + std::to_string(start + 1));
        skipSpaces();
        const Unit* unit = nullptr;
        for (const Unit& candidate : units) {
            if (text.substr(i, candidate.letters.size()) == candidate.letters) {
                unit = &candidate;
                break;
            }
        }
        ++groups;
        if (!unit) {
            if (i < text.size())
                return failTimeSpanParse(errorDescription, "unknown unit at position " + std::to_string(i + 1));
            bareNumber = true;
            unit = &units[4];  // hours
        } else {
            i += unit->letters.size();
        }
        total += number * unit->seconds;
        if (unit->component && number == std::floor(number))
            components.*(unit->component) += int64_t(number);
        else
            components.seconds += number * unit->seconds;
        skipSpaces();
    }
    if (groups == 0)
        return failTimeSpanParse(errorDescription, "no time span");
    if (bareNumber && groups > 1)
        return failTimeSpanParse(errorDescription, "missing unit at the end");
    if (objectValue)
        *objectValue = Value(Ref<Object>(make<VCTimeSpan>(sign * total, sign < 0 ? components.negated() : components)));
    return true;
}

Value VCStandardTimeSpanFormatter::timeSpanValueForNumberValue(const Value& number) const
{
    double seconds = secondsOf(number);
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxComponentSeconds)
        return Value();
    // Standard calendar time makes days exact, so the span splits into days
    // and a time of day; weeks, months and years stay zero.
    VCDateComponents components;
    double rest = std::fabs(seconds);
    components.days = int64_t(std::floor(rest / secondsPerDay));
    rest -= double(components.days) * secondsPerDay;
    components.hours = int64_t(std::floor(rest / secondsPerHour));
    rest -= double(components.hours) * secondsPerHour;
    components.minutes = int64_t(std::floor(rest / secondsPerMinute));
    components.seconds = rest - double(components.minutes) * secondsPerMinute;
    if (seconds < 0)
        components = components.negated();
    return Value(Ref<Object>(make<VCTimeSpan>(seconds, components)));
}

} // namespace zk
