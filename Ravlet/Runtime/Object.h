#pragma once
// Script objects: the base of every script-visible class, and DirectObject,
// a script object that is its own native object (a plain script object).

#include "Ravlet/Runtime/Value.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::Ravlet {

class Object : public Value {
public:
    Object(Runtime& runtime, JSObjectRef object);
    ~Object() override;

    static const ScriptClass& classInfo();
    virtual const ScriptClass& scriptClass() const { return classInfo(); }

    JSObjectRef jsObject() const { return const_cast<JSObjectRef>(static_cast<const OpaqueJSValue*>(js())); }

    // Arrays give the array of their elements' native objects, dates their
    // instant; any other object gives itself.
    NativeValue toObject() const override;

    // Reads a property, wrapped as a result; throws ErrorResultValue.
    Ref<Value> get(std::string_view name) const;
    // Sets a property inside a script invocation; throws ErrorResultValue.
    void set(std::string_view key, const Value& value) const;
    // Sets a property from a native value (converted first).
    void set(std::string_view key, const NativeValue& value) const;
    // Calls the named method with native arguments; throws ErrorResultValue.
    Ref<Value> callMethod(std::string_view name, const std::vector<NativeValue>& arguments) const;
    // Calls this function object; `thisObject` null means the global object.
    // With ignoreResult the cached undefined comes back.
    Ref<Value> invokeFunction(JSContextRef context, const Object* thisObject,
                              const std::vector<NativeValue>& arguments, bool ignoreResult = false) const;
    // Object.defineProperty(this, name, descriptor) through the script; a
    // failure is printed and otherwise ignored.
    void defineProperty(std::string_view name, const std::vector<std::pair<std::string, NativeValue>>& descriptor) const;

    // Points the engine object at nothing native any more, then releases it.
    void invalidate() override;

private:
    JSObjectRef rawObject_; // the engine object, kept for the object map after invalidation
};

class DirectObject : public Object {
    RVL_SCRIPT_CLASS(DirectObject)
public:
    DirectObject(Runtime& runtime, JSObjectRef object) : Object(runtime, object) {}
};

// Wrapper of a constructor function (a callable with a "prototype").
class ConstructorObject;
// Wrapper of a script function, Function.h.
class Function;

} // namespace zk::Ravlet
