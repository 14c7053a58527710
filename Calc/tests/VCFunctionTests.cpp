#include "FakeCalcDelegate.h"

#include "Calc/VCFunction.h"
#include "Calc/VCStandardDateFormatter.h"
#include "Calc/VCStandardTimeSpanFormatter.h"
#include "Calc/VCTimeSpan.h"
#include "Calc/VCValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace zk;

namespace {

using Types = std::vector<std::string>;

TEST(VCFunctionTest, OverloadChoiceTakesTheLongestMatchingPrefixOfEqualArity)
{
    struct Case {
        const char* name;
        Types types;
        Types chosenArguments;
        const char* chosenResult;
    } cases[] = {
        {"+", {"number", "string"}, {"number", "number"}, "number"},
        {"+", {"string", "number"}, {"string", "string"}, "string"},
        {"+", {"date", "timespan"}, {"date", "timespan"}, "date"},
        {"+", {"date", "number"}, {"date", "timespan"}, "date"},
        {"+", {"timespan", "number"}, {"timespan", "timespan"}, "timespan"},
        {"/", {"timespan", "timespan"}, {"timespan", "timespan"}, "number"},
        {"/", {"timespan", "string"}, {"timespan", "number"}, "timespan"},
        {"-", {"timespan"}, {"timespan"}, "timespan"},
        {"-", {"string"}, {"number"}, "number"},  // no prefix matches: the first registered
        {"string", {"date"}, {"date"}, "string"},
    };
    for (const Case& c : cases) {
        auto chosen = VCFunction::specificFunctionNamed(c.name, c.types);
        ASSERT_TRUE(chosen) << c.name;
        EXPECT_EQ(c.chosenArguments, chosen->argumentTypes()) << c.name << " " << c.types[0];
        EXPECT_EQ(c.chosenResult, chosen->resultType()) << c.name << " " << c.types[0];
    }
    EXPECT_FALSE(VCFunction::specificFunctionNamed("+", {"number", "number", "number"}));
    EXPECT_FALSE(VCFunction::specificFunctionNamed("nothing", {"number"}));
}

TEST(VCFunctionTest, OperatorsComeFromTheFirstOverloadOfTheirName)
{
    EXPECT_EQ(2, VCFunction::functionNamed("+")->precedence());
    EXPECT_EQ(1, VCFunction::functionNamed("/")->precedence());
    EXPECT_FALSE(VCFunction::functionNamed("max")->isOperator());
    EXPECT_FALSE(VCFunction::specificFunctionNamed("+", {"date", "timespan"})->isOperator());
    EXPECT_TRUE(VCFunction::hasUnaryFunctionNamed("-"));
    EXPECT_FALSE(VCFunction::hasUnaryFunctionNamed("*"));
    EXPECT_TRUE(VCFunction::hasFunctionNamed("timespan"));
    EXPECT_FALSE(VCFunction::hasFunctionNamed("sqrt"));
}

TEST(VCFunctionTest, ConversionsAreFoundBySourceAndTargetType)
{
    EXPECT_FALSE(VCFunction::castFromType("number", "timespan"));
    EXPECT_FALSE(VCFunction::castFromType("timespan", "number"));
    for (auto [from, to] : {std::pair{"string", "timespan"}, {"string", "number"}, {"number", "string"},
                            {"timespan", "string"}, {"string", "date"}, {"date", "string"}}) {
        auto cast = VCFunction::castFromType(from, to);
        ASSERT_TRUE(cast) << from << " to " << to;
        EXPECT_EQ("__cast", cast->name());
        EXPECT_EQ(Types{from}, cast->argumentTypes());
    }
}

TEST(VCFunctionTest, MaxAnswersTheFirstOfEqualValuesAndMinTheSecond)
{
    // Equal as numbers but told apart by their types.
    ValueArray equal{Value(2), Value(2.0)};
    EXPECT_TRUE(VCFunction::functionNamed("max")->computeArguments(equal, nullptr).isInteger());
    EXPECT_TRUE(VCFunction::functionNamed("min")->computeArguments(equal, nullptr).isReal());
}

TEST(VCFunctionTest, BlocksToleratePoorArgumentsWithoutFailing)
{
    auto sum = VCFunction::specificFunctionNamed("+", {"number", "number"});
    EXPECT_EQ(0.0, sum->computeArguments({}, nullptr).doubleValue());
    EXPECT_EQ(3.0, sum->computeArguments({Value(), Value(3)}, nullptr).doubleValue());
    auto later = VCFunction::specificFunctionNamed("+", {"date", "timespan"});
    EXPECT_TRUE(later->computeArguments({Value(), Value(3600)}, nullptr).isNull());
    auto concatenation = VCFunction::specificFunctionNamed("+", {"string", "string"});
    EXPECT_EQ("x", concatenation->computeArguments({Value(), Value("x")}, nullptr).stringValue());
}

TEST(VCFunctionTest, RegisteringAnOperatorExtendsDelimitersStringsAndPrecedences)
{
    auto before = VCFunction::operatorStringsLongestFirst();
    EXPECT_EQ(2, VCFunction::lowestPrecedence());
    EXPECT_EQ(std::u16string::npos, VCFunction::operatorCharacterSet().find(u'%'));
    VCFunction::registerFunction(make<VCFunction>(3, "%", Types{"number", "number"}, "number",
                                                  [](VCCalculator*, const ValueArray& a) {
                                                      return vcNumber(std::fmod(vcFloatValue(a[0]), vcFloatValue(a[1])));
                                                  }));
    EXPECT_NE(std::u16string::npos, VCFunction::operatorCharacterSet().find(u'%'));
    EXPECT_EQ(3, VCFunction::lowestPrecedence());
    EXPECT_EQ(before.size() + 1, VCFunction::operatorStringsLongestFirst().size());

    VCFunction::registerFunction(make<VCFunction>(1, "<>", Types{"number", "number"}, "number",
                                                  [](VCCalculator*, const ValueArray& a) {
                                                      return vcNumber(vcFloatValue(a[0]) != vcFloatValue(a[1]));
                                                  }));
    EXPECT_EQ("<>", VCFunction::operatorStringsLongestFirst().front());
    EXPECT_EQ(3, VCFunction::lowestPrecedence());

    test::FakeCalcDelegate delegate;
    auto calculator = make<VCCalculator>(&delegate);
    auto evaluate = [&](const char* text) { return calculator->formulaForString(text, Value())->evaluateInObjectContext(Value()); };
    EXPECT_EQ(3.0, evaluate("7 % 3 + 1 <> 2").doubleValue());  // 7 % (3 + (1 <> 2))
    EXPECT_EQ(2.0, evaluate("(7 % 3) + (1 <> 2)").doubleValue());
    // "<" starts an operator's name but no operator: a one-character word.
    auto stray = calculator->formulaForString("1 < 2", Value());
    EXPECT_EQ("unrecognized key reference", stray->errorDescription());
    EXPECT_EQ((VCRange{2, 1}), stray->errorRange());
}

TEST(VCFunctionTest, CastsRegisterUnderTheirTargetTypeName)
{
    VCFunction::registerFunction(make<VCFunction>("__cast", Types{"date"}, "number",
                                                  [](VCCalculator*, const ValueArray&) { return Value(1.0); }));
    auto asNumber = VCFunction::specificFunctionNamed("number", {"date"});
    ASSERT_TRUE(asNumber);
    EXPECT_EQ("number", asNumber->resultType());
    EXPECT_TRUE(VCFunction::castFromType("date", "number"));
}

TEST(VCStandardTimeSpanFormatterTest, ParsesUnitsAndWritesLargestUnitsFirst)
{
    VCStandardTimeSpanFormatter formatter;
    struct Case {
        const char* text;
        double seconds;
        const char* written;
    } cases[] = {
        {"2h", 7200, "2h"},
        {"3", 10800, "3h"},
        {"1d 2h 30m", 95400, "1d 2h 30m"},
        {"1w2d", 777600, "1w 2d"},
        {"1mo", 2592000, "4w 2d"},
        {"1y", 31536000, "52w 1d"},
        {"-1.5h", -5400, "-1h 30m"},
        {"90 s", 90, "1m 30s"},
        {"0.5s", 0.5, "0.5s"},
        {"0h", 0, "0h"},
    };
    for (const Case& c : cases) {
        Value span;
        std::string error;
        ASSERT_TRUE(formatter.getObjectValue(&span, c.text, &error)) << c.text << ": " << error;
        auto* timeSpan = dynamic_cast<VCTimeSpan*>(span.objectValue().get());
        ASSERT_TRUE(timeSpan) << c.text;
        EXPECT_EQ(c.seconds, timeSpan->seconds()) << c.text;
        EXPECT_EQ(c.written, formatter.stringForObjectValue(span)) << c.text;
    }
    for (const char* bad : {"", "h", "2x", "1d 3", "1..2h", "99999999999w"}) {
        std::string error;
        EXPECT_FALSE(formatter.getObjectValue(nullptr, bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(VCStandardTimeSpanFormatterTest, NumbersBecomeSpansOfDaysAndTimeOfDay)
{
    VCStandardTimeSpanFormatter formatter;
    Value span = formatter.timeSpanValueForNumberValue(Value(-(86400.0 + 3600 + 61.5)));
    auto* timeSpan = dynamic_cast<VCTimeSpan*>(span.objectValue().get());
    ASSERT_TRUE(timeSpan);
    EXPECT_EQ((VCDateComponents{0, 0, 0, -1, -1, -1, -1.5}), timeSpan->dateComponentsValue());
    EXPECT_TRUE(formatter.timeSpanValueForNumberValue(Value(std::numeric_limits<double>::infinity())).isNull());
    EXPECT_TRUE(formatter.timeSpanValueForNumberValue(Value(1e300)).isNull());
}

TEST(VCStandardDateFormatterTest, ReadsLenientlyAndRefusesImpossibleDates)
{
    setenv("TZ", "UTC", 1);
    VCStandardDateFormatter formatter;
    for (auto [text, written] : {std::pair{"2024-03-05", "2024-03-05 00:00"}, {" 2024-3-5 7:05 ", "2024-03-05 07:05"},
                                 {"2024-02-29T23:59:59", "2024-02-29 23:59"}, {"0001-01-01", "0001-01-01 00:00"}}) {
        Value date;
        ASSERT_TRUE(formatter.getObjectValue(&date, text, nullptr)) << text;
        EXPECT_EQ(written, formatter.stringForObjectValue(date)) << text;
    }
    for (const char* bad : {"", "2023-02-29", "2024-13-01", "2024-01-01 24:00", "2024-01-01 x", "0000-01-01", "tomorrow"}) {
        std::string error;
        EXPECT_FALSE(formatter.getObjectValue(nullptr, bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_EQ("", formatter.stringForObjectValue(Value(SystemDate(1e300))));
}

TEST(VCDateComponentsTest, CalendarAdditionClampsMonthEndsAndRefusesTheUnrepresentable)
{
    setenv("TZ", "UTC", 1);
    const SystemDate jan31(728352000.0);  // 2024-01-31 00:00 UTC
    auto plus = [&](VCDateComponents c) { return dateByAddingComponents(c, jan31); };
    EXPECT_EQ(jan31.dateByAddingTimeInterval(29 * 86400.0), plus({0, 1}));                 // 2024-02-29
    EXPECT_EQ(jan31.dateByAddingTimeInterval(-31 * 86400.0), plus({0, -1}));               // 2023-12-31
    EXPECT_EQ(jan31.dateByAddingTimeInterval(366 * 86400.0), plus({1}));                   // 2025-01-31
    EXPECT_EQ(jan31.dateByAddingTimeInterval(8 * 86400.0 + 3723.5), plus({0, 0, 1, 1, 1, 2, 3.5}));
    EXPECT_FALSE(plus({10000}));
    EXPECT_FALSE(plus({0, 0, 0, 0, 0, 0, std::numeric_limits<double>::quiet_NaN()}));
    EXPECT_FALSE(plus({std::numeric_limits<int64_t>::min()}));
    EXPECT_FALSE(dateByAddingComponents({}, SystemDate(1e300)));
}

TEST(VCValuesTest, LeadingNumbersOfTextsReadAsFloats)
{
    struct Case {
        const char* text;
        float expected;
    } cases[] = {
        {"42", 42}, {"  -3.5kg", -3.5f}, {"+.25", 0.25f}, {"1e3", 1000}, {"2e", 2}, {"7e+x", 7},
        {"", 0}, {"abc", 0}, {"-", 0}, {".", 0}, {"1e999", std::numeric_limits<float>::infinity()},
        {"-1e999", -std::numeric_limits<float>::infinity()}, {"1e-999", 0}, {"0e999999999999999999", 0},
        {"3.4028235e38", std::numeric_limits<float>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, vcLeadingFloatValue(c.text)) << c.text;
    std::string tiny = "0." + std::string(400, '0') + "1";
    EXPECT_EQ(0.0f, vcLeadingFloatValue(tiny));
    EXPECT_EQ(std::numeric_limits<float>::infinity(), vcLeadingFloatValue(std::string(400, '9')));
}

} // namespace
