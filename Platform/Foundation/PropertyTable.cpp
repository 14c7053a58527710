#include "Platform/Foundation/PropertyTable.h"

#include <deque>

namespace zk {

namespace {
const PropertyTable::KeySet emptyKeySet;
const std::vector<std::string> emptyKeyList;
} // namespace

const PropertyTable::Property* PropertyTable::find(std::string_view name) const
{
    auto it = properties_.find(name);
    return it == properties_.end() ? nullptr : &it->second;
}

std::vector<std::string> PropertyTable::propertyNames() const
{
    std::vector<std::string> names;
    names.reserve(properties_.size());
    for (const auto& [name, property] : properties_)
        names.push_back(name);
    return names;
}

const PropertyTable::KeySet& PropertyTable::keyPathsForValuesAffectingValueForKey(std::string_view key) const
{
    auto it = affectingKeys_.find(key);
    return it == affectingKeys_.end() ? emptyKeySet : it->second;
}

const std::vector<std::string>& PropertyTable::keysAffectedByKey(std::string_view key) const
{
    auto it = affectedKeys_.find(key);
    return it == affectedKeys_.end() ? emptyKeyList : it->second;
}

// Turns "k depends on a" declarations into, for each a, the list of every key
// that changes with a: a breadth-first walk over the reversed edges, so that
// nearer dependents come first. Cycles end at keys already listed.
void PropertyTable::closeDependencies()
{
    std::map<std::string, std::vector<std::string>, std::less<>> dependents;
    for (const auto& [key, affecting] : affectingKeys_)
        for (const std::string& source : affecting)
            if (source != key)
                dependents[source].push_back(key);

    affectedKeys_.clear();
    for (const auto& [source, direct] : dependents) {
        std::vector<std::string> closure;
        KeySet seen{source};
        std::deque<std::string> pending(direct.begin(), direct.end());
        while (!pending.empty()) {
            std::string key = std::move(pending.front());
            pending.pop_front();
            if (!seen.insert(key).second)
                continue;
            closure.push_back(key);
            auto next = dependents.find(key);
            if (next != dependents.end())
                pending.insert(pending.end(), next->second.begin(), next->second.end());
        }
        affectedKeys_.emplace(source, std::move(closure));
    }
}

} // namespace zk
