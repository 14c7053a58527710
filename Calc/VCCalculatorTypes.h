#pragma once
// The value types of the formula language and the character range that
// parse errors refer to.

#include <cstddef>
#include <string_view>

namespace zk {

// Types are plain strings so that a host can name them without an enum.
inline constexpr std::string_view VCCalculatorNumberType = "number";
inline constexpr std::string_view VCCalculatorStringType = "string";
inline constexpr std::string_view VCCalculatorTimeSpanType = "timespan";
inline constexpr std::string_view VCCalculatorDateType = "date";
// The type of a node that declares none; no function takes it.
inline constexpr std::string_view VCCalculatorAnyType = "any";
// Type conversions are registered under this name.
inline constexpr std::string_view VCCalculatorCastFunctionName = "__cast";

// A span of a formula's text, counted in UTF-16 code units so that an editor
// can select it directly.
struct VCRange {
    size_t location = 0;
    size_t length = 0;

    size_t end() const { return location + length; }
    friend bool operator==(VCRange, VCRange) = default;
};

} // namespace zk
