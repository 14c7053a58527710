#include "Calc/VCValues.h"

#include "Calc/VCTimeSpan.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zk {

float vcFloatFromDouble(double d)
{
    // Halfway between the largest float and 2^128: from here on a double
    // rounds to infinity.
    constexpr double overflow = 0x1.ffffffp+127;
    if (std::isnan(d))
        return std::numeric_limits<float>::quiet_NaN();
    if (d >= overflow)
        return std::numeric_limits<float>::infinity();
    if (d <= -overflow)
        return -std::numeric_limits<float>::infinity();
    return float(d);
}

namespace {

// The power of ten of a number's first non-zero digit, for a number text
// that a double cannot hold: positive means it overflows, else it
// underflows. Exponents are clamped so that the sum cannot overflow.
long decimalExponent(std::string_view number)
{
    size_t e = number.find_first_of("eE");
    std::string_view mantissa = number.substr(0, e);
    long exponent = 0;
    if (e != std::string_view::npos) {
        bool negative = number[e + 1] == '-';
        for (size_t k = e + 1; k < number.size(); ++k) {
            if (number[k] >= '0' && number[k] <= '9')
                exponent = std::min(exponent * 10 + (number[k] - '0'), 1000000000L);
        }
        if (negative)
            exponent = -exponent;
    }
    size_t point = mantissa.find('.');
    std::string_view integer = mantissa.substr(0, point);
    size_t firstNonZero = integer.find_first_not_of('0');
    if (firstNonZero != std::string_view::npos)
        return exponent + long(integer.size() - firstNonZero) - 1;
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    return exponent - long(fraction.find_first_not_of('0')) - 1;
}

} // namespace

float vcFloatValue(const Value& value)
{
    if (value.isNumber())
        return vcFloatFromDouble(value.doubleValue());
    if (value.isString())
        return vcLeadingFloatValue(value.stringValue());
    if (value.isObject()) {
        if (auto* span = dynamic_cast<VCTimeSpan*>(value.objectValue().get()))
            return vcFloatFromDouble(span->seconds());
    }
    return 0;
}

std::string vcNumberDescription(float f)
{
    if (std::isnan(f))
        return "nan";
    if (std::isinf(f))
        return f > 0 ? "inf" : "-inf";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    return std::string(buffer, result.ptr);
}

float vcLeadingFloatValue(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    size_t numberStart = i;
    bool nonZeroDigit = false;
    auto isDigit = [&](size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    size_t digits = 0;
    while (isDigit(i)) {
        nonZeroDigit |= text[i] != '0';
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (isDigit(i)) {
            nonZeroDigit |= text[i] != '0';
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t k = i + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            ++k;
        if (isDigit(k)) {
            while (isDigit(k))
                ++k;
            i = k;
        }
    }
    double magnitude = 0;
    auto result = std::from_chars(text.data() + numberStart, text.data() + i, magnitude);
    if (result.ec == std::errc::result_out_of_range)
        magnitude = nonZeroDigit && decimalExponent(text.substr(numberStart, i - numberStart)) > 0
            ? std::numeric_limits<double>::infinity()
            : 0;
    else if (result.ec != std::errc())
        magnitude = 0;
    float f = vcFloatFromDouble(magnitude);
    return negative ? -f : f;
}

std::string vcStringValue(const Value& value)
{
    if (value.isString())
        return value.stringValue();
    if (value.isNumber())
        return vcNumberDescription(vcFloatValue(value));
    return {};
}

} // namespace zk
