#include "Ravlet/API/NumberConversion.h"

#include <JavaScriptCore/JavaScript.h>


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
