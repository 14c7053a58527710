#include "Ravlet/Runtime/Runtime.h"

#include "Ravlet/Runtime/ErrorObject.h"
#include "Ravlet/Runtime/Log.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include <JavaScriptCore/JavaScript.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace zk::Ravlet {

const char* const RVLRuntimeWillBeginTopLevelInvocationNotification = "RVLRuntimeWillBeginTopLevelInvocationNotification";
const char* const RVLRuntimeDidEndTopLevelInvocationNotification = "RVLRuntimeDidEndTopLevelInvocationNotification";

namespace {

// The engine stops a script that runs past its time limit by traps in the
// compiled code. By default it arms them with signals sent to the running
// thread, which under load (and under the sanitizers) sometimes never take
// effect, so a looping plug-in would run on for ever; polling traps are
// checked by the code itself. The engine reads its options once, at its
// first use (which may come before any context is made), so the option is
// set when the program starts; a value the user set is kept.
const bool reliableTraps = [] { return ::setenv("JSC_usePollingTraps", "true", 0) == 0; }();

void useReliableTraps() { (void)reliableTraps; }

// The process-wide table from global contexts to their runtimes, and its lock.
struct Registry {
    std::mutex lock;
    std::unordered_map<JSGlobalContextRef, Weak<Runtime>> runtimes;
};

Registry& registry()
{
    static Registry* r = new Registry;  // never destroyed: callbacks may come late
    return *r;
}

// The runtime running script on this thread. Calls save and restore it.
thread_local Runtime* currentRuntimeOfThread = nullptr;

std::string typeKeyText(TypeKey key) { return std::string("<TypeKey: ") + key->name + ">"; }

} // namespace

Runtime* Runtime::currentRuntime() { return currentRuntimeOfThread; }

void Runtime::setCurrentRuntime(Runtime* runtime) { currentRuntimeOfThread = runtime; }

Ref<Runtime> Runtime::runtimeForGlobalContext(JSGlobalContextRef context)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.runtimes.find(context);
    return it == r.runtimes.end() ? nullptr : it->second.lock();
}

Ref<Runtime> Runtime::create(const Configuration& configuration, std::optional<std::string> name)
{
    return create(configuration, nullptr, std::move(name));
}

Ref<Runtime> Runtime::create(const Configuration& configuration, Ref<zk::Object> globalObject,
                             std::optional<std::string> name)
{
    Ref<Runtime> runtime(new Runtime);
    runtime->initialize(configuration, std::move(globalObject), std::move(name));
    return runtime;
}

Runtime::~Runtime()
{
    // A runtime that was never invalidated is only freed when nothing holds
    // it, and its cached values hold it: reaching here with a context means
    // initialisation never finished.
    if (jsContext_) {
        std::lock_guard<std::mutex> guard(registry().lock);
        registry().runtimes.erase(jsContext_);
        JSGlobalContextRelease(jsContext_);
    }
}

