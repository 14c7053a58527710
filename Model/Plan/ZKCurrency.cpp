#include "Model/Plan/ZKCurrency.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFCharacterSet.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ucurr.h>
#include <unicode/uenum.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace zk {

namespace {

// The sample amount, held in single precision as the registry has always
// formatted it (1234.56005859375).
const double sampleAmount = double(1234.56f);

// More fraction digits than a double holds are never shown; a display name
// read from a document may ask for any number.
constexpr uint64_t maximumShownDigits = 15;

constexpr std::array<std::string_view, 10> topCurrencyCodes = {"USD", "CAD", "AUD", "CNY", "JPY",
                                                                "INR", "EUR", "GBP", "MXN", "BRL"};

std::string utf8(std::u32string_view text)
{
    std::string result;
    for (char32_t c : text)
        appendUTF8(result, c);
    return result;
}

std::u32string utf32(std::string_view text)
{
    std::u32string result;
    for (size_t i = 0; i < text.size();)
        result += decodeUTF8(text, i);
    return result;
}

// Invisible marks that set the direction of the text that follows.
bool isDirectionMark(char32_t c)
{
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// ICU starts right-to-left amounts with a direction mark ("\u200F1,234.56
// US$" in Arabic). Read as a leading symbol it would hide the real symbol
// and make most currencies look alike, so the samples go without it.
std::string withoutLeadingDirectionMarks(const std::string& text)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size();) {
        if (!isDirectionMark(decodeUTF8(text, i)))
            break;
        start = i;
    }
    return text.substr(start);
}

} // namespace

// The process-wide registry of currencies, filled once from ICU's list of
// ISO codes and grown by later lookups of codes.
struct ZKCurrencyRegistry {
    std::vector<Ref<ZKCurrency>> currencies;  // one entry per code that gave a currency
    std::map<std::string, Ref<ZKCurrency>, std::less<>> byCode;  // null: the code gives none
    std::map<std::string, Ref<ZKCurrency>, std::less<>> byDisplayName;
    std::optional<std::vector<Ref<ZKCurrency>>> sortedByDisplayName;
    std::optional<std::vector<Ref<ZKCurrency>>> sortedByPrevalence;
    Ref<ZKCostFormatter> sampleFormatter;

    static ZKCurrencyRegistry& shared()
    {
        static ZKCurrencyRegistry* registry = [] {
            auto* made = new ZKCurrencyRegistry;
            made->start();
            return made;
        }();
        return *registry;
    }

    // Only for the start itself: the registry while it is being filled.
    static ZKCurrencyRegistry*& starting()
    {
        static ZKCurrencyRegistry* registry = nullptr;
        return registry;
    }

    static ZKCurrencyRegistry& current() { return starting() ? *starting() : shared(); }

    void start()
    {
        starting() = this;
        UErrorCode status = U_ZERO_ERROR;
        UEnumeration* codes = ucurr_openISOCurrencies(UCURR_COMMON | UCURR_NON_DEPRECATED, &status);
        if (U_FAILURE(status)) {
            logError(std::string("currencies: ICU lists no currency codes: ") + u_errorName(status));
        } else {
            int32_t length = 0;
            while (const char* code = uenum_next(codes, &length, &status)) {
                if (U_FAILURE(status))
                    break;
                std::string_view codeText(code, size_t(length));
                Ref<ZKCurrency> currency = ZKCurrency::currencyForCode(codeText);
                bool top = std::find(topCurrencyCodes.begin(), topCurrencyCodes.end(), codeText) !=
                           topCurrencyCodes.end();
                if (currency && top)
                    currency->setTopCurrency();
            }
        }
        uenum_close(codes);
        starting() = nullptr;
    }

    void registerCurrency(const Ref<ZKCurrency>& currency)
    {
        currencies.push_back(currency);
        std::string name = currency->displayName();
        if (!name.empty())
            byDisplayName.insert_or_assign(std::move(name), currency);
        sortedByDisplayName.reset();
        sortedByPrevalence.reset();
    }

    ZKCostFormatter& sample()
    {
        if (!sampleFormatter) {
            sampleFormatter = make<ZKCostFormatter>();
            sampleFormatter->setNumberStyle(ZKCostFormatter::NumberStyle::Currency);
        }
        return *sampleFormatter;
    }

    template <class Less>
    std::vector<Ref<ZKCurrency>> sorted(Less less)
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getDefault(), status));
        if (U_SUCCESS(status))
            collator->setStrength(icu::Collator::SECONDARY);
        else
            collator.reset();
        std::vector<std::pair<icu::UnicodeString, Ref<ZKCurrency>>> keyed;
        for (const auto& currency : currencies) {
            std::string name = currency->description();
            keyed.emplace_back(icu::UnicodeString::fromUTF8(name), currency);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            int order = 0;
            if (collator) {
                UErrorCode compareStatus = U_ZERO_ERROR;
                order = collator->compare(a.first, b.first, compareStatus);
            } else {
                order = a.first.caseCompare(b.first, 0);
            }
            return less(*a.second, *b.second, order);
        });
        currencies.clear();
        for (auto& entry : keyed)
            currencies.push_back(std::move(entry.second));
        return currencies;
    }
};

