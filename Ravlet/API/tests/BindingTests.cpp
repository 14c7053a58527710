// The checked integer conversion of arguments: bounds per kind, exact at
// the 64-bit edges, truncation toward zero inside them.
#include "Ravlet/API/tests/BuiltInFixture.h"

#include "Ravlet/API/Binding.h"

namespace zk::Ravlet::test {

namespace {

// Converts the script value of `source` to the integer kind I; the text of
// the integer, or the error's text.
template <class I>
std::string integerOf(Runtime& runtime, const std::string& source)
{
    try {
        return runtime.withScriptInvocation("test", [&](JSGlobalContextRef context) {
            Ref<ResultValue> value = runtime.evaluateScript(source);
            auto held = dynamicRefCast<Ravlet::Value>(value);
            I i = binding::integer<I>(runtime, context, held->js(), [] { return std::string("Argument"); });
            return std::to_string(i);
        });
    } catch (const ErrorResultValue& e) {
        return e.description();
    }
}

} // namespace

TEST_F(ScriptAPITest, IntegerArgumentsAreCheckedNotWrapped)
{
    EXPECT_EQ(integerOf<uint64_t>(*runtime, "-1"),
              "RangeError: The value -1.0 is outside the bounds of 0..18446744073709551615 for type UInt");
    EXPECT_EQ(integerOf<uint64_t>(*runtime, "Math.pow(2, 64)"),
              "RangeError: The value 18446744073709551616.0 is outside the bounds of 0..18446744073709551615 for type UInt");
    EXPECT_EQ(integerOf<int64_t>(*runtime, "Math.pow(2, 63)"),
              "RangeError: The value 9223372036854775808.0 is outside the bounds of -9223372036854775808..9223372036854775807 for type Int");
    EXPECT_EQ(integerOf<int64_t>(*runtime, "-Math.pow(2, 63)"), "-9223372036854775808");
    EXPECT_EQ(integerOf<int8_t>(*runtime, "126.9"), "126");
    EXPECT_EQ(integerOf<int8_t>(*runtime, "127.9"), "RangeError: The value 127.9 is outside the bounds of -128..127 for type Int8");
    EXPECT_EQ(integerOf<int8_t>(*runtime, "-128"), "-128");
    EXPECT_EQ(integerOf<int8_t>(*runtime, "128"), "RangeError: The value 128.0 is outside the bounds of -128..127 for type Int8");
    EXPECT_EQ(integerOf<uint8_t>(*runtime, "-0.5"), "RangeError: The value -0.5 is outside the bounds of 0..255 for type UInt8");
    EXPECT_EQ(integerOf<int32_t>(*runtime, "-2.9"), "-2");
    EXPECT_EQ(integerOf<int32_t>(*runtime, "Infinity"),
              "RangeError: The value inf is outside the bounds of -2147483648..2147483647 for type Int32");
    EXPECT_EQ(integerOf<int32_t>(*runtime, "NaN"), "Error: Not a number");
    EXPECT_EQ(integerOf<int32_t>(*runtime, "'3'"), "Error: Argument requires a Number, but was passed value of type String");
}

} // namespace zk::Ravlet::test
