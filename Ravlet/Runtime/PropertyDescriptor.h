#pragma once
// The keys of a property descriptor handed to the script's
// Object.defineProperty.

namespace zk::Ravlet {

inline constexpr const char* JSPropertyDescriptorGetKey = "get";
inline constexpr const char* JSPropertyDescriptorSetKey = "set";
inline constexpr const char* JSPropertyDescriptorValueKey = "value";
inline constexpr const char* JSPropertyDescriptorWritableKey = "writable";
inline constexpr const char* JSPropertyDescriptorEnumerableKey = "enumerable";
inline constexpr const char* JSPropertyDescriptorConfigurableKey = "configurable";

} // namespace zk::Ravlet
