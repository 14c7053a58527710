#pragma once
// Script objects: the base of every script-visible class, and DirectObject,
// a script object that is its own native object (a plain script object).
//
// Every operation that reads, writes or deletes properties, converts values
// or runs script does so inside a script invocation of the object's runtime
// (nested when a script is running). Failures of the engine come back as
// ErrorResultValue holding the thrown script value. Operations other than
// valid() on an invalidated object are programming errors.

#include "Ravlet/Runtime/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::Ravlet {

class ClassDescription;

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
    // Functions give null, proxies null (or their target when the runtime
    // keeps proxies in property lists), arrays their elements' property
    // lists, other objects the dictionary of toObjectPropertyList (null when
    // that fails).
    NativeValue toPropertyList() const override;
    // Own properties by name, nested objects as dictionaries; functions,
    // undefined, null and back-references (cycles) get no entry. Throws.
    ValueDictionary toObjectPropertyList() const;

    // Reads a property, wrapped as a result (an object as expectedClass when
    // the object map does not know it); throws ErrorResultValue.
    Ref<Value> get(std::string_view name, const ScriptClass& expectedClass) const;
    Ref<Value> get(std::string_view name) const;
    // Sets a property; a Value that has been invalidated stores nothing.
    void set(std::string_view key, const Value& value) const;
    // Sets a property from a native value (converted first).
    void set(std::string_view key, const NativeValue& value) const;
    // Deletes a property; fails also when the engine refuses without an
    // exception (the error's value is then null).
    void remove(std::string_view key) const;
    Ref<Value> get(uint32_t index) const;
    // Null stores the script null.
    void set(uint32_t index, const Value* value) const;
    // Object.defineProperty(this, name, descriptor) through the script; a
    // failure is printed and otherwise ignored.
    void defineProperty(std::string_view name, const std::vector<std::pair<std::string, NativeValue>>& descriptor) const;

    bool isFunction() const;
    // Calls this function object; `thisObject` null means the global object.
    // With ignoreResult the cached undefined comes back.
    Ref<Value> invokeFunction(JSContextRef context, const Object* thisObject,
                              const std::vector<NativeValue>& arguments, bool ignoreResult = false) const;
    // Calls the named method with this object as `this`. A missing method
    // answers resultIfMissing when given, else fails; a non-object fails.
    Ref<Value> invokeMethod(std::string_view name, const std::vector<NativeValue>& arguments,
                            const Ref<Value>& resultIfMissing = nullptr, bool ignoreResult = false) const;
    Ref<Value> callMethod(std::string_view name, const std::vector<NativeValue>& arguments) const
    {
        return invokeMethod(name, arguments);
    }
    // The elements of an array object (an element that cannot be read is
    // undefined); stops the program for anything but an array.
    std::vector<Ref<Value>> asValueArray() const;
    // The engine's string conversion of this object.
    std::string interfaceDisplayString() const;
    // A text that the script's string conversion of the object shows after
    // its class name, as in "[object Point: (1.0, 2.0)]"; none by default.
    virtual std::optional<std::string> scriptDescription() const { return std::nullopt; }
    void setPrototype(const Object& prototype) const;
    // The prototype (a null Value at the end of the chain), or null when the
    // engine gives none.
    Ref<Value> prototype(JSContextRef context) const;

    // Marks the engine object with its class's zombie (where the class map
    // has one), then releases it. Stops the program on a second call.
    void invalidate() override;

private:
    JSObjectRef rawObject_; // the engine object, kept for messages after invalidation
};

// Script classes whose script object is itself a native value (bytes, a
// URL): native code reads the value and fills a new instance with one.
class WrappedNativeValueType {
public:
    virtual ~WrappedNativeValueType() = default;
    virtual NativeValue wrappedValue() const = 0;
    virtual void setWrappedValue(const NativeValue& value) = 0;
};

class DirectObject : public Object {
    RVL_SCRIPT_CLASS(DirectObject)
public:
    DirectObject(Runtime& runtime, JSObjectRef object) : Object(runtime, object) {}

    // The engine object of a new instance: the description's engine class
    // (for a native description) and its prototype, which must exist.
    static JSObjectRef jsMakeObject(JSContextRef context, const ClassDescription& description);
};

// Wrapper of a constructor function (a callable with a "prototype").
class ConstructorObject;
// Wrapper of a script function, Function.h.
class Function;

} // namespace zk::Ravlet
