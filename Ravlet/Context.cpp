#include "Ravlet/Context.h"

#include "Ravlet/API/BuiltInModule.h"
#include "Ravlet/API/Console.h"
#include "Ravlet/Environment.h"
#include "Ravlet/PlugInClasses.js.h"
#include "Ravlet/PlugInQuery.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdio>

// The engine's watchdog; exported by the library but declared only in its
// private headers.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef context, void* userData);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                                   JSShouldTerminateCallback callback, void* userData);
}

namespace zk::Ravlet {

namespace {

// The configuration's consistency report is for the framework's own
// developers; a document's runtime does without it.
RuntimeConfiguration quiet(RuntimeConfiguration configuration)
{
    configuration.setSkipConsistencyReport(true);
    return configuration;
}

NativeValue nativeObject(const Ref<zk::Object>& object) { return NativeValue(object); }

ValueDictionary dictionaryOf(const Ref<Value>& value)
{
    NativeValue native = value ? value->toObject() : NativeValue();
    if (native.isDictionary())
        return native.dictionaryValue();
    if (Ref<Ravlet::Object> object = value ? value->toScriptObject() : nullptr)
        return object->toObjectPropertyList();
    return {};
}

bool stopScript(JSContextRef, void* userData)
{
    *static_cast<bool*>(userData) = true;
    return true;
}

} // namespace

Context::Context(const RuntimeConfiguration& configuration, std::optional<std::string> name)
    : runtime_(Runtime::create(quiet(configuration), std::move(name)))
{
    console_ = installBuiltInObjects(*runtime_);
    installPlugInClasses();
    setExecutionTimeLimit(executionTimeLimit_);
}

Context::~Context() { invalidate(); }

void Context::invalidate()
{
    plugInObjects_.clear();
    internals_ = nullptr;
    findFunction_ = nullptr;
    allFunction_ = nullptr;
    if (runtime_ && runtime_->isValid() && runtime_->scriptInvocationDepth() == 0)
        runtime_->invalidate();
}

void Context::setExecutionTimeLimit(double seconds)
{
    executionTimeLimit_ = seconds;
    JSContextGroupSetExecutionTimeLimit(JSContextGetGroup(runtime_->jsContext()), seconds, stopScript, &timedOut_);
}

template <class Body>
auto Context::limited(Body&& body)
{
    timedOut_ = false;
    try {
        return body();
    } catch (const ErrorResultValue&) {
        if (!timedOut_)
            throw;
        timedOut_ = false;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", executionTimeLimit_);
        throw runtime_->error(Runtime::ErrorKind::generic,
                              std::string("The script ran longer than ") + seconds + " seconds and was stopped.");
    }
}

void Context::installPlugInClasses()
{
    runtime_->withScriptInvocation("installPlugInClasses", [&](JSContextRef) {
        Ref<ResultValue> result = runtime_->evaluateScript(plugInClassesSource, nullptr, "ravlet://PlugIn.js");
        internals_ = dynamicRefCast<Value>(result)->toScriptObject();
        findFunction_ = runtime_->makeFunction([this](Runtime&, const std::vector<Ref<Value>>& arguments) {
            std::string identifier = arguments.empty() ? std::string() : arguments[0]->toString();
            Ref<PlugIn> plugIn = PlugIn::firstMatching(identifier, currentPlugIns());
            if (!plugIn)
                return std::optional<NativeValue>(NativeValue(nullptr));
            return std::optional<NativeValue>(nativeObject(plugInObject(plugIn)));
        });
        allFunction_ = runtime_->makeFunction([this](Runtime&, const std::vector<Ref<Value>>&) {
            ValueArray all;
            for (const Ref<PlugIn>& plugIn : currentPlugIns())
                all.push_back(nativeObject(plugInObject(plugIn)));
            return std::optional<NativeValue>(NativeValue(std::move(all)));
        });
        internals_->invokeMethod("setHost", {nativeObject(findFunction_), nativeObject(allFunction_)});
    });
}

Ref<Value> Context::internal(std::string_view name, const std::vector<NativeValue>& arguments)
{
    return runtime_->withScriptInvocation(name, [&](JSContextRef) { return internals_->invokeMethod(name, arguments); });
}

std::vector<Ref<PlugIn>> Context::currentPlugIns() const
{
    if (!environment_)
        return {};
    return environment_->plugInQuery()->allPlugIns();
}

void Context::setEnvironment(Environment* environment)
{
    environment_ = environment;
    if (!environment)
        return;
    const std::vector<LoadingIssues>& issues = environment->plugInQuery()->loadingIssues();
    for (const LoadingIssues& record : issues) {
        reportedIssues_[record.path] = record;
        reportIssues(record);
    }
}

Ref<Ravlet::Object> Context::plugInObject(const Ref<PlugIn>& plugIn)
{
    auto found = plugInObjects_.find(plugIn->identifier());
    if (found != plugInObjects_.end())
        return found->second;
    return limited([&] {
        return runtime_->withScriptInvocation("buildPlugIn", [&](JSContextRef) {
            ValueDictionary info{{"identifier", plugIn->identifier()},
                                 {"version", plugIn->version()->cleanVersionString()},
                                 {"displayName", plugIn->displayName()},
                                 {"author", plugIn->author()},
                                 {"description", plugIn->plugInDescription()}};
            Ref<Ravlet::Object> object = internals_->invokeMethod("makePlugIn", {NativeValue(info)})->toScriptObject();
            auto build = [&](const char* kind, const std::string& identifier, const PlugIn::Source& source) {
                internals_->invokeMethod("beginItem", {NativeValue(kind), nativeObject(object), identifier});
                Ref<ResultValue> result;
                try {
                    result = runtime_->evaluateScript(source.text, object.get(), source.url, 1);
                } catch (...) {
                    internals_->invokeMethod("endItem", {});
                    throw;
                }
                internals_->invokeMethod("endItem", {});
                NativeValue item = result ? NativeValue(Ref<zk::Object>(result)) : NativeValue(nullptr);
                internals_->invokeMethod("addItem", {NativeValue(kind), nativeObject(object), identifier, item});
            };
            for (const PlugIn::Library& library : plugIn->libraries())
                build("Library", library.identifier, library.source);
            for (const PlugIn::Action& action : plugIn->actions())
                build("Action", action.identifier, action.source);
            for (const PlugIn::Handler& handler : plugIn->handlers())
                build("Handler", handler.identifier, handler.source);
            plugInObjects_[plugIn->identifier()] = object;
            return object;
        });
    });
}

Ref<Ravlet::Object> Context::actionObject(const Ref<PlugIn>& plugIn, const PlugIn::Action& action)
{
    Ref<Ravlet::Object> object = plugInObject(plugIn);
    Ref<Value> item = internal("item", {NativeValue("Action"), nativeObject(object), action.identifier});
    if (!item || !item->isObject())
        throw runtime_->error(Runtime::ErrorKind::generic, "PlugIn " + plugIn->identifier() +
                                                               " has no action with the identifier " +
                                                               action.identifier);
    return item->toScriptObject();
}

Ref<Ravlet::Object> Context::handlerObject(const Ref<PlugIn>& plugIn, const PlugIn::Handler& handler)
{
    Ref<Ravlet::Object> object = plugInObject(plugIn);
    Ref<Value> item = internal("item", {NativeValue("Handler"), nativeObject(object), handler.identifier});
    if (!item || !item->isObject())
        throw runtime_->error(Runtime::ErrorKind::generic, "Cannot find PlugIn.Handler " + plugIn->identifier() +
                                                               "/" + handler.identifier);
    return item->toScriptObject();
}

bool Context::validate(const Ref<PlugIn>& plugIn, const PlugIn::Action& action, const std::vector<NativeValue>& arguments)
{
    Ref<Ravlet::Object> object = actionObject(plugIn, action);
    return limited([&] {
        return internal("validate", {nativeObject(object), NativeValue(ValueArray(arguments.begin(), arguments.end()))})
            ->toBool();
    });
}

void Context::perform(const Ref<PlugIn>& plugIn, const PlugIn::Action& action, const std::vector<NativeValue>& arguments)
{
    Ref<Ravlet::Object> object = actionObject(plugIn, action);
    limited([&] {
        internal("perform", {nativeObject(object), NativeValue(ValueArray(arguments.begin(), arguments.end()))});
    });
}

ValueDictionary Context::callWillAttach(const Ref<Ravlet::Object>& handler, const NativeValue& object)
{
    return limited([&] { return dictionaryOf(internal("willAttach", {nativeObject(handler), object})); });
}

ValueDictionary Context::callInvoke(const Ref<Ravlet::Object>& handler, const std::vector<NativeValue>& arguments,
                                    const ValueDictionary& state)
{
    return limited([&] {
        return dictionaryOf(internal("invoke", {nativeObject(handler),
                                                NativeValue(ValueArray(arguments.begin(), arguments.end())),
                                                NativeValue(state)}));
    });
}

void Context::callWillDetach(const Ref<Ravlet::Object>& handler, const NativeValue& object,
                             const ValueDictionary& state)
{
    limited([&] { internal("willDetach", {nativeObject(handler), object, NativeValue(state)}); });
}

Ref<ResultValue> Context::evaluateScript(const std::string& source, std::optional<std::string> sourceURL)
{
    return limited([&] {
        return runtime_->withScriptInvocation("evaluateScript", [&](JSContextRef) {
            return runtime_->evaluateScript(source, nullptr, std::move(sourceURL), 1);
        });
    });
}

void Context::report(const std::exception& error)
{
    std::string description;
    std::optional<SourceLocation> location;
    if (const auto* scriptError = dynamic_cast<const ErrorResultValue*>(&error)) {
        description = scriptError->description();
        location = scriptError->sourceLocation();
    } else {
        description = error.what();
    }
    console_->log(Console::Marker::error, description);
    if (location)
        console_->log(Console::Marker::error, "    at " + location->description());
}

void Context::reportIssues(const LoadingIssues& record)
{
    const std::string url = fileURLString(record.path);
    for (const LoadingIssue& issue : record.issues) {
        if (issue.kind == LoadingIssue::Kind::warning) {
            console_->log(Console::Marker::warn, "Warning loading plug-in at " + url + ": " + issue.warning);
            continue;
        }
        // A plug-in meant for other applications is not this one's problem.
        if (issue.error.domain == PlugInLoaderErrorDomain && issue.error.code == PlugInWrongTarget)
            continue;
        console_->log(Console::Marker::error,
                      "Error loading plug-in at " + url + ": " + issue.error.localizedDescription);
    }
}

void Context::reportLoadingIssues(const std::vector<LoadingIssues>& issues)
{
    for (const LoadingIssues& record : issues)
        reportIssues(record);
}

void Context::plugInQueryChanged(const std::set<std::string>& plugInIdentifiers,
                                 const std::vector<LoadingIssues>& issues)
{
    for (const std::string& identifier : plugInIdentifiers) {
        auto found = plugInObjects_.find(identifier);
        if (found == plugInObjects_.end())
            continue;
        Ref<Ravlet::Object> object = found->second;
        plugInObjects_.erase(found);
        internal("invalidate", {nativeObject(object)});
    }
    std::map<std::filesystem::path, LoadingIssues> next;
    for (const LoadingIssues& record : issues) {
        auto old = reportedIssues_.find(record.path);
        if (old == reportedIssues_.end() || old->second.date != record.date)
            reportIssues(record);
        next[record.path] = record;
    }
    reportedIssues_ = std::move(next);
}

} // namespace zk::Ravlet
