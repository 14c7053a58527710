#pragma once
// One JavaScriptCore global context and everything needed to show native
// classes to the scripts that run in it.
//
// Native code calls into script only through withScriptInvocation(); the
// engine calls native code only through fromCallbackContext(). Both push a
// record on the runtime's stacks, mark the runtime as current on the thread,
// and together decide when a closing runtime is idle and runs its closing
// action.
//
// The runtime and its values hold each other (every Value holds its runtime),
// so the owner must call invalidate() when it is done; that releases the
// context and everything that the runtime held. The runtime is used on one
// thread at a time and takes no lock except the process-wide registry's.

#include "Ravlet/Runtime/ClassDescription.h"
#include "Ravlet/Runtime/ClassMap.h"
#include "Ravlet/Runtime/ErrorResultValue.h"
#include "Ravlet/Runtime/Function.h"
#include "Ravlet/Runtime/ObjectMap.h"
#include "Ravlet/Runtime/Pointer.h"
#include "Ravlet/Runtime/Promise.h"
#include "Ravlet/Runtime/ProxyObject.h"
#include "Ravlet/Runtime/ResultObject.h"
#include "Ravlet/Runtime/RuntimeConfiguration.h"
#include "Ravlet/Runtime/TypeInfo.h"
#include "Ravlet/Runtime/Validatable.h"
#include "Ravlet/Runtime/Value.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zk::Ravlet {

extern const char* const RVLRuntimeWillBeginTopLevelInvocationNotification;
extern const char* const RVLRuntimeDidEndTopLevelInvocationNotification;

// Told about every call from script into native code.
class RuntimeInvocationDelegate {
public:
    virtual ~RuntimeInvocationDelegate() = default;
    virtual void runtimeWillPerformNativeInvocation(Runtime& runtime) = 0;
    // `error` is the failure as the body raised it, or null.
    virtual void runtimeDidPerformNativeInvocation(Runtime& runtime, const std::exception* error) = 0;
};

// Builds the text that starts a failure message; called only when a message
// is built.
using ErrorContext = std::function<std::string()>;

// Where a runtime writes what scripts should see in its console (warnings of
// deprecated members). Without one, entries go to the system log as
// "RVL: [<marker>] <text>".
class RuntimeConsole {
public:
    enum class Marker { currentInput, evaluatedInput, output, log, info, warn, error };
    virtual ~RuntimeConsole() = default;
    virtual void appendEntry(Runtime& runtime, const std::string& message, const std::vector<NativeValue>& values,
                             Marker marker) = 0;
};

// Classes whose instances native code keeps in the user state of a call
// provide the key they are kept under:
//     static std::string userKey();
template <class K>
concept RuntimeUserKey = std::is_base_of_v<zk::Object, K> && requires {
    { K::userKey() } -> std::convertible_to<std::string>;
};

class Runtime : public zk::Object {
public:
    using Configuration = RuntimeConfiguration;
    enum class ErrorKind { generic, range };
    // Thrown by throwMessage() on a thread that runs no script.
    struct NoRuntime : std::exception {
        const char* what() const noexcept override { return "No runtime is running script on this thread"; }
    };
    // The native closures behind the traps of makeProxy(); the Bool answers
    // the script's assignment or deletion as the Proxy protocol says.
    using ProxySetTrap = std::function<bool(Runtime&, Ravlet::Object& target, const Ref<Value>& key,
                                            const Ref<Value>& value)>;
    using ProxyDeletePropertyTrap = std::function<bool(Runtime&, Ravlet::Object& target, const Ref<Value>& key)>;

    // Makes a ready runtime (the initialiser needs a counted reference to
    // itself, hence a factory). Stops the program when the engine fails.
    static Ref<Runtime> create(const Configuration& configuration, std::optional<std::string> name = {});
    // The same with a native object as the script's global object: the
    // engine global is made from the engine class of the proxy class
    // registered for the object's class (or its nearest registered
    // superclass), its wrapper is a proxy for the object, and the members of
    // that class are found through the global's prototype chain. An object of
    // a class with no proxy class gets an AnonymousProxy and an ordinary
    // global. A script Value as the global object stops the program.
    static Ref<Runtime> create(const Configuration& configuration, Ref<zk::Object> globalObject,
                               std::optional<std::string> name = {});
    ~Runtime() override;

