#pragma once
// The pieces that the member bindings of the built-in classes are made of.
//
// Every binding follows one pattern: check the receiver, read each argument
// in order (the null check before the kind check, the first failure ends the
// call), run the native operation, convert its result. The readers here
// throw the fixed messages of that pattern; the error contexts are closures,
// so a message is only assembled when a check fails.
//
// A missing argument reads as undefined: the engine passes only what the
// script gave, and the bindings look up arguments through argument().

#include "Ravlet/API/NumberConversion.h"
#include "Ravlet/Runtime/Runtime.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zk::Ravlet::binding {

using Arguments = std::vector<JSValueRef>;

inline JSValueRef argument(const Arguments& arguments, size_t index, JSContextRef context)
{
    return index < arguments.size() ? arguments[index] : makeUndefinedValue(context);
}

inline bool isAbsent(JSContextRef context, JSValueRef value)
{
    return isUndefinedOrNull(context, value);
}

// --- Error contexts ---

// "Function <Type>.<member> argument "<name>" at index <i>"
inline ErrorContext argumentContext(Runtime& runtime, const ScriptClass& type, const char* member, const char* name,
                                    size_t index)
{
    return [&runtime, &type, member, name, index] {
        return Runtime::functionArgumentContext(runtime.typeName(type), member, name, index);
    };
}

// "<Type> constructor argument "<name>" at index <i>"
inline ErrorContext constructorContext(Runtime& runtime, const ScriptClass& type, const char* name, size_t index)
{
    return [&runtime, &type, name, index] {
        return Runtime::functionArgumentContext(runtime.typeName(type), "constructInstance", name, index, true);
    };
}

// "Property <Type>.<name>"
inline ErrorContext setterContext(Runtime& runtime, const ScriptClass& type, const char* name)
{
    return [&runtime, &type, name] { return Runtime::propertyContext(runtime.typeName(type), name); };
}

// --- Argument readers ---

inline double number(Runtime& runtime, JSContextRef context, JSValueRef value, const ErrorContext& errorContext)
{
    return runtime.convertToNumber(value, context, errorContext);
}

// A number, or `fallback` for undefined and null.
inline double optionalNumber(Runtime& runtime, JSContextRef context, JSValueRef value, double fallback,
                             const ErrorContext& errorContext)
{
    return isAbsent(context, value) ? fallback : number(runtime, context, value, errorContext);
}

inline std::string string(Runtime& runtime, JSContextRef context, JSValueRef value, const ErrorContext& errorContext)
{
    return runtime.convertToString(value, context, errorContext);
}

inline bool boolean(Runtime& runtime, JSContextRef context, JSValueRef value, const ErrorContext& errorContext)
{
    return runtime.convertToBool(value, context, errorContext);
}

// The number kind of a native integer type (64-bit ones as "Int" and "UInt").
template <std::integral I>
using IntegerKindOf = std::conditional_t<
    std::is_same_v<I, int8_t>, NumberKind::Int8,
    std::conditional_t<
        std::is_same_v<I, uint8_t>, NumberKind::UInt8,
        std::conditional_t<
            std::is_same_v<I, int16_t>, NumberKind::Int16,
            std::conditional_t<
                std::is_same_v<I, uint16_t>, NumberKind::UInt16,
                std::conditional_t<std::is_same_v<I, int32_t>, NumberKind::Int32,
                                   std::conditional_t<std::is_same_v<I, uint32_t>, NumberKind::UInt32,
                                                      std::conditional_t<std::is_signed_v<I>, NumberKind::Int,
                                                                         NumberKind::UInt>>>>>>>;

// A number converted to an integer kind, checked as NumberConversion.h says.
template <std::integral I>
I integer(Runtime& runtime, JSContextRef context, JSValueRef value, const ErrorContext& errorContext)
{
    return static_cast<I>(fromJSValue<IntegerKindOf<I>>(runtime, context, value, errorContext));
}

// "<context> requires a value of type <Type>, but was given a value of type <T>"
[[noreturn]] void throwWrongType(Runtime& runtime, JSContextRef context, JSValueRef value,
                                 const std::string& expectedTypeName, const ErrorContext& errorContext);

// The script object that an object value stands for; null for any other value.
Ref<Ravlet::Object> objectOrNull(Runtime& runtime, JSContextRef context, JSValueRef value,
                                 const ErrorContext& errorContext);