void Runtime::initialize(const Configuration& configuration, Ref<zk::Object> nativeGlobalObject,
                         std::optional<std::string> name)
{
    zk::Value enabled = UserDefaults::standardUserDefaults().objectForKey("RVLEnabled");
    ZK_ASSERT(enabled.isNull() || enabled.boolValue(), "scripting is disabled (RVLEnabled)");

    if (!configuration.skipConsistencyReport())
        configuration.consistencyReport();

    for (const Module& module : configuration.modules()) {
        for (const auto& item : module.membersByClass) {
            const auto& objectClass = item.first;
            const auto& members = item.second;
            RVL_LOG(Log::configurationChannel(), 1, "Registering members for " + typeKeyText(objectClass));
            auto it = classToDefinedMembers_.find(objectClass);
            if (it == classToDefinedMembers_.end())
                classToDefinedMembers_.emplace(objectClass, members);
            else
                it->second.merge(members);
        }
    }

    makeCompatibleObjectsChecker_ = configuration.makeCompatibleObjectsChecker();
    classMap_ = std::make_unique<ClassMap>(configuration);
    objectMap_ = std::make_unique<ObjectMap>(*classMap_);

    // The proxy class of a native global object decides the engine class of
    // the global. AnonymousProxy is served by the root description, which has
    // no engine class: such a global stays an ordinary one.
    TypeKey globalClass = nullptr;
    const ClassDescription* globalDescription = nullptr;
    if (nativeGlobalObject) {
        ZK_ASSERT(!dynamic_cast<const Value*>(nativeGlobalObject.get()), "a script value was given as the global object");
        const auto* provider = dynamic_cast<const NativeClassProvider*>(nativeGlobalObject.get());
        globalClass = classMap_->findRegisteredAncestor(provider ? &provider->nativeClass() : nullptr);
        if (!globalClass)
            globalClass = &AnonymousProxy::classInfo();
        ZK_ASSERT(globalClass->makeProxy, "the proxy class of the global object cannot make proxies");
        globalDescription = classMap_->classDescription(*globalClass).get();
        ZK_ASSERT(globalDescription->kind() == ClassDescription::Kind::native ||
                      globalClass == &AnonymousProxy::classInfo(),
                  "the global object's proxy class has no native class description");
    }

    useReliableTraps();
    jsContext_ = JSGlobalContextCreate(globalDescription ? globalDescription->jsClass() : nullptr);
    ZK_ASSERT(jsContext_, "the engine could not create a context");

    trueValue_ = make<Value>(*this, JSValueMakeBoolean(jsContext_, true));
    falseValue_ = make<Value>(*this, JSValueMakeBoolean(jsContext_, false));
    undefinedValue_ = make<Value>(*this, JSValueMakeUndefined(jsContext_));
    nullValue_ = make<Value>(*this, JSValueMakeNull(jsContext_));

    {
        std::lock_guard<std::mutex> guard(registry().lock);
        registry().runtimes[jsContext_] = Weak<Runtime>(this);
        RVL_LOG(Log::runtimeChannel(), 1, "Mapping context ref " + referenceText(jsContext_) + " to object " + description());
    }

    JSObjectRef global = JSContextGetGlobalObject(jsContext_);
    ZK_ASSERT(global, "the engine has no global object");
    auto constructor = [&](const char* property, ProtectedValue& field) {
        JSValueRef v = getProperty(jsContext_, global, property, nullptr);
        ZK_ASSERT(v && JSValueIsObject(jsContext_, v), "a global constructor is missing");
        field = ProtectedValue(jsContext_, v);
    };
    constructor("Array", jsArrayConstructor_);
    constructor("Error", jsErrorConstructor_);
    constructor("Promise", jsPromiseConstructor_);
    constructor("Proxy", jsProxyConstructor_);

    if (nativeGlobalObject)
        globalObject_ = globalClass->makeProxy(nativeGlobalObject, *this, global);
    else
        globalObject_ = make<DirectObject>(*this, global);

    JSValueRef objectCtor = getProperty(jsContext_, global, "Object", nullptr);
    ZK_ASSERT(objectCtor && JSValueIsObject(jsContext_, objectCtor), "the global Object constructor is missing");
    objectConstructor_ = make<ConstructorObject>(*this, JSValueToObject(jsContext_, objectCtor, nullptr));

    if (nativeGlobalObject) {
        objectMap_->registerExportedObject(*globalObject_, nativeGlobalObject);
        classMap_->setUp(*this, configuration);
        spliceGlobalPrototype(*globalDescription);
    } else {
        objectMap_->registerDirectObject(*globalObject_);
        classMap_->setUp(*this, configuration);
    }

    withScriptInvocation("Runtime/Runtime:997", [&](JSGlobalContextRef ctx) {
        JSString text("Cannot call into a scripting runtime that is closing");
        JSValueRef message = JSValueMakeString(ctx, text.get());
        JSObjectRef error = JSObjectMakeError(ctx, 1, &message, nullptr);
        if (!error)
            return;
        Ref<Ravlet::Object> wrapper =
            objectValue(error, ctx, CachedDescriptionErrorObject::classInfo(), [] { return "closing error"; });
        if (auto cached = dynamicRefCast<CachedDescriptionErrorObject>(wrapper)) {
            objectMap_->registerDirectObject(*cached);
            closingError_ = cached;
        }
    });

    if (name) {
        JSString n(*name);
        JSGlobalContextSetName(jsContext_, n.get());
    }
    finishiedInitializing_ = true;
    ZK_ASSERT(globalObject_->jsObject() == JSContextGetGlobalObject(jsContext_));
}

