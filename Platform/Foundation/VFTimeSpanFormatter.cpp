#include "Platform/Foundation/VFTimeSpanFormatter.h"

#include <array>
#include <charconv>
#include <cmath>

namespace zk {

namespace {

enum Unit { Years, Months, Weeks, Days, Hours, Minutes, Seconds, UnitCount };

constexpr std::array<const char*, UnitCount> abbreviations = {"y", "mo", "w", "d", "h", "m", "s"};
constexpr std::array<const char*, UnitCount> words = {"year", "month", "week", "day", "hour", "minute", "second"};

float count(const VFTimeSpan& s, int unit)
{
    switch (unit) {
    case Years: return s.years();
    case Months: return s.months();
    case Weeks: return s.weeks();
    case Days: return s.days();
    case Hours: return s.hours();
    case Minutes: return s.minutes();
    default: return s.seconds();
    }
}

void setCount(VFTimeSpan& s, int unit, float v)
{
    switch (unit) {
    case Years: s.setYears(v); break;
    case Months: s.setMonths(v); break;
    case Weeks: s.setWeeks(v); break;
    case Days: s.setDays(v); break;
    case Hours: s.setHours(v); break;
    case Minutes: s.setMinutes(v); break;
    default: s.setSeconds(v); break;
    }
}

// Shortest text that reads back to the same float, never with an exponent,
// so that a following "e" always marks an elapsed unit.
std::string numberText(float v)
{
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

std::string lowercase(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

int abbreviationUnit(std::string_view token)
{
    for (int u = 0; u < UnitCount; ++u)
        if (token == abbreviations[size_t(u)])
            return u;
    return -1;
}

int wordUnit(std::string_view token)
{
    for (int u = 0; u < UnitCount; ++u) {
        std::string_view w = words[size_t(u)];
        if (token == w || (token.size() == w.size() + 1 && token.substr(0, w.size()) == w && token.back() == 's'))
            return u;
    }
    return -1;
}

bool setError(std::string* errorDescription, std::string message)
{
    if (errorDescription)
        *errorDescription = std::move(message);
    return false;
}

} // namespace

std::string VFTimeSpanFormatter::stringForObjectValue(const Value& value) const
{
    if (!value.isNumber())
        return {};
    return stringForObjectValue(timeSpanValueForNumberValue(value));
}

VFTimeSpan VFTimeSpanFormatter::timeSpanValueForNumberValue(const Value& number) const
{
    VFTimeSpan span(*this);
    span.setSeconds(number.floatValue());
    return span;
}

std::string VFTimeSpanFormatter::stringForObjectValue(const VFTimeSpan& timeSpan) const
{
    if (!displayUnmodifiedTimeSpan_)
        return displayString(timeSpan);

    const bool verbose = useVerboseFormat_ && !usesArchiveUnitStrings_;
    const bool elapsed = timeSpan.elapsed();
    std::string out;
    auto append = [&](int unit, float n) {
        if (!out.empty())
            out += ' ';
        out += numberText(n);
        if (verbose) {
            out += elapsed ? " elapsed " : " ";
            out += words[size_t(unit)];
            if (n != 1)
                out += 's';
        } else {
            if (elapsed)
                out += 'e';
            out += abbreviations[size_t(unit)];
        }
    };
    for (int u = 0; u < UnitCount; ++u)
        if (float n = count(timeSpan, u); n != 0 || std::isnan(n))
            append(u, n);
    if (out.empty())
        append(Seconds, 0);
    return out;
}

std::string VFTimeSpanFormatter::displayString(const VFTimeSpan& timeSpan) const
{
    const bool elapsed = timeSpan.elapsed();
    const std::array<bool, UnitCount> shown = {displayYears_, displayMonths_, displayWeeks_, displayDays_,
                                               displayHours_, displayMinutes_, displaySeconds_};
    const double day = elapsed ? 86400 : double(hoursPerDay_) * 3600;
    const std::array<double, UnitCount> unitSeconds = {
        elapsed ? 365 * 86400.0 : double(hoursPerYear_) * 3600,
        elapsed ? 30 * 86400.0 : double(hoursPerMonth_) * 3600,
        elapsed ? 7 * 86400.0 : double(hoursPerWeek_) * 3600,
        day, 3600, 60, 1};
    std::vector<int> units;
    for (int u = 0; u < UnitCount; ++u)
        if (shown[size_t(u)] && unitSeconds[size_t(u)] > 0)
            units.push_back(u);
    if (units.empty())
        units.push_back(Hours);

    VFTimeSpan spread(*this);
    spread.setElapsed(elapsed);
    double total = timeSpan.floatValueInSeconds();
    const double sign = total < 0 ? -1 : 1;
    double rest = std::fabs(total);
    for (size_t i = 0; i < units.size(); ++i) {
        int u = units[i];
        double per = unitSeconds[size_t(u)];
        if (i + 1 < units.size()) {
            double whole = std::floor(rest / per);
            setCount(spread, u, float(sign * whole));
            rest -= whole * per;
            continue;
        }
        double n = rest / per;
        double step = roundingInterval_ > 0 ? double(roundingInterval_) : 0.01;
        n = std::round(n / step) * step;
        setCount(spread, u, float(sign * n));
    }

    VFTimeSpanFormatter unmodified = *this;
    unmodified.setDisplayUnmodifiedTimeSpan(true);
    std::string text = unmodified.stringForObjectValue(spread);
    // A zero span reads best in the smallest unit shown.
    if (spread.isZero()) {
        int smallest = units.back();
        text = numberText(0);
        if (useVerboseFormat_ && !usesArchiveUnitStrings_)
            text += std::string(elapsed ? " elapsed " : " ") + words[size_t(smallest)] + "s";
        else
            text += std::string(elapsed ? "e" : "") + abbreviations[size_t(smallest)];
    }
    return text;
}

std::optional<VFTimeSpan> VFTimeSpanFormatter::timeSpanValueForString(std::string_view string,
                                                                      std::string* errorDescription) const
{
    VFTimeSpan span(*this);
    std::array<bool, UnitCount> seen{};
    bool sawComponent = false;
    std::optional<bool> elapsed;
    const std::string quoted = "\"" + std::string(string) + "\"";
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < string.size() && isBlank(string[i]))
            ++i;
    };

