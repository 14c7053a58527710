#pragma once
// Script functions on the native side: functions written in script (called
// with invoke) and native functions whose body is a native closure (made
// with Runtime::makeFunction and called by script through the gate).

#include "Ravlet/Runtime/Object.h"
#include "Ravlet/Runtime/Validatable.h"

#include <functional>
#include <optional>
#include <vector>

namespace zk::Ravlet {

class Function : public DirectObject, public AlwaysValid {
    RVL_SCRIPT_CLASS(Function)
public:
    // The native body: the runtime and the call's arguments. No result means
    // undefined for the script; a result is converted with valueForObject.
    // It may throw (ErrorResultValue, NativeError or any std::exception).
    using Action = std::function<std::optional<NativeValue>(Runtime&, const std::vector<Ref<Value>>&)>;

    Function(Runtime& runtime, JSObjectRef object, Action action = {});

    const Action& action() const { return action_; }

    // Calls the function with `thisObject` (the global object when null) and
    // native arguments; throws ErrorResultValue.
    Ref<Value> invoke(Runtime& runtime, const Object* thisObject, const std::vector<NativeValue>& arguments) const;

private:
    Action action_;
};

// A callable with a "prototype" property: a class or ordinary function.
class ConstructorObject : public Function {
    RVL_SCRIPT_CLASS(ConstructorObject)
public:
    ConstructorObject(Runtime& runtime, JSObjectRef object, Action action = {})
        : Function(runtime, object, std::move(action)) {}
};

// The engine callback of every native function object.
JSValueRef nativeFunctionCall(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argumentCount,
                              const JSValueRef arguments[], JSValueRef* exception);

} // namespace zk::Ravlet
