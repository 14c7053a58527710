// Conversion between script values and native values, and the error
// factories that conversion failures use.
#include "Ravlet/Runtime/Runtime.h"

#include "Ravlet/Runtime/ArrayObject.h"
#include "Ravlet/Runtime/ErrorObject.h"

#include "Platform/Foundation/Diagnostics.h"

#include <JavaScriptCore/JavaScript.h>

#include <cmath>

namespace zk::Ravlet {

namespace {

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

} // namespace

Ref<Value> Runtime::makeResultValue(JSValueRef value, JSContextRef context, const ScriptClass& expectedClass,
                                    const ErrorContext& errorContext)
{
    if (JSValueIsObject(context, value))
        return objectValue(JSValueToObject(context, value, nullptr), context, expectedClass, errorContext);
    return make<Value>(*this, value);
}

std::optional<ObjectData> Runtime::lookupExportedObject(JSObjectRef object, const ErrorContext& errorContext)
{
    ZK_ASSERT(globalObject_ && objectConstructor_, "conversion on an invalidated runtime");
    if (objectConstructor_->jsObject() == object)
        return ObjectData{ObjectData::Kind::constructorClass, objectConstructor_, &Ravlet::Object::classInfo(), {}};
    std::optional<ObjectData> entry;
    if (globalObject_->jsObject() == object)
        entry = ObjectData{ObjectData::Kind::instance, globalObject_, nullptr, {}};
    else
        entry = objectMap_->directEntry(object);
    if (entry) {
        // A registered native instance (a native global object too) must
        // still be usable.
        const Ref<ClassDescription>& description = classMap_->classDescription(entry->object->scriptClass());
        if (const auto& validator = description->validator()) {
            try {
                validator(*this, *entry->object);
            } catch (const ErrorResultValue& e) {
                throw error(ErrorKind::generic, "Attempted to " + errorContext() + " with invalid instance of " +
                                                    description->constructorName() + ": " + errorMessage(e));
            }
        }
        return entry;
    }
    return classMap_->objectData(object, *this);
}

ObjectData Runtime::objectData(JSObjectRef object, JSContextRef context, const ScriptClass& expectedClass,
                               const ErrorContext& errorContext)
{
    if (std::optional<ObjectData> known = lookupExportedObject(object, errorContext))
        return *known;
    auto other = [&](Ref<Ravlet::Object> o) { return ObjectData{ObjectData::Kind::other, std::move(o), nullptr, {}}; };
    if (JSValueIsEqual(context, object, JSContextGetGlobalObject(context), nullptr))
        return ObjectData{ObjectData::Kind::instance, globalObject_, nullptr, {}};
    if (JSObjectIsFunction(context, object)) {
        JSString prototypeKey("prototype");
        if (JSObjectHasProperty(context, object, prototypeKey.get()))
            return other(make<ConstructorObject>(*this, object));
        return other(make<Function>(*this, object));
    }
    if (JSValueIsInstanceOfConstructor(context, object, jsPromiseConstructor(), nullptr))
        return other(make<Promise>(*this, object));
    // Arrays dispatch their members through the registered Array class.
    if (&expectedClass == &DirectObject::classInfo() &&
        JSValueIsInstanceOfConstructor(context, object, jsArrayConstructor(), nullptr))
        return other(make<ArrayObject>(*this, object));
    if (&expectedClass == &DirectObject::classInfo() &&
        JSValueIsInstanceOfConstructor(context, object, jsErrorConstructor(), nullptr))
        return other(make<ErrorObject>(*this, object));
    ZK_ASSERT(expectedClass.make, "a script object was asked for as an abstract class");
    return other(expectedClass.make(*this, object));
}

Ref<Ravlet::Object> Runtime::objectValue(JSObjectRef object, JSContextRef context, const ScriptClass& expectedClass,
                                         const ErrorContext& errorContext)
{
    return objectData(object, context, expectedClass, errorContext).object;
}

Ref<Value> Runtime::valueForObject(const NativeValue& value, JSContextRef context)
{
    switch (value.type()) {
    case NativeValue::Type::Null:
        return nullValue_;
    case NativeValue::Type::Bool:
        return value.boolValue() ? trueValue_ : falseValue_;
    case NativeValue::Type::Integer:
    case NativeValue::Type::Real:
        return make<Value>(*this, JSValueMakeNumber(context, value.doubleValue()));
    case NativeValue::Type::String: {
        JSString s(value.stringValue());
        return make<Value>(*this, JSValueMakeString(context, s.get()));
    }
    case NativeValue::Type::Date: {
        JSValueRef ms = JSValueMakeNumber(context, value.dateValue().unixTime() * 1000);
        JSValueRef exception = nullptr;
        JSObjectRef date = JSObjectMakeDate(context, 1, &ms, &exception);
        if (!date)
            throw ErrorResultValue(context, exception);
        return objectValue(date, context, DirectObject::classInfo(), [] { return "make Date"; });
    }
    case NativeValue::Type::Array: {
        std::vector<Ref<Value>> held;
        std::vector<JSValueRef> values;
        for (const NativeValue& element : value.arrayValue()) {
            held.push_back(valueForObject(element, context));
            values.push_back(held.back()->js());
        }
        JSValueRef exception = nullptr;
        JSObjectRef array = JSObjectMakeArray(context, values.size(), values.data(), &exception);
        if (!array)
            throw ErrorResultValue(context, exception);
        return objectValue(array, context, ArrayObject::classInfo(), [] { return "make Array"; });
    }
    case NativeValue::Type::Dictionary: {
        JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
        Ref<Ravlet::Object> wrapper = objectValue(object, context, DirectObject::classInfo(), [] { return "make Object"; });
        for (const auto& [key, element] : value.dictionaryValue()) {
            Ref<Value> v = valueForObject(element, context);
            JSString name(key);
            JSValueRef exception = nullptr;
            JSObjectSetProperty(context, object, name.get(), v->js(), kJSPropertyAttributeNone, &exception);
            // A property the engine refuses is left out; the object is still made.
            if (exception)
                logError("Exception setting property " + key + ": " + stringFromJSValue(exception, context));
        }
        return wrapper;
    }
    case NativeValue::Type::Object: {
        const Ref<zk::Object>& object = value.objectValue();
        if (!object)
            return nullValue_;
        if (auto scriptValue = dynamicRefCast<Value>(object)) {
            ZK_ASSERT(scriptValue->valid(), "an invalidated script value was converted");
            return scriptValue;
        }
        return objectMap_->makeProxy(object, *this, context);
    }
    case NativeValue::Type::Data: {
        // Bytes become an instance of the class registered as "Data", when
        // the configuration has one.
        Ref<ClassDescription> description = classMap_->classDescription(std::string("Data"));
        if (!description)
            return undefinedValue_;
        Ref<Ravlet::Object> wrapper = makeInstance(description->objectClass());
        auto* wrapped = dynamic_cast<WrappedNativeValueType*>(wrapper.get());
        ZK_ASSERT(wrapped, "the class registered as Data wraps no native value");
        wrapped->setWrappedValue(value);
        return wrapper;
    }
    }
    return undefinedValue_;
}

JSValueRef Runtime::convertNativeToJSValue(const NativeValue& value, JSContextRef context)
{
    return valueForObject(value, context)->js();
}

void Runtime::requireNonNull(JSValueRef value, JSContextRef context, const ErrorContext& errorContext)
{
    if (JSValueIsUndefined(context, value) || JSValueIsNull(context, value))
        throw error(ErrorKind::generic, errorContext() + " requires a non-null value");
}

std::string Runtime::convertToString(JSValueRef value, JSContextRef context, const ErrorContext& errorContext)
{
    requireNonNull(value, context, errorContext);
    if (!JSValueIsString(context, value))
        throw error(ErrorKind::generic,
                    errorContext() + " requires a String, but was passed value of type " + typeName(value, context));
    return stringFromJSValue(value, context);
}

std::optional<std::string> Runtime::convertToOptionalString(JSValueRef value, JSContextRef context,
                                                            const ErrorContext& errorContext)
{
    if (JSValueIsUndefined(context, value) || JSValueIsNull(context, value))
        return std::nullopt;
    return convertToString(value, context, errorContext);
}

bool Runtime::convertToBool(JSValueRef value, JSContextRef context, const ErrorContext& errorContext)
{
    requireNonNull(value, context, errorContext);
    if (!JSValueIsBoolean(context, value))
        throw error(ErrorKind::generic,
                    errorContext() + " requires a Boolean, but was passed value of type " + typeName(value, context));
    return JSValueToBoolean(context, value);
}

double Runtime::convertToNumber(JSValueRef value, JSContextRef context, const ErrorContext& errorContext)
{
    requireNonNull(value, context, errorContext);
    if (!JSValueIsNumber(context, value))
        throw error(ErrorKind::generic,
                    errorContext() + " requires a Number, but was passed value of type " + typeName(value, context));
    JSValueRef exception = nullptr;
    double d = JSValueToNumber(context, value, &exception);
    if (std::isnan(d)) {
        if (exception)
            throw ErrorResultValue(context, exception);
        throw error(ErrorKind::generic, "Not a number");
    }
    return d;
}

SystemDate Runtime::convertToDate(JSValueRef value, JSContextRef context, const ErrorContext& errorContext)
{
    requireNonNull(value, context, errorContext);
    if (!JSValueIsDate(context, value))
        throw error(ErrorKind::generic,
                    errorContext() + " requires a Date, but was passed value of type " + typeName(value, context));
    JSValueRef exception = nullptr;
    double ms = JSValueToNumber(context, value, &exception);
    if (std::isnan(ms)) {
        if (exception)
            throw ErrorResultValue(context, exception);
        throw error(ErrorKind::generic, "Cannot convert Date to milliseconds");
    }
    return SystemDate::fromUnixTime(ms / 1000);
}

void Runtime::forEachArrayElement(JSValueRef value, JSContextRef context, const ErrorContext& errorContext,
                                  const std::function<void(JSValueRef)>& element)
{
    requireNonNull(value, context, errorContext);
    if (!JSValueIsInstanceOfConstructor(context, value, jsArrayConstructor(), nullptr))
        throw error(ErrorKind::generic, "Value is not an array");
    JSObjectRef array = JSValueToObject(context, value, nullptr);
    auto rethrow = [&](JSValueRef exception) {
        Ref<Value> wrapped = makeResultValue(exception, context, DirectObject::classInfo(), errorContext);
        throw ErrorResultValue(Ref<ResultValue>(wrapped));
    };
    JSValueRef exception = nullptr;
    JSValueRef lengthValue = getProperty(context, array, "length", &exception);
    if (exception)
        rethrow(exception);
    double length = convertToNumber(lengthValue, context, [] { return "converting array length to number"; });
    ZK_ASSERT(std::isfinite(length) && length >= 0 && length <= 4294967295.0, "an array length is not a count");
    for (uint32_t i = 0; i < uint32_t(length); ++i) {
        JSValueRef v = JSObjectGetPropertyAtIndex(context, array, i, &exception);
        if (exception)
            rethrow(exception);
        element(v);
    }
}

NativeValue Runtime::tryConvertJSValueToNative(JSValueRef value, JSContextRef context, const ErrorContext& errorContext)
{
    requireNonNull(value, context, errorContext);
    return makeResultValue(value, context, DirectObject::classInfo(), errorContext)->toObject();
}

std::string Runtime::typeName(JSValueRef value, JSContextRef context)
{
    switch (JSValueGetType(context, value)) {
    case kJSTypeUndefined: return "undefined";
    case kJSTypeNull: return "null";
    case kJSTypeBoolean: return "Boolean";
    case kJSTypeNumber: return "Number";
    case kJSTypeString: return "String";
    case kJSTypeObject: break;
    default: return "unknown";
    }
    JSObjectRef object = JSValueToObject(context, value, nullptr);
    return withScriptInvocation("Runtime/Runtime:997", [&](JSGlobalContextRef ctx) -> std::string {
        JSString source("this.constructor.name");
        JSValueRef exception = nullptr;
        JSValueRef name = JSEvaluateScript(ctx, source.get(), object, nullptr, 1, &exception);
        if (!name || exception)
            return "Object";
        return stringFromJSValue(name, ctx);
    });
}

std::string Runtime::propertyContext(std::string_view typeName, std::string_view propertyName)
{
    return "Property " + std::string(typeName) + "." + std::string(propertyName);
}

std::string Runtime::functionInvocationContext(std::string_view typeName, std::string_view functionName)
{
    return "Function " + std::string(typeName) + "." + std::string(functionName);
}

std::string Runtime::functionArgumentContext(std::string_view typeName, std::string_view functionName,
                                             std::string_view argumentName, size_t argumentIndex,
                                             bool ownerIsConstructor)
{
    if (ownerIsConstructor && functionName == "constructInstance")
        return std::string(typeName) + " constructor argument " + quoted(argumentName) + " at index " +
               std::to_string(argumentIndex);
    return "Function " + std::string(typeName) + "." + std::string(functionName) + " argument " +
           quoted(argumentName) + " at index " + std::to_string(argumentIndex);
}

ErrorResultValue Runtime::error(ErrorKind kind, std::string_view message)
{
    ZK_ASSERT(globalObject_, "an error was asked of an invalidated runtime");
    const char* constructorName = kind == ErrorKind::range ? "RangeError" : "Error";
    return withScriptInvocation("Runtime/Runtime:997", [&](JSGlobalContextRef ctx) {
        JSValueRef exception = nullptr;
        JSValueRef constructor = getProperty(ctx, globalObject_->jsObject(), constructorName, &exception);
        ZK_ASSERT(constructor && !exception && JSValueIsObject(ctx, constructor), "the global error constructor is missing");
        JSObjectRef function = JSValueToObject(ctx, constructor, nullptr);
        ZK_ASSERT(JSObjectIsFunction(ctx, function), "the global error constructor is not a function");
        JSString text(message);
        JSValueRef argument = JSValueMakeString(ctx, text.get());
        JSValueRef result = JSObjectCallAsFunction(ctx, function, globalObject_->jsObject(), 1, &argument, &exception);
        ZK_ASSERT(result && JSValueIsObject(ctx, result), "the global error constructor failed");
        Ref<Value> wrapped = makeResultValue(result, ctx, DirectObject::classInfo(), [] { return "make error"; });
        return ErrorResultValue(Ref<ResultValue>(wrapped));
    });
}

ErrorResultValue Runtime::error(const zk::Error& nativeError)
{
    std::string message = nativeError.localizedDescription;
    for (const char* key : {"failureReason", "recoverySuggestion"}) {
        auto it = nativeError.userInfo.find(key);
        if (it != nativeError.userInfo.end() && !it->second.empty())
            message += " " + it->second;
    }
    return error(ErrorKind::generic, message);
}

ErrorResultValue Runtime::errorFromException(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const ErrorResultValue& e) {
        return e;
    } catch (const NativeError& e) {
        return error(e.error());
    } catch (const std::exception& e) {
        return error(ErrorKind::generic, e.what());
    } catch (...) {
        return error(ErrorKind::generic, "Unknown native error");
    }
}

} // namespace zk::Ravlet
