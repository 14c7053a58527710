#include "Ravlet/Runtime/Promise.h"

#include "Ravlet/Runtime/Log.h"
#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/Diagnostics.h"

#include <JavaScriptCore/JavaScript.h>

namespace zk::Ravlet {

RVL_DEFINE_SCRIPT_CLASS(Promise, DirectObject, nullptr)

Ref<Value> Promise::observeSettlement(Function::Action onFulfilled, Function::Action onRejected)
{
    // The object map holds native functions weakly; keep both alive until the
    // promise settles, then let them go (the gate holds the one that runs).
    struct Holder {
        Ref<Function> fulfilled, rejected;
    };
    auto holder = std::make_shared<Holder>();
    auto wrap = [holder](Function::Action body) {
        return [holder, body = std::move(body)](Runtime& runtime, const std::vector<Ref<Value>>& arguments) {
            Holder keep = std::move(*holder);
            *holder = Holder{};
            return body(runtime, arguments);
        };
    };
    holder->fulfilled = runtime().makeFunction(wrap(std::move(onFulfilled)));
    holder->rejected = runtime().makeFunction(wrap(std::move(onRejected)));
    return callMethod("then", {NativeValue(Ref<zk::Object>(holder->fulfilled)), NativeValue(Ref<zk::Object>(holder->rejected))});
}

void ExtendedInvocation::completeIfDone()
{
    if (!pending_.empty())
        return;
    // A closure may add closures; run those present now, by index.
    for (size_t i = 0; i < onCompletion_.size(); ++i) {
        auto closure = onCompletion_[i];
        closure();
    }
}

AsyncInvocation::AsyncInvocation(Runtime* runtime, Ref<Function> function, Ref<ExtendedInvocation> extendedInvocation)
    : runtime_(runtime), function_(std::move(function)), extendedInvocation_(std::move(extendedInvocation))
{
    if (extendedInvocation_)
        extendedInvocation_->pending_.insert(this);
}

Ref<Runtime> AsyncInvocation::runtime() const { return runtime_.lock(); }

void AsyncInvocation::leaveExtendedInvocation()
{
    if (!extendedInvocation_)
        return;
    Ref<ExtendedInvocation> group = extendedInvocation_;
    group->pending_.erase(this);
    group->completeIfDone();
}

void AsyncInvocation::complete(Ref<Function> function, const ArgumentProducer& arguments)
{
    Ref<AsyncInvocation> keepAlive(this);
    completed_ = true;
    Ref<Runtime> runtime = runtime_.lock();
    if (!runtime || !runtime->isValid())
        return;
    Ref<Function> callee = function ? function : function_;
    if (std::optional<std::vector<NativeValue>> values = arguments())
        runtime->endAsyncInvocation(*this, extendedInvocation_, callee, *values);
    leaveExtendedInvocation();
}

Ref<AsyncInvocation> Runtime::beginAsyncInvocation(Ref<Function> function)
{
    auto invocation = make<AsyncInvocation>(this, std::move(function), currentExtendedInvocation_);
    asyncInvocations_.insert(invocation);
    return invocation;
}

void Runtime::endAsyncInvocation(AsyncInvocation& invocation, const Ref<ExtendedInvocation>& extendedInvocation,
                                 const Ref<Function>& function, const std::vector<NativeValue>& arguments)
{
    auto it = asyncInvocations_.find(Ref<AsyncInvocation>(&invocation));
    ZK_ASSERT(it != asyncInvocations_.end(), "an asynchronous invocation was ended twice");
    asyncInvocations_.erase(it);
    if (!function || waitingToBeReadyToClose_)
        return;
    currentExtendedInvocation_ = extendedInvocation;
    withScriptInvocation("Runtime/Runtime:990", [&](JSGlobalContextRef) {
        withScriptInvocation("Runtime/Runtime:997", [&](JSGlobalContextRef) {
            try {
                function->invoke(*this, nullptr, arguments);
            } catch (...) {
                ErrorResultValue failure = errorFromException(std::current_exception());
                // Script exceptions are reported with their text as the message.
                ErrorResultValue reported = error(ErrorKind::generic, failure.description());
                if (errorReporter_)
                    errorReporter_(reported);
                else
                    logError("RVL: " + reported.description());
            }
        });
    });
    currentExtendedInvocation_ = nullptr;
}

void Runtime::extendedInvocation(const std::function<void(ExtendedInvocation&)>& body)
{
    if (currentExtendedInvocation_) {
        Ref<ExtendedInvocation> current = currentExtendedInvocation_;
        body(*current);
        return;
    }
    auto group = make<ExtendedInvocation>();
    currentExtendedInvocation_ = group;
    try {
        body(*group);
    } catch (...) {
        currentExtendedInvocation_ = nullptr;
        throw;
    }
    currentExtendedInvocation_ = nullptr;
    group->completeIfDone();
}

Ref<Ravlet::Object> Runtime::construct(JSObjectRef constructor, const std::vector<Ref<Value>>& arguments,
                                       const ErrorContext& errorContext)
{
    return withScriptInvocation("Runtime/Runtime:1016", [&](JSGlobalContextRef ctx) {
        ZK_ASSERT(constructor, "the runtime has no cached constructor");
        std::vector<JSValueRef> values;
        for (const Ref<Value>& a : arguments)
            values.push_back(a->js());
        JSValueRef exception = nullptr;
        JSObjectRef result = nullptr;
        auto call = [&] {
            result = JSObjectCallAsConstructor(ctx, constructor, values.size(), values.data(), &exception);
        };
        if (currentExtendedInvocation_) {
            call();
        } else {
            // Asynchronous invocations that the constructor begins (a
            // promise's executor) are grouped under this one.
            auto group = make<ExtendedInvocation>();
            currentExtendedInvocation_ = group;
            call();
            currentExtendedInvocation_ = nullptr;
            group->completeIfDone();
        }
        if (!result) {
            if (exception)
                throw ErrorResultValue(ctx, exception);
            throw error(ErrorKind::generic, "Not an object.");
        }
        return objectValue(result, ctx, DirectObject::classInfo(), errorContext);
    });
}

Ref<Promise> Runtime::constructPromise(const std::vector<Ref<Value>>& arguments)
{
    auto promise = dynamicRefCast<Promise>(construct(jsPromiseConstructor(), arguments, [] { return "constructing Promise"; }));
    if (!promise)
        throw error(ErrorKind::generic, "Expected Promise.");
    return promise;
}

Ref<Promise> Runtime::promise(const std::function<void(Settle resolve, Settle reject)>& body)
{
    auto settleWith = [](Ref<Function> function) -> Settle {
        return [function](const std::optional<NativeValue>& value) {
            Runtime& runtime = function->runtime();
            // A closed or closing runtime takes no calls; the settlement is dropped.
            if (!runtime.isValid() || !function->valid() || runtime.waitingToBeReadyToClose())
                return;
            try {
                std::vector<NativeValue> arguments;
                if (value)
                    arguments.push_back(*value);
                function->invoke(runtime, nullptr, arguments);
            } catch (...) {
            }
        };
    };
    Ref<Function> executor = withScriptInvocation("Runtime/Runtime:828", [&](JSGlobalContextRef) {
        return makeFunction([body, settleWith](Runtime&, const std::vector<Ref<Value>>& arguments)
                                -> std::optional<NativeValue> {
            if (arguments.size() < 2)
                return std::nullopt;
            auto resolve = dynamicRefCast<Function>(arguments[0]);
            auto reject = dynamicRefCast<Function>(arguments[1]);
            if (!resolve || !reject)
                return std::nullopt;
            body(settleWith(resolve), settleWith(reject));
            return std::nullopt;
        });
    });
    return constructPromise({Ref<Value>(executor)});
}

} // namespace zk::Ravlet
