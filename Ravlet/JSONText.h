#pragma once
// A strict, bounded JSON reader (the writer is jsonText of
// Ravlet/API/URLText.h) for plug-in manifests and handler states:
// objects become dictionaries, arrays arrays, numbers integers or reals.
// Nesting deeper than jsonMaximumDepth and texts that are not exactly one
// JSON value are refused with a message naming the offset.

#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk::Ravlet {

inline constexpr int jsonMaximumDepth = 128;

std::optional<zk::Value> parseJSON(std::string_view text, std::string* failureReason);

} // namespace zk::Ravlet
