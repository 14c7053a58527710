#include "Model/Formatting/ZKCostFormatter.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFCharacterSet.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>

#include <charconv>
#include <cmath>

namespace zk {

namespace {

icu::UnicodeString unicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

void removeAll(std::string& text, std::string_view part)
{
    if (part.empty())
        return;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

// The text without the characters of the set (or with only them).
std::string filtered(std::string_view text, const VFCharacterSet& set, bool keepMembers)
{
    std::string result;
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        char32_t c = decodeUTF8(text, i);
        if (set.characterIsMember(c) == keepMembers)
            result.append(text.substr(start, i - start));
    }
    return result;
}

std::string trimmed(std::string_view text, const VFCharacterSet& whitespace)
{
    size_t begin = 0;
    while (begin < text.size()) {
        size_t i = begin;
        if (!whitespace.characterIsMember(decodeUTF8(text, i)))
            break;
        begin = i;
    }
    size_t end = begin;
    for (size_t i = begin; i < text.size();) {
        if (!whitespace.characterIsMember(decodeUTF8(text, i)))
            end = i;
    }
    return std::string(text.substr(begin, end - begin));
}

// The number an ASCII text starts with ("12.5abc" is 12.5); 0 when none.
double leadingNumericValue(std::string_view text)
{
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

} // namespace

struct ZKCostFormatter::Base {
    std::unique_ptr<icu::DecimalFormat> format;
};

ZKCostFormatter::ZKCostFormatter() = default;
ZKCostFormatter::~ZKCostFormatter() = default;

void ZKCostFormatter::invalidate()
{
    base_.reset();
}

void ZKCostFormatter::setNumberStyle(NumberStyle style)
{
    numberStyle_ = style;
    invalidate();
}

void ZKCostFormatter::setLocaleIdentifier(std::string identifier)
{
    localeIdentifier_ = std::move(identifier);
    invalidate();
}

void ZKCostFormatter::setCurrencyCode(std::string code)
{
    currencyCode_ = std::move(code);
    invalidate();
}

void ZKCostFormatter::setGroupingSeparator(std::optional<std::string> separator)
{
    groupingSeparator_ = std::move(separator);
    invalidate();
}

void ZKCostFormatter::setDecimalSeparator(std::optional<std::string> separator)
{
    decimalSeparator_ = std::move(separator);
    invalidate();
}

void ZKCostFormatter::setMinimumFractionDigits(int digits)
{
    minimumFractionDigits_ = digits;
    invalidate();
}

void ZKCostFormatter::setMaximumFractionDigits(int digits)
{
    maximumFractionDigits_ = digits;
    invalidate();
}

ZKCostFormatter::Base& ZKCostFormatter::base() const
{
    if (base_)
        return *base_;
    base_ = std::make_unique<Base>();
    icu::Locale locale =
        localeIdentifier_.empty() ? icu::Locale::getDefault() : icu::Locale::createFromName(localeIdentifier_.c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(numberStyle_ == NumberStyle::Currency
                                                  ? icu::NumberFormat::createCurrencyInstance(locale, status)
                                                  : icu::NumberFormat::createInstance(locale, status));
    if (U_FAILURE(status) || !dynamic_cast<icu::DecimalFormat*>(format.get())) {
        logError(std::string("cost formatter: no number format for the locale \"") + locale.getName() + "\"");
        status = U_ZERO_ERROR;
        format.reset(icu::NumberFormat::createInstance(icu::Locale::getRoot(), status));
    }
    ZK_ASSERT(U_SUCCESS(status) && dynamic_cast<icu::DecimalFormat*>(format.get()));
    base_->format.reset(static_cast<icu::DecimalFormat*>(format.release()));
    icu::DecimalFormat& decimal = *base_->format;

    if (numberStyle_ == NumberStyle::Currency && !currencyCode_.empty()) {
        icu::UnicodeString code = unicode(currencyCode_);
        status = U_ZERO_ERROR;
        decimal.setCurrency(code.getTerminatedBuffer(), status);
        if (U_FAILURE(status))
            logError("cost formatter: unknown currency code \"" + currencyCode_ + "\"");
    }
    if (groupingSeparator_ || decimalSeparator_) {
        icu::DecimalFormatSymbols symbols(*decimal.getDecimalFormatSymbols());
        if (groupingSeparator_ && *groupingSeparator_) {
            symbols.setSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, unicode(**groupingSeparator_));
            symbols.setSymbol(icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol,
                              unicode(**groupingSeparator_));
        }
        if (decimalSeparator_) {
            symbols.setSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol, unicode(*decimalSeparator_));
            symbols.setSymbol(icu::DecimalFormatSymbols::kMonetarySeparatorSymbol, unicode(*decimalSeparator_));
        }
        decimal.setDecimalFormatSymbols(symbols);
        if (groupingSeparator_)
            decimal.setGroupingUsed(bool(*groupingSeparator_));
    }
    if (minimumFractionDigits_)
        decimal.setMinimumFractionDigits(*minimumFractionDigits_);
    if (maximumFractionDigits_)
        decimal.setMaximumFractionDigits(*maximumFractionDigits_);
    return *base_;
}

std::string ZKCostFormatter::groupingSeparator() const
{
    return utf8(base().format->getDecimalFormatSymbols()->getSymbol(
        numberStyle_ == NumberStyle::Currency ? icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol
                                              : icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
}

std::string ZKCostFormatter::decimalSeparator() const
{
    return utf8(base().format->getDecimalFormatSymbols()->getSymbol(
        numberStyle_ == NumberStyle::Currency ? icu::DecimalFormatSymbols::kMonetarySeparatorSymbol
                                              : icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
}

int ZKCostFormatter::minimumFractionDigits() const
{
    return base().format->getMinimumFractionDigits();
}

int ZKCostFormatter::maximumFractionDigits() const
{
    return base().format->getMaximumFractionDigits();
}

std::string ZKCostFormatter::negativePrefix() const
{
    icu::UnicodeString text;
    return utf8(base().format->getNegativePrefix(text));
}

std::string ZKCostFormatter::negativeSuffix() const
{
    icu::UnicodeString text;
    return utf8(base().format->getNegativeSuffix(text));
}

std::string ZKCostFormatter::baseStringFromNumber(double value) const
{
    icu::UnicodeString text;
    base().format->format(value, text);
    return utf8(text);
}

bool ZKCostFormatter::baseNumberFromString(std::string_view text, double* value) const
{
    icu::UnicodeString input = unicode(text);
    icu::Formattable result;
    icu::ParsePosition position(0);
    base().format->parse(input, result, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    double number = result.getDouble(status);
    if (U_FAILURE(status))
        return false;
    *value = number;
    return true;
}

std::string ZKCostFormatter::stringForObjectValue(std::optional<double> value) const
{
    if ((!value || *value == 0) && zeroSymbol_)
        return *zeroSymbol_;
    double number = value.value_or(0);
    std::string text = baseStringFromNumber(number);
    if (!std::signbit(number))
        return prefix_ + text + suffix_;
    std::string negativeBefore = negativePrefix();
    std::string negativeAfter = negativeSuffix();
    if (text.compare(0, negativeBefore.size(), negativeBefore) == 0)
        text.erase(0, negativeBefore.size());
    else
        negativeBefore.clear();
    if (!negativeAfter.empty() && text.size() >= negativeAfter.size() &&
        text.compare(text.size() - negativeAfter.size(), negativeAfter.size(), negativeAfter) == 0)
        text.erase(text.size() - negativeAfter.size());
    else
        negativeAfter.clear();
    return negativeBefore + prefix_ + text + suffix_ + negativeAfter;
}

bool ZKCostFormatter::getObjectValue(double* value, std::string_view forString, std::string*) const
{
    static const VFCharacterSet whitespace = VFCharacterSet::whitespaceAndNewlineCharacterSet();
    std::string rest(forString);
    removeAll(rest, prefix_);
    removeAll(rest, suffix_);
    rest = trimmed(rest, whitespace);
    double number = 0;
    if (rest.empty() || baseNumberFromString(rest, &number)) {
        *value = number;
        return true;
    }
    std::string compact = filtered(rest, whitespace, false);
    removeAll(compact, groupingSeparator());
    if (!compact.empty() && baseNumberFromString(compact, &number)) {
        *value = number;
        return true;
    }
    VFCharacterSet kept = VFCharacterSet::decimalDigitCharacterSet();
    kept.addCharactersInString("-().,");
    std::string numeric = filtered(rest, kept, true);
    bool parenthesized = numeric.find('(') != std::string::npos && numeric.find(')') != std::string::npos;
    removeAll(numeric, "(");
    removeAll(numeric, ")");
    if (numeric.empty() || !baseNumberFromString(numeric, &number))
        number = leadingNumericValue(numeric);
    *value = parenthesized && number > 0 ? -number : number;
    return true;
}

} // namespace zk
