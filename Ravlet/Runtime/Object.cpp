#include "Ravlet/Runtime/Object.h"

#include "Ravlet/Runtime/ClassMap.h"
#include "Ravlet/Runtime/Log.h"
#include "Ravlet/Runtime/ProxyObject.h"
#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/Diagnostics.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdio>
#include <unordered_set>

namespace zk::Ravlet {

namespace {

constexpr const char* kInvocation = "Runtime/Object";

std::string quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

} // namespace

const ScriptClass& Object::classInfo()
{
    static const ScriptClass info{"Object", nullptr, nullptr, nullptr};
    return info;
}

RVL_DEFINE_SCRIPT_CLASS(DirectObject, Object, nullptr)

bool ScriptClass::isScriptClass() const { return isSubclass(Object::classInfo()); }

bool ScriptClass::isProxyClass() const { return isSubclass(ProxyObjectBase::classInfo()); }

const ScriptClass& ScriptClass::constructorClass() const
{
    for (const ScriptClass* c = this; c; c = c->superclass)
        if (c->constructorType)
            return c->constructorType();
    return ConstructorObject::classInfo();
}

Object::Object(Runtime& runtime, JSObjectRef object) : Value(runtime, object), rawObject_(object) {}

Object::~Object() = default;

void Object::invalidate()
{
    if (!valid())
        return;
    if (runtime().isValid())
        if (Zombie* zombie = runtime().classMap().zombie(scriptClass()))
            JSObjectSetPrivate(jsObject(), zombie);
    Value::invalidate();
}

NativeValue Object::toObject() const
{
    JSObjectRef self = jsObject();
    return runtime().withScriptInvocation(kInvocation, [&](JSGlobalContextRef ctx) -> NativeValue {
        if (JSValueIsInstanceOfConstructor(ctx, self, runtime().jsArrayConstructor(), nullptr)) {
            ValueArray out;
            for (const Ref<Value>& element : asValueArray())
                out.push_back(element->toObject());
            return NativeValue(std::move(out));
        }
        if (JSValueIsDate(ctx, self)) {
            JSValueRef exception = nullptr;
            double ms = JSValueToNumber(ctx, self, &exception);
            // A date whose valueOf throws has no instant; it stays an object.
            if (exception)
                return NativeValue(Ref<zk::Object>(const_cast<Object*>(this)));
            return NativeValue(SystemDate::fromUnixTime(ms / 1000.0));
        }
        return NativeValue(Ref<zk::Object>(const_cast<Object*>(this)));
    });
}

NativeValue Object::toPropertyList() const
{
    if (isFunction())
        return NativeValue();
    if (dynamic_cast<const ProxyObjectBase*>(this))
        return runtime().keepProxiesInPropertyLists() ? toObject() : NativeValue();
    bool isArray = runtime().withScriptInvocation(kInvocation, [&](JSGlobalContextRef ctx) {
        return JSValueIsInstanceOfConstructor(ctx, jsObject(), runtime().jsArrayConstructor(), nullptr);
    });
    if (isArray) {
        ValueArray out;
        for (const Ref<Value>& element : asValueArray())
            out.push_back(element->toPropertyList());
        return NativeValue(std::move(out));
    }
    try {
        return NativeValue(toObjectPropertyList());
    } catch (const ErrorResultValue&) {
        return NativeValue();
    }
}

namespace {

// One conversion of toObjectPropertyList: the objects on the current path,
// by identity of their engine objects.
struct PropertyListConversion {
    Runtime& runtime;
    std::unordered_set<JSObjectRef> path;

    // The converted value, or none when the value gets no entry.
    std::optional<NativeValue> convert(const Ref<Value>& value)
    {
        auto object = dynamicRefCast<Object>(value);
        if (!object) {
            NativeValue native = value->toObject();
            if (native.isNull())
                return std::nullopt;
            return native;
        }
        if (object->isFunction() || path.count(object->jsObject()))
            return std::nullopt;
        if (dynamic_cast<const ProxyObjectBase*>(object.get()))
            return runtime.keepProxiesInPropertyLists() ? object->toObject() : NativeValue();
        if (object->isArray()) {
            // The array is on the path while its elements are converted, so
            // an array that contains itself is cut like any other cycle.
            path.insert(object->jsObject());
            ValueArray out;
            for (const Ref<Value>& element : object->asValueArray())
                out.push_back(convert(element).value_or(NativeValue()));
            path.erase(object->jsObject());
            return NativeValue(std::move(out));
        }
        return NativeValue(dictionary(*object));
    }