    // The runtime running script on the calling thread, or null.
    static Runtime* currentRuntime();
    // The live runtime of a global context (registry lookup under its lock).
    static Ref<Runtime> runtimeForGlobalContext(JSGlobalContextRef context);

    // --- Lifecycle ---
    bool isValid() const { return jsContext_ != nullptr; }
    // Releases everything; stops the program while a call is in progress. A
    // second call does nothing.
    void invalidate();
    // Runs `action` once no call in either direction is in progress, at the
    // end of the next call that leaves both stacks empty. Replaces an earlier
    // action without running it. Until then new calls into script are refused.
    void whenReadyToClose(std::function<void(Runtime&)> action);
    bool waitingToBeReadyToClose() const { return waitingToBeReadyToClose_; }
    void setWaitingToBeReadyToClose(bool waiting) { waitingToBeReadyToClose_ = waiting; }
    bool keepProxies() const { return keepProxies_; }
    void setKeepProxies(bool keep);
    bool keepProxiesInPropertyLists() const { return keepProxiesInPropertyLists_; }
    void setKeepProxiesInPropertyLists(bool keep) { keepProxiesInPropertyLists_ = keep; }
    bool finishedInitializing() const { return finishiedInitializing_; }

    // --- State ---
    JSGlobalContextRef jsContext() const { return jsContext_; }
    const Ref<Ravlet::Object>& globalObject() const { return globalObject_; }
    const Ref<ConstructorObject>& objectConstructor() const { return objectConstructor_; }
    const Ref<Value>& undefinedValue() const { return undefinedValue_; }
    const Ref<Value>& nullValue() const { return nullValue_; }
    const Ref<Value>& trueValue() const { return trueValue_; }
    const Ref<Value>& falseValue() const { return falseValue_; }
    const Ref<Value>& closingError() const { return closingError_; }
    JSObjectRef jsArrayConstructor() const { return jsArrayConstructor_.object(); }
    JSObjectRef jsErrorConstructor() const { return jsErrorConstructor_.object(); }
    JSObjectRef jsPromiseConstructor() const { return jsPromiseConstructor_.object(); }
    JSObjectRef jsProxyConstructor() const { return jsProxyConstructor_.object(); }
    ObjectMap& objectMap() { return *objectMap_; }
    ClassMap& classMap() { return *classMap_; }
    RuntimeInvocationDelegate* invocationDelegate() const { return invocationDelegate_.get(); }
    void setInvocationDelegate(std::shared_ptr<RuntimeInvocationDelegate> delegate) { invocationDelegate_ = std::move(delegate); }
    size_t scriptInvocationDepth() const { return scriptInvocations_.size(); }
    size_t nativeInvocationDepth() const { return nativeInvocations_; }
    // The member table that the configured modules declare for exactly this
    // class (merged over the modules), or null.
    const ClassMembers* lookup(const ScriptClass& objectClass) const;
    // The class description serving a native object or class: the script
    // class for it (itself, its registered proxy class, else AnonymousProxy),
    // then that class's description (the root when nothing is registered).
    const Ref<ClassDescription>& classDescriptionForObject(const zk::Object& object) const;
    const Ref<ClassDescription>& classDescriptionForClass(const ScriptClass& anyClass) const;
    // The same for a class, but null when only the root description serves it.
    Ref<ClassDescription> classDescriptionIfRegistered(const ScriptClass& anyClass) const;
    Ref<ClassDescription> classDescriptionForClassIfRegistered(const ScriptClass& anyClass) const
    {
        return classDescriptionIfRegistered(anyClass);
    }

    // --- Proxies ---
    // Records a proxy made during the innermost open call into script; the
    // end of the outermost call invalidates it unless proxies are kept.
    void noteCreatedProxy(Ravlet::Object& proxy);
    // Forgets the kept proxies unless proxies are kept or an asynchronous
    // invocation is pending.
    void invalidateProxies();
    size_t keptProxyCount() const { return keptProxies_.size(); }