ZKCurrency::ZKCurrency(std::string symbol, int32_t position, uint64_t digits,
                       std::optional<std::string> thousandsSeparator, std::optional<std::string> decimalSeparator)
    : symbol_(std::move(symbol)), symbolPosition_(position), digits_(digits),
      thousandsSeparator_(std::move(thousandsSeparator)), decimalSeparator_(std::move(decimalSeparator))
{
}

Ref<ZKCurrency> ZKCurrency::currencyWithSymbol(std::string symbol, int32_t position, uint64_t digits,
                                               std::optional<std::string> thousandsSeparator,
                                               std::optional<std::string> decimalSeparator)
{
    return Ref<ZKCurrency>(new ZKCurrency(std::move(symbol), position, digits, std::move(thousandsSeparator),
                                          std::move(decimalSeparator)));
}

std::string ZKCurrency::sampleStringForCode(std::string_view code, std::string_view localeIdentifier)
{
    ZKCurrencyRegistry& registry = ZKCurrencyRegistry::current();
    // ICU formats anything else with the locale's own currency.
    bool isCode = code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    if (!isCode)
        return {};
    icu::Locale locale = localeIdentifier.empty() ? icu::Locale::getDefault()
                                                  : icu::Locale::createFromName(std::string(localeIdentifier).c_str());
    UErrorCode status = U_ZERO_ERROR;
    locale.setKeywordValue("currency", std::string(code).c_str(), status);
    ZKCostFormatter& formatter = registry.sample();
    formatter.setLocaleIdentifier(locale.getName());
    formatter.setCurrencyCode(std::string(code));
    return withoutLeadingDirectionMarks(formatter.stringFromNumber(sampleAmount));
}

Ref<ZKCurrency> ZKCurrency::currencyForCode(std::string_view code)
{
    ZKCurrencyRegistry& registry = ZKCurrencyRegistry::current();
    if (auto it = registry.byCode.find(code); it != registry.byCode.end())
        return it->second;
    Ref<ZKCurrency> currency = currencyForDisplayName(sampleStringForCode(code));
    if (currency)
        registry.registerCurrency(currency);
    registry.byCode.emplace(std::string(code), currency);
    return currency;
}

Ref<ZKCurrency> ZKCurrency::currencyForDisplayName(std::string_view text)
{
    ZKCurrencyRegistry& registry = ZKCurrencyRegistry::current();
    if (auto it = registry.byDisplayName.find(text); it != registry.byDisplayName.end())
        return it->second;
    return currencyByParsing(text);
}

Ref<ZKCurrency> ZKCurrency::currencyByParsing(std::string_view utf8Text)
{
    static const VFCharacterSet whitespace = VFCharacterSet::whitespaceCharacterSet();
    static const VFCharacterSet decimalDigits = VFCharacterSet::decimalDigitCharacterSet();
    const std::u32string text = utf32(utf8Text);
    const size_t end = text.size();
    // The end of the text is neither whitespace, digit nor symbol character.
    auto isWhitespace = [&](size_t i) { return i < end && whitespace.characterIsMember(text[i]); };
    auto isDigit = [&](size_t i) { return i < end && decimalDigits.characterIsMember(text[i]); };
    auto isSymbol = [&](size_t i) { return i < end && !isWhitespace(i) && !isDigit(i); };

    size_t i = 0;
    while (isWhitespace(i))
        ++i;
    if (i == end)
        return nullptr;

    std::u32string symbol;
    int32_t position = SymbolAfter;
    if (isSymbol(i)) {
        size_t start = i;
        while (i < end && !isDigit(i))
            ++i;
        symbol = text.substr(start, i - start);
        if (symbol.back() == U' ') {
            symbol.pop_back();
            position = SymbolBeforeWithBlank;
        } else {
            position = SymbolBefore;
        }
    }

    uint64_t digits = 0;
    std::optional<std::u32string> thousandsSeparator;
    std::optional<std::u32string> decimalSeparator;
    while (isDigit(i)) {
        while (isDigit(i))
            ++i;
        if (i == end)
            break;
        size_t separatorStart = i;
        while (i < end && !isDigit(i))
            ++i;
        if (i == end) {
            i = separatorStart;
            break;
        }
        size_t runEnd = i;
        while (isDigit(runEnd))
            ++runEnd;
        size_t count = runEnd - i;
        std::u32string separator = text.substr(separatorStart, i - separatorStart);
        if (count < 3 || (thousandsSeparator && *thousandsSeparator != separator)) {
            decimalSeparator = std::move(separator);
            digits = count;
            i = runEnd;
        } else {
            thousandsSeparator = std::move(separator);
        }
    }

    if (position == SymbolAfter) {
        if (isWhitespace(i)) {
            while (isWhitespace(i))
                ++i;
            position = SymbolAfterWithBlank;
        }
        if (isSymbol(i)) {
            size_t start = i;
            while (i < end && !isWhitespace(i) && !isDigit(i))
                ++i;
            symbol = text.substr(start, i - start);
        } else {
            position = SymbolAfter;
        }
    }

    auto optionalUTF8 = [](const std::optional<std::u32string>& s) -> std::optional<std::string> {
        return s ? std::optional<std::string>(utf8(*s)) : std::nullopt;
    };
    return currencyWithSymbol(utf8(symbol), position, digits, optionalUTF8(thousandsSeparator),
                              optionalUTF8(decimalSeparator));
}

