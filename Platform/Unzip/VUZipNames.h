#pragma once
// The rule both zip directions apply to entry names.

#include <string_view>

namespace zk {

// True for a relative name of single path components joined by "/" (a
// trailing "/" marks a folder entry): not empty, not absolute, no empty, "."
// or ".." component, no backslash and no NUL.
bool VUIsSafeEntryName(std::string_view name);

} // namespace zk