    // --- Deprecation warnings ---
    // Write a warning to the console the first time this runtime sees the
    // member identifier; later uses write nothing.
    void warnDeprecatedProperty(const std::string& memberIdentifier, const Ravlet::Object& receiver,
                                const std::string& propertyName);
    void warnDeprecatedFunction(const std::string& memberIdentifier, const Ravlet::Object& receiver,
                                const std::string& functionName);
    RuntimeConsole* console() const { return console_.get(); }
    void setConsole(std::shared_ptr<RuntimeConsole> console) { console_ = std::move(console); }
    // Appends an entry, or logs it when there is no console.
    void appendConsoleEntry(const std::string& message, RuntimeConsole::Marker marker);

    // --- Validity, compatible objects and assertions ---
    // Throws unless the target implements Validatable and answers valid (or
    // compatible with objects that the host finds compatible). The error
    // context is evaluated only when the check fails.
    void ensureValidScriptingTarget(const zk::Object* target, const ErrorContext& errorContext);
    template <class T>
    void ensureValidScriptingTarget(const Proxy<T>& proxy, const ErrorContext& errorContext)
    {
        ensureValidScriptingTarget(proxy.target.get(), errorContext);
    }
    // The same for code that reports failure through an Error.
    bool ensureValidScriptingTarget(const zk::Object* target, zk::Error* error, const ErrorContext& errorContext);
    // The check of the generated member bindings: the context names the
    // class's script type and the member.
    void ensureValidTarget(const zk::Object* target, const ScriptClass& type, std::string_view member);
    // Throws "Attempted to mix incompatible objects ..." unless the host's
    // checker accepts the objects together; fewer than two always pass.
    void checkCompatibleObjects(const std::vector<Ref<zk::Object>>& objects, const std::optional<ValidationCall>& call);
    // Runs body with the fact asserted about the value; the assertions are
    // put back as they were when the body returns or throws.
    template <class Body>
    auto withAssertion(std::type_index fact, const void* value, Body&& body)
    {
        struct Restore {
            Assertions& target;
            Assertions saved;
            ~Restore() { target = std::move(saved); }
        } restore{assertions_, assertions_};
        assertions_.assertions.push_back(Assertion{fact, value});
        return body();
    }
    // The validator of objects that only the root description serves: the
    // global object is valid when it is a plain DirectObject; an
    // AnonymousProxy is valid without a target or with a target that is not
    // Validatable or answers valid; a plain DirectObject is valid; anything
    // else is refused with "Don't know how to validate instance of type ...".
    static void defaultValidator(Runtime& runtime, Ravlet::Object& object);
    // Throws the target's reason when it answers invalid.
    void requireValidity(const Validatable& target);
    // True when the very fact type is asserted about the very object.
    bool checkAssertion(std::type_index fact, const void* value) const;
    const Assertions& assertions() const { return assertions_; }
    // Throws a script Error of the runtime that runs script on this thread;
    // NoRuntime when there is none.
    [[noreturn]] static void throwMessage(std::string_view message);

    // --- Calls into script ---
    // Runs body(context) as a call into script; an exception of the body is
    // rethrown after the call has ended.
    template <class Body>
    auto withScriptInvocation(std::string_view name, Body&& body)
    {
        ScriptInvocationScope scope(*this, name);
        return body(scope.context());
    }
    // The same, with a second argument that is true for the outermost call.
    template <class Body>
    auto withScriptInvocationOutermost(std::string_view name, Body&& body)
    {
        ScriptInvocationScope scope(*this, name);
        return body(scope.context(), scope.outermost());
    }

