#include "Ravlet/ScriptingSwitch.h"

#include "Platform/Foundation/UserDefaults.h"

#include <atomic>
#include <mutex>

namespace zk::Ravlet {

namespace {

std::atomic<bool>& enabledFlag()
{
    static std::atomic<bool> flag{UserDefaults::standardUserDefaults().integerForKey("RVLEnabled") > 0};
    return flag;
}

std::mutex targetNameLock;
std::optional<std::string> targetName;

} // namespace

bool scriptingEnabled() { return enabledFlag().load(); }
void setScriptingEnabled(bool enabled) { enabledFlag().store(enabled); }

std::optional<std::string> scriptingTargetName()
{
    std::lock_guard lock(targetNameLock);
    return targetName;
}

void setScriptingTargetName(std::optional<std::string> name)
{
    std::lock_guard lock(targetNameLock);
    targetName = std::move(name);
}

} // namespace zk::Ravlet
