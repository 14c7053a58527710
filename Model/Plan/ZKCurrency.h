#pragma once
// A currency, described by how an amount in it looks: its symbol and where
// the symbol stands, the fraction digits shown, and the grouping and decimal
// separators. Currencies never change once made; a copy is the same object.
//
// The class keeps a process-wide registry of every ISO 4217 currency that
// ICU knows. It learns each currency's look by formatting 1234.56 with ICU's
// currency format of the user's current locale and that currency, and
// reading the text back with a small parser; the same parser turns a display
// name (an example amount such as "$1,234.56") back into a currency, which
// is how documents name their currency.
//
// Main thread only; the registry is made on first use and only grows.

#include "Model/Formatting/ZKCostFormatter.h"
#include "Platform/Foundation/VFObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class ZKCurrency : public VFObject {
public:
    // Where the symbol stands.
    enum SymbolPosition : int32_t {
        SymbolAfter = 0,           // "12€"
        SymbolBefore = 1,          // "$12"
        SymbolAfterWithBlank = 2,  // "12 €"
        SymbolBeforeWithBlank = 3  // "CHF 12"; any other value shows no symbol
    };

    // A new currency, not registered.
    static Ref<ZKCurrency> currencyWithSymbol(std::string symbol, int32_t position, uint64_t digits,
                                              std::optional<std::string> thousandsSeparator,
                                              std::optional<std::string> decimalSeparator);
    // The registered currency of an ISO code; null when the code gives none
    // (asked once per code).
    static Ref<ZKCurrency> currencyForCode(std::string_view code);
    // The registered currency of that display name, else a new currency
    // parsed from the text (not registered); null for a text of blanks.
    static Ref<ZKCurrency> currencyForDisplayName(std::string_view text);
    // The currency of the user's current locale ("USD" when it has none).
    static Ref<ZKCurrency> currencyForCurrentLocale();
    // The registered currencies (one entry per code that gave one) sorted by
    // display name, case-insensitively in the current locale; or with the
    // ten most-used currencies first.
    static std::vector<Ref<ZKCurrency>> allCurrenciesSortedByDisplayNameInCurrentLocale();
    static std::vector<Ref<ZKCurrency>> allCurrenciesSortedByPrevalenceAndDisplayNameInCurrentLocale();

    // The parser behind currencyForDisplayName, without the registry.
    static Ref<ZKCurrency> currencyByParsing(std::string_view text);
    // The text a currency is learned from: ICU's currency text of the sample
    // amount 1234.56 for a code in a locale ("" is the user's current
    // locale), without the direction marks that ICU puts in front of
    // right-to-left amounts. "" for a code that is not three letters.
    static std::string sampleStringForCode(std::string_view code, std::string_view localeIdentifier = {});

    const std::string& symbol() const { return symbol_; }
    int32_t symbolPosition() const { return symbolPosition_; }
    uint64_t digits() const { return digits_; }
    const std::optional<std::string>& thousandsSeparator() const { return thousandsSeparator_; }
    const std::optional<std::string>& decimalSeparator() const { return decimalSeparator_; }
    bool inTopCurrencies() const { return inTopCurrencies_; }

    // The display formatter's text of 1234.56, by which a currency is listed,
    // chosen and stored.
    std::string exampleCurrencyString() const;
    std::string displayName() const { return exampleCurrencyString(); }
    std::string description() const { return exampleCurrencyString(); }

    // Made on first use and kept. The display formatter shows zero as "";
    // the archive formatter writes it in full ("0.00 €", always with a full
    // stop).
    ZKCostFormatter& displayFormatter() const;
    ZKCostFormatter& archiveFormatter() const;

    Ref<ZKCurrency> copy() const { return Ref<ZKCurrency>(const_cast<ZKCurrency*>(this)); }

    ValueDictionary debugDictionary() const override;

private:
    ZKCurrency(std::string symbol, int32_t position, uint64_t digits, std::optional<std::string> thousandsSeparator,
               std::optional<std::string> decimalSeparator);
    Ref<ZKCostFormatter> formatterForDisplay(bool forDisplay) const;
    void setTopCurrency() { inTopCurrencies_ = true; }
    friend struct ZKCurrencyRegistry;

    std::string symbol_;
    int32_t symbolPosition_;
    uint64_t digits_;
    std::optional<std::string> thousandsSeparator_;
    std::optional<std::string> decimalSeparator_;
    mutable Ref<ZKCostFormatter> displayFormatter_;
    mutable Ref<ZKCostFormatter> archiveFormatter_;
    bool inTopCurrencies_ = false;
};

} // namespace zk