    // Evaluates source; throws ErrorResultValue when it throws or fails to
    // parse. A null this object means the global object. The result is the
    // script value (a Value), except that the outermost call, unless proxies
    // were kept when it began, hands back a proxy's native object as a
    // ResultObject: the proxy itself is invalidated when the call ends.
    Ref<ResultValue> evaluateScript(std::string_view source, const Ravlet::Object* thisObject = nullptr,
                              std::optional<std::string> sourceURL = {}, int64_t startingLineNumber = 1);
    std::vector<std::string> getOwnPropertyNames(const Ravlet::Object& object);
    // Own and inherited, each name once at its own-most position.
    std::vector<std::string> getAllPropertyNames(const Ravlet::Object& object);
    void set(std::string_view key, const Value& value);
    void set(std::string_view key, const NativeValue& value);
    // A new instance of a registered class, made by its class description.
    Ref<Ravlet::Object> makeInstance(const ScriptClass& objectClass);
    template <class T>
    Ref<T> makeInstance() { return dynamicRefCast<T>(makeInstance(T::classInfo())); }
    // The global object's property, as an Object when it is one.
    Ref<Value> get(std::string_view key);
    // Object.freeze(object); throws the script's error.
    void freeze(const Ravlet::Object& object);
    // Whether the source parses; runs nothing.
    bool checkSyntaxWithSource(std::string_view source);
    // The prototype and constructor that the global object defines under a
    // name, the constructor wrapped in the exported class's constructor class.
    std::pair<Ref<PrototypeObject>, Ref<ConstructorObject>> constructorObject(JSContextRef context,
                                                                               const std::string& name,
                                                                               const ScriptClass& exportedClass);

    // --- User state of the outermost call into script ---
    // Every operation needs an open call into script; values live until the
    // outermost call ends. A stored null is present (getWithUserKey answers
    // a null value, not none).
    void setWithUserKey(const std::string& key, NativeValue value);
    std::optional<NativeValue> getWithUserKey(const std::string& key) const;
    void clearWithUserKey(const std::string& key);
    // The instance of K kept under K::userKey(); throws "Missing required
    // user key ..." or "Required user key ... has value of type ...".
    template <RuntimeUserKey K>
    Ref<K> requireUserValue()
    {
        const std::string key = K::userKey();
        std::optional<NativeValue> value = getWithUserKey(key);
        if (!value)
            throw error(ErrorKind::generic, "Missing required user key " + key);
        if (value->isObject())
            if (Ref<K> typed = dynamicRefCast<K>(value->objectValue()))
                return typed;
        throw error(ErrorKind::generic, "Required user key " + key + " has value of type " +
                                            nativeTypeName(*value) + " instead of " + demangledTypeName(typeid(K)));
    }

    // --- Results and errors ---
    // A script Error or RangeError with the message, as a throwable.
    ErrorResultValue error(ErrorKind kind, std::string_view message);
    // A generic script error from a native error's texts.
    ErrorResultValue error(const zk::Error& nativeError);
    // Any exception caught from native code, as the error the script sees.
    ErrorResultValue errorFromException(std::exception_ptr exception);
    ErrorResultValue errorFrom(const zk::Error& nativeError) { return error(nativeError); }
    // For a native callback that must report an exception: stores the
    // script value of the error in *place when a place is given.
    void setException(JSValueRef* place, const std::exception& fromError);
    // Hands the error to the owner's error reporting; nothing when none is
    // set. The message is not evaluated.
    void report(const ErrorResultValue& error, const std::function<std::string()>& message);

