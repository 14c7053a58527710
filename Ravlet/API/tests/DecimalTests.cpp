// Decimal from script, against results of Python's decimal module (38
// significant digits, halves away from zero) kept in data/.
#include "Ravlet/API/tests/BuiltInFixture.h"

#include <fstream>
#include <sstream>

namespace zk::Ravlet::test {

TEST_F(ScriptAPITest, DecimalArithmeticMatchesTheReference)
{
    std::ifstream fixture(std::string(ZK_TEST_DATA_DIR) + "/decimal-arithmetic.txt");
    ASSERT_TRUE(fixture) << "missing decimal fixture";
    std::string line;
    std::string script = "var out = []; function d(s) { return Decimal.fromString(s) }\n";
    std::vector<std::string> expected;
    while (std::getline(fixture, line)) {
        std::istringstream fields(line);
        std::string a, op, b, equals, result;
        fields >> a >> op >> b >> equals >> result;
        script += "out.push(d('" + a + "')." + op + "(d('" + b + "')).toString());\n";
        expected.push_back(line.substr(0, line.find(" = ") + 3) + result);
    }
    ASSERT_GT(expected.size(), 1000u);
    eval(script);
    for (size_t i = 0; i < expected.size(); ++i) {
        std::string got = text("out[" + std::to_string(i) + "]");
        std::string line = expected[i];
        EXPECT_EQ(line.substr(0, line.find(" = ") + 3) + got, line);
    }
}

TEST_F(ScriptAPITest, DecimalErrorsAndComparisons)
{
    expectMessages({
        {"Decimal.one.divide(Decimal.zero)", "Operation resulted in divide by zero."},
        {"Decimal.maximum.multiply(Decimal.fromString('1.5'))", "Operation resulted in overflow."},
        {"Decimal.maximum.add(Decimal.maximum)", "Operation resulted in overflow."},
        {"Decimal.fromString('1e-100').multiply(Decimal.fromString('1e-100'))", "Operation resulted in underflow."},
        {"Decimal.one.add(Color.red)",
         "Function Decimal.add argument \"number\" at index 0 requires a value of type Decimal, but was given a value of type Color"},
        {"Decimal.one.add()", "Function Decimal.add argument \"number\" at index 0 requires a non-null value"},
        {"Decimal.fromString(null)", "Function Decimal.fromString argument \"string\" at index 0 requires a non-null value"},
    });
    expectTexts({
        {"Decimal.one.divide(Decimal.fromString('3'))", "[object Decimal: 0.33333333333333333333333333333333333333]"},
        {"[Decimal.one.compare(Decimal.zero), Decimal.zero.compare(Decimal.one), Decimal.one.compare(Decimal.fromString('1.00'))]",
         "1,-1,0"},
        {"typeof Decimal.one.compare(Decimal.one)", "number"},
        {"[Decimal.one.equals(Decimal.fromString('1.0')), Decimal.one.equals(Decimal.zero)]", "true,false"},
        {"Decimal.fromString('0.1').add(Decimal.fromString('0.2')).toString()", "0.3"},
        {"Decimal.fromString('words').toString()", "NaN"},
        {"Decimal.minimum.compare(Decimal.maximum)", "-1"},
        // Rounding is silent: 2/3 ends in a 7.
        {"Decimal.fromString('2').divide(Decimal.fromString('3')).toString().slice(-3)", "667"},
    });
}

} // namespace zk::Ravlet::test
