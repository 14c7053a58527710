#include "Ravlet/Runtime/Function.h"

#include "Ravlet/Runtime/Log.h"
#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/Diagnostics.h"

#include <JavaScriptCore/JavaScript.h>

namespace zk::Ravlet {

RVL_DEFINE_SCRIPT_CLASS(Function, DirectObject, nullptr)
RVL_DEFINE_SCRIPT_CLASS(ConstructorObject, Function, nullptr)

Function::Function(Runtime& runtime, JSObjectRef object, Action action)
    : DirectObject(runtime, object), action_(std::move(action))
{
}

Ref<Value> Function::invoke(Runtime& runtime, const Object* thisObject, const std::vector<NativeValue>& arguments) const
{
    return runtime.withScriptInvocation("Runtime/Runtime:997", [&](JSGlobalContextRef ctx) {
        return invokeFunction(ctx, thisObject, arguments);
    });
}

Ref<Function> Runtime::makeFunction(Function::Action action)
{
    return withScriptInvocation("Runtime/Runtime:828", [&](JSGlobalContextRef ctx) {
        JSObjectRef object = JSObjectMakeFunctionWithCallback(ctx, nullptr, nativeFunctionCall);
        ZK_ASSERT(object, "the engine could not make a function");
        Ref<Function> function = make<Function>(*this, object, std::move(action));
        objectMap_->registerDirectObject(*function, false);
        return function;
    });
}

JSValueRef nativeFunctionCall(JSContextRef ctx, JSObjectRef function, JSObjectRef, size_t argumentCount,
                              const JSValueRef arguments[], JSValueRef* exception)
{
    // The engine passes no argument array for a call without arguments.
    if (!ctx || !function || (argumentCount && !arguments))
        return nullptr;
    return Runtime::fromCallbackContext(ctx, exception, [&](Runtime& runtime, JSContextRef context) -> JSValueRef {
        // Held for the whole call: the action may drop the last other reference.
        Ref<Object> callee =
            runtime.objectValue(function, context, DirectObject::classInfo(), [] { return "call native function"; });
        auto native = dynamicRefCast<Function>(callee);
        if (!native)
            throw runtime.error(Runtime::ErrorKind::generic, "Expected function");
        if (!native->action())
            throw runtime.error(Runtime::ErrorKind::generic, "Expected function to have native action");

        std::vector<Ref<Value>> values;
        values.reserve(argumentCount);
        for (size_t i = 0; i < argumentCount; ++i) {
            ZK_ASSERT(arguments[i], "what should we give here?");
            values.push_back(runtime.makeResultValue(arguments[i], context, DirectObject::classInfo(),
                                                     [] { return "evaluate function argument"; }));
        }

        std::optional<NativeValue> result;
        try {
            result = native->action()(runtime, values);
        } catch (...) {
            // The action's failure becomes the script's exception here, so the
            // gate sees a normal return.
            ErrorResultValue e = runtime.errorFromException(std::current_exception());
            RVL_LOG(Log::runtimeChannel(), 1, "Storing native error to return to JavaScript: " + e.description());
            if (exception)
                if (Ref<Value> v = e.scriptValue())
                    *exception = v->js();
            return nullptr;
        }
        if (!result)
            return runtime.undefinedValue()->js();
        return runtime.valueForObject(*result, context)->js();
    });
}

} // namespace zk::Ravlet