    // --- Conversion ---
    Ref<Value> makeResultValue(JSValueRef value, JSContextRef context, const ScriptClass& expectedClass,
                               const ErrorContext& errorContext);
    Ref<Ravlet::Object> objectValue(JSObjectRef object, JSContextRef context, const ScriptClass& expectedClass,
                                    const ErrorContext& errorContext);
    // What an engine object is to this runtime: a registered instance, a
    // registered constructor or prototype, or a wrapper made on the spot. A
    // registered instance that its class's validator rejects fails with
    // "Attempted to <context> with invalid instance of ..."; an invalidated
    // one with "This instance of ... has been invalidated.".
    ObjectData objectData(JSObjectRef object, JSContextRef context, const ScriptClass& expectedClass,
                          const ErrorContext& errorContext);
    std::optional<ObjectData> lookupExportedObject(JSObjectRef object, const ErrorContext& errorContext);
    // The native object an engine object stands for: a proxy's target, a
    // direct object itself, or null when the object map does not know it.
    Ref<zk::Object> nativeObject(JSObjectRef object) { return objectMap_->nativeObject(object); }
    // A native value as a script value: null, numbers, strings, dates and
    // data become the script's own values, arrays and dictionaries new script
    // arrays and objects, a Value itself.
    Ref<Value> valueForObject(const NativeValue& value, JSContextRef context);
    JSValueRef convertNativeToJSValue(const NativeValue& value, JSContextRef context);
    void requireNonNull(JSValueRef value, JSContextRef context, const ErrorContext& errorContext);
    std::string convertToString(JSValueRef value, JSContextRef context, const ErrorContext& errorContext);
    std::optional<std::string> convertToOptionalString(JSValueRef value, JSContextRef context,
                                                       const ErrorContext& errorContext);
    bool convertToBool(JSValueRef value, JSContextRef context, const ErrorContext& errorContext);
    double convertToNumber(JSValueRef value, JSContextRef context, const ErrorContext& errorContext);
    SystemDate convertToDate(JSValueRef value, JSContextRef context, const ErrorContext& errorContext);
    // Reads a script array with a per-element conversion; the element's
    // errors end the conversion.
    template <class T>
    std::vector<T> convertToArray(JSValueRef value, JSContextRef context, const ErrorContext& errorContext,
                                  const std::function<T(JSValueRef, JSContextRef, const ErrorContext&)>& element)
    {
        std::vector<T> out;
        forEachArrayElement(value, context, errorContext,
                            [&](JSValueRef v) { out.push_back(element(v, context, errorContext)); });
        return out;
    }
    // Calls `element` for each element of a script array, in index order.
    void forEachArrayElement(JSValueRef value, JSContextRef context, const ErrorContext& errorContext,
                             const std::function<void(JSValueRef)>& element);
    // The native object a script value stands for, without a type test.
    NativeValue tryConvertJSValueToNative(JSValueRef value, JSContextRef context, const ErrorContext& errorContext);
    std::string typeName(JSValueRef value, JSContextRef context);
    // The script name of a class: the constructor name of the description
    // it is exposed under.
    std::string typeName(const ScriptClass& objectClass);
    // A constructor's "name", else its own class's script name.
    std::string typeName(const ConstructorObject& constructor);
    // The script name of a native value's type: "Boolean", "Number",
    // "String", "Date"; for an object, typeName() of its class (its script
    // class, the proxy class of its native class, else "Object"); null,
    // arrays, dictionaries and data have no script class and give "Object".
    std::string typeNameWithValue(const NativeValue& value);
    // A readable name of a native value's type (for messages).
    static std::string nativeTypeName(const NativeValue& value);
    static std::string demangledTypeName(const std::type_info& type);

    // --- Type information for messages ---
    static ClassMembers::TypeFunction getVoidTypeInfo();
    static ClassMembers::TypeFunction getTypeInfo(const ScriptClass& objectClass);
    static ClassMembers::TypeFunction getOptionalTypeInfo(const ScriptClass& objectClass);
    static ClassMembers::TypeFunction getArrayTypeInfo(const ScriptClass& objectClass);
    static ClassMembers::TypeFunction getArrayOfOptionalTypeInfo(const ScriptClass& objectClass);
    template <GetTypeInfo T>
    static ClassMembers::TypeFunction getTypeInfo()
    {
        return [](Runtime& runtime) { return T::getTypeInfo(runtime); };
    }

    // --- Native scalars as native objects ---
    static NativeValue nativeObjectWrapper(const Ref<zk::Object>& object) { return NativeValue(object); }
    static NativeValue nativeObjectWrapper(bool value) { return NativeValue(value); }
    template <class N>
        requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
    static NativeValue nativeObjectWrapper(N value)
    {
        if constexpr (std::is_floating_point_v<N>)
            return NativeValue(double(value));
        else
            return NativeValue(int64_t(value));
    }

    static std::string propertyContext(std::string_view typeName, std::string_view propertyName);
    static std::string functionInvocationContext(std::string_view typeName, std::string_view functionName);
    static std::string functionArgumentContext(std::string_view typeName, std::string_view functionName,
                                               std::string_view argumentName, size_t argumentIndex,
                                               bool ownerIsConstructor = false);

