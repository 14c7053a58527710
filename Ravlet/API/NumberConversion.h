#pragma once
// Numbers and dates between script values and native values.
//
// Every number leaves native code as a script number (a double) and every
// date as a script Date. On the way in nothing is coerced: only a number
// primitive is a number and only a Date object a date. Integers are then
// checked against their native kind: a value that does not fit is a
// RangeError naming the value, the kind's bounds and its name, never a
// silent wrap. Floating-point kinds take any number (Float rounds to the
// nearest single, beyond its range to an infinity).
//
// A kind is a tag type (NumberKind::Int8 ...) naming the native type and the
// name range errors print; "Int" and "Int64" (and "UInt" and "UInt64") share
// their native type but keep their own names.

#include "Ravlet/API/NumberText.h"
#include "Ravlet/Runtime/Runtime.h"

#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/Value.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>

namespace zk::Ravlet {

namespace NumberKind {
#define RVL_NUMBER_KIND(Kind, NativeType)                                                                              \
    struct Kind {                                                                                                      \
        using Native = NativeType;                                                                                     \
        static constexpr const char* name = #Kind;                                                                     \
    };
RVL_NUMBER_KIND(Int, int64_t)
RVL_NUMBER_KIND(Int8, int8_t)
RVL_NUMBER_KIND(Int16, int16_t)
RVL_NUMBER_KIND(Int32, int32_t)
RVL_NUMBER_KIND(Int64, int64_t)
RVL_NUMBER_KIND(UInt, uint64_t)
RVL_NUMBER_KIND(UInt8, uint8_t)
RVL_NUMBER_KIND(UInt16, uint16_t)
RVL_NUMBER_KIND(UInt32, uint32_t)
RVL_NUMBER_KIND(UInt64, uint64_t)
RVL_NUMBER_KIND(Float, float)
RVL_NUMBER_KIND(Double, double)
// The graphics float: a double on every platform we build for.
RVL_NUMBER_KIND(CGFloat, double)
#undef RVL_NUMBER_KIND
} // namespace NumberKind

// The integer kinds, whose values are checked against their bounds (the
// floating-point kinds convert to and from doubles without a check).
template <class K>
concept NumberConvertible = std::integral<typename K::Native>;
// The floating-point kinds, which take any number.
template <class K>
concept DoubleConvertible = std::floating_point<typename K::Native>;

// The script type name of every number kind ("Number") and of dates.
inline constexpr const char* numberTypeName = "Number";
inline constexpr const char* dateTypeName = "Date";

// The number of a script value: a number primitive that is not NaN
// (infinities pass). Anything else is refused with the error context's text,
// " requires a Number, but was passed value of type " and its type name; NaN
// with "Not a number", or the engine's own exception when it reported one.
double requireNumber(Runtime& runtime, JSContextRef context, JSValueRef value, const ErrorContext& errorContext);

// The RangeError "The value V is outside the bounds of MIN..MAX for type T".
[[noreturn]] void throwOutOfBounds(Runtime& runtime, const std::string& valueText, const std::string& minimum,
                                   const std::string& maximum, const char* typeName);
// An integer kind's value for a double: refused as a RangeError below the
// 64-bit range (the double printed), otherwise truncated toward zero and
// refused when the truncated value lies outside the kind (that integer
// printed). 127.9 gives 127 for Int8; 128.5 is refused as 128.
template <NumberConvertible K>
typename K::Native fromDouble(Runtime& runtime, double value)
{
    using T = typename K::Native;
    using Limits = std::numeric_limits<T>;
    using Wide = std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>;
    // The 64-bit range is [-2^63, 2^63) or [0, 2^64): both ends are powers of
    // two, exact in a double, so the comparison is exact.
    const double low = std::is_signed_v<T> ? -std::ldexp(1.0, 63) : 0.0;
    const double end = std::ldexp(1.0, std::is_signed_v<T> ? 63 : 64);
    if (!(value >= low && value < end))
        throwOutOfBounds(runtime, shortestDoubleText(value), std::to_string(Limits::min()), std::to_string(Limits::max()),
                         K::name);
    const Wide wide = static_cast<Wide>(value); // truncates toward zero
    if (wide < Wide(Limits::min()) || wide > Wide(Limits::max()))
        throwOutOfBounds(runtime, std::to_string(wide), std::to_string(Limits::min()), std::to_string(Limits::max()),
                         K::name);
    return static_cast<T>(wide);
}

// Floating-point kinds take any double: Float the nearest single.
template <DoubleConvertible K>
typename K::Native fromDouble(Runtime&, double value)
{
    return static_cast<typename K::Native>(value);
}

// The nearest double (exact up to 2^53 in magnitude).
template <class K>
double toDouble(typename K::Native value)
{
    return static_cast<double>(value);
}

template <class K>
typename K::Native fromJSValue(Runtime& runtime, JSContextRef context, JSValueRef value,
                               const ErrorContext& errorContext)
{
    return fromDouble<K>(runtime, requireNumber(runtime, context, value, errorContext));
}

// Always a number primitive.
template <class K>
JSValueRef toJSValue(JSContextRef context, typename K::Native value)
{
    return makeNumberValue(context, toDouble<K>(value));
}

// The platform's number object (a Value) of a native number, and the number
// read back from one by the object's own rules, unchecked: integers are kept
// as integers (unsigned ones beyond the signed range as the nearest double),
// floating-point values as doubles.
template <class K>
zk::Value numberObject(typename K::Native value)
{
    using T = typename K::Native;
    if constexpr (!std::integral<T>)
        return zk::Value(double(value));
    else if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8)
        return value > uint64_t(std::numeric_limits<int64_t>::max()) ? zk::Value(double(value))
                                                                     : zk::Value(int64_t(value));
    else
        return zk::Value(int64_t(value));
}

template <class K>
typename K::Native fromNumberObject(const zk::Value& object)
{
    using T = typename K::Native;
    if constexpr (!std::integral<T>)
        return static_cast<T>(object.doubleValue());
    else if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8)
        return object.isReal() && object.doubleValue() >= 0x1p63 && object.doubleValue() < 0x1p64
                   ? static_cast<T>(object.doubleValue())
                   : static_cast<T>(object.integerValue());
    else
        return static_cast<T>(object.integerValue());
}

// The date of a script Date object: its milliseconds since 1970 divided by
// exactly 1000. Other values are refused with " requires a Date, but was
// passed value of type " and the type name; an invalid date with "Cannot
// convert Date to milliseconds".
SystemDate dateFromJSValue(Runtime& runtime, JSContextRef context, JSValueRef value, const ErrorContext& errorContext);
// A new script Date of the date's seconds since 1970 times 1000.
JSValueRef dateToJSValue(JSContextRef context, SystemDate date);

} // namespace zk::Ravlet
