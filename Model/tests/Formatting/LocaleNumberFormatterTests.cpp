// The number formatters in the user's locale, checked against ICU's own
// output for the same style and locale rather than against copied texts.

#include "Model/Formatting/ZKAssignedAmountFormatter.h"
#include "Model/Formatting/ZKCostFormatter.h"
#include "Model/Plan/ZKAssignedUnitsValue.h"
#include "Model/tests/CurrentLocale.h"

#include <gtest/gtest.h>
#include <unicode/numfmt.h>

#include <memory>
#include <string>

namespace zk {
namespace {

const char* const locales[] = {"en_US", "de_DE", "fr_FR", "ja_JP"};

enum class Style { Percent, Decimal, Currency };

// ICU's text of a number in a style of the current default locale.
std::string icuText(Style style, double value)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale& locale = icu::Locale::getDefault();
    std::unique_ptr<icu::NumberFormat> format(style == Style::Percent    ? icu::NumberFormat::createPercentInstance(locale, status)
                                              : style == Style::Decimal ? icu::NumberFormat::createInstance(locale, status)
                                                                        : icu::NumberFormat::createCurrencyInstance(locale, status));
    EXPECT_TRUE(U_SUCCESS(status));
    icu::UnicodeString text;
    format->format(value, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

TEST(LocaleNumberFormatterTest, PercentagesShowAndReadAsTheLocaleWritesThem)
{
    for (const char* identifier : locales) {
        SCOPED_TRACE(identifier);
        test::CurrentLocale locale(identifier);
        ZKPercentageFormatter formatter;
        EXPECT_EQ(formatter.stringForObjectValue(Value(0.5)), icuText(Style::Percent, 0.5));
        EXPECT_EQ(formatter.stringForObjectValue(Value(0.995)), "> " + icuText(Style::Percent, double(0.99f)));
        EXPECT_EQ(formatter.stringForObjectValue(Value(0.004)), "< " + icuText(Style::Percent, double(0.01f)));

        // The shown text reads back, and so does a fraction written with the
        // locale's decimal separator.
        Value value;
        ASSERT_TRUE(formatter.getObjectValue(&value, icuText(Style::Percent, 0.75), nullptr));
        EXPECT_FLOAT_EQ(value.floatValue(), 0.75f);
        ASSERT_TRUE(formatter.getObjectValue(&value, icuText(Style::Decimal, 0.25), nullptr));
        EXPECT_FLOAT_EQ(value.floatValue(), 0.25f);
    }
}

TEST(LocaleNumberFormatterTest, PlainUnitsReadBackWhatTheyShow)
{
    for (const char* identifier : locales) {
        SCOPED_TRACE(identifier);
        test::CurrentLocale locale(identifier);
        ZKAssignedAmountFormatter formatter;
        const Value units(Ref<Object>(ZKAssignedUnitsValue::valueWithUnits(2.5, 0, false)));
        const std::string shown = formatter.stringForObjectValue(units);
        EXPECT_EQ(shown, icuText(Style::Decimal, 2.5));
        Value value;
        ASSERT_TRUE(formatter.getObjectValue(&value, shown, nullptr));
        EXPECT_DOUBLE_EQ(dynamic_cast<const ZKAssignedUnitsValue&>(*value.objectValue()).unitsValue(), 2.5);
    }
}

TEST(LocaleNumberFormatterTest, CostsInTheLocalesCurrencyRoundTrip)
{
    for (const char* identifier : locales) {
        SCOPED_TRACE(identifier);
        test::CurrentLocale locale(identifier);
        ZKCostFormatter formatter;
        formatter.setNumberStyle(ZKCostFormatter::NumberStyle::Currency);
        for (double amount : {1234.5, -1234.5, 7.25}) {
            const std::string shown = formatter.stringFromNumber(amount);
            EXPECT_EQ(shown, icuText(Style::Currency, amount)) << amount;
            // What is shown reads back as the amount it shows: rounded to the
            // currency's digits (none for the yen), and shown the same again.
            double value = 0;
            ASSERT_TRUE(formatter.getObjectValue(&value, shown));
            EXPECT_EQ(formatter.stringFromNumber(value), shown);
            EXPECT_NEAR(value, amount, 0.5) << shown;
        }
    }
}

} // namespace
} // namespace zk
