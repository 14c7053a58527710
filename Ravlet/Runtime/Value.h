#pragma once
// Script values held by native code.
//
// A Value keeps its engine value alive (one JSValueProtect) and the engine's
// global context alive (one JSGlobalContextRetain) until it is invalidated or
// freed, and it holds its Runtime strongly. The runtime and its cached values
// therefore form a cycle that only Runtime::invalidate() breaks.
//
// A plain Value (exactly this class) holds undefined, null, a boolean, a
// number or a string; objects are always wrapped in an Object subclass.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Ravlet/Runtime/ScriptClass.h"

#include "Ravlet/Runtime/EngineReferences.h"

#include <optional>
#include <string>

namespace zk::Ravlet {

class Runtime;
class Object;

// What native code calls a "native object": the foundation's dynamic value
// (null, numbers, strings, dates, arrays, dictionaries, object references).
using NativeValue = zk::Value;

// Anything that native code gets back from the engine.
class ResultValue : public zk::Object {
public:
    virtual bool isUndefined() const = 0;
    virtual bool isNull() const = 0;
    virtual bool isBool() const = 0;
    virtual bool isNumber() const = 0;
    virtual bool isString() const = 0;
    virtual bool isObject() const = 0;
    virtual bool isArray() const = 0;
    virtual bool isDate() const = 0;
    virtual std::string toString() const = 0;
    virtual bool toBool() const = 0;
    // Throws ErrorResultValue when the value is not a number.
    virtual double toNumber() const = 0;
    virtual NativeValue toObject() const = 0;
    virtual NativeValue toPropertyList() const = 0;
    virtual std::string description() const = 0;

    // The value written as script source text, or none (see ResultValue.cpp).
    std::optional<std::string> sourceRepresentation() const;
};

// The wrapper fields and their lifetime (one protect, one context retain).
class BaseValue : public ResultValue {
public:
    BaseValue(Runtime& runtime, JSValueRef value);
    ~BaseValue() override;

    Runtime& runtime() const { return *runtime_; }
    bool valid() const { return jsValue_ != nullptr; }
    // The protected value; stops the program on an invalidated wrapper.
    JSValueRef js() const;
    JSValueRef jsValue() const { return js(); }
    // Releases the engine value; a second call does nothing.
    virtual void invalidate();

    // Loose script equality (==); both values must belong to one runtime.
    bool isEqual(const BaseValue& other) const;
    size_t hashValue() const { return std::hash<const void*>()(jsValue_); }

protected:
    // The global context this wrapper retained; stops the program when invalid.
    JSGlobalContextRef jsContext() const;

private:
    void invalidateJSValue();

    Ref<Runtime> runtime_;
    JSGlobalContextRef jsContext_ = nullptr;
    JSValueRef jsValue_ = nullptr;
};

class Value : public BaseValue {
public:
    Value(Runtime& runtime, JSValueRef value) : BaseValue(runtime, value) {}

    bool isUndefined() const override;
    bool isNull() const override;
    bool isBool() const override;
    bool isNumber() const override;
    bool isString() const override;
    bool isObject() const override;
    bool isArray() const override;
    bool isDate() const override;
    std::string toString() const override;
    bool toBool() const override;
    double toNumber() const override;
    NativeValue toObject() const override;
    NativeValue toPropertyList() const override { return toObject(); }
    std::string description() const override { return makeDescription(); }
    virtual std::string makeDescription() const;
    // The value as a script object (a primitive becomes its wrapper object).
    Ref<Ravlet::Object> toScriptObject() const;
    virtual ValueDictionary debugDictionary() const { return {}; }
    // What the outermost evaluation hands back to native code: the value
    // itself, or for a proxy its native object (ResultObject).
    virtual Ref<ResultValue> toResultValue() { return Ref<ResultValue>(this); }

    // For code that holds only a bare engine context: finds the runtime of the
    // context and wraps the value (a script object for an object).
    static Ref<Value> make(JSContextRef context, JSValueRef value);
};

// The engine's ToString of any value; "JSValue<type>" when that throws.
std::string stringFromJSValue(JSValueRef value, JSContextRef context);

} // namespace zk::Ravlet
