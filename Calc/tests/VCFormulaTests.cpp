#include "FakeCalcDelegate.h"

#include "Calc/VCFormula.h"
#include "Calc/VCTimeSpan.h"
#include "Calc/VCValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace zk;
using namespace zk::test;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
// 2024-01-31 00:00:00 UTC in seconds since 2001-01-01.
constexpr double jan31 = 728352000.0;

class FormulaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        calculator = make<VCCalculator>(&delegate);
        item = make<TestItem>();
        item->set("Cost", "number", 12.5);
        item->set("Name", "string", "Build");
        item->set("Effort", "timespan", 7200.0);
        item->set("End Variance", "timespan", 3600.0);
        item->set("Start", "date", SystemDate(jan31));
        auto parent = make<TestItem>();
        parent->set("Cost", "number", 100.0);
        item->set("Parent", "object", Value(Ref<Object>(parent)));
        auto a = make<TestItem>(), b = make<TestItem>(), c = make<TestItem>();
        a->set("Cost", "number", 1.0);
        c->set("Cost", "number", 3.0);
        item->set("Children", "object", ValueArray{Value(Ref<Object>(a)), Value(Ref<Object>(b)), Value(Ref<Object>(c))});
    }

    Ref<VCFormula> parse(const std::string& text) { return calculator->formulaForString(text, context()); }
    Value context() const { return Value(Ref<Object>(item)); }
    Value evaluate(const std::string& text)
    {
        auto formula = parse(text);
        EXPECT_TRUE(formula->isValid()) << text << ": " << formula->errorDescription();
        return formula->evaluateInObjectContext(context());
    }

    FakeCalcDelegate delegate;
    Ref<VCCalculator> calculator;
    Ref<TestItem> item;
};

// Floats compare bit for bit, so that infinities and not-a-number count.
void expectSameFloat(float expected, const Value& actual, const std::string& text)
{
    ASSERT_TRUE(actual.isNumber() || actual.isObject()) << text;
    float value = vcFloatValue(actual);
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(value)) << text << " gave " << value;
    else
        EXPECT_EQ(expected, value) << text;
}

TEST_F(FormulaTest, NumberFormulasComputeInFloatsWithPrecedenceAndLeftAssociation)
{
    struct Case {
        const char* text;
        float expected;
    } cases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"2*3+4*5", 26},
        {"10 - 4 - 3", 3},
        {"12 / 3 / 2", 2},
        {"1 - 2 + 3", 2},
        {"2 * -3", -6},
        {"-2 * 3", -6},
        {"2 * -3 + 4", -2},
        {"8 / -2 / 2", -2},
        {"1 - -2 - 3", 0},
        {"2 - -3 * 4", 14},
        {"- -5", 5},
        {"+5", 5},
        {"(-(3))", -3},
        {"1.2.3", 1.2f},
        {".5 * 4", 2},
        {"0.1 + 0.2", 0.1f + 0.2f},
        {"1 / 3", 1.0f / 3.0f},
        {"max(1, 2)", 2},
        {"max(3, -1)", 3},
        {"min(1, 2)", 1},
        {"min(2, -1)", -1},
        {"max(1+1, 2*3) - min(4, 5)", 2},
        {"max (1, min(2, 3))", 2},
        {"1 / 0", inf},
        {"-1 / 0", -inf},
        {"0 / 0", std::numeric_limits<float>::quiet_NaN()},
        {"340282350000000000000000000000000000000 * 10", inf},
        {"99999999999999999999999999999999999999999", inf},
        {"1 + \"2\"", 3},
        {"number(\"12abc\")", 12},
        {"number(\" -4.5e1x\")", -45},
        {"number(\"abc\")", 0},
        {"Cost * 2", 25},
        {"Name * 2", 0},
        {"Parent Cost + Cost", 112.5},
        {"Effort / End Variance", 2},
        {"Effort * 2", 14400},
        {"Effort / 2", 3600},
        {"-Effort", -7200},
        {"Effort + End Variance", 10800},
        {"Effort - End Variance", 3600},
        {"max(Effort, End Variance)", 7200},
        {"min(Effort, End Variance)", 3600},
        {"timespan(\"1d 2h\")", 93600},
        {"timespan(\"rubbish\")", 0},
    };
    for (const Case& c : cases)
        expectSameFloat(c.expected, evaluate(c.text), c.text);
}

