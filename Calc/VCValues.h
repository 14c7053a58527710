#pragma once
// Reading and making the run-time values of the formula language. Numbers
// are 32-bit floats (stored widened in a Value), time spans are numbers of
// seconds or VCTimeSpan objects, dates are SystemDates, strings are UTF-8.

#include "Platform/Foundation/Value.h"

#include <string>
#include <string_view>

namespace zk {

// The float value of a number, a time span's seconds, the leading number of
// a string; 0 for anything else (the null value included).
float vcFloatValue(const Value& value);
// A number value holding f.
inline Value vcNumber(float f) { return Value(double(f)); }
// The shortest text that reads back as the same float ("3", "2.5", "0.1",
// "inf", "nan").
std::string vcNumberDescription(float f);
// The value of the text's leading number, as a string-to-number reading
// does: leading spaces, an optional sign, digits with an optional point and
// an optional exponent. 0 when there is none; beyond the float range, an
// infinity of the number's sign.
float vcLeadingFloatValue(std::string_view text);
// The text of a value: a string as it is, a number by its description.
std::string vcStringValue(const Value& value);
// Narrows a double to a float, giving infinities beyond the float range.
float vcFloatFromDouble(double d);

} // namespace zk