// The script object of any value but undefined and null (which fail with the
// non-null message); a primitive stands for its wrapper object.
Ref<Ravlet::Object> nonNullObject(Runtime& runtime, JSContextRef context, JSValueRef value,
                                  const ErrorContext& errorContext);

// The script object of a direct-object class W (Point, Data ...) that the
// value stands for; undefined and null fail with the non-null message, any
// other value with the wrong-type message.
template <class W>
W& instance(Runtime& runtime, JSContextRef context, JSValueRef value, const ErrorContext& errorContext)
{
    runtime.requireNonNull(value, context, errorContext);
    if (auto* w = dynamic_cast<W*>(objectOrNull(runtime, context, value, errorContext).get()))
        return *w;
    throwWrongType(runtime, context, value, runtime.typeName(W::classInfo()), errorContext);
}

// The native object of class T that a proxy (Version, Color ...) stands for.
template <class T>
Ref<T> target(Runtime& runtime, JSContextRef context, JSValueRef value, const ScriptClass& proxyClass,
              const ErrorContext& errorContext)
{
    runtime.requireNonNull(value, context, errorContext);
    if (auto* proxy = dynamic_cast<ProxyObjectBase*>(objectOrNull(runtime, context, value, errorContext).get()))
        if (Ref<T> t = dynamicRefCast<T>(proxy->targetObject()))
            return t;
    throwWrongType(runtime, context, value, runtime.typeName(proxyClass), errorContext);
}

// A script function; with `optional`, undefined and null give null. Other
// values fail with the non-null or the wrong-type message.
Ref<Function> functionValue(Runtime& runtime, JSContextRef context, JSValueRef value, bool optional,
                            const ErrorContext& errorContext);

// The native form of any script value (a declared Object argument).
NativeValue object(Runtime& runtime, JSContextRef context, JSValueRef value, const ErrorContext& errorContext);

// --- Results ---

inline JSValueRef result(JSContextRef context, double value) { return makeNumberValue(context, value); }
inline JSValueRef result(JSContextRef context, bool value) { return makeBooleanValue(context, value); }
JSValueRef result(JSContextRef context, const std::string& value);
inline JSValueRef result(Runtime& runtime, JSContextRef context, const NativeValue& value)
{
    return runtime.valueForObject(value, context)->js();
}

// A new instance of a direct-object class, made inside a script invocation.
template <class W>
Ref<W> makeInstance(Runtime& runtime)
{
    return runtime.makeInstance<W>();
}

// The receiver of a member of class W (the runtime has matched the member to
// the receiver's class before the binding runs).
template <class W>
W& self(Ravlet::Object& receiver)
{
    return static_cast<W&>(receiver);
}

// The target check of a member: a target whose type is always valid passes
// without a look at its dynamic type (the runtime's check asks for its
// Validatable side, a cross cast that costs more than most members).
template <class T>
void ensureValidTarget(Runtime& runtime, const T* target, const ScriptClass& type, std::string_view member)
{
    if constexpr (!std::is_base_of_v<AlwaysValid, T>)
        runtime.ensureValidTarget(target, type, member);
}

// The native target behind the receiver of a member of a proxy class.
template <class T>
T& targetOf(Ravlet::Object& receiver)
{
    Ref<zk::Object> t = static_cast<ProxyObjectBase&>(receiver).targetObject();
    ZK_ASSERT(t, "a member was called on a proxy without a target");
    return static_cast<T&>(*t);
}

// --- Declarations ---

// The type of a plain value ("Number", "String", "Boolean", "Object" ...).
ClassMembers::TypeFunction valueType(const char* name, bool optional = false);
ClassMembers::TypeFunction classType(const ScriptClass& type, bool optional = false);

// The member table of one class under its table key, whose members are
// documented as "<key>.<member>" in the module's strings table.
class Table {
public:
    Table(std::string key, const ScriptClass& objectClass) : key_(std::move(key)), objectClass_(&objectClass) {}

    Table& property(std::string name, ClassMembers::TypeFunction type, ClassMembers::Getter getter,
                    ClassMembers::Setter setter = {});
    Table& function(std::string name, std::vector<ClassMembers::Function::Argument> arguments,
                    ClassMembers::TypeFunction returnType, ClassMembers::Call call, bool variadic = false,
                    bool deprecated = false);
    ClassMembers build() const;

private:
    ClassMembers::Documentation documentation(const std::string& member) const;

    std::string key_;
    const ScriptClass* objectClass_;
    std::vector<ClassMembers::Member> members_;
};

} // namespace zk::Ravlet::binding
