#pragma once
// Process-wide scripting values needed before any environment exists:
// whether scripting is on at all, and the application's target name, which
// single-file plug-ins that list allowed targets must name.

#include <optional>
#include <string>

namespace zk::Ravlet {

// Off until the host switches it on (or the user default "RVLEnabled" is
// above 0 at the first read).
bool scriptingEnabled();
void setScriptingEnabled(bool enabled);

std::optional<std::string> scriptingTargetName();
void setScriptingTargetName(std::optional<std::string> name);

} // namespace zk::Ravlet
