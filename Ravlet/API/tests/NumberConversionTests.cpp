// Numbers and dates crossing between script and native values, called from
// script through native functions that convert their argument to a kind and
// hand the native value back. Expectations are worked out by hand from the
// kinds' bounds (2^63 = 9223372036854775808, 2^64 = 18446744073709551616).
#include "Ravlet/API/tests/BuiltInFixture.h"

#include "Ravlet/API/NumberConversion.h"

namespace zk::Ravlet::test {

namespace {

using Args = std::vector<Ref<Value>>;

class NumberConversionTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        through<NumberKind::Int>("toInt");
        through<NumberKind::Int8>("toInt8");
        through<NumberKind::Int16>("toInt16");
        through<NumberKind::Int32>("toInt32");
        through<NumberKind::Int64>("toInt64");
        through<NumberKind::UInt>("toUInt");
        through<NumberKind::UInt8>("toUInt8");
        through<NumberKind::UInt16>("toUInt16");
        through<NumberKind::UInt32>("toUInt32");
        through<NumberKind::UInt64>("toUInt64");
        through<NumberKind::Float>("toFloat");
        through<NumberKind::Double>("toDouble");
        through<NumberKind::CGFloat>("toCGFloat");
        define("toDate", [](Runtime& r, const Args& a) {
            JSContextRef c = r.jsContext();
            SystemDate date = dateFromJSValue(r, c, a.at(0)->js(), [] { return std::string("Argument"); });
            return std::optional<NativeValue>(NativeValue(Ref<zk::Object>(Value::make(c, dateToJSValue(c, date)))));
        });
        define("unixSeconds", [](Runtime& r, const Args& a) {
            SystemDate date = dateFromJSValue(r, r.jsContext(), a.at(0)->js(), [] { return std::string("Argument"); });
            return std::optional<NativeValue>(NativeValue(date.unixTime()));
        });
        define("dateOfUnixSeconds", [](Runtime& r, const Args& a) {
            JSContextRef c = r.jsContext();
            double seconds = requireNumber(r, c, a.at(0)->js(), [] { return std::string("Argument"); });
            return std::optional<NativeValue>(
                NativeValue(Ref<zk::Object>(Value::make(c, dateToJSValue(c, SystemDate::fromUnixTime(seconds))))));
        });
    }

    // A global function that reads its argument as kind K and answers the
    // native value converted back to script.
    template <class K>
    void through(const std::string& name)
    {
        define(name, [](Runtime& r, const Args& a) {
            JSContextRef c = r.jsContext();
            auto native = fromJSValue<K>(r, c, a.at(0)->js(), [] { return std::string("Argument"); });
            return std::optional<NativeValue>(NativeValue(Ref<zk::Object>(Value::make(c, toJSValue<K>(c, native)))));
        });
    }
};

} // namespace

TEST_F(NumberConversionTest, IntegersAreTruncatedInsideTheirBounds)
{
    expectTexts({
        {"toInt(3.7)", "3"},
        {"toInt(-3.7)", "-3"},
        {"toInt8(127.9)", "127"},
        {"toInt8(-128.9)", "-128"},
        {"toUInt8(255.9)", "255"},
        {"1 / toUInt8(-0)", "Infinity"}, // negative zero reads as 0
        {"toInt16(-32768)", "-32768"},
        {"toUInt16(65535)", "65535"},
        {"toInt32(-2.9)", "-2"},
        {"toUInt32(4294967295)", "4294967295"},
        {"toInt64(-Math.pow(2, 63)) === -Math.pow(2, 63)", "true"},
        // 2^53 + 1 is no double: the script literal is 2^53 already.
        {"toInt64(9007199254740993)", "9007199254740992"},
        {"toUInt64(Math.pow(2, 64) - 2048) === Math.pow(2, 64) - 2048", "true"},
    });
}

TEST_F(NumberConversionTest, IntegersOutsideTheirBoundsAreRangeErrors)
{
    expectMessages({
        {"toInt8(300)", "RangeError: The value 300 is outside the bounds of -128..127 for type Int8"},
        {"toInt8(128.5)", "RangeError: The value 128 is outside the bounds of -128..127 for type Int8"},
        {"toInt8(-129)", "RangeError: The value -129 is outside the bounds of -128..127 for type Int8"},
        {"toUInt8(-1)", "RangeError: The value -1.0 is outside the bounds of 0..255 for type UInt8"},
        {"toUInt8(-0.5)", "RangeError: The value -0.5 is outside the bounds of 0..255 for type UInt8"},
        {"toUInt8(256)", "RangeError: The value 256 is outside the bounds of 0..255 for type UInt8"},
        {"toInt16(32768)", "RangeError: The value 32768 is outside the bounds of -32768..32767 for type Int16"},
        {"toUInt16(65536)", "RangeError: The value 65536 is outside the bounds of 0..65535 for type UInt16"},
        {"toInt32(Infinity)", "RangeError: The value inf is outside the bounds of -2147483648..2147483647 for type Int32"},
        {"toUInt32(4294967296)", "RangeError: The value 4294967296 is outside the bounds of 0..4294967295 for type UInt32"},
        {"toInt(Infinity)",
         "RangeError: The value inf is outside the bounds of -9223372036854775808..9223372036854775807 for type Int"},
        {"toInt(-Infinity)",
         "RangeError: The value -inf is outside the bounds of -9223372036854775808..9223372036854775807 for type Int"},
        {"toInt64(Math.pow(2, 63))", "RangeError: The value 9.223372036854776e+18 is outside the bounds of "
                                     "-9223372036854775808..9223372036854775807 for type Int64"},
        {"toInt64(-Math.pow(2, 63) - 4096)", "RangeError: The value -9.22337203685478e+18 is outside the bounds of "
                                             "-9223372036854775808..9223372036854775807 for type Int64"},
        {"toUInt(1e19 * 2)", "RangeError: The value 2e+19 is outside the bounds of 0..18446744073709551615 for type UInt"},
        {"toUInt64(Math.pow(2, 64))", "RangeError: The value 1.8446744073709552e+19 is outside the bounds of "
                                      "0..18446744073709551615 for type UInt64"},
    });
}

