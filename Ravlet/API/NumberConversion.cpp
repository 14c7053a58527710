#include "Ravlet/API/NumberConversion.h"

#include <charconv>

namespace zk::Ravlet {

double requireNumber(Runtime& runtime, JSContextRef context, JSValueRef value, const ErrorContext& errorContext)
{
    return runtime.convertToNumber(value, context, errorContext);
}

void throwOutOfBounds(Runtime& runtime, const std::string& valueText, const std::string& minimum,
                      const std::string& maximum, const char* typeName)
{
    // Built by appending: GCC 12 at -O3 reports false overflows for a
    // literal placed in front of a string temporary.
    std::string message = "The value ";
    message += valueText;
    message += " is outside the bounds of ";
    message += minimum;
    message += "..";
    message += maximum;
    message += " for type ";
    message += typeName;
    throw runtime.error(Runtime::ErrorKind::range, message);
}

std::string doubleText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // The shortest round-tripping digits in exponent form, "d.ddde±x".
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string scientific(buffer, end);
    size_t e = scientific.find('e');
    int exponent = std::stoi(scientific.substr(e + 1));
    const double magnitude = std::fabs(value);
    if (magnitude != 0 && (magnitude < 1e-4 || magnitude >= 1e16)) {
        // Two exponent digits at least, as C prints them ("1e-05").
        std::string mantissa = scientific.substr(0, e);
        std::string digits = std::to_string(std::abs(exponent));
        if (digits.size() < 2)
            digits.insert(0, "0");
        return mantissa + (exponent < 0 ? "e-" : "e+") + digits;
    }
    auto [fixedEnd, fixedEc] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string fixed(buffer, fixedEnd);
    if (fixed.find('.') == std::string::npos)
        fixed += ".0";
    return fixed;
}

SystemDate dateFromJSValue(Runtime& runtime, JSContextRef context, JSValueRef value, const ErrorContext& errorContext)
{
    return runtime.convertToDate(value, context, errorContext);
}

JSValueRef dateToJSValue(JSContextRef context, SystemDate date)
{
    JSValueRef milliseconds = JSValueMakeNumber(context, date.unixTime() * 1000);
    JSValueRef exception = nullptr;
    JSObjectRef object = JSObjectMakeDate(context, 1, &milliseconds, &exception);
    ZK_ASSERT(object, "the engine made no Date object");
    return object;
}

} // namespace zk::Ravlet