TEST_F(FormulaTest, StringFormulasConcatenateAndConvert)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"\"a\" + \"b\"", "ab"},
        {"\"2\" + 1", "21"},
        {"Name + \"!\"", "Build!"},
        {"string(2.5)", "2.5"},
        {"string(1 / 3)", "0.33333334"},
        {"string(1 / 0)", "inf"},
        {"string(Effort)", "2h"},
        {"string(timespan(\"1w 1d 90m\"))", "1w 1d 1h 30m"},
        {"string(Start)", "2024-01-31 00:00"},
        {"string(Start + Effort)", "2024-01-31 02:00"},
        {"string(Start + timespan(\"1mo\"))", "2024-02-29 00:00"},
        {"string(Start - timespan(\"1mo 1d\"))", "2023-12-30 00:00"},
        {"string(Start - End Variance)", "2024-01-30 23:00"},
        {"string(date(\"2024-03-05 14:30\"))", "2024-03-05 14:30"},
        {"\"\"", ""},
        {"\"ü\" + Name", "üBuild"},
    };
    for (const Case& c : cases) {
        Value value = evaluate(c.text);
        EXPECT_TRUE(value.isString()) << c.text;
        EXPECT_EQ(c.expected, value.stringValue()) << c.text;
    }
}

TEST_F(FormulaTest, DateConversionOfUnreadableTextGivesTheCurrentDate)
{
    Value value = evaluate("date(\"nonsense\")");
    ASSERT_TRUE(value.isDate());
    EXPECT_LT(std::fabs(value.dateValue().timeIntervalSinceDate(SystemDate::now())), 60.0);
}

TEST_F(FormulaTest, DatePlusSpanOutsideTheCalendarGivesNoValue)
{
    EXPECT_TRUE(evaluate("Start + Effort * 1000000000000000000000").isNull());
    EXPECT_TRUE(evaluate("Start + Effort / 0").isNull());
}

TEST_F(FormulaTest, MalformedFormulasGiveTheirErrorAndRange)
{
    struct Case {
        const char* text;
        const char* error;
        VCRange range;
    } cases[] = {
        {"", "empty function", {0, 0}},
        {"   ", "empty function", {0, 3}},
        {"1 2", "empty function", {0, 3}},
        {"3x", "malformed numeric constant", {0, 2}},
        {"1 + 2.5.x", "malformed numeric constant", {4, 5}},
        {"\"abc", "unterminated string", {0, 4}},
        {"1 + \"", "unterminated string", {4, 1}},
        {"*2", "invalid operator placement", {0, 1}},
        {"1 +", "invalid operator placement", {2, 1}},
        {"(1", "unbalanced open paren in function call", {0, 1}},
        {"1)", "unparsable token", {1, 1}},
        {"(1 2)", "unparsable token", {0, 1}},
        {"max(1, 2", "unbalanced open paren", {0, 3}},
        {"max(1 2)", "unparsable token", {0, 3}},
        {"max(", "unparsable token", {0, 3}},
        {"max()", "wrong number of arguments to function", {0, 3}},
        {"max(1, 2, 3)", "wrong number of arguments to function", {0, 3}},
        {"foo(1)", "unknown function name", {0, 3}},
        {"1 + foo (2)", "unknown function name", {4, 3}},
        {"Bogus + 1", "unrecognized key reference", {0, 5}},
        {"Cost + No Such Thing", "unrecognized key reference", {7, 13}},
        {"End + 1", "unrecognized key reference", {0, 3}},
        {"Start + 1", "wrong argument types to function", {6, 1}},
        {"Start * 2", "wrong argument types to function", {6, 1}},
        {"Effort + 1", "wrong argument types to function", {7, 1}},
        {"1 + Effort", "wrong argument types to function", {2, 1}},
        {"\"é\" + Bogüs", "unrecognized key reference", {6, 5}},
        {"\"😀\" + x", "unrecognized key reference", {7, 1}},
    };
    for (const Case& c : cases) {
        auto formula = parse(c.text);
        EXPECT_FALSE(formula->isValid()) << c.text;
        EXPECT_EQ(c.error, formula->errorDescription()) << c.text;
        EXPECT_EQ(c.range.location, formula->errorRange().location) << c.text;
        EXPECT_EQ(c.range.length, formula->errorRange().length) << c.text;
    }
}

