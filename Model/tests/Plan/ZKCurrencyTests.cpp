#include "Model/Formatting/ZKCostFormatter.h"
#include "Model/Plan/ZKCurrency.h"
#include "Model/tests/CurrentLocale.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/ucurr.h>
#include <unicode/uenum.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zk {
namespace {

using test::CurrentLocale;

// The registry is made once per process, in the locale current at its first
// use; the tests that read it expect US English.
void startRegistryInUSEnglish()
{
    CurrentLocale english("en_US");
    ZKCurrency::currencyForCode("USD");
}

// When all tests of the program run in one process, another test may use
// the registry first; it is therefore started before any test runs.
class USEnglishRegistry : public ::testing::Environment {
public:
    void SetUp() override { startRegistryInUSEnglish(); }
};

[[maybe_unused]] ::testing::Environment* const usEnglishRegistry =
    ::testing::AddGlobalTestEnvironment(new USEnglishRegistry);

std::vector<std::string> isoCodes()
{
    std::vector<std::string> codes;
    UErrorCode status = U_ZERO_ERROR;
    UEnumeration* list = ucurr_openISOCurrencies(UCURR_COMMON | UCURR_NON_DEPRECATED, &status);
    int32_t length = 0;
    while (const char* code = uenum_next(list, &length, &status))
        codes.emplace_back(code, size_t(length));
    uenum_close(list);
    return codes;
}

int32_t icuFractionDigits(const std::string& code)
{
    std::u16string code16(code.begin(), code.end());
    UErrorCode status = U_ZERO_ERROR;
    return ucurr_getDefaultFractionDigits(code16.c_str(), &status);
}

struct Look {
    std::string symbol;
    int32_t position;
    uint64_t digits;
    std::optional<std::string> thousands;
    std::optional<std::string> decimal;
    friend bool operator==(const Look&, const Look&) = default;
};

Look lookOf(const ZKCurrency& currency)
{
    return {currency.symbol(), currency.symbolPosition(), currency.digits(), currency.thousandsSeparator(),
            currency.decimalSeparator()};
}

void PrintTo(const Look& look, std::ostream* os)
{
    *os << "{\"" << look.symbol << "\", " << look.position << ", " << look.digits << ", "
        << (look.thousands ? "\"" + *look.thousands + "\"" : "none") << ", "
        << (look.decimal ? "\"" + *look.decimal + "\"" : "none") << "}";
}

TEST(ZKCurrencyTest, ParsesDisplayNames)
{
    const std::optional<std::string> none;
    struct Case {
        const char* text;
        Look look;
    } cases[] = {
        {"$1,234.56", {"$", 1, 2, ",", "."}},
        {"1.234,56 €", {"€", 2, 2, ".", ","}},
        {"¥1,235", {"¥", 1, 0, ",", none}},
        {"CHF 1'234.56", {"CHF", 3, 2, "'", "."}},
        {"1234.56", {"", 0, 2, none, "."}},
        {"12 €", {"€", 2, 0, none, none}},
        {"12€", {"€", 0, 0, none, none}},
        {"1234.567", {"", 0, 0, ".", none}},
        {"KWD 1,234.560", {"KWD", 3, 3, ",", "."}},
        {"  abc", {"abc", 1, 0, none, none}},
        {"abc ", {"abc", 3, 0, none, none}},
        // The no-break spaces of French amounts: the narrow one between
        // digits is a separator, the one before the symbol is whitespace.
        {"1\u202F234,56\u00A0€", {"€", 2, 2, "\u202F", ","}},
        // Arabic-Indic digits are digits.
        {"١٬٢٣٤٫٥٦ ج.م.", {"ج.م.", 2, 2, "٬", "٫"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Ref<ZKCurrency> currency = ZKCurrency::currencyByParsing(c.text);
        ASSERT_TRUE(currency);
        EXPECT_EQ(lookOf(*currency), c.look);
    }
    EXPECT_FALSE(ZKCurrency::currencyByParsing(""));
    EXPECT_FALSE(ZKCurrency::currencyByParsing(" \t "));
}

TEST(ZKCurrencyTest, FormattersPlaceSymbolAndWriteZero)
{
    CurrentLocale english("en_US");
    Ref<ZKCurrency> euro = ZKCurrency::currencyWithSymbol("€", 2, 2, ".", ",");
    EXPECT_EQ(euro->archiveFormatter().stringForObjectValue(0.0), "0.00 €");
    EXPECT_EQ(euro->archiveFormatter().stringForObjectValue(std::nullopt), "0.00 €");
    EXPECT_EQ(euro->displayFormatter().stringForObjectValue(0.0), "");
    EXPECT_EQ(euro->exampleCurrencyString(), "1.234,56 €");
    EXPECT_EQ(euro->displayFormatter().stringFromNumber(-1234.5), "-1.234,50 €");

    Ref<ZKCurrency> dollar = ZKCurrency::currencyWithSymbol("$", 1, 2, ",", ".");
    EXPECT_EQ(dollar->displayFormatter().stringFromNumber(-5), "-$5.00");
    EXPECT_EQ(dollar->archiveFormatter().stringFromNumber(1234567.891), "$1,234,567.89");

    Ref<ZKCurrency> yen = ZKCurrency::currencyWithSymbol("¥", 1, 0, ",", std::nullopt);
    EXPECT_EQ(yen->archiveFormatter().stringFromNumber(0), "¥0");
    EXPECT_EQ(yen->displayFormatter().stringFromNumber(1234.56), "¥1,235");

    EXPECT_EQ(ZKCurrency::currencyWithSymbol("CHF", 3, 2, "'", ".")->displayName(), "CHF 1'234.56");
    EXPECT_EQ(ZKCurrency::currencyWithSymbol("kr", 0, 2, std::nullopt, ",")->displayName(), "1234,56kr");
    // Any other position shows no symbol.
    EXPECT_EQ(ZKCurrency::currencyWithSymbol("X", 7, 2, ",", ".")->displayName(), "1,234.56");
    // A display name read from a document may ask for any number of digits;
    // no more are shown than a double holds.
    Ref<ZKCurrency> greedy = ZKCurrency::currencyByParsing("1,234." + std::string(100000, '5'));
    EXPECT_EQ(greedy->digits(), 100000u);
    EXPECT_EQ(greedy->archiveFormatter().stringForObjectValue(0.0), "0.000000000000000");
}

TEST(ZKCostFormatterTest, ReadingAlwaysGivesANumber)
{
    CurrentLocale english("en_US");
    Ref<ZKCurrency> dollar = ZKCurrency::currencyWithSymbol("$", 1, 2, ",", ".");
    const ZKCostFormatter& formatter = dollar->archiveFormatter();
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"$1,234.56", 1234.56},  {"1,234.56", 1234.56}, {"", 0},          {"$", 0},
        {"  ", 0},               {"-$12.50", -12.5},    {"($12.50)", -12.5}, {"$1 234.5", 1234.5},
        {"USD 1,234.56", 1234.56}, {"12abc", 12},       {"abc", 0},       {"$0.00", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -999;
        EXPECT_TRUE(formatter.getObjectValue(&value, c.text));
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

TEST(ZKCurrencyTest, RegistryLearnsCurrenciesFromICU)
{
    startRegistryInUSEnglish();
    CurrentLocale english("en_US");
    Ref<ZKCurrency> dollar = ZKCurrency::currencyForCode("USD");
    ASSERT_TRUE(dollar);
    EXPECT_EQ(lookOf(*dollar), (Look{"$", 1, 2, ",", "."}));
    EXPECT_TRUE(dollar->inTopCurrencies());
    EXPECT_EQ(dollar->displayName(), "$1,234.56");
    EXPECT_EQ(ZKCurrency::currencyForCode("USD"), dollar);
    EXPECT_EQ(dollar->copy(), dollar);
    EXPECT_EQ(ZKCurrency::currencyForDisplayName("$1,234.56"), dollar);
    EXPECT_EQ(ZKCurrency::currencyForCurrentLocale(), dollar);

    Ref<ZKCurrency> dinar = ZKCurrency::currencyForCode("KWD");
    ASSERT_TRUE(dinar);
    EXPECT_EQ(dinar->digits(), 3u);
    EXPECT_FALSE(dinar->inTopCurrencies());
    EXPECT_EQ(ZKCurrency::currencyForCode("JPY")->digits(), 0u);

    // A display name nobody registered gives a new, unregistered currency.
    Ref<ZKCurrency> unknown = ZKCurrency::currencyForDisplayName("1.234,56 Q");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->symbol(), "Q");
    EXPECT_NE(ZKCurrency::currencyForDisplayName("1.234,56 Q"), unknown);

    EXPECT_FALSE(ZKCurrency::currencyForCode("US$"));
    EXPECT_FALSE(ZKCurrency::currencyForCode(""));
}

TEST(ZKCurrencyTest, SortedListsPutTopCurrenciesFirstAndFollowRegistrations)
{
    startRegistryInUSEnglish();
    CurrentLocale english("en_US");
    auto byName = ZKCurrency::allCurrenciesSortedByDisplayNameInCurrentLocale();
    auto byPrevalence = ZKCurrency::allCurrenciesSortedByPrevalenceAndDisplayNameInCurrentLocale();
    ASSERT_GE(byName.size(), 150u);
    EXPECT_EQ(byName.size(), byPrevalence.size());

    auto firstOrdinary = std::find_if(byPrevalence.begin(), byPrevalence.end(),
                                      [](const Ref<ZKCurrency>& c) { return !c->inTopCurrencies(); });
    EXPECT_EQ(firstOrdinary - byPrevalence.begin(), 10);
    EXPECT_TRUE(std::none_of(firstOrdinary, byPrevalence.end(),
                             [](const Ref<ZKCurrency>& c) { return c->inTopCurrencies(); }));
    auto dollar = std::find(byName.begin(), byName.end(), ZKCurrency::currencyForCode("USD"));
    auto euro = std::find(byName.begin(), byName.end(), ZKCurrency::currencyForCode("EUR"));
    ASSERT_NE(dollar, byName.end());
    EXPECT_LT(dollar, euro);  // "$1,234.56" before "€1,234.56"

    // Lower-case "usd" is the same currency to ICU: it gives the same text,
    // so both codes answer the one currency, listed once per code.
    size_t size = byName.size();
    EXPECT_EQ(ZKCurrency::currencyForCode("usd"), ZKCurrency::currencyForCode("USD"));
    auto grown = ZKCurrency::allCurrenciesSortedByDisplayNameInCurrentLocale();
    ASSERT_EQ(grown.size(), size + 1);
    EXPECT_EQ(std::count(grown.begin(), grown.end(), ZKCurrency::currencyForCode("USD")), 2);
    EXPECT_EQ(ZKCurrency::allCurrenciesSortedByPrevalenceAndDisplayNameInCurrentLocale().size(), size + 1);
}

// What the registry learns from ICU in each locale: the fraction digits agree
// with ICU's currency data, every currency looks different, amounts written
// by the formatters read back, and the display name by which a document
// stores its currency reads back to the same look.
TEST(ZKCurrencyTest, LearnedCurrenciesAgreeWithICUInManyLocales)
{
    startRegistryInUSEnglish();
    const std::vector<std::string> codes = isoCodes();
    ASSERT_GE(codes.size(), 150u);
    for (const char* locale : {"en_US", "de_DE", "fr_FR", "es_ES", "pl_PL", "ja_JP", "ar_EG", "hi_IN"}) {
        SCOPED_TRACE(locale);
        CurrentLocale current(locale);
        std::set<std::string> names;
        for (const auto& code : codes) {
            SCOPED_TRACE(code);
            std::string sample = ZKCurrency::sampleStringForCode(code, locale);
            Ref<ZKCurrency> currency = ZKCurrency::currencyByParsing(sample);
            ASSERT_TRUE(currency) << sample;
            EXPECT_EQ(int32_t(currency->digits()), icuFractionDigits(code)) << sample;
            std::string name = currency->displayName();
            EXPECT_TRUE(names.insert(name).second) << "display name taken: " << name;
            Ref<ZKCurrency> reread = ZKCurrency::currencyByParsing(name);
            ASSERT_TRUE(reread);
            EXPECT_EQ(lookOf(*reread), lookOf(*currency)) << name;

            double unit = std::pow(10.0, -double(currency->digits()));
            for (double amount : {1234.56, -98765.43, 0.5, 10000000.0}) {
                // Half-way amounts round to even, as ICU does.
                double rounded = std::nearbyint(amount / unit) * unit;
                for (const ZKCostFormatter* formatter : {&currency->displayFormatter(), &currency->archiveFormatter()}) {
                    std::string text = formatter->stringFromNumber(amount);
                    double value = 0;
                    formatter->getObjectValue(&value, text);
                    EXPECT_NEAR(value, rounded, unit / 100) << text;
                }
            }
            double zero = -1;
            currency->archiveFormatter().getObjectValue(&zero, currency->archiveFormatter().stringFromNumber(0));
            EXPECT_EQ(zero, 0);
        }
    }
}

} // namespace
} // namespace zk
