#include "StrovaneScale/ScaleParser.h"

#include "StrovaneScale/DTScale.h"

#include "Platform/Foundation/Diagnostics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zk;

namespace {

struct Recorder : DTScaleDelegate {
    void scaleFactorChangedByProportion(DTScale&, double, UndoManager*) override {}
};

struct ScaleCase {
    const char* text;
    double paper;
    uint64_t paperUnits;
    double display;
    uint64_t displayUnits;
};

// Reads a statement into a scale whose current paper units are points, so
// that unitless ratios and restricted paper units are visible.
struct ParsedScale {
    double paper, display;
    uint64_t paperUnits, displayUnits;
};

bool parseStatement(const char* text, ParsedScale& parsed)
{
    Ref<DTScale> scale = make<DTScale>();
    scale->setDisplay(1, DistanceUnitPoints, 1, DistanceUnitPoints, nullptr);
    if (!DTScaleSetFromString(scale.get(), text, nullptr))
        return false;
    parsed = {scale->paperNumber(), scale->displayNumber(), scale->paperUnits(), scale->displayUnits()};
    return true;
}

} // namespace

TEST(ScaleParser, statements)
{
    // Paper units are stored restricted: decimal inches become fractional.
    const ScaleCase cases[] = {
        {"1 in = 10 ft", 1, 1, 10, 4},
        {"1in=10ft", 1, 1, 10, 4},
        {"1:100", 1, 9, 100, 9},
        {"50%", 50, 9, 100, 9},
        {"1 = 2", 1, 9, 2, 9},
        {"1 1/2 in = 3 ft", 1.5, 1, 3, 4},
        {"3p6 = 1 ft", 3.5, 10, 1, 4},
        {"1 cm = 2 m", 1, 13, 2, 14},
        {"10 mm = 1 m", 1, 13, 1, 14},
        {"1 ft = 1 mi", 12, 1, 1, 7},
        {"1 in. = 10 ft.", 1, 1, 10, 4},
        {"2 inches = 1 foot", 2, 1, 1, 4},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.text);
        ParsedScale parsed{};
        ASSERT_TRUE(parseStatement(c.text, parsed));
        EXPECT_DOUBLE_EQ(parsed.paper, c.paper);
        EXPECT_EQ(parsed.paperUnits, c.paperUnits);
        EXPECT_DOUBLE_EQ(parsed.display, c.display);
        EXPECT_EQ(parsed.displayUnits, c.displayUnits);
    }
    // Feet and inches written with quote characters.
    ParsedScale parsed{};
    ASSERT_TRUE(parseStatement("1\" = 5'6\"", parsed));
    EXPECT_DOUBLE_EQ(parsed.display, 5.5);
    EXPECT_EQ(parsed.displayUnits, DistanceUnitFeetQuote);
}

TEST(ScaleParser, refusedStatementsLeaveTheScaleAlone)
{
    const char* refused[] = {"1 in = 2", "0:1", "1:0", "", "1 furlong = 2 ft", "1 in = 2 ft extra", "1 # 2",
                             "1 yd 6 = 1 ft", "1e999 = 1"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        Ref<DTScale> scale = make<DTScale>();
        std::string before = scale->nonLocalizedScaleString();
        EXPECT_FALSE(DTScaleSetFromString(scale.get(), text, nullptr));
        EXPECT_FALSE(DTScaleSetFromString(nullptr, text, nullptr));
        EXPECT_EQ(scale->nonLocalizedScaleString(), before);
    }
}

TEST(ScaleParser, distances)
{
    struct Case {
        const char* text;
        uint64_t defaultUnits;
        double value;
        uint64_t units;
    } cases[] = {
        {"5 ft 6 in", 4, 5.5, 4},
        {"5 ft + 6 in", 4, 5.5, 4},
        {"1 ft 6", 4, 1.5, 4},
        {"(1 ft + 6 in) / 2", 4, 0.75, 4},
        {"-1 ft", 4, -1, 4},
        {"2 * 3 ft", 4, 6, 4},
        {"3 ft * 2", 4, 6, 4},
        {"2 ft + 3", 4, 5, 4},
        {"(6) / 2.5 ft", 4, 2.4, 4},
        {"6 / 2 ft", 0, 3, 4},
        {"5", 13, 5, 13},
        {"5 * 2", 13, 10, 13},
        {"1 ft 6 + 2 in", 0, 1 + 8.0 / 12, 4},
        {"in.", 0, 0, 0},
        {"2 in.", 0, 2, 2},
        {"3p6", 0, 3.5, 10},
        {"2.54 cm", 0, double(2.54f), 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 0;
        uint64_t units = c.defaultUnits;
        bool ok = DTDistanceParse(&value, &units, c.text);
        if (c.units == 0) {
            EXPECT_FALSE(ok);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_NEAR(value, c.value, 1e-12);
        EXPECT_EQ(units, c.units);
    }
}

TEST(ScaleParser, refusedDistances)
{
    const char* refused[] = {"1 yd 6", "1 ft * 2 in", "5 + 3", "(5)", "6 / 2.5 ft", "1 ft / 0", "1 parsec"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        double value = 42;
        uint64_t units = DistanceUnitFeet;
        EXPECT_FALSE(DTDistanceParse(&value, &units, text));
        EXPECT_EQ(value, 42);
        EXPECT_EQ(units, DistanceUnitFeet);
    }
    // Without default units a bare number is refused.
    double value = 0;
    uint64_t none = 0;
    EXPECT_FALSE(DTDistanceParse(&value, &none, "5"));
    EXPECT_FALSE(DTDistanceParse(&value, nullptr, "5"));
    EXPECT_TRUE(DTDistanceParse(&value, nullptr, "5 ft"));
}

TEST(ScaleParser, expressions)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {".5 + 1", 1.5}, {"5.", 5}, {"(1 + 2) * 3", 9}, {"2 - 3 - 4", -5}, {"8 / 2 / 2", 2},
        {"1 + 2 * 3", 7}, {"-2 * 3", -6}, {"-1 + 2", 1}, {"1/2.5", 1 / double(2.5f)}, {"+4", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 0;
        ASSERT_TRUE(DTExpressionParse(&value, c.text));
        EXPECT_NEAR(value, c.value, 1e-12);
    }
    for (const char* refused : {"1 ft", "1/0", "1 1/2", "", "2 +", "(1"}) {
        SCOPED_TRACE(refused);
        double value = 42;
        EXPECT_FALSE(DTExpressionParse(&value, refused));
        EXPECT_EQ(value, 42);
    }
}

TEST(ScaleParser, messages)
{
    double value = 0;
    {
        ScopedLogCapture log;
        EXPECT_FALSE(DTExpressionParse(&value, "1 # 2"));
        EXPECT_TRUE(log.contains("DTScale: error: syntax error"));
    }
    {
        // An unknown unit word fails without a message.
        ScopedLogCapture log;
        EXPECT_FALSE(DTDistanceParse(&value, nullptr, "1 furlong"));
        EXPECT_TRUE(log.lines().empty());
    }
    {
        // Nesting deeper than the parser's stack limit is refused, not a crash.
        std::string deep(20000, '(');
        deep += "1";
        ScopedLogCapture log;
        EXPECT_FALSE(DTExpressionParse(&value, deep));
        EXPECT_TRUE(log.contains("DTScale: error: memory exhausted"));
    }
}
