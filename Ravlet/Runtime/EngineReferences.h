#pragma once
// The engine's reference types, declared without the engine's headers.
//
// Headers that other libraries include name engine references (contexts,
// values, objects, strings, classes) but call no engine function, so they
// need only these declarations; the engine's own headers stay in the
// runtime's sources. Each typedef repeats the engine's declaration exactly,
// so a unit that also includes the engine's headers sees one type.

#include <cstddef>

typedef const struct OpaqueJSContextGroup* JSContextGroupRef;
typedef const struct OpaqueJSContext* JSContextRef;
typedef struct OpaqueJSContext* JSGlobalContextRef;
typedef struct OpaqueJSString* JSStringRef;
typedef struct OpaqueJSClass* JSClassRef;
typedef const struct OpaqueJSValue* JSValueRef;
typedef struct OpaqueJSValue* JSObjectRef;

extern "C" {
typedef JSValueRef (*JSObjectCallAsFunctionCallback)(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject,
                                                     size_t argumentCount, const JSValueRef arguments[],
                                                     JSValueRef* exception);
}

namespace zk::Ravlet {

// The engine's primitive values, for code that builds results without the
// engine's headers.
JSValueRef makeUndefinedValue(JSContextRef context);
JSValueRef makeNullValue(JSContextRef context);
JSValueRef makeNumberValue(JSContextRef context, double value);
JSValueRef makeBooleanValue(JSContextRef context, bool value);

// Undefined or null: the values that stand for an absent argument.
bool isUndefinedOrNull(JSContextRef context, JSValueRef value);

} // namespace zk::Ravlet