    // --- Calls from script ---
    // The gate of every engine callback: finds the runtime of the context and
    // runs the body as a native invocation. A body's exception becomes the
    // script exception (written to *exception) and null comes back.
    static JSValueRef fromCallbackContext(JSContextRef context, JSValueRef* exception,
                                          const std::function<JSValueRef(Runtime&, JSContextRef)>& body);
    static bool fromCallbackContextBool(JSContextRef context, JSValueRef* exception,
                                        const std::function<bool(Runtime&, JSContextRef)>& body);
    template <class R>
    std::optional<R> performNativeInvocation(JSContextRef context, JSValueRef* exception,
                                             const std::function<R(Runtime&, JSContextRef)>& body);

    // --- Functions, promises and asynchronous invocations ---
    Ref<Function> makeFunction(Function::Action action);
    Ref<AsyncInvocation> beginAsyncInvocation(Ref<Function> function = nullptr);
    void endAsyncInvocation(AsyncInvocation& invocation, const Ref<ExtendedInvocation>& extendedInvocation,
                            const Ref<Function>& function, const std::vector<NativeValue>& arguments);
    void extendedInvocation(const std::function<void(ExtendedInvocation&)>& body);
    const Ref<ExtendedInvocation>& currentExtendedInvocation() const { return currentExtendedInvocation_; }
    size_t pendingAsyncInvocationCount() const { return asyncInvocations_.size(); }
    // Settles the promise; nullopt settles it with undefined. Never fails.
    using Settle = std::function<void(const std::optional<NativeValue>&)>;
    // Makes a promise whose executor runs `body` before this returns. An
    // exception of the body rejects the promise.
    Ref<Promise> promise(const std::function<void(Settle resolve, Settle reject)>& body);
    Ref<Promise> constructPromise(const std::vector<Ref<Value>>& arguments);
    Ref<Ravlet::Object> constructProxy(const std::vector<Ref<Value>>& arguments);
    // A script Proxy over the target whose "set" and "deleteProperty" traps
    // call the closures; a trap without a closure is left to the engine.
    Ref<Ravlet::Object> makeProxy(const Ravlet::Object& target, ProxySetTrap onSet,
                                  ProxyDeletePropertyTrap onDeleteProperty);
    // The native actions of the handler's trap functions.
    static Function::Action proxySetTrap(ProxySetTrap onSet);
    static Function::Action proxyDeletePropertyTrap(ProxyDeletePropertyTrap onDeleteProperty);
    // Called when the script reports errors of completions (the context's
    // error reporting); without one they are logged.
    void setErrorReporter(std::function<void(const ErrorResultValue&)> reporter) { errorReporter_ = std::move(reporter); }

    // --- Native members (accessor properties on prototypes) ---
    void defineAccessorProperty(JSContextRef context, Ravlet::Object& target, const ClassMembers::Property& member);
    void defineAccessorProperty_v2(JSContextRef context, Ravlet::Object& target,
                                   const ClassMembers::DerivedProperty& member);
    void defineReadOnlyAccessorProperty(JSContextRef context, Ravlet::Object& target,
                                        const ClassMembers::Function& member);

    std::string description() const;

private:
    Runtime() = default;
    static void setCurrentRuntime(Runtime* runtime);
    void initialize(const Configuration& configuration, Ref<zk::Object> nativeGlobalObject,
                    std::optional<std::string> name);
    void spliceGlobalPrototype(const ClassDescription& globalDescription);

    class ScriptInvocationScope {
    public:
        ScriptInvocationScope(Runtime& runtime, std::string_view name);
        ~ScriptInvocationScope();
        ScriptInvocationScope(const ScriptInvocationScope&) = delete;
        ScriptInvocationScope& operator=(const ScriptInvocationScope&) = delete;
        JSGlobalContextRef context() const { return runtime_.jsContext_; }
        bool outermost() const { return outermost_; }

    private:
        Runtime& runtime_;
        Ref<Runtime> keepAlive_;
        Runtime* previous_;
        bool outermost_ = false;
    };
    friend class ScriptInvocationScope;

    struct ScriptInvocation {
        std::string name;
        std::map<std::string, NativeValue> userState;
        std::vector<Ref<ProxyObjectBase>> createdProxies;
    };
    void endScriptInvocation();

