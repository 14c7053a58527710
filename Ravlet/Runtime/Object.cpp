#include "Ravlet/Runtime/Object.h"

#include "Ravlet/Runtime/Log.h"
#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/Diagnostics.h"

#include <cstdio>

namespace zk::Ravlet {

const ScriptClass& Object::classInfo()
{
    static const ScriptClass info{"Object", nullptr, nullptr, nullptr};
    return info;
}

RVL_DEFINE_SCRIPT_CLASS(DirectObject, Object, nullptr)

Object::Object(Runtime& runtime, JSObjectRef object) : Value(runtime, object), rawObject_(object) {}

Object::~Object() { runtime().objectMap().forget(rawObject_, this); }

void Object::invalidate() { Value::invalidate(); }

NativeValue Object::toObject() const
{
    JSObjectRef self = jsObject();
    return runtime().withScriptInvocation("Runtime/Runtime:990", [&](JSGlobalContextRef ctx) -> NativeValue {
        JSValueRef exception = nullptr;
        if (JSValueIsInstanceOfConstructor(ctx, self, runtime().jsArrayConstructor(), &exception)) {
            ValueArray out;
            runtime().forEachArrayElement(self, ctx, [] { return "reading array"; }, [&](JSValueRef element) {
                out.push_back(runtime()
                                  .makeResultValue(element, ctx, DirectObject::classInfo(),
                                                   [] { return "reading array"; })
                                  ->toObject());
            });
            return NativeValue(std::move(out));
        }
        if (JSValueIsDate(ctx, self)) {
            double ms = JSValueToNumber(ctx, self, nullptr);
            return NativeValue(SystemDate::fromUnixTime(ms / 1000));
        }
        return NativeValue(Ref<zk::Object>(const_cast<Object*>(this)));
    });
}

Ref<Value> Object::get(std::string_view name) const
{
    JSObjectRef self = jsObject();
    return runtime().withScriptInvocation("Runtime/Runtime:997", [&](JSGlobalContextRef ctx) {
        JSValueRef exception = nullptr;
        JSValueRef v = getProperty(ctx, self, name, &exception);
        if (exception || !v)
            throw ErrorResultValue(ctx, exception);
        return runtime().makeResultValue(v, ctx, DirectObject::classInfo(), [] { return "get property"; });
    });
}

void Object::set(std::string_view key, const Value& value) const
{
    JSObjectRef self = jsObject();
    JSValueRef v = value.js();
    runtime().withScriptInvocation("Runtime/Runtime:997", [&](JSGlobalContextRef ctx) {
        JSValueRef exception = nullptr;
        JSString name(key);
        JSObjectSetProperty(ctx, self, name.get(), v, kJSPropertyAttributeNone, &exception);
        if (exception)
            throw ErrorResultValue(ctx, exception);
    });
}

void Object::set(std::string_view key, const NativeValue& value) const
{
    Ref<Value> v = runtime().withScriptInvocation(
        "Runtime/Runtime:997", [&](JSGlobalContextRef ctx) { return runtime().valueForObject(value, ctx); });
    set(key, *v);
}

Ref<Value> Object::callMethod(std::string_view name, const std::vector<NativeValue>& arguments) const
{
    Log& channel = Log::runtimeChannel();
    RVL_LOG(channel, 1, "Invoke method \"" + std::string(name) + "\"");
    RVL_LOG(channel, 1, std::string("  resultIfMissing:nil"));
    RVL_LOG(channel, 1, [&] {
        std::string s = "  arguments: ";
        for (size_t i = 0; i < arguments.size(); ++i)
            s += (i ? ", " : "") + std::string(arguments[i].isObject() ? "object" : "value");
        return s;
    }());
    Ref<Value> method = get(name);
    auto function = dynamicRefCast<Object>(method);
    if (!function || !JSObjectIsFunction(runtime().jsContext(), function->jsObject()))
        throw runtime().error(Runtime::ErrorKind::generic,
                              "Attempted to invoke method \"" + std::string(name) + "\" which is not a function.");
    Ref<Value> result = runtime().withScriptInvocation("Runtime/Runtime:997", [&](JSGlobalContextRef ctx) {
        return function->invokeFunction(ctx, this, arguments);
    });
    RVL_LOG(channel, 1, "... result " + result->description());
    return result;
}

Ref<Value> Object::invokeFunction(JSContextRef context, const Object* thisObject,
                                  const std::vector<NativeValue>& arguments, bool ignoreResult) const
{
    std::vector<Ref<Value>> held;
    std::vector<JSValueRef> values;
    held.reserve(arguments.size());
    for (const NativeValue& a : arguments) {
        held.push_back(runtime().valueForObject(a, context));
        values.push_back(held.back()->js());
    }
    JSObjectRef self = thisObject ? thisObject->jsObject() : JSContextGetGlobalObject(context);
    JSValueRef exception = nullptr;
    JSValueRef result =
        JSObjectCallAsFunction(context, jsObject(), self, values.size(), values.data(), &exception);
    if (!result) {
        if (exception)
            throw ErrorResultValue(context, exception);
        throw runtime().error(Runtime::ErrorKind::generic, "Error invoking function.");
    }
    if (ignoreResult)
        return runtime().undefinedValue();
    return runtime().makeResultValue(result, context, DirectObject::classInfo(), [] { return "invoking function"; });
}

void Object::defineProperty(std::string_view name,
                            const std::vector<std::pair<std::string, NativeValue>>& descriptor) const
{
    ValueDictionary d;
    for (const auto& [k, v] : descriptor)
        d[k] = v;
    try {
        runtime().objectConstructor()->callMethod(
            "defineProperty", {NativeValue(Ref<zk::Object>(const_cast<Object*>(this))), NativeValue(std::string(name)),
                               NativeValue(std::move(d))});
    } catch (const ErrorResultValue& e) {
        std::printf("Error adding property %s to %s: %s\n", std::string(name).c_str(),
                    referenceText(this).c_str(), e.description().c_str());
    }
}

} // namespace zk::Ravlet