// Puts the prototype P of the global object's class into the engine
// global's prototype chain: the global keeps its own prototypes down to the
// first one that P's chain ends in (Object.prototype), and P takes that
// place, so scripts find the class's members on the global and still reach
// the engine's global prototype members until the chains meet.
void Runtime::spliceGlobalPrototype(const ClassDescription& globalDescription)
{
    JSGlobalContextRef ctx = jsContext_;
    const Ref<PrototypeObject>& prototypeObject = globalDescription.prototypeObject();
    ZK_ASSERT(prototypeObject && prototypeObject->valid(), "the global object's class has no prototype");
    JSObjectRef prototype = prototypeObject->jsObject();

    JSObjectRef base = prototype;
    for (JSValueRef next = JSObjectGetPrototype(ctx, base); JSValueIsObject(ctx, next);
         next = JSObjectGetPrototype(ctx, base))
        base = JSValueToObject(ctx, next, nullptr);

    JSObjectRef last = JSContextGetGlobalObject(ctx);
    for (;;) {
        JSValueRef next = JSObjectGetPrototype(ctx, last);
        if (!JSValueIsObject(ctx, next))
            break;
        JSObjectRef nextObject = JSValueToObject(ctx, next, nullptr);
        if (nextObject == base)
            break;
        last = nextObject;
    }
    if (last != prototype)
        JSObjectSetPrototype(ctx, last, prototype);
}

void Runtime::invalidate()
{
    ZK_ASSERT(nativeInvocations_ == 0 && scriptInvocations_.empty(),
              "a runtime was invalidated while a call was in progress");
    keepProxies_ = false;
    // A closed runtime completes no asynchronous invocation; letting go of
    // the pending ones also lets go of their functions, which hold the
    // runtime (else the runtime would keep itself alive).
    asyncInvocations_.clear();
    invalidateProxies();
    if (!globalObject_)
        return;
    RVL_LOG(Log::runtimeChannel(), 1,
            "Invalidating runtime " + description() + " with context " + referenceText(jsContext_));
    objectMap_->invalidate();
    classMap_->invalidate();
    closingError_.reset();
    if (globalObject_->valid())
        globalObject_->invalidate();
    globalObject_.reset();
    for (Ref<Value>* cached : {&undefinedValue_, &trueValue_, &falseValue_, &nullValue_}) {
        ZK_ASSERT(*cached);
        (*cached)->invalidate();
        cached->reset();
    }
    jsArrayConstructor_.reset();
    jsErrorConstructor_.reset();
    jsPromiseConstructor_.reset();
    jsProxyConstructor_.reset();
    constantGetterMaker_.reset();
    ZK_ASSERT(objectConstructor_);
    objectConstructor_->invalidate();
    objectConstructor_.reset();
    currentExtendedInvocation_.reset();
    forgetMemberFunctions();

    std::lock_guard<std::mutex> guard(registry().lock);
    RVL_LOG(Log::runtimeChannel(), 1,
            "Clearing context ref " + referenceText(jsContext_) + " to object " + description());
    registry().runtimes.erase(jsContext_);
    JSGarbageCollect(jsContext_);
    JSGlobalContextRelease(jsContext_);
    jsContext_ = nullptr;
}

void Runtime::whenReadyToClose(std::function<void(Runtime&)> action)
{
    waitingToBeReadyToClose_ = true;
    readyToCloseAction_ = std::move(action);
}

void Runtime::setKeepProxies(bool keep)
{
    keepProxies_ = keep;
    invalidateProxies();
}

void Runtime::noteCreatedProxy(Ravlet::Object& proxy)
{
    if (scriptInvocations_.empty())
        return;
    auto* p = dynamic_cast<ProxyObjectBase*>(&proxy);
    ZK_ASSERT(p, "a script object that is no proxy was noted as one");
    scriptInvocations_.back().createdProxies.push_back(Ref<ProxyObjectBase>(p));
}

void Runtime::invalidateProxies()
{
    if (keepProxies_ || !asyncInvocations_.empty())
        return;
    std::vector<Ref<ProxyObjectBase>> proxies = std::move(keptProxies_);
    keptProxies_.clear();
    for (const Ref<ProxyObjectBase>& proxy : proxies)
        if (proxy->valid())
            objectMap_->invalidateAndForget(*proxy);
}