    void runReadyToCloseActionIfIdle();
    // Calls a cached constructor as `new` would, grouping asynchronous
    // invocations begun meanwhile; the result wrapped as a DirectObject.
    Ref<Ravlet::Object> construct(JSObjectRef constructor, const std::vector<Ref<Value>>& arguments,
                                  const ErrorContext& errorContext);
    ScriptInvocation& outermostInvocation();
    const ScriptInvocation& outermostInvocation() const;
    void invokeNativeAction(const std::function<void()>& body);
    JSObjectRef makeAccessorFunction(JSContextRef context, std::string_view name,
                                     JSObjectCallAsFunctionCallback callback);
public:
    // --- Member functions' names ---
    // The name a native member function of this runtime was made with, when
    // the runtime knows it (else read the function's "name"). The runtime's
    // accessor and method functions are known for its whole life.
    const std::string* knownMemberFunctionName(JSObjectRef function) const
    {
        auto found = memberFunctionNames_.find(function);
        return found == memberFunctionNames_.end() ? nullptr : &found->second;
    }
    // The function that a read of a function member answers. One function
    // per member name serves every class and receiver (the call dispatches
    // on its name and its receiver), so it is made on the first read and
    // kept for the runtime's life: a read costs no new engine object.
    JSObjectRef methodFunction(JSContextRef context, const std::string& name,
                               JSObjectCallAsFunctionCallback callback);

private:
    // A script function named `name` that answers `value` (held by the
    // function) whatever its receiver.
    JSObjectRef makeConstantGetter(const std::string& name, JSObjectRef value);
    // Keeps the function alive and known by name until the runtime closes.
    void rememberMemberFunction(JSContextRef context, JSObjectRef function, std::string name);
    void forgetMemberFunctions();
    void defineAccessor(JSContextRef context, Ravlet::Object& target, const std::string& name,
                        JSObjectRef getter, JSObjectRef setter);

    std::map<TypeKey, ClassMembers> classToDefinedMembers_;
    Ref<Ravlet::Object> globalObject_;
    Ref<ConstructorObject> objectConstructor_;
    JSGlobalContextRef jsContext_ = nullptr;
    std::unique_ptr<ClassMap> classMap_;
    std::unique_ptr<ObjectMap> objectMap_;
    std::vector<Ref<ProxyObjectBase>> keptProxies_;
    std::unordered_set<std::string> deprecationWarningMemberIdentifiers_;
    std::shared_ptr<RuntimeConsole> console_;
    Assertions assertions_;
    std::function<std::unique_ptr<CompatibleObjectsChecker>(const std::optional<ValidationCall>&)>
        makeCompatibleObjectsChecker_;
    size_t nativeInvocations_ = 0;
    std::vector<ScriptInvocation> scriptInvocations_;
    std::unordered_set<Ref<AsyncInvocation>, RefIdentityHash> asyncInvocations_;
    bool keepProxies_ = false;
    bool keepProxiesInPropertyLists_ = false;
    Ref<Value> undefinedValue_;
    Ref<Value> nullValue_;
    Ref<Value> trueValue_;
    Ref<Value> falseValue_;
    Ref<Value> closingError_;
    ProtectedValue jsArrayConstructor_;
    ProtectedValue jsErrorConstructor_;
    ProtectedValue jsPromiseConstructor_;
    ProtectedValue jsProxyConstructor_;
    ProtectedValue constantGetterMaker_;
    bool finishiedInitializing_ = false;
    bool waitingToBeReadyToClose_ = false;
    std::function<void(Runtime&)> readyToCloseAction_;
    Ref<ExtendedInvocation> currentExtendedInvocation_;
    std::shared_ptr<RuntimeInvocationDelegate> invocationDelegate_;
    std::function<void(const ErrorResultValue&)> errorReporter_;
    // Dispatch reads a member function's name on every call; the runtime
    // remembers the names of the functions it made, which it keeps
    // protected meanwhile, so that an address cannot come back as another
    // function while its name is remembered.
    std::unordered_map<const OpaqueJSValue*, std::string> memberFunctionNames_;
    std::unordered_map<std::string, JSObjectRef> methodFunctions_;
};

} // namespace zk::Ravlet
