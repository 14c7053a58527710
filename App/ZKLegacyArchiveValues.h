#pragma once
// Typed reads of legacy archive dictionaries: a value of the wrong kind
// reads as absent or as the default.

#include "Platform/Foundation/Value.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace zk::legacy {

inline const Value* entryIn(const ValueDictionary& dict, std::string_view key)
{
    auto it = dict.find(key);
    return it == dict.end() || it->second.isNull() ? nullptr : &it->second;
}

inline std::optional<std::string> stringIn(const ValueDictionary& dict, std::string_view key)
{
    const Value* v = entryIn(dict, key);
    return v && v->isString() ? std::optional<std::string>(v->stringValue()) : std::nullopt;
}

// A number as a 32-bit integer; out-of-range or non-numeric values read as
// the default.
inline int32_t int32In(const ValueDictionary& dict, std::string_view key, int32_t fallback)
{
    const Value* v = entryIn(dict, key);
    if (!v || !v->isNumber())
        return fallback;
    if (v->isReal()) {
        const double d = v->doubleValue();
        if (!std::isfinite(d) || d < double(std::numeric_limits<int32_t>::min())
            || d > double(std::numeric_limits<int32_t>::max()))
            return fallback;
        return int32_t(d);
    }
    const int64_t i = v->integerValue();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
        return fallback;
    return int32_t(i);
}

// A number as a finite 32-bit float; anything else reads as the default.
inline float floatIn(const ValueDictionary& dict, std::string_view key, float fallback)
{
    const Value* v = entryIn(dict, key);
    if (!v || !v->isNumber())
        return fallback;
    const float f = v->floatValue();
    return std::isfinite(f) ? f : fallback;
}

inline bool boolIn(const ValueDictionary& dict, std::string_view key, bool fallback)
{
    const Value* v = entryIn(dict, key);
    if (v && v->isNumber())
        return v->boolValue();
    if (v && v->isString())
        return v->stringValue() == "YES" || v->stringValue() == "true" || v->stringValue() == "1";
    return fallback;
}

} // namespace zk::legacy