void Runtime::endScriptInvocation()
{
    ZK_ASSERT(!scriptInvocations_.empty());
    std::vector<Ref<ProxyObjectBase>> created = std::move(scriptInvocations_.back().createdProxies);
    scriptInvocations_.pop_back();
    if (!scriptInvocations_.empty()) {
        auto& enclosing = scriptInvocations_.back().createdProxies;
        enclosing.insert(enclosing.end(), created.begin(), created.end());
        return;
    }
    if (keepProxies_ || !asyncInvocations_.empty()) {
        for (Ref<ProxyObjectBase>& proxy : created) {
            bool kept = false;
            for (const auto& k : keptProxies_)
                kept = kept || k.get() == proxy.get();
            if (!kept)
                keptProxies_.push_back(std::move(proxy));
        }
        return;
    }
    for (const Ref<ProxyObjectBase>& proxy : created)
        if (proxy->valid())
            objectMap_->invalidateAndForget(*proxy);
}

void Runtime::runReadyToCloseActionIfIdle()
{
    if (!waitingToBeReadyToClose_ || !scriptInvocations_.empty() || nativeInvocations_ != 0)
        return;
    waitingToBeReadyToClose_ = false;
    auto action = std::move(readyToCloseAction_);
    readyToCloseAction_ = nullptr;
    if (action)
        action(*this);
}

std::string Runtime::description() const { return "<Ravlet::Runtime " + referenceText(this) + ">"; }

const Ref<ClassDescription>& Runtime::classDescriptionForObject(const zk::Object& object) const
{
    if (const auto* scriptObject = dynamic_cast<const Ravlet::Object*>(&object))
        return classDescriptionForClass(scriptObject->scriptClass());
    if (const auto* provider = dynamic_cast<const NativeClassProvider*>(&object))
        return classDescriptionForClass(provider->nativeClass());
    return classDescriptionForClass(AnonymousProxy::classInfo());
}

const Ref<ClassDescription>& Runtime::classDescriptionForClass(const ScriptClass& anyClass) const
{
    return classMap_->classDescription(classMap_->objectClass(anyClass));
}

Ref<ClassDescription> Runtime::classDescriptionIfRegistered(const ScriptClass& anyClass) const
{
    const Ref<ClassDescription>& description = classDescriptionForClass(anyClass);
    return description == classMap_->rootObjectClassDescription() ? nullptr : description;
}

const ClassMembers* Runtime::lookup(const ScriptClass& objectClass) const
{
    auto it = classToDefinedMembers_.find(&objectClass);
    return it == classToDefinedMembers_.end() ? nullptr : &it->second;
}

// --- Calls into script ---

Runtime::ScriptInvocationScope::ScriptInvocationScope(Runtime& runtime, std::string_view name)
    : runtime_(runtime), keepAlive_(&runtime), previous_(currentRuntimeOfThread)
{
    ZK_ASSERT(runtime.globalObject_, "a call into script was started on an invalidated runtime");
    ZK_ASSERT(!runtime.waitingToBeReadyToClose_, "a call into script was started on a closing runtime");
    currentRuntimeOfThread = &runtime;
    if (runtime.scriptInvocations_.empty()) {
        outermost_ = true;
        NotificationCenter::defaultCenter().post(RVLRuntimeWillBeginTopLevelInvocationNotification, &runtime);
    }
    runtime.scriptInvocations_.push_back(ScriptInvocation{std::string(name), {}, {}});
    ZK_ASSERT(runtime.jsContext_);
}

Runtime::ScriptInvocationScope::~ScriptInvocationScope()
{
    runtime_.endScriptInvocation();
    currentRuntimeOfThread = previous_;
    if (outermost_ && runtime_.finishiedInitializing_)
        NotificationCenter::defaultCenter().post(RVLRuntimeDidEndTopLevelInvocationNotification, &runtime_);
    // The closing action runs native code of the owner; an exception it lets
    // out must not leave this destructor.
    try {
        runtime_.runReadyToCloseActionIfIdle();
    } catch (const std::exception& e) {
        logError(std::string("RVL: the ready-to-close action failed: ") + e.what());
    }
}