    ValueDictionary dictionary(const Object& object)
    {
        ZK_ASSERT(&object.runtime() == &runtime, "a property list mixes runtimes");
        path.insert(object.jsObject());
        ValueDictionary out;
        for (const std::string& name : runtime.getOwnPropertyNames(object))
            if (std::optional<NativeValue> v = convert(object.get(name)))
                out[name] = std::move(*v);
        path.erase(object.jsObject());
        return out;
    }
};

} // namespace

ValueDictionary Object::toObjectPropertyList() const
{
    return runtime().withScriptInvocation(kInvocation, [&](JSGlobalContextRef) {
        PropertyListConversion conversion{runtime(), {}};
        return conversion.dictionary(*this);
    });
}

Ref<Value> Object::get(std::string_view name, const ScriptClass& expectedClass) const
{
    JSObjectRef self = jsObject();
    return runtime().withScriptInvocation(kInvocation, [&](JSGlobalContextRef ctx) {
        JSValueRef exception = nullptr;
        JSValueRef v = getProperty(ctx, self, name, &exception);
        if (!v || (exception && JSValueIsNull(ctx, v))) {
            if (!exception)
                return runtime().nullValue();
            Ref<Value> thrown = runtime().makeResultValue(exception, ctx, DirectObject::classInfo(), [&] {
                return "get value for property " + quote(name);
            });
            throw ErrorResultValue(Ref<ResultValue>(thrown));
        }
        return runtime().makeResultValue(v, ctx, expectedClass, [&] { return "access key " + quote(name); });
    });
}

Ref<Value> Object::get(std::string_view name) const { return get(name, DirectObject::classInfo()); }

void Object::set(std::string_view key, const Value& value) const
{
    if (!value.valid())
        return;
    JSObjectRef self = jsObject();
    JSValueRef v = value.js();
    runtime().withScriptInvocation(kInvocation, [&](JSGlobalContextRef ctx) {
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
        kInvocation, [&](JSGlobalContextRef ctx) { return runtime().valueForObject(value, ctx); });
    set(key, *v);
}

void Object::remove(std::string_view key) const
{
    JSObjectRef self = jsObject();
    runtime().withScriptInvocation(kInvocation, [&](JSGlobalContextRef ctx) {
        JSValueRef exception = nullptr;
        JSString name(key);
        if (!JSObjectDeleteProperty(ctx, self, name.get(), &exception)) {
            if (exception)
                throw ErrorResultValue(ctx, exception);
            throw ErrorResultValue(Ref<ResultValue>(runtime().nullValue()));
        }
    });
}

Ref<Value> Object::get(uint32_t index) const
{
    JSObjectRef self = jsObject();
    return runtime().withScriptInvocation(kInvocation, [&](JSGlobalContextRef ctx) {
        JSValueRef exception = nullptr;
        JSValueRef v = JSObjectGetPropertyAtIndex(ctx, self, index, &exception);
        if (exception || !v)
            throw ErrorResultValue(ctx, exception);
        return runtime().makeResultValue(v, ctx, DirectObject::classInfo(),
                                         [&] { return "accessing index " + std::to_string(index); });
    });
}

void Object::set(uint32_t index, const Value* value) const
{
    JSObjectRef self = jsObject();
    JSValueRef v = value ? value->js() : runtime().nullValue()->js();
    runtime().withScriptInvocation(kInvocation, [&](JSGlobalContextRef ctx) {
        JSValueRef exception = nullptr;
        JSObjectSetPropertyAtIndex(ctx, self, index, v, &exception);
        if (exception)
            throw ErrorResultValue(ctx, exception);
    });
}

bool Object::isFunction() const { return JSObjectIsFunction(runtime().jsContext(), jsObject()); }

Ref<Value> Object::invokeMethod(std::string_view name, const std::vector<NativeValue>& arguments,
                                const Ref<Value>& resultIfMissing, bool ignoreResult) const
{
    Log& channel = Log::runtimeChannel();
    RVL_LOG(channel, 1, "Invoke method " + quote(name));
    RVL_LOG(channel, 1, "  resultIfMissing:" + (resultIfMissing ? resultIfMissing->description() : std::string("nil")));
    RVL_LOG(channel, 1, [&] {
        std::string s = "  arguments: ";
        for (size_t i = 0; i < arguments.size(); ++i)
            s += (i ? ", " : "") + std::string(arguments[i].isObject() ? "object" : "value");
        return s;
    }());
    JSObjectRef self = jsObject();
    return runtime().withScriptInvocation(kInvocation, [&](JSGlobalContextRef ctx) -> Ref<Value> {
        JSValueRef exception = nullptr;
        JSValueRef method = getProperty(ctx, self, name, &exception);
        if (exception)
            throw ErrorResultValue(Ref<ResultValue>(runtime().makeResultValue(
                exception, ctx, DirectObject::classInfo(), [&] { return "get value for property " + quote(name); })));
        if (!method || JSValueIsUndefined(ctx, method)) {
            if (resultIfMissing)
                return resultIfMissing;
            throw runtime().error(Runtime::ErrorKind::generic, "Attempt to call the method " + quote(name) +
                                                                   " failed since the property is undefined.");
        }
        if (!JSValueIsObject(ctx, method))
            throw runtime().error(Runtime::ErrorKind::generic,
                                  "Attempt to call the method " + quote(name) + " failed since the property resolves to " +
                                      quote(stringFromJSValue(method, ctx)) + ", not an object.");
        auto function = dynamicRefCast<Object>(
            runtime().makeResultValue(method, ctx, DirectObject::classInfo(), [&] { return "access key " + quote(name); }));
        Ref<Value> result = function->invokeFunction(ctx, this, arguments, ignoreResult);
        RVL_LOG(channel, 1, "... result " + result->description());
        return result;
    });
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

std::vector<Ref<Value>> Object::asValueArray() const
{
    JSObjectRef self = jsObject();
    double count = runtime().withScriptInvocation(kInvocation, [&](JSGlobalContextRef ctx) {
        ZK_ASSERT(JSValueIsInstanceOfConstructor(ctx, self, runtime().jsArrayConstructor(), nullptr),
                  "asValueArray of an object that is not an array");
        // A "length" that cannot be read or is no count gives no elements.
        try {
            Ref<Value> length = get("length");
            if (!length->isNumber())
                return 0.0;
            double n = length->toNumber();
            return n >= 0 && n <= 4294967295.0 && n == double(uint64_t(n)) ? n : 0.0;
        } catch (const ErrorResultValue&) {
            return 0.0;
        }
    });
    std::vector<Ref<Value>> out;
    for (uint64_t i = 0; i < uint64_t(count); ++i) {
        try {
            out.push_back(get(uint32_t(i)));
        } catch (const ErrorResultValue&) {
            out.push_back(runtime().undefinedValue());
        }
    }
    return out;
}

std::string Object::interfaceDisplayString() const
{
    JSObjectRef self = jsObject();
    return runtime().withScriptInvocation(kInvocation,
                                          [&](JSGlobalContextRef ctx) { return stringFromJSValue(self, ctx); });
}

void Object::setPrototype(const Object& prototype) const
{
    JSObjectRef self = jsObject();
    JSValueRef p = prototype.js();
    runtime().withScriptInvocation(kInvocation, [&](JSGlobalContextRef ctx) { JSObjectSetPrototype(ctx, self, p); });
}

Ref<Value> Object::prototype(JSContextRef context) const
{
    JSValueRef p = JSObjectGetPrototype(context, jsObject());
    if (!p)
        return nullptr;
    return runtime().makeResultValue(p, context, DirectObject::classInfo(), [] { return "get prototype"; });
}

void Object::defineProperty(std::string_view name,
                            const std::vector<std::pair<std::string, NativeValue>>& descriptor) const
{
    ZK_ASSERT(runtime().objectConstructor(), "defineProperty in a runtime without an Object constructor");
    ValueDictionary d;
    for (const auto& [k, v] : descriptor)
        d[k] = v;
    try {
        runtime().objectConstructor()->invokeMethod(
            "defineProperty",
            {NativeValue(Ref<zk::Object>(const_cast<Object*>(this))), NativeValue(std::string(name)), NativeValue(std::move(d))},
            nullptr, true);
    } catch (const ErrorResultValue& e) {
        std::printf("Error adding property %s to %s: %s\n", std::string(name).c_str(), referenceText(this).c_str(),
                    e.description().c_str());
    }
}

JSObjectRef DirectObject::jsMakeObject(JSContextRef context, const ClassDescription& description)
{
    return description.makeObject(context);
}

} // namespace zk::Ravlet
