#pragma once
// A number formatter for costs: a decimal or currency formatter of the
// locale (ICU underneath) with three texts of its own, a zero symbol, a
// prefix and a suffix.
//
// Writing: an absent value or zero gives the zero symbol when one is set;
// otherwise the prefix, the base formatter's text, the suffix. For a negative
// value the base's negative prefix moves in front of the prefix and its
// negative suffix to the very end ("-$12.00").
//
// Reading always succeeds: the prefix and suffix are removed, an empty rest
// reads as 0, then the base formatter reads the rest; failing that, it reads
// it without whitespace and grouping separators, then with only digits and
// "-().," kept (parentheses mean a negative amount), and finally takes the
// number the text starts with (0 when none).
//
// Main thread only.

#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

class ZKCostFormatter : public Object {
public:
    enum class NumberStyle { Decimal, Currency };

    // A decimal formatter of the user's current locale.
    ZKCostFormatter();
    ~ZKCostFormatter() override;

    // --- The base formatter
    NumberStyle numberStyle() const { return numberStyle_; }
    void setNumberStyle(NumberStyle style);
    // An ICU locale identifier ("de_DE", "en_US@currency=EUR"); "" is the
    // user's current locale.
    const std::string& localeIdentifier() const { return localeIdentifier_; }
    void setLocaleIdentifier(std::string identifier);
    // The ISO code of the currency style; "" is the locale's currency.
    const std::string& currencyCode() const { return currencyCode_; }
    void setCurrencyCode(std::string code);
    // nullopt: the locale's separator. An absent grouping separator set with
    // setGroupingSeparator(nullopt) turns grouping off.
    std::string groupingSeparator() const;
    void setGroupingSeparator(std::optional<std::string> separator);
    std::string decimalSeparator() const;
    void setDecimalSeparator(std::optional<std::string> separator);
    int minimumFractionDigits() const;
    void setMinimumFractionDigits(int digits);
    int maximumFractionDigits() const;
    void setMaximumFractionDigits(int digits);
    std::string negativePrefix() const;
    std::string negativeSuffix() const;

    // The base formatter's text of a number, without the formatter's own
    // texts.
    std::string baseStringFromNumber(double value) const;
    // The base formatter's reading of the whole text.
    bool baseNumberFromString(std::string_view text, double* value) const;

    // --- The formatter's own texts
    const std::optional<std::string>& zeroSymbol() const { return zeroSymbol_; }
    void setZeroSymbol(std::optional<std::string> symbol) { zeroSymbol_ = std::move(symbol); }
    const std::string& prefix() const { return prefix_; }
    void setPrefix(std::string prefix) { prefix_ = std::move(prefix); }
    const std::string& suffix() const { return suffix_; }
    void setSuffix(std::string suffix) { suffix_ = std::move(suffix); }

    std::string stringForObjectValue(std::optional<double> value) const;
    std::string stringFromNumber(double value) const { return stringForObjectValue(value); }
    // Always succeeds (see above); `errorDescription` is left untouched.
    bool getObjectValue(double* value, std::string_view forString, std::string* errorDescription = nullptr) const;

private:
    struct Base;
    Base& base() const;
    void invalidate();

    NumberStyle numberStyle_ = NumberStyle::Decimal;
    std::string localeIdentifier_;
    std::string currencyCode_;
    std::optional<std::optional<std::string>> groupingSeparator_;
    std::optional<std::string> decimalSeparator_;
    std::optional<int> minimumFractionDigits_;
    std::optional<int> maximumFractionDigits_;
    std::optional<std::string> zeroSymbol_;
    std::string prefix_;
    std::string suffix_;
    mutable std::unique_ptr<Base> base_;
};

} // namespace zk