Ref<ResultValue> Runtime::evaluateScript(std::string_view source, const Ravlet::Object* thisObject,
                                   std::optional<std::string> sourceURL, int64_t startingLineNumber)
{
    ZK_ASSERT(startingLineNumber >= INT_MIN && startingLineNumber <= INT_MAX, "starting line out of range");
    // The outermost call invalidates the proxies it made when it ends, so
    // unless proxies are kept its result is handed back in a form that
    // outlives them.
    const bool keptProxies = keepProxies_;
    return withScriptInvocationOutermost("Runtime/Runtime:997", [&](JSGlobalContextRef ctx, bool outermost) -> Ref<ResultValue> {
        ZK_ASSERT(!thisObject || thisObject->valid(), "a script was evaluated with an invalidated this object");
        JSObjectRef self = thisObject ? thisObject->jsObject() : nullptr;
        RVL_LOG(Log::runtimeChannel(), 1,
                "Evaluating script with sourceURL " + sourceURL.value_or("nil") + "\n" + std::string(source));
        JSString script(source);
        JSString url = sourceURL ? JSString(*sourceURL) : JSString();
        ZK_ASSERT(script, "the engine could not make a string");
        JSValueRef exception = nullptr;
        JSValueRef result = JSEvaluateScript(ctx, script.get(), self, url.get(), int(startingLineNumber), &exception);
        if (!result)
            throw ErrorResultValue(ctx, exception);
        Ref<Value> value = makeResultValue(result, ctx, DirectObject::classInfo(), [] { return "return result"; });
        RVL_LOG(Log::runtimeChannel(), 1, "Result is " + value->description());
        if (outermost && !keptProxies)
            return value->toResultValue();
        return value;
    });
}

std::vector<std::string> Runtime::getOwnPropertyNames(const Ravlet::Object& object)
{
    ZK_ASSERT(objectConstructor_);
    return withScriptInvocation("Runtime/Runtime:997", [&](JSGlobalContextRef) {
        Ref<Value> result = objectConstructor_->callMethod(
            "getOwnPropertyNames", {NativeValue(Ref<zk::Object>(const_cast<Ravlet::Object*>(&object)))});
        std::vector<std::string> names;
        if (!dynamic_cast<Ravlet::Object*>(result.get()))
            return names;
        NativeValue native = result->toObject();
        if (!native.isArray())
            return names;
        for (const NativeValue& v : native.arrayValue()) {
            if (!v.isString())
                return std::vector<std::string>();
            names.push_back(v.stringValue());
        }
        return names;
    });
}

std::vector<std::string> Runtime::getAllPropertyNames(const Ravlet::Object& object)
{
    return withScriptInvocation("Runtime/Runtime:997", [&](JSGlobalContextRef ctx) {
        std::vector<std::string> result;
        std::unordered_set<std::string> seen;
        Ref<Ravlet::Object> current(const_cast<Ravlet::Object*>(&object));
        while (current) {
            for (std::string& name : getOwnPropertyNames(*current))
                if (seen.insert(name).second)
                    result.push_back(std::move(name));
            JSValueRef prototype = JSObjectGetPrototype(ctx, current->jsObject());
            current = dynamicRefCast<Ravlet::Object>(
                makeResultValue(prototype, ctx, DirectObject::classInfo(), [] { return "get prototype"; }));
        }
        return result;
    });
}

void Runtime::set(std::string_view key, const Value& value)
{
    ZK_ASSERT(globalObject_);
    globalObject_->set(key, value);
}

void Runtime::set(std::string_view key, const NativeValue& value)
{
    ZK_ASSERT(globalObject_);
    globalObject_->set(key, value);
}

Ref<Ravlet::Object> Runtime::makeInstance(const ScriptClass& objectClass)
{
    return withScriptInvocation("Runtime/Runtime:828", [&](JSGlobalContextRef ctx) {
        const Ref<ClassDescription>& description = classMap_->classDescription(objectClass);
        ZK_ASSERT(objectClass.make, "makeInstance of a class without a factory");
        JSObjectRef object = DirectObject::jsMakeObject(ctx, *description);
        Ref<Ravlet::Object> wrapper = objectClass.make(*this, object);
        objectMap_->registerDirectObject(*wrapper);
        return wrapper;
    });
}

} // namespace zk::Ravlet