Ref<ZKCurrency> ZKCurrency::currencyForCurrentLocale()
{
    UErrorCode status = U_ZERO_ERROR;
    UChar buffer[8] = {};
    int32_t length = ucurr_forLocale(icu::Locale::getDefault().getName(), buffer, 8, &status);
    std::string code;
    if (U_SUCCESS(status) && length > 0 && length < 8)
        icu::UnicodeString(buffer, length).toUTF8String(code);
    if (code.empty())
        code = "USD";
    return currencyForCode(code);
}

std::vector<Ref<ZKCurrency>> ZKCurrency::allCurrenciesSortedByDisplayNameInCurrentLocale()
{
    ZKCurrencyRegistry& registry = ZKCurrencyRegistry::current();
    if (!registry.sortedByDisplayName)
        registry.sortedByDisplayName =
            registry.sorted([](const ZKCurrency&, const ZKCurrency&, int order) { return order < 0; });
    return *registry.sortedByDisplayName;
}

std::vector<Ref<ZKCurrency>> ZKCurrency::allCurrenciesSortedByPrevalenceAndDisplayNameInCurrentLocale()
{
    ZKCurrencyRegistry& registry = ZKCurrencyRegistry::current();
    if (!registry.sortedByPrevalence)
        registry.sortedByPrevalence = registry.sorted([](const ZKCurrency& a, const ZKCurrency& b, int order) {
            if (a.inTopCurrencies() != b.inTopCurrencies())
                return a.inTopCurrencies();
            return order < 0;
        });
    return *registry.sortedByPrevalence;
}

Ref<ZKCostFormatter> ZKCurrency::formatterForDisplay(bool forDisplay) const
{
    auto formatter = make<ZKCostFormatter>();
    formatter->setNumberStyle(ZKCostFormatter::NumberStyle::Decimal);
    formatter->setGroupingSeparator(thousandsSeparator_);
    formatter->setDecimalSeparator(decimalSeparator_);
    int shown = int(std::min(digits_, maximumShownDigits));
    formatter->setMinimumFractionDigits(shown);
    formatter->setMaximumFractionDigits(shown);
    switch (symbolPosition_) {
    case SymbolAfter:
        formatter->setSuffix(symbol_);
        break;
    case SymbolBefore:
        formatter->setPrefix(symbol_);
        break;
    case SymbolAfterWithBlank:
        formatter->setSuffix(" " + symbol_);
        break;
    case SymbolBeforeWithBlank:
        formatter->setPrefix(symbol_ + " ");
        break;
    default:
        break;
    }
    if (forDisplay) {
        formatter->setZeroSymbol(std::string());
    } else {
        // Zero is archived in full, always with a full stop.
        std::string zero = shown == 0 ? "0" : "0." + std::string(size_t(shown), '0');
        formatter->setZeroSymbol(formatter->prefix() + zero + formatter->suffix());
    }
    return formatter;
}

ZKCostFormatter& ZKCurrency::displayFormatter() const
{
    if (!displayFormatter_)
        displayFormatter_ = formatterForDisplay(true);
    return *displayFormatter_;
}

ZKCostFormatter& ZKCurrency::archiveFormatter() const
{
    if (!archiveFormatter_)
        archiveFormatter_ = formatterForDisplay(false);
    return *archiveFormatter_;
}

std::string ZKCurrency::exampleCurrencyString() const
{
    return displayFormatter().stringFromNumber(sampleAmount);
}

ValueDictionary ZKCurrency::debugDictionary() const
{
    ValueDictionary dictionary = VFObject::debugDictionary();
    dictionary["symbol"] = Value(symbol_);
    dictionary["symbolPosition"] = Value(int(symbolPosition_));
    dictionary["digits"] = Value(static_cast<long long>(digits_));
    dictionary["thousandsSeparator"] = thousandsSeparator_ ? Value(*thousandsSeparator_) : Value();
    dictionary["decimalSeparator"] = decimalSeparator_ ? Value(*decimalSeparator_) : Value();
    dictionary["displayFormatter"] = Value(Ref<Object>(&displayFormatter()));
    dictionary["archiveFormatter"] = Value(Ref<Object>(&archiveFormatter()));
    dictionary["inTopCurrencies"] = Value(inTopCurrencies_);
    return dictionary;
}

} // namespace zk
