#include "Model/Formatting/ZKAssignedAmountFormatter.h"
#include "Model/Plan/ZKAssignedUnitsValue.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <string>

namespace zk {
namespace {

class NumberFormatterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = icu::Locale::getDefault();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }
    void TearDown() override
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved_, status);
    }

    static Value units(double units, double total, bool asPercentage)
    {
        return Value(Ref<Object>(ZKAssignedUnitsValue::valueWithUnits(units, total, asPercentage)));
    }
    static const ZKAssignedUnitsValue& unitsOf(const Value& value)
    {
        return dynamic_cast<const ZKAssignedUnitsValue&>(*value.objectValue());
    }

    icu::Locale saved_;
};

TEST_F(NumberFormatterTest, PercentageTextNeverRoundsToWholeOrZero)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.995, "> 99%"}, {1.0, "100%"}, {0.004, "< 1%"}, {0, "0%"}, {1.5, "150%"}, {0.5, "50%"}};
    ZKPercentageFormatter formatter;
    for (const auto& c : cases)
        EXPECT_EQ(formatter.stringForObjectValue(Value(c.value)), c.text) << c.value;
    EXPECT_EQ(formatter.editingStringForObjectValue(Value(0.995)), "100%");
    EXPECT_EQ(formatter.stringForObjectValue(Value("text")), "");
}

TEST_F(NumberFormatterTest, PercentageReadingTakesSmallNumbersAsFractions)
{
    const struct {
        const char* text;
        float value;
    } cases[] = {{"1", 0.01f}, {"0.5", 0.5f}, {"50", 0.5f}, {"50%", 0.5f}, {"-30", 0.3f}, {"  75 %", 0.75f},
                 {"0.5%", 0.005f}};
    ZKPercentageFormatter formatter;
    for (const auto& c : cases) {
        Value value;
        ASSERT_TRUE(formatter.getObjectValue(&value, c.text, nullptr)) << c.text;
        EXPECT_FLOAT_EQ(value.floatValue(), c.value) << c.text;
    }
    std::string error = "untouched";
    Value value(7.0);
    EXPECT_FALSE(formatter.getObjectValue(&value, "lots", &error));
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(value.doubleValue(), 7.0);
}

TEST_F(NumberFormatterTest, PercentageBelowMinimumIsRefusedWithFormattedMinimum)
{
    ZKPercentageFormatter formatter;
    formatter.setMinValue(0.01f);
    std::string error;
    EXPECT_FALSE(formatter.getObjectValue(nullptr, "0", &error));
    EXPECT_EQ(error, "Units must be at least 1%");
    EXPECT_TRUE(formatter.getObjectValue(nullptr, "1%", nullptr));
}

TEST_F(NumberFormatterTest, PercentageSteppingStaysWithinZeroAndOne)
{
    ZKPercentageFormatter formatter;
    EXPECT_FLOAT_EQ(formatter.stepUpValue(Value(0.95)).floatValue(), 1.0f);
    EXPECT_FLOAT_EQ(formatter.stepUpValue(Value(0.5)).floatValue(), 0.6f);
    EXPECT_FLOAT_EQ(formatter.stepDownValue(Value(0.05)).floatValue(), 0.0f);
    EXPECT_FLOAT_EQ(formatter.largeStepUpValue(Value(0.2)).floatValue(), 1.0f);
    EXPECT_FLOAT_EQ(formatter.largeStepDownValue(Value(0.7)).floatValue(), 0.0f);
}

TEST_F(NumberFormatterTest, AssignedAmountShowsPercentOrUnitsWithTotal)
{
    ZKAssignedAmountFormatter formatter;
    EXPECT_EQ(formatter.stringForObjectValue(units(2, 5, false)), "2 out of 5");
    EXPECT_FALSE(formatter.editingAsPercentage());
    EXPECT_EQ(formatter.stringForObjectValue(units(0.5, 0, true)), "50%");
    EXPECT_TRUE(formatter.editingAsPercentage());
    EXPECT_EQ(formatter.stringForObjectValue(units(0.5, 1, true)), "50% out of 100%");
    EXPECT_EQ(formatter.editingStringForObjectValue(units(2.5, 5, false)), "2.5");
    EXPECT_EQ(formatter.stringForObjectValue(Value(0.25)), "25%");
    EXPECT_TRUE(formatter.editingAsPercentage());
}

TEST_F(NumberFormatterTest, AssignedAmountReadsTheWayItLastShowed)
{
    ZKAssignedAmountFormatter formatter;
    formatter.stringForObjectValue(units(3, 0, false));
    const struct {
        const char* text;
        double units;
    } plain[] = {{"2.5 crates", 2.5}, {"crates", 0}, {" 4", 4}};
    for (const auto& c : plain) {
        Value value;
        ASSERT_TRUE(formatter.getObjectValue(&value, c.text, nullptr)) << c.text;
        EXPECT_DOUBLE_EQ(unitsOf(value).unitsValue(), c.units) << c.text;
        EXPECT_FALSE(unitsOf(value).asPercentage());
        EXPECT_FALSE(unitsOf(value).hasTotal());
    }

    formatter.setEditingAsPercentage(true);
    formatter.setMinValue(1.0f);
    Value value;
    ASSERT_TRUE(formatter.getObjectValue(&value, "150", nullptr));
    EXPECT_FLOAT_EQ(float(unitsOf(value).unitsValue()), 1.5f);
    EXPECT_TRUE(unitsOf(value).asPercentage());
    std::string error;
    EXPECT_FALSE(formatter.getObjectValue(&value, "50%", &error));
    EXPECT_EQ(error, "Units must be at least 100%");
}

TEST_F(NumberFormatterTest, AssignedAmountStepsByPercentOrUnitWithoutClamp)
{
    ZKAssignedAmountFormatter formatter;
    const Value half = units(0.5, 1, true);
    formatter.stringForObjectValue(half);
    EXPECT_NEAR(unitsOf(formatter.stepUpValue(half)).unitsValue(), 0.51, 1e-6);
    EXPECT_NEAR(unitsOf(formatter.stepDownValue(half)).unitsValue(), 0.49, 1e-6);
    EXPECT_NEAR(unitsOf(formatter.largeStepUpValue(half)).unitsValue(), 0.6, 1e-6);
    EXPECT_NEAR(unitsOf(formatter.largeStepDownValue(half)).unitsValue(), 0.4, 1e-6);
    EXPECT_FALSE(unitsOf(formatter.stepUpValue(half)).hasTotal());

    const Value two = units(2, 0, false);
    formatter.stringForObjectValue(two);
    EXPECT_DOUBLE_EQ(unitsOf(formatter.stepUpValue(two)).unitsValue(), 3);
    EXPECT_DOUBLE_EQ(unitsOf(formatter.stepDownValue(two)).unitsValue(), 1);
    EXPECT_DOUBLE_EQ(unitsOf(formatter.largeStepUpValue(two)).unitsValue(), 12);
    EXPECT_DOUBLE_EQ(unitsOf(formatter.largeStepDownValue(two)).unitsValue(), -8);
    EXPECT_FALSE(unitsOf(formatter.largeStepDownValue(two)).asPercentage());
}

} // namespace
} // namespace zk