TEST_F(FormulaTest, DeepNestingIsRefusedWithAClearError)
{
    const int limit = VCFormula::maximumNestingDepth;
    auto nested = [](int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
    auto sum = [](int terms) {
        std::string text = "1";
        for (int i = 1; i < terms; ++i)
            text += "+1";
        return text;
    };
    auto calls = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "max(1,";
        return text + "1" + std::string(depth, ')');
    };
    expectSameFloat(1, evaluate(nested(limit)), "parentheses at the limit");
    expectSameFloat(float(limit), evaluate(sum(limit)), "a sum at the limit");
    for (const std::string& text : {nested(limit + 1), sum(limit + 2), calls(limit + 1), std::string(limit + 1, '-') + "1",
                                    std::string(100000, '(') + "1"}) {
        auto formula = parse(text);
        EXPECT_EQ("formula nested too deeply", formula->errorDescription()) << text.substr(0, 20);
    }
}

TEST_F(FormulaTest, TreesDescribeTheirReductionOrderAndConversions)
{
    struct Case {
        const char* text;
        const char* description;
    } cases[] = {
        {"1 + 2 * 3", "+(\"1\",*(\"2\",\"3\"))"},
        {"-2 * 3", "-(*(\"2\",\"3\"))"},
        {"2 * -3", "*(\"2\",-(\"3\"))"},
        {"1 + \"2\"", "+(\"1\",__cast(\"2\"))"},
        {"\"2\" + 1", "+(\"2\",__cast(\"1\"))"},
        {"number(\"7\")", "number(\"7\")"},
        {"Parent Cost", "Parent->Cost"},
        {"max(End Variance, Effort)", "max(End Variance,Effort)"},
    };
    for (const Case& c : cases) {
        auto formula = parse(c.text);
        ASSERT_TRUE(formula->topNode()) << c.text;
        EXPECT_EQ(c.description, formula->topNode()->description()) << c.text;
    }
}

TEST_F(FormulaTest, ResultTypesFollowTheChosenOverload)
{
    EXPECT_EQ("number", parse("1 + \"2\"")->resultTypeInObjectContext(context()));
    EXPECT_EQ("string", parse("\"2\" + 1")->resultTypeInObjectContext(context()));
    EXPECT_EQ("timespan", parse("Effort * 2")->resultTypeInObjectContext(context()));
    EXPECT_EQ("number", parse("Effort / Effort")->resultTypeInObjectContext(context()));
    EXPECT_EQ("date", parse("Start - Effort")->resultTypeInObjectContext(context()));
    EXPECT_EQ("any", parse("")->resultTypeInObjectContext(context()));
}

TEST_F(FormulaTest, ReferencesWithADirectObjectReadThroughItsValue)
{
    Value costs = evaluate("Children Cost");
    ASSERT_TRUE(costs.isArray());
    ASSERT_EQ(2u, costs.arrayValue().size());
    EXPECT_EQ(1.0, costs.arrayValue()[0].doubleValue());
    EXPECT_EQ(3.0, costs.arrayValue()[1].doubleValue());
    EXPECT_EQ(100.0, evaluate("Parent Cost").doubleValue());
}

TEST_F(FormulaTest, ReferenceKeysAreWatchedKeysOfEveryReference)
{
    delegate.unwatchable = {"Name"};
    auto formula = parse("max(Cost, Parent Cost) + number(Name) + Effort / End Variance");
    EXPECT_EQ((std::set<std::string>{"Cost", "Effort", "End Variance", "Parent.Cost"}), formula->referenceKeys());
    EXPECT_TRUE(parse("1 + 2")->referenceKeys().empty());
}

TEST_F(FormulaTest, FormulaOutlivingItsCalculatorEvaluatesToNothing)
{
    auto formula = parse("Cost + 1");
    calculator.reset();
    EXPECT_FALSE(formula->calculator());
    EXPECT_TRUE(formula->evaluateInObjectContext(context()).isNull());
}

} // namespace
