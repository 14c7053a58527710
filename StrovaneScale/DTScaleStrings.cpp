// The scale's texts: distances in display or paper units, the scale
// statement, its ruler unit, stepper increments and the smallest distance
// worth showing at a zoom.

#include "StrovaneScale/DTScale.h"
#include "StrovaneScale/RulerUnits.h"

#include "Platform/Foundation/StringTable.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <set>

namespace zk {

namespace {

std::string format(const char* pattern, auto... arguments)
{
    char buffer[128];
    int length = std::snprintf(buffer, sizeof buffer, pattern, arguments...);
    if (length < 0)
        return {};
    if (size_t(length) < sizeof buffer)
        return std::string(buffer, size_t(length));
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, arguments...);
    text.resize(size_t(length));
    return text;
}

// Trailing zeros go, then a decimal point left at the end.
void stripTrailingZeros(std::string& text)
{
    if (text.find('.') == std::string::npos)
        return;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && (text.back() < '0' || text.back() > '9'))
        text.pop_back();
}

// The smallest step for texts in a unit family: 1 point in metric, 1/256 in
// for inches, 1/8 point otherwise.
double smallestStepForFamily(uint64_t unit)
{
    switch (paperUnitForDisplayUnit(unit)) {
    case DistanceUnitCentimeters:
        return 1.0;
    case DistanceUnitInchesFractional:
        return 0.28125;
    default:
        return 0.125;
    }
}

