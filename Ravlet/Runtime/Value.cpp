#include "Ravlet/Runtime/Value.h"

#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/Diagnostics.h"

#include <JavaScriptCore/JavaScript.h>

#include <cmath>

namespace zk::Ravlet {

namespace {

const char* engineTypeName(JSType type)
{
    switch (type) {
    case kJSTypeUndefined: return "undefined";
    case kJSTypeNull: return "null";
    case kJSTypeBoolean: return "boolean";
    case kJSTypeNumber: return "number";
    case kJSTypeString: return "string";
    case kJSTypeObject: return "object";
    case kJSTypeSymbol: return "symbol";
    default: return "unknown";
    }
}

} // namespace

std::string stringFromJSValue(JSValueRef value, JSContextRef context)
{
    JSValueRef exception = nullptr;
    JSString s = JSString::adopt(JSValueToStringCopy(context, value, &exception));
    if (!s)
        return std::string("JSValue<") + engineTypeName(JSValueGetType(context, value)) + ">";
    return s.utf8();
}

BaseValue::BaseValue(Runtime& runtime, JSValueRef value) : runtime_(&runtime)
{
    jsContext_ = runtime.jsContext();
    ZK_ASSERT(jsContext_, "a value was made for a runtime without a context");
    ZK_ASSERT(value);
    JSGlobalContextRetain(jsContext_);
    JSValueProtect(jsContext_, value);
    jsValue_ = value;
}

BaseValue::~BaseValue() { invalidateJSValue(); }

JSValueRef BaseValue::js() const
{
    ZK_ASSERT(jsValue_, "an invalidated script value was used");
    return jsValue_;
}

JSGlobalContextRef BaseValue::jsContext() const
{
    ZK_ASSERT(jsContext_, "an invalidated script value was used");
    return jsContext_;
}

void BaseValue::invalidate() { invalidateJSValue(); }

void BaseValue::invalidateJSValue()
{
    if (!jsValue_ || !jsContext_)
        return;
    JSGlobalContextRef context = std::exchange(jsContext_, nullptr);
    JSValueRef value = std::exchange(jsValue_, nullptr);
    JSValueUnprotect(context, value);
    JSGlobalContextRelease(context);
}

bool BaseValue::isEqual(const BaseValue& other) const
{
    ZK_ASSERT(runtime_ == other.runtime_, "values of two runtimes were compared");
    JSValueRef a = js(), b = other.js();
    return runtime_->withScriptInvocation("Runtime/Runtime:990", [&](JSGlobalContextRef ctx) {
        JSValueRef exception = nullptr;
        return JSValueIsEqual(ctx, a, b, &exception) && !exception;
    });
}

namespace {
JSGlobalContextRef currentContext(const Runtime& runtime)
{
    JSGlobalContextRef ctx = runtime.jsContext();
    ZK_ASSERT(ctx, "a script value of a closed runtime was used");
    return ctx;
}
} // namespace

bool Value::isUndefined() const { return JSValueIsUndefined(currentContext(runtime()), js()); }
bool Value::isNull() const { return JSValueIsNull(currentContext(runtime()), js()); }
bool Value::isBool() const { return JSValueIsBoolean(currentContext(runtime()), js()); }
bool Value::isNumber() const { return JSValueIsNumber(currentContext(runtime()), js()); }
bool Value::isString() const { return JSValueIsString(currentContext(runtime()), js()); }
bool Value::isObject() const { return JSValueIsObject(currentContext(runtime()), js()); }
bool Value::isDate() const { return JSValueIsDate(currentContext(runtime()), js()); }

bool Value::isArray() const
{
    JSValueRef v = js();
    return runtime().withScriptInvocation("Runtime/Runtime:990", [&](JSGlobalContextRef ctx) {
        JSValueRef exception = nullptr;
        return JSValueIsInstanceOfConstructor(ctx, v, runtime().jsArrayConstructor(), &exception);
    });
}

std::string Value::toString() const
{
    JSValueRef v = js();
    return runtime().withScriptInvocation("Runtime/Runtime:990",
                                          [&](JSGlobalContextRef ctx) { return stringFromJSValue(v, ctx); });
}

std::string Value::makeDescription() const { return toString(); }

bool Value::toBool() const
{
    JSValueRef v = js();
    return runtime().withScriptInvocation("Runtime/Runtime:990",
                                          [&](JSGlobalContextRef ctx) { return JSValueToBoolean(ctx, v); });
}

double Value::toNumber() const
{
    JSValueRef v = js();
    return runtime().withScriptInvocation("Runtime/Runtime:990", [&](JSGlobalContextRef ctx) {
        JSValueRef exception = nullptr;
        double d = JSValueToNumber(ctx, v, &exception);
        if (!std::isnan(d))
            return d;
        if (exception)
            throw ErrorResultValue(ctx, exception);
        throw runtime().error(Runtime::ErrorKind::generic, "Not a number.");
    });
}

NativeValue Value::toObject() const
{
    JSGlobalContextRef ctx = currentContext(runtime());
    JSValueRef v = js();
    switch (JSValueGetType(ctx, v)) {
    case kJSTypeUndefined:
    case kJSTypeNull:
        return NativeValue();
    case kJSTypeBoolean:
        return NativeValue(JSValueToBoolean(ctx, v));
    case kJSTypeNumber:
        return NativeValue(JSValueToNumber(ctx, v, nullptr));
    case kJSTypeString:
        return NativeValue(stringFromJSValue(v, ctx));
    case kJSTypeObject:
        ZK_FATAL("toObject should have been subclassed");
    default:
        return NativeValue();
    }
}

Ref<Ravlet::Object> Value::toScriptObject() const
{
    JSValueRef v = js();
    return runtime().withScriptInvocation("Runtime/Runtime:1016", [&](JSGlobalContextRef ctx) {
        JSValueRef exception = nullptr;
        JSObjectRef object = JSValueToObject(ctx, v, &exception);
        if (!object) {
            if (exception)
                throw ErrorResultValue(ctx, exception);
            throw runtime().error(Runtime::ErrorKind::generic, "Not an object.");
        }
        return runtime().objectValue(object, ctx, DirectObject::classInfo(), [] { return "calling toScriptObject"; });
    });
}

Ref<Value> Value::make(JSContextRef context, JSValueRef value)
{
    JSGlobalContextRef global = JSContextGetGlobalContext(context);
    ZK_ASSERT(global, "No global context found for a JSContextRef?");
    Ref<Runtime> runtime = Runtime::runtimeForGlobalContext(global);
    ZK_ASSERT(runtime, "no runtime is registered for a script context");
    return runtime->makeResultValue(value, context, DirectObject::classInfo(), [] { return "make Value"; });
}

} // namespace zk::Ravlet