TEST_F(NumberConversionTest, TheLargestIntegersComeBackAsTheNextPowerOfTwoAndAreRefused)
{
    // Int64.max and UInt64.max reach scripts rounded to 2^63 and 2^64, which
    // do not fit on the way back.
    JSContextRef c = runtime->jsContext();
    runtime->set("int64Max", *Value::make(c, toJSValue<NumberKind::Int64>(c, std::numeric_limits<int64_t>::max())));
    runtime->set("uint64Max", *Value::make(c, toJSValue<NumberKind::UInt64>(c, std::numeric_limits<uint64_t>::max())));
    expectTexts({{"int64Max === Math.pow(2, 63)", "true"}, {"uint64Max === Math.pow(2, 64)", "true"}});
    expectMessages({
        {"toInt64(int64Max)", "RangeError: The value 9.223372036854776e+18 is outside the bounds of "
                              "-9223372036854775808..9223372036854775807 for type Int64"},
        {"toUInt64(uint64Max)", "RangeError: The value 1.8446744073709552e+19 is outside the bounds of "
                                "0..18446744073709551615 for type UInt64"},
    });
}

TEST_F(NumberConversionTest, FloatingPointKindsTakeEveryNumberButNaN)
{
    expectTexts({
        {"toFloat(1e39)", "Infinity"},
        {"toFloat(0.1)", "0.10000000149011612"},
        {"toDouble(0.1)", "0.1"},
        {"toCGFloat(-Infinity)", "-Infinity"},
        {"toDouble(Infinity)", "Infinity"},
    });
    expectMessages({
        {"toDouble(NaN)", "Not a number"},
        {"toFloat(NaN)", "Not a number"},
        {"toInt(NaN)", "Not a number"},
    });
}

TEST_F(NumberConversionTest, OnlyNumberPrimitivesAreNumbers)
{
    expectMessages({
        {"toInt('5')", "Argument requires a Number, but was passed value of type String"},
        {"toDouble(true)", "Argument requires a Number, but was passed value of type Boolean"},
        {"toInt32(new Number(5))", "Argument requires a Number, but was passed value of type Number"},
        {"toUInt8(null)", "Argument requires a non-null value"},
        {"toInt({ valueOf() { throw new Error('never asked') } })",
         "Argument requires a Number, but was passed value of type Object"},
    });
}

TEST_F(NumberConversionTest, DatesCrossAsMillisecondsDividedByAThousand)
{
    expectTexts({
        {"unixSeconds(new Date(1500))", "1.5"},
        {"dateOfUnixSeconds(0.25).getTime()", "250"},
        {"toDate(new Date(Date.UTC(2026, 11, 18, 2, 30))).toISOString()", "2026-12-18T02:30:00.000Z"},
        {"toDate(new Date(-86400000)).getTime()", "-86400000"},
    });
    expectMessages({
        {"toDate(new Date('not a date'))", "Cannot convert Date to milliseconds"},
        {"toDate(1500)", "Argument requires a Date, but was passed value of type Number"},
        {"toDate('2026-01-01')", "Argument requires a Date, but was passed value of type String"},
    });
}

TEST(NumberObject, IntegersAndDoublesRoundTripUnchecked)
{
    EXPECT_EQ(fromNumberObject<NumberKind::UInt64>(numberObject<NumberKind::UInt64>(uint64_t(1) << 63)),
              uint64_t(1) << 63);
    EXPECT_EQ(fromNumberObject<NumberKind::Int64>(numberObject<NumberKind::Int64>(INT64_MIN)), INT64_MIN);
    EXPECT_EQ(fromNumberObject<NumberKind::Float>(numberObject<NumberKind::Float>(0.1f)), 0.1f);
    // Out of range contents follow the object's own conversion: no refusal.
    EXPECT_EQ(fromNumberObject<NumberKind::UInt8>(zk::Value(int64_t(257))), 1);
}

TEST(NumberText, ShortestDigitsPlainOrWithAnExponent)
{
    const std::pair<double, const char*> cases[] = {
        {1e19, "1e+19"},   {-1, "-1.0"},         {-0.5, "-0.5"},    {1e16, "10000000000000000.0"}, {3e16, "3e+16"},
        {1e15, "1000000000000000.0"}, {0.0001, "0.0001"}, {0.00001, "1e-05"}, {-0.0, "-0.0"},
        {1e-300, "1e-300"}, {HUGE_VAL, "inf"},
    };
    for (auto [value, expected] : cases)
        EXPECT_EQ(shortestDoubleText(value), expected) << value;
}

} // namespace zk::Ravlet::test
