#pragma once
// The script framework's own bundle, "com.varoworks.framework.Ravlet",
// through which it reaches its resources and its string table "Ravlet" (the
// English text is the key). The library registers it on first use and it
// lasts as long as the process.

#include "Platform/Foundation/Bundle.h"

#include <string>
#include <string_view>

namespace zk::Ravlet {

inline constexpr const char* frameworkBundleIdentifier = "com.varoworks.framework.Ravlet";

const Ref<Bundle>& frameworkBundle();
// The text of the key in the framework's table "Ravlet".
std::string frameworkLocalizedString(std::string_view key);

} // namespace zk::Ravlet
