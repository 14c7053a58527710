#include "Ravlet/Runtime/EngineReferences.h"

#include <JavaScriptCore/JavaScript.h>

namespace zk::Ravlet {

JSValueRef makeUndefinedValue(JSContextRef context) { return JSValueMakeUndefined(context); }
JSValueRef makeNullValue(JSContextRef context) { return JSValueMakeNull(context); }
JSValueRef makeNumberValue(JSContextRef context, double value) { return JSValueMakeNumber(context, value); }
JSValueRef makeBooleanValue(JSContextRef context, bool value) { return JSValueMakeBoolean(context, value); }

bool isUndefinedOrNull(JSContextRef context, JSValueRef value)
{
    return JSValueIsUndefined(context, value) || JSValueIsNull(context, value);
}

} // namespace zk::Ravlet
