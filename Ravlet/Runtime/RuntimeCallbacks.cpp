// The gate through which the engine calls native code, and the engine
// callbacks of native member accessors.
#include "Ravlet/Runtime/Runtime.h"

#include "Ravlet/Runtime/Log.h"
#include "Ravlet/Runtime/PropertyDescriptor.h"

#include "Platform/Foundation/Diagnostics.h"

#include <JavaScriptCore/JavaScript.h>

#include <cctype>
#include <stdexcept>

namespace zk::Ravlet {

namespace {

Ref<Runtime> runtimeOfCallbackContext(JSContextRef context)
{
    // The engine hands callbacks its global object as their context, the
    // same reference as the global context: equal references need no
    // question to the engine (which takes its lock to answer).
    if (Runtime* current = Runtime::currentRuntime();
        current && static_cast<const void*>(current->jsContext()) == static_cast<const void*>(context))
        return Ref<Runtime>(current);
    JSGlobalContextRef global = JSContextGetGlobalContext(context);
    ZK_ASSERT(global, "No global context found for a JSContextRef?");
    // A callback made while the runtime runs script on this thread (the
    // usual case) finds it without the registry's lock.
    if (Runtime* current = Runtime::currentRuntime(); current && current->jsContext() == global)
        return Ref<Runtime>(current);
    Ref<Runtime> runtime = Runtime::runtimeForGlobalContext(global);
    ZK_ASSERT(runtime, "no runtime is registered for a script context");
    return runtime;
}

} // namespace

template <class R>
std::optional<R> Runtime::performNativeInvocation(JSContextRef context, JSValueRef* exception,
                                                  const std::function<R(Runtime&, JSContextRef)>& body)
{
    if (waitingToBeReadyToClose_) {
        if (exception && closingError_)
            *exception = closingError_->js();
        return std::nullopt;
    }
    Runtime* marked = currentRuntime();
    bool setMarker = false;
    if (marked && marked != this)
        ZK_FATAL("Calling between two JavaScript contexts? previousRuntime is " + marked->description() +
                 ", instead of self " + description());
    if (!marked) {
        setCurrentRuntime(this);
        setMarker = true;
    }
    ++nativeInvocations_;
    if (invocationDelegate_)
        invocationDelegate_->runtimeWillPerformNativeInvocation(*this);

    std::optional<R> result;
    try {
        result = body(*this, context);
        if (invocationDelegate_)
            invocationDelegate_->runtimeDidPerformNativeInvocation(*this, nullptr);
    } catch (...) {
        std::exception_ptr failure = std::current_exception();
        try {
            ErrorResultValue scriptError = errorFromException(failure);
            RVL_LOG(Log::runtimeChannel(), 1, "Storing native error to return to JavaScript: " + scriptError.description());
            if (exception)
                if (Ref<Value> v = scriptError.scriptValue())
                    *exception = v->js();
            if (invocationDelegate_) {
                try {
                    std::rethrow_exception(failure);
                } catch (const std::exception& e) {
                    invocationDelegate_->runtimeDidPerformNativeInvocation(*this, &e);
                } catch (...) {
                    std::runtime_error unknown("Unknown native error");
                    invocationDelegate_->runtimeDidPerformNativeInvocation(*this, &unknown);
                }
            }
        } catch (...) {
            // Nothing may unwind into the engine.
            logError("RVL: a native failure could not be turned into a script error");
        }
        result.reset();
    }

    --nativeInvocations_;
    try {
        runReadyToCloseActionIfIdle();
    } catch (const std::exception& e) {
        logError(std::string("RVL: the ready-to-close action failed: ") + e.what());
    }
    if (setMarker)
        setCurrentRuntime(nullptr);
    return result;
}

template std::optional<JSValueRef> Runtime::performNativeInvocation<JSValueRef>(
    JSContextRef, JSValueRef*, const std::function<JSValueRef(Runtime&, JSContextRef)>&);
template std::optional<bool> Runtime::performNativeInvocation<bool>(
    JSContextRef, JSValueRef*, const std::function<bool(Runtime&, JSContextRef)>&);

JSValueRef Runtime::fromCallbackContext(JSContextRef context, JSValueRef* exception,
                                        const std::function<JSValueRef(Runtime&, JSContextRef)>& body)
{
    Ref<Runtime> runtime = runtimeOfCallbackContext(context);
    return runtime->performNativeInvocation<JSValueRef>(context, exception, body).value_or(nullptr);
}

bool Runtime::fromCallbackContextBool(JSContextRef context, JSValueRef* exception,
                                      const std::function<bool(Runtime&, JSContextRef)>& body)
{
    Ref<Runtime> runtime = runtimeOfCallbackContext(context);
    return runtime->performNativeInvocation<bool>(context, exception, body).value_or(false);
}

// --- Native member accessors ---

namespace {

enum class PropertyAccess { get = 0, set = 1 };

const char* accessName(PropertyAccess mode) { return mode == PropertyAccess::get ? "get" : "set"; }

// The name key, made once and never released.
JSStringRef nameKey()
{
    static JSStringRef key = JSStringCreateWithUTF8CString("name");
    return key;
}

// Stores a failure of the name lookup as the script's exception.
void storeFailure(Runtime& runtime, std::string_view message, JSValueRef* exception)
{
    ErrorResultValue e = runtime.error(Runtime::ErrorKind::generic, message);
    RVL_LOG(Log::runtimeChannel(), 1, "Storing native error to return to JavaScript: " + e.description());
    if (exception)
        if (Ref<Value> v = e.scriptValue())
            *exception = v->js();
}

// The called function's "name", or none with the exception slot filled.
std::optional<std::string> calledFunctionName(Runtime& runtime, JSContextRef context, JSObjectRef function,
                                              JSValueRef* exception)
{
    if (const std::string* known = runtime.knownMemberFunctionName(function))
        return *known;
    JSValueRef localException = nullptr;
    JSValueRef* slot = exception ? exception : &localException;
    JSValueRef name = JSObjectGetProperty(context, function, nameKey(), slot);
    if (!name) {
        if (!*slot)
            storeFailure(runtime, "Function has no name.", exception);
        return std::nullopt;
    }
    if (!JSValueIsString(context, name)) {
        storeFailure(runtime, "Function name is not a string.", exception);
        return std::nullopt;
    }
    JSString copy = JSString::adopt(JSValueToStringCopy(context, name, slot));
    if (!copy) {
        if (!*slot)
            storeFailure(runtime, "Error converting function name to string.", exception);
        return std::nullopt;
    }
    return copy.utf8();
}

std::string quotedInvocationName(std::string_view prefix, std::string_view name)
{
    return std::string(prefix) + std::string(name) + "\"";
}

JSValueRef nativeMemberFunction(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argumentCount,
                                const JSValueRef arguments[], JSValueRef* exception)
{
    if (!ctx || !function || !thisObject || (argumentCount && !arguments))
        return nullptr;
    // One captured reference keeps the body within std::function's own
    // storage: no allocation per call.
    struct Call {
        JSObjectRef function, thisObject;
        size_t argumentCount;
        const JSValueRef* arguments;
        JSValueRef* exception;
    } call{function, thisObject, argumentCount, arguments, exception};
    return Runtime::fromCallbackContext(ctx, exception, [&call](Runtime& runtime, JSContextRef context) -> JSValueRef {
        auto [function, thisObject, argumentCount, arguments, exception] = call;
        std::optional<std::string> name = calledFunctionName(runtime, context, function, exception);
        if (!name)
            return nullptr;
        std::vector<JSValueRef> values(arguments, arguments + argumentCount);
        return ClassDescription::invokeFunction(*name, runtime, context, thisObject, values);
    });
}

JSValueRef nativeAccessor(PropertyAccess mode, JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject,
                          size_t argumentCount, const JSValueRef arguments[], JSValueRef* exception)
{
    if (!ctx || !function || !thisObject || (argumentCount && !arguments))
        return nullptr;
    // One captured reference, as for member functions.
    struct Access {
        PropertyAccess mode;
        JSObjectRef function, thisObject;
        size_t argumentCount;
        const JSValueRef* arguments;
        JSValueRef* exception;
    } access{mode, function, thisObject, argumentCount, arguments, exception};
    return Runtime::fromCallbackContext(ctx, exception, [&access](Runtime& runtime, JSContextRef context) -> JSValueRef {
        const PropertyAccess mode = access.mode;
        const JSObjectRef function = access.function, thisObject = access.thisObject;
        const size_t argumentCount = access.argumentCount;
        const JSValueRef* const arguments = access.arguments;
        JSValueRef* const exception = access.exception;
        std::optional<std::string> name = calledFunctionName(runtime, context, function, exception);
        if (!name)
            return nullptr;
        std::string property = propertyName(*name);
        ObjectData data = runtime.objectData(thisObject, context, DirectObject::classInfo(), [&] {
            return quotedInvocationName("access property \"", property);
        });
        if (argumentCount != size_t(mode))
            throw runtime.error(Runtime::ErrorKind::generic, "Unexpected argument count " + std::to_string(argumentCount) +
                                                                 " in accessor with mode " + accessName(mode) + ".");
        const Ref<ClassDescription>& description = runtime.classMap().classDescription(data.dispatchClass());
        std::optional<PropertyType> member = data.kind == ObjectData::Kind::constructorClass
                                                 ? description->classProperty(property)
                                                 : description->instanceProperty(property);
        const char* verb = mode == PropertyAccess::get ? "get" : "set";
        // The prototype is no instance of its class: a member used on it
        // would see a receiver of the wrong class.
        if (data.kind == ObjectData::Kind::constructorPrototype)
            throw runtime.error(Runtime::ErrorKind::generic, std::string("Attempted to ") + verb + " native property \"" +
                                                                 property + "\" directly on prototype for " +
                                                                 description->constructorName() + ".");
        if (!member)
            throw runtime.error(Runtime::ErrorKind::generic, std::string("Attempted to ") + verb + " native property \"" +
                                                                 property +
                                                                 "\" on an instance that doesn't have that property.");
        if (mode == PropertyAccess::get)
            return member->getValue(*data.object, runtime, context);
        if (member->isReadOnly())
            throw runtime.error(Runtime::ErrorKind::generic, "The property \"" + property + "\" is read-only.");
        if (!member->isOptional(runtime) && (JSValueIsNull(context, arguments[0]) || JSValueIsUndefined(context, arguments[0])))
            throw runtime.error(Runtime::ErrorKind::generic,
                                "The property \"" + property + "\" must be set to a non-null value.");
        member->setValue(*data.object, runtime, context, arguments[0]);
        return runtime.undefinedValue()->js();
    });
}

JSValueRef getterCallback(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argumentCount,
                          const JSValueRef arguments[], JSValueRef* exception)
{
    return nativeAccessor(PropertyAccess::get, ctx, function, thisObject, argumentCount, arguments, exception);
}

JSValueRef setterCallback(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argumentCount,
                          const JSValueRef arguments[], JSValueRef* exception)
{
    return nativeAccessor(PropertyAccess::set, ctx, function, thisObject, argumentCount, arguments, exception);
}

JSValueRef readOnlySetterCallback(JSContextRef ctx, JSObjectRef function, JSObjectRef, size_t, const JSValueRef[],
                                  JSValueRef* exception)
{
    if (!ctx || !function)
        return nullptr;
    return Runtime::fromCallbackContext(ctx, exception, [&](Runtime& runtime, JSContextRef context) -> JSValueRef {
        std::optional<std::string> name = calledFunctionName(runtime, context, function, exception);
        if (!name)
            return nullptr;
        throw runtime.error(Runtime::ErrorKind::generic,
                            "The property \"" + propertyName(*name) + "\" is read-only.");
    });
}

// Only letters, digits, "_" and "$" (ASCII), not starting with a digit, and
// not a reserved word.
bool isValidScriptIdentifier(std::string_view name)
{
    static const char* const reserved[] = {
        "break", "do", "if", "switch", "typeof", "case", "else", "in", "this", "var", "catch", "false", "instanceof",
        "throw", "void", "continue", "finally", "new", "true", "while", "default", "for", "null", "try", "with",
        "delete", "function", "return", "abstract", "double", "goto", "native", "static", "boolean", "enum",
        "implements", "package", "super", "byte", "export", "import", "private", "synchronized", "char", "extends",
        "int", "protected", "throws", "class", "final", "interface", "public", "transient", "const", "float", "long",
        "short", "volatile", "debugger", "as", "is", "namespace", "use"};
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$')
            return false;
    for (const char* word : reserved)
        if (name == word)
            return false;
    return true;
}

} // namespace

JSObjectRef Runtime::makeAccessorFunction(JSContextRef context, std::string_view name,
                                          JSObjectCallAsFunctionCallback callback)
{
    JSString n(name);
    JSObjectRef f = JSObjectMakeFunctionWithCallback(context, n.get(), callback);
    ZK_ASSERT(f, "the engine could not make a function");
    rememberMemberFunction(context, f, std::string(name));
    return f;
}

JSObjectRef Runtime::methodFunction(JSContextRef context, const std::string& name,
                                    JSObjectCallAsFunctionCallback callback)
{
    if (auto found = methodFunctions_.find(name); found != methodFunctions_.end())
        return found->second;
    JSObjectRef f = makeAccessorFunction(context, name, callback);
    methodFunctions_.emplace(name, f);
    return f;
}

JSObjectRef Runtime::makeConstantGetter(const std::string& name, JSObjectRef value)
{
    return withScriptInvocation("Runtime/RuntimeCallbacks", [&](JSGlobalContextRef ctx) {
        if (!constantGetterMaker_) {
            // The computed key names the function; nothing the scripts can
            // replace takes part.
            JSString source("(function (value, name) { return ({ [name]: function () { return value; } })[name]; })");
            JSValueRef maker = JSEvaluateScript(ctx, source.get(), nullptr, nullptr, 1, nullptr);
            ZK_ASSERT(maker && JSValueIsObject(ctx, maker), "the getter maker could not be defined");
            constantGetterMaker_ = ProtectedValue(ctx, maker);
        }
        JSString n(name);
        JSValueRef arguments[] = {value, JSValueMakeString(ctx, n.get())};
        JSValueRef exception = nullptr;
        JSValueRef getter = JSObjectCallAsFunction(ctx, constantGetterMaker_.object(), nullptr, 2, arguments, &exception);
        ZK_ASSERT(getter && !exception && JSValueIsObject(ctx, getter), "a member getter could not be made");
        return JSValueToObject(ctx, getter, nullptr);
    });
}

void Runtime::rememberMemberFunction(JSContextRef context, JSObjectRef function, std::string name)
{
    JSValueProtect(context, function);
    memberFunctionNames_.emplace(function, std::move(name));
}

void Runtime::forgetMemberFunctions()
{
    methodFunctions_.clear();
    if (!jsContext_)
        return;
    for (const auto& entry : memberFunctionNames_)
        JSValueUnprotect(jsContext_, entry.first);
    memberFunctionNames_.clear();
}

void Runtime::defineAccessor(JSContextRef context, Ravlet::Object& target, const std::string& name, JSObjectRef getter,
                             JSObjectRef setter)
{
    // The wrappers keep both functions protected until the property holds them.
    Ref<Function> getterWrapper = make<Function>(*this, getter);
    Ref<Function> setterWrapper = make<Function>(*this, setter);
    (void)context;
    target.defineProperty(name, {{JSPropertyDescriptorGetKey, NativeValue(Ref<zk::Object>(getterWrapper))},
                                 {JSPropertyDescriptorSetKey, NativeValue(Ref<zk::Object>(setterWrapper))},
                                 {JSPropertyDescriptorEnumerableKey, NativeValue(false)},
                                 {JSPropertyDescriptorConfigurableKey, NativeValue(true)}});
}

void Runtime::defineAccessorProperty(JSContextRef context, Ravlet::Object& target, const ClassMembers::Property& member)
{
    ZK_ASSERT(isValidScriptIdentifier(member.name), "a member name is not a valid script identifier");
    JSObjectRef getter = makeAccessorFunction(context, member.name, getterCallback);
    JSObjectRef setter = member.setter ? makeAccessorFunction(context, "set " + member.name, setterCallback)
                                       : makeAccessorFunction(context, member.name, readOnlySetterCallback);
    defineAccessor(context, target, member.name, getter, setter);
}

void Runtime::defineAccessorProperty_v2(JSContextRef context, Ravlet::Object& target,
                                        const ClassMembers::DerivedProperty& member)
{
    ZK_ASSERT(isValidScriptIdentifier(member.name), "a member name is not a valid script identifier");
    JSObjectRef getter = makeAccessorFunction(context, member.name, getterCallback);
    JSObjectRef setter = member.setter.has_value() ? makeAccessorFunction(context, "set " + member.name, setterCallback)
                                       : makeAccessorFunction(context, member.name, readOnlySetterCallback);
    defineAccessor(context, target, member.name, getter, setter);
}

void Runtime::defineReadOnlyAccessorProperty(JSContextRef context, Ravlet::Object& target,
                                             const ClassMembers::Function& member)
{
    ZK_ASSERT(isValidScriptIdentifier(member.name), "a member name is not a valid script identifier");
    // The getter is script: it answers the member's one function without a
    // call into native code, and the engine's compiler can inline it.
    JSObjectRef getter = makeConstantGetter(member.name, methodFunction(context, member.name, nativeMemberFunction));
    JSObjectRef setter = makeAccessorFunction(context, "set " + member.name, readOnlySetterCallback);
    defineAccessor(context, target, member.name, getter, setter);
}

} // namespace zk::Ravlet
