// User state of the outermost call, small services of the runtime, script
// type names and type information.
#include "Ravlet/Runtime/Runtime.h"

#include "Ravlet/Runtime/Log.h"

#include "Platform/Foundation/Diagnostics.h"

#include <JavaScriptCore/JavaScript.h>

#include <cxxabi.h>
#include <cstdlib>

namespace zk::Ravlet {

// --- User state ---

Runtime::ScriptInvocation& Runtime::outermostInvocation()
{
    ZK_ASSERT(!scriptInvocations_.empty(), "user state was used outside a call into script");
    return scriptInvocations_.front();
}

const Runtime::ScriptInvocation& Runtime::outermostInvocation() const
{
    ZK_ASSERT(!scriptInvocations_.empty(), "user state was used outside a call into script");
    return scriptInvocations_.front();
}

void Runtime::setWithUserKey(const std::string& key, NativeValue value)
{
    outermostInvocation().userState[key] = std::move(value);
}

std::optional<NativeValue> Runtime::getWithUserKey(const std::string& key) const
{
    const auto& state = outermostInvocation().userState;
    auto it = state.find(key);
    if (it == state.end())
        return std::nullopt;
    return it->second;
}

void Runtime::clearWithUserKey(const std::string& key) { outermostInvocation().userState.erase(key); }

// --- Services ---

Ref<Value> Runtime::get(std::string_view key)
{
    ZK_ASSERT(globalObject_, "a global property was read on an invalidated runtime");
    return globalObject_->get(key, DirectObject::classInfo());
}

void Runtime::freeze(const Ravlet::Object& object)
{
    ZK_ASSERT(objectConstructor_, "an object was frozen on an invalidated runtime");
    withScriptInvocation("Runtime/Runtime:997", [&](JSGlobalContextRef) {
        objectConstructor_->callMethod("freeze", {NativeValue(Ref<zk::Object>(const_cast<Ravlet::Object*>(&object)))});
    });
}

bool Runtime::checkSyntaxWithSource(std::string_view source)
{
    return withScriptInvocation("Runtime/Runtime:997", [&](JSGlobalContextRef ctx) {
        JSString script(source);
        ZK_ASSERT(script, "the engine could not make a string");
        return JSCheckScriptSyntax(ctx, script.get(), nullptr, 0, nullptr);
    });
}

void Runtime::setException(JSValueRef* place, const std::exception& fromError)
{
    RVL_LOG(Log::runtimeChannel(), 1, std::string("Setting exception from error: ") + fromError.what());
    ErrorResultValue e = [&] {
        if (auto* scriptError = dynamic_cast<const ErrorResultValue*>(&fromError))
            return *scriptError;
        if (auto* native = dynamic_cast<const NativeError*>(&fromError))
            return error(native->error());
        return error(ErrorKind::generic, fromError.what());
    }();
    if (!place)
        return;
    if (Ref<Value> value = e.scriptValue(); value && value->valid())
        *place = value->js();
}

void Runtime::report(const ErrorResultValue& error, const std::function<std::string()>&)
{
    if (errorReporter_)
        errorReporter_(error);
}

std::pair<Ref<PrototypeObject>, Ref<ConstructorObject>> Runtime::constructorObject(JSContextRef context,
                                                                                    const std::string& name,
                                                                                    const ScriptClass& exportedClass)
{
    ZK_ASSERT(globalObject_, "a constructor was looked up on an invalidated runtime");
    const ScriptClass& constructorType = exportedClass.constructorClass();
    JSValueRef c = getProperty(context, globalObject_->jsObject(), name, nullptr);
    ZK_ASSERT(c && JSValueIsObject(context, c), "a built-in constructor is missing");
    JSObjectRef constructorJSObject = JSValueToObject(context, c, nullptr);
    auto constructor = dynamicRefCast<ConstructorObject>(constructorType.make(*this, constructorJSObject));
    ZK_ASSERT(constructor, "a constructor class is not a ConstructorObject");
    JSValueRef p = getProperty(context, constructorJSObject, "prototype", nullptr);
    ZK_ASSERT(p && JSValueIsObject(context, p), "a built-in prototype is missing");
    return {make<PrototypeObject>(*this, JSValueToObject(context, p, nullptr)), constructor};
}

// --- Type names ---

std::string Runtime::typeName(const ScriptClass& objectClass)
{
    return classMap_->classDescription(classMap_->objectClass(objectClass))->constructorName();
}

std::string Runtime::typeName(const ConstructorObject& constructor)
{
    try {
        Ref<Value> name = constructor.get("name");
        return name->toString();
    } catch (const ErrorResultValue&) {
        return typeName(constructor.scriptClass());
    }
}

std::string Runtime::typeNameWithValue(const NativeValue& value)
{
    switch (value.type()) {
    case NativeValue::Type::Bool: return "Boolean";
    case NativeValue::Type::Integer:
    case NativeValue::Type::Real: return "Number";
    case NativeValue::Type::String: return "String";
    case NativeValue::Type::Date: return "Date";
    case NativeValue::Type::Object:
        if (value.objectValue())
            return classDescriptionForObject(*value.objectValue())->constructorName();
        break;
    case NativeValue::Type::Null:
    case NativeValue::Type::Data:
    case NativeValue::Type::Array:
    case NativeValue::Type::Dictionary: break;
    }
    return classMap_->rootObjectClassDescription()->constructorName();
}

std::string Runtime::demangledTypeName(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : type.name();
    std::free(name);
    return result;
}

std::string Runtime::nativeTypeName(const NativeValue& value)
{
    switch (value.type()) {
    case NativeValue::Type::Null: return "null";
    case NativeValue::Type::Bool: return "Bool";
    case NativeValue::Type::Integer: return "Integer";
    case NativeValue::Type::Real: return "Double";
    case NativeValue::Type::String: return "String";
    case NativeValue::Type::Data: return "Data";
    case NativeValue::Type::Date: return "Date";
    case NativeValue::Type::Array: return "Array";
    case NativeValue::Type::Dictionary: return "Dictionary";
    case NativeValue::Type::Object:
        if (const Ref<zk::Object>& object = value.objectValue()) {
            const zk::Object& o = *object;
            return demangledTypeName(typeid(o));
        }
        return "null";
    }
    return "unknown";
}

// --- Type information ---

namespace {

struct ClassNames {
    std::string plain;
    std::string markdown;
};

ClassNames classNames(Runtime& runtime, const ScriptClass& objectClass)
{
    std::string n = runtime.typeName(objectClass);
    return {n, "[`" + n + "`](#" + n + ")"};
}

const char* const markdownNull = " or `null`";

} // namespace

ClassMembers::TypeFunction Runtime::getVoidTypeInfo()
{
    return [](Runtime&) {
        return TypeInfo{{TypeInfo::Shape::voidType, nullptr}, false, "undefined", "`undefined`"};
    };
}

ClassMembers::TypeFunction Runtime::getTypeInfo(const ScriptClass& objectClass)
{
    return [&objectClass](Runtime& runtime) {
        ClassNames n = classNames(runtime, objectClass);
        return TypeInfo{{TypeInfo::Shape::object, &objectClass}, false, n.plain, n.markdown};
    };
}

ClassMembers::TypeFunction Runtime::getOptionalTypeInfo(const ScriptClass& objectClass)
{
    return [&objectClass](Runtime& runtime) {
        ClassNames n = classNames(runtime, objectClass);
        return TypeInfo{{TypeInfo::Shape::optionalObject, nullptr}, true, n.plain + " or null",
                        n.markdown + markdownNull};
    };
}

ClassMembers::TypeFunction Runtime::getArrayTypeInfo(const ScriptClass& objectClass)
{
    return [&objectClass](Runtime& runtime) {
        ClassNames n = classNames(runtime, objectClass);
        return TypeInfo{{TypeInfo::Shape::arrayOfObjects, nullptr}, false, "Array of " + n.plain,
                        "`Array` of " + n.markdown};
    };
}

ClassMembers::TypeFunction Runtime::getArrayOfOptionalTypeInfo(const ScriptClass& objectClass)
{
    return [&objectClass](Runtime& runtime) {
        ClassNames n = classNames(runtime, objectClass);
        return TypeInfo{{TypeInfo::Shape::arrayOfOptionalObjects, nullptr}, false, "Array of " + n.plain + " or null",
                        "`Array` of " + n.markdown + markdownNull};
    };
}

// --- Deprecation warnings ---

namespace {

const char* markerName(RuntimeConsole::Marker marker)
{
    switch (marker) {
    case RuntimeConsole::Marker::currentInput: return "CurrentInput";
    case RuntimeConsole::Marker::evaluatedInput: return "EvaluatedInput";
    case RuntimeConsole::Marker::output: return "Output";
    case RuntimeConsole::Marker::log: return "Log";
    case RuntimeConsole::Marker::info: return "Info";
    case RuntimeConsole::Marker::warn: return "Warning";
    case RuntimeConsole::Marker::error: return "Error";
    }
    return "Log";
}

std::string quotedName(std::string_view s) { return "\"" + std::string(s) + "\""; }

} // namespace

void Runtime::appendConsoleEntry(const std::string& message, RuntimeConsole::Marker marker)
{
    // A closing or closed runtime takes no calls into script; its entries
    // go to the log like those of a runtime without a console.
    if (!console_ || !isValid() || waitingToBeReadyToClose_) {
        logWarning(std::string("RVL: [") + markerName(marker) + "] " + message);
        return;
    }
    withScriptInvocation("Runtime/Runtime:997", [&](JSGlobalContextRef) {
        console_->appendEntry(*this, message, {}, marker);
    });
}

void Runtime::warnDeprecatedProperty(const std::string& memberIdentifier, const Ravlet::Object& receiver,
                                     const std::string& propertyName)
{
    if (!deprecationWarningMemberIdentifiers_.insert(memberIdentifier).second)
        return;
    auto* constructor = dynamic_cast<const ConstructorObject*>(&receiver);
    std::string owner = constructor ? " on constructor " + quotedName(typeName(*constructor))
                                    : " on instances of " + quotedName(typeName(receiver.scriptClass()));
    appendConsoleEntry("The property " + quotedName(propertyName) + owner +
                           " is deprecated and will be removed in the future.",
                       RuntimeConsole::Marker::warn);
}

void Runtime::warnDeprecatedFunction(const std::string& memberIdentifier, const Ravlet::Object& receiver,
                                     const std::string& functionName)
{
    if (!deprecationWarningMemberIdentifiers_.insert(memberIdentifier).second)
        return;
    auto* constructor = dynamic_cast<const ConstructorObject*>(&receiver);
    std::string message;
    if (constructor && functionName == "constructInstance")
        message = "The constructor for " + quotedName(typeName(*constructor));
    else if (constructor)
        message = "The function " + quotedName(functionName) + " on constructor " + quotedName(typeName(*constructor));
    else
        message = "The function " + quotedName(functionName) + " on instances of " +
                  quotedName(typeName(receiver.scriptClass()));
    appendConsoleEntry(message + " is deprecated and will be removed in the future.", RuntimeConsole::Marker::warn);
}

} // namespace zk::Ravlet
