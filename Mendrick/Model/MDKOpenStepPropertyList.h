#pragma once
// The OpenStep (old-style text) form of property lists, in which other
// clients of the bug database store search terms: dictionaries
// { key = value; }, arrays ( a, b ), texts (quoted or bare words) and data
// <hex>. The form has no numbers or booleans: they are written as texts
// ("1", "0") and read back as texts.
//
// Reading is bounded: at most `maximumBytes` of input and nesting of at most
// `maximumDepth`; anything else is an error, never a crash.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk {

struct MDKOpenStepPropertyList {
    static constexpr size_t maximumBytes = size_t(1) << 20;
    static constexpr int maximumDepth = 64;

    static std::optional<Value> read(std::string_view text, Error* error);
    // Null values and objects are written as empty texts.
    static std::string write(const Value& value);
};

} // namespace zk