    for (;;) {
        skipBlanks();
        if (i == string.size())
            break;

        // The number: optional sign, digits, optional fraction.
        size_t numberStart = i;
        if (string[i] == '+' || string[i] == '-')
            ++i;
        size_t digitsStart = i;
        while (i < string.size() && isDecimalDigit(string[i]))
            ++i;
        if (i < string.size() && string[i] == '.') {
            ++i;
            while (i < string.size() && isDecimalDigit(string[i]))
                ++i;
        }
        std::string_view digits = string.substr(digitsStart, i - digitsStart);
        if (digits.empty() || digits == ".") {
            setError(errorDescription, "Expected a number at \"" + std::string(string.substr(numberStart)) +
                                           "\" in " + quoted + ".");
            return std::nullopt;
        }
        float n = 0;
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n, std::chars_format::fixed);
        if (ec != std::errc() || ptr != digits.data() + digits.size() || !std::isfinite(n)) {
            setError(errorDescription, "The number \"" + std::string(digits) + "\" in " + quoted + " is out of range.");
            return std::nullopt;
        }
        if (string[numberStart] == '-')
            n = -n;

        // The unit: letters, or in the display form a word, maybe after
        // "elapsed".
        skipBlanks();
        size_t unitStart = i;
        while (i < string.size() && isLetter(string[i]))
            ++i;
        std::string token = lowercase(string.substr(unitStart, i - unitStart));
        bool tokenElapsed = false;
        int unit = -1;
        if (token.empty()) {
            if (usesArchiveUnitStrings_) {
                setError(errorDescription, "The number \"" + std::string(string.substr(numberStart, digits.size())) +
                                               "\" in " + quoted + " has no unit.");
                return std::nullopt;
            }
            unit = Hours;
        } else if (usesArchiveUnitStrings_) {
            token = std::string(string.substr(unitStart, i - unitStart));  // archive units are case-sensitive
            unit = abbreviationUnit(token);
            if (unit < 0 && token.size() > 1 && token[0] == 'e') {
                unit = abbreviationUnit(std::string_view(token).substr(1));
                tokenElapsed = unit >= 0;
            }
        } else {
            if (token == "elapsed") {
                tokenElapsed = true;
                skipBlanks();
                size_t wordStart = i;
                while (i < string.size() && isLetter(string[i]))
                    ++i;
                token = lowercase(string.substr(wordStart, i - wordStart));
                unit = abbreviationUnit(token);
                if (unit < 0)
                    unit = wordUnit(token);
            } else {
                unit = abbreviationUnit(token);
                if (unit < 0)
                    unit = wordUnit(token);
                if (unit < 0 && token.size() > 1 && token[0] == 'e') {
                    unit = abbreviationUnit(std::string_view(token).substr(1));
                    tokenElapsed = unit >= 0;
                }
            }
        }
        if (unit < 0) {
            setError(errorDescription, "Unknown unit \"" + token + "\" in " + quoted + ".");
            return std::nullopt;
        }
        if (tokenElapsed && !allowsElapsedUnits_) {
            setError(errorDescription, "Elapsed units are not allowed here: " + quoted + ".");
            return std::nullopt;
        }
        if (elapsed && *elapsed != tokenElapsed) {
            setError(errorDescription, "Elapsed and working units are mixed in " + quoted + ".");
            return std::nullopt;
        }
        if (seen[size_t(unit)]) {
            setError(errorDescription, "The unit \"" + std::string(abbreviations[size_t(unit)]) +
                                           "\" appears twice in " + quoted + ".");
            return std::nullopt;
        }
        elapsed = tokenElapsed;
        seen[size_t(unit)] = true;
        sawComponent = true;
        setCount(span, unit, n);
    }
    if (!sawComponent) {
        setError(errorDescription, "No time span in " + quoted + ".");
        return std::nullopt;
    }
    span.setElapsed(elapsed.value_or(false));
    return span;
}

} // namespace zk
