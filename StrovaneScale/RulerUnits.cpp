#include "StrovaneScale/RulerUnits.h"

#include <map>
#include <mutex>

namespace zk {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, RulerUnit> units;
};

Registry& registry()
{
    static Registry shared;
    return shared;
}

} // namespace

void registerRulerUnit(RulerUnit unit)
{
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    std::string name = unit.name;
    shared.units[name] = std::move(unit);
}

std::optional<RulerUnit> rulerUnitNamed(const std::string& name)
{
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    auto found = shared.units.find(name);
    if (found == shared.units.end())
        return std::nullopt;
    return found->second;
}

} // namespace zk
