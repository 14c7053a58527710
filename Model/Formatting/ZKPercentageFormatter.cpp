#include "Model/Formatting/ZKPercentageFormatter.h"

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKObject.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace zk {

namespace {

std::string percentUtf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

bool isPercentBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number a text starts with: leading blanks skipped, an optional sign,
// digits with at most one decimal separator (the locale's, or "."), and an
// optional exponent. None when no digit comes first.
std::optional<double> leadingNumber(std::string_view text, std::string_view decimalSeparator)
{
    size_t at = 0;
    while (at < text.size() && isPercentBlank(text[at]))
        ++at;
    std::string number;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        if (text[at] == '-')
            number += '-';
        ++at;
    }
    bool digits = false, separator = false;
    while (at < text.size()) {
        if (isDigit(text[at])) {
            number += text[at++];
            digits = true;
            continue;
        }
        if (separator)
            break;
        const bool localSeparator = !decimalSeparator.empty() && text.substr(at).starts_with(decimalSeparator);
        if (!localSeparator && text[at] != '.')
            break;
        // A separator counts only when a digit follows or precedes it.
        const size_t after = at + (localSeparator ? decimalSeparator.size() : 1);
        if (!digits && (after >= text.size() || !isDigit(text[after])))
            break;
        number += '.';
        separator = true;
        at = after;
    }
    if (!digits)
        return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t exponent = at + 1;
        std::string tail = "e";
        if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+'))
            tail += text[exponent++];
        if (exponent < text.size() && isDigit(text[exponent])) {
            while (exponent < text.size() && isDigit(text[exponent]))
                tail += text[exponent++];
            number += tail;
        }
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range)
        return number.starts_with('-') ? -HUGE_VAL : HUGE_VAL;
    if (ec != std::errc())
        return std::nullopt;
    return value;
}

} // namespace

struct ZKPercentageFormatter::NumberFormat {
    std::unique_ptr<icu::NumberFormat> format;
    std::string decimalSeparator;
};

ZKPercentageFormatter::ZKPercentageFormatter() = default;
ZKPercentageFormatter::~ZKPercentageFormatter() = default;

ZKPercentageFormatter::NumberFormat& ZKPercentageFormatter::numberFormat() const
{
    if (format_)
        return *format_;
    format_ = std::make_unique<NumberFormat>();
    UErrorCode status = U_ZERO_ERROR;
    format_->format.reset(icu::NumberFormat::createPercentInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !format_->format) {
        logError("percentage formatter: no percent format for the default locale");
        status = U_ZERO_ERROR;
        format_->format.reset(icu::NumberFormat::createPercentInstance(icu::Locale::getRoot(), status));
    }
    ZK_ASSERT(U_SUCCESS(status) && format_->format);
    if (const auto* decimal = dynamic_cast<const icu::DecimalFormat*>(format_->format.get()))
        format_->decimalSeparator =
            percentUtf8(decimal->getDecimalFormatSymbols()->getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    return *format_;
}

std::string ZKPercentageFormatter::plainPercentageString(double value) const
{
    icu::UnicodeString text;
    numberFormat().format->format(value, text);
    return percentUtf8(text);
}

std::string ZKPercentageFormatter::percentageString(double value) const
{
    // Compared in single precision, as the values are units and completions
    // that pass through 32-bit floats.
    const float x = float(value);
    if (x > 0.99f && x < 1.0f)
        return formatLocalized(localizedModelText("> %@"), {plainPercentageString(double(0.99f))});
    if (x > 0 && x < 0.01f)
        return formatLocalized(localizedModelText("< %@"), {plainPercentageString(double(0.01f))});
    return plainPercentageString(double(x));
}

std::string ZKPercentageFormatter::stringForObjectValue(const Value& value) const
{
    if (!value.isNumber())
        return {};
    return percentageString(value.doubleValue());
}

std::string ZKPercentageFormatter::editingStringForObjectValue(const Value& value) const
{
    if (!value.isNumber())
        return {};
    return plainPercentageString(double(value.floatValue()));
}

std::optional<double> ZKPercentageFormatter::leadingNumber(std::string_view text) const
{
    return zk::leadingNumber(text, numberFormat().decimalSeparator);
}

bool ZKPercentageFormatter::parsePercentage(std::string_view text, float* value, std::string* errorDescription) const
{
    std::optional<double> number = leadingNumber(text);
    if (!number || std::isnan(*number))
        return false;
    const double v = std::fabs(*number);
    const bool percent = text.find('%') != std::string_view::npos || v >= 1;
    const float result = float(percent ? v * 0.01 : v);
    if (result < minValue_) {
        if (errorDescription)
            *errorDescription =
                formatLocalized(localizedModelText("Units must be at least %@"), {stringForObjectValue(Value(minValue_))});
        return false;
    }
    *value = result;
    return true;
}

bool ZKPercentageFormatter::getObjectValue(Value* obj, std::string_view forString, std::string* errorDescription) const
{
    float value = 0;
    if (!parsePercentage(forString, &value, errorDescription))
        return false;
    if (obj)
        *obj = Value(value);
    return true;
}

bool ZKPercentageFormatter::isPartialStringValid(std::string_view, std::string*, std::string*) const
{
    return true;
}

Value ZKPercentageFormatter::stepUpValue(const Value& value) const
{
    return Value(std::min(value.floatValue() + 0.1f, 1.0f));
}

Value ZKPercentageFormatter::largeStepUpValue(const Value&) const
{
    return Value(1.0f);
}

Value ZKPercentageFormatter::stepDownValue(const Value& value) const
{
    return Value(std::max(value.floatValue() - 0.1f, 0.0f));
}

Value ZKPercentageFormatter::largeStepDownValue(const Value&) const
{
    return Value(0.0f);
}

} // namespace zk
