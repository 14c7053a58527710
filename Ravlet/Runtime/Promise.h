#pragma once
// Promises that native code hands to scripts, and the bookkeeping of native
// operations that call back into script later.

#include "Ravlet/Runtime/Function.h"

#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

namespace zk::Ravlet {

class AsyncInvocation;

// Any script object that is an instance of the global Promise.
class Promise : public DirectObject, public AlwaysValid {
    RVL_SCRIPT_CLASS(Promise)
public:
    Promise(Runtime& runtime, JSObjectRef object) : DirectObject(runtime, object) {}

    // Calls "then" with two native functions running the bodies; both stay
    // alive until the promise settles. Returns what "then" returned.
    Ref<Value> observeSettlement(Function::Action onFulfilled, Function::Action onRejected);
};

// A group of asynchronous invocations begun while one piece of work ran.
class ExtendedInvocation : public zk::Object {
public:
    void whenDone(std::function<void()> completion) { onCompletion_.push_back(std::move(completion)); }
    // Runs every completion closure, in order, when nothing is pending. The
    // closures stay and run again at later checks.
    void completeIfDone();

    const std::unordered_set<AsyncInvocation*>& pendingInvocations() const { return pending_; }

private:
    friend class AsyncInvocation;
    std::unordered_set<AsyncInvocation*> pending_;
    std::vector<Ref<AsyncInvocation>> pendingRefs_;
    std::vector<std::function<void()>> onCompletion_;
};

// One native operation that will call back into script once.
class AsyncInvocation : public zk::Object {
public:
    using ArgumentProducer = std::function<std::optional<std::vector<NativeValue>>()>;

    AsyncInvocation(Runtime* runtime, Ref<Function> function, Ref<ExtendedInvocation> extendedInvocation);

    Ref<Runtime> runtime() const;
    const Ref<Function>& function() const { return function_; }
    const Ref<ExtendedInvocation>& extendedInvocation() const { return extendedInvocation_; }
    bool completed() const { return completed_; }

    // Marks the invocation completed and, while its runtime is open, calls
    // `function` (else the stored one) with the produced arguments.
    void complete(Ref<Function> function, const ArgumentProducer& arguments);

private:
    void leaveExtendedInvocation();

    Weak<Runtime> runtime_;
    Ref<Function> function_;
    Ref<ExtendedInvocation> extendedInvocation_;
    bool completed_ = false;
};

} // namespace zk::Ravlet
