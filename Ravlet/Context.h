#pragma once
// One named script world and its way into the plug-ins: a runtime with the
// built-in classes and the PlugIn classes, the PlugIn objects built from the
// plug-ins of its environment (one per plug-in, made on first use), and the
// place where script errors and plug-in loading problems become console
// lines.
//
// Every script run through a context has a time limit; a script that runs
// longer is stopped and reported like any other script error.

#include "Ravlet/LoadingIssues.h"
#include "Ravlet/PlugIn.h"
#include "Ravlet/Runtime/Runtime.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zk::Ravlet {

class Console;
class Environment;

class Context : public zk::Object {
public:
    // Seconds a script may run before it is stopped, unless changed.
    static constexpr double defaultExecutionTimeLimit = 30;

    // Makes the runtime from the configuration (which must hold the built-in
    // classes) and installs the console and the PlugIn classes.
    explicit Context(const RuntimeConfiguration& configuration, std::optional<std::string> name = {});
    ~Context() override;

    Runtime& runtime() const { return *runtime_; }
    Console& console() const { return *console_; }
    Environment* environment() const { return environment_; }
    // Called by the environment when it binds itself: reports its query's
    // current loading issues.
    void setEnvironment(Environment* environment);

    void setExecutionTimeLimit(double seconds);
    double executionTimeLimit() const { return executionTimeLimit_; }

    // --- Plug-in objects (each can fail with the script's error)
    // The PlugIn object of the plug-in, built on first use: every item
    // script is evaluated with the PlugIn object as `this`.
    Ref<Ravlet::Object> plugInObject(const Ref<PlugIn>& plugIn);
    Ref<Ravlet::Object> actionObject(const Ref<PlugIn>& plugIn, const PlugIn::Action& action);
    Ref<Ravlet::Object> handlerObject(const Ref<PlugIn>& plugIn, const PlugIn::Handler& handler);
    // True when the action has no validate function, else its answer.
    bool validate(const Ref<PlugIn>& plugIn, const PlugIn::Action& action, const std::vector<NativeValue>& arguments);
    void perform(const Ref<PlugIn>& plugIn, const PlugIn::Action& action, const std::vector<NativeValue>& arguments);
    // Handler calls: the state after attaching, after an event, and the
    // call made when detaching.
    ValueDictionary callWillAttach(const Ref<Ravlet::Object>& handler, const NativeValue& object);
    ValueDictionary callInvoke(const Ref<Ravlet::Object>& handler, const std::vector<NativeValue>& arguments,
                               const ValueDictionary& state);
    void callWillDetach(const Ref<Ravlet::Object>& handler, const NativeValue& object, const ValueDictionary& state);

    // --- Evaluation
    Ref<ResultValue> evaluateScript(const std::string& source, std::optional<std::string> sourceURL = {});

    // --- Reports
    // The error as console lines: its description, then where it was thrown
    // when the script knows.
    void report(const std::exception& error);
    void reportLoadingIssues(const std::vector<LoadingIssues>& issues);
    // The plug-ins were updated or removed: their PlugIn objects are
    // invalidated, and issues not reported before are reported.
    void plugInQueryChanged(const std::set<std::string>& plugInIdentifiers, const std::vector<LoadingIssues>& issues);

    // Ends the runtime; the context is useless afterwards.
    void invalidate();

private:
    void installPlugInClasses();
    void reportIssues(const LoadingIssues& issues);
    // Runs a script call with the time limit armed and turns a stopped
    // script's error into a clear one.
    template <class Body>
    auto limited(Body&& body);
    Ref<Value> internal(std::string_view name, const std::vector<NativeValue>& arguments);
    std::vector<Ref<PlugIn>> currentPlugIns() const;

    Ref<Runtime> runtime_;
    Ref<Console> console_;
    Environment* environment_ = nullptr;
    Ref<Ravlet::Object> internals_;
    Ref<Function> findFunction_;
    Ref<Function> allFunction_;
    std::map<std::string, Ref<Ravlet::Object>> plugInObjects_;
    std::map<std::filesystem::path, LoadingIssues> reportedIssues_;
    double executionTimeLimit_ = defaultExecutionTimeLimit;
    bool timedOut_ = false;
};

} // namespace zk::Ravlet