// Whole numbers of a text, saturated so that absurd scales still format.
template <class Integer>
Integer saturated(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    if (value <= double(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    return Integer(value);
}

long fractionalReduce(long& numerator, long& denominator)
{
    bool divided = true;
    while (divided) {
        divided = false;
        for (long prime : {2L, 3L, 5L, 7L}) {
            if (numerator % prime == 0 && denominator % prime == 0) {
                numerator /= prime;
                denominator /= prime;
                divided = true;
            }
        }
    }
    return denominator;
}

bool isScannerSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

void skipScannerSpace(std::string_view text, size_t& at)
{
    while (at < text.size() && isScannerSpace(text[at]))
        ++at;
}

bool isDigitCharacter(char c)
{
    return c >= '0' && c <= '9';
}

// A float as a scanner reads one: sign, digits, fraction, exponent.
std::optional<double> scanFloat(std::string_view text, size_t& at)
{
    size_t start = at;
    skipScannerSpace(text, start);
    size_t i = start;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && isDigitCharacter(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigitCharacter(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        if (e < text.size() && isDigitCharacter(text[e])) {
            while (e < text.size() && isDigitCharacter(text[e]))
                ++e;
            i = e;
        }
    }
    std::string number(text.substr(start, i - start));
    if (!number.empty() && number[0] == '+')
        number.erase(0, 1);
    double value = 0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = number[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    at = i;
    return double(float(value));
}

std::optional<long long> scanInteger(std::string_view text, size_t& at)
{
    size_t i = at;
    skipScannerSpace(text, i);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    size_t first = i;
    long long value = 0;
    while (i < text.size() && isDigitCharacter(text[i])) {
        if (value < 100000000000000000LL)
            value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (i == first)
        return std::nullopt;
    at = i;
    return negative ? -value : value;
}

bool scanCharacter(std::string_view text, size_t& at, char c)
{
    size_t i = at;
    skipScannerSpace(text, i);
    if (i < text.size() && text[i] == c) {
        at = i + 1;
        return true;
    }
    return false;
}

} // namespace

void DTScale::getUnitsAndNumberFromScanner(std::string_view text, size_t& location, uint64_t* units, double* number)
{
    auto setOutputs = [&](uint64_t u, double n) {
        if (units)
            *units = u;
        if (number)
            *number = n;
    };
    auto f = scanFloat(text, location);
    if (!f) {
        setOutputs(0, 0);
        return;
    }
    double value = *f;
    size_t saved = location;
    if (scanCharacter(text, location, '-')) {
        location = saved;
        setOutputs(0, value);
        return;
    }
    if (scanCharacter(text, location, '/')) {
        auto denominator = scanInteger(text, location);
        if (!denominator) {
            location = saved;
            setOutputs(0, 0);
            return;
        }
        value = double(float(std::trunc(value) / double(*denominator)));
    } else {
        size_t mixed = location;
        auto whole = scanInteger(text, mixed);
        bool complete = false;
        if (whole && scanCharacter(text, mixed, '/')) {
            if (auto denominator = scanInteger(text, mixed)) {
                value += double(float(double(*whole) / double(*denominator)));
                location = mixed;
                complete = true;
            }
        }
        (void)complete;
    }
    saved = location;
    size_t end = location;
    skipScannerSpace(text, end);
    static constexpr std::string_view stops = "0123456789.,+-*/=";
    if (end < text.size() && stops.find(text[end]) != std::string_view::npos) {
        location = saved;
        setOutputs(0, value);
        return;
    }
    size_t wordEnd = end;
    while (wordEnd < text.size() && stops.find(text[wordEnd]) == std::string_view::npos)
        ++wordEnd;
    std::string_view word = text.substr(end, wordEnd - end);
    while (!word.empty() && isScannerSpace(word.back()))
        word.remove_suffix(1);
    location = wordEnd;
    setOutputs(unitsForAbbreviation(word), value);
}

double DTScale::smallestDisplayableValueForUnits(uint64_t unit, double smallestPossible)
{
    uint64_t smaller = smallerUnitsForUnits(unit);
    if (smaller == 0)
        return 1 / scaleFactorForUnits(unit) * (smallestPossible == 0 ? 1 : smallestPossible);
    return smallestDisplayableValueForUnits(smaller, smallestPossible)
        / (scaleFactorForUnits(unit) / scaleFactorForUnits(smaller));
}

std::string DTScale::unitStringForValue(double v, uint64_t u, double s, bool forEditing, bool localized)
{
    if (v < 0)
        return "-" + unitStringForValue(std::fabs(v), u, s, forEditing, localized);
    // The precision always follows the paper units, also when another unit
    // is written.
    double n = 1 / smallestDisplayableValueForUnits(paperUnits_, s);
    std::string abbreviation = abbreviationForUnits(u, localized);

    if (uint64_t su = smallerUnitsForUnits(u)) {
        double h = smallestDisplayableValueForUnits(u, s);
        double m = std::round(v / scaleFactor_ / h);
        double whole = std::floor(m * h + h / 2);
        std::string first = format("%d%s", saturated<int>(whole), abbreviation.c_str());
        double rest = std::max(0.0, v - scaleFactor_ * whole) * (scaleFactorForUnits(u) / scaleFactorForUnits(su));
        if (rest == 0)
            return first;
        std::string second = unitStringForValue(rest, su, s, forEditing, localized);
        if (whole == 0)
            return second;
        std::string subAbbreviation = abbreviationForUnits(su, localized);
        return first + (!subAbbreviation.empty() && subAbbreviation[0] == ' ' ? " " : "") + second;
    }

    if (useFractionsForUnits(u)) {
        double x = v / scaleFactor_;
        double hh = smallestDisplayableValueForUnits(u, s);
        long whole = saturated<long>(std::floor(std::round(x / hh) * hh));
        long denominator = saturated<long>(std::floor(n));
        long rawNumerator = saturated<long>(std::round(double(denominator) * (x - double(whole))));
        long numerator = std::max(0L, rawNumerator);
        if (forEditing) {
            if (numerator == denominator && whole < std::numeric_limits<long>::max())
                ++whole;
            if (rawNumerator < 1 || numerator == denominator)
                return format("%d%s", saturated<int>(double(whole)), abbreviation.c_str());
            fractionalReduce(numerator, denominator);
        }
        if (whole != 0) {
            if (numerator == 0)
                return format("%ld%s", whole, abbreviation.c_str());
            return format("%ld %ld/%ld%s", whole, numerator, denominator, abbreviation.c_str());
        }
        return format("%ld/%ld%s", numerator, denominator, abbreviation.c_str());
    }

    int digits = 1;
    while (n >= 10) {
        ++digits;
        n /= 10;
    }
    while (n > 1) {
        ++digits;
        n /= 2;
    }
    double x = v / scaleFactor_;
    std::string number;
    if (localized) {
        number = format("%.*f", digits, double(float(x)));
        stripTrailingZeros(number);
    } else {
        number = format("%.*f", digits, x);
        if (forEditing)
            stripTrailingZeros(number);
    }
    return number + abbreviation;
}

std::string DTScale::unitStringForValue(double points, bool forEditing)
{
    return unitStringForValue(points, displayUnits_, smallestStepForFamily(displayUnits_), forEditing, true);
}

std::string DTScale::unitStringForValue(double points, double smallestPossible, bool forEditing)
{
    return unitStringForValue(points, displayUnits_, smallestPossible, forEditing, true);
}

std::string DTScale::paperUnitStringForValue(double points, bool forEditing)
{
    return paperUnitStringForValue(points, smallestStepForFamily(paperUnits_), forEditing);
}

std::string DTScale::paperUnitStringForValue(double points, double smallestPossible, bool forEditing)
{
    double saved = scaleFactor_;
    scaleFactor_ = scaleFactorForUnits(paperUnits_);
    std::string text = unitStringForValue(points, paperUnits_, smallestPossible, forEditing, true);
    scaleFactor_ = saved;
    return text;
}

std::string DTScale::nonLocalizedScaleString()
{
    return unitStringForValue(paperNumber_ * scaleFactor_, paperUnits_, 0, false, false) + " = "
        + unitStringForValue(displayNumber_ * scaleFactor_, displayUnits_, 0, false, false);
}

std::string DTScale::enabledScaleString()
{
    return unitStringForValue(paperNumber_ * scaleFactor_, paperUnits_, 0, true, true) + " = "
        + unitStringForValue(displayNumber_ * scaleFactor_, displayUnits_, 0, true, true);
}

std::string DTScale::scaleString()
{
    return scaleEnabled_ ? enabledScaleString() : localizedString("No scale", scaleStringTable);
}

std::string DTScale::rulerUnits()
{
    static std::mutex mutex;
    static std::set<std::string> registered;
    std::string name = enabledScaleString();
    if (displayUnits_ == DistanceUnitInchesDecimal)
        name += "-d";
    std::lock_guard lock(mutex);
    if (registered.count(name))
        return name;
    constexpr float third = 0.3333333432674408f;
    std::vector<float> up{2}, down{0.5f};
    switch (displayUnits_) {
    case 2: case 12: case 13: up = {10}; down = {0.5f, 0.2f}; break;
    case 4: case 5: up = {5, 2, 10}; down = {0.5f, 0.5f, third}; break;
    case 6: up = {10}; down = {third, 0.5f, 0.5f, third}; break;
    case 7: up = {5, 2, 10}; down = {0.5f, 0.5f, 0.005f}; break;
    case 8: case 9: up = {10}; down = {0.5f}; break;
    case 10: up = {10}; down = {0.5f, 0.5f, third}; break;
    case 14: case 15: up = {5, 2, 10}; down = {0.5f, 0.2f, 0.001f}; break;
    default: break;
    }
    double factor = scaleFactor_;
    if (factor > 10000) {
        factor = 10000;
        up = {10};
        down = {9.999999747378752e-05f};
    }
    registerRulerUnit({name, abbreviationForUnits(displayUnits_), factor, up, down});
    registered.insert(name);
    return name;
}

double DTScale::tinyIncrementForUnit(uint64_t unit)
{
    switch (unit) {
    case 1: case 3: return 1.125;
    case 2: return 1.4399999380111694;
    case 8: case 9: case 10: case 11: return 1;
    case 12: case 13: return 1.4173228740692139;
    default: return scaleFactorForUnits(unit);
    }
}

double DTScale::stepperIncrement(bool tiny)
{
    if (tiny)
        return tinyIncrementForUnit(displayUnits_);
    switch (paperUnits_) {
    case 1: case 2: case 3: return 72;
    case 4: case 5: return 864;
    case 6: return 2592;
    case 8: case 9: case 10: case 11: return 1;
    case 12: return 2.8346457481384277;
    case 13: return 28.34645652770996;
    default: return scaleFactorForUnits(paperUnits_);
    }
}

double DTScale::paperStepperIncrement(bool tiny)
{
    return tiny ? tinyIncrementForUnit(paperUnits_) : scaleFactorForUnits(paperUnits_);
}

double DTScale::smallestInterestingDistance(double zoom) const
{
    switch (paperUnits_) {
    case 8: case 9:
        return zoom < 2 ? 1.0 : zoom < 4 ? 0.5 : 0.20000000298023224;
    case 13:
        return scaleFactorForUnits(13) * (zoom < 4 ? 0.05000000074505806 : 0.009999999776482582);
    case 1:
        if (displayUnits_ == DistanceUnitInchesDecimal)
            return 72 * (zoom < 4 ? 0.009999999776482582 : 0.004999999888241291);
        if (zoom < 2)
            return 72 * (zoom <= 0.25 ? 1.0 / 16 : zoom <= 0.5 ? 1.0 / 32 : 1.0 / 64);
        return 72 * (zoom < 4 ? 1.0 / 64 : 1.0 / 128);
    default:
        return 1 / zoom;
    }
}

} // namespace zk
